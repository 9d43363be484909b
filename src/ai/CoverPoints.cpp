// Cover, flight and line tests: the shared table of cover waypoints, the cover search over
// it and over low objects, the arrival at cover, the flight away from a threat and the
// throttled line test through which the brains share two traces per game time value.
#include "ai/CoverPoints.h"

#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "characters/CharacterRecord.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"

// Finds cover and flight points for the brains and rations their line tests. BuildCoverPoints
// fills one shared table; FindCover picks an entry and reserves it for some seconds, or falls back
// to FindObjectCover, which looks for a spot at a nearby object. The result stays in mCoverPoint,
// as a table index for a waypoint or as the table's count for an object, and ArriveAtCover acts on
// that difference. TraceLine draws on one budget for all brains, so a refused test is a normal
// outcome that its callers have to handle.
SAICoverPoints AICoverPoints;
SAITraceBudget AITraceBudget;

namespace
{
using aihandler::Distance3;

// The generated name is the only link between n and the entity, so a waypoint named otherwise is
// never found.
CWaypointEntity* FindCoverWaypoint(uint32_t n)
{
    IWorld* world = GetWorld();
    if (!world) return nullptr;
    // The longest name takes 19 bytes: 8 letters, 10 digits of a 32-bit n and the terminator.
    char name[24];
    CoverWaypointName(n, name);
    return AsWaypoint(world->FindEntityByName(name));
}

// The side offsets of the object search, as multiples of the object's half width.
const float kSideOffsets[4][2] = {{0.0f, 1.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};
} // namespace

// Collects the digits from last to first and copies them in reverse. For n = 7, digits holds 7 and
// 0 and the name is wp_cover07; for n = 123 it holds 3, 2, 1 and the name is wp_cover123.
void CoverWaypointName(uint32_t n, char (&out)[24])
{
    // "wp_cover%02u" written directly: at least two digits, all of them when more.
    char digits[10];
    int32_t count = 0;
    // The body runs before the test so that n = 0 still yields a digit.
    do
    {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    // The padding zero goes in last because the copy reads backwards, which puts it in front.
    if (count < 2) digits[count++] = '0';
    std::memcpy(out, "wp_cover", 8);
    for (int32_t i = 0; i < count; ++i)
        out[8 + i] = digits[count - 1 - i];
    out[8 + count] = 0;
}

// Clears the threat events as well as the cover table, so a call resets state that all brains
// share. An index a brain kept from before a rebuild may name another waypoint afterwards.
void CActorAIDecision::BuildCoverPoints()
{
    CAi& ai = GetAiSystem();
    for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
        ai.GetThreatEvents()[i] = {{0.0f, 0.0f, 0.0f}, 0.0f, 28u, 0.0f, 0u, 0u};
    ai.SetThreatTableDirty(false);
    AICoverPoints = SAICoverPoints{};
    // Waypoint numbers start at 1. Trying no more than kMaxPoints of them also keeps m_iCount
    // within the array.
    for (uint32_t n = 1; n <= uint32_t(SAICoverPoints::kMaxPoints); ++n)
    {
        CWaypointEntity* w = FindCoverWaypoint(n);
        // A gap in the numbering does not end the scan. With only wp_cover01 and wp_cover03
        // present, they land at indices 0 and 1, so an index says nothing about the waypoint's
        // number.
        if (!w || !GetPathGrid().IsWalkable(w->GetOrigin())) continue;
        SAICoverPoints::SPoint& point = AICoverPoints.m_aPoints[AICoverPoints.m_iCount++];
        point.m_uWaypoint = w->GetHandle();
        point.m_fReservedUntil = 0.0f;
    }
}

// Takes any index: -1 (no cover) and m_iCount (an object cover) both give null, and callers rely
// on that to tell them from a waypoint.
CWaypointEntity* CActorAIDecision::GetCoverWaypoint(int32_t index)
{
    if (index < 0 || index >= AICoverPoints.m_iCount) return nullptr;
    return AsWaypoint(GetEntity(AICoverPoints.m_aPoints[index].m_uWaypoint));
}

// Leaves out untouched when no hero is found, which is why FindCover fills its position
// beforehand. At equal distance the lower slot wins.
bool CActorAIDecision::FindNearestHeroPosition(SVec3& out) const
{
    if (!mActor) return false;
    bool found = false;
    float best = 0.0f;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* hero = GetPlayerHero(slot);
        if (!hero) continue;
        const float d = Distance3(hero->GetOrigin(), mActor->GetOrigin());
        if (!found || d < best)
        {
            best = d;
            out = hero->GetOrigin();
            found = true;
        }
    }
    return found;
}

// held is the index the brain holds now: -1 for none, the table's count for an object cover. The
// stages run in order, the first success ends the search, and out is written only when the result
// is true.
bool CActorAIDecision::FindCover(SVec3& out, int32_t held)
{
    if (!mActor) return false;
    CActor* target = GetActor(mTarget);
    // 1. Brains that never take cover.
    const SCharacterRecord* record = GetRecord();
    if ((record && (record->m_uFlagsB & kFlagB_AiNoCover)) || (mAggressionFlags & ((1u << 5) | (1u << 6))))
        return false;
    const int32_t count = AICoverPoints.m_iCount;
    // 2. A forced point, while no other brain holds it.
    if (mCoverGoto != 0)
    {
        // If the forced point is not in the table or is still reserved, mCoverGoto stays set for
        // the next call and this call goes on with the later stages.
        CWaypointEntity* forced = FindCoverWaypoint(mCoverGoto);
        for (int32_t i = 0; forced && i < count; ++i)
        {
            SAICoverPoints::SPoint& point = AICoverPoints.m_aPoints[i];
            if (point.m_uWaypoint != forced->GetHandle()) continue;
            // A reservation that ends exactly now counts as free, here and in the table search.
            if (!(point.m_fReservedUntil > mTimeNow))
            {
                out = forced->GetOrigin();
                mCoverPoint = i;
                // The entry records no owner, so the reservation shuts out this brain's own table
                // search as well until it runs out.
                point.m_fReservedUntil = mTimeNow + 4.0f;
                mSpeedScale = 1.0f;
                mCoverGoto = 0;
                return true;
            }
            break;
        }
    }
    // 3. The held point stays good while no hero comes within its change distance.
    SVec3 hero = {0.0f, 0.0f, 0.0f};
    const bool haveHero = FindNearestHeroPosition(hero);
    bool heldExposed = false;
    bool skipTable = false;
    if (held >= 0 && held < count)
    {
        if (CWaypointEntity* w = GetCoverWaypoint(held))
        {
            // With no hero about, the held point is neither confirmed nor replaced from the table;
            // only the object search is left.
            if (!haveHero) skipTable = true;
            else if (Distance3(hero, w->GetOrigin()) >= w->GetChangeDistance())
            {
                // A brain still more than 60 from the point in mCoverPoint is sent on there, and
                // the reservation of held is not renewed. Nearer than that, it keeps held for 3
                // more seconds.
                CWaypointEntity* mine = GetCoverWaypoint(mCoverPoint);
                if (mine && Distance3(mActor->GetOrigin(), mine->GetOrigin()) > 60.0f) out = mine->GetOrigin();
                else
                {
                    AICoverPoints.m_aPoints[held].m_fReservedUntil = mTimeNow + 3.0f;
                    out = w->GetOrigin();
                }
                return true;
            }
            else
            {
                // A hero has come within the change distance. heldExposed lifts the skip of this
                // entry in the table search, though a running reservation can still exclude it.
                w->MarkUsed();
                heldExposed = true;
            }
        }
    }
    // 4. The table search, not while the brain holds an object cover.
    if (!skipTable && held != count)
    {
        float best = 9999.0f, limit = 800.0f;
        int32_t bestIndex = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            SAICoverPoints::SPoint& point = AICoverPoints.m_aPoints[i];
            if (point.m_fReservedUntil > mTimeNow || (i == held && !heldExposed)) continue;
            CWaypointEntity* w = GetCoverWaypoint(i);
            if (!w || int32_t(w->GetCoverGroup()) != mActor->GetCoverGroup()) continue;
            const float dT = target ? Distance3(target->GetOrigin(), w->GetOrigin()) : 0.0f;
            const float dH = haveHero ? Distance3(hero, w->GetOrigin()) : 0.0f;
            // With bit 2 set only the heroes count: the usable point closest to one, but more than
            // 1 away, wins. Without a hero dH is 0 and no point qualifies.
            if (mAggressionFlags & (1u << 2))
            {
                if (1.0f < dH && dH < best && w->IsUsableFrom(target))
                {
                    best = dH;
                    bestIndex = i;
                }
                continue;
            }
            float score, reach;
            // A distance of 0 stands for a missing foe. score is the nearer foe and reach the
            // farther one; a single foe serves as both. A brain with neither target nor held point
            // uses its own distance to the point, limited by mAlertRange, even when a hero is
            // known.
            if (dT != 0.0f && dH != 0.0f)
            {
                score = std::fmin(dT, dH);
                reach = std::fmax(dT, dH);
            }
            else if (dT != 0.0f) score = reach = dT;
            else if (dH != 0.0f && held != -1) score = reach = dH;
            else
            {
                score = reach = Distance3(mActor->GetOrigin(), w->GetOrigin());
                if (!(score < mAlertRange)) continue;
            }
            // A held point tightens the limit by 120. With limit 800, a point at 300 from the
            // target and 500 from the hero has reach 500, which is under 680, and can win with
            // score 300. After that limit is 300, and the next point needs a reach under 180.
            const float lowered = held != -1 ? limit - 120.0f : limit;
            // A brain that already holds a point moves only to one whose nearer foe is beyond the
            // change distance and which the brain can reach over a shorter way than the hero.
            if ((score > w->GetChangeDistance() || held == -1) && reach < lowered && score < best &&
                w->IsUsableFrom(target) &&
                (held == -1 || dH == 0.0f || Distance3(mActor->GetOrigin(), w->GetOrigin()) < dH))
            {
                best = score;
                limit = score;
                bestIndex = i;
                mCoverState = 0;
            }
        }
        if (bestIndex >= 0)
        {
            out = GetCoverWaypoint(bestIndex)->GetOrigin();
            mCoverPoint = bestIndex;
            AICoverPoints.m_aPoints[bestIndex].m_fReservedUntil = mTimeNow + 4.0f;
            mSpeedScale = 1.0f;
            return true;
        }
    }
    // 5. A low object between the brain and its target.
    if (target && (!GetEntity(mCoverState) || Distance3(target->GetOrigin(), mActor->GetOrigin()) <= 170.0f))
        return FindObjectCover(out, target);
    return false;
}

