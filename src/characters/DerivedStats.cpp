// The derived stats of a character record: attribute totals, maximum health and energy,
// the damage scales and the revive price, with an actor's stat cache when one is given.
#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"
#include "simulator/Simulator.h"

namespace
{
// The next whole number toward positive infinity; values beyond the 32-bit range stay.
float RoundUp(float v)
{
    // Converting a float outside the int32_t range is undefined, so such values return early. The
    // negated test also catches NaN, which fails every comparison.
    if (!(std::fabs(v) < 2147483648.0f)) return v;
    const float t = float(int32_t(v));
    // The conversion cuts toward zero, so only a positive fraction needs the step up: 2.3 becomes
    // 3, while -2.3 becomes -2.
    return t < v ? t + 1.0f : t;
}

constexpr int32_t kTeamHero = 29;

bool IsEnemyTeam(uint32_t team)
{
    return team == 30 || team == 31;
}
} // namespace

// Sums the base, pending and bonus parts, then applies the actor's stat cache if there is an
// actor. The bonus output is the cache's share alone and is 0 without an actor.
int32_t SCharacterRecord::GetAttributeTotal(int32_t attribute, CActor* actor, bool, int32_t* bonus) const
{
    const uint32_t i = uint32_t(attribute);
    const float t = float(m_attributes.GetAttribute(i)) + float(m_attributes.GetAttributePending(i)) +
                    float(m_attributes.GetAttributeBonusPart(i));
    if (bonus) *bonus = 0;
    if (!actor) return int32_t(t);
    const StatCache& cache = *actor->GetStatCache();
    const float adds[3] = {cache.strengthBonus, cache.bodyBonus, cache.mindBonus};
    const float scales[3] = {cache.strengthScale, cache.bodyScale, cache.mindScale};
    // Only attributes 0 to 2 have their own cache entries. A higher index gets a neutral add and
    // scale but still takes the traits bonus and scale below.
    const float add = i < 3 ? adds[i] : 0.0f;
    const float scale = i < 3 ? scales[i] : 1.0f;
    // Both bonuses are added before either scale, so the scales magnify them too. With t 20, add
    // 5, traits bonus 0, scale 1.2 and traits scale 1 the total is about 30.
    const float total = ((add + t + cache.traitsBonus) * scale) * cache.traitsScale;
    if (bonus) *bonus = int32_t(total - t);
    return int32_t(total);
}

// Builds health in a fixed order: base value, team and player scaling, difficulty, the actor's
// cache, the flat bonus, the boss scale, then the clamp. Moving a step changes the result, because
// additions and multiplications alternate.
float SCharacterRecord::ComputeMaxHealth(bool flag, CActor* actor, int32_t* bonus) const
{
    const int16_t body = int16_t(GetAttributeTotal(1, actor, flag, bonus));
    const uint16_t level = GetEffectiveLevel();
    // At level 10 with body 20 this is 25 + 50 + 60 = 135. A positive level health replaces the
    // whole sum, body share included, and a specific health does so only when there is no level
    // health.
    float h = 25.0f + float(level) * 5.0f + float(body) * 3.0f;
    const float levelHealth = m_pStats ? m_pStats->GetLevelHealth(this) : 0.0f;
    if (levelHealth > 0.0f)
        h = levelHealth;
    else if (m_pStats && m_pStats->GetSpecificHealth() > 0)
        h = float(m_pStats->GetSpecificHealth());
    if (m_uTeam != kTeamHero)
    {
        h *= m_pStats ? m_pStats->GetHealthScale() : 1.0f;
        const int32_t players = GetMultiplayer().GetActivePlayerCount();
        // Each active player beyond the first adds a quarter: four players give 3 * 0.25 + 1 =
        // 1.75 times the health.
        if (players > 1) h *= float(players - 1) * 0.25f + 1.0f;
    }
    if (IsEnemyTeam(m_uTeam))
    {
        const uint32_t difficulty = GetGame()->GetDifficulty();
        if (difficulty < 1)
            h *= 0.5f;
        else if (difficulty >= 2 && m_pStats && !m_pStats->IsStatsFromLevel())
            h *= float(level) * 0.2f * 0.25f;
    }
    if (actor)
    {
        const StatCache& cache = *actor->GetStatCache();
        const float scaled = RoundUp((cache.maxHealthBonus + h) * cache.maxHealthScale);
        // Adds to what GetAttributeTotal stored in bonus at the top, so that call has to come
        // first.
        if (bonus) *bonus += int32_t(scaled - h);
        h = scaled;
    }
    h += m_pStats ? float(m_pStats->GetBonusHealth()) : 0.0f;
    // The running course's boss has its health scaled by the boss health scale.
    if (GetSimulator().IsCourseBoss(m_name.c_str())) h = RoundUp(h * GetSimulator().GetBossHealthScale());
    return h < 1.0f ? 1.0f : (h > 1e6f ? 1e6f : h);
}

// Follows the steps of ComputeMaxHealth with fewer of them: no player scaling, no stats override
// and no lower limit. At level 10 with mind 20 the base is 30 + 40 + 60 = 130.
float SCharacterRecord::ComputeMaxEnergy(bool flag, CActor* actor, int32_t* bonus) const
{
    const int16_t mind = int16_t(GetAttributeTotal(2, actor, flag, bonus));
    const uint16_t level = GetEffectiveLevel();
    float e = 30.0f + float(level) * 4.0f + float(mind) * 3.0f;
    if (GetGame()->GetDifficulty() < 1 && IsEnemyTeam(m_uTeam)) e *= 0.5f;
    if (actor)
    {
        const StatCache& cache = *actor->GetStatCache();
        const float scaled = RoundUp((cache.maxEnergyBonus + e) * cache.maxEnergyScale);
        if (bonus) *bonus += int32_t(scaled - e);
        e = scaled;
    }
    e += m_pStats ? float(m_pStats->GetBonusEnergy()) : 0.0f;
    // The running course's boss has its energy scaled by the boss health scale.
    if (GetSimulator().IsCourseBoss(m_name.c_str())) e = RoundUp(e * GetSimulator().GetBossHealthScale());
    return e > 1e6f ? 1e6f : e;
}

float SCharacterRecord::GetStrengthDamageScale(bool flag, CActor* actor) const
{
    if (m_uTeam != kTeamHero) return 1.0f;
    // Strength 20 at level 10 gives 4 + 1 + 1 = 6 times the damage.
    return (float(GetAttributeTotal(0, actor, flag, nullptr)) * 0.2f + 1.0f) + float(GetEffectiveLevel()) * 0.1f;
}

float SCharacterRecord::GetAttributeScale(bool flag, CActor* actor) const
{
    if (m_uTeam != kTeamHero) return 1.0f;
    return float(GetAttributeTotal(2, actor, flag, nullptr)) * 0.01f + 1.0f;
}

float SCharacterRecord::GetMindPowerScale(bool flag, CActor* actor) const
{
    // The actor's mind powerups reach this through the attribute total's mind scale.
    return float(GetAttributeTotal(2, actor, flag, nullptr)) * 0.015f + 1.0f;
}

int32_t SCharacterRecord::GetRevivePrice() const
{
    const int32_t level = GetEffectiveLevel();
    // The floor holds up to level 10, where the formula itself reaches 200; level 11 costs 242.
    const int32_t price = 2 * level * level;
    return price < 200 ? 200 : price;
}
