// The saved game state record: its size and byte layout, defaults, the single-bit flags
// against their byte offsets, zone bits, epilogue bits, checkpoints and enemy levels.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/items/ItemInstance.h"
#include "characters/items/InventorySystem.h"
#include "game/session/GameObject.h"

namespace
{
// Checks the saved record of CGame both through its methods and as raw bytes, so that a moved
// field or a changed bit shows up even when setter and getter still agree. Bytes gives the byte
// view, and offsets are counted from the start of SGameState. Several tests copy the whole record
// first and compare afterwards, which proves that a refused call changed nothing. State outside
// the record, such as checkpoints, the item serial, heroes and player names, is checked through
// the methods. Bad indexes are expected to be ignored on writing and to give a fixed answer on
// reading.
const uint8_t* Bytes(CGame& game)
{
    return reinterpret_cast<const uint8_t*>(game.GetSavedState());
}
} // namespace

TEST(GameState, FreshRecordHasItsDefaultsAtTheirOffsets)
{
    CGame game;
    const uint8_t* b = Bytes(game);
    // The offsets below hold only for this layout, so a new or resized field must be matched here.
    EXPECT_EQ(sizeof(SGameState), 11320u);
    EXPECT_EQ(b[11316], 0x05); // A0 and A2
    EXPECT_EQ(b[11317], 0x00);
    EXPECT_EQ(b[11318], 0x00);
    uint32_t difficulty, mode;
    // Copied out with memcpy, because reading a uint32_t through a byte pointer would break the
    // aliasing rules.
    std::memcpy(&difficulty, b + 11296, 4);
    std::memcpy(&mode, b + 11312, 4);
    EXPECT_EQ(difficulty, 1u);
    // The net mode takes only the low two bits of this word, so the others are masked off.
    EXPECT_EQ(mode & 3u, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 964), "none");
    EXPECT_EQ(b[964 + 32], 0x7F); // guard byte of the return zone
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 65), "ui/models/logos/9999.igb");
    EXPECT_EQ(b[460], 4);
    EXPECT_TRUE(game.GetSavedFlagA0());
    EXPECT_TRUE(game.IsRecallActive());
    EXPECT_EQ(game.GetNetMode(), 2u);
}

TEST(GameState, WritingThenReadingTheRecordGivesTheSameBytes)
{
    CGame game;
    game.SetSavedWord(0xA1B2C3D4u);
    game.SetCurrentZoneTitle("act2/harbour");
    // The highest accepted value of each index, which reaches the last bit of the zone area.
    game.GetSavedState()->SetZoneBit(39, 31, 63, true);
    game.SetEpilogue(17, true);
    uint8_t written[sizeof(SGameState)];
    std::memcpy(written, game.GetSavedState(), sizeof(written));

    CGame other;
    // Copying raw bytes into another game works only while the record is plain data without
    // pointers to its owner.
    std::memcpy(other.GetSavedState(), written, sizeof(written));
    EXPECT_EQ(std::memcmp(other.GetSavedState(), written, sizeof(written)), 0);
    EXPECT_EQ(other.GetSavedWord(), 0xA1B2C3D4u);
    EXPECT_STREQ(other.GetCurrentZoneTitle(), "act2/harbour");
    EXPECT_TRUE(other.GetSavedState()->TestZoneBit(39, 31, 63));
    EXPECT_TRUE(other.GetEpilogue(17));
}

