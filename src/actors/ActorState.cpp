// The actor in the entity state record: what it writes into the record's shared bytes
// (its flag bits, health and leader byte), what it rebuilds when it is made again from
// a record (mutant form, linked second actor, simulator binding, tracker powerup and a
// borrowed hero skin), and how it leaves the active area as a smart record.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/MultipartManager.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentValues.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "entities/EntityState.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "render/Model.h"
#include "simulator/Simulator.h"

namespace
{
// Byte 9 of the record: the actor's flag bits.
constexpr uint8_t kRestorePositionOnly = 1u << 0;
// With kRestorePositionOnly also set, LoadState keeps the actor where it stood before loading
// instead of at the record's position.
constexpr uint8_t kMakeMutantOnLoad = 1u << 1;
constexpr uint8_t kSmartEntCopy = 1u << 2;
// Byte 10 bit 7: the mutant form or a live linked second; bits 0..6 are the brain's.
constexpr uint8_t kFormBit = 1u << 7;

// Indices for GetSharedPowerup, used by MakeMutant and ApplyTrackerPowerup.
constexpr int32_t kSharedMutant = 2;
constexpr int32_t kSharedTracker = 3;

uint8_t& Byte9(EntityStateRecord& record)
{
    return record.m_auBlock[EntityStateRecord::kRollByte];
}

uint8_t& Byte10(EntityStateRecord& record)
{
    return record.m_auBlock[EntityStateRecord::kPitchByte];
}

// An actor without a stat record reads 0 for every value, which its callers take as the feature
// being off.
float NamedValue(const CActor& actor, int32_t index)
{
    const SCharacterRecord* record = actor.GetStatRecord();
    return record ? GetTalentValues().GetNamedValue(record, index, nullptr) : 0.0f;
}
} // namespace

bool CActor::HasSpawnSecond() const
{
    return NamedValue(*this, CTalentValues::kSpawnSecondVal) == 1.0f;
}

bool CActor::IsScriptedDefaultTarget() const
{
    return GetGameObject().GetDefaultTarget() == m_uHandle;
}

bool CActor::SaveState(EntityStateRecord& record)
{
    // An enemy left hanging over a drop is counted as fallen.
    const bool enemy = TestFlag(kFlagTeamEnemy) || TestFlag(kFlagTeamAltEnemy);
    // The height is measured from the bottom of the box: an origin 100 above ground with a box
    // bottom at -30 gives 70 and counts as a fall. This runs before the base class fills the
    // record, so the record is made from the state that KillByFall leaves.
    if (GetSpawnRecord() == 0 && !TestFlag(kFlagNoGravity) && m_fHeightAboveGround + m_localBox.m_vMin.z > 60.0f &&
        !GetMap().IsUnderwater() && enemy && !IsScriptedDefaultTarget() && IsAiControlled() && IsAlive())
        KillByFall();
    // The base class must write first, since the lines below replace some of what it stored.
    const bool result = CPhysicalEntity::SaveState(record);
    // Bytes 9 and 10 hold the actor's bits rather than angles: the actor is placed by its
    // yaw alone. Bytes 11 and 12 hold health, not activation counts.
    Byte9(record) = 0;
    Byte10(record) = 0;
    // With these two flags cleared, bytes 11 and 12 are not taken for activation counts when the
    // record is read.
    record.m_uStateFlags = uint8_t(record.m_uStateFlags & ~(EntityStateRecord::kActCountStored |
                                                            EntityStateRecord::kTriggerCountStored));
    if (m_uBrain) GetAi().SaveBrainState(m_uBrain, reinterpret_cast<uint8_t*>(&record));
    // The brain has just written into byte 10, so the form bit is cleared and set only after it.
    // Done earlier, the bit could be overwritten by the brain's own data.
    Byte10(record) = uint8_t(Byte10(record) & ~kFormBit);
    if (IsMutant() || (HasSpawnSecond() && GetEntity(Extras().m_uLinkedActor))) Byte10(record) |= kFormBit;
    if (TestFlag(kFlagSmartEnt)) Byte9(record) |= kSmartEntCopy;
    // The first three bytes of the block are read only to step over them. Health (4 bytes) and the
    // leader byte (1) follow, and LoadState must read the same sizes in the same order.
    uint8_t skipped[3];
    EntityStateStore::BeginBlock(record);
    EntityStateStore::ReadBytes(record, skipped, 3);
    EntityStateStore::WriteBytes(record, &m_fHealth, 4);
    EntityStateStore::WriteBytes(record, &m_uLeaderByte, 1);
    EntityStateStore::EndBlock();
    // The slot is kept one bit up, leaving bit 0 clear: slot 5 is stored as 10 and LoadState
    // shifts it back to 5. A slot above 127 would not fit in the byte.
    if (GetSimulator().IsCourseActive()) record.m_uClassFlags = uint8_t(Extras().m_uCourseSlot * 2u);
    return result;
}

