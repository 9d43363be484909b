// The conversation text store, the blocks and files, and the loader of conversation files
// with its load-time text processing.
#include "script/conversation/ConversationFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "characters/Characters.h"
#include "core/HandleStr.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "script/ConversationSystem.h"

namespace
{
// Loads conversation files into blocks of lines and responses that refer to each other by handle.
// LoadFile registers an empty file under its name and reads the document; ParseFile then walks the
// elements twice, first to count the blocks and size the arrays, then to fill them. Attribute
// texts go into the selected text store and blocks keep only pointers into it, so freeing the
// stores invalidates the texts of loaded files. Names and texts pass through the speaker token
// step before they are stored.
constexpr uint32_t kPool = 21;
ConversationTextStore g_small(ConversationTextStore::kSmallSize);
ConversationTextStore g_large(ConversationTextStore::kLargeSize);
// Texts stored before any call to SelectConvTextStore go to the large store.
bool g_bLarge = true;

ConversationTextStore& Selected()
{
    return g_bLarge ? g_large : g_small;
}
} // namespace

// Calling it again keeps the bytes and the texts already in them.
bool ConversationTextStore::Create()
{
    if (m_pBytes) return true;
    m_pBytes = static_cast<char*>(PoolAllocZeroed(m_uSize, kPool, "conversation text"));
    // Texts start at byte 1; byte 0 stays zero from the allocation.
    m_uNext = 1;
    return m_pBytes != nullptr;
}

// Every ConvText handed out from this store dangles afterwards. The next Store call allocates the
// bytes again.
void ConversationTextStore::Free()
{
    if (m_pBytes) PoolFree(m_pBytes, kPool);
    m_pBytes = nullptr;
    m_uNext = 1;
}

// Appends the text at m_uNext, allocating the store on first need. An empty result can mean null
// or empty input, no memory or a full store, so callers that need the text must test for it.
ConvText ConversationTextStore::Store(const char* text)
{
    if (!text || !text[0]) return ConvText{};
    if (!m_pBytes && !Create()) return ConvText{};
    const uint32_t length = uint32_t(strlen(text)) + 1;
    // The sum is made in 64 bits so it cannot wrap. The last byte stays unused: from position 1 in
    // a store of 100 bytes, a length of 98 with its terminator fits and 99 does not.
    if (uint64_t(m_uNext) + length >= m_uSize) return ConvText{};
    char* at = m_pBytes + m_uNext;
    memcpy(at, text, length);
    m_uNext += length;
    return ConvText{at, length};
}

// Gives bytes back only for the text on top, so texts must be released in the reverse of the order
// they were stored. "abc" at position 1 has length 4 and moves m_uNext to 5; 5 - 4 is its start,
// so m_uNext returns to 1. For another text only the reference is cleared, and its bytes stay used
// until Free.
void ConversationTextStore::ReleaseLast(ConvText& text)
{
    if (text.empty() || !m_pBytes) return;
    if (text.m_pText == m_pBytes + m_uNext - text.m_uLength) m_uNext -= text.m_uLength;
    text = ConvText{};
}

ConversationTextStore& GetSmallTextStore()
{
    return g_small;
}
ConversationTextStore& GetLargeTextStore()
{
    return g_large;
}
void SelectConvTextStore(bool large)
{
    // Only later calls are affected; texts in the other store stay valid.
    g_bLarge = large;
    Selected().Create();
}
bool IsLargeConvTextStoreSelected()
{
    return g_bLarge;
}
ConvText StoreConvText(const char* text)
{
    return Selected().Store(text);
}
// Acts on the store selected now, so bytes come back only while the store that holds the text is
// selected.
void ReleaseLastConvText(ConvText& text)
{
    Selected().ReleaseLast(text);
}
void FreeConvTextStores()
{
    g_small.Free();
    g_large.Free();
}

// ---- Blocks and files ----

