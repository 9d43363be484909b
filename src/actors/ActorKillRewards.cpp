// The kill rewards stage of the hit pipeline: the floating damage number, the damage and
// kill statistics, the death trigger, the attacker's gains per kill and the experience the
// heroes earn, shared by distance and raised by the team's combo points.
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorHit.h"
#include "actors/ActorTeam.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatSystem.h"
#include "characters/TalentValues.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
// These are single bits of SAttackInfo::uDamageMods: the first hides the damage number, the other
// two pick the kill kind in GetKillKind.
constexpr uint32_t kModNoDamageNumber = 0x400000u;
constexpr uint32_t kModWeapon = 0x40000u;
constexpr uint32_t kModSuperDrop = 0x80000000u;

int32_t RosterIndex(const CActor* actor)
{
    // An actor without a stat record is reported under index 0, the same value as a record whose
    // table index is 0.
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record ? int32_t(record->m_uTableIndex) : 0;
}

// The player slot of the hero its player drives, else -1.
int32_t DrivenSlot(const CActor* actor)
{
    return actor && IsPlayerSlotActor(actor) && !actor->IsAiControlled() ? actor->GetPlayerIndex() : -1;
}

// Decides whether a death earns the heroes experience. With an attacker only its team matters;
// without one, the last actor that hit the victim must be on the hero team and must have hit less
// than 5 seconds ago. A victim hit at 10.0 that dies at 14.9 counts, at 15.0 it does not.
bool KillCounts(const CActor* victim, const CActor* attacker)
{
    if (attacker) return attacker->GetTeam() == kFlagTeamHero;
    if (GetGameTime() - victim->GetTimeHitByActor() >= 5.0f) return false;
    const CEntity* last = GetEntity(victim->GetLastAttackerHandle());
    return last && last->TestFlag(kFlagTeamHero);
}
} // namespace

// Multiplies in fixed point with 12 fraction bits, rounding down. For v = 100 and f = 0.8, m is
// 3276 and 100 * 3276 / 4096 gives 79. The two 16-bit halves of v are scaled apart and added.
uint32_t ScaleExperience(uint32_t v, float f)
{
    // A factor of 0 or below has no meaning as an unsigned fixed-point number.
    if (!(f > 0.0f)) return 0;
    const float scaled = f * 4096.0f;
    // 4294967040 is the largest float below 2^32. Converting anything larger to uint32_t would be
    // undefined, so the factor saturates instead.
    const uint32_t m = scaled >= 4294967040.0f ? 0xFFFFFFFFu : uint32_t(scaled);
    // The upper half's product is shifted left by 4 below, so from 2^28 on it would leave 32 bits;
    // v is then returned unscaled.
    if (uint64_t(v >> 16) * m >= 0x10000000u) return v;
    return (((v & 0xFFFFu) * m) >> 12) + (((v >> 16) * m) << 4);
}

// Returns 3 for a super drop, 1 for a grab or throw, 2 for a weapon and 0 for the rest. The first
// match wins, so a grab made with a weapon flag set still gives 1.
int32_t GetKillKind(const CActor* victim, const SAttackInfo& attack)
{
    if (attack.uDamageMods & kModSuperDrop) return 3;
    const char* node = handle_str<3>::FromValue(attack.hNodeName).c_str();
    const bool grab = strncasecmp(node, "grab", 4) == 0;
    // A victim still flying from a throw counts as a grab kill unless a power threw or
    // killed it.
    const bool thrown = victim && IsFlyingFromThrow(*victim) && !attack.bFromPower &&
                        !victim->GetKnockRecord().bFromPower;
    if (grab || thrown) return 1;
    if (attack.uDamageMods & kModWeapon) return 2;
    return 0;
}

// Brings the pending health and energy targets under the current maxima, then restarts
// regeneration if either still lies above what the actor has. AwardKillRewards calls it after the
// per-kill gains, because those change the values compared here.
void RestartPendingRegen(CActor* actor)
{
    if (!actor) return;
    SCombatState& state = actor->Extras();
    const float maxHealth = std::max(actor->GetMaxHealth(), 0.0f);
    const float maxEnergy = std::max(actor->GetMaxEnergy(), 0.0f);
    if (state.m_fHealthBonusTarget > maxHealth) state.m_fHealthBonusTarget = std::trunc(maxHealth);
    if (state.m_fEnergyReserve > maxEnergy) state.m_fEnergyReserve = maxEnergy;
    const bool pending = state.m_fHealthBonusTarget > actor->GetHealth() ||
                         state.m_fEnergyReserve > actor->CPhysicalEntity::GetEnergy();
    if (pending) actor->UpdateRegeneration();
}

