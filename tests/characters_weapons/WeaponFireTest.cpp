// Firing weapon modes on the headless demo zone: the trace gate, the AI aim, the attack
// record a mode fills, melee cones and areas, the "Gun%d" nodes and a gun whose aim
// point sits at its muzzle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ActorTestSupport.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/TestTransform.h"

namespace
{
// Notes the records of the attacks asked for; hits go on to the game's own system.
class CAttackLog final : public CCombatSystem
{
  public:
    // The record is copied before the base class gets it by reference, so the log holds what the
    // weapon filled in, whatever the hit then changes. The base call is what takes the health off
    // the victim.
    bool HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool react) override
    {
        m_hits.push_back(attack);
        return CCombatSystem::HitVictim(attacker, victim, attack, react);
    }
    // Cones and areas are only noted and reach no victim. Both write m_fRange, so it holds the
    // range of the later of the two.
    void AttackSweep(CEntity*, SAttackInfo& attack, float, float range, float, float, float, bool,
                     float) override
    {
        m_cones.push_back(attack);
        m_fRange = range;
    }
    void AttackArea(CEntity*, SAttackInfo& attack, float, float range, bool, bool, float, int32_t, float,
                    float, float) override
    {
        m_areas.push_back(attack);
        m_fRange = range;
    }
    void SpawnProjectiles(uint32_t& out, CEntity*, const SProjectileSpawnData&, SAttackInfo* attack,
                          SAttackInfo*, float, bool) override
    {
        if (attack) m_projectiles.push_back(*attack);
        out = 0;
    }
    std::vector<SAttackInfo> m_hits, m_cones, m_areas, m_projectiles;
    float m_fRange = 0.0f;
};

class CEffectLog final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request.m_uTemplateId);
    }
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    // The three names this test knows get fixed ids, so a played effect or a record's iHitEffect
    // can be compared with a number; other names give 0.
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        const std::string n = name;
        return n == "weapons/demo_gun_muzzle"    ? 11
               : n == "weapons/demo_gun_impact"  ? 12
               : n == "weapons/demo_torch_flare" ? 14
                                                 : 0;
    }
    int Count(uint32_t id) const
    {
        int n = 0;
        for (uint32_t played : m_played)
            n += played == id;
        return n;
    }
    std::vector<uint32_t> m_played;
};

// A model that knows one named node.
class CNodeModel final : public IModel
{
  public:
    bool IsPlaced() const override { return false; }
    const SModelPolicyBase& GetPolicy() const override { return GetRigidModelPolicy(); }
    // The transform is a member, so a test can read back from its m_asked which node names were
    // looked up.
    IModelTransform* GetTransform() override { return &m_transform; }
    bool HasSceneComponent() const override { return false; }
    void SetBounds(const SVec3&, const SVec3&) override {}
    void GetHullBounds(SVec3& lo, SVec3& hi) const override { lo = hi = {0.0f, 0.0f, 0.0f}; }
    void GetBounds(SVec3& lo, SVec3& hi) const override { lo = hi = {0.0f, 0.0f, 0.0f}; }
    bool AttachToBone(int32_t, IModel*, const char*) override { return false; }
    uint8_t IsOnBone() const override { return 0; }
    bool Detach() override { return false; }
    void SetShaderFx(int32_t) override {}
    void ClearShaderFx(int32_t) override {}
    void ClearAllShaderFx() override {}
    bool HasShaderFx(int32_t) const override { return false; }
    void SetColor(float, float, float) override {}
    void SetAlpha(float) override {}

    CNodeModel() { m_transform.m_node = "Gun2"; }
    // Knows the node "Gun2" at (0, 0, 50).
    CTestTransform m_transform;
};

