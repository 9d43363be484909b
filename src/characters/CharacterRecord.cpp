// Character record lifecycle: construction, release, stat data replacement, the shared
// bolt-on and stat-effect pools, snapshots and the record's save block.
#include "characters/CharacterRecord.h"

#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "core/BuiltOnFirstUse.h"
#include "core/HandlePool.h"
#include "actors/MultipartManager.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"
#include "simulator/Simulator.h"
#include "online/session/NetPlayManager.h"

namespace
{
// Looks after a character record from construction to release, along with its snapshots, its save
// data and the values derived from it. Bolt-ons and stat effects live in two pools shared by all
// records; a record keeps handles, with 0 for none, and must give them back through Release.
// Allocation builds a fresh object in the slot taken and returns 0 when the pool is full. Save
// data has one fixed order, attributes, stats, powers and skin index, which the writers and the
// reader must keep alike. Stored data is read, then checked, and only then applied.
template <class T, uint32_t N> uint32_t Alloc(CHandlePool<T, N>& pool)
{
    const int32_t index = pool.Take();
    if (index < 0) return 0;
    new (pool.Slot(index)) T();
    return pool.HandleAt(index);
}

CHandlePool<SBoltOnRecord, 32>& BoltOnPool()
{
    static CHandlePool<SBoltOnRecord, 32> s_pool;
    return s_pool;
}

constinit CBuiltOnFirstUse<CHandlePool<SStatEffectRecord, 36>> g_statEffects;

CHandlePool<SStatEffectRecord, 36>& StatEffectPool()
{
    return g_statEffects.Get([] { g_statEffects.Destroy(); });
}

void DefaultPowers(SPowerSlot (&slots)[SCharacterRecord::kPowerSlots])
{
    for (int32_t i = 0; i < SCharacterRecord::kPowerSlots; ++i)
    {
        slots[i].m_name.assign(CCharacters::GetDefaultPowerName(i));
        slots[i].m_uFlags = 1;
    }
}
} // namespace

uint32_t AllocBoltOnRecord()
{
    return Alloc(BoltOnPool());
}
SBoltOnRecord* GetBoltOnRecord(uint32_t handle)
{
    return BoltOnPool().Find(handle);
}
void FreeBoltOnRecord(uint32_t handle)
{
    // ReleaseBoltOns passes every position through here, including those that hold 0, so this path
    // has to accept a handle that names no record.
    BoltOnPool().Release(BoltOnPool().IndexOfHandle(handle));
}
int32_t GetBoltOnRecordsInUse()
{
    return BoltOnPool().GetUsedCount();
}
uint32_t AllocStatEffectRecord()
{
    return Alloc(StatEffectPool());
}
SStatEffectRecord* GetStatEffectRecord(uint32_t handle)
{
    return StatEffectPool().Find(handle);
}
void FreeStatEffectRecord(uint32_t handle)
{
    StatEffectPool().Release(StatEffectPool().IndexOfHandle(handle));
}
int32_t GetStatEffectRecordsInUse()
{
    return StatEffectPool().GetUsedCount();
}

// ---------------------------------------------------------------------------------------

SCharacterRecord::SCharacterRecord()
{
    DefaultPowers(m_aPowers);
    m_displayName.assign("none");
    m_animSet.assign("00_testguy");
    m_animClass.assign("humanoid");
}

bool SCharacterRecord::IsHeroFileEntry() const
{
    return GetCharacters().IsHeroEntry(int16_t(m_uTableIndex));
}

void SCharacterRecord::Release()
{
    if (m_uMultipartHandle)
    {
        // The handle is zeroed after the part is freed, as the pooled handles and the stats
        // pointer are below, so a second Release does not free the same things again.
        GetMultipartManager().FreePart(m_uMultipartHandle);
        m_uMultipartHandle = 0;
    }
    ReleaseBoltOns();
    ReleaseStatEffects();
    // Powerups are detached while the stat data and the attributes still exist; both go only
    // afterwards.
    DetachPowerups(nullptr);
    ReleaseStats();
    m_attributes.Reset();
}

