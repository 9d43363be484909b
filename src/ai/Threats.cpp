// Threat events and the reaction to them, the threat level and distress a brain feels,
// the attack and guard orders of scripts and teams, pausing, and the gates on targets.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/StatCache.h"

namespace
{
CEntity* LiveEntity(uint32_t handle)
{
    return handle ? GetEntity(handle) : nullptr;
}

CEntity* FindByName(const char* name)
{
    IWorld* world = GetWorld();
    return world && name && name[0] ? world->FindEntityByName(name) : nullptr;
}

// An actor with no maximum health counts as having none left, which also avoids a division by
// zero.
float HealthFraction(const CActor* actor)
{
    return actor->GetMaxHealth() > 0.0f ? actor->GetHealth() / actor->GetMaxHealth() : 0.0f;
}
} // namespace

// The event goes into the first expired slot; with no such slot it is lost. The table is marked
// dirty either way, which is what lets ReactToThreats scan it.
void CAi::AddThreat(const SVec3& position, uint32_t team, float radius, float duration, uint32_t source,
                    uint32_t kind)
{
    AIThreatEvents.m_uDirty = 1;
    const float now = GetGame()->GetGameTime();
    for (SThreatEvent& event : AIThreatEvents.m_aEvents)
    {
        if (!(event.m_fExpiry < now)) continue;
        // The radius is stored squared so that ReactToThreats can compare squared distances
        // without a root.
        event = {position, radius * radius, team, now + duration, source, kind};
        return;
    }
}

// Source and kind are both 0 here, so brains step away from the place recorded now, even if the
// entity moves afterwards.
void CAi::RegisterThreat(uint32_t entity, float radius, float duration)
{
    CEntity* at = LiveEntity(entity);
    if (!at) return;
    SVec3 centre;
    at->GetCenter(centre);
    AddThreat(centre, uint32_t(at->GetTeam()), radius, duration, 0, 0);
}

void CActorAIDecision::RegisterThreat(const SVec3& position, uint32_t team, float radius, float duration,
                                      uint32_t source, uint32_t kind)
{
    GetAiSystem().AddThreat(position, team, radius, duration, source, kind);
}