TEST(GameState, FlagSettersAndGettersUseTheirBitOfTheirByte)
{
    struct SCase
    {
        void (CGame::*set)(uint32_t);
        bool (CGame::*get)() const;
        int offset;
        int bit;
    };
    // The letter in a flag's name picks the byte, A for 11316, B for 11317 and C for 11318, and
    // the digit picks the bit.
    const SCase cases[] = {
        {&CGame::SetSavedFlagA0, &CGame::GetSavedFlagA0, 11316, 0},
        {&CGame::SetSavedFlagA3, &CGame::GetSavedFlagA3, 11316, 3},
        {&CGame::SetSavedFlagA4, &CGame::GetSavedFlagA4, 11316, 4},
        {&CGame::SetSavedFlagA6, &CGame::GetSavedFlagA6, 11316, 6},
        {&CGame::SetSavedFlagA7, &CGame::GetSavedFlagA7, 11316, 7},
        {&CGame::SetSavedFlagB0, &CGame::GetSavedFlagB0, 11317, 0},
        {&CGame::SetSavedFlagB5, &CGame::GetSavedFlagB5, 11317, 5},
        {&CGame::SetSavedFlagB6, &CGame::GetSavedFlagB6, 11317, 6},
        {&CGame::SetSavedFlagB7, &CGame::GetSavedFlagB7, 11317, 7},
        {&CGame::SetSavedFlagC1, &CGame::GetSavedFlagC1, 11318, 1},
    };
    for (const SCase& c : cases)
    {
        // A new game for each case, so a flag set by an earlier case cannot hide a wrong bit.
        CGame game;
        uint8_t before[sizeof(SGameState)];
        std::memcpy(before, game.GetSavedState(), sizeof(before));
        (game.*c.set)(3); // only bit 0 of the argument counts
        const uint8_t* b = Bytes(game);
        EXPECT_TRUE((game.*c.get)()) << c.offset << ":" << c.bit;
        // Comparing the whole byte also shows that neighbouring bits keep their values. For A0 the
        // byte starts as 0x05, stays 0x05 when set and becomes 0x04 when cleared.
        EXPECT_EQ(b[c.offset], uint8_t(before[c.offset] | (1u << c.bit))) << c.offset << ":" << c.bit;
        (game.*c.set)(2);
        EXPECT_FALSE((game.*c.get)()) << c.offset << ":" << c.bit;
        EXPECT_EQ(b[c.offset], uint8_t(before[c.offset] & ~(1u << c.bit))) << c.offset << ":" << c.bit;
    }
}

TEST(GameState, PlayerFlagsRecallZoneBitsAndEpilogueRefuseBadIndexes)
{
    CGame game;
    // For a bad index the two readers differ: GetPlayerSavedFlag answers true, TestPlayerSavedFlag
    // false.
    EXPECT_TRUE(game.GetPlayerSavedFlag(7));
    EXPECT_FALSE(game.TestPlayerSavedFlag(7));
    game.SetPlayerSavedFlag(7);
    game.SetPlayerSavedFlag(2);
    // Player 2 uses bit 2 + 1 = 3, as bit 0 of this byte is flag B0. The call for player 7 left no
    // trace.
    EXPECT_EQ(Bytes(game)[11317], 1u << 3);
    EXPECT_TRUE(game.TestPlayerSavedFlag(2));

    game.SetRecallActive(0);
    EXPECT_FALSE(game.IsRecallActive());
    // Recall is bit 2, so clearing it takes the byte from 0x05 to 0x01.
    EXPECT_EQ(Bytes(game)[11316], 0x01);

    SGameState& state = *game.GetSavedState();
    state.SetZoneBit(3, 2, 9, true);
    // Each zone has 32 rows of 64 bits, which is 256 bytes, and a row has 8. Bit 9 is bit 1 of the
    // row's second byte, so the offset is 1052 + 768 + 16 + 1 = 1837.
    EXPECT_EQ(Bytes(game)[1052 + 3 * 256 + 8 * 2 + 1], 1u << 1);
    // Taken after the valid write, so that the refused calls below must leave this exact state.
    uint8_t before[sizeof(SGameState)];
    std::memcpy(before, game.GetSavedState(), sizeof(before));
    state.SetZoneBit(40, 0, 0, true);
    state.SetZoneBit(-1, 0, 0, true);
    state.SetZoneBit(0, 32, 0, true);
    state.SetZoneBit(0, 0, 64, true);
    // A zone the zone information system does not know.
    game.GetZoneFlag(handle_str<0>("maps/nowhere"), 0, 0, true);
    game.SetEpilogue(32, true);
    game.SetEpilogue(-1, true);
    EXPECT_EQ(std::memcmp(before, game.GetSavedState(), sizeof(before)), 0);
    EXPECT_FALSE(state.TestZoneBit(40, 2, 9));
    EXPECT_FALSE(game.TestZoneFlag(handle_str<0>("maps/nowhere"), 0, 0));
    EXPECT_FALSE(game.GetEpilogue(32));

    game.SetEpilogue(0, true);
    // A push replaces the value and a pop brings back the earlier one, here 1.
    game.PushSpecialValue(0xF0);
    EXPECT_EQ(*game.GetSpecialValueAddress(), 0xF0u);
    game.PopSpecialValue();
    EXPECT_EQ(*game.GetSpecialValueAddress(), 1u);
    game.PopSpecialValue(); // nothing pushed: unchanged
    EXPECT_EQ(*game.GetSpecialValueAddress(), 1u);
}

