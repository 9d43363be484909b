// The telekinesis handler: the candidate test and target search, the lift, the steering
// of the carried object, the throw and the drop.
#include "combat/handlers/TelekinesisHandler.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/HandlerActorState.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/handlers/PushPullHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "entities/kinds/InteractEnt.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"

using namespace handlers;

namespace
{
// Bit in the actor's side state that tells whether a lift is in progress; OnEnter, Update and
// ChooseNextNode take different paths by it.
constexpr uint8_t kTelekinesisHolding = 1u << 1;
constexpr uint8_t kSuspendedMark = 1u << 3;
constexpr int kFlagCarried = 2;
constexpr int kFlagActivatable = 18;
constexpr uint8_t kSuspendEventTag = 1;
constexpr uint8_t kTriggerEventTag = 2;
constexpr uint8_t kFlashEffectTag = 100, kFlashEffectTag2 = 101;
constexpr float kSearchCone = 0.707f;
constexpr float kSearchHeight = 120.0f;
constexpr float kSwitchReach = 100.0f;
constexpr float kSightHalfSize = 4.0f;
constexpr float kDropSpeed = 5.0f;
// Step interval given to a lifted object, so that it moves in fine steps while it is carried.
constexpr float kCarriedUpdate = 1.0f / 60.0f;
constexpr float kOffscreenMargin = 40.0f;
// Passed on at release when the actor has no telekinesis record.
constexpr int16_t kDefaultLevel = 10;
constexpr float kLiftStart = 1.0f;

// An undying entity counts as live even at zero health, and anything that is not a physical entity
// never does.
bool IsLive(CEntity* entity)
{
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    return physical && (physical->IsUndying() || physical->GetHealth() > 0.0f);
}

void SetFlag(CEntity* entity, int bit, bool on)
{
    // The whole flag set is read, changed in one bit and written back, which leaves the other
    // flags as they were.
    SEntityFlags flags = entity->GetFlags();
    flags.Assign(bit, on);
    entity->SetFlagWords(flags);
}

bool IsReadyActivatable(CEntity* entity)
{
    CActionEntity* action = AsActionEntity(entity);
    return action && entity->TestFlag(kFlagActivatable) && action->IsReadyToAct(0.0f);
}

// Keeps an object that someone already grabs or carries from being picked as a target.
bool IsHeldMarked(const CEntity* entity)
{
    return (GetGrabBits(entity->GetHandle()) & (grab_state::kGrabbed | grab_state::kCarried)) != 0;
}

SHandlerActorSideState& Side(CActor* actor)
{
    // The side state is dereferenced without a test, so the actor must have one; callers check the
    // actor itself first.
    return *GetHandlerSideState(actor);
}

bool IsHolding(CActor* actor)
{
    return (Side(actor).m_uTelekinesisFlags & kTelekinesisHolding) != 0;
}

void SetHolding(CActor* actor, bool on)
{
    uint8_t& flags = Side(actor).m_uTelekinesisFlags;
    flags = uint8_t(on ? flags | kTelekinesisHolding : flags & ~kTelekinesisHolding);
}

SVec3 Centre(const CEntity* entity)
{
    SVec3 c;
    entity->GetCenter(c);
    return c;
}

// Whether the node's handler is one of the push-pull family.
bool IsPushPullHandler(const CCombatNodeHandler* handler)
{
    // Handlers are matched by identity against the registered ones, so a node counts only when it
    // uses that very handler object. A null handler matches none.
    static const char* const kNames[] = {
        "ch_pushpull",        "ch_pushpull_begin",          "ch_pushpull_lockon",
        "ch_pushpull_moving", "ch_pushpullbreakout_moving", "ch_push_moving",
        "ch_pushpull_end"};
    for (const char* name : kNames)
        if (handler && handler == GetCombatNodeHandler(name)) return true;
    return false;
}

// Arms the carried object's impact attack for a moving or thrown object.
void ArmImpact(CPhysicalEntity* object, CActor* actor, float damage, bool heavyKnock)
{
    SThrownAttack& thrown = object->GetThrownAttack();
    SAttackInfo& attack = thrown.m_attack;
    // Hits made by the carried object are credited to the actor who lifts it.
    attack.hAttacker = actor->GetHandle();
    attack.fDamage = damage;
    attack.sKnockback = 500;
    attack.iAttackType = 5;
    attack.uDamageType = kDmgPhysical;
    if (heavyKnock) attack.uDamageMods = kModAutoKnockback;
    // The attack arms for one second. Update renews it while the object moves, and after a throw
    // it runs out by itself.
    thrown.m_fUntil = GetGameTime() + 1.0f;
    // As a thrown object: the team rule holds, and an object does not break on what it
    // hits (a lifted actor takes its own impacts).
    thrown.m_uFlags |= SThrownAttack::kTeamRule;
    if (AsActor(object))
        thrown.m_uFlags &= uint8_t(~SThrownAttack::kNoSelfDamage);
    else
        thrown.m_uFlags |= SThrownAttack::kNoSelfDamage;
}
} // namespace

