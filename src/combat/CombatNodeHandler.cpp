// The base behaviour of every combat-node handler operation, and the helpers the handler
// families share.
#include "combat/CombatNodeHandler.h"

#include <cmath>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "collision/CollisionHit.h"
#include "core/MathUtils.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
// How long an AI hero keeps its power's hold node without buttons.
constexpr float kPowerSustainSeconds = 2.0f;
// In seconds, compared with a strict less-than, so a request exactly this long after the last one
// plays again.
constexpr float kPowerErrorInterval = 0.6f;
// The cheat that makes special moves free of the special meter.
constexpr int32_t kCheatFreeSpecials = 7;
constexpr int32_t kTeamHero = 29;

// One clock for the whole process rather than one per actor, because handler objects are shared
// and hold no actor state.
float g_fLastPowerError = -1.0f;
bool g_bPowerErrorPlayed = false;

// Turns a missing chain into false and leaves the next node as it was, so callers can pass
// GetChainedNode's result straight in and fall through to their next option.
bool Choose(CActor* actor, CCombatNode* node)
{
    if (!node) return false;
    actor->SetNextNode(node);
    return true;
}
} // namespace

// Writing through the result is defined behaviour only while the underlying record is not itself a
// const object.
SActorControl* MutableControl(const SActorControl* control)
{
    return const_cast<SActorControl*>(control);
}

// An override that still needs the entry time has to call this base or stamp the time itself.
void CCombatNodeHandler::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (actor) actor->SetNodeEntryTime(GetGameTime());
}

void CCombatNodeHandler::OnMotionMark(CActor*) {}

void CCombatNodeHandler::OnEndAction(CActor*) {}

void CCombatNodeHandler::OnExit(CActor*) {}

void CCombatNodeHandler::Update(CActor*, const SActorControl*) {}

void CCombatNodeHandler::UpdateChains(CActor*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// FillChainSlots asks this before offering a node. A false answer keeps the node out of the usable
// list but does not by itself make it blocked.
bool CCombatNodeHandler::CanUse(const uint32_t*)
{
    return true;
}

bool CCombatNodeHandler::OverrideInterrupt(CEntity*, int32_t, bool*)
{
    return false;
}

bool CCombatNodeHandler::GetShadowScale(CActor*, float*)
{
    return false;
}

int32_t CCombatNodeHandler::GetPromptKind(CActor*)
{
    return 7;
}

bool CCombatNodeHandler::IsGuardDecision()
{
    return false;
}

bool CCombatNodeHandler::IsActionHeld(const SActorControl* control, uint32_t bit)
{
    return control && (control->m_uHeld & bit) != 0;
}

bool CCombatNodeHandler::WasActionPressed(const SActorControl* control, uint32_t bit)
{
    return control && (control->m_uPressed & bit) != 0;
}

// The word chooses between a fresh press and a hold for the power's button, while POWER itself is
// read from the held word in both cases. The first slot whose name matches settles the answer and
// later slots are not tried. If slot 1 matches, the button tested is that of table entry 5, SMASH.
bool CCombatNodeHandler::IsSamePowerPressed(CActor* actor, const SActorControl* control, uint32_t word)
{
    if (!actor || !control) return false;
    CCombatNode* node = actor->GetCurrentNode();
    const SCharacterRecord* record = GetCharacterRecordOf(actor);
    if (!node || !record) return false;
    const char* nodeName = node->GetName()->c_str();
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        // An empty power name occurs in every node name.
        const char* power = record->GetPowerName(slot);
        if (!strstr(nodeName, power ? power : "")) continue;
        return (control->m_uHeld & kActPower) && (word & kChainButtons[4 + slot].m_uButton);
    }
    return false;
}

bool CCombatNodeHandler::IsSamePowerPressedNow(CActor* actor, const SActorControl* control)
{
    // The null test must come first because the argument itself reads the control record.
    return control && IsSamePowerPressed(actor, control, control->m_uPressed);
}

