// The team screen's skill list and outfit list: list boxes of one hero's skill tree, one
// row per leaf (icon, name, level, requirement or status, a frame model by the skill's
// kind), and for the outfits the hero's skins as header rows before their skills.
#pragma once
#include <cstdint>

#include "ui/menus/ListBox.h"

class ITalent;
struct SCharacterRecord;

// One leaf of the team screen's skill tree: what the lists read of it.
// TODO(ui/menus): the team screen (CMenuTeam) builds the tree from the hero's talents and
// answers the requirement query from the talent system; the lists take it as given.
struct CSkillLeaf
{
    char m_szName[64] = {};
    const ITalent* m_pTalent = nullptr;
    SCharacterRecord* m_pHero = nullptr;
    int32_t m_iTalentId = 0;
    int32_t m_iLevel = 0;
    uint8_t m_uIconCell = 0;
    int32_t m_iSkin = -1;
    // The requirement query: its text and whether the hero can still raise the skill.
    char m_szRequirement[256] = {};
    bool m_bCanRaise = false;

    const ITalent* GetSkill() const { return m_pTalent; }
    int32_t GetLevel() const { return m_iLevel; }
};

struct SSkillTree
{
    static constexpr int32_t kMaxLeaves = 64;
    CSkillLeaf m_aLeaves[kMaxLeaves];
    int32_t m_iCount = 0;
};

// The team screen's current tree and hero, which the lists rebuild from.
SSkillTree& GetTeamSkillTree();
SCharacterRecord*& GetTeamSkillHero();

class CMenuItemSkills : public CMenuItemListBox
{
  public:
    CMenuItemSkills();
    ~CMenuItemSkills() override;

    void ReadAttributes(const XmlbNode* element) override;
    bool ClearRows() override;
    void DrawRow(int32_t position, float x, float y, float width, float height) override;
    void OnSelectionChanged(int32_t previous) override;
    void RebuildRowModels() override;

    virtual void SetSkills(const SSkillTree& tree, SCharacterRecord* hero);
    // The frame model's file for the row, null when the row has none.
    virtual const char* GetRowFrameModel(int32_t row, bool focused) const;

    bool UsesTabbedModels() const { return m_bTabbedModels; }
    SCharacterRecord* GetHero() const { return m_pHero; }
    // The icon grid a sheet of that texture size gets: 64-texel cells, at least one each way.
    static void IconGridFor(uint32_t width, uint32_t height, int32_t& cols, int32_t& rows);

  protected:
    void AddSkillRow(int32_t i, const CSkillLeaf& leaf);
    const SSkillTree* m_pTree = nullptr;
    SCharacterRecord* m_pHero = nullptr;
    bool m_bTabbedModels = false;
};

class CMenuItemOutfits : public CMenuItemSkills
{
  public:
    void SetSkills(const SSkillTree& tree, SCharacterRecord* hero) override;
    const char* GetRowFrameModel(int32_t row, bool focused) const override;

    void SetCurrentOutfit(const SCharacterRecord* hero);
    bool IsSkinMarked(int32_t k) const { return k >= 0 && k < 4 && (m_uMarkedSkins >> k) & 1u; }
    void MarkSkin(int32_t k)
    {
        if (k >= 0 && k < 4) m_uMarkedSkins = uint8_t(m_uMarkedSkins | (1u << k));
    }
    void UnmarkSkin(int32_t k)
    {
        if (k >= 0 && k < 4) m_uMarkedSkins = uint8_t(m_uMarkedSkins & ~(1u << k));
    }

  private:
    uint8_t m_uMarkedSkins = 0;
};