void SCharacterRecord::ReplaceStats(int32_t kind)
{
    // The old stat data is freed before the new is allocated and nothing is carried over, so
    // pointers to the old data must not be kept across this call.
    ReleaseStats();
    m_pStats = GetCharacters().AllocStatData(kind);
}

void SCharacterRecord::ReleaseStats()
{
    // The stat data belongs to the character system's store, so it is handed back there and not
    // deleted. Other methods test the pointer for null before they use it.
    if (m_pStats) GetCharacters().FreeStatData(m_pStats);
    m_pStats = nullptr;
}

bool SCharacterRecord::AddBoltOn(int32_t position, uint32_t slot, uint32_t boneIndex, const char* model,
                                 const char* modelBolt, const char* anim, uint8_t group, bool menuOnly,
                                 const XmlbNode* requirements)
{
    // Positions past the record's seven, and elements that find the pool full, are dropped.
    if (position < 0 || position >= kBoltOns) return false;
    // A position that already has a live record is overwritten in place and takes no second pool
    // entry. When the pool is full the handle stays 0, the lookup below finds nothing and the call
    // returns false.
    if (!GetBoltOnRecord(m_auBoltOns[position])) m_auBoltOns[position] = AllocBoltOnRecord();
    SBoltOnRecord* entry = GetBoltOnRecord(m_auBoltOns[position]);
    if (!entry) return false;
    entry->m_model.assign(model);
    entry->m_modelBolt.assign(modelBolt);
    entry->m_anim.assign(anim);
    entry->m_uBoneIndex = boneIndex;
    entry->m_uSlot = slot;
    entry->m_uGroup = group;
    entry->m_uMenuOnly = menuOnly ? 1 : 0;
    // The entry may be a reused one; clearing first keeps the old requirements from applying to a
    // bolt-on that comes without any.
    entry->m_requirements.Clear();
    if (requirements) entry->m_requirements.Load(requirements);
    return true;
}

bool SCharacterRecord::GetBoltOn(int32_t position, uint8_t group, uint32_t* outSlot, uint32_t* outBone,
                                 const char** outModel, const char** outModelBolt, const char** outAnim,
                                 bool* outMenuOnly, const CRequirements** outRequirements) const
{
    const SBoltOnRecord* entry = nullptr;
    // Group 0 is looked up by position, and an entry of another group at that position counts as
    // absent. For other groups the position is ignored and the first entry of the group is taken.
    if (group == 0)
    {
        if (position < 0 || position >= kBoltOns) return false;
        entry = GetBoltOnRecord(m_auBoltOns[position]);
        if (!entry || entry->m_uGroup != 0) return false;
    }
    else
    {
        for (int32_t i = 0; i < kBoltOns && !entry; ++i)
        {
            const SBoltOnRecord* candidate = GetBoltOnRecord(m_auBoltOns[i]);
            if (candidate && candidate->m_uGroup == group) entry = candidate;
        }
        if (!entry) return false;
    }
    // The strings and requirements handed out point into the pooled record, so they hold only
    // until the bolt-on is replaced or released.
    if (outModel) *outModel = entry->m_model.c_str();
    if (outModelBolt) *outModelBolt = entry->m_modelBolt.c_str();
    if (outAnim) *outAnim = entry->m_anim.c_str();
    if (outBone) *outBone = entry->m_uBoneIndex;
    if (outSlot) *outSlot = entry->m_uSlot;
    if (outMenuOnly) *outMenuOnly = entry->m_uMenuOnly != 0;
    if (outRequirements) *outRequirements = &entry->m_requirements;
    return true;
}

void SCharacterRecord::ReleaseBoltOns()
{
    for (uint32_t& handle : m_auBoltOns)
    {
        FreeBoltOnRecord(handle);
        handle = 0;
    }
}

