// The attack queries on a small world: the sweep's one victim and the attack id, the
// area's team filters, friendly fire and tiles, the delayed area damage; attack ids and
// the record tests of special attacks.
#include "CombatTestSupport.h"
#include "collision/SortedResults.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "game/session/GameObject.h"

namespace
{
class CombatSystem : public CombatFixture
{
  protected:
    // An attacker hero at the origin facing +x, enemies at 100 and 300 on its line, an
    // ally behind it and a tile beside it.
    void Lineup()
    {
        m_attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
        m_near = Fighter("enemy", {100.0f, 0.0f, 0.0f});
        m_far = Fighter("enemy", {300.0f, 0.0f, 0.0f});
        m_ally = Fighter("hero", {-60.0f, 0.0f, 0.0f});
        // A tile takes its bounds and hull from the model its name selects.
        SNullSceneDesc tileScene = {};
        tileScene.m_vMin = tileScene.m_vHullMin = {-20.0f, -20.0f, 0.0f};
        tileScene.m_vMax = tileScene.m_vHullMax = {20.0f, 20.0f, 60.0f};
        tileScene.m_bHull = true;
        tileScene.m_uHullFlags = 1; // a hull that stops something
        ASSERT_TRUE(DescribeNullScene("stone_AAB_W_A0", tileScene));
        LoadDefinitionsXml("<entity name=\"combat_tile\" classname=\"tileent\" health=\"100\" nostep=\"true\"/>");
        m_tile = AsPhysicalEntity(SpawnEntity("combat_tile", "tile_stone_AAB_W_A0", {0.0f, 70.0f, 0.0f},
                                              {0.0f, 0.0f, 0.0f}, 0));
        ASSERT_TRUE(m_attacker && m_near && m_far && m_ally && m_tile);
    }
    void Sweep(uint32_t id)
    {
        SAttackInfo punch = Punch(m_attacker, 10.0f, id);
        m_combat.AttackSweep(m_attacker, punch, 1.0f, 400.0f, 0.0f, 30.0f, 0.0f, false, 0.0f);
    }
    void Area(bool tiles)
    {
        SAttackInfo punch = Punch(m_attacker, 10.0f, m_combat.NextAttackId());
        m_combat.AttackArea(m_attacker, punch, -1.0f, 150.0f, false, tiles, 0.0f, 0, 0.0f, 30.0f, 0.0f);
    }
    CPhysicalEntity* m_attacker = nullptr;
    CPhysicalEntity* m_near = nullptr;
    CPhysicalEntity* m_far = nullptr;
    CPhysicalEntity* m_ally = nullptr;
    CPhysicalEntity* m_tile = nullptr;
};
} // namespace

TEST_F(CombatSystem, ASweepHitsTheNearestEnemyThisAttackHasNotHit)
{
    Lineup();
    Sweep(30);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(m_far->GetHealth(), 100.0f);
    EXPECT_EQ(m_combatPowerups.Raised(m_attacker, 3), std::vector<uint32_t>{m_near->GetHandle()});

    // The nearer one already took attack 30: the sweep goes on to the farther one.
    Sweep(30);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(m_far->GetHealth(), 90.0f);

    // Both took it: nobody is hit, and the attacker's hit trigger still fires, with none.
    m_combatPowerups.m_triggers.clear();
    Sweep(30);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(m_far->GetHealth(), 90.0f);
    EXPECT_EQ(m_combatPowerups.Raised(m_attacker, 3), std::vector<uint32_t>{0u});

    // A new attack hits the nearer one again; the arc argument is not looked at (no entity
    // lies within a cosine limit above 1).
    SAttackInfo punch = Punch(m_attacker, 10.0f, 60);
    m_combat.AttackSweep(m_attacker, punch, 2.0f, 400.0f, 0.0f, 30.0f, 0.0f, false, 0.0f);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 80.0f);
    EXPECT_FLOAT_EQ(m_far->GetHealth(), 90.0f);
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries);
}

