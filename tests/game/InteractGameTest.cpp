// Usable objects in the headless game on the demo zone: the lead hero uses the lever and
// stands at its interaction point in its interaction style, hangs from the vine and moves
// with its grab point, and takes the trial stone's challenge, which hides every other
// actor until it fails.
#include <cmath>
#include <vector>

#include "actors/Actor.h"
#include "characters/weapons/Weapons.h"
#include "entities/EntityDefinitions.h"
#include "collision/Query.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/InteractEnt.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "entities/kinds/RopeEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "render/Model.h"

namespace
{
template <class T> T* Find(const char* name)
{
    CEntity* entity = GetWorld()->FindEntityByName(name);
    EXPECT_NE(entity, nullptr) << name;
    return entity && IsEntityOfClass(entity, T::s_factory) ? static_cast<T*>(entity) : nullptr;
}

std::vector<CActor*> AllActors()
{
    std::vector<CActor*> actors;
    CStaticQuery* query = CreateQueryOfClassName("actor");
    while (query && !query->IsEmpty())
    {
        CEntity* e = query->GetFirst();
        if (CActor* actor = AsActor(e)) actors.push_back(actor);
        query->CombineEntity(kQueryRemove, e->GetHandle());
    }
    ReleaseQuery(query);
    return actors;
}
} // namespace

TEST_F(GameTest, TheLeadHeroUsesTheLeverHangsFromTheVineAndTakesTheTrial)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    CInteractEntity* lever = Find<CInteractEntity>("demo_lever");
    CRopeEntity* vine = Find<CRopeEntity>("swamp_vine");
    CChallengeEntity* stone = Find<CChallengeEntity>("trial_stone");
    ASSERT_TRUE(lever && vine && stone);
    // The vine's scene file carries its grab marker 60 units up.
    Gap::Math::igMatrix44f grab;
    ASSERT_TRUE(vine->FindModelMarker("grab1", grab, false));
    EXPECT_FLOAT_EQ(grab.getTranslation().z, 60.0f);
    EXPECT_NE(Find<CPickupWeaponEntity>("rusty_blade"), nullptr);
    EXPECT_TRUE(Find<CPickupWeaponEntity>("rusty_blade")->IsHeldByPuzzle());
    EXPECT_EQ(Find<CInteractEntity>("push_crate")->GetRecord()->m_iOffsetType, SInteractionRecord::kLengthAA);

    // The hero walks up to the lever and presses the use action. The use search is not
    // there yet, so the test uses the lever for the hero.
    hero->TeleportTo({-360, -556, 0}, {0, 0, 0});
    lever->OnUse(hero);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_EQ(hero->GetHeldEntity(), lever->GetHandle());
    EXPECT_EQ(lever->GetRecord()->m_uUser, hero->GetHandle());
    // It steps to the interaction point beside the lever within the interaction's 0.2 s.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_NEAR(hero->GetOrigin().x, -340.0f, 0.5f);
    EXPECT_NEAR(hero->GetOrigin().y, -560.0f, 0.5f);
    EXPECT_NEAR(hero->GetAngles().z, 0.0f, 1e-3f);
    ASSERT_NE(hero->GetCombatState(), nullptr);
    EXPECT_NE(hero->GetOverrideStyle(), nullptr);
    hero->SetHeldEntity(0);

    // Walked under the vine, the hero leaps up to it (off the ground: the jump is not there
    // yet, so the test lifts the hero), hangs from it and goes where its grab point goes.
    hero->TeleportTo({150, -840, 20}, {0, 0, 0});
    hero->SetSupport(0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_EQ(hero->GetHeldEntity(), vine->GetHandle());
    EXPECT_EQ(vine->GetOwner(), hero->GetHandle());
    // The vine swings east a little every frame, the hero with it. The carry also gives
    // the hero the grab point's velocity, which moves it on between passes until the
    // actor's rope node holds it there, hence the slack.
    for (int32_t i = 1; i <= 20; ++i)
    {
        vine->Teleport({150.0f + 2.0f * float(i), -840, 0}, {0, 0, 0});
        ASSERT_TRUE(Frame());
        EXPECT_NEAR(hero->GetOrigin().x, vine->GetOrigin().x, 16.0f) << i;
        EXPECT_NEAR(hero->GetOrigin().z, 60.0f, 3.0f) << i;
    }
    EXPECT_GT(hero->GetOrigin().x, 180.0f);
    EXPECT_EQ(hero->GetHeldEntity(), vine->GetHandle());
    // Letting go (and dropping away from it) frees the vine.
    hero->SetHeldEntity(0);
    hero->SetOwner(0);
    hero->TeleportTo({-150, -720, 0}, {0, 0, 0});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_EQ(vine->GetOwner(), 0u);

    // At the trial stone, used without any further presses: the challenge starts and hides
    // every other actor.
    const std::vector<CActor*> actors = AllActors();
    ASSERT_GT(actors.size(), 1u);
    stone->OnUse(hero);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    ASSERT_TRUE(stone->IsRunning());
    EXPECT_TRUE(game.IsChallengeMode());
    EXPECT_TRUE(game.IsChallengeInputLocked());
    for (CActor* actor : actors)
        EXPECT_EQ(actor->TestState(CActor::kSInvisible), actor != hero) << actor->GetName().c_str();
    EXPECT_TRUE(hero->IsInvulnerable());

    // No press comes: when the sequence's time is over the button-tap handler of the stone's
    // interaction node fails the challenge, once.
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.6f));
    EXPECT_FALSE(stone->IsRunning());
    EXPECT_FALSE(game.IsChallengeMode());
    EXPECT_FALSE(game.IsChallengeInputLocked());
    for (CActor* actor : actors)
        EXPECT_FALSE(actor->TestState(CActor::kSInvisible)) << actor->GetName().c_str();
    EXPECT_FALSE(hero->IsInvulnerable());
    EXPECT_EQ(Find<CActionEntity>("trial_gong")->GetActCount(), 1);
    EXPECT_EQ(Find<CActionEntity>("trial_reward")->GetActCount(), 0);
}

