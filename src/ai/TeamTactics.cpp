// Team tactics: melee turn-taking of an enemy pack, path de-confliction and the on-screen
// rotation of the AI heroes, the heroes' follow formation and follow point, the team
// threat values, the orbit spread around a shared target, the "PANIC" team call and the
// attacker count.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/AITeam.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "ui/hud/Hud.h"
#include "simulator/Simulator.h"

namespace
{
float DistanceSq3(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Either sign of life is enough: an actor whose IsAlive is false still counts while its health is
// above 0.
bool IsAliveActor(const CActor* actor)
{
    return actor && (actor->IsAlive() || actor->GetHealth() > 0.0f);
}

float DangerStatistic(const CActor* actor)
{
    const SCharacterRecord* record =
        actor ? GetCharacters().GetRecordByName(actor->GetCharacter().c_str(), -1) : nullptr;
    // An actor without a character record rates 0, which puts it below the danger limits used by
    // the threat sums.
    return record ? record->m_fDangerRating : 0.0f;
}

// The yaw of a direction in degrees, in [0, 360).
float YawDegrees(const SVec3& direction)
{
    float yaw = DirectionToAngles(direction).z * 57.29578f;
    yaw = std::fmod(yaw, 360.0f);
    // fmod keeps the sign, so -90 has to be lifted to 270 to reach the promised range.
    return yaw < 0.0f ? yaw + 360.0f : yaw;
}

// Collects actors once each into a stack list of at most 48.
struct SThreatList
{
    CActor* m_apActors[48] = {};
    int32_t m_iCount = 0;
    void Add(CActor* actor)
    {
        // Null is accepted and ignored, so lookups can be passed straight in. Once 48 actors are
        // held, further ones are dropped.
        if (!actor || m_iCount >= 48) return;
        // Several members often share a target or an attacker. Without this scan that enemy would
        // be added to the sum once per member.
        for (int32_t i = 0; i < m_iCount; ++i)
            if (m_apActors[i] == actor) return;
        m_apActors[m_iCount++] = actor;
    }
    float Sum() const
    {
        float sum = 0.0f;
        for (int32_t i = 0; i < m_iCount; ++i)
        {
            const CActor* actor = m_apActors[i];
            const CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
            if (!brain) continue;
            const float fraction = actor->GetMaxHealth() > 0.0f ? actor->GetHealth() / actor->GetMaxHealth() : 1.0f;
            // A weakened enemy below half health weighs twice its health fraction, so 0.25 gives
            // 0.5 and the weight meets 1 smoothly at one half. A danger statistic above 10 keeps
            // the full weight down to the last point of health.
            const float w = fraction < 0.5f && DangerStatistic(actor) <= 10.0f ? 2.0f * fraction : 1.0f;
            sum += w * brain->mDangerRating;
        }
        return sum;
    }
};

CActor* LiveAliveActor(uint32_t handle)
{
    CActor* actor = GetActor(handle);
    return IsAliveActor(actor) ? actor : nullptr;
}
} // namespace

// The sum of the two axis differences is compared, not the true distance. Offsets of 12 and 7 give
// 19 and conflict, while 10 and 10 give 20 and do not.
bool PathPointsConflict(const SVec3& a, const SVec3& b)
{
    // Both differences count by size: a signed sum would pair points far apart.
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < 20.0f;
}

// Gives 1 or -1 from the yaw difference and the step, or keep when both yaws are equal. With a
// step of 120, yaws 200 and 50 give 1 because 150 reaches the step; 200 and 150 give -1.
int32_t OrbitDirection(float reference, float other, float step, int32_t keep)
{
    const float d = reference - other;
    if (d > 0.0f) return d >= step ? 1 : -1;
    const float e = -d;
    if (e > 0.0f) return e < step ? 1 : -1;
    return keep;
}

// Lets one melee member at a time attack the player's hero while the others wait. A member whose
// turn has run out is set waiting, and a later call with nobody active releases the one that has
// waited longest.
void CAi::EnemyTactics(CAITeam& team)
{
    const float now = aihandler::Now();
    // The time stamp allows one pass per moment. A second call at the same time would see the
    // flags just changed and pass the turn on too early.
    if (now == team.mTacticsTime) return;
    team.mTacticsTime = now;
    CActor* shared = nullptr;
    int32_t engaged = 0, active = 0;
    bool waiting[CAITeam::kMembers] = {};
    CActorAIDecision* yield = nullptr;
    // Members of team 29, ranged attackers and brains without a handler take no part in the turns.
    // They are neither counted nor told to wait.
    auto eligible = [](CActorAIDecision* b) {
        return b && b->mActor && EffectiveTeam(b->mActor) != 29 && b->GetAttackHandler() &&
               b->GetAttackHandler()->IsRanged() == 0;
    };
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        if (!eligible(b)) continue;
        CActor* target = GetActor(b->mTarget);
        if (!target) continue;
        // The first eligible member aiming at a hero steered by a player fixes the shared target.
        // Members with a different target are left alone.
        if (!shared && target->GetPlayerIndex() >= 0 && !target->IsAiControlled()) shared = target;
        if (target != shared) continue;
        ++engaged;
        IAIAttackHandler* handler = b->GetAttackHandler();
        if (handler->IsWaiting())
        {
            waiting[i] = true;
            continue;
        }
        ++active;
        // The first active member keeps the attack and later ones are sent to wait. The first one
        // becomes the candidate to yield once its mWaitEndTime has passed.
        if (active > 1)
            handler->SetWaiting(true);
        else if (b->mWaitEndTime < now)
            yield = b;
    }
    // Nobody is attacking, so the earliest mWaitStartTime wins. waiting uses the same index as
    // mMembers, which is why the brain can be looked up again here.
    if (active == 0)
    {
        CActorAIDecision* oldest = nullptr;
        for (int32_t i = 0; i < team.mMemberCount; ++i)
        {
            CActorAIDecision* b = waiting[i] ? FindBrain(team.mMembers[i]) : nullptr;
            if (eligible(b) && (!oldest || b->mWaitStartTime < oldest->mWaitStartTime)) oldest = b;
        }
        if (oldest) oldest->GetAttackHandler()->SetWaiting(false);
    }
    // A lone attacker never yields, since nobody could take its place. With two engaged, the
    // yielding one waits now and the next pass releases the older waiter.
    if (engaged > 1 && yield) yield->GetAttackHandler()->SetWaiting(true);
}

