// The review gallery: the item table and its filters, the by-index reads of the open
// document, name matching, unlocks in and out of a game, the save block, counts, and
// opening items, with movie names that could break a script call refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SessionTestSupport.h"
#include "core/Command.h"
#include "game/review/ReviewPaths.h"

namespace
{
// Loads a small hand-written item table into the review gallery and checks what can be read,
// unlocked, counted, saved and opened from it. The fixture compiles the table, installs hooks and
// binds the profile's unlock words before the load, so each test starts from the same gallery.
// Hooks are plain function pointers without a context argument, so they record into the globals
// here, which are reset before each test. The table answers most queries with the document closed;
// names, descriptions and skip times are read between OpenData and CloseData.
bool g_gameStarted = false;
std::vector<std::string> g_movies;
std::vector<std::string> g_images;
int g_pushes = 0;

// The gallery asks through this hook, so a test moves in or out of a game just by flipping the
// flag, with no call to the gallery.
bool IsGameStarted()
{
    return g_gameStarted;
}
bool StartMovie(const char* movie)
{
    g_movies.emplace_back(movie);
    return true;
}
void SetViewImage(const char* value, const char*, const float*, int32_t)
{
    g_images.emplace_back(value);
}
// Stands in for the real "pushsidemission" command, so a test can tell whether opening a movie ran
// a script command.
void CountPush(const char**)
{
    ++g_pushes;
}

class ReviewPathsTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { GetCommand().Register("pushsidemission", &CountPush); }
    void SetUp() override
    {
        // Each row probes one rule of the loader: a value is required, "developer_only" and
        // foreign platforms are filtered, and unknown types are skipped. The types are numbered
        // load 0, cin 1, comic 2, concept 3 and stat 4.
        std::string xml = R"(<Paths>
            <item type="load" value="load_keep.png" unlocked="TRUE" name="The Keep" group="keep"
                  description="The gate" desc_left="10"/>
            <item type="load" value="load_causeway.png" act="1" count="3"/>
            <item type="load" value="secret.png" developer_only="TRUE" name="Secret"/>
            <item type="cin" name="Without value"/>
            <item type="cin" value="intro.bik" duration="12.5" skiptime="3" name="Intro"/>
            <item type="cin" value="bad'); quit('" name="Bad"/>
            <item type="concept" value="c0" group="zephra" act="2"/>
            <item type="concept" value="c1" group="other" act="2" count="2"/>
            <item type="stat" platform="CG" value="console"/>
            <item type="bogus" value="x"/>)";
        // One comic more than the 64 items a type can hold, so the last one has to be refused.
        for (int i = 0; i < 65; ++i)
            xml += "<item type=\"comic\" value=\"comic" + std::to_string(i) + "\"/>";
        xml += "</Paths>";
        sessiontest::WriteCompiled("data/review_paths.xmlb", xml);
        g_gameStarted = false;
        g_movies.clear();
        g_images.clear();
        g_pushes = 0;
        SReviewPathsHooks hooks;
        hooks.m_pfnIsGameStarted = &IsGameStarted;
        hooks.m_pfnStartMovie = &StartMovie;
        hooks.m_pfnSetViewImage = &SetViewImage;
        m_paths.SetHooks(hooks);
        // The gallery writes its profile unlocks into these words, which lets a test read the bits
        // directly.
        m_paths.SetProfileUnlocks(m_profile);
        ASSERT_TRUE(m_paths.Load());
        ASSERT_FALSE(m_paths.IsDataOpen());
    }
    // The result of GetValue is ignored and the buffer starts uninitialised, so the tests for
    // missing items rely on a refused read still leaving an empty string.
    std::string Value(int32_t type, int32_t index)
    {
        char text[128];
        m_paths.GetValue(type, index, text, sizeof(text));
        return text;
    }

    CReviewPaths m_paths;
    // One word for each of the five types, with bit n standing for item n.
    uint64_t m_profile[5] = {};
};
} // namespace

