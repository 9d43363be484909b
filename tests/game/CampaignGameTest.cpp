// The demo campaign's promises in the running game, each started by a new game: every zone
// and every cut scene of the road lets the screen fade back in; the landing's arrival
// plays the demo's cinematic and its entrances open their screens; the demo zone's struck
// surfaces have their damage effects; the first player's play, the causeway lever pulled,
// fells every enemy of the first zone.
#include <cmath>
#include <cstring>
#include <string>

#include "Engine/Sound/SurfaceMaterials.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/CampaignFight.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "game/map/Map.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
struct SZoneFade
{
    const char* m_pZone;
    float m_fSeconds; // game seconds after the zone plays by which the screen is clear
};
} // namespace

// The cold ledge, the fen and the keep's wings open black, the stage fades out for its cut
// scene at seven seconds and the demo zone's cut scene fades too: each has its screen clear
// again when its play goes on.
TEST_F(GameTest, NoZoneOfTheCampaignStaysBlack)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const SZoneFade zones[] = {{"demo_zone2", 2.0f},     {"demo_stage", 9.0f},      {"demo_arena", 2.0f},
                               {"demo_cold", 2.0f},      {"demo_fen", 2.0f},        {"demo_keep", 2.0f},
                               {"demo_keep_hall", 2.0f}, {"demo_keep_crypt", 2.0f}, {"demo_keep_tower", 2.0f},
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

// The party's arrival at the landing plays the landing's cinematic with its subtitles, once,
// the camera flying the intro's path.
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
    // The camera pulls back along the intro's second path: from beside the party at
    // (200, -300) towards (200, -800), 220 high.
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    const SVec3* eye = GetCamera().GetEye();
    ASSERT_NE(eye, nullptr);
    EXPECT_NEAR(eye->x, 200.0f, 5.0f);
    EXPECT_LT(eye->y, -600.0f);
    EXPECT_GT(eye->z, 160.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 4.5f));
    EXPECT_FALSE(hud.IsCinematic()) << "the cinematic ends";
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_FALSE(hud.IsCinematic()) << "the trigger plays it once";
}

// The hub's two entrances: the hero stands by each and presses the use button, and the
// entrance's screen opens (the training room, the lore stone's questions).
TEST_F(GameTest, TheLandingsEntrancesOpenTheTrainingRoomAndTheLoreStone)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 8.0f)); // past the landing's cinematic
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    const struct
    {
        const char* m_pEntrance;
        SVec3 m_stand;
        const char* m_pMenu;
    } entrances[] = {{"training_door", {-250.0f, -185.0f, 0.0f}, "sparhall"},
                     {"lore_stone", {250.0f, -190.0f, 0.0f}, "trivia"}};
    for (const auto& entrance : entrances)
    {
        SCOPED_TRACE(entrance.m_pEntrance);
        CActor* hero = GetActor(GetPlayerActor(0));
        ASSERT_NE(hero, nullptr);
        hero->TeleportTo(entrance.m_stand, {0.0f, 0.0f, 1.5707964f});
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
        for (int32_t i = 0; i < 60 && std::strcmp(GetMenuMgr().GetLiveMenuName(), entrance.m_pMenu) != 0; ++i)
        {
            pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadLeft, i % 20 < 3 ? 1.0f : 0.0f);
            ASSERT_TRUE(Frame());
        }
        pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadLeft, 0.0f);
        EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), entrance.m_pMenu);
        ASSERT_TRUE(Exec("closeallmenus"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
}

// The struck surfaces' damage effects of the demo zone: plain ones (and plastic, which
// borrows them) throw "dmg_default", metal ones "dmg_solid_metal", for blows of physical
// damage.
TEST_F(GameTest, TheDemoZonesStruckSurfacesHaveTheirDamageEffects)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    constexpr uint32_t kPhysical = 1;
    const uint32_t plain = GetMaterialDamageEffectId(0, kPhysical),
                   metal = GetMaterialDamageEffectId(1, kPhysical);
    EXPECT_NE(plain, 0u);
    EXPECT_NE(metal, 0u);
    EXPECT_NE(plain, metal);
    EXPECT_EQ(GetMaterialDamageEffectId(2, kPhysical), metal) << "hollow metal";
    EXPECT_EQ(GetMaterialDamageEffectId(14, kPhysical), plain) << "plastic";
}

// Every enemy placed in the first zone falls within ten game minutes of the first player's
// play, the AI heroes beside it; the player takes a healthy hero when its own is hurt or
// falls, and once the first fights leave no foe near it pulls the causeway lever, so the
// gate no longer parts the team from the north half.
TEST_F(CampaignFightGame, EveryEnemyOfTheFirstZoneFallsWithinTenMinutes)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    ASSERT_GT(CountLivingEnemies(), 10);
    CEntity* gateEntity = GetWorld()->FindEntityByName("causeway_gate");
    ASSERT_TRUE(gateEntity && IsEntityOfClass(gateEntity, CDoorEntity::s_factory));
    const CDoorEntity* gate = static_cast<const CDoorEntity*>(gateEntity);
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    // The lever is pulled from just south of it, facing it; a player that cannot get there
    // in twenty seconds (the gate shut behind it, the hero north of it) fights on. It goes
    // for the lever once no foe stands within 180 units, as the fights by the start end and
    // before the companions take the fight to the foes at the gate.
    const SVec3 leverStand = {0.0f, -240.0f, 0.0f};
    bool gateOpened = false;
    int32_t leverFrames = 0;
    const float end = GameSeconds() + 600.0f;
    for (int32_t frame = 0; GameSeconds() < end && CountLivingEnemies() > 0; ++frame)
    {
        CActor* hero = PlayerHero();
        ASSERT_NE(hero, nullptr);
        // The companions fight beside the player's hero and fall with it when it fights on
        // hurt: it hands over while it still has more than half of its health.
        if (hero->IsDead() || (hero->GetHealth() < 0.6f * hero->GetMaxHealth() && HealthySlot() >= 0))
        {
            ASSERT_TRUE(SwitchToLivingHero(frame));
            continue;
        }
        gateOpened = gateOpened || gate->IsOpen();
        if (!gateOpened && leverFrames < 2400 && !NearestEnemy(hero->GetOrigin(), 180.0f))
        {
            ++leverFrames;
            const float dx = leverStand.x - hero->GetOrigin().x, dy = leverStand.y - hero->GetOrigin().y;
            if (dx * dx + dy * dy > 25.0f * 25.0f)
                ASSERT_TRUE(SteerFrame(hero, frame, dx, dy, false));
            else
            {
                pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 0.0f);
                pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
                pad->setSignal(kSignalAttack, 0.0f);
                pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadLeft, frame % 60 < 3 ? 1.0f : 0.0f);
                ASSERT_TRUE(Frame());
            }
            continue;
        }
        ASSERT_TRUE(PlayFrame(hero, frame));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    }
    EXPECT_TRUE(gateOpened) << "the lever never opened the causeway gate";
    IWorld* world = GetWorld();
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
    {
        CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (actor && actor->IsAlive() &&
            (actor->TestFlag(kFlagTeamEnemy) || actor->TestFlag(kFlagTeamAltEnemy)))
            ADD_FAILURE() << actor->GetName().c_str() << " still stands at " << actor->GetOrigin().x << " "
                          << actor->GetOrigin().y;
    }
}
