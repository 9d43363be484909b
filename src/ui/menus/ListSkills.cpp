// The skill list and the outfit list.
#include "ui/menus/ListSkills.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "render/TextureCache.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
// The empty string stands in for a null lookup, because callers pass the result straight to "%s"
// and strcpy_Safe.
const char* Localized(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

bool TalentHasName(const ITalent* talent)
{
    return talent && talent->GetName() && talent->GetName()[0];
}

// The skin a leaf's skill belongs to; -1 for a skill of every skin.
int32_t LeafSkin(const CSkillLeaf& leaf)
{
    // A leaf without a talent also gives -1. CMenuItemOutfits::SetSkills compares this with skin
    // numbers from 0 up, so -1 matches no skin there.
    const ITalent* talent = leaf.GetSkill();
    return talent ? talent->GetSkin() : -1;
}

// Both a nonzero return and a non-empty name are required. The buffer starts zeroed, so a call
// that writes nothing reads as no parent.
bool TalentHasParent(const ITalent* talent)
{
    char parent[64] = {};
    return talent && talent->GetParent(parent, int32_t(sizeof(parent))) && parent[0];
}
} // namespace

CMenuItemSkills::CMenuItemSkills()
{
    CMenuItemSkills::RebuildRowModels();
}

CMenuItemSkills::~CMenuItemSkills()
{
    ReleaseRowModels();
}

void CMenuItemSkills::ReadAttributes(const XmlbNode* element)
{
    CMenuItemListBox::ReadAttributes(element);
    // These settings follow the base reader, so they replace whatever it left in the same members.
    m_uFlags &= uint8_t(~kNeverFocus);
    m_uBoxFlags &= uint8_t(~kSelectWrap);
    m_uPageSize = 5;
    m_uColumnCount = 4;
    // One fifth of the box for each of the five rows on a page, but at least 32, the icon size
    // DrawRow passes. A height of 200 gives 40; a height of 100 gives 20, raised to 32.
    const int32_t h = int32_t(float(m_iHeight) * 0.2f);
    m_iElementHeight = h < 32 ? 32 : h;
    // Exactly "true": other spellings leave the stats models.
    const char* tabbed = element ? element->FindAttribute("use_tabbed_models") : nullptr;
    m_bTabbedModels = tabbed && std::strcmp(tabbed, "true") == 0;
}

bool CMenuItemSkills::ClearRows()
{
    // Only the hero is dropped; m_pTree keeps its value. SetSkills must therefore clear first and
    // store its hero afterwards, or the new hero would be lost here.
    m_pHero = nullptr;
    if (m_pParts)
        for (int32_t s = 0; s < 2; ++s)
        {
            if (m_pParts->m_aIconModels[s])
            {
                // The model is detached from the menu manager while the pointer is still held,
                // then released. Nulling the texture slot below matters too: AddSkillRow builds a
                // sheet only while its slot is null.
                GetMenuMgr().DetachModel(m_pParts->m_aIconModels[s], 0);
                ReleaseModel(m_pParts->m_aIconModels[s]);
            }
            m_pParts->m_apIconTextures[s] = nullptr;
        }
    ReleaseRowModels();
    return CMenuItemList::ClearRows();
}

void CMenuItemSkills::IconGridFor(uint32_t width, uint32_t height, int32_t& cols, int32_t& rows)
{
    // A texture smaller than one cell still holds one icon.
    cols = int32_t(width / 64u);
    // Integer division drops a partial cell: 256 by 128 gives 4 columns and 2 rows, while 32 by 32
    // gives 0 and 0, both raised to 1.
    rows = int32_t(height / 64u);
    if (cols < 1) cols = 1;
    if (rows < 1) rows = 1;
}

