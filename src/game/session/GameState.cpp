// The saved game state's default record, team copy, zone bits and text fields.
#include "game/session/GameState.h"

#include <cstring>

// n is one less than the array size: acTeamName[65] takes n = 64, so the guard lands on index 64.
// Shorter text ends in a zero from the clear; text of n or more characters runs right up to the
// guard, which is not a terminator.
void SGameState::SetText(char* field, int n, const char* text)
{
    std::memset(field, 0, size_t(n));
    if (text)
    {
        size_t len = std::strlen(text);
        if (len > size_t(n)) len = size_t(n);
        std::memcpy(field, text, len);
    }
    field[n] = char(kGuard);
}

void SGameState::SetDefaults()
{
    // Must come first, as it would wipe the guard bytes SetText writes; fields not set below stay
    // zero.
    std::memset(this, 0, sizeof(*this));
    SetText(acTeamName, 64, "");
    SetText(acTeamLogo, 64, "ui/models/logos/9999.igb");
    for (auto& name : aacRoster)
        SetText(name, 32, "");
    uTeamByte = 4;
    SetText(acMissionScript, 64, "");
    SetText(acReturnZone, 32, "none");
    uModeWord = 2;
    uFlagsA = 0x05;
    uDifficulty = 1;
}

void SGameState::CopyTeamFrom(const SGameState& other)
{
    // 461 = 65 + 65 + 10 * 33 + 1, ending with uTeamByte.
    std::memcpy(this, &other, 461);
    // The upper six bits stay this record's own: 0xF1 with 0x02 from other gives 0xF2.
    uTeamFlags = uint8_t((uTeamFlags & ~3u) | (other.uTeamFlags & 3u));
}

bool SGameState::TestZoneBit(int zone, int set, int bit) const
{
    if (zone < 0 || zone >= kZones || set < 0 || set >= kZoneSets || bit < 0 || bit >= kZoneSetBits)
        return false;
    // Each set takes 8 bytes of the zone's 256: set 2, bit 13 is bit 5 of byte 17.
    return GetBit(auZoneFlags[zone][8 * set + bit / 8], bit % 8);
}

void SGameState::SetZoneBit(int zone, int set, int bit, bool on)
{
    if (zone < 0 || zone >= kZones || set < 0 || set >= kZoneSets || bit < 0 || bit >= kZoneSetBits) return;
    SetBit(auZoneFlags[zone][8 * set + bit / 8], bit % 8, on);
}

bool IsPlainScriptName(const char* name)
{
    if (!name || !name[0] || name[0] == '/') return false;
    if (std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p)
    {
        char c = *p;
        // Spaces, backslashes, colons and single dots fail here, so a name cannot carry a file
        // extension.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '/';
        if (!ok) return false;
    }
    return true;
}