bool IsTelekinesisCandidate(CEntity* entity, CActor* actor, const CTelekinesisData* record)
{
    if (!record || !entity || IsHeldMarked(entity)) return false;
    // A ready activatable passes before the tests below, so weight, team and the no-push and
    // no-pickup flags do not matter for it.
    if (IsReadyActivatable(entity)) return true;
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    // Something owned by an actor is left alone.
    if (!physical || AsActor(GetEntity(physical->GetOwner()))) return false;
    if (entity->TestFlag(kFlagNoPush) || entity->TestFlag(kFlagNoPickup) || !IsLive(entity)) return false;
    // The limit comes from the record, which OnEnter fills from the node's event before it
    // searches.
    if (physical->GetHeaviness() > record->m_uHeavinessLimit) return false;
    if (CActor* other = AsActor(entity); other && !other->CanCounter()) return false;
    if (AsTileEntity(entity)) return false;
    // Without an actor there is no team to compare and the entity passes.
    return !actor || entity->GetTeam() != actor->GetTeam();
}

uint32_t FindTelekinesisTarget(CActor* actor, const CTelekinesisData* record, uint32_t* flash)
{
    if (flash) *flash = 0;
    if (!actor) return 0;
    CEntity* own = GetEntity(actor->GetTarget());
    // The actor's current target is preferred and skips the search and the sight test. Its handle
    // is reported through flash even when it cannot be lifted, so the caller can still show the
    // effect on it.
    if (own)
    {
        if (flash) *flash = own->GetHandle();
        if (AsActionEntity(own) && IsTelekinesisCandidate(own, actor, record)) return own->GetHandle();
    }
    CStaticQuery* query = CreateQueryOfClassName("actionent");
    if (!query) return 0;
    query->CombineEntity(kQueryRemove, actor->GetHandle());
    const SVec3 origin = actor->GetOrigin();
    const SVec3 facing = AnglesToDirection(actor->GetAngles());
    query->FilterCone(origin, facing, 1.0f, kSearchCone, 3u);
    query->FilterSphere(origin, CCHTelekinesis::kSearchRadius, 0, false);
    // Nearest first, which is why the loop can stop at the first entity it takes.
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(origin, 7u));
    const SVec3 centre = Centre(actor);
    uint32_t taken = 0, fallback = 0;
    for (int32_t i = 0; order && i < order->GetCount() && !taken; ++i)
    {
        CEntity* e = order->GetEntity(i);
        if (!IsTelekinesisCandidate(e, actor, record) ||
            std::fabs(e->GetOrigin().z - origin.z) > kSearchHeight)
            continue;
        // An activatable is taken at once only when it is in front and within 100 units
        // horizontally. Otherwise the nearest one is remembered: with a switch at 150 units and a
        // crate at 200 the crate wins, and without the crate the switch is used.
        if (IsReadyActivatable(e))
        {
            if (!fallback) fallback = e->GetHandle();
            const SVec3 d = Sub(Centre(e), centre);
            if (d.x * d.x + d.y * d.y <= kSwitchReach * kSwitchReach &&
                facing.x * d.x + facing.y * d.y > 0.0f)
                taken = e->GetHandle();
            continue;
        }
        CActor* other = AsActor(e);
        if (other && (other->GetTeam() == actor->GetTeam() || other->GetTeam() == kFlagTeamNone)) continue;
        taken = e->GetHandle();
    }
    // Only handles are kept from the search, so the order and its query can be released before the
    // target is looked up again.
    ReleaseOrder(order);
    ReleaseQuery(query);
    if (!taken && fallback && IsEntityHandleValid(fallback)) taken = fallback;
    CEntity* target = GetEntity(taken);
    if (!target) return 0;
    // What the search found must be in sight.
    SCollisionHit* hit = nullptr;
    // A small box is swept between the centres. No hit, or a hit on the target itself, counts as
    // in sight; anything else in between ends the search with no target, and the next nearest is
    // not tried.
    if (TraceOneShot(actor->GetHandle(), centre, Centre(target),
                     {kSightHalfSize, kSightHalfSize, kSightHalfSize}, hit))
    {
        CEntity* blocker = CollisionHitGetEntity(hit);
        if (blocker != target) return 0;
    }
    return taken;
}

