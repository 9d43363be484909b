// Targeting: the search for a target in a cone ahead, ranked by how straight ahead and
// how near the candidates are, the per-think upkeep that keeps or drops the target, and
// the test of what may be attacked.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "characters/DamageTypes.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/kinds/PowerTriggerEnt.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
constexpr uint32_t kBitPower = 1u << 7, kBitTargetLock = 1u << 11;
constexpr int32_t kFlagCombatant = kFlagTargetLockable;
constexpr int32_t kFlagHidden = kFlagDistanceCull;
constexpr int32_t kMaxCandidates = 5;
// Kept squared so that UpdateTarget can compare it without a square root. It is a distance in x
// and y only.
constexpr float kPlayerTargetRangeSquared = 360.0f * 360.0f;
} // namespace

uint32_t ChooseTarget(const STargetCandidate* candidates, int32_t count, uint32_t current)
{
    if (!candidates || count <= 0) return 0;
    int32_t best = 0;
    float tolerance = 0.2f, margin = 0.0f;
    const bool currentValid = current && IsEntityHandleValid(current);
    for (int32_t i = 1; i < count; ++i)
    {
        // Both widenings stay for the rest of the walk.
        if (currentValid && candidates[best].m_uHandle == current)
        {
            // While the current target leads, a rival must be within 0.15 and more than 12 units
            // nearer. This keeps the target from flickering between two candidates at much the
            // same distance.
            tolerance = 0.15f;
            margin = 12.0f;
        }
        if (candidates[i].m_bWide)
        {
            tolerance = 0.1f;
            margin = 120.0f;
        }
        if (std::fabs(candidates[0].m_fDot - candidates[i].m_fDot) < tolerance &&
            candidates[best].m_fDistance - candidates[i].m_fDistance > margin)
            best = i;
    }
    return candidates[best].m_uHandle;
}

// An actor is judged by invisibility alone, so a dead one still passes. Other entities fail when
// they are a disabled action entity, or a physical entity that can die and has no health left.
bool CActor::IsValidAttacker(CEntity* entity)
{
    if (!entity) return false;
    if (CActor* actor = AsActor(entity)) return !actor->TestState(kSInvisible);
    if (AsActionEntity(entity) && !entity->TestFlag(kFlagEnabled)) return false;
    if (CPhysicalEntity* physical = AsPhysicalEntity(entity))
        if (!physical->IsUndying() && physical->GetHealth() <= 0.0f) return false;
    return true;
}

void CActor::SetTarget(uint32_t target)
{
    if (IsAiControlled() || target == m_uTarget)
    {
        m_uTarget = target;
        return;
    }
    // The ring leaves a valid old target and goes to a valid new one (never to a tile
    // entity, which UpdateTargetFocus leaves without a ring).
    if (m_uTarget && IsEntityHandleValid(m_uTarget)) UpdateTargetFocus(false);
    // UpdateTargetFocus is not told which target it works on, so the call that removes the ring
    // comes before this assignment and the one that shows it comes after.
    m_uTarget = target;
    if (target && IsEntityHandleValid(target)) UpdateTargetFocus(true);
}

