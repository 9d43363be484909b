// The teleport attack base: the actors' teleport marks, the teleport to the mark, next to
// a target or to a free spot around the actor, the tests a spot must pass, and the target
// collection of the strikes and dashes.
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "fx/FxManager.h"
#include "game/players/Multiplayer.h"

using combat::LengthSquared;

namespace
{
// Moves an attacking actor to a spot that passes a chain of tests, and gathers the targets a
// teleport sequence may strike. DoTeleport chooses candidate points from the actor's mark, its
// target or a radius. TryTeleportTo finds the ground below a point, tests it and then moves the
// actor, while TryTeleportOnto does the same for a raised point without a ground search. The
// choice of point is steered by the flags stored in the mark, whereas target filtering reads the
// event's own flags, so the mark has to be filled in before a move or a collection. CollectTargets
// searches around the mark's start and skips actors already hit in the current sequence.
constexpr float kPiF = 3.1415927f;

// One record per world slot. The owner handle tells whether the record still belongs to the actor
// now in that slot.
struct STeleportState
{
    uint32_t uOwner = 0;
    STeleportMark mark;
    int32_t iDashIndex = 0;
    bool bHidden = false;
};
STeleportState g_aTeleport[CWorld::kSlots];
// A single value shared by all actors, not part of a mark. DoTeleport reads it when the mark
// carries kTeleportToVictim.
uint32_t g_uLeapTarget = 0;

// Finds the record by the index bits of the handle, then compares the full handle. When a new
// actor has taken over the slot the handles differ, and the record is reset before use, so no
// mark, dash index or hidden state leaks from the previous occupant.
STeleportState& StateOf(const CActor* actor)
{
    static STeleportState s_none;
    if (!actor)
    {
        // A null actor gets a shared scratch record that is zeroed on every such call, so callers
        // can read or write through the reference, but nothing written there is kept.
        s_none = STeleportState();
        return s_none;
    }
    STeleportState& state = g_aTeleport[actor->GetHandle() & CWorld::kIndexMask];
    if (state.uOwner != actor->GetHandle())
    {
        state = STeleportState();
        state.uOwner = actor->GetHandle();
    }
    return state;
}

SVec3 Sub(const SVec3& a, const SVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A missing entity is not live and an actor answers for itself. Another physical entity needs
// health above zero, and an entity that is not physical counts as live because it has no health to
// lose.
bool IsLiveEntity(uint32_t handle)
{
    CEntity* entity = GetEntity(handle);
    if (!entity) return false;
    if (CActor* actor = AsActor(entity)) return actor->IsAlive();
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    return !physical || physical->GetHealth() > 0.0f;
}

float HalfHeight(const CEntity* entity)
{
    SVec3 half;
    entity->GetHalfExtents(half);
    return half.z;
}

// The first hit of a segment trace excluding the actor; true when it is the zone's world.
bool FirstHitIsWorld(uint32_t excluded, const SVec3& from, const SVec3& to, SVec3* at, CEntity** entity)
{
    SCollisionHit* hit = nullptr;
    // With no hit the function returns false and leaves both outputs untouched. With a hit the
    // outputs are filled even if the result is then false, so callers must go by the return value.
    if (!TraceOneShot(excluded, from, to, {0.0f, 0.0f, 0.0f}, hit) || !hit) return false;
    if (at) *at = CollisionHitGetPosition(hit);
    if (entity) *entity = CollisionHitGetEntity(hit);
    return CollisionHitIsEntity(hit);
}
} // namespace

STeleportMark& GetTeleportMark(const CActor* actor)
{
    return StateOf(actor).mark;
}

int32_t& GetTeleportDashIndex(const CActor* actor)
{
    return StateOf(actor).iDashIndex;
}

// The mark's hiding, kept so that an interruption can give it back.
void SetTeleportHidden(CActor* actor, bool hidden)
{
    if (!actor) return;
    actor->SetModelHidden(hidden);
    actor->SetNoInput(hidden);
    StateOf(actor).bHidden = hidden;
}

void ReleaseTeleportHiding(CActor* actor)
{
    // Acts only on hiding recorded by SetTeleportHidden, so a model hidden or input blocked by
    // other means is left alone, and a second call does nothing.
    if (!actor || !StateOf(actor).bHidden) return;
    SetTeleportHidden(actor, false);
}

void SetTeleportLeapTarget(uint32_t handle)
{
    g_uLeapTarget = handle;
}
uint32_t GetTeleportLeapTarget()
{
    return g_uLeapTarget;
}

// Stores the attacker's current sequence on the victim. AcceptTarget reads the same number to
// leave this victim out of later target collections in that sequence.
void RecordTeleportHit(CActor* victim, const CActor* attacker, const SAttackInfo& attack)
{
    if (!victim || !attacker || !(attack.uDamageType & kDmgTeleport)) return;
    victim->Extras().m_uLastTeleportSequence = GetTeleportMark(attacker).uSequence;
}

// Must be asked before RecordTeleportHit stores the same hit. Once stored, the two sequence
// numbers are equal and even a first hit would count as repeated.
bool IsRepeatedTeleportHit(const CActor* victim, const CActor* attacker, const SAttackInfo& attack)
{
    if (!victim || !attacker || !(attack.uDamageType & kDmgTeleport)) return false;
    const STeleportMark& mark = GetTeleportMark(attacker);
    if (mark.uFlags & CCEAtkTeleport::kIsVorkan) return false;
    return victim->Extras().m_uLastTeleportSequence == mark.uSequence;
}

bool CCEAtkTeleport::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    static const struct
    {
        const char* name;
        uint32_t bit;
    } kFlags[] = {{"NoStomp", kNoStomp},
                  {"StartPos4NoTarget", kStartPosNoTarget},
                  {"RandomFacing", kRandomFacing},
                  {"NoTeleportWOTarget", kNoTeleportWithoutTarget},
                  {"NoFailIfNoTarget", kNoFailIfNoTarget},
                  {"TeleportWithVictim", kTeleportWithVictim},
                  {"TeleportToVictim", kTeleportToVictim},
                  {"CheckSolo", kCheckSolo},
                  {"AINoAttack", kAiNoAttack},
                  {"NoTargetBosses", kNoTargetBosses},
                  {"TargetMustBeGrabable", kTargetMustBeGrabable},
                  {"TargetActorsOnly", kTargetActorsOnly}};
    // A flag key sets its bit only with a true value. With any other value the bit stays as it was
    // and the key falls through to the base parser at the end.
    for (const auto& flag : kFlags)
        if (EqualsNoCase(key, flag.name) && IsTrueText(value))
        {
            m_uTeleportFlags |= flag.bit;
            return true;
        }
    if (EqualsNoCase(key, "ForceDistance"))
    {
        // The bit matters as well as the number: TeleportNearTarget tests the bit to use this one
        // distance in place of its table of five.
        m_uTeleportFlags |= kForceDistance;
        m_fForceDistance = GetValues().GetByName(value, nullptr);
        return true;
    }
    if (EqualsNoCase(key, "IsVorkan"))
    {
        m_uTeleportFlags |= kIsVorkan;
        return true;
    }
    if (EqualsNoCase(key, "ClearData"))
    {
        m_bClearData = true;
        return true;
    }
    return CCEAtk::ParseKey(key, value);
}

