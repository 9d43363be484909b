// The movie path, the engine layer's movie file reader and its player's timing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gap/Movie.h"
#include "render/MovieManager.h"

namespace
{
// Builds a complete movie file in memory, a header followed by zeroed frames of w * h * 4 bytes; 4
// x 2 with 3 frames needs 4 * 2 * 4 * 3 = 96 bytes after the header. The values go in unchecked,
// so the tests can also build headers the reader must refuse.
std::vector<uint8_t> MovieImage(uint32_t w, uint32_t h, uint32_t rate, uint32_t divisor, uint32_t frames)
{
    Gap::igMovieHeader header;
    header.m_width = w, header.m_height = h, header.m_rate = rate, header.m_divisor = divisor;
    header.m_frameCount = frames;
    // The size_t cast comes first so that the product is worked out in size_t, not in 32 bits.
    std::vector<uint8_t> image(Gap::igMovieHeader::kSize + size_t(w) * h * 4u * frames);
    Gap::igWriteMovieHeader(header, image.data());
    return image;
}
// Shared by the tests below, so each use resets it first; otherwise the state of the previous
// movie would leak into the next check.
Gap::igMovieInfo g_info;
} // namespace

TEST(MoviePath, LanguageLetterFoldersAndRefusals)
{
    struct SCase
    {
        std::string name;
        const char* path; // null: refused
    };
    const SCase cases[] = {
        {"intro", "movies/hd/eng/i/n/intro.bk2"},
        {"intro.bk2", "movies/hd/eng/i/n/intro.bk2"},
        {"a", "movies/hd/eng/a/./a.bk2"}, // the first two characters of "a.bk2"
        {"sub/intro", "movies/hd/eng/sub/i/n/intro.bk2"},
        {"../intro", nullptr},
        {"x/../../etc", nullptr},
        {"/etc/passwd", nullptr},
        {"c:intro", nullptr},
        {"", nullptr},
        {std::string(240, 'm'), nullptr}, // the name fits but the letter folders do not
        {std::string(300, 'm'), nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name.substr(0, 20));
        char out[CMovieManager::kPathSize];
        const bool ok = CMovieManager::BuildMoviePath(c.name.c_str(), "eng", out);
        EXPECT_EQ(ok, c.path != nullptr);
        // The buffer is compared only for accepted names; the test sets no rule for its content
        // after a refusal.
        if (c.path)
        {
            EXPECT_STREQ(out, c.path);
        }
    }
}

TEST(MovieFile, DamagedFilesAreRefusedWithAMessage)
{
    std::vector<uint8_t> good = MovieImage(4, 2, 30, 1, 3);
    Gap::igMovieHeader header;
    char error[128] = {};
    ASSERT_TRUE(Gap::igReadMovieHeader(good.data(), good.size(), header, error, sizeof(error)));
    EXPECT_EQ(header.m_width, 4u);
    EXPECT_EQ(header.m_frameCount, 3u);

    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    // One byte too few and, below, one byte too many: the size must match what the header promises
    // exactly.
    std::vector<uint8_t> shortFrames(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // The images built by MovieImage have a size that agrees with their header, so their refusal
    // must come from the field itself: a width of 0, a height of 2000, a divisor of 0 and a frame
    // count of 0.
    const std::vector<uint8_t> damaged[] = {
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
        wrongMagic,
        shortFrames,
        longer,
        MovieImage(0, 2, 30, 1, 3),
        MovieImage(4, 2000, 30, 1, 1),
        MovieImage(4, 2, 30, 0, 3),
        MovieImage(4, 2, 30, 1, 0),
    };
    for (size_t i = 0; i < sizeof(damaged) / sizeof(damaged[0]); ++i)
    {
        SCOPED_TRACE(i);
        // Cleared on each turn, so that a message left by the previous image can't satisfy the
        // check below.
        error[0] = 0;
        EXPECT_FALSE(
            Gap::igReadMovieHeader(damaged[i].data(), damaged[i].size(), header, error, sizeof(error)));
        EXPECT_NE(error[0], 0);
        g_info.reset();
        EXPECT_FALSE(Gap::igBinkMovieCodec::openFromMemory(g_info, damaged[i].data(), damaged[i].size()));
        EXPECT_EQ(g_info._state, Gap::IG_MOVIE_ERROR);
    }
}

TEST(MoviePlayer, FramesFollowTheRateAndTheMovieEndsOrLoops)
{
    // 10 frames per second (rate 20, divisor 2), 5 frames: half a second long.
    const std::vector<uint8_t> image = MovieImage(2, 2, 20, 2, 5);
    for (const bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        g_info.reset();
        g_info._loop = loop ? 1 : 0;
        ASSERT_TRUE(Gap::igBinkMovieCodec::openFromMemory(g_info, image.data(), image.size()));
        Gap::igMoviePlayer player;
        ASSERT_TRUE(player.addMovie(&g_info));
        EXPECT_FALSE(player.addMovie(&g_info)) << "one movie at a time";
        player.startMovies();
        // Starting the player does not set the movie playing: until its state is IG_MOVIE_PLAY,
        // time passed to update is not counted, so the next quarter second starts from zero.
        player.update(0.25);
        EXPECT_EQ(g_info.m_frame, 0u) << "paused: nothing moves";
        g_info._state = Gap::IG_MOVIE_PLAY;
        // 0.25 s at 10 frames per second is 2.5 frames, rounded down to frame 2; the next step
        // makes 0.35 s, frame 3.
        player.update(0.25);
        EXPECT_EQ(g_info.m_frame, 2u);
        player.update(0.1);
        EXPECT_EQ(g_info.m_frame, 3u);
        // The total is now 0.55 s, past the 0.5 s length. A looping movie is 0.05 s into its
        // second run, so at frame 0; the other one stops at the last index, 4.
        player.update(0.2);
        if (loop)
        {
            EXPECT_EQ(g_info._state, Gap::IG_MOVIE_PLAY);
            EXPECT_EQ(g_info.m_frame, 0u);
        }
        else
        {
            EXPECT_EQ(g_info._state, Gap::IG_MOVIE_ENDED);
            EXPECT_EQ(g_info.m_frame, 4u) << "the last frame stays";
        }
        EXPECT_NE(g_info.getFramePixels(), nullptr);
    }
}