// Restores the actor's own bytes first, then lets the base class load a copy of the record, then
// places the actor and rebuilds what hangs on it. The later steps, from placement to the borrowed
// skin, are skipped for a dead record.
bool CActor::LoadState(const EntityStateRecord& record)
{
    const uint8_t flags = record.m_auBlock[EntityStateRecord::kRollByte];
    const uint8_t form = record.m_auBlock[EntityStateRecord::kPitchByte];
    m_flags.Assign(kFlagSmartEnt, (flags & kSmartEntCopy) != 0);
    PublishFlags();
    // A spawner's record brings the actor back fresh.
    const bool positionOnly = (flags & kRestorePositionOnly) || EntityStateRecord::IsSpawnerRecord(record);
    bool mutant = false;
    if (!positionOnly)
    {
        if (m_uBrain) GetAi().LoadBrainState(m_uBrain, reinterpret_cast<const uint8_t*>(&record));
        // One bit serves two meanings, told apart by the character: for one with a linked second
        // it brings that actor back, for the others it means the mutant form.
        if (form & kFormBit)
        {
            if (HasSpawnSecond())
                SpawnLinkedSecond();
            else
                mutant = true;
        }
        uint8_t skipped[3];
        float health = 0.0f;
        uint8_t leader = m_uLeaderByte;
        EntityStateStore::BeginBlock(record);
        EntityStateStore::ReadBytes(record, skipped, 3);
        EntityStateStore::ReadBytes(record, &health, 4);
        EntityStateStore::ReadBytes(record, &leader, 1);
        EntityStateStore::EndBlock();
        m_uLeaderByte = leader;
        // A damaged save can hold a health that is no number: the definition's stays.
        if (std::isfinite(health)) SetHealth(health);
        // The mutant form comes back at full health, after the saved health.
        if (mutant)
        {
            SetForm(kFormMutant, true);
            MakeMutant();
        }
    }
    // Taken before the base class and PlaceFromRecord move the actor, because the case with both
    // flag bits puts it back here.
    const SVec3 remembered = m_vOrigin;
    // The framework reads bytes 9 and 10 as angles; for an actor they hold its bits.
    EntityStateRecord pose = record;
    pose.m_auBlock[EntityStateRecord::kRollByte] = 0;
    pose.m_auBlock[EntityStateRecord::kPitchByte] = 0;
    const bool result = CPhysicalEntity::LoadState(pose);
    // A dead record removes the actor: nothing is rebuilt for it.
    if (record.m_uStateFlags & EntityStateRecord::kDead) return result;
    PlaceFromRecord(record);
    if ((flags & (kRestorePositionOnly | kMakeMutantOnLoad)) == (kRestorePositionOnly | kMakeMutantOnLoad))
        SetOrigin(remembered);
    if (flags & kMakeMutantOnLoad) MakeMutant();
    // This also covers fresh actors and records without the form bit. When the second was already
    // made above, SpawnLinkedSecond finds it alive and returns, so there is never a pair of them.
    if (HasSpawnSecond()) SpawnLinkedSecond();
    if (GetSimulator().IsCourseActive())
    {
        Extras().m_uCourseSlot = uint8_t(record.m_uClassFlags >> 1);
        SetHintType(0);
        GetSimulator().BindCourseSlot(Extras().m_uCourseSlot, m_uHandle);
    }
    ApplyTrackerPowerup();
    BorrowHeroSkin();
    return result;
}

