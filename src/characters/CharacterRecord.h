// A live character record: attributes, stat data, power slots, appearance, bolt-ons and
// stat effects, AI values; the hero snapshot; and the two shared attachment pools.
#pragma once
#include <cstdint>

#include "characters/Attributes.h"
#include "characters/ItemRecord.h"
#include "characters/Requirements.h"
#include "characters/StatsData.h"
#include "core/HandleStr.h"
#include "powerups/PowerupPools.h"
#include "quib/string.h"

class CActor;
class CSaveGameStream;

struct SPowerSlot
{
    quib::string_vs<20> m_name; // 20 text bytes and the guard byte
    uint8_t m_uFlags = 1;       // bit 0 locked

    // At most 19 characters are kept.
    void SetName(const char* name) { m_name.assign(name ? name : ""); }
    bool IsLocked() const { return (m_uFlags & 1u) != 0; }
    void SetLocked(bool locked) { m_uFlags = uint8_t((m_uFlags & ~1u) | (locked ? 1u : 0u)); }
};
static_assert(sizeof(SPowerSlot) == 22);

// Power names offered for a slot, at most 10.
struct SPowerList
{
    static constexpr int32_t kMax = 10;
    quib::string_vs<20> m_aNames[kMax];
    int32_t m_iCount = 0;
    // The entry `step` places from current, wrapping at both ends; the first entry when
    // current is not listed, current itself for an empty list.
    const char* GetNext(const char* current, int32_t step) const;
};

// Whether a talent type fits a power slot: slots 0 and 1 attacks, 2 boosts, 3 the team
// and single vorkan powers.
bool PowerTypeFitsSlot(int32_t type, int32_t slot);

struct SBoltOnRecord
{
    quib::string_vs<64> m_model;
    quib::string_vs<32> m_modelBolt;
    quib::string_vs<32> m_anim;
    uint32_t m_uBoneIndex = 0;
    uint32_t m_uSlot = 0;
    // The conditions under which the bolt-on is shown.
    CRequirements m_requirements;
    uint8_t m_uGroup = 0;
    uint8_t m_uMenuOnly = 0;
};

struct SStatEffectRecord
{
    quib::string_vs<64> m_effect;
    quib::string_vs<20> m_anim;
    quib::string_vs<20> m_boltPoint;
    uint32_t m_uBoneIndex = 0xFFFFFFFFu;
    int32_t m_iSkin = -1;
    uint8_t m_uFxLevel = 0;
    uint8_t m_uFlags = 0; // bit 0 menu only, bit 1 zone only
};

// The shared pools: 32 bolt-ons and 36 stat effects, by generation handle (0 for none).
uint32_t AllocBoltOnRecord();
SBoltOnRecord* GetBoltOnRecord(uint32_t handle);
void FreeBoltOnRecord(uint32_t handle);
int32_t GetBoltOnRecordsInUse();
uint32_t AllocStatEffectRecord();
SStatEffectRecord* GetStatEffectRecord(uint32_t handle);
void FreeStatEffectRecord(uint32_t handle);
int32_t GetStatEffectRecordsInUse();

// Flags of the record's three flag bytes.
enum : uint8_t
{
    kFlagA_WillFlee = 1u << 0,
    kFlagA_CanFly = 1u << 1,
    kFlagA_SeeStealthed = 1u << 2,
    kFlagA_Large = 1u << 3,
    kFlagA_TeleportPathFail = 1u << 4,
    kFlagA_XpExempt = 1u << 5,
    kFlagA_IgnoreBoundsScaling = 1u << 6,
    kFlagA_CanBeAllyThrown = 1u << 7,
    kFlagB_AiForceRanged = 1u << 0,
    kFlagB_AiNoMelee = 1u << 1,
    kFlagB_AiNoStraffe = 1u << 2,
    kFlagB_AiNoCover = 1u << 3,
    kFlagB_TalentValuesStale = 1u << 4,
    kFlagB_CanThrowAlly = 1u << 5,
    kFlagB_Selectable = 1u << 6,
    kFlagB_NonHumanoid = 1u << 7,
    kFlagC_StandardPainOnly = 1u << 0,
    kFlagC_ScaleAttacks = 1u << 1,
    kFlagC_TargetHeight = 1u << 2,
    kFlagC_AlwaysFlying = 1u << 3,
    kFlagC_TeamRecord = 1u << 4,
    kFlagC_WeaponNoAcc = 1u << 5,
    kFlagC_CannotBeStoodOn = 1u << 6,
    // Handed on from the actor's pending skill-increase mark by the idle node.
    kFlagC_SkillIncreaseMark = 1u << 7,
};