// Compares the path points ahead of up to three AI-controlled members and makes all but one of
// those in conflict wait briefly, so they do not push into the same spot.
void CAi::PathDeconflict(CAITeam& team)
{
    CActorAIDecision* recorded[3] = {};
    SVec3 points[3] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < team.mMemberCount && count < 3; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        if (!b || !b->mActor || !b->mActor->IsAiControlled()) continue;
        if ((b->mFlagsD & 1u) || !(b->mFlagsD & 2u)) continue;
        SVec3 ahead;
        // A member with no path point ahead loses bit 1 of mFlagsD and is passed over here until
        // that bit is set again.
        if (!GetActorBrainQueries().GetPathPointAhead(b->mActor, 3, ahead))
        {
            b->mFlagsD &= uint8_t(~(1u << 1));
            continue;
        }
        recorded[count] = b;
        points[count++] = ahead;
        b->mJumpDir = 8;
    }
    if (count < 2) return;
    bool conflict[3] = {};
    int32_t conflicts = 0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (PathPointsConflict(points[i], points[j]))
            {
                // Each member is counted once, however many pairs it belongs to. The first
                // conflicting pair already gives 2, so the test below returns only when there is
                // no conflict.
                conflicts += !conflict[i] + !conflict[j];
                conflict[i] = conflict[j] = true;
            }
    if (conflicts < 2) return;
    // Among the conflicting members, the one nearest to the first recorded point goes on. The
    // others wait 0.4 seconds.
    int32_t keep = -1;
    for (int32_t i = 0; i < count; ++i)
        if (conflict[i] && (keep < 0 || DistanceSq3(recorded[i]->mActor->GetOrigin(), points[0]) <
                                            DistanceSq3(recorded[keep]->mActor->GetOrigin(), points[0])))
            keep = i;
    for (int32_t i = 0; i < count; ++i)
        if (conflict[i] && i != keep) recorded[i]->WaitFor(0.4f);
}