TEST_F(CombatSystem, AreaAttacksKeepTheirTeamUnlessFriendlyFireAndTilesOnlyWithTheSwitch)
{
    Lineup();
    Area(false);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(m_ally->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(m_tile->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(m_far->GetHealth(), 100.0f) << "out of range";

    Area(true);
    EXPECT_FLOAT_EQ(m_tile->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 80.0f);

    GetGameSwitches().bFriendlyFire = true;
    Area(false);
    EXPECT_FLOAT_EQ(m_ally->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(m_near->GetHealth(), 70.0f);
    EXPECT_FLOAT_EQ(m_attacker->GetHealth(), 100.0f);
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries);
}

TEST_F(CombatSystem, AreaDamageIsDelayedByDistanceFromItsOrigin)
{
    struct SCase
    {
        const char* m_label;
        float m_fDistance;
        bool m_bLarge;
        float m_fDelay;
    };
    const SCase cases[] = {
        {"1200 units", 1200.0f, false, 1.0f},
        {"100 units", 100.0f, false, 0.01f},
        {"a large radius", 1200.0f, true, 0.01f},
    };
    float now = 1.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        CPhysicalEntity* target = Prop({600.0f, 0.0f, 0.0f});
        ASSERT_NE(target, nullptr);
        Run(now);
        CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, 0);
        ASSERT_NE(query, nullptr);
        query->CombineEntity(kQueryKeep, target->GetHandle());
        SAttackInfo blast = Punch(nullptr, 25.0f, 0);
        EXPECT_EQ(m_combat.DamageEntitiesInQuery(*query, blast, nullptr,
                                                 {600.0f - c.m_fDistance, 0.0f, 30.0f}, c.m_bLarge),
                  1);
        ReleaseQuery(query);
        Run(now + c.m_fDelay - 0.005f);
        EXPECT_FLOAT_EQ(target->GetHealth(), 100.0f);
        Run(now + c.m_fDelay + 0.005f);
        EXPECT_FLOAT_EQ(target->GetHealth(), 75.0f);
        now += 2.0f;
        target->Remove(nullptr, 0.0f, false);
        Run(now);
    }
}

TEST_F(CombatSystem, AreaAtAPointSparesTheExcludedEntityAndCountsTheRest)
{
    CPhysicalEntity* source = Prop({0.0f, 0.0f, 0.0f});
    CPhysicalEntity* a = Prop({50.0f, 0.0f, 0.0f});
    CPhysicalEntity* b = Prop({0.0f, 50.0f, 0.0f});
    Prop({400.0f, 0.0f, 0.0f});
    SAttackInfo blast = Punch(nullptr, 5.0f, 0);
    EXPECT_EQ(m_combat.AttackAreaAt({0.0f, 0.0f, 30.0f}, 100.0f, blast, source), 2);
    EXPECT_TRUE(a->HasDelayedDamage());
    EXPECT_TRUE(b->HasDelayedDamage());
    EXPECT_FALSE(source->HasDelayedDamage());
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries);

    // A box reaches what touches it; an entity with a pending hit takes no second one.
    CPhysicalEntity* c = Prop({0.0f, -200.0f, 0.0f});
    EXPECT_EQ(m_combat.AttackBox({0.0f, -150.0f, 30.0f}, {40.0f, 40.0f, 40.0f}, blast, nullptr), 1);
    EXPECT_TRUE(c->HasDelayedDamage());
    EXPECT_EQ(m_combat.AttackBox({0.0f, 0.0f, 30.0f}, {60.0f, 60.0f, 60.0f}, blast, source), 2);
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries);
}

TEST_F(CombatSystem, AttackIdsStepByThirty)
{
    CCombatSystem fresh;
    EXPECT_EQ(fresh.NextAttackId(), 30u);
    EXPECT_EQ(fresh.NextAttackId(), 60u);
    EXPECT_EQ(fresh.NextAttackId(), 90u);
}