// Returns true when a reaction has taken over. Events are tried in table order, and the first that
// applies usually ends the scan; kind 2 is the exception, as it halts the actor and lets later
// events be looked at.
bool CActorAIDecision::ReactToThreats(const SVec3& position, SActorControl* control)
{
    CAi& ai = GetAiSystem();
    if (!mActor || !ai.IsThreatTableDirty() || mAIClass == 4 || (mFlagsF & (1u << 7))) return false;
    const float now = GetGame()->GetGameTime();
    const uint32_t team = uint32_t(mActor->GetTeam());
    bool live = false;
    CAi::SThreatEvent* events = ai.GetThreatEvents();
    for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
    {
        const CAi::SThreatEvent& event = events[i];
        if (!(event.m_fExpiry > now)) continue;
        live = true;
        // An event of team 28 affects actors of any team; other events spare their own team.
        if (event.m_uTeam != 28 && event.m_uTeam == team) continue;
        const float dx = position.x - event.m_vPosition.x, dy = position.y - event.m_vPosition.y,
                    dz = position.z - event.m_vPosition.z;
        if (dx * dx + dy * dy + dz * dz >= event.m_fRadiusSq) continue;
        // At least one second is assumed to remain. The step further down waits 0.45 of it: 3
        // seconds left give 1.35, and 0.2 left still give 0.45.
        const float remaining = std::fmax(event.m_fExpiry - now, 1.0f);
        CEntity* source = LiveEntity(event.m_uSource);
        if (event.m_uKind == 2)
        {
            SetState(1);
            if (control) *control = SActorControl();
            GetActorBrainQueries().StopPath(mActor);
            continue;
        }
        if (event.m_uKind == 1)
        {
            // Chain 4 is the one RunThoughts asks for before button 6, and 0x40 below is that
            // button's bit. Without the node the scan ends here, and later events are not tried.
            if (!HasChainedNodeFree(4)) return false;
            const SVec3 from = source ? source->GetOrigin() : event.m_vPosition;
            SVec3 away = {position.x - from.x, position.y - from.y, 0.0f};
            const float length = std::sqrt(away.x * away.x + away.y * away.y);
            // Standing exactly on the source gives no direction, so the facing is kept while the
            // button is still pressed.
            if (length > 0.0f) SetFacing(DirectionToAngles({away.x / length, away.y / length, 0.0f}));
            if (control)
            {
                control->m_uHeld |= 0x40;
                control->m_uPressed |= 0x40;
            }
            return true;
        }
        if (event.m_uKind == 3)
        {
            if (mActor->GetTeam() != 29) return false;
            // First button 0, second 30, which RunThoughts does not press. The remaining words are
            // zero, so the press has no chain test, no movement and no stick.
            const uint32_t payload[9] = {0, 30};
            AddThought(0.0f, kThoughtPress, mActor->GetHandle(), payload, 0, 0.0f);
            mActor->ChangeNode(mActor->FindNode(""), true, -1);
            return true;
        }
        // Step away from the source, or from the event's place.
        const SVec3& at = mActor->GetOrigin();
        SVec3 away = {0.0f, 0.0f, 0.0f};
        bool step = false;
        if (source)
        {
            away = {at.x - source->GetOrigin().x, at.y - source->GetOrigin().y, 0.0f};
            step = away.x != 0.0f || away.y != 0.0f;
        }
        if (!step)
        {
            // Without a source to step away from, a brain rated above 49 ignores events with a
            // radius under 100 units (10000 squared).
            if (!(mDangerRating <= 49.0f || event.m_fRadiusSq >= 10000.0f)) return false;
            away = {at.x - event.m_vPosition.x, at.y - event.m_vPosition.y, 0.0f};
            if (away.x == 0.0f && away.y == 0.0f)
            {
                // On the very spot of the event there is no way out to compute, so a random
                // direction is used. It also keeps the length below from being zero.
                const float yaw = 3.0f * RandomFloat(true);
                away = {std::cos(yaw), std::sin(yaw), 0.0f};
            }
        }
        const float length = std::sqrt(away.x * away.x + away.y * away.y);
        mSidestepDir = {away.x / length, away.y / length, 0.0f};
        mSpeedScale = mSpeedWanted = 1.0f;
        mWaitUntil = now + 0.45f * remaining;
        if (control) *control = SActorControl();
        GetActorBrainQueries().StopPath(mActor);
        GetActorBrainQueries().SetGunMode(mActor, false);
        SetState(9);
        return true;
    }
    // With no event still running the flag is cleared, and later calls leave at the first test
    // until AddThreat sets it again. The early returns above skip this, which merely delays it.
    if (!live) ai.SetThreatTableDirty(false);
    return false;
}

// Adds up the danger ratings of the target, if within 200 units, and of the registered attackers.
// Dead actors and those on the actor's own team add nothing.
float CActorAIDecision::GetThreatLevel() const
{
    if (!mActor) return 0.0f;
    // Room for the target and the six attacker slots. An actor that is both is counted once.
    const CActor* seen[7] = {};
    int32_t count = 0;
    auto add = [&](CActor* actor)
    {
        if (!actor || actor->IsDead()) return;
        for (int32_t i = 0; i < count; ++i)
            if (seen[i] == actor) return;
        seen[count++] = actor;
    };
    if (CActor* target = GetActor(mTarget))
    {
        const SVec3& a = mActor->GetOrigin();
        const SVec3& b = target->GetOrigin();
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        if (dx * dx + dy * dy + dz * dz <= 200.0f * 200.0f) add(target);
    }
    for (int32_t i = 5; i >= 0; --i)
        add(GetActor(mAttackers[i].m_uEntity));
    float level = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        if (seen[i]->GetTeam() == mActor->GetTeam()) continue;
        const CActorAIDecision* brain = GetActorAIDecision(seen[i]->GetBrain());
        const float rating = brain ? brain->mDangerRating : 0.0f;
        const float health = HealthFraction(seen[i]);
        // A weak opponent (rating up to 10) below half health counts for less: rating 8 at a
        // quarter of its health adds 4. A rating of 20 counts in full until death.
        const float weight = health < 0.5f && rating <= 10.0f ? 2.0f * health : 1.0f;
        level += weight * rating;
    }
    return level;
}