bool CCombatNodeHandler::IsSamePowerHeld(CActor* actor, const SActorControl* control)
{
    return control && IsSamePowerPressed(actor, control, control->m_uHeld);
}

bool CCombatNodeHandler::ChooseStrafeOrAdvance(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // The sign alone counts, not the size: a strafe of 0.1 with an advance of 1.0 gives strafe
    // right, and the answer is false if that chain is missing.
    const int32_t action = control->m_fStrafe > 0.0f    ? kChainStrafeRight
                           : control->m_fStrafe < 0.0f  ? kChainStrafeLeft
                           : control->m_fAdvance > 0.0f ? kChainAdvance
                           : control->m_fAdvance < 0.0f ? kChainRetreat
                                                        : -1;
    return action >= 0 && Choose(actor, actor->GetChainedNode(action));
}

void CCombatNodeHandler::PlayPowerErrorSound()
{
    const float now = GetGameTime();
    // The last test handles game time that has run backwards. With the last sound at 10.0, a call
    // at 10.5 is silent and one at 10.7 plays, but so does one at 2.0, which would otherwise stay
    // mute until the clock caught up.
    if (g_bPowerErrorPlayed && now - g_fLastPowerError < kPowerErrorInterval && now >= g_fLastPowerError) return;
    // Stamped before the sound is looked up, so an attempt that finds no sound system or no sound
    // id also starts the interval.
    g_bPowerErrorPlayed = true;
    g_fLastPowerError = now;
    if (ISoundSystem* sound = GetSoundSystem())
    {
        const int32_t id = sound->GetSoundId(kPowerErrorSound, 0, 0);
        if (id >= 0) sound->PlaySfx2D(id);
    }
}

void CCombatNodeHandler::ResetPowerErrorSound()
{
    g_bPowerErrorPlayed = false;
    g_fLastPowerError = -1.0f;
}

bool CCombatNodeHandler::OnButton(int32_t, CActor*)
{
    return false;
}

const char* CCombatNodeHandler::GetChainNodeName(int32_t)
{
    return nullptr;
}

CCombatNode* CCombatNodeHandler::GroundAttack(CActor* actor, const SActorControl* control)
{
    if (!actor || !control || actor->GetPlayerIndex() < 0) return nullptr;
    // With POWER held the same button means a power, so the attack must be a fresh press without
    // it.
    if ((control->m_uHeld & kActPower) || !(control->m_uPressed & kActAttack)) return nullptr;
    // Not while holding or held.
    if (actor->GetHeldEntity() || (GetGrabBits(actor->GetHandle()) & grab_state::kGrabbed)) return nullptr;
    return ChooseGroundTargetNode(actor, kChainGroundAttack);
}

// The actor must not be null. Targeting runs before any check, so its effect on the actor remains
// even when the result is null.
CCombatNode* CCombatNodeHandler::ChooseGroundTargetNode(CActor* actor, int32_t chainAction)
{
    constexpr float kConeDegrees = 52.5f, kRange = 60.0f;
    const SVec3 zero = {0.0f, 0.0f, 0.0f};
    // The cone is passed as the cosine of its angle, about 0.61 for 52.5 degrees.
    actor->AcquireTarget(std::cos(kConeDegrees * kPi / 180.0f), kRange, false, false, zero, zero, false);
    // Lying on its back or front.
    CActor* target = GetActor(actor->GetAcquiredTarget());
    if (!target || !target->IsAlive() || target->GetGroundPose() == 0) return nullptr;
    CCombatNode* node = actor->GetChainedNode(chainAction);
    // Checked before the turn, so an actor without this chain keeps its facing.
    if (!node) return nullptr;
    const SVec3 to = target->GetOrigin(), from = actor->GetOrigin();
    SVec3 angles = actor->GetAngles();
    // The height difference is zeroed, so the direction is purely horizontal, and only the z angle
    // is replaced.
    angles.z = DirectionToAngles({to.x - from.x, to.y - from.y, 0.0f}).z;
    actor->SetAngles(angles);
    return node;
}

