// Movies in the running game: the movie manager over the demo movies (paths, handles, the
// paused open, the audio volume, a frame rate of 0, refused names), the movie screen that
// "setnextmovie intro;openmenu movie" opens and leaves for the start menu at the movie's end, and the review
// gallery's movie item through its installed hook.
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "app/Display.h"
#include "core/Clock.h"
#include "core/Report.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "render/MovieManager.h"
#include "render/ProcGeometry.h"
#include "render/TextureCache.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

class MovieGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_reports.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        GetMovieManager().Shutdown();
        GameTest::TearDown();
    }
};
} // namespace

TEST_F(MovieGame, TheMovieManagerOverTheDemoMovies)
{
    ASSERT_TRUE(Frame());
    CMovieManager& movies = GetMovieManager();
    EXPECT_EQ(movies.OpenMovie("intro", 0, false), -1) << "no player yet";
    ASSERT_TRUE(movies.Init());
    EXPECT_FALSE(movies.Init()) << "one player";
    ASSERT_NE(GetDisplay().GetWindow().get(), nullptr);
    EXPECT_EQ(movies.GetPlayer()._window, GetDisplay().GetWindow().get())
        << "the player draws into the game's window";

    ISoundSystem* sound = GetSoundSystem();
    ASSERT_NE(sound, nullptr);
    const float music = sound->GetMusicVolume();
    sound->SetMusicVolume(0.5f);
    const int32_t intro = movies.OpenMovie("intro", 0, false);
    sound->SetMusicVolume(music);
    ASSERT_GE(intro, 0);
    EXPECT_STREQ(movies.GetOpenPath(), "movies/hd/eng/i/n/intro.bk2");
    EXPECT_EQ(movies.GetInfo()._audioVolume, 15);
    EXPECT_EQ(movies.GetPlayer().getAudioVolume(), 15) << "handed to the sound layer";
    EXPECT_EQ(movies.OpenMovie("intro.bk2", 0, false), intro) << "the same file, no second extension";
    EXPECT_EQ(movies.OpenMovie("outro", 0, false), -1) << "the slot is taken";
    EXPECT_TRUE(movies.IsPaused(intro)) << "opened paused";
    EXPECT_FLOAT_EQ(movies.GetAspectRatio(intro), 2.0f);
    EXPECT_NE(movies.GetMovieSceneGraph(intro), nullptr);
    movies.PlayMovie(intro);
    EXPECT_FALSE(movies.IsPaused(intro));
    EXPECT_FALSE(movies.IsFinished(intro));

    movies.CloseMovie(intro);
    EXPECT_TRUE(movies.IsFinished(intro)) << "the old handle is finished";
    EXPECT_EQ(movies.GetMovieSceneGraph(intro), nullptr);
    EXPECT_FALSE(movies.IsPaused(intro));
    const int32_t outro = movies.OpenMovie("outro", 0, false);
    EXPECT_EQ(outro, intro + 1);
    movies.CloseMovie(outro);

    // A file reporting a frame rate of 0 gives the time 0.
    const int32_t still = movies.OpenMovie("still", 0, false);
    ASSERT_GE(still, 0);
    movies.PlayMovie(still);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(movies.GetTime(still), 0.0f);
    movies.CloseMovie(still);

    // Names that leave the movie folder or do not fit the path are refused and reported;
    // a name on no disk is simply not found.
    const std::string longName(300, 'a');
    for (const char* name : {"../intro", "/intro", "c:intro", longName.c_str()})
    {
        SCOPED_TRACE(std::string(name).substr(0, 20));
        g_reports.clear();
        EXPECT_EQ(movies.OpenMovie(name, 0, false), -1);
        EXPECT_FALSE(g_reports.empty());
    }
    EXPECT_EQ(movies.OpenMovie("no_such_movie", 0, false), -1);
    EXPECT_FALSE(movies.IsOpen());
    movies.Shutdown();
    EXPECT_FALSE(movies.HasPlayer());
}