int32_t CActorAIDecision::CountLiveAttackers() const
{
    int32_t count = 0;
    for (const auto& attacker : mAttackers)
        if (LiveEntity(attacker.m_uEntity)) ++count;
    return count;
}

// Counts filled slots without asking whether the entity still exists, unlike CountLiveAttackers.
int32_t CActorAIDecision::CountOtherAttackers(uint32_t entity) const
{
    int32_t count = 0;
    for (const auto& attacker : mAttackers)
        if (attacker.m_uEntity && attacker.m_uEntity != entity) ++count;
    return count;
}

float CActorAIDecision::GetDistress() const
{
    if (!mActor) return 0.0f;
    // A player's hero whose team attack order still runs is in full distress.
    if (mActor->GetPlayerIndex() >= 0 && !mActor->IsAiControlled())
        if (const CAITeam* team = GetAiSystem().GetTeam(mTeam))
            if (mTimeNow < team->mOrderUntil) return 1.0f;
    const float live = std::fmin(float(CountLiveAttackers()) / 6.0f, 1.0f);
    // Lost health weighs two thirds and the attackers one third: half health with three live
    // attackers gives (1.0 + 0.5) / 3 = 0.5.
    return ((1.0f - HealthFraction(mActor)) * 2.0f + live) / 3.0f;
}

// An unknown name queues nothing. Unlike QueueAttackByHandle, this calls no ResetOrders and leaves
// the speed scale alone.
void CActorAIDecision::QueueAttackByName(const char* name, bool flag)
{
    CEntity* entity = FindByName(name);
    if (!entity) return;
    const SOrder orders[] = {{5, entity->GetHandle(), uint8_t(flag ? 1 : 0), 0}, {1, 0}};
    PushOrders(orders, 2);
}

void CActorAIDecision::QueueAttackByHandle(uint32_t entity, bool flag)
{
    if (!LiveEntity(entity)) return;
    mSpeedScale = 1.0f;
    ResetOrders();
    const SOrder orders[] = {{5, entity, uint8_t(flag ? 1 : 0), 0}, {1, 0}};
    PushOrders(orders, 2);
}

void CActorAIDecision::AttackEntityWithType(const char* name, uint32_t type, bool flag)
{
    CEntity* entity = FindByName(name);
    if (!entity) return;
    // The name is looked up before the reset, so an unknown one leaves the current orders
    // standing.
    ResetOrders();
    const SOrder orders[] = {{5, entity->GetHandle(), uint8_t(flag ? 1 : 0), type}, {1, 0}};
    PushOrders(orders, 2);
    SetState(1);
}

// The handle is queued as given, without the existence test that QueueAttackByHandle makes.
void CActorAIDecision::QueueAttack(uint32_t entity, uint32_t extra, bool flag)
{
    const SOrder orders[] = {{5, entity, uint8_t(flag ? 1 : 0), extra}, {1, 0}};
    PushOrders(orders, 2);
}

void CActorAIDecision::QueueGoAndFace(const char* name)
{
    CEntity* entity = FindByName(name);
    if (!entity) return;
    const SOrder orders[] = {{6, entity->GetHandle()}, {22, entity->GetHandle()}, {1, 0}};
    PushOrders(orders, 3);
}

