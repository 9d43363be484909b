// The character roster: every known character (heroes, the team pseudo-character, every
// non-player character of the stat files) in a table of 350 entries with a name index,
// the live character records (47) with their stat data pools, the hero and unlocked
// lists, hero snapshots, the experience and team level tables, the experience awards,
// and the characters' block of the save stream.
#pragma once
#include <cstdint>
#include <new>

#include "characters/CharacterRecord.h"
#include "core/HandleStr.h"
#include "quib/map.h"

class CSaveGameStream;

// The name index key: the interned lower-cased name and a variant (the roster uses -1).
struct SCharacterKey
{
    handle_str<0> m_name;
    int8_t m_iVariant = -1;

    friend bool operator<(const SCharacterKey& a, const SCharacterKey& b)
    {
        if (a.m_iVariant != b.m_iVariant) return a.m_iVariant < b.m_iVariant;
        return int32_t(a.m_name.value()) < int32_t(b.m_name.value());
    }
};

struct SCharacterEntry
{
    handle_str<0> m_name;
    handle_str<0> m_characterName;
    handle_str<0> m_skin;
    handle_str<0> m_animSet;
    uint32_t m_uRecord = 0;
    uint8_t m_uLevel = 0;
    uint8_t m_uTeam = 0;
    uint16_t m_uTextureIcon = 0;
    int8_t m_iKeyVariant = -1;
    uint8_t m_uFlags = 0;
};

enum : uint8_t
{
    kEntryUnlocked = 1u << 0,
    kEntryPlayable = 1u << 1,
    kEntryZoneNeeded = 1u << 2,
    kEntryCreatedThisPass = 1u << 3,
    kEntryFlag4 = 1u << 4,
    kEntryHeroFile = 1u << 5,
    kEntryHeroList = 1u << 6,
    kEntryTeam = 1u << 7,
};