TEST(GameState, CheckpointsRestoreTheRecordAndKeepB5)
{
    CGame game;
    game.SetCurrentZoneTitle("first");
    uint8_t start[sizeof(SGameState)];
    std::memcpy(start, game.GetSavedState(), sizeof(start));

    game.PushCheckpoint();
    game.SetCurrentZoneTitle("second");
    game.SetSavedFlagB5(1);
    game.PushCheckpoint();
    game.SetSavedFlagB5(0);
    game.PushCheckpoint(); // full: nothing
    // Two copies is the limit, so the third push was ignored.
    EXPECT_EQ(game.GetCheckpointCount(), 2);
    game.PopCheckpoint(false);
    game.PopCheckpoint(false);
    EXPECT_EQ(game.GetCheckpointCount(), 0);
    // The second copy was pushed with B5 set, so the first pop brings the flag back. The second
    // pop keeps it, although the first copy has it clear.
    EXPECT_TRUE(game.GetSavedFlagB5());
    // Cleared by hand, because B5 is the one difference left from the starting record.
    game.SetSavedFlagB5(0);
    EXPECT_EQ(std::memcmp(start, game.GetSavedState(), sizeof(start)), 0);
    game.PopCheckpoint(false); // empty: nothing
    EXPECT_EQ(std::memcmp(start, game.GetSavedState(), sizeof(start)), 0);

    // The team part reaches the newest copy; the rest of the copy stays as pushed.
    game.CompareWithCheckpoint();
    EXPECT_EQ(std::memcmp(start, game.GetSavedState(), sizeof(start)), 0);
    game.PushCheckpoint();
    std::strcpy(game.GetSavedState()->acTeamName, "Wolves");
    game.SetCurrentZoneTitle("third");
    // Despite its name this writes to the checkpoint: the team name goes into the copy and
    // survives the pop, while the title "third" is lost.
    game.CompareWithCheckpoint();
    game.PopCheckpoint(false);
    EXPECT_STREQ(game.GetSavedState()->acTeamName, "Wolves");
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "first");
}

TEST(GameState, RestoringACheckpointTakesTheNextSerialFromTheItemsThatExist)
{
    CGame game;
    GetInventorySystem(); // built first: building it empties the item pool
    TItemInstancePool* pool = GetItemInstancePool();
    const uint32_t item = pool->Allocate();
    ASSERT_NE(item, 0u);
    pool->Get(item)->SetValue(40);

    // Two copies, so that one can be dropped with true and the other restored with false.
    game.PushCheckpoint();
    game.PushCheckpoint();
    // Dropping a copy leaves the counter alone; restoring one sets it past every item.
    game.PopCheckpoint(true);
    EXPECT_EQ(game.GetItemSerial(), 1);
    game.PopCheckpoint(false);
    // The highest value among the existing items is 40, so the next serial is 41.
    EXPECT_EQ(game.GetItemSerial(), 41);
    EXPECT_EQ(game.TakeItemSerial(), 41);
    // The pool is not part of this CGame, so the item has to be given back here.
    pool->Release(item);
}

TEST(GameState, EnemyLevels)
{
    struct SCase
    {
        int32_t level, out;
        bool ok;
    };
    const SCase cases[] = {{10, 47, true}, {60, 99, true}, {0, 36, true}, {100, 35, false}};
    for (const SCase& c : cases)
    {
        // A start value that no case expects shows that the output is written even on failure:
        // level 100 returns false and still gives 35.
        int32_t out = -5;
        EXPECT_EQ(CGame::GetEnemyLevel(c.level, &out), c.ok) << c.level;
        EXPECT_EQ(out, c.out) << c.level;
    }
}

