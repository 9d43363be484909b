// The native table as the game fills it: every row of every family is registered under its
// own name (no two names alike when case is ignored, built-ins included), the table keeps
// within its capacity, and every row's letters are ones the executor knows.
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "script/ScriptFixture.h"
#include "script/natives/NativeTables.h"

namespace
{
std::string Lower(const char* name)
{
    std::string out(name);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

TEST_F(GameRowsTest, EveryGameRowIsRegisteredUnderANameOfItsOwn)
{
    int32_t families = 0;
    const SNativeTable* tables = GetNativeFamilies(families);
    std::set<std::string> names;
    int32_t rows = 0;
    for (int32_t f = 0; f < families; ++f)
        for (int32_t i = 0; i < tables[f].m_iCount; ++i)
        {
            const TFunctionLookup& row = tables[f].m_pRows[i];
            ++rows;
            EXPECT_TRUE(names.insert(Lower(row.m_pName)).second) << row.m_pName << " twice (case ignored)";
            // The registered row of the name is this one: no earlier row took its name.
            EXPECT_EQ(System().FindNative(row.m_pName), &row) << row.m_pName;
            const std::string ret = row.m_pReturnType;
            EXPECT_TRUE(ret.empty() || ret == "i" || ret == "f" || ret == "s" || ret == "w" || ret == "n")
                << row.m_pName << " returns \"" << ret << "\"";
            EXPECT_LE(std::strlen(row.m_pArgTypes), 6u) << row.m_pName;
        }
    // The game's rows and the built-ins fit the table, and the built-ins' names are not
    // taken again by a game row.
    const char* const builtins[] = {
        "==",   "!=",   "<",    ">",    "<=",   ">=",   "waittimed", "waitsignal", "fadd",    "fsub",
        "fmul", "fdiv", "iadd", "isub", "imul", "idiv", "strcatstr", "strcatint",  "strveci", "instring"};
    for (const char* name : builtins)
        EXPECT_TRUE(names.insert(Lower(name)).second) << name;
    EXPECT_LE(rows + 20, CScriptSystem::kNatives);
    EXPECT_GE(System().GetNativeCount(), rows + 20);
}

// The whole table: 363 game rows and the 20 built-ins, 383 names; the rows' return letters
// and the rows without arguments in the numbers the table is laid out with.
TEST_F(GameRowsTest, TheGameRowsComeToTheirTotals)
{
    int32_t families = 0;
    const SNativeTable* tables = GetNativeFamilies(families);
    int32_t rows = 0, none = 0, noArgs = 0, ints = 0, texts = 0, floats = 0, waits = 0, registered = 0;
    std::set<std::string> names;
    for (int32_t f = 0; f < families; ++f)
        for (int32_t i = 0; i < tables[f].m_iCount; ++i)
        {
            const TFunctionLookup& row = tables[f].m_pRows[i];
            ++rows;
            names.insert(Lower(row.m_pName));
            const std::string ret = row.m_pReturnType;
            none += ret.empty() || ret == "n";
            ints += ret == "i";
            texts += ret == "s";
            floats += ret == "f";
            waits += ret == "w";
            noArgs += row.m_pArgTypes[0] == 0;
            registered += System().FindNative(row.m_pName) == &row;
        }
    EXPECT_EQ(rows, 363);
    EXPECT_EQ(registered, 363) << "every game row is the registered row of its name";
    EXPECT_EQ(int32_t(names.size()) + 20, 383) << "names distinct when case is ignored, built-ins apart";
    EXPECT_EQ(none, 320);
    EXPECT_EQ(ints, 31);
    EXPECT_EQ(texts, 6);
    EXPECT_EQ(floats, 4);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(noArgs, 81);
}

// Rows whose letters decide what a script may pass: the effect bone's target and bones are
// texts (an entity number in the target's place is refused when the script compiles), and
// the boss sound carries a name, a level and a gap.
TEST_F(GameRowsTest, RowsTakeTheirArgumentLetters)
{
    const struct
    {
        const char* m_pName;
        const char* m_pLetters;
    } rows[] = {{"spawnEffectBone", "assssi"}, {"playBossSound", "sif"}};
    for (const auto& r : rows)
    {
        const TFunctionLookup* row = System().FindNative(r.m_pName);
        ASSERT_NE(row, nullptr) << r.m_pName;
        EXPECT_STREQ(row->m_pArgTypes, r.m_pLetters) << r.m_pName;
    }
}
