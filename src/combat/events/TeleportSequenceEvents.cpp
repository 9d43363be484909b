// The events of a teleporting move: the mark that starts a sequence, the strike that
// lands by a target, the return to the mark, the punch after a teleport, and the dash
// preparation and dashes through collected targets.
#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "collision/PathGrid.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"

using combat::LengthSquared;

namespace
{
constexpr float kPiF = 3.1415927f;

// Clears as well as sets, so a later key with a false value can undo an earlier true one.
void SetFlag(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

// Sequence 0 means no sequence and matches nobody. Starting a new sequence takes a fresh id, so
// stamps left on targets by an earlier one stop matching without being reset.
bool IsStruckInSequence(const CActor* target, const STeleportMark& mark)
{
    return target && mark.uSequence != 0 && target->Extras().m_uLastTeleportSequence == mark.uSequence;
}
} // namespace

void SetTeleportHidden(CActor* actor, bool hidden);

// Packs either a literal or a talent value reference into one field, with the top bit as the
// marker. "4" is stored as 4; a '%' name whose id is 0x12 is stored as 0x80000012, and an unknown
// name as 0.
void ParseTalentValueParam32(uint32_t& field, const char* text)
{
    if (text && text[0] == '%')
    {
        const uint16_t id = GetTalentValues().FindValueId(text + 1);
        field = id ? 0x80000000u | id : 0u;
        return;
    }
    field = uint32_t(ClampToInt<int32_t>(ParseDecimalNumber(text ? text : "")));
}

// Undoes the packing of ParseTalentValueParam32. A literal needs no record, while a reference
// without one gives 0. The fraction is cut off, so 3.9 gives 3, and a non-finite value becomes 0
// because converting it to an integer is undefined.
int32_t EvalTalentValueInt32(uint32_t field, const SCharacterRecord* record, float charge)
{
    if (!(field & 0x80000000u)) return int32_t(field);
    if (!record) return 0;
    const uint16_t id = uint16_t(field & 0xFFFF);
    const float value = GetTalentValues().GetValue(record, &id, nullptr, charge);
    return std::isfinite(value) ? int32_t(value) : 0;
}

bool CCEAtkTeleportMarkStart::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "set_visible"))
    {
        m_iSetVisible = IsTrueText(value ? value : "") ? 1 : 0;
        return true;
    }
    return CCEAtkTeleport::ParseKey(key, value);
}

void CCEAtkTeleportMarkStart::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkTeleport::CopyFrom(source);
    // The kind test guards the cast: a source of another kind still hands over its base fields,
    // but has no field of this class to read.
    if (source && source->IsA(kKind)) m_iSetVisible = static_cast<const CCEAtkTeleportMarkStart*>(source)->m_iSetVisible;
}

// Wipes the actor's mark before filling it, so nothing of the last sequence leaks into this one.
// The strike, punch and dashes read the mark later, so this has to fire first.
bool CCEAtkTeleportMarkStart::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d) return false;
    STeleportMark& mark = GetTeleportMark(actor);
    mark.vStart = {0.0f, 0.0f, 0.0f};
    mark.pResumeNode = nullptr;
    mark.fRange = 0.0f;
    mark.fForceDistance = 0.0f;
    mark.sMinDamage = mark.sMaxDamage = 0;
    mark.uFlags = 0;
    mark.uTargetCount = 0;
    // An empty first slot is what a dash reads as "nothing collected". The dash preparation clears
    // the remaining slots itself.
    mark.auTargets[0] = 0;
    mark.fTime = GetGameTime();
    // Taken even when the data is only being cleared, so targets struck earlier can be struck
    // again.
    mark.uSequence = GetCombatSystem().NextAttackId();
    // A clearing event stops here: vStart stays zero, which a dash home treats as no destination,
    // and the damage bounds stay 0, which leaves the punch its own damage.
    if (!m_bClearData)
    {
        const SCharacterRecord* record = GetCharacterRecordOf(request.pSponsor);
        mark.vStart = actor->GetOrigin();
        int32_t high = 0;
        // One call yields both bounds: the low one is returned and the high one comes back through
        // the last argument.
        mark.sMinDamage = int16_t(ResolveTalentValueInt(d->attack.uDamage, record, 0.0f, &high));
        mark.sMaxDamage = int16_t(high);
        mark.fRange = float(EvalTalentValueInt(d->uMaxRange, record, 0.0f));
        mark.uFlags = uint16_t((m_uTeleportFlags & 0xFFFF) | kMarked);
        mark.fForceDistance = m_fForceDistance;
    }
    // 0 hides the actor and 1 shows it; any other value leaves visibility as it is.
    if (m_iSetVisible == 0 || m_iSetVisible == 1) SetTeleportHidden(actor, m_iSetVisible == 0);
    return true;
}

