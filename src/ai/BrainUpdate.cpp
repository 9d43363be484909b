// The brain's per-think bookkeeping and pre-step, its restart, the collision and approach
// hooks, the order queue with its go-to, pick-up and throw sequences, forced targets,
// waypoint routes and the facing operations.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "collision/PathGrid.h"
#include "combat/nodes/CombatNode.h"
#include "collision/Query.h"
#include "core/Report.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "entities/ActionEntity.h"
#include "entities/PhysicalEntity.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"

namespace
{
inline void SetBit(uint8_t& bits, int bit, bool on)
{
    bits = uint8_t(on ? (bits | (1u << bit)) : (bits & ~(1u << bit)));
}

inline bool TestBit(uint8_t bits, int bit)
{
    return (bits & (1u << bit)) != 0;
}

// The smallest normal float; a squared length below it is treated as zero before dividing.
constexpr float kSmallestNormal = 1.17549435e-38f;

CEntity* FindByName(const char* name)
{
    IWorld* world = GetWorld();
    return world && name && name[0] ? world->FindEntityByName(name) : nullptr;
}

CEntity* LiveEntity(uint32_t handle)
{
    return handle ? GetEntity(handle) : nullptr;
}

float Distance(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The yaw of a direction in degrees, in [0, 360).
float YawDegrees(float radians)
{
    // The remainder keeps the sign of its input, so -90 stays -90 and the next line turns it into
    // 270.
    float degrees = std::fmod(radians * (180.0f / kPi), 360.0f);
    if (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}
} // namespace

CActor* GetPlayerHero(int32_t player)
{
    IActorPlayerSlots* slots = GetActorPlayerSlots();
    // A negative player number means the first player; 4 and above give null.
    if (player < 0) player = 0;
    return slots && player < 4 ? GetActor(slots->GetSlotCharacter(player)) : nullptr;
}

int32_t CActorAIDecision::GetPlayerIndex() const
{
    const int32_t slot = mActor ? mActor->GetPlayerIndex() : -1;
    // An actor outside the player slots borrows the index of the controller of player 0, so the
    // result can be used to find a hero to follow.
    return slot >= 0 ? slot : GetMultiplayer().ControllerOfPlayer(0);
}

bool CActorAIDecision::IsAiDriven() const
{
    // A hero in a player slot still counts as AI-driven while the AI controls it. Without an actor
    // the answer is false.
    return mActor && (mActor->GetPlayerIndex() < 0 || mActor->IsAiControlled());
}

// Raises the threat alert and holds it for 2 seconds after the last threat above 0.01, so a threat
// that flickers does not switch the alert on and off. With a threat at time 10, the flag stays up
// through 12 even if the threat drops to 0.
void CAi::ApplyThreatAlert(float threat, float now)
{
    if (threat >= 0.01f || m_fAlertHoldTime >= now)
    {
        m_uAlertFlags |= kAlertThreat;
        if (threat > 0.01f) m_fAlertHoldTime = now + 2.0f;
    }
    else
        m_uAlertFlags = 0;
}

int32_t CAi::TakeTrailIndex()
{
    // The counter is not bounded here; UpdateBrain clamps what it takes to 0 to 3, so later heroes
    // share trail 3.
    return m_iTrailCounter++;
}

// Refreshes what the brain knows before it decides anything. The clock is read first because the
// timers below, and the waits and holds set by other methods, are measured against mTimeNow.
void CActorAIDecision::UpdateBrain(SActorControl*)
{
    if (!mActor) return;
    CAi& ai = GetAiSystem();
    // 1. Heroes never fly by the brain's choice.
    if (mActor->GetTeam() == 29) SetBit(mFlagsD, 2, false);
    // 2.
    mTimeNow = GetGame()->GetGameTime();
    if (IsAiDriven())
    {
        // 3.
        if (mTimeNow > mOpenSpaceTime)
        {
            // Sampling is limited to twice a second; between samples mOpenSpace keeps its last
            // value.
            mOpenSpaceTime = mTimeNow + 0.5f;
            mOpenSpace = SampleOpenSpace();
        }
        if (mFlagsF & 1u) StepPattern();
    }
    else
    {
        // 4. A player's hero keeps the AI-wide alert flags.
        ApplyFearAndConfusion();
        if (mTimeNow > mOpenSpaceTime)
        {
            mOpenSpaceTime = mTimeNow + 0.5f;
            mOpenSpace = SampleOpenSpace();
        }
        SetBit(mFlagsC, 6, false);
        // A player's hero in a combat move alerts the AI.
        if (const CCombatNode* current = mActor->GetCurrentNode(); current && !current->IsNonCombat())
            ai.RaiseAlertFlags(1u << 1);
        const float threat = ai.FindBrainThreat(mActor->GetBrain());
        if (threat < 0.1f)
            if (CAITeam* team = ai.GetTeam(mTeam)) ai.ResetFormationSwing(*team);
        ai.ApplyThreatAlert(threat, mTimeNow);
        // A lapse time of zero or less means that none is pending. Ending the lapse keeps the
        // command from being sent again on the next update.
        if (ai.GetPromptLapse() > 0.0f && mTimeNow > ai.GetPromptLapse())
        {
            if (ai.GetPromptState() != 2) GetHud().SetHeroCommand(5, mActor->GetHandle());
            ai.EndPromptLapse();
        }
    }
    // 5.
    SVec3 centre;
    mActor->GetCenter(centre);
    mOnScreen = GetCamera().ProjectPoint(centre, 60.0f, nullptr) ? 1 : 0;
    // 6.
    if (mActionCounter > 0) --mActionCounter;
    // 7. Entries of vanished entities keep their handle: the attacker slots treat them as free.
    for (auto& attacker : mAttackers)
        if (LiveEntity(attacker.m_uEntity) && attacker.m_fTime < mTimeNow) attacker.m_uEntity = 0;
    // 8.
    if (mActor->GetPlayerIndex() >= 0 && mTimeNow > mTrailTime)
    {
        // A hero takes a trail number the first time it is sampled and keeps it afterwards.
        if (mTrailIndex == -1) mTrailIndex = ai.TakeTrailIndex();
        mTrailIndex = mTrailIndex < 0 ? 0 : (mTrailIndex > 3 ? 3 : mTrailIndex);
        SampleTrail(ai.GetTrail(mTrailIndex), mActor);
        // Trail points are at least 0.3 seconds apart.
        mTrailTime = mTimeNow + 0.3f;
    }
    // 9. The hero of its player slot joins first and posts fast; others post slow, then join.
    CActor* slotHero = GetPlayerHero(mActor->GetPlayerIndex() < 0 ? 0 : mActor->GetPlayerIndex());
    if (slotHero == mActor)
    {
        if (!ai.GetTeam(mTeam)) mTeam = ai.JoinTeam(mActor->GetBrain(), 0);
        PostTeamHelp(true);
    }
    else
    {
        PostTeamHelp(false);
        if (!ai.GetTeam(mTeam)) mTeam = ai.JoinTeam(mActor->GetBrain(), 0);
    }
    // 10.
    mKnownHealth = uint32_t(mActor->GetHealth());
}

// Decides whether the step ends before the ordinary decision. True means it is over and result
// holds the answer; false means go on, and then team has been filled in. On the early exits team
// is left untouched, so callers must not read it after true.
bool CActorAIDecision::PreStep(bool& result, SActorControl* control, uint32_t& team)
{
    if (!mActor) return false;
    if (!GetMap().IsUnderwater() && mActor->IsFlying() && mActor->GetPlayerIndex() >= 0 &&
        mActor->IsAiControlled())
    {
        // An AI-controlled hero that is flying outside an underwater map gets this button both
        // held and pressed, and does nothing else in this step.
        if (control)
        {
            control->m_uHeld |= 0x100;
            control->m_uPressed |= 0x100;
        }
        result = false;
        return true;
    }
    // Activity 0 restarts the brain, which leads to 1, the value that runs on below. Activity 2
    // passes once through state 1 and settles in 3, where each step ends here with true.
    switch (mActivity)
    {
    case 3:
        result = true;
        return true;
    case 0:
        RevealCheck(50);
        // A conversation that keeps the AI running does not hold the brain.
        if ((GetConversationSystem().IsActive() && !GetConversationSystem().IsAIEnabled()) ||
            GetHud().IsCinematic())
        {
            // The activity stays 0 while a conversation or cinematic holds the brain, so the
            // restart is tried again on the next step.
            result = false;
            return true;
        }
        Restart();
        result = true;
        return true;
    case 2:
        RevealCheck(5);
        mActivity = 3;
        SetState(1);
        result = true;
        return true;
    default:
        break;
    }
    RevealCheck(5);
    {
        const int32_t own = mActor->GetTeam();
        // Teams 30 and 31 are passed on as they are; any other is reported as 29.
        team = (own == 30 || own == 31) ? uint32_t(own) : 29u;
    }
    if (TestBit(mFlagsD, 0))
    {
        if (mFlagsH & (1u << 5)) BossHook(control);
        // The wait set by WaitFor ends here, yet this step still returns true, so the brain acts
        // again one step after the time is up.
        if (mTimeNow > mWaitUntil) SetBit(mFlagsD, 0, false);
        result = false;
        return true;
    }
    // The thought target goes first; if it takes the step, RunThoughts is not called at all.
    if (PursueThoughtTarget(control) || RunThoughts(control))
    {
        result = false;
        return true;
    }
    return false;
}

void CActorAIDecision::Restart()
{
    // This must come before SetWaypointPath, which may choose state 27 for a beeline route; set
    // later, state 1 would overwrite it.
    if (IsAiDriven()) SetState(1);
    mActivity = 1;
    // A null route loads the waypoints named after the actor itself. The call also empties the
    // order queue.
    SetWaypointPath(nullptr, 0);
    if (!GetAiSystem().GetTeam(mTeam)) mTeam = GetAiSystem().JoinTeam(mActor ? mActor->GetBrain() : 0, 0);
    if (CActor* lead = GetPlayerHero(GetPlayerIndex())) mLeaderLastPos = lead->GetOrigin();
    EnterPatternNode();
    if (mActor && mActor->TestAiBit(CActor::kAiKeepHeading) && mActor->GetAngles().z != 0.0f)
    {
        const SVec3& angles = mActor->GetAngles();
        mActor->SetAngles({angles.x, angles.y, 0.0f});
    }
}

// Holds the brain through bit 0 of mFlagsD, which PreStep tests and clears. A second call replaces
// the end time instead of adding to it: 3 seconds asked for at time 10 and 1 second at time 11 end
// at 12.
void CActorAIDecision::WaitFor(float seconds)
{
    SetBit(mFlagsD, 0, true);
    mWaitUntil = mTimeNow + seconds;
}

// Reacts to a touch by setting flags and states; the return value is false on each path.
bool CActorAIDecision::OnCollide(uint32_t entity)
{
    CEntity* other = LiveEntity(entity);
    if (!mActor || !other) return false;
    if (mActor->IsFlying())
    {
        // A flying actor does not change height for another actor, but that also skips the pick-up
        // test below.
        if (AsActor(other)) return false;
        IPathGrid& grid = GetPathGrid();
        if (grid.IsWalkable(mActor->GetOrigin()))
        {
            SVec3 ground;
            grid.ClampToWalkable(ground, mActor->GetOrigin());
            const float height = other->GetOrigin().z - ground.z;
            // The obstacle's height is measured from the walkable ground under the flyer. With
            // ground at 100, an origin at 130 gives 30 and a direction of 5, one at 103 gives 3
            // and -5, and one at 110 changes nothing.
            if (height > 24.0f || height < 6.0f)
            {
                mJumpDir = height > 24.0f ? 5 : -5;
                SetBit(mFlagsD, 6, true);
            }
        }
    }
    // Touching the object that was to be picked up starts state 14 at once. The first test keeps
    // an unset target from matching a zero handle.
    if (mPickupTarget && mPickupTarget == entity) SetState(14);
    return false;
}

// Turns towards the target and then closes in. Returns true once the actor faces the target and is
// nearer than 150 units; until then direction and mSpeedScale tell how to continue.
bool CActorAIDecision::ApproachTarget(SVec3& direction, SActorControl* control)
{
    if (mActor) mActor->SetTarget(mTarget);
    CActor* target = GetActor(mTarget);
    if (!mActor || !target) return false;
    mSpeedScale = 1.0f;
    const SVec3& from = mActor->GetOrigin();
    const SVec3& to = target->GetOrigin();
    // This distance includes height, while the direction below is flat. A target high overhead can
    // therefore be far away by d and still have a short direction vector.
    const float d = Distance(from, to);
    SVec3 v = {to.x - from.x, to.y - from.y, 0.0f};
    const float lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq < kSmallestNormal)
    {
        direction = mPosturePoint;
        return false;
    }
    const float length = std::sqrt(lengthSq);
    const SVec3 u = {v.x / length, v.y / length, 0.0f};
    const float difference =
        std::fabs(YawDegrees(mActor->GetAngles().z) - YawDegrees(std::atan2(u.y, u.x)));
    direction = u;
    // Both yaws lie in [0, 360), so a difference near 360 is also a small turn: 355 against 2
    // gives 353, which counts as facing, while 90 against 45 gives 45 and turns first.
    if (difference >= 10.0f && difference <= 350.0f)
    {
        // Half speed close by keeps the turning circle small enough to come round to the target.
        if (d < 100.0f) mSpeedScale = 0.5f;
        if (control)
        {
            control->m_vMoveDir = u;
            control->m_fStick = mSpeedScale;
        }
        return false;
    }
    if (d >= 150.0f)
    {
        mSpeedScale = 1.0f;
        return false;
    }
    mSpeedScale = 0.0f;
    return true;
}

// Looks at three signs in turn: a held entity, a physical object linked as victim, and the idle
// pose of a lift. True implies that mActor is set, which the order methods below rely on when they
// read the held entity after this test.
bool CActorAIDecision::IsCarrying() const
{
    if (!mActor) return false;
    if (LiveEntity(mActor->GetHeldEntity()) && !mActor->IsStat9One()) return true;
    // The lifting moves hold the object they carry overhead by the actor's victim link: a
    // physical object there, not a grabbed actor, is carried.
    if (CEntity* victim = LiveEntity(mActor->GetVictim()); victim && AsPhysicalEntity(victim) && !AsActor(victim))
        return true;
    const CCombatNode* node = mActor->GetCurrentNode();
    return node && std::strcmp(node->GetName()->c_str(), "pickupidle") == 0;
}

void CActorAIDecision::OnActorDied(CEntity* killer)
{
    CActor* by = AsActor(killer);
    if (!by || by->GetPlayerIndex() < 0 || by->IsAiControlled() || mAIType != 3) return;
    // The frightened companions flee from the player's actor that killed this one.
    IWorld* world = GetWorld();
    CStaticQuery* query = world && mActor ? CreateQueryOfType(&CActor::s_factory, mActor->GetHandle()) : nullptr;
    if (!query) return;
    for (int32_t bit : {1, 28, 29})
        query->CombineTypeBits(kQueryRemove, bit);
    // The set is a copy, so the query can be released before the loop walks it.
    const SEntitySet set = query->GetSet();
    ReleaseQuery(query);
    for (int32_t slot = 0; slot < SEntitySet::kBits; ++slot)
    {
        if (!set.Test(slot)) continue;
        CActor* other = AsActor(world->GetEntityByIndex(slot));
        CActorAIDecision* brain = other ? GetActorAIDecision(other->GetBrain()) : nullptr;
        // Just living brains of the same type 3 flee; the dying actor itself is passed over.
        if (!brain || other == mActor || !other->IsAlive() || brain->mAIType != 3) continue;
        SVec3 place;
        brain->FleeFrom(by->GetOrigin(), place, 8, true);
        brain->mCommandTarget = by->GetHandle();
    }
}

// ----- orders -----

void CActorAIDecision::ResetOrders()
{
    mCommands.Clear();
    mOrderCount = 0;
}

// Appends the orders to a ring of 10 entries, all or none, so a sequence is never cut in half.
// With 7 queued, 3 more fit exactly; with 8 queued they are refused and false is returned.
bool CActorAIDecision::PushOrders(const SOrder* orders, int32_t count)
{
    constexpr uint32_t kCapacity = 10;
    if (mOrderCount + uint32_t(count) > kCapacity)
    {
        ReportError("AI: %d orders do not fit the queue of %s (%u queued); the sequence is refused\n", int(count),
                    mActor ? mActor->GetName().c_str() : "?", unsigned(mOrderCount));
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        SAIOrderQueue::SEntry& entry = mCommands.m_aEntries[mCommands.m_uWrite];
        entry = {orders[i].m_uKind, orders[i].m_uEntity, orders[i].m_uFlag, orders[i].m_uValue};
        mCommands.m_uInUse |= 1u << mCommands.m_uWrite;
        // The write position wraps from 9 to 0, and the bit set above marks the slot as used.
        mCommands.m_uWrite = mCommands.m_uWrite + 1 == kCapacity ? 0 : mCommands.m_uWrite + 1;
        ++mOrderCount;
    }
    return true;
}

void CActorAIDecision::MoveToEntity(const char* name)
{
    CEntity* entity = FindByName(name);
    if (!entity) return;
    // Going to an entity replaces what was queued, whereas the pick-up and throw methods append to
    // it. The name is looked up first, so an unknown one leaves the old orders in place.
    ResetOrders();
    mGoalEntity = entity->GetHandle();
    const SOrder orders[] = {{6, entity->GetHandle()}, {25, 0}, {1, 0}};
    PushOrders(orders, 3);
    SetState(1);
}

void CActorAIDecision::PickUpEntity(const char* name)
{
    CEntity* entity = FindByName(name);
    if (!entity) return;
    // Nothing is queued if the actor already carries this very object.
    if (IsCarrying() && mActor->GetHeldEntity() == entity->GetHandle()) return;
    mPickupTarget = entity->GetHandle();
    const SOrder orders[] = {{6, entity->GetHandle()}, {14, entity->GetHandle()}};
    PushOrders(orders, 2);
}

namespace
{
// Go to, pick up (unless already carried), throw at the target, end: at most four orders.
int32_t BuildThrowSequence(CActorAIDecision::SOrder* out, uint32_t object, uint32_t target, bool carried)
{
    // Returns 4 orders for an object still to be fetched and 2 for one already carried. The
    // caller's array must have room for 4.
    int32_t n = 0;
    if (!carried)
    {
        out[n++] = {6, object};
        out[n++] = {14, object};
    }
    out[n++] = {13, target};
    out[n++] = {1, 0};
    return n;
}
} // namespace

void CActorAIDecision::PickUpAndThrow(const char* name)
{
    CEntity* entity = FindByName(name);
    if (!entity) return;
    mPickupTarget = entity->GetHandle();
    const bool carried = IsCarrying() && mActor->GetHeldEntity() == entity->GetHandle();
    SOrder orders[4];
    // The array is filled while the arguments are evaluated, so it is complete when PushOrders
    // reads it. The target handle is 0 because this form names none.
    PushOrders(orders, BuildThrowSequence(orders, entity->GetHandle(), 0, carried));
}

void CActorAIDecision::PickUpAndThrowAt(const char* object, const char* target)
{
    CEntity* thing = FindByName(object);
    CEntity* at = FindByName(target);
    if (!thing || !at) return;
    // The sequence stands twice; it goes in whole or not at all.
    const bool carried = IsCarrying() && mActor->GetHeldEntity() == thing->GetHandle();
    // Room for two full sequences of 4. In that longest case the queue may hold at most 2 earlier
    // orders, or the whole push is refused.
    SOrder orders[8];
    const int32_t n = BuildThrowSequence(orders, thing->GetHandle(), at->GetHandle(), carried);
    std::memcpy(orders + n, orders, sizeof(SOrder) * size_t(n));
    mPickupTarget = thing->GetHandle();
    PushOrders(orders, 2 * n);
}

void CActorAIDecision::QueuePickUpAndThrow(uint32_t object, uint32_t target)
{
    // Both handles must still resolve now; this form takes handles where the others look up names.
    if (!LiveEntity(object) || !LiveEntity(target)) return;
    mPickupTarget = object;
    const bool carried = IsCarrying() && mActor->GetHeldEntity() == object;
    SOrder orders[4];
    PushOrders(orders, BuildThrowSequence(orders, object, target, carried));
}

// ----- targets -----

bool CActorAIDecision::ForceTarget(uint32_t entity, bool force)
{
    SetBit(mFlagsC, 6, false);
    mForcedTargetUntil = mTimeNow + 30.0f;
    // Drops the current thought and goes to state 2, so the brain chooses afresh instead of
    // finishing what it was doing.
    auto restart = [this]()
    {
        SetBit(mFlagsC, 0, false);
        mCurrentThought.m_fDueTime = -1.0f;
        mCurrentThought.m_uTarget = 0;
        SetState(2);
    };
    if (!force)
    {
        // Releasing a target restarts the brain if that entity is the one being pursued; releasing
        // another changes nothing but the flag and the time above.
        if (LiveEntity(mTarget) && mTarget == entity) restart();
        return false;
    }
    restart();
    // Assigned after the restart, so the forced entity stands whatever the state change does to
    // mTarget.
    mTarget = entity;
    mForcedTarget = entity;
    return true;
}

bool CActorAIDecision::SetForcedTarget(uint32_t entity, bool force)
{
    // Without a hero or a valid actor the target is left alone, but the flag is still cleared and
    // the 30 seconds still start, as in ForceTarget.
    if (!GetPlayerHero(GetPlayerIndex()) || !GetActor(entity))
    {
        SetBit(mFlagsC, 6, false);
        mForcedTargetUntil = mTimeNow + 30.0f;
        return false;
    }
    return ForceTarget(entity, force);
}

// ----- waypoint routes -----

float CActorAIDecision::SetWaypointPath(const char* route, int32_t start)
{
    ResetOrders();
    SetBit(mFlagsF, 0, false);
    // Callers count waypoints from 1, the array from 0. A start of 3 becomes index 2, and both 0
    // and 1 mean the first waypoint.
    if (start > 0) --start;
    if (route)
    {
        SetState(1);
        SetBit(mFlagsC, 7, false);
        mWaypointIndex = 0;
    }
    else
        route = mActor ? mActor->GetName().c_str() : "";
    mWaypointCount = 0;
    if (mActor) mActor->ClearMoveRequest();
    if (mActor) GetActorBrainQueries().SetNodeRequest(mActor, 0, nullptr);
    // The old path, node request and move request are dropped before the new route is read, so the
    // actor does not keep walking to its former goal.
    if (mActor) GetActorBrainQueries().StopPath(mActor);
    // Numbering starts at 01 and the first gap ends the route: with 01, 02 and 04 placed, two
    // waypoints are loaded.
    for (int32_t number = 1;; ++number)
    {
        char name[64];
        // Two digits and the three-letter prefix leave room for a route name of 58 characters in
        // the 64 byte buffer, counting the terminator.
        const int written = std::snprintf(name, sizeof(name), "wp_%s%02d", route, int(number));
        // A name cut short would find another route's waypoints: such a route loads nothing.
        if (written < 0 || size_t(written) >= sizeof(name))
        {
            ReportError("AI: the waypoint route \"%s\" has names too long to look up\n", route);
            return -1.0f;
        }
        CEntity* waypoint = FindByName(name);
        if (!waypoint) break;
        // The array takes 20 waypoints. Finding a twenty-first returns -1 with the first 20
        // stored.
        if (mWaypointCount == 20) return -1.0f;
        mWaypoints[mWaypointCount++] = waypoint->GetHandle();
        SetBit(mFlagsC, 7, true);
    }
    if (start < mWaypointCount) mWaypointIndex = start;
    CWaypointEntity* first = mWaypointCount ? AsWaypoint(LiveEntity(mWaypoints[mWaypointIndex])) : nullptr;
    if (!TestBit(mFlagsC, 7) || !first || !mActor) return -1.0f;
    const float distance = Distance(mActor->GetOrigin(), first->GetOrigin());
    // A beeline route is walked straight, without path finding: the target and thought are given
    // up and state 27 replaces the state set earlier.
    if (first->IsBeeline())
    {
        if (mActor->GetNodeMode() == 3)
        {
            mActor->SetCurrentNode(nullptr);
            mActor->SetNodeMode(0);
        }
        mCurrentThought.m_uTarget = 0;
        mTarget = 0;
        SetState(27);
        GetActorBrainQueries().StopPath(mActor);
    }
    return distance;
}

// ----- facing -----

namespace
{
// The current combat node's "lockangles" keeps the actor's angles.
bool AnglesLocked(const CActor* actor)
{
    // No current node means that the angles are free.
    const CCombatNode* node = actor->GetCurrentNode();
    return node && node->IsLockAngles();
}
} // namespace

void CActorAIDecision::SetFacing(const SVec3& angles)
{
    // The origin is passed back unchanged, so just the angles differ. A locked node makes this
    // call do nothing.
    if (mActor && !AnglesLocked(mActor)) mActor->SetOriginAndAngles(mActor->GetOrigin(), angles);
}

void CActorAIDecision::SetOriginAndAngles(const SVec3& position, const SVec3& angles)
{
    // The lock blocks the whole call, so the position is not changed either.
    if (mActor && !AnglesLocked(mActor)) mActor->SetOriginAndAngles(position, angles);
}

void CActorAIDecision::FaceDirection(const SVec3& position, const SVec3& angles)
{
    // Differs from SetOriginAndAngles in moving the actor by TeleportTo.
    if (mActor && !AnglesLocked(mActor)) mActor->TeleportTo(position, angles);
}

// Gives the flat unit vector towards an entity. On failure out is zero, so it must not be used as
// a direction without checking the result.
bool CActorAIDecision::DirectionTo(uint32_t entity, SVec3& out) const
{
    out = {0.0f, 0.0f, 0.0f};
    CActor* other = GetActor(entity);
    if (!mActor || !other) return false;
    const SVec3 v = {other->GetOrigin().x - mActor->GetOrigin().x, other->GetOrigin().y - mActor->GetOrigin().y,
                     0.0f};
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length <= 0.0f) return false;
    out = {v.x / length, v.y / length, 0.0f};
    return true;
}