TEST(GameState, ResetGameStateGivesANewGameAndIsRepeatable)
{
    CGame game;
    game.SetSavedWord(9);
    game.PushCheckpoint();
    game.TakeItemSerial();
    game.TakeItemSerial();
    game.SetPlayerTeamHandle(44);
    game.SetCoopMode(true);
    game.SetRuntimeFlag12(true);
    game.PushSpecialValue(3);
    game.ResetGameState();
    uint8_t once[sizeof(SGameState)];
    // Copied straight after the first reset, as the reference for the later ones.
    std::memcpy(once, game.GetSavedState(), sizeof(once));
    EXPECT_EQ(game.GetSavedWord(), 0u);
    EXPECT_EQ(game.GetCheckpointCount(), 0);
    EXPECT_EQ(game.GetPlayerTeamHandle(), 0u);
    EXPECT_FALSE(game.IsRuntimeFlag11());
    EXPECT_FALSE(game.GetRuntimeFlag12());
    // Taking a serial returns the current one and moves on, so after the reset it starts again at
    // 1.
    EXPECT_EQ(game.TakeItemSerial(), 1);
    EXPECT_EQ(game.TakeItemSerial(), 2);
    game.ResetGameState();
    game.ResetGameState();
    EXPECT_EQ(std::memcmp(once, game.GetSavedState(), sizeof(once)), 0);
    // Two serials were taken since the first reset, so 1 shows that the counter was reset again.
    EXPECT_EQ(game.GetItemSerial(), 1);
}

TEST(GameState, OnlyPlainScriptNamesRun)
{
    struct SCase
    {
        const char* name;
        bool ok;
    };
    // Accepted names are made of letters, digits, underscores and inner slashes. A leading slash,
    // a dot, a semicolon, a space or a backslash is refused, and so is an empty or null name.
    const SCase cases[] = {{"act1/mission_end", true}, {"Finale2", true}, {"", false},     {nullptr, false},
                           {"../save", false},         {"a/../b", false}, {"/etc", false}, {"x.py", false},
                           {"run;quit", false},        {"a b", false},    {"a\\b", false}};
    for (const SCase& c : cases)
        EXPECT_EQ(IsPlainScriptName(c.name), c.ok) << (c.name ? c.name : "(null)");
}

TEST(GameObject, PlayerSlotsHeroesAndCategoriesRefuseBadIndexesAndOverflow)
{
    CGame game;
    game.SetPlayerName(3, "Ayla");
    // Slots run from 0 to 3, so this name is dropped and reading slot 4 gives an empty string.
    game.SetPlayerName(4, "Nobody");
    game.SetPendingCharacter(-1, handle_str<0>("warrior"));
    EXPECT_STREQ(game.GetPlayerDisplayName(3), "Ayla");
    EXPECT_STREQ(game.GetPlayerDisplayName(4), "");
    EXPECT_EQ(game.GetPendingCharacter(-1).value(), 0u);
    EXPECT_EQ(game.GetPlayerSlotIndex(0), -1);
    EXPECT_FALSE(game.GetPlayerSlotHuman(0));
    game.ClearPlayerNames();
    EXPECT_STREQ(game.GetPlayerDisplayName(3), "");

    for (uint32_t h = 1; h <= 5; ++h)
        game.AddHero(h);
    // The fifth hero is dropped. Handles start at 1, so index 3 holds handle 4, and an index past
    // the end gives 0.
    EXPECT_EQ(game.GetHeroCount(), 4);
    EXPECT_EQ(game.GetHero(3), 4u);
    EXPECT_EQ(game.GetHero(4), 0u);

    const char* names[] = {"Main", "Side", "Hidden", "Bonus", "Fifth"};
    for (const char* name : names)
        game.AddObjectiveCategory(name);
    // Lookup ignores case. Four categories fit, so the fifth is not stored.
    EXPECT_TRUE(game.HasObjectiveCategory("bonus"));
    EXPECT_FALSE(game.HasObjectiveCategory("Fifth"));
    game.ClearObjectiveCategories();
    EXPECT_FALSE(game.HasObjectiveCategory("Main"));
}