void CBlock::Init(uint32_t handle)
{
    m_text = m_scriptFile = m_chosenScriptFile = m_scriptCommand = m_conditionScript = m_tagIndex =
        m_tagJump = m_includeCharacter = m_excludeCharacter = m_soundToPlay = m_speaker = m_sourcePath =
            m_actorAnimation = ConvText{};
    // Talk animation is on unless the "noTalkAnim" attribute clears it later.
    m_uFlags = kTalkAnim;
    m_uHandle = handle;
    // Old handles in m_auChildren are not cleared; only the first m_iChildCount are meaningful.
    m_iChildCount = 0;
    m_uResponseState = 0;
}

bool CBlock::AddChild(uint32_t handle)
{
    if (m_iChildCount >= kMaxChildren) return false;
    m_auChildren[m_iChildCount++] = handle;
    return true;
}

CConversation* SParticipantMap::Find(const char* name)
{
    // A null name skips the loop and finds nothing.
    for (int32_t i = 0; name && i < m_iCount; ++i)
        if (strcasecmp(m_aKeys[i].c_str(), name) == 0) return &m_aValues[i];
    return nullptr;
}

bool SParticipantMap::Insert(const ConvText& key, const CConversation& value)
{
    // Looking for the key before testing for space lets a full map still accept a name it holds.
    // The value stored first is kept, and names that differ only in case are the same key.
    if (Find(key.c_str())) return true;
    if (m_iCount >= kCapacity) return false;
    m_aKeys[m_iCount] = key;
    m_aValues[m_iCount++] = value;
    return true;
}

CLineBlock* CConversationFile::GetLine(uint32_t handle)
{
    const int32_t slot = m_linePool.Slot(handle);
    // The slot only screens out handles the pool does not accept. The block itself is found by
    // comparing handles among those already given out.
    if (slot < 0 || !m_pLines) return nullptr;
    for (int32_t i = 0; i < m_iNextLine; ++i)
        if (m_pLines[i].m_uHandle == handle) return &m_pLines[i];
    return nullptr;
}

CResponseBlock* CConversationFile::GetResponse(uint32_t handle)
{
    const int32_t slot = m_responsePool.Slot(handle);
    if (slot < 0 || !m_pResponses) return nullptr;
    for (int32_t i = 0; i < m_iNextResponse; ++i)
        if (m_pResponses[i].m_uHandle == handle) return &m_pResponses[i];
    return nullptr;
}

// Hands out the blocks in array order, and 0 when none is left.
uint32_t CConversationFile::AllocLine()
{
    if (!m_pLines || m_iNextLine >= m_iLineCount) return 0;
    const uint32_t handle = m_linePool.Alloc();
    // The index moves only when the pool gave a handle, so a failure leaves no unused block in the
    // array.
    if (handle) m_pLines[m_iNextLine++].Init(handle);
    return handle;
}

uint32_t CConversationFile::AllocResponse()
{
    if (!m_pResponses || m_iNextResponse >= m_iResponseCount) return 0;
    const uint32_t handle = m_responsePool.Alloc();
    if (handle) m_pResponses[m_iNextResponse++].Init(handle);
    return handle;
}

// Texts are not released here, since they belong to the text stores.
void CConversationFile::Destroy()
{
    for (int32_t i = 0; i < m_iStartConditionCount && i < kMaxStartConditions; ++i)
    {
        if (!m_apStartConditions[i]) continue;
        // The objects were built with placement new in pool memory, so the destructor is called by
        // hand before the memory goes back.
        m_apStartConditions[i]->~CStartCondition();
        PoolFree(m_apStartConditions[i], kPool);
        m_apStartConditions[i] = nullptr;
    }
    m_iStartConditionCount = 0;
    m_linePool.Clear();
    m_responsePool.Clear();
    // Runs over the full count, not just the blocks handed out, because ParseFile constructs every
    // block of the array.
    for (int32_t i = 0; m_pLines && i < m_iLineCount; ++i)
        m_pLines[i].~CLineBlock();
    for (int32_t i = 0; m_pResponses && i < m_iResponseCount; ++i)
        m_pResponses[i].~CResponseBlock();
    if (m_pLines) PoolFree(m_pLines, kPool);
    if (m_pResponses) PoolFree(m_pResponses, kPool);
    // With null arrays the lookups return null and the allocators return 0, and a second call has
    // nothing left to free.
    m_pLines = nullptr;
    m_pResponses = nullptr;
}