float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class WeaponFireTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        SetCombatSystem(&m_attacks);
        // The effect log has to be in place before the Precache call below, which asks it for the
        // ids.
        SetFxManager(&m_effects);
        m_iGun = GetWeapons().LoadWeapon(handle_str<3>("demo_gun"), handle_str<3>());
        m_iClub = GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>());
        ASSERT_NE(m_iGun, -1);
        ASSERT_NE(m_iClub, -1);
        // Precached again with the effect names this test knows.
        GetWeapons().ReleaseAllPrecache();
        // A weapon already precached keeps its ids and asks for none, so this call has an effect
        // only after the release.
        Gun()->Precache(12);
    }
    void TearDown() override
    {
        // Both pointers lead into this fixture, so they are taken back before it goes away.
        SetCombatSystem(nullptr);
        SetFxManager(nullptr);
        ActorTest::TearDown();
    }
    CWeaponInfo* Gun() { return GetWeapons().GetWeapon(m_iGun); }
    CWeaponInfo* Club() { return GetWeapons().GetWeapon(m_iClub); }
    // An actor of the character at a free spot of the zone, facing along x.
    CActor* Shooter(const char* character, const SVec3& at)
    {
        CActor* actor = Spawn({{"character", character}});
        // Null when the actor does not spawn; callers assert on the result before they use it.
        if (!actor) return nullptr;
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        // The muzzle follows the model, placed where the actor now stands.
        actor->PushModelTransform();
        return actor;
    }

    CAttackLog m_attacks;
    CEffectLog m_effects;
    int32_t m_iGun = -1;
    int32_t m_iClub = -1;
};
} // namespace

TEST_F(WeaponFireTest, ATraceTimeLetsAnActorTraceOncePerPeriod)
{
    // The shooter stands 100 units short of the gunner's crate, facing it.
    CPhysicalEntity* barrel = AsPhysicalEntity(GetWorld()->FindEntityByName("gun_crate"));
    ASSERT_NE(barrel, nullptr);
    const SVec3 at = barrel->GetOrigin();
    CActor* shooter = Shooter("ash_grunt", {at.x - 100.0f, at.y, 0.0f});
    ASSERT_NE(shooter, nullptr);
    const float health = barrel->GetHealth();
    // The muzzle count before the first shot is the base for the later check, which expects two
    // more after the second shot.
    const int muzzles = m_effects.Count(11);

    Gun()->Fire(shooter, 0, 1, nullptr, nullptr, false);
    ASSERT_EQ(m_attacks.m_hits.size(), 1u) << "the first shot traces";
    EXPECT_LT(barrel->GetHealth(), health);
    // The impact plays at the hit point (the hit feedback plays the record's effect too).
    const int impacts = m_effects.Count(12);
    EXPECT_GE(impacts, 1);
    EXPECT_TRUE(m_attacks.m_hits[0].uDamageMods & 0x40000u);
    EXPECT_TRUE(m_attacks.m_hits[0].uDamageMods & 0x8000u) << "the mode's modifiers";
    EXPECT_EQ(m_attacks.m_hits[0].uDamageType, 0x10u);
    EXPECT_EQ(m_attacks.m_hits[0].iAttackType, 5u);
    EXPECT_EQ(m_attacks.m_hits[0].iHitEffect, 12u);

    // The first trace was at 0 s: the shot at 0.1 s falls within the 0.2 s period, the one at 0.1
    // + 0.15 = 0.25 s past it.
    ASSERT_TRUE(RunFor(0.1f));
    Gun()->Fire(shooter, 0, 1, nullptr, nullptr, false);
    EXPECT_EQ(m_attacks.m_hits.size(), 1u) << "0.1 s later the shot only plays its effects";
    EXPECT_EQ(m_effects.Count(11), muzzles + 2);
    EXPECT_EQ(m_effects.Count(12), impacts);
    ASSERT_TRUE(RunFor(0.15f));
    Gun()->Fire(shooter, 0, 1, nullptr, nullptr, false);
    EXPECT_EQ(m_attacks.m_hits.size(), 2u) << "past 0.2 s it traces again";
}

