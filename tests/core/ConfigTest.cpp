// The "debug" and "build" settings sets over ini files in a scratch folder.
#include "core/ConfigSystem.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
// Each test writes an ini file into a scratch folder that SetUp makes the search folder, opens a
// settings set by name and reads from it. A getter returns true only when the value came from the
// file; otherwise an open set writes the caller's default and remembers that defaults were used.
// TearDown sets the search folder back to an empty string.
class ConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        SetConfigSearchFolder(folder.Path().c_str());
    }
    void TearDown() override { SetConfigSearchFolder(""); }
    void Write(const char* name, const char* text) { ASSERT_TRUE(folder.Write(name, text)); }
    CScratchFolder folder{"qzt-config"};
};
} // namespace

TEST_F(ConfigTest, BuildSetReadsSectionBuild)
{
    Write("build.ini",
          "[BUILD]\nDefaultTextLanguage = fre\nOnlineCheats = true\nbuild = a_rather_long_build_kind\n");
    CBuildConfigSystem build;
    build.Open("build", 0);
    char text[256] = "";
    EXPECT_TRUE(build.GetString("BUILD", "DefaultTextLanguage", text, sizeof(text), "eng"));
    EXPECT_STREQ(text, "fre");
    uint8_t cheats = 0;
    EXPECT_TRUE(build.GetBool("BUILD", "OnlineCheats", cheats, 0));
    EXPECT_EQ(cheats, 1);
    // This check stands before the first missing key, since one miss marks the set from then on.
    EXPECT_FALSE(build.DefaultsUsed());

    // A missing key gives the call site's default and marks defaults used.
    EXPECT_FALSE(build.GetString("BUILD", "AllowedTextLanguages", text, sizeof(text), "eng,fre,ger,ita,spa"));
    EXPECT_STREQ(text, "eng,fre,ger,ita,spa");
    int32_t number = 0;
    EXPECT_FALSE(build.GetInt("BUILD", "missing", number, 45));
    EXPECT_EQ(number, 45);
    EXPECT_TRUE(build.DefaultsUsed());

    // A value longer than the buffer keeps size - 1 characters.
    char kind[20];
    // A value that had to be cut still counts as found: 19 characters and the terminator fill the
    // 20 bytes.
    EXPECT_TRUE(build.GetString("BUILD", "build", kind, sizeof(kind), "normal"));
    EXPECT_STREQ(kind, "a_rather_long_build");
    build.Close();
    EXPECT_FALSE(build.IsOpen());
}

TEST_F(ConfigTest, BuildFileWithoutSectionOrMissingGivesDefaults)
{
    // The first text has the key before any section and under [OTHER], and neither counts as
    // [BUILD]. The null entry removes the file; its cast is needed because the elements of the
    // list must have one type.
    for (const char* content :
         {"DefaultTextLanguage = fre\n[OTHER]\nDefaultTextLanguage = ger\n", (const char*)nullptr})
    {
        if (content)
            Write("build.ini", content);
        else
            folder.Remove("build.ini");
        // A new object in each round keeps the defaults mark of the first from passing for that of
        // the second.
        CBuildConfigSystem build;
        build.Open("build", 0);
        char text[16] = "";
        EXPECT_FALSE(build.GetString("BUILD", "DefaultTextLanguage", text, sizeof(text), "eng"));
        EXPECT_STREQ(text, "eng");
        EXPECT_TRUE(build.DefaultsUsed());
    }
}

TEST_F(ConfigTest, DebugSetNeverReadsAFile)
{
    // The file offers 30, so reading 120 below shows that it was not used.
    Write("debug.ini", "[DISPLAY_OPTIONS]\nmax_fps = 30\n");
    CConfigSystem debug;
    debug.Open("debug", 0);
    int32_t fps = 0;
    EXPECT_FALSE(debug.GetInt("DISPLAY_OPTIONS", "max_fps", fps, 120));
    EXPECT_EQ(fps, 120);
    float dist = 0;
    EXPECT_FALSE(debug.GetFloat("DISPLAY_OPTIONS", "camera_dist", dist, 350.0f));
    EXPECT_FLOAT_EQ(dist, 350.0f);
    const float def[3] = {1, 2, 3};
    float v[3];
    EXPECT_FALSE(debug.GetVec3("X", "y", v, def));
    EXPECT_FLOAT_EQ(v[2], 3.0f);
    EXPECT_TRUE(debug.DefaultsUsed());
}

// Unlike a missing key, an unopened set writes nothing, not even the default: value stays 7 and
// does not become 1. Callers must give their variables a value first.
TEST_F(ConfigTest, ReadsBeforeOpenLeaveTheValueAlone)
{
    CConfigSystem unopened;
    int32_t value = 7;
    EXPECT_FALSE(unopened.GetInt("INIT", "debugMenu", value, 1));
    EXPECT_EQ(value, 7);
    char text[8] = "keep";
    EXPECT_FALSE(unopened.GetString("INIT", "x", text, sizeof(text), "other"));
    EXPECT_STREQ(text, "keep");
}
