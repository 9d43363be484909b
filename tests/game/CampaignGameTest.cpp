// The demo campaign's promises in the running game, each started by a new game: every zone
// and every cut scene of the road lets the screen fade back in; the landing's arrival
// plays the demo's cinematic.
#include <cstring>
#include <string>

#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "ui/hud/Hud.h"

namespace
{
struct SZoneFade
{
    const char* m_pZone;
    float m_fSeconds; // game seconds after the zone plays by which the screen is clear
};
} // namespace

// The landing opens black, the stage fades out for its cut scene at seven seconds and the
// demo zone's cut scene fades too: each has its screen clear again when its play goes on.
TEST_F(GameTest, NoZoneOfTheCampaignStaysBlack)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const SZoneFade zones[] = {{"demo_zone2", 2.0f},
                               {"demo_stage", 9.0f},
                               {"demo_arena", 2.0f},
                               {"demo_cold", 2.0f},
                               {"demo_zone", 2.0f}};
    for (const SZoneFade& zone : zones)
    {
        ASSERT_TRUE(Exec((std::string("loadmap ") + zone.m_pZone).c_str())) << zone.m_pZone;
        ASSERT_TRUE(UntilZonePlaysWithHero(zone.m_pZone)) << zone.m_pZone;
        ASSERT_TRUE(RunUntil(GameSeconds() + zone.m_fSeconds));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), zone.m_pZone);
        EXPECT_LT(GetHud().GetFade().currentAlpha, 0.05f) << zone.m_pZone << " is still black";
        EXPECT_FLOAT_EQ(GetHud().GetFade().targetAlpha, 0.0f) << zone.m_pZone;
    }
    // The demo zone's cut scene: black while it plays, clear a second after its end.
    ASSERT_TRUE(Exec("runscript demo_cutscene"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_GT(GetHud().GetFade().currentAlpha, 0.9f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    EXPECT_LT(GetHud().GetFade().currentAlpha, 0.05f) << "the cut scene left the screen black";
}

// The party's arrival at the landing plays the landing's cinematic with its subtitles, once.
TEST_F(GameTest, TheLandingsArrivalPlaysItsCinematic)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CHud& hud = GetHud();
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    bool cinematic = false;
    for (const float until = GameSeconds() + 1.0f; GameSeconds() < until && !cinematic;)
    {
        ASSERT_TRUE(Frame());
        cinematic = hud.IsCinematic();
    }
    EXPECT_TRUE(cinematic) << "the landing's arrival played no cinematic";
    ASSERT_TRUE(RunUntil(GameSeconds() + 7.0f));
    EXPECT_FALSE(hud.IsCinematic()) << "the cinematic ends";
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_FALSE(hud.IsCinematic()) << "the trigger plays it once";
}