// Keeps a budget of off-screen members, marked by bit 7 of mFlagsI, and changes it by one member
// at a time. m and k count the AI-controlled members on and off the screen.
void CAi::OnScreenRotation(CAITeam& team)
{
    if (!m_bHeroOnScreenRule) return;
    const float now = aihandler::Now();
    CActorAIDecision* members[CAITeam::kMembers] = {};
    int32_t n = 0, m = 0, k = 0;
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        if (!b || !b->mActor || !b->mActor->IsAiControlled()) continue;
        members[n++] = b;
        if (b->mOnScreen)
            ++m;
        else
            ++k;
    }
    // The budget can never exceed the number of members that are off the screen now.
    m_iOnScreenBudget = std::min(m_iOnScreenBudget, std::min(n, k));
    // After a change the marks rest until m_fRotationTime, 4 seconds later, provided at least one
    // member is on the screen. With none on the screen the pass runs at once.
    if (k >= m_iOnScreenBudget && !(m_fRotationTime >= now && m > 0))
    {
        int32_t c = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            CActorAIDecision* b = members[i];
            // c counts the members already settled. With n = 3 and a budget of 1, off-screen
            // members are marked once c has reached 2; a marked member met earlier loses its mark
            // and shrinks the budget, if the rotation time has passed.
            if (b->mOnScreen)
            {
                b->mFlagsI &= uint8_t(~(1u << 7));
                ++c;
            }
            else if (c >= n - m_iOnScreenBudget)
            {
                b->mFlagsI |= uint8_t(1u << 7);
                ++c;
            }
            else if ((b->mFlagsI & 0x80u) && m_fRotationTime < now)
            {
                b->mFlagsI &= uint8_t(~(1u << 7));
                --m_iOnScreenBudget;
                m_fRotationTime = now + 4.0f;
                ++c;
            }
        }
    }
    // m_iOffScreenCount still holds the value of the previous pass, because both counters are
    // stored at the end. The budget grows when that count exceeds it by more than one.
    if (m_iOffScreenCount - m_iOnScreenBudget > 1)
    {
        ++m_iOnScreenBudget;
        m_fRotationTime = now + 4.0f;
        for (int32_t i = 0; i < n; ++i)
            if (!members[i]->mOnScreen && !(members[i]->mFlagsI & 0x80u))
            {
                members[i]->mFlagsI |= uint8_t(1u << 7);
                break;
            }
    }
    m_iOnScreenCount = m;
    m_iOffScreenCount = k;
}

