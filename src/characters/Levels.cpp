// Levels and experience of a character record: experience with its cap, the level that
// follows it, level-up rewards given and taken back, and the team level.
#include <algorithm>
#include <strings.h>

#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"

namespace
{
// Even levels give a point, and from everyLevel on each level does. With everyLevel 20, levels 18,
// 20 and 21 give one and level 19 does not. ProcessLevelUps uses the same rule to give points and
// to take them back, so both directions stay in step.
bool GivesTalentPoint(uint32_t level, uint32_t everyLevel)
{
    return level >= everyLevel || level % 2 == 0;
}
} // namespace

void SCharacterRecord::AddExperience(int32_t amount, bool)
{
    if (IsXpExempt() || !m_pStats) return;
    // A difference that would take the experience below zero stops at zero.
    const int64_t sum = int64_t(m_pStats->GetExperience()) + amount;
    uint32_t max = 0;
    GetCharacters().GetMaxExperience(&max);
    m_pStats->SetExperience(sum < 0 ? 0u : (sum > int64_t(max) ? max : uint32_t(sum)));
}

// Moves the level to match the experience and returns the signed change. Rewards are not handed
// out here: the processed level stays behind until ProcessLevelUps compares the two.
int32_t SCharacterRecord::UpdateLevelFromXp()
{
    if (!IsHeroFileEntry()) return 0;
    CCharacters& roster = GetCharacters();
    const int32_t l0 = m_attributes.GetLevel();
    int32_t level = l0;
    const int64_t xp = GetExperience();
    // The raise ends at level 99 whatever the experience holds.
    while (level < 99 && (level == 0 || xp >= roster.GetExperienceForLevel(level + 1)))
        ++level;
    while (level > 0 && xp < roster.GetExperienceForLevel(level))
    {
        m_attributes.SetAiPower(0);
        --level;
    }
    m_attributes.SetLevel(uint8_t(level));
    if (m_uTeam == 29 && !IsXpExempt() && GetGameObject().IsZoneLoaded())
        GetOptions().SetLevelMark(uint8_t(level));
    return level - l0;
}

// Settles the gap between the processed level and the present level, one level at a time. Returns
// 1 after giving rewards, -1 after taking them back and 0 when there is nothing to do. Storing the
// processed level at the end keeps a second call from paying twice.
int32_t SCharacterRecord::ProcessLevelUps()
{
    if (IsXpExempt() || !m_pStats) return 0;
    const uint32_t p = m_pStats->GetProcessedLevel();
    const uint32_t l = m_attributes.GetLevel();
    const uint32_t every = m_pStats->GetEveryLevelRewardLevel();
    CAutoSpend& spend = GetAutoSpend();
    if (p == l) return 0;
    if (p < l)
    {
        // Going from processed level 5 to level 8 handles 6, 7 and 8. With an every-level mark of
        // 20, the talent points come at 6 and 8.
        for (uint32_t v = p + 1; v <= l; ++v)
        {
            spend.ApplyLevelBonus(this, v, false);
            if (GivesTalentPoint(v, every))
                m_attributes.SetTalentPoints(uint16_t(m_attributes.GetTalentPoints() + 1));
        }
        m_pStats->SetProcessedLevel(uint8_t(l));
        ScaleTalentBonusRanks();
        return 1;
    }
    // Undoes levels from the top down, stopping above the present level: from 8 to 5 it takes back
    // 8, 7 and 6.
    for (uint32_t v = p; v > l; --v)
    {
        spend.ApplyLevelBonus(this, v, true);
        int32_t owed = GivesTalentPoint(v, every) ? 1 : 0;
        m_attributes.RefundAllPoints();
        // The signed cast makes a pool that went below zero readable as a debt: 65534 is -2. The
        // pool is then set to 0 and the debt is paid by lowering randomly picked attributes, one
        // point each.
        int16_t statPoints = int16_t(m_attributes.GetStatPoints());
        if (statPoints < 0)
        {
            m_attributes.SetStatPoints(0);
            for (; statPoints < 0; ++statPoints)
            {
                const uint32_t i = m_attributes.PickRandomAttribute(true);
                // An index of 3 or more lowers nothing, but the debt still counts down, so the
                // loop always ends.
                if (i < 3) m_attributes.SetAttribute(i, m_attributes.GetAttribute(i) - 1u);
            }
        }
        const int32_t pool = m_attributes.GetTalentPoints();
        // Unspent talent points pay first, and the pool cannot go below zero. Only what they don't
        // cover costs a talent level below.
        const int32_t take = pool < owed ? pool : owed;
        m_attributes.SetTalentPoints(uint16_t(pool - take));
        owed -= take;
        // What is still owed comes from raised talents only (granted above their start
        // level); a pick worth nothing ends the walk.
        while (owed > 0)
        {
            uint16_t id = 0;
            // Passes in what is owed and reads back what the pick is worth, which is then taken
            // off the debt.
            int32_t budget = owed;
            if (!m_attributes.PickRandomTalent(true, &id, &budget) || budget <= 0) break;
            const uint8_t base = m_attributes.GetTalentBase(id);
            if (base <= m_attributes.GetTalentStartLevel(id)) break;
            m_attributes.SetTalentBase(id, uint8_t(base - 1));
            owed -= budget;
        }
    }
    // A power slot whose power is no longer a talent held with a granted level moves on to
    // the next power that fits it.
    for (int32_t slot = 0; slot < kPowerSlots; ++slot)
    {
        bool held = false;
        for (uint32_t t = 0; t < m_attributes.GetTalentCount() && !held; ++t)
        {
            const STalentEntry& entry = m_attributes.GetTalentEntry(t);
            const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
            held = talent && entry.m_uBaseLevel > 0 && talent->GetName() &&
                   strcasecmp(talent->GetName(), m_aPowers[slot].m_name.c_str()) == 0;
        }
        if (held) continue;
        SPowerList list;
        if (ListAssignablePowers(list, slot) > 0) SetPowerName(slot, list.GetNext(m_aPowers[slot].m_name.c_str(), 1));
    }
    m_pStats->SetProcessedLevel(uint8_t(l));
    ScaleTalentBonusRanks();
    return -1;
}

