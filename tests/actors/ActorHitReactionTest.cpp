// Hit reactions and knockback on actors of the demo zone: who reacts and with which node,
// where the victim faces, the knock-back push and its tuning values, the pop-up in the
// air, "def_pain", the hit zone and the grants' feedback at the actor.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "ActorTestSupport.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorGrab.h"
#include "actors/ActorHit.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/data/Values.h"
#include "powerups/StatCache.h"

namespace
{
constexpr uint32_t kPunch = 1, kThrow = 3, kBlast = 4;

SAttackInfo Blow(uint32_t type, int16_t knockback, uint32_t mods = 0, uint32_t damageType = kDmgPhysical)
{
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.fDamage = 5.0f;
    attack.iAttackType = type;
    attack.sKnockback = knockback;
    attack.uDamageMods = mods;
    attack.uDamageType = damageType;
    attack.uDamageLevel = 1;
    return attack;
}

// Every sound of the combat table is known, so that the grants' feedback is heard.
class CKnownSounds final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return 7; }
    void Play3D(int32_t id, const SVec3& position, float, float, float, float) override
    {
        m_ids.push_back(id);
        m_positions.push_back(position);
    }
    std::vector<int32_t> m_ids;
    std::vector<SVec3> m_positions;
};

class CNoticeQueries final : public IActorCombatQueries
{
  public:
    void SetPlayerTimingValue(CPhysicalEntity*, const CPhysicalEntity*, int32_t id, float) override
    {
        m_notices.push_back(id);
    }
    std::vector<int32_t> m_notices;
};

const char* NodeName(const CActor* actor)
{
    return actor->GetCurrentNode() ? actor->GetCurrentNode()->GetName()->c_str() : "";
}

float Horizontal(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

class ActorHitReactionTest : public ActorTest
{
  protected:
    CActor* Make(const char* character, const char* team, const SVec3& at, float yaw)
    {
        CActor* actor = Spawn({{"character", character}, {"team", team}});
        if (!actor) return nullptr;
        actor->TeleportTo(at, {0.0f, 0.0f, yaw});
        actor->SetAiControlled(false);
        return actor;
    }
    // The reaction stages on a hit that dealt the damage given: the context they leave.
    static SHitContext React(CActor* victim, CActor* attacker, const SAttackInfo& blow, float damage)
    {
        SAttackInfo attack = blow;
        attack.hAttacker = attacker ? attacker->GetHandle() : 0;
        SHitContext context;
        CActor::BuildHitContext(context, victim, attack, false, true);
        context.fDamage = damage;
        context.sKnockback = blow.sKnockback;
        if (CActor::DecideHitReaction(context)) CActor::EnterHitReaction(context);
        return context;
    }
    static void Reset(CActor* actor, const SVec3& at, float yaw, float health)
    {
        actor->SetHealth(health);
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, yaw});
        actor->SetCurrentNode(nullptr);
        actor->SetGroundPose(0);
    }
};