struct SCharacterSnapshot;

// A powerup definition the record grants to its actors, with the magnitude the attached
// powerup takes and the package category its effects are preloaded into.
struct SGrantedPowerup
{
    TPowerupRef m_def;
    float m_fMagnitude = 0.0f;
    uint32_t m_uCategory = 0;
};

// The actors that play one record, at most 64.
struct SActorList
{
    static constexpr int32_t kMax = 64;
    CActor* m_apActors[kMax] = {};
    int32_t m_iCount = 0;
    bool Contains(const CActor* actor) const;
    // Appends unless listed or full.
    void Add(CActor* actor);
};

struct SCharacterRecord
{
    static constexpr int32_t kPowerSlots = 4;
    static constexpr int32_t kBoltOns = 7;
    static constexpr int32_t kStatEffects = 7;
    static constexpr int32_t kSkins = 6;
    static constexpr int32_t kGrantedPowerups = 32;
    static constexpr int32_t kPowerBytes = kPowerSlots * int32_t(sizeof(SPowerSlot));

    SCharacterRecord();

    CAttributes m_attributes;
    IStatsData* m_pStats = nullptr;
    SPowerSlot m_aPowers[kPowerSlots];
    uint8_t m_uSkinIndex = 0;
    uint32_t m_auBoltOns[kBoltOns] = {};
    uint32_t m_auStatEffects[kStatEffects] = {};
    uint32_t m_uStatEffectCount = 0;
    quib::string_vs<32> m_name;
    quib::string_vs<32> m_displayName;
    quib::string_vs<32> m_alternateName;
    quib::string_vs<32> m_powerStyle;
    quib::string_vs<32> m_moveSet;
    quib::string_vs<32> m_animSet;
    quib::string_vs<32> m_animClass;
    quib::string_vs<32> m_footstepFx;
    quib::string_vs<32> m_soundDir;
    int32_t m_iGrabBolt = 0;
    uint8_t m_auSkins[kSkins] = {};
    handle_str<0> m_aSkinNames[kSkins];
    uint8_t m_uCharacterNumber = 0;
    uint8_t m_uHeaviness = 1;
    uint16_t m_uTableIndex = 0;
    uint8_t m_uStructure = 0; // "structure": 0 frail .. 2 unbreakable
    uint8_t m_uMenuLocation = 1;
    float m_afSize[3] = {32.0f, 32.0f, 72.0f};
    uint32_t m_uTeam = 28;
    int32_t m_iWeapon = -1;
    int32_t m_iComboLevel = 0;
    uint8_t m_uMaterial = 0;
    uint8_t m_uFlagsA = 0;
    uint8_t m_uFlagsB = kFlagB_Selectable;
    uint8_t m_uFlagsC = 0;
    float m_fScaleFactor = 1.0f;
    uint32_t m_uUseCount = 0;
    uint32_t m_uMultipartHandle = 0;
    int32_t m_iCounter = 0;
    SGrantedPowerup m_aGranted[kGrantedPowerups];
    uint16_t m_uRaceMask = 0;
    uint16_t m_uAiClassType = 0;
    uint16_t m_uAlertRadius = 250;
    uint16_t m_uAttackRange = 70;
    float m_fGrabChance = 20.0f;
    float m_fPickupThrowChance = 35.0f;
    int32_t m_iScriptLevel = 0;
    float m_fFleeDistance = 100.0f;
    float m_fMeleeTimerOffset = 0.6f;
    float m_fMeleeTimerRandomAdd = 1.2f;
    float m_fRangedTimerOffset = 1.2f;
    float m_fDangerRating = 5.0f;
    float m_fAiPickupWeaponChance = 0.0f;

