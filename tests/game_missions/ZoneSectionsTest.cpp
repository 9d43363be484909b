// A session written to the save stream: the golden stream, the side-mission block in its
// place, damaged streams (and streams from anyone but the host) refused with the game
// unchanged, and the zone hero-state record's layout and checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "characters/items/InventorySave.h"
#include "characters/Characters.h"
#include "entities/EntityState.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "game/session/ZoneHeroState.h"

namespace
{
using Bytes = std::vector<uint8_t>;
// The saved record follows the start marker, the inventory block and the characters block.
size_t Record()
{
    // The characters block's size is asked for on each call, so this offset fits a stream only
    // while that size is what it was when the stream was written.
    return CSaveGameStream::kMarkerBytes + SInventorySaveBlock::kBytes + size_t(GetCharacters().GetSaveBlockSize());
}
// The side-mission block starts where SGameState ends, so the fixed offsets used from here on do
// not move when SGameState grows.
size_t Missions()
{
    return Record() + sizeof(SGameState);
}

Bytes Write(CGame& game)
{
    // The stream writes into a buffer of full capacity, which is then cut to the bytes used.
    // Comparing two results therefore covers written bytes only, and cutting bytes off the end
    // removes real data.
    Bytes buffer(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    EXPECT_TRUE(game.WriteSaveGame(stream));
    buffer.resize(size_t(stream.GetUsed()));
    // The play time runs on with the clock; it is the one field that is not the session's.
    std::memset(buffer.data() + Record() + offsetof(SGameState, fPlayTime), 0, 4);
    return buffer;
}

bool Read(CGame& game, const Bytes& bytes)
{
    CSaveGameStream stream;
    // The vector's own length is given as the stream's length, so a shortened vector reads as a
    // truncated stream.
    stream.BeginRead(bytes.data(), int32_t(bytes.size()));
    return game.ReadSaveGame(stream, 0, false);
}

size_t Find(const Bytes& bytes, const char* text)
{
    // The string is built from a range, so zero bytes in the stream do not end the search. The
    // result is npos when the text is absent, and callers use it as an offset without testing it,
    // so search only for markers the stream holds.
    const std::string all(bytes.begin(), bytes.end());
    return all.find(text);
}

// A session with a side mission on the stack and a mission state in the store.
void MakeSession(CGame& game, EntityStateStore& store)
{
    // The session's roster is empty, so that the stream does not depend on other tests.
    GetCharacters().ReleaseAllRecords();
    game.SetSavedWord(0xBEEF);
    game.SetDifficulty(2);
    game.SetZoneStateStore(&store);
    SSideMissionStack& stack = GetMissionMgr().GetSaveBlock();
    // The mission manager is shared by the tests. Both entries are reset, not just the count,
    // because the block keeps its full 1156 bytes in the stream and would carry an earlier test's
    // leftovers.
    stack.aEntries[0].Reset();
    stack.aEntries[1].Reset();
    stack.iCount = 0;
    SZoneHeroState entry;
    entry.Reset();
    std::strcpy(entry.acZoneName, "maps/side_cave");
    entry.afReturnPoint[0] = 12.5f;
    stack.Push(entry);
    SZoneHeroState mission;
    mission.Reset();
    std::strcpy(mission.acZoneName, "maps/demo_zone");
    std::strcpy(mission.aNames[0].acText, "tavi");
    mission.afPose[0][0] = 100.0f;
    // Index 3 is looked up again in the mission manager after a read, which shows that the
    // objective states travel from the hero record into it.
    mission.auObjectiveStates[3] = 0x42;
    std::memcpy(store.GetHeroState(), &mission, sizeof(mission));
}
} // namespace

// Writes a session, reads it into a second game with its own store and writes that again. Equal
// streams show that no written field is lost; the golden file then catches a layout change that
// writer and reader share.
TEST(SessionStream, ASessionReadsBackToTheGoldenStreamByteForByte)
{
    // Declared before the game that is given its address, so it is destroyed after that game.
    auto store = std::make_unique<EntityStateStore>();
    CGame source;
    MakeSession(source, *store);
    const Bytes first = Write(source);
    // The side-mission stack follows the saved record; its count at offset 1152.
    int32_t count = 0;
    // Copied out with memcpy, since an offset into a byte vector need not be aligned for an
    // int32_t.
    std::memcpy(&count, first.data() + Missions() + 1152, 4);
    EXPECT_EQ(count, 1);
    // The zone name is the first field of the first entry, so the block itself begins with the
    // text.
    EXPECT_STREQ(reinterpret_cast<const char*>(first.data() + Missions()), "maps/side_cave");
    // The review paths, then the simulator's block (139 bytes with no course).
    EXPECT_EQ(Find(first, "[SIMULATOR: COURSES]"), Missions() + 1156 + 80 + 1);
    EXPECT_EQ(Find(first, "[MAP: ZONESTRINGS]"), Missions() + 1156 + 80 + 139 + 1);

    // The side missions live in the shared manager, not in CGame. Without this the count of 1
    // below could be left over from the writing side.
    GetMissionMgr().ClearSideMissions();
    auto other = std::make_unique<EntityStateStore>();
    CGame target;
    target.SetZoneStateStore(other.get());
    ASSERT_TRUE(Read(target, first));
    EXPECT_EQ(GetMissionMgr().GetSaveBlock().iCount, 1);
    EXPECT_EQ(GetMissionMgr().GetStates()[3], 0x42); // the objective states came with it
    const Bytes second = Write(target);
    // Fatal on purpose of order: a stream that does not survive the round trip must not go on to
    // be written as the golden file.
    ASSERT_EQ(second, first);

    const char* update = std::getenv("QZT_UPDATE_GOLDEN");
    if (update && update[0])
    {
        std::ofstream(QZT_GOLDEN, std::ios::binary)
            .write(reinterpret_cast<const char*>(first.data()), first.size());
        // The skip returns from the test, so a run that rewrites the golden file does not go on to
        // compare the file with itself.
        GTEST_SKIP() << "golden stream written to " << QZT_GOLDEN;
    }
    std::ifstream file(QZT_GOLDEN, std::ios::binary);
    ASSERT_TRUE(file) << "no golden stream; run once with QZT_UPDATE_GOLDEN=1";
    const Bytes golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Equal sizes are required first, which keeps the loop's index inside both vectors.
    ASSERT_EQ(golden.size(), first.size());
    for (size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(first[i], golden[i]) << "first difference at byte " << i;
}

TEST(SessionStream, DamagedStreamsAreRefusedWholeAndTheGameStaysAsItWas)
{
    auto store = std::make_unique<EntityStateStore>();
    CGame source;
    MakeSession(source, *store);
    const Bytes good = Write(source);
    // A section's data starts 51 bytes after its marker text, so this is the offset of the zone
    // count. The mission-state case below uses the same distance.
    const size_t zones = Find(good, "[MAP: ZONES]") + 51;
    struct SCase
    {
        const char* name;
        // A plain function pointer takes only lambdas without captures, which is why the zone
        // offset is passed as a parameter.
        void (*damage)(Bytes& bytes, size_t zones);
    };
    const SCase cases[] = {
        {"truncated", [](Bytes& b, size_t) { b.erase(b.end() - 30, b.end()); }},
        {"wrong mission-state marker",
         [](Bytes& b, size_t)
         {
             const size_t at = Find(b, "[MAP: MISSION STATE]");
             // Offset 6 is the M of MISSION, after the six characters "[MAP: ", so the marker no
             // longer matches while the length stays the same.
             b[at + 6] = 'X';
         }},
        {"zone section count 7",
         [](Bytes& b, size_t z)
         {
             const uint32_t seven = 7;
             std::memcpy(b.data() + z, &seven, 4);
         }},
        {"corrupt zone record",
         [](Bytes& b, size_t z)
         {
             // With a count of one the reader has to take a record, which starts right after the
             // four count bytes.
             const uint32_t one = 1;
             const int32_t records = 9999; // more entity records than a zone holds
             std::memcpy(b.data() + z, &one, 4);
             std::memcpy(b.data() + z + 4 + offsetof(ZoneStateRecord, m_iRecordCount), &records, 4);
         }},
        {"difficulty 7",
         [](Bytes& b, size_t)
         {
             const uint32_t seven = 7;
             std::memcpy(b.data() + Record() + offsetof(SGameState, uDifficulty), &seven,
                         4);
         }},
        {"mission-state position not a number",
         [](Bytes& b, size_t)
         {
             const float nan = std::nanf("");
             const size_t at = Find(b, "[MAP: MISSION STATE]") + 51 + offsetof(SZoneHeroState, afPose);
             std::memcpy(b.data() + at, &nan, 4);
         }},
        {"side-mission count 3",
         [](Bytes& b, size_t)
         {
             const int32_t three = 3;
             // One more than the two entries the stack can hold.
             std::memcpy(b.data() + Missions() + 1152, &three, 4);
         }},
    };
    for (const SCase& c : cases)
    {
        Bytes bad = good;
        c.damage(bad, zones);
        auto other = std::make_unique<EntityStateStore>();
        CGame target;
        target.SetZoneStateStore(other.get());
        // Differs from the 0xBEEF in the stream, so a partly applied read would show in the saved
        // state.
        target.SetSavedWord(0x77);
        GetMissionMgr().ClearSideMissions();
        const SGameState before = *target.GetSavedState();
        StringPool1 pool;
        // The string pool is reached through a global function and not through the target, so it
        // needs a snapshot of its own.
        std::memcpy(&pool, GetStringPool1(), sizeof(pool));
        const uint8_t heroByte = other->GetHeroState()[0];
        EXPECT_FALSE(Read(target, bad)) << c.name;
        EXPECT_EQ(std::memcmp(&before, target.GetSavedState(), sizeof(before)), 0) << c.name;
        EXPECT_EQ(std::memcmp(&pool, GetStringPool1(), sizeof(pool)), 0) << c.name;
        EXPECT_EQ(GetMissionMgr().GetSaveBlock().iCount, 0) << c.name;
        EXPECT_EQ(other->GetHeroState()[0], heroByte) << c.name;
    }
}

TEST(SessionStream, ANetworkStreamIsReadOnlyFromTheHost)
{
    auto store = std::make_unique<EntityStateStore>();
    CGame source;
    MakeSession(source, *store);
    const Bytes bytes = Write(source);
    CGame target;
    target.SetSavedWord(0x77);
    CSaveGameStream stream;
    stream.BeginRead(bytes.data(), int32_t(bytes.size()));
    // The last two arguments must be equal and not zero: 5 against 9 and 0 against 0 are refused,
    // 9 against 9 is read.
    EXPECT_FALSE(target.ReadNetworkSaveGame(stream, 0, 5, 9));
    EXPECT_FALSE(target.ReadNetworkSaveGame(stream, 0, 0, 0));
    EXPECT_EQ(target.GetSavedWord(), 0x77u);
    // The same stream is used without another BeginRead, so a refused call must leave its read
    // position alone.
    EXPECT_TRUE(target.ReadNetworkSaveGame(stream, 0, 9, 9));
    EXPECT_EQ(target.GetSavedWord(), 0xBEEFu);
}

TEST(ZoneHeroState, SavedRecordsAreEndedAndTheStackHoldsTwo)
{
    SZoneHeroState record;
    // With 'A' in every byte no text has an end and the guard is wrong. Sanitise has to end the
    // texts at 63 and 31 characters and put the guard back.
    std::memset(&record, 'A', sizeof(record));
    record.Sanitise();
    EXPECT_EQ(std::strlen(record.acZoneName), 63u);
    EXPECT_EQ(std::strlen(record.aNames[3].acText), 31u);
    EXPECT_EQ(record.aNames[3].uGuard, SZoneHeroState::kGuard);

    SSideMissionStack stack = {};
    record.Reset();
    EXPECT_TRUE(stack.Push(record));
    EXPECT_TRUE(stack.Push(record));
    EXPECT_FALSE(stack.Push(record));
    EXPECT_TRUE(stack.Pop());
    EXPECT_EQ(stack.iCount, 1);
    // A negative count must fail the check, and Top must answer null instead of indexing with it.
    stack.iCount = -1;
    EXPECT_FALSE(stack.CheckAndSanitise());
    EXPECT_EQ(stack.Top(), nullptr);
}