// Leaves its result in the combat state's m_uAcquiredTarget and does not touch m_uTarget; the
// caller decides whether to adopt it. A zero direction stands for the actor's facing and a zero
// origin for its own position. When it returns before the search, the earlier result stays.
void CActor::AcquireTarget(float coneCos, float range, bool actorsOnly, bool force, const SVec3& direction,
                           const SVec3& origin, bool defaultOnly)
{
    if ((IsAiControlled() && !force) || !m_pCombatState) return;
    const bool zeroDirection = direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f;
    const SVec3 d = zeroDirection ? AnglesToDirection(m_vAngles) : direction;
    const bool zeroOrigin = origin.x == 0.0f && origin.y == 0.0f && origin.z == 0.0f;
    const SVec3 o = zeroOrigin ? m_vOrigin : origin;
    CStaticQuery* query = actorsOnly ? CreateQueryOfType(&CActor::s_factory, m_uHandle)
                                     : CreateQueryOfType(&CGameEntity::s_factory, m_uHandle);
    if (!query) return;
    query->CombineEntity(kQueryRemove, m_uHeld);
    query->CombineTypeBits(kQueryKeep, kFlagCombatant);
    // The current target is put back after the lockable filter, so it stays in the running even
    // without that flag. The collision, team, range and cone filters below still apply to it.
    if (m_uTarget && m_uTarget != m_uHeld && IsEntityHandleValid(m_uTarget)) query->CombineEntity(kQueryAdd, m_uTarget);
    if (defaultOnly)
    {
        query->Reset(false);
        const uint32_t only = GetGameObject().GetDefaultTarget();
        if (only && IsEntityHandleValid(only)) query->CombineEntity(kQueryAdd, only);
    }
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    if (!GetGameSwitches().bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, this);
    // Entities whose bounds touch the sphere.
    query->FilterSphere(o, range, 0, false);
    // The cone starts 32 units behind the origin so that close things off to the side are not
    // missed. With a 45 degree cone, something 10 ahead and 30 aside has a cosine of 0.32 from the
    // origin, which is outside, but 0.81 from the apex, which is inside.
    const SVec3 apex = {o.x - 32.0f * d.x, o.y - 32.0f * d.y, o.z - 32.0f * d.z};
    query->FilterCone(apex, d, 1.0f, coneCos, 3u);
    CSortByDotProduct sort(o, d, 3u);
    sort.m_bFlatten = true;
    CStaticOrder* order = CreateOrder(*query, sort);
    m_pCombatState->m_uAcquiredTarget = 0;
    STargetCandidate candidates[kMaxCandidates];
    int32_t count = 0;
    // The order is walked from its end, and its last usable entry becomes candidate 0, the one
    // ChooseTarget measures straightness against. Entries that are skipped do not use up one of
    // the five places.
    for (int32_t i = order ? order->GetCount() - 1 : -1; i >= 0 && count < kMaxCandidates; --i)
    {
        CEntity* e = order->GetEntity(i);
        if (!IsValidAttacker(e)) continue;
        const bool placed = e->TestFlag(kFlagInView);
        // An actor must be in view. Other entities are dropped only when they carry the hidden
        // flag and are out of view.
        if (AsActor(e) ? !placed : (e->TestFlag(kFlagHidden) && !placed)) continue;
        const SVec3& at = e->GetOrigin();
        SVec3 half;
        e->GetHalfExtents(half);
        const float dx = at.x - o.x, dy = at.y - o.y, dz = at.z - o.z;
        const float flat = std::sqrt(dx * dx + dy * dy);
        // Height is left out, so a target on a ledge ranks by its heading alone. One directly
        // above or below has no heading and counts as straight ahead.
        const float dot = flat > 1e-5f ? (dx * d.x + dy * d.y) / flat : 1.0f;
        if (dot <= 0.0f)
        {
            // Behind: only while standing inside its box in y and z.
            const SBox* box = e->GetBounds();
            if (!box || m_vOrigin.y < box->m_vMin.y || m_vOrigin.y > box->m_vMax.y || m_vOrigin.z < box->m_vMin.z ||
                m_vOrigin.z > box->m_vMax.z)
                continue;
        }
        STargetCandidate& c = candidates[count++];
        c.m_uHandle = e->GetHandle();
        c.m_fDot = dot;
        // Half the wider side is taken off, so large things count as near as their edge: 100 away
        // with half extents 20 and 35 gives 65. The result is negative when the origin is well
        // inside.
        c.m_fDistance = std::sqrt(dx * dx + dy * dy + dz * dz) - (half.x > half.y ? half.x : half.y);
        // A fire to put out is worth turning further for.
        if (IsEntityOfClass(e, CPowerTriggerEntity::s_factory))
            c.m_bWide = static_cast<CPowerTriggerEntity*>(e)->GetReactPower() == kReactExtinguish;
    }
    ReleaseOrder(order);
    ReleaseQuery(query);
    m_pCombatState->m_uAcquiredTarget = ChooseTarget(candidates, count, m_uTarget);
    // A player-driven actor's brain learns whom its player aims at.
    if (!IsAiControlled()) GetAi().SetBrainTargetHandle(m_uBrain, m_pCombatState->m_uAcquiredTarget);
}

