// The defence chain in the running game on the demo zone: the demo hero's punch on a
// scout with a high physical resistance takes most of the blow off and cancels its
// effects, while the same punch on a scout without it hurts as rolled.
#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;

CActor* Named(const char* name)
{
    return AsActor(GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr);
}
} // namespace

class ActorDefenceGameTest : public GameTest
{
  protected:
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    static void Place(CActor* actor, const SVec3& at, float yaw)
    {
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, yaw});
    }
    // The hero's first blow on a scout 30 units ahead; the health it took.
    float Punch(CActor* hero, CActor* scout, int8_t resistPhysical)
    {
        Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
        Place(scout, {30.0f, -460.0f, 0.0f}, 3.1415927f);
        EXPECT_TRUE(Frame());
        StatCache* cache = scout->GetRawStatCache();
        EXPECT_NE(cache, nullptr);
        if (!cache) return 0.0f;
        scout->GetStatCache();
        cache->resistances[0] = resistPhysical;
        const float before = scout->GetHealth();
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(kSignalA, 1.0f);
        Wait(0.12f);
        pad->setSignal(kSignalA, 0.0f);
        Wait(0.25f);
        cache->resistances[0] = 0;
        return before - scout->GetHealth();
    }
};

TEST_F(ActorDefenceGameTest, APhysicalResistanceTakesMostOfThePunchOff)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    CActor* scout = Named("grub_scout_1");
    CActor* other = Named("grub_pack_1");
    ASSERT_TRUE(hero && scout && other);
    // Created heroes wait under the floor for their start: stand this one on the floor.
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    scout->SetAiControlled(false);
    other->SetAiControlled(false);
    Place(other, {200.0f, -460.0f, 0.0f}, 0.0f);
    Wait(0.6f);
    ASSERT_TRUE(scout->HasStatCacheSlot());

    // The demo punch rolls 5 to 10; 80 % of it resisted leaves 1 to 2.
    const float resisted = Punch(hero, scout, 80);
    EXPECT_GE(resisted, 0.9f);
    EXPECT_LE(resisted, 2.1f);
    Wait(1.2f);
    const float plain = Punch(hero, scout, 0);
    EXPECT_GE(plain, 5.0f);
    EXPECT_LE(plain, 10.0f);
}
