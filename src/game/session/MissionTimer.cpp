// The game object's mission timer, trivia progress, button-combo challenge, Vorkan mode
// and screen dim starts, the Vorkan chain, and their script functions.
#include "game/session/MissionTimer.h"

#include <cstdlib>

#include "core/Command.h"
#include "actors/Actor.h"
#include "core/Random.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "game/session/Loot.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"

// ---------------------------------------------------------------------------------------
// The Vorkan chain's node store

void SVorkanChain::Reset()
{
    m_iHead = m_iTail = -1;
    // The in-use bits are cleared before the refill below, so FreeNode sees four untaken nodes and
    // leaves m_iUsed at 0. After the loop the ring holds 0, 1, 2, 3, m_iFreeCount is 4 and
    // m_iWrite has wrapped back to 0.
    m_uInUse = 0;
    m_iUsed = m_iWrite = m_iRead = m_iFreeCount = 0;
    for (int32_t i = 0; i < kNodes; ++i)
    {
        m_aNodes[i] = SNode();
        FreeNode(i);
    }
    m_fStartTime = 0.0f;
}

bool SVorkanChain::Contains(uint32_t handle) const
{
    for (int32_t n = m_iHead; n >= 0; n = m_aNodes[n].m_iNext)
        if (m_aNodes[n].m_uHandle == handle) return true;
    return false;
}

// Takes the index at the read position, so nodes are reused in the order they were freed. Used and
// free counts add up to kNodes after each take and free. The first take after a reset returns node
// 0 and leaves m_iRead 1, three free and one used.
int32_t SVorkanChain::TakeNode()
{
    if (m_iFreeCount <= 0) return -1;
    const int32_t node = m_aiFree[m_iRead];
    m_uInUse |= 1u << node;
    m_iRead = (m_iRead + 1) % kNodes;
    --m_iFreeCount;
    ++m_iUsed;
    return node;
}

void SVorkanChain::FreeNode(int32_t node)
{
    // A node that was never taken (the reset's refill) leaves the used count alone.
    if (m_uInUse & (1u << node)) --m_iUsed;
    m_uInUse &= ~(1u << node);
    // The index is queued without a range or duplicate check, so the caller passes a node from 0
    // to 3 that is not in the ring already.
    m_aiFree[m_iWrite] = node;
    m_iWrite = (m_iWrite + 1) % kNodes;
    ++m_iFreeCount;
}

// Appends a hero at the tail, so the list keeps joining order. A full chain or a handle that is
// already a member leaves everything as it was, including the key stored earlier.
void CGame::AddToVorkanChain(uint8_t key, uint32_t entity)
{
    if (m_chain.m_iUsed >= SVorkanChain::kNodes) return;
    // The first member stamps the start time. An empty chain cannot contain the handle, so the
    // duplicate test below does not stop the hero that set the stamp.
    if (m_chain.m_iUsed == 0) m_chain.m_fStartTime = GetGameTime();
    if (m_chain.Contains(entity)) return;
    const int32_t node = m_chain.TakeNode();
    if (node < 0) return;
    SVorkanChain::SNode& n = m_chain.m_aNodes[node];
    n.m_uKey = key;
    n.m_uHandle = entity;
    n.m_iNext = -1;
    n.m_iPrev = m_chain.m_iTail;
    if (m_chain.m_iTail >= 0)
        m_chain.m_aNodes[m_chain.m_iTail].m_iNext = node;
    else
        m_chain.m_iHead = node;
    m_chain.m_iTail = node;
}

void CGame::RemoveFromVorkanChain(uint32_t entity)
{
    for (int32_t node = m_chain.m_iHead; node >= 0;)
    {
        SVorkanChain::SNode& n = m_chain.m_aNodes[node];
        // The link is read before the node is wiped below, since a cleared node has m_iNext -1 and
        // would end the walk early.
        const int32_t next = n.m_iNext;
        if (n.m_uHandle == entity)
        {
            // A missing neighbour means the node was the head or the tail, so that end of the list
            // moves instead of a link.
            if (n.m_iPrev >= 0)
                m_chain.m_aNodes[n.m_iPrev].m_iNext = n.m_iNext;
            else
                m_chain.m_iHead = n.m_iNext;
            if (n.m_iNext >= 0)
                m_chain.m_aNodes[n.m_iNext].m_iPrev = n.m_iPrev;
            else
                m_chain.m_iTail = n.m_iPrev;
            n = SVorkanChain::SNode();
            m_chain.FreeNode(node);
        }
        node = next;
    }
    // This also runs when the handle was not found but the chain was empty to begin with.
    if (m_chain.m_iUsed == 0) ResetVorkanChain();
}

