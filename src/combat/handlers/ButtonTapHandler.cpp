// The button-tap challenge handler.
#include "combat/handlers/ButtonTapHandler.h"

#include <algorithm>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/Percent16.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"
#include "render/ActorMotion.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kNoButton = SButtonSequence::kNoButton;
constexpr uint32_t kRandomButton = 12;
// The mask covers actions 4, 5, 6 and 8 (0x10 + 0x20 + 0x40 + 0x100), the same four that a random
// step draws from, so a wrong press against a drawn button is seen.
constexpr uint32_t kFaceButtons = 0x170;
constexpr uint32_t kRequestRestart = 12;
constexpr uint8_t kWinEvent = 200, kFailEvent = 100;
constexpr int32_t kNoPromptKind = 7;
constexpr uint32_t kNoFailAnim = 0xFFFF;
constexpr float kMinNeed = 0.01f, kMinGap = 0.01f;
constexpr int32_t kSoundFlip = 0, kSoundAccept = 6, kSoundSelect = 7;

CButtonTapData* FindData(CActor* actor)
{
    return actor ? g_buttonTapData.Find(actor->GetHandle()) : nullptr;
}

// Tap gaps are measured on this clock, while fStartTime and the animation calls use GetGameTime().
// The two must not be subtracted from one another.
float Clock()
{
    return GetClock().GetSeconds(true);
}

uint32_t Bit(uint32_t action)
{
    // Shifting a 32-bit value by 32 or more is undefined, so a larger action code gives an empty
    // mask, which matches no button.
    return action < 32 ? 1u << action : 0u;
}

int32_t StepIndex(const CButtonTapData& data)
{
    // The step index sits in the lowest bits of the flag byte, so it can be read, and raised by
    // one, without a shift.
    return data.uFlags & CButtonTapData::kStepMask;
}

// The button of the current step: the one drawn at random, else the step's own; none once
// every step is passed.
uint32_t StepButton(const CButtonTapData& data)
{
    if (data.uButton != kNoButton) return data.uButton;
    const int32_t step = StepIndex(data);
    if (!data.pRecord || step >= SButtonSequence::kSteps) return kNoButton;
    return data.pRecord->m_aButtons[step].m_uAction;
}

float TapRate(const SButtonSequence& record)
{
    return UnpackPercent16(record.m_uSequenceTime);
}

// The animation time in seconds (clamped at the end) over the node's speed.
float NodeTime(CActor* actor)
{
    CCombatNode* node = actor->GetCurrentNode();
    float speed = node ? node->GetPlaySpeed(actor) : 1.0f;
    // Written as a negated test so that a NaN speed is caught as well as zero and negative ones.
    // At speed 1.5, an animation time of 1.5 s counts as 1.0 s.
    if (!(speed > 0.0f)) speed = 1.0f;
    return actor->GetAnimTimeLooped(true) / speed;
}

float NodeSpeed(CActor* actor)
{
    CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetPlaySpeed(actor) : 1.0f;
}

CChallengeEntity* ChallengeOf(uint32_t handle)
{
    // The handle is resolved anew on each call, since the entity may have gone in the meantime.
    // The class test has to precede the cast; any other kind of entity gives null, which callers
    // take as "no challenge".
    CEntity* entity = handle ? GetEntityChecked(handle) : nullptr;
    return entity && IsEntityOfClass(entity, CChallengeEntity::s_factory)
               ? static_cast<CChallengeEntity*>(entity)
               : nullptr;
}

// The victim when it is an actor, else the holder when it is one.
CActor* PartnerOf(CActor* actor)
{
    if (CActor* victim = GetActor(actor->GetVictim())) return victim;
    return GetActor(actor->GetOwner());
}

// A null partner counts as gone, so this may be asked only when kHasPartner is set. Otherwise a
// lone actor would win at once.
bool IsGone(const CActor* partner)
{
    return !partner || partner->IsDead();
}