TEST_F(MovieGame, TheMovieScreenPlaysTheDemoMovieAndClosesAtItsEnd)
{
    ASSERT_TRUE(Frame());
    CMovieManager& movies = GetMovieManager();
    ASSERT_TRUE(Exec("setnextmovie intro;openmenu movie"));
    const float start = GameSeconds();
    (void)start;
    // The screen opens within a few frames and plays the movie.
    for (int i = 0; i < 30 && strcmp(GetMenuMgr().GetLiveMenuName(), "movie") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(GetMenuMgr().GetLiveMenuName(), "movie");
    ASSERT_TRUE(movies.IsOpen());
    EXPECT_STREQ(movies.GetOpenPath(), "movies/hd/eng/i/n/intro.bk2");
    const int32_t firstFrame = int32_t(movies.GetInfo().m_frame);
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_GT(int32_t(movies.GetInfo().m_frame), firstFrame + 20) << "the frames advance with the time";
    ASSERT_TRUE(movies.IsOpen());
    // At its end (3 s) the movie is closed and the menus left.
    for (int i = 0; i < 480 && movies.IsOpen(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(movies.IsOpen());
    EXPECT_FALSE(movies.HasPlayer());
    // Outside the gallery the screen then asks for the start menu.
    for (int i = 0; i < 60 && strcmp(GetMenuMgr().GetLiveMenuName(), "movie") == 0; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), GetMenuMgr().GetStartMenuName());
}

// The practice yard plaque's script: a movie with a signal that the script waits on. The
// zone stays under the paused movie, and once the movie has played the script goes on and
// play resumes in the same zone; the spent signal resumes nothing later.
TEST_F(MovieGame, AZoneScriptsMoviePlaysOverTheZoneAndPlayGoesOnThere)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const std::string zone = GetMap().GetZoneName();
    const auto storyVar = []
    {
        const CVariable* v = GetScriptSystem()->GetGameVar("yard_story");
        return v ? v->AsInt() : 0;
    };
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Exec("runscript demo_yard_plaque"));
    for (int i = 0; i < 60 && strcmp(menus.GetLiveMenuName(), "movie") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(menus.GetLiveMenuName(), "movie");
    EXPECT_TRUE(menus.IsMoviePlaying());
    EXPECT_STREQ(GetMovieManager().GetOpenPath(), "movies/hd/eng/y/a/yard.bk2");
    EXPECT_TRUE(GetMap().IsZoneActive()) << "the zone waits under the movie";
    EXPECT_EQ(storyVar(), 0) << "the script waits for the movie";

    // The movie's four seconds, then the close delay: play goes on in the zone.
    for (int i = 0; i < 120 * 8 && strcmp(menus.GetLiveMenuName(), "movie") == 0; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
    EXPECT_FALSE(menus.IsMoviePlaying());
    EXPECT_TRUE(GetMap().IsZoneActive());
    EXPECT_EQ(GetMap().GetZoneName(), zone);
    EXPECT_EQ(storyVar(), 1) << "the script went on after its movie";
    EXPECT_STREQ(menus.GetNextMovie2(), "") << "the signal is spent";
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(GetMap().IsZoneActive());
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
}

TEST_F(MovieGame, TheReviewGallerysMovieItemStartsTheMovieThroughItsHook)
{
    ASSERT_TRUE(Frame());
    CReviewPaths& gallery = GetReviewPaths();
    ASSERT_TRUE(gallery.Load());
    gallery.UnlockAll(CReviewPaths::kTypeCinematic);
    GetMenuMgr().SetNextMovie("");
    ASSERT_TRUE(gallery.OpenItem(CReviewPaths::kTypeCinematic, 0, false));
    EXPECT_STREQ(GetMenuMgr().GetNextMovie(), "intro");
    for (int i = 0; i < 30 && !GetMovieManager().IsOpen(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(GetMovieManager().IsOpen()) << "the movie screen plays it";
}

TEST_F(MovieGame, TheMenuManagersMoviePlaysPausesEndsAndStopsThroughTheMovieManager)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    CMovieManager& movies = GetMovieManager();
    // A movie not on the disk makes nothing play and holds nothing.
    EXPECT_FALSE(menus.PlayMovie("no_such_movie", false, true));
    EXPECT_FALSE(menus.IsMoviePlaying());
    EXPECT_FALSE(menus.GetClientHoldFlag());
    EXPECT_FALSE(menus.IsMovieFinished()) << "no movie handle";

    menus.SetNextMovie("outro");
    ASSERT_TRUE(menus.PlayMovie("intro", false, true));
    EXPECT_TRUE(menus.IsMoviePlaying());
    EXPECT_TRUE(menus.GetClientHoldFlag());
    EXPECT_STREQ(menus.GetNextMovie(), "") << "the next movie is taken";
    ASSERT_TRUE(movies.IsOpen());
    EXPECT_STREQ(movies.GetOpenPath(), "movies/hd/eng/i/n/intro.bk2");
    const int32_t first = movies.OpenMovie("intro", 0, false); // the open file's handle
    EXPECT_FALSE(movies.IsPaused(first)) << "started";
    // A second movie stops the first and plays in its place.
    ASSERT_TRUE(menus.PlayMovie("outro", false, true));
    EXPECT_STREQ(movies.GetOpenPath(), "movies/hd/eng/o/u/outro.bk2");
    ASSERT_TRUE(menus.PlayMovie("intro", false, true));

    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    const float played = menus.GetMovieTime();
    EXPECT_GT(played, 0.2f) << "the time advances with the clock";
    // Paused, the movie holds its frame; resumed it goes on.
    EXPECT_TRUE(menus.PauseMovie());
    EXPECT_TRUE(menus.IsMoviePaused());
    EXPECT_TRUE(movies.IsPaused(movies.OpenMovie("intro", 0, false)));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(menus.GetMovieTime(), played);
    EXPECT_TRUE(menus.ResumeMovie());
    EXPECT_FALSE(menus.IsMoviePaused());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_GT(menus.GetMovieTime(), played);
    EXPECT_FALSE(menus.IsMovieFinished());
    // At its end (3 s) the movie reports finished; stopping it closes it and the player.
    for (int i = 0; i < 600 && !menus.IsMovieFinished(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(menus.IsMovieFinished());
    EXPECT_TRUE(menus.StopMovie());
    EXPECT_FALSE(menus.IsMoviePlaying());
    EXPECT_FALSE(menus.GetClientHoldFlag());
    EXPECT_FALSE(movies.IsOpen());
    EXPECT_FALSE(movies.HasPlayer());
    EXPECT_FLOAT_EQ(menus.GetMovieTime(), 0.0f);
    // Pause and resume act only on a playing movie.
    EXPECT_TRUE(menus.PauseMovie());
    EXPECT_FALSE(menus.IsMoviePaused());

    // A zone load tears the zone down, which stops a playing movie.
    ASSERT_TRUE(menus.PlayMovie("intro", false, true));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(menus.IsMoviePlaying());
    EXPECT_FALSE(movies.IsOpen());
}

namespace
{
// The movie screen's quad in the last drawn frame, or null.
const SRecordedProcPrimitive* ScreenQuad()
{
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
        if (const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
            p && p->m_pszGenerator && strcmp(p->m_pszGenerator, "MovieScreen") == 0)
            return p;
    return nullptr;
}

// The first pixel of the image the texture handle shows.
uint32_t FirstPixel(uint32_t texture)
{
    ITexture* held = GetTextureCache().FindByHandle(texture);
    const Gap::Gfx::igImage* image = held ? static_cast<CTexture*>(held)->GetAttr()->getImage() : nullptr;
    if (!image || !image->getPixels()) return 0;
    uint32_t pixel = 0;
    memcpy(&pixel, image->getPixels(), sizeof(pixel));
    return pixel;
}
} // namespace

// The attract movie of the start screen plays on the movie screen: its quad is drawn with
// the movie's texture, whose image is the frame shown and changes as the movie plays.
TEST_F(MovieGame, TheAttractMoviesFramesReachTheMovieScreensQuad)
{
    ASSERT_TRUE(Frame());
    CMovieManager& movies = GetMovieManager();
    ASSERT_TRUE(Exec("setnextmovie i106;openmenu movie"));
    for (int i = 0; i < 30 && !movies.IsOpen(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(movies.IsOpen());
    EXPECT_STREQ(movies.GetOpenPath(), "movies/hd/eng/i/1/i106.bk2");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    const SRecordedProcPrimitive* quad = ScreenQuad();
    ASSERT_NE(quad, nullptr) << "the movie screen draws its quad";
    EXPECT_NE(quad->m_uTexture, 0u);
    EXPECT_EQ(quad->m_uTexture, movies.GetScreenTexture());
    EXPECT_EQ(quad->m_iVertexCount, 6);
    const uint32_t frame = movies.GetInfo().m_frame;
    const uint32_t before = FirstPixel(quad->m_uTexture);
    for (int i = 0; i < 30 && movies.GetInfo().m_frame < frame + 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_GE(movies.GetInfo().m_frame, frame + 3);
    quad = ScreenQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_NE(FirstPixel(quad->m_uTexture), before) << "the quad shows the next frame";
    uint32_t shown = 0;
    memcpy(&shown, movies.GetInfo().getFramePixels(), sizeof(shown));
    EXPECT_EQ(FirstPixel(quad->m_uTexture), shown);
}

// The clock's steps a movie plays for, from the ones after its open: the same wherever on
// the clock it starts (its time is taken between whole clock readings, not as a difference
// of two float readings that lose more the longer the clock has run).
TEST_F(MovieGame, TheDemoMovieLastsAsManyStepsWhereverOnTheClockItStarts)
{
    ASSERT_TRUE(Frame());
    CMovieManager& movies = GetMovieManager();
    ASSERT_TRUE(movies.Init());
    CClock& clock = GetClock();
    const float restore = clock.GetSeconds(true);
    clock.SetFixedRate(120.0f);
    std::vector<int> steps;
    // Starts as frames of the fixed step after 0: the game at the zone load, after a movie
    // of three seconds, and later ones where the float readings used to lose a frame.
    for (int before : {2303, 2666, 3500, 3515, 120000})
    {
        clock.SetTime(0.0f, false);
        for (int i = 0; i < before; ++i)
            clock.Step();
        const int32_t intro = movies.OpenMovie("intro", 0, false);
        ASSERT_GE(intro, 0);
        movies.PlayMovie(intro);
        int n = 0;
        for (; n < 1000 && !movies.IsFinished(intro); ++n)
        {
            movies.UpdateMovies();
            clock.Step();
        }
        movies.CloseMovie(intro);
        steps.push_back(n);
    }
    clock.SetTime(restore, false);
    // The first update only takes the clock's reading; 360 steps of 8,333,334 ns then
    // reach the movie's 3 s.
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], 361) << "start number " << i;
}
