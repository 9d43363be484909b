// The character roster: table, name index, record pool, stat pools, lists, stat-file
// loading, zone character lists, experience tables and awards, snapshots.
#include "characters/Characters.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "actors/Actor.h"
#include "app/Client.h"
#include "characters/AutoSpend.h"
#include "characters/KeyRowMemo.h"
#include "characters/StatFile.h"
#include "characters/TalentSystem.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "core/Memory.h"
#include "core/Shutdown.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "game/tips/TipSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kRosterPool = 15;
constexpr uint16_t kTeamLevelText = 205;
constexpr int32_t kFirstReputationTip = 37;
constexpr int32_t kTeamLevelSound = 19; // the combat system's sound table entry
// The largest int32_t, used as a threshold that an ordinary total stays below: it closes both
// tables and is the answer for a level outside them.
constexpr int32_t kNever = 2147483647;

CCharacters* g_pCharacters = nullptr;
// Kept outside the roster object, so its value survives DestroyCharacters and a later rebuild.
bool g_bStartFlag = true;

// Total experience needed to stand at a level. Each step adds 1500 + level * (600 + 65 * level) to
// the total before it: level 2 needs 1500 + 2 * 730 = 2960, level 3 needs 2960 + 1500 + 3 * 795 =
// 6845. Level 99 comes to 24459085, well inside int32_t, and slot 100 is a stop that keeps "next
// level" defined for level 99.
struct SExperienceTable
{
    int32_t m_aiValues[101];
    SExperienceTable()
    {
        m_aiValues[0] = m_aiValues[1] = 0;
        for (int32_t level = 2; level <= 99; ++level)
            m_aiValues[level] = m_aiValues[level - 1] + 1500 + level * (600 + 65 * level);
        m_aiValues[100] = kNever;
    }
};

// Team levels cost a flat 100 each: level 1 starts at 0, level 2 at 100, level 30 at 2900. Slot 31
// is the stop above the last level. Slot 0 is only filler, as GetSecondaryLevelValue refuses level
// 0.
struct STeamLevelTable
{
    int32_t m_aiValues[32];
    STeamLevelTable()
    {
        m_aiValues[0] = -1;
        for (int32_t level = 1; level <= 30; ++level)
            m_aiValues[level] = (level - 1) * 100;
        m_aiValues[31] = kNever;
    }
};

// The hero actor whose character has the name (case-insensitive), null when none.
CActor* FindHeroActor(const char* name)
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t n = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; name && i < n; ++i)
    {
        CActor* actor = GetActor(heroes[i]);
        if (actor && strcasecmp(actor->GetCharacter().c_str(), name) == 0) return actor;
    }
    return nullptr;
}

void FreeCharacters()
{
    DestroyCharacters();
}

// The lower-cased interned name of a character: at most 255 characters.
handle_str<0> LowerKey(const char* name)
{
    char lower[256];
    strcpy_Safe(lower, name, int32_t(sizeof(lower)));
    StrLower(lower);
    return handle_str<0>(lower);
}

// True when a name is its own key: up to 255 bytes, no capital and no byte above 127.
// `length` is its length when it is.
bool IsKeyForm(const char* name, int32_t& length)
{
    // The count stops at 256, so a result above 255 means the name has no terminator within the
    // key length and must take the copying path, where it is cut.
    const size_t n = strnlen(name, 256);
    if (n > 255) return false;
    // Eight bytes at a time: with each byte's top bit set first, subtracting 'A' (or '[')
    // leaves the top bit set exactly when the byte is at least 'A' (or '['), and no byte
    // borrows from the next.
    constexpr uint64_t kTop = 0x8080808080808080ull;
    // Example with 'G' (0x47): with the top bit set it is 0xC7; less 'A' that is 0x86, top bit
    // set; less '[' it is 0x6C, top bit clear: a capital. For 'g' both differences keep the top
    // bit and cancel out. A byte above 127 is caught by its own top bit in the word.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, name + i, sizeof(word));
        const uint64_t atLeastA = (word | kTop) - kOnes * 'A';
        const uint64_t pastZ = (word | kTop) - kOnes * '[';
        if ((word | (atLeastA & ~pastZ)) & kTop) return false;
    }
    for (; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c >= 'A' && c <= 'Z') || c > 127) return false;
    }
    // Written only on success, so a caller must not read the length after a false result.
    length = int32_t(n);
    return true;
}

// The handle LowerKey gives a name when its text is already in the pool, or 0: a lookup
// stores nothing. A name in key form is looked up without a copy.
handle_str<0> FindLowerKey(const char* name)
{
    int32_t length = 0;
    if (IsKeyForm(name, length))
        return handle_str<0>::FromValue(FindStringHandle(GetStringPool<0>(), name, length + 1));
    char lower[256];
    strcpy_Safe(lower, name, int32_t(sizeof(lower)));
    StrLower(lower);
    return handle_str<0>::Find(lower);
}
} // namespace

// The roster is built on first use. The global is set only after the constructor returns, so
// nothing the constructor runs may call GetCharacters: it would find the pointer still null and
// start building a second time.
CCharacters& GetCharacters()
{
    if (!g_pCharacters)
    {
        void* block = PoolAllocZeroed(uint32_t(sizeof(CCharacters)), kRosterPool, "CCharacters");
        if (!block)
        {
            // Without the pool the roster lives in static storage; it is still one object.
            alignas(CCharacters) static unsigned char s_fallback[sizeof(CCharacters)];
            block = s_fallback;
        }
        g_pCharacters = new (block) CCharacters();
        RegisterShutdownCallback(FreeCharacters);
    }
    return *g_pCharacters;
}

// The global is cleared before the destructor runs, so a second call does nothing, and a
// GetCharacters call after this one builds a new roster.
void DestroyCharacters()
{
    if (!g_pCharacters) return;
    CCharacters* roster = g_pCharacters;
    g_pCharacters = nullptr;
    // The records go without their snapshots being restored: nothing is drawn at exit.
    roster->~CCharacters();
    PoolFree(roster, kRosterPool);
}

