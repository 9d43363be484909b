// The skill leaf: reachable level by a halving search over the level requirements, the
// list order, costs, raise and lower tests, texts, and the level pip string.
#include "ui/menus/team/SkillLeaf.h"

#include <cstdio>

#include "characters/Attributes.h"
#include "characters/CharacterRecord.h"
#include "characters/Requirements.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "game/session/Game.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// A null talent gives false. Only BuildLevelPips asks, and it draws a single pip for these two
// types whatever their maximum level.
bool SingleLevel(const ITalent* talent)
{
    return talent && (talent->GetType() == 0 || talent->GetType() == 1);
}

// The hero's per-character override of a talent's name and icon.
bool FindOverride(const SCharacterRecord* hero, uint16_t id, CTalentStartInfo& out)
{
    // Without a hero or a name for the id there is no lookup, and the answer is false with the out
    // record untouched.
    const char* name = hero ? GetTalentSystem().GetTalentNameId(id) : nullptr;
    return name && FindTalentStartInfo(hero->m_name.c_str(), name, &out);
}
} // namespace

// Type 2 ranks first, then 3, 1, 0, 4 and 5; any other type gets 6. A rank must stay below 8,
// because ComputeSortKey gives it three bits.
int32_t CSkillLeaf::KindRank(int32_t type)
{
    static constexpr int32_t kRanks[6] = {3, 2, 0, 1, 4, 5};
    return type >= 0 && type < 6 ? kRanks[type] : 6;
}

CSkillLeaf::~CSkillLeaf()
{
    ForgetIcon();
}

void CSkillLeaf::ForgetIcon()
{
    m_icon = nullptr;
}

// The order matters: GetSkill resolves the talent through the key, so the key is stored first, and
// the sort key contains the required hero level that ComputeReachableLevel has just written.
void CSkillLeaf::Init(SCharacterRecord* hero, CActor* source, uint32_t key)
{
    m_pHero = hero;
    m_uKey = key;
    ComputeReachableLevel(hero, source);
    m_uSortKey = ComputeSortKey();
}

ITalent* CSkillLeaf::GetSkill() const
{
    return GetTalentSystem().GetTalentByHandle(m_uKey);
}

// A key that no longer resolves to a talent gives kNoTalent, so callers get a fixed id instead of
// a stale one.
uint16_t CSkillLeaf::GetSkillInfo() const
{
    return GetSkill() ? GetTalentSystem().GetTalentIdForHandle(m_uKey) : CTalentSystem::kNoTalent;
}

// The level is a zero-based index: 0 describes the first level. The set is cleared first, so one
// set can serve several probes in a row.
bool CSkillLeaf::LoadLevelSet(const ITalent* talent, int32_t level, const SCharacterRecord* hero,
                              CRequirements& set) const
{
    set.Clear();
    char name[100] = {};
    talent->GetRequirementValueName(name, int32_t(sizeof(name)));
    talent->LoadValues(uint8_t(level), hero, name[0] ? name : nullptr, true);
    return talent->LoadRequirements(uint8_t(level), &set);
}

// Halving works only if requirements grow with the level: one passing level is taken to mean that
// all lower ones pass. Example: level 2 of 5 gives lo 1 and hi 4; indexes 2 and 3 pass, 4 fails,
// hi drops to 3 and the reachable level is 4.
void CSkillLeaf::ComputeReachableLevel(const SCharacterRecord* hero, CActor* source)
{
    m_uReachable = 0;
    m_uRequiredHeroLevel = 0;
    const ITalent* talent = GetSkill();
    if (!hero || !talent) return;
    // Both bounds are level indexes, one below the level count, so an unlearned talent starts at
    // -1. A level already above the maximum skips the loop and the maximum is the result.
    int32_t lo = GetLevel(hero) - 1;
    int32_t hi = GetMaxLevel(hero) - 1;
    CRequirements set;
    while (hi >= lo)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        // Index -1 is "not learned", which every hero reaches.
        bool pass = true;
        if (mid >= 0)
        {
            LoadLevelSet(talent, mid, hero, set);
            if (mid == 0) m_uRequiredHeroLevel = uint16_t(set.GetRequiredLevel(hero));
            pass = source ? set.EvaluateForActor(source, 0, false) : set.Evaluate(hero, 0, true);
        }
        if (pass)
        {
            // The clamps below never let the bounds cross, so the loop must end here or in the
            // failing branch once they meet; without these breaks it would test the same index
            // forever.
            if (lo == hi) break;
            lo = mid + 1 < hi ? mid + 1 : hi;
        }
        else
        {
            if (lo == hi)
            {
                --hi;
                break;
            }
            hi = mid - 1 > lo ? mid - 1 : lo;
        }
    }
    // The search may never have probed index 0, for example when the hero already has several
    // levels, so the first level's hero requirement is fetched separately.
    if (m_uRequiredHeroLevel == 0 && hi >= 1)
    {
        LoadLevelSet(talent, 0, hero, set);
        m_uRequiredHeroLevel = uint16_t(set.GetRequiredLevel(hero));
    }
    m_uReachable = uint16_t(hi + 1);
}