TEST_F(ReviewPathsTest, LoadFiltersTheItems)
{
    EXPECT_EQ(Value(0, 0), "load_keep.png");
    EXPECT_EQ(Value(0, 1), "load_causeway.png");
    EXPECT_EQ(Value(0, 2), ""); // "developer_only" "TRUE" is never listed
    // The cin row without a value comes first in the data but takes no slot, so the intro has
    // index 0.
    EXPECT_EQ(Value(1, 0), "intro.bik");
    EXPECT_EQ(Value(4, 0), ""); // another platform's item
    EXPECT_EQ(Value(2, 63), "comic63");
    EXPECT_EQ(m_paths.FindByName(2, "comic64"), -1); // the 65th item is refused
    EXPECT_EQ(m_paths.GetItem(0, 1).m_uAct, 1);
    EXPECT_EQ(m_paths.GetItem(0, 1).m_uCount, 3);
    // Index 2 holds no item; an empty entry reports act 255, so it cannot be mistaken for act 0.
    EXPECT_EQ(m_paths.GetItem(0, 2).m_uAct, 255);
    EXPECT_FLOAT_EQ(m_paths.GetDuration(1, 0), 12.5f);
    EXPECT_FLOAT_EQ(m_paths.GetDurationByName(1, "INTRO.avi"), 12.5f);
    // Types run from 0 to 4 and items from 0 to 63, so type 5 here and index 64 below are each one
    // past the end.
    EXPECT_FALSE(m_paths.GetValue(5, 0, nullptr, 0));
    EXPECT_FALSE(m_paths.IsUnlocked(0, 64));
}

TEST_F(ReviewPathsTest, NamesMatchBeforeTheirDot)
{
    EXPECT_EQ(m_paths.FindByName(0, "LOAD_KEEP.dds"), 0);
    EXPECT_EQ(m_paths.FindByName(0, "load_keep"), 0);
    // The comparison ignores case and stops at the first dot, so both ".png.old" and a bare name
    // find the item. The part before the dot must match whole: "load" is too short and
    // "load_keep_2" too long.
    EXPECT_EQ(m_paths.FindByName(0, "load_causeway.png.old"), 1);
    EXPECT_EQ(m_paths.FindByName(0, "load"), -1);
    EXPECT_EQ(m_paths.FindByName(0, "load_keep_2"), -1);
    EXPECT_TRUE(m_paths.UnlockByName(0, "load_causeway"));
    EXPECT_FALSE(m_paths.UnlockByName(0, "nothing"));
}

TEST_F(ReviewPathsTest, ByIndexReadsUseTheTableFilters)
{
    char text[64];
    EXPECT_FALSE(m_paths.GetName(1, 0, text, sizeof(text))); // needs the open document
    ASSERT_TRUE(m_paths.OpenData(-1));
    EXPECT_FALSE(m_paths.OpenData(-1));
    // The item without a value takes no index, so each index reads its own element.
    ASSERT_TRUE(m_paths.GetName(1, 0, text, sizeof(text)));
    EXPECT_STREQ(text, "Intro");
    ASSERT_TRUE(m_paths.GetName(1, 1, text, sizeof(text)));
    EXPECT_STREQ(text, "Bad");
    // The document does contain a 65th comic, but the by-index read stops where the table does, so
    // the two never disagree about an index.
    EXPECT_FALSE(m_paths.GetName(2, 64, text, sizeof(text)));
    EXPECT_FLOAT_EQ(m_paths.GetSkipTime(1, "intro"), 3.0f);
    EXPECT_FLOAT_EQ(m_paths.GetSkipTime(1, "missing"), 0.0f);

    float rect[4];
    ASSERT_TRUE(m_paths.GetDescription(0, 0, text, sizeof(text), rect));
    EXPECT_STREQ(text, "The gate");
    // Only desc_left is given in the data; the other values checked are the defaults.
    EXPECT_FLOAT_EQ(rect[0], 10.0f);
    EXPECT_FLOAT_EQ(rect[1], 192.0f);
    EXPECT_FLOAT_EQ(rect[3], 173.0f);

    // Concept items of the group "zephra" are left out of the counts while the data is open.
    uint32_t unlocked = 99;
    // Act 2 has c0, which counts as 1, and c1 with count 2. With c0 left out the total is 2, and
    // the 99 placed in the output beforehand shows that it is overwritten even when nothing is
    // unlocked.
    EXPECT_EQ(m_paths.CountItems(2, 3, &unlocked, nullptr), 2u);
    EXPECT_EQ(unlocked, 0u);
    EXPECT_TRUE(m_paths.CloseData());
    EXPECT_FALSE(m_paths.CloseData());
    // With the data closed the group is not looked at, so the total is 1 + 2 = 3. Both optional
    // arguments may be null.
    EXPECT_EQ(m_paths.CountItems(2, 3, nullptr, nullptr), 3u);
    m_paths.Unlock(0, 1);
    EXPECT_EQ(m_paths.CountItems(1, 0, &unlocked, "LOAD_CAUSEWAY.PNG"), 3u);
    EXPECT_EQ(unlocked, 1u);
}