void PlayTelekinesisEffects(CEntity* entity, CActor* actor, bool both)
{
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    // The effects are read from the node being entered, so this belongs to the entry of a node.
    CCombatNode* node = actor ? actor->GetEnteringNode() : nullptr;
    if (!physical || !node) return;
    for (const uint8_t tag : {kFlashEffectTag, kFlashEffectTag2})
    {
        // The second effect is played only on request; the first is always tried.
        if (tag == kFlashEffectTag2 && !both) break;
        CCombatNodeEvent* event = node->FindEventByTag(tag);
        // The type is tested before the cast, since a tag alone does not tell what kind of event
        // carries it.
        if (!event || !event->IsA(EEventKind::CCEEffectFile)) continue;
        physical->PlayTelekinesisEffect(
            {static_cast<CCEEffectFile*>(event)->GetEffectId(), actor->GetHandle()});
    }
}

SVec3 TelekinesisThrowVelocity(CActor* actor, CEntity* object, const SActorControl* control)
{
    SVec3 v = {0.0f, 0.0f, 0.0f};
    if (control) v = Scale(control->m_vMoveDir, control->m_fStick * CCHTelekinesis::kSteerSpeed);
    // Squared speeds are compared to spare the root. A stick strong enough for 5 units per second
    // throws the object where the stick points; a weaker one falls through to the drop.
    if (v.x * v.x + v.y * v.y >= kDropSpeed * kDropSpeed) return v;
    SVec3 d = Sub(Centre(object), Centre(actor));
    d.z = 0.0f;
    // Within 1 unit horizontally the direction away from the actor is too vague, so the actor's
    // facing is used. The drop is always horizontal and has speed 5.
    if (Dot(d, d) < 1.0f)
    {
        const SVec3 facing = AnglesToDirection(actor->GetAngles());
        d = {facing.x, facing.y, 0.0f};
    }
    return Scale(UnitOr(d, {1.0f, 0.0f, 0.0f}), kDropSpeed);
}

// --- The handler.

