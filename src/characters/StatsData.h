// The stat data of a character record: the interface every caller reads with its neutral
// defaults, a hero's data (experience, levels, team level, stored actor state, equipped
// item, the 48-byte saved block) and a non-player character's data (leader, skins,
// experience award, scales and switches).
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"
#include "core/HandleStr.h"
#include "quib/string.h"

// Gives heroes and non-player characters one set of virtual calls, so a caller can ask for any
// stat without first testing the kind. What a kind lacks falls through to the base, where getters
// return a fixed value and setters drop their argument. CStatsHero keeps most of its state in
// SHeroSavedBlock, which goes into a save as raw bytes, with the worn item saved beside it as a
// record. CStatsNPC holds plain fields, has no save form and starts from its own Reset. Both pack
// their switches into one flag byte through a private SetFlag.
class CActor;
class CSaveGameStream;
struct SCharacterRecord;

// A new stat needs a default here that reads sensibly for the kind that does not override it,
// since a caller gets no sign that a set was ignored.
class IStatsData
{
  public:
    virtual ~IStatsData() = default;
    virtual bool IsHero() const { return false; }

    // For a kind without a save form, loading reports false and reads nothing, and saving writes
    // nothing, so the stream position does not move.
    virtual bool LoadState(CSaveGameStream&) { return false; }
    virtual void SaveState(CSaveGameStream&) const {}
    virtual void Reset() {}
    virtual uint32_t GetExperience() const { return 0; }
    virtual void SetExperience(uint32_t) {}
    // Levels default to 1, the value a fresh hero block also starts with, not to 0.
    virtual uint8_t GetProcessedLevel() const { return 1; }
    virtual void SetProcessedLevel(uint8_t) {}
    virtual float GetRageFraction() const { return 0.0f; }
    virtual void SetRageFraction(float) {}
    virtual void ClearStoredState(bool) {}
    virtual bool CaptureActorState(const CActor*) { return false; }
    virtual bool RestoreActorState(CActor*) const { return false; }
    virtual bool IsStoredDead() const { return false; }
    virtual bool HasStoredState() const { return false; }
    virtual float GetStoredHealth() const { return 0.0f; }
    virtual float GetStoredEnergy() const { return 0.0f; }
    // The default 0 is a real player index, whereas a hero without a player reads -1.
    // HasStoredState tells whether there is stored state behind the number.
    virtual int32_t GetStoredPlayer() const { return 0; }
    virtual void SetStoredPlayer(int32_t) {}
    virtual uint8_t GetBonusHealth() const { return 0; }
    virtual void SetBonusHealth(uint8_t) {}
    virtual uint8_t GetBonusEnergy() const { return 0; }
    virtual void SetBonusEnergy(uint8_t) {}
    virtual void UnequipAllItems(int32_t) {}
    virtual int32_t GetEntryCount() const { return 0; }
    virtual SItemHandle GetEntry(int32_t) const { return SItemHandle(); }
    virtual SItemHandle FindEquippedItem(const SItemHandle&) const { return SItemHandle(); }
    virtual SItemHandle FindEquippedByCategory(int32_t) const { return SItemHandle(); }
    // The list calls fail quietly on a character that cannot wear items: false here, an empty
    // handle from the searches and a count of 0.
    virtual bool EquipItem(const SItemHandle&) { return false; }
    virtual bool UnequipItem(const SItemHandle&, int32_t) { return false; }
    virtual bool UnequipValidItems(int32_t) { return false; }
    virtual bool DiscardEquippedItems() { return false; }
    virtual bool IsItemListDirty() const { return false; }
    virtual void SetItemListDirty(bool) {}
    // Writes 0 even on failure, so the caller's variable is defined whatever the result. A null
    // out is accepted.
    virtual bool GetEquippedItemGroup(uint32_t* out) const
    {
        if (out) *out = 0;
        return false;
    }
    virtual bool IsAutoSpendEnabled() const { return false; }
    virtual void SetAutoSpendEnabled(bool) {}
    virtual uint8_t GetAutoSpendMode() const { return 0; }
    virtual void SetAutoSpendMode(uint8_t) {}
    virtual bool IsAutoEquipEnabled() const { return false; }
    virtual void SetAutoEquipEnabled(bool) {}
    virtual const char* GetAutoSpendBuild() const { return ""; }
    virtual void SetAutoSpendBuild(const char*) {}
    virtual uint8_t GetShopCount3() const { return 0; }
    virtual void SetShopCount3(uint8_t) {}
    virtual uint8_t GetShopCount5() const { return 0; }
    virtual void SetShopCount5(uint8_t) {}
    virtual uint8_t GetShopCount4() const { return 0; }
    virtual void SetShopCount4(uint8_t) {}
    virtual bool IsLevelBoosted() const { return false; }
    virtual void SetLevelBoosted(bool) {}
    virtual float GetFactor() const { return 1.0f; }
    virtual uint32_t GetTeamExperience() const { return 0; }
    virtual void SetTeamExperience(int32_t) {}
    virtual uint8_t GetTeamLevel() const { return 1; }
    virtual void SetTeamLevel(uint8_t) {}
    virtual uint8_t GetProcessedTeamLevel() const { return 1; }
    virtual void SetProcessedTeamLevel(uint8_t) {}
    virtual bool IsPlatformHidden() const { return false; }
    virtual void SetPlatformHidden(bool) {}
    virtual uint32_t GetEveryLevelRewardLevel() const { return 10; }
    virtual void SetEveryLevelRewardLevel(uint32_t) {}
    virtual float GetReviveCountdown() const { return 0.0f; }
    virtual void SetReviveCountdown(float) {}
    // Whether the character has fallen and not been brought back (knocked out); the death
    // notice sets it, clearing the stored state ends it.
    virtual bool IsTimerExpired() const { return false; }
    virtual void OnDeath() {}
    virtual void SetLeaderName(const char*) {}
    // The same text that CStatsNPC::Reset assigns, so a hero and a non-player character without a
    // leader read alike.
    virtual const char* GetLeaderName() const { return "none"; }
    virtual void SetDeathNode(const char*) {}
    virtual const char* GetDeathNode() const { return ""; }
    virtual void SetLeaderSkin(uint16_t) {}
    virtual uint16_t GetLeaderSkin() const { return 0; }
    // No text at all (null), not the empty text.
    virtual const char* GetLeaderPowerup() const { return nullptr; }
    virtual void SetLeaderPowerup(const char*) {}
    virtual void SetMutantSkin(uint16_t) {}
    virtual uint16_t GetMutantSkin() const { return 0; }
    virtual void SetMutateChance(uint8_t) {}
    virtual uint8_t GetMutateChance() const { return 0; }
    virtual void SetXpAward(uint32_t) {}
    virtual uint32_t GetXpAward() const { return 0; }
    virtual void SetResurrectClass(uint8_t) {}
    virtual uint8_t GetResurrectClass() const { return 0; }
    virtual void SetAiPattern(uint32_t) {}
    virtual uint32_t GetAiPattern() const { return 0; }
    virtual void SetSpecificHealth(uint32_t) {}
    virtual uint32_t GetSpecificHealth() const { return 0; }
    virtual void SetHealthScale(float) {}
    virtual float GetHealthScale() const { return 1.0f; }
    virtual void SetDamageScale(float) {}
    virtual float GetDamageScale() const { return 1.0f; }
    virtual float GetLevelHealth(const SCharacterRecord*) const { return 0.0f; }
    virtual void SetSpawnOrbs(uint8_t) {}
    virtual uint8_t GetSpawnOrbs() const { return 0; }
    virtual void SetStatsFromLevel(bool) {}
    // False for heroes, while a non-player character starts with it on, because Reset sets bit 0.
    virtual bool IsStatsFromLevel() const { return false; }
    virtual void SetTouchOfDeathVulnerable(bool) {}
    virtual bool IsTouchOfDeathVulnerable() const { return false; }
    virtual void SetNoLeaderScale(bool) {}
    virtual bool IsNoLeaderScale() const { return false; }
    virtual void SetColor4(const float (&)[4]) {}
    // The reference to an array of four makes the compiler refuse any other length. All four
    // values are written, so the output is defined for a character without a colour.
    virtual void GetColor4(float (&out)[4]) const { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    virtual void SetPainPitchRange(float) {}
    virtual float GetPainPitchRange() const { return 0.0f; }
    virtual void SetForceFallingPush(bool) {}
    virtual bool IsForceFallingPush() const { return false; }
};

// The 48 bytes of a hero's stats that a save carries.
struct SHeroSavedBlock
{
    // Health and energy mean something only while bit 1 of m_uStoredFlags is set; a 0 without that
    // bit is not a dead hero.
    float m_fHealth = 0.0f;
    float m_fEnergy = 0.0f;
    // Goes with bit 0 of the stored flags, so it can be kept or dropped apart from health and
    // energy.
    float m_fSpecial = 0.0f;
    // 0 to 3 for a player, -1 when the hero was under AI control or nothing is stored.
    int32_t m_iPlayer = -1;
    uint8_t m_uStoredFlags = 0; // bit 0 special meter stored, bit 1 health and energy stored,
                                // bit 2 knocked out
    uint8_t m_auPad0[3] = {};
    uint32_t m_uExperience = 0;
    // SetTeamExperience holds this between 0 and the value for team level 30.
    uint32_t m_uTeamExperience = 0;
    // The rage fraction in one byte: 0 is empty, 127 about half, 253 full. SetRageFraction writes
    // nothing above 253.
    uint8_t m_uRage = 0;
    uint8_t m_auPad1[3] = {};
    // Check refuses a block in which this is not finite.
    float m_fReviveCountdown = 0.0f;
    // Check accepts 0 to 99 here and 0 to 30 for the processed team level, while the team level
    // itself must be at least 1.
    uint8_t m_uProcessedLevel = 1;
    uint8_t m_uProcessedTeamLevel = 1;
    uint8_t m_uBonusHealth = 0;
    uint8_t m_uBonusEnergy = 0;
    uint8_t m_uShop3 = 0;
    uint8_t m_uShop4 = 0;
    uint8_t m_uShop5 = 0;
    uint8_t m_uTeamLevel = 1;
    uint8_t m_uAutoSpendMode = 2;
    // 0x06 is bits 1 and 2, so a fresh hero starts with auto-spend and auto-equip on and the other
    // switches off.
    uint8_t m_uFlags = 0x06; // bit 0 list changed, 1 auto-spend, 2 auto-equip, 3 level boost, 4 hidden
    // The padding is spelled out and zeroed so that the bytes written to a save have known values.
    // It fills offsets 46 and 47 and brings the size to 48.
    uint8_t m_auPad2[2] = {};