void SCharacterRecord::AddStatEffect(const char* effect, const char* anim, uint32_t boneIndex, int32_t skin,
                                     uint8_t fxLevel, const char* boltPoint, bool menuOnly, bool zoneOnly)
{
    if (m_uStatEffectCount >= uint32_t(kStatEffects)) return;
    const uint32_t handle = AllocStatEffectRecord();
    SStatEffectRecord* entry = GetStatEffectRecord(handle);
    // The handle is listed only once its record is known to exist, so an exhausted pool leaves the
    // count and the list as they were.
    if (!entry) return;
    m_auStatEffects[m_uStatEffectCount++] = handle;
    entry->m_effect.assign(effect);
    entry->m_anim.assign(anim);
    entry->m_uBoneIndex = boneIndex;
    entry->m_iSkin = skin;
    entry->m_uFxLevel = fxLevel;
    // Bit 1 limits the effect to menus and bit 2 to zones. With both set the value is 3, which
    // neither test in NextStatEffect excludes, so the effect shows in both places.
    entry->m_uFlags = uint8_t((menuOnly ? 1 : 0) | (zoneOnly ? 2 : 0));
    if (boltPoint) entry->m_boltPoint.assign(boltPoint);
}

const SStatEffectRecord* SCharacterRecord::NextStatEffect(const char* anim, int32_t n, uint32_t* outBone,
                                                          uint8_t* outFxLevel,
                                                          const char** outBoltPoint) const
{
    CMap& map = GetMap();
    bool zone = map.IsZoneActive() || map.IsLoading();
    const char* live = GetMenuMgr().GetLiveMenuName();
    // The team menu counts as a menu even while a zone is active or loading, so menu-only effects
    // show there and zone-only ones do not.
    if (live && strcasecmp(live, "team") == 0) zone = false;
    int32_t count = 0;
    for (uint32_t i = 0; i < m_uStatEffectCount && i < uint32_t(kStatEffects); ++i)
    {
        const SStatEffectRecord* entry = GetStatEffectRecord(m_auStatEffects[i]);
        if (!entry) continue;
        // The effect's skin counts from 1 and the record's index from 0: skin 3 fits index 2. The
        // value -1 fits every skin.
        if (entry->m_iSkin != -1 && entry->m_iSkin - 1 != int32_t(m_uSkinIndex)) continue;
        // An effect without an animation passes for any request; one that names an animation needs
        // the same name, so a null request finds only the unnamed ones.
        if (!entry->m_anim.empty() && (!anim || strcasecmp(entry->m_anim.c_str(), anim) != 0)) continue;
        const uint8_t only = entry->m_uFlags & 3u;
        if (zone && only == 1) continue;
        if (!zone && only == 2) continue;
        // n counts only the effects that passed the tests above, from 0. With three such effects
        // and n = 1, the first is passed over and the second returned; n = 3 gives null, which
        // ends a caller's walk.
        if (count++ != n) continue;
        if (outBone) *outBone = entry->m_uBoneIndex;
        if (outFxLevel) *outFxLevel = entry->m_uFxLevel;
        if (outBoltPoint) *outBoltPoint = entry->m_boltPoint.c_str();
        return entry;
    }
    return nullptr;
}

void SCharacterRecord::ReleaseStatEffects()
{
    for (uint32_t& handle : m_auStatEffects)
    {
        FreeStatEffectRecord(handle);
        handle = 0;
    }
    m_uStatEffectCount = 0;
}

// ---------------------------------------------------------------------------------------
// Snapshots and the save block

void SCharacterRecord::TakeSnapshot(SCharacterSnapshot& snapshot) const
{
    snapshot.m_attributes.Copy(m_attributes);
    for (int32_t i = 0; i < kPowerSlots; ++i)
        snapshot.m_aPowers[i] = m_aPowers[i];
    snapshot.m_uSkinIndex = m_uSkinIndex;
    // Only hero stats have a saved block and an item to keep. For other records the snapshot's
    // stats and item stay as they were, and the cast below depends on this test.
    if (m_pStats && m_pStats->IsHero())
    {
        snapshot.m_stats.CopySavedBlock(static_cast<const CStatsHero*>(m_pStats)->GetSavedBlock());
        static_cast<const CStatsHero*>(m_pStats)->WriteFirstItem(snapshot.m_item);
    }
}