// With zero or negative seconds no wait is set, but the target is still dropped and the state goes
// to 1.
void CActorAIDecision::Pause(float seconds)
{
    if (seconds > 0.0f) WaitFor(seconds);
    mTarget = 0;
    SetState(1);
}

// Clears the orders, the route and bit 7 of mFlagsC, which PursueThoughtTarget tests before it
// lets a pursuit go on. mTarget is not assigned here.
void CActorAIDecision::ResetTargets()
{
    ResetOrders();
    for (uint32_t& waypoint : mWaypoints)
        waypoint = 0;
    mFlagsC = uint8_t(mFlagsC & ~(1u << 7));
    mWaypointIndex = 0;
    mWaypointCount = 0;
}

// Brains not on the hero side always pass. For the others the mode picks which alert bits are
// needed: mode 4 takes either the bit of mode 1 or that of mode 2 (10 = 2 + 8), and an unknown
// mode refuses.
bool CActorAIDecision::MayHeroAttack() const
{
    if (!IsHeroSide()) return true;
    CAi& ai = GetAiSystem();
    const uint32_t bits = ai.GetAlertFlags();
    switch (ai.GetDebugModeA())
    {
    case 0:
        return true;
    case 1:
        return (bits & 2u) != 0;
    case 2:
        return (bits & 8u) != 0;
    case 3:
        return (bits & 4u) != 0;
    case 4:
        return (bits & 10u) != 0;
    default:
        return false;
    }
}

bool CActorAIDecision::IsOnScreen(bool strict) const
{
    // Without strict, a team 29 brain with bit 7 of mFlagsI counts as on screen while the rule is
    // on, whatever mOnScreen says.
    if (!strict && GetAiSystem().GetHeroOnScreenRule() && mActor && mActor->GetTeam() == 29 &&
        (mFlagsI & (1u << 7)))
        return true;
    return mOnScreen != 0;
}

bool CActorAIDecision::TakeThoughtTarget(const CAIThought& thought)
{
    if (GetMap().ForbidsTargeting()) return false;
    // A new target is taken only in states 1, 10 and 11, so a brain busy with something else is
    // not pulled away.
    if (mState != 1 && mState != 10 && mState != 11) return false;
    CActor* other = GetActor(thought.m_uTarget);
    if (!other || !mActor) return false;
    CAi& ai = GetAiSystem();
    const int32_t own = mActor->GetTeam(), theirs = other->GetTeam();
    if (own == 29 && (theirs == 30 || theirs == 31) && ai.GetHeroNoTarget()) return false;
    if ((own == 30 || own == 31) && theirs == 29 && ai.GetEnemiesNoTarget()) return false;
    if (!(mAllowFlags & (1u << 1))) return false;
    const float now = GetGame()->GetGameTime();
    // Nothing is written until the gates have passed, so a refusal leaves the old target and
    // thought intact. The due time opens the 0.3 second window that PursueThoughtTarget works in,
    // and the wait outlasts it by 0.1.
    mCurrentThought.m_uTarget = thought.m_uTarget;
    mTarget = thought.m_uTarget;
    mCurrentThought.m_fDueTime = now + 0.3f;
    mWaitUntil = now + 0.4f;
    return true;
}

