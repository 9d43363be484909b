// Power choice and aiming: the pick of a usable power slot for a need and a distance
// (with its cool-down), the shot's lead on a moving target, the aim track, the throw
// chance, the pattern nodes' range test and the queued press.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "game/session/Game.h"

namespace
{
constexpr uint32_t kCapResurrect = 256;
constexpr uint32_t kCapHealTeam = 1024;
// A power kind, used as a row of AIPowerRangeTable, unlike the two capability bits above, which
// are tested against mPowerFlags.
constexpr uint32_t kKindAoe = 6;

// The mean hurt (1 - health fraction) of the actor's team within 480 units, the actor
// itself included. The fallen are left out: a team heal mends none of them, so a body
// lying by a mender at full health must not make its team count as half hurt.
float TeamHurt(CActor* self)
{
    // The actor itself is the first sample, so the count starts at 1 and the division cannot be by
    // zero. An actor hurt 0.2 beside one ally hurt 0.9 gives 0.55.
    float hurt = 1.0f - self->GetHealthFraction();
    int32_t count = 1;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, self->GetHandle());
    if (!query) return hurt;
    query->FilterSphere(self->GetOrigin(), 480.0f, 0, false);
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(self->GetOrigin(), 7)))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CActor* other = AsActor(order->GetEntity(i));
            if (!other || other->GetTeam() != self->GetTeam() || other->IsDead()) continue;
            hurt += 1.0f - other->GetHealthFraction();
            ++count;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return hurt / float(count);
}
} // namespace

// Filters the four power slots and picks one of those left at random. slot and kind are written
// only when the result is true, and a negative d switches the range tests off.
bool CActorAIDecision::ChoosePower(uint32_t mask, int32_t& slot, uint32_t& kind, float d, bool startCooldown)
{
    if (!mActor) return false;
    IActorBrainQueries& queries = GetActorBrainQueries();
    if (queries.IsPowerLocked(mActor)) return false;
    // The actor's current combat node lists its power moves (chain actions 5..8); an actor
    // without one answers through the installed queries.
    bool listed[4];
    const bool hasNode = mActor->GetCurrentNode() != nullptr;
    for (int32_t i = 0; i < 4; ++i)
        listed[i] = hasNode ? mActor->GetChainedNode(5 + i) != nullptr : queries.HasPowerMove(mActor, i);
    int32_t candidates[4];
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The ready time must lie strictly before mTimeNow, and the slot must share at least one
        // bit with mask, so a mask of 0 finds nothing.
        if (!(mPowerReadyTime[i] < mTimeNow) || !(mPowerFlags[i] & mask) || !listed[i]) continue;
        // A kind beyond the table falls back to row 0, which keeps the range lookups in bounds.
        // The caller still receives the stored kind, not this clamped one.
        const uint32_t k = mPowerKind[i] < uint32_t(kAIPowerKinds) ? mPowerKind[i] : 0;
        if (d >= 0.0f)
        {
            if (k != kKindAoe)
            {
                if (!(AIPowerRangeTable[k][0] < d && d < AIPowerRangeTable[k][1])) continue;
            }
            else if (CActor* target = GetActor(mTarget))
            {
                // The area kind is measured on the ground from the two actors' positions instead
                // of by d, so a height difference does not put the target out of range. Without a
                // target actor this kind has no range test.
                const SVec3& a = target->GetOrigin();
                const SVec3& b = mActor->GetOrigin();
                const float flat = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
                if (!(AIPowerRangeTable[k][0] < flat && flat < AIPowerRangeTable[k][1])) continue;
            }
        }
        if ((mPowerFlags[i] & kCapResurrect) && !queries.FindAllyToRaise(mActor)) continue;
        // A team heal needs a mean hurt of at least 0.5. This search and the one for an ally to
        // raise run only for slots that passed the cheaper tests.
        if ((mPowerFlags[i] & kCapHealTeam) && TeamHurt(mActor) < 0.5f) continue;
        candidates[count++] = i;
    }
    if (count == 0) return false;
    const int32_t chosen = candidates[count == 1 ? 0 : RandomInt(0, count - 1, true)];
    // The last two slots are crossed for the caller, in line with AimPowerShot, where button 6
    // belongs to chain action 8 and button 8 to chain action 7. The per-slot arrays below must
    // keep using chosen, not slot.
    slot = chosen == 2 ? 3 : chosen == 3 ? 2 : chosen;
    kind = mPowerKind[chosen];
    if (startCooldown)
    {
        float factor = 1.0f;
        // The hero side waits 2.5 times as long, so a cool-down of 4 seconds becomes 10, and its
        // next think is put 1.5 seconds ahead.
        if (IsHeroSide())
        {
            factor = 2.5f;
            mNextThinkTime = GetGame()->GetGameTime() + 1.5f;
        }
        mPowerReadyTime[chosen] = mTimeNow + factor * mPowerCooldown[chosen];
    }
    return true;
}