// Runs in two separate ways: a player-driven actor searches in its cone, adopts the result and
// then drops a target that is invalid or too far; an AI-controlled one follows the target lock
// bits of its control and has no ring to update.
void CActor::UpdateTarget(const SActorControl& control)
{
    const float now = GetGameTime();
    if (!IsAiControlled())
    {
        if ((control.m_uHeld & kBitPower) && m_pNode &&
            (m_pNode->IsNonCombat() || (m_pNode->GetFlagsC() & CCombatNode::kCAlwaysTarget)))
        {
            // The search reaches 480 units but a target is kept only under 360. One found at 400
            // therefore stays in m_uAcquiredTarget while m_uTarget is cleared further down in the
            // same call.
            AcquireTarget(0.7071068f, 480.0f, m_pNode->IsTargetOnlyActors(), false, {0.0f, 0.0f, 0.0f},
                          {0.0f, 0.0f, 0.0f}, false);
            // Without a valid acquired target the game's default target serves.
            uint32_t acquired = GetAcquiredTarget();
            const uint32_t fallback = GetGameObject().GetDefaultTarget();
            if (!IsEntityHandleValid(acquired) && fallback && IsEntityHandleValid(fallback))
            {
                UpdateTargetFocus(false);
                acquired = fallback;
                if (m_pCombatState) m_pCombatState->m_uAcquiredTarget = fallback;
            }
            SetTarget(acquired);
        }
        CEntity* target = GetEntityChecked(m_uTarget);
        const float dx = target ? target->GetOrigin().x - m_vOrigin.x : 0.0f;
        const float dy = target ? target->GetOrigin().y - m_vOrigin.y : 0.0f;
        if (m_uTarget && (!IsValidAttacker(target) || dx * dx + dy * dy >= kPlayerTargetRangeSquared))
        {
            // The ring has to go before the handle is cleared, since afterwards there is no target
            // left to take it from.
            UpdateTargetFocus(false);
            m_uTarget = 0;
            if (m_pCombatState)
            {
                m_pCombatState->m_bTargetLock = false;
                m_pCombatState->m_vTargetLockPoint = {0.0f, 0.0f, 0.0f};
            }
        }
        else if (m_uTarget)
            UpdateTargetFocus(true); // the ring follows the kept target
        return;
    }
    CPhysicalEntity* target = AsPhysicalEntity(GetEntityChecked(m_uTarget));
    const bool held = (control.m_uHeld & kBitTargetLock) != 0;
    // A new target is chosen on a fresh press, or while the bit is held and the present target, if
    // it can die, has no health left.
    const bool retarget = (control.m_uPressed & kBitTargetLock) ||
                          (held && target && !target->IsUndying() && target->GetHealth() <= 0.0f);
    if (retarget)
    {
        const uint32_t old = m_uTarget;
        // Cleared because both search loops run only while m_uTarget is zero; the old handle
        // returns below if neither finds anything.
        m_uTarget = 0;
        CStaticQuery* query = CreateQueryOfType(&CGameEntity::s_factory, m_uHandle);
        CStaticOrder* order = nullptr;
        if (query)
        {
            query->CombineTypeBits(kQueryKeep, kFlagCombatant);
            query->CombineEntity(kQueryRemove, old);
            if (!GetGameSwitches().bFriendlyFire)
                for (int32_t team = kFlagTeamNone + 1; team <= kFlagTeamAltEnemy; ++team)
                    if (TestFlag(team)) query->CombineTypeBits(kQueryRemove, team);
            query->FilterSphere(m_vOrigin, 360.0f, 0, true);
            order = CreateOrder(*query, CSortByOriginDistance(m_vOrigin, 7u));
        }
        const int32_t n = order ? order->GetCount() : 0;
        // The first pass looks for a living or undying actor, other than the one being held. Only
        // if there is none does the second pass accept objects: anything not physical, or a
        // physical non-actor with health left.
        for (int32_t i = 0; i < n && !m_uTarget; ++i)
            if (CActor* actor = AsActor(order->GetEntity(i)))
                if ((actor->IsAlive() || actor->IsUndying()) && actor->GetHandle() != m_uHeld) m_uTarget = actor->GetHandle();
        for (int32_t i = 0; i < n && !m_uTarget; ++i)
        {
            CEntity* e = order->GetEntity(i);
            CPhysicalEntity* physical = AsPhysicalEntity(e);
            if (!physical || (!AsActor(e) && physical->GetHealth() > 0.0f)) m_uTarget = e->GetHandle();
        }
        if (!m_uTarget) m_uTarget = old;
        ReleaseOrder(order);
        ReleaseQuery(query);
    }
    else if (held)
    {
        // Each held think extends the lock, so letting go does not drop the target at once: last
        // held at 10.0, it is kept through 10.15 and cleared at the first later think without the
        // bit.
        if (m_pCombatState) m_pCombatState->m_fTargetLockUntil = now + 0.15f;
        if (m_uTarget == m_uHeld) m_uTarget = 0;
    }
    else if (!m_pCombatState || now > m_pCombatState->m_fTargetLockUntil)
        m_uTarget = 0;
    // With a game entity for a target, once the next idle time has passed "grivak" puts
    // its claws out and a new idle time is drawn.
    if (AsGameEntity(GetEntityChecked(m_uTarget)) && now > m_fNextIdleTime)
    {
        if (IsGrivak()) ScheduleExtendClaws(3, 0.0f);
        m_fNextIdleTime = now + 30.0f + RandomFloat(true) * 10.0f;
    }
}

// Computes what an attack would do from a pair of table values, returning the first and storing
// the second if the caller gave a place for it. A null or empty damage type counts as physical.
float CActor::PreviewAttackDamage(int32_t index, const char* damageType, float* second)
{
    float b = 0.0f;
    const float a = GetValues().GetByIndex(index, &b);
    auto preview = [this, damageType](float value)
    {
        SAttackInfo attack;
        attack.hAttacker = m_uHandle;
        attack.uDamageType = damageType && damageType[0] ? ParseDamageType(damageType) : uint32_t(kDmgPhysical);
        attack.sKnockback = 128;
        // The fraction is cut off before the damage is computed, so 12.9 is previewed as 12.
        const float whole = float(int32_t(value));
        return ComputeAttackDamage(attack, this, whole, whole, true, false);
    };
    if (second) *second = preview(b);
    return preview(a);
}

SVec3 CActor::GetAimPoint() const
{
    SVec3 centre;
    GetCenter(centre);
    // A ground pose of 0 aims at the centre. Otherwise, with the centre 40 above the origin, the
    // point lies 8 above it.
    if (GetGroundPose() == 0) return centre;
    // A body on the ground is hit low: a fifth of the way from its feet up to its centre.
    const SVec3& feet = GetOrigin();
    return {feet.x, feet.y, feet.z + (centre.z - feet.z) * 0.2f};
}