bool CActorAIDecision::GetAnglesToward(SVec3& out, uint32_t entity) const
{
    CEntity* other = LiveEntity(entity);
    if (!other || !mActor)
    {
        out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    SVec3 v = {other->GetOrigin().x - mActor->GetOrigin().x, other->GetOrigin().y - mActor->GetOrigin().y, 0.0f};
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // For two actors at the same spot in plan a fixed direction stands in, so no division by zero
    // occurs and the result is still true.
    v = length > 0.0f ? SVec3{v.x / length, v.y / length, 0.0f} : SVec3{0.0f, 1.0f, 0.0f};
    out = DirectionToAngles(v);
    return true;
}

// ----- attacker slots -----

bool CActorAIDecision::RegisterAttacker(uint32_t attacker)
{
    // A long-ranged attacker of team 29 is accepted without using up a slot, so it does not show
    // in the attacker counts.
    CActor* by = GetActor(attacker);
    if (by && by->GetTeam() == 29)
        if (CActorAIDecision* brain = GetActorAIDecision(by->GetBrain()))
            if (brain->IsLongRanged()) return true;
    const float now = GetGame()->GetGameTime();
    int32_t free = -1;
    for (int32_t i = 5; i >= 0; --i)
    {
        // A known attacker just has its time renewed. The extra test for zero keeps an empty slot
        // from passing as a match.
        if (mAttackers[i].m_uEntity == attacker && attacker)
        {
            mAttackers[i].m_fTime = now + 1.0f;
            return true;
        }
        // Scanning downwards leaves the lowest free slot in free. Slots whose entity has gone are
        // reused as well.
        if (!LiveEntity(mAttackers[i].m_uEntity)) free = i;
    }
    // With the slots full, a team 29 victim still answers true, though the attacker is not
    // recorded; for other victims the attacker is refused.
    if (free < 0) return mActor && mActor->GetTeam() == 29;
    // The slot is filled before the victim's own reaction is considered, so the returns below
    // report true whether or not it turns.
    mAttackers[free] = {attacker, now + 1.0f};
    // The victim turns on its first attacker.
    if (now < mFleeUntil || !by || free != 0 || mState == 5 || !mActor) return true;
    // A victim whose team order or regroup still holds does not turn.
    if (const CAITeam* team = GetAiSystem().GetTeam(mTeam))
        if (now < team->mOrderUntil || now < team->mRegroupUntil) return true;
    const SVec3& a = mActor->GetOrigin();
    const SVec3& b = by->GetOrigin();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < mAlertRange)) return true;
    // SetState comes last in the chain because it acts: the state must not change if an earlier
    // gate refuses. The new target is stored only after it succeeds.
    if (!MayHeroAttack() || !(mAllowFlags & (1u << 1)) || !SetState(2)) return true;
    ClearCurrentThought();
    mFlagsC = uint8_t(mFlagsC & ~1u);
    mTarget = attacker;
    return true;
}

bool CActorAIDecision::IsAttacker(uint32_t entity) const
{
    for (const auto& slot : mAttackers)
        if (slot.m_uEntity == entity) return true;
    return false;
}

// The pick goes by slot number, not by m_fTime: with slots 0 and 2 live, slot 2 is returned. Zero
// means no live attacker.
uint32_t CActorAIDecision::GetLastAttacker() const
{
    for (int32_t i = 5; i >= 0; --i)
        if (LiveEntity(mAttackers[i].m_uEntity)) return mAttackers[i].m_uEntity;
    return 0;
}

// Sets the target directly, without the gates of TakeThoughtTarget and with a shorter window and
// wait. The other brain's answer to the registration is ignored, so the attack goes ahead even if
// its slots are full.
void CActorAIDecision::EngageTarget(uint32_t target)
{
    CActor* other = GetActor(target);
    if (!other || !mActor) return;
    if (CActorAIDecision* brain = GetActorAIDecision(other->GetBrain())) brain->RegisterAttacker(mActor->GetHandle());
    const float now = GetGame()->GetGameTime();
    mCurrentThought.m_uTarget = target;
    mTarget = target;
    mCurrentThought.m_fDueTime = now + 0.1f;
    mWaitUntil = now + 0.2f;
}

