// The menu manager in the running game: its frames, camera and UI variables at start-up,
// the first menu opened from its menu file, the menu clock, the zone resources around a
// load, a missing menu file during play, the PAUSE and MENU actions, and a cheat entered
// through the null pad.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "core/Clock.h"
#include "fmodex/Fmod.h"
#include "game/players/Multiplayer.h"
#include "game/review/ReviewPaths.h"
#include "core/UIHandler.h"
#include "game/map/Map.h"
#include "input/Input.h"
#include "game/session/GameObject.h"
#include "app/engine/InputContext.h"
#include "render/MovieManager.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "render/ModelProcGeometry.h"
#include "support/ProcModelDraw.h"
#include "render/Scene.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

// The playfield the null backend drew the model's geometry in during the latest frame,
// or -1 when it drew none of it.
int32_t DrawnInPlayfield(const IModel* model)
{
    for (int32_t i = 0; model && i < GetRecordedProcPrimitiveCount(); ++i)
        if (GetRecordedProcPrimitive(i)->m_pModel == model) return GetRecordedProcPrimitive(i)->m_iPlayfield;
    return -1;
}

// How many channel starts the sound backend has kept for the sound file, and the latest.
int32_t CountPlays(const char* file, FMOD::Null::SPlay* last = nullptr)
{
    int32_t count = 0;
    FMOD::Null::SPlay play;
    for (int32_t i = 0; FMOD::Null::GetPlay(i, play); ++i)
        if (std::strstr(play.m_szSound, file))
        {
            ++count;
            if (last) *last = play;
        }
    return count;
}
} // namespace

class MenuFrameTest : public StartingGameTest
{
  protected:
    // Blacks the screen with the menu fade and writes a line into the menus' text layer,
    // then draws a frame: both must show in menu frame 0 at their depths.
    void ExpectFadeAndTextInFrameZero()
    {
        CMenuMgr& menus = GetMenuMgr();
        menus.StartMenuFade(1.0f, 0.0f, true);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        menus.GetTextLayer()->DrawText(0, 40, 200, 300, 30, 1.0f, 0, white, "menu text");
        ASSERT_TRUE(Frame());
        IModel* fade = menus.GetFade().model;
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(ModelMatrixOf(fade).getTranslation().y, -850.0f);
        EXPECT_EQ(DrawnInPlayfield(fade), 4);
        IModel* text = menus.GetTextLayer()->GetLineModel(0);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->IsPlaced());
        EXPECT_FLOAT_EQ(ModelMatrixOf(text).getTranslation().y, -800.0f);
        EXPECT_EQ(DrawnInPlayfield(text), 4);
        const IModel* rects = menus.GetRectListModel();
        ASSERT_NE(rects, nullptr);
        EXPECT_TRUE(rects->IsPlaced());
        menus.StartMenuFade(0.0f, 0.0f, false);
    }
};

TEST_F(MenuFrameTest, TheMenuFadeAndTextLayerHangInFrameZeroAndComeBackAfterAZoneLoad)
{
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsLiveMenu("legal_ps2"));
    ExpectFadeAndTextInFrameZero();

    // The zone load releases them before the data unload and makes them again after it.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_FLOAT_EQ(menus.GetLastUISoundTime(), 16.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsLiveMenu("main"));
    ExpectFadeAndTextInFrameZero();
}

