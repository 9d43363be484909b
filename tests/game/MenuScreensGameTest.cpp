// The pause menu, the loading screen, the movie screen and the image viewer in the running
// game on the demo data, driven through the null pad.
#include <cstring>
#include <string>

#include "MenuScreensFixture.h"
#include "game/map/Map.h"
#include "game/review/ReviewPaths.h"
#include "render/MovieManager.h"
#include "ui/hud/Subtitles.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMovie.h"

namespace
{
class MovieScreenGame : public MenuScreenGameTest
{
  protected:
    void TearDown() override
    {
        GetMovieManager().Shutdown();
        MenuScreenGameTest::TearDown();
    }
    CMenuMovie* PlayMovie(const char* name)
    {
        GetMenuMgr().SetNextMovie(name);
        return static_cast<CMenuMovie*>(OpenMenu("movie"));
    }
    // Frames until the subtitle clock of the movie passes the seconds.
    void WaitUntil(CMenuMovie* movie, float seconds)
    {
        for (int i = 0; i < 2000 && GetSubtitleTime(movie->GetSubtitles()) < seconds; ++i)
            ASSERT_TRUE(Frame());
    }
};
} // namespace

TEST_F(MovieScreenGame, TheSkipTimeHoldsTheSkipBackWithAWaitPromptThenOffersIt)
{
    ASSERT_TRUE(Frame());
    CMenuMovie* movie = PlayMovie("ferry");
    ASSERT_NE(movie, nullptr);
    EXPECT_FLOAT_EQ(movie->GetSkipTime(), 3.0f);
    EXPECT_EQ(movie->GetSubtitles().GetCount(), 3) << "movies/ferry.xmlb";
    WaitUntil(movie, 1.0f);
    Accept();
    EXPECT_TRUE(GetMenuMgr().IsMoviePlaying()) << "not skippable before 3 s";
    EXPECT_GT(movie->GetWaitPromptTime(), 0.0f);
    EXPECT_FLOAT_EQ(movie->GetSkipPromptTime(), 0.0f);
    WaitUntil(movie, 3.05f);
    Frame();
    EXPECT_GT(movie->GetSkipPromptTime(), 4.5f) << "the skip prompt shows for 5 s";
    EXPECT_FLOAT_EQ(movie->GetWaitPromptTime(), 0.0f);
    Accept();
    EXPECT_FALSE(GetMenuMgr().IsMoviePlaying()) << "accept now stops the movie";
}