// The base part is copied first. The teleport fields follow only if the source passes the IsA
// test, which is what makes the cast below valid.
void CCEAtkTeleport::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkTeleport* o = static_cast<const CCEAtkTeleport*>(source);
    m_uTeleportFlags = o->m_uTeleportFlags;
    m_fForceDistance = o->m_fForceDistance;
    m_bClearData = o->m_bClearData;
}

// Asks for neither a spot near the target, the mark nor a random point, so unless the mark's flags
// redirect it the actor goes out to the full radius along its yaw plus the event's angle.
bool CCEAtkTeleport::Fire(SAttackRequest& request)
{
    return DoTeleport(request, false, false, false);
}

// Cases are tried in a fixed order: back to the mark, beside the leap target, near the current
// target, then a free spot. The first three return at once with their own result, and only the
// free spot falls back to shorter distances. In the first two cases nearTarget merely decides
// whether the actor turns to face its target.
bool CCEAtkTeleport::DoTeleport(SAttackRequest& request, bool nearTarget, bool toMark, bool random)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d) return false;
    STeleportMark& mark = GetTeleportMark(actor);
    const float yaw = WrapAngle(actor->GetAngles().z + d->fAngle);
    float radius = float(EvalTalentValueInt(d->uMaxRange, GetCharacterRecordOf(request.pSponsor), 0.0f));
    // A range stored in the mark replaces the event's own talent-based range. Values up to 0.1
    // count as not set.
    if (mark.fRange > 0.1f) radius = mark.fRange;
    uint32_t facing = actor->GetTarget();
    // A dead actor is dropped as a target, so the actor neither lands beside it nor turns to it.
    if (CActor* target = AsActor(GetEntity(facing)))
        if (target->GetHealth() <= 0.0f) facing = 0;
    if (toMark)
    {
        // A copy is passed because TryTeleportTo overwrites its point with the ground position,
        // and the mark's start must stay as it was for later returns.
        SVec3 point = mark.vStart;
        return TryTeleportTo(point, request, facing, nearTarget);
    }
    if (mark.uFlags & kTeleportToVictim)
    {
        CActor* leap = AsActor(GetEntity(g_uLeapTarget));
        if (!leap || !leap->IsAlive()) return false;
        // Picks one spot 60 units from the leap target at a random angle. There is no second try
        // if that spot fails.
        const float a = RandomFloatRange(-kPiF, kPiF, true);
        SVec3 point = Add3(leap->GetOrigin(), {std::cos(a) * 60.0f, std::sin(a) * 60.0f, 0.0f});
        return TryTeleportTo(point, request, leap->GetHandle(), nearTarget);
    }
    if (nearTarget && facing && IsLiveEntity(facing)) return TeleportNearTarget(request, facing);
    if (mark.uFlags & kNoTeleportWithoutTarget)
    {
        // The result is false even though the actor may have moved: with kRandomFacing it is put
        // on the mark's start at a random yaw, without any of the spot tests.
        if (mark.uFlags & kRandomFacing)
            actor->TeleportTo(mark.vStart, {0.0f, 0.0f, RandomFloatRange(-kPiF, kPiF, true)});
        return false;
    }
    const SVec3 origin = (mark.uFlags & kStartPosNoTarget) ? mark.vStart : actor->GetOrigin();
    SVec3 point;
    if (mark.uFlags & kAiNoAttack)
        point = mark.vAiDestination;
    else if (random)
    {
        // The offset is drawn from a square and pulled back onto the circle when it lies outside.
        // With radius 100, an offset of (90, 90) has length about 127.3 and becomes about (70.7,
        // 70.7).
        float dx = RandomFloatRange(-radius, radius, true);
        float dy = RandomFloatRange(-radius, radius, true);
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > radius && length > 0.0f)
        {
            dx *= radius / length;
            dy *= radius / length;
        }
        point = Add3(origin, {dx, dy, 0.0f});
    }
    else
        point = Add3(origin, {std::cos(yaw) * radius, std::sin(yaw) * radius, 0.0f});
    if (TryTeleportTo(point, request, facing, false)) return true;
    // The retries go along the yaw even when the first point was random or the AI destination.
    // With radius 200 they lie 100 units out and, with more than one active player, also 50 units
    // out.
    point = Add3(origin, {std::cos(yaw) * radius * 0.5f, std::sin(yaw) * radius * 0.5f, 0.0f});
    if (TryTeleportTo(point, request, facing, false)) return true;
    if (GetMultiplayer().GetActivePlayerCount() > 1)
    {
        point = Add3(origin, {std::cos(yaw) * radius * 0.25f, std::sin(yaw) * radius * 0.25f, 0.0f});
        if (TryTeleportTo(point, request, facing, false)) return true;
    }
    SVec3 spot;
    // True here means the place must not be used, so the teleport fails. Otherwise the spot near
    // the origin is tried last, with no target to face.
    if (FindFallbackSpot(actor, origin, spot)) return false;
    return TryTeleportTo(spot, request, 0, false);
}