    bool IsXpExempt() const { return (m_uFlagsA & kFlagA_XpExempt) != 0; }
    // A big ("large") character shoves what it bumps and turns slowly.
    bool IsLarge() const { return (m_uFlagsA & kFlagA_Large) != 0; }
    // The scale its actors are drawn at before any change; 1.0 for a bad value.
    float GetBaseScale() const { return m_fScaleFactor > 0.0f ? m_fScaleFactor : 1.0f; }
    bool IsTeamRecord() const { return (m_uFlagsC & kFlagC_TeamRecord) != 0; }
    // No teleport lands on the head of such a character.
    bool CannotBeStoodOn() const { return (m_uFlagsC & kFlagC_CannotBeStoodOn) != 0; }
    bool HasSkillIncreaseMark() const { return (m_uFlagsC & kFlagC_SkillIncreaseMark) != 0; }
    void SetSkillIncreaseMark() { m_uFlagsC = uint8_t(m_uFlagsC | kFlagC_SkillIncreaseMark); }
    bool IsHeroFileEntry() const;
    uint32_t GetExperience() const { return m_pStats ? m_pStats->GetExperience() : 0; }

    // Lifecycle.
    void Release();
    void ReplaceStats(int32_t kind);
    void ReleaseStats();

    // Bolt-ons and stat effects.
    bool AddBoltOn(int32_t position, uint32_t slot, uint32_t boneIndex, const char* model,
                   const char* modelBolt, const char* anim, uint8_t group, bool menuOnly,
                   const XmlbNode* requirements = nullptr);
    bool GetBoltOn(int32_t position, uint8_t group, uint32_t* outSlot, uint32_t* outBone,
                   const char** outModel, const char** outModelBolt, const char** outAnim, bool* outMenuOnly,
                   const CRequirements** outRequirements = nullptr) const;
    void ReleaseBoltOns();
    void AddStatEffect(const char* effect, const char* anim, uint32_t boneIndex, int32_t skin,
                       uint8_t fxLevel, const char* boltPoint, bool menuOnly, bool zoneOnly);
    const SStatEffectRecord* NextStatEffect(const char* anim, int32_t n, uint32_t* outBone,
                                            uint8_t* outFxLevel, const char** outBoltPoint) const;
    void ReleaseStatEffects();

    // Snapshots and save blocks.
    void TakeSnapshot(SCharacterSnapshot& snapshot) const;
    void RestoreSnapshot(const SCharacterSnapshot& snapshot);
    void CopyStoredPlayer(SCharacterSnapshot& snapshot) const;
    void WriteSaveBlock(CSaveGameStream& stream) const;

    // Levels and experience.
    void AddExperience(int32_t amount, bool flag = false);
    int32_t UpdateLevelFromXp();
    int32_t ProcessLevelUps();
    bool CanSpendPoints() const;
    void AddTeamExperience(int32_t amount);
    int32_t UpdateTeamLevel();
    int32_t ProcessTeamLevels();
    void SetLevelExperience(int32_t teamLevel);
    void RaiseAttribute(uint32_t i);

