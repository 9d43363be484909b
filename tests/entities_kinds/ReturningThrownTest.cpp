// Returning projectiles and thrown weapons: the return speed from the definition, a stuck
// projectile coming back through walls as a new attack, a thrown weapon that lands as a
// pickup or is used up, and the pickup taking the weapon's model (falling when the weapon
// was stuck in a victim).
#include <cmath>
#include <string>

#include "KindsTestSupport.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "entities/kinds/ReturningProjectileEnt.h"
#include "entities/kinds/ThrownWeaponEnt.h"
#include "render/Model.h"

namespace
{
class ReturningThrown : public KindsFixture
{
  protected:
    CReturningProjectileEntity* Boomerang(const std::string& keys, SVec3 origin = {200, 0, 50})
    {
        return Spawn<CReturningProjectileEntity>("returningprojectileent", "nogravity=\"true\" lifetime=\"10\" " + keys,
                                                 origin, {0, 0, 0}, {-2, -2, -1}, {2, 2, 1});
    }
};
} // namespace

TEST_F(ReturningThrown, TheReturnSpeedComesFromTheDefinition)
{
    const struct
    {
        const char* m_keys;
        float m_speed;
    } cases[] = {{"speed=\"350\"", 350.0f}, {"speed=\"0\"", 500.0f}, {"speed=\"-40\"", 500.0f}, {"", 500.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(Boomerang(c.m_keys)->GetReturnSpeed(), c.m_speed) << c.m_keys;
}

TEST_F(ReturningThrown, AStuckProjectileComesBackThroughWallsAsANewAttack)
{
    CActor* thrower = SpawnActor({0, 0, 0});
    CReturningProjectileEntity* boomerang = Boomerang("speed=\"400\"");
    ASSERT_NE(boomerang->GetData(), nullptr);
    boomerang->SetOwner(thrower->GetHandle());
    const uint32_t firstAttack = boomerang->GetData()->m_direct.iAttackId;
    // Held up by a wall: it crawls, and its smoothed speed falls below 20.
    boomerang->SetVelocity({10, 0, 0});
    for (int32_t i = 0; i < 3 && !boomerang->IsReturning(); ++i)
        boomerang->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.1f);
    EXPECT_TRUE(boomerang->IsReturning());
    EXPECT_TRUE(boomerang->TestFlag(kFlagNoClip));
    EXPECT_LT(boomerang->GetSmoothedSpeed(), 20.0f);
    EXPECT_EQ(boomerang->GetData()->m_direct.iAttackId, firstAttack + 1);
    // On its way back it heads for the thrower.
    EXPECT_LT(boomerang->GetVelocity().x, 0.0f);
    // Within a step of the thrower it is caught.
    boomerang->SetOrigin({21, 0, 0});
    boomerang->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.1f);
    EXPECT_TRUE(boomerang->IsRemovePending());
}

// Thrown straight away from the thrower at its return speed, it turns for home at that
// speed when it starts back, rather than stopping dead where the two halves cancel.
TEST_F(ReturningThrown, OneFlyingStraightAwayTurnsForHomeAtItsReturnSpeed)
{
    CActor* thrower = SpawnActor({0, 0, 0});
    CReturningProjectileEntity* boomerang = Boomerang("speed=\"400\"");
    ASSERT_NE(boomerang->GetData(), nullptr);
    boomerang->SetOwner(thrower->GetHandle());
    SVec3 centre;
    thrower->GetCenter(centre);
    const SVec3 at = boomerang->GetOrigin();
    SVec3 away = {at.x - centre.x, at.y - centre.y, at.z - centre.z};
    const float length = std::sqrt(VecOps::Dot(away, away));
    away = {400.0f * away.x / length, 400.0f * away.y / length, 400.0f * away.z / length};
    boomerang->SetVelocity(away);
    boomerang->StartReturn(thrower);
    ASSERT_TRUE(boomerang->IsReturning());
    const SVec3 v = boomerang->GetVelocity();
    EXPECT_NEAR(std::sqrt(VecOps::Dot(v, v)), 400.0f, 1.0f) << "not at rest";
    EXPECT_LT(VecOps::Dot(v, away), 0.0f) << "toward the thrower";
}