// Packs the order into 32 bits, most significant first: skin, kind rank, whether the id is at most
// 99, required hero level, tree depth, id. The fields stay apart while depth is below 8, required
// level below 128 and skin below 4. Example: id 120, depth 2, required level 5, rank 0 and skin 0
// give 120 + 65536 * 42 = 2752632.
uint32_t CSkillLeaf::ComputeSortKey() const
{
    const ITalent* talent = GetSkill();
    const uint32_t id = GetSkillInfo();
    uint32_t d = 0, r = 0, g = 0, q = 0, v = 0;
    if (talent)
    {
        d = uint32_t(talent->GetTreeDepth()) & 0xFFu;
        r = uint32_t(KindRank(talent->GetType()));
        g = uint32_t(talent->GetSkin()) & 0xFFu;
        q = id <= 99 ? 1u : 0u;
        v = m_uRequiredHeroLevel & 0xFFu;
    }
    return id + 65536u * (d + 8u * (v + 128u * (q + 2u * (r + 8u * g))));
}

int32_t CSkillLeaf::GetLevel(const SCharacterRecord* hero) const
{
    if (!hero) return 0;
    const uint16_t id = GetSkillInfo();
    return int32_t(hero->m_attributes.GetTalentLevel(id)) + int32_t(hero->m_attributes.GetTalentBase(id));
}

// The hero's rank can only reduce the talent's maximum, and 0 means no cap: with a maximum of 10,
// rank 4 gives 4, while ranks 0 and 12 give 10.
int32_t CSkillLeaf::GetMaxLevel(const SCharacterRecord* hero) const
{
    const ITalent* talent = GetSkill();
    const int32_t most = talent ? int32_t(talent->GetMaxLevel()) : 0;
    if (!hero) return most;
    const int32_t cap = hero->m_attributes.GetTalentRank(GetSkillInfo());
    return cap != 0 && cap < most ? cap : most;
}

int32_t CSkillLeaf::GetPointCostAt(const SCharacterRecord* hero, uint8_t level) const
{
    const ITalent* talent = GetSkill();
    return hero && talent ? talent->GetLevelCost(level) : 1;
}

// The current level doubles as the index of the next one. At level 3, raising prices index 3 and
// lowering prices index 2, the level last gained.
int32_t CSkillLeaf::GetPointCost(const SCharacterRecord* hero, bool lowering) const
{
    if (!hero || !GetSkill()) return 1;
    const int32_t level = GetLevel(hero) - (lowering ? 1 : 0);
    return GetPointCostAt(hero, uint8_t(level < 0 ? 0 : level));
}

bool CSkillLeaf::CheckLevelRequirements(uint8_t level, const SCharacterRecord* hero) const
{
    const ITalent* talent = GetSkill();
    if (!talent || !hero) return true;
    CRequirements set;
    talent->LoadRequirements(level, &set);
    talent->LoadValues(level, hero, nullptr, true);
    return set.Evaluate(hero, 0, true);
}

bool CSkillLeaf::CanRaise(const SCharacterRecord* hero) const
{
    const ITalent* talent = GetSkill();
    if (!hero || !talent) return false;
    const int32_t level = GetLevel(hero);
    if (level >= int32_t(talent->GetMaxLevel())) return false;
    // The points are read as signed 16 bits, so a stored 0xFFFF counts as -1 and pays for nothing.
    if (int32_t(int16_t(hero->m_attributes.GetTalentPoints())) < talent->GetLevelCost(uint8_t(level))) return false;
    return CheckLevelRequirements(uint8_t(level), hero);
}