class ICharacters
{
  public:
    virtual ~ICharacters() = default;
    virtual bool Load() = 0;
    virtual void Shutdown() = 0;
    virtual void ResetTalentsForLocalPlayers() = 0;
    virtual void ResetRecordTimers() = 0;
    virtual bool LoadEntries(const char* file, bool createAll, bool npcFile, bool firstPass) = 0;
    virtual void MarkLoadPending(int16_t index) = 0;
    virtual void MarkLoadPendingByName(const char* name) = 0;
    virtual void ReleasePendingRecords() = 0;
    virtual bool HasLiveRecords() const = 0;
    virtual void ReleaseAllRecords() = 0;
    virtual void UpdateRecordOwners() = 0;
    virtual bool LoadZoneCharacters(const char* file) = 0;
    virtual int32_t AddCharacter(const char* name, SCharacterEntry** outEntry, SCharacterRecord** outRecord,
                                 int8_t variant, int32_t statsKind) = 0;
    virtual bool SetTeamCharacter(const char* name, int8_t variant) = 0;
    virtual void UnlockCharacter(int16_t index) = 0;
    virtual void LockCharacter(int16_t index) = 0;
    virtual void ClearUnlocked() = 0;
    virtual void ResetPartyStats() = 0;
    virtual void ExpandPlayerHeroName(char* out, int32_t outSize, const char* text) const = 0;
    virtual int16_t FindCharacter(const char* name, int8_t variant) const = 0;
    virtual SCharacterRecord* GetRecordByName(const char* name, int8_t variant) = 0;
    virtual int32_t GetCharacterCount() const = 0;
    virtual int32_t GetHeroCount() const = 0;
    virtual int16_t GetHero(int32_t i) const = 0;
    virtual uint16_t GetHighestHeroLevel() const = 0;
    virtual void GetHighestHeroExperience(uint32_t* out) const = 0;
    virtual uint8_t GetHighestProcessedLevel() const = 0;
    virtual int32_t GetUnlockedCount() const = 0;
    virtual int16_t GetUnlocked(int32_t i) const = 0;
    virtual const handle_str<0>* GetEntryName(int16_t index) const = 0;
    virtual const handle_str<0>* GetEntryCharacterName(int16_t index) const = 0;
    virtual const handle_str<0>* GetEntrySkin(int16_t index) const = 0;
    virtual const handle_str<0>* GetEntryAnims(int16_t index) const = 0;
    virtual uint8_t GetEntryTeam(int16_t index) const = 0;
    virtual SCharacterRecord* GetRecord(int16_t index) = 0;
    virtual bool HasRecord(int16_t index) const = 0;
    virtual bool IsPlayable(int16_t index) const = 0;
    virtual bool IsUnlocked(int16_t index) const = 0;
    virtual uint16_t GetLevel(int16_t index) const = 0;
    virtual bool GetEntryFlag4(int16_t index) const = 0;
    virtual uint16_t GetTextureIcon(int16_t index) const = 0;
    virtual void SetEntryFlag4(int16_t index, bool on) = 0;
    virtual bool IsHeroEntry(int16_t index) const = 0;
    virtual bool GetEntryFlag6(int16_t index) const = 0;
    virtual bool IsTeamCharacter(int16_t index) const = 0;
    virtual IStatsData* AllocStatData(int32_t kind) = 0;
    virtual bool FreeStatData(IStatsData* stats) = 0;
    virtual void WriteSaveBlock(CSaveGameStream& stream) const = 0;
    virtual bool ReadSaveBlock(CSaveGameStream& stream) = 0;
    virtual void TakeSnapshot(int32_t set) = 0;
    virtual void RestoreSnapshot(int32_t set) = 0;
    virtual void UpdateSnapshotLinks() = 0;
    virtual void UseCharacter(const char* name, int32_t skin) = 0;
    virtual void EndCharacterUse(const char* name) = 0;
    virtual void EndAllCharacterUses() = 0;
    virtual bool GetStartFlag() const = 0;
    virtual void SetStartFlag(bool on) = 0;
    virtual void GetMaxExperience(uint32_t* out) const = 0;
    virtual int32_t GetMaxLevel() const = 0;
    virtual void GetPartyLevelFactor(int32_t* out, int32_t level) const = 0;
    virtual int32_t GetExperienceForLevel(int32_t level) const = 0;
    virtual int32_t GetSecondaryLevelValue(int32_t level) const = 0;
    virtual void AwardHeroExperience(int32_t amount, bool includeActive) = 0;
    virtual void AwardTeamExperience(int32_t amount) = 0;
    virtual void RaiseHeroAttribute(uint32_t i) = 0;
    virtual void GrantLevels(SCharacterRecord* record, int32_t levels, bool announce, float fraction,
                             int32_t spendFlag) = 0;
    virtual void OnLevelsGranted() = 0;
    virtual void SetCharacterLevel(const char* name, int32_t level) = 0;
    virtual void SetHeroLevels(int32_t level) = 0;
};

// Slots of T built on first use in place of an array of T: the roster's block comes zeroed
// from the pool, and a slot never used leaves its pages unbacked. A slot never built reads
// as a fresh T.
template <class T, int32_t N> class CSlotsBuiltOnUse
{
  public:
    CSlotsBuiltOnUse() = default;
    CSlotsBuiltOnUse(const CSlotsBuiltOnUse&) = delete;
    CSlotsBuiltOnUse& operator=(const CSlotsBuiltOnUse&) = delete;
    ~CSlotsBuiltOnUse()
    {
        for (int32_t i = 0; i < N; ++i)
            if (m_abBuilt[i]) At(i).~T();
    }
    bool IsBuilt(int32_t i) const { return m_abBuilt[i]; }
    // The slot, built fresh if it never was.
    T& Use(int32_t i)
    {
        if (!m_abBuilt[i])
        {
            new (m_aBytes[i]) T();
            m_abBuilt[i] = true;
        }
        return At(i);
    }
    // The slot holding a fresh T.
    T& Renew(int32_t i)
    {
        if (m_abBuilt[i]) At(i) = T();
        return Use(i);
    }
    const T& Read(int32_t i) const
    {
        static const T s_fresh;
        return m_abBuilt[i] ? At(i) : s_fresh;
    }
    // Whether the object (as T or one of its bases) is the built slot's.
    template <class U> bool Holds(int32_t i, const U* object) const
    {
        return m_abBuilt[i] && object == static_cast<const U*>(&At(i));
    }

  private:
    T& At(int32_t i) { return *std::launder(reinterpret_cast<T*>(m_aBytes[i])); }
    const T& At(int32_t i) const { return *std::launder(reinterpret_cast<const T*>(m_aBytes[i])); }
    alignas(T) unsigned char m_aBytes[N][sizeof(T)];
    bool m_abBuilt[N] = {};
};