// ---- The loader ----

namespace
{
constexpr int32_t kWorkChars = 1024;
// One less than kWorkChars, which leaves room for the terminator.
constexpr int32_t kMaxTextChars = 1023;
constexpr int32_t kMaxTagChars = 27;

bool HasTrue(const char* value)
{
    // Finds "true" anywhere in the value, in lower case only. A missing attribute counts as false.
    return value && strstr(value, "true");
}

// Copies at most capacity - 1 characters.
void Copy(char* out, int32_t capacity, const char* text)
{
    snprintf(out, size_t(capacity), "%s", text ? text : "");
}

// Removes every occurrence of the token from text (in place).
void RemoveAll(char* text, const char* token)
{
    const size_t n = strlen(token);
    // The search resumes at the same position after each cut, so tokens that stand back to back
    // are all removed.
    for (char* at = strstr(text, token); at; at = strstr(at, token))
        memmove(at, at + n, strlen(at + n) + 1);
}
} // namespace

// Walks the element tree in two passes for ParseFile: CountLine measures it, then ParseLine takes
// blocks and fills them. Both passes apply the same limit on children, so a change to one walk
// must be made to the other or the arrays will not match the tree.
class CConversationLoader
{
  public:
    CConversationLoader(CConversationSystem& system, CConversationFile& file, const char* path)
        : m_system(system), m_file(file), m_pPath(path)
    {
    }

    // Counts a line and everything below it. A line with two responses that each lead to one line
    // adds 3 lines and 2 responses. The file limits are applied later by ParseFile.
    void CountLine(const XmlbNode* line)
    {
        ++m_iLines;
        int32_t children = 0;
        for (const XmlbNode* r = line->GetFirstChild(); r; r = r->GetNextSibling())
        {
            if (strcasecmp(r->GetName(), "response") != 0) continue;
            if (children++ >= CBlock::kMaxChildren) break;
            ++m_iResponses;
            int32_t lines = 0;
            for (const XmlbNode* l = r->GetFirstChild(); l; l = l->GetNextSibling())
            {
                if (strcasecmp(l->GetName(), "line") != 0) continue;
                if (lines++ >= CBlock::kMaxChildren) break;
                CountLine(l);
            }
        }
    }
    int32_t m_iLines = 0;
    int32_t m_iResponses = 0;

    // Fills one line and its subtree, depth first. A line without a parent block is a
    // participant's root and has its handle written to rootTarget.
    void ParseLine(const XmlbNode* element, uint32_t* rootTarget, CBlock* parent)
    {
        const uint32_t handle = m_file.AllocLine();
        if (!handle)
        {
            Drop("line", "the file's 40 lines are used");
            // Everything below the line is left out with it, and a root target keeps the value it
            // had.
            return;
        }
        // There is room in the parent, because the caller stops passing lines once it has counted
        // kMaxChildren of them.
        if (parent)
            parent->AddChild(handle);
        else if (rootTarget)
            *rootTarget = handle;
        CLineBlock* line = m_file.GetLine(handle);
        ParseBlockAttributes(*line, element, false);
        int32_t children = 0;
        for (const XmlbNode* r = element->GetFirstChild(); r; r = r->GetNextSibling())
        {
            if (strcasecmp(r->GetName(), "response") != 0) continue;
            if (children++ >= CBlock::kMaxChildren)
            {
                Drop("response", "a line holds 7 responses");
                // Going on instead of stopping reports each response that is left out.
                continue;
            }
            const uint32_t rh = m_file.AllocResponse();
            if (!rh)
            {
                Drop("response", "the file's 50 responses are used");
                continue;
            }
            // The line's block may have moved? No: the arrays do not grow.
            m_file.GetLine(handle)->AddChild(rh);
            CResponseBlock* response = m_file.GetResponse(rh);
            ParseBlockAttributes(*response, r, true);
            int32_t lines = 0;
            for (const XmlbNode* l = r->GetFirstChild(); l; l = l->GetNextSibling())
            {
                if (strcasecmp(l->GetName(), "line") != 0) continue;
                if (lines++ >= CBlock::kMaxChildren)
                {
                    Drop("line", "a response holds 7 lines");
                    continue;
                }
                // The response is passed as parent, so the root handle is not overwritten by lines
                // further down.
                ParseLine(l, rootTarget, response);
            }
        }
    }