void CCHTelekinesis::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    // The start parameters name the node first; the actor's entering node is the fallback.
    CCombatNode* entered = params && params->m_pNode ? params->m_pNode : actor->GetEnteringNode();
    if (!entered) return;
    // The trigger event runs on every power trigger within the radius, nearest first. It comes
    // before the checks on record and holding, so entering the node sets triggers off even when
    // nothing can be lifted.
    if (CCombatNodeEvent* trigger = entered->FindEventByTag(kTriggerEventTag))
    {
        CStaticQuery* query = CreateQueryOfClassName("powertriggerent");
        if (query)
        {
            query->FilterSphere(actor->GetOrigin(), kSearchRadius, 0, false);
            CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(actor->GetOrigin(), 7u));
            for (int32_t i = 0; order && i < order->GetCount(); ++i)
                trigger->ExecuteOnEntity(order->GetEntity(i), actor);
            ReleaseOrder(order);
            ReleaseQuery(query);
        }
    }
    CTelekinesisData* record = g_telekinesisData.Get(actor->GetHandle());
    CCombatNodeEvent* event = entered->FindEventByTag(kSuspendEventTag);
    const SCharacterRecord* character = actor->GetStatRecord();
    // A lift needs the record, a suspend event on the node and the character that the talent
    // values are worked out for.
    if (!record || !event || !event->IsA(EEventKind::CCEAtkSuspend) || !character) return;
    const CCEAtkSuspend* suspend = static_cast<const CCEAtkSuspend*>(event);
    record->m_sImpactDamage = int16_t(EvalTalentValueInt(suspend->GetImpactDamageField(), character, 0.0f));
    record->m_uHeavinessLimit = uint8_t(ResolveTalentValueRef(suspend->GetHeavinessField(), character, 0.0f));
    record->m_iLevel = int8_t(ResolveTalentValueRef(suspend->GetTkLevelField(), character, 0.0f));
    // A node change during a lift refreshes the damage, weight limit and level above but neither
    // searches again nor resets the lift.
    if (IsHolding(actor)) return;

    const float now = GetGameTime();
    actor->SetNodeEntryTime(now);
    uint32_t flash = 0;
    const uint32_t handle = FindTelekinesisTarget(actor, record, &flash);
    CEntity* flashed = GetEntity(flash);
    // The current target gets the effects and the suspend event if it is alive and on another
    // team, whether or not it becomes the lifted object.
    if (AsPhysicalEntity(flashed) && IsLive(flashed) && flashed->GetTeam() != actor->GetTeam())
    {
        PlayTelekinesisEffects(flashed, actor, true);
        event->ExecuteOnEntity(flashed, actor);
    }
    CEntity* target = GetEntity(handle);
    if (!target || (!IsLive(target) && !IsReadyActivatable(target))) return;
    CInteractEntity* interact = AsInteractEntity(target);
    // A ready activatable without an interaction is used on the spot. The holding bit stays clear,
    // so nothing is carried and ChooseNextNode then goes to idle.
    if (IsReadyActivatable(target) && !interact)
    {
        AsActionEntity(target)->TryAct(actor, 0.0f, false, nullptr);
        Side(actor).m_fLastTelekinesisTime = now;
        return;
    }
    actor->SetVictim(target->GetHandle());
    // Taken before the object is raised, so the lift height counts from where it was resting.
    const SVec3 at = target->GetOrigin();
    CActor* lifted = AsActor(target);
    // A lifted actor switches to its own carry node if it has one and gets the suspended mark,
    // which Update sets again on every step.
    if (lifted && !interact)
    {
        if (CCombatNode* carry = lifted->FindNode("psycarry")) lifted->ChangeNode(carry, true, -1);
        lifted->SetControlFlag(0, kSuspendedMark, true);
    }
    CPhysicalEntity* physical = AsPhysicalEntity(target);
    if (physical && !interact)
    {
        // The lift starts under a new attack id, so its impacts are not counted as part of an
        // earlier attack.
        physical->GetThrownAttack().m_attack.iAttackId = GetCombatSystem().NextAttackId();
        // The z angle at the moment of the grab is kept for the release, which hands it to
        // FlingHeldVictim.
        record->m_fGrabYaw = target->GetAngles().z;
        physical->SetVelocity({0.0f, 0.0f, 0.0f});
        if (!lifted)
        {
            // Off the ground by a step: a sweep that starts in contact with the floor is
            // refused at once (even away from it), so an object resting on it would never
            // rise.
            physical->SetOrigin(Add(physical->GetOrigin(), {0.0f, 0.0f, kLiftStart}));
            physical->CommitOrigin();
            const SVec3 tremble = {-0.3f, 0.3f, 1.0f};
            physical->StartShake(1.0f, 2.0f, &tremble);
            physical->SetStepInterval(kCarriedUpdate);
        }
    }
    record->m_vLiftTarget = Add(at, {0.0f, 0.0f, kLiftHeight});
    // Read after the raise, unlike the lift target. Otherwise the first update would take the
    // small step off the ground for movement of the object.
    record->m_vPreviousPosition = target->GetOrigin();
    SetFlag(target, kFlagCarried, true);
    SetHolding(actor, true);
    // Update measures its time step from this stamp.
    Side(actor).m_fLastTelekinesisTime = now;
}