bool SCharacterRecord::CanSpendPoints() const
{
    if (IsXpExempt()) return false;
    // The pools are read as signed, so a debt in one offsets the other: 2 talent points and -2
    // stat points leave nothing to spend.
    if (int32_t(int16_t(m_attributes.GetTalentPoints())) + int32_t(int16_t(m_attributes.GetStatPoints())) > 0)
        return true;
    const uint8_t processed = m_pStats ? m_pStats->GetProcessedLevel() : 1;
    // A level whose rewards are still to be processed counts as something to spend. Without stats,
    // level 1 is taken as processed.
    return m_attributes.GetLevel() > processed;
}

// Changes the experience only; UpdateTeamLevel has to run afterwards for the team level to follow.
void SCharacterRecord::AddTeamExperience(int32_t amount)
{
    if (m_pStats) m_pStats->SetTeamExperience(int32_t(m_pStats->GetTeamExperience()) + amount);
}

// Only raises the team level, up to 30, and returns the number of levels gained. Lower experience
// never takes a team level away here.
int32_t SCharacterRecord::UpdateTeamLevel()
{
    if (!IsHeroFileEntry() || !m_pStats) return 0;
    CCharacters& roster = GetCharacters();
    const int32_t t0 = m_pStats->GetTeamLevel();
    int32_t level = t0;
    while (level < 30 && int64_t(m_pStats->GetTeamExperience()) >= roster.GetSecondaryLevelValue(level + 1))
        ++level;
    m_pStats->SetTeamLevel(uint8_t(level));
    // Called even without a gain, so levels left unprocessed earlier still get their points.
    ProcessTeamLevels();
    return level - t0;
}

int32_t SCharacterRecord::ProcessTeamLevels()
{
    if (!IsTeamRecord() || !m_pStats) return 0;
    const uint32_t processed = m_pStats->GetProcessedTeamLevel();
    const uint32_t level = m_pStats->GetTeamLevel();
    if (processed >= level) return 0;
    // Each team level is worth one talent point: processed 3 and level 6 give three. Storing the
    // processed level afterwards makes a repeated call return 0.
    for (uint32_t v = processed + 1; v <= level; ++v)
        m_attributes.SetTalentPoints(uint16_t(m_attributes.GetTalentPoints() + 1));
    m_pStats->SetProcessedTeamLevel(uint8_t(level));
    return 1;
}

void SCharacterRecord::SetLevelExperience(int32_t teamLevel)
{
    if (!m_pStats) return;
    // Keeps the level within the range UpdateTeamLevel can reach, so 45 is treated as 30. If the
    // record is already at or above the level, no points are spent, though the experience is still
    // overwritten.
    const int32_t n = teamLevel < 1 ? 1 : (teamLevel > 30 ? 30 : teamLevel);
    m_pStats->SetTeamExperience(GetCharacters().GetSecondaryLevelValue(n));
    if (UpdateTeamLevel() != 0)
    {
        ProcessTeamLevels();
        GetAutoSpend().SpendAll(this);
    }
}

void SCharacterRecord::RaiseAttribute(uint32_t i)
{
    m_attributes.SetAttribute(i, m_attributes.GetAttribute(i) + 1u);
    m_attributes.CommitPending();
}

// Sets the bonus rank of the two Vorkan talent types from the effective level. ProcessLevelUps
// calls it in both directions, so ranks fall again when levels are lost.
void SCharacterRecord::ScaleTalentBonusRanks()
{
    const int32_t level = GetEffectiveLevel();
    for (uint32_t i = 0; i < m_attributes.GetTalentCount(); ++i)
    {
        const STalentEntry& entry = m_attributes.GetTalentEntry(i);
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        if (!talent || (talent->GetType() != CTalent::kTeamVorkan && talent->GetType() != CTalent::kVorkan))
            continue;
        // The 0 is written as well, which clears an old rank when the talent has no granted level
        // or the level is below 10.
        uint8_t rank = 0;
        if (entry.m_uBaseLevel > 0 && level >= 10)
        {
            // The factor is 1/35, so the share runs from 0 at level 10 to 1 at level 45. Ranks go
            // from 1 to 8: level 27 gives 1 + 7 * 0.486, about 4.4, cut to 4, and levels past 45
            // stay at 8.
            const float share = std::clamp(float(level - 10) * 0.028571429f, 0.0f, 1.0f);
            rank = uint8_t(1.0f + 7.0f * share);
        }
        m_attributes.SetTalentBonusRank(i, rank);
    }
}
