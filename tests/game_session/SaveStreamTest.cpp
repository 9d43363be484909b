// The save stream and the saved game: marker form, the capacity rule, refused reads, and
// a session written and read back, with damaged streams refused and the game unchanged.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "characters/items/InventorySave.h"
#include "characters/Characters.h"
#include "core/HandleStr.h"
#include "entities/EntityState.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Writes into a buffer of the full capacity and then cuts it to the bytes used, so that the tests
// can compare sizes and damage exact offsets.
Bytes WriteGame(CGame& game)
{
    Bytes buffer(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    EXPECT_TRUE(game.WriteSaveGame(stream));
    buffer.resize(size_t(stream.GetUsed()));
    return buffer;
}

// Mode 0 reads the whole game; mode 1 is the carry-over, which needs the stream only up to the end
// of the record.
bool ReadGame(CGame& game, const Bytes& bytes, int32_t mode = 0)
{
    CSaveGameStream stream;
    stream.BeginRead(bytes.data(), int32_t(bytes.size()));
    return game.ReadSaveGame(stream, mode, false);
}

// The offset of a marker's text in a stream.
size_t Find(const Bytes& bytes, const char* text)
{
    // Built from the iterator range, the string keeps the zero bytes of the binary blocks, and the
    // search does not stop at the first of them. The result is the offset after the marker's
    // leading edge byte.
    const std::string all(bytes.begin(), bytes.end());
    return all.find(text);
}
} // namespace

TEST(SaveStream, MarkersKeepTheirFormAndReadBack)
{
    uint8_t buffer[256];
    CSaveGameStream stream;
    stream.BeginWrite(buffer, int32_t(sizeof(buffer)));
    // The prefix takes 16 characters, so of the 60 letters only 34 fit into the 50-byte field and
    // the closing bracket is lost.
    const std::string sixty(60, 'd');
    ASSERT_TRUE(stream.WriteMarker("[SAVEGAMESTART: %s]", sixty.c_str()));
    ASSERT_TRUE(stream.WriteMarker("%s", "0123456789"));
    EXPECT_EQ(stream.GetUsed(), 2 * CSaveGameStream::kMarkerBytes);
    EXPECT_EQ(buffer[0], 0x0A);
    // A marker is one edge byte, 50 bytes of text and another edge byte, so the closing edge is at
    // 51.
    EXPECT_EQ(buffer[51], 0x0A);

    stream.BeginRead(buffer, 2 * CSaveGameStream::kMarkerBytes);
    const char* first = stream.ReadMarker();
    ASSERT_NE(first, nullptr);
    const std::string cut = ("[SAVEGAMESTART: " + sixty).substr(0, 50);
    // The length is given explicitly, because a cut text has no terminator to stop at.
    EXPECT_EQ(std::string(first, 50), cut); // no zero byte at all
    const char* second = stream.ReadMarker();
    ASSERT_NE(second, nullptr);
    // Ten digits, a zero and 39 stars fill the 50 bytes.
    EXPECT_EQ(std::string(second, 50), std::string("0123456789") + '\0' + std::string(39, '*'));
    // Nothing is left: a further read is refused.
    EXPECT_EQ(stream.ReadMarker(), nullptr);
    EXPECT_TRUE(stream.HasFailed());
}

TEST(SaveStream, ARequestPastTheCapacityIsDroppedAndFailsTheStream)
{
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity, 0);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    // Leaves room for the marker's first edge byte but not for the 50 bytes of text after it.
    const std::vector<uint8_t> zeros(235500, 0);
    ASSERT_TRUE(stream.WriteBytes(zeros.data(), 235500));
    // Restarts the count, so that the 52 expected below is the marker alone: 1 + 50 + 1, although
    // only the first byte was stored.
    stream.ResetRunningSize();
    EXPECT_FALSE(stream.WriteMarker("[MAP: ZONES]"));
    EXPECT_EQ(buffer[235500], 0x0A);         // the first edge fits
    EXPECT_EQ(buffer[235501], 0);            // the field is dropped
    EXPECT_EQ(stream.GetRunningSize(), 52u); // every request is counted
    EXPECT_TRUE(stream.HasFailed());
    // Once failed, nothing more is carried out.
    const uint8_t byte = 7;
    EXPECT_FALSE(stream.WriteBytes(&byte, 1));

    // The capacity bounds a read the same way, however large the buffer claims to be.
    stream.BeginRead(buffer.data(), int32_t(buffer.size()));
    uint8_t out = 0;
    // The target is a single byte, so the refusal has to come before anything is copied.
    EXPECT_FALSE(stream.ReadBytes(&out, CSaveGameStream::kCapacity));
    stream.BeginRead(buffer.data(), int32_t(buffer.size()));
    EXPECT_FALSE(stream.ReadBytes(&out, -1));
}