bool CSkillLeaf::CanLower(const SCharacterRecord* hero) const
{
    if (!hero || !GetSkill()) return false;
    const uint16_t id = GetSkillInfo();
    const CAttributes& attributes = hero->m_attributes;
    if (GetLevel(hero) <= int32_t(attributes.GetTalentBase(id))) return false;
    // Compared signed: a total below its floor can never be lowered further.
    const int32_t total = attributes.GetEffectiveTalentLevel(id, nullptr, nullptr);
    const int32_t floor = attributes.GetTalentStartLevel(id);
    // One level must remain above the floor after lowering: with floor 0, a total of 2 may drop to
    // 1, but a total of 1 stays.
    return total - floor > 1;
}

bool CSkillLeaf::GetLevelRequirements(uint8_t level, CRequirements* out, const SCharacterRecord* hero) const
{
    const ITalent* talent = GetSkill();
    if (!talent || !hero || !out) return false;
    LoadLevelSet(talent, level, hero, *out);
    return true;
}

// True means the text was produced. A false return leaves the buffer unwritten, so the caller must
// not print it then.
bool CSkillLeaf::GetLevelText(uint8_t level, char* out, int32_t size, const SCharacterRecord* hero) const
{
    const ITalent* talent = GetSkill();
    if (!talent || !hero || !out || size < 1) return false;
    out[0] = 0;
    talent->LoadValues(level, hero, nullptr, true);
    char text[512] = {};
    talent->GetLevelDescription(level, text, int32_t(sizeof(text)));
    GetTalentValues().FormatValue(text, out, size, hero);
    return true;
}

// The result tells whether the hero's override supplied the name, not whether there is a name: the
// talent's own name is written with false. The hero is the one given to Init; without it or the
// talent the text is empty.
bool CSkillLeaf::GetDisplayName(char* out, int32_t size) const
{
    if (!out || size < 1) return false;
    out[0] = 0;
    const ITalent* talent = GetSkill();
    if (!m_pHero || !talent) return false;
    CTalentStartInfo info;
    if (FindOverride(m_pHero, GetSkillInfo(), info) && !info.m_descName.empty())
    {
        std::snprintf(out, size_t(size), "%s", info.m_descName.c_str());
        return true;
    }
    char name[64] = {};
    talent->GetDescName(name, int32_t(sizeof(name)));
    std::snprintf(out, size_t(size), "%s", name);
    return false;
}

bool CSkillLeaf::GetIconIndex(uint16_t* out) const
{
    if (!out) return false;
    *out = 0;
    const ITalent* talent = GetSkill();
    if (!m_pHero || !talent) return false;
    CTalentStartInfo info;
    // An override may change the name alone; icon 255 marks that case and falls through to the
    // talent's own icon.
    if (FindOverride(m_pHero, GetSkillInfo(), info) && info.m_uIcon != 255)
    {
        *out = info.m_uIcon;
        return true;
    }
    talent->GetIcon(out);
    return false;
}

bool CSkillLeaf::LoadIconModel(const char* name, SCharacterRecord* hero)
{
    (void)hero;
    // The old icon goes first, so a null or empty name leaves the leaf without one.
    ForgetIcon();
    if (name && name[0]) GetMenuMgr().LoadModel(m_icon, name, 14, 0);
    return true;
}