// Tries up to five rounds around the target, each either a jump onto its top or four points at one
// distance. A landing has to take the actor more than 24 units from where it began; a nearer one
// is undone and the search goes on.
bool CCEAtkTeleport::TeleportNearTarget(SAttackRequest& request, uint32_t handle)
{
    CActor* actor = request.pActor;
    CEntity* target = GetEntity(handle);
    if (!actor || !GetData() || !target) return false;
    STeleportMark& mark = GetTeleportMark(actor);
    const SVec3 p0 = actor->GetOrigin();
    CActor* targetActor = AsActor(target);
    const SCharacterRecord* targetRecord = targetActor ? targetActor->GetStatRecord() : nullptr;
    const bool stomp =
        !(mark.uFlags & kNoStomp) && targetActor && !(targetRecord && targetRecord->CannotBeStoodOn());
    // A forced distance leaves a single round, so the second round, which always tries the stomp,
    // is never reached and only the small random chance remains.
    const int32_t tries = (mark.uFlags & kForceDistance) ? 1 : 5;
    static const float kDistances[5] = {36.0f, 48.0f, 0.0f, 60.0f, 72.0f};
    const SVec3 t = target->GetOrigin();
    const float ty = target->GetAngles().z;
    for (int32_t i = 0; i < tries; ++i)
    {
        if (stomp && (i == 1 || RandomFloat(true) < 0.05f))
        {
            // The point lies 6 units above the target's full height. For an origin at z 10 and a
            // half height of 36 that is 10 + 72 + 6 = 88.
            const SVec3 top = {t.x, t.y, t.z + HalfHeight(target) * 2.0f + 6.0f};
            if (LengthSquared(Sub(top, actor->GetOrigin())) > 36.0f * 36.0f &&
                TryTeleportOnto(top, request, handle, true))
            {
                // The current node is saved before the change to "teleportstomp", because
                // afterwards the chain would no longer give the node to resume. The teleport
                // counts as done even if the actor has no such node.
                mark.pResumeNode = actor->GetChainedNode(0);
                if (CCombatNode* node = actor->FindNode("teleportstomp")) actor->ChangeNode(node, true, -1);
                return true;
            }
            // A failed stomp uses up the round. For a target that can be stomped, the 48-unit
            // distance of the second round is therefore not tried.
            continue;
        }
        const float distance = (mark.uFlags & kForceDistance) ? mark.fForceDistance : kDistances[i];
        // Behind the target first, then in front, then the two sides. For a target at (100, 0)
        // with yaw 0 and distance 36 the points are (64, 0), (136, 0), (100, 36) and (100, -36).
        const float base[4] = {ty + kPiF, ty, ty + kPiF * 0.5f, ty - kPiF * 0.5f};
        for (int32_t k = 0; k < 4; ++k)
        {
            const float a = (mark.uFlags & kRandomFacing) ? ty + RandomFloat(true) * 2.0f * kPiF : base[k];
            SVec3 point = {t.x + std::cos(a) * distance, t.y + std::sin(a) * distance, t.z};
            // Points within 36 units of the actor are skipped, since going there would hardly be a
            // teleport.
            if (LengthSquared(Sub(point, actor->GetOrigin())) <= 36.0f * 36.0f) continue;
            if (!TryTeleportTo(point, request, handle, true)) continue;
            if (LengthSquared(Sub(actor->GetOrigin(), p0)) > 24.0f * 24.0f) return true;
            actor->SetOrigin(p0);
        }
    }
    return false;
}