    void ParseBlockAttributes(CBlock& block, const XmlbNode* element, bool response)
    {
        // A missing attribute ends up as an empty ConvText.
        auto text = [&](const char* name) { return StoreConvText(element->FindAttribute(name)); };
        block.m_scriptFile = text("scriptFile");
        block.m_chosenScriptFile = text("chosenScriptFile");
        block.m_scriptCommand = text("scriptCommand");
        block.m_conditionScript = text("conditionScript");
        block.m_tagIndex = text("tagIndex");
        block.m_tagJump = text("tagJump");
        block.m_includeCharacter = text("includeCharacter");
        block.m_excludeCharacter = text("excludeCharacter");
        block.m_soundToPlay = text("soundToPlay");
        block.m_actorAnimation = text("actorAnimation");
        // The presence of the attribute decides, whatever its value; the same holds for
        // "noTalkAnim".
        if (element->FindAttribute("conversationEnd")) block.m_uFlags |= CBlock::kConversationEnd;
        if (element->FindAttribute("noTalkAnim")) block.m_uFlags &= uint8_t(~CBlock::kTalkAnim);
        const char* raw = element->FindAttribute("text");
        // An overlong text is reported, and the copy below keeps its first 1,023 characters.
        if (raw && int32_t(strlen(raw)) > kMaxTextChars) Drop("text", "a text holds 1,023 characters");
        char output[kWorkChars];
        Copy(output, kWorkChars, raw);
        block.m_sourcePath = StoreConvText(m_pPath);
        char speaker[kMaxTagChars + 8] = {};
        // Must run before the two stores below, as it edits the text in place and fills in the
        // speaker.
        ProcessTokens(output, speaker, response);
        block.m_speaker = StoreConvText(speaker);
        block.m_text = StoreConvText(output);
    }