void SCharacterRecord::RestoreSnapshot(const SCharacterSnapshot& snapshot)
{
    if (m_pStats) m_pStats->SetItemListDirty(false);
    // Powerups come off before the attributes are overwritten, so that detaching them cannot alter
    // the restored values.
    DetachPowerups(nullptr);
    m_attributes.Copy(snapshot.m_attributes);
    for (int32_t i = 0; i < kPowerSlots; ++i)
        m_aPowers[i] = snapshot.m_aPowers[i];
    m_uSkinIndex = snapshot.m_uSkinIndex;
    if (m_pStats && m_pStats->IsHero())
    {
        CStatsHero* hero = static_cast<CStatsHero*>(m_pStats);
        hero->CopySavedBlock(snapshot.m_stats.GetSavedBlock());
        // The items now equipped are discarded before the snapshot's item is put on, since the
        // snapshot carries just one item.
        hero->DiscardEquippedItems();
        hero->EquipFromRecord(snapshot.m_item);
    }
}

void SCharacterRecord::CopyStoredPlayer(SCharacterSnapshot& snapshot) const
{
    if (m_pStats && m_pStats->IsHero()) snapshot.m_stats.SetStoredPlayer(m_pStats->GetStoredPlayer());
}

namespace
{
void WritePowers(CSaveGameStream& stream, const SPowerSlot (&slots)[SCharacterRecord::kPowerSlots],
                 uint8_t skinIndex)
{
    // The slots go out as raw memory, so the layout of SPowerSlot is part of the save format:
    // reordering or resizing its members breaks Read, Check and ApplyPowers.
    stream.WriteBytes(slots, SCharacterRecord::kPowerBytes);
    stream.WriteBytes(&skinIndex, 1);
}
} // namespace

void SCharacterRecord::WriteSaveBlock(CSaveGameStream& stream) const
{
    m_attributes.WriteSaveBlock(stream);
    // A record without stat data writes nothing between attributes and powers. The stream does not
    // mark this, so whoever reads the block has to know it and tell Read through heroStats.
    if (m_pStats) m_pStats->SaveState(stream);
    WritePowers(stream, m_aPowers, m_uSkinIndex);
}

void SCharacterSnapshot::WriteSaveBlock(CSaveGameStream& stream) const
{
    m_attributes.WriteSaveBlock(stream);
    m_stats.SaveState(stream);
    WritePowers(stream, m_aPowers, m_uSkinIndex);
}

bool SRecordSaveBlock::Read(CSaveGameStream& stream, bool heroStats)
{
    // Both are reset first because Check examines the hero block even when heroStats is false;
    // stale contents from an earlier read must not decide the result.
    m_item.MakeEmpty();
    m_hero = SHeroSavedBlock();
    // Points and talents are read one after the other into a single buffer, which CheckBytes later
    // examines as a whole. After a failed read the block is only partly filled and must not be
    // applied.
    if (!stream.ReadBytes(m_auAttributes, CAttributes::kPointsBytes) ||
        !stream.ReadBytes(m_auAttributes + CAttributes::kPointsBytes, CAttributes::kTalentBytes))
        return false;
    if (heroStats && (!stream.ReadBytes(m_item.m_au, SItemSaveRecord::kBytes) ||
                      !stream.ReadBytes(&m_hero, int32_t(sizeof(m_hero)))))
        return false;
    return stream.ReadBytes(m_auPowers, SCharacterRecord::kPowerBytes) && stream.ReadBytes(&m_uSkinIndex, 1);
}