TEST_F(WeaponFireTest, FlamesAndBeamsKeepTheTraceGateToo)
{
    const int32_t torch = GetWeapons().LoadWeapon(handle_str<3>("demo_torch"), handle_str<3>());
    ASSERT_NE(torch, -1);
    // The fixture precaches the gun alone, so the torch needs its own call before it fires.
    GetWeapons().GetWeapon(torch)->Precache(12);
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("gun_crate"));
    ASSERT_NE(crate, nullptr);
    const SVec3 at = crate->GetOrigin();
    for (int32_t mode = 0; mode < 2; ++mode)
    {
        // A new actor for each mode starts without an earlier shot. Mode 1's first shot follows
        // mode 0's last trace with no RunFor between them, yet it has to trace.
        CActor* shooter = Shooter("ash_grunt", {at.x - 60.0f, at.y, 0.0f});
        ASSERT_NE(shooter, nullptr);
        // The log is not emptied between modes, so the counts are relative: mode 0 goes from 0 to
        // 2 hits, mode 1 from 2 to 4.
        const size_t before = m_attacks.m_hits.size();
        GetWeapons().GetWeapon(torch)->Fire(shooter, mode, 1, nullptr, nullptr, false);
        EXPECT_EQ(m_attacks.m_hits.size(), before + 1) << "mode " << mode;
        // The beam ends on the crate, short of the mode's range of 150.
        if (mode == 1)
        {
            // The two origins are 60 apart, and the beam starts at the muzzle and stops at the
            // crate's near side, so it must stay under 60.
            EXPECT_GT(shooter->GetBeamLength(), 20.0f);
            EXPECT_LT(shooter->GetBeamLength(), 60.0f);
        }
        ASSERT_TRUE(RunFor(0.1f));
        GetWeapons().GetWeapon(torch)->Fire(shooter, mode, 1, nullptr, nullptr, false);
        EXPECT_EQ(m_attacks.m_hits.size(), before + 1) << "mode " << mode << " within 0.2 s";
        ASSERT_TRUE(RunFor(0.15f));
        GetWeapons().GetWeapon(torch)->Fire(shooter, mode, 1, nullptr, nullptr, false);
        EXPECT_EQ(m_attacks.m_hits.size(), before + 2) << "mode " << mode << " past 0.2 s";
        EXPECT_EQ(m_attacks.m_hits.back().iAttackType, 6u);
        // Frees the spot for the next mode's shooter.
        shooter->Remove(nullptr, 0.0f, false);
    }
}

TEST_F(WeaponFireTest, TheAiAimIsPulledTowardTheGunAndMeetsItsMuzzleStraight)
{
    CActor* shooter = Shooter("ash_grunt", {-800.0f, -600.0f, 0.0f});
    // Same x as the shooter and 300 units along y, so the target is at 90 degrees to the way the
    // shooter faces.
    CActor* side = Shooter("ash_grunt", {-800.0f, -300.0f, 0.0f});
    ASSERT_TRUE(shooter && side);
    ASSERT_TRUE(shooter->IsAiControlled());
    shooter->SetTarget(side->GetHandle());
    SVec3 origin, aim, forward;
    ASSERT_TRUE(Gun()->ComputeFireOrigin(shooter, 0, origin, aim, forward, 1, nullptr));
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 20.0f, 1e-3f) << "the muzzle sits 20 units up";
    // The target stands square to the side: the aim comes back to the gun's axis.
    EXPECT_GT(Dot(aim, forward), 0.97f);

    // A target whose aim point (36 below its centre for a bullet) is the muzzle: straight
    // ahead, never a direction of zero length.
    SVec3 centre;
    side->GetCenter(centre);
    const SVec3 lift = {centre.x - side->GetOrigin().x, centre.y - side->GetOrigin().y,
                        centre.z - side->GetOrigin().z};
    // Taking off the offset from origin to centre puts the centre 36 above the muzzle. With the
    // muzzle at z 20 the centre lands at 56, and 56 - 36 is the muzzle again.
    side->TeleportTo({origin.x - lift.x, origin.y - lift.y, origin.z + 36.0f - lift.z}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Gun()->ComputeFireOrigin(shooter, 0, origin, aim, forward, 1, nullptr));
    // Scaling a zero vector to length 1 would divide 0 by 0 and give NaN, which isfinite catches.
    EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z));
    EXPECT_NEAR(aim.x, 1.0f, 1e-3f);
    // The gun has modes 0 and 1 only, so mode 2 is refused.
    EXPECT_FALSE(Gun()->ComputeFireOrigin(shooter, 2, origin, aim, forward, 1, nullptr));
}