// The actor is put on the ground point early and moved back by restore if a later test fails.
// Touches, effect and invulnerability come only after the last test, so a refused spot triggers
// none of them. The caller's point stays changed to the ground position even on failure.
bool CCEAtkTeleport::TryTeleportTo(SVec3& point, SAttackRequest& request, uint32_t facing, bool face)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d) return false;
    const STeleportMark& mark = GetTeleportMark(actor);
    CActor* passenger = nullptr;
    // The held body: the hold link's victim, or what the actor carries otherwise.
    if (mark.uFlags & kTeleportWithVictim)
    {
        passenger = AsActor(GetEntity(actor->GetVictim()));
        if (!passenger) passenger = AsActor(GetEntity(actor->GetHeldEntity()));
    }
    const SVec3 p0 = actor->GetOrigin();
    const SVec3 passengerP0 = passenger ? passenger->GetOrigin() : SVec3{0.0f, 0.0f, 0.0f};
    SVec3 c0;
    // The centre is read before the actor is moved, so that the path sweep and the touches start
    // from where it really stood.
    actor->GetCenter(c0);
    const uint32_t self = actor->GetHandle();
    SVec3 ground;
    // The second trace starts only 90 units up instead of 180, which gives a point under a low
    // obstruction another chance to find its floor. If both fail the actor has not been moved yet,
    // so no restore is needed.
    if (!FirstHitIsWorld(self, Add3(point, {0.0f, 0.0f, 180.0f}), Add3(point, {0.0f, 0.0f, -300.0f}), &ground,
                         nullptr) &&
        !FirstHitIsWorld(self, Add3(point, {0.0f, 0.0f, 90.0f}), Add3(point, {0.0f, 0.0f, -300.0f}), &ground,
                         nullptr))
        return false;
    point = ground;
    const auto restore = [&]()
    {
        actor->SetOrigin(p0);
        if (passenger) passenger->SetOrigin(passengerP0);
        return false;
    };
    actor->SetOrigin(point);
    SVec3 g = point;
    SVec3 cell;
    // If the point has no grid cell, the level-ground test is skipped and the actor keeps the
    // exact ground point.
    if (SnapPointToPathGrid(point, cell))
    {
        // The spot needs level ground under the actor's box at the cell; the actor stands
        // on the cell at the ground height found below the point.
        SVec3 half;
        actor->GetHalfExtents(half);
        CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, self);
        bool usable = false;
        if (query)
        {
            query->TraceSegment(Add3(cell, {0.0f, 0.0f, 60.0f}), Add3(cell, {0.0f, 0.0f, -60.0f}), half);
            SCollisionHit* hit = query->GetWorldHit();
            // A normal with z above 0.9 allows a slope of up to about 25 degrees. No query, no hit
            // or a steeper slope leaves the spot unusable.
            if (hit && CollisionHitGetNormal(hit).z > 0.9f)
            {
                usable = true;
                // Takes x and y from the cell but the height from the earlier trace: ground (103,
                // 57, 12) with a cell at (96, 60, 0) gives (96, 60, 12).
                g = {cell.x, cell.y, point.z};
            }
            ReleaseQuery(query);
        }
        if (!usable) return restore();
    }
    if (!IsSpotOnScreen(point) || IsSpotCramped(g, self) || !IsPathSweepClear(request, c0, g)) return restore();
    TouchAlongPath(request, c0, g);
    SVec3 angles = actor->GetAngles();
    if (face && facing && IsLiveEntity(facing))
        angles.z = DirectionToEuler(Sub(GetEntity(facing)->GetOrigin(), g)).z;
    // The actor is placed 18 units above the ground, the same lift that IsPathSweepClear adds to
    // the end of its sweep. The two values belong together.
    const SVec3 at = Add3(g, {0.0f, 0.0f, 18.0f});
    actor->TeleportTo(at, angles);
    if (d->uHitEffect)
    {
        const SVec3 direction = AnglesToDirection(angles);
        const int32_t level = EvalTalentValueLevels(d->fxLevel, GetCharacterRecordOf(request.pSponsor), nullptr,
                                                    GetChargeLevel(request.pSponsor), false);
        actor->PlayEffect(d->uHitEffect, 0, nullptr, &at, &direction, uint32_t(level), nullptr, nullptr, -1,
                          nullptr, 1.0f, 1.0f);
    }
    actor->SetInvulnerable(0.5f);
    actor->SetSupport(0);
    if (passenger)
    {
        // The held body lands at the same position, turned half a circle so that it faces the
        // actor's opposite way.
        passenger->TeleportTo(at, {angles.x, angles.y, WrapAngle(angles.z + kPiF)});
        passenger->SetSupport(0);
    }
    return true;
}

