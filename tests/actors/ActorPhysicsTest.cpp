// The physics step on the demo zone's hull (actors rest one unit above what carries them,
// the sweeps' contact skin): kerbs, ground tolerance, wall slides, falls
// and landings, fall damage and the move-target slide.
#include <cmath>
#include <string>

#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "actors/ActorSounds.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "collision/CollisionHit.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "combat/nodes/CombatNode.h"
#include "SoundTestSupport.h"

namespace
{
class ActorPhysicsTest : public ActorTest
{
  protected:
    CActor* Actor(const char* character, const SVec3& at)
    {
        CActor* actor = Spawn({{"character", character}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        // The hero's box; the test characters have none.
        actor->SetLocalBox({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // Steps the physics alone with the horizontal velocity held (gravity keeps its own),
    // n passes of dt.
    static void Step(CActor* actor, const SVec3& velocity, int32_t n, float dt = 0.05f)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            actor->SetVelocity({velocity.x, velocity.y, actor->GetVelocity().z + velocity.z});
            SActorControl control;
            control.m_fDt = dt;
            actor->ExecuteControl(control, true);
        }
    }
};
} // namespace

TEST_F(ActorPhysicsTest, TheProbeFindsTheFloor)
{
    CActor* actor = Actor("ash_grunt", {-400.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    SVec3 allowed;
    SCollisionHit hit = {};
    EXPECT_TRUE(actor->SweepMove(actor->GetOrigin(), {0.0f, 0.0f, -200.0f}, true, allowed, &hit));
    EXPECT_NEAR(allowed.z, 0.0f, 1.5f);
    Step(actor, {0.0f, 0.0f, 0.0f}, 3);
    EXPECT_TRUE(actor->IsOnGround());
    EXPECT_NEAR(actor->GetOrigin().z, 0.0f, 1.5f);
    // The zone's static geometry carries it as the world entity, and the sweeps still
    // meet that geometry: walking on, it never sinks through the floor.
    uint32_t world = 0;
    GetWorld()->GetWorldEntityHandle(world);
    ASSERT_NE(world, 0u);
    EXPECT_EQ(actor->GetSupport(), world);
    for (int32_t i = 0; i < 20; ++i)
    {
        Step(actor, {30.0f, 0.0f, 0.0f}, 1);
        ASSERT_NEAR(actor->GetOrigin().z, 0.0f, 1.5f) << i;
        ASSERT_EQ(actor->GetSupport(), world) << i;
    }
}

TEST_F(ActorPhysicsTest, LocomotionOverKerbsWallsAndGround)
{
    // Walking east along the south wall: the 14-unit kerb is climbed, the 15-unit one is
    // not; the actor ends on the floor between the two, stopped at the second.
    CActor* walker = Actor("ash_grunt", {-700.0f, -930.0f, 0.0f});
    ASSERT_NE(walker, nullptr);
    float highest = 0.0f;
    for (int32_t i = 0; i < 80; ++i)
    {
        Step(walker, {100.0f, 0.0f, 0.0f}, 1);
        highest = std::max(highest, walker->GetOrigin().z);
    }
    EXPECT_NEAR(highest, 15.0f, 1.0f);
    EXPECT_GT(walker->GetOrigin().x, -600.0f);
    EXPECT_LT(walker->GetOrigin().x, -500.0f);
    EXPECT_NEAR(walker->GetOrigin().z, 0.0f, 1.5f);
    EXPECT_TRUE(walker->IsOnGround());

    // An AI actor walking into the south wall at a shallow angle slides along it, and in
    // the south-west corner it follows the crease of the two walls.
    walker->TeleportTo({-800.0f, -950.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    walker->SetAiControlled(true);
    const float y0 = walker->GetOrigin().y;
    Step(walker, {-100.0f, -20.0f, 0.0f}, 10);
    EXPECT_LT(walker->GetOrigin().x, -840.0f) << "slid along the wall";
    EXPECT_NEAR(walker->GetOrigin().z, 0.0f, 1.5f);
    Step(walker, {-100.0f, -100.0f, 0.0f}, 40);
    const SVec3 corner = walker->GetOrigin();
    Step(walker, {-100.0f, -100.0f, 0.0f}, 5);
    EXPECT_NEAR(walker->GetOrigin().x, corner.x, 0.5f) << "held in the corner";
    EXPECT_NEAR(walker->GetOrigin().y, corner.y, 0.5f);
    EXPECT_LE(walker->GetOrigin().y, y0 + 0.5f);

    // Off the ledge: airborne and falling, then landed on the floor below.
    CActor* faller = Actor("ash_grunt", {-330.0f, -940.0f, 100.0f});
    ASSERT_NE(faller, nullptr);
    Step(faller, {0.0f, 0.0f, 0.0f}, 2);
    EXPECT_TRUE(faller->IsOnGround());
    EXPECT_NEAR(faller->GetOrigin().z, 100.0f, 1.5f);
    bool airborne = false;
    for (int32_t i = 0; i < 60 && !(airborne && faller->IsOnGround()); ++i)
    {
        Step(faller, {150.0f, 0.0f, 0.0f}, 1);
        airborne = airborne || !faller->IsOnGround();
    }
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(faller->IsOnGround());
    EXPECT_NEAR(faller->GetOrigin().z, 0.0f, 1.5f);
    EXPECT_GT(faller->GetOrigin().x, -300.0f);
}

TEST_F(ActorPhysicsTest, FallDamageAndTurns)
{
    CActor* actor = Actor("ash_grunt", {-400.0f, -700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    const struct
    {
        bool m_bHero;
        float m_fMax, m_fSpeed;
        int16_t m_iDamage;
    } kCases[] = {
        {true, 40.0f, -1000.0f, 7},   // 7.5 x 0.983^3 on a hero
        {true, 47.0f, -1000.0f, 7},   // 15 % of 47 is 7.05: still taken
        {true, 48.0f, -1000.0f, 0},   // below 15 % of the maximum
        {false, 40.0f, -1000.0f, 45}, // the enemies' divisor of 550
        {true, 0.0f, -1000.0f, 0},    // no maximum: no fraction to judge by
        {true, 40.0f, -100.0f, 0},
    };
    for (const auto& c : kCases)
    {
        SEntityFlags flags = actor->GetFlags();
        flags.Assign(kFlagTeamHero, c.m_bHero);
        flags.Assign(kFlagTeamEnemy, !c.m_bHero);
        actor->SetFlagWords(flags);
        actor->SetMaxHealth(c.m_fMax);
        EXPECT_EQ(actor->ComputeFallDamage({0.0f, 0.0f, c.m_fSpeed}), c.m_iDamage) << c.m_fMax << " " << c.m_bHero;
    }

    const struct
    {
        SVec3 m_vA, m_vB;
        int32_t m_iTurn;
    } kTurns[] = {
        {{1, 0, 0}, {-1, 0, 0}, 99},  {{1, 0, 0}, {1, 0, 0}, 0},
        {{2, 0, 0}, {0, 1, 0}, CActor::ClassifyTurn({1, 0, 0}, {0, 1, 0}, 0.995f)},
        {{1, 0, 0}, {0, -1, 0}, -CActor::ClassifyTurn({1, 0, 0}, {0, 1, 0}, 0.995f)},
    };
    for (const auto& c : kTurns)
        EXPECT_EQ(CActor::ClassifyTurn(c.m_vA, c.m_vB, 0.995f), c.m_iTurn);
    EXPECT_NE(CActor::ClassifyTurn({1, 0, 0}, {0, 1, 0}, 0.995f), 0);
}

TEST_F(ActorPhysicsTest, TheMoveTargetSlide)
{
    CActor* actor = Actor("ash_grunt", {-400.0f, -700.0f, 0.0f});
    CActor* runner = Actor("ash_grunt", {-300.0f, -700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(actor->GetCombatState(), nullptr);
    // An offset slide spreads over its duration and ends with it.
    ASSERT_TRUE(actor->SetMoveTarget({40.0f, 0.0f, 0.0f}, 0.2f, 0, 0.0f, false, false));
    Step(actor, {0.0f, 0.0f, 0.0f}, 1, 0.1f);
    EXPECT_NEAR(actor->GetOrigin().x, -380.0f, 1.0f);
    EXPECT_TRUE(actor->IsMoveTargetRunning());
    // The unlimited slide never cancels however far its entity runs; the limited one
    // cancels when the entity goes beyond 1.1 times the first distance.
    const struct
    {
        bool m_bUnlimited, m_bRunning;
    } kCases[] = {{true, true}, {false, false}};
    for (const auto& c : kCases)
    {
        actor->TeleportTo({-400.0f, -700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        runner->TeleportTo({-300.0f, -700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(actor->SetMoveTarget({0.0f, 0.0f, 0.0f}, 5.0f, runner->GetHandle(), 30.0f, false, c.m_bUnlimited));
        runner->TeleportTo({400.0f, -700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        Step(actor, {0.0f, 0.0f, 0.0f}, 1, 0.05f);
        EXPECT_EQ(actor->IsMoveTargetRunning(), c.m_bRunning) << c.m_bUnlimited;
    }
}

TEST_F(ActorPhysicsTest, AKnockedHeroStopsDeadHeadOnAndKeepsHalfAtAGlance)
{
    CActor* hero = Actor("ash_grunt", {-800.0f, -940.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetCombatState(), nullptr);
    ASSERT_NE(hero->FindNode("thrownbackhitwall"), nullptr);
    // Into the south wall (its face at y = -980, normal +y), knocked back.
    const struct
    {
        SVec3 m_vVelocity, m_vAfter;
    } kCases[] = {
        {{0.0f, -600.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},     // head-on: stopped dead
        {{400.0f, -300.0f, 0.0f}, {200.0f, 0.0f, 0.0f}}, // glancing: half of it along the wall
    };
    for (const auto& c : kCases)
    {
        // At its resting height: a resting actor does not sweep until it moves.
        hero->TeleportTo({-800.0f, -960.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
        hero->ChangeNode(hero->FindNode("idle"), true, -1);
        hero->GetCombatState()->m_uKnockState = 0x04;
        hero->SetSlowedUntil(GameSeconds() + 1.0f);
        Step(hero, c.m_vVelocity, 1);
        // (The box's contact normal leans a little off the wall's.)
        const SVec3 v = hero->GetVelocity();
        EXPECT_NEAR(std::hypot(v.x, v.y), std::hypot(c.m_vAfter.x, c.m_vAfter.y), 15.0f) << c.m_vVelocity.x;
        EXPECT_NEAR(v.y, c.m_vAfter.y, 15.0f) << c.m_vVelocity.x;
        EXPECT_EQ(std::string(hero->GetCurrentNode()->GetName()->c_str()), "thrownbackhitwall");
    }
    // Not knocked back, the wall only takes the part of the move into it.
    hero->TeleportTo({-800.0f, -960.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    hero->GetCombatState()->m_uKnockState = 0;
    hero->SetSlowedUntil(0.0f);
    Step(hero, {400.0f, -300.0f, 0.0f}, 1);
    EXPECT_GT(hero->GetOrigin().y, -980.0f);
}

namespace
{
// The physics step with a sound system that names what plays.
class ActorPhysicsSoundTest : public ActorPhysicsTest
{
  protected:
    void SetUp() override
    {
        SetSoundSystem(&m_sounds);
        ActorPhysicsTest::SetUp();
        ResetSoundThrottle();
    }
    void TearDown() override
    {
        ActorPhysicsTest::TearDown();
        SetSoundSystem(nullptr);
    }
    int32_t Played(const CActor* actor, int32_t category) const
    {
        return m_sounds.Count(m_sounds.Name(actor->GetCategorySound(category)).c_str());
    }
    CNamedSounds m_sounds;
};
} // namespace

TEST_F(ActorPhysicsSoundTest, ALongFallYellsOnceAndAHardLandingThuds)
{
    constexpr int32_t kLand = 2, kYell = 9;
    // High above the floor the fall starts the yell; it is said once 0.35 s have passed.
    CActor* faller = Actor("ash_grunt", {-400.0f, -700.0f, 1500.0f});
    ASSERT_NE(faller, nullptr);
    const int32_t yells = Played(faller, kYell);
    Step(faller, {0.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(Played(faller, kYell), yells);
    ASSERT_TRUE(RunFor(0.4f));
    faller->TeleportTo({-400.0f, -700.0f, 1500.0f}, {0.0f, 0.0f, 0.0f});
    Step(faller, {0.0f, 0.0f, 0.0f}, 3);
    EXPECT_EQ(Played(faller, kYell), yells + 1);

    // Landings without damage: only one faster than 600 plays the land sound.
    const struct
    {
        float m_fSpeed;
        int32_t m_iThuds;
    } kCases[] = {{-700.0f, 1}, {-500.0f, 0}};
    float x = -300.0f;
    for (const auto& c : kCases)
    {
        CActor* lander = Actor("ash_grunt", {x += 60.0f, -700.0f, 20.0f});
        ASSERT_NE(lander, nullptr);
        // So large a maximum leaves the fall harmless.
        lander->SetMaxHealth(1e6f);
        lander->SetHealth(1e6f);
        const int32_t thuds = Played(lander, kLand), yelled = Played(lander, kYell);
        lander->SetVelocity({0.0f, 0.0f, c.m_fSpeed});
        SActorControl control;
        control.m_fDt = 0.05f;
        lander->ExecuteControl(control, true);
        EXPECT_TRUE(lander->IsOnGround()) << c.m_fSpeed;
        EXPECT_EQ(Played(lander, kLand), thuds + c.m_iThuds) << c.m_fSpeed;
        EXPECT_EQ(Played(lander, kYell), yelled) << "a short drop does not yell";
    }
}

TEST_F(ActorPhysicsSoundTest, OnlyAPlayersHeroPushingAWallCountsAsBlocked)
{
    ASSERT_TRUE(RunFor(1.5f));
    // Against the south wall (its face at y = -980) or walking free on the open floor.
    const struct
    {
        const char* m_pszTeam;
        bool m_bAi;
        SVec3 m_vAt, m_vVelocity;
        bool m_bCounted;
    } kCases[] = {
        {"hero", false, {-800.0f, -960.0f, 1.0f}, {0.0f, -200.0f, 0.0f}, true},  // into the wall
        {"hero", true, {-740.0f, -960.0f, 1.0f}, {0.0f, -200.0f, 0.0f}, false},  // the brain steers it
        {"enemy", false, {-680.0f, -960.0f, 1.0f}, {0.0f, -200.0f, 0.0f}, false}, // not on the heroes' side
        {"hero", false, {-400.0f, -700.0f, 1.0f}, {200.0f, 0.0f, 0.0f}, false},   // free
    };
    for (const auto& c : kCases)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}, {"team", c.m_pszTeam}});
        ASSERT_NE(actor, nullptr);
        actor->CancelThink();
        actor->SetLocalBox({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        actor->TeleportTo(c.m_vAt, {0.0f, 0.0f, 0.0f});
        actor->SetAiControlled(c.m_bAi);
        ResetSoundThrottle();
        Step(actor, c.m_vVelocity, 4);
        EXPECT_EQ(GetCantGoCount() > 0, c.m_bCounted) << c.m_pszTeam << " " << c.m_bAi << " " << c.m_vAt.x;
    }
}

TEST_F(ActorPhysicsTest, OnlyALevitatedActorKnocksIntoWhatHasNoBody)
{
    CActor* actor = Actor("ash_grunt", {-400.0f, -700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // Any entity of the zone that is not a physical one (a trigger, a spawner).
    uint32_t bodiless = 0;
    for (int32_t i = 0; i < CWorld::kSlots && !bodiless; ++i)
        if (CEntity* entity = GetWorld()->GetEntityByIndex(i); entity && !AsPhysicalEntity(entity))
            bodiless = entity->GetHandle();
    ASSERT_NE(bodiless, 0u);
    const SVec3 velocity = {300.0f, 0.0f, 0.0f};
    EXPECT_FALSE(actor->KnockInto(bodiless, velocity, nullptr));
    SetGrabBits(actor->GetHandle(), grab_state::kLevitated, true);
    EXPECT_TRUE(actor->KnockInto(bodiless, velocity, nullptr));
    SetGrabBits(actor->GetHandle(), grab_state::kLevitated, false);
}

// At twice its scale an actor covers twice the ground, unless its character's bounds
// ignore its scale factor of 2: then it covers what its unscaled self would.
TEST_F(ActorPhysicsTest, ACharacterWhoseBoundsIgnoreItsScaleMovesAsItsUnscaledSelf)
{
    // Open ground: at four times its size the walker's box is 128 wide and 288 tall.
    const SVec3 at = {-560.0f, -720.0f, 1.0f};
    CActor* walker = Actor("ash_grunt", at);
    ASSERT_NE(walker, nullptr);
    SCharacterRecord* record = walker->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const float factor = record->m_fScaleFactor;
    const uint8_t flags = record->m_uFlagsA;
    record->m_fScaleFactor = 2.0f;
    walker->SetScale(2.0f);
    // 50 units/s for 0.5 s at the model scale, halved by the factor when the bounds ignore it.
    const float scaled = 25.0f * walker->GetScale();
    ASSERT_GT(scaled, 25.0f);
    for (const bool ignoreBounds : {false, true})
    {
        record->m_uFlagsA = uint8_t(ignoreBounds ? (flags | kFlagA_IgnoreBoundsScaling)
                                                 : (flags & ~kFlagA_IgnoreBoundsScaling));
        walker->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        Step(walker, {0.0f, 0.0f, 0.0f}, 2);
        const float x0 = walker->GetOrigin().x;
        Step(walker, {50.0f, 0.0f, 0.0f}, 10);
        EXPECT_NEAR(walker->GetOrigin().x - x0, ignoreBounds ? scaled / 2.0f : scaled, 2.0f) << ignoreBounds;
    }
    record->m_fScaleFactor = factor;
    record->m_uFlagsA = flags;
}

// A walk through an act-on-touch entity that lets bodies pass (the spike trap made
// "nocollide") touches it on the way: the trap acts once it is reached.
TEST_F(ActorPhysicsTest, AWalkThroughAnActOnTouchEntityTouchesItOnTheWay)
{
    CActionEntity* trap = AsActionEntity(GetWorld()->FindEntityByName("spike_trap"));
    ASSERT_NE(trap, nullptr);
    SEntityFlags flags = trap->GetFlags();
    flags.Set(kFlagNoCollide);
    trap->SetFlagWords(flags);
    trap->PublishFlags();
    const uint8_t acts = trap->GetActCount();
    CActor* walker = Actor("ash_grunt", {-840.0f, 450.0f, 0.0f});
    ASSERT_NE(walker, nullptr);
    Step(walker, {0.0f, 0.0f, 0.0f}, 2);
    Step(walker, {200.0f, 0.0f, 0.0f}, 4);
    EXPECT_EQ(trap->GetActCount(), acts) << "not yet reached";
    Step(walker, {200.0f, 0.0f, 0.0f}, 16);
    EXPECT_GT(walker->GetOrigin().x, -700.0f) << "it walked through";
    EXPECT_GT(trap->GetActCount(), acts);
}

// A plain actor shoves the crate it bumps; a crusher smashes it instead.
TEST_F(ActorPhysicsTest, ACrusherSmashesTheCrateItBumps)
{
    CActor* brute = Actor("ash_grunt", {0.0f, -460.0f, 0.0f});
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_TRUE(brute && crate);
    const float health = crate->GetHealth();
    ASSERT_GT(health, 1.0f);
    brute->ShoveEntity({0.0f, 0.0f, 0.0f}, crate);
    EXPECT_FLOAT_EQ(crate->GetHealth(), health);
    EXPECT_FALSE(crate->IsDead());

    brute->SetCrusher(true);
    brute->ShoveEntity({0.0f, 0.0f, 0.0f}, crate);
    EXPECT_TRUE(crate->IsDead());
}
