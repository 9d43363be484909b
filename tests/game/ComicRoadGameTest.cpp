// The comic's challenge road (comic.txt) played in the program from the start screen as
// `--input` plays it: the signal board's challenge taken now, the comic mission entered in
// its arena by its own hero and ended from the pause menu, the party back in the landing
// with the course over; then, a second player in, the challenge taken again: the players
// choose who plays its hero, the other plays its villain, whose fall wins the mission, and
// its summary brings both back to the landing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "entities/World.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class ComicRoadGameTest : public StartingGameTest
{
};

// One stay in the comic mission's arena, and the landing the party came back to.
struct SMissionStay
{
    bool comic = false;        // the course running was the comic mission
    std::string villain;       // the villain the course named
    std::string hero;          // the course's hero
    std::string played;        // the actor the first player played there
    std::string secondPlayed;  // the last actor the second player played there
    bool heroAsked = false;    // the players were asked who plays the course's hero
    int heroes = 0;            // the heroes standing in the arena at most
    bool taunted = false;      // a conversation ran in the arena
    bool boasted = false;      // the villain's boast, the taunt's answer "Less talk", was said
    bool won = false;          // the course was won
    bool summary = false;      // its summary opened
    bool endAsked = false;     // the pause menu asked to end the course
    // Back in the landing: the course, the menu and the party's place.
    bool back = false, activeAfter = true;
    std::string menuAfter, secondAfter;
    int heroesAfter = 0;
    float leadMoved = 0.0f;
};

} // namespace

TEST_F(ComicRoadGameTest, TheComicsChallengeIsPlayedWonAndEndedFromTheCampaign)
{
    CSimulator& sim = GetSimulator();
    std::vector<SMissionStay> stays;
    bool offered = false;
    SVec3 leadAtPost{};
    uint32_t backAt = 0;
    const auto look = [&](uint32_t frame)
    {
        CPopupDialog& popup = GetPopupDialog();
        const std::string zone = PlayingZone();
        const std::string menu = GetMenuMgr().GetLiveMenuName();
        if (popup.IsOpen() && popup.GetOptionCount() == 2 && std::string(popup.GetOptionText(1)) == "Play it now")
        {
            offered = true;
            if (CActor* lead = GetActor(GetPlayerActor(0))) leadAtPost = lead->GetOrigin();
        }
        if (zone == "demo_sim_arena")
        {
            if (stays.empty() || stays.back().back) stays.emplace_back();
            SMissionStay& s = stays.back();
            if (sim.IsCourseActive())
            {
                s.comic = s.comic || sim.IsComicMission();
                if (const char* v = sim.GetVillainName()) s.villain = v;
                if (const char* h = sim.GetHeroName()) s.hero = h;
                if (sim.GetCourseState().m_uRunFlags & SSimulatorCourseState::kRunWon) s.won = true;
            }
            if (CActor* played = GetActor(GetPlayerActor(0))) s.played = played->GetName().c_str();
            if (CActor* second = GetActor(GetPlayerActor(1)); second && second->IsAlive())
                s.secondPlayed = second->GetName().c_str();
            if (popup.IsOpen() && std::string(popup.GetText()) == "Who plays tavi?") s.heroAsked = true;
            s.heroes = std::max(s.heroes, int(CountHeroActors()));
            if (GetConversationSystem().IsActive())
            {
                s.taunted = true;
                const CConversationSystem& talk = GetConversationSystem();
                for (int32_t i = 0; i < talk.GetPageLineCount(); ++i)
                    if (std::string(talk.GetPageLine(i)).find("Brave words") != std::string::npos) s.boasted = true;
            }
            if (menu == "sparhall_summary") s.summary = true;
            if (popup.IsOpen() && std::string(popup.GetText()).find("End the course now?") != std::string::npos)
                s.endAsked = true;
            backAt = 0;
        }
        else if (zone == "demo_zone2" && !stays.empty())
        {
            SMissionStay& s = stays.back();
            if (!s.back) backAt = frame;
            s.back = true;
            // A second after the return, what the player has in the landing.
            if (frame == backAt + 120)
            {
                s.activeAfter = sim.IsCourseActive();
                s.menuAfter = menu;
                s.heroesAfter = int(CountHeroActors());
                if (CActor* second = GetActor(GetPlayerActor(1))) s.secondAfter = second->GetName().c_str();
                if (CActor* lead = GetActor(GetPlayerActor(0)))
                {
                    const SVec3 at = lead->GetOrigin();
                    s.leadMoved = std::hypot(at.x - leadAtPost.x, at.y - leadAtPost.y);
                }
            }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "comic.txt", look));

    ASSERT_TRUE(offered) << "the board never offered the comic's challenge";
    ASSERT_EQ(stays.size(), 2u) << "the challenge was not played twice in its arena";
    // Alone: the comic mission, its hero played by the only player; ended from the pause
    // menu, asked first, never won and without a summary.
    const SMissionStay& ended = stays[0];
    EXPECT_TRUE(ended.comic);
    EXPECT_EQ(ended.villain, "ash_warden");
    EXPECT_EQ(ended.hero, "tavi");
    EXPECT_EQ(ended.played, "Hero_tavi") << "the first player did not play the mission's hero";
    EXPECT_EQ(ended.heroes, 1) << "the mission's hero goes alone";
    EXPECT_FALSE(ended.heroAsked) << "one player has no one to ask";
    EXPECT_TRUE(ended.endAsked) << "the pause menu never asked to end the course";
    EXPECT_FALSE(ended.won);
    EXPECT_FALSE(ended.summary) << "a course ended unplayed shows no summary";
    // With a second player: the players are asked who plays the hero; the first takes it
    // and the second plays the villain, the enemy near the hero, who taunts, falls and so
    // wins the mission, whose summary opens.
    const SMissionStay& won = stays[1];
    EXPECT_TRUE(won.comic);
    EXPECT_TRUE(won.heroAsked);
    EXPECT_EQ(won.played, "Hero_tavi");
    EXPECT_EQ(won.secondPlayed, "ash_warden") << "the second player never took over the villain";
    EXPECT_TRUE(won.taunted) << "the villain never taunted";
    EXPECT_TRUE(won.boasted) << "the taunt's second answer never led to the villain's boast";
    EXPECT_TRUE(won.won) << "the warden's fall never won the mission";
    EXPECT_TRUE(won.summary);
    EXPECT_EQ(won.secondAfter, "Hero_brannoc") << "the second player did not get its hero back";
    // Each time the party is back in the landing at the post, in play: the course is over
    // and no screen of it stays up.
    for (const SMissionStay& s : stays)
    {
        EXPECT_TRUE(s.back);
        EXPECT_FALSE(s.activeAfter) << "the course still runs in the landing";
        EXPECT_EQ(s.menuAfter, "") << "a course screen stayed up in the landing";
        EXPECT_EQ(s.heroesAfter, 4) << "the whole party is back";
        EXPECT_LT(s.leadMoved, 60.0f) << "the lead came back away from the post";
    }
}
