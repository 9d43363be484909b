// Script values and variables: conversions and comparisons, game and zone variables,
// the save block, checkpoints' export and import, and the variable bits.
#include <cmath>
#include <cstring>
#include <limits>

#include "game/session/SaveStream.h"
#include "script/ScriptFixture.h"

using ValueTest = ScriptTest;

TEST_F(ValueTest, ConversionsAndComparisonsFollowTheLeftValue)
{
    CScriptSystem& s = System();
    CVariable* one = s.MakeInt(1);
    CVariable* oneHalf = s.MakeFloat(1.5f);
    CVariable* mixed = s.MakeString("12abc");
    CVariable* word = s.MakeString("abc");
    CVariable* yes = s.MakeString("tRuE");
    CVariable* a = s.MakeString("a");
    // One byte, 195. Compared as signed char it would be -61 and sort before "a", which is 97.
    CVariable* upper = s.MakeString("\xC3");
    ASSERT_TRUE(one && oneHalf && mixed && word && yes && a && upper);

    EXPECT_STREQ(one->AsString(), "1");
    EXPECT_STREQ(oneHalf->AsString(), "1.500000");
    EXPECT_EQ(mixed->AsInt(), 12);
    EXPECT_FLOAT_EQ(mixed->AsFloat(), 12.0f);
    EXPECT_EQ(word->AsInt(), 0);
    EXPECT_FLOAT_EQ(word->AsFloat(), 0.0f);

    // Only a text spelled TRUE is true; no number is.
    EXPECT_TRUE(yes->IsTrue());
    EXPECT_FALSE(one->IsTrue());
    EXPECT_FALSE(oneHalf->IsTrue());
    EXPECT_FALSE(word->IsTrue());

    // The left value's type decides.
    EXPECT_TRUE(one->Equals(*oneHalf));
    EXPECT_FALSE(oneHalf->Equals(*one));
    // Texts sort by unsigned bytes: a byte above 127 comes after "a".
    EXPECT_TRUE(a->Less(*upper));
    EXPECT_TRUE(upper->Greater(*a));
    EXPECT_FALSE(a->Less(*a));
    EXPECT_FALSE(a->Greater(*a));
}

TEST_F(ValueTest, OutOfRangeNumbersConvertWithoutUndefinedResults)
{
    struct SCase
    {
        float m_fValue;
        int32_t m_iExpected;
    };
    // In C++ a cast from float to int is undefined when the value does not fit, so AsInt has to
    // sort these out first: NaN becomes 0 and the rest stop at the nearest limit. -7.9 is cut
    // towards zero to -7, not rounded down to -8.
    const SCase cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {1e30f, INT32_MAX},
        {-1e30f, INT32_MIN},
        {-7.9f, -7},
    };
    for (const SCase& c : cases)
    {
        CVariable* value = System().MakeFloat(c.m_fValue);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->AsInt(), c.m_iExpected) << c.m_fValue;
        System().ReleaseValue(value);
    }
    // Texts saturate as well, and every number prints whole.
    CVariable* big = System().MakeString("99999999999");
    EXPECT_EQ(big->AsInt(), INT32_MAX);
    EXPECT_STREQ(System().MakeInt(INT32_MIN)->AsString(), "-2147483648");
    const CVariable* huge = System().MakeFloat(3.0e38f);
    // 39 digits stand before the point; the other 7 characters are the point and six decimals. A
    // text buffer for floats has to hold these 46 characters and the ending zero.
    EXPECT_EQ(std::strlen(huge->AsString()), 39u + 7u);
    EXPECT_FLOAT_EQ(ScriptTextToFloat(huge->AsString()), 3.0e38f);
}

TEST_F(ValueTest, GameNamesAreExactZoneNamesIgnoreCaseAndBothStopAtElevenCharacters)
{
    CScriptSystem& s = System();
    s.SetGameVar("Door", 1);
    s.SetGameVar("door", 2);
    EXPECT_EQ(s.GetGameVarCount(), 2);
    EXPECT_EQ(s.GetGameVar("Door")->AsInt(), 1);
    s.SetZoneVar("Door", 1);
    s.SetZoneVar("door", 2);
    EXPECT_EQ(s.GetZoneVarCount(), 1);
    EXPECT_EQ(s.GetZoneVar("DOOR")->AsInt(), 2);

    // Twelve characters are one too many. The name is refused, not cut to eleven, so looking it up
    // finds nothing.
    s.SetGameVar("abcdefghijkl", 5);
    s.SetZoneVar("abcdefghijkl", 5);
    EXPECT_EQ(s.GetGameVar("abcdefghijkl"), nullptr);
    EXPECT_EQ(s.GetZoneVar("abcdefghijkl"), nullptr);
    s.SetGameVar("abcdefghijk", 5);
    s.SetZoneVar("abcdefghijk", 5);
    EXPECT_NE(s.GetGameVar("abcdefghijk"), nullptr);
    EXPECT_NE(s.GetZoneVar("abcdefghijk"), nullptr);

    // Storage slots follow creation order.
    EXPECT_STREQ(s.GetGameVarName(0), "Door");
    // The refused twelve-character name took no slot, so the eleven-character one comes directly
    // after "Door" and "door".
    EXPECT_STREQ(s.GetGameVarName(2), "abcdefghijk");
    EXPECT_EQ(s.GetGameVarName(3), nullptr);
}

