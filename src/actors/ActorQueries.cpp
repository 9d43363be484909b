// The actor's short queries and the overrides of entity operations that answer
// differently for actors: the description lines the HUD shows over an actor, sound ids by
// category, the once-chosen random variant and one-line questions of other subsystems.
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorSounds.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/StatCache.h"

namespace
{
constexpr int32_t kMutantText = 167;
constexpr int32_t kFirstAffect = 15, kLastAffect = 42;

void SetColour(SPowerupDescriptionList::SEntry& line, float r, float g, float b, float a)
{
    line.m_afColor[0] = r;
    line.m_afColor[1] = g;
    line.m_afColor[2] = b;
    line.m_fAlpha = a;
}

// Within 0.25 s after an event the line rises from 0 to 1.
float PulseSince(float eventTime)
{
    const float t = GetGameTime() - eventTime;
    return t <= 0.25f ? 4.0f * t : 0.0f;
}

bool Append(SPowerupDescriptionList& out, const SPowerupDescriptionList::SEntry& line)
{
    if (out.m_iCount < 0 || out.m_iCount >= SPowerupDescriptionList::kMax) return false;
    out.m_aEntries[out.m_iCount++] = line;
    return true;
}

// The name the record shows for the actor: a leader's from its stat data, else the
// alternate name when there is one, else the display name.
const char* RecordDisplayName(const SCharacterRecord& record, bool leader)
{
    if (leader && record.m_pStats) return record.m_pStats->GetLeaderName();
    return record.m_alternateName.empty() ? record.m_displayName.c_str() : record.m_alternateName.c_str();
}
} // namespace

bool CActor::TimedUpdate(float delay, bool force)
{
    // A forced update asks the actor's next control pass to sweep and probe even at rest
    // (its support moved, it was placed): the pass clears the request once the actor moved.
    SetState(kSTimedUpdate, force);
    // An actor moves and falls by its own control pass. The game entity's move steps run
    // only while an interaction walks it to its place: left running after a shove or a
    // push, they added gravity every step to an actor standing on the ground, and the
    // velocity they built up while its control pass paused (a lunge, a hold) landed it on
    // its next walk with fall damage.
    if (HasMoveTarget()) CGameEntity::TimedUpdate(delay, force);
    return true;
}

bool CActor::DescribePowerups(int32_t viewer, SPowerupDescriptionList& out)
{
    return DescribePowerups(GetEntityChecked(uint32_t(viewer)), out);
}

bool CActor::DescribePowerups(CEntity* viewer, SPowerupDescriptionList& out)
{
    SPowerupDescriptionList::SEntry line{};
    SetColour(line, 1.0f, 1.0f, 1.0f, 1.0f);
    char name[SPowerupDescriptionList::kTextSize];
    std::snprintf(name, sizeof(name), "%s", GetName().c_str());
    if (viewer && viewer->GetTeam() == GetTeam()) SetColour(line, 0.5f, 0.9f, 0.5f, 1.0f);
    const bool leader = IsLeader();
    if (m_pRecord)
    {
        if (leader) SetColour(line, 0.9f, 0.9f, 0.4f, 1.0f);
        if (!name[0]) std::snprintf(name, sizeof(name), "%s", RecordDisplayName(*m_pRecord, leader));
        if (IsMutant())
        {
            SetColour(line, 0.9f, 0.4f, 0.9f, 1.0f);
            const char* mutant = GetStrings().Get(kMutantText);
            const char* language = GetXmlCache().GetLanguageString();
            const bool nameFirst = language && (language[0] == 'f' || language[0] == 'F');
            char both[2 * SPowerupDescriptionList::kTextSize + 2];
            std::snprintf(both, sizeof(both), "%s %s", nameFirst ? name : mutant, nameFirst ? mutant : name);
            std::snprintf(line.m_szText, sizeof(line.m_szText), "%.63s", both);
        }
        else
            std::snprintf(line.m_szText, sizeof(line.m_szText), "%s", name);
    }
    if (leader && GetLeaderPowerupIndex() >= 6) line.m_fPulse = PulseSince(Extras().m_handler.m_fVictimisedTime);
    Append(out, line);

    if (!leader)
        for (int32_t k = kFirstAffect; k <= kLastAffect; ++k)
        {
            float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const char* text = GetPowerupAllocation().DescribeResistance(this, k, nullptr, colour);
            if (!text || !text[0] || out.m_iCount >= SPowerupDescriptionList::kMax) continue;
            SPowerupDescriptionList::SEntry affect{};
            std::snprintf(affect.m_szText, sizeof(affect.m_szText), "%s", text);
            SetColour(affect, colour[0], colour[1], colour[2], colour[3]);
            if (const CActor* viewerActor = AsActor(viewer))
                affect.m_fPulse = PulseSince(k > 41 ? 0.0f : viewerActor->GetPlayerTimingValue(k));
            Append(out, affect);
        }
    return CGameEntity::DescribePowerups(0, out);
}

bool CActor::UpdateTeamSwitch()
{
    if (!CGameEntity::UpdateTeamSwitch()) return false;
    GetAi().SetBrainAttackTarget(m_uBrain, 0, false);
    return true;
}

const uint8_t* CActor::GetMaterialRef() const
{
    if (m_pRecord && m_pRecord->m_uMaterial != 16) return &m_pRecord->m_uMaterial;
    return CGameEntity::GetMaterialRef();
}

int32_t CActor::GetSoundIdByName(const char* name) const
{
    const int32_t category = FindSoundCategory(name);
    return category < 0 || category >= kSoundCategories ? -1 : GetSoundId(category);
}

int32_t CActor::GetRandomVariant()
{
    // The high four bits of the leader byte: bit 3 marks the variant chosen, bits 0..2
    // hold it; the byte is saved with the actor.
    if (m_uLeaderByte & 0x80u) return (m_uLeaderByte >> 4) & 0x7;
    const int32_t r = RandomInt(0, 3, true) & 0x3;
    m_uLeaderByte = uint8_t((m_uLeaderByte & 0x0Fu) | ((8u + uint32_t(r)) << 4));
    return r;
}

float CActor::GetNodeScale()
{
    float scale = 1.0f;
    if (m_pNode && m_pNode->GetHandler() && m_pNode->GetHandler()->GetShadowScale(this, &scale)) return scale;
    return GetScale();
}

bool CActor::HasWeaponAccessory() const
{
    return m_iCurrentWeapon != -1 && BoltOnSlots()[kAccessorySlot].IsAttached();
}

bool CActor::CanStartUseSearch() const
{
    return GetSpawnRecord() == 0 && !TestFlag(2);
}

void CActor::ReloadFightStyle()
{
    InitStyleSet();
    RefreshAnimTables();
}

bool CActor::HasPossessionPartner() const
{
    const uint32_t partner = GetPossessionPartner();
    return partner && GetEntity(partner) != nullptr;
}

bool CActor::IsNullified()
{
    const StatCache* cache = HasStatCacheSlot() ? GetStatCache() : nullptr;
    return (cache && (cache->stateFlags & StatCache::kStateNullify)) || HasPossessionPartner();
}

bool CActor::CaptureStatsState() const
{
    return m_pRecord && m_pRecord->m_pStats && m_pRecord->m_pStats->CaptureActorState(this);
}
