// Grabs, throws and the routing events in the running game on the demo zone: the demo
// hero picks the grunt in front of it, grabs, holds and throws it into the south-east
// wall; lifts the demo crate and breaks it against the wall; its wild swing runs the demo
// script through a scheduled event; its trial move fills its button-tap record from the
// trial stone and starts the stone's challenge.
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/CombatHandlerData.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "game/session/GameObject.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

CActor* Named(const char* name)
{
    return AsActor(GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr);
}

int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}
} // namespace

class GrabGameTest : public GameTest
{
  protected:
    // Its timings are those of a run from the first frame, before the start-up reset.
    bool WaitsForStartup() const override { return false; }
    CActor* StartHero()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        if (hero) hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    static void Place(CActor* actor, const SVec3& at, float yaw)
    {
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, yaw});
    }
    static void Enter(CActor* actor, const char* node)
    {
        CCombatNode* found = actor->FindNode(node);
        ASSERT_NE(found, nullptr) << node;
        actor->ChangeNode(found, true, -1);
        ASSERT_EQ(NodeName(actor), node);
    }
    // Steps until the test holds, at most the seconds.
    template <class F> bool WaitFor(F test, float seconds)
    {
        const float end = GameSeconds() + seconds;
        while (!test() && GameSeconds() < end)
            if (!Frame()) return false;
        return test();
    }
};

TEST_F(GrabGameTest, TheHeroGrabsHoldsAndThrowsAGruntAndACrateIntoTheWall)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    CActor* grunt = Named("grunt_1");
    ASSERT_NE(grunt, nullptr);
    grunt->SetAiControlled(false);
    Wait(0.6f);
    // West of the south-east wall (x 700), the hero facing it with the grunt between.
    Place(hero, {610.0f, -760.0f, 0.0f}, 0.0f);
    Place(grunt, {650.0f, -760.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(Frame());

    // The search picks the grunt and the grab seizes it: each names the other its owner.
    Enter(hero, "grab_seek");
    Wait(0.5f);
    EXPECT_EQ(hero->GetVictim(), grunt->GetHandle());
    EXPECT_EQ(grunt->GetOwner(), hero->GetHandle());
    EXPECT_EQ(hero->GetOwner(), grunt->GetHandle());
    EXPECT_TRUE(hero->IsHoldingValid());

    // The hold sets it 40 ahead of the hero, facing it, in its held node.
    Enter(hero, "grab_hold");
    Wait(0.2f);
    EXPECT_EQ(NodeName(grunt), "grabbed_loop");
    EXPECT_NEAR(grunt->GetOrigin().x - hero->GetOrigin().x, 40.0f, 2.0f);
    EXPECT_NEAR(grunt->GetOrigin().y, hero->GetOrigin().y, 2.0f);
    EXPECT_NEAR(std::cos(grunt->GetAngles().z), -1.0f, 0.01f) << "it faces the hero";

    // The throw knocks it into the wall: the impact hurts it and it lands in a thrown
    // landing node.
    const float health = grunt->GetHealth();
    Enter(hero, "grab_throw");
    ASSERT_TRUE(WaitFor([&] { return grunt->GetVelocity().x > 100.0f; }, 0.5f));
    EXPECT_EQ(grunt->GetCombatState()->m_uThrower, hero->GetHandle());
    EXPECT_EQ(hero->GetVictim(), 0u);
    EXPECT_TRUE(WaitFor(
        [&] { return NodeName(grunt) == "thrownbackhitwall" || NodeName(grunt) == "thrownbackland"; }, 1.5f))
        << NodeName(grunt);
    EXPECT_LT(grunt->GetHealth(), health);

    // The crate: lifted (it floats in the hand), then tossed; it breaks against the wall.
    Place(grunt, {0.0f, -460.0f, 0.0f}, 0.0f);
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_NE(crate, nullptr);
    const uint32_t crateHandle = crate->GetHandle();
    Place(hero, {580.0f, -760.0f, 0.0f}, 0.0f);
    crate->SetOriginAndAngles({625.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Frame());
    Enter(hero, "lift_seek");
    Wait(0.5f);
    ASSERT_EQ(hero->GetVictim(), crateHandle);
    EXPECT_EQ(crate->GetOwner(), hero->GetHandle());
    EXPECT_TRUE(crate->TestFlag(kFlagNoGravity));
    Enter(hero, "lift_toss");
    EXPECT_TRUE(WaitFor(
        [&]
        {
            CPhysicalEntity* c = GetPhysicalEntity(crateHandle);
            return !c || c->GetHealth() <= 0.0f;
        },
        1.5f))
        << "the crate breaks";
    EXPECT_EQ(hero->GetVictim(), 0u);
}

TEST_F(GrabGameTest, TheSwingRunsTheDemoScriptAndTheTrialMoveStartsTheStonesChallenge)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    Wait(0.6f);
    Place(hero, {-150.0f, -700.0f, 0.0f}, -1.5707964f);
    ASSERT_TRUE(Frame());

    // The swing's echo, 0.2 s after its time mark, queues the demo script, which the
    // interpreter then runs.
    const int32_t swings = GameVar("demo_swings");
    Enter(hero, "wild_swing");
    EXPECT_TRUE(WaitFor([&] { return GameVar("demo_swings") == (swings < 0 ? 1 : swings + 1); }, 1.5f));
    EXPECT_NE(GetScriptSystem()->FindScript("scripts/demo_grab.py"), nullptr);

    // The trial move: the record takes the stone's sequence and the stone acts.
    CEntity* stoneEntity = GetWorld()->FindEntityByName("trial_stone");
    ASSERT_NE(stoneEntity, nullptr);
    CChallengeEntity* stone = static_cast<CChallengeEntity*>(stoneEntity);
    ASSERT_NE(stone->GetChallenge(), nullptr);
    const int32_t hints = GetHud().GetLastEventId();
    Enter(hero, "trial_tap");
    Wait(0.3f);
    CButtonTapData* record = g_buttonTapData.Get(hero->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uChallengeEntity, stone->GetHandle());
    EXPECT_EQ(record->pRecord, &stone->GetChallenge()->m_sequence);
    EXPECT_EQ(record->pRecord->m_aButtons[0].m_uAction, 4u) << "A";
    EXPECT_TRUE(stone->IsRunning());
    EXPECT_EQ(GetHud().GetLastEventId(), hints + 1) << "the attack button's hint";

    // A new zone unloads the styles: no record keeps a sequence of the old one.
    EXPECT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    bool stale = false;
    g_buttonTapData.ForEach([&](CButtonTapData& r) { stale |= r.pRecord != nullptr; });
    EXPECT_FALSE(stale);
}