bool CCEAtkTeleportStrike::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "random_fallback_loc"))
    {
        m_bRandomFallback = IsTrueText(value ? value : "");
        return true;
    }
    return CCEAtkTeleport::ParseKey(key, value);
}

void CCEAtkTeleportStrike::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkTeleport::CopyFrom(source);
    if (source && source->IsA(kKind))
        m_bRandomFallback = static_cast<const CCEAtkTeleportStrike*>(source)->m_bRandomFallback;
}

// Tries in turn the current target, a newly collected one and the fallback teleport. Success is
// returned only when a teleport works or the mark's kNoFailIfNoTarget excuses a failed one; having
// no target at all returns false even with that flag.
bool CCEAtkTeleportStrike::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d) return false;
    const STeleportMark& mark = GetTeleportMark(actor);
    const uint32_t flags = mark.uFlags;
    bool nearTarget = true;
    if (flags & kAiNoAttack)
    {
        // This teleport looks for no target. If it fails, control drops to the failure handling
        // shared with the targeted case.
        if (DoTeleport(request, false, false, false)) return true;
        nearTarget = false;
    }
    else
    {
        CActor* current = AsActor(GetEntity(actor->GetTarget()));
        // With sequence 7, a current target stamped 7 has had its strike and is replaced; one
        // stamped 5 may be kept.
        const bool keep = current && !IsStruckInSequence(current, mark) && !d->bForceRetargeting;
        if (!keep)
        {
            uint32_t chosen = current && !IsStruckInSequence(current, mark) ? current->GetHandle() : 0;
            // One slot is enough, as the strike lands by a single target.
            if (!chosen) CollectTargets(request, &chosen, 1);
            if (chosen && GetEntity(chosen)) actor->SetTarget(chosen);
            // The actor's target alone is not proof of a choice: when nothing was collected it may
            // still be the one already struck, so chosen is tested too.
            if (!AsActor(GetEntity(actor->GetTarget())) || !chosen)
            {
                DoTeleport(request, false, false, m_bRandomFallback);
                if (!(flags & kNoFailIfNoTarget))
                    if (CCombatNode* node = actor->FindNode("postteleport")) actor->ChangeNode(node, true, -1);
                return false;
            }
        }
        if (DoTeleport(request, true, false, false)) return true;
    }
    (void)nearTarget;
    if (flags & kNoFailIfNoTarget) return true;
    // The same call the return event makes. It comes before the node change, so the failure node
    // begins after the attempt to go back.
    DoTeleport(request, false, true, false);
    if (CCombatNode* node = actor->FindNode("teleportfailedstrike")) actor->ChangeNode(node, true, -1);
    return false;
}

bool CCEAtkTeleportReturn::Fire(SAttackRequest& request)
{
    return DoTeleport(request, false, true, false);
}

// Uses the damage stored in the mark, so it depends on the mark having been set earlier. The
// result is true whether or not the attack hits anybody.
bool CCEAtkPostTeleportPunch::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    SAttackEventData* d = GetData();
    if (!actor || !d || !request.pAttack) return false;
    const STeleportMark& mark = GetTeleportMark(actor);
    // Both bounds must be at least 1; otherwise the request keeps the damage it came with.
    if (mark.sMinDamage >= 1 && mark.sMaxDamage >= 1)
        request.pAttack->fDamage = RollInRange(mark.sMinDamage, mark.sMaxDamage, false);
    ICombatSystem& combat = GetCombatSystem();
    // A cosine of 0.5 is 60 degrees, and 0.499 leaves room for rounding. An arc of 0.5 with range
    // 80 is swept; the same arc with range 100, or a wider arc, becomes an area attack.
    if (request.fCosArc >= 0.499f && request.fRange < 100.0f)
        combat.AttackSweep(actor, *request.pAttack, request.fCosArc, request.fRange, d->fAngle, float(d->sHeight),
                           0.0f, request.bFriendlyFire, float(d->sOffset));
    else
        combat.AttackArea(actor, *request.pAttack, request.fCosArc, request.fRange, request.bFriendlyFire, false, 0.0f,
                          12, 0.0f, 0.0f, float(d->sOffset));
    return true;
}

bool CCEAtkTeleportDashPrep::ParseKey(const char* key, const char* value)
{
    if (!GetData()) return false;
    if (key && EqualsNoCase(key, "maxtargets"))
    {
        // Kept packed and resolved on firing, so the limit follows the stats of the actor who
        // performs the move.
        ParseTalentValueParam32(m_uMaxTargets, value);
        return true;
    }
    return CCEAtkTeleport::ParseKey(key, value);
}

void CCEAtkTeleportDashPrep::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkTeleport::CopyFrom(source);
    if (source && source->IsA(kKind)) m_uMaxTargets = static_cast<const CCEAtkTeleportDashPrep*>(source)->m_uMaxTargets;
}

