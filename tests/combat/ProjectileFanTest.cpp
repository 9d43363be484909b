// Projectile fans on a small world: the fan's yaw, side offsets and speeds, the attack id
// each projectile takes, lobbed shots, the wake fraction and the spawners that fire
// nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "CombatTestSupport.h"
#include "entities/World.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "entities/kinds/ProjectileEnt.h"

namespace
{
class ProjectileFan : public CombatFixture
{
  protected:
    void SetUp() override
    {
        CombatFixture::SetUp();
        LoadDefinitionsXml("<entity name=\"fan_shot\" classname=\"projectileent\" gravitymod=\"0\"/>"
                           "<entity name=\"fan_lob\" classname=\"projectileent\" lobbed=\"true\"/>");
        m_pShooter = Fighter("enemy", {0.0f, 0.0f, 0.0f});
        ASSERT_NE(m_pShooter, nullptr);
    }
    // The projectiles in the world, ordered by their y (left of the fan first).
    static std::vector<CProjectileEntity*> Shots()
    {
        std::vector<CProjectileEntity*> out;
        for (int32_t i = 0; i < SEntitySet::kBits; ++i)
            if (CProjectileEntity* p = AsProjectileEntity(GetWorld()->GetEntityByIndex(i))) out.push_back(p);
        std::sort(out.begin(), out.end(),
                  [](auto* a, auto* b) { return a->GetOrigin().y > b->GetOrigin().y; });
        return out;
    }
    uint32_t Fire(const char* entity, uint8_t count, int16_t spread, SAttackInfo* attack = nullptr,
                  float wake = 1.0f, SAttackInfo* second = nullptr)
    {
        SProjectileSpawnData spawn;
        spawn.entity = handle_str<3>(entity);
        spawn.uCount = count;
        spawn.spread = {spread, 0};
        spawn.sSpeed = 100;
        spawn.fWake = wake;
        uint32_t out = 99;
        m_combat.SpawnProjectiles(out, m_pShooter, spawn, attack, second, 0.0f, false);
        return out;
    }
    static float Yaw(const CProjectileEntity* p)
    {
        return std::atan2(p->GetVelocity().y, p->GetVelocity().x);
    }
    static float Speed(const CProjectileEntity* p) { return VecLength(p->GetVelocity()); }
    CPhysicalEntity* m_pShooter = nullptr;
};
} // namespace

TEST_F(ProjectileFan, TheFanSpreadsInYawSideAndSpeed)
{
    // No shots: nothing spawns and the none handle comes back.
    EXPECT_EQ(Fire("fan_shot", 0, 10), 0u);
    EXPECT_TRUE(Shots().empty());

    const uint32_t last = Fire("fan_shot", 2, 10);
    const std::vector<CProjectileEntity*> shots = Shots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(last, shots[1]->GetHandle());
    const float degree = kPi / 180.0f;
    // Fan steps -0.5 and +0.5: +5 and -5 degrees, half a unit to each side, 0.95 and 1.05
    // of the speed; the facing +x has its right side toward -y.
    EXPECT_NEAR(Yaw(shots[0]), 5.0f * degree, 1e-4f);
    EXPECT_NEAR(Yaw(shots[1]), -5.0f * degree, 1e-4f);
    // Side offsets along each shot's own right vector.
    for (CProjectileEntity* shot : shots)
        EXPECT_NEAR(VecLength(shot->GetOrigin()), 0.5f, 1e-4f);
    EXPECT_GT(shots[0]->GetOrigin().y, 0.0f);
    EXPECT_LT(shots[1]->GetOrigin().y, 0.0f);
    EXPECT_NEAR(Speed(shots[0]), 95.0f, 1e-3f);
    EXPECT_NEAR(Speed(shots[1]), 105.0f, 1e-3f);
    for (CProjectileEntity* shot : shots)
    {
        EXPECT_EQ(shot->GetOwner(), m_pShooter->GetHandle());
        EXPECT_EQ(shot->GetTeam(), kFlagTeamEnemy);
    }
}

TEST_F(ProjectileFan, EveryProjectileCarriesItsOwnAttackIds)
{
    SAttackInfo attack = Punch(m_pShooter, 10.0f, 60);
    SAttackInfo second = Punch(m_pShooter, 25.0f, 80);
    Fire("fan_shot", 3, 10, &attack, 1.0f, &second);
    std::vector<uint32_t> ids, secondIds;
    for (CProjectileEntity* shot : Shots())
    {
        ids.push_back(shot->GetData()->m_direct.iAttackId);
        secondIds.push_back(shot->GetData()->m_explosion.iAttackId);
        EXPECT_FLOAT_EQ(shot->GetData()->m_explosion.fDamage, 25.0f);
    }
    std::sort(ids.begin(), ids.end());
    std::sort(secondIds.begin(), secondIds.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{61, 62, 63}));
    EXPECT_EQ(secondIds, (std::vector<uint32_t>{81, 82, 83}));
    EXPECT_EQ(attack.iAttackId, 63u);
    EXPECT_EQ(second.iAttackId, 83u);
}