void CActorAIDecision::AimPowerShot(uint32_t target, int32_t button, SActorControl* control)
{
    if (!mActor) return;
    // Translates a face button into the chain action that holds its power: 4 to 5, 5 to 6, 6 to 8
    // and 8 to 7. An unlisted button is treated like 4.
    const int32_t chain = button == 5 ? 6 : button == 6 ? 8 : button == 8 ? 7 : 5;
    CPhysicalEntity* entity = AsPhysicalEntity(GetEntityChecked(target));
    if (!entity) return;
    // A moving actor is led by its movement speed along its velocity.
    SVec3 velocity = entity->GetVelocity();
    const float speedSq = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    if (const CActor* actor = AsActor(entity); actor && speedSq > 10.0f)
    {
        // Keeps the direction of the velocity but gives it the length of the movement speed: (3,
        // 4, 0) at a movement speed of 100 becomes (60, 80, 0). The test above keeps the division
        // away from a near-zero speed.
        const float scale = actor->GetMovementSpeed() / std::sqrt(speedSq);
        velocity = {velocity.x * scale, velocity.y * scale, velocity.z * scale};
    }
    SVec3 centre;
    entity->GetCenter(centre);
    float lead = -1.0f;
    SAINodeInfo node;
    if (GetActorBrainQueries().FindChainedNode(mActor, chain, false, node) && node.m_bShotHandler &&
        node.m_fProjectileSpeed > 0.0f)
    {
        const SVec3& a = mActor->GetOrigin();
        const float d = std::sqrt((centre.x - a.x) * (centre.x - a.x) + (centre.y - a.y) * (centre.y - a.y) +
                                  (centre.z - a.z) * (centre.z - a.z));
        lead = -1.0f + d / std::fmax(node.m_fProjectileSpeed, 1.0f);
    }
    const SVec3 aim = {centre.x + velocity.x * lead, centre.y + velocity.y * lead,
                       centre.z + velocity.z * lead};
    const SVec3& at = mActor->GetOrigin();
    SVec3 dir = {aim.x - at.x, aim.y - at.y, 0.0f};
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    const float now = GetGame()->GetGameTime();
    // With the aim point straight above, below or on the actor there is no ground direction, so
    // the facing, the wait and the control stay untouched. The direction has no height, so the
    // actor turns without pitching.
    if (length > 0.0f)
    {
        dir = {dir.x / length, dir.y / length, 0.0f};
        mActor->SetAngles(DirectionToAngles(dir));
        mFlagsD = uint8_t(mFlagsD | 1u);
        mWaitUntil = now + 0.1f;
        if (control)
        {
            control->m_vMoveDir = {0.0f, 0.0f, 0.0f};
            control->m_fStick = 0.0f;
        }
        if (mAttackHandler) mAttackHandler->SetShotAimPoint(dir);
    }
    // The exact comparison works because -1 is the assigned starting value, kept when no shot with
    // a projectile speed was found. The track then gets a zero velocity and time 0.
    if (lead == -1.0f)
        SetAimTrack(centre, {0.0f, 0.0f, 0.0f}, 0.0f);
    else
    {
        SetAimTrack(centre, velocity, now);
        if (mAttackHandler) mAttackHandler->SetShotAimPoint(centre);
    }
}

void CActorAIDecision::SetAimTrack(const SVec3& position, const SVec3& velocity, float time)
{
    if (mActor) GetActorBrainQueries().SetAimTrack(mActor, position, velocity, time);
}

float CActorAIDecision::GetThrowChance() const
{
    // The attack option turns a chance above 0.01 into certainty. A chance at or below 0.01 is
    // returned unchanged, so characters that practically never throw do not start to.
    return GetAi().GetAttackOption() && mPickupThrowChance > 0.01f ? 1.0f : mPickupThrowChance;
}

// The result is true on every path, so it says nothing about the range. The outcome is whether a
// press thought was queued.
bool CActorAIDecision::TestPowerRange(uint32_t entity)
{
    CEntity* other = GetEntityChecked(entity);
    const SCharacterRecord* record = GetRecord();
    if (!other || !mActor || !record) return true;
    const SVec3& a = other->GetOrigin();
    const SVec3& b = mActor->GetOrigin();
    const float d =
        std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    const uint32_t p = record->m_attributes.GetAiPower();
    // Preferences 0 and 1 name a power slot directly, and slot p is pressed with button p + 4. Out
    // of range, they go on to the fallback below.
    if (p <= 1)
    {
        const uint32_t k = mPowerKind[p] < uint32_t(kAIPowerKinds) ? mPowerKind[p] : 0;
        if (AIPowerRangeTable[k][0] < d && d < AIPowerRangeTable[k][1])
        {
            QueuePressThought(p + 4, 7, 0.0f, true, true);
            return true;
        }
    }
    // Preference 2 presses button 8 at any distance. The others fall back to button 4 if slot 0
    // has flag 16, or has flag 4 with the target nearer than 120: at a distance of 100 flag 4 is
    // enough, at 150 it is not.
    if (p != 2 && (!(mPowerFlags[0] & 16u)) && (d >= 120.0f || !(mPowerFlags[0] & 4u))) return true;
    QueuePressThought(p == 2 ? 8 : 4, 7, 0.0f, true, true);
    return true;
}

void CActorAIDecision::QueuePressThought(uint32_t a, uint32_t b, float delay, bool requireChain,
                                         bool raiseEvent)
{
    // The two options travel as bits in the eighth payload field. A brain without an actor queues
    // the thought with source 0.
    const uint32_t payload[9] = {
        a, b, 0, 0, 0, 0, 0, (requireChain ? kPressNeedsChain : 0u) | (raiseEvent ? kPressSetsCounter : 0u),
        0};
    AddThought(delay, kThoughtPress, mActor ? mActor->GetHandle() : 0, payload, 0, 0.0f);
}