bool CCEAtkTeleportDashPrep::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!actor || !GetData()) return false;
    int32_t n = EvalTalentValueInt32(m_uMaxTargets, actor->GetStatRecord(), 0.0f);
    // The limit is also the capacity handed to CollectTargets, so it must not exceed the mark's
    // slots.
    n = n < 0 ? 0 : n > STeleportMark::kTargets ? STeleportMark::kTargets : n;
    STeleportMark& mark = GetTeleportMark(actor);
    // The dashes start one past the last target collected: slots an earlier preparation
    // filled must not hand them a target of another sequence.
    for (uint32_t& slot : mark.auTargets)
        slot = 0;
    int32_t count = CollectTargets(request, mark.auTargets, n);
    // With a limit of 3, a reported count of 5 is cut to 3.
    if (n > 0 && count > n) count = n;
    mark.uTargetCount = uint16_t(count);
    // Three targets fill slots 0 to 2 and set the index to 3; the dash finds nothing there and
    // steps down to slot 2.
    GetTeleportDashIndex(actor) = count;
    return count > 0;
}

bool CCEAtkTeleportDash::ParseKey(const char* key, const char* value)
{
    if (!GetData() || !key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    if (is("dasheffect"))
        m_dashEffectName.Assign(value);
    else if (is("dashhome"))
    {
        // Unlike the flags below, a false value here leaves the flag as it was.
        if (IsTrueText(value)) m_uDashFlags |= kDashHome;
    }
    else if (is("doattack"))
        SetFlag(m_uDashFlags, kDoAttack, IsTrueText(value));
    else if (is("SetVictimToTarget"))
        SetFlag(m_uDashFlags, kSetVictimToTarget, IsTrueText(value));
    else if (is("RotateTargetInsteadOfAttacker"))
        SetFlag(m_uDashFlags, kRotateTarget, IsTrueText(value));
    else if (is("life"))
        m_fLife = float(ParseDecimalNumber(value));
    else if (is("attackerface"))
        m_uFacing = EqualsNoCase(value, "front") ? 0u : EqualsNoCase(value, "back") ? 1u : 2u;
    else
        return CCEAtkTeleport::ParseKey(key, value);
    return true;
}

// Turns the effect name into the id that Fire tests; while the id is 0 no effect is spawned. With
// skip set, only the base class's step runs.
bool CCEAtkTeleportDash::Precache(bool skip)
{
    if (!GetData() || !CCEAtk::Precache(skip)) return false;
    if (skip) return true;
    if (IFxManager* fx = GetFxManager())
        if (!m_dashEffectName.empty()) m_uDashEffect = fx->GetEffectId(m_dashEffectName.c_str(), GetEventPoolId());
    return true;
}

void CCEAtkTeleportDash::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkTeleport::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkTeleportDash* o = static_cast<const CCEAtkTeleportDash*>(source);
    // The resolved id travels with the name, so a copy of a precached event can show its effect
    // without another lookup.
    m_uDashEffect = o->m_uDashEffect;
    m_dashEffectName = o->m_dashEffectName;
    m_uFacing = o->m_uFacing;
    m_fLife = o->m_fLife;
    m_uDashFlags = o->m_uDashFlags;
}

