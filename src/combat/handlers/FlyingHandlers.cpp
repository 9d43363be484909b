// The flying idle and move handlers and the bumper.
#include "combat/handlers/FlyingHandlers.h"

#include <algorithm>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "render/Model.h"

using namespace handlers;

namespace
{
// The roll and spin buttons, which a ball ignores.
constexpr uint32_t kRollSpinButtons = kActRollLeft | kActRollRight | kActSpinLeft | kActSpinRight;

// Asked by the flying idle handler alone; CCHFlyMove does not end its flight for this mode.
bool IsPitfall()
{
    return GetGameObject().GetSpecialMode() == s_hPitfall.value();
}

// The idle node is only set as the next one, but the flying flag drops at once.
void Land(CActor* actor)
{
    actor->SetNextNode(actor->FindNode("idle"));
    actor->SetFlying(false);
}

// Whether the character may fly now: the "flight" talent and the energy its
// "flight_pwr" value asks.
bool CanKeepFlying(CActor* actor)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    if (!record) return false;
    const uint16_t flight = GetTalentSystem().FindTalentByName("flight");
    if (record->m_attributes.GetEffectiveTalentLevel(flight, actor, nullptr) <= 0) return false;
    // Energy equal to the asked value is still enough.
    return actor->GetEnergy() >= GetTalentValues().GetNamedValue(record, CTalentValues::kFlightPwr, nullptr);
}

void SetBox(CActor* actor, const SVec3& minimum, const SVec3& maximum)
{
    actor->SetBounds(minimum, maximum);
    if (IModel* model = actor->GetModel()) model->SetBounds(minimum, maximum);
    actor->CommitOrigin();
}
} // namespace

bool IsAlwaysFlying(CActor* actor)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record && (record->m_uFlagsC & kFlagC_AlwaysFlying);
}

// --- Flight.

void CCHFlying::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor || !params) return;
    // A refused flight returns before SetFlying, so the flying flag stays as it was.
    if (GetMap().IsCombatLocked() || actor->GetCurrentWeapon() >= 0 ||
        FindPowerupByName(actor, "leaper_powerup", nullptr))
    {
        params->m_uFlags |= SNodeStartParams::kNoMotion;
        return;
    }
    // The node being left is still current: from a walk the flight starts by the stick.
    CCombatNode* leaving = actor->GetCurrentNode();
    // The comparisons are strict: a stick of 0.7 picks kAnimFlyFast, 0.5 kAnimFlySlow and exactly
    // 0.2 kAnimFlyIdle. Coming from a combat node, the animation already in params is kept.
    if (leaving && leaving->IsNonCombat() && control)
        params->m_iAnim = control->m_fStick > kFlyFastStick   ? kAnimFlyFast
                          : control->m_fStick > kFlySlowStick ? kAnimFlySlow
                                                              : kAnimFlyIdle;
    actor->SetFlying(true);
}

void CCHFlying::Update(CActor* actor, const SActorControl*)
{
    if (!actor || !actor->IsFlying() || IsAlwaysFlying(actor)) return;
    if (CanKeepFlying(actor)) return;
    actor->SetFlying(false);
    // Running out of energy forces the change here instead of waiting for ChooseNextNode. Without
    // an idle node only the flag drops.
    if (CCombatNode* idle = actor->FindNode("idle")) actor->ChangeNode(idle, true, -1);
}

void CCHFlying::OnExit(CActor* actor)
{
    if (actor && !IsAlwaysFlying(actor)) actor->SetFlying(false);
}

bool CCHFlying::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // The special mode stands outside the always-flying exemption, so it brings down even a
    // character that landing would not.
    if ((HasLanded(actor) && !IsAlwaysFlying(actor)) || IsPitfall())
    {
        Land(actor);
        return true;
    }
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

void CCHFlyMove::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    // This must be asked before the flag is set below, since afterwards the actor always counts as
    // flying. A move that follows on from flight keeps its movement.
    if (!actor->IsFlying()) actor->StopMovementAndAI();
    actor->SetFlying(true);
}

void CCHFlyMove::OnExit(CActor* actor)
{
    if (actor && !IsAlwaysFlying(actor)) actor->SetFlying(false);
}

bool CCHFlyMove::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    if (HasLanded(actor) && !IsAlwaysFlying(actor))
    {
        Land(actor);
        return true;
    }
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

// --- The bumper.

void CCHBumperMove::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    const SCharacterRecord* record = actor->GetStatRecord();
    const float width = record ? record->m_afSize[0] : 0.0f;
    const SBox box = actor->GetLocalBounds();
    // Keeps the box from growing twice. With a record width of 32 the limit is 48: a half width of
    // 16 passes and grows to 48, which then fails the test. Without a record the limit is 0, so a
    // box around the origin never grows.
    if (!(box.m_vMax.x < 0.5f * kBumperGrowth * width) || !actor->FindCoverPoint(kBumperGrowth, true)) return;
    SetBox(actor, {box.m_vMin.x * kBumperGrowth, box.m_vMin.y * kBumperGrowth, box.m_vMin.z},
           {box.m_vMax.x * kBumperGrowth, box.m_vMax.y * kBumperGrowth, box.m_vMax.z});
}