// Needed after the base class has loaded, because that load saw a copy with the roll and pitch
// bytes zeroed, while this one reads the real record and drops those two angles itself.
void CActor::PlaceFromRecord(const EntityStateRecord& record)
{
    SVec3 position, angles;
    EntityStateRecord::GetPosition(record, position);
    EntityStateRecord::GetAngles(record, angles);
    // Upright, facing the stored yaw.
    SetAngles({0.0f, 0.0f, angles.z});
    SetOrigin(position);
}

// Returns the record that stands in for the actor, or null when none is made: a smart-out script
// ran instead, the actor belongs to a course, it is dead, or it is a non-persistent actor of a
// character with a linked second.
EntityStateRecord* CActor::MakeSmart()
{
    if (!m_smartOutScript.empty())
    {
        IEntityScript* script = GetEntityScript();
        const uint32_t owner = m_uHandle;
        script->SetOwner(&owner);
        script->SetActivator(nullptr);
        script->RunScript(m_smartOutScript.c_str(), false);
        script->ClearOwner();
        script->ClearActivator();
        return nullptr;
    }
    if (TestForm(kFormCourseActor))
    {
        if (GetSimulator().IsCourseActive())
            GetSimulator().OnCharacterDefeated(m_pRecord ? int32_t(m_pRecord->m_uTableIndex) : -1, -1,
                                               m_uHandle, -1);
        return nullptr;
    }
    if (IsDead()) return nullptr;
    if (HasSpawnSecond())
    {
        // SpawnLinkedSecond clears this bit on the second, so the second leaves no record of its
        // own. The actor that owns it makes a new one in LoadState.
        if (!(m_uState & kStatePersistent)) return nullptr;
        CActor* second = GetActor(Extras().m_uLinkedActor);
        // The owner and the stat record are both checked, so that an actor which merely sits
        // behind the stored handle is not acted on.
        if (second && second->GetOwner() == m_uHandle && second->GetStatRecord() == m_pRecord)
        {
            second->TryAct(nullptr, 0.0f, false, nullptr);
            Extras().m_uLinkedActor = 0;
        }
    }
    if (TestState(kSSpawnExactLocation) && m_uBrain)
        if (const SVec3* home = GetAi().GetBrainHomePosition(m_uBrain))
        {
            const float dx = home->x - m_vOrigin.x, dy = home->y - m_vOrigin.y, dz = home->z - m_vOrigin.z;
            // The comparison is on the squared distance, so anything more than about 1.41 units
            // from home is lifted by 6. It has to happen before the base class makes the record
            // for the lift to be in the recorded position.
            if (dx * dx + dy * dy + dz * dz > 2.0f) m_vOrigin.z += 6.0f;
        }
    EntityStateRecord* record = CPhysicalEntity::MakeSmart();
    // The base class may return null, so the record is tested before its flag byte is touched.
    if (record && TestFlag(kFlagSmartEnt)) Byte9(*record) |= kSmartEntCopy;
    ExitCurrentNode();
    return record;
}

void CActor::SpawnLinkedSecond()
{
    // The guard makes repeated calls harmless: LoadState may call this twice for one record.
    if (!HasSpawnSecond() || GetEntity(Extras().m_uLinkedActor)) return;
    CActor* second = AsActor(SpawnEntity(m_defName.c_str(), m_defName.c_str(), m_vOrigin, m_vAngles, 0));
    if (!second) return;
    second->SetOwner(0);
    second->SetOwner(m_uHandle);
    // The link: the second takes this actor as its attacker, this actor keeps the second.
    second->m_uAttacker = m_uHandle;
    second->m_uVictimState = 2;
    Extras().m_uLinkedActor = second->GetHandle();
    second->SetFlagBit(kFlagNoCollide, true);
    second->PublishFlags();
    second->SetDamageClass(2);
    // The second rides on this actor at zero offset, which is why its collision is switched off
    // above: the two occupy the same place.
    second->AttachToCarrier(m_uHandle, 1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, nullptr, false);
    // MakeSmart relies on this bit to tell the second from the actor that owns it, as both are
    // made from the same definition.
    second->m_uState = uint8_t(second->m_uState & ~kStatePersistent);
    for (CActor* actor : {this, second})
    {
        actor->SetFlagBit(kFlagNoPush, true);
        actor->PublishFlags();
        actor->SetFlagBit(kFlagNoPickup, true);
        actor->PublishFlags();
    }
}

