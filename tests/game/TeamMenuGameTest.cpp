// The team menu in the running game: "loadmap" with its team-menu argument opens it in
// named-team mode with the zone as its pending command, the demo heroes stand on their
// pads and the players' heroes as actors; the accept pressed on the null pad confirms,
// the goodbye plays, the menu closes and the zone loads with the chosen heroes.
#include <cstring>

#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "app/engine/InputContext.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/TeamTravel.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

class TeamMenuGame : public GameTest
{
  protected:
    void Press(int32_t signal)
    {
        Pad()->setSignal(signal, 1.0f);
        Frame();
        Pad()->setSignal(signal, 0.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
    }
    CMenuTeam* UntilTeamMenu()
    {
        for (int i = 0; i < 240; ++i)
        {
            CMenuTeam* team = GetLiveTeamMenu();
            if (team && !GetMenuMgr().IsMenuBusy() && !team->IsModeTransitionActive()) return team;
            if (!Frame()) return nullptr;
        }
        return nullptr;
    }
};
} // namespace

TEST_F(TeamMenuGame, LoadmapThroughTheTeamMenuLeavesWithTheChosenHeroes)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    ASSERT_FALSE(GetGameObject().GetMapObject()->IsStartBlack()) << "the demo zone runs the named team";

    ASSERT_TRUE(Exec("loadmap demo_zone2 0 1"));
    CMenuTeam* team = UntilTeamMenu();
    ASSERT_NE(team, nullptr);
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "team");
    EXPECT_EQ(team->GetCurrentMode(), 0);
    EXPECT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam);
    EXPECT_STREQ(GetTeamTravelRequest().m_szDestination, "demo_zone2");
    EXPECT_FALSE(GetTeamTravelRequest().Has(STeamTravelRequest::kScript));

    // Every demo hero has its pad; the players' heroes stand as actors.
    CGame& game = GetGameObject();
    int32_t onPads = 0;
    for (int32_t pad = 0; pad < CMenuTeam::kPads; ++pad)
        onPads += team->GetPadPartyIndex(pad) >= 0 ? 1 : 0;
    EXPECT_EQ(onPads, CMenuTeam::GetPartyCount());
    int32_t players = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        if (game.GetPlayerCharacter(slot).empty()) continue;
        ++players;
        EXPECT_STREQ(team->GetStageActor(slot)->GetHeroName(), game.GetPlayerCharacter(slot).c_str());
        EXPECT_STREQ(team->GetStageActor(slot)->GetAnimName(), "menu_idle");
    }
    EXPECT_EQ(players, 4);

    // A first-visit tip may stand over the menu; the accept answers it first.
    for (int i = 0; i < 3 && GetPopupDialog().IsOpen(); ++i)
        Press(Gap::Display::igInputDevice::kSignalRightPadDown);
    ASSERT_FALSE(GetPopupDialog().IsOpen());
    Press(Gap::Display::igInputDevice::kSignalStart);
    ASSERT_TRUE(team->IsExitRunning());
    // The demo heroes' goodbye lasts 3 s: under 4 s, so the goodbye takes 2 s.
    EXPECT_NEAR(team->GetExitEndTime() - team->GetExitStartTime(), 2.0f, 1e-3f);
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_STREQ(team->GetStageActor(slot)->GetAnimName(), "menu_goodbye");
        EXPECT_FLOAT_EQ(team->GetStageActor(slot)->GetAnimLength(), 3.0f);
    }
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "team") << "the menu stays up through the goodbye";

    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_EQ(GetLiveTeamMenu(), nullptr);
    EXPECT_EQ(game.GetHeroCount(), 4);
    EXPECT_STREQ(GetTeamTravelRequest().m_szDestination, "");
}
