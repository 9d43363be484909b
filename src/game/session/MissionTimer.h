// Session state the game object keeps for other systems: the button-combo challenge a
// script starts and the frame checks, and the Vorkan chain, the short list of heroes that
// take part in one team special attack. The timer and trivia live in the saved record.
#pragma once
#include <cstdint>

// The heroes of one team special attack: at most four members in the order they joined,
// over a fixed node store with a ring of free node indices.
struct SVorkanChain
{
    static constexpr int32_t kNodes = 4;
    struct SNode
    {
        int32_t m_iNext = -1;
        int32_t m_iPrev = -1;
        uint8_t m_uKey = 0;
        uint32_t m_uHandle = 0;
    };

    float m_fStartTime = 0.0f;
    SNode m_aNodes[kNodes];
    int32_t m_aiFree[kNodes] = {};
    int32_t m_iWrite = 0, m_iRead = 0, m_iFreeCount = 0;
    uint32_t m_uInUse = 0;
    int32_t m_iUsed = 0;
    int32_t m_iHead = -1, m_iTail = -1;

    SVorkanChain() { Reset(); }
    void Reset();
    bool Contains(uint32_t handle) const;
    // Takes a node from the free ring; -1 when none is free.
    int32_t TakeNode();
    void FreeNode(int32_t node);
};

// The timed button-combo challenge: the actions to press together, the deadline and the
// entities told of success and failure.
struct SButtonCombo
{
    static constexpr uint16_t kComboActions = 0x170;
    uint16_t m_uMask = 0;
    float m_fDeadline = 0.0f;
    uint32_t m_uSuccess = 0;
    uint32_t m_uFailure = 0;
};

// What the frame's combo check needs of players, input and entities.
class IButtonComboHost
{
  public:
    virtual ~IButtonComboHost() = default;
    // The actor of player slot 0..3 when it is valid, alive and on the hero team; 0 else.
    virtual uint32_t GetReadyPlayerActor(int32_t slot) = 0;
    // The action mask of player slot 0..3's controller.
    virtual uint32_t GetActionMask(int32_t slot) = 0;
    virtual void ShowPrompt(int32_t action) = 0;
    // The success callback of an entity, with the actor that completed the combo.
    virtual void OnComboSuccess(uint32_t entity, uint32_t actor) = 0;
    // Tells the failure entity, when it is of the class the combo expects.
    virtual void OnComboFailure(uint32_t entity) = 0;
};

IButtonComboHost& GetButtonComboHost();
// What the running game's combo callbacks were told (until the entities answer them).
struct SButtonComboRecord
{
    int32_t m_iSuccesses = 0;
    int32_t m_iFailures = 0;
};
SButtonComboRecord& GetButtonComboRecord();
// Installs a host (null restores the running game's).
void SetButtonComboHost(IButtonComboHost* host);
