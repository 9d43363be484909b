// One row of a hero's skill tree as the team menu and its skill lists show it: a talent of
// one hero with the level its requirements let it reach, its level pips, its display name
// and icon, its costs and its place in the list order.
#pragma once
#include <cstdint>

#include "render/Model.h"

class CActor;
class CRequirements;
class ITalent;
struct SCharacterRecord;

class CSkillLeaf
{
  public:
    // The pip glyphs: a level out of reach, the base tier (also the filler), a level the
    // stat source grants; a tier glyph + 1 is the same tier learned.
    static constexpr uint8_t kPipLocked = 0xB1;
    static constexpr uint8_t kPipBase = 0xB2;
    static constexpr uint8_t kPipGranted = 0xB3;
    // The kind rank of a talent type in the list order; types above 5 rank after them all.
    static int32_t KindRank(int32_t type);

    CSkillLeaf() = default;
    virtual ~CSkillLeaf();
    CSkillLeaf(const CSkillLeaf&) = default;
    CSkillLeaf& operator=(const CSkillLeaf&) = default;

    // Sets the leaf up for a hero, its stat source (an actor or null) and a talent key (the
    // talent's handle in the talent system).
    void Init(SCharacterRecord* hero, CActor* source, uint32_t key);
    void ComputeReachableLevel(const SCharacterRecord* hero, CActor* source);
    uint32_t ComputeSortKey() const;
    static bool IsBefore(const CSkillLeaf& a, const CSkillLeaf& b) { return a.m_uSortKey < b.m_uSortKey; }

    ITalent* GetSkill() const;
    // The talent id, 65535 for none.
    uint16_t GetSkillInfo() const;
    SCharacterRecord* GetHero() const { return m_pHero; }
    uint32_t GetKey() const { return m_uKey; }
    uint32_t GetSortKey() const { return m_uSortKey; }
    uint16_t GetReachableLevel() const { return m_uReachable; }
    uint16_t GetRequiredHeroLevel() const { return m_uRequiredHeroLevel; }

    // The hero's level count in the talent: learned plus granted levels.
    int32_t GetLevel(const SCharacterRecord* hero) const;
    // The level count the hero may reach (its cap when below the talent's maximum).
    int32_t GetMaxLevel(const SCharacterRecord* hero) const;
    int32_t GetPointCostAt(const SCharacterRecord* hero, uint8_t level) const;
    // The cost of the next level, or with lowering the refund of the last.
    int32_t GetPointCost(const SCharacterRecord* hero, bool lowering) const;
    bool CanRaise(const SCharacterRecord* hero) const;
    bool CanLower(const SCharacterRecord* hero) const;
    bool CheckLevelRequirements(uint8_t level, const SCharacterRecord* hero) const;
    bool GetLevelRequirements(uint8_t level, CRequirements* out, const SCharacterRecord* hero) const;
    bool GetLevelText(uint8_t level, char* out, int32_t size, const SCharacterRecord* hero) const;
    // True when the hero's per-character override gave the name.
    bool GetDisplayName(char* out, int32_t size) const;
    // True when the hero's per-character override gave the icon.
    bool GetIconIndex(uint16_t* out) const;
    bool LoadIconModel(const char* name, SCharacterRecord* hero);
    IModel* GetIconModel() const { return m_icon.Get(); }
    // The pip string; true when the reachable level is above the hero's level.
    bool BuildLevelPips(const SCharacterRecord* hero, CActor* source, char* out, int32_t size) const;

  private:
    // The requirement set of a level index with the talent's values resolved for the hero.
    bool LoadLevelSet(const ITalent* talent, int32_t level, const SCharacterRecord* hero, CRequirements& set) const;
    void ForgetIcon();

    SCharacterRecord* m_pHero = nullptr;
    uint32_t m_uKey = 0;
    CSafePtr<IModel> m_icon;
    uint32_t m_uSortKey = 0;
    uint16_t m_uReachable = 0;
    uint16_t m_uRequiredHeroLevel = 0;
};

// The leaves of the hero the team menu's panels show, in list order.
struct SSkillTree
{
    static constexpr int32_t kMaxLeaves = 32;
    CSkillLeaf m_aLeaves[kMaxLeaves];
    int32_t m_iCount = 0;

    bool IsLeaf(int32_t i) const { return i >= 0 && i < m_iCount && i < kMaxLeaves; }
    // Sorts the leaves by their sort keys (a heap sort: no allocation, no recursion).
    void Sort();
    void Clear();
};

// The team menu's current tree and hero, which the skill lists rebuild from.
SSkillTree& GetTeamSkillTree();
SCharacterRecord*& GetTeamSkillHero();