    // Derived values and later operations, with the least behaviour their callers need.
    uint16_t GetEffectiveLevel() const;
    // The skin as a number: slot 0's with useFirst, else the current slot's (1 for a
    // custom skin); the skin name is the character number and that number, "0702".
    uint8_t GetSkinNumber(bool useFirst) const;
    int32_t FormatSkinName(char* buffer, int32_t size, int32_t skin, bool useFirst) const;
    // The name of power slot 0..3; the empty text for any other slot.
    const char* GetPowerName(int32_t slot) const;
    void SetNpcLevel(int32_t level);
    // The bonus ranks of the granted team powers (talent types 0 and 1) follow the
    // effective level: none below level 10, 1 at 10 rising to 8 from 45.
    void ScaleTalentBonusRanks();
    // Derived stats. With an actor its stat cache's effects count; the bonus out receives
    // how much they added.
    int32_t GetAttributeTotal(int32_t attribute, CActor* actor, bool flag, int32_t* bonus) const;
    int32_t GetStrengthTotal(bool flag, CActor* actor, int32_t* bonus) const { return GetAttributeTotal(0, actor, flag, bonus); }
    int32_t GetBodyTotal(bool flag, CActor* actor, int32_t* bonus) const { return GetAttributeTotal(1, actor, flag, bonus); }
    int32_t GetMindTotal(bool flag, CActor* actor, int32_t* bonus) const { return GetAttributeTotal(2, actor, flag, bonus); }
    float ComputeMaxHealth(bool flag, CActor* actor, int32_t* bonus) const;
    float ComputeMaxEnergy(bool flag, CActor* actor, int32_t* bonus) const;
    float GetStrengthDamageScale(bool flag, CActor* actor) const;
    float GetAttributeScale(bool flag, CActor* actor) const;
    float GetMindPowerScale(bool flag, CActor* actor) const;
    int32_t GetRevivePrice() const;
    // Writes the talent values of every held talent at its effective level afresh.
    void RecomputeTalentValues(const CActor* actor);
    // Brings the record onto its actors: talent values, granted powerups, maxima (refilled
    // outside combat zones, never lowered below what the actor had in combat zones).
    void ApplyToActor(CActor* actor, SActorList* list);
    // The record's actors (and actor) take their maximum health and energy from the record
    // again, their health and energy kept within them; after attribute changes.
    void RefreshDerivedStats(CActor* actor);
    // After equipment changed: the talent and item powerups are built again and attached
    // to the record's actors (and actor), whose maxima follow.
    void RefreshEquipment(CActor* actor);
    // ApplyToActor, then each of the record's actors refreshes its brain's handlers.
    void ApplyToActorAndRefresh(CActor* actor);
    // The first granted entry without a valid definition; false when the list is full.
    bool FindFreeGrantedSlot(int32_t* outIndex) const;
    // Rebuilds the powerups of the party's heroes together, sharing those whose scope
    // reaches the other heroes.
    static void ApplyToParty(CActor* const* party, int32_t count);
    // The world's actors that play this record, then actor when given.
    void CollectActors(SActorList& list, CActor* actor) const;
    // Fills the granted list from the held talents' level powerups of unlimited life.
    void ApplyTalentPowerups(CActor* actor);
    // Takes the record's powerups off its actors and empties the granted list.
    void DetachPowerups(CActor* actor);
    // Adds an item's powerup of unlimited life; false when it cannot be kept.
    bool AddGrantedPowerup(const TPowerupRef& definition, float magnitude, bool fromEquipment);
    // A worn item's powerup: granted as coming from equipment (its category is always the
    // zone's, 12).
    bool AddItemPowerup(const TPowerupRef& powerup, float magnitude, int32_t)
    {
        return AddGrantedPowerup(powerup, magnitude, true);
    }
    void ApplyGrantedPowerups(CActor* actor);
    void RemoveGrantedPowerups(CActor* actor) const;
    void PrecacheGrantedPowerups() const;
    uint32_t CountGrantedPowerups(bool onlyFromEquipment) const;
    // Re-attaches the record's talent and granted powerups to its actors (and actor);
    // the second argument is the callers' kind of refresh and changes nothing here.
    void RefreshPassivePowerups(CActor* actor, bool players);
    bool IsGrantedListFull() const { return CountGrantedPowerups(false) == uint32_t(kGrantedPowerups); }
    int32_t GetControllingPlayer(bool allowNone) const;
    uint32_t CountSkins() const;
    // Loads the character's model package of a kind for a package category (3, 8 to 11
    // or 12), with a custom skin number when customSkin is 0 or more; a hero category whose
    // player already has that package loads only the fight styles and the talents.
    void ChangeSkin(int32_t category, int32_t customSkin, int32_t kind);
    // Use counting: the first use loads the voice banks, a player's character's skin
    // package and talents; the last release (or a forced one) unloads them.
    void AddUse(int32_t customSkin);
    void ReleaseUse(bool force);
    uint32_t GetUseCount() const { return m_uUseCount; }
    void ResetUseCount() { m_uUseCount = 0; }
    uint32_t IncrementUseCount() { return ++m_uUseCount; }
    // Never below 0: a count that wrapped would read as a live use.
    uint32_t DecrementUseCount() { return m_uUseCount ? --m_uUseCount : 0; }
    // The name shown for the character: a leader actor's leader name, else the alternate
    // name when there is one, else the display name.
    const char* GetDisplayName(const CActor* actor) const;
    // Skin unlocks live in the options: slots 1 to 5 can be unlocked and locked.
    bool IsSkinUnlocked(int32_t slot) const;
    void UnlockSkin(int32_t slot);
    void LockSkin(int32_t slot);
    uint32_t CountUnlockedAltSkins() const;
    // The next unlocked skin slot after the current one becomes current; the index.
    uint8_t NextUnlockedSkin();
    // A hero file's record gives each power slot whose power it does not hold at a level
    // the first power that fits the slot.
    void FillDefaultPowers();
    // The learned powers that may go into a power slot, in talent-table order; the count.
    int32_t ListAssignablePowers(SPowerList& list, int32_t slot) const;
    // The first slot holding the power name exactly; 0xFFFFFFFF none.
    uint32_t FindPowerSlot(const char* name) const;
    void SetPowerName(int32_t slot, const char* name);
    bool IsPowerSlotLocked(int32_t slot) const;
    // The same bit 0 as the combat code reads it: a set bit (every fresh slot's) lets the
    // slot's power start from the power buttons; slots out of range count as enabled.
    bool IsPowerSlotEnabled(int32_t slot) const { return IsPowerSlotLocked(slot); }
    bool SetPowerSlotLocked(int32_t slot, bool locked);
    // The four default powers, each slot locked; the slots' other flags stay.
    void ResetPowerSlots();
    // The power name of the first held talent of the type with a granted level; "" none.
    const char* GetGrantedPowerOfType(int32_t type) const;
    // Skin texts: the skin name "0702" (above), a skin code ("%04d" of a code not 0), the
    // skin's display name from data, and the model paths of a kind (0 fight styles, 1 the
    // non-combat model, 2 the model) under "generated/characters/".
    int32_t FormatSkinCode(int32_t code, char* out, int32_t size) const;
    // The character number, two digits below 100, else three; the length.
    int32_t FormatCharacterNumber(char* out, int32_t size) const;
    // The skin codes of the stat data's leader and mutant skins.
    int32_t FormatLeaderSkinCode(char* out, int32_t size) const;
    int32_t FormatMutantSkinCode(char* out, int32_t size) const;
    int32_t FormatSkinDisplayName(char* out, int32_t size, int32_t skin, bool useFirst) const;
    bool BuildModelPath(char* out, int32_t size, int32_t kind) const;
    void CommitPending() { m_attributes.CommitPending(); }
    uint16_t FindStyleTalent() const { return m_attributes.FindStyleTalent(); }
    void SetAiLevel(uint8_t v) { m_attributes.SetAiLevel(v); }
    void SetAiPower(uint8_t v) { m_attributes.SetAiPower(v); }
};