TEST_F(StartingGameTest, TheMenuManagerComesUpWithItsFramesAndTheFirstMenuFromItsFile)
{
    CMenuMgr& menus = GetMenuMgr();
    // Frame 0 is the interface playfield with the standard menu camera, frame 1 the
    // background playfield, disabled.
    ASSERT_EQ(menus.GetFrameCount(), 2);
    IPlayfield* frame0 = *menus.GetUIFrame(0);
    IPlayfield* frame1 = *menus.GetUIFrame(1);
    EXPECT_EQ(frame0, GetScene().GetPlayfield(4));
    EXPECT_EQ(frame1, GetScene().GetPlayfield(5));
    ASSERT_NE(frame0, nullptr);
    ASSERT_NE(frame1, nullptr);
    EXPECT_FLOAT_EQ(frame0->GetCameraValue(), 25.0f);
    float nearZ = 0.0f, farZ = 0.0f;
    frame0->GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(nearZ, 100.0f);
    EXPECT_FLOAT_EQ(farZ, 1300.0f);
    Gap::Math::igMatrix44f camera;
    ASSERT_TRUE(menus.GetFrameCameraTransform(0, camera));
    EXPECT_FLOAT_EQ(camera.getTranslation().x, 256.0f);
    EXPECT_FLOAT_EQ(camera.getTranslation().y, -1000.0f);
    EXPECT_FLOAT_EQ(camera.getTranslation().z, 192.0f);
    EXPECT_FALSE(frame1->IsEnabled());
    for (const char* name : {"drawhud", "addteam", "reviewmode", "codexfilter"})
        EXPECT_NE(GetUIHandler().GetGetter(name), nullptr) << name;
    SUIVarValue addTeam;
    GetUIHandler().Get("addteam", addTeam);
    EXPECT_EQ(addTeam.m_iValue, 1) << "the setting MAP addTeam defaults to 1";

    // The application's first request was consumed and the menu came from its file.
    EXPECT_STREQ(menus.GetRequestedMenuName(), "");
    EXPECT_TRUE(menus.IsLiveMenu("legal_ps2"));
    ASSERT_NE(menus.GetLiveMenu(), nullptr);
    EXPECT_FALSE(menus.GetLiveMenu()->m_uFlagsA & CMenu::kGamePause) << "its file says gamepause=\"false\"";

    // The menu clock advances by the frames' steps.
    ASSERT_TRUE(Frame());
    const float step = menus.GetMenuFrameTime();
    ASSERT_GT(step, 0.0f);
    const float before = menus.GetMenuTime();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_NEAR(menus.GetMenuTime() - before, 30.0f * step, 1e-3f);

    // A zone load kills the menus and restores the zone resources after the data unload.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_FLOAT_EQ(menus.GetLastUISoundTime(), 16.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(menus.IsAnyMenuActive());
    EXPECT_STREQ(menus.GetLiveMenuName(), "") << "neither the pause menu nor the loading screen stays";
    IPlayfield* main = GetGameObject().GetMainPlayfield();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_TRUE(!GetHud().IsHidden()) << "no menu and the game's playfield shown: the HUD shows";

    // In a running game a menu without a file opens nothing and the game goes on.
    ASSERT_TRUE(Exec("openmenu no_such_menu"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
    EXPECT_TRUE(GetMap().IsZoneActive());
}

TEST_F(GameTest, PauseOpensThePauseMenuOnlyWhenAMenuWasOpenedBeforeAndNoneIsLive)
{
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(menus.GetLiveMenuName(), "");
    GetPopupDialog().CloseAll();
    auto press = [this](int32_t signal)
    {
        Pad()->setSignal(signal, 1.0f);
        ASSERT_TRUE(Frame());
        Pad()->setSignal(signal, 0.0f);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
    };
    const bool openedBefore = menus.HasOpenedMenu();
    press(Gap::Display::igInputDevice::kSignalStart);
    if (!openedBefore)
    {
        EXPECT_STREQ(menus.GetLiveMenuName(), "") << "no menu was ever opened";
    }
    // Once a menu has been opened, PAUSE during play opens the pause menu, but not while
    // the game time is 0 (the menus update before the game marks its time again).
    menus.MarkMenuOpened();
    menus.CloseAllMenus();
    GetGameObject().SetGameTime(0.0f);
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalStart, 1.0f);
    ASSERT_TRUE(Frame());
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalStart, 0.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(menus.GetLiveMenuName(), "") << "game time 0";
    press(Gap::Display::igInputDevice::kSignalStart);
    EXPECT_STREQ(menus.GetLiveMenuName(), "pda");
    // With a menu live it opens nothing more.
    press(Gap::Display::igInputDevice::kSignalStart);
    EXPECT_STREQ(menus.GetLiveMenuName(), "pda");
    EXPECT_EQ(menus.GetMenuHistoryCount(), 0);
    menus.CloseAllMenus();

    // MENU (the back button) from a controller whose player has no hero: the refusal
    // click, and nothing opens.
    ASSERT_TRUE(Exec("resetgame;loadmap demo_zone"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    menus.CloseAllMenus();
    const int32_t sounds = menus.GetUISoundCount();
    press(Gap::Display::igInputDevice::kSignalSelect);
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
    EXPECT_EQ(menus.GetLastUISound(), 7);
    EXPECT_GT(menus.GetUISoundCount(), sounds);
}

TEST_F(GameTest, ACheatsPadSequenceEnteredThroughTheNullPadMatchesAndTurnsTheCheatOn)
{
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    GetMenuMgr().CloseAllMenus();
    using D = Gap::Display::igInputDevice;
    // Cheat 13: left, left, up, down, right, down, right, up.
    const int32_t sequence[] = {D::kSignalLeftPadLeft,  D::kSignalLeftPadLeft,  D::kSignalLeftPadUp,
                                D::kSignalLeftPadDown,  D::kSignalLeftPadRight, D::kSignalLeftPadDown,
                                D::kSignalLeftPadRight, D::kSignalLeftPadUp};
    CCheats& cheats = GetCheats();
    for (int32_t signal : sequence)
    {
        Pad()->setSignal(signal, 1.0f);
        ASSERT_TRUE(Frame());
        Pad()->setSignal(signal, 0.0f);
        ASSERT_TRUE(Frame());
    }
    ASSERT_EQ(cheats.GetState(), CCheats::kMatched);
    EXPECT_EQ(cheats.GetMatchedCheat(), 13);
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), 4) << "the match sound";
    // Confirmed (MENU_OK, the start button) it asks first, and the yes answer turns it on.
    Pad()->setSignal(D::kSignalStart, 1.0f);
    ASSERT_TRUE(Frame());
    Pad()->setSignal(D::kSignalStart, 0.0f);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(cheats.GetState(), CCheats::kDialogOpen);
    cheats.OnCheatDialogAnswer(1);
    EXPECT_TRUE(cheats.IsCheatOn(13, false));
    GetPopupDialog().CloseAll();
}

TEST_F(GameTest, ALostGameHandsTheSecondaryControllerToTheMenus)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CGame& game = GetGameObject();
    CInput& input = GetInput();
    input.SetSecondaryController(1);
    GetMenuMgr().SetMenuController(-1);
    // Every hero falls.
    for (int32_t i = game.GetHeroCount() - 1; i >= 0; --i)
    {
        CActor* hero = GetActor(game.GetHero(i));
        if (!hero || !hero->IsAlive()) continue;
        hero->SetHealth(-1.0f);
        hero->Die(0, true);
    }
    EXPECT_EQ(GetMenuMgr().GetMenuController(), 1);
    EXPECT_EQ(input.GetPrimaryController(), 1);
}