// Places the heroes' follow points ahead of the player along the camera's ground direction, and a
// rear point 150 units behind. It works by elapsed time, so its result depends on when it last
// ran.
void CAi::FollowFormation(CAITeam& team, CActor* player)
{
    const float now = aihandler::Now();
    if (!player) return;
    // A negative time marks a fresh start, as ResetFormationSwing leaves it. Taking the present
    // time makes the first step zero long.
    if (team.mFormationTime < 0.0f) team.mFormationTime = now;
    // 2. The alarm follows whether the players' heroes have attackers.
    int32_t attackers = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* hero = GetPlayerHero(slot);
        const CActorAIDecision* b = hero ? FindBrain(hero->GetBrain()) : nullptr;
        if (!b) continue;
        // Counts the attackers of all four heroes, not just of the given player. Empty entries,
        // the hero itself and handles that no longer exist are left out.
        for (const auto& attacker : b->mAttackers)
            if (attacker.m_uEntity && attacker.m_uEntity != hero->GetHandle() && GetEntityChecked(attacker.m_uEntity))
                ++attackers;
    }
    if (team.bAlarm == 0 && attackers > 0)
        team.bAlarm = 1;
    else if (team.bAlarm == 1 && attackers == 0)
        team.bAlarm = 0;
    // 3. The camera's ground directions.
    SVec3 forward, right, up;
    GetCamera().GetPosition(forward, right, up);
    SVec3 d = {forward.x, forward.y, 0.0f};
    // A camera looking straight down has almost no ground direction. The tiny vector is then left
    // as it is, and the ahead and rear offsets practically vanish.
    if (std::fabs(d.x) + std::fabs(d.y) > 1e-5f)
    {
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        d = {d.x / length, d.y / length, 0.0f};
    }
    const SVec3 s = {right.x, right.y, 0.0f};
    const SVec3& p = player->GetOrigin();
    team.mRearPoint = {p.x - 150.0f * d.x, p.y - 150.0f * d.y, p.z};
    // The factor 0.2 makes the progress run from 0 to 1 in 5 seconds.
    const float dt = (now - team.mFormationTime) * 0.2f;
    // Once the point is fully ahead, the swing moves toward 0 at the same rate, so a swing of 1
    // takes about 5 seconds to fade.
    if (team.mSwingProgress >= 1.0f)
        team.mSwing += team.mSwing >= 0.0f ? -dt : dt;
    else
        // The swing ends 300 ahead: a long gap since the last formation step (a zone load,
        // a pause) would otherwise throw the point far past the zone.
        team.mSwingProgress = std::fmin(team.mSwingProgress + dt, 1.0f);
    // Half the progress with no swing puts the point 150 ahead. Right after a reset, progress 1
    // and swing 1 put it 300 ahead and 187.5 against the camera's right.
    const float ahead = 300.0f * team.mSwingProgress, side = 187.5f * team.mSwing;
    const SVec3 f = {p.x + ahead * d.x - side * s.x, p.y + ahead * d.y - side * s.y, p.z};
    for (SVec3& point : team.mFollowPoint)
        point = f;
    // 7. Every point stands on the navigation grid where a cell is found.
    SVec3 snapped;
    for (SVec3& point : team.mFollowPoint)
        if (GetPathGrid().SnapToGrid(point, snapped, 0, false)) point = snapped;
    if (GetPathGrid().SnapToGrid(team.mRearPoint, snapped, 0, false)) team.mRearPoint = snapped;
    // Stored last, because the step length above is measured from the previous value.
    team.mFormationTime = now;
}

// Puts a formation that has already started at full distance on a random side, while one that has
// not started keeps its zero progress. The negative time keeps the pause until the next step out
// of the swing.
void CAi::ResetFormationSwing(CAITeam& team)
{
    if (team.mSwingProgress > 0.0f)
    {
        team.mSwingProgress = 1.0f;
        team.mSwing = RandomFloat(true) > 0.5f ? -1.0f : 1.0f;
    }
    team.mFormationTime = -1.0f;
}

// Below a threat of 14 the point is always given. From 14 up it needs the alarm and both time
// windows over; during an attack order the threat reads 100, so the call returns false.
bool CAi::FollowPoint(CAITeam& team, SVec3& out)
{
    const float now = aihandler::Now();
    const float v = TeamThreatLevel(team);
    if (!(v > 6.0f && team.bAlarm && now >= team.mOrderUntil && now >= team.mRegroupUntil) && v >= 14.0f)
        return false;
    out = team.mFollowPoint[0];
    return true;
}

// Sums the living targets and attackers of all members, each enemy once. The fixed 100 during an
// order outranks the limits that callers compare with.
float CAi::TeamThreatLevel(CAITeam& team)
{
    if (aihandler::Now() < team.mOrderUntil) return 100.0f;
    SThreatList list;
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        if (!b) continue;
        list.Add(LiveAliveActor(b->mTarget));
        for (int32_t a = 5; a >= 0; --a)
            list.Add(LiveAliveActor(b->mAttackers[a].m_uEntity));
    }
    return list.Sum();
}