// The prompt over a hero (the HUD shows none over AI-controlled actors).
void ShowPrompt(CActor* actor, uint32_t button, uint32_t type, float rate, float progress)
{
    GetHud().ShowActorPrompt(actor->GetHandle(), button, int32_t(type), rate, progress);
}

// The fail animation of the challenge entity whose record it is; none otherwise.
uint32_t FailAnimOf(const CButtonTapData& data)
{
    CChallengeEntity* challenge = ChallengeOf(data.uChallengeEntity);
    const SChallengeRecord* record = challenge ? challenge->GetChallenge() : nullptr;
    // The addresses are compared, not the contents: a record that did not come from this challenge
    // entity must not borrow its fail animation. 0xFFFF in the low 16 bits means none.
    return record && &record->m_sequence == data.pRecord ? record->m_uFailAnim & 0xFFFFu : kNoFailAnim;
}

// Plays the actor's current animation from the time at the rate, from now.
void PlayFrom(CActor* actor, float time, float rate)
{
    CModelActor* model = actor ? actor->GetModelActor() : nullptr;
    if (model) model->PlayAnim(GetGameTime(), model->GetCurrentAnimId(), rate, time);
}
} // namespace

float NeededTapRate(float rate, uint32_t difficulty, int32_t mightLevel, bool noMightScale, float progress)
{
    float target = rate * (difficulty == 0 ? 0.85f : difficulty == 2 ? 1.3f : 1.0f);
    if (!noMightScale && mightLevel != 0) target *= 0.5f;
    // The 2.5 is added after the might halving, so might does not halve the final need: rate 4 at
    // normal difficulty ends at 4.5 instead of 6.5.
    const float need = (target + 2.5f) * progress + target * 0.5f * (1.0f - progress);
    // A rate of 0 would need nothing and leave the meter's ratio undefined.
    return std::max(need, kMinNeed);
}

// The newest gap dominates, as just a twentieth of the old meter is carried over. A gap of 0.5 s
// gives 10 plus that share; with a need of 4 the cap cuts it to 8. The cap keeps the ratio at 2 or
// less right after a tap, so one very quick pair of taps cannot store up a long lead.
float TapMeterAfterTap(float meter, float sinceLastTap, float need)
{
    const float gap = std::max(sinceLastTap, kMinGap);
    return std::min(5.0f / gap + meter * 0.05f, 2.0f * need);
}

// --- Slots ------------------------------------------------------------------------------

void CCHButtonTapSequence::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    CButtonTapData* data = g_buttonTapData.Get(actor->GetHandle());
    if (!data) return;
    // When the victim is not a challenge entity, a record already in the data is kept. A challenge
    // without a record clears it, and the node then follows the base rule.
    if (CChallengeEntity* challenge = ChallengeOf(actor->GetVictim()))
    {
        data->uChallengeEntity = challenge->GetHandle();
        data->pRecord = challenge->GetChallenge() ? &challenge->GetChallenge()->m_sequence : nullptr;
        challenge->PlayChallengeAnim(0.0f, 1.0f);
    }
    // The meter starts at the plain rate instead of zero, so the animation does not race backwards
    // before the first tap.
    if (data->pRecord) data->fMeter = TapRate(*data->pRecord);
    data->fLastTapTime = Clock();
    // This clears kStarted, kDone and the step index left by an earlier run; a kDone that survived
    // would skip the whole challenge.
    data->uFlags &= uint8_t(CButtonTapData::kPromptShown | CButtonTapData::kHasPartner);
    data->fStartTime = GetGameTime();
    // Whether there was a partner is noted on entry, so that its later loss can be told from never
    // having had one.
    const bool partner = GetActor(actor->GetOwner()) || GetActor(actor->GetVictim());
    data->uFlags = partner ? uint8_t(data->uFlags | CButtonTapData::kHasPartner)
                           : uint8_t(data->uFlags & ~CButtonTapData::kHasPartner);
}