TEST_F(GameTest, TheMenusAskTheGameForNamesPointsZoneChangesAndGalleryUnlocks)
{
    CMenuMgr& menus = GetMenuMgr();
    CGame& game = GetGameObject();
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(UntilZonePlaysWithHero(GetMap().GetCurrentZoneName()));

    // The player's name is the name in the record of the hero it controls; past player 3
    // there is none.
    const CActor* hero = GetActor(GetPlayerActor(0));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetStatRecord(), nullptr);
    EXPECT_STREQ(menus.GetPlayerName(0), hero->GetStatRecord()->m_name.c_str());
    EXPECT_STRNE(menus.GetPlayerName(0), "");
    EXPECT_STREQ(menus.GetPlayerName(4), "");

    // Points to spend on any player's hero light the menus' reminder.
    SCharacterRecord* record = game.GetPlayerCharacterRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, hero->GetStatRecord());
    const uint16_t talents = record->m_attributes.GetTalentPoints();
    const uint16_t stats = record->m_attributes.GetStatPoints();
    record->m_attributes.SetTalentPoints(0);
    record->m_attributes.SetStatPoints(0);
    const bool levelPending = record->CanSpendPoints();
    EXPECT_EQ(menus.AnyHeroCanSpendPoints(), levelPending);
    record->m_attributes.SetStatPoints(2);
    EXPECT_TRUE(menus.AnyHeroCanSpendPoints());
    record->m_attributes.SetTalentPoints(talents);
    record->m_attributes.SetStatPoints(stats);
    EXPECT_EQ(game.GetPlayerCharacterRecord(4), nullptr);

    // A zone change from the zone's links holds the controller check 1.5 s off.
    GetMultiplayer().ClearControllerCheckDelay();
    const float now = GetClock().GetSeconds(true);
    ASSERT_TRUE(GetMap().LinkToZone("to_zone2", "demo_zone2", nullptr));
    EXPECT_STREQ(menus.GetPendingZone(), "demo_zone2");
    EXPECT_NEAR(GetMultiplayer().GetNextControllerCheck(), now + 1.5f, 0.05f);

    // A loading picture shown as a menu background and a movie asked for unlock their
    // gallery entries (the movie itself does not play without a movie player).
    CReviewPaths& gallery = GetReviewPaths();
    const int32_t keep = gallery.FindByName(0, "textures/loading/keep.png");
    const int32_t intro = gallery.FindByName(1, "movies/intro.bik");
    ASSERT_GE(keep, 0);
    ASSERT_GE(intro, 0);
    EXPECT_FALSE(gallery.IsUnlocked(0, keep));
    EXPECT_FALSE(gallery.IsUnlocked(1, intro));
    menus.SetBackgroundImage("textures/loading/keep.png", 0xFFFFFFFFu);
    EXPECT_TRUE(gallery.IsUnlocked(0, keep));
    ASSERT_NE(menus.GetBackgroundImageModel(), nullptr);
    EXPECT_TRUE(menus.GetBackgroundImageModel()->IsPlaced());
    {
        // The picture is drawn by its playfield's cull: its rectangle is the generator of the
        // model's procedural component.
        IModel* image = menus.GetBackgroundImageModel();
        const auto* component = static_cast<const CModelProceduralGeometry*>(image->GetProceduralGeometry());
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->GetGeneratorCount(), 1);
        int32_t strips = 0;
        for (const proctest::SStrip& strip : proctest::Draw(image))
            strips += strip.m_vertices.empty() ? 0 : 1;
        EXPECT_GT(strips, 0) << "the whole-screen picture writes its rectangle";
        // The next frame opens the pending zone's loading screen, whose opening lets the
        // picture go.
        EXPECT_TRUE(Frame());
    }
    menus.ClearBackgroundImage();
    EXPECT_EQ(menus.GetBackgroundImageModel(), nullptr);
    EXPECT_FALSE(menus.PlayMovie("movies/intro.bik", false, false));
    EXPECT_TRUE(gallery.IsUnlocked(1, intro));
}

