// The player team record: its defaults, the roster operations and the party count that
// experience and reputation awards ask for.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/Characters.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/GameState.h"

namespace
{
constexpr uint16_t kDefaultTeamNameText = 3615;
constexpr size_t kNameField = sizeof(STeamRecord::aacRoster[0]);

bool SameName(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}
} // namespace

void STeamRecord::Init()
{
    SGameState::SetText(acTeamName, 64, GetStrings().Get(kDefaultTeamNameText));
    SGameState::SetText(acTeamLogo, 64, "ui/models/logos/9999.igb");
    ClearRoster();
    uTeamByte = 4;
    uTeamFlags = 0;
}

// Names are cut to 31 characters so that a place always ends in a zero byte before its
// guard byte.
void STeamRecord::StoreRosterName(uint32_t place, const char* name)
{
    char* field = aacRoster[place];
    std::memset(field, 0, kNameField - 1);
    size_t len = name ? std::strlen(name) : 0;
    if (len > size_t(kNameChars)) len = size_t(kNameChars);
    if (len) std::memcpy(field, name, len);
    field[kNameField - 1] = char(SGameState::kGuard);
}

bool STeamRecord::AddToRoster(const char* name)
{
    if (IsInRoster(name)) return false;
    for (uint32_t i = 0; i < uint32_t(kRosterPlaces); ++i)
    {
        if (aacRoster[i][0]) continue;
        StoreRosterName(i, name);
        return true;
    }
    return false;
}

bool STeamRecord::SetRosterName(const char* name, uint32_t place)
{
    if (IsInRoster(name) || place >= uint32_t(kRosterPlaces)) return false;
    StoreRosterName(place, name);
    return true;
}

void STeamRecord::ClearRoster()
{
    for (uint32_t i = 0; i < uint32_t(kRosterPlaces); ++i)
        StoreRosterName(i, "");
}

bool STeamRecord::IsRosterEmpty() const
{
    for (const auto& place : aacRoster)
        if (place[0]) return false;
    return true;
}

bool STeamRecord::IsInRoster(const char* name) const
{
    return FindRosterName(name) != kNotInRoster;
}

const char* STeamRecord::GetRosterName(uint32_t place) const
{
    return place < uint32_t(kRosterPlaces) ? aacRoster[place] : "";
}

uint8_t STeamRecord::FindRosterName(const char* name) const
{
    // Compared as a stored name would be: cut to 31 characters.
    char cut[kNameChars + 1] = {};
    if (name) std::strncpy(cut, name, size_t(kNameChars));
    for (uint32_t i = 0; i < uint32_t(kRosterPlaces); ++i)
        if (SameName(aacRoster[i], cut)) return uint8_t(i);
    return kNotInRoster;
}

bool STeamRecord::RemoveFromRoster(const char* name)
{
    const uint8_t place = FindRosterName(name);
    if (place == kNotInRoster) return false;
    StoreRosterName(place, "");
    return true;
}

bool STeamRecord::ReplaceRosterName(const char* oldName, const char* newName)
{
    const uint8_t place = FindRosterName(oldName);
    if (place == kNotInRoster) return false;
    StoreRosterName(place, newName);
    return true;
}

bool STeamRecord::CountPartyInRoster() const
{
    CGame& game = GetGameObject();
    int32_t count = 0;
    for (int32_t p = 0; p < CGame::kPlayers && count < 3; ++p)
    {
        const char* name = game.GetPlayerCharacter(p).c_str();
        // A player without a hero does not count, even though an empty name would match a
        // free place.
        if (!name[0] || !IsInRoster(name)) continue;
        SCharacterRecord* record = GetCharacters().GetRecordByName(name, -1);
        uint32_t heroes[CGame::kPlayers] = {};
        CActor* actor = game.GetHeroes(heroes, p) > 0 ? GetActor(heroes[0]) : nullptr;
        const bool storedDead = record && record->m_pStats && record->m_pStats->IsStoredDead();
        if (!game.IsRuntimeFlag11() || GetMultiplayer().GetActivePlayerCount() < 2 ||
            (!actor && !storedDead) || (actor && !actor->IsDead()))
            ++count;
    }
    return count >= 3;
}

void STeamRecord::TerminateTeamTexts()
{
    // A text that holds no zero byte (a full text runs into its guard byte) ends at its
    // last byte.
    auto end = [](char* field, size_t size)
    {
        if (!std::memchr(field, 0, size)) field[size - 1] = 0;
    };
    end(acTeamName, sizeof(acTeamName));
    end(acTeamLogo, sizeof(acTeamLogo));
    for (auto& place : aacRoster)
        end(place, kNameField);
}