void CCombatNodeHandler::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    CCombatNode* current = actor ? actor->GetCurrentNode() : nullptr;
    if (!current || !current->HasTouchChain()) return;
    // Ignores floor-like and ceiling-like contacts: a normal more than about 14.5 degrees off
    // horizontal is rejected. A touch without a contact skips this test.
    if (contact && (contact->m_vNormal.z > 0.25f || contact->m_vNormal.z < -0.25f)) return;
    CCombatNode* touch = actor->GetChainedNode(kChainTouch);
    if (!touch) return;
    // A dead actor still triggers the touch node but is not made the victim.
    if (CActor* victim = GetActor(other); victim && victim->IsDead())
    {
        actor->ChangeNode(touch, true, -1);
        return;
    }
    // An existing victim is kept. The victim is set before the node change so that it is already
    // in place when the touch node starts.
    if (!actor->GetVictim() && other) actor->SetVictim(other);
    actor->ChangeNode(touch, true, -1);
}

// Both arrays are indexed by chain action, not by button entry, and need kChainActions elements.
// They are cleared before the style set and current node are checked, so a false answer from that
// later check leaves them all null; ChooseNextNode ignores the result and relies on this.
bool CCombatNodeHandler::FillChainSlots(CActor* actor, bool powerPressed, bool plainPressed, CCombatNode** usable,
                                        CCombatNode** blocked)
{
    if (!actor || !usable) return false;
    for (int32_t i = 0; i < kChainActions; ++i)
    {
        usable[i] = nullptr;
        if (blocked) blocked[i] = nullptr;
    }
    // A nullified actor (the stat cache's nullify flag, or a live possession partner) has
    // its powers shown as meter entries, never usable.
    const bool meter = powerPressed && actor->IsNullified();
    // Plain alone scans entries 0 to 3, power alone 4 to 7, and both or neither 0 to 7.
    const int32_t first = plainPressed && !powerPressed ? 0 : powerPressed && !plainPressed ? 4 : 0;
    const int32_t last = plainPressed && !powerPressed ? 3 : 7;
    SStyleSet* set = actor->GetStyleSet();
    CCombatNode* current = actor->GetCurrentNode();
    if (!set || !current) return false;
    const SCharacterRecord* record = GetCharacterRecordOf(actor);
    CGame& game = GetGameObject();
    uint32_t handle = actor->GetHandle();
    for (int32_t entry = first; entry <= last; ++entry)
    {
        const int32_t action = kChainButtons[entry].m_iAction;
        handle_str<3> name = *current->GetChain(action);
        bool enabled = true, meterEntry = false;
        if (action >= kChainPower0 && action <= kChainPower3)
        {
            const int32_t slot = action - kChainPower0;
            const char* power = record ? record->GetPowerName(slot) : "";
            // Only a chain that names the default power node is redirected to the character's own
            // power, and only then does the slot's enabled state count. A null record gives an
            // empty power name, so the record is not dereferenced inside.
            if (name == GetCombatStyles().GetDefaultPowerNodeName(action) && power && power[0])
            {
                name = handle_str<3>(power);
                enabled = record->IsPowerSlotEnabled(slot);
            }
            meterEntry = meter;
        }
        if (name.empty()) continue;
        CCombatNode* node = FindNodeByName(*set, name, actor, nullptr);
        if (!node) continue;
        const bool reqOK = node->MeetsRequirements(actor, false);
        const bool handlerOK = !node->GetHandler() || node->GetHandler()->CanUse(&handle);
        if (node->TestMarks(false))
        {
            // The cheat lifts only the meter condition; the state flag below disables the node
            // regardless.
            if (!GetCheats().IsCheatOn(kCheatFreeSpecials, false) && !actor->IsSpecialMeterReady()) enabled = false;
            if (game.IsStateFlag3()) enabled = false;
        }
        // AI actors are not held to the node's cost.
        const bool costOK = actor->IsAiControlled() ? true : node->CanAfford(actor);
        // Failed requirements drop the node from both lists, so its button press gets no error
        // sound either.
        if (!reqOK) continue;
        if (blocked && (meterEntry || !enabled || !costOK))
            blocked[action] = node;
        else if (!meterEntry && costOK && enabled && handlerOK)
            usable[action] = node;
    }
    return true;
}

