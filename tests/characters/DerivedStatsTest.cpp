// The derived stats of a record without an actor: maximum health and energy over team,
// difficulty and stat data; the team level; the damage scales; revive prices.
#include <functional>
#include <string>

#include "RosterFixture.h"
#include "game/session/GameObject.h"

namespace
{
// One row of the health and energy table: the record's inputs, an optional change to its stat data
// and the two expected maxima.
struct SRecordCase
{
    const char* m_pWhat;
    uint32_t m_uTeam;
    uint8_t m_uLevel;
    uint8_t m_uBody, m_uMind;
    uint32_t m_uDifficulty;
    int32_t m_iStatsKind; // -1 none, 0 hero, 1 non-player
    // Works on the record's stat data, so a row that sets it needs a stats kind of 0 or 1; a row
    // without a change passes nullptr.
    std::function<void(IStatsData&)> m_setUp;
    float m_fHealth, m_fEnergy;
};
} // namespace

TEST_F(RosterTest, MaximumHealthAndEnergyFollowTheFormulas)
{
    // The health figures fit 25 + 5 * level + 3 * body: 25 + 5 + 30 = 60 at level 1 and 25 + 50 +
    // 30 = 105 at level 10. The other rows build on that: halved to 30, scaled by 1.5 to 90,
    // raised by a bonus of 7 to 67, or replaced outright by 500. A scale of 0.005 would give 0.3,
    // which is lifted to 1.
    const SRecordCase cases[] = {
        {"level-1 hero", 29, 1, 10, 10, 1, -1, nullptr, 60.0f, 64.0f},
        {"enemy at difficulty 0 is halved", 30, 1, 10, 10, 0, -1, nullptr, 30.0f, 32.0f},
        {"alternative enemy at difficulty 0", 31, 1, 10, 10, 0, -1, nullptr, 30.0f, 32.0f},
        {"level-10 enemy at difficulty 2", 30, 10, 10, 10, 2, 1,
         [](IStatsData& s) { s.SetStatsFromLevel(false); }, 52.5f, 100.0f},
        {"enemy from its level at difficulty 2", 30, 10, 10, 10, 2, 1,
         [](IStatsData& s) { s.SetStatsFromLevel(true); }, 105.0f, 100.0f},
        {"specific health", 28, 1, 10, 10, 1, 1, [](IStatsData& s) { s.SetSpecificHealth(500); }, 500.0f, 64.0f},
        {"health scale", 28, 1, 10, 10, 1, 1, [](IStatsData& s) { s.SetHealthScale(1.5f); }, 90.0f, 64.0f},
        {"a tiny result becomes 1", 28, 1, 10, 10, 1, 1, [](IStatsData& s) { s.SetHealthScale(0.005f); }, 1.0f,
         64.0f},
        {"bonus maxima", 29, 1, 10, 10, 1, 0,
         [](IStatsData& s)
         {
             s.SetBonusHealth(7);
             s.SetBonusEnergy(3);
         },
         67.0f, 67.0f},
    };
    for (const SRecordCase& c : cases)
    {
        SCharacterRecord r;
        r.m_uTeam = c.m_uTeam;
        r.m_attributes.SetLevel(c.m_uLevel);
        r.m_attributes.SetAttribute(1, c.m_uBody);
        r.m_attributes.SetAttribute(2, c.m_uMind);
        if (c.m_iStatsKind >= 0) r.ReplaceStats(c.m_iStatsKind);
        if (c.m_setUp) c.m_setUp(*r.m_pStats);
        GetGameObject().SetDifficulty(c.m_uDifficulty);
        EXPECT_FLOAT_EQ(r.ComputeMaxHealth(false, nullptr, nullptr), c.m_fHealth) << c.m_pWhat;
        EXPECT_FLOAT_EQ(r.ComputeMaxEnergy(false, nullptr, nullptr), c.m_fEnergy) << c.m_pWhat;
        r.ReleaseStats();
    }
    // Difficulty lives in the shared game object, not in the record, so 1 is put back whatever the
    // last row used.
    GetGameObject().SetDifficulty(1);
}

TEST_F(RosterTest, TheTeamRecordsLevelAndTheLevelRules)
{
    SCharacterRecord team;
    team.m_uTeam = 29;
    team.m_uFlagsC = kFlagC_TeamRecord;
    team.ReplaceStats(0);
    team.m_pStats->SetTeamLevel(7);
    // This level has to be ignored: the effective level is the 7 held in the stat data. Health is
    // then 25 + 5 * 7 + 3 = 63, where level 40 would give 228.
    team.m_attributes.SetLevel(40);
    EXPECT_EQ(team.GetEffectiveLevel(), 7);
    EXPECT_FLOAT_EQ(team.ComputeMaxHealth(false, nullptr, nullptr), 25.0f + 35.0f + 3.0f);
    team.ReleaseStats();

    const struct
    {
        // The price fits twice the square of the level with a floor of 200: level 9 would give 162
        // and is lifted to 200, level 10 gives exactly 200, and level 11 gives 242.
        uint8_t m_uLevel;
        int32_t m_iPrice;
    } prices[] = {{1, 200}, {9, 200}, {10, 200}, {11, 242}, {99, 19602}};
    for (const auto& p : prices)
    {
        SCharacterRecord r;
        r.m_attributes.SetLevel(p.m_uLevel);
        EXPECT_EQ(r.GetRevivePrice(), p.m_iPrice) << int(p.m_uLevel);
    }

    // Damage scales: a hero's strength and mind count; other teams' scales are 1.
    SCharacterRecord hero;
    hero.m_uTeam = 29;
    hero.m_attributes.SetLevel(5);
    hero.m_attributes.SetAttribute(0, 10);
    hero.m_attributes.SetAttribute(2, 20);
    // With these values the three scales are 2 + 1 + 0.5 = 3.5, 0.2 + 1 = 1.2 and 0.3 + 1 = 1.3.
    EXPECT_FLOAT_EQ(hero.GetStrengthDamageScale(false, nullptr), 10 * 0.2f + 1.0f + 5 * 0.1f);
    EXPECT_FLOAT_EQ(hero.GetAttributeScale(false, nullptr), 20 * 0.01f + 1.0f);
    EXPECT_FLOAT_EQ(hero.GetMindPowerScale(false, nullptr), 20 * 0.015f + 1.0f);
    hero.m_uTeam = 30;
    EXPECT_FLOAT_EQ(hero.GetStrengthDamageScale(false, nullptr), 1.0f);
    EXPECT_FLOAT_EQ(hero.GetAttributeScale(false, nullptr), 1.0f);
    // The mind power scale does not depend on the team: it stays at 1.3 for team 30, while the two
    // scales above drop to 1.
    EXPECT_FLOAT_EQ(hero.GetMindPowerScale(false, nullptr), 20 * 0.015f + 1.0f);
}
