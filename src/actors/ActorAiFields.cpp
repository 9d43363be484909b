// The fields and bits that only the brain reads and writes on an actor: its AI think
// time, fear time, effect marker, node mode, holder state, look-at, dash and camera-goal
// requests and the AI bits. They live in a side table by world slot (the actor class
// has no room); a record of another handle reads as fresh, and the actor's reset clears it.
#include "actors/Actor.h"
#include "actors/SlotSideTable.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "entities/World.h"
#include "powerups/StatCache.h"

namespace
{
struct SActorAiFields
{
    uint32_t m_uOwner = 0;
    float m_fThinkTime = 0.0f;
    float m_fFearTime = 0.0f;
    uint32_t m_uEffectMarker = 0;
    uint16_t m_uBits = 0;
    uint8_t m_uNodeMode = 0;
    uint8_t m_uHoldState = 0;
    bool m_bLookAt = false;
    bool m_bDash = false;
    bool m_bCameraGoal = false;
    SVec3 m_vLookAt = {0.0f, 0.0f, 0.0f};
    SVec3 m_vDash = {0.0f, 0.0f, 0.0f};
    SVec3 m_vCameraGoal = {0.0f, 0.0f, 0.0f};
    float m_fCameraGoalRadius = 0.0f;
};
constinit CSlotSideTable<SActorAiFields, CWorld::kSlots> g_aiFields;
bool g_bThrownVictimSwitch = false;

SActorAiFields& Fields(uint32_t handle)
{
    SActorAiFields& fields = g_aiFields.At(handle & CWorld::kIndexMask);
    if (fields.m_uOwner != handle)
    {
        fields = SActorAiFields();
        fields.m_uOwner = handle;
    }
    return fields;
}
} // namespace

void CActor::ClearAiFields()
{
    SActorAiFields& fields = Fields(GetHandle());
    fields = SActorAiFields();
    fields.m_uOwner = GetHandle();
}

bool CActor::TestAiBit(EAiBit bit) const
{
    return (Fields(GetHandle()).m_uBits & uint16_t(bit)) != 0;
}

void CActor::SetAiBit(EAiBit bit, bool on)
{
    uint16_t& bits = Fields(GetHandle()).m_uBits;
    bits = on ? uint16_t(bits | uint16_t(bit)) : uint16_t(bits & ~uint16_t(bit));
}

float CActor::GetAiThinkTime() const
{
    return Fields(GetHandle()).m_fThinkTime;
}

void CActor::SetAiThinkTime(float time)
{
    Fields(GetHandle()).m_fThinkTime = time;
}

float CActor::GetFearTime() const
{
    return Fields(GetHandle()).m_fFearTime;
}

void CActor::SetFearTime(float seconds)
{
    Fields(GetHandle()).m_fFearTime = seconds;
}

uint32_t CActor::GetEffectMarker() const
{
    return Fields(GetHandle()).m_uEffectMarker;
}

void CActor::SetEffectMarker(uint32_t handle)
{
    Fields(GetHandle()).m_uEffectMarker = handle;
}

bool CActor::HasValidEffectMarker() const
{
    const uint32_t marker = Fields(GetHandle()).m_uEffectMarker;
    return marker != 0 && GetEntityChecked(marker) != nullptr;
}

uint8_t CActor::GetNodeMode() const
{
    return Fields(GetHandle()).m_uNodeMode;
}

void CActor::SetNodeMode(uint8_t mode)
{
    Fields(GetHandle()).m_uNodeMode = mode;
}

uint8_t CActor::GetHoldState() const
{
    return Fields(GetHandle()).m_uHoldState;
}

void CActor::SetHoldState(uint8_t state)
{
    Fields(GetHandle()).m_uHoldState = state;
}

bool CActor::GetLookAtRequest(SVec3& out) const
{
    const SActorAiFields& fields = Fields(GetHandle());
    if (fields.m_bLookAt) out = fields.m_vLookAt;
    return fields.m_bLookAt;
}

void CActor::SetLookAtRequest(const SVec3& point)
{
    SActorAiFields& fields = Fields(GetHandle());
    fields.m_vLookAt = point;
    fields.m_bLookAt = true;
}

bool CActor::GetDashRequest(SVec3& out) const
{
    const SActorAiFields& fields = Fields(GetHandle());
    if (fields.m_bDash) out = fields.m_vDash;
    return fields.m_bDash;
}

void CActor::SetDashRequest(const SVec3& point)
{
    SActorAiFields& fields = Fields(GetHandle());
    fields.m_vDash = point;
    fields.m_bDash = true;
}

void CActor::ClearDashRequest()
{
    Fields(GetHandle()).m_bDash = false;
}

void CActor::NotifyCamera(const SVec3& goal, float radius)
{
    SActorAiFields& fields = Fields(GetHandle());
    fields.m_vCameraGoal = goal;
    fields.m_fCameraGoalRadius = radius;
    fields.m_bCameraGoal = true;
}

bool CActor::GetCameraGoal(SVec3& goal, float& radius) const
{
    const SActorAiFields& fields = Fields(GetHandle());
    if (fields.m_bCameraGoal)
    {
        goal = fields.m_vCameraGoal;
        radius = fields.m_fCameraGoalRadius;
    }
    return fields.m_bCameraGoal;
}

// The character's resurrect class (1 minion, 2 master, 3 supermaster, 0 none), not the
// handle of its attack pattern template: it decides who raises whom and which corpses stay.
int32_t CActor::GetPatternStat() const
{
    return m_pRecord && m_pRecord->m_pStats ? int32_t(m_pRecord->m_pStats->GetResurrectClass()) : 0;
}

bool CActor::AlertNearbyActors(bool checkOnly)
{
    return ResurrectNearbyDead(checkOnly, 0);
}

bool CActor::HasInvisibleAffect()
{
    // An actor without a stat cache of its own has no powerup that could hide it.
    const StatCache* cache = HasStatCacheSlot() ? GetStatCache() : nullptr;
    return cache && (cache->stateFlags & StatCache::kStateInvisible);
}

float CActor::GetMovementSpeed() const
{
    return GetMeasuredSpeed();
}

bool CActor::IsHeldByCarrier() const
{
    const CActor* holder = GetActor(GetOwner());
    return holder && holder != this && holder->GetHeldEntity() == GetHandle() && holder->TestAiBit(kAiCarrying);
}

void CActor::SetThrownVictimSwitch(bool on)
{
    g_bThrownVictimSwitch = on;
}

bool CActor::GetThrownVictimSwitch()
{
    return g_bThrownVictimSwitch;
}