TEST_F(ReviewPathsTest, UnlocksInAndOutOfAGame)
{
    EXPECT_TRUE(m_paths.IsUnlocked(0, 0)); // unlocked by the data
    EXPECT_FALSE(m_paths.IsUnlocked(0, 1));
    g_gameStarted = true;
    m_paths.Unlock(0, 1);
    EXPECT_TRUE(m_paths.IsUnlocked(0, 1));
    // Item 1 is bit 1, so the word is 2. Item 0 was unlocked by the data and leaves no bit here,
    // or the word would be 3.
    EXPECT_EQ(m_profile[0], 2u);

    m_paths.Reset(); // "resetgame": the session's bits go, the profile's stay
    EXPECT_FALSE(m_paths.IsUnlocked(0, 1));
    // Outside a game the answer comes from the profile's words, where the unlock survived the
    // reset.
    g_gameStarted = false;
    EXPECT_TRUE(m_paths.UsesProfileUnlocks());
    EXPECT_TRUE(m_paths.IsUnlocked(0, 1));

    // The result tells whether the mark is new, so the second call for the same item returns
    // false.
    EXPECT_TRUE(m_paths.MarkSeen(2, 5));
    EXPECT_FALSE(m_paths.MarkSeen(2, 5));
    EXPECT_FALSE(m_paths.MarkSeen(2, 64));
}

TEST_F(ReviewPathsTest, ANewGameResetsTheGamesUnlocksAndKeepsTheProfiles)
{
    g_gameStarted = true;
    m_paths.Unlock(0, 1);
    EXPECT_TRUE(m_paths.MarkSeen(2, 5));
    m_paths.ResetUnlocks();
    EXPECT_FALSE(m_paths.IsUnlocked(0, 1));
    EXPECT_TRUE(m_paths.IsUnlocked(0, 0)); // the data's own unlock stays
    // Returning true again shows that the reset cleared the seen marks together with the game's
    // unlocks.
    EXPECT_TRUE(m_paths.MarkSeen(2, 5));
    EXPECT_EQ(m_profile[0], 2u);
    g_gameStarted = false;
    EXPECT_TRUE(m_paths.IsUnlocked(0, 1));
}

TEST_F(ReviewPathsTest, TheSaveBlockRoundTrips)
{
    m_paths.Unlock(0, 1);
    m_paths.Unlock(4, 63);
    m_paths.MarkSeen(2, 7);
    uint8_t block[CReviewPaths::kSaveBlockSize];
    EXPECT_FALSE(m_paths.WriteSaveBlock(block, sizeof(block) - 1));
    ASSERT_TRUE(m_paths.WriteSaveBlock(block, sizeof(block)));
    // The block holds 5 types of 8 unlock bytes, then the seen marks in the same layout. Item 1 of
    // type 0 is bit 1 of byte 0; item 63 of type 4 is bit 7 of byte 4 * 8 + 7 = 39; the seen item
    // 7 of type 2 is bit 7 of byte 40 + 2 * 8.
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[39], 0x80);
    EXPECT_EQ(block[40 + 16], 0x80);

    CReviewPaths other;
    EXPECT_FALSE(other.ReadSaveBlock(block, sizeof(block) - 1));
    ASSERT_TRUE(other.ReadSaveBlock(block, sizeof(block)));
    SReviewPathsHooks hooks;
    hooks.m_pfnIsGameStarted = &IsGameStarted;
    other.SetHooks(hooks);
    // In a game the unlocks are read from the session's bits, which is where the block was
    // restored to; this second gallery has neither a table nor profile words.
    g_gameStarted = true;
    EXPECT_TRUE(other.IsUnlocked(0, 1));
    EXPECT_TRUE(other.IsUnlocked(4, 63));
    EXPECT_FALSE(other.MarkSeen(2, 7));
}

