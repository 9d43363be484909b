// Zone links: the next zone in the current zone's folder, the hero team, and who may use
// a link.
#include <string>

#include "KindsTestSupport.h"
#include "entities/kinds/ZoneLinkEnt.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

// Spawns zone links under a chosen current zone and checks the name they resolve, their team, and
// what using them changes. The map supplies the current folder and receives the link's name, while
// the menu manager receives the pending zone. Both outlive a test, so TearDown clears the names
// there.
class ZoneLink : public KindsFixture
{
  protected:
    void SetUp() override
    {
        GetGameObject();
        KindsFixture::SetUp();
    }
    void TearDown() override
    {
        GetMap().SetZoneToLoad("");
        GetMenuMgr().SetPendingZone("");
        KindsFixture::TearDown();
    }
};

TEST_F(ZoneLink, TheNextZoneTakesTheCurrentZonesFolder)
{
    // With "act1/" in front, 250 characters make 255, the longest name accepted, and 251 make 256.
    // Without a folder nothing is joined, so 251 passes unchanged.
    const std::string fits(250, 'z');
    const std::string longName(251, 'z');
    struct SCase
    {
        const char* m_pszCurrent;
        std::string m_next;
        std::string m_expected;
    };
    const SCase cases[] = {
        {"act1/docks", "town", "act1/town"},
        {"act1/docks", "act2/harbor", "act2/harbor"},
        {"docks", "town", "town"},
        {"act1/docks", "", ""},
        // A joined name past 255 characters is refused rather than cut.
        {"act1/docks", fits, "act1/" + fits},
        {"act1/docks", longName, ""},
        {"docks", longName, longName},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszCurrent) + " " + c.m_next);
        // Set before the spawn, as the link takes its folder from the current zone.
        GetMap().SetZoneToLoad(c.m_pszCurrent);
        CZoneLinkEntity* link = Spawn<CZoneLinkEntity>("zonelinkent", "nextzone=\"" + c.m_next + "\"");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(std::string(link->GetNextZone()), c.m_expected);
    }
}

TEST_F(ZoneLink, ALinkWithoutATeamJoinsTheHeroes)
{
    EXPECT_TRUE(Spawn<CZoneLinkEntity>("zonelinkent", "")->TestFlag(kFlagTeamHero));
    CZoneLinkEntity* enemy = Spawn<CZoneLinkEntity>("zonelinkent", "team=\"enemy\"");
    EXPECT_FALSE(enemy->TestFlag(kFlagTeamHero));
}

TEST_F(ZoneLink, OnlyAPlayerControlledUserChangesTheZone)
{
    GetMap().SetZoneToLoad("demo_zone");
    CZoneLinkEntity* link = Spawn<CZoneLinkEntity>("zonelinkent", "nextzone=\"demo_zone2\" actscript=\"left()\"");
    // The AI user is a hero too, so it is refused for its control, not its team, and neither
    // script nor zone change may follow.
    CActor* ai = SpawnHero(1, {0, 0, 0}, true);
    EXPECT_FALSE(link->Act(ai, false, nullptr));
    EXPECT_EQ(m_script.Count("left()"), 0);
    EXPECT_STREQ(GetMenuMgr().GetPendingZone(), "");

    CActor* hero = SpawnHero(0, {0, 0, 0});
    EXPECT_TRUE(link->Act(hero, false, nullptr));
    EXPECT_EQ(m_script.Count("left()"), 1);
    EXPECT_STREQ(GetMenuMgr().GetPendingZone(), "demo_zone2");
    // The map also remembers which link was used, by the entity's own name.
    EXPECT_STREQ(GetMap().GetLinkName(), link->GetName().c_str());
}