// Used for the top of a target, so there is no ground search, grid snap or lift, and a held body
// is not moved. The actor is not touched until the tests have passed, which is why a failure needs
// no restore.
bool CCEAtkTeleport::TryTeleportOnto(const SVec3& point, SAttackRequest& request, uint32_t facing, bool face)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d) return false;
    SVec3 c0;
    actor->GetCenter(c0);
    if (!IsSpotOnScreen(point) || IsSpotCramped(point, actor->GetHandle()) || !IsPathSweepClear(request, c0, point))
        return false;
    TouchAlongPath(request, c0, point);
    SVec3 angles = actor->GetAngles();
    if (face && facing && IsLiveEntity(facing))
        angles.z = DirectionToEuler(Sub(GetEntity(facing)->GetOrigin(), point)).z;
    actor->TeleportTo(point, angles);
    if (d->uHitEffect)
    {
        const SVec3 direction = AnglesToDirection(angles);
        actor->PlayEffect(d->uHitEffect, 0, nullptr, &point, &direction, 0, nullptr, nullptr, -1, nullptr, 1.0f,
                          1.0f);
    }
    actor->SetInvulnerable(0.5f);
    return true;
}

bool CCEAtkTeleport::IsSpotOnScreen(const SVec3& point)
{
    // With fewer than two active players there is no shared view to stay inside, so any point
    // passes.
    if (GetMultiplayer().GetActivePlayerCount() < 2) return true;
    return GetMultiplayer().IsPointInSharedView(point);
}