TEST_F(ReturningThrown, AThrownWeaponLandsAsAPickupOrIsUsedUp)
{
    LoadDefinitionsXml("<entity name=\"blade_pickup\" classname=\"pickupweaponent\"/>");
    const struct
    {
        float m_first, m_second;
        bool m_critical;
        bool m_comesBack;
        float m_wear;
    } cases[] = {{1.0f, 10.0f, false, false, 0.0f},
                 {1.0f, 10.0f, true, true, 1.0f},
                 {1.0f, 2.0f, false, true, 0.8f}};
    for (const auto& c : cases)
    {
        auto* thrown = Spawn<CProjectileThrownWeaponEntity>("projectilethrownweaponent", "nogravity=\"true\"",
                                                            {300, 0, 0});
        thrown->SetThrownWeapon("blade_pickup", handle_str<3>("fs_blade"), 4, c.m_first, c.m_second, c.m_critical);
        thrown->Remove(nullptr, 0.0f, false);
        CPickupWeaponEntity* pickup = AsPickupWeapon(GetEntity(thrown->GetSpawnedPickup()));
        ASSERT_EQ(pickup != nullptr, c.m_comesBack) << c.m_first << " " << c.m_second;
        if (!pickup) continue;
        EXPECT_NEAR(pickup->GetWear(0), c.m_wear, 1e-5f);
        EXPECT_EQ(pickup->GetWear(1), c.m_second);
        EXPECT_EQ(pickup->IsHeldByPuzzle(), c.m_critical);
        EXPECT_EQ(pickup->GetWeapon(), 4);
        EXPECT_STREQ(pickup->GetInteractionName().c_str(), "fs_blade");
        EXPECT_EQ(pickup->GetOrigin().x, 300.0f);
        RunFor(0.02f);
    }
}

TEST_F(ReturningThrown, TheLandedWeaponKeepsItsModelAndFallsOutOfAVictim)
{
    // A pickup that would hang in the air where it spawns.
    LoadDefinitionsXml("<entity name=\"blade_pickup\" classname=\"pickupweaponent\" nogravity=\"true\"/>");
    CActor* victim = SpawnActor({300, 0, 0});
    for (const bool stuck : {false, true})
    {
        auto* thrown = Spawn<CProjectileThrownWeaponEntity>("projectilethrownweaponent", "nogravity=\"true\"",
                                                            {300, 0, 40});
        ASSERT_NE(thrown->GetData(), nullptr);
        CSafePtr<IModel> model;
        thrown->SetModelInstance(CreateModel(model, GetRigidModelPolicy()));
        ASSERT_NE(thrown->GetModel(), nullptr);
        if (stuck) thrown->GetData()->m_uStuckVictim = victim->GetHandle();
        thrown->SetThrownWeapon("blade_pickup", handle_str<3>(), 4, 1.0f, 0.0f, false);
        thrown->Remove(nullptr, 0.0f, false);
        auto* pickup = AsPickupWeapon(GetEntity(thrown->GetSpawnedPickup()));
        ASSERT_NE(pickup, nullptr) << stuck;
        EXPECT_EQ(pickup->GetModel(), model.Get()) << stuck;
        EXPECT_EQ(thrown->GetModel(), nullptr) << stuck;
        EXPECT_EQ(pickup->TestFlag(kFlagNoGravity), !stuck) << "only a weapon out of a victim falls";
        RunFor(0.02f);
    }
}