TEST_F(WeaponFireTest, ARecordTakesTheHeroScaleAndMeleeChoosesItsAttack)
{
    CActor* hero = Shooter("sela", {-800.0f, -600.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    SWeaponAttackData data;
    data.fDamage = 10.0f;
    data.iAttackId = 77;
    SWeaponFireContext context;
    // The context holds a pointer, so later changes to data reach the next shot without setting it
    // again; data has to outlive the calls.
    context.pAttack = &data;
    Club()->Fire(hero, 0, 1, nullptr, &context, false);
    ASSERT_EQ(m_attacks.m_cones.size(), 1u) << "an arc of 60 degrees within 100 units is a cone";
    EXPECT_FLOAT_EQ(m_attacks.m_cones[0].fDamage, 50.0f) << "5 x the event's 10 beats the rolled 9..14";
    EXPECT_EQ(m_attacks.m_cones[0].iAttackId, 77u);
    EXPECT_EQ(m_attacks.m_cones[0].iAttackType, 1u);
    EXPECT_EQ(m_attacks.m_cones[0].uVictimEventTag, 0u);

    // The event's victim tag goes with the shot, with the node and style that hold it.
    data.uVictimEventTag = 3;
    data.hNodeName = 11;
    data.hStyleName = 12;
    Club()->Fire(hero, 0, 1, nullptr, &context, false);
    ASSERT_EQ(m_attacks.m_cones.size(), 2u);
    EXPECT_EQ(m_attacks.m_cones[1].uVictimEventTag, 3u);
    EXPECT_EQ(m_attacks.m_cones[1].hNodeName, 11u);
    EXPECT_EQ(m_attacks.m_cones[1].hStyleName, 12u);
    // Drops the second cone so that the final check can expect a single one.
    m_attacks.m_cones.pop_back();

    // Mode 1's range of 120 makes it an area attack.
    Club()->Fire(hero, 1, 1, nullptr, nullptr, false);
    ASSERT_EQ(m_attacks.m_areas.size(), 1u);
    EXPECT_FLOAT_EQ(m_attacks.m_fRange, 120.0f);
    EXPECT_NE(m_attacks.m_areas[0].iAttackId, 0u) << "without attack data a new attack id";
    // Mode 1 starts from what mode 0 reads, "damage1" included.
    EXPECT_GE(m_attacks.m_areas[0].fDamage, 9.0f);
    // The roll stands unscaled here: 5 x 9 would already be 45, so the hero factor belongs to the
    // event's damage.
    EXPECT_LE(m_attacks.m_areas[0].fDamage, 14.0f);

    // An entity that is not an actor makes no melee attack.
    CEntity* crate = GetWorld()->FindEntityByName("demo_crate");
    ASSERT_NE(crate, nullptr);
    Club()->Fire(crate, 1, 1, nullptr, nullptr, false);
    EXPECT_EQ(m_attacks.m_areas.size(), 1u);
    EXPECT_EQ(m_attacks.m_cones.size(), 1u);
}

TEST_F(WeaponFireTest, ModeOneLooksForItsGunNode)
{
    CActor* shooter = Shooter("ash_grunt", {-800.0f, -600.0f, 0.0f});
    ASSERT_NE(shooter, nullptr);
    CNodeModel model;
    // The model is a local of this test, so TakeModel at the end has to get it out of the bolt-on
    // before it goes out of scope.
    shooter->GetBoltOn(CActor::kWeaponSlot)->SetModel(&model);
    SVec3 origin, aim, forward;
    ASSERT_TRUE(Gun()->ComputeFireOrigin(shooter, 1, origin, aim, forward, CActor::kWeaponSlot, nullptr));
    ASSERT_FALSE(model.m_transform.m_asked.empty());
    // The node number is the mode plus 1, and the node's 50 adds to the bolt's 20 to give 70.
    EXPECT_EQ(model.m_transform.m_asked.back(), "Gun2");
    EXPECT_NEAR(origin.z, 70.0f, 1e-3f) << "the node lifts the muzzle 50 above the bolt";
    ASSERT_TRUE(Gun()->ComputeFireOrigin(shooter, 0, origin, aim, forward, CActor::kWeaponSlot, nullptr));
    // The model has no "Gun1", so the muzzle stays at the bolt's own height of 20.
    EXPECT_EQ(model.m_transform.m_asked.back(), "Gun1");
    EXPECT_NEAR(origin.z, 20.0f, 1e-3f);
    EXPECT_EQ(shooter->GetBoltOn(CActor::kWeaponSlot)->TakeModel(), &model);
}