// Stricter than TeamThreatLevel: it leaves out enemies that are neither on the screen nor
// dangerous enough, and it ignores the order window.
float CAi::TeamThreatSearch(CAITeam& team)
{
    SThreatList list;
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        CActor* self = b ? b->mActor : nullptr;
        if (!self) continue;
        const bool player = self->GetPlayerIndex() >= 0 && !self->IsAiControlled();
        // A hero steered by a player is judged by the actor's own target, the AI members by their
        // brain's target.
        CActor* target = LiveAliveActor(player ? self->GetTarget() : b->mTarget);
        const CActorAIDecision* tb = target ? FindBrain(target->GetBrain()) : nullptr;
        if (target && target->GetTeam() != self->GetTeam() && target->GetTeam() != 28 && tb && tb->IsOnScreen(false))
            list.Add(target);
        for (int32_t a = 5; a >= 0; --a)
        {
            CActor* attacker = LiveAliveActor(b->mAttackers[a].m_uEntity);
            if (!attacker || EffectiveTeam(attacker) == EffectiveTeam(self) || !attacker->TestFlag(15)) continue;
            const CActorAIDecision* ab = FindBrain(attacker->GetBrain());
            // An attacker off the screen still counts when its danger statistic is above 11, and
            // that way it needs no brain here.
            if (DangerStatistic(attacker) > 11.0f || (ab && ab->IsOnScreen(false))) list.Add(attacker);
        }
    }
    return list.Sum();
}

// Gives melee members that share a target different directions to circle it. Ranged members and
// those with another target keep their orbit settings, and with fewer than two attackers nothing
// changes.
void CAi::OrbitSpread(CAITeam& team, uint32_t targetHandle)
{
    CActor* target = GetActor(targetHandle);
    if (!target || !GetEntityChecked(targetHandle)) return;
    CActorAIDecision* attackers[CAITeam::kMembers] = {};
    float yaws[CAITeam::kMembers] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        if (!b || !b->mActor || b->IsLongRanged() || b->mActor->GetTarget() != targetHandle) continue;
        const SVec3& from = b->mActor->GetOrigin();
        const SVec3& to = target->GetOrigin();
        const SVec3 dir = {to.x - from.x, to.y - from.y, to.z - from.z};
        // A member standing on the target has no usable yaw and is left out, so n may be smaller
        // than the number of members aiming at it.
        if (dir.x * dir.x + dir.y * dir.y + dir.z * dir.z <= 1e-10f) continue;
        yaws[n] = YawDegrees(dir);
        attackers[n++] = b;
    }
    if (n <= 1) return;
    // Brought into [0, 360) like the yaws from YawDegrees, so the differences below compare values
    // on the same scale.
    float own = std::fmod(target->GetAngles().z * 57.29578f, 360.0f);
    if (own < 0.0f) own += 360.0f;
    int32_t r = 0;
    // The yaws run from attacker to target, so the one closest to the target's own facing belongs
    // to the attacker most nearly behind it. That member becomes the reference and does not orbit.
    for (int32_t i = 1; i < n; ++i)
        if (std::fabs(yaws[i] - own) < std::fabs(yaws[r] - own)) r = i;
    attackers[r]->mOrbitDir = 0;
    attackers[r]->bOrbitSet = 1;
    for (int32_t k = 0; k < n - 1; ++k)
    {
        // Starts after the reference and wraps round, so the n - 1 steps reach every other
        // attacker once. With n = 4 the steps are 0, 90 and 180 degrees.
        CActorAIDecision* other = attackers[(r + 1 + k) % n];
        const float step = n == 2 ? 180.0f : float(k) * 360.0f / float(n);
        other->bOrbitSet = 1;
        other->mOrbitDir = OrbitDirection(yaws[r], yaws[(r + 1 + k) % n], step, other->mOrbitDir);
    }
}

int32_t CAi::CountAttackers(const CActorAIDecision& brain)
{
    int32_t count = 0;
    // Handles of entities that are gone may remain in the list, so each one is looked up before it
    // counts.
    for (const auto& attacker : brain.mAttackers)
        if (attacker.m_uEntity && GetEntityChecked(attacker.m_uEntity)) ++count;
    return count;
}

namespace
{
// The member who answers a team call: the first one, then each later one at even odds.
CActor* ChooseResponder(CActor* current, CActor* member)
{
    // With three candidates and even draws, the first two each end up chosen a quarter of the time
    // and the last one half of the time.
    return !current || RandomFloat(true) < 0.5f ? member : current;
}
} // namespace

