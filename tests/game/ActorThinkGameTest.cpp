// Actors thinking in the running game: the demo hero stands in "idle" with its motion
// playing, attacks and chains its second blow from player 0's pad, pays its action event
// once, goes back to idle and regenerates, walks by the stick, breathes in the cold and
// stands still under "pitfall".
#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "fx/FxManager.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "app/engine/InputContext.h"
#include "app/engine/MouseInputDevice.h"
#include "render/ActorMotion.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;

// An effect manager that knows the cold breath and keeps every effect started.
class CRecordingFx final : public IFxManager
{
  public:
    static constexpr uint32_t kBreath = 77;
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return uint32_t(m_played.size());
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        return name && std::strcmp(name, "base/misc/cold_breath") == 0 ? kBreath : 0;
    }
    std::vector<SFxPlayParams> m_played;
};

std::string NodeName(const CActor* hero)
{
    const CCombatNode* node = hero->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

} // namespace

class ActorThinkGameTest : public GameTest
{
  protected:
    CActor* StartHero(const char* zone)
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec((std::string("loadmap ") + zone).c_str()));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        // The zone change locked every player's controls and the start menu stays live; the
        // arrival that unlocks them is not part of the zone load yet.
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        if (hero) hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    // One frame with A down, then released.
    void PressAttack()
    {
        Pad()->setSignal(kSignalA, 1.0f);
        ASSERT_TRUE(Frame());
        Pad()->setSignal(kSignalA, 0.0f);
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
};

TEST_F(ActorThinkGameTest, TheDemoHeroIdlesAttacksChainsReturnsRegeneratesAndWalks)
{
    CActor* hero = StartHero("demo_zone");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(Pad(), nullptr);
    // First thinks are spread over half a second.
    Wait(0.6f);
    EXPECT_EQ(NodeName(hero), "idle");
    CModelActor* model = hero->GetModelActor();
    ASSERT_NE(model, nullptr);
    ASSERT_GE(hero->GetCurrentMotion(), 0);
    EXPECT_FLOAT_EQ(model->GetCurrentAnimDuration(), 2.0f) << "the hero's idle motion";

    // ATTACK starts the first blow; its action event (5 energy at 0.2) is paid once.
    hero->SetEnergy(hero->GetMaxEnergy() * 0.5f);
    const float regen = hero->GetMaxEnergy() / 60.0f;
    const float before = hero->GetEnergy();
    const float start = GameSeconds();
    PressAttack();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(NodeName(hero), "attack1");
    EXPECT_FLOAT_EQ(model->GetCurrentAnimDuration(), 1.0f) << "the first blow's motion";
    Wait(0.3f);
    const float afterAction = hero->GetEnergy();
    EXPECT_NEAR(afterAction, before - 5.0f + regen * (GameSeconds() - start), 0.6f);
    // Inside the chain window (0.4 .. 0.8 of the blow) ATTACK chains the second.
    Wait(0.2f);
    PressAttack();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(NodeName(hero), "attack2");
    // With no press the hero is back in idle once the blow has run.
    Wait(1.5f);
    EXPECT_EQ(NodeName(hero), "idle");
    // Idle, the energy comes back at max / 60 per second.
    hero->SetEnergy(hero->GetMaxEnergy() * 0.5f);
    const float idleStart = hero->GetEnergy();
    Wait(1.0f);
    EXPECT_NEAR(hero->GetEnergy() - idleStart, regen, regen * 0.2f + 0.2f);

    // A light push of the stick walks.
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.32f);
    Wait(0.2f);
    EXPECT_EQ(NodeName(hero), "walk");
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
}

TEST_F(ActorThinkGameTest, InTheColdZoneTheHerosBreathPlaysAtItsHead)
{
    CRecordingFx fx;
    SetFxManager(&fx);
    CActor* hero = StartHero("demo_cold");
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(GetMap().IsCold());
    ASSERT_EQ(GetMap().GetColdEffect(), int32_t(CRecordingFx::kBreath));
    Wait(1.5f);
    int32_t breaths = 0;
    for (const SFxPlayParams& played : fx.m_played)
        if (played.m_uTemplateId == CRecordingFx::kBreath && played.m_uFirstEntity == hero->GetHandle())
        {
            ++breaths;
            EXPECT_EQ(played.m_iSecondBone, 6);
            EXPECT_STREQ(played.m_secondNode.c_str(), "Bip01 Head");
        }
    EXPECT_GE(breaths, 1);
    SetFxManager(nullptr);
}

TEST_F(ActorThinkGameTest, UnderPitfallTheStickForwardDoesNotWalkTheHeroAndCombatIsLocked)
{
    CActor* hero = StartHero("demo_zone");
    ASSERT_NE(hero, nullptr);
    Wait(0.6f);
    ASSERT_EQ(NodeName(hero), "idle");
    auto push = [&](float seconds) {
        const SVec3 from = hero->GetOrigin();
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 1.0f);
        Wait(seconds);
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
        const SVec3& to = hero->GetOrigin();
        return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
    };
    // The stick pushed forward runs the hero.
    EXPECT_GT(push(0.5f), 100.0f);
    Wait(1.0f);
    // One handle for the mode: the map, the handlers and the pad reading all see it. The
    // same push now only presses GUARD.
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    EXPECT_TRUE(GetMap().IsCombatLocked());
    EXPECT_LT(push(0.5f), 25.0f) << NodeName(hero);
    EXPECT_NE(NodeName(hero), "walk");
    EXPECT_NE(NodeName(hero), "run");
    GetGameObject().SetSpecialMode(0);
}