class CCharacters final : public ICharacters
{
  public:
    static constexpr int32_t kEntries = 350;
    static constexpr int32_t kRecords = 47;
    static constexpr int32_t kHeroStats = 36;
    static constexpr int32_t kNpcStats = 13;
    static constexpr int32_t kSnapshots = 36;
    static constexpr int32_t kUnlockedBytes = kEntries * 2 + 4;

    CCharacters();
    ~CCharacters() override;
    CCharacters(const CCharacters&) = delete;
    CCharacters& operator=(const CCharacters&) = delete;

    bool Load() override;
    void Shutdown() override { ReleaseAllRecords(); }
    void ResetTalentsForLocalPlayers() override;
    void ResetRecordTimers() override;
    bool LoadEntries(const char* file, bool createAll, bool npcFile, bool firstPass) override;
    void MarkLoadPending(int16_t index) override;
    void MarkLoadPendingByName(const char* name) override { MarkLoadPending(FindCharacter(name, -1)); }
    void ReleasePendingRecords() override;
    bool HasLiveRecords() const override { return m_iLiveRecords != 0; }
    void ReleaseAllRecords() override;
    void UpdateRecordOwners() override;
    bool LoadZoneCharacters(const char* file) override;
    int32_t AddCharacter(const char* name, SCharacterEntry** outEntry, SCharacterRecord** outRecord,
                         int8_t variant, int32_t statsKind) override;
    bool SetTeamCharacter(const char* name, int8_t variant) override;
    void UnlockCharacter(int16_t index) override;
    void LockCharacter(int16_t index) override;
    void ClearUnlocked() override;
    void ResetPartyStats() override;
    void ExpandPlayerHeroName(char* out, int32_t outSize, const char* text) const override;
    int16_t FindCharacter(const char* name, int8_t variant) const override;
    SCharacterRecord* GetRecordByName(const char* name, int8_t variant) override;
    // As GetRecordByName for a name held as a handle; a name already in the index's form
    // (no capital, no byte above 127, at most 255 bytes) is its own key.
    SCharacterRecord* GetRecordByHandle(handle_str<0> name, int8_t variant);
    int32_t GetCharacterCount() const override { return m_iCount; }
    int32_t GetHeroCount() const override { return m_iHeroes; }
    int16_t GetHero(int32_t i) const override { return i >= 0 && i < m_iHeroes ? int16_t(m_auHeroes[i]) : 0; }
    uint16_t GetHighestHeroLevel() const override;
    void GetHighestHeroExperience(uint32_t* out) const override;
    uint8_t GetHighestProcessedLevel() const override;
    int32_t GetUnlockedCount() const override { return m_iUnlocked; }
    int16_t GetUnlocked(int32_t i) const override
    {
        return i >= 0 && i < m_iUnlocked ? int16_t(m_auUnlocked[i]) : 0;
    }
    const handle_str<0>* GetEntryName(int16_t index) const override;
    const handle_str<0>* GetEntryCharacterName(int16_t index) const override;
    const handle_str<0>* GetEntrySkin(int16_t index) const override;
    const handle_str<0>* GetEntryAnims(int16_t index) const override;
    uint8_t GetEntryTeam(int16_t index) const override
    {
        return Valid(index) ? m_aEntries[index].m_uTeam : 0;
    }
    SCharacterRecord* GetRecord(int16_t index) override;
    bool HasRecord(int16_t index) const override { return Valid(index) && m_aEntries[index].m_uRecord != 0; }
    bool IsPlayable(int16_t index) const override { return Flag(index, kEntryPlayable); }
    bool IsUnlocked(int16_t index) const override { return Flag(index, kEntryUnlocked); }
    uint16_t GetLevel(int16_t index) const override;
    bool GetEntryFlag4(int16_t index) const override { return Flag(index, kEntryFlag4); }
    uint16_t GetTextureIcon(int16_t index) const override
    {
        return Valid(index) ? m_aEntries[index].m_uTextureIcon : 0;
    }
    void SetEntryFlag4(int16_t index, bool on) override;
    bool IsHeroEntry(int16_t index) const override { return Flag(index, kEntryHeroFile); }
    bool GetEntryFlag6(int16_t index) const override { return Flag(index, kEntryHeroList); }
    bool IsTeamCharacter(int16_t index) const override { return Flag(index, kEntryTeam); }
    IStatsData* AllocStatData(int32_t kind) override;
    bool FreeStatData(IStatsData* stats) override;
    void WriteSaveBlock(CSaveGameStream& stream) const override;
    bool ReadSaveBlock(CSaveGameStream& stream) override;
    // The read in two steps: the block is read and checked into scratch (the roster is
    // untouched; false and reported when it does not check), then committed.
    bool CheckSaveBlock(CSaveGameStream& stream);
    bool CommitSaveBlock();
    // The bytes WriteSaveBlock writes for the roster as it stands.
    int32_t GetSaveBlockSize() const;
    void TakeSnapshot(int32_t set) override;
    void RestoreSnapshot(int32_t set) override;
    void UpdateSnapshotLinks() override;
    void UseCharacter(const char* name, int32_t skin) override;
    // Brings the character in ahead of its first actor: its record is made and, for a
    // character of the hero file, the model package of the skin slot (the current one for
    // -1) is loaded for the zone. The record, or null when none can be made.
    SCharacterRecord* PrecacheCharacter(const char* name, int32_t skinIndex);
    void EndCharacterUse(const char* name) override;
    void EndAllCharacterUses() override;
    bool GetStartFlag() const override;
    void SetStartFlag(bool on) override;
    void GetMaxExperience(uint32_t* out) const override;
    int32_t GetMaxLevel() const override { return 99; }
    void GetPartyLevelFactor(int32_t* out, int32_t level) const override;
    int32_t GetExperienceForLevel(int32_t level) const override;
    int32_t GetSecondaryLevelValue(int32_t level) const override;
    void AwardHeroExperience(int32_t amount, bool includeActive) override;
    void AwardTeamExperience(int32_t amount) override;
    void RaiseHeroAttribute(uint32_t i) override;
    void GrantLevels(SCharacterRecord* record, int32_t levels, bool announce, float fraction,
                     int32_t spendFlag) override;
    void OnLevelsGranted() override {}
    void SetCharacterLevel(const char* name, int32_t level) override;
    void SetHeroLevels(int32_t level) override;