void CCHButtonTapSequence::OnExit(CActor* actor)
{
    CButtonTapData* data = FindData(actor);
    // Leaving before the end is a failure.
    if (data && !(data->uFlags & CButtonTapData::kDone)) FailTapSequence(actor, data);
}

void CCHButtonTapSequence::Update(CActor* actor, const SActorControl* control)
{
    CButtonTapData* data = FindData(actor);
    // kStarted is set by ChooseNextNode once the start time is reached; until then the animation
    // runs at its own rate.
    if (!control || !data || !data->pRecord || !(data->uFlags & CButtonTapData::kStarted)) return;
    // A sequence leaves the animation's speed alone, because its windows are measured in the
    // node's time.
    if (data->pRecord->m_uType != SButtonSequence::kSequence) SyncTapAnimation(actor, control);
    if (actor->GetAnimTime(nullptr, true) < 1.0f)
        if (CChallengeEntity* challenge = ChallengeOf(data->uChallengeEntity))
            challenge->PlayChallengeAnim(NodeTime(actor), actor->GetAnimRate());
}

int32_t CCHButtonTapSequence::GetPromptKind(CActor* actor)
{
    CButtonTapData* data = FindData(actor);
    return data && data->pRecord ? int32_t(data->pRecord->m_uType) : kNoPromptKind;
}