CCharacters::CCharacters()
{
    // A handle holds the slot in its low 6 bits and a use count above them, starting at 1 so that
    // no handle is 0. Slot 5 starts at 69 and becomes 133 after one release; whoever still holds
    // 69 then gets null from RecordOfHandle. This layout allows at most 64 records.
    for (int32_t i = 0; i < kRecords; ++i)
        m_auRecordHandles[i] = 64u + uint32_t(i);
    ResetRecordPool();
}

CCharacters::~CCharacters()
{
    // Live records give their shared attachment entries back.
    for (int32_t i = 0; i < kRecords; ++i)
        if (m_abRecordUsed[i]) m_records.Use(i).Release();
}

// An index other than 0, 1 or 2, negative ones included, falls to the last name, so the result is
// never null.
const char* CCharacters::GetDefaultPowerName(int32_t i)
{
    switch (i)
    {
    case 0:
        return "power_attack";
    case 1:
        return "power_smash";
    case 2:
        return "power_boost";
    default:
        return "power_vorkan";
    }
}

uint32_t CCharacters::TeamFromName(const char* name)
{
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return uint32_t(::TeamFromName(name));
}

// ---------------------------------------------------------------------------------------
// Record pool

void CCharacters::ResetRecordPool()
{
    // Empties the pool and puts the ring back in slot order. Handles are not advanced here: a slot
    // taken again after this alone would answer to its former handle, which is why
    // ReleaseAllRecords steps them itself.
    for (int32_t i = 0; i < kRecords; ++i)
    {
        // Release has to come before Renew, while the record still holds what it must give back.
        if (m_abRecordUsed[i]) m_records.Use(i).Release();
        if (m_records.IsBuilt(i)) m_records.Renew(i);
        m_abRecordUsed[i] = false;
        m_auFreeRing[i] = uint8_t(i);
    }
    m_iFreeHead = 0;
    m_iFreeCount = kRecords;
    m_iLiveRecords = 0;
}

// Takes the slot at the head of the ring while ReleaseRecord puts freed ones at the tail, so a
// freed slot is the last to be used again. The answer is a handle, not a slot number; 0 means the
// pool is used up.
uint32_t CCharacters::TakeRecordSlot()
{
    if (m_iFreeCount == 0) return 0;
    const int32_t slot = m_auFreeRing[m_iFreeHead];
    m_iFreeHead = (m_iFreeHead + 1) % kRecords;
    --m_iFreeCount;
    m_abRecordUsed[slot] = true;
    m_records.Renew(slot);
    ++m_iLiveRecords;
    return m_auRecordHandles[slot];
}

// A handle is honoured only if its slot exists, is in use and still carries exactly this handle.
// That makes it fine to ask with a handle kept from before a release: the answer is null, not the
// slot's new owner. Code should keep handles or table indexes over a release, not the pointer
// returned here.
SCharacterRecord* CCharacters::RecordOfHandle(uint32_t handle)
{
    const uint32_t slot = handle & 63u;
    if (!handle || slot >= uint32_t(kRecords) || !m_abRecordUsed[slot] || m_auRecordHandles[slot] != handle)
        return nullptr;
    return &m_records.Use(int32_t(slot));
}

const SCharacterRecord* CCharacters::RecordOfHandle(uint32_t handle) const
{
    return const_cast<CCharacters*>(this)->RecordOfHandle(handle);
}

// Frees the entry's record but leaves the entry in the table, so its name, team and file level can
// still be read. The index is not checked: callers pass one inside the table.
void CCharacters::ReleaseRecord(int16_t index)
{
    SCharacterEntry& entry = m_aEntries[index];
    const uint32_t slot = entry.m_uRecord & 63u;
    if (RecordOfHandle(entry.m_uRecord))
    {
        m_records.Use(int32_t(slot)).Release();
        m_abRecordUsed[slot] = false;
        // The tail lies at head plus count, so it must be worked out before the count goes up.
        // With the head at 3 and 10 free slots, the slot goes to position 13, wrapped at kRecords.
        m_auFreeRing[(m_iFreeHead + m_iFreeCount) % kRecords] = uint8_t(slot);
        ++m_iFreeCount;
        --m_iLiveRecords;
        // Moving up by 64 leaves the slot bits alone and makes earlier handles stale. When the
        // count would reach the sign bit it starts over at 64 + slot, so a handle stays positive
        // and never becomes 0.
        const uint32_t next = m_auRecordHandles[slot] + 64u;
        m_auRecordHandles[slot] = int32_t(next) < 0 ? 64u + slot : next;
    }
    entry.m_uRecord = 0;
    // With the mark gone, the next zone must ask for this character again before a load makes it a
    // record.
    entry.m_uFlags = uint8_t(entry.m_uFlags & ~kEntryZoneNeeded);
}

// Puts the roster back to an empty table. Snapshots and uses are settled first because both reach
// the records through the entries, which lose them in the loop below. Set 1 is restored before set
// 0, so where both were taken the values of set 0 are the ones left standing.
void CCharacters::ReleaseAllRecords()
{
    RestoreSnapshot(1);
    RestoreSnapshot(0);
    EndAllCharacterUses();
    for (int16_t i = int16_t(m_iCount - 1); i >= 1; --i)
        if (m_aEntries[i].m_uRecord) ReleaseRecord(i);
    ResetRecordPool();
    // Steps every handle once more, whether or not its slot was in use, so no handle given out
    // before the reset can match a record made after it.
    for (int32_t i = 0; i < kRecords; ++i)
    {
        const uint32_t next = m_auRecordHandles[i] + 64u;
        m_auRecordHandles[i] = int32_t(next) < 0 ? 64u + uint32_t(i) : next;
    }
    // A count of 0 also drops the reserved entry; AddCharacter and LoadEntries raise it to 1
    // before using the table. The entries themselves keep their old contents until AddCharacter
    // reuses them, and the memos must go because they hold indexes into this table.
    m_iCount = 0;
    m_index.clear();
    ForgetHandleMemos();
    m_iHeroes = 0;
    m_iUnlocked = 0;
    m_abSnapshot[0] = m_abSnapshot[1] = false;
}