// Picks the member with the lowest key. The comparison is strict, so among equal keys the hero
// that joined first leads: keys 3, 1, 1 give the second member. An empty chain gives
// defaultHandle.
uint32_t CGame::GetVorkanChainLead(uint32_t defaultHandle) const
{
    int32_t lead = -1;
    for (int32_t node = m_chain.m_iHead; node >= 0; node = m_chain.m_aNodes[node].m_iNext)
        if (lead < 0 || m_chain.m_aNodes[node].m_uKey < m_chain.m_aNodes[lead].m_uKey) lead = node;
    return lead < 0 ? defaultHandle : m_chain.m_aNodes[lead].m_uHandle;
}

// ---------------------------------------------------------------------------------------
// Mission timer

void CGame::StartMissionTimer(float total, float second, const char* scriptName)
{
    m_state.fTimerRemaining = total;
    // The total stays fixed while the remaining time changes, as the base that
    // GetMissionTimerFraction divides by.
    m_state.fTimerTotal = total;
    m_state.fTimerSecond = second;
    SGameState::SetText(m_state.acMissionScript, 64, scriptName ? scriptName : "");
    SGameState::SetBit(m_state.uFlagsA, SGameState::kA1TimerRunning, true);
}

// Extends the remaining time but not the total, so the fraction can pass 1: with 50 of 60 left,
// adding 20 gives 70 / 60, about 1.17. It also sets a paused timer running again.
bool CGame::AddMissionTimer(float seconds)
{
    m_state.fTimerRemaining += seconds;
    SGameState::SetBit(m_state.uFlagsA, SGameState::kA1TimerRunning, true);
    return true;
}

bool CGame::PauseMissionTimer()
{
    // Clears just the running bit. The remaining time and the script name stay, which lets
    // ResumeMissionTimer carry on from the same point.
    SGameState::SetBit(m_state.uFlagsA, SGameState::kA1TimerRunning, false);
    return true;
}

bool CGame::ResumeMissionTimer()
{
    SGameState::SetBit(m_state.uFlagsA, SGameState::kA1TimerRunning, true);
    return true;
}

bool CGame::StopMissionTimer()
{
    // Stopping equals pausing: the remaining time is kept, and a later resume or add continues
    // from it.
    return PauseMissionTimer();
}

// Null pointers are skipped, so a caller may ask for the running state alone. The third value is
// written as 0 in every case.
uint32_t CGame::GetMissionTimer(float* remaining, float* second, uint32_t* third) const
{
    if (remaining) *remaining = m_state.fTimerRemaining;
    if (second) *second = m_state.fTimerSecond;
    if (third) *third = 0;
    return IsMissionTimerRunning() ? 1u : 0u;
}

float CGame::GetMissionTimerFraction() const
{
    // A total of zero or less gives 0 rather than a division by zero.
    return m_state.fTimerTotal > 0.0f ? m_state.fTimerRemaining / m_state.fTimerTotal : 0.0f;
}

// ---------------------------------------------------------------------------------------
// Trivia

namespace
{
constexpr int32_t kActs = 5;
constexpr int32_t kQuestionsPerAct = 50;

// The answered bit of a question, or -1 outside acts 1..5 and questions 0..49 (a larger
// question number would name a question of the next act).
int32_t TriviaBit(int32_t act, int32_t question)
{
    if (act < 1 || act > kActs || question < 0 || question >= kQuestionsPerAct) return -1;
    // Acts count from 1 and questions from 0: act 2, question 3 is bit 53, which the callers find
    // in byte 6 at bit 5. The highest bit is 249, so the array needs 32 bytes.
    return (act - 1) * kQuestionsPerAct + question;
}
} // namespace

uint8_t CGame::GetTriviaValue(int32_t act) const
{
    return act >= 1 && act <= kActs ? m_state.auTriviaCounters[act - 1] : 0;
}

// An act outside 1 to 5 stores nothing, yet the act comes back unchanged, so the result does not
// tell whether the counter was set.
int32_t CGame::SetTriviaValue(int32_t act, uint8_t counter)
{
    if (act >= 1 && act <= kActs) m_state.auTriviaCounters[act - 1] = counter;
    return act;
}

bool CGame::IsTriviaAnswered(int32_t act, int32_t question) const
{
    const int32_t bit = TriviaBit(act, question);
    // The sign test comes first because an invalid act or question gives -1, which must not be
    // used as an index. Such a question counts as unanswered.
    return bit >= 0 && ((m_state.auTriviaBits[bit / 8] >> (bit % 8)) & 1u) != 0;
}