// Decides what a team call would do without changing the team, so GetTeamCallMode can ask freely
// and TeamCall can act on the same answer. Both outputs are cleared first and stay empty when no
// call is possible.
int32_t CAi::AimTeamCall(CAITeam& team, CActor* caller, uint32_t& outTarget, CEntity*& outObject)
{
    outTarget = 0;
    outObject = nullptr;
    // A quiet zone takes no team call.
    if (!caller || GetMap().IsQuietZone()) return kTeamCallNone;
    // The target: the caller's brain's, else its own, else its last attacker.
    CActorAIDecision* own = FindBrain(caller->GetBrain());
    uint32_t t = own && GetEntityChecked(own->mTarget) ? own->mTarget : caller->GetTarget();
    CEntity* g = GetEntityChecked(t);
    // outObject is only for targets that are not actors. Actors are handed out through the handle
    // alone.
    if (g && AsActor(g)) g = nullptr;
    CActor* ta = LiveAliveActor(t);
    const CActorAIDecision* tb = ta ? FindBrain(ta->GetBrain()) : nullptr;
    // The first choice stands if it is a living actor and either it is on the screen or the caller
    // is not of team 29. Otherwise the caller's own target is used, then its brain's last
    // attacker.
    if (!(ta && ((tb && tb->IsOnScreen(false)) || EffectiveTeam(caller) != 29)))
    {
        t = caller->GetTarget();
        if (!GetActor(t) && own) t = own->GetLastAttacker();
    }
    outTarget = t;
    outObject = g;
    const CActor* target = GetActor(t);
    const CActorAIDecision* targetBrain = target ? FindBrain(target->GetBrain()) : nullptr;
    // A player's hero with nothing worth fighting in sight calls the team back to it.
    if (!g && caller->GetPlayerIndex() >= 0 &&
        (!GetEntityChecked(t) || TeamThreatLevel(team) <= 0.1f ||
         (target && !(targetBrain && targetBrain->IsOnScreen(false)))))
        return kTeamCallRegroup;
    return kTeamCallAttack;
}

int32_t CAi::GetTeamCallMode(CActor* actor)
{
    CAITeam* team = actor ? GetBrainTeam(actor->GetBrain()) : nullptr;
    if (!team) return kTeamCallNone;
    uint32_t t = 0;
    CEntity* g = nullptr;
    return AimTeamCall(*team, actor, t, g);
}

