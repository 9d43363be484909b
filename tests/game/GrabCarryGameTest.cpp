// The guard button's grabs and carries in the headless game on the demo zone: GUARD facing
// the demo crate lifts it, the hero walks with it overhead and throws it with ATTACK, and
// the crate breaks on the south-east wall (a timed move asked of it while carried gives
// way); GUARD facing a grub scout holds it, and with no
// further presses the scout breaks free a second later, while ATTACK throws it, and it
// lands, lies knocked down and gets up; in a new game a scout thrown at the wall hits it,
// and one thrown at the crate damages it.
#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorGrab.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "combat/handlers/ThrownHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "PadHeroGame.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalAttack = 5, kSignalGuard = 6;

class GrabCarryGame : public PadHeroGame
{
  protected:
    // Its timings are those of a run from the first frame, before the start-up reset.
    bool WaitsForStartup() const override { return false; }
    // Waits until the actor plays the node, at most the seconds; whether it did.
    bool WaitForNode(const CActor* actor, const char* name, float seconds)
    {
        const float end = GameSeconds() + seconds;
        while (GameSeconds() < end)
        {
            if (NodeName(actor) == name) return true;
            if (!Frame()) return false;
        }
        return NodeName(actor) == name;
    }
    // On the open causeway the hero holds the scout before it with GUARD and throws it with
    // ATTACK; returns once the hero plays its throw.
    void ThrowHeldScout()
    {
        m_pHero = StartHero({0.0f, -460.0f, 0.0f}, 0.0f);
        ASSERT_NE(m_pHero, nullptr);
        m_pScout = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
        ASSERT_NE(m_pScout, nullptr);
        m_pScout->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 40.0f});
        m_pScout->TeleportTo({36.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 3.14159f});
        Wait(0.5f);
        Press(kSignalGuard);
        ASSERT_TRUE(WaitForNode(m_pScout, "grabbed", 0.5f)) << NodeName(m_pScout);
        Wait(0.1f);
        Press(kSignalAttack);
        ASSERT_TRUE(WaitForNode(m_pHero, "grab_throw", 0.3f)) << NodeName(m_pHero);
    }
    CActor* m_pHero = nullptr;
    CActor* m_pScout = nullptr;
};
} // namespace

