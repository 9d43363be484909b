// Idle, the bored loop, its fidgets and the standard move handler.
#include "combat/handlers/IdleHandlers.h"

#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"

namespace
{
constexpr int32_t kAnimFlyIdle = 16, kAnimCrouchIdle = 20, kAnimIdleToBored = 1;
constexpr int32_t kTeamNone = 28, kTeamHero = 29;
// The request bit that tells the node start the next node keeps this handler.
constexpr uint32_t kRequestSameHandler = 1u << 4;

bool CombatLocked()
{
    return GetMap().IsCombatLocked();
}

void ChangeTo(CActor* actor, const char* name)
{
    if (CCombatNode* node = actor->FindNode(name)) actor->ChangeNode(node, true, -1);
}

float RandomPlaySpeed()
{
    return RandomFloatRange(0.8f, 1.2f, true);
}

const SCharacterRecord* RecordOf(CActor* actor)
{
    return GetCharacterRecordOf(actor);
}

} // namespace

// Draws one of the fidgets already open after this long a boredom, weighted. The scan stops at the
// first one not yet open, so the table must be sorted by rising minimum time. With open weights 2
// and 3 and r = 0.5, left starts at 2.5; the first entry takes 2 off and the second is chosen.
int32_t ChooseFidget(float boredSeconds, float r)
{
    float sum = 0.0f;
    int32_t count = 0;
    while (count < 4 && kFidgets[count].m_fMinBored < boredSeconds)
        sum += kFidgets[count++].m_fWeight;
    float left = r * sum;
    for (int32_t i = 0; i < count; ++i)
    {
        if (kFidgets[i].m_fWeight >= left) return i;
        left -= kFidgets[i].m_fWeight;
    }
    // Reached when no fidget is open yet, or when rounding leaves a small remainder after the last
    // one.
    return 0;
}

// Players' actors always may; others only on the hero team or on no team.
bool CanGetBored(CActor* actor)
{
    if (!actor) return false;
    if (actor->GetPlayerIndex() >= 0) return true;
    const int32_t team = actor->GetTeam();
    return team == kTeamHero || team == kTeamNone;
}

void ApplyMoveAnimRate(CActor* actor, const SActorControl* control, SNodeStartParams* params, float rate)
{
    if (!actor || !control || !params) return;
    // A play speed of exactly 1 is the untouched default: it takes the rate and leaves the stick
    // alone. Another value scales both.
    if (params->m_fPlaySpeed == 1.0f)
    {
        params->m_fPlaySpeed = rate;
        return;
    }
    SActorControl* out = MutableControl(control);
    // The stick is slowed by the requested play speed and cleared of the actor's own speed factor:
    // a stick of 1.0 at play speed 0.5 and factor 1.25 gives 0.4. Results under 0.2 become a
    // standstill, and the play speed is then left unscaled.
    float stick = control->m_fStick * params->m_fPlaySpeed;
    const StatCache* cache = actor->GetStatCache();
    const float factor = cache ? cache->GetSpeedFactor() : 1.0f;
    // A speed factor of 0 stops the actor rather than giving an endless rate.
    stick = factor > 0.0f ? stick / factor : 0.0f;
    if (stick < 0.2f) stick = 0.0f;
    if (stick > 0.0f)
    {
        params->m_fPlaySpeed *= rate;
        out->m_fStick = stick;
    }
    else
        out->m_fStick = 0.0f;
}

// Idle is also where an actor is sent on. Flight, stun and gun mode are tested in this order, and
// each changes to its own node and marks this start as abandoned so that idle does not take hold.
// Only an actor in none of them gets bored or starts the idle timer.
void CCHIdle::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    actor->ClearNodeSets();
    actor->EndInteraction();
    if (actor->IsSkillIncreasePending())
    {
        // The pending mark is cleared as it is handled, so one increase is passed to the record
        // once.
        actor->SetSkillIncreasePending(false);
        if (SCharacterRecord* record = actor->GetStatRecord()) record->SetSkillIncreaseMark();
    }
    if (actor->IsFlying())
    {
        if (params) params->m_iAnim = kAnimFlyIdle;
        ChangeTo(actor, "flying");
        // Set again after the node change, so the actor still counts as flying whatever the change
        // did to that state.
        actor->SetFlying(true);
        if (params) params->m_uFlags |= SNodeStartParams::kAbandon;
        return;
    }
    if (actor->IsStunned())
    {
        ChangeTo(actor, "stun");
        if (params) params->m_uFlags |= SNodeStartParams::kAbandon;
        return;
    }
    if (actor->TestState(CActor::kSGunMode))
    {
        if (params) params->m_iAnim = kAnimCrouchIdle;
        ChangeTo(actor, "crouchidle");
        if (params) params->m_uFlags |= SNodeStartParams::kAbandon;
        return;
    }
    // A combat lock makes the actor bored at once, without waiting for the timer.
    if ((CombatLocked() || GetGameTime() > actor->GetNextIdleTime()) && CanGetBored(actor))
    {
        SStyleSet* set = actor->GetStyleSet();
        CCombatNode* idle = actor->FindNode("idle");
        CCombatNode* special = set && idle ? FindChainedNode(*set, idle, kChainSpecial, actor, nullptr) : nullptr;
        if (special)
        {
            // The random speed between 0.8 and 1.2 keeps actors standing together from moving in
            // step.
            actor->TryEnterNode(special, -1, RandomPlaySpeed(), 0, false, false, 0);
            return;
        }
    }
    if (actor->IsGrivak()) actor->ScheduleExtendClaws(3, 0.0f);
    actor->SetNextIdleTime(actor->NextIdleTime());
}