TEST(SaveStream, MalformedMarkersAreRefused)
{
    struct SCase
    {
        const char* name;
        int at;
        uint8_t value;
    };
    // The offsets count from the leading edge. The 12 characters of the text take 1 to 12 and the
    // zero is at 13, so offset 40 lies in the filler: a reader that stopped at the zero would miss
    // that damage.
    const SCase cases[] = {
        {"first edge", 0, 'x'},
        {"last edge", 51, 0},
        {"text", 3, 'Q'},
        {"filler after the zero", 40, 'z'},
    };
    for (const SCase& c : cases)
    {
        uint8_t buffer[64];
        CSaveGameStream stream;
        stream.BeginWrite(buffer, int32_t(sizeof(buffer)));
        stream.WriteMarker("[MAP: ZONES]");
        buffer[c.at] = c.value;
        stream.BeginRead(buffer, CSaveGameStream::kMarkerBytes);
        EXPECT_FALSE(stream.ExpectMarker("[MAP: ZONES]")) << c.name;
        // The check before has already consumed the marker, so the read starts again from the
        // beginning.
        stream.BeginRead(buffer, CSaveGameStream::kMarkerBytes);
        if (c.at != 3)
        {
            EXPECT_FALSE(stream.ExpectMarkerPrefix("[MAP: ")) << c.name;
        }
    }
}

TEST(SaveGame, DescriptionCarriesThePlayTime)
{
    CGame game;
    // 3725 s are 1 h, 2 min and 5 s; the description shows 01:02 and drops the seconds.
    game.GetSavedState()->fPlayTime = 3725.0f;
    Bytes buffer(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    EXPECT_EQ(std::string(stream.m_sDescription.c_str()).substr(0, 8), "01:02 - ");
    // The comparison skips the edge byte and covers 16 characters of prefix and 8 of description.
    EXPECT_EQ(std::memcmp(buffer.data() + 1, "[SAVEGAMESTART: 01:02 - ", 24), 0);
}

TEST(SaveGame, WritingAndReadingBackGivesTheSameStream)
{
    CGame source;
    source.SetSavedWord(0x1234);
    source.SetDifficulty(2);
    const Bytes first = WriteGame(source);
    // The blocks in their order between their markers.
    const size_t strings = Find(first, "[MAP: ZONESTRINGS]");
    const size_t zones = Find(first, "[MAP: ZONES]");
    const size_t mission = Find(first, "[MAP: MISSION STATE]");
    const size_t end = Find(first, "[SAVEGAMEEND: ");
    // The inventory block comes first, then the characters.
    const size_t characters = size_t(SInventorySaveBlock::kBytes + GetCharacters().GetSaveBlockSize());
    // The marker lies inside the characters' block, so its place is counted back from the end of
    // that block: 18701 bytes, its own 52 included.
    EXPECT_EQ(Find(first, "[CHARACTERSUNLOCKED]"), 1 + 52 + characters - (52 + 704 + 52 + 1 + 36 * 497));
    // The simulator's block follows the review paths: 139 bytes with no course.
    const size_t simulator = Find(first, "[SIMULATOR: COURSES]");
    // The leading 1 is the edge byte before the marker's text. It cancels out in the sums below,
    // which go from one text to the next.
    EXPECT_EQ(simulator, size_t(1 + 52 + characters + sizeof(SGameState) + 1156 + 80));
    EXPECT_EQ(strings, simulator + 139);
    EXPECT_EQ(zones, strings + 52 + sizeof(StringPool1));
    EXPECT_EQ(mission, zones + 52 + EntityStateStore::kSavedZonesBytes);
    // The mission state, the options record, the script variables' block, the extraction
    // points' mask.
    EXPECT_EQ(end, mission + 52 + 576 + 1600 + 2112 + 4);
    // From the start of its text the end marker has 50 bytes and the closing edge left, so nothing
    // follows it.
    EXPECT_EQ(first.size(), end + 51);

    CGame target;
    ASSERT_TRUE(ReadGame(target, first));
    EXPECT_EQ(target.GetSavedWord(), 0x1234u);
    EXPECT_EQ(target.GetDifficulty(), 2u);
    Bytes second = WriteGame(target);
    // An assertion, since the loop below indexes both streams by the size of the first.
    ASSERT_EQ(second.size(), first.size());
    // The play time goes on between the writes; everything else is the same.
    const size_t playTime = CSaveGameStream::kMarkerBytes + characters + offsetof(SGameState, fPlayTime);
    float before = 0, after = 0;
    // The offset in the byte stream need not be aligned for a float, so the value is copied out.
    std::memcpy(&before, first.data() + playTime, 4);
    std::memcpy(&after, second.data() + playTime, 4);
    EXPECT_GE(after, before);
    // With the one field that may differ made equal, the loop can compare every byte, and a
    // failure names the first offset.
    std::memcpy(second.data() + playTime, first.data() + playTime, 4);
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(second[i], first[i]) << "first difference at byte " << i;
}

TEST(SaveGame, ADamagedStreamIsRefusedAndTheGameIsUnchanged)
{
    CGame source;
    source.SetSavedWord(0x1234);
    const Bytes good = WriteGame(source);
    // Adding 51 steps over the 50 bytes of text and the closing edge to the first byte of the
    // block, which for the zones is their count.
    const size_t zones = Find(good, "[MAP: ZONES]") + 51;
    const size_t strings = Find(good, "[MAP: ZONESTRINGS]") + 51;

    struct SCase
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers, which the loop
        // below can also compare.
        void (*damage)(Bytes& bytes, size_t zones, size_t strings);
    };
    const SCase cases[] = {
        {"truncated by one byte", [](Bytes& b, size_t, size_t) { b.pop_back(); }},
        {"truncated inside the record", [](Bytes& b, size_t, size_t) { b.resize(4000); }},
        {"empty", [](Bytes& b, size_t, size_t) { b.clear(); }},
        {"wrong start marker", [](Bytes& b, size_t, size_t) { b[10] = 'X'; }},
        {"wrong section marker", [](Bytes& b, size_t z, size_t) { b[z - 5] = 'Y'; }},
        {"zone count 7",
         [](Bytes& b, size_t z, size_t)
         {
             const uint32_t seven = 7;
             std::memcpy(b.data() + z, &seven, 4);
         }},
        {"corrupt zone strings",
         [](Bytes& b, size_t, size_t s) { std::memset(b.data() + s, 0xFF, sizeof(StringPool1)); }},
        {"longer than written", [](Bytes& b, size_t, size_t) { b.push_back(0); }},
    };
    for (const SCase& c : cases)
    {
        // Each case damages its own copy, so the damage does not add up.
        Bytes bad = good;
        c.damage(bad, zones, strings);
        CGame target;
        target.SetSavedWord(0x77);
        const SGameState before = *target.GetSavedState();
        // The string pool is reached through a global function and not through the game, so an
        // unchanged record says nothing about it and it is checked separately.
        StringPool1 pool;
        std::memcpy(&pool, GetStringPool1(), sizeof(pool));
        // Index 7 is the last case, the only one that must load. A case added before it shifts the
        // index.
        if (c.damage != cases[7].damage)
        {
            EXPECT_FALSE(ReadGame(target, bad)) << c.name;
            EXPECT_EQ(std::memcmp(&before, target.GetSavedState(), sizeof(before)), 0) << c.name;
            EXPECT_EQ(std::memcmp(&pool, GetStringPool1(), sizeof(pool)), 0) << c.name;
        }
        else
        {
            // Trailing bytes after the end marker are not read.
            EXPECT_TRUE(ReadGame(target, bad)) << c.name;
        }
    }
}

