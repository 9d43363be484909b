// The zone state store of the running game (the five left zones, the mission state) and
// the three map sections saved games carry: the zone strings, the zone records and the
// mission state. A saved store is checked whole before any of it is taken.
#pragma once
#include <cstdint>

#include "game/session/ZoneHeroState.h"

class CSaveGameStream;
class EntityStateStore;

// The store, with its host (no-save zones, the hero-state capture) installed.
EntityStateStore& GetZoneStore();

// The map sections as read from a stream: views into the stream's buffer.
struct SZoneSections
{
    const uint8_t* m_pStrings = nullptr;
    const uint8_t* m_pZones = nullptr;
    SZoneHeroState m_missionState;
};

namespace ZoneSections
{
// Writes the three sections of the store (null: a cleared store).
void Write(CSaveGameStream& stream, const EntityStateStore* store);
// Reads and checks the markers, sizes and the zone count (at most five).
bool Read(CSaveGameStream& stream, SZoneSections& out);
// Checks the saved strings and every zone record against them without changing the
// running game; false when any of it does not check.
bool Check(const SZoneSections& sections);
// Takes checked sections into the store: pool 1, the records, the mission state.
void Commit(const SZoneSections& sections, EntityStateStore* store);
} // namespace ZoneSections

// Advances the co-op completion statistics of the players when a zone is left with more
// than one local player (not for a zone change that comes from a save).
void AdvanceCoopCompletions();