void CCHIdle::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    if (actor->IsFlying())
    {
        ChangeTo(actor, "flying");
        actor->SetFlying(true);
        return;
    }
    if (actor->TestState(CActor::kSGunMode))
    {
        ChangeTo(actor, "crouchstart");
        return;
    }
    const bool locked = CombatLocked();
    const float now = GetGameTime();
    if (!locked && !(now > actor->GetNextIdleTime())) return;
    if (!CanGetBored(actor)) return;
    if (!actor->GetChainedNode(kChainSpecial))
    {
        // An actor without a bored chain gets a new waiting time, so unless combat is locked this
        // test does not repeat at each update.
        actor->SetNextIdleTime(actor->NextIdleTime());
        return;
    }
    const SCharacterRecord* record = RecordOf(actor);
    const bool nonHumanoid = record && (record->m_uFlagsB & kFlagB_NonHumanoid);
    // Normally the timer has only just run out and the idle-to-bored transition plays: due at
    // 20.0, noticed at 20.1. Noticed at 21.5 it is over a second late, and the actor goes straight
    // to the loop, as non-humanoids and actors under a combat lock do.
    const bool straightToLoop = now - actor->GetNextIdleTime() > 1.0f || nonHumanoid || locked;
    CCombatNode* node = actor->FindNode(straightToLoop ? "boredloop" : "boredgeneric");
    if (node) actor->TryEnterNode(node, straightToLoop ? -1 : kAnimIdleToBored, RandomPlaySpeed(), 0, false, false, 0);
    actor->SetNextIdleTime(actor->NextIdleTime());
}

void CCHBoredLoop::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams*)
{
    if (!actor) return;
    // The node-entry time serves as the fidget timer.
    actor->SetNodeEntryTime(actor->NextRandomTime());
    // An actor that may not be bored goes back to idle as soon as its control carries a press.
    if (!CanGetBored(actor) && control && control->m_uPressed != 0) ChangeTo(actor, "idle");
    if (!CombatLocked() && actor->IsGrivak()) actor->ScheduleRetractClaws(3, 0.5f);
}

void CCHBoredLoop::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    // A player's hero that idles here now and then says a line about a team mate.
    actor->TryIdleBanter();
    const float now = GetGameTime();
    // No fidgets before the timer set on entry has run out, during a combat lock, or for actors on
    // no team.
    if (!(actor->GetNodeEntryTime() < now) || CombatLocked() || actor->GetTeam() == kTeamNone) return;
    CCombatNode* node = actor->FindNode("boredgeneric");
    if (!node) return;
    // The time bored is counted from the idle reference time, not from this node's entry, so
    // returning to the loop after a fidget does not close the later ones again.
    const int32_t fidget = ChooseFidget(now - actor->GetIdleReferenceTime(), RandomFloat(true));
    actor->TryEnterNode(node, kFidgets[fidget].m_iAnim, -1.0f, 0, false, false, 0);
}

void CCHBoredGeneric::OnMotionMark(CActor* actor)
{
    // The mark in the fidget's animation leads back to the loop, whose entry sets a new fidget
    // timer.
    if (actor) ChangeTo(actor, "boredloop");
}

void CCHMoveStandard::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor || !control) return;
    const float run = actor->GetAnimTableParam(1);
    // Taken from the raw stick, before the stick is overwritten below.
    const float speed = run * control->m_fStick;
    if (!(speed > 0.0f)) return;
    CCombatNode* current = actor->GetCurrentNode();
    // The gait is the index into the animation table: 1 when the current node is the run chain's,
    // 2 for the sprint chain's, 0 otherwise.
    const int32_t gait = current && current == actor->GetChainedNode(kChainRun)      ? 1
                         : current && current == actor->GetChainedNode(kChainSprint) ? 2
                                                                                     : 0;
    // An animation table without this gait's speed leaves the rate alone.
    const float gaitSpeed = actor->GetAnimTableParam(gait);
    // The rate matches the feet to the ground: a run speed of 200 with the stick at 0.5 wants 100,
    // and a gait animated for 80 plays at 1.25.
    float rate = gaitSpeed > 0.0f ? speed / gaitSpeed : 1.0f;
    // From here the stick field holds a speed, not a deflection: 0.5 of a run speed of 200 becomes
    // 100, or 120 in a sprint. ApplyMoveAnimRate, called last, works on this value.
    MutableControl(control)->m_fStick = (gait == 2 ? run * 1.2f : run) * control->m_fStick;
    const SCharacterRecord* record = RecordOf(actor);
    if (record && (record->m_uFlagsA & kFlagA_IgnoreBoundsScaling) && record->m_fScaleFactor > 0.0f)
        rate /= record->m_fScaleFactor;
    ApplyMoveAnimRate(actor, control, params, rate);
}

bool CCHMoveStandard::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // The base handler has to choose first, as the test below reads the next node it stored. The
    // bit is set only when that node uses this very handler object.
    const bool result = CCombatNodeHandler::ChooseNextNode(actor, control);
    if (result && actor->GetNextNode() && actor->GetNextNode()->GetHandler() == this)
        MutableControl(control)->m_uPlayFlags |= kRequestSameHandler;
    return result;
}