bool SRecordSaveBlock::Check() const
{
    // Skin indexes 0 to 6 pass.
    if (!CAttributes::CheckBytes(m_auAttributes) || !m_hero.Check() || m_uSkinIndex > 6) return false;
    // Each power slot is 20 text bytes with a zero among them, the guard byte and a flag.
    for (int32_t i = 0; i < SCharacterRecord::kPowerSlots; ++i)
    {
        const uint8_t* slot = m_auPowers + i * int32_t(sizeof(SPowerSlot));
        // ApplyPowers takes the text as a zero-terminated string, so a slot without a zero in its
        // first 20 bytes would be read past its end.
        if (!std::memchr(slot, 0, 20) || slot[20] != 0x7F) return false;
    }
    return true;
}

void SRecordSaveBlock::ApplyPowers(SPowerSlot (&out)[SCharacterRecord::kPowerSlots]) const
{
    for (int32_t i = 0; i < SCharacterRecord::kPowerSlots; ++i)
    {
        // Relies on Check having passed. Byte 20 of a slot is the guard, which is not copied, and
        // byte 21 holds the flags.
        const uint8_t* slot = m_auPowers + i * int32_t(sizeof(SPowerSlot));
        out[i].m_name.assign(reinterpret_cast<const char*>(slot));
        out[i].m_uFlags = slot[21];
    }
}

// ---------------------------------------------------------------------------------------
// Derived values

uint16_t SCharacterRecord::GetEffectiveLevel() const
{
    // The team record is answered first, from its stats, and so never gets the boss boost. For a
    // boss of level 20, a boost of 5 gives 25.
    if (IsTeamRecord() && m_pStats) return m_pStats->GetTeamLevel();
    // A running course's boss gains the course's level boost (16-bit arithmetic).
    if (GetSimulator().IsCourseBoss(m_name.c_str()))
        return uint16_t(m_attributes.GetLevel() + GetSimulator().GetBossLevelBoost());
    return m_attributes.GetLevel();
}

void SCharacterRecord::SetNpcLevel(int32_t level)
{
    // Entries of the hero file keep their level; the call does nothing for them.
    if (IsHeroFileEntry()) return;
    // The level is held within 1 to 99: 0 becomes 1 and 150 becomes 99. Clamping before the cast
    // matters, since a byte would turn 300 into 44.
    m_attributes.SetLevel(uint8_t(level < 1 ? 1 : (level > 99 ? 99 : level)));
    if (m_pStats && m_pStats->IsStatsFromLevel())
    {
        const int32_t l = m_attributes.GetLevel();
        // Four fifths of the level, rounded down: 7 gives 5.6 and so 5. Level 1 gives 0, which the
        // table below raises to 1.
        const int32_t low = int32_t(0.8f * float(l));
        const struct
        {
            const char* m_pszName;
            int32_t m_iLevel;
        } levels[] = {{"monst_dmg_high", l}, {"monst_dmg_low", low > 1 ? low : 1}, {"monst_health", l}};
        CTalentSystem& talents = GetTalentSystem();
        for (const auto& entry : levels)
            m_attributes.SetTalentBase(talents.FindTalentByName(entry.m_pszName), uint8_t(entry.m_iLevel));
        // The talent bases have changed but the values computed from them have not; the flag stays
        // up until RecomputeTalentValues has run.
        m_uFlagsB = uint8_t(m_uFlagsB | kFlagB_TalentValuesStale);
    }
}

uint32_t SCharacterRecord::CountSkins() const
{
    uint32_t n = 0;
    // Only non-zero entries count, wherever they stand, so the result is not a bound for indexing
    // the array: skins in places 0 and 3 give 2.
    for (uint8_t skin : m_auSkins)
        n += skin != 0 ? 1 : 0;
    return n;
}