// Carries out the call chosen by AimTeamCall. With checkOnly no member gets an order, but the
// order kind, the alert flags and, for an attack, the order window are set all the same.
int32_t CAi::TeamCall(CAITeam& team, CActor* caller, bool quiet, bool checkOnly)
{
    const float now = aihandler::Now();
    // 1 and 3: the target and whether the call regroups or attacks.
    uint32_t t = 0;
    CEntity* g = nullptr;
    const int32_t mode = AimTeamCall(team, caller, t, g);
    // Leaves before any state is touched. A null caller also ends here, so the code below can use
    // caller without a test.
    if (mode == kTeamCallNone) return mode;
    // 2.
    team.mOrderKind = quiet ? 1 : 0;
    RaiseAlertFlags(1u << 2);
    // 4. A running course checks its time stamp.
    if (GetSimulator().IsCourseActive()) GetSimulator().CheckTimeStamp();
    CActor* target = GetActor(t);
    // 5. Regroup at the caller.
    if (mode == kTeamCallRegroup)
    {
        if (checkOnly) return mode;
        // FollowPoint reads this window: for 5 seconds a high threat no longer yields a follow
        // point through the alarm.
        team.mRegroupUntil = now + 5.0f;
        if (!quiet)
        {
            caller->SayCategory(18);
            GetHud().SetHeroCommand(1, caller->GetHandle());
        }
        CActor* responder = nullptr;
        for (int32_t i = 0; i < team.mMemberCount; ++i)
        {
            CActorAIDecision* b = FindBrain(team.mMembers[i]);
            if (!b) continue;
            b->SetHold(false, 0.0f);
            CActor* m = b->mActor;
            // The caller, the fallen and members without a player index get no regroup order,
            // though their hold has already been released above.
            if (!m || m == caller || !IsAliveActor(m) || m->GetPlayerIndex() < 0) continue;
            b->mTarget = 0;
            MoveBrainToActor(team.mMembers[i], caller->GetHandle());
            // A quiet call never picks a responder, which is what keeps the answer below silent.
            if (!quiet) responder = ChooseResponder(responder, m);
        }
        if (responder) responder->SayCategoryPriority1(19);
        return mode;
    }
    // 6. Attack.
    team.mOrderUntil = now + 5.0f;
    if (!checkOnly)
    {
        if (!quiet) GetHud().SetHeroCommand(2, caller->GetHandle());
        team.AddHelpRequest(119, caller->GetHandle(), 1000, t, 5.0f, now);
    }
    // 7.
    if (!GetEntityChecked(t) && g) t = g->GetHandle();
    if (checkOnly) return mode;
    // 8. Every member other than the caller takes the target.
    target = GetActor(t);
    CActor* responder = nullptr;
    bool powerStarted = false;
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* b = FindBrain(team.mMembers[i]);
        if (!b) break;
        b->SetHold(false, 0.0f);
        CActor* m = b->mActor;
        if (!m || m == caller || !IsAliveActor(m) || m->GetPlayerIndex() < 0) continue;
        // With nothing to aim at, each member picks its own least engaged enemy. A target on the
        // caller's own team is not attacked.
        if (!GetEntityChecked(t))
            b->PickLeastEngagedEnemy(false);
        else if (!target || target->GetTeam() != caller->GetTeam())
        {
            // Only AI-controlled members are turned and stopped. A hero steered by a player keeps
            // its facing and path, but still gets the target set further down.
            if (m->IsAiControlled())
            {
                b->FaceEntity(t);
                m->SetTarget(t);
                b->mTarget = t;
                GetActorBrainQueries().StopPath(m);
            }
            // With more than a quarter of its energy the member uses a power on the target;
            // its presses reach the actor on its next think as a press thought.
            if (IAIAttackHandler* handler = b->GetAttackHandler();
                handler && m->GetEnergy() > 0.25f * m->GetMaxEnergy())
            {
                SActorControl presses;
                uint32_t handle = m->GetHandle();
                if (handler->TryPower(&handle, &presses))
                {
                    powerStarted = true;
                    // TryPower writes into a local control record that no actor reads, so the
                    // press has to be queued. The break sends one button at most, tested in the
                    // order 4, 5, 6, 8.
                    for (uint32_t face : {4u, 5u, 6u, 8u})
                        if (presses.m_uPressed & (1u << face))
                        {
                            b->QueuePressThought(face, 7, 0.0f, false, false);
                            break;
                        }
                }
            }
            if (const CEntity* dashTo = GetEntityChecked(t)) m->SetDashRequest(dashTo->GetOrigin());
            SetBrainBehaviourKind(team.mMembers[i], 2);
            // A caller of team 29 sets the target on every member reached here. For other callers
            // it is forced only on members with the follower bit of mFlagsC, to pull them out of
            // following.
            if (EffectiveTeam(caller) == 29)
                SetBrainTarget(team.mMembers[i], t, true);
            else if (b->mFlagsC & 1u)
                ForceBrainTarget(team.mMembers[i], t, true);
            m->SetTarget(t);
            if (!quiet) responder = ChooseResponder(responder, m);
        }
        // Applies whichever branch was taken above, but not to the members skipped at the top of
        // the loop.
        DelayBrainAttack(team.mMembers[i], 5.0f);
    }
    // 9. A started power use runs the caller's no-power line; otherwise the caller names the
    // target (or that there is none) and the responder answers.
    if (quiet) return mode;
    // The caller speaks one line at most, and a started power takes precedence over naming the
    // target. Without a responder and without a power nobody speaks.
    if (powerStarted)
        caller->SayNoPower();
    else if (responder)
    {
        caller->SayCategory(GetEntityChecked(t) ? 16 : 17);
        responder->SayCategoryPriority1(19);
    }
    return mode;
}
