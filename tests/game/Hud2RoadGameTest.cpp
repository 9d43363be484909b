// The signal post road (screens_hud2.txt) played in the program from the start screen as
// `--input` plays it: the post's two notices as the HUD shows them, one after the other, and
// the post's warden marked as the goal, its arrow at the screen's edge while the warden is
// out of view; then the post's board: the gallery's loading pictures, cinematics and comics,
// the cover copied into the gallery, the comic's challenge put off, the way to the main menu
// declined, the change of heroes that brings the landing back with the party at the post,
// the road given up (the game over dialog, its saved game declined, its last checkpoint
// taken), the tarnwing's flight to the landing's start and the fresh start of the road
// whose difficulty the players choose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/Display.h"
#include "entities/World.h"
#include "game/map/ZoneLoad.h"
#include "game/review/ReviewPaths.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudIndicators.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class Hud2RoadGameTest : public StartingGameTest
{
};

bool PopupSays(const char* text)
{
    CPopupDialog& popup = GetPopupDialog();
    return popup.IsOpen() && std::string(popup.GetText()).find(text) != std::string::npos;
}

TEST_F(Hud2RoadGameTest, SignalPostShowsItsNoticesAndMarksItsWarden)
{
    // The HUD shows its messages in capitals.
    const std::string first = "THE SIGNAL POST: THE WARDEN WAITS BY THE FEN GATE.";
    const std::string second = "FOLLOW THE MARKER TO THE WARDEN.";
    uint32_t firstAt = 0, firstLast = 0, secondAt = 0, markedAt = 0, arrowAt = 0;
    SOffscreenArrow arrow{};
    float screenLeft = 0.0f, screenRight = 0.0f, screenTop = 0.0f, screenBottom = 0.0f;
    // The board: the review modes the gallery opened in, in turn; the cover's unlock.
    bool boardRead = false, wasReview = false, coverTold = false, coverUnlocked = false;
    bool challengeOffered = false, challengeDeclined = false;
    std::vector<int32_t> reviewModes;
    size_t reviewsBeforeCover = 0;
    // The way to the main menu asked and declined; the change of heroes; the fresh start.
    bool exitAsked = false, stayedAfterExit = false, changeOffered = false, teamOpened = false;
    bool difficultyAsked = false, startedAnew = false;
    // The road given up: the game over dialog, its saved game declined, the checkpoint.
    bool gameOver = false, loadAsked = false, backToGameOver = false;
    int32_t loadsAtGameOver = -1, loadsAfterGameOver = -1;
    // The tarnwing's flight: the team menu again, then the landing loaded at its start.
    bool flightTeam = false;
    int32_t loadsAfterFlight = -1;
    SVec3 leadAfterFlight{};
    int32_t loadsBeforeChange = -1, loadsAfterChange = -1;
    SVec3 leadAfterChange{};
    const auto look = [&](uint32_t frame)
    {
        CHud& hud = GetHud();
        const std::string zone = PlayingZone();
        CMenuMgr& menus = GetMenuMgr();
        const std::string menu = menus.GetLiveMenuName();
        if (GetConversationSystem().IsActive()) boardRead = true;
        // The post's first visit: its notices and its goal, before the board is read.
        if (!boardRead)
        {
            if (hud.FindMessageByText(first.c_str()))
            {
                if (!firstAt) firstAt = frame;
                firstLast = frame;
            }
            if (!secondAt && hud.FindMessageByText(second.c_str())) secondAt = frame;
        }
        if (menu == "review" && !wasReview) reviewModes.push_back(menus.GetReviewMode());
        wasReview = menu == "review";
        if (!coverTold && hud.FindMessageByText("Comic page unlocked in the review gallery"))
        {
            coverTold = true;
            reviewsBeforeCover = reviewModes.size();
            CReviewPaths& paths = GetReviewPaths();
            coverUnlocked = paths.IsUnlocked(2, paths.FindByName(2, "textures/review/comic_01.png"));
        }
        if (PopupSays("New courses in the training room"))
        {
            CPopupDialog& popup = GetPopupDialog();
            challengeOffered = popup.GetOptionCount() == 2 && std::string(popup.GetOptionText(0)) == "Not now" &&
                               std::string(popup.GetOptionText(1)) == "Play it now";
        }
        else if (challengeOffered && !challengeDeclined)
            challengeDeclined = zone == "demo_zone2" && !GetPopupDialog().IsOpen();
        if (PopupSays("Return to the main menu?")) exitAsked = true;
        if (exitAsked && !GetPopupDialog().IsOpen() && zone == "demo_zone2" && menu.empty())
            stayedAfterExit = true;
        if (PopupSays("The way out of this zone.") && stayedAfterExit)
        {
            changeOffered = true;
            loadsBeforeChange = GetZoneLoadRecord().m_iLoaded;
        }
        if (changeOffered && menu == "team") teamOpened = true;
        if (teamOpened && loadsAfterChange < 0 && zone == "demo_zone2" && menu.empty())
            if (const CActor* lead = GetActor(GetPlayerActor(0)))
            {
                loadsAfterChange = GetZoneLoadRecord().m_iLoaded;
                leadAfterChange = lead->GetOrigin();
            }
        if (PopupSays("Your team has fallen.") && !gameOver)
        {
            gameOver = true;
            loadsAtGameOver = GetZoneLoadRecord().m_iLoaded;
        }
        if (PopupSays("The game in progress will be lost. Load anyway?")) loadAsked = true;
        if (loadAsked && PopupSays("Your team has fallen.")) backToGameOver = true;
        if (backToGameOver && loadsAfterGameOver < 0 && zone == "demo_zone2" && !GetPopupDialog().IsOpen())
            loadsAfterGameOver = GetZoneLoadRecord().m_iLoaded;
        if (loadsAfterGameOver >= 0 && menu == "team") flightTeam = true;
        if (flightTeam && loadsAfterFlight < 0 && zone == "demo_zone2" && menu.empty())
            if (const CActor* lead = GetActor(GetPlayerActor(0)))
            {
                loadsAfterFlight = GetZoneLoadRecord().m_iLoaded;
                leadAfterFlight = lead->GetOrigin();
            }
        if (PopupSays("How hard should the road be?")) difficultyAsked = true;
        if (difficultyAsked && zone == "demo_zone") startedAnew = true;
        if (boardRead || zone != "demo_zone2") return;
        IWorld* world = GetWorld();
        CEntity* warden = world ? world->FindEntityByName("post_warden_1") : nullptr;
        const CHudOffscreen& goal = hud.GetIndicator(8);
        if (!warden || goal.GetEntity() != warden->GetHandle() || goal.GetKind() != 2) return;
        if (!markedAt) markedAt = frame;
        if (goal.IsActive())
        {
            if (!arrowAt) arrowAt = frame;
            arrow = goal.GetArrow();
            const CDisplay& display = GetDisplay();
            screenLeft = display.GetSafeLeft(), screenRight = display.GetSafeRight();
            screenTop = display.GetSafeTop(), screenBottom = display.GetSafeBottom();
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_hud2.txt", look));
    EXPECT_TRUE(firstAt) << "the post's first notice never showed";
    EXPECT_TRUE(secondAt) << "the post's second notice never showed";
    EXPECT_GT(secondAt, firstAt) << "the second notice must follow the first";
    // The first notice is timed for four seconds (at 120 frames a second) and then goes.
    EXPECT_NEAR(double(firstLast - firstAt), 4.0 * 120.0, 12.0);
    ASSERT_TRUE(markedAt) << "the warden was never marked as the goal";
    ASSERT_TRUE(arrowAt) << "the goal's arrow never showed while the warden was out of view";
    // The warden waits far ahead of the lead at the post and to the right, beyond the
    // camera's view: the arrow sits in the screen's upper right corner, pointing up and to
    // the right, just inside the safe area.
    EXPECT_NEAR(arrow.angle, 3.14159265f / 4.0f, 0.01f);
    EXPECT_NEAR(arrow.x, screenRight - 8.0f, 1.0f) << "safe left " << screenLeft;
    EXPECT_NEAR(arrow.y, screenTop - 8.0f, 1.0f) << "safe bottom " << screenBottom;

    // The board's pictures: the gallery opened on the loading pictures, the cinematics and
    // the comics in turn; the cover was copied in and told, and the gallery opened once more.
    ASSERT_EQ(reviewModes.size(), 4u) << "the gallery did not open once for each of the board's pictures";
    EXPECT_EQ(reviewModes[0], 0);
    EXPECT_EQ(reviewModes[1], 1);
    EXPECT_EQ(reviewModes[2], 2);
    EXPECT_TRUE(coverTold) << "the cover's unlock was never told";
    EXPECT_TRUE(coverUnlocked) << "the cover was told but not unlocked in the gallery";
    EXPECT_EQ(reviewsBeforeCover, 3u) << "the gallery must open after the cover is copied";
    // The comic's challenge: its course offered now or later, and "Not now" kept the party
    // in the landing.
    EXPECT_TRUE(challengeOffered) << "the comic's challenge never offered its course";
    EXPECT_TRUE(challengeDeclined);
    // The way to the main menu asked, its "No" kept the party in the landing.
    EXPECT_TRUE(exitAsked);
    EXPECT_TRUE(stayedAfterExit);
    // The change of heroes: the extraction dialog, the team menu, and the landing loaded
    // again with the lead back by the post.
    ASSERT_TRUE(changeOffered) << "the post's change of heroes never showed the extraction dialog";
    EXPECT_TRUE(teamOpened) << "the change of heroes never opened the team menu";
    EXPECT_EQ(loadsAfterChange, loadsBeforeChange + 1) << "the landing did not come back after the change";
    EXPECT_LT(std::hypot(leadAfterChange.x + 265.0f, leadAfterChange.y + 60.0f), 30.0f)
        << leadAfterChange.x << " " << leadAfterChange.y;
    // The road given up: the game over dialog; its saved game asked about and declined,
    // which leaves the dialog up; its last checkpoint loads the landing again.
    ASSERT_TRUE(gameOver) << "giving up the road never ended the game";
    EXPECT_TRUE(loadAsked) << "the game over dialog's saved game never asked first";
    EXPECT_TRUE(backToGameOver) << "declining the saved game must leave the game over dialog up";
    EXPECT_EQ(loadsAfterGameOver, loadsAtGameOver + 1) << "the last checkpoint never loaded the landing";
    // The tarnwing: the team menu, then the landing loaded at its arrival, away from the post.
    EXPECT_TRUE(flightTeam) << "the tarnwing never opened the team menu";
    EXPECT_EQ(loadsAfterFlight, loadsAfterGameOver + 1) << "the tarnwing's flight never loaded the landing";
    EXPECT_GT(std::hypot(leadAfterFlight.x + 265.0f, leadAfterFlight.y + 60.0f), 150.0f)
        << leadAfterFlight.x << " " << leadAfterFlight.y;
    // The fresh start: the difficulty asked and the first mission's zone reached.
    EXPECT_TRUE(difficultyAsked);
    EXPECT_TRUE(startedAnew) << "the road never began anew in the demo zone";
}
} // namespace