// Builds one tab-separated row (name, short description, status) and stores the leaf index as its
// value. The first leaf that needs a sheet also creates it for the whole list. A leaf without a
// hero adds no row.
void CMenuItemSkills::AddSkillRow(int32_t i, const CSkillLeaf& leaf)
{
    SCharacterRecord* hero = leaf.GetHero();
    if (!hero) return;
    const ITalent* talent = leaf.GetSkill();
    char name[64] = {};
    leaf.GetDisplayName(name, int32_t(sizeof(name)));
    // The requirement query: the level pips, and whether a level is still in reach.
    char requirement[256] = {};
    const bool canRaise =
        leaf.BuildLevelPips(hero, FindHeroRecord(GetLiveTeamMenu(), hero), requirement, int32_t(sizeof(requirement)));
    char shortText[64] = {};
    char iconTexture[64] = {};
    if (talent)
    {
        talent->GetDescShort(shortText, int32_t(sizeof(shortText)));
        talent->GetIconTexture(iconTexture, int32_t(sizeof(iconTexture)));
    }
    const bool isTalentIcon = std::strstr(iconTexture, "talent_icons") != nullptr;
    // The row is not added yet, so its index will be the current count: with three rows present,
    // this one is selected if the selection is 3. The answer is baked into the text's ~NN codes,
    // which is why a selection change has to rebuild the rows.
    const bool selected = GetSelectedIndex() == GetCount();
    char status[300];
    std::snprintf(status, sizeof(status), selected ? "~41%s~~" : "~42%s~~", requirement);
    const int32_t sheet = isTalentIcon ? 1 : 0;
    // Sheet 0 is not created for a talent that has no name and no parent and is not of type four
    // or five. The talent sheet is never skipped.
    const bool skipSheet0 = !isTalentIcon && !TalentHasName(talent) &&
                            !(talent && talent->IsTypeFourOrFive()) && !TalentHasParent(talent);
    if (m_pParts && iconTexture[0] && !m_pParts->m_apIconTextures[sheet] && !skipSheet0)
    {
        char key[160];
        std::snprintf(key, sizeof(key), "14:%s", iconTexture);
        ITexture* texture = nullptr;
        GetTextureCache().GetTexture(texture, key);
        if (texture && CreateIconSheet(sheet, texture, 4, 4, 0))
        {
            int32_t cols = 1, rows = 1;
            IconGridFor(texture->GetWidth(), texture->GetHeight(), cols, rows);
            const int32_t c = cols > 16 ? 16 : cols, r = rows > 16 ? 16 : rows;
            // Columns minus one go in the high four bits and rows minus one in the low four, so 4
            // by 2 packs to 0x31. The clamp to 16 keeps each part within 15; a larger row count
            // would spill into the columns.
            m_pParts->m_aIconGen[sheet].SetLayout(uint8_t(((c - 1) << 4) | (r - 1)));
        }
    }
    const bool enabled = canRaise || leaf.GetLevel(hero) >= 1;
    // The order decides the status: type five shows none even when disabled, then a talent with a
    // parent gets its own text, then a disabled row or one without a talent. Otherwise the
    // requirement text written above stays.
    const char* localized = nullptr;
    if (talent && talent->IsTypeFive())
        status[0] = 0;
    else if (TalentHasParent(talent))
        localized = Localized(3614);
    else if (!enabled || !talent)
        localized = Localized(3600);
    if (localized) std::snprintf(status, sizeof(status), selected ? "~06%s~~" : "~87%s~~", localized);
    char text[128];
    std::snprintf(text, sizeof(text), selected ? "%s\t~88%s~~\t%s" : "%s\t~89%s~~\t%s", name,
                  shortText, status);
    const int32_t row = CMenuItemList::AddRow(text, false);
    if (row < 0) return;
    // The leaf index is stored because it can differ from the row number: leaves without a hero
    // are passed over, and the outfit list puts header rows in between.
    SetRowValue(row, i);
    SetRowEnabled(row, enabled);
}

// The tree is kept by address, not copied, so it must outlive its use by this list.
// OnSelectionChanged, GetRowFrameModel and DrawRow all read it later.
void CMenuItemSkills::SetSkills(const SSkillTree& tree, SCharacterRecord* hero)
{
    ClearRows();
    m_pTree = &tree;
    m_pHero = hero;
    for (int32_t i = 0; i < tree.m_iCount && i < SSkillTree::kMaxLeaves; ++i)
        AddSkillRow(i, tree.m_aLeaves[i]);
    CMenuItemList::ClampSelection();
    // ClearRows has already released the old frame models, so a hidden list stays without them
    // until RebuildRowModels is called.
    if (!IsHidden()) RebuildRowModels();
}