TEST_F(CombatSystem, LevelTestsOfSpecialAttacks)
{
    struct SCase
    {
        const char* m_label;
        uint32_t m_uType;
        uint32_t m_uMods;
        uint8_t m_auLevels[5]; // extinguish, weld, shock, energize, environment
        bool m_bForce;
    };
    const SCase cases[] = {
        {"plain", kDmgPhysical, 0, {0, 0, 0, 0, 0}, false},
        {"extinguish", kDmgPhysical, kModExtinguish, {3, 0, 0, 0, 0}, false},
        {"weld", kDmgPhysical, 0x4000u, {0, 3, 0, 0, 0}, false},
        {"electricity shocks and energizes", 0x20000u, 0, {0, 0, 3, 3, 0}, false},
        {"drain shocks", kDmgPhysical, kModDrain, {0, 0, 3, 0, 0}, false},
        {"energize", kDmgPhysical, 0x2000u, {0, 0, 0, 3, 0}, false},
        {"fire energizes", 0x10000u, 0, {0, 0, 0, 3, 0}, false},
        {"telekinetic environment", kDmgTelekinesis, kModEnvironment, {0, 0, 0, 0, 3}, true},
        {"cold environment", 0x40000u, kModEnvironment, {0, 0, 0, 0, 3}, false},
        {"two types are no environment", kDmgTelekinesis | 0x1000u, kModEnvironment, {0, 0, 0, 3, 0}, true},
        {"wind", 0x80000u, 0, {0, 0, 0, 0, 0}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        SAttackInfo attack;
        attack.uDamageType = c.m_uType;
        attack.uDamageMods = c.m_uMods;
        attack.uDamageLevel = 3;
        EXPECT_EQ(m_combat.GetExtinguishLevel(attack), c.m_auLevels[0]);
        EXPECT_EQ(m_combat.GetWeldLevel(attack), c.m_auLevels[1]);
        EXPECT_EQ(m_combat.GetShockLevel(attack), c.m_auLevels[2]);
        EXPECT_EQ(m_combat.GetEnergizeLevel(attack), c.m_auLevels[3]);
        EXPECT_EQ(m_combat.GetEnvironmentLevel(attack), c.m_auLevels[4]);
        EXPECT_EQ(m_combat.IsForceAttack(attack), c.m_bForce);
    }
}

TEST_F(CombatSystem, TheAttackersLevelOfTwoOrMoreBecomesOne)
{
    CPhysicalEntity* attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
    SAttackInfo attack;
    const uint8_t expected[] = {0, 1, 1, 1};
    for (uint8_t level = 0; level < 4; ++level)
    {
        attack.uDamageLevel = level;
        EXPECT_EQ(m_combat.ApplyAttackerStats(attacker, attack), expected[level]) << int(level);
    }
    m_actors.Of(attacker).m_stats.damageLevel = 1.7f;
    attack.uDamageLevel = 0;
    EXPECT_EQ(m_combat.ApplyAttackerStats(attacker, attack), 1);
}

TEST_F(CombatSystem, TheAttackOriginComesFromTheActorsModel)
{
    CPhysicalEntity* actor = Fighter("hero", {10.0f, 0.0f, 0.0f});
    SAttackOrigin origin;
    ASSERT_TRUE(ParseAttackBoneKey(origin, "attack_bone_pos", "1 2 3"));
    Gap::Math::igMatrix44f out;
    out.makeTranslation({-5.0f, -5.0f, -5.0f});

    // Without a model, or with a model that has no skeleton, nothing is written.
    GetAttackOrigin(origin, actor, out);
    EXPECT_FLOAT_EQ(out.getTranslation().x, -5.0f);
    CSafePtr<IModel> model;
    actor->SetModelInstance(CreateModel(model, GetRigidModelPolicy()));
    GetAttackOrigin(origin, actor, out);
    EXPECT_FLOAT_EQ(out.getTranslation().x, -5.0f);

    // The explicit offset in model space, carried by the model's transform.
    actor->ReleaseModelInstance();
    actor->SetModelInstance(CreateModel(model, GetActorModelPolicy()));
    ASSERT_NE(actor->GetModel(), nullptr);
    Gap::Math::igMatrix44f place;
    place.makeTranslation({100.0f, 0.0f, 0.0f});
    actor->GetModel()->GetTransform()->SetMatrix(place);
    GetAttackOrigin(origin, actor, out);
    EXPECT_FLOAT_EQ(out.getTranslation().x, 101.0f);
    EXPECT_FLOAT_EQ(out.getTranslation().y, 2.0f);
    EXPECT_FLOAT_EQ(out.getTranslation().z, 3.0f);

    // A bone the model cannot give leaves the actor's centre in model space.
    SAttackOrigin bone;
    bone.iBone = 4;
    GetAttackOrigin(bone, actor, out);
    SVec3 centre;
    actor->GetCenter(centre);
    EXPECT_FLOAT_EQ(out.getTranslation().x, centre.x + 100.0f);
    EXPECT_FLOAT_EQ(out.getTranslation().z, centre.z);
    actor->ReleaseModelInstance();
}