// Takes the first object in the sorted order that offers a spot. Objects up to 60 high are tried
// straight behind, seen from the target; taller ones, and those whose rear spot is unusable, are
// tried at their four sides. It needs a valid mActor and target, which FindCover has tested. The
// loop ends through taken rather than a return so that the order is released.
bool CActorAIDecision::FindObjectCover(SVec3& out, CActor* target)
{
    CStaticQuery* query = CreateQueryOfType(&CActionEntity::s_factory, mActor->GetHandle());
    if (!query) return false;
    // Leaves out the object in use, so a new search leads to a different one.
    if (GetEntity(mCoverState)) query->CombineEntity(kQueryRemove, mCoverState);
    for (int32_t bit : {1, 29, 30, 31})
        query->CombineTypeBits(kQueryRemove, bit);
    query->CombineTypeBits(kQueryKeep, 25);
    query->FilterSphere(mActor->GetOrigin(), 290.0f, 0, false);
    CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(mActor->GetOrigin(), 7));
    ReleaseQuery(query);
    if (!order) return false;
    IPathGrid& grid = GetPathGrid();
    const SVec3 self = mActor->GetOrigin(), aim = target->GetOrigin();
    bool taken = false;
    for (int32_t i = 0; i < order->GetCount() && !taken; ++i)
    {
        CEntity* object = order->GetEntity(i);
        if (!object) continue;
        const SBox& box = *object->GetBounds();
        const float h = box.m_vMax.z - box.m_vMin.z;
        // Flag 25 also marks action entities without a body (waypoints, markers), which
        // carry it by default: an entity with no height hides nothing.
        if (!(h > 0.0f)) continue;
        // Half the object's x extent plus one grid cell puts the spot outside its body. The same
        // value serves along y.
        const float w = 0.5f * (box.m_vMax.x - box.m_vMin.x) + grid.GetCellSize();
        const SVec3 o = object->GetOrigin();
        const float toObject = Distance3(aim, o);
        const bool nearer = Distance3(self, o) < toObject;
        SVec3 away = {o.x - aim.x, o.y - aim.y, o.z - aim.z};
        const float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        // An object exactly at the target's origin has length 0; away then stays zero instead of
        // being divided by it.
        if (length > 0.0f) away = {away.x / length, away.y / length, away.z / length};
        SVec3 behind = {o.x + w * away.x, o.y + w * away.y, o.z + w * away.z}, p;
        grid.ClampToWalkable(p, behind);
        SVec3 candidate;
        bool found = false;
        if (std::fabs(p.z - o.z) <= 40.0f && grid.IsWalkable(p) && h <= 60.0f)
        {
            // The object must be nearer to the brain than to the target, and the spot farther from
            // the target than the object is. If not, the next object follows without a try at the
            // sides.
            if (!(nearer && Distance3(aim, p) > toObject)) continue;
            candidate = p;
            found = true;
        }
        else
        {
            // Starts at mCoverSide and wraps round: from 2 the order is 2, 3, 0, 1. The loop does
            // not stop at a hit, so the last side that passes is the one used.
            for (int32_t k = mCoverSide; k < mCoverSide + 4; ++k)
            {
                const float* side = kSideOffsets[k & 3];
                SVec3 q;
                grid.ClampToWalkable(q, SVec3{o.x + side[0] * w, o.y + side[1] * w, o.z});
                // The side point's own height must lie within 40 of the object's.
                if (std::fabs(q.z - o.z) > 40.0f || !grid.IsWalkable(q) || !nearer) continue;
                const float fromTarget = Distance3(aim, q);
                if (!(fromTarget > toObject) || !(fromTarget > 0.0f)) continue;
                if (h > 60.0f)
                {
                    SVec3 centre;
                    target->GetCenter(centre);
                    SVec3 muzzle = mMuzzleOffset;
                    // Turns the muzzle offset to face the target from q, which gives the place the
                    // shot would leave from. At a yaw of 90 degrees an offset of (20, 0, 40) ends
                    // up at q plus (0, 20, 40).
                    const float yaw = std::atan2(aim.y - q.y, aim.x - q.x);
                    const float c = std::cos(yaw), s = std::sin(yaw);
                    const SVec3 at = {q.x + muzzle.x * c - muzzle.y * s, q.y + muzzle.x * s + muzzle.y * c,
                                      q.z + muzzle.z};
                    SVec3 hit;
                    uint8_t blocked = 1;
                    // Behind a tall object the brain needs an open line to shoot along. A refused
                    // test rejects the side just as a blocked one does.
                    if (!TraceLine(centre, at, {15.0f, 15.0f, 15.0f}, hit, 1, blocked, false, 0) || blocked) continue;
                }
                candidate = q;
                found = true;
            }
            if (!found)
            {
                // After a miss on all sides the next search starts one side further, so that
                // another side gets the first claim on the shared line tests.
                mCoverSide = (mCoverSide + 1) % 4;
                continue;
            }
        }
        // 5. Nobody else may stand near the candidate.
        bool crowded = false;
        if (CStaticQuery* near = CreateQueryOfType(&CActor::s_factory, mActor->GetHandle()))
        {
            near->CombineTypeBits(kQueryRemove, 1);
            near->CombineTypeBits(kQueryRemove, 28);
            crowded = near->FilterSphere(candidate, 120.0f, 0, false) > 0 && !near->IsEmpty();
            ReleaseQuery(near);
        }
        if (crowded) continue;
        // The count lies just outside the table, so GetCoverWaypoint gives null for it; the handle
        // in mCoverState identifies the cover instead.
        mCoverPoint = AICoverPoints.m_iCount;
        mCoverState = object->GetHandle();
        out = candidate;
        // Bit 4 marks an object under 36 high, for which ArriveAtCover queues the gun thought.
        mFlagsH = uint8_t(h < 36.0f ? mFlagsH | (1u << 4) : mFlagsH & ~(1u << 4));
        mSpeedScale = 1.0f;
        taken = true;
    }
    ReleaseOrder(order);
    return taken;
}