// Re-attaches the passive powerups of each player's character record.
void RefreshPlayersPassivePowerups();

// Empties a package category of talents, packages and effects.
void UnloadCharacterCategory(uint32_t category);

// What a hero snapshot keeps: the attribute block, the hero save block, the power slots,
// the skin, and the first equipped item's saved state.
struct SCharacterSnapshot
{
    CAttributes m_attributes;
    CStatsHero m_stats;
    SPowerSlot m_aPowers[SCharacterRecord::kPowerSlots];
    uint8_t m_uSkinIndex = 0;
    SItemSaveRecord m_item;

    void WriteSaveBlock(CSaveGameStream& stream) const;
};

// The bytes of one record or snapshot block in the save stream, checked before use.
struct SRecordSaveBlock
{
    static constexpr int32_t kBytes = CAttributes::kSaveBytes + SItemSaveRecord::kBytes +
                                      int32_t(sizeof(SHeroSavedBlock)) + SCharacterRecord::kPowerBytes + 1;
    uint8_t m_auAttributes[CAttributes::kSaveBytes];
    SItemSaveRecord m_item;
    SHeroSavedBlock m_hero;
    uint8_t m_auPowers[SCharacterRecord::kPowerBytes];
    uint8_t m_uSkinIndex;

    // A record without hero stat data has no stat part.
    bool Read(CSaveGameStream& stream, bool heroStats);
    bool Check() const;
    void ApplyPowers(SPowerSlot (&out)[SCharacterRecord::kPowerSlots]) const;
};