    // The load-time tokens: the speaker, "%PLAYER%" in responses and the speaker tag.
    static void ProcessTokens(char* output, char* speaker, bool response)
    {
        speaker[0] = 0;
        char unprocessed[kWorkChars];
        Copy(unprocessed, kWorkChars, output);
        // Any of these tokens leaves the text untouched and the speaker empty, even when a speaker
        // tag is present too.
        if (strstr(unprocessed, "%CONTINUE%") || strstr(unprocessed, "%MORE%") ||
            strstr(unprocessed, "%END%") || strstr(unprocessed, "%NULL%"))
            return;
        if (strstr(unprocessed, "%CORVAN%"))
        {
            // The speaker is set but the token stays in the text.
            strcpy(speaker, "Corvan");
            return;
        }
        if (char* at = strstr(output, "%PLAYER%: "))
        {
            if (!response)
            {
                strcpy(speaker, "Corvan");
                return;
            }
            // 10 is the length of "%PLAYER%: ", so "%PLAYER%: Hello" becomes "Hello". The colon
            // form goes first, since removing the bare token would leave ": " behind.
            memmove(at, at + 10, strlen(at + 10) + 1);
            RemoveAll(output, "%PLAYER%");
            return;
        }
        if (strstr(unprocessed, "%PLAYER%"))
        {
            if (response)
                RemoveAll(output, "%PLAYER%");
            else
                strcpy(speaker, "Corvan");
            return;
        }
        const int32_t length = int32_t(strlen(unprocessed));
        // A tag is recognised at the very start or after exactly four characters: "%x%: Hi" and
        // "abcd%x%: Hi" both qualify, "ab%x%: Hi" does not.
        const int32_t start = unprocessed[0] == '%' ? 0 : 4;
        if (start >= length || unprocessed[start] != '%') return;
        const char* nameStart = unprocessed + start + 1;
        const char* nameEnd = strchr(nameStart, '%');
        if (!nameEnd) return;
        int32_t n = int32_t(nameEnd - nameStart);
        // The speaker buffer is sized for this limit, so a longer tag is cut to 27 characters.
        if (n > kMaxTagChars) n = kMaxTagChars;
        memcpy(speaker, nameStart, size_t(n));
        speaker[n] = 0;
        ICharacters& characters = GetCharacters();
        const handle_str<0>* name = characters.GetEntryCharacterName(characters.FindCharacter(speaker, -1));
        // When no character name is found, the tag still serves as the speaker and the text keeps
        // it.
        if (!name || name->empty()) return;
        // The long form adds four characters and a terminator to the tag, at most 27 + 4 + 1 = 32
        // bytes of the 35.
        char longForm[kMaxTagChars + 8], shortForm[kMaxTagChars + 8];
        snprintf(longForm, sizeof(longForm), "%%%s%%: ", speaker);
        snprintf(shortForm, sizeof(shortForm), "%%%s%%", speaker);
        // The long form is preferred so that the colon and blank disappear together with the tag.
        const char* form = strstr(output, longForm)    ? longForm
                           : strstr(output, shortForm) ? shortForm
                                                       : nullptr;
        if (!form) return;
        const size_t skip = strlen(form);
        char replacement[96];
        // For a character named "Bob", "%x%: Hi" becomes "~44Bob~~", a line break and "Hi".
        snprintf(replacement, sizeof(replacement), "~44%s~~\n", name->c_str());
        char result[kWorkChars];
        int32_t at = 0;
        const char* rest = output;
        for (const char* hit = strstr(rest, form); hit; hit = strstr(rest, shortForm))
        {
            // The text before the token, the replacement, then on; cut at the buffer.
            at +=
                snprintf(result + at, size_t(kWorkChars - at), "%.*s%s", int(hit - rest), rest, replacement);
            // snprintf returns the length it wanted to write, which can exceed the space left.
            // Pinning the position to the last byte keeps it in range and makes the tail copy
            // below skip itself.
            if (at >= kWorkChars - 1)
            {
                at = kWorkChars - 1;
                break;
            }
            rest = hit + skip;
            // Keeps rest from passing the terminator when a bare tag ends the text and skip was
            // measured on the long form.
            if (rest > output + strlen(output)) rest = output + strlen(output);
        }
        if (at < kWorkChars - 1) snprintf(result + at, size_t(kWorkChars - at), "%s", rest);
        Copy(output, kWorkChars, result);
    }

    // Only reports; leaving the element out is up to the caller.
    void Drop(const char* what, const char* why)
    {
        ReportError("conversation file \"%s\": a %s left out: %s\n", m_file.m_name.c_str(), what, why);
    }

    CConversationSystem& m_system;
    CConversationFile& m_file;
    // Not copied here, so the path must outlive the loader.
    const char* m_pPath;
};

// The text buffer must hold 1,024 bytes, because a character name can make the text longer, and
// the speaker buffer at least 28.
void ProcessConversationTokens(char* text, char* speaker, bool response)
{
    CConversationLoader::ProcessTokens(text, speaker, response);
}