void CActorAIDecision::QueueGunThought()
{
    const uint32_t payload[9] = {};
    AddThought(0.3f, 4, mActor->GetHandle(), payload, 0, 0.0f);
}

// Ends the way to cover: the brain turns, the cover has its effect, and the state becomes 5 with a
// target or 1 without.
void CActorAIDecision::ArriveAtCover()
{
    if (!mActor) return;
    CWaypointEntity* w = GetCoverWaypoint(mCoverPoint);
    CActor* target = GetActor(mTarget);
    if (!w)
    {
        if (mFlagsH & (1u << 4)) QueueGunThought();
        if (target) FaceEntity(target->GetHandle());
    }
    else
    {
        if (target) FaceEntity(target->GetHandle());
        else FaceDirection(mActor->GetOrigin(), w->GetAngles());
        // The waypoint's own action comes first; the power shot is armed only when Act returns
        // false.
        if (!w->Act(mActor, false, nullptr) && mAttackHandler) mAttackHandler->ArmPowerShot(w->GetGrenadeChance());
        if (w->GetWaypointFlags() & CWaypointEntity::kCoverCrouch) QueueGunThought();
    }
    if (GetEntity(mTarget))
    {
        SetState(5);
        // The random part keeps brains that arrive together from acting in step.
        mWaitUntil = mTimeNow + 0.2f * RandomFloat(true);
        if (mAttackHandler) mAttackHandler->Reset();
    }
    else SetState(1);
    // Bit 2 lasts for one trip, so the search for the point closest to a hero ends on arrival.
    if (mAggressionFlags & (1u << 2)) mAggressionFlags = uint8_t(mAggressionFlags & ~((1u << 1) | (1u << 2)));
}