// Hands out the first free object of the hero pool (kind 0) or the NPC pool (kind 1), renewed so
// that nothing of its last user remains. Null when that pool is full or for another kind, so
// callers have to be ready for a record without stats.
IStatsData* CCharacters::AllocStatData(int32_t kind)
{
    if (kind == 0)
    {
        for (int32_t i = 0; i < kHeroStats; ++i)
            if (!m_abHeroStatsUsed[i])
            {
                m_abHeroStatsUsed[i] = true;
                return &m_heroStats.Renew(i);
            }
    }
    else if (kind == 1)
    {
        for (int32_t i = 0; i < kNpcStats; ++i)
            if (!m_abNpcStatsUsed[i])
            {
                m_abNpcStatsUsed[i] = true;
                return &m_npcStats.Renew(i);
            }
    }
    return nullptr;
}

// Finds the pool from the pointer itself, so the caller need not remember the kind. Only the used
// mark is cleared; the object is renewed when it is next handed out. False for a pointer that
// belongs to neither pool or whose slot is already free.
bool CCharacters::FreeStatData(IStatsData* stats)
{
    for (int32_t i = 0; i < kHeroStats; ++i)
        if (m_heroStats.Holds(i, stats) && m_abHeroStatsUsed[i])
        {
            m_abHeroStatsUsed[i] = false;
            return true;
        }
    for (int32_t i = 0; i < kNpcStats; ++i)
        if (m_npcStats.Holds(i, stats) && m_abNpcStatsUsed[i])
        {
            m_abNpcStatsUsed[i] = false;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------
// Table

int16_t CCharacters::FindCharacter(const char* name, int8_t variant) const
{
    // 0 means not found, which works because entry 0 is reserved. The variant is part of the key,
    // so one name under variants -1 and 2 is two separate characters. The search ignores case and
    // interns nothing, so asking for unknown names does not fill the string pool.
    if (!name || !name[0]) return 0;
    SCharacterKey key;
    key.m_name = FindLowerKey(name);
    key.m_iVariant = variant;
    const uint32_t at = m_index.find(key);
    return at == quib::null_index ? 0 : int16_t(m_index.value(at));
}

SCharacterRecord* CCharacters::GetRecordByName(const char* name, int8_t variant)
{
    // A name without a live record gives none: the caller keeps what it holds.
    const int16_t index = FindCharacter(name, variant);
    return index > 0 ? RecordOfHandle(m_aEntries[index].m_uRecord) : nullptr;
}

SCharacterRecord* CCharacters::GetRecordByHandle(handle_str<0> name, int8_t variant)
{
    // An actor's set-up asks for its own character several times in a row.
    SHandleMemo& memo = m_aHandleMemos[(name.value() ^ uint32_t(uint8_t(variant))) % kHandleMemos];
    // The memo keeps the table index and not the record, so it stays right when a record is
    // released or made: the handle is read from the entry each time. It goes wrong only when the
    // index map changes, and the places that insert into or clear the map call ForgetHandleMemos.
    if (!memo.m_bValid || memo.m_uName != name.value() || memo.m_iVariant != variant)
    {
        int16_t index = 0;
        int32_t length = 0;
        if (name.empty() || !IsKeyForm(name.c_str(), length))
            index = FindCharacter(name.c_str(), variant);
        else
        {
            // The handle of a text in key form is the handle LowerKey gives it.
            SCharacterKey key;
            key.m_name = name;
            key.m_iVariant = variant;
            const uint32_t at = m_index.find(key);
            index = at == quib::null_index ? 0 : int16_t(m_index.value(at));
        }
        // A miss is remembered too, as index 0. Without the reset in AddCharacter, a character
        // asked for before it was added would stay unknown.
        memo = {true, name.value(), variant, index};
    }
    const int16_t index = memo.m_iIndex;
    return index > 0 ? RecordOfHandle(m_aEntries[index].m_uRecord) : nullptr;
}

// Returns 0 on failure, 1 when everything asked for was already there, and 2 when an entry or a
// record was made. A 2 therefore does not prove the name is new. After a 0 caused by a full record
// pool the entry still exists, and a later call can attach a record to it.
int32_t CCharacters::AddCharacter(const char* name, SCharacterEntry** outEntry, SCharacterRecord** outRecord,
                                  int8_t variant, int32_t statsKind)
{
    if (!name || !name[0]) return 0;
    if (m_iCount == 0) m_iCount = 1; // entry 0 is never a character
    int32_t result = 1;
    int16_t index = FindCharacter(name, variant);
    if (index == 0)
    {
        if (m_iCount >= kEntries || m_index.full()) return 0;
        index = int16_t(m_iCount++);
        SCharacterEntry& entry = m_aEntries[index];
        // A reused slot may hold an earlier character's data, so all of it is reset except this
        // one flag, which is carried over.
        const uint8_t keep = uint8_t(entry.m_uFlags & kEntryCreatedThisPass);
        entry = SCharacterEntry();
        entry.m_name.Assign(name);
        entry.m_uFlags = keep;
        entry.m_iKeyVariant = variant;
        SCharacterKey key;
        // Interns the lower-cased name for the index, while the entry keeps the spelling it was
        // given. This must be the same folding FindLowerKey does, or the new character could not
        // be found.
        key.m_name = LowerKey(name);
        key.m_iVariant = variant;
        m_index.insert(key, uint16_t(index));
        ForgetHandleMemos();
        result = 2;
    }
    return AttachRecord(index, outEntry, outRecord, statsKind, result);
}

int32_t CCharacters::AttachRecord(int16_t index, SCharacterEntry** outEntry, SCharacterRecord** outRecord,
                                  int32_t statsKind, int32_t result)
{
    SCharacterEntry& entry = m_aEntries[index];
    if (outEntry) *outEntry = &entry;
    // Without an output for the record none is made. LoadEntries relies on this to list every
    // character of a file without using up the much scarcer records.
    if (!outRecord) return result;
    if (!entry.m_uRecord)
    {
        const uint32_t handle = TakeRecordSlot();
        if (!handle)
            result = 0;
        else
        {
            // Tells the closing loop of LoadEntries that this record still needs its level worked
            // out from its experience.
            entry.m_uFlags = uint8_t(entry.m_uFlags | kEntryCreatedThisPass);
            entry.m_uRecord = handle;
            SCharacterRecord* record = RecordOfHandle(handle);
            record->m_uTableIndex = uint16_t(index);
            record->ReplaceStats(statsKind);
            result = 2;
        }
    }
    *outRecord = RecordOfHandle(entry.m_uRecord);
    return result;
}

// The last element fills the gap, so the list does not keep its order: removing 4 from {4, 7, 9}
// leaves {9, 7}. Only the first match goes, which is enough because the lists hold an index once.
// The count is unchanged when nothing matched, and SetTeamCharacter reads its result from that.
void CCharacters::RemoveFromList(uint16_t* list, int32_t& count, uint16_t index)
{
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == index)
        {
            list[i] = list[--count];
            return;
        }
}

bool CCharacters::SetTeamCharacter(const char* name, int8_t variant)
{
    const int16_t index = FindCharacter(name, variant);
    if (!Valid(index)) return false;
    SCharacterEntry& entry = m_aEntries[index];
    // Staying marked as from the hero file while leaving the hero list is what sets the team
    // character apart: snapshots still cover it, loops over the heroes pass it by, and
    // AwardTeamExperience picks it by exactly this pair of flags.
    entry.m_uFlags = uint8_t((entry.m_uFlags | kEntryHeroFile | kEntryTeam) & ~kEntryHeroList);
    const int32_t before = m_iHeroes;
    RemoveFromList(m_auHeroes, m_iHeroes, uint16_t(index));
    return m_iHeroes != before;
}

void CCharacters::MarkLoadPending(int16_t index)
{
    // An entry that has a record is left unmarked: it needs no loading, and the mark would let
    // ReleasePendingRecords take a record the zone did not bring in.
    if (Valid(index) && !m_aEntries[index].m_uRecord)
        m_aEntries[index].m_uFlags = uint8_t(m_aEntries[index].m_uFlags | kEntryZoneNeeded);
}

void CCharacters::UnlockCharacter(int16_t index)
{
    // The flag guards the list against holding an index twice. The options are told on each call,
    // even when the flag was already set.
    if (Valid(index) && !(m_aEntries[index].m_uFlags & kEntryUnlocked) && m_iUnlocked < kEntries)
    {
        m_aEntries[index].m_uFlags = uint8_t(m_aEntries[index].m_uFlags | kEntryUnlocked);
        m_auUnlocked[m_iUnlocked++] = uint16_t(index);
    }
    GetOptions().UnlockCharacter(index);
}

void CCharacters::LockCharacter(int16_t index)
{
    if (Valid(index) && (m_aEntries[index].m_uFlags & kEntryUnlocked))
    {
        m_aEntries[index].m_uFlags = uint8_t(m_aEntries[index].m_uFlags & ~kEntryUnlocked);
        RemoveFromList(m_auUnlocked, m_iUnlocked, uint16_t(index));
    }
    GetOptions().LockCharacter(index);
}

void CCharacters::ClearUnlocked()
{
    // Only the roster's own flags and list are cleared; unlike LockCharacter, this does not tell
    // the options.
    for (int32_t i = 0; i < m_iUnlocked; ++i)
        if (m_auUnlocked[i] < uint32_t(kEntries))
            m_aEntries[m_auUnlocked[i]].m_uFlags =
                uint8_t(m_aEntries[m_auUnlocked[i]].m_uFlags & ~kEntryUnlocked);
    m_iUnlocked = 0;
}

void CCharacters::SetEntryFlag4(int16_t index, bool on)
{
    if (!Valid(index)) return;
    uint8_t& flags = m_aEntries[index].m_uFlags;
    flags = uint8_t(on ? (flags | kEntryFlag4) : (flags & ~kEntryFlag4));
}

const handle_str<0>* CCharacters::GetEntryName(int16_t index) const
{
    // An index outside the table yields the field of reserved entry 0, so the pointer is never
    // null. The same holds for the three getters below.
    return index >= 0 && index < kEntries ? &m_aEntries[index].m_name : &m_aEntries[0].m_name;
}
const handle_str<0>* CCharacters::GetEntryCharacterName(int16_t index) const
{
    return index >= 0 && index < kEntries ? &m_aEntries[index].m_characterName
                                          : &m_aEntries[0].m_characterName;
}
const handle_str<0>* CCharacters::GetEntrySkin(int16_t index) const
{
    return index >= 0 && index < kEntries ? &m_aEntries[index].m_skin : &m_aEntries[0].m_skin;
}
const handle_str<0>* CCharacters::GetEntryAnims(int16_t index) const
{
    return index >= 0 && index < kEntries ? &m_aEntries[index].m_animSet : &m_aEntries[0].m_animSet;
}

SCharacterRecord* CCharacters::GetRecord(int16_t index)
{
    return Valid(index) ? RecordOfHandle(m_aEntries[index].m_uRecord) : nullptr;
}

uint16_t CCharacters::GetLevel(int16_t index) const
{
    if (!Valid(index)) return 0;
    const SCharacterRecord* record = RecordOfHandle(m_aEntries[index].m_uRecord);
    // A live record knows the level after experience; without one the level read from the stat
    // file has to do, so characters that are not loaded can still be compared.
    return record ? record->GetEffectiveLevel() : m_aEntries[index].m_uLevel;
}

uint16_t CCharacters::GetHighestHeroLevel() const
{
    uint16_t best = 0;
    for (int32_t i = 0; i < m_iHeroes; ++i)
    {
        const SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[i]].m_uRecord);
        // Records exempt from experience do not count, here and in the two methods below. With no
        // hero record left the result is 0.
        if (record && !record->IsXpExempt() && record->GetEffectiveLevel() > best)
            best = record->GetEffectiveLevel();
    }
    return best;
}