const char* CMenuItemSkills::GetRowFrameModel(int32_t row, bool focused) const
{
    const int32_t leaf = GetRowValue(row);
    // The outfit list's header rows hold negative values and so get null here, which its override
    // relies on to choose their models.
    if (!m_pTree || row < 0 || row >= GetCount() || leaf < 0 || leaf >= m_pTree->m_iCount) return nullptr;
    const ITalent* talent = m_pTree->m_aLeaves[leaf].GetSkill();
    // A name takes precedence over a parent, and both over the tabbed setting. A leaf without a
    // talent falls through to the last two choices.
    if (TalentHasName(talent))
    {
        const int32_t type = talent->GetType();
        if (type == 0 || type == 1)
            return focused ? "ui/models/m_team_skill_vorkan" : "ui/models/m_team_skill_vorkan_unfocus";
        if (type == 3)
            return focused ? "ui/models/m_team_skill_boost" : "ui/models/m_team_skill_boost_unfocus";
        return focused ? "ui/models/m_team_skill" : "ui/models/m_team_skill_unfocus";
    }
    if (TalentHasParent(talent))
        return focused ? "ui/models/m_team_skill_special" : "ui/models/m_team_skill_special_unfocus";
    if (m_bTabbedModels)
        return focused ? "ui/models/m_team_skill_passive" : "ui/models/m_team_skill_passive_unfocus";
    return focused ? "ui/models/m_team_stats" : "ui/models/m_team_stats_unfocus";
}

void CMenuItemSkills::RebuildRowModels()
{
    ReleaseRowModels();
    if (!m_pParts) return;
    // Only the visible page gets models: with top 5, page size 5 and 8 rows, these are rows 5 to
    // 7.
    const int32_t end = m_iTop + m_uPageSize < GetCount() ? m_iTop + m_uPageSize : GetCount();
    for (int32_t row = m_iTop; row < end && m_pParts->m_iRowModels < SListBoxParts::kMaxRowModels; ++row)
    {
        const char* name = GetRowFrameModel(row, row == GetSelectedIndex());
        CSafePtr<IModel>& model = m_pParts->m_aRowModels[m_pParts->m_iRowModels];
        // A row without a frame still takes a slot, filled with the invisible model, and the
        // counter advances even if loading fails. DrawRow finds a row's model at row minus m_iTop,
        // so a skipped slot would shift the ones after it.
        GetMenuMgr().LoadModel(model, name ? name : "ui/models/m_invis.igb", 14, 0);
        if (model) GetMenuMgr().AttachModel(model, 0);
        ++m_pParts->m_iRowModels;
    }
}

void CMenuItemSkills::OnSelectionChanged(int32_t previous)
{
    (void)previous;
    // Row texts and frame models both depend on the selection, so everything is rebuilt. The hero
    // is passed by value and survives ClearRows nulling the member. The call is virtual, so an
    // outfit list rebuilds its headers too.
    if (m_pTree) SetSkills(*m_pTree, m_pHero);
    // The team menu's help bar and description follow the selected row.
    if (CMenuTeam* team = GetLiveTeamMenu()) team->OnFocusChange(-1, this);
}

void CMenuItemSkills::DrawSkillIcon(const CSkillLeaf& leaf, const float (&position)[3], float size, bool draw,
                                    float alpha, bool enabled, int32_t row)
{
    // The cell is the hero's override or the skill's own; a skill without an icon has none.
    uint16_t cell = 0;
    leaf.GetIconIndex(&cell);
    // AddIcon takes the cell as one byte, so larger values must stop here; 300 would otherwise be
    // drawn as cell 44.
    if (!draw || !m_pParts || cell > 255) return;
    char texture[64] = {};
    if (const ITalent* talent = leaf.GetSkill()) talent->GetIconTexture(texture, int32_t(sizeof(texture)));
    const int32_t sheet = std::strstr(texture, "talent_icons") ? 1 : 0;
    if (!m_pParts->m_aIconModels[sheet]) return;
    const float a = alpha < 0.0f ? GetSceneAlpha() : alpha;
    float rgba[4] = {a, a, a, a};
    if (!enabled)
    {
        rgba[0] = 1.0f;
        rgba[1] = rgba[2] = 0.0f;
    }
    // All four channels are scaled, alpha included: a disabled, unselected row at alpha 1 ends as
    // 0.666, 0, 0, 0.666.
    if (row != GetSelectedIndex())
        for (float& channel : rgba)
            channel *= 0.666f;
    m_pParts->m_aIconGen[sheet].AddIcon(position, rgba, size - 1.0f, uint8_t(cell), 0.0f, 255);
}

