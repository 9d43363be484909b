// The player's options: one flat 1,600-byte record of settings (volumes, camera and
// display switches, gamma, key bindings) and player-wide progress (unlocked characters,
// outfits, gallery unlocks, recent values, tips seen), its push/pop copies, the merge
// of saved progress and the user-interface variables of the settings.
#pragma once
#include <cstdint>
#include <cstring>

// The record as stored in "game.sav" and in every save stream, byte for byte.
struct SOptionsRecord
{
    static constexpr int kSize = 1600;
    static constexpr uint8_t kVersion = 7;
    static constexpr int kSettingsSize = 528;
    static constexpr int kCourses = 35;
    static constexpr int kCourseSize = 20;
    static constexpr int kCourseOffset = 532;
    // The word after the settings part: the epilogue bits a script stored last.
    static constexpr int kEpilogueOffset = 528;
    static constexpr int kProgressOffset = 1232;
    static constexpr int kTipsOffset = 1532;
    static constexpr int kAgreementOffset = 1596;
    static constexpr int kNameOffset = 5;
    static constexpr int kNameSize = 32;
    static constexpr int kBindingsOffset = 48;
    static constexpr int kActions = 30;
    static constexpr int kKeySlots = 4;
    // Progress block fields, from the record's start.
    static constexpr int kCharacterBits = kProgressOffset + 0;
    static constexpr int kCounters = kProgressOffset + 44;
    static constexpr int kOutfits = kProgressOffset + 84;
    static constexpr int kReviewBits = kProgressOffset + 232;
    static constexpr int kRing = kProgressOffset + 272;
    static constexpr int kRingWrite = kProgressOffset + 292;
    static constexpr int kRingCount = kProgressOffset + 294;
    static constexpr int kLevelMark = kProgressOffset + 296;
    static constexpr int kProgressFlags = kProgressOffset + 297;

    uint8_t m_au[kSize];

    uint32_t GetU32(int at) const;
    void SetU32(int at, uint32_t value);
    uint16_t GetU16(int at) const;
    void SetU16(int at, uint16_t value);
    bool GetBit(int byte, int bit) const { return (m_au[byte] >> bit) & 1; }
    void SetBit(int byte, int bit, bool on);
};
static_assert(sizeof(SOptionsRecord) == 1600);

class COptions
{
  public:
    static constexpr int kCharacters = 350;    // character unlock bits
    static constexpr int kStatCharacters = 37; // counters and outfit words
    static constexpr int kOutfitsPerCharacter = 6;
    static constexpr int kReviewTypes = 5;
    static constexpr int kReviewItems = 64;
    static constexpr int kRingSize = 5;
    static constexpr uint32_t kMaskProgress = 1;
    static constexpr uint32_t kMaskSettings = 2;

    // Byte 3 switches.
    enum ESwitch : uint8_t
    {
        kViewFollow = 0,
        kViewCycle,
        kVibration,
        kMusic,
        kSubtitles,
        kDisplayDamage,
        kAutoRegroup,
        kShowTips,
    };

    COptions();

    // Registers the options' user-interface variables (once), applies the configured
    // volumes, gamma 0.5 and everything.
    void RegisterUIVariables();
    bool AreUIVariablesRegistered() const { return m_bRegistered; }

    // The defaults of a new record (subtitles on for languages beginning "f" or "i").
    static void MakeDefaults(SOptionsRecord& record, const char* language);
    // The key bindings of a record from the input service's current bindings.
    static void TakeInputBindings(SOptionsRecord& record);

    SOptionsRecord& GetRecord() { return m_live; }
    const SOptionsRecord& GetRecord() const { return m_live; }
    SOptionsRecord& GetDefaultRecord() { return m_defaults; }
    bool IsRecordInvalid() const { return m_live.m_au[0] != SOptionsRecord::kVersion; }
    static int32_t GetBlobSize() { return SOptionsRecord::kSize; }