    static const char* GetDefaultPowerName(int32_t i);
    static uint32_t TeamFromName(const char* name);

    // The live records' and snapshots' state for tests: records in use, snapshot marks.
    int32_t GetLiveRecordCount() const { return m_iLiveRecords; }
    bool HasSnapshot(int32_t set) const { return set >= 0 && set < 2 && m_abSnapshot[set]; }
    const SCharacterSnapshot& GetSnapshot(int32_t set, int32_t index) const
    {
        return m_snapshots[set & 1].Read(index);
    }
    // The party levels that the hero actors have, for the defeat experience (tests set it).
    using PartyLevelsFn = int32_t (*)(int32_t (&levels)[4]);
    void SetPartyLevelSource(PartyLevelsFn fn) { m_pfnPartyLevels = fn; }

  private:
    bool Valid(int16_t index) const { return index > 0 && index < m_iCount; }
    bool Flag(int16_t index, uint8_t bit) const { return Valid(index) && (m_aEntries[index].m_uFlags & bit); }
    SCharacterRecord* RecordOfHandle(uint32_t handle);
    const SCharacterRecord* RecordOfHandle(uint32_t handle) const;
    uint32_t TakeRecordSlot();
    // AddCharacter's second half for the entry at index, found or made; result is what the
    // first half gives (1 found, 2 made).
    int32_t AttachRecord(int16_t index, SCharacterEntry** outEntry, SCharacterRecord** outRecord,
                         int32_t statsKind, int32_t result);
    void ReleaseRecord(int16_t index);
    // keys: the rows of the loading document's attribute names.
    void ApplyStatsElement(int16_t index, SCharacterRecord& record, const class XmlbNode& stats,
                           class CKeyRowMemo& keys);
    void ResetRecordPool();
    void RemoveFromList(uint16_t* list, int32_t& count, uint16_t index);