void CConversationSystem::LoadFile(const char* name)
{
    if (!name) return;
    if (!GetSmallTextStore().Exists() && !GetLargeTextStore().Exists()) RequestTextStore(true, true);
    static const char kPrefix[] = "conversations/";
    char path[128];
    const size_t total = strlen(kPrefix) + strlen(name);
    // Five characters are kept for ".xmlb". The prefix has 14, so a name may have up to 108: 14 +
    // 108 + 5 = 127, plus the terminator.
    if (total >= 128 - 5)
    {
        // A name too long for the path would load the folder's bare ".xmlb".
        ReportError("conversation file \"%.64s...\" not loaded: its name is too long\n", name);
        return;
    }
    snprintf(path, sizeof(path), "%s%s", kPrefix, name);
    // Reset even when the file turns out to be loaded already.
    m_fNextStartTime = 0.0f;
    if (m_iFiles >= kMaxFiles || FindFile(name)) return;
    const ConvText key = StoreConvText(name);
    if (key.empty()) return;
    CConversationFile* file = RegisterFile(key);
    if (!file) return;
    char fullPath[160];
    snprintf(fullPath, sizeof(fullPath), "%s.xmlb", path);
    XmlbDocument document;
    // The file is registered by now, so a document that fails to load leaves it there without
    // lines or start conditions.
    if (!document.Load(fullPath, false, 12, true)) return;
    ParseFile(*file, document.GetRootNode(), path);
}

CConversationFile* CConversationSystem::RegisterFile(const ConvText& key)
{
    void* block = PoolAllocZeroed(sizeof(CConversationFile), kPool, "conversation file");
    if (!block) return nullptr;
    CConversationFile* file = new (block) CConversationFile();
    file->m_name = key;
    InsertFile(key, file);
    // The newest registered file becomes the current one, before its contents are parsed.
    m_currentFileKey = key;
    return file;
}

// Takes a document the caller has already read. Unlike LoadFile it leaves m_fNextStartTime alone.
void CConversationSystem::LoadFileFrom(const char* name, const XmlbDocument& document)
{
    if (!name || m_iFiles >= kMaxFiles || FindFile(name)) return;
    if (!GetSmallTextStore().Exists() && !GetLargeTextStore().Exists()) RequestTextStore(true, true);
    const ConvText key = StoreConvText(name);
    if (key.empty()) return;
    char path[128];
    // Only the path is cut at 100 characters; the file is still registered under the full name.
    snprintf(path, sizeof(path), "conversations/%.100s", name);
    if (CConversationFile* file = RegisterFile(key)) ParseFile(*file, document.GetRootNode(), path);
}