TEST_F(ActorHitReactionTest, ReactionsAsATable)
{
    // The attacker stands at the origin facing +x; victims stand 40 units ahead.
    CActor* attacker = Make("ash_grunt", "enemy", {0.0f, -460.0f, 0.0f}, 0.0f);
    CActor* foe = Make("grub_scout", "enemy", {40.0f, -460.0f, 0.0f}, 3.1415927f);
    CActor* hero = Make("sela", "hero", {40.0f, 40.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(attacker && foe && hero);
    const float k2 = GetValues().GetByIndex(3, nullptr);
    struct SCase
    {
        const char* name;
        bool bHero;
        float fYaw;
        SAttackInfo attack;
        bool bKill;
        const char* node;
        bool bPushed;
        // Expected yaw after the reaction, or a value above 10 when not checked.
        float fYawAfter;
    };
    const SCase cases[] = {
        {"a hero shrugs off a plain blow of a weak enemy yet is pushed", true, 3.1415927f, Blow(kPunch, 100), false,
         "", true, 99.0f},
        {"a punch that does not kill: pain, no knock-back", false, 3.1415927f, Blow(kPunch, 0), false, "pain", false,
         99.0f},
        {"hit from the front: knockbackstart, facing the attacker", false, 2.8f,
         Blow(kPunch, 100, kModAutoKnockback), false, "knockbackstart", true, 3.1415927f},
        {"hit from behind: knockfwdstart, facing away", false, 0.0f, Blow(kPunch, 100, kModAutoKnockback), false,
         "knockfwdstart", true, 0.0f},
        {"thrown: thrownupsidedownloop", false, 3.1415927f, Blow(kThrow, 100, kModAutoKnockback), false,
         "thrownupsidedownloop", true, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActor* victim = c.bHero ? hero : foe;
        const SVec3 at = c.bHero ? SVec3{40.0f, 40.0f, 0.0f} : SVec3{40.0f, -460.0f, 0.0f};
        attacker->TeleportTo({at.x - 40.0f, at.y, 0.0f}, {0.0f, 0.0f, 0.0f});
        Reset(victim, at, c.fYaw, c.bKill ? -1.0f : victim->GetMaxHealth());
        ASSERT_TRUE(victim->GetCurrentNode());
        const SHitContext context = React(victim, attacker, c.attack, 5.0f);
        if (c.node[0])
        {
            EXPECT_STREQ(NodeName(victim), c.node);
        }
        else
        {
            EXPECT_STRNE(NodeName(victim), "pain");
        }
        EXPECT_EQ(Horizontal(victim->GetVelocity()) > 1.0f, c.bPushed);
        if (c.fYawAfter < 10.0f)
        {
            EXPECT_NEAR(std::fabs(WrapAngle(victim->GetAngles().z - c.fYawAfter)), 0.0f, 1e-3f);
        }
        if (context.attack.uDamageMods & kModAutoKnockback)
        {
            EXPECT_GE(context.sKnockback, int16_t(k2));
        }
    }

    // A tethered victim does not react: the punch that pains it above leaves its node.
    Reset(foe, {40.0f, -460.0f, 0.0f}, 3.1415927f, foe->GetMaxHealth());
    foe->SetState(CActor::kSTethered, true);
    React(foe, attacker, Blow(kPunch, 0), 5.0f);
    EXPECT_STRNE(NodeName(foe), "pain");
    foe->SetState(CActor::kSTethered, false);

    // The killing punch gets the knock-back bit and the push; one that does not kill none.
    Reset(foe, {40.0f, -460.0f, 0.0f}, 3.1415927f, -1.0f);
    SHitContext killing = React(foe, attacker, Blow(kPunch, 100), 5.0f);
    EXPECT_NE(killing.attack.uDamageMods & kModAutoKnockback, 0u);
    EXPECT_GT(Horizontal(foe->GetVelocity()), 1.0f);
    EXPECT_EQ(foe->GetKnockRecord().hAttacker, attacker->GetHandle());
}

TEST_F(ActorHitReactionTest, KnockbackStrengthWindHeroesAndBodies)
{
    CActor* attacker = Make("ash_grunt", "enemy", {0.0f, -460.0f, 0.0f}, 0.0f);
    CActor* foe = Make("grub_scout", "enemy", {40.0f, -460.0f, 0.0f}, 3.1415927f);
    CActor* hero = Make("sela", "hero", {40.0f, 40.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(attacker && foe && hero);
    auto push = [&](CActor* victim, const SAttackInfo& blow, float health)
    {
        const SVec3 at = victim == hero ? SVec3{40.0f, 40.0f, 0.0f} : SVec3{40.0f, -460.0f, 0.0f};
        attacker->TeleportTo({at.x - 40.0f, at.y, 0.0f}, {0.0f, 0.0f, 0.0f});
        Reset(victim, at, 3.1415927f, health);
        React(victim, attacker, blow, 5.0f);
        return Horizontal(victim->GetVelocity());
    };
    const float plain = push(foe, Blow(kPunch, 200, kModAutoKnockback), 100.0f);
    EXPECT_GT(plain, 0.0f);
    // Wind doubles the horizontal part before the push is normalised: more of it is sideways.
    EXPECT_GT(push(foe, Blow(kPunch, 200, kModAutoKnockback, 0x80000u), 100.0f), plain);
    // A hero takes half the knockback.
    EXPECT_LT(push(hero, Blow(kPunch, 200, 0x1000u | kModAutoKnockback), hero->GetMaxHealth()), plain);

    // A body hit by a blast without knockback flies with K3; with knockback 1.5 x, at most K10.
    const float k3 = GetValues().GetByIndex(4, nullptr), k10 = GetValues().GetByIndex(5, nullptr);
    Reset(foe, {40.0f, -460.0f, 0.0f}, 3.1415927f, -1.0f);
    SHitContext body = React(foe, attacker, Blow(kBlast, 0), 5.0f);
    EXPECT_EQ(body.sKnockback, std::max(int16_t(k3), int16_t(std::trunc(GetValues().GetByIndex(3, nullptr)))));
    Reset(foe, {40.0f, -460.0f, 0.0f}, 3.1415927f, -1.0f);
    body = React(foe, attacker, Blow(kBlast, 8, kModAutoKnockback), 5.0f);
    EXPECT_EQ(body.sKnockback, std::max(int16_t(std::min(12.0f, k10)), int16_t(GetValues().GetByIndex(3, nullptr))));

    // A strength above 1000 pushes as 1000; a push along a faster motion adds its side only.
    SVec3 d = {1.0f, 0.0f, 0.0f};
    foe->SetVelocity({0.0f, 0.0f, 0.0f});
    foe->ApplyKnockbackVelocity(d, 5000, 0, false);
    EXPECT_NEAR(foe->GetVelocity().x, 1050.0f, 1e-2f);
    foe->SetVelocity({2000.0f, 0.0f, 0.0f});
    d = {1.0f, 1.0f, 0.0f};
    foe->ApplyKnockbackVelocity(d, 100, 0, false);
    EXPECT_NEAR(foe->GetVelocity().x, 2000.0f, 1e-2f);
    EXPECT_NEAR(foe->GetVelocity().y, 150.0f * d.y, 1e-2f);
}

TEST_F(ActorHitReactionTest, PopupInTheAirPainDefenceAndHitZones)
{
    CActor* attacker = Make("ash_grunt", "enemy", {0.0f, -460.0f, 0.0f}, 0.0f);
    CActor* foe = Make("grub_scout", "enemy", {40.0f, -460.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(attacker && foe);

    // 60 above the ground: the pop-up lifts by 30 only (a slower launch) and plays "airspin".
    Reset(foe, {40.0f, -460.0f, 60.0f}, 3.1415927f, 100.0f);
    ASSERT_TRUE(RunFor(0.0f));
    foe->TeleportTo({40.0f, -460.0f, 60.0f}, {0.0f, 0.0f, 3.1415927f});
    if (foe->GetHeightAboveGround() > 36.0f)
    {
        React(foe, attacker, Blow(kPunch, 0), 5.0f);
        EXPECT_STREQ(NodeName(foe), "airspin");
        float full = 0.0f;
        LaunchSpeedForHeight(1.0f, 120.0f, 0.2f * 800.0f, full);
        EXPECT_LT(foe->GetVelocity().z, full);
    }

    // "def_pain" 0: no pain and resist notice 28 for the attacker.
    CNoticeQueries notices;
    IActorCombatQueries* previous = &GetActorCombatQueries();
    SetActorCombatQueries(&notices);
    Reset(foe, {40.0f, -460.0f, 0.0f}, 3.1415927f, 100.0f);
    StatCache& cache = *foe->GetRawStatCache();
    cache.statusFlags &= uint8_t(~(StatCache::kStatusDirty | StatCache::kStatusReset));
    cache.painDefScale = 0.0f;
    React(foe, attacker, Blow(kPunch, 0), 5.0f);
    EXPECT_STRNE(NodeName(foe), "pain");
    EXPECT_EQ(notices.m_notices, std::vector<int32_t>{28});
    cache.painDefScale = 1.0f;
    SetActorCombatQueries(previous);

    // Hit zones: from behind 0 (pain animation 30), the sides 1 and 2, then by height.
    foe->TeleportTo({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    SVec3 centre;
    foe->GetCenter(centre);
    struct SZone
    {
        SVec3 offset;
        int32_t zone;
    };
    const SZone zones[] = {{{-10.0f, 0.0f, 0.0f}, 0}, {{0.0f, -10.0f, 0.0f}, 1}, {{0.0f, 10.0f, 0.0f}, 2},
                           {{10.0f, 0.0f, 20.0f}, 3}, {{10.0f, 0.0f, 13.0f}, 4}, {{10.0f, 0.0f, 0.0f}, 5}};
    for (const SZone& z : zones)
    {
        SAttackInfo attack = Blow(kPunch, 0);
        attack.vHitPoint = Add3(centre, z.offset);
        EXPECT_EQ(foe->GetHitZone(attack), z.zone) << z.offset.x << " " << z.offset.y << " " << z.offset.z;
    }
    EXPECT_EQ(foe->ChoosePainAnim(0, kDmgPhysical), 30);
}

TEST_F(ActorHitReactionTest, GrantsPlayTheirFeedbackAtTheActor)
{
    CKnownSounds sounds;
    SetSoundSystem(&sounds);
    CCombatSystem combat;
    combat.Init(true);
    SetCombatSystem(&combat);
    CActor* hero = Make("sela", "hero", {120.0f, -300.0f, 0.0f}, 0.0f);
    ASSERT_TRUE(hero);
    hero->SetHealth(10.0f);
    hero->AddHealthBonus(hero->GetMaxHealth(), 1);
    combat.BeginFrame();
    hero->AddEnergyReserve(5.0f, 2);
    ASSERT_EQ(sounds.m_positions.size(), 2u);
    for (const SVec3& at : sounds.m_positions)
    {
        EXPECT_FLOAT_EQ(at.x, 120.0f);
        EXPECT_FLOAT_EQ(at.y, -300.0f);
    }
    EXPECT_FLOAT_EQ(hero->Extras().m_fHealthBonusTarget, hero->GetMaxHealth());
    EXPECT_LE(hero->Extras().m_fEnergyReserve, hero->GetMaxEnergy());
    SetCombatSystem(nullptr);
    SetSoundSystem(nullptr);
}

TEST_F(ActorHitReactionTest, HeldAndLevitatedBodies)
{
    CActor* carrier = Make("ash_grunt", "enemy", {0.0f, -460.0f, 0.0f}, 0.0f);
    CActor* other = Make("ash_grunt", "enemy", {0.0f, -400.0f, 0.0f}, 0.0f);
    CActor* held = Make("grub_scout", "enemy", {30.0f, -460.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(carrier && other && held);
    SetGrabBits(held->GetHandle(), grab_state::kGrabbed, true);
    held->SetOwner(carrier->GetHandle());
    // Another attacker's blow: no reaction, no knockback, no special effects.
    Reset(held, {30.0f, -460.0f, 0.0f}, 3.1415927f, 100.0f);
    SHitContext context = React(held, other, Blow(kPunch, 100, kModAutoKnockback | kModStun), 5.0f);
    EXPECT_EQ(context.uFlagsA & SHitContext::kReact, 0);
    EXPECT_EQ(context.sKnockback, 0);
    EXPECT_EQ(context.attack.uDamageMods & (kModAutoKnockback | kModStun), 0u);
    // The carrier's own blow makes it react.
    Reset(held, {30.0f, -460.0f, 0.0f}, 3.1415927f, 100.0f);
    context = React(held, carrier, Blow(kPunch, 0), 5.0f);
    EXPECT_STREQ(NodeName(held), "pain");
    SetGrabBits(held->GetHandle(), grab_state::kGrabbed, false);
    held->SetOwner(0);

    // A levitated victim that is alive stops the pipeline.
    SetGrabBits(held->GetHandle(), grab_state::kLevitated, true);
    SHitContext lifted;
    SAttackInfo blow = Blow(kPunch, 0);
    blow.hAttacker = other->GetHandle();
    CActor::BuildHitContext(lifted, held, blow, false, true);
    EXPECT_FALSE(CActor::DecideHitReaction(lifted));
    SetGrabBits(held->GetHandle(), grab_state::kLevitated, false);
}