TEST_F(ReviewPathsTest, AMovieNameWithAQuoteIsRefusedAndNoScriptRuns)
{
    g_gameStarted = true;
    EXPECT_FALSE(m_paths.OpenItem(1, 1, false));
    EXPECT_TRUE(g_movies.empty());
    EXPECT_EQ(g_pushes, 0);
    // A refused item must not become the current one.
    EXPECT_EQ(m_paths.GetCurrentIndex(1), 0);

    for (const char* bad : {"a\"b", "a\\b", "a(b", "a)b", "a\nb", "a\x7f", ""})
        EXPECT_FALSE(CReviewPaths::IsSafeMovieName(bad)) << bad;
    EXPECT_TRUE(CReviewPaths::IsSafeMovieName("movies/intro_01.bik"));

    ASSERT_TRUE(m_paths.OpenItem(1, 0, false));
    ASSERT_EQ(g_movies.size(), 1u);
    EXPECT_EQ(g_movies[0], "intro.bik"); // handed over as an argument
    EXPECT_EQ(g_pushes, 1);
    EXPECT_TRUE(m_paths.PopSideMission());
    EXPECT_FALSE(m_paths.PopSideMission());
    // The command service is shared by the suite, so whatever is still queued is dropped before it
    // can run in a later test.
    GetCommand().ClearPending();
}

TEST_F(ReviewPathsTest, OpenNextAndPreviousStepThroughUnlockedPictures)
{
    EXPECT_FALSE(m_paths.OpenItem(0, 2, false)); // no value
    m_paths.Unlock(0, 1);
    ASSERT_TRUE(m_paths.OpenNext(0));
    EXPECT_EQ(m_paths.GetCurrentIndex(0), 1);
    // Index 2 has no value, so the step goes from 1 back round to 0.
    ASSERT_TRUE(m_paths.OpenNext(0)); // wraps past the last item with a value
    EXPECT_EQ(m_paths.GetCurrentIndex(0), 0);
    ASSERT_TRUE(m_paths.OpenPrevious(0));
    EXPECT_EQ(m_paths.GetCurrentIndex(0), 1);
    ASSERT_EQ(g_images.size(), 3u);
    EXPECT_EQ(g_images[0], "load_causeway.png");
    EXPECT_EQ(g_images[1], "load_keep.png");

    // With only the current item unlocked, stepping comes back to it and fails.
    EXPECT_FALSE(m_paths.OpenNext(2));
    // Type 4 is empty here because its only row belongs to another platform.
    EXPECT_FALSE(m_paths.OpenPrevious(4));
}

// The systems around the gallery install their hooks one after another: a set that names
// only the movie start keeps the picture hook installed before it.
TEST_F(ReviewPathsTest, HooksInstalledLaterKeepTheOnesTheyLeaveUnnamed)
{
    // The other fields stay null, and SetHooks takes a null field as "leave the present hook".
    SReviewPathsHooks movieOnly;
    movieOnly.m_pfnStartMovie = &StartMovie;
    m_paths.SetHooks(movieOnly);
    ASSERT_TRUE(m_paths.OpenItem(0, 0, false));
    ASSERT_EQ(g_images.size(), 1u);
    EXPECT_EQ(g_images[0], "load_keep.png");
}

TEST_F(ReviewPathsTest, TheDemoGalleryLoads)
{
    sessiontest::WriteDemoData("data/review_paths.xml");
    CReviewPaths demo;
    demo.Load();
    EXPECT_EQ(demo.FindByName(1, "movies/intro"), 0);
    EXPECT_TRUE(demo.IsUnlocked(0, 0));
    EXPECT_EQ(demo.FindByName(4, "textures/review/debug_statue"), -1); // for developers only
    EXPECT_EQ(demo.CountItems(1, 3, nullptr, nullptr), 3u);
}