void CCharacters::GetHighestHeroExperience(uint32_t* out) const
{
    uint32_t best = 0;
    for (int32_t i = 0; i < m_iHeroes; ++i)
    {
        const SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[i]].m_uRecord);
        if (record && !record->IsXpExempt() && record->GetExperience() > best) best = record->GetExperience();
    }
    if (out) *out = best;
}

uint8_t CCharacters::GetHighestProcessedLevel() const
{
    uint8_t best = 0;
    for (int32_t i = 0; i < m_iHeroes; ++i)
    {
        const SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[i]].m_uRecord);
        if (record && !record->IsXpExempt() && record->m_pStats &&
            record->m_pStats->GetProcessedLevel() > best)
            best = record->m_pStats->GetProcessedLevel();
    }
    return best;
}

void CCharacters::ExpandPlayerHeroName(char* out, int32_t outSize, const char* text) const
{
    char buffer[64];
    strcpy_Safe(buffer, text ? text : "", int32_t(sizeof(buffer)));
    // "_HERO2" stands for the character of player index 1: if that is "storm" the text becomes
    // "storm_MC", and with no character it becomes empty, which LoadZoneCharacters skips. Other
    // text passes through, cut to 63 characters.
    if (std::strstr(buffer, "_HERO") && buffer[5] >= '1' && buffer[5] <= '5')
    {
        const handle_str<0> character = GetGameObject().GetPlayerCharacter(buffer[5] - '1');
        if (character.empty())
            buffer[0] = 0;
        else
            FormatToStringBuffer(buffer, int32_t(sizeof(buffer)), "%s_MC", character.c_str());
    }
    strcpy_Safe(out, buffer, outSize);
}