// Options are tried in a fixed order: ground attack, block, the current power's hold or click,
// pressed buttons, held buttons, strafe or advance, spins and rolls, walking, then idle. Moving a
// step changes which input wins when several arrive together.
bool CCombatNodeHandler::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    if (!actor->IsFlying())
    {
        if (CCombatNode* node = GroundAttack(actor, control)) return Choose(actor, node);
        if (control->m_uHeld & kActBlock)
        {
            CCombatNode* node = actor->GetChainedNode(kChainBlocking);
            // A block the actor cannot afford falls through to the later options.
            if (node && node->CanAfford(actor)) return Choose(actor, node);
        }
    }
    const float now = GetGameTime();
    const bool power = (control->m_uHeld & kActPower) != 0;
    CCombatNode* current = actor->GetCurrentNode();
    const float powerStart = actor->GetPowerStartTime();
    // A start time of 0 or less counts as no power running. With a start of 10.0, the sustain
    // lasts until just before 12.0.
    const bool sustain = actor->IsAiControlled() && actor->GetTeam() == kTeamHero && current &&
                         current->HasEnergyPerSecond() && powerStart > 0.0f && now - powerStart < kPowerSustainSeconds;
    bool chosen = false;
    if (power || sustain)
    {
        // If the hold chain exists but its button or requirements fail, idle is chosen, which also
        // skips the pressed buttons below. Without a hold chain, a fresh click of the same power
        // is tried.
        CCombatNode* hold = actor->GetChainedNode(kChainSamePowerHold);
        if (!hold)
        {
            CCombatNode* click = power ? actor->GetChainedNode(kChainSamePowerClick) : nullptr;
            if (click && IsSamePowerPressedNow(actor, control) && click->MeetsRequirements(actor, true))
                chosen = Choose(actor, click);
        }
        else if (sustain || (IsSamePowerHeld(actor, control) && hold->MeetsRequirements(actor, true)))
        {
            // Past the timer limit the search ends here, with no fallback to idle.
            if (!actor->IsTimerWithinLimit()) return false;
            chosen = Choose(actor, hold);
        }
        else
            chosen = Choose(actor, actor->GetChainedNode(kChainIdle));
    }
    if (!chosen)
    {
        bool anyPressed = false;
        for (const SChainButton& button : kChainButtons)
            anyPressed = anyPressed || (control->m_uPressed & button.m_uButton);
        if (anyPressed)
        {
            CCombatNode* usable[kChainActions];
            CCombatNode* blocked[kChainActions];
            FillChainSlots(actor, power, !power, usable, blocked);
            // Runs from the last entry down, so with POWER held, SMASH and ATTACK pressed together
            // try SMASH's power first. The range not filled for this call is null in both arrays
            // and is skipped.
            for (int32_t entry = 7; entry >= 0; --entry)
            {
                const int32_t action = kChainButtons[entry].m_iAction;
                if (!(control->m_uPressed & kChainButtons[entry].m_uButton)) continue;
                if (!usable[action] && !blocked[action]) continue;
                if (!power)
                {
                    if (action < kChainPower0 && usable[action]) return Choose(actor, usable[action]);
                    continue;
                }
                if (action < kChainPower0 || GetMap().IsCombatLocked()) continue;
                if (usable[action]) return Choose(actor, usable[action]);
                // Reached only for a blocked power. The loop goes on afterwards, so another
                // pressed button can still win.
                PlayPowerErrorSound();
                const SCharacterRecord* record = GetCharacterRecordOf(actor);
                const int32_t slot = action - kChainPower0;
                const bool slotEnabled = record && record->IsPowerSlotEnabled(slot);
                // The sound plays for any blocked power, but the spoken line needs an enabled slot
                // and is withheld when flying or the state flag is what rules the power out.
                if (blocked[action] && slotEnabled && !(actor->IsFlying() && blocked[action]->IsNoFlying()) &&
                    !GetGameObject().IsStateFlag3())
                {
                    actor->SayNoPower();
                }
            }
        }
    }
    if (chosen) return true;
    // Held buttons, first match only (held GUARD chains move_hold, held MOVE guard_hold).
    int32_t held = -1;
    if (control->m_uHeld & kActAttack)
        held = kChainAttackHold;
    else if (control->m_uHeld & kActSmash)
        held = kChainSmashHold;
    else if (control->m_uHeld & kActGuard)
        held = kChainMoveHold;
    else if (control->m_uHeld & kActMove)
        held = kChainGuardHold;
    // A held button without a chain falls through to movement, while one whose chain exists past
    // the timer limit ends the search with false.
    if (held >= 0)
        if (CCombatNode* node = actor->GetChainedNode(held))
            return actor->IsTimerWithinLimit() ? Choose(actor, node) : false;
    if (ChooseStrafeOrAdvance(actor, control)) return true;
    const uint32_t pressed = control->m_uPressed;
    const int32_t turn = (pressed & kActSpinLeft)    ? kChainSpinLeft
                         : (pressed & kActSpinRight) ? kChainSpinRight
                         : (pressed & kActRollLeft)  ? kChainRollLeft
                         : (pressed & kActRollRight) ? kChainRollRight
                                                     : -1;
    // A spin or roll press whose chain is missing goes on to idle without trying to walk.
    if (turn >= 0)
    {
        if (Choose(actor, actor->GetChainedNode(turn))) return true;
    }
    else if (!actor->IsFlying() && ChooseWalkRunSprint(actor, control))
        return true;
    return Choose(actor, actor->GetChainedNode(kChainIdle));
}