void CCHBumperMove::OnExit(CActor* actor)
{
    if (!actor) return;
    // Gravity and friction are reset before the record is looked at, so they are restored even
    // when the box cannot be.
    actor->SetGravityScale(1.0f);
    actor->SetFrictionOverride(0.0f);
    const SCharacterRecord* record = actor->GetStatRecord();
    if (!record) return;
    const float w = record->m_afSize[0], d = record->m_afSize[1], h = record->m_afSize[2];
    // The box is rebuilt from the record, not divided by the growth, so a second call gives the
    // same result. ChooseNextNode relies on this when it calls OnExit itself.
    SetBox(actor, {-0.5f * w, -0.5f * d, 0.0f}, {0.5f * w, 0.5f * d, h});
}

void CCHBumperMove::Update(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return;
    const SVec3 f = AnglesToDirection(actor->GetAngles());
    const float d = Dot(f, control->m_vMoveDir);
    const float s = std::clamp(control->m_fStick, 0.0f, 1.0f);
    const SVec3 old = actor->GetVelocity();
    // The push acts along the facing, whatever way the stick points, and a stick pulled back makes
    // d negative and brakes. At s = 1, d = 1 and a frame of 0.02 s it adds 50 units of speed.
    SVec3 v = Add(old, Scale(f, s * d * kBumperPush * control->m_fDt));
    const float speed = Length(v);
    // The vertical speed counts towards the length, but only x and y are scaled: a level speed of
    // 500 is multiplied by 0.8.
    if (speed > kBumperSpeed)
    {
        v.x *= kBumperSpeed / speed;
        v.y *= kBumperSpeed / speed;
    }
    // The ball never rises by itself.
    v.z = old.z > 0.0f ? 0.0f : old.z;
    actor->SetVelocity(v);
    // Pushing forward lowers the friction: s * d = 1 gives the minimum of 1, 0.5 gives 3.5, and no
    // push or a backward one gives 7.
    actor->SetFrictionOverride(std::clamp(kBumperFrictionMax - kBumperFrictionMax * s * d, kBumperFrictionMin,
                                          kBumperFrictionMax));
}

bool CCHBumperMove::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // The bits are cleared in the same control that the base choice reads next.
    SActorControl* mutableControl = MutableControl(control);
    mutableControl->m_uHeld &= ~kRollSpinButtons;
    mutableControl->m_uPressed &= ~kRollSpinButtons;
    const bool result = CCombatNodeHandler::ChooseNextNode(actor, control);
    CCombatNode* next = actor->GetNextNode();
    // Leaving the ball for another move shrinks it back.
    if (result && next && next->GetHandler() != this) OnExit(actor);
    return result;
}

void CCHBumperMove::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (!actor || !contact) return;
    if (contact->m_vPoint.z < actor->GetOrigin().z + kBumperContactHeight) return;
    CEntity* entity = GetEntity(other);
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    if (!physical) return;
    const SVec3 f = AnglesToDirection(actor->GetAngles());
    const SVec3 rel = Sub(physical->GetOrigin(), actor->GetOrigin());
    // rel is not normalised, so d is a distance along the facing, not a cosine; the shove reaches
    // full strength from one unit ahead.
    const float d = Dot(f, rel);
    const float measured = actor->GetMeasuredSpeed();
    // Origins closer than 0.1 units give no usable direction for the shove.
    if (!physical->TestFlag(kFlagNoPush) && Dot(rel, rel) > 0.01f)
    {
        const SVec3 push = Scale(UnitOr(rel, rel), std::clamp(d, 0.0f, 1.0f) * measured * kBumperShove);
        physical->SetVelocity({push.x, push.y, physical->GetVelocity().z});
        physical->TimedUpdate(-1.0f, false);
    }
    if (!(d > kBumperFront) || (physical->GetTeam() == actor->GetTeam() && !GetGameSwitches().bFriendlyFire)) return;
    // Only the last victim is remembered, so the half second of rest applies to that one and a
    // different target can be hit at once.
    const bool recent = actor->GetLastChargeVictim() == other &&
                        GetGameTime() - actor->GetLastChargeTime() < kBumperVictimInterval;
    if (recent || measured < kBumperAttackSpeed) return;
    if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(1, physical, actor);
}

bool CCHBumperMove::GetShadowScale(CActor*, float* scale)
{
    if (scale) *scale = kBumperShadow;
    return true;
}