    // The save block: the whole live record.
    bool WriteSaveBlock(uint8_t* out, int32_t size) const;
    // Reads a saved game's options block. Mode 2 drops it; any other mode keeps the
    // current settings and adds the saved progress to the live one (unlocks only grow).
    bool ReadSaveBlock(const uint8_t* bytes, int32_t size, int32_t mode);

    // Mask bit 0 the progress block, bit 1 the settings part; the settings part takes the
    // graphics settings with it, so that leaving the options screen without saving puts
    // the display back as well.
    void PushOptions(uint32_t mask);
    void PopOptions(uint32_t mask);
    // Bit 0 merges the pushed progress into the live progress; then ApplyAll.
    void ApplyOptions(uint32_t mask);
    void RestoreDefaults();
    // The version of the licence the player accepted (the record's last word); 0 none.
    uint32_t GetLicenceVersion() const { return m_live.GetU32(SOptionsRecord::kAgreementOffset); }
    // A profile event of the profile service: both parts are pushed, then a valid record
    // is applied and an invalid one replaced by the defaults.
    void OnProfileEvent();
    void StoreDefaults();
    // Rewrites every setting through its setter (so its rules apply), hands the result
    // to the systems, then clears the changed flag.
    void ApplyAll();
    // Volumes to the sound system, vibration and mouse movement to input.
    void ApplyToSystems();
    // Every non-negative key binding of the record to input, then the keyboard layout.
    void PushBindingsToInput();
    // The name shown for a player: the signed-in profile's name, else the localized
    // default player name (1230 + index), "" for other indices.
    void GetPlayerDisplayName(int32_t player, char* out, int32_t size) const;
    // While the network menu flow runs, the shared settings are locked: their setters
    // do nothing and their getters read 1.
    static bool IsNetworkMenuFlow();
    // The changed flag, or the graphics settings' own.
    bool IsChanged() const;
    void SetChanged(bool on) { m_uFlags = uint8_t(on ? (m_uFlags | 1) : (m_uFlags & ~1)); }
    bool AreAllCharactersUnlocked() const { return (m_uFlags & 2) != 0; }
    void SetAllCharactersUnlocked(bool on) { m_uFlags = uint8_t(on ? (m_uFlags | 2) : (m_uFlags & ~2)); }
    // The all-characters option unlocks every outfit as well.
    bool AreAllSkinsUnlocked() const { return AreAllCharactersUnlocked(); }
    // The default team was drawn at random ("RandomHeroes"); not saved.
    bool IsRandomTeam() const { return (m_uFlags & 4) != 0; }
    void SetRandomTeamFlag(bool on) { m_uFlags = uint8_t(on ? (m_uFlags | 4) : (m_uFlags & ~4)); }

    // Volumes and gamma as 0..1 floats, stored in tenths.
    void SetEffectsVolume(float volume);
    float GetEffectsVolume() const { return float(m_live.m_au[1] & 0x1F) * 0.1f; }
    void SetMusicVolume(float volume);
    float GetMusicVolume() const { return float(m_live.m_au[2] & 0x1F) * 0.1f; }
    void SetGamma(float gamma);
    float GetGamma() const { return float(m_live.m_au[37] & 0x1F) * 0.1f; }

    // Music, camera follow, camera cycling and automatic regrouping are locked; loading
    // tips only in their setter (the getter reads 1 when asked with the flow flag).
    bool GetSwitch(ESwitch which) const;
    void SetSwitch(ESwitch which, bool on);
    bool GetLoadingTips(bool flowReadsOn) const;
    bool AreTipsEnabled(bool flowReadsOn) const { return GetLoadingTips(flowReadsOn); }
    // Whether a stranded hero regroups without a button: automatic regrouping, always on
    // during the network menu flow.
    bool GetOptionFlag6() const { return GetSwitch(kAutoRegroup); }
    bool GetViewShake() const;
    void SetViewShake(bool on);
    bool GetMouseMove() const { return m_live.GetBit(4, 0); }
    void SetMouseMove(bool on);
    void SetKeyboardLayout(uint32_t layout) { m_live.SetU32(44, layout); }
    uint32_t GetKeyboardLayout() const { return m_live.GetU32(44); }