TEST_F(GameTest, InterfaceSoundsPlayOnceWithinTheRepeatGuardAndOneAmbientAtATime)
{
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    FMOD::Null::ClearPlays();
    const float step = 0.02f;
    // The same row twice within 0.06 s of menu time plays once; the second answers -1.
    menus.AdvanceMenuTime(0.1f);
    EXPECT_NE(menus.PlayUISound(6), -1);
    menus.AdvanceMenuTime(step);
    EXPECT_EQ(menus.PlayUISound(6), -1);
    EXPECT_EQ(CountPlays("menu.menu_accept.fsb"), 1);
    // A play loads the rows when the menus' last kill released them.
    for (int32_t row = 0; row < CMenuMgr::kUISounds; ++row)
        EXPECT_GE(menus.GetUISoundId(row), 0) << CMenuMgr::GetUISoundName(row) << " is in the demo sounds";
    // Another row in between lets both play.
    menus.AdvanceMenuTime(step);
    EXPECT_NE(menus.PlayUISound(0), -1);
    menus.AdvanceMenuTime(step);
    EXPECT_NE(menus.PlayUISound(6), -1);
    EXPECT_EQ(CountPlays("menu.menu_accept.fsb"), 2);
    FMOD::Null::SPlay flip;
    EXPECT_EQ(CountPlays("menu.menu_flip.fsb", &flip), 1);
    EXPECT_FALSE(flip.m_bMusic) << "a click plays on the effects";

    // An ambient row plays on the music channel; the next ambient row stops it first.
    menus.AdvanceMenuTime(0.1f);
    const int32_t ambient = menus.PlayUISound(13);
    EXPECT_NE(ambient, -1);
    EXPECT_EQ(menus.GetAmbientSound(), ambient);
    EXPECT_TRUE(menus.IsAmbientSoundPlaying());
    FMOD::Null::SPlay first;
    ASSERT_EQ(CountPlays("menu.menu_amb.fsb", &first), 1);
    EXPECT_TRUE(first.m_bMusic);
    EXPECT_FALSE(first.m_bStopped);
    menus.AdvanceMenuTime(0.1f);
    EXPECT_NE(menus.PlayUISound(14), -1);
    ASSERT_EQ(CountPlays("menu.menu_amb.fsb", &first), 1);
    EXPECT_TRUE(first.m_bStopped);
    menus.StopAmbientSound();
    EXPECT_EQ(menus.GetAmbientSound(), -1);
    EXPECT_FALSE(menus.IsAmbientSoundPlaying());

    // Killing the menus releases the rows.
    menus.KillMenus(false);
    EXPECT_EQ(menus.GetUISoundId(4), -1);
}