TEST_F(ProjectileFan, ALobbedFanIsFiveTimesAsWideAndSlower)
{
    Fire("fan_lob", 3, 10);
    const std::vector<CProjectileEntity*> shots = Shots();
    ASSERT_EQ(shots.size(), 3u);
    const float degree = kPi / 180.0f;
    // Step -1 of three: 50 degrees to the left at 0.5 of the speed; step 0 at 0.6.
    EXPECT_NEAR(Yaw(shots[0]), 50.0f * degree, 1e-4f);
    EXPECT_NEAR(Speed(shots[0]), 50.0f, 1e-3f);
    EXPECT_NEAR(Speed(shots[1]), 60.0f, 1e-3f);
    EXPECT_NEAR(Speed(shots[2]), 70.0f, 1e-3f);
}

TEST_F(ProjectileFan, TheWakeFactorIsAProjectilesStrengthCode)
{
    const struct
    {
        float m_fWake;
        uint16_t m_uCode;
    } cases[] = {{100.0f, 65533}, {0.0f, 0}, {1.5f, 983}, {50.0f, 32767}, {-3.0f, 0}, {250.0f, 65533}};
    for (const auto& c : cases)
    {
        const uint32_t shot = Fire("fan_shot", 1, 10, nullptr, c.m_fWake);
        CProjectileEntity* p = AsProjectileEntity(GetEntity(shot));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetData()->m_uStrength, c.m_uCode) << c.m_fWake;
        p->Remove(nullptr, 0.0f, false);
        Run(GetGameTime() + 0.1f);
    }
}

TEST_F(ProjectileFan, OnlyAnActorFiresAndAnUnknownEntityGivesNone)
{
    // A spawner that is not an actor fires nothing.
    CPhysicalEntity* crate = Prop({200.0f, 0.0f, 0.0f});
    SProjectileSpawnData spawn;
    spawn.entity = handle_str<3>("fan_shot");
    spawn.uCount = 3;
    uint32_t out = 99;
    m_combat.SpawnProjectiles(out, crate, spawn, nullptr, nullptr, 0.0f, false);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(Shots().empty());
    // Every spawn of an unknown definition fails and is skipped.
    EXPECT_EQ(Fire("no_such_shot", 3, 10), 0u);
}

TEST_F(ProjectileFan, AFailedSpawnIsSkippedAndTheFanGoesOn)
{
    // Fill the world, then free one slot: of a fan of three only one can be spawned.
    LoadDefinitionsXml("<entity name=\"fan_filler\" classname=\"actionent\"/>");
    std::vector<CEntity*> fillers;
    for (int32_t i = 0; i < 400; ++i)
    {
        CEntity* filler = SpawnEntity("fan_filler", "", {0.0f, 0.0f, -500.0f}, {0.0f, 0.0f, 0.0f}, 0);
        if (!filler) break;
        fillers.push_back(filler);
    }
    ASSERT_FALSE(fillers.empty());
    ASSERT_EQ(SpawnEntity("fan_filler", "", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0), nullptr);
    static_cast<CActionEntity*>(fillers.back())->Remove(nullptr, 0.0f, false);
    Run(GetGameTime() + 0.1f);
    SAttackInfo attack = Punch(m_pShooter, 10.0f, 60);
    const uint32_t last = Fire("fan_shot", 3, 10, &attack);
    const std::vector<CProjectileEntity*> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(last, shots[0]->GetHandle());
    EXPECT_EQ(attack.iAttackId, 61u);
}

TEST_F(ProjectileFan, AHarmAreaTakesTheAttackOrKeepsItsOwn)
{
    LoadDefinitionsXml("<entity name=\"fan_harm\" classname=\"affectableharment\" damage=\"7\"/>");
    SAttackInfo own;
    // Without an attack the area keeps its own record.
    CEntity* kept = GetEntity(Fire("fan_harm", 1, 10));
    ASSERT_TRUE(kept && IsEntityOfClass(kept, CAffectableHarmEntity::s_factory));
    static_cast<CAffectableHarmEntity*>(kept)->GetAttack(own);
    EXPECT_FLOAT_EQ(own.fDamage, 7.0f);
    // With one it takes the attack's base part.
    SAttackInfo attack = Punch(m_pShooter, 30.0f, 90);
    CEntity* taken = GetEntity(Fire("fan_harm", 1, 10, &attack));
    ASSERT_NE(taken, nullptr);
    static_cast<CAffectableHarmEntity*>(taken)->GetAttack(own);
    EXPECT_FLOAT_EQ(own.fDamage, 30.0f);
    EXPECT_EQ(own.hAttacker, m_pShooter->GetHandle());
}

TEST_F(ProjectileFan, ABodyInTheFanIsWokenAndMovesOff)
{
    LoadDefinitionsXml("<entity name=\"fan_body\" classname=\"gameent\"/>");
    CGameEntity* body = ToGameEntity(GetEntity(Fire("fan_body", 1, 0)));
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetVelocity().x, 100.0f, 1e-3f);
    // Its move step is due at once, so it sets off along the fan.
    EXPECT_TRUE(body->IsMoveScheduled());
}