void CCHTelekinesis::Update(CActor* actor, const SActorControl* control)
{
    if (!actor) return;
    CPhysicalEntity* object = GetPhysicalEntity(actor->GetVictim());
    // An object that died or vanished ends the lift. The class is named in the call, so this exact
    // OnExit runs even if a derived class overrides it.
    if (!object || !IsLive(object))
    {
        CCHTelekinesis::OnExit(actor);
        return;
    }
    CTelekinesisData* record = g_telekinesisData.Get(actor->GetHandle());
    if (!record) return;
    const float now = GetGameTime();
    SHandlerActorSideState& side = Side(actor);
    // The step is the time since the last carrying update or the grab, and it turns the speeds
    // below into distances.
    const float dt = now - side.m_fLastTelekinesisTime;
    CCombatNode* node = actor->GetCurrentNode();
    const bool stillHolding =
        node && node->MeetsRequirements(actor, false) && IsSamePowerHeld(actor, control);

    // Interactive entities are not steered here. The lift is kept as long as the power is held
    // and, when their style grabs through a push-pull handler, as long as the reversed push-pull
    // action is something other than idle.
    if (CInteractEntity* interact = AsInteractEntity(object))
    {
        bool keep = stillHolding;
        if (keep)
        {
            CFightStyle* style = GetCombatStyles().FindStyle(interact->GetInteractionName().c_str());
            CCombatNode* grab = style ? style->FindNode(handle_str<3>("pushpull_grab")) : nullptr;
            if (grab && IsPushPullHandler(grab->GetHandler()))
                keep = ChoosePushPullAction(actor, control, EPushPullMode::kReversed) != kChainIdle;
        }
        if (!keep) CCHTelekinesis::OnExit(actor);
        return;
    }

    CActor* lifted = AsActor(object);
    if (stillHolding)
    {
        side.m_fLastTelekinesisTime = now;
        const float maxSpeed = dt * kSteerSpeed;
        // A new attack id once a second lets the object hit the same victim again.
        if (std::floor(now) != std::floor(now - dt))
            object->GetThrownAttack().m_attack.iAttackId = GetCombatSystem().NextAttackId();
        const SVec3 centre = Centre(object);
        // Steering works at half strength while the object is outside the camera view and its
        // margin.
        const float inputScale = GetCamera().ProjectPoint(centre, kOffscreenMargin, nullptr) ? 1.0f : 0.5f;
        if (control)
        {
            const float steer = control->m_fStick * maxSpeed * inputScale;
            record->m_vLiftTarget.x += control->m_vMoveDir.x * steer;
            record->m_vLiftTarget.y += control->m_vMoveDir.y * steer;
        }
        const SVec3 toObject = Sub(object->GetOrigin(), actor->GetOrigin());
        // Sends the horizontal angle from the actor to the object. With both at the same spot
        // there is no angle, so nothing is sent.
        if (toObject.x != 0.0f || toObject.y != 0.0f)
            actor->SendFloatMessage(std::atan2(toObject.y, toObject.x));

        const SVec3 position = object->GetOrigin();
        // From here to the division by dt, velocity is a distance per step, not a speed. The
        // factor drops 2 percent of the last step's movement, so the swing dies down.
        SVec3 velocity = Scale(Sub(position, record->m_vPreviousPosition), 0.98f);
        record->m_vPreviousPosition = position;
        const SVec3 own = object->GetVelocity();
        const bool struck = (object->GetStateA() & CPhysicalEntity::kALastStepHit) != 0;
        // After a collision the lift target moves to the drift limit along the object's current
        // velocity, so the pull follows the way the object now moves instead of pressing it back
        // against the obstacle.
        if (struck && Length(own) > 0.01f)
            record->m_vLiftTarget = Add(position, Scale(own, kMaxDrift / Length(own)));
        // The lift target stays within reach of the object, horizontally.
        SVec3 drift = Sub(record->m_vLiftTarget, position);
        const float flat = std::sqrt(drift.x * drift.x + drift.y * drift.y);
        // Only x and y are scaled back; the height of the target is left as it is.
        if (flat > kMaxDrift)
        {
            record->m_vLiftTarget.x = position.x + drift.x * kMaxDrift / flat;
            record->m_vLiftTarget.y = position.y + drift.y * kMaxDrift / flat;
        }
        SVec3 pull = Sub(record->m_vLiftTarget, position);
        const float pullLimit = dt * kPullSpeed;
        // The pull toward the target is capped per step, so a distant target speeds the object up
        // gradually.
        if (Length(pull) > pullLimit && Length(pull) > 0.0f) pull = Scale(pull, pullLimit / Length(pull));
        velocity = Add(velocity, pull);
        if (Length(velocity) > maxSpeed && Length(velocity) > 0.0f)
            velocity = Scale(velocity, maxSpeed / Length(velocity));
        SVec3 result = {0.0f, 0.0f, 0.0f};
        // A very short step would make the division blow up, so the object stands still for that
        // step, as it does for tiny movements.
        if (Length(velocity) >= 0.01f && dt > 0.001f)
        {
            const float speed = Length(velocity) / dt;
            const SVec3 remaining = Sub(record->m_vLiftTarget, position);
            result = Scale(velocity, 1.0f / dt);
            // When the object would cover the remaining distance within a second and already heads
            // roughly toward the target, it is aimed straight at it with the same speed, which
            // removes sideways sway.
            if (speed > Length(remaining) && Dot(velocity, remaining) > 0.0f)
                result = Scale(UnitOr(remaining, remaining), speed);
            StatCache* cache = actor->GetStatCache();
            // The carrying actor's own speed factor also speeds up or slows down the object.
            const float factor = cache ? cache->GetSpeedFactor() : 1.0f;
            result = Scale(result, factor);
        }
        object->SetVelocity(result);
        if (lifted) lifted->SetControlFlag(0, kSuspendedMark, true);
        // Only a moving object hurts what it meets; below a speed of 1 the attack is expired at
        // once.
        if (Dot(result, result) > 1.0f)
        {
            const int32_t heaviness = object->GetHeaviness();
            // A tenth of the throw damage, at least 3, times the heaviness, with 0 counted as 1.
            // Damage 50 at heaviness 3 gives 15 and the heavy knock; damage 20 at heaviness 0
            // gives 3 without it.
            const int32_t base = std::max(record->m_sImpactDamage / 10, 3);
            const float damage = float(base * (heaviness == 0 ? 1 : heaviness));
            ArmImpact(object, actor, damage, damage > 5.0f && heaviness >= 2);
        }
        else
        {
            object->GetThrownAttack().m_fUntil = 0.0f;
        }
        // A lifted actor is tied to the carrier as its owner, while a plain object is stepped
        // right here so that it moves with the new velocity.
        if (lifted)
            lifted->SetOwner(actor->GetHandle());
        else
            object->TimedUpdate(-1.0f, false);
        return;
    }

    // Released: the throw.
    const SVec3 throwVelocity = TelekinesisThrowVelocity(actor, object, control);
    SetFlag(object, kFlagCarried, false);
    object->StopShake(true);
    // The throw carries the full impact damage, not the tenth used while carrying.
    ArmImpact(object, actor, float(record->m_sImpactDamage), false);
    object->SetVelocity(throwVelocity);
    actor->FlingHeldVictim(throwVelocity, record->m_fGrabYaw, record->m_iLevel, false,
                           record->m_sImpactDamage > 0);
    // Cleared before the node choice, so that ChooseNextNode takes its plain path to idle. With
    // the bit still set it could call OnExit and let go of the object a second time.
    SetHolding(actor, false);
    CCHTelekinesis::ChooseNextNode(actor, control);
}