void CConversationSystem::ParseFile(CConversationFile& fileRef, const XmlbNode* root, const char* path)
{
    if (!root) return;
    CConversationFile* file = &fileRef;
    CConversationLoader loader(*this, *file, path);
    int32_t conditions = 0;
    for (const XmlbNode* sc = root->GetFirstChild(); sc; sc = sc->GetNextSibling())
    {
        if (strcasecmp(sc->GetName(), "startCondition") != 0) continue;
        if (conditions++ >= CConversationFile::kMaxStartConditions) break;
        int32_t participants = 0;
        for (const XmlbNode* p = sc->GetFirstChild(); p; p = p->GetNextSibling())
        {
            if (strcasecmp(p->GetName(), "participant") != 0) continue;
            if (participants++ >= SParticipantMap::kCapacity) break;
            if (const XmlbNode* line = p->FindChild("line")) loader.CountLine(line);
        }
    }
    // Beyond the file limit the array stays at kMaxLines, and AllocLine then refuses further
    // lines.
    const int32_t lines =
        loader.m_iLines < CConversationFile::kMaxLines ? loader.m_iLines : CConversationFile::kMaxLines;
    const int32_t responses = loader.m_iResponses < CConversationFile::kMaxResponses
                                  ? loader.m_iResponses
                                  : CConversationFile::kMaxResponses;
    if (lines > 0)
    {
        void* l =
            PoolAllocZeroed(uint32_t(sizeof(CLineBlock)) * uint32_t(lines), kPool, "conversation lines");
        if (!l) return;
        file->m_pLines = static_cast<CLineBlock*>(l);
        // The pool returns plain memory, so each block is constructed in place; Destroy calls the
        // matching destructors.
        for (int32_t i = 0; i < lines; ++i)
            new (&file->m_pLines[i]) CLineBlock();
        file->m_iLineCount = lines;
    }
    if (responses > 0)
    {
        void* r = PoolAllocZeroed(uint32_t(sizeof(CResponseBlock)) * uint32_t(responses), kPool,
                                  "conversation responses");
        // The line array already belongs to the file, so Destroy still frees it.
        if (!r) return;
        file->m_pResponses = static_cast<CResponseBlock*>(r);
        for (int32_t i = 0; i < responses; ++i)
            new (&file->m_pResponses[i]) CResponseBlock();
        file->m_iResponseCount = responses;
    }

    int32_t count = 0;
    for (const XmlbNode* sc = root->GetFirstChild(); sc; sc = sc->GetNextSibling())
    {
        if (strcasecmp(sc->GetName(), "startCondition") != 0) continue;
        if (count >= CConversationFile::kMaxStartConditions)
        {
            loader.Drop("startCondition", "a file holds 10");
            continue;
        }
        void* b = PoolAllocZeroed(sizeof(CStartCondition), kPool, "conversation start");
        if (!b) break;
        CStartCondition* condition = new (b) CStartCondition();
        file->m_apStartConditions[count++] = condition;
        // Updated with each condition, so Destroy finds all of them even if a later allocation
        // fails and ends the loop.
        file->m_iStartConditionCount = count;
        condition->m_conditionScriptFile = StoreConvText(sc->FindAttribute("conditionScriptFile"));
        condition->m_uFlags = CStartCondition::kEnabled;
        if (HasTrue(sc->FindAttribute("runOnce"))) condition->m_uFlags |= CStartCondition::kRunOnce;
        if (HasTrue(sc->FindAttribute("enableAI"))) condition->m_uFlags |= CStartCondition::kEnableAI;
        // These settings belong to the file, so every start condition writes them again and the
        // last one read stays.
        file->m_bNoReturnToGameCam = HasTrue(sc->FindAttribute("noReturnToGameCamAtEnd"));
        file->m_bNoAutoFace = HasTrue(sc->FindAttribute("noAutoFaceActivator"));
        // Here too the presence of the attribute decides and its value is not read.
        file->m_bResetActivatorAnim = sc->FindAttribute("noAnimResetActivator") ? 0 : 1;
        file->m_bResetUsedAnim = sc->FindAttribute("noAnimResetUsed") ? 0 : 1;
        const char* warp = sc->FindAttribute("warpCharacter");
        SVec3 v{0.0f, 0.0f, 0.0f};
        // All three numbers are needed: "1 2 3" is valid, while "1 2" leaves the warp invalid and
        // at zero.
        file->m_bWarpValid = warp && sscanf(warp, "%f %f %f", &v.x, &v.y, &v.z) == 3;
        file->m_vWarp = file->m_bWarpValid ? v : SVec3{0.0f, 0.0f, 0.0f};
        for (const XmlbNode* p = sc->GetFirstChild(); p; p = p->GetNextSibling())
        {
            if (strcasecmp(p->GetName(), "participant") != 0) continue;
            const ConvText name = StoreConvText(p->FindAttribute("name"));
            if (name.empty()) continue;
            // The root line is 0 until ParseLine sets it. A repeated name passes as well, and its
            // line then replaces the root of the existing entry.
            if (!condition->m_participants.Insert(name, CConversation{0, name}))
            {
                loader.Drop("participant", "a start condition holds 10");
                continue;
            }
            CConversation* entry = condition->m_participants.Find(name.c_str());
            if (const XmlbNode* line = p->FindChild("line"))
                loader.ParseLine(line, &entry->m_uRootLine, nullptr);
        }
    }
    // Copied after parsing, so the file's own map already holds the root line handles of the first
    // start condition.
    if (file->m_iStartConditionCount > 0) file->m_participants = file->m_apStartConditions[0]->m_participants;
}