void CMenuItemSkills::DrawRow(int32_t position, float x, float y, float width, float height)
{
    (void)width;
    (void)height;
    const char* text = GetRowText(position);
    CTextLayer* layer = GetMenuMgr().GetTextLayer();
    if (!text || !layer || IsHidden()) return;
    const float a = GetSceneAlpha();
    const float grey = position == GetSelectedIndex() ? 1.0f : 0.5f;
    const float rgba[4] = {grey, grey, grey, a};
    char buffer[256];
    const char* parts[kMaxColumns];
    SplitColumns(text, buffer, int32_t(sizeof(buffer)), parts, kMaxColumns);
    // Leaf rows lay their columns out two by two: 0 and 1 at +8.5, 2 and 3 at -8.5. Header rows
    // use the single-line placement in the loop below.
    static const float kOffsetX[4] = {38.0f, 0.0f, 38.0f, 0.0f};
    static const float kOffsetY[4] = {8.5f, 8.5f, -8.5f, -8.5f};
    static const uint32_t kAlign[4] = {8u, 10u, 8u, 10u};
    const int32_t leaf = GetRowValue(position);
    const bool isLeaf = m_pTree && leaf >= 0 && leaf < m_pTree->m_iCount;
    const float rowX = float(m_iX) + x;
    const float rowY = float(m_iY) + y;
    // The skill's icon and the row's list model beside it, shifted when the leaf has a
    // talent; then the row's frame model.
    const CSkillLeaf* node = isLeaf ? &m_pTree->m_aLeaves[leaf] : nullptr;
    const float shift = node && node->GetSkill() ? 24.0f : 0.0f;
    const float middle = rowY + float(m_iElementHeight) * 0.5f;
    if (node)
    {
        DrawSkillIcon(*node, {rowX + 16.0f + shift, 1.0f, middle}, 32.0f, true, a, IsRowEnabled(position),
                      position);
        if (a > 0.75f) PlaceMenuModel(GetRowModel(position), rowX + 16.0f + shift, -10.0f, middle);
    }
    // Below alpha 0.25 the frame model is still placed, but 9999 units away, since it stays
    // attached whether or not the row is visible.
    if (m_pParts && position - m_iTop >= 0 && position - m_iTop < m_pParts->m_iRowModels)
        PlaceMenuModel(m_pParts->m_aRowModels[position - m_iTop], rowX + shift, 0.0f,
                       middle + (a < 0.25f ? 9999.0f : 0.0f));
    for (int32_t c = 0; c < m_uColumnCount && c < kMaxColumns; ++c)
    {
        if (!parts[c] || !parts[c][0]) continue;
        float ox = isLeaf ? kOffsetX[c] : (c == 0 ? 28.0f : 0.0f);
        const float oy = isLeaf ? kOffsetY[c] : 0.0f;
        uint32_t align = isLeaf ? kAlign[c] : (c == 0 ? 8u : 10u);
        const ITalent* talent = isLeaf ? m_pTree->m_aLeaves[leaf].GetSkill() : nullptr;
        // The unsigned cast matters: byte 0x80 is 128 and passes the test, but as a signed char it
        // would be negative and fail. In column 0 with a talent, the offset becomes 38 - 76 + 24 =
        // -14.
        if (isLeaf && static_cast<unsigned char>(parts[c][0]) > 'z' && parts[c][0] != '~' &&
            !(talent && talent->IsTypeFourOrFive()) && m_pTree->m_aLeaves[leaf].GetSkillInfo() > 99)
        {
            ox -= 76.0f;
            align = 10u;
        }
        if (isLeaf && talent && c != 1) ox += 24.0f;
        layer->DrawText(0, int32_t(rowX + ox), int32_t(rowY + oy), m_iWidth, m_iElementHeight, 1.0f, align,
                        rgba, parts[c]);
    }
}

