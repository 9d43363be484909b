// The table of pattern names behind their identifiers.
#include "ai/PatternManager.h"

#include <strings.h>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"

// Identifiers are the table index plus one, which leaves 0 free for "no pattern". A name already
// listed, in whatever letter case, returns its old identifier even when the table is full.
uint32_t CPatternManager::LoadPattern(const XmlbNode* element, handle_str<3> character)
{
    const char* name = element ? element->FindAttribute("name") : nullptr;
    if (!name || !name[0]) name = character.c_str();
    if (!name || !name[0]) return 0;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (strcasecmp(m_aacNames[i], name) == 0) return uint32_t(i + 1);
    if (m_iCount >= kPatterns) return 0;
    strcpy_Safe(m_aacNames[m_iCount], name, int32_t(sizeof(m_aacNames[0])));
    return uint32_t(++m_iCount);
}

const char* CPatternManager::GetName(uint32_t id) const
{
    // Zero and identifiers beyond the current count, including old ones after ClearAll, give an
    // empty string, never null.
    return id >= 1 && id <= uint32_t(m_iCount) ? m_aacNames[id - 1] : "";
}

CPatternManager& GetPatternManager()
{
    static CPatternManager s_manager;
    return s_manager;
}