// Both ends are raised by 18 units, matching the height at which TryTeleportTo sets the actor
// down.
bool CCEAtkTeleport::IsSegmentBlocked(const SVec3& from, const SVec3& to, uint32_t actor)
{
    return FirstHitIsWorld(actor, Add3(from, {0.0f, 0.0f, 18.0f}), Add3(to, {0.0f, 0.0f, 18.0f}), nullptr, nullptr);
}

// Probes the spot with one upright line and two level ones, 40 units long, crossing at the point.
// With the lift from IsSegmentBlocked they run from 30 to 114 units above the point and at 66
// units.
bool CCEAtkTeleport::IsSpotCramped(const SVec3& point, uint32_t actor)
{
    static const SVec3 kEnds[3][2] = {{{0.0f, 0.0f, 12.0f}, {0.0f, 0.0f, 96.0f}},
                                      {{0.0f, -20.0f, 48.0f}, {0.0f, 20.0f, 48.0f}},
                                      {{-20.0f, 0.0f, 48.0f}, {20.0f, 0.0f, 48.0f}}};
    for (const auto& ends : kEnds)
    {
        const SVec3 a = Add3(point, ends[0]), b = Add3(point, ends[1]);
        // Each line is traced both ways, so a surface that registers from one side only still
        // counts.
        if (IsSegmentBlocked(a, b, actor) || IsSegmentBlocked(b, a, actor)) return true;
    }
    return false;
}

// Sweeps the actor's box from its old centre to where its centre will be. With a half height of 36
// the end lies 54 units above the landing point. A world hit blocks the path, and so does a hit
// entity flagged kFlagStopTeleport; other entities may be passed through.
bool CCEAtkTeleport::IsPathSweepClear(SAttackRequest& request, const SVec3& from, const SVec3& to)
{
    CActor* actor = request.pActor;
    if (!actor) return false;
    SVec3 half;
    actor->GetHalfExtents(half);
    const SVec3 end = Add3(to, {0.0f, 0.0f, half.z + 18.0f});
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, actor->GetHandle());
    if (!query) return true;
    query->TraceSegment(from, end, half);
    bool clear = !query->HasWorldHit();
    if (clear && GetWorld())
        for (int32_t slot = 0; slot < CWorld::kSlots && clear; ++slot)
        {
            CEntity* entity = GetWorld()->GetEntityByIndex(slot);
            if (entity && query->GetHitOf(entity) && entity->TestFlag(kFlagStopTeleport)) clear = false;
        }
    ReleaseQuery(query);
    return clear;
}