void CMenuItemOutfits::SetSkills(const SSkillTree& tree, SCharacterRecord* hero)
{
    CMenuItemSkills::ClearRows();
    m_pTree = &tree;
    m_pHero = hero;
    // With a single leaf the header rows are left out, and only that leaf's row can appear.
    const bool single = tree.m_iCount == 1;
    const int32_t skins = hero ? int32_t(hero->CountSkins()) : 0;
    int32_t leaf = 0;
    for (int32_t k = 0; k < skins; ++k)
    {
        if (!single)
        {
            char name[64] = {};
            const bool unlocked = hero->IsSkinUnlocked(k);
            // An unlocked skin shows the name its data gives it (skin_N_name), or its code
            // when the data names none.
            if (unlocked && hero->FormatSkinDisplayName(name, int32_t(sizeof(name)), k + 1, false) <= 0)
                hero->FormatSkinName(name, int32_t(sizeof(name)), k, false);
            else if (!unlocked)
                strcpy_Safe(name, Localized(3600), int32_t(sizeof(name)));
            const char* marker = k == int32_t(hero->m_uSkinIndex) ? Localized(3621) : " ";
            char text[128];
            std::snprintf(text, sizeof(text), "~45%s~~\t~88%s~~", name, marker);
            const int32_t row = CMenuItemList::AddRow(text, false);
            // Headers store -1 - k, so skin 0 is -1 and skin 3 is -4. This keeps them apart from
            // leaf indices, which are 0 or more, and GetRowFrameModel reverses it the same way.
            if (row >= 0) SetRowValue(row, -1 - k);
        }
        // The cursor only moves forward, so leaves must be grouped by ascending skin. For leaf
        // skins 0, 0, 2, skin 0 takes two rows, skin 1 none and skin 2 the third.
        while (leaf < tree.m_iCount && leaf < SSkillTree::kMaxLeaves && LeafSkin(tree.m_aLeaves[leaf]) == k)
        {
            AddSkillRow(leaf, tree.m_aLeaves[leaf]);
            ++leaf;
            if (single) break;
        }
    }
    CMenuItemList::ClampSelection();
    if (!IsHidden()) RebuildRowModels();
}

const char* CMenuItemOutfits::GetRowFrameModel(int32_t row, bool focused) const
{
    if (const char* model = CMenuItemSkills::GetRowFrameModel(row, focused)) return model;
    const int32_t value = GetRowValue(row);
    if (value >= 0 || row < 0 || row >= GetCount() || !m_pHero) return nullptr;
    const int32_t skin = -1 - value;
    // The lock is tested before the mark, so a locked skin shows the locked model even if its bit
    // is set.
    if (!m_pHero->IsSkinUnlocked(skin)) return "ui/models/m_common_list_locked";
    return IsSkinMarked(skin) ? "ui/models/m_common_list_minus" : "ui/models/m_common_list_plus";
}

void CMenuItemOutfits::SetCurrentOutfit(const SCharacterRecord* hero)
{
    // Earlier marks are dropped, leaving at most one: skin index 2 gives mask 4. A null hero, or
    // an index above 3, which MarkSkin ignores, leaves none.
    m_uMarkedSkins = 0;
    if (hero) MarkSkin(int32_t(hero->m_uSkinIndex));
}

void CMenuItemSkills::AddMarkerIcon(const float (&position)[3], const float (&size)[2], uint8_t cell, uint8_t value)
{
    if (!m_pParts) return;
    // Full white: unlike DrawSkillIcon, neither scene alpha nor selection dims this icon.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_pParts->m_aIconGen[0].AddIconEx(position, white, size, cell, 0.0f, value);
}
