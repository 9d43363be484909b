// The beam attack on a small world: the first victim of a plain beam, what stops a
// piercing one, deflection, split beams, the dropped target and the effect that needs a
// hit.
#include <cmath>

#include "CombatTestSupport.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"

namespace
{
// Marks the beam's own effects, so that they can be picked out from others played during the
// attack.
constexpr uint32_t kBeamFx = 7;

class BeamAttack : public CombatFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, as the fighter is made with the base's help. If the
        // assertion below fails, gtest does not run the test body.
        CombatFixture::SetUp();
        m_pAttacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
        ASSERT_NE(m_pAttacker, nullptr);
    }
    void Fire(SBeamRequest request)
    {
        // A length of 0 counts as not given and becomes 600, past the farthest enemy at 300. The
        // request is a copy, so a test can fire the same one again.
        request.fLength = request.fLength == 0.0f ? 600.0f : request.fLength;
        request.fRadius = 10.0f;
        request.uBeamEffect = kBeamFx;
        // Each shot takes a new attack id, so a second shot is not taken for the first.
        SAttackInfo attack = Punch(m_pAttacker, 10.0f, m_combat.NextAttackId());
        // Emptied before the attack, so Beams() shows the last shot only.
        m_effects.m_played.clear();
        m_combat.AttackBeam(m_pAttacker, attack, nullptr, request);
    }
    // The beam effects drawn, as start and end.
    std::vector<std::pair<SVec3, SVec3>> Beams() const
    {
        std::vector<std::pair<SVec3, SVec3>> out;
        // The direction of a beam effect holds its full length, so start plus direction is the end
        // point.
        for (const SFxPlayParams& r : m_effects.m_played)
            if (r.m_uTemplateId == kBeamFx)
                out.push_back({r.m_vPosition,
                               {r.m_vPosition.x + r.m_vDirection.x, r.m_vPosition.y + r.m_vDirection.y,
                                r.m_vPosition.z + r.m_vDirection.z}});
        return out;
    }
    CPhysicalEntity* m_pAttacker = nullptr;
};
} // namespace

