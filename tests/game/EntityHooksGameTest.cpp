// Entity hooks in a game started as a player starts one (the default team on the demo
// zone): the light crate trembles while telekinesis lifts it and stops when it is thrown,
// a summoned minion steps clear of its summoner and its act comes due, and a hero that leaps at the
// vine hangs at its grab marker.
#include <algorithm>
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "entities/EntityDefinitions.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/kinds/RopeEnt.h"
#include "game/session/GameObject.h"

namespace
{
constexpr int32_t kSignalSmash = 7, kSignalPower = 11;

class EntityHooksGame : public GameTest
{
  protected:
    // Player 0's hero of the default team, given a body (the headless game has no model
    // bounds), with the other heroes sent far away so that they keep out of the test.
    CActor* StartTeam()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("builddefaultteam"));
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.5f));
        CActor* hero = GetActor(GetPlayerActor(0));
        EXPECT_NE(hero, nullptr);
        if (!hero) return nullptr;
        uint32_t heroes[CGame::kPlayers];
        const int32_t count = GetGameObject().GetHeroes(heroes, -1);
        for (int32_t i = 0; i < count; ++i)
            if (CActor* other = GetActor(heroes[i]); other && other != hero)
            {
                other->SetAiControlled(false);
                other->TeleportTo({3000.0f + 100.0f * float(i), 3000.0f, 0.0f}, other->GetAngles());
            }
        hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        return hero;
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    static Gap::Display::igInputDevice* Pad() { return Gap::Display::igGetNullInputBackend().getPad(0); }
};

bool FlatOverlap(const SBox& a, const SBox& b)
{
    return a.m_vMin.x < b.m_vMax.x && b.m_vMin.x < a.m_vMax.x && a.m_vMin.y < b.m_vMax.y &&
           b.m_vMin.y < a.m_vMax.y;
}
} // namespace

