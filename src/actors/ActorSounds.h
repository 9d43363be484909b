// The actors' sound tables: the shared file that names each speech category's sound, and
// the sound sets (one per character sound folder, shared by its actors) that hold the ids
// of those sounds. -1 means the character has no sound for a category.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class CFileSetReadAhead;
struct SCharacterRecord;

constexpr int32_t kSoundCategories = 57;
constexpr int32_t kSoundSets = 16;
// The first banter category: 33 + the hero's row, 24 rows.
constexpr int32_t kFirstBanterCategory = 33;
constexpr int32_t kBanterRows = 24;
constexpr int32_t kNoBanterCategory = 57;

struct SActorSoundSet
{
    uint8_t m_uUseCount = 0;
    uint8_t m_uFlags = 0;
    handle_str<0> m_folder;
    int32_t m_aiSounds[kSoundCategories];
    uint32_t m_uCount = kSoundCategories;
};

// Reads "data/shared_sounds.xmlb"; a missing or malformed file keeps what the table had.
void LoadSharedSounds();
// Start-up: the shared table.
void InitActorSounds();
// The category of a name ("snd_pain", "banter_<hero>"), -1 when none.
int32_t FindSoundCategory(const char* name);
// The banter category of a hero's key, 57 when it is no hero of the table.
int32_t GetBanterCategory(const char* name);
// The banter category of a hero's definition ("Hero_<key>", or the bare key), 57 when it
// names no hero of the table.
int32_t GetBanterCategoryOfDefinition(const char* definition);
bool AcquireActorSoundSet(const SCharacterRecord* record, int32_t& index);
// Queues for reading ahead the sound banks that AcquireActorSoundSet of the record would
// read now: nothing while the shared table is unread (the acquisition reads it first), for
// a folder that has its set already or when no set is free.
void QueueActorSoundSetReadAhead(CFileSetReadAhead& set, const SCharacterRecord* record);
void ReleaseActorSoundSet(int32_t index);
// The set of the index; an index outside 0..15 gives a silent set (every id -1).
const SActorSoundSet& GetActorSoundSet(const SCharacterRecord* record, int32_t index);
bool GetSoundSetEntry(const SActorSoundSet& set, int32_t category, int32_t* out);
int32_t GetActorSoundSetCount();

// The speech throttles shared by every actor, cleared at start and when a zone loads.
void ResetSoundThrottle();
// Test access: the can't-go counter of blocked control passes.
int32_t GetCantGoCount();