// Runs the challenge each time it is asked, in a fixed order: finished state, button draw, failure
// by rewinding, prompt, start, step or meter, then the win test. False keeps the node playing.
bool CCHButtonTapSequence::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    CButtonTapData* data = FindData(actor);
    if (!data) return false;
    if (!data->pRecord) return CCombatNodeHandler::ChooseNextNode(actor, control);
    if (!control) return false;
    const SButtonSequence& record = *data->pRecord;
    const float A = actor->GetAnimTime(nullptr, true);
    const auto fail = [&]
    {
        FailTapSequence(actor, data);
        data->uButton = kNoButton;
        return actor->GetNextNode() != nullptr;
    };

    // Done: the animation plays out, then the base rule takes over with "idle" ready.
    if (data->uFlags & CButtonTapData::kDone)
    {
        // The idle node is lined up first, but the motion still plays to 99% before the base rule
        // may choose. A negative motion index has nothing to wait for.
        actor->SetNextNode(actor->GetChainedNode(kChainIdle));
        if (A < 0.99f && actor->GetCurrentMotion() >= 0)
        {
            data->uButton = kNoButton;
            return false;
        }
        const bool chose = CCombatNodeHandler::ChooseNextNode(actor, control);
        data->uButton = kNoButton;
        return chose;
    }

    // A step of code 12 asks for one face button drawn at random until it is passed.
    const int32_t step = StepIndex(*data);
    if (step < SButtonSequence::kSteps && record.m_aButtons[step].m_uAction == kRandomButton)
    {
        // Drawn only while no button is held in the data; a fresh draw on every call would change
        // the prompt under the player's fingers.
        if (data->uButton == kNoButton)
        {
            static constexpr uint32_t kDrawn[4] = {4, 5, 8, 6};
            data->uButton = kDrawn[RandomInt(0, 3, true)];
        }
    }
    else
        data->uButton = kNoButton;
    const uint32_t b = StepButton(*data);

    const float t = NodeTime(actor);
    const bool started = (data->uFlags & CButtonTapData::kStarted) != 0;
    // Once started, an animation wound back to the fail time loses unless it is moving forward
    // again. An actor without an animated model counts as not moving.
    if (t <= record.GetFailTime() && started && !(actor->HasAnimatedModel() && actor->GetAnimRate() > 0.0f))
        return fail();

    float progress = 0.0f;
    if (record.m_uType != SButtonSequence::kSequence)
    {
        const float span = record.GetWinTime() - record.GetFailTime();
        // A span of zero or less would make the division below meaningless.
        if (!(span > 0.0f)) return false;
        // With a fail time of 1, a win time of 5 and t at 2, progress is 0.25.
        progress = std::clamp((t - record.GetFailTime()) / span, 0.0f, 1.0f);
        if (record.m_uFlags & SButtonSequence::kCentreHint)
        {
            actor->SetButtonHintButton(int32_t(b));
            actor->SetButtonHintStyle(int32_t(record.m_uType));
            CHud& hud = GetHud();
            if (actor->GetButtonHintHandle() != 0)
                hud.UpdateButtonHint(int32_t(actor->GetButtonHintHandle()), 0.0f, nullptr);
            const uint32_t hint[5] = {actor->GetHandle(), 0, 0, 0, 0};
            actor->SetButtonHintHandle(uint32_t(hud.ShowButtonHint(0, 0.1f, hint)));
        }
        else
        {
            // The time allowed since entry is the playable span times the rate, at least 5 s: a
            // span of 4 s gives 16 at rate 4, but 5 at rate 1. Records with the centre hint have
            // no such limit.
            const float limit =
                std::max((record.GetWinTime() - record.GetStartTime()) * TapRate(record), 5.0f);
            if (GetGameTime() - data->fStartTime > limit) return fail();
            // The prompt comes up half a second before taps begin to count.
            if (t > record.GetStartTime() - 0.5f)
                ShowPrompt(actor, b, record.m_uType, TapRate(record), progress);
        }
        data->uFlags |= CButtonTapData::kPromptShown;
    }

    if (t < record.GetStartTime() && !started)
    {
        // The last tap is kept 0.2 s in the past until the start, so the first counted tap has a
        // gap of a little over 0.2 s, not the whole lead-in.
        data->fLastTapTime = Clock() - 0.2f;
        return false;
    }
    // From here on, winding back before the start time no longer pauses the challenge.
    data->uFlags |= CButtonTapData::kStarted;
    if (CChallengeEntity* challenge = ChallengeOf(data->uChallengeEntity))
    {
        SVec3 centre;
        actor->GetCenter(centre);
        challenge->StartLoopSound(centre);
    }

    bool stepActive = false;
    if (record.m_uType == SButtonSequence::kSequence)
    {
        // A step without a button ends a series that is shorter than the full number of steps; the
        // win test below then decides.
        if (StepIndex(*data) != SButtonSequence::kSteps && b != kNoButton)
        {
            stepActive = true;
            const SButtonSequence::SButton& window = record.m_aButtons[StepIndex(*data)];
            const float windowStart = UnpackPercent16(window.m_uStart),
                        windowEnd = UnpackPercent16(window.m_uEnd);
            const float end = 0.99f * NodeSpeed(actor) * actor->GetMotionDuration(actor->GetCurrentMotion());
            if (t < windowStart)
            {
                // Presses before the window opens are dropped.
                data->uFlags &= uint8_t(~CButtonTapData::kPromptShown);
                // Both the buffered and the current presses are cleared, so mashing ahead cannot
                // pass the step as soon as its window opens.
                actor->SetBufferedPresses(0);
                MutableControl(control)->m_uPressed = 0;
            }
            else if (t >= windowEnd || t > end)
                return fail();
            else if (WasActionPressed(control, Bit(b)))
            {
                // The accepted press is used up, so a following step with the same button needs a
                // press of its own.
                actor->SetBufferedPresses(actor->GetBufferedPresses() & ~Bit(b));
                // Forgetting the drawn button lets a following random step draw again.
                data->uButton = kNoButton;
                data->uFlags = uint8_t((data->uFlags & ~CButtonTapData::kStepMask) |
                                       ((StepIndex(*data) + 1) & CButtonTapData::kStepMask));
                GetMenuMgr().PlayUISound(kSoundAccept);
                data->uFlags &= uint8_t(~CButtonTapData::kPromptShown);
            }
            else
            {
                // kPromptShown is cleared outside the window, so the sound plays when the prompt
                // first appears and not on every call.
                if (!(data->uFlags & CButtonTapData::kPromptShown)) GetMenuMgr().PlayUISound(kSoundFlip);
                const float span = windowEnd - windowStart;
                ShowPrompt(actor, b, record.m_uType, span > 0.0f ? (t - windowStart) / span : 0.0f, 0.0f);
                data->uFlags |= CButtonTapData::kPromptShown;
                const uint32_t face = control->m_uPressed & kFaceButtons;
                // The right button was handled in the branch above, so a face button here is a
                // wrong one. Buttons outside the mask are ignored.
                if (face != 0 && face != Bit(b)) return fail();
            }
        }
    }
    else if (record.m_uType == SButtonSequence::kTap || record.m_uType == SButtonSequence::kLoop)
        UpdateTapMeter(actor, control, progress);

    bool gone = false;
    if (data->uFlags & CButtonTapData::kHasPartner) gone = IsGone(PartnerOf(actor));
    if (!gone)
    {
        // This also holds on the call that passed the last step, so the win test waits for the
        // next one.
        if (stepActive) return false;
        if (!(A > 0.99f || t >= record.GetWinTime())) return false;
    }
    // Winning sets kDone, and the sync after it relies on that to put the animations back to
    // normal speed.
    WinTapSequence(actor, data);
    SyncTapAnimation(actor, control);
    const bool hasPartner = (data->uFlags & CButtonTapData::kHasPartner) != 0;
    // The victim handle is dropped when neither it nor a partnered owner resolves to an actor, as
    // with a challenge entity.
    if (!GetActor(actor->GetVictim()) && (!hasPartner || !GetActor(actor->GetOwner()))) actor->SetVictim(0);
    // An ordinary win stays in the node and lets the kDone branch play the motion out. With the
    // partner gone, the actor leaves for idle at once.
    if (!gone) return false;
    actor->SetNextNode(actor->GetChainedNode(kChainIdle));
    MutableControl(control)->m_uPlayFlags |= kRequestRestart;
    data->uButton = kNoButton;
    return true;
}

