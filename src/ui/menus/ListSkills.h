// The team screen's skill list and outfit list: list boxes of one hero's skill tree, one
// row per leaf (icon, name, level, requirement or status, a frame model by the skill's
// kind), and for the outfits the hero's skins as header rows before their skills.
#pragma once
#include <cstdint>

#include "ui/menus/ListBox.h"
#include "ui/menus/team/SkillLeaf.h"

class ITalent;
struct SCharacterRecord;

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

    CMenuItemSkills* AsSkills() override { return this; }
    virtual void SetSkills(const SSkillTree& tree, SCharacterRecord* hero);
    // The frame model's file for the row, null when the row has none.
    virtual const char* GetRowFrameModel(int32_t row, bool focused) const;
    // The leaf's icon cell into the icon sheet its texture names (the talent sheet when
    // the name holds "talent_icons"), when that sheet has a model and draw is set; an alpha
    // below 0 is the item's scene alpha; a disabled row red, a row not selected dimmer.
    void DrawSkillIcon(const CSkillLeaf& leaf, const float (&position)[3], float size, bool draw, float alpha,
                       bool enabled, int32_t row);

    // Adds an icon cell to the list's icon layer (sheet 0) at a point with a size, the
    // further value passed to the layer unchanged; nothing without the layer.
    void AddMarkerIcon(const float (&position)[3], const float (&size)[2], uint8_t cell, uint8_t value);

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
    CMenuItemOutfits* AsOutfits() override { return this; }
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