// ---------------------------------------------------------------------------------------
// Loading

bool CCharacters::Load()
{
    // The hero file comes first, so its characters get the low table indexes that snapshots cover.
    // The team character leaves the hero list only after this load, since being on the list is
    // what gets it a record. The NPC file then mostly fills the table; its records wait for a zone
    // to ask for them.
    const bool heroes = LoadEntries("data/herostat.xmlb", false, false, true);
    SetTeamCharacter("team_character", -1);
    const bool npcs = LoadEntries("data/npcstat.xmlb", false, true, true);
    if (SCharacterRecord* team = GetRecordByName("team_character", -1)) team->ChangeSkin(3, -1, 2);
    // Taken once the records are filled, so that ResetTalentsForLocalPlayers has this state to go
    // back to.
    TakeSnapshot(0);
    return heroes && npcs;
}

// Works in two steps per element: the character is entered in the table, then given a record only
// if it is on the hero list, marked for the zone, or createAll is set. False means the document
// could not be read; an element that finds no room is skipped.
bool CCharacters::LoadEntries(const char* file, bool createAll, bool npcFile, bool firstPass)
{
    if (m_iCount == 0) m_iCount = 1;
    XmlbDocument document;
    if (!document.Load(file, true, 4, true))
    {
        ReportError("CCharacters::LoadEntries(): \"%s\" could not be read\n", file ? file : "");
        return false;
    }
    CKeyRowMemo keys; // of this document's names only
    const XmlbNode* root = document.GetRootNode();
    if (root && xmlb::CompareNames(root->GetName(), "characters") != 0)
        root = root->FindNextSibling("characters");
    for (const XmlbNode* group = root; group; group = group->FindNextSibling("characters"))
    {
        for (const XmlbNode* stats = group->FindChild("stats"); stats;
             stats = stats->FindNextSibling("stats"))
        {
            const char* platform = stats->FindAttribute("platform");
            if (platform && !GetStrings().IsForThisPlatform(platform, false)) continue;
            const char* name = stats->FindAttribute("name");
            if (!name) continue;
            if (firstPass) FindCharacter(name, -1);
            SCharacterEntry* entry = nullptr;
            const int32_t added = AddCharacter(name, &entry, nullptr, -1, 0);
            if (added == 0 || !entry) continue;
            const int16_t index = int16_t(entry - m_aEntries);
            // These attributes are taken only when the entry is new, so the first element for a
            // name decides them, and reading the file again for a zone changes nothing here.
            if (added == 2)
            {
                entry->m_uFlags = uint8_t(npcFile ? (entry->m_uFlags & ~kEntryHeroFile)
                                                  : (entry->m_uFlags | kEntryHeroFile));
                if (!npcFile && m_iHeroes < kEntries)
                {
                    entry->m_uFlags = uint8_t(entry->m_uFlags | kEntryHeroList);
                    m_auHeroes[m_iHeroes++] = uint16_t(index);
                }
                const char* value;
                if ((value = stats->FindAttribute("charactername")) && value[0])
                    entry->m_characterName.Assign(value);
                if ((value = stats->FindAttribute("skin")) && value[0]) entry->m_skin.Assign(value);
                if ((value = stats->FindAttribute("characteranims")) && value[0])
                    entry->m_animSet.Assign(value);
                if ((value = stats->FindAttribute("team")) && value[0])
                    entry->m_uTeam = uint8_t(TeamFromName(value));
                if ((value = stats->FindAttribute("level")) && value[0])
                    entry->m_uLevel = uint8_t(atoi(value));
                if ((value = stats->FindAttribute("playable")) && value[0])
                    entry->m_uFlags =
                        uint8_t((value[0] == 'T' || value[0] == 't') ? (entry->m_uFlags | kEntryPlayable)
                                                                     : (entry->m_uFlags & ~kEntryPlayable));
                if ((value = stats->FindAttribute("textureicon")) && value[0])
                    entry->m_uTextureIcon = uint16_t(atoi(value));
            }
            if ((entry->m_uFlags & (kEntryHeroList | kEntryZoneNeeded)) || createAll)
            {
                SCharacterRecord* record = nullptr;
                // The entry found or made above, its name not looked up again.
                if (AttachRecord(index, &entry, &record, npcFile ? 1 : 0, 1) == 2 && record)
                {
                    // A record made only because of createAll gets the zone mark, so
                    // ReleasePendingRecords can let it go unless it came from the hero file.
                    if (!(entry->m_uFlags & (kEntryZoneNeeded | kEntryHeroList)) && createAll)
                        entry->m_uFlags = uint8_t(entry->m_uFlags | kEntryZoneNeeded);
                    ApplyStatsElement(index, *record, *stats, keys);
                }
            }
        }
    }
    // Runs after every element is applied, because a level follows from the final experience. It
    // goes by the flag and not by this file, so records made through AddCharacter since the last
    // load are settled here too.
    for (int16_t i = 1; i < m_iCount; ++i)
    {
        SCharacterEntry& entry = m_aEntries[i];
        if (!(entry.m_uFlags & kEntryCreatedThisPass)) continue;
        entry.m_uFlags = uint8_t(entry.m_uFlags & ~kEntryCreatedThisPass);
        if (SCharacterRecord* record = RecordOfHandle(entry.m_uRecord)) record->UpdateLevelFromXp();
    }
    return true;
}