TEST_F(GameTest, AZoneChangeInTheMiddleOfTheTrialEndsIt)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    CChallengeEntity* stone = Find<CChallengeEntity>("trial_stone");
    ASSERT_NE(stone, nullptr);
    hero->TeleportTo({-150, -720, 0}, {0, 0, 0});
    stone->OnUse(hero);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    ASSERT_TRUE(stone->IsRunning());
    // The zone goes away with the trial still running: nothing of it stays in force.
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_FALSE(game.IsChallengeMode());
    EXPECT_FALSE(game.IsChallengeInputLocked());
    EXPECT_EQ(GetWorld()->FindEntityByName("trial_stone"), nullptr);
}

TEST_F(GameTest, TheHeroPushesTheCrateAndPicksUpTheSpareBlade)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    CInteractEntity* crate = Find<CInteractEntity>("push_crate");
    CPickupWeaponEntity* blade = Find<CPickupWeaponEntity>("spare_blade");
    ASSERT_TRUE(crate && blade);

    // The crate is pushed from the nearest of its four sides: east of it, 40 out.
    hero->TeleportTo({-350, -630, 0}, {0, 0, 0});
    crate->OnUse(hero);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_EQ(hero->GetHeldEntity(), crate->GetHandle());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_NEAR(hero->GetOrigin().x, -380.0f, 0.5f);
    EXPECT_NEAR(hero->GetOrigin().y, -640.0f, 0.5f);
    EXPECT_NEAR(std::fabs(hero->GetAngles().z), 3.14159265f, 1e-3f);
    hero->SetHeldEntity(0);

    // The blade: picked up, it belongs to the hero until the hero lets go of it.
    hero->TeleportTo({660, -600, 0}, {0, 0, 0});
    blade->OnUse(hero);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_EQ(hero->GetHeldEntity(), blade->GetHandle());
    EXPECT_EQ(blade->GetOwner(), hero->GetHandle());
    EXPECT_EQ(hero->GetOwner(), blade->GetHandle());
    hero->SetHeldEntity(0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_TRUE(blade->TestFlag(kFlagActOnUse));

    // Destroyed, it comes back at its rack.
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.hAttacker = hero->GetHandle();
    attack.fDamage = CPhysicalEntity::kLethalDamage;
    blade->ReceiveDamage(attack, false, false, false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    bool atRack = false;
    CStaticQuery* query = CreateQueryOfClassName("pickupweaponent");
    while (query && !query->IsEmpty())
    {
        CEntity* e = query->GetFirst();
        atRack = atRack || (std::fabs(e->GetOrigin().x - 700.0f) < 1.0f && std::fabs(e->GetOrigin().y + 650.0f) < 1.0f);
        query->CombineEntity(kQueryRemove, e->GetHandle());
    }
    ReleaseQuery(query);
    EXPECT_TRUE(atRack);
}

// The driftwood club of the landing names its weapon's style by a bare name: laid down
// beside the lead hero and used, it takes the hero into that style's pick-up node, which puts the club in
// the hero's hand and takes it off the ground.
TEST_F(GameTest, TheLeadHeroTakesUpTheDriftwoodClubInItsWeaponsStyle)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({-200, -240, 0}, {0, 0, 0});
    CPickupWeaponEntity* club =
        AsPickupWeapon(SpawnEntity("driftwood_club", "driftwood_club_1", {-160, -240, 0}, {0, 0, 0}, -1));
    ASSERT_NE(club, nullptr);
    const int32_t weapon = GetWeapons().FindWeapon("demo_club");
    ASSERT_NE(weapon, -1);
    EXPECT_STREQ(club->GetInteractionName().c_str(), "data/fightstyles/ashblade");
    const uint32_t handle = club->GetHandle();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    ASSERT_TRUE(club->IsAvailable());
    club->OnUse(hero);
    EXPECT_EQ(hero->GetHeldEntity(), handle);
    ASSERT_NE(hero->GetOverrideStyle(), nullptr);
    EXPECT_STREQ(hero->GetOverrideStyle()->GetPathName()->c_str(), "data/fightstyles/ashblade");
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_EQ(hero->GetCurrentWeapon(), weapon);
    EXPECT_NE(hero->GetBoltOnModel(CActor::kWeaponSlot), nullptr) << "the club is in the hand";
    EXPECT_FALSE(IsEntityHandleValid(handle)) << "taken off the ground";
}