// The order matters: the powerup and the form flag are in place before the maximum health is
// computed, and health is filled to that new maximum last. Any health set before this call is
// lost.
void CActor::MakeMutant()
{
    if (m_pRecord && m_pRecord->m_pStats)
    {
        char skin[64] = "";
        m_pRecord->FormatSkinName(skin, int32_t(sizeof(skin)), m_pRecord->m_pStats->GetMutantSkin(), false);
        SetSkin(skin, int32_t(kOwnPool));
    }
    const TPowerupRef shared = GetPowerupAllocation().GetSharedPowerup(kSharedMutant);
    uint32_t source = 0;
    if (shared.IsValid()) AddPowerup(this, shared, nullptr, source, 0, false, false, 0.0f);
    SetForm(kFormMutant, true);
    if (m_pRecord) m_fMaxHealth = m_pRecord->ComputeMaxHealth(false, this, nullptr);
    SetHealth(m_fMaxHealth);
}

void CActor::ApplyTrackerPowerup()
{
    if (NamedValue(*this, CTalentValues::kValTracker) == 0.0f) return;
    const TPowerupRef shared = GetPowerupAllocation().GetSharedPowerup(kSharedTracker);
    if (shared.IsValid()) ScheduleAttachPowerup(PowerupHandleFromRef(shared), 0, 0, false, 0.0f);
}

void CActor::BorrowHeroSkin()
{
    if (!m_pRecord) return;
    // The talent values are brought up to date first, since the named value read next would
    // otherwise come from stale ones.
    if (m_pRecord->m_uFlagsB & kFlagB_TalentValuesStale) m_pRecord->RecomputeTalentValues(this);
    if (NamedValue(*this, CTalentValues::kHeroSkinVal) != 1.0f) return;
    auto modelName = [](CActor* actor) { return actor->GetModel() ? actor->GetModel()->GetSceneName() : ""; };
    auto poolOf = [](CActor* actor) {
        const SCharacterRecord* record = actor->GetStatRecord();
        return uint32_t(GetGame()->ClassifyName(record ? record->m_name.c_str() : ""));
    };
    CActor* chosen = nullptr;
    // A skin borrowed before is looked for first, by model name, so that the actor keeps the same
    // hero's look when it is made again. A new hero is drawn only when no other player hero wears
    // that model.
    if (!Extras().m_borrowedSkin.empty())
        for (int32_t i = 0; i < CGame::kPlayers && !chosen; ++i)
        {
            CActor* other = GetActor(GetGame()->GetPlayerHeroName(i));
            if (other && other != this && std::strcmp(modelName(other), Extras().m_borrowedSkin.c_str()) == 0)
            {
                chosen = other;
                ApplySkin(modelName(other), poolOf(other));
            }
        }
    if (!chosen)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < CGame::kPlayers; ++i)
        {
            CActor* other = GetActor(GetGame()->GetPlayerHeroName(i));
            if (!other || other == this) continue;
            ++n;
            // Gives each other hero an equal chance in one pass, for an even draw between 0 and 1.
            // The first is taken, the second replaces it with chance 1/2 and the third with chance
            // 1/3, so with three heroes the first is kept with 1/2 x 2/3 = 1/3.
            if (RandomFloat(false) * float(n) < 1.0f) chosen = other;
        }
        if (!chosen) return;
        const char* name = modelName(chosen);
        ApplySkin(name, poolOf(chosen));
        // Remembered for the search above, which compares it with the heroes' model names.
        Extras().m_borrowedSkin = handle_str<3>(name);
        SetScale(chosen->GetCharacterScaleFactor());
    }
    const SCharacterRecord* theirs = chosen->GetStatRecord();
    if (!theirs || !theirs->m_uMultipartHandle) return;
    // An existing multipart set is kept and applied again; a new empty one, named after the hero's
    // record, is made only when the actor has none.
    if (!m_uMultipartSet) m_uMultipartSet = GetMultipartManager().CreateEmpty(theirs->m_name.c_str()[0]
                                                                                   ? handle_str<0>(theirs->m_name.c_str())
                                                                                   : handle_str<0>());
    if (!m_uMultipartSet) return;
    GetMultipartManager().ApplyToModel(m_uMultipartSet, GetModel(), false);
}