// --- The meter and the animation ----------------------------------------------------------

void CCHButtonTapSequence::UpdateTapMeter(CActor* actor, const SActorControl* control, float progress)
{
    CButtonTapData* data = FindData(actor);
    if (!data || !data->pRecord || !control) return;
    const SButtonSequence& record = *data->pRecord;
    StatCache* cache = actor->GetStatCache();
    const int32_t might = cache ? cache->GetMightLevel() : 0;
    const float need = NeededTapRate(TapRate(record), GetGame()->GetDifficulty(), might,
                                     (record.m_uFlags & SButtonSequence::kNoMightScale) != 0, progress);
    const uint32_t b = StepButton(*data);
    const float now = Clock();
    if (WasActionPressed(control, Bit(b)))
    {
        actor->SetBufferedPresses(actor->GetBufferedPresses() & ~Bit(b));
        // The gap is taken from the previous tap, so the time must be stamped afterwards.
        data->fMeter = TapMeterAfterTap(data->fMeter, now - data->fLastTapTime, need);
        data->fLastTapTime = now;
    }
    else if (now - data->fLastTapTime > 1.0f / (2.0f * need))
    {
        // The meter holds for half the needed tap interval, then drains by 5 * need * need per
        // second. At a need of 5 that is 0.1 s of grace, then 125 a second, which empties a full
        // meter of 10 in 0.08 s.
        const float interval = float(0.2 / double(need));
        data->fMeter = std::max(data->fMeter - GetGame()->GetFrameTime() * need / interval, 0.0f);
    }
    data->fRatio = data->fMeter / need;
}