    // A block from outside: finite stored values, a stored player of -1 to 3, levels in
    // their ranges.
    bool Check() const;
};
// The block is written and read as raw memory, so its size is part of the save form. This catches
// a change in size, but not two fields of equal size changing places.
static_assert(sizeof(SHeroSavedBlock) == 48);

// What has to survive a save belongs in m_saved. The colour, the auto-spend build name and the
// reward level lie outside it, so SaveState does not write them.
class CStatsHero final : public IStatsData
{
  public:
    // The list code handles more entries, but WriteFirstItem and LoadState carry only one item, so
    // a larger value also needs a new save form.
    static constexpr int32_t kEquipped = 1;

    CStatsHero() = default;
    bool IsHero() const override { return true; }

    bool LoadState(CSaveGameStream& stream) override;
    void SaveState(CSaveGameStream& stream) const override;
    void Reset() override;
    uint32_t GetExperience() const override { return m_saved.m_uExperience; }
    void SetExperience(uint32_t xp) override { m_saved.m_uExperience = xp; }
    uint8_t GetProcessedLevel() const override { return m_saved.m_uProcessedLevel; }
    void SetProcessedLevel(uint8_t v) override { m_saved.m_uProcessedLevel = v; }
    float GetRageFraction() const override;
    void SetRageFraction(float v) override;
    // The stored byte itself, without the special reading of 253 and 255 that GetRageFraction
    // applies.
    uint8_t GetRageByte() const { return m_saved.m_uRage; }
    void ClearStoredState(bool keepSpecial) override;
    bool CaptureActorState(const CActor* actor) override;
    bool RestoreActorState(CActor* actor) const override;
    // Needs the stored bit as well, since a new or cleared block also has a health of 0: flags 0
    // with health 0 gives false, flags 2 with health 0 gives true.
    bool IsStoredDead() const override { return (m_saved.m_uStoredFlags & 2) && m_saved.m_fHealth <= 0.0f; }
    bool HasStoredState() const override { return (m_saved.m_uStoredFlags & 2) != 0; }
    float GetStoredHealth() const override { return m_saved.m_fHealth; }
    float GetStoredEnergy() const override { return m_saved.m_fEnergy; }
    float GetStoredSpecial() const { return m_saved.m_fSpecial; }
    int32_t GetStoredPlayer() const override { return m_saved.m_iPlayer; }
    // Stored as given. LoadState accepts only -1 to 3, so a hero saved with another value would
    // fail to load.
    void SetStoredPlayer(int32_t p) override { m_saved.m_iPlayer = p; }
    uint8_t GetBonusHealth() const override { return m_saved.m_uBonusHealth; }
    void SetBonusHealth(uint8_t v) override { m_saved.m_uBonusHealth = v; }
    uint8_t GetBonusEnergy() const override { return m_saved.m_uBonusEnergy; }
    void SetBonusEnergy(uint8_t v) override { m_saved.m_uBonusEnergy = v; }
    void UnequipAllItems(int32_t reason) override;
    int32_t GetEntryCount() const override { return m_iEquipped; }
    // An index outside the list, negative ones included, gives an empty handle and not an error.
    SItemHandle GetEntry(int32_t i) const override
    {
        return i >= 0 && i < m_iEquipped ? m_aEquipped[i] : SItemHandle();
    }
    SItemHandle FindEquippedItem(const SItemHandle& item) const override;
    SItemHandle FindEquippedByCategory(int32_t category) const override;
    bool EquipItem(const SItemHandle& item) override;
    bool UnequipItem(const SItemHandle& item, int32_t reason) override;
    bool UnequipValidItems(int32_t reason) override;
    bool DiscardEquippedItems() override;
    bool IsItemListDirty() const override { return m_saved.m_uFlags & 1; }
    // EquipItem and UnequipItem raise this flag. It stays up until it is lowered here or the whole
    // block is replaced.
    void SetItemListDirty(bool on) override { SetFlag(0, on); }
    bool GetEquippedItemGroup(uint32_t* out) const override;
    // The saved form of the first worn item (the empty record when none is worn), and a
    // new worn instance made from a saved form that describes an item.
    void WriteFirstItem(SItemSaveRecord& out) const;
    // Needs a free place in the list, which is why LoadState discards the worn item first.
    bool EquipFromRecord(const SItemSaveRecord& record);
    bool IsAutoSpendEnabled() const override { return (m_saved.m_uFlags >> 1) & 1; }
    void SetAutoSpendEnabled(bool on) override { SetFlag(1, on); }
    uint8_t GetAutoSpendMode() const override { return m_saved.m_uAutoSpendMode; }
    void SetAutoSpendMode(uint8_t v) override { m_saved.m_uAutoSpendMode = v; }
    bool IsAutoEquipEnabled() const override { return (m_saved.m_uFlags >> 2) & 1; }
    void SetAutoEquipEnabled(bool on) override { SetFlag(2, on); }
    const char* GetAutoSpendBuild() const override { return m_autoSpendBuild.c_str(); }
    void SetAutoSpendBuild(const char* name) override { m_autoSpendBuild.Assign(name); }
    uint8_t GetShopCount3() const override { return m_saved.m_uShop3; }
    void SetShopCount3(uint8_t v) override { m_saved.m_uShop3 = v; }
    uint8_t GetShopCount5() const override { return m_saved.m_uShop5; }
    void SetShopCount5(uint8_t v) override { m_saved.m_uShop5 = v; }
    uint8_t GetShopCount4() const override { return m_saved.m_uShop4; }
    void SetShopCount4(uint8_t v) override { m_saved.m_uShop4 = v; }
    bool IsLevelBoosted() const override { return (m_saved.m_uFlags >> 3) & 1; }
    void SetLevelBoosted(bool on) override { SetFlag(3, on); }
    uint32_t GetTeamExperience() const override { return m_saved.m_uTeamExperience; }
    void SetTeamExperience(int32_t xp) override;
    uint8_t GetTeamLevel() const override { return m_saved.m_uTeamLevel; }
    // Not clamped here. A level outside 1 to 30 makes Check refuse the block when it is loaded
    // again.
    void SetTeamLevel(uint8_t v) override { m_saved.m_uTeamLevel = v; }
    uint8_t GetProcessedTeamLevel() const override { return m_saved.m_uProcessedTeamLevel; }
    void SetProcessedTeamLevel(uint8_t v) override { m_saved.m_uProcessedTeamLevel = v; }
    bool IsPlatformHidden() const override { return (m_saved.m_uFlags >> 4) & 1; }
    void SetPlatformHidden(bool on) override { SetFlag(4, on); }
    // Kept outside the saved block; Reset puts it back to 10.
    uint32_t GetEveryLevelRewardLevel() const override { return m_uEveryLevelReward; }
    void SetEveryLevelRewardLevel(uint32_t v) override { m_uEveryLevelReward = v; }
    float GetReviveCountdown() const override { return m_saved.m_fReviveCountdown; }
    void SetReviveCountdown(float v) override { m_saved.m_fReviveCountdown = v; }
    bool IsTimerExpired() const override { return (m_saved.m_uStoredFlags & kKnockedOut) != 0; }
    // Only sets the bit and leaves the stored health alone, so IsTimerExpired and IsStoredDead can
    // differ.
    void OnDeath() override { m_saved.m_uStoredFlags = uint8_t(m_saved.m_uStoredFlags | kKnockedOut); }
    void SetColor4(const float (&c)[4]) override;
    void GetColor4(float (&out)[4]) const override;

