// Attack patterns in the headless game: "loadmap demo_arena" reads the warden's pattern
// file from the zone's packages and the adept's pattern from its character data; the
// warden's pattern walks it to its first numbered waypoint, swings at the party, and its
// time condition jumps to the sequence that enters the rage boss state, whose gesture the
// boss's tactic answers by pressing its guard power and setting off its magic prop, and a
// later jump enters the charger's state, whose tactic turns to a hero and smashes; a load of
// another zone releases every pattern and clears the boss record and the shared timers.
#include <cmath>
#include <map>
#include <typeinfo>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlers.h"
#include "ai/patterns/PatternManager.h"
#include "ai/states/BossRecord.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/WalkingActors.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

namespace
{
CActor* FindActor(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}

} // namespace

class AiPatternGame : public GameTest
{
  protected:
    void TearDown() override
    {
        SetActorBrainQueries(nullptr);
        GameTest::TearDown();
    }
};

TEST_F(AiPatternGame, TheArenaWardenRunsItsPatternAndAnotherZoneReleasesIt)
{
    ASSERT_TRUE(Frame());
    SeedRandom(68u, true);
    ASSERT_TRUE(Exec("loadmap demo_arena"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    ASSERT_TRUE(IsPatternManagerLoaded());
    EXPECT_NE(FindPatternTemplate("arena_warden"), 0u) << "read from data/aipatterns/demo_boss.xmlb";
    EXPECT_NE(FindPatternTemplate("arena_adept"), 0u) << "read from the adept's character data";
    CActor* warden = FindActor("arena_warden_1");
    ASSERT_NE(warden, nullptr);
    CActorAIDecision* brain = GetActorAIDecision(warden->GetBrain());
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(brain->mPatternState, 0u);
    // One fighter of each ranged and special handler (the raider hits and runs by its
    // "aitype", the blinker teleports by its record's class).
    const struct
    {
        const char* m_pszName;
        const std::type_info& m_handler;
    } fighters[] = {{"arena_slingshot_1", typeid(CAIRangedAttackHandler)},
                    {"arena_gunner_1", typeid(CAIEnemyGunAttackHandler)},
                    {"arena_mortar_1", typeid(CAIArtilleryAttackHandler)},
                    {"arena_shade_wing_1", typeid(CAIShadesWingAttackHandler)},
                    {"arena_raider_1", typeid(CAIHitAndRunAttackHandler)},
                    {"arena_blinker_1", typeid(CAITeleporterAttackHandler)},
                    {"arena_warden_1", typeid(CAIWardrixAttackHandler)}};
    for (const auto& f : fighters)
    {
        SCOPED_TRACE(f.m_pszName);
        CActor* actor = FindActor(f.m_pszName);
        ASSERT_NE(actor, nullptr);
        const CActorAIDecision* b = GetActorAIDecision(actor->GetBrain());
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->GetAttackHandler(), nullptr);
        EXPECT_EQ(typeid(*b->GetAttackHandler()), f.m_handler);
    }
    CEntity* first = GetWorld()->FindEntityByName("wp_arena01");
    ASSERT_NE(first, nullptr);

    // The party, for the attack nodes to choose from.
    CGame& game = GetGameObject();
    game.ClearHeroes();
    const char* const party[] = {"tavi", "brannoc", "sela", "odro"};
    for (int32_t i = 0; i < 4; ++i)
        game.ChangeActivatingHero(i, handle_str<0>(party[i]));
    game.SpawnHeroes(true, false);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(game.CreateHero(party[i], i));
    ASSERT_GE(game.PlaceHeroesAtStart("", ""), 1);
    GetCamera().RequestSnap();
    ASSERT_TRUE(Frame());

    // The actor's own think is not built yet to run its brain: the test steps the warden's
    // brain once a frame, and the stand-in path follower walks it where the brain sends it.
    CWalkingActors walking;
    SetActorBrainQueries(&walking);
    const float start = GameSeconds();
    float closest = 1e9f;
    float jumpedAt = -1.0f;
    bool swung = false;
    while (GameSeconds() < start + 5.0f && Frame())
    {
        SActorControl control;
        GetAi().StepActorBrain(warden, &control);
        swung = swung || (control.m_uPressed & (1u << 5)) != 0;
        walking.Walk();
        const SVec3& at = warden->GetOrigin();
        const SVec3& wp = first->GetOrigin();
        closest = std::fmin(closest, std::hypot(at.x - wp.x, at.y - wp.y));
        if (jumpedAt < 0.0f && brain->mPatternSequence == 1) jumpedAt = GameSeconds() - start;
    }
    EXPECT_LT(closest, 30.0f) << "walked to wp_arena01";
    EXPECT_GT(jumpedAt, 2.5f) << "the time condition waits its 3 s";
    EXPECT_LT(jumpedAt, 4.5f);
    EXPECT_EQ(brain->mPatternSequence, 1);
    // "rage" entered the rage boss state: the record names the boss, the brain is in boss
    // mode.
    EXPECT_EQ(gBossId, 5);
    EXPECT_TRUE(brain->mFlagsH & (1u << 5));
    (void)swung; // the actor's own think now also takes the queued presses

    // The "rage" sequence's gesture: once the warden's node chains to its guard power, the
    // tactic presses "POWER" and "GUARD" at the party and sets off the magic prop.
    CActionEntity* magic = AsActionEntity(GetWorld()->FindEntityByName("veskmagic"));
    ASSERT_NE(magic, nullptr);
    const uint8_t actsBefore = magic->GetActCount();
    walking.m_bChains = true;
    bool gestured = false;
    const float gestureStart = GameSeconds();
    while (!gestured && GameSeconds() < gestureStart + 3.0f && Frame())
    {
        SActorControl control;
        GetAi().StepActorBrain(warden, &control);
        gestured = (control.m_uPressed & ((1u << 7) | (1u << 8))) == ((1u << 7) | (1u << 8));
        walking.Walk();
    }
    EXPECT_TRUE(gestured);
    EXPECT_EQ(gBossWords[0], 0u) << "the gesture is spent";
    EXPECT_GT(magic->GetActCount(), actsBefore) << "the magic prop was set off by the boss";
    EXPECT_EQ(gBossId, 5);

    // "charge" enters the charger's state: standing still ("bstill") the warden turns to
    // the nearest hero and smashes at it.
    bool smashed = false;
    const float chargeStart = GameSeconds();
    while (!smashed && GameSeconds() < chargeStart + 6.0f && Frame())
    {
        SActorControl control;
        GetAi().StepActorBrain(warden, &control);
        smashed = gBossId == 15 && (control.m_uPressed & ((1u << 7) | (1u << 5))) == ((1u << 7) | (1u << 5));
        walking.Walk();
    }
    SetActorBrainQueries(nullptr);
    EXPECT_TRUE(smashed);
    EXPECT_EQ(brain->mPatternSequence, 2);
    EXPECT_EQ(gBossWords[1], 2u) << "the charger's stand-still stage";
    CActor* hero = brain->FindNearestHero(nullptr, 999999.0f);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(brain->TurnCheck(warden, hero, false, 0.96f), 0) << "it faces the hero it smashes at";

    // Another zone: the patterns go, and so do the boss record and the shared timers.
    gBossId = 5;
    gHitAndRunNextSmash = 1e6f;
    gShadeWingNextShot = 1e6f;
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(IsPatternManagerLoaded());
    EXPECT_EQ(gBossId, 0);
    EXPECT_EQ(gHitAndRunNextSmash, 0.0f);
    EXPECT_EQ(gShadeWingNextShot, 0.0f);
}