// Looks for something to pick up while the target is at least 120 units away and the brain's
// attack is not ranged. position and handle are written only on success.
bool CActorAIDecision::FindPickup(SVec3& position, uint32_t& handle, float radius, float tolerance)
{
    CEntity* target = LiveEntity(mTarget);
    if (!mActor || mTimeNow < mNextPickupSearch || (mAttackHandler && mAttackHandler->IsRanged() == 1) || !target)
        return false;
    const SVec3& at = mActor->GetOrigin();
    auto distance = [](const SVec3& a, const SVec3& b)
    { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); };
    const float d = distance(at, target->GetOrigin());
    if (d < 120.0f) return false;
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, mActor->GetHandle());
    if (!query) return false;
    for (int32_t bit : {4, 29, 30, 31})
        query->CombineTypeBits(kQueryRemove, bit);
    query->FilterSphere(at, radius, 0, false);
    // A negative tolerance means the default of 24 units of height difference.
    const float tol = tolerance < 0.0f ? 24.0f : tolerance;
    CEntity* found = nullptr;
    if (CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(at, 7)))
    {
        for (int32_t i = 0; i < order->GetCount() && !found; ++i)
        {
            CEntity* e = order->GetEntity(i);
            // A weapon pick-up is looked at whatever its flag 18; one that no puzzle holds is
            // taken by a brain that may take weapons while its actor's might is below 10.
            CPickupWeaponEntity* weapon = e ? AsPickupWeapon(e) : nullptr;
            if (!e || (e->TestFlag(18) && !weapon) || std::fabs(e->GetOrigin().z - at.z) > tol) continue;
            // A weapon no puzzle holds is decided by the might rule alone. One that a puzzle holds
            // goes on to the lift and distance tests, like other objects.
            if (weapon && !weapon->IsHeldByPuzzle())
            {
                const StatCache* cache = mActor->GetStatCache();
                if ((mFlagsI & (1u << 5)) && (cache ? cache->GetMightLevel() : 0) < 10) found = e;
                continue;
            }
            if (!mActor->CanLiftEntity(e)) continue;
            const float toActor = distance(e->GetOrigin(), at);
            const float toTarget = distance(e->GetOrigin(), target->GetOrigin());
            // Within 144 units an object is taken wherever the target is. Further off it must lie
            // on the way: with the target 300 away, an object 200 from the actor and 250 from the
            // target passes, but not if it is 150 from the target.
            if (toActor < 144.0f || (toTarget < d && toActor < toTarget)) found = e;
        }
        ReleaseOrder(order);
    }
    // The order was built from the query, so it is released first; both are released whether or
    // not anything was found.
    ReleaseQuery(query);
    if (!found) return false;
    position = found->GetOrigin();
    handle = found->GetHandle();
    // Only a successful search starts the eight-second pause. After a failed one the next call
    // searches again.
    mNextPickupSearch = mTimeNow + 8.0f;
    return true;
}

bool CActorAIDecision::LeavePathForThreatenedHero()
{
    // Only a running brain (past its start) leaves its path.
    if (mActivity != 1 || !mActor || !IsAiDriven() || IdleTeam() != 29 || mState != 8 || !MayHeroAttack())
        return false;
    CActor* target = GetActor(mTarget);
    const CActorAIDecision* brain = target && target->GetTeam() == 29 ? GetActorAIDecision(target->GetBrain()) : nullptr;
    // mTarget is a team 29 hero here, and the path is left only when that hero's own threat level
    // is above 6. Bit 0 of mFlagsC is used up below, so this cannot happen again until the bit is
    // set anew.
    if (!brain || brain->GetThreatLevel() <= 6.0f || !(mFlagsC & 1u) || !mOnScreen) return false;
    mFlagsC = uint8_t(mFlagsC & ~1u);
    SetState(1);
    return true;
}

