// The saved game state: the fixed 11,320-byte record a saved game carries raw, its
// default contents and its single-bit flags. The layout is a file format: every offset
// is fixed and checked at compile time.
#pragma once
#include <cstddef>
#include <cstdint>

struct SGameState
{
    static constexpr int kZones = 40;
    static constexpr int kZoneSets = 32;
    static constexpr int kZoneSetBits = 64;
    static constexpr uint8_t kGuard = 0x7F;

    // Flag byte A bits.
    enum : uint8_t
    {
        kA0 = 0,
        kA1TimerRunning = 1,
        kA2Recall = 2,
        kA3 = 3,
        kA4 = 4,
        kA5TalentHint = 5,
        kA6 = 6,
        kA7 = 7
    };
    // Flag byte B bits (B1..B4 are the player slots).
    enum : uint8_t
    {
        kB0 = 0,
        kB1Player0 = 1,
        kB5 = 5,
        kB6 = 6,
        kB7 = 7
    };
    // Flag byte C bits.
    enum : uint8_t
    {
        kC0CheatsUsed = 0,
        kC1 = 1
    };

    char acTeamName[65];
    char acTeamLogo[65];
    char aacRoster[10][33];
    uint8_t uTeamByte;
    uint8_t uTeamFlags;
    uint8_t aReserved0[2];
    float afPlayerScores[4];
    int32_t aiScriptVars[100];
    float fTimerSecond;
    float fTimerRemaining;
    float fTimerTotal;
    char acMissionScript[65];
    uint8_t aReserved1[3];
    float fRecallCountdown;
    char acReturnZone[33];
    uint8_t aReserved2[3];
    float afReturnPosition[3];
    uint8_t uAct;
    uint8_t auTriviaCounters[5];
    uint8_t aReserved3[2];
    uint8_t auTriviaBits[32];
    uint8_t auZoneFlags[kZones][256];
    uint32_t uSavedWord;
    uint32_t uDifficulty;
    float fPlayTime;
    float fAutoSpend;
    uint32_t uEpilogue;
    uint32_t uModeWord;
    uint8_t uFlagsA;
    uint8_t uFlagsB;
    uint8_t uFlagsC;
    uint8_t uReserved4;

    // The default record of a new game.
    void SetDefaults();
    // Copies the team part only: bytes 0..460 and bits 0 and 1 of byte 461.
    void CopyTeamFrom(const SGameState& other);

    static bool GetBit(uint8_t byte, int bit) { return (byte >> bit) & 1u; }
    static void SetBit(uint8_t& byte, int bit, bool on)
    {
        byte = on ? uint8_t(byte | (1u << bit)) : uint8_t(byte & ~(1u << bit));
    }

    // Zone flag bit b (0..63) of set s (0..31) of zone z (0..39); out of range reads false
    // and changes nothing.
    bool TestZoneBit(int zone, int set, int bit) const;
    void SetZoneBit(int zone, int set, int bit, bool on);

    // Copies text into a text field of n characters, cut to n, with its guard byte.
    static void SetText(char* field, int n, const char* text);

    // The player team record: the team's name, logo and a roster of up to ten heroes at
    // the start of the record (bytes 0..461). Names are compared without regard to case
    // and stored cut to 31 characters.
    static constexpr int kRosterPlaces = 10;
    static constexpr int kNameChars = 31;
    static constexpr uint8_t kNotInRoster = 255;
    // Team flag bits: 0 a team was confirmed or chosen, 1 a zone was loaded with it.
    enum : uint8_t
    {
        kTeamChosen = 1,
        kTeamPlayed = 2
    };
    // The team part only: team name text 3615, the default logo, roster size 4, no
    // flags, an empty roster.
    void Init();
    bool AddToRoster(const char* name);
    bool SetRosterName(const char* name, uint32_t place);
    void ClearRoster();
    bool IsRosterEmpty() const;
    bool IsInRoster(const char* name) const;
    // The empty text for a place above 9.
    const char* GetRosterName(uint32_t place) const;
    // Place 0..9, or 255.
    uint8_t FindRosterName(const char* name) const;
    bool RemoveFromRoster(const char* name);
    bool ReplaceRosterName(const char* oldName, const char* newName);
    // True when at least 3 of the party's heroes count as members of the roster.
    bool CountPartyInRoster() const;
    // Ends the team texts at their capacity (a record read back from a save).
    void TerminateTeamTexts();

  private:
    void StoreRosterName(uint32_t place, const char* name);
};

// The player team record is the team part of the saved state, and its operations are
// the record's own: one record, saved, loaded and copied with the state.
using STeamRecord = SGameState;

static_assert(sizeof(SGameState) == 11320);
static_assert(offsetof(SGameState, acTeamLogo) == 65);
static_assert(offsetof(SGameState, aacRoster) == 130);
static_assert(offsetof(SGameState, uTeamByte) == 460);
static_assert(offsetof(SGameState, afPlayerScores) == 464);
static_assert(offsetof(SGameState, aiScriptVars) == 480);
static_assert(offsetof(SGameState, fTimerSecond) == 880);
static_assert(offsetof(SGameState, acMissionScript) == 892);
static_assert(offsetof(SGameState, fRecallCountdown) == 960);
static_assert(offsetof(SGameState, acReturnZone) == 964);
static_assert(offsetof(SGameState, afReturnPosition) == 1000);
static_assert(offsetof(SGameState, uAct) == 1012);
static_assert(offsetof(SGameState, auTriviaBits) == 1020);
static_assert(offsetof(SGameState, auZoneFlags) == 1052);
static_assert(offsetof(SGameState, uSavedWord) == 11292);
static_assert(offsetof(SGameState, uDifficulty) == 11296);
static_assert(offsetof(SGameState, uModeWord) == 11312);
static_assert(offsetof(SGameState, uFlagsA) == 11316);

// True when the name may be run as a mission script: a plain relative name of letters,
// digits, '_' and '/', no "..", no leading '/', within the scripts folder.
bool IsPlainScriptName(const char* name);