void CCHButtonTapSequence::SyncTapAnimation(CActor* actor, const SActorControl* control)
{
    CButtonTapData* data = FindData(actor);
    if (!data || !data->pRecord || data->pRecord->m_uType == SButtonSequence::kSequence) return;
    const SButtonSequence& record = *data->pRecord;
    const uint32_t b = data->uButton != kNoButton ? data->uButton : record.m_aButtons[0].m_uAction;
    // A ratio of 1 holds the animation still, 2 plays it at the node's speed and 0 runs it
    // backwards at that speed.
    float rate = NodeSpeed(actor) * (data->fRatio - 1.0f);
    if (control)
    {
        if (record.m_uType == SButtonSequence::kHold)
            rate = IsActionHeld(control, Bit(b)) ? 1.0f : -2.0f;
        else if (record.m_uType == SButtonSequence::kTap)
        {
            rate = std::clamp(rate, -2.0f, 1.0f);
            // Never quite still: the animation always leans forward or back.
            if (rate > -0.001f && rate < 0.0f) rate = -0.001f;
            if (rate >= 0.0f && rate < 0.001f) rate = 0.001f;
        }
    }
    const float step = GetGame()->GetFrameTime() * rate;
    CActor* partner = PartnerOf(actor);
    const float now = GetGameTime();
    // After the outcome the speed is set once to 1 for both actors and no time is forced any more,
    // so the motion can run out by itself.
    if (data->uFlags & CButtonTapData::kDone)
    {
        if (CModelActor* model = actor->GetModelActor()) model->SetSpeed(1.0f, now);
        if (partner)
        {
            if (CModelActor* model = partner->GetModelActor()) model->SetSpeed(1.0f, now);
            partner->SetFirstAndThirdTimeMarks(1.0f);
        }
        return;
    }
    const float at = actor->GetAnimTimeLooped(true);
    PlayFrom(actor, at + step, rate);
    if (partner)
    {
        PlayFrom(partner, at, rate);
        partner->SetFirstAndThirdTimeMarks(-1.0f);
    }
}

// --- Outcomes -----------------------------------------------------------------------------

void CCHButtonTapSequence::FailTapSequence(CActor* actor, CButtonTapData* data)
{
    if (!actor || !data || !data->pRecord) return;
    if (!(data->uFlags & CButtonTapData::kDone))
    {
        const uint32_t failAnim = FailAnimOf(*data);
        GetMenuMgr().PlayUISound(kSoundSelect);
        // Set before the node change below: should that change run OnExit, the challenge is not
        // failed a second time. It also makes the sync take its finished path, which needs no
        // control record.
        data->uFlags |= CButtonTapData::kDone;
        data->uButton = kNoButton;
        SyncTapAnimation(actor, nullptr);
        if (CChallengeEntity* challenge = ChallengeOf(data->uChallengeEntity)) challenge->Fail();
        // The fail animation was looked up earlier because it is found through this handle.
        data->uChallengeEntity = 0;
        if (failAnim == kNoFailAnim)
        {
            if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(kFailEvent, actor, actor);
            CCombatNode* next = actor->GetChainedNode(kChainSpecial);
            actor->ChangeNode(next ? next : actor->FindNode("idle"), false, -1);
        }
        else
            actor->ChangeNode(actor->FindNode("gen_anim"), true, int32_t(failAnim));
    }
    actor->SetVictim(0);
}

void CCHButtonTapSequence::WinTapSequence(CActor* actor, CButtonTapData* data)
{
    // The kDone test lets the win event and the challenge's Win() happen once, and not after a
    // failure. Unlike a failure, a win changes no node here; ChooseNextNode does that.
    if (!actor || !data || (data->uFlags & CButtonTapData::kDone)) return;
    if (CChallengeEntity* challenge = ChallengeOf(data->uChallengeEntity)) challenge->Win();
    data->uChallengeEntity = 0;
    if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(kWinEvent, actor, actor);
    data->uFlags |= CButtonTapData::kDone;
}