// Works out a destination and angles first, then hits, spawns the effect and moves. A destination
// left at zero on all axes stands for "do not move".
bool CCEAtkTeleportDash::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!actor || !GetData()) return false;
    STeleportMark& mark = GetTeleportMark(actor);
    const SVec3 from = actor->GetOrigin();
    SVec3 destination = {0.0f, 0.0f, 0.0f};
    SVec3 angles = {0.0f, 0.0f, 0.0f};
    SVec3 targetAngles = {0.0f, 0.0f, 0.0f};
    CEntity* target = nullptr;
    if (m_uDashFlags & kDashHome)
    {
        destination = mark.vStart;
        SVec3 d = {destination.x - from.x, destination.y - from.y, destination.z - from.z};
        const float lengthSq = LengthSquared(d);
        // Skips the division when the actor already stands on the mark, where the length would be
        // near zero.
        if (lengthSq > 0.001f)
        {
            const float length = std::sqrt(lengthSq);
            d = {d.x / length, d.y / length, d.z / length};
        }
        angles = DirectionToAngles(d);
        angles.y = 0.0f;
    }
    else
    {
        int32_t& index = GetTeleportDashIndex(actor);
        int32_t i = index;
        // Searches downward, so the targets collected last are visited first.
        for (; i >= 0; --i)
        {
            // With every slot filled the index equals kTargets, one past the array, so that
            // position reads as empty.
            const uint32_t handle = i < STeleportMark::kTargets ? mark.auTargets[i] : 0;
            CPhysicalEntity* physical = AsPhysicalEntity(GetEntity(handle));
            if (!physical) continue;
            CActor* other = AsActor(physical);
            // Actors without health are passed over; a physical entity that is no actor is
            // accepted whatever its state.
            if (!other || other->GetHealth() > 0.0f)
            {
                target = physical;
                break;
            }
        }
        if (target)
            index = i;
        else
        {
            index = 0;
            // Nothing was collected, so the actor dashes 100 units straight ahead. If slot 0 does
            // hold a handle but no target qualified, the destination stays zero and the actor
            // stays put.
            if (mark.auTargets[0] == 0)
            {
                angles = actor->GetAngles();
                const SVec3 ahead = AnglesToDirection(angles);
                destination = Add3(from, {ahead.x * 100.0f, ahead.y * 100.0f, ahead.z * 100.0f});
            }
        }
    }
    if (target)
    {
        actor->SetTarget(target->GetHandle());
        const SVec3 t = target->GetOrigin();
        // Height is dropped, so facing and stopping distance are measured on the ground plane.
        SVec3 d = {t.x - from.x, t.y - from.y, 0.0f};
        const float lengthSq = LengthSquared(d);
        if (lengthSq > 0.001f)
        {
            const float length = std::sqrt(lengthSq);
            d = {d.x / length, d.y / length, 0.0f};
        }
        else
            d = {1.0f, 0.0f, 0.0f};
        SVec3 centre;
        target->GetCenter(centre);
        // A distance of 0 or more stops short of the target: from x 100 to a target at x 500, a
        // distance of 50 ends at 450. A negative one means none was given.
        if (m_fForceDistance >= 0.0f)
            destination = {t.x - d.x * m_fForceDistance, t.y - d.y * m_fForceDistance, t.z};
        else if (AsActor(target) && GetActorCombatQueries().IsLyingDown(AsPhysicalEntity(target)))
            destination = Add3(t, {(centre.x - t.x) * 0.2f, (centre.y - t.y) * 0.2f, (centre.z - t.z) * 0.2f});
        else
            destination = Add3(centre, {(centre.x - t.x) * 0.5f, (centre.y - t.y) * 0.5f, (centre.z - t.z) * 0.5f});
        SVec3 cell;
        // Only ever raises the point: one below the grid's surface is lifted just above it, a
        // higher one keeps its height.
        if (SnapPointToPathGrid(destination, cell) && destination.z < cell.z) destination.z = cell.z + 0.1f;
        angles = DirectionToAngles(d);
        // The chosen target is hit directly, before the actor moves and before the target's angles
        // are read.
        if ((m_uDashFlags & kDoAttack) && request.pAttack)
            GetCombatSystem().HitVictim(actor, target, *request.pAttack, true);
        const bool rotate = (m_uDashFlags & kRotateTarget) != 0;
        const SVec3 theirs = target->GetAngles();
        if (m_uFacing == 0)
        {
            if (!rotate)
                angles = {theirs.x, theirs.y, WrapAngle(theirs.z + kPiF)};
            else
                targetAngles = {angles.x, angles.y, WrapAngle(angles.z + kPiF)};
        }
        else if (m_uFacing == 1)
        {
            if (!rotate)
                angles = theirs;
            else
                targetAngles = angles;
        }
    }
    if (m_uDashEffect)
    {
        SVec3 along = {destination.x - from.x, destination.y - from.y, destination.z - from.z};
        // For a shift of under 0.1 units the direction is meaningless, so the actor's facing is
        // used.
        if (LengthSquared(along) < 0.01f) along = AnglesToDirection(actor->GetAngles());
        // Spawned before the move, while the actor is still at the starting point.
        CCombatNode::SpawnEffect(actor, m_uDashEffect, -1, nullptr, nullptr, &along, 0, 0, 0, -1, nullptr, 0.0f, 1.0f);
    }
    const bool moves = destination.x != 0.0f || destination.y != 0.0f || destination.z != 0.0f;
    // Mirrors the cases above that fill targetAngles; in any other case they are still zero and
    // would turn the target wrongly.
    const bool rotateTarget = target && (m_uDashFlags & kRotateTarget) && m_uFacing <= 1;
    if (moves)
    {
        if (m_fLife > 0.0f)
        {
            // Takes the offset from the current position, not the destination itself, and covers
            // it over m_fLife; the angles are set separately.
            actor->SetMoveTarget(SVec3{destination.x - from.x, destination.y - from.y, destination.z - from.z}, m_fLife, 0, 1000.0f, true, false);
            actor->SetAngles(angles);
        }
        else
            actor->TeleportTo(destination, {angles.x, 0.0f, angles.z});
        // The target turns only when the actor really moves.
        if (rotateTarget) target->SetAngles(targetAngles);
    }
    // With no target, as on a dash home, this clears the actor's victim.
    if (m_uDashFlags & kSetVictimToTarget) actor->SetVictim(target ? target->GetHandle() : 0);
    return true;
}