void CGame::MarkTriviaAnswered(int32_t act, int32_t question)
{
    const int32_t bit = TriviaBit(act, question);
    if (bit >= 0) m_state.auTriviaBits[bit / 8] = uint8_t(m_state.auTriviaBits[bit / 8] | (1u << (bit % 8)));
}

int32_t CGame::ClearTrivia()
{
    for (uint8_t& counter : m_state.auTriviaCounters)
        counter = 0;
    for (uint8_t& bits : m_state.auTriviaBits)
        bits = 0;
    return 0;
}

int32_t CGame::ClearControlLocks()
{
    m_fLockAll = 0.0f;
    for (float& lock : m_afLockPlayer)
        lock = 0.0f;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Vorkan mode and screen dim starts

void CGame::StartVorkanMode(float factor, float duration)
{
    // A negative duration selects 4, zero starts nothing, and a value between 0 and 1 is raised to
    // 1.
    if (duration < 0.0f)
        duration = 4.0f;
    else if (duration == 0.0f)
        return;
    else if (duration < 1.0f)
        duration = 1.0f;
    if (factor < 0.001f) return;
    // The heroes' links and the HUD's transient state are reset by their owners.
    SetGameSpeed(factor, duration);
    m_fFadeIntensity = 0.0f;
    m_fBrightness = 1.0f;
    const float t = m_fGameTime;
    // Both ends are game times scaled by the factor. With factor 0.25 and duration 4 the mode ends
    // 1.0 after t and the fade 0.125 after t.
    m_fVorkanEnd = t + duration * factor;
    m_fFadeEnd = t + 0.5f * factor;
    m_uRuntime0 = uint8_t(m_uRuntime0 | kRt0Vorkan);
}

void CGame::StartScreenDim(uint32_t speaker)
{
    // The speaker lit by the party light while the screen is dimmed.
    GetConversationSystem().SetCameraTarget(&speaker);
    // A running Vorkan mode or an unfinished fade keeps the dim from starting, although the
    // speaker above has been set by then. The -1 stored below passes the first test, so a further
    // call after the 0.5 fade starts the dim anew.
    if (m_fVorkanEnd > 0.0f || m_fGameTime < m_fFadeEnd) return;
    m_fBrightness = 1.0f;
    m_fVorkanEnd = -1.0f;
    m_fFadeEnd = m_fGameTime + 0.5f;
    m_uRuntime0 = uint8_t(m_uRuntime0 | kRt0ConversationDim);
    m_fFadeIntensity = 1.0f;
}

// ---------------------------------------------------------------------------------------
// Button combo

namespace
{
constexpr uint32_t kComboCandidates[4] = {16, 32, 256, 64};
// Paired by index with kComboActionIds, where the id is the bit's position: 16 is 1 << 4 and 256
// is 1 << 8. Together the four bits make 0x170, the value of kComboActions.
constexpr uint32_t kComboBits[4] = {16, 32, 64, 256};
constexpr int32_t kComboActionIds[4] = {4, 5, 6, 8};
// Larger than every candidate, so the sort carries a drawn entry to the end of the array.
constexpr uint32_t kTaken = 0xFFFFu;

// The heroes of the player slots and the slots' controllers, as the frame's other
// per-player steps take them. A success activates the success entity with the hero that
// answered; a failure activates the failure entity (an action entity) with itself. Both
// are counted.
class CWorldComboHost final : public IButtonComboHost
{
  public:
    uint32_t GetReadyPlayerActor(int32_t slot) override
    {
        const uint32_t handle = GetGameObject().GetHero(slot);
        CActor* actor = GetActor(handle);
        return actor && actor->IsAlive() && actor->GetTeam() == kHeroTeam ? handle : 0;
    }
    uint32_t GetActionMask(int32_t slot) override
    {
        IController* controller = GetInput().GetController(slot);
        // Without a controller the mask is 0, which cannot match a running challenge because its
        // mask is nonzero.
        return controller ? controller->GetActionMask() : 0;
    }
    // The challenge's buttons as pulsing prompts round the screen's centre.
    void ShowPrompt(int32_t action) override
    {
        GetHud().ShowActorPrompt(0, uint32_t(action), 5, 4.0f, -1.0f);
    }
    void OnComboSuccess(uint32_t success, uint32_t actor) override
    {
        // Counted before the lookup, so a success is recorded even when its handle names no
        // entity.
        ++GetButtonComboRecord().m_iSuccesses;
        if (CEntity* entity = GetEntity(success)) entity->OnActivate(GetEntity(actor), false, nullptr);
    }
    void OnComboFailure(uint32_t failure) override
    {
        ++GetButtonComboRecord().m_iFailures;
        if (CActionEntity* entity = GetActionEntity(failure)) entity->OnActivate(entity, false, nullptr);
    }

  private:
    static constexpr int32_t kHeroTeam = 29;
};
CWorldComboHost s_worldComboHost;
IButtonComboHost* s_pComboHost = nullptr;
} // namespace

SButtonComboRecord& GetButtonComboRecord()
{
    static SButtonComboRecord s_record;
    return s_record;
}

IButtonComboHost& GetButtonComboHost()
{
    return s_pComboHost ? *s_pComboHost : s_worldComboHost;
}

void SetButtonComboHost(IButtonComboHost* host)
{
    // Just the pointer is kept, so the host must outlive its installation.
    s_pComboHost = host;
}

void CGame::StartButtonComboChallenge(int32_t count, float duration, uint32_t success, uint32_t failure)
{
    // An invalid count returns before anything is written, so a challenge already running goes on
    // unchanged.
    if (count < 1 || count > 4) return;
    m_combo.m_fDeadline = m_fGameTime + duration;
    uint32_t mask = 0;
    uint32_t candidates[4] = {kComboCandidates[0], kComboCandidates[1], kComboCandidates[2],
                              kComboCandidates[3]};
    for (int32_t k = 0; k < count; ++k)
    {
        // After k draws the taken entries fill the last k places, so the range shrinks with them
        // and no button is drawn twice. If the first draw is index 2, it takes 256 and leaves 16,
        // 32, 64, kTaken; the second draw then picks from indices 0 to 2.
        const int32_t j = RandomInt(0, 3 - k, true);
        mask |= candidates[j];
        // The drawn candidate moves past the others; the rest stay in ascending order.
        candidates[j] = kTaken;
        for (int32_t a = 1; a < 4; ++a)
            for (int32_t b = a; b > 0 && candidates[b - 1] > candidates[b]; --b)
            {
                const uint32_t swap = candidates[b];
                candidates[b] = candidates[b - 1];
                candidates[b - 1] = swap;
            }
    }
    // The mask is what marks a challenge as running. At most it is 368, which fits 16 bits.
    m_combo.m_uMask = uint16_t(mask);
    m_combo.m_uSuccess = success;
    m_combo.m_uFailure = failure;
}

void CGame::UpdateButtonCombo()
{
    if (m_combo.m_uMask == 0) return;
    IButtonComboHost& host = GetButtonComboHost();
    // Written so that a frame exactly at the deadline still accepts an answer.
    if (!(m_combo.m_fDeadline < m_fGameTime))
    {
        for (int32_t i = 0; i < 4; ++i)
            if (m_combo.m_uMask & kComboBits[i]) host.ShowPrompt(kComboActionIds[i]);
        // Slots are tried in ascending order, so the lowest one wins when two players answer in
        // the same frame.
        for (int32_t slot = 0; slot < kPlayers; ++slot)
        {
            const uint32_t actor = host.GetReadyPlayerActor(slot);
            // The combo actions must match exactly, while other actions are masked away. For a
            // challenge of 48, holding 49 succeeds, but 112 fails because it adds the combo action
            // 64.
            if (!actor || (host.GetActionMask(slot) & SButtonCombo::kComboActions) != m_combo.m_uMask)
                continue;
            // Cleared before the callback, so a challenge started from inside it is not wiped
            // afterwards.
            m_combo.m_uMask = 0;
            host.OnComboSuccess(m_combo.m_uSuccess, actor);
            return;
        }
        return;
    }
    m_combo.m_uMask = 0;
    // A failure handle of 0 means nobody is told, and the failure is not counted either.
    if (m_combo.m_uFailure) host.OnComboFailure(m_combo.m_uFailure);
}

void CGame::VorkanModeHelper(uint32_t actor)
{
    // The hero leaves first, because the start time tested next depends on whether the chain has
    // become empty.
    RemoveFromVorkanChain(actor);
    if (!IsStateFlag3() || GetVorkanChainStartTime() > 0.0f) return;
    CActor* member = GetActor(actor);
    const float length = member ? member->GetMotionDuration(member->GetCurrentMotion()) : 0.0f;
    if (length > 0.0f)
    {
        // The mode lasts for the rest of the leaving hero's motion: at 0.25 of a motion 2 long, it
        // ends 1.5 from now. The member is not null here, since a missing one gives length 0.
        m_fVorkanEnd = GetGameTime() + (1.0f - member->GetAnimTime(nullptr, true)) * length;
        return;
    }
    // With no motion to wait for, the mode ends at once.
    EndVorkanMode();
}