// The order matters: attributes set the base values, the difficulty may then replace the level,
// children are applied on top of that level, and the adjustments at the end read the level that
// results.
void CCharacters::ApplyStatsElement(int16_t index, SCharacterRecord& record, const XmlbNode& stats,
                                    CKeyRowMemo& keys)
{
    const XmlbAttribute* attributes = stats.GetAttributes();
    for (uint32_t i = 0; i < stats.GetAttributeCount(); ++i)
    {
        const char* key = attributes[i].m_pszName;
        if (key) ParseStatKeyRow(record, key, attributes[i].m_pszValue, keys.Row(key, FindStatKeyRow));
    }

    CGame& game = GetGameObject();
    const char* levelText = stats.FindAttribute("level");
    if (game.GetDifficulty() > 1 && (record.m_uTeam == 30 || record.m_uTeam == 31) && levelText)
    {
        int32_t level = atoi(levelText);
        CGame::GetEnemyLevel(level, &level);
        // Adds the difference, so the total lands on the level's threshold whatever the attributes
        // gave: for level 3 a record holding 2960 gets 6845 - 2960 = 3885. The level is set as
        // well, since the code below reads it at once.
        record.AddExperience(GetExperienceForLevel(level) - int32_t(record.GetExperience()));
        record.m_attributes.SetLevel(uint8_t(level));
    }

    ApplyStatChildren(record, stats, (m_aEntries[index].m_uFlags & kEntryHeroList) != 0);

    const uint8_t level = record.m_attributes.GetLevel();
    const bool heroFile = (m_aEntries[index].m_uFlags & kEntryHeroFile) != 0;
    if ((!record.m_pStats || record.m_pStats->IsStatsFromLevel()) && !heroFile && record.m_uTeam != 28 &&
        level != 0)
        record.SetNpcLevel(level);
    else if (record.m_pStats && !record.m_pStats->IsStatsFromLevel() && game.GetDifficulty() >= 2 &&
             level > 0)
    {
        // One twentieth per level: 1.0 at level 20, 1.5 at level 30, where a base of 40 becomes
        // 60, and 0.5 at level 10. The result is cut at 99.
        const float factor = float(level) * 0.2f * 0.25f;
        CTalentSystem& talents = GetTalentSystem();
        for (const char* name : {"monst_dmg_high", "monst_dmg_low"})
        {
            const uint16_t id = talents.FindTalentByName(name);
            if (!record.m_attributes.HoldsTalent(id)) continue;
            const int32_t scaled = int32_t(float(record.m_attributes.GetTalentBase(id)) * factor);
            record.m_attributes.SetTalentBase(id, uint8_t(scaled > 99 ? 99 : scaled));
        }
        record.m_uFlagsB = uint8_t(record.m_uFlagsB | kFlagB_TalentValuesStale);
    }
}

bool CCharacters::LoadZoneCharacters(const char* file)
{
    XmlbDocument document;
    bool loaded = document.Load(file, true, 4, true);
    if (!loaded)
        ReportError("CCharacters::LoadZoneCharacters(): \"%s\" could not be read\n", file ? file : "");
    if (const XmlbNode* root = loaded ? document.GetRoot("characters") : nullptr)
    {
        for (const XmlbNode* character = root->FindChild("character"); character;
             character = character->FindNextSibling("character"))
        {
            char name[64];
            ExpandPlayerHeroName(name, int32_t(sizeof(name)), character->FindAttribute("name"));
            if (name[0]) MarkLoadPendingByName(name);
        }
    }
    CGame& game = GetGameObject();
    // The players' characters are marked too, as the zone's list need not name them. This happens
    // even when that list could not be read.
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
    {
        const handle_str<0> character = game.GetPlayerCharacter(player);
        if (!character.empty()) MarkLoadPendingByName(character.c_str());
    }
    GetMap().LoadingStep(nullptr, false, 0, -1.0f);
    // The load stands before the && so that it runs even if the zone's list failed; the failure is
    // still reported through the result.
    return LoadEntries("data/npcstat.xmlb", false, true, false) && loaded;
}

void CCharacters::ReleasePendingRecords()
{
    GetWeapons().Reload();
    for (int16_t i = 1; i < m_iCount; ++i)
    {
        SCharacterEntry& entry = m_aEntries[i];
        if (!(entry.m_uFlags & kEntryZoneNeeded) || (entry.m_uFlags & kEntryHeroFile)) continue;
        // The use has to end while the record is there: EndCharacterUse looks it up by name and
        // would find none after ReleaseRecord.
        EndCharacterUse(entry.m_name.c_str());
        ReleaseRecord(i);
    }
}

