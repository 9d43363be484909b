// The attribute block's points, attributes and talent table, its save block, and the
// talent start information map.
#include "characters/Attributes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/TalentSystem.h"
#include "combat/AttackInfo.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "game/session/SaveStream.h"
#include "powerups/Affecter.h"
#include "powerups/PowerupSystem.h"
#include "quib/map.h"

namespace
{
// Holds a character's points, three attributes and talent table, and the start information kept by
// character and talent name. The table stays sorted by id, because each lookup by id runs through
// the binary search in Find. One start information map serves all characters: AddTalentByName
// files an entry there while a talent name is unknown, and applies it once the talent is known and
// added. Saving, loading and copying share one fixed byte layout, so ToBytes, FromBytes and
// CheckBytes have to change together.
struct CTalentStartInfoKey
{
    handle_str<0> m_character;
    // The zero fill matters: MakeKey copies at most 31 characters, so the last byte stays 0 and
    // strcmp finds an end.
    char m_acTalent[32] = {};

    friend bool operator<(const CTalentStartInfoKey& a, const CTalentStartInfoKey& b)
    {
        // Keys sort by the handle's number, not by the character's spelling; the talent name
        // decides only between keys of the same character.
        const int32_t ha = int32_t(a.m_character.value()), hb = int32_t(b.m_character.value());
        if (ha != hb) return ha < hb;
        return std::strcmp(a.m_acTalent, b.m_acTalent) < 0;
    }
};

using StartInfoMap = quib::map_vs<CTalentStartInfoKey, CTalentStartInfo, 70>;

StartInfoMap& GetStartInfoMap()
{
    // Built on the first call, so callers need no set-up step, and it lives until the program
    // ends.
    static StartInfoMap s_map;
    return s_map;
}

CTalentStartInfoKey MakeKey(const char* characterName, const char* talentName)
{
    CTalentStartInfoKey key;
    // A null or empty name still gives a usable key: the handle keeps its default and the talent
    // text stays empty.
    if (characterName && characterName[0]) key.m_character.Assign(characterName);
    // Longer names are cut, so two names that agree in their first 31 characters share one entry.
    const size_t n = talentName ? strnlen(talentName, 31) : 0;
    if (n) std::memcpy(key.m_acTalent, talentName, n);
    return key;
}

uint8_t Clamp8(int32_t v)
{
    // Saturates where a plain cast would wrap: 300 gives 255 instead of 44, and -5 gives 0.
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}
} // namespace

bool AddTalentStartInfo(const char* characterName, const char* talentName, int32_t level, int32_t limit,
                        const char* descName, int32_t icon)
{
    StartInfoMap& map = GetStartInfoMap();
    const CTalentStartInfoKey key = MakeKey(characterName, talentName);
    // The search comes before the check for a full map, so a key already held can still be updated
    // when no new one fits.
    const uint32_t at = map.find(key);
    if (at != quib::null_index)
    {
        CTalentStartInfo& info = map.value(at);
        // These casts keep the low 8 bits, so an icon of -1 is stored as 255.
        info.m_uLevel = uint8_t(level);
        info.m_uLimit = uint8_t(limit);
        info.m_uIcon = uint8_t(icon);
        // The numbers are overwritten each time, but an empty description keeps the one remembered
        // earlier.
        if (descName && descName[0]) info.m_descName.Assign(descName);
        return true;
    }
    if (map.full()) return false;
    CTalentStartInfo info;
    info.m_uLevel = uint8_t(level);
    info.m_uLimit = uint8_t(limit);
    info.m_uIcon = uint8_t(icon);
    info.m_descName.Assign(descName);
    return map.insert(key, info) != quib::null_index;
}

bool FindTalentStartInfo(const char* characterName, const char* talentName, CTalentStartInfo* out)
{
    const StartInfoMap& map = GetStartInfoMap();
    const uint32_t at = map.find(MakeKey(characterName, talentName));
    if (at == quib::null_index) return false;
    // A null out turns the call into a plain test for the key; on a miss out is left untouched.
    if (out) *out = map.value(at);
    return true;
}