void CActor::ShowDamageNumber(CActor* victim, const SAttackInfo& attack, float amount, uint32_t reaction)
{
    if (victim) victim->ShowDamageNumber(attack, amount, int32_t(reaction));
}

// Runs for every hit with a victim, not just for kills: the number and the damage statistics come
// first, and what follows the death check is gated by kKillProcessed.
void CActor::AwardKillRewards(SHitContext& c, float)
{
    CActor* victim = c.pVictim;
    if (!victim) return;
    CActor* attacker = c.pAttackerActor;
    const SAttackInfo& attack = c.attack;
    // Read before the bit is set below, so the killing hit itself still counts as open, while
    // later hits on the same dead victim show no number and add no damage.
    const bool processed = (victim->GetKillBits() & kKillProcessed) != 0;
    const bool open = victim->IsAlive() || !processed;
    if (!(attack.uDamageMods & kModNoDamageNumber) && open)
        ShowDamageNumber(victim, attack, c.fDamage, c.uReactionClass);

    IStatSystem& stats = GetStatSystem();
    // Damage of kInstantKillDamage or more is a kill command rather than a measured amount, so it
    // stays out of the totals.
    if (attacker && c.fDamage < kInstantKillDamage && open)
    {
        if (attacker->IsHeroSideTeam())
            stats.ReportDamageDealt(RosterIndex(attacker), DrivenSlot(attacker), c.fDamage);
        else if (attacker->GetTeam() == kFlagTeamEnemy)
            stats.ReportDamageTaken(RosterIndex(victim), DrivenSlot(victim), c.fDamage);
    }
    // The statistics courses' own damage counts: a player's own hero hurting a victim on
    // the hero team.
    if (attacker && open && c.fDamage < kInstantKillDamage && GetSimulator().IsStatCourse() &&
        attacker->GetTeam() != kFlagTeamHero && victim->GetTeam() == kFlagTeamHero &&
        !attacker->IsAiControlled() && attacker->GetStatRecord())
        stats.ReportDamageDealt(RosterIndex(attacker), DrivenSlot(attacker), c.fDamage);

    // Past this point a death is handled once: the bit set on the next line makes later hits
    // return here.
    if (!victim->IsDead() || processed) return;
    victim->SetKillBit(kKillProcessed, true);
    if (victim->GetTeam() == kFlagTeamHero && !victim->IsAiControlled())
    {
        stats.ReportHeroDefeated(RosterIndex(victim), victim->GetPlayerIndex());
        GetGameObject().PlayerJoinTimer(victim->GetPlayerIndex());
    }
    if (attacker && attacker->GetStatRecord() && victim->GetTeam() == kFlagTeamEnemy)
        stats.OnEnemyDefeated(attacker, attacker->GetPlayerIndex(), GetKillKind(victim, attack));
    // The trigger has a done bit of its own, so a death whose trigger was already marked as sent
    // does not send it again.
    if (!(victim->GetKillBits() & kDeathTriggerDone))
    {
        victim->DispatchPowerupTrigger(2, SPowerupHandle{}, victim->GetHandle(), 0, 0);
        victim->SetKillBit(kDeathTriggerDone, true);
    }

    if (attacker && attacker->IsAlive())
    {
        const StatCache* cache = attacker->GetStatCache();
        // The gain is capped at the maximum: 98 health with 5 per kill and a maximum of 100 ends
        // at 100.
        if (cache && cache->healthPerKill != 0)
            attacker->SetHealth(
                std::fmin(attacker->GetHealth() + float(cache->healthPerKill), attacker->GetMaxHealth()));
        if (cache && cache->energyPerKill != 0)
        {
            attacker->SetEnergy(
                std::fmin(attacker->GetEnergy() + float(cache->energyPerKill), attacker->GetMaxEnergy()));
            // The energy gain goes through the damage number as a negative amount, shown at the
            // victim.
            ShowDamageNumber(victim, attack, -float(cache->energyPerKill), 0);
        }
        if (cache && (cache->healthPerKill != 0 || cache->energyPerKill != 0)) RestartPendingRegen(attacker);
    }

    const bool onTeam = victim->TestFlag(kFlagTeamHero) || victim->TestFlag(kFlagTeamEnemy) ||
                        victim->TestFlag(kFlagTeamAltEnemy);
    // Victims without a team flag and victims on the hero team give no experience, and neither do
    // deaths that KillCounts refuses.
    if (!onTeam || victim->TestFlag(kFlagTeamHero) || !KillCounts(victim, attacker)) return;

    ICharacters& characters = GetCharacters();
    const SCharacterRecord* record = victim->GetStatRecord();
    int32_t factor = 0;
    characters.GetPartyLevelFactor(&factor, record ? int32_t(record->GetEffectiveLevel()) : 0);
    uint32_t base = factor > 0 ? uint32_t(factor) : 0u;
    // A mutant that is also a leader gets the factor 2 only.
    if (victim->GetKillBits() & kMutant)
        base = ScaleExperience(base, 2.0f);
    else if (victim->IsLeader())
        base = ScaleExperience(base, 3.0f);
    // A non-zero award in the victim's own stats replaces the base, including the mutant or leader
    // factor just applied.
    if (record && record->m_pStats && record->m_pStats->GetXpAward() != 0)
        base = record->m_pStats->GetXpAward();
    // A running course scales the base by its experience factor.
    if (GetSimulator().IsCourseActive()) base = ScaleExperience(base, GetSimulator().GetXPScale());
    // The floor is applied on both sides of the 0.8 factor because rounding down turns a base of 1
    // into 0. A leader with a factor of 100 gives 300, then 239.
    base = base < 1 ? 1 : base;
    base = ScaleExperience(base, 0.8f);
    base = base < 1 ? 1 : base;
    characters.AwardHeroExperience(int32_t(base), false);

    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    float team = 1.0f;
    // Leadership values multiply: two heroes with 1.1 each give 1.21. Dead heroes are not skipped
    // here, and the product is used only when there is a combo.
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* hero = GetActor(heroes[i]))
        {
            const float leadership =
                GetTalentValues().GetNamedValue(hero->GetStatRecord(), CTalentValues::kLeadershipXp, nullptr);
            if (leadership > 0.0f) team *= leadership;
        }
    const int32_t combo = victim->GetTeamComboCount();
    uint32_t bonus = 0;
    if (combo != 0)
    {
        // Ten combo points without leadership give f = 0.1, so a base of 239 yields 23, with a one
        // in ten chance of one more point.
        const float f = (float(combo) * 0.01f + 1.0f) * team - 1.0f;
        bonus = ScaleExperience(base, f);
        if (RandomFloatRange(0.0f, 1.0f, true) < std::fmod(f, 1.0f)) ++bonus;
        bonus = bonus < 1 ? 1 : bonus;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero || hero->IsDead()) continue;
        // Only a computer-driven hero other than the attacker loses experience by distance,
        // measured to the nearer of victim and attacker. 90000 is 300 squared: at 0 units the
        // factor is 1.0, at 150 units 0.95, and from 300 units on 0.8.
        float m = 1.0f;
        if (attacker && hero != attacker && hero->IsAiControlled())
        {
            const SVec3& h = hero->GetOrigin();
            const SVec3& v = victim->GetOrigin();
            const SVec3& a = attacker->GetOrigin();
            const float toVictim =
                (h.x - v.x) * (h.x - v.x) + (h.y - v.y) * (h.y - v.y) + (h.z - v.z) * (h.z - v.z);
            const float toAttacker =
                (h.x - a.x) * (h.x - a.x) + (h.y - a.y) * (h.y - a.y) + (h.z - a.z) * (h.z - a.z);
            const float d2 = std::fmin(toVictim, toAttacker);
            m = d2 >= 90000.0f ? 0.8f : (1.0f - d2 * (1.0f / 90000.0f)) * 0.2f + 0.8f;
        }
        const StatCache* cache = hero->GetStatCache();
        const int32_t xpBonus = cache ? cache->xpBonus : 0;
        const float xpScale = cache ? cache->xpScale : 1.0f;
        const int32_t comboBonus = cache ? cache->comboXpBonus : 0;
        const float comboScale = cache ? cache->comboXpScale : 1.0f;
        // The flat bonus is added after the distance factor and before the hero's scale: 239 plus
        // 10 at a scale of 1.5 gives 373.
        const uint32_t xp = ScaleExperience(uint32_t(int64_t(ScaleExperience(base, m)) + xpBonus), xpScale);
        bonus = uint32_t(int64_t(bonus) + int64_t(combo) * comboBonus) +
                ScaleExperience(base, float(combo) * comboScale);
        const uint32_t total = bonus + xp;
        hero->AwardExperience(total);
        ShowHudReward(int32_t(total), 0, hero->GetHandle());
    }
}

// Adds to the stats directly and, unlike GainExperience, does not ask for health above 0.
void CActor::AwardExperience(uint32_t amount)
{
    if (!m_pRecord || !m_pRecord->m_pStats || amount == 0) return;
    IStatsData* stats = m_pRecord->m_pStats;
    stats->SetExperience(stats->GetExperience() + amount);
    // Experience that reaches a new level raises it.
    ApplyLevelStats();
}