TEST_F(EntityHooksGame, TheLiftedCrateTremblesUntilItIsThrown)
{
    CActor* hero = StartTeam();
    ASSERT_NE(hero, nullptr);
    CPhysicalEntity* crate = GetPhysicalEntity(GetWorld()->FindEntityByName("tk_crate")->GetHandle());
    ASSERT_NE(crate, nullptr);
    crate->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 32.0f});
    EXPECT_FALSE(crate->IsShaking());
    hero->TeleportTo({-180.0f, 650.0f, 0.0f}, {0.0f, 0.0f, 1.5707963f});
    Wait(0.1f);
    Pad()->setSignal(kSignalPower, 1.0f);
    Pad()->setSignal(kSignalSmash, 1.0f);
    hero->ChangeNode(hero->FindNode("power_smash_lift"), true, -1);
    Wait(0.5f);
    ASSERT_EQ(hero->GetVictim(), crate->GetHandle());
    EXPECT_TRUE(crate->IsShaking());
    // The model swings about the crate's place while the crate itself rises steadily.
    float widest = 0.0f;
    for (int32_t i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(Frame());
        const SVec3 offset = crate->GetShakeOffset();
        widest = std::max(widest, std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z));
    }
    EXPECT_GT(widest, 0.1f);
    EXPECT_LE(widest, 1.0f);

    // Releasing the power throws it: the trembling stops at once.
    Pad()->setSignal(kSignalPower, 0.0f);
    Pad()->setSignal(kSignalSmash, 0.0f);
    for (int32_t i = 0; i < 10 && hero->GetVictim() == crate->GetHandle(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_NE(hero->GetVictim(), crate->GetHandle());
    EXPECT_FALSE(crate->IsShaking());
    const SVec3 offset = crate->GetShakeOffset();
    EXPECT_EQ(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z, 0.0f);
}

TEST_F(EntityHooksGame, ASummonedMinionStepsClearOfItsSummonerAndItsActComesDue)
{
    CActor* hero = StartTeam();
    ASSERT_NE(hero, nullptr);
    // The hero definition the minion copies.
    const std::string definition = std::string("Hero_") + hero->GetName().c_str();
    GetEntityDefinitions()->AddCharacterDef(definition.c_str(), "actor", "sela", 12, "hero", true, nullptr);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Wait(0.2f);
    CFightStyle* powers = GetCombatStyles().FindStyle("data/powerstyles/ashblade_powers");
    ASSERT_NE(powers, nullptr);
    CCombatNode* summon = powers->FindNode(handle_str<3>("ember_minion"));
    ASSERT_NE(summon, nullptr);
    const std::string minionName = std::string(hero->GetName().c_str()) + "_minion";
    hero->ChangeNode(summon, true, -1);
    CActor* minion = nullptr;
    for (int32_t i = 0; i < 360 && !minion; ++i)
    {
        ASSERT_TRUE(Frame());
        minion = AsActor(GetWorld()->FindEntityByName(minionName.c_str()));
    }
    ASSERT_NE(minion, nullptr);
    EXPECT_EQ(minion->GetOwner(), hero->GetHandle());
    // Spawned where the hero stands, it stepped out of the hero's box.
    const SBox* mine = minion->GetBounds();
    const SBox* theirs = hero->GetBounds();
    ASSERT_TRUE(mine && theirs);
    EXPECT_GT(mine->m_vMax.x - mine->m_vMin.x, 1.0f) << "the minion has a body";
    EXPECT_FALSE(FlatOverlap(*mine, *theirs));
    // Its act is due at the scheduler pass after the spawn. A hero-side actor is never
    // enabled, so the act event runs and finds nothing to do: the pending mark goes, the
    // count stays.
    EXPECT_TRUE(minion->TestOption(CActionEntity::kOptActPending));
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(minion->TestOption(CActionEntity::kOptActPending));
    EXPECT_FALSE(minion->IsEnabled());
    EXPECT_EQ(minion->GetActCount(), 0);
}

TEST_F(EntityHooksGame, AHeroThatLeapsAtTheVineHangsAtItsGrabMarker)
{
    CActor* hero = StartTeam();
    ASSERT_NE(hero, nullptr);
    CRopeEntity* vine = static_cast<CRopeEntity*>(GetWorld()->FindEntityByName("swamp_vine"));
    ASSERT_NE(vine, nullptr);
    ASSERT_TRUE(IsEntityOfClass(vine, CRopeEntity::s_factory));
    Gap::Math::igMatrix44f grab;
    ASSERT_TRUE(vine->FindModelMarker("grab1", grab, true));
    // Off the ground under the vine, within reach of the marker 60 units up; the vine
    // stays still, so only the grab itself brings the hero to the marker.
    hero->TeleportTo({150, -840, 20}, {0, 0, 0});
    hero->SetSupport(0);
    for (int32_t i = 0; i < 6 && hero->GetHeldEntity() != vine->GetHandle(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(hero->GetHeldEntity(), vine->GetHandle());
    const Gap::Math::igVec3f at = grab.getTranslation();
    EXPECT_NEAR(hero->GetOrigin().x, at.x, 0.01f);
    EXPECT_NEAR(hero->GetOrigin().y, at.y, 0.01f);
    EXPECT_NEAR(hero->GetOrigin().z, at.z, 0.01f);
}

TEST_F(EntityHooksGame, AnEmberBoltThatBurstsOnAnEnemyLeavesBurningGroundThere)
{
    CActor* hero = StartTeam();
    ASSERT_NE(hero, nullptr);
    const auto count = [](const char* defName)
    {
        int32_t n = 0;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CEntity* e = GetWorld()->GetEntityByIndex(slot))
                n += std::string(e->GetDefName().c_str()) == defName;
        return n;
    };
    CActor* scout = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_NE(scout, nullptr);
    scout->SetAiControlled(false);
    scout->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 50.0f});
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    scout->TeleportTo({150.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    Wait(0.2f);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    scout->TeleportTo({150.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    CFightStyle* powers = GetCombatStyles().FindStyle("data/powerstyles/ashblade_powers");
    ASSERT_NE(powers, nullptr);
    CCombatNode* bolts = powers->FindNode(handle_str<3>("ember_bolts"));
    ASSERT_NE(bolts, nullptr);
    ASSERT_EQ(count("ember_scorch"), 0);
    hero->ChangeNode(bolts, true, -1);
    for (int32_t i = 0; i < 360 && count("ember_bolt") == 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(count("ember_bolt"), 1) << "the bolt flies";
    EXPECT_EQ(count("ember_scorch"), 0);
    const float health = scout->GetHealth();
    for (int32_t i = 0; i < 360 && count("ember_bolt") == 1; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(count("ember_bolt"), 0) << "the bolt bursts";
    EXPECT_LT(scout->GetHealth(), health);
    // The burst fired the power's event: a patch of burning ground where the bolt ended.
    ASSERT_EQ(count("ember_scorch"), 1);
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
    {
        CEntity* e = GetWorld()->GetEntityByIndex(slot);
        if (!e || std::string(e->GetDefName().c_str()) != "ember_scorch") continue;
        const float apart =
            std::hypot(e->GetOrigin().x - scout->GetOrigin().x, e->GetOrigin().y - scout->GetOrigin().y);
        EXPECT_LT(apart, 60.0f);
    }
}

TEST_F(EntityHooksGame, AShotMadeToSlideOnGroundRunsAlongTheGroundItMeets)
{
    CActor* hero = StartTeam();
    ASSERT_NE(hero, nullptr);
    // A skimming shot: fired down and ahead at open ground, it turns along the ground.
    for (const char* defName : {"skim_shot", "plain_shot"})
    {
        GetEntityDefinitions()->AddCharacterDef(defName, "projectileent", "", 12, "none", false, nullptr);
        ASSERT_TRUE(GetEntityDefinitions()->SetValue(defName, "radius", "3"));
        ASSERT_TRUE(GetEntityDefinitions()->SetValue(defName, "nogravity", "true"));
        ASSERT_TRUE(GetEntityDefinitions()->SetValue(defName, "dieoncontact", "false"));
    }
    ASSERT_TRUE(GetEntityDefinitions()->SetValue("skim_shot", "slideonground", "true"));
    const auto fire = [](const char* defName, float y)
    {
        CProjectileEntity* shot =
            AsProjectileEntity(SpawnEntity(defName, defName, {300.0f, y, 40.0f}, {0.0f, 0.0f, 0.0f}, 0));
        if (!shot) return shot;
        shot->SetLocalBox({-3.0f, -3.0f, -3.0f}, {3.0f, 3.0f, 3.0f});
        shot->UpdateBounds();
        shot->SetAngles(DirectionToEuler({0.7071068f, 0.0f, -0.7071068f}));
        shot->SetVelocity({300.0f, 0.0f, -300.0f});
        shot->TimedUpdate(-1.0f, false);
        return shot;
    };
    CProjectileEntity* skim = fire("skim_shot", 380.0f);
    CProjectileEntity* plain = fire("plain_shot", 350.0f);
    ASSERT_TRUE(skim && plain);
    for (int32_t i = 0; i < 60; ++i)
        ASSERT_TRUE(Frame());
    // The skimmer runs on along +x over the ground at its full speed; the plain shot met the
    // ground and lost its way down.
    EXPECT_GT(skim->GetOrigin().z, 0.0f);
    EXPECT_NEAR(skim->GetVelocity().z, 0.0f, 1.0f);
    EXPECT_NEAR(skim->GetVelocity().x, 424.26f, 5.0f);
    EXPECT_GT(skim->GetOrigin().x, 400.0f);
    EXPECT_LT(plain->GetVelocity().x, 300.0f);
}