// A teleport skips the space between, so entities with flag 19 that the actor's box would have
// crossed get their OnTouch here. Sorting by trace fraction makes the touches happen in the order
// of the path. Call it only once the spot is accepted, as touches cannot be taken back.
void CCEAtkTeleport::TouchAlongPath(SAttackRequest& request, const SVec3& from, const SVec3& to)
{
    CActor* actor = request.pActor;
    if (!actor) return;
    SVec3 half;
    actor->GetHalfExtents(half);
    CStaticQuery* query = CreateQueryOfType(&CActionEntity::s_factory, actor->GetHandle());
    if (!query) return;
    query->TraceSegment(from, Add3(to, {0.0f, 0.0f, 12.0f}), half);
    if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CEntity* entity = order->GetEntity(i);
            if (entity && query->GetHitOf(entity) && entity->TestFlag(19)) entity->OnTouch(actor);
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

// A true result tells DoTeleport to give up, and spot is then left unset. A hit on anything but a
// harm area also returns true; a harm area that passes the damage test, or no accepted hit at all,
// yields a spot.
bool CCEAtkTeleport::FindFallbackSpot(CActor* actor, const SVec3& position, SVec3& spot)
{
    CEntity* below = nullptr;
    const uint32_t self = actor ? actor->GetHandle() : 0;
    if (FirstHitIsWorld(self, Add3(position, {0.0f, 0.0f, 180.0f}), Add3(position, {0.0f, 0.0f, -300.0f}), nullptr,
                        &below))
    {
        if (!below || !IsEntityOfClass(below, CAffectableHarmEntity::s_factory)) return true;
        // A harm area that would deal a deadly blow is no ground to land on.
        SAttackInfo harm;
        ClearAttackInfo(harm);
        static_cast<CAffectableHarmEntity*>(below)->GetAttack(harm);
        if (harm.fDamage < CAffectableHarmEntity::kUnannouncedDamage) return true;
    }
    // Without a grid cell the position itself is handed back, and TryTeleportTo still has to
    // accept it.
    if (!SnapPointToPathGrid(position, spot)) spot = position;
    return false;
}

// Clears the whole array first, so unused entries read as 0. Other physical entities are searched
// only when no actor was accepted, so the two kinds never mix in one list.
int32_t CCEAtkTeleport::CollectTargets(SAttackRequest& request, uint32_t* handles, int32_t size)
{
    if (!handles || size <= 0) return 0;
    for (int32_t i = 0; i < size; ++i)
        handles[i] = 0;
    int32_t count = QueryTargets(request, handles, 0, size, true);
    if (count <= 0) count = QueryTargets(request, handles, count, size, false);
    // Turns the sorted list round: A, B, C becomes C, B, A. The size limit was applied before
    // this, so the reversal changes the order but not which targets were kept.
    for (int32_t i = 0, j = count - 1; i < j; ++i, --j)
    {
        const uint32_t t = handles[i];
        handles[i] = handles[j];
        handles[j] = t;
    }
    return count;
}

// Appends from index first and returns the index after the last entry, or first unchanged if
// nothing could be searched. It stops when the array is full.
int32_t CCEAtkTeleport::QueryTargets(SAttackRequest& request, uint32_t* handles, int32_t first, int32_t size,
                                     bool actorsOnly)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d || !handles || size <= 0) return first;
    CStaticQuery* query = CreateQueryOfType(
        actorsOnly ? static_cast<IEntityFactory*>(&CActor::s_factory) : &CPhysicalEntity::s_factory, actor->GetHandle());
    if (!query) return first;
    CCombatSystem::AddAttackTargetFilters(*query, actor);
    const STeleportMark& mark = GetTeleportMark(actor);
    float radius = float(EvalTalentValueInt(d->uMaxRange, GetCharacterRecordOf(request.pSponsor), 0.0f));
    if (mark.fRange > 0.1f) radius = mark.fRange;
    // The sphere is centred on the mark's start, while the sorting below uses the actor's present
    // centre. As the actor moves about during a sequence, its reach stays fixed and only the order
    // changes.
    query->FilterSphere(mark.vStart, radius, 0, false);
    SVec3 centre;
    actor->GetCenter(centre);
    int32_t next = first;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(centre, 7)))
    {
        for (int32_t i = 0; i < order->GetCount() && next < size; ++i)
            if (CEntity* entity = order->GetEntity(i))
                if (AcceptTarget(request, entity, mark)) handles[next++] = entity->GetHandle();
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return next;
}

bool CCEAtkTeleport::AcceptTarget(SAttackRequest& request, CEntity* entity, const STeleportMark& mark)
{
    CActor* actor = request.pActor;
    if (!actor || !entity) return false;
    if (CActor* other = AsActor(entity))
    {
        if (!CActor::IsValidAttacker(other) || GetActorCombatQueries().IsLyingDown(other)) return false;
        // Sequence 0 is the value of an untouched mark, so it is not taken as proof of an earlier
        // hit.
        if (other->Extras().m_uLastTeleportSequence == mark.uSequence && mark.uSequence != 0) return false;
        if ((m_uTeleportFlags & kTargetMustBeGrabable) && !other->CanBeGrabbedBy(actor->GetHandle(), true))
            return false;
        if ((m_uTeleportFlags & kNoTargetBosses) && other->IsBossUndying()) return false;
    }
    else
    {
        CPhysicalEntity* physical = AsPhysicalEntity(entity);
        if ((m_uTeleportFlags & kTargetActorsOnly) || !physical || physical->IgnoresDamage() ||
            physical->IsDead())
            return false;
        if ((m_uTeleportFlags & kTargetMustBeGrabable) && entity->TestFlag(kFlagNoPickup)) return false;
    }
    // It must stand on something.
    SVec3 centre;
    entity->GetCenter(centre);
    SCollisionHit* hit = nullptr;
    // Traces from the centre down by the full height plus 1. With a half height of 36 that is 73
    // units, about 37 below its base, so a target slightly off the ground still passes and one
    // high in the air does not.
    const float drop = HalfHeight(entity) * 2.0f;
    return TraceOneShot(entity->GetHandle(), centre, Add3(centre, {0.0f, 0.0f, -drop - 1.0f}), {0.0f, 0.0f, 0.0f},
                        hit) &&
           hit != nullptr;
}
