// The demo campaign's promises in the running game, each started by a new game: every zone
// and every cut scene of the road lets the screen fade back in; the landing's arrival
// plays the demo's cinematic and its entrances open their screens; the demo zone's struck
// surfaces have their damage effects; the first player's play fells every enemy of the
// first zone.
#include <cmath>
#include <cstring>
#include <string>

#include "Engine/Sound/SurfaceMaterials.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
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

// The cold ledge opens black, the stage fades out for its cut scene at seven seconds and the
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

namespace
{
constexpr int32_t kSignalAttack = 5;

// The first player's play as a plain player plays the first zone: the stick heads the hero
// (by the camera's view) at the nearest living enemy, and the attack button is tapped once
// one stands within reach; the AI heroes follow and fight beside it.
class CampaignFightGame : public GameTest
{
  protected:
    static CActor* NearestEnemy(const SVec3& from)
    {
        CActor* best = nullptr;
        float bestDistance = 0.0f;
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor || !actor->IsAlive() ||
                !(actor->TestFlag(kFlagTeamEnemy) || actor->TestFlag(kFlagTeamAltEnemy)))
                continue;
            const SVec3 at = actor->GetOrigin();
            const float d = (at.x - from.x) * (at.x - from.x) + (at.y - from.y) * (at.y - from.y);
            if (!best || d < bestDistance)
            {
                best = actor;
                bestDistance = d;
            }
        }
        return best;
    }
    // The hero the first player steers: its chosen hero, or the one it took over when
    // that one fell.
    static CActor* PlayerHero()
    {
        CGame& game = GetGameObject();
        CActor* first = nullptr;
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        {
            CActor* actor = GetActor(game.GetHero(i));
            if (!actor) continue;
            if (!first) first = actor;
            if (actor->GetPlayerIndex() == 0 && !actor->IsAiControlled()) return actor;
        }
        return first;
    }
    // One frame of the player's play; the stick heads the hero along the world direction.
    // A hero held by a wall or a shut door for two seconds is stepped aside for one, the
    // use button tapped (doors open to it), as a player gets round what blocks the way.
    bool PlayFrame(CActor* hero, int32_t frame)
    {
        CActor* enemy = NearestEnemy(hero->GetOrigin());
        float x = 0.0f, y = 0.0f;
        bool near = false;
        if (enemy)
        {
            x = enemy->GetOrigin().x - hero->GetOrigin().x;
            y = enemy->GetOrigin().y - hero->GetOrigin().y;
            near = x * x + y * y < 70.0f * 70.0f;
        }
        const SVec3 at = hero->GetOrigin();
        if (frame % 240 == 0)
        {
            const float moved = std::fabs(at.x - m_lastAt.x) + std::fabs(at.y - m_lastAt.y);
            if (!near && moved < 30.0f && frame > 0)
            {
                m_iAsideUntil = frame + 120;
                m_iSide = -m_iSide;
            }
            m_lastAt = at;
        }
        bool use = false;
        if (frame < m_iAsideUntil)
        {
            const float ax = -y * float(m_iSide), ay = x * float(m_iSide);
            x = ax;
            y = ay;
            near = false;
            use = (m_iAsideUntil - frame) % 40 < 3;
        }
        SVec3 f, r, u;
        GetCamera().GetPosition(f, r, u);
        const float fx = f.z < -0.01f ? u.x : f.x, fy = f.z < -0.01f ? u.y : f.y;
        const float det = r.x * fy - fx * r.y;
        float sx = 0.0f, sy = 0.0f;
        if (!near && std::fabs(det) > 1e-4f && (x != 0.0f || y != 0.0f))
        {
            sx = (x * fy - fx * y) / det;
            sy = (r.x * y - x * r.y) / det;
            const float l = std::sqrt(sx * sx + sy * sy);
            sx /= l;
            sy /= l;
        }
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, sx);
        pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, sy);
        pad->setSignal(kSignalAttack, near && frame % 12 < 3 ? 1.0f : 0.0f);
        pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadLeft, use ? 1.0f : 0.0f);
        return Frame();
    }
    // The team slot of a hero with more than 60 % of its health, -1 when none has.
    static int32_t HealthySlot()
    {
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount() && i < 4; ++i)
            if (const CActor* actor = GetActor(game.GetHero(i));
                actor && actor->IsAlive() && actor->GetHealth() > 0.6f * actor->GetMaxHealth() &&
                (actor->GetPlayerIndex() != 0 || actor->IsAiControlled()))
                return i;
        return -1;
    }
    // The player takes over a healthy hero, else any living one, by its d-pad direction
    // (team slots 0..3: up, right, left, down).
    bool SwitchToLivingHero(int32_t frame)
    {
        using Pad = Gap::Display::igInputDevice;
        static constexpr int32_t kSlotSignals[4] = {Pad::kSignalLeftPadUp, Pad::kSignalLeftPadRight,
                                                    Pad::kSignalLeftPadLeft, Pad::kSignalLeftPadDown};
        Pad* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        CGame& game = GetGameObject();
        int32_t slot = HealthySlot();
        for (int32_t i = 0; i < game.GetHeroCount() && i < 4 && slot < 0; ++i)
            if (const CActor* actor = GetActor(game.GetHero(i)); actor && actor->IsAlive()) slot = i;
        for (int32_t signal : kSlotSignals)
            pad->setSignal(signal, 0.0f);
        pad->setSignal(kSignalAttack, 0.0f);
        pad->setSignal(Pad::kSignalLeftStickX, 0.0f);
        pad->setSignal(Pad::kSignalLeftStickY, 0.0f);
        if (slot >= 0 && frame % 30 < 3) pad->setSignal(kSlotSignals[slot], 1.0f);
        return Frame();
    }
    SVec3 m_lastAt{0.0f, 0.0f, 0.0f};
    int32_t m_iAsideUntil = 0;
    int32_t m_iSide = 1;
};
} // namespace

// Every enemy placed in the first zone falls within ten game minutes of the first player's
// play, the AI heroes beside it; the player takes a healthy hero when its own is hurt or
// falls.
TEST_F(CampaignFightGame, EveryEnemyOfTheFirstZoneFallsWithinTenMinutes)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    ASSERT_GT(CountLivingEnemies(), 10);
    const float end = GameSeconds() + 600.0f;
    for (int32_t frame = 0; GameSeconds() < end && CountLivingEnemies() > 0; ++frame)
    {
        CActor* hero = PlayerHero();
        ASSERT_NE(hero, nullptr);
        if (hero->IsDead() || (hero->GetHealth() < 0.3f * hero->GetMaxHealth() && HealthySlot() >= 0))
        {
            ASSERT_TRUE(SwitchToLivingHero(frame));
            continue;
        }
        ASSERT_TRUE(PlayFrame(hero, frame));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    }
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
