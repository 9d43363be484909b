// Fuzz target of the conversation loader: bytes that load as binary XML are read as a
// conversation file (any number of start conditions, participants, lines, responses and
// children, long texts and speaker tags), its blocks walked from every root line, and
// everything released again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/data/XmlbDocument.h"
#include "script/ConversationSystem.h"

namespace
{
void Walk(CConversationFile& file, uint32_t line, int32_t depth)
{
    if (depth > 64) return;
    CLineBlock* block = file.GetLine(line);
    if (!block) return;
    if (block->m_iChildCount < 0 || block->m_iChildCount > CBlock::kMaxChildren) abort();
    if (strlen(block->m_text.c_str()) > 1023) abort();
    for (int32_t i = 0; i < block->m_iChildCount; ++i)
        if (CResponseBlock* response = file.GetResponse(block->m_auChildren[i]))
            for (int32_t j = 0; j < response->m_iChildCount; ++j)
                Walk(file, response->m_auChildren[j], depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    XmlbDocument document;
    if (!document.LoadFromMemory("fuzz", data, int32_t(size))) return 0;
    CConversationSystem& system = GetConversationSystem();
    system.LoadFileFrom("fuzz", document);
    CConversationFile* file = system.FindFile("fuzz");
    if (!file) abort();
    if (file->m_iStartConditionCount > CConversationFile::kMaxStartConditions) abort();
    if (file->m_iNextLine > CConversationFile::kMaxLines ||
        file->m_iNextResponse > CConversationFile::kMaxResponses)
        abort();
    for (int32_t i = 0; i < file->m_iStartConditionCount; ++i)
    {
        SParticipantMap& map = file->m_apStartConditions[i]->m_participants;
        for (int32_t p = 0; p < map.m_iCount; ++p)
            Walk(*file, map.m_aValues[p].m_uRootLine, 0);
    }
    system.Reset();
    return 0;
}