void CCharacters::UpdateRecordOwners()
{
    for (int16_t i = 1; i < m_iCount; ++i)
    {
        if (m_aEntries[i].m_uFlags & kEntryHeroList) continue;
        SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord);
        if (record && record->m_pStats)
            record->m_pStats->UnequipValidItems(record->GetControllingPlayer(true));
    }
}

void CCharacters::ResetTalentsForLocalPlayers()
{
    for (uint32_t category = 8; category <= 11; ++category)
        GetTalentSystem().UnloadCategory(category);
    // Restoring uses the snapshot up, so it is taken again at once; otherwise the next reset would
    // have nothing to restore.
    RestoreSnapshot(0);
    TakeSnapshot(0);
}

void CCharacters::ResetRecordTimers()
{
    for (int16_t i = int16_t(m_iCount - 1); i >= 1; --i)
        if (SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord))
            if (record->m_pStats)
            {
                record->m_pStats->ClearStoredState(false);
                record->m_pStats->SetReviveCountdown(0.0f);
            }
}

void CCharacters::ResetPartyStats()
{
    for (int32_t i = 0; i < m_iHeroes; ++i)
        if (SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[i]].m_uRecord))
            if (record->m_pStats)
                for (int32_t player = 0; player < 4; ++player)
                    record->m_pStats->UnequipAllItems(player);
}

// ---------------------------------------------------------------------------------------
// Snapshots and uses

void CCharacters::TakeSnapshot(int32_t set)
{
    if (set < 0 || set > 1) return;
    // A snapshot is stored under the character's table index, so entries from kSnapshots on are
    // not covered. The set counts as taken even if no record was found.
    for (int32_t i = 0; i < kSnapshots && i < m_iCount; ++i)
        if (m_aEntries[i].m_uFlags & kEntryHeroFile)
            if (const SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord))
                record->TakeSnapshot(m_snapshots[set].Use(i));
    m_abSnapshot[set] = true;
}

void CCharacters::RestoreSnapshot(int32_t set)
{
    // A set can be restored once per TakeSnapshot; calling again, or for a set never taken, does
    // nothing.
    if (set < 0 || set > 1 || !m_abSnapshot[set]) return;
    for (int32_t i = 0; i < kSnapshots && i < m_iCount; ++i)
        if (m_aEntries[i].m_uFlags & kEntryHeroFile)
            if (SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord))
            {
                record->RestoreSnapshot(m_snapshots[set].Read(i));
                if (IClient* client = GetClient()) client->RenderFrame(0);
            }
    m_abSnapshot[set] = false;
}

void CCharacters::UpdateSnapshotLinks()
{
    if (!m_abSnapshot[1]) return;
    for (int32_t i = 0; i < m_iHeroes; ++i)
    {
        const uint16_t index = m_auHeroes[i];
        if (index >= kSnapshots) continue;
        if (const SCharacterRecord* record = RecordOfHandle(m_aEntries[index].m_uRecord))
            record->CopyStoredPlayer(m_snapshots[1].Use(index));
    }
}

void CCharacters::UseCharacter(const char* name, int32_t skin)
{
    if (SCharacterRecord* record = GetRecord(FindCharacter(name, -1))) record->AddUse(skin);
}

void CCharacters::EndCharacterUse(const char* name)
{
    if (SCharacterRecord* record = GetRecord(FindCharacter(name, -1))) record->ReleaseUse(true);
}

void CCharacters::EndAllCharacterUses()
{
    for (int16_t i = int16_t(m_iCount - 1); i >= 1; --i)
        if (SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord)) record->ReleaseUse(true);
}

bool CCharacters::GetStartFlag() const
{
    return g_bStartFlag;
}

void CCharacters::SetStartFlag(bool on)
{
    g_bStartFlag = on;
}

// ---------------------------------------------------------------------------------------
// Experience and levels

int32_t CCharacters::GetExperienceForLevel(int32_t level) const
{
    static const SExperienceTable s_table;
    // Level 100 and levels out of range both give kNever, so asking for the level after 99 needs
    // no special case.
    return level >= 1 && level <= 100 ? s_table.m_aiValues[level] : kNever;
}

void CCharacters::GetMaxExperience(uint32_t* out) const
{
    if (out) *out = uint32_t(GetExperienceForLevel(99)) + 1u;
}

int32_t CCharacters::GetSecondaryLevelValue(int32_t level) const
{
    static const STeamLevelTable s_table;
    return level >= 1 && level <= 31 ? s_table.m_aiValues[level] : kNever;
}

namespace
{
// The effective levels of the hero actors' records.
int32_t HeroActorLevels(int32_t (&levels)[4])
{
    uint32_t heroes[CGame::kPlayers];
    CGame& game = GetGameObject();
    const int32_t n = game.GetHeroes(heroes, -1);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const CActor* actor = GetActor(heroes[i]);
        const SCharacterRecord* record =
            actor ? GetCharacters().GetRecordByName(actor->GetCharacter().c_str(), -1) : nullptr;
        // A hero without an actor or a record still counts, with level 0, and so pulls down the
        // average in GetPartyLevelFactor.
        levels[count++] = record ? record->GetEffectiveLevel() : 0;
    }
    return count;
}
} // namespace

void CCharacters::GetPartyLevelFactor(int32_t* out, int32_t level) const
{
    // Example for level 10 with heroes at 12 and 13: the base is 14 * 20 = 280, the average 12,
    // the gap 2, the factor 0.8 or 3276 / 4096, and the result 223. With no heroes the base is
    // returned as it is.
    int32_t base = (level + 4) * 20;
    int32_t levels[4] = {};
    // A function set in place of HeroActorLevels must write no more than four levels and return
    // how many it wrote.
    const int32_t n = (m_pfnPartyLevels ? m_pfnPartyLevels : HeroActorLevels)(levels);
    if (n > 0)
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum += levels[i];
        int32_t average = sum / n;
        // The division rounds down, so a level above the average moves it up by one: heroes at 9
        // and 10 against level 10 count as 10, with no gap. The factor loses 0.1 per level of gap
        // and stops at 0.3, reached at a gap of 7.
        if (sum % n != 0 && level > average) ++average;
        const int32_t diff = average > level ? average - level : level - average;
        float factor = 1.0f - float(diff) * 0.1f;
        if (factor < 0.3f) factor = 0.3f;
        const uint32_t f = uint32_t(4096.0f * factor);
        const uint32_t b = uint32_t(base);
        // Multiplies by a 12-bit fraction in two 16-bit halves, as the full product may not fit 32
        // bits. The high half is worth 65536 / 4096 = 16 per unit. If that would overflow, the
        // base stays unscaled.
        const uint32_t high = (b >> 16) * f;
        if (!(high & 0xF0000000u)) base = int32_t((((b & 0xFFFFu) * f) >> 12) + high * 16u);
    }
    if (out) *out = base;
}