TEST_F(ValueTest, TheSaveBlockRoundTripsAndSkipsOnlyARecordWithoutAnEndedName)
{
    CScriptSystem& s = System();
    s.SetZoneVar("minus", -2);
    s.SetZoneVar("gate", 7);
    s.SetGameVar("visits", 3);
    s.SetGameVar("gold", 1000);
    uint8_t block[CScriptSystem::kVarBlockBytes];
    // The block is made of 16-byte records, 12 for the name with its ending zero and 4 for the
    // value. 32 zone records come first, so the game variables begin at byte 512.
    s.WriteVariableBlock(block);
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "minus");
    // -2 with its highest byte first, whatever the byte order of the machine.
    const uint8_t minusTwo[4] = {0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(std::memcmp(block + 12, minusTwo, 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 16 * 32), "visits");

    // Written to a stream and read back: the same variables in the same slots.
    uint8_t bytes[4096];
    CSaveGameStream out;
    out.BeginWrite(bytes, int32_t(sizeof(bytes)));
    ASSERT_TRUE(GetPythonGameInterface().WriteVariables(out));
    ASSERT_EQ(out.GetUsed(), CScriptSystem::kVarBlockBytes);
    GetPythonGameInterface().ClearVariables();
    // Set after the clearing so that its absence later shows that reading replaces the variables
    // and does not add to them.
    s.SetGameVar("stale", 1);
    CSaveGameStream in;
    in.BeginRead(bytes, out.GetUsed());
    ASSERT_TRUE(GetPythonGameInterface().ReadVariables(in));
    EXPECT_STREQ(s.GetZoneVarName(0), "minus");
    EXPECT_STREQ(s.GetZoneVarName(1), "gate");
    EXPECT_STREQ(s.GetGameVarName(0), "visits");
    EXPECT_STREQ(s.GetGameVarName(1), "gold");
    EXPECT_EQ(s.GetZoneVar("minus")->AsInt(), -2);
    EXPECT_EQ(s.GetGameVar("gold")->AsInt(), 1000);
    EXPECT_EQ(s.GetGameVar("stale"), nullptr);

    // A damaged record of twelve name bytes and no zero is skipped; the rest reads.
    std::memset(block + 16, 'x', 12);
    s.ReadVariableBlock(block);
    EXPECT_EQ(s.GetZoneVarCount(), 1);
    EXPECT_EQ(s.GetZoneVar("minus")->AsInt(), -2);
    EXPECT_EQ(s.GetGameVarCount(), 2);

    // A short stream changes nothing.
    CSaveGameStream shortStream;
    // 100 bytes are fewer than the block needs. The read has to fail before it clears anything, so
    // both game variables are still there.
    shortStream.BeginRead(bytes, 100);
    EXPECT_FALSE(GetPythonGameInterface().ReadVariables(shortStream));
    EXPECT_EQ(s.GetGameVarCount(), 2);
}

TEST_F(ValueTest, ExportAndImportGoByPosition)
{
    CScriptSystem& s = System();
    s.SetGameVar("first", 1);
    s.SetGameVar("second", 2);
    int32_t saved[100];
    // The array starts uninitialised, so the 0 found at index 2 shows that export also writes the
    // unused positions.
    s.ExportGameVars(saved);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(saved[1], 2);
    EXPECT_EQ(saved[2], 0);
    s.SetGameVar("first", 9);
    s.ImportGameVars(saved);
    EXPECT_EQ(s.GetGameVar("first")->AsInt(), 1);
    // Re-created in another order, the values go to other variables.
    s.ClearGameVars();
    s.SetGameVar("second", 0);
    s.SetGameVar("first", 0);
    // The saved array holds values without names. "second" now has slot 0 and receives 1, the
    // value exported from "first".
    s.ImportGameVars(saved);
    EXPECT_EQ(s.GetGameVar("second")->AsInt(), 1);
    EXPECT_EQ(s.GetGameVar("first")->AsInt(), 2);
}

// Bits are numbered from 1: bit n has the value 1 << ((n - 1) mod 32). So 33 is bit 1 again, and 0
// wraps round to bit 32, the sign bit.
TEST_F(ValueTest, VariableBitsTakeTheBitNumberModulo32)
{
    CPythonGameInterface& game = GetPythonGameInterface();
    game.SetVariableBit("flags", 1, true);
    EXPECT_EQ(System().GetGameVar("flags")->AsInt(), 1);
    game.SetVariableBit("flags", 33, false); // bit 1 again
    EXPECT_EQ(System().GetGameVar("flags")->AsInt(), 0);
    game.SetVariableBit("flags", 0, true); // bit 32
    // Compared as unsigned because with bit 32 set AsInt gives a negative number.
    EXPECT_EQ(uint32_t(System().GetGameVar("flags")->AsInt()), 0x80000000u);
    EXPECT_EQ(game.TestVariableBit("flags", 32), 1);
    EXPECT_EQ(game.TestVariableBit("flags", 0), 0);
    EXPECT_EQ(game.TestVariableBit("flags", 33), 0);
    // A variable that does not exist reads as having its bits clear.
    EXPECT_EQ(game.TestVariableBit("absent", 1), 0);
    game.SetVariableBit("flags", 5, true);
    // Bit 32 from before and bit 5 (16) are set now, 0x80000010, which makes two; the sign bit is
    // counted like the others.
    EXPECT_EQ(game.CountVariableBits("flags"), 2);
}