bool CActorAIDecision::FaceEntityAngles(uint32_t entity, SVec3& out) const
{
    SVec3 direction;
    if (!DirectionTo(entity, direction)) return false;
    // Starting from the actor's own angles keeps the other two, and just the yaw is replaced. On
    // failure out is not written.
    out = mActor->GetAngles();
    out.z = DirectionToYaw(direction);
    return true;
}

void CActorAIDecision::FaceEntity(uint32_t entity)
{
    SVec3 angles;
    // Success here also proves that mActor is set, since DirectionTo tests it.
    if (FaceEntityAngles(entity, angles)) FaceDirection(mActor->GetOrigin(), angles);
}

// Classifies the turn the actor needs to face the target. Zero is also returned for a missing
// argument or for two origins on the same spot in plan.
int32_t CActorAIDecision::TurnCheck(CActor* actor, CEntity* target, bool allowStateChange, float cosine)
{
    if (!actor || !target) return 0;
    SVec3 to = {target->GetOrigin().x - actor->GetOrigin().x, target->GetOrigin().y - actor->GetOrigin().y, 0.0f};
    const float length = std::sqrt(to.x * to.x + to.y * to.y);
    if (length <= 0.0f) return 0;
    to = {to.x / length, to.y / length, 0.0f};
    const float yaw = actor->GetAngles().z;
    // The yaw is in radians, so it goes straight into cosine and sine to form the flat facing
    // vector.
    const int32_t side = CActor::ClassifyTurn({std::cos(yaw), std::sin(yaw), 0.0f}, to, cosine);
    // A result of 99 sends the brain to state 1, but just when the caller allows it; with the flag
    // off this is a pure query.
    if (side == 99 && allowStateChange) SetState(1);
    return side;
}