TEST_F(StartingGameTest, TheFirstMenuOpensWithItsItemsFocusSoundAndTexts)
{
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsLiveMenu("legal_ps2"));
    const CMenu* menu = menus.GetLiveMenu();
    ASSERT_NE(menu, nullptr);
    // Its three items live in the widget pool; the debug one is hidden and takes no focus.
    ASSERT_EQ(menu->GetItemCount(), 3);
    for (int32_t i = 0; i < menu->GetItemCount(); ++i)
        EXPECT_GE(GetMenuItemPool().SlotOf(menu->GetItem(i)), 0);
    const CMenuItem* notice = menu->FindItem("legal_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(menu->GetFocusItem(), notice) << "the start item";
    EXPECT_TRUE(menu->FindItem("legal_debug")->IsHidden());
    // The sound system starts after the first menu, which therefore has no open sound;
    // a menu opened later plays its own.
    EXPECT_EQ(menu->GetOpenSound(), 0xFFFFFFFFu);
    // The text items' glyphs are drawn in menu frame 0, the debug item's are not.
    std::vector<std::string> drawn;
    for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
        drawn.push_back(GetDrawnTextString(i)->text);
    auto has = [&drawn](const char* text)
    { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); };
    EXPECT_TRUE(has("Ember Road demo"));
    EXPECT_TRUE(has("Every name in this demo is made up."));
    EXPECT_FALSE(has("debug build"));
    bool inFrameZero = false;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
        if (std::strcmp(p->m_pszGenerator, "Text") == 0 && p->m_iVertexCount > 0)
            inFrameZero |= p->m_iPlayfield == 4;
    }
    EXPECT_TRUE(inFrameZero);

    FMOD::Null::ClearPlays();
    ASSERT_TRUE(Exec("openmenu start"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsLiveMenu("start"));
    EXPECT_EQ(CountPlays("menu.menu_flip.fsb"), 1);
}

TEST_F(GameTest, AClampedMenuTextIsCutToItsWidthButNeverBelowOneCharacter)
{
    ASSERT_TRUE(Frame());
    CFontMgr& fonts = GetFontMgr();
    ASSERT_TRUE(fonts.IsLoaded());
    struct SCase
    {
        const char* text;
        const char* fits; // the width is this text's, and a little more
        const char* out;
    };
    const SCase cases[] = {
        {"abcdef", "abc", "abc"},
        {"ab|xyz", "ab", "ab"}, // the cut would leave the escape character last
        {"abcdef", "", "a"},    // no room at all: one character stays
        {"abc", "abcdef", "abc"},
    };
    for (const SCase& c : cases)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%s", c.text);
        const float width = c.fits[0] ? fonts.MeasureText(c.fits, 1.0f, 0) + 0.5f : 0.0f;
        ClampMenuText(text, 0, width);
        EXPECT_STREQ(text, c.out) << c.text;
    }
}