// The result tells whether blocked was answered, not whether the line is free. On false, blocked
// and hit keep the caller's values. An answer from the cache repeats the brain's last result and
// writes neither hit nor struck.
bool CActorAIDecision::TraceLine(const SVec3& from, const SVec3& to, const SVec3& box, SVec3& hit, int32_t priority,
                                 uint8_t& blocked, bool sight, uint32_t ignore, uint32_t* struck)
{
    if (!mActor) return false;
    SAITraceBudget& budget = AITraceBudget;
    const uint32_t self = mActor->GetHandle();
    // The time is copied and never computed, so an exact comparison works. The waiting brain and
    // its priority are left out of the reset and carry their claim into the next time value.
    if (budget.m_fTime != mTimeNow)
    {
        budget.m_fTime = mTimeNow;
        budget.m_iTraces = 0;
        budget.m_uLastTraced = 0;
        budget.m_bCached = false;
    }
    mTracePriority += priority;
    if (budget.m_iTraces >= 1 && mTracePriority > budget.m_iWaitingPriority)
    {
        budget.m_uWaiting = self;
        budget.m_iWaitingPriority = mTracePriority;
    }
    // Say A takes the first trace, B the second, and C asks with priority 1. C is refused but
    // becomes the waiting brain. At the next time value D gets the first trace; E, also asking
    // with 1, does not exceed C and is turned away, and C, now at 2, gets the second.
    const bool othersFirst =
        budget.m_iTraces != 0 && budget.m_uWaiting != self && !(mTracePriority > budget.m_iWaitingPriority);
    if (!othersFirst && budget.m_iTraces < 2)
    {
        ++budget.m_iTraces;
        // A served brain starts again from 0; otherwise its old total would keep outranking those
        // that wait.
        mTracePriority = 0;
        if (budget.m_uWaiting == self)
        {
            budget.m_uWaiting = 0;
            budget.m_iWaitingPriority = 0;
        }
        budget.m_uLastTraced = self;
        CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, self);
        bool isBlocked = false;
        if (struck) *struck = 0;
        if (query)
        {
            if (sight)
            {
                // For sight only these two classes and the world count, so actors in between hide
                // nothing. The narrowing step has to come before the two that add to the set.
                query->CombineClassName(kQueryKeep, "tileent");
                query->CombineClassName(kQueryAdd, "doorent");
                query->CombineWorldEntity(kQueryAdd);
            }
            else
            {
                if (GetEntity(ignore))
                {
                    query->CombineEntity(kQueryRemove, ignore);
                    // A team number is also the index of a type bit, so this takes out the brain's
                    // own side.
                    query->CombineTypeBits(kQueryRemove, mActor->GetTeam());
                }
                else
                    for (int32_t bit : {29, 30, 31})
                        query->CombineTypeBits(kQueryRemove, bit);
                query->CombineTypeBits(kQueryRemove, 1);
            }
            query->CombineTypeBits(kQueryKeep, 14);
            query->TraceSegment(from, to, box);
            if (SCollisionHit* first = query->GetFirstHit())
            {
                hit = CollisionHitGetPosition(first);
                isBlocked = true;
                if (struck)
                    if (CEntity* entity = CollisionHitGetEntity(first)) *struck = entity->GetHandle();
            }
            ReleaseQuery(query);
        }
        blocked = isBlocked ? 1 : 0;
        budget.m_bCached = isBlocked;
        // Bit 3 holds the answer in the brain itself, from where the cache branch below reads it
        // back.
        mFlagsH = uint8_t(isBlocked ? mFlagsH | (1u << 3) : mFlagsH & ~(1u << 3));
        return true;
    }
    // The cache answers only the brain traced last.
    if (budget.m_uLastTraced != self) return false;
    blocked = (mFlagsH & (1u << 3)) ? 1 : 0;
    return true;
}