    // Progress. Out-of-range indices are refused: characters from 350, gallery types
    // from 5 and items from 64; counters and outfits from 37.
    void UnlockCharacter(int32_t character);
    void LockCharacter(int32_t character);
    bool IsCharacterUnlocked(int32_t character, bool force) const;
    void SetReviewUnlocked(int32_t type, int32_t index);
    bool IsReviewUnlocked(int32_t type, int32_t index) const;
    // Then runs the outfit achievement check (not for outfit 3 of characters 11, 15, 19).
    void SetOutfitUnlocked(int32_t character, int32_t outfit, bool on);
    bool IsOutfitUnlocked(int32_t character, int32_t outfit) const;
    void SetCharacterCounter(int32_t character, int32_t value);
    int32_t GetCharacterCounter(int32_t character) const;
    void SetLevelMark(uint8_t mark) { m_live.m_au[SOptionsRecord::kLevelMark] = mark; }
    uint8_t GetLevelMark() const { return m_live.m_au[SOptionsRecord::kLevelMark]; }
    // Copies the game's epilogue bit word into the record, which the save game keeps.
    void StoreEpilogue(const uint32_t* bits);
    uint32_t GetStoredEpilogue() const { return m_live.GetU32(SOptionsRecord::kEpilogueOffset); }
    // The progress mark the team menu's first cheat sets; saved and merged with the
    // progress, so a loaded game never clears it.
    void SetCheatFlag(bool on) { m_live.SetBit(SOptionsRecord::kProgressFlags, 0, on); }
    bool GetCheatFlag() const { return m_live.GetBit(SOptionsRecord::kProgressFlags, 0); }
    void SetHardDifficultyUnlocked(bool on) { m_live.SetBit(SOptionsRecord::kProgressFlags, 2, on); }
    bool IsHardDifficultyUnlocked() const { return m_live.GetBit(SOptionsRecord::kProgressFlags, 2); }

    // The ring of recent values: the index of an equal entry, else the index written.
    int32_t AddRecent(uint32_t value);
    bool GetRecent(uint32_t& value, int32_t i) const;

    // Course result record i (0..34), null above.
    uint8_t* GetCourseRecord(int32_t i);
    uint8_t* GetTipsSeen() { return m_live.m_au + SOptionsRecord::kTipsOffset; }
    const char* GetOnlineName() const
    {
        return reinterpret_cast<const char*>(m_live.m_au + SOptionsRecord::kNameOffset);
    }
    void ClearOnlineName() { m_live.m_au[SOptionsRecord::kNameOffset] = 0; }
    // The online name, cut to the field and always terminated within it; a different name
    // marks the options changed (they then want saving).
    void SetOnlineName(const char* name)
    {
        char* field = reinterpret_cast<char*>(m_live.m_au + SOptionsRecord::kNameOffset);
        char next[SOptionsRecord::kNameSize] = {};
        if (name) std::memcpy(next, name, strnlen(name, SOptionsRecord::kNameSize - 1));
        if (std::memcmp(field, next, SOptionsRecord::kNameSize) == 0) return;
        std::memcpy(field, next, SOptionsRecord::kNameSize);
        SetChanged(true);
    }
    // Key codes; 0 / nothing for actions above 29 or slots above 3.
    int32_t GetKeyBinding(int32_t device, int32_t action, int32_t slot) const;
    void SetKeyBinding(int32_t device, int32_t action, int32_t slot, int32_t code);

  private:
    // Copies the parts of the mask between records, never the unused gaps.
    static void CopyRecord(SOptionsRecord& to, const SOptionsRecord& from, uint32_t mask);
    // The live progress takes the union of itself and the pushed progress.
    void MergeProgress();
    void StoreTenths(int byte, float value);

    SOptionsRecord m_live;
    SOptionsRecord m_pushed;
    SOptionsRecord m_defaults;
    uint8_t m_uFlags = 0;
    bool m_bRegistered = false;
};

COptions& GetOptions();
