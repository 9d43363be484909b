// The shared routine of the world-acting native families: vectors, colours and single
// numbers read from text, and the rows of the four families registered without a name
// another family already holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"

// The same texts go through both readers, which differ in what a missing component becomes: 0 in a
// vector, 1 in a colour. So "0.25 0.75" ends in 0 as a vector and in 1 as a colour, and "red"
// gives 0 0 0 and 1 1 1. In "4 x 6" the 6 after the unreadable part is not used.
TEST(NativeConventions, VectorsColoursAndNumbersFromText)
{
    const struct
    {
        const char* m_pText;
        SVec3 m_vVector;
        SVec3 m_vColour;
    } cases[] = {
        {"1 2 3", {1, 2, 3}, {1, 2, 3}},
        {" 0.5 ", {0.5f, 0, 0}, {0.5f, 1, 1}},
        {"0.25 0.75", {0.25f, 0.75f, 0}, {0.25f, 0.75f, 1}},
        {"", {0, 0, 0}, {1, 1, 1}},
        {"red", {0, 0, 0}, {1, 1, 1}},
        {"4 x 6", {4, 0, 0}, {4, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        const SVec3 v = ReadScriptVector(c.m_pText);
        EXPECT_FLOAT_EQ(v.x, c.m_vVector.x);
        EXPECT_FLOAT_EQ(v.y, c.m_vVector.y);
        EXPECT_FLOAT_EQ(v.z, c.m_vVector.z);
        const SVec3 k = ReadScriptColour(c.m_pText);
        EXPECT_FLOAT_EQ(k.x, c.m_vColour.x);
        EXPECT_FLOAT_EQ(k.y, c.m_vColour.y);
        EXPECT_FLOAT_EQ(k.z, c.m_vColour.z);
    }
    EXPECT_FLOAT_EQ(ReadScriptVector(nullptr).x, 0.0f);
    // The second argument is the result when the text holds no number, or is null.
    EXPECT_FLOAT_EQ(ReadScriptNumber("2", 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(ReadScriptNumber("", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ReadScriptNumber("fast", 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(ReadScriptNumber(nullptr, 1.0f), 1.0f);
}

TEST(NativeConventions, EveryFamilyNameIsRegisteredOnceWithLettersOfKnownKinds)
{
    int32_t count = 0;
    const SNativeTable* families = GetNativeFamilies(count);
    std::set<std::string> names;
    int32_t rows = 0;
    for (int32_t f = 0; f < count; ++f)
        for (int32_t i = 0; i < families[f].m_iCount; ++i)
        {
            const TFunctionLookup& row = families[f].m_pRows[i];
            SCOPED_TRACE(row.m_pName);
            // Names are compared with their case here, so two names differing only in case would
            // pass this check.
            EXPECT_TRUE(names.insert(row.m_pName).second) << "a name held by another row";
            EXPECT_NE(row.m_pHandler, nullptr);
            // An empty letter string, a native without arguments, passes with no round of the
            // loop.
            for (const char* l = row.m_pArgTypes; *l; ++l)
                EXPECT_NE(std::string("aisfd").find(*l), std::string::npos);
            ++rows;
        }
    for (const char* name :
         {"setteam", "setInvisible", "permanentStatBoost", "playanim", "controlNPC", "setDefaultTarget",
          "restoreEnergy", "cameraSetClipPlane", "cameraFocusToEntityYaw", "fadeLightsWithSounds", "vibrate",
          "sound", "setMusicOverride", "act"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // Guards against empty tables, for which the checks inside the loops would pass without
    // testing anything.
    EXPECT_GT(rows, 120);
}