TEST_F(BeamAttack, APlainBeamHurtsTheNearerEnemyAndEndsJustBehindIt)
{
    CPhysicalEntity* nearer = Fighter("enemy", {100.0f, 0.0f, 0.0f});
    CPhysicalEntity* farther = Fighter("enemy", {300.0f, 0.0f, 0.0f});
    Fire({});
    EXPECT_FLOAT_EQ(nearer->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(farther->GetHealth(), 100.0f);
    const auto beams = Beams();
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_GT(beams[0].second.x, 80.0f);
    EXPECT_LT(beams[0].second.x, 140.0f);
    // The attack has to give back each collision query it took.
    EXPECT_EQ(CountFreeQueries(), SQueryPool::kQueries);
}

TEST_F(BeamAttack, APiercingBeamStopsAtWhatIgnoresDamageAndADeflectorStopsAnyBeam)
{
    const struct
    {
        // Extra keys for the second of three enemies in line; the two health values are those
        // expected of it and of the one behind.
        const char* m_pszBlockerKeys;
        bool m_bPierce, m_bDeflects;
        float m_fBlocker, m_fBehind;
    } cases[] = {
        // Pierces the first enemy, stops at the one that ignores damage.
        {"structure=\"2\"", true, false, 100.0f, 100.0f},
        // A victim that deflects projectiles takes nothing and stops even a piercing beam.
        {"", true, true, 100.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        CPhysicalEntity* first = Fighter("enemy", {100.0f, 0.0f, 0.0f});
        CPhysicalEntity* blocker = Fighter("enemy", {200.0f, 0.0f, 0.0f}, c.m_pszBlockerKeys);
        CPhysicalEntity* behind = Fighter("enemy", {300.0f, 0.0f, 0.0f});
        if (c.m_bDeflects) m_combatPowerups.m_matching.insert({blocker->GetHandle(), 105});
        SBeamRequest request;
        request.bPierce = c.m_bPierce;
        Fire(request);
        // The first enemy is hurt in both rows: piercing carries the beam past it to the blocker.
        EXPECT_FLOAT_EQ(first->GetHealth(), 90.0f);
        EXPECT_FLOAT_EQ(blocker->GetHealth(), c.m_fBlocker);
        EXPECT_FLOAT_EQ(behind->GetHealth(), c.m_fBehind);
        for (CPhysicalEntity* e : {first, blocker, behind})
            e->Remove(nullptr, 0.0f, false);
        // Time has to pass for the removals to take effect before the next row puts fighters in
        // the same places.
        Run(GetGameTime() + 0.1f);
        m_combatPowerups.m_matching.clear();
    }
}

TEST_F(BeamAttack, SplitBeamsSeekTheEnemiesInTheConeAndTheRestTurnAtRandom)
{
    CPhysicalEntity* first = Fighter("enemy", {100.0f, 0.0f, 0.0f});
    CPhysicalEntity* left = Fighter("enemy", {300.0f, 80.0f, 0.0f});
    CPhysicalEntity* right = Fighter("enemy", {300.0f, -80.0f, 0.0f});
    SBeamRequest request;
    request.iSplitCount = 3;
    Fire(request);
    // Only one hit of 10: the splits that start here do not hurt the first victim again.
    EXPECT_FLOAT_EQ(first->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(left->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(right->GetHealth(), 90.0f);
    const auto beams = Beams();
    // Three splits from the first hit, then the beam itself.
    ASSERT_EQ(beams.size(), 4u);
    int32_t aimed = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        const SVec3 d = {beams[i].second.x - beams[i].first.x, beams[i].second.y - beams[i].first.y, 0.0f};
        const float yaw = std::atan2(d.y, d.x);
        // Splits stay within 0.8 radians to either side of the x axis.
        EXPECT_LE(std::fabs(yaw), 0.8f + 1e-4f);
        EXPECT_LT(beams[i].first.x, 100.0f);
        // The expected yaw leads from the split's start to an enemy 80 to the side at x = 300;
        // from x = 100 that is atan(80 / 200), about 0.38. The absolute value covers left and
        // right alike.
        aimed += std::fabs(std::fabs(yaw) - std::atan2(80.0f, 300.0f - beams[i].first.x)) < 0.05f;
    }
    // At least two, because the random third split may fall close to the same angle.
    EXPECT_GE(aimed, 2);
}

TEST_F(BeamAttack, ATargetFarOffTheFacingIsDroppedAndTheBeamGoesStraight)
{
    CPhysicalEntity* ahead = Fighter("enemy", {150.0f, 0.0f, 0.0f});
    // This enemy stands 45 degrees off the facing, beyond the 30 allowed, so the target is reset
    // to 0 and the enemy straight ahead is hit instead.
    CPhysicalEntity* aside = Fighter("enemy", {100.0f, 100.0f, 0.0f});
    m_actors.Of(m_pAttacker).m_uTarget = aside->GetHandle();
    SBeamRequest request;
    request.bTargetable = true;
    Fire(request);
    EXPECT_EQ(m_actors.Of(m_pAttacker).m_uTarget, 0u);
    EXPECT_FLOAT_EQ(aside->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(ahead->GetHealth(), 90.0f);

    // Within 30 degrees the beam aims at the target.
    CPhysicalEntity* near = Fighter("enemy", {300.0f, 100.0f, 0.0f});
    m_actors.Of(m_pAttacker).m_uTarget = near->GetHandle();
    ahead->Remove(nullptr, 0.0f, false);
    Run(GetGameTime() + 0.1f);
    Fire(request);
    EXPECT_FLOAT_EQ(near->GetHealth(), 90.0f);
}

TEST_F(BeamAttack, ABeamThatNeedsAHitDrawsNothingAfterAMiss)
{
    // There is no enemy in this world, so both shots miss and only the flag differs.
    SBeamRequest request;
    request.bFxRequiresHit = true;
    Fire(request);
    EXPECT_TRUE(Beams().empty());
    request.bFxRequiresHit = false;
    Fire(request);
    EXPECT_EQ(Beams().size(), 1u);
}