// ----- movement steps -----

bool CActorAIDecision::BeelineStep(SActorControl* control)
{
    if (mActor) GetActorBrainQueries().StopPath(mActor);
    if (!mActor || mWaypointCount <= 0) return true;
    CWaypointEntity* waypoint = AsWaypoint(LiveEntity(mWaypoints[mWaypointIndex]));
    if (!waypoint) return true;
    const SVec3& at = mActor->GetOrigin();
    auto flatDistanceSq = [&at](const SVec3& p) { return (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y); };
    // Squares are compared to save the root, and height is ignored. An offset of (12, 16) gives
    // 144 + 256 = 400 and just counts as reached.
    if (flatDistanceSq(waypoint->GetOrigin()) <= 20.0f * 20.0f)
    {
        waypoint->Act(mActor, false, mActor);
        const int32_t was = mWaypointIndex;
        // The index wraps, so a route of several waypoints is walked round and round.
        mWaypointIndex = mWaypointIndex + 1 >= mWaypointCount ? 0 : mWaypointIndex + 1;
        // With a single waypoint the index wraps onto itself: 0 + 1 reaches the count of 1 and
        // gives 0 again. There is nowhere further to go, so the walk ends in state 1.
        if (mWaypointIndex == was)
        {
            SetWaypointPath("", 0);
            SetState(1);
            return false;
        }
        waypoint = AsWaypoint(LiveEntity(mWaypoints[mWaypointIndex]));
        if (!waypoint) return false;
    }
    const SVec3& to = waypoint->GetOrigin();
    const float length = std::sqrt(flatDistanceSq(to));
    // Standing exactly on the waypoint gives no direction to divide by.
    if (length <= 0.0f) return false;
    if (control)
    {
        control->m_vMoveDir = {(to.x - at.x) / length, (to.y - at.y) / length, 0.0f};
        // The waypoint, not the brain, sets the walking speed.
        control->m_fStick = waypoint->GetSpeed();
    }
    return true;
}

bool CActorAIDecision::MoveToPoint(const SVec3& point)
{
    // These states, and a parameter of 9 or more, are not interrupted. State 6 is the move begun
    // below, so a caller that wants to redirect it must leave that state first, as GuardPartner
    // does.
    if (mState == 6 || mState == 8 || mState == 9 || mState == 15 || mState == 16 || mBrainParam >= 9)
        return false;
    if (!mActor) return false;
    const float dx = point.x - mActor->GetOrigin().x, dy = point.y - mActor->GetOrigin().y;
    // Goals nearer than 40 units in plan are not worth a move. An offset of (24, 32) gives exactly
    // 1600 and still starts one.
    if (dx * dx + dy * dy < 1600.0f) return false;
    mMoveGoal = point;
    // The old path is stopped before state 6 begins, so the actor does not go on along it towards
    // the previous goal.
    GetActorBrainQueries().StopPath(mActor);
    SetState(6);
    return true;
}