void ClearTalentStartInfo()
{
    GetStartInfoMap().clear();
}

// ---------------------------------------------------------------------------------------

CAttributes::CAttributes() = default;

bool CAttributes::SetAttribute(uint32_t i, uint32_t v)
{
    if (i > 2) return false;
    // A value that is too large is cut to the cap here, whereas the pending and bonus setters
    // refuse and keep the old value.
    m_auBase[i] = uint8_t(v > kAttributeCap ? kAttributeCap : v);
    return true;
}

bool CAttributes::SetAttributePending(uint32_t i, uint32_t v)
{
    // The three parts share one cap of 250: with base 100 and bonus 20, a pending value of 130 is
    // taken and 131 is refused.
    if (i > 2 || uint32_t(m_auBase[i]) + m_auBonus[i] + v > kAttributeCap) return false;
    m_auPending[i] = uint8_t(v);
    return true;
}

bool CAttributes::SetAttributeBonusPart(uint32_t i, uint32_t v)
{
    if (i > 2 || uint32_t(m_auBase[i]) + m_auPending[i] + v > kAttributeCap) return false;
    // Only rises are added up: going from 2 to 5 adds 3, and going back to 2 takes nothing off.
    // This has to run before the old bonus is overwritten.
    if (int32_t(v) > int32_t(m_auBonus[i]))
        m_auBonusGained[i] = uint8_t(m_auBonusGained[i] + v - m_auBonus[i]);
    m_auBonus[i] = uint8_t(v);
    return true;
}

bool CAttributes::CommitPending()
{
    bool any = false;
    for (int i = 0; i < 3; ++i)
    {
        // Kept in a local because the field may be cleared before the sum is formed.
        const uint32_t pending = m_auPending[i];
        any = any || pending != 0;
        if (uint32_t(m_auBase[i]) + m_auBonus[i] <= kAttributeCap) m_auPending[i] = 0;
        // Summed in 32 bits and then capped, so the result cannot wrap in its byte.
        const uint32_t sum = m_auBase[i] + pending;
        m_auBase[i] = uint8_t(sum > kAttributeCap ? kAttributeCap : sum);
    }
    return any;
}

// Gives back pending attribute points and bought talent levels. Points already committed to a base
// attribute and granted talent levels stay where they are.
bool CAttributes::RefundAllPoints()
{
    bool any = false;
    for (int i = 0; i < 3; ++i)
    {
        any = any || m_auPending[i] != 0;
        m_uStatPoints = uint16_t(m_uStatPoints + m_auPending[i]);
        if (uint32_t(m_auBase[i]) + m_auBonus[i] <= kAttributeCap) m_auPending[i] = 0;
    }
    uint32_t points = m_uTalentPoints;
    for (uint32_t t = 0; t < m_uTalentCount; ++t)
    {
        STalentEntry& entry = m_aTalents[t];
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        // Without its talent the cost of a level can't be asked for, so such an entry keeps its
        // bought levels.
        if (!talent) continue;
        any = any || entry.m_uLearned != 0;
        // Levels are taken off one at a time because the talent prices each level separately.
        while (entry.m_uLearned > 0)
        {
            points += uint32_t(talent->GetLevelCost(uint8_t(entry.m_uLearned - 1)));
            --entry.m_uLearned;
        }
    }
    if (m_uTalentCount > 0) m_uTalentPoints = uint16_t(points);
    return any;
}

void CAttributes::Reset()
{
    m_uTalentPoints = m_uStatPoints = 0;
    for (int i = 0; i < 3; ++i)
        m_auBase[i] = m_auPending[i] = m_auBonus[i] = m_auBonusGained[i] = 0;
    m_uReserved = 0;
    m_uTalentUsed = 0;
    // Clears all 32 entries and not just the held ones, since ToBytes writes the whole table.
    for (STalentEntry& entry : m_aTalents)
        entry = STalentEntry();
    m_uTalentCount = 0;
    m_uLevel = 1;
    m_uAiLevel = 1;
    m_uAiPower = 0;
}