int32_t SCharacterRecord::GetControllingPlayer(bool allowNone) const
{
    CInput& input = GetInput();
    // In an online game the host player's id is the default.
    CNetPlayManager& session = GetNetPlayManager();
    const int32_t host = session.HasState(2) ? session.GetHostPlayerId() : -1;
    // The fallback is the online host when there is one, otherwise the primary controller. It is
    // also the answer when the record's character is not among the players.
    const int32_t d = host >= 0 ? host : input.GetPrimaryController();
    int32_t r = d;
    CGame& game = GetGameObject();
    const int32_t p = game.FindPlayerByName(m_name.c_str());
    if (p >= 0)
    {
        const CActor* actor = nullptr;
        uint32_t heroes[CGame::kPlayers];
        const int32_t n = game.GetHeroes(heroes, -1);
        for (int32_t i = 0; i < n && !actor; ++i)
        {
            const CActor* hero = GetActor(heroes[i]);
            if (hero && strcasecmp(hero->GetCharacter().c_str(), m_name.c_str()) == 0) actor = hero;
        }
        if (!actor)
        {
            // With no hero actor in play, the player stored in the stats decides. A stored -1
            // becomes the default unless the caller allows none.
            const int32_t stored = m_pStats ? m_pStats->GetStoredPlayer() : -1;
            r = stored == -1 && !allowNone ? d : stored;
        }
        else if (!actor->IsAiControlled())
            r = actor->GetPlayerIndex();
        else
            r = allowNone ? -1 : d;
    }
    // The condition groups as (active or allowNone), then r or d. A caller that allows none gets r
    // as it is, be it -1 or a player with an inactive controller; others get the default in place
    // of an inactive one.
    return GetMultiplayer().IsControllerActive(r) || allowNone ? r : d;
}

void SCharacterRecord::RecomputeTalentValues(const CActor* actor)
{
    CTalentValues& values = GetTalentValues();
    CTalentSystem& talents = GetTalentSystem();
    // Values are cleared first, so that those of talents no longer held do not survive.
    values.ClearCharacter(this);
    // The held talents, highest value priority first: a value written by a talent of lower
    // priority wins. Unknown talents compare as equal.
    uint16_t order[CAttributes::kTalents];
    int32_t priority[CAttributes::kTalents];
    int32_t count = 0;
    for (uint32_t i = 0; i < m_attributes.GetTalentCount() && count < CAttributes::kTalents; ++i)
    {
        const uint16_t id = m_attributes.GetTalentEntry(i).m_uId;
        const ITalent* talent = talents.GetTalentById(id);
        const int32_t p = talent ? talent->GetValuePriority() : 0;
        int32_t at = count++;
        // An insertion sort with a strict comparison, so talents of equal priority keep the order
        // in which they are held: priorities 1, 3, 3, 2 end up as 3, 3, 2, 1. An unknown talent
        // sorts as 0 and is skipped when loading.
        while (at > 0 && priority[at - 1] < p)
        {
            order[at] = order[at - 1];
            priority[at] = priority[at - 1];
            --at;
        }
        order[at] = id;
        priority[at] = p;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const ITalent* talent = talents.GetTalentById(order[i]);
        if (!talent) continue;
        char parent[32];
        // The parent's values are loaded just before the talent's own, so where both write the
        // same value the talent's stays. Only the direct parent is loaded, not the parent's
        // parent.
        if (talent->GetParent(parent, sizeof(parent)) && parent[0])
        {
            const uint16_t parentId = talents.FindTalentByName(parent);
            if (const ITalent* p = talents.GetTalentById(parentId))
            {
                const int32_t level = m_attributes.GetEffectiveTalentLevel(parentId, actor, nullptr);
                p->LoadValues(uint8_t(level - 1), this, nullptr, false);
            }
        }
        const int32_t level = m_attributes.GetEffectiveTalentLevel(order[i], actor, nullptr);
        // Talent levels count from 1 but LoadValues takes an index from 0, so level 3 passes 2.
        talent->LoadValues(uint8_t(level - 1), this, nullptr, false);
    }
    // The named values are cached only after all talents have been loaded, because a later talent
    // may still overwrite an earlier one's value.
    values.CacheNamedValues();
    m_uFlagsB = uint8_t(m_uFlagsB & ~kFlagB_TalentValuesStale);
}