void CActorAIDecision::RevealCheck(int32_t priority)
{
    // Flag 15 is the shown flag of an enemy that the set-up may hide until it is seen; an
    // actor the script has hidden stays hidden.
    constexpr int kShown = kFlagDistanceCull;
    if (!mActor || mActor->TestFlag(kShown) || mActor->TestState(CActor::kSInvisible)) return;
    CActor* hero = nullptr;
    // One hero is checked per call. The cursor moves past the chosen one, so with several players
    // the calls take turns among them instead of testing the first each time.
    for (int32_t step = 0; step < 4 && !hero; ++step)
    {
        const int32_t index = (mRevealCursor + step) % 4;
        CActor* candidate = GetPlayerHero(index);
        if (candidate && candidate->IsAlive() && candidate->GetPlayerIndex() >= 0 && !candidate->IsAiControlled())
        {
            hero = candidate;
            mRevealCursor = uint8_t(index + 1);
        }
    }
    if (!hero) return;
    SVec3 from = mActor->GetOrigin(), to = hero->GetOrigin();
    from.z += 60.0f;
    to.z += 60.0f;
    const float d = std::sqrt((from.x - to.x) * (from.x - to.x) + (from.y - to.y) * (from.y - to.y) +
                              (from.z - to.z) * (from.z - to.z));
    if (d >= 1000.0f) return;
    // Bit 1 of mFlagsH switches between two lines: the direct one, and a level one with both ends
    // at the greater height, which can pass over low obstacles.
    if (mFlagsH & (1u << 1)) from.z = to.z = std::fmax(from.z, to.z);
    bool clear = false;
    // Nearer heroes give the trace a higher priority: at 400 units it is priority + 60, near 1000
    // about the plain value. When TraceLine returns false the function leaves before the flip, so
    // the same kind of line is tried again.
    if (!TraceLine(from, to, priority - int32_t(d * 0.1f - 100.0f), clear)) return;
    mFlagsH ^= uint8_t(1u << 1);
    if (!clear || (mActor->GetState3() & CGameEntity::kS3NoDistanceCull)) return;
    SEntityFlags flags = mActor->GetFlags();
    // The flag is set in a copy, which then has to be written back whole to take effect.
    flags.Set(kShown);
    mActor->SetFlagWords(flags);
    mActor->SetVisible(true);
}

void CActorAIDecision::PostTeamHelp(bool fast)
{
    if (!mActor || (mActor->GetTeam() != 29 && !mActor->TestAiBit(CActor::kAiComputerHero))) return;
    CAi& ai = GetAiSystem();
    const AITeamHandle team = mTeam;
    if (!ai.GetTeam(team) || !(mTimeNow > mNextHelpTime)) return;
    // The fast and slow calls share this timer, so either one holds back the other: for a quarter
    // of a second after a fast post, a full second after a slow one.
    mNextHelpTime = mTimeNow + (fast ? 0.25f : 1.0f);
    const uint32_t self = mActor->GetHandle();
    const uint32_t none = 0;
    // 1. Health.
    const float h = HealthFraction(mActor);
    if (h < 0.75f)
    {
        // Health of 0.2 gives priority 75 and 0.6 gives 10. Below 0.15 the priority is 100 and the
        // request carries 129, which is the usual 1 with bit 7 added.
        const int32_t priority = h < 0.15f ? 100 : h < 0.3f ? 75 : h < 0.5f ? 50 : 10;
        ai.AddTeamHelpRequest(team, h < 0.15f ? 129u : 1u, self, priority, none, 0.25f);
    }
    // 2.
    const float d = GetDistress();
    const int32_t p = 100 * int32_t(d);
    const bool marker = mActor->HasValidEffectMarker();
    if (fast)
    {
        // 3.
        uint32_t target = mActor->GetTarget();
        CActor* t = GetActor(target);
        // If the actor's target is gone or dead, the entity in the first attacker slot is used
        // instead.
        if (!t || t->IsDead())
        {
            target = mAttackers[0].m_uEntity;
            t = GetActor(target);
        }
        if (t && (t->GetTeam() == 30 || t->GetTeam() == 31) && d > 0.1f)
        {
            const int32_t priority = ai.GetTeamHelpValue() + 10 + p;
            // A valid effect marker holds back request 64 but not 16.
            if (!marker) ai.AddTeamHelpRequest(team, 64u, self, priority, target, 0.25f);
            ai.AddTeamHelpRequest(team, 16u, self, priority, target, 0.25f);
        }
    }
    else if (mState != 5)
    {
        // 4.
        if (mAIClass == 0 && !marker && CountLiveAttackers() > 0)
            ai.AddTeamHelpRequest(team, 32u, self, p + 10, self, 0.25f);
        // This range begins where step 1 stops, so one call never posts both health requests.
        if (h >= 0.75f && h < 0.99f) ai.AddTeamHelpRequest(team, 1u, self, 10, self, 0.25f);
    }
    else if (mAIClass <= 3 && d > 0.2f)
    {
        // 5.
        ai.AddTeamHelpRequest(team, 16u, self, 50, mTarget, 0.25f);
    }
}