void CCharacters::AwardHeroExperience(int32_t amount, bool includeActive)
{
    for (int32_t i = 0; i < m_iHeroes; ++i)
    {
        SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[i]].m_uRecord);
        if (!record || record->m_uTeam != 29) continue;
        CActor* actor = FindHeroActor(record->m_name.c_str());
        const bool alive = actor && actor->IsAlive();
        // includeActive decides about heroes with a living actor in play; those without one, or
        // with a dead one, get the experience either way.
        if (!includeActive && alive) continue;
        record->AddExperience(amount);
        if (alive)
            actor->ApplyLevelStats();
        else
            record->UpdateLevelFromXp();
    }
}

void CCharacters::AwardTeamExperience(int32_t amount)
{
    for (int16_t i = 1; i < m_iCount; ++i)
    {
        const uint8_t flags = m_aEntries[i].m_uFlags;
        if (!(flags & kEntryHeroFile) || (flags & kEntryHeroList)) continue;
        SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord);
        if (!record) continue;
        record->AddTeamExperience(amount);
        // The experience is already added at this point; only the message, sound and tip depend on
        // a level being gained.
        if (record->UpdateTeamLevel() < 1) continue;
        // Static because the value SetMessage returned is handed back to it at the next team
        // level.
        static int32_t s_iText = 0;
        s_iText = GetHud().SetMessage(s_iText, GetStrings().Get(kTeamLevelText), 3.0f,
                                      GetMenuMgr().GetColor(69, 1.0f, 1.0f), 0);
        SVec3 focus;
        GetCamera().GetFocus(focus);
        GetCombatSystem().PlayHitSound(kTeamLevelSound, nullptr, focus, 0.0f, 1.0f);
        // Until the first-reputation tip has been shown, the first hero schedules it.
        uint32_t heroes[CGame::kPlayers];
        if (GetTipSystem().GetSeenCount(kFirstReputationTip) == 0 &&
            GetGameObject().GetHeroes(heroes, -1) > 0)
            if (CActor* actor = GetActor(heroes[0])) actor->ScheduleFirstReputation(3.0f);
    }
}

void CCharacters::RaiseHeroAttribute(uint32_t i)
{
    for (int32_t h = 0; h < m_iHeroes; ++h)
        if (SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[h]].m_uRecord))
            if (record->m_uTeam == 29) record->RaiseAttribute(i);
}

void CCharacters::GrantLevels(SCharacterRecord* record, int32_t levels, bool announce, float fraction,
                              int32_t spendFlag)
{
    if (!record) return;
    CGame& game = GetGameObject();
    // A negative fraction asks for a default by player index: 0.5 for player 0 down to 0.2 for
    // player 3. It says how far into the new level the record is placed.
    if (fraction < 0.0f)
    {
        fraction = 0.5f - 0.1f * float(game.FindPlayerByName(record->m_name.c_str()));
        fraction = fraction < 0.0f ? 0.0f : (fraction > 0.99f ? 0.99f : fraction);
    }
    const int32_t current = record->GetEffectiveLevel();
    // Stops at level 99. The count may be negative to take levels away, but a result below level 1
    // leaves the record unchanged.
    const int32_t n = levels < 99 - current ? levels : 99 - current;
    if (current + n < 1) return;
    const int32_t t0 = GetExperienceForLevel(current + n);
    const int32_t t1 = GetExperienceForLevel(current + n + 1);
    const int64_t span = int64_t(t1) - t0;
    // Example from level 1 by one level at 0.5: the thresholds are 2960 and 6845, the span 3885,
    // the part 1942, so the total aimed at is 4902 and only the difference to the present
    // experience is added. At level 99 the next threshold is kNever, and the span is taken whole
    // instead of scaled.
    const int64_t part = span > 0 && span < (int64_t(1) << 30) ? int64_t(float(span) * fraction) : span;
    record->AddExperience(int32_t(int64_t(t0) - int64_t(record->GetExperience()) + part));
    record->UpdateLevelFromXp();
    record->ProcessLevelUps();
    // Despite its name this controls spending: without it the points gained are left unspent and
    // nothing is committed here.
    if (announce)
    {
        GetAutoSpend().SpendTalentPoints(record, true, true, spendFlag != 0);
        record->CommitPending();
        game.SetRuntimeFlag6(false);
    }
    if (game.FindPlayerByName(record->m_name.c_str()) >= 0) record->RecomputeTalentValues(nullptr);
}

void CCharacters::SetCharacterLevel(const char* name, int32_t level)
{
    SCharacterRecord* record = GetRecordByName(name, -1);
    if (!record || record->GetEffectiveLevel() == level) return;
    // The difference may be negative, so this also lowers a level: from 12 to 8 passes -4. The -1
    // leaves the place within the level to the player index.
    GrantLevels(record, level - record->GetEffectiveLevel(), true, -1.0f, 0);
    OnLevelsGranted();
}

void CCharacters::SetHeroLevels(int32_t level)
{
    for (int32_t i = 0; i < m_iHeroes; ++i)
        if (SCharacterRecord* record = RecordOfHandle(m_aEntries[m_auHeroes[i]].m_uRecord))
            if (record->m_uTeam == 29 && !record->IsXpExempt())
                SetCharacterLevel(record->m_name.c_str(), level);
}