TEST_F(GrabCarryGame, TheHeroLiftsTheCrateWalksWithItAndThrowsItAgainstTheWall)
{
    // The hero stands beside the crate, facing it.
    CActor* hero = StartHero({0.0f, -460.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CGameEntity* crate = static_cast<CGameEntity*>(AsGameEntity(GetWorld()->FindEntityByName("demo_crate")));
    ASSERT_NE(crate, nullptr);
    crate->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 32.0f});
    const SVec3 at = crate->GetOrigin();
    hero->TeleportTo({at.x - 32.0f, at.y, at.z}, {0.0f, 0.0f, 0.0f});
    const uint32_t handle = crate->GetHandle();
    Wait(0.5f);
    ASSERT_EQ(NodeName(hero), "idle");

    Press(kSignalGuard);
    ASSERT_TRUE(WaitForNode(hero, "pickup_idle", 2.0f)) << NodeName(hero);
    EXPECT_EQ(hero->GetVictim(), handle);
    EXPECT_TRUE(GetGrabBits(handle) & grab_state::kCarried);
    SVec3 centre;
    crate->GetCenter(centre);
    EXPECT_GT(centre.z, hero->GetOrigin().z + 65.0f) << "overhead";
    // A timed move asked of the carried crate gives way to the carry.
    crate->MoveOverTime({at.x + 300.0f, at.y, at.z}, 5.0f, "", 1.0f);
    ASSERT_TRUE(crate->IsMovingToTarget());
    Wait(0.1f);
    EXPECT_FALSE(crate->IsMovingToTarget());

    // The stick walks the hero; the crate stays above it.
    const SVec3 start = hero->GetOrigin();
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 1.0f);
    EXPECT_TRUE(WaitForNode(hero, "pickup_walk", 0.5f)) << NodeName(hero);
    Wait(0.4f);
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    const SVec3 walked = hero->GetOrigin();
    EXPECT_GT(std::hypot(walked.x - start.x, walked.y - start.y), 20.0f);
    crate->GetCenter(centre);
    EXPECT_LT(std::hypot(centre.x - walked.x, centre.y - walked.y), 40.0f);
    EXPECT_TRUE(WaitForNode(hero, "pickup_idle", 1.0f)) << NodeName(hero);

    // Back before the wall, ATTACK throws the crate into it, and it breaks.
    hero->TeleportTo({560.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Wait(0.1f);
    Press(kSignalAttack);
    ASSERT_TRUE(WaitForNode(hero, "pickup_throw", 0.5f)) << NodeName(hero);
    const float end = GameSeconds() + 2.0f;
    auto broken = [&] {
        CPhysicalEntity* body = GetPhysicalEntity(handle);
        return !body || body->IsDead();
    };
    while (GameSeconds() < end && !broken())
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(broken()) << "the crate breaks on the wall";
    EXPECT_EQ(hero->GetVictim(), 0u);
}

TEST_F(GrabCarryGame, TheHeroGrabsAScoutThatBreaksFreeASecondAfterTheLastPress)
{
    CActor* hero = StartHero({0.0f, -460.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CActor* scout = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_NE(scout, nullptr);
    // The two meet on the open causeway.
    const SVec3 at = {36.0f, -460.0f, 0.0f};
    scout->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 40.0f});
    scout->TeleportTo(at, {0.0f, 0.0f, 3.14159f});
    Wait(0.5f);
    ASSERT_EQ(NodeName(hero), "idle");

    Press(kSignalGuard);
    ASSERT_TRUE(WaitForNode(hero, "grab", 0.5f)) << NodeName(hero);
    ASSERT_TRUE(WaitForNode(scout, "grabbed", 0.5f)) << NodeName(scout);
    const float grabbed = GameSeconds();
    // The scout's own think takes up the node it was put in.
    Wait(0.1f);
    EXPECT_EQ(scout->GetOwner(), hero->GetHandle());
    EXPECT_TRUE(GetGrabBits(scout->GetHandle()) & grab_state::kGrabbed);

    ASSERT_TRUE(WaitForNode(scout, "grab_escape", 2.0f)) << NodeName(scout);
    EXPECT_NEAR(GameSeconds() - grabbed, 1.0f, 0.15f);
    EXPECT_EQ(NodeName(hero), "grabbreak");
    EXPECT_FALSE(GetGrabBits(scout->GetHandle()) & grab_state::kGrabbed);
}

// A holder that walks off with the stick lets its victim go: the victim is not left hanging
// in its grabbed node, held by a holder that no longer holds it, for the rest of the game.
TEST_F(GrabCarryGame, AHolderThatWalksOffLetsTheVictimGo)
{
    CActor* hero = StartHero({0.0f, -460.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CActor* scout = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_NE(scout, nullptr);
    scout->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 40.0f});
    scout->TeleportTo({36.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 3.14159f});
    Wait(0.5f);
    Press(kSignalGuard);
    ASSERT_TRUE(WaitForNode(scout, "grabbed", 0.5f)) << NodeName(scout);
    Wait(0.1f);

    using Gap::Display::igInputDevice;
    Pad()->setSignal(igInputDevice::kSignalLeftStickY, 1.0f);
    Wait(0.5f);
    Pad()->setSignal(igInputDevice::kSignalLeftStickY, 0.0f);
    EXPECT_EQ(hero->GetVictim(), 0u);
    Wait(2.0f);
    EXPECT_NE(NodeName(scout), "grabbed");
    EXPECT_FALSE(GetGrabBits(scout->GetHandle()) & grab_state::kGrabbed);
    EXPECT_EQ(scout->GetOwner(), 0u);
}

TEST_F(GrabCarryGame, AThrownScoutFliesLandsLiesDownAndGetsUp)
{
    // ATTACK during the hold throws the scout: it flies, lands knocked down and, an AI
    // actor, gets up 1.5 s after landing.
    ASSERT_NO_FATAL_FAILURE(ThrowHeldScout());
    CActor* scout = m_pScout;
    ASSERT_TRUE(WaitForNode(scout, "thrownbackland", 1.0f)) << NodeName(scout);
    const float landed = GameSeconds();
    EXPECT_FALSE(GetGrabBits(scout->GetHandle()) & grab_state::kGrabbed);
    EXPECT_EQ(GetKnockedDownBits(scout), kKnockedDown);
    ASSERT_TRUE(WaitForNode(scout, "thrownget", 3.0f)) << NodeName(scout);
    EXPECT_GT(GameSeconds() - landed, 1.5f);
    EXPECT_LT(GameSeconds() - landed, 2.2f);
    ASSERT_TRUE(WaitForNode(scout, "idle", 3.0f)) << NodeName(scout);
    EXPECT_EQ(GetKnockedDownBits(scout), 0);
}

// In a new game, GUARD holds a scout before the hero and ATTACK throws it: into the
// south-east wall, where the thrown body takes the wall's impact and plays its
// hit-the-wall move, or into the demo crate standing before the wall, which the flying
// body's knock damages.
TEST_F(GameTest, ANewGamesThrownScoutHitsTheWallOrACrate)
{
    struct SCase
    {
        const char* m_pszName;
        bool m_bCrate;
    };
    for (const SCase& c : {SCase{"wall", false}, SCase{"crate", true}})
    {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        CActor* hero = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
        CActor* scout = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
        CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(scout, nullptr);
        ASSERT_NE(crate, nullptr);
        ASSERT_EQ(GetActor(GetActivePlayerActor()), hero);
        auto waitForNode = [&](const CActor* actor, const char* name, float seconds)
        {
            const float end = GameSeconds() + seconds;
            while (GameSeconds() < end && NodeName(actor) != name)
                if (!Frame()) return false;
            return NodeName(actor) == name;
        };
        auto press = [&](int32_t signal)
        {
            Pad()->setSignal(signal, 1.0f);
            Frame();
            Pad()->setSignal(signal, 0.0f);
        };
        // West of the wall (x 700), the hero facing it with the scout before it; the crate
        // stands between them and the wall, or where it was placed.
        hero->TeleportTo({580.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        scout->TeleportTo({616.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 3.14159f});
        if (c.m_bCrate)
        {
            // A body in place of the model bounds the headless game has none of.
            static_cast<CGameEntity*>(AsGameEntity(crate))
                ->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 32.0f});
            crate->SetOriginAndAngles({652.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        }
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
        ASSERT_EQ(NodeName(hero), "idle");
        press(kSignalGuard);
        ASSERT_TRUE(waitForNode(scout, "grabbed", 0.5f)) << NodeName(scout);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
        const float scoutHealth = scout->GetHealth(), crateHealth = crate->GetHealth();
        press(kSignalAttack);
        ASSERT_TRUE(waitForNode(hero, "grab_throw", 0.3f)) << NodeName(hero);
        if (c.m_bCrate)
        {
            const uint32_t handle = crate->GetHandle();
            auto hurt = [&]
            {
                CPhysicalEntity* body = GetPhysicalEntity(handle);
                return !body || body->GetHealth() < crateHealth;
            };
            const float end = GameSeconds() + 1.0f;
            while (GameSeconds() < end && !hurt())
                ASSERT_TRUE(Frame());
            EXPECT_TRUE(hurt()) << "the crate takes the thrown body's knock";
        }
        else
        {
            EXPECT_TRUE(waitForNode(scout, "thrownbackhitwall", 1.0f)) << NodeName(scout);
            EXPECT_LT(scout->GetHealth(), scoutHealth);
        }
    }
}

// The demo hero's own throw ends like any other move: once its motion is over the hero
// stands again, free to act.
TEST_F(GrabCarryGame, TheThrowerStandsAgainWhenItsThrowEnds)
{
    ASSERT_NO_FATAL_FAILURE(ThrowHeldScout());
    EXPECT_TRUE(WaitForNode(m_pHero, "idle", 1.3f)) << NodeName(m_pHero);
}