    // Record pool: slots (each built when first taken), their handles, the free ring and
    // the live count.
    CSlotsBuiltOnUse<SCharacterRecord, kRecords> m_records;
    uint32_t m_auRecordHandles[kRecords];
    bool m_abRecordUsed[kRecords] = {};
    uint8_t m_auFreeRing[kRecords] = {};
    int32_t m_iFreeHead = 0;
    int32_t m_iFreeCount = 0;
    int32_t m_iLiveRecords = 0;
    // Character table and name index.
    SCharacterEntry m_aEntries[kEntries];
    int32_t m_iCount = 0;
    quib::map_vs<SCharacterKey, uint16_t, kEntries> m_index;
    // Recent GetRecordByHandle answers: the entry index of a handle and variant, one per
    // slot of a handle's low bits, kept until the index changes (an insert or a clear). A
    // full house of actors asks for many characters in turn each frame.
    struct SHandleMemo
    {
        bool m_bValid = false;
        uint32_t m_uName = 0;
        int8_t m_iVariant = 0;
        int16_t m_iIndex = 0;
    };
    static constexpr uint32_t kHandleMemos = 16;
    SHandleMemo m_aHandleMemos[kHandleMemos];
    void ForgetHandleMemos()
    {
        for (SHandleMemo& memo : m_aHandleMemos)
            memo.m_bValid = false;
    }
    // Snapshots, each built when first written.
    CSlotsBuiltOnUse<SCharacterSnapshot, kSnapshots> m_snapshots[2];
    bool m_abSnapshot[2] = {};
    // Stat pools.
    CSlotsBuiltOnUse<CStatsHero, kHeroStats> m_heroStats;
    bool m_abHeroStatsUsed[kHeroStats] = {};
    CSlotsBuiltOnUse<CStatsNPC, kNpcStats> m_npcStats;
    bool m_abNpcStatsUsed[kNpcStats] = {};
    // Lists.
    uint16_t m_auUnlocked[kEntries] = {};
    int32_t m_iUnlocked = 0;
    uint16_t m_auHeroes[kEntries] = {};
    int32_t m_iHeroes = 0;
    PartyLevelsFn m_pfnPartyLevels = nullptr;
};

// The roster, built on first use in game memory pool 15 and freed by a shut-down callback.
CCharacters& GetCharacters();
// Destroys the roster now (tests, and the shut-down callback); the next use builds it anew.
void DestroyCharacters();
// Makes the roster's hero list the party that the outfit achievements walk.
void InstallRosterOutfitParty();