    // A reference to the live block: later changes to the hero show through it, so copy it to keep
    // a snapshot.
    const SHeroSavedBlock& GetSavedBlock() const { return m_saved; }
    // Copies a saved block in, of its flag byte only bits 0 to 4.
    void CopySavedBlock(const SHeroSavedBlock& from);
    // Takes the whole flag byte, including bits 5 to 7 that CopySavedBlock preserves, and does not
    // run Check.
    void SetSavedBlock(const SHeroSavedBlock& from) { m_saved = from; }

  private:
    // A mask for bit 2 of m_uStoredFlags, not a bit number such as SetFlag takes.
    static constexpr uint8_t kKnockedOut = 4;
    // Takes a bit number from 0 to 7. From 0x06, SetFlag(3, true) gives 0x0E and SetFlag(1, false)
    // gives 0x04.
    void SetFlag(int bit, bool on)
    {
        m_saved.m_uFlags = uint8_t(on ? (m_saved.m_uFlags | (1u << bit)) : (m_saved.m_uFlags & ~(1u << bit)));
    }
    void SortEquipped();

    // Only the first m_iEquipped entries count, in ascending handle order. A slot past the count
    // may still hold an old handle, so go by the count.
    SItemHandle m_aEquipped[kEquipped];
    int32_t m_iEquipped = 0;
    float m_afColor[4] = {};
    handle_str<0> m_autoSpendBuild;
    uint32_t m_uEveryLevelReward = 10;
    // Holds the switches too, so replacing the block also replaces auto-spend, auto-equip and the
    // list-changed flag.
    SHeroSavedBlock m_saved;
};

// Setters store their value unchecked and getters hand it back; only GetLevelHealth computes
// anything. LoadState and SaveState stay the base's empty ones.
class CStatsNPC final : public IStatsData
{
  public:
    // Reset supplies the starting values that differ from the member initialisers: the leader name
    // "none" and the stats-from-level switch. The virtual call is resolved to this class's own
    // version.
    CStatsNPC() { Reset(); }