TEST(SaveGame, CarryOverTakesTheTeamPartAndReadsNoFurther)
{
    CGame source;
    SGameState::SetText(source.GetSavedState()->acTeamName, 65, "The Saved");
    source.SetSavedWord(0x1234);
    Bytes bytes = WriteGame(source);
    // The characters and the record, nothing after.
    bytes.resize(CSaveGameStream::kMarkerBytes + SInventorySaveBlock::kBytes +
                 size_t(GetCharacters().GetSaveBlockSize()) + sizeof(SGameState));

    CGame target;
    target.SetSavedWord(0x55);
    // A full read misses the blocks after the record and is refused, which leaves the target
    // usable for the carry-over that follows.
    EXPECT_FALSE(ReadGame(target, bytes, 0));
    ASSERT_TRUE(ReadGame(target, bytes, 1));
    EXPECT_STREQ(target.GetSavedState()->acTeamName, "The Saved");
    EXPECT_EQ(target.GetSavedWord(), 0x55u); // past the team part: kept
    EXPECT_TRUE(target.GetSavedFlagC1());
}

TEST(SaveGame, TextsOfTheRecordAreEndedAndTheMapSectionsReachTheStore)
{
    CGame source;
    auto store = std::make_unique<EntityStateStore>();
    source.SetZoneStateStore(store.get());
    // One recognisable byte, which has to pass from this store through the stream into the other
    // one.
    store->GetHeroState()[5] = 0x42;
    Bytes bytes = WriteGame(source);
    // A team name with no zero in all of its bytes.
    std::memset(bytes.data() + CSaveGameStream::kMarkerBytes + SInventorySaveBlock::kBytes +
                    GetCharacters().GetSaveBlockSize(),
                'A',
                sizeof(SGameState::acTeamName));

    CGame target;
    auto other = std::make_unique<EntityStateStore>();
    target.SetZoneStateStore(other.get());
    ASSERT_TRUE(ReadGame(target, bytes));
    // The last byte of the field is given up for the terminator, so a full field loses one
    // character; without it strlen would run on past the name.
    EXPECT_EQ(std::strlen(target.GetSavedState()->acTeamName), sizeof(SGameState::acTeamName) - 1);
    EXPECT_EQ(other->GetHeroState()[5], 0x42);
    // No zone was recorded in the source, so a count of 0 is accepted and arrives as 0.
    EXPECT_EQ(other->GetZoneCount(), 0);
}