void CAttributes::Copy(const CAttributes& from)
{
    // Goes through a separate buffer, so copying a block onto itself is harmless. The bytes are
    // not checked; the source's state is taken over as it is.
    uint8_t bytes[kSaveBytes];
    from.ToBytes(bytes);
    FromBytes(bytes);
}

int32_t CAttributes::Find(uint16_t id) const
{
    // With no talents held hi starts at -1, the loop is skipped and the answer is -1.
    int32_t lo = 0, hi = int32_t(m_uTalentCount) - 1;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) / 2;
        if (m_aTalents[mid].m_uId == id) return mid;
        if (m_aTalents[mid].m_uId < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void CAttributes::SortTalents()
{
    std::sort(m_aTalents, m_aTalents + m_uTalentCount,
              [](const STalentEntry& a, const STalentEntry& b) { return a.m_uId < b.m_uId; });
}

uint8_t CAttributes::GetTalentLevel(uint16_t id) const
{
    const int32_t at = Find(id);
    return at < 0 ? 0 : m_aTalents[at].m_uLearned;
}

uint8_t CAttributes::GetTalentBase(uint16_t id) const
{
    const int32_t at = Find(id);
    return at < 0 ? 0 : m_aTalents[at].m_uBaseLevel;
}

uint8_t CAttributes::GetTalentStartLevel(uint16_t id) const
{
    const int32_t at = Find(id);
    return at < 0 ? 0 : m_aTalents[at].m_uStartLevel;
}

uint8_t CAttributes::GetTalentRank(uint16_t id) const
{
    const int32_t at = Find(id);
    if (at < 0) return 0;
    const ITalent* talent = GetTalentSystem().GetTalentById(id);
    // The rank is the smaller of the talent's last level and the entry's limit: last level 10 with
    // limit 6 gives 6, with limit 0 it gives 10. An unknown talent gives 0.
    uint8_t rank = talent ? talent->GetMaxLevel() : 0;
    if (m_aTalents[at].m_uLimit != 0 && m_aTalents[at].m_uLimit < rank) rank = m_aTalents[at].m_uLimit;
    return rank;
}

bool CAttributes::SetTalentLevel(uint16_t id, uint8_t v)
{
    const int32_t at = Find(id);
    if (at < 0 || !GetTalentSystem().GetTalentById(id)) return false;
    STalentEntry& entry = m_aTalents[at];
    // Granted and bought levels share the rank: with rank 5 and 2 granted, 3 may be bought but not
    // 4.
    if (uint32_t(GetTalentRank(id)) >= uint32_t(entry.m_uBaseLevel) + v)
    {
        entry.m_uLearned = v;
        return true;
    }
    // Lowering is accepted even when the total is still above the rank, so an entry over its limit
    // can come down step by step.
    if (entry.m_uLearned > v)
    {
        entry.m_uLearned = v;
        return true;
    }
    return false;
}

bool CAttributes::SetTalentBase(uint16_t id, uint8_t v)
{
    const int32_t at = Find(id);
    if (at < 0) return false;
    const uint8_t rank = GetTalentRank(id);
    // A rank of 0 means there is nothing to measure against, so the value is stored uncut; with
    // rank 5, a 7 becomes 5.
    m_aTalents[at].m_uBaseLevel = rank > 0 && v > rank ? rank : v;
    return true;
}

bool CAttributes::SetTalentLimit(uint16_t id, uint8_t v)
{
    const int32_t at = Find(id);
    if (at < 0) return false;
    m_aTalents[at].m_uLimit = v;
    return true;
}

bool CAttributes::SetTalentStartLevel(uint16_t id, uint8_t v)
{
    const int32_t at = Find(id);
    if (at < 0) return false;
    m_aTalents[at].m_uStartLevel = v;
    return true;
}

int32_t CAttributes::GetEffectiveTalentLevel(uint16_t id, const CActor* actor, int32_t* outBonus) const
{
    if (outBonus) *outBonus = 0;
    const int32_t at = Find(id);
    if (at < 0) return 0;
    const ITalent* talent = GetTalentSystem().GetTalentById(id);
    int32_t total = uint8_t(m_aTalents[at].m_uLearned + m_aTalents[at].m_uBaseLevel);
    // The level's bonus ranks (at most 8; a save may hold any byte) count up to the talent's
    // last level, never lowering what was granted and bought.
    const int32_t bonus = m_aTalents[at].m_uBonusRank < 8 ? m_aTalents[at].m_uBonusRank : 8;
    // With last level 10, a total of 9 and 4 bonus ranks gives 10, while a total of 12 stays 12.
    if (bonus && talent) total = std::max(total, std::min(total + bonus, int32_t(talent->GetMaxLevel())));
    if (!actor || !talent) return total;
    // The actor's powerups raise this talent (kind 6) or every talent it holds (kind 7),
    // and its own signed talent bonus counts as well.
    SAttackInfo attack;
    ClearAttackInfo(attack);
    // Naming the talent in the query lets the powerup system match effects meant for this one
    // talent.
    attack.sTalentId = int16_t(id);
    auto rounded = [&](int32_t attribute)
    {
        float value = 0.0f;
        IPowerupSystem* powerups = GetPowerupSystem();
        if (!powerups || !powerups->GetAffectValue(actor, attribute, value, &attack, AFFECT_ADD)) return 0;
        // Rounds to the nearest whole number with halves going up: 1.5 gives 2 and -1.5 gives -1.
        return ClampToInt<int32_t>(std::floor(value + 0.5f));
    };
    int32_t first = int8_t(actor->GetSkillLevelBonus());
    // Effects on all talents need at least one level, but an effect on this very talent counts
    // from 0, so it can lift a held talent nobody has raised.
    if (total != 0) first += rounded(kAttrAllTalents);
    const int32_t second = rounded(kAttrTalent);
    const int32_t sum = total + first + second;
    if (sum < 0)
    {
        // The reported bonus is always the result minus the total, here 0 minus the total, so
        // callers can add the two back together.
        if (outBonus) *outBonus = -total;
        return 0;
    }
    const int32_t result = sum < talent->GetMaxLevel() ? sum : talent->GetMaxLevel();
    if (outBonus) *outBonus = result - total;
    return result;
}

// Matches any held entry, even one without levels. A null or empty name fails the loop condition
// at once.
uint16_t CAttributes::FindLearnedTalent(const char* power) const
{
    for (uint32_t t = 0; power && power[0] && t < m_uTalentCount; ++t)
    {
        const ITalent* talent = GetTalentSystem().GetTalentById(m_aTalents[t].m_uId);
        const char* name = talent ? talent->GetName() : nullptr;
        if (name && strcasecmp(name, power) == 0) return m_aTalents[t].m_uId;
    }
    return CTalentSystem::kNoTalent;
}

bool CAttributes::AddTalentByName(const char* characterName, const char* talentName, int32_t level,
                                  int32_t limit, const char* descName, int32_t icon)
{
    CTalentSystem& talents = GetTalentSystem();
    if (!talents.IsKnownTalentName(talentName))
    {
        // The name can't be turned into an id yet, so the values wait in the map until a later
        // call finds the talent known.
        if (level >= 1 || limit >= 1)
            return AddTalentStartInfo(characterName, talentName, level, limit, descName, icon) || true;
    }
    else
    {
        const uint16_t id = talents.FindTalentByName(talentName);
        const int32_t held = Find(id);
        // A talent already held keeps its granted level; the level passed in counts only for a new
        // entry.
        level = held >= 0 ? m_aTalents[held].m_uBaseLevel : (level > 0 ? level : 0);
        limit = limit > 0 ? limit : 0;
        if (held < 0)
        {
            if (m_uTalentCount >= uint32_t(kTalents)) return false;
            STalentEntry& entry = m_aTalents[m_uTalentCount];
            entry = STalentEntry();
            entry.m_uId = id;
            entry.m_uBaseLevel = Clamp8(level);
            // The count is below 32 here, so the shift stays within the word.
            m_uTalentUsed |= 1u << m_uTalentCount;
            ++m_uTalentCount;
            // After sorting, the reference above may point at another talent, which is why the
            // steps below go by id.
            SortTalents();
            CTalentStartInfo info;
            if (FindTalentStartInfo(characterName, talentName, &info))
            {
                // The limit goes in first because SetTalentBase cuts the level to the rank, which
                // depends on it. Level 5 with limit 3 is granted as 3, while the start level keeps
                // 5.
                SetTalentLimit(id, info.m_uLimit);
                SetTalentBase(id, info.m_uLevel);
                SetTalentStartLevel(id, info.m_uLevel);
                goto remember;
            }
            SetTalentBase(id, Clamp8(level));
            SetTalentLimit(id, Clamp8(limit));
            SetTalentStartLevel(id, Clamp8(level));
        }
        else
            SetTalentBase(id, Clamp8(level));
    }
remember:
    // With no description and an icon of 128 or more, the remembered entry is left as it is.
    if ((descName && descName[0]) || icon < 128)
        AddTalentStartInfo(characterName, talentName, level, limit, descName, icon);
    return true;
}

uint16_t CAttributes::FindStyleTalent() const
{
    for (uint32_t t = 0; t < m_uTalentCount; ++t)
    {
        const ITalent* talent = GetTalentSystem().GetTalentById(m_aTalents[t].m_uId);
        // Only granted levels count, not bought ones. As the table is sorted, the lowest matching
        // id wins.
        if (talent && talent->IsFightStyle() && m_aTalents[t].m_uBaseLevel != 0)
            return m_aTalents[t].m_uId;
    }
    return CTalentSystem::kNoTalent;
}

bool CAttributes::PickRandomTalent(bool onlyRaised, uint16_t* outId, int32_t* inoutBudget) const
{
    int32_t count = 0;
    int32_t chosenCost = *inoutBudget;
    bool found = false;
    for (uint32_t t = 0; t < m_uTalentCount; ++t)
    {
        const STalentEntry& entry = m_aTalents[t];
        // Passes over talents that are no higher than at creation: start level 2 with 2 granted
        // and none bought is skipped, one bought level lets it in.
        if (onlyRaised && uint32_t(entry.m_uBaseLevel) + entry.m_uLearned <= entry.m_uStartLevel) continue;
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        const int32_t cost =
            talent ? talent->GetLevelCost(uint8_t(entry.m_uLearned - 1 + entry.m_uBaseLevel)) : 1;
        if (cost > *inoutBudget) continue;
        ++count;
        // Picks evenly in one pass: the k-th candidate replaces the choice with chance 1/k, so
        // with three candidates the first survives with 1 × 1/2 × 2/3 = 1/3.
        if (RandomFloatRange(0.0f, 1.0f, true) <= 1.0f / float(count))
        {
            if (outId) *outId = entry.m_uId;
            chosenCost = cost;
            found = true;
        }
    }
    *inoutBudget = chosenCost;
    return found;
}

uint32_t CAttributes::PickRandomAttribute(bool onlyRaised) const
{
    int32_t count = 0;
    // 3 is no valid index and tells the caller that no attribute qualified.
    uint32_t chosen = 3;
    for (uint32_t i = 0; i < 3; ++i)
    {
        if (onlyRaised && m_auBase[i] < 2) continue;
        ++count;
        if (RandomFloatRange(0.0f, 1.0f, true) <= 1.0f / float(count)) chosen = i;
    }
    return chosen;
}

// ---------------------------------------------------------------------------------------
// Save block: 20 bytes of points, then the used bits, 32 entries and the count.

void CAttributes::ToBytes(uint8_t (&out)[kSaveBytes]) const
{
    uint8_t* p = out;
    std::memcpy(p, &m_uTalentPoints, 2);
    std::memcpy(p + 2, &m_uStatPoints, 2);
    std::memcpy(p + 4, m_auBase, 3);
    std::memcpy(p + 7, m_auPending, 3);
    std::memcpy(p + 10, m_auBonus, 3);
    std::memcpy(p + 13, m_auBonusGained, 3);
    p[16] = m_uLevel;
    p[17] = m_uAiLevel;
    p[18] = m_uAiPower;
    p[19] = m_uReserved;
    std::memcpy(p + 20, &m_uTalentUsed, 4);
    // The table is copied as raw memory, so the layout of STalentEntry is part of the save format.
    // The block adds up to 20 + 4 + 256 + 4 = 284 bytes.
    std::memcpy(p + 24, m_aTalents, sizeof(m_aTalents));
    std::memcpy(p + 24 + sizeof(m_aTalents), &m_uTalentCount, 4);
}

bool CAttributes::CheckBytes(const uint8_t (&in)[kSaveBytes])
{
    uint32_t count;
    std::memcpy(&count, in + 24 + 8 * kTalents, 4);
    // Tested before the loop, which would otherwise read past the table.
    if (count > uint32_t(kTalents)) return false;
    for (uint32_t t = 1; t < count; ++t)
    {
        uint16_t a, b;
        std::memcpy(&a, in + 24 + 8 * (t - 1), 2);
        std::memcpy(&b, in + 24 + 8 * t, 2);
        // Equal ids are refused as well as falling ones, because Find needs a strictly rising
        // table.
        if (a >= b) return false;
    }
    for (int i = 0; i < 3; ++i)
        if (uint32_t(in[4 + i]) + in[7 + i] + in[10 + i] > kAttributeCap) return false;
    return in[16] <= 99;
}

// Takes the bytes without checking them, so a block from outside has to pass CheckBytes first, as
// in ReadSaveBlock.
void CAttributes::FromBytes(const uint8_t (&in)[kSaveBytes])
{
    const uint8_t* p = in;
    std::memcpy(&m_uTalentPoints, p, 2);
    std::memcpy(&m_uStatPoints, p + 2, 2);
    std::memcpy(m_auBase, p + 4, 3);
    std::memcpy(m_auPending, p + 7, 3);
    std::memcpy(m_auBonus, p + 10, 3);
    std::memcpy(m_auBonusGained, p + 13, 3);
    m_uLevel = p[16];
    m_uAiLevel = p[17];
    m_uAiPower = p[18];
    m_uReserved = p[19];
    std::memcpy(&m_uTalentUsed, p + 20, 4);
    std::memcpy(m_aTalents, p + 24, sizeof(m_aTalents));
    std::memcpy(&m_uTalentCount, p + 24 + sizeof(m_aTalents), 4);
}

void CAttributes::WriteSaveBlock(CSaveGameStream& stream) const
{
    uint8_t bytes[kSaveBytes];
    ToBytes(bytes);
    stream.WriteBytes(bytes, kPointsBytes);
    stream.WriteBytes(bytes + kPointsBytes, kTalentBytes);
}

bool CAttributes::ReadSaveBlock(CSaveGameStream& stream)
{
    uint8_t bytes[kSaveBytes];
    // Everything is read and checked in the local buffer first, so a failure leaves the object
    // unchanged, though the stream has moved on. The two reads mirror the two writes.
    if (!stream.ReadBytes(bytes, kPointsBytes) || !stream.ReadBytes(bytes + kPointsBytes, kTalentBytes) ||
        !CheckBytes(bytes))
        return false;
    FromBytes(bytes);
    return true;
}