    void Reset() override;
    void SetLeaderName(const char* t) override { m_leaderName.assign(t); }
    const char* GetLeaderName() const override { return m_leaderName.c_str(); }
    void SetDeathNode(const char* t) override { m_deathNode.assign(t); }
    const char* GetDeathNode() const override { return m_deathNode.c_str(); }
    void SetLeaderSkin(uint16_t v) override { m_uLeaderSkin = v; }
    uint16_t GetLeaderSkin() const override { return m_uLeaderSkin; }
    // Returns the stored text, empty after Reset, where the base returns null. A caller that
    // handles both kinds has to allow for both.
    const char* GetLeaderPowerup() const override { return m_leaderPowerup.c_str(); }
    void SetLeaderPowerup(const char* t) override { m_leaderPowerup.assign(t); }
    void SetMutantSkin(uint16_t v) override { m_uMutantSkin = v; }
    uint16_t GetMutantSkin() const override { return m_uMutantSkin; }
    void SetMutateChance(uint8_t v) override { m_uMutateChance = v; }
    uint8_t GetMutateChance() const override { return m_uMutateChance; }
    void SetXpAward(uint32_t v) override { m_uXpAward = v; }
    uint32_t GetXpAward() const override { return m_uXpAward; }
    void SetResurrectClass(uint8_t v) override { m_uResurrect = v; }
    uint8_t GetResurrectClass() const override { return m_uResurrect; }
    void SetAiPattern(uint32_t v) override { m_uAiPattern = v; }
    uint32_t GetAiPattern() const override { return m_uAiPattern; }
    void SetSpecificHealth(uint32_t v) override { m_uSpecificHealth = v; }
    uint32_t GetSpecificHealth() const override { return m_uSpecificHealth; }
    void SetHealthScale(float v) override { m_fHealthScale = v; }
    float GetHealthScale() const override { return m_fHealthScale; }
    void SetDamageScale(float v) override { m_fDamageScale = v; }
    float GetDamageScale() const override { return m_fDamageScale; }
    float GetLevelHealth(const SCharacterRecord* record) const override;
    void SetSpawnOrbs(uint8_t v) override { m_uSpawnOrbs = v; }
    uint8_t GetSpawnOrbs() const override { return m_uSpawnOrbs; }
    // While this is off, GetLevelHealth returns 0 whatever record it is given.
    void SetStatsFromLevel(bool on) override { SetFlag(0, on); }
    bool IsStatsFromLevel() const override { return m_uFlags & 1; }
    void SetTouchOfDeathVulnerable(bool on) override { SetFlag(1, on); }
    bool IsTouchOfDeathVulnerable() const override { return (m_uFlags >> 1) & 1; }
    void SetNoLeaderScale(bool on) override { SetFlag(2, on); }
    bool IsNoLeaderScale() const override { return (m_uFlags >> 2) & 1; }
    void SetPainPitchRange(float v) override { m_fPainPitch = v; }
    float GetPainPitchRange() const override { return m_fPainPitch; }
    void SetForceFallingPush(bool on) override { SetFlag(3, on); }
    bool IsForceFallingPush() const override { return (m_uFlags >> 3) & 1; }

  private:
    // Works like the hero's version, but on this class's own flag byte, where the same bit numbers
    // have other meanings.
    void SetFlag(int bit, bool on)
    {
        m_uFlags = uint8_t(on ? (m_uFlags | (1u << bit)) : (m_uFlags & ~(1u << bit)));
    }

    quib::string_vs<32> m_leaderName;
    quib::string_vs<32> m_leaderPowerup;
    quib::string_vs<32> m_deathNode;
    uint16_t m_uLeaderSkin = 0;
    uint16_t m_uMutantSkin = 0;
    uint8_t m_uMutateChance = 0;
    uint8_t m_uSpawnOrbs = 0;
    uint32_t m_uXpAward = 0;
    uint8_t m_uResurrect = 0;
    uint32_t m_uAiPattern = 0;
    uint32_t m_uSpecificHealth = 0;
    float m_fHealthScale = 1.0f;
    float m_fDamageScale = 1.0f;
    float m_fPainPitch = 0.0f;
    // Bit 0 stats from level, 1 touch-of-death vulnerable, 2 no leader scale, 3 force falling
    // push. Reset preserves bits 4 to 7, and the constructor turns this 0 into 1.
    uint8_t m_uFlags = 0;
};