// Writes one character per pip, cut to the buffer with room kept for the terminator. The result is
// independent of the text: true when a level beyond the current one is reachable.
bool CSkillLeaf::BuildLevelPips(const SCharacterRecord* hero, CActor* source, char* out, int32_t size) const
{
    if (!out || size < 1) return false;
    out[0] = 0;
    const ITalent* talent = GetSkill();
    const uint16_t id = GetSkillInfo();
    const int32_t level = GetLevel(hero);
    const int32_t most = GetMaxLevel(hero);
    int32_t granted = 0;
    const int32_t total = hero ? hero->m_attributes.GetEffectiveTalentLevel(id, source, &granted) : 0;
    // Without an actor no level counts as granted, so the whole total is drawn as learned.
    if (!source) granted = 0;
    int32_t at = 0;
    int32_t pips = most;
    if (SingleLevel(talent))
        pips = 1;
    else if (talent && !talent->IsTypeFourOrFive() && id > 99 && id != CTalentSystem::kNoTalent)
    {
        // The hero's own talents line up at a common width.
        const IGame* game = GetGame();
        const int32_t width = game && game->GetDifficulty() > 1 ? 15 : 10;
        // Filler pips come before the real ones: a maximum of 6 at width 10 gives four fillers,
        // then six pips.
        for (int32_t i = most; i < width && at + 1 < size; ++i)
            out[at++] = char(kPipBase);
    }
    static constexpr uint8_t kTiers[5] = {0xB2, 0xB4, 0xB6, 0xB8, 0xBB};
    const int32_t floor = hero ? hero->m_attributes.GetTalentStartLevel(id) : 0;
    // With a floor above 0 the first tier is still unused, so the levels below the floor take it;
    // with floor 0 it counts as spent and the first pip already moves to the second tier.
    bool used[5] = {floor == 0, false, false, false, false};
    uint8_t glyph = kTiers[0];
    int32_t steps = 0;
    for (int32_t i = 0; i < pips && at + 1 < size; ++i)
    {
        const int32_t cost = talent ? talent->GetLevelCost(uint8_t(i)) : 1;
        for (int32_t j = 0; j < 5; ++j)
        {
            if (used[j]) continue;
            // From the floor on, the tier advances until the steps match the level's cost, so a
            // dearer level looks different. With floor 2 and costs 1, 1, 1, 2, the pips use tiers
            // one, one, two, three.
            if (!used[0] || (steps < cost && floor <= i))
            {
                glyph = kTiers[j];
                used[j] = true;
                if (floor <= i) ++steps;
            }
        }
        uint8_t pip = kPipLocked;
        // The tests run from strongest to weakest state. With total 5, granted 2, reachable 7 and
        // ten pips: three learned, two granted, two open, three locked.
        if (i < total - granted)
            pip = uint8_t(glyph + 1);
        else if (i < total)
            pip = kPipGranted;
        else if (i < int32_t(m_uReachable))
            pip = glyph;
        out[at++] = char(pip);
    }
    out[at] = 0;
    return int32_t(m_uReachable) > level;
}

void SSkillTree::Clear()
{
    for (CSkillLeaf& leaf : m_aLeaves)
        leaf = CSkillLeaf();
    m_iCount = 0;
}

// An in-place heap sort. The count is clamped to the array, and leaves that compare equal may
// change their relative order.
void SSkillTree::Sort()
{
    const int32_t n = m_iCount < kMaxLeaves ? m_iCount : kMaxLeaves;
    auto sift = [this](int32_t root, int32_t end) {
        while (2 * root + 1 < end)
        {
            int32_t child = 2 * root + 1;
            if (child + 1 < end && CSkillLeaf::IsBefore(m_aLeaves[child], m_aLeaves[child + 1])) ++child;
            if (!CSkillLeaf::IsBefore(m_aLeaves[root], m_aLeaves[child])) return;
            const CSkillLeaf swap = m_aLeaves[root];
            m_aLeaves[root] = m_aLeaves[child];
            m_aLeaves[child] = swap;
            root = child;
        }
    };
    // First builds a heap in which no parent comes before its child, so the root is the leaf that
    // belongs last; the second loop then moves it behind the shrinking heap. Fewer than two leaves
    // run neither loop.
    for (int32_t start = n / 2 - 1; start >= 0; --start)
        sift(start, n);
    for (int32_t end = n - 1; end > 0; --end)
    {
        const CSkillLeaf swap = m_aLeaves[0];
        m_aLeaves[0] = m_aLeaves[end];
        m_aLeaves[end] = swap;
        sift(0, end);
    }
}

SSkillTree& GetTeamSkillTree()
{
    static SSkillTree s_tree;
    return s_tree;
}

// Returns a reference to the pointer itself, so callers can assign the hero through it. It starts
// null, and nothing here owns or frees the record.
SCharacterRecord*& GetTeamSkillHero()
{
    static SCharacterRecord* s_hero = nullptr;
    return s_hero;
}