// A thrown weapon with a life timer running: landing before its time turns it back at once,
// and a removal set ahead turns it back only when it comes, where the weapon then lies.
TEST_F(ReturningThrown, AThrownWeaponTurnsBackWhenItsRemovalComesThoughALifeTimerRuns)
{
    LoadDefinitionsXml("<entity name=\"blade_pickup\" classname=\"pickupweaponent\" nogravity=\"true\"/>");
    for (const bool landsFirst : {true, false})
    {
        auto* thrown = Spawn<CProjectileThrownWeaponEntity>(
            "projectilethrownweaponent", "nogravity=\"true\" lifetime=\"5\"", {300, 0, 40});
        ASSERT_TRUE(thrown->IsRemovePending());
        thrown->SetThrownWeapon("blade_pickup", handle_str<3>(), 4, 1.0f, 0.0f, false);
        const uint32_t handle = thrown->GetHandle();
        if (landsFirst)
            thrown->Remove(nullptr, 0.0f, false);
        else
        {
            thrown->Remove(nullptr, 0.5f, false);
            EXPECT_EQ(thrown->GetSpawnedPickup(), 0u) << "turned back before its removal came";
            thrown->SetOrigin({340, 0, 40});
            RunFor(0.6f);
            EXPECT_FALSE(IsEntityHandleValid(handle));
        }
        if (landsFirst)
        {
            auto* pickup = AsPickupWeapon(GetEntity(thrown->GetSpawnedPickup()));
            ASSERT_NE(pickup, nullptr);
            EXPECT_EQ(pickup->GetOrigin().x, 300.0f);
            RunFor(0.02f);
            EXPECT_FALSE(IsEntityHandleValid(handle));
        }
        // Exactly one pickup came back, where the weapon lay when it went.
        int32_t pickups = 0;
        float x = 0.0f;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
            if (CPickupWeaponEntity* p = AsPickupWeapon(GetWorld()->GetEntityByIndex(i)))
            {
                ++pickups;
                x = p->GetOrigin().x;
                p->Remove(nullptr, 0.0f, false);
            }
        EXPECT_EQ(pickups, 1) << landsFirst;
        EXPECT_EQ(x, landsFirst ? 300.0f : 340.0f);
        RunFor(0.02f);
    }
}

// A shot without a lifetime whose step is already due when it is asked for another (as the
// spawn event asks right after its keys gave it its speed and scheduled its first step) is
// on its way, not at rest: it keeps its speed.
TEST_F(ReturningThrown, AShotWithAStepDueIsNotTakenAsComingToRest)
{
    const SVec3 lo = {-2, -2, -1}, hi = {2, 2, 1}, at = {200, 0, 50}, angles = {0, 0, 0};
    CProjectileEntity* shot =
        Spawn<CProjectileEntity>("projectileent", "nogravity=\"true\" speed=\"300\"", at, angles, lo, hi);
    CProjectileEntity* boomerang = Spawn<CReturningProjectileEntity>(
        "returningprojectileent", "nogravity=\"true\" speed=\"400\" steerable=\"true\"", at, angles, lo, hi);
    const struct
    {
        CProjectileEntity* m_shot;
        float m_speed;
    } cases[] = {{shot, 300.0f}, {boomerang, 400.0f}};
    for (const auto& c : cases)
    {
        ASSERT_FALSE(c.m_shot->IsRemovePending()) << c.m_speed;
        const SVec3 before = c.m_shot->GetVelocity();
        ASSERT_NEAR(std::sqrt(VecOps::Dot(before, before)), c.m_speed, 1.0f);
        c.m_shot->TimedUpdate(-1.0f, false);
        const SVec3 v = c.m_shot->GetVelocity();
        EXPECT_NEAR(v.x, before.x, 1e-3f) << c.m_speed;
        EXPECT_NEAR(v.y, before.y, 1e-3f) << c.m_speed;
    }
    // At rest it is still taken as at rest: a plain shot stops where it lies.
    shot->SetVelocity({0.0f, 0.0f, 0.0f});
    shot->TimedUpdate(-1.0f, false);
    EXPECT_EQ(VecOps::Dot(shot->GetVelocity(), shot->GetVelocity()), 0.0f);
}