TEST_F(GameTest, LeavingForTheMainMenuHandsItThePrimaryController)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CMenuMgr& menus = GetMenuMgr();
    menus.SetMenuController(-1);
    ASSERT_TRUE(Exec("mainmenuexit noboot"));
    EXPECT_EQ(menus.GetMenuController(), GetInput().GetPrimaryController());
    EXPECT_GE(menus.GetMenuController(), 0);
}

TEST_F(GameTest, AMenusBackgroundMoviePlaysBehindItHoldsUnderADialogAndAMissingOneIsNotRetried)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Exec("openmenu backdrop"));
    for (int i = 0; i < 120 && !(menus.IsLiveMenu("backdrop") && menus.IsMoviePlaying()); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsLiveMenu("backdrop"));
    EXPECT_TRUE(menus.IsMoviePlaying()) << "the intro plays behind the menu";
    EXPECT_STREQ(GetMovieManager().GetOpenPath(), "movies/hd/eng/i/n/intro.bk2");
    CMenu* menu = menus.GetLiveMenu();

    // With no background movie, the menu's update stops the one that plays.
    menu->SetBackgroundMovies("", "");
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(menus.IsMoviePlaying());

    // Under popup layer 1 a movie does not start; once the layer closes it does.
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText("Wait");
    popup.Show();
    menu->SetBackgroundMovies("intro", "");
    menu->UpdateBackgroundMovie();
    EXPECT_FALSE(menus.IsMoviePlaying());
    popup.CloseAll();
    menu->UpdateBackgroundMovie();
    EXPECT_TRUE(menus.IsMoviePlaying());

    // A movie that cannot play clears both names, so it is not tried every frame.
    menus.StopMovie();
    menu->SetBackgroundMovies("", "no_such_movie");
    menu->UpdateBackgroundMovie();
    EXPECT_FALSE(menus.IsMoviePlaying());
    EXPECT_STREQ(menu->GetBackgroundMovie(), "");

    // A script's movie takes the screen: the live menu's background movie is given up.
    menu->SetBackgroundMovies("intro", "");
    ASSERT_TRUE(Exec("runscript startMovie('intro','')"));
    EXPECT_STREQ(menu->GetBackgroundMovie(), "");
    ASSERT_TRUE(Exec("closeallmenus"));
}

// An actor held for less than 10 s of game time comes back: its model shows, it takes
// input again and stands where it was held; an older hold, or none, is left alone.
TEST_F(GameTest, AHeldActorComesBackToWhereItWasHeldWithinTenSeconds)
{
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    CMenuMgr& menus = GetMenuMgr();
    const SVec3 held = hero->GetOrigin();
    auto putAside = [&](float heldAt)
    {
        hero->SetOriginAndAngles(held, {0.0f, 0.0f, 0.5f});
        hero->EnterHeldState(heldAt);
        hero->SetOriginAndAngles({held.x + 100.0f, held.y, held.z}, {0.0f, 0.0f, 0.0f});
        hero->SetModelHidden(true);
        hero->SetNoInput(true);
    };
    const float now = GetGameObject().GetGameTime();
    putAside(now - 9.0f);
    menus.RestoreHeldActor(hero);
    EXPECT_FALSE(hero->IsModelHidden());
    EXPECT_FALSE(hero->TestState(CActor::kSInputIgnored));
    EXPECT_FLOAT_EQ(hero->GetOrigin().x, held.x);
    EXPECT_FLOAT_EQ(hero->GetAngles().z, 0.5f);
    EXPECT_FALSE(hero->GetHeldState().m_bHeld) << "a restored hold is over";

    putAside(now - 10.0f);
    menus.RestoreHeldActor(hero);
    EXPECT_TRUE(hero->IsModelHidden()) << "a hold of 10 s is not undone";
    EXPECT_FLOAT_EQ(hero->GetOrigin().x, held.x + 100.0f);
    hero->ClearHeldState();
    menus.RestoreHeldActor(hero);
    EXPECT_TRUE(hero->TestState(CActor::kSInputIgnored)) << "no hold, nothing to undo";
    menus.RestoreHeldActor(nullptr);
    hero->SetModelHidden(false);
    hero->SetNoInput(false);
}