bool CCombatNodeHandler::ChooseWalkRunSprint(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    const float walk = actor->GetAnimTableParam(0), run = actor->GetAnimTableParam(1);
    const float sprint = actor->GetAnimTableParam(2);
    const float speed = run * control->m_fStick;
    // Written as a negation so that a NaN speed is rejected too.
    if (!(speed > 0.0f)) return false;
    // With walk 100, run 200 and sprint 300, the limits are 135 and 250. A stick of 0.6 gives
    // speed 120, which walks.
    const float walkLimit = 0.35f * run + 0.65f * walk, sprintLimit = 0.5f * (sprint + run);
    CCombatNode* current = actor->GetCurrentNode();
    CCombatNode* runNode = actor->GetChainedNode(kChainRun);
    CCombatNode* sprintNode = actor->GetChainedNode(kChainSprint);
    // The null test on current keeps a missing run or sprint chain from matching a missing current
    // node.
    const int32_t now = current && current == runNode ? 1 : current && current == sprintNode ? 2 : 0;
    CCombatNode* node = nullptr;
    if (speed <= walkLimit)
    {
        node = actor->GetChainedNode(kChainWalk);
        if (!node) return false;
        // Hysteresis against flicker: with a limit of 135, an actor already running or sprinting
        // keeps its node between 126.9 and 135, where others walk.
        if (now != 0 && speed > 0.94f * walkLimit) node = current;
    }
    else if (speed > 0.94f * sprintLimit)
        node = sprintNode;
    else
    {
        node = runNode;
        // Sprint starts above 235 in the same example but is kept down to 200, so a speed of 220
        // continues a sprint and otherwise runs.
        if (node && now == 2 && speed > 0.8f * sprintLimit) node = current;
    }
    return Choose(actor, node);
}