void CCHTelekinesis::OnExit(CActor* actor)
{
    if (!actor) return;
    const CTelekinesisData* record = g_telekinesisData.Get(actor->GetHandle());
    const float yaw = record ? record->m_fGrabYaw : 0.0f;
    // The level and the grab angle have defaults because the record may already be gone when the
    // node ends.
    const int16_t level = record ? record->m_iLevel : kDefaultLevel;
    SVec3 v = {0.0f, 0.0f, 0.0f};
    CEntity* held = GetEntity(actor->GetVictim());
    if (CInteractEntity* interact = AsInteractEntity(held)) interact->StopLoopSound();
    if (CPhysicalEntity* object = AsPhysicalEntity(held); object && IsLive(object))
    {
        // A live object keeps the velocity it has, so an interrupted lift drops it in motion.
        // Unlike the throw, no steering is added and no impact is armed.
        v = object->GetVelocity();
        SetFlag(object, kFlagCarried, false);
        object->StopShake(true);
    }
    else if (CCombatNode* idle = actor->GetChainedNode(kChainIdle))
    {
        actor->SetNextNode(idle);
    }
    // Called even when nothing live is held, then with zero velocity.
    actor->FlingHeldVictim(v, yaw, level, false, false);
    // A dead or vanished object is let go of too.
    actor->SetVictim(0);
    SetHolding(actor, false);
}

bool CCHTelekinesis::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    if (IsHolding(actor))
    {
        CCombatNode* special = actor->GetChainedNode(kChainSpecial);
        CCombatNode* current = actor->GetCurrentNode();
        // The lift continues into the special node only if that node runs under the same handler;
        // another handler would not keep carrying the object, so the lift ends first.
        if (IsSamePowerHeld(actor, control) && special && current &&
            special->GetHandler() == current->GetHandler())
        {
            actor->SetNextNode(special);
            return true;
        }
        // Looked up before OnExit runs, and the object is let go of even when there is no idle
        // node to go to.
        CCombatNode* idle = actor->GetChainedNode(kChainIdle);
        CCHTelekinesis::OnExit(actor);
        if (!idle) return false;
        actor->SetNextNode(idle);
        return true;
    }
    CCombatNode* idle = actor->GetChainedNode(kChainIdle);
    if (!idle) return false;
    // With nothing held the change happens at once, not as a next node, which is also how Update
    // leaves the node after a throw.
    actor->ChangeNode(idle, true, -1);
    return true;
}
