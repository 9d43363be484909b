// The conversation model: the text store that holds every string of it, block handles,
// the files with their start conditions and participants, and the line and response
// blocks a file's tree is made of.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

// A stored string: its characters and its length counting the terminator.
struct ConvText
{
    const char* m_pText = "";
    uint32_t m_uLength = 1;
    const char* c_str() const { return m_pText ? m_pText : ""; }
    bool empty() const { return !m_pText || !m_pText[0]; }
};

// One append-only block of text; equal texts are not shared.
class ConversationTextStore
{
  public:
    static constexpr uint32_t kSmallSize = 22528;
    static constexpr uint32_t kLargeSize = 153600;
    explicit ConversationTextStore(uint32_t size) : m_uSize(size) {}
    bool Exists() const { return m_pBytes != nullptr; }
    // Takes the store's block (game memory pool 21); false when the pool refuses it.
    bool Create();
    void Free();
    // The text's own copy; the empty-string reference when it is empty or does not fit.
    ConvText Store(const char* text);
    // Gives a temporary key's space back (it must be the last string stored).
    void ReleaseLast(ConvText& text);
    uint32_t GetNextFree() const { return m_uNext; }
    uint32_t GetSize() const { return m_uSize; }

  private:
    char* m_pBytes = nullptr;
    uint32_t m_uSize;
    uint32_t m_uNext = 1;
};

ConversationTextStore& GetSmallTextStore();
ConversationTextStore& GetLargeTextStore();
// Every store operation uses the selected store (created when it is selected).
void SelectConvTextStore(bool large);
bool IsLargeConvTextStoreSelected();
ConvText StoreConvText(const char* text);
void ReleaseLastConvText(ConvText& text);
void FreeConvTextStores();

// Handles of one file's blocks: slot index under the mask 63, a generation above it.
template <int32_t N> class CBlockHandlePool
{
  public:
    CBlockHandlePool() { Clear(); }
    // A fresh handle, 0 when all N are taken.
    uint32_t Alloc()
    {
        for (int32_t i = 0; i < N; ++i)
            if (!m_abUsed[i])
            {
                m_abUsed[i] = true;
                return m_auHandle[i];
            }
        return 0;
    }
    bool IsValid(uint32_t handle) const
    {
        const uint32_t slot = handle & 63u;
        return handle && slot < uint32_t(N) && m_abUsed[slot] && m_auHandle[slot] == handle;
    }
    int32_t Slot(uint32_t handle) const { return IsValid(handle) ? int32_t(handle & 63u) : -1; }
    bool IsUsed(int32_t slot) const { return slot >= 0 && slot < N && m_abUsed[slot]; }
    uint32_t HandleAt(int32_t slot) const { return m_auHandle[slot]; }
    // Frees every slot; the next handle of a slot is of a new generation.
    void Clear()
    {
        for (int32_t i = 0; i < N; ++i)
        {
            m_auHandle[i] = m_bFresh ? 64u + uint32_t(i) : m_auHandle[i] + 64u;
            m_abUsed[i] = false;
        }
        m_bFresh = false;
    }

  private:
    uint32_t m_auHandle[N] = {};
    bool m_abUsed[N] = {};
    bool m_bFresh = true;
};

class CBlock
{
  public:
    static constexpr int32_t kMaxChildren = 7;
    static constexpr uint8_t kTalkAnim = 1u << 0;
    static constexpr uint8_t kConversationEnd = 1u << 1;
    static constexpr uint8_t kScriptsPending = 1u << 0;
    static constexpr uint8_t kAllowed = 1u << 1;
    static constexpr uint8_t kChosen = 1u << 2;

    virtual ~CBlock() = default;
    // Draws the block into the panel (-1: a line); a response answers its text's height.
    virtual float Display(int32_t) { return 0.0f; }
    void Init(uint32_t handle);
    bool AddChild(uint32_t handle);

    ConvText m_text, m_scriptFile, m_chosenScriptFile, m_scriptCommand, m_conditionScript, m_tagIndex,
        m_tagJump, m_includeCharacter, m_excludeCharacter, m_soundToPlay, m_speaker, m_sourcePath,
        m_actorAnimation;
    uint8_t m_uFlags = kTalkAnim;
    uint32_t m_uHandle = 0;
    uint32_t m_auChildren[kMaxChildren] = {};
    int32_t m_iChildCount = 0;
    uint8_t m_uResponseState = 0;
};

class CLineBlock final : public CBlock
{
  public:
    float Display(int32_t position) override;
};

class CResponseBlock final : public CBlock
{
  public:
    float Display(int32_t position) override;
};

struct CConversation
{
    uint32_t m_uRootLine = 0;
    ConvText m_name;
};

// Participant name -> conversation, names compared case-insensitively.
struct SParticipantMap
{
    static constexpr int32_t kCapacity = 10;
    ConvText m_aKeys[kCapacity];
    CConversation m_aValues[kCapacity];
    int32_t m_iCount = 0;
    CConversation* Find(const char* name);
    // False when full.
    bool Insert(const ConvText& key, const CConversation& value);
};

struct CStartCondition
{
    static constexpr uint8_t kRunOnce = 1u << 0;
    static constexpr uint8_t kEnabled = 1u << 1;
    static constexpr uint8_t kEnableAI = 1u << 2;
    SParticipantMap m_participants;
    ConvText m_conditionScriptFile;
    uint8_t m_uFlags = 0;
};

struct CConversationFile
{
    static constexpr int32_t kMaxStartConditions = 10;
    static constexpr int32_t kMaxLines = 40;
    static constexpr int32_t kMaxResponses = 50;

    SParticipantMap m_participants;
    ConvText m_name;
    uint32_t m_uRootLine = 0;
    CStartCondition* m_apStartConditions[kMaxStartConditions] = {};
    int32_t m_iStartConditionCount = 0;
    uint8_t m_bWarpValid = 0;
    uint8_t m_bResetActivatorAnim = 1;
    uint8_t m_bResetUsedAnim = 1;
    SVec3 m_vWarp{0.0f, 0.0f, 0.0f};
    uint8_t m_bNoReturnToGameCam = 0;
    uint8_t m_bNoAutoFace = 0;
    CBlockHandlePool<kMaxResponses> m_responsePool;
    CBlockHandlePool<kMaxLines> m_linePool;
    int32_t m_iResponseCount = 0;
    int32_t m_iLineCount = 0;
    int32_t m_iNextResponse = 0;
    int32_t m_iNextLine = 0;
    CLineBlock* m_pLines = nullptr;
    CResponseBlock* m_pResponses = nullptr;

    CLineBlock* GetLine(uint32_t handle);
    CResponseBlock* GetResponse(uint32_t handle);
    uint32_t AllocLine();
    uint32_t AllocResponse();
    // Frees the start conditions and block arrays (pool 21) and clears both pools.
    void Destroy();
};

// The load-time tokens of a text (kept in place, at most 1,023 characters) and its speaker
// (28 characters): responses lose their "%PLAYER%" tokens, lines name their speaker, and a
// speaker tag of a known character becomes the character's coloured name.
void ProcessConversationTokens(char* text, char* speaker, bool response);