// Acts only on a request in state 3 and leaves others alone. The actor is moved to its idle node
// before the request is replaced.
void CActorAIDecision::ResetNodeRequest()
{
    if (!mActor) return;
    IActorBrainQueries& queries = GetActorBrainQueries();
    if (queries.GetNodeRequestState(mActor) != 3) return;
    mActor->ChangeNode(mActor->FindNode("idle"), true, -1);
    queries.SetNodeRequest(mActor, 0, mActor->FindNode(""));
}

// Pairs the first living hero under a player's control with the first living computer-controlled
// one. Nothing changes unless both are found.
void CActorAIDecision::AssignPartners()
{
    IWorld* world = GetWorld();
    if (!world) return;
    CActor* player = nullptr;
    CActor* computer = nullptr;
    int32_t slot = 0;
    for (CActor* actor = NextActorInWorld(*world, slot); actor && !(player && computer);
         actor = NextActorInWorld(*world, ++slot))
    {
        // A fallen hero is nobody's partner.
        if (actor->GetPlayerIndex() < 0 || actor->IsDead()) continue;
        if (!actor->IsAiControlled())
        {
            if (!player) player = actor;
        }
        else if (!computer)
            computer = actor;
    }
    // The player index is used directly to index AIPartners, hence the upper limit of 4.
    if (!player || !computer || player->GetPlayerIndex() >= 4) return;
    uint32_t& partner = AIPartners[player->GetPlayerIndex()];
    // An entry is stale once its hero is gone, has fallen or is under a player's control
    // (the player's own new hero cannot be its partner).
    const CActor* kept = partner ? AsActor(GetEntityChecked(partner)) : nullptr;
    // A partner that still serves is kept, and AILeadPartner is then left as it was.
    if (kept && kept->IsAlive() && kept->IsAiControlled()) return;
    partner = computer->GetHandle();
    AILeadPartner = partner;
}

void CActorAIDecision::FleeFromEntity(uint32_t entity, float time)
{
    CActor* source = GetActor(entity);
    if (!mActor || !source) return;
    SVec3 point;
    // The point FleeFrom fills in is not needed here. time matters only by being above zero or
    // not.
    FleeFrom(source->GetOrigin(), point, 8, time > 0.0f);
    mSpeedScale = mSpeedWanted = 1.2f;
    mCommandTarget = entity;
}

void CActorAIDecision::ApplyFearAndConfusion()
{
    constexpr int32_t kAffectConfused = 85, kAffectFear = 86;
    // Brains rated above 10 are immune to both effects.
    if (!mActor || (mFlagsH & (1u << 5)) || mDangerRating > 10.0f) return;
    TAttachedRef found;
    // Fear is tested first and returns, so confusion has no effect while fear lasts.
    if (FindPowerupMatching(mActor, kAffectFear, found, nullptr) && found.IsValid())
    {
        const IAttachedPowerup* fear = found.Get();
        FleeFromEntity(fear->GetSource(), mTimeNow - fear->GetStartTime());
        mActor->SetFearTime(mTimeNow - fear->GetStartTime());
        return;
    }
    // Pause is called even with a life of zero, in which case it sets no wait but still drops the
    // target.
    if (FindPowerupMatching(mActor, kAffectConfused, found, nullptr) && found.IsValid()) Pause(found.Get()->GetLife());
}