// clear is written only on true, so a caller can tell a refused test from a blocked line.
bool CActorAIDecision::TraceLine(const SVec3& from, const SVec3& to, int32_t priority, bool& clear)
{
    SVec3 hit;
    uint8_t blocked = 1;
    if (!TraceLine(from, to, {2.0f, 2.0f, 2.0f}, hit, priority, blocked, true, 0)) return false;
    clear = blocked == 0;
    return true;
}

// False can mean blocked, refused or gone. The priority of 30 lets a refused brain rise faster
// than the cover test, which asks with 1.
bool CActorAIDecision::CanSeeEntity(uint32_t entity)
{
    CEntity* other = GetEntity(entity);
    if (!other || !mActor) return false;
    SVec3 from, to, hit;
    other->GetCenter(from);
    mActor->GetCenter(to);
    from.z += 12.0f;
    to.z += 12.0f;
    uint8_t blocked = 1;
    return TraceLine(from, to, {2.0f, 2.0f, 2.0f}, hit, 30, blocked, true, 0) && !blocked;
}

// Walks the grid along nine headings in strides of 40 and runs to the farthest point reached. On
// false neither out nor the brain has changed, as when the brain stands at the threat's x and y
// and no direction exists.
bool CActorAIDecision::FleeFrom(const SVec3& threat, SVec3& out, int32_t steps, bool startTimer)
{
    if (!mActor) return false;
    const SVec3 self = mActor->GetOrigin();
    const float dx = self.x - threat.x, dy = self.y - threat.y;
    if (dx == 0.0f && dy == 0.0f) return false;
    const float yaw = std::atan2(dy, dx);
    // Radians added to the heading straight away from the threat; 1 is about 57 degrees. The
    // repeated zeros move the turned headings to higher values of i, where the early stop below
    // asks for more strides.
    static const float kOffsets[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 2.0f, -2.0f};
    IPathGrid& grid = GetPathGrid();
    SVec3 best = self;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < 9; ++i)
    {
        const float c = std::cos(yaw + kOffsets[i]), s = std::sin(yaw + kOffsets[i]);
        SVec3 p = self;
        int32_t k = 0;
        while (k < steps)
        {
            const SVec3 next = {p.x + 40.0f * c, p.y + 40.0f * s, p.z};
            if (!grid.IsWalkable(next)) break;
            p = next;
            ++k;
        }
        const float sq = (p.x - self.x) * (p.x - self.x) + (p.y - self.y) * (p.y - self.y);
        if (sq > bestSq)
        {
            bestSq = sq;
            best = p;
        }
        // With steps = 10 this stops once k reaches 5 + i / 2: 5 strides suffice straight away, 7
        // for the first turned heading and 9 for the last. If none gets that far, the farthest
        // point still stands.
        if (steps / 2 - i / 2 + k >= steps) break;
    }
    const float bx = best.x - self.x, by = best.y - self.y, bz = best.z - self.z;
    // The limit applies to a squared length, so it is about 10.9 units, and a single stride of 40
    // passes it.
    if (bx * bx + by * by + bz * bz <= 119.0f) return false;
    SetState(1);
    MoveToPoint(best);
    out = best;
    // FindAttackTarget refuses until this time is over, which keeps the brain from turning back to
    // fight.
    if (startTimer) mFleeUntil = mTimeNow + mRunTime;
    if (GetEntity(mTarget))
    {
        // The target is set aside in mCommandTarget before it is cleared.
        mCommandTarget = mTarget;
        mTarget = 0;
    }
    return true;
}

int32_t CAi::GetCoverPointCount() const
{
    return AICoverPoints.m_iCount;
}
