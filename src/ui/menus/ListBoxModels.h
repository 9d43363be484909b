// The model list box: a list box whose rows show a model each (a model file, a hero's
// head or a logo, named by the row's first column) with the other columns as text beside
// it; with three or more columns a grid of cells per line, left and right moving between
// the cells. The cell models of every such box share one array of 32. The codex list: a
// list box with rows 24 high that remembers whether it lists playable characters.
#pragma once
#include <cstdint>

#include "ui/menus/ListBox.h"

class CMenuItemListBoxModels : public CMenuItemListBox
{
  public:
    static constexpr int32_t kMaxCellModels = 32;
    enum EType : uint32_t
    {
        kGeneral = 0,
        kHead = 1,
        kLogo = 2,
    };

    ~CMenuItemListBoxModels() override;
    void SetHidden(bool hidden) override;
    void Update() override;
    bool HandleMouse(uint32_t actions) override;
    void ReadAttributes(const XmlbNode* element) override;
    CMenuItem* Step(const SNavStep& direction) override;
    bool ClearRows() override;
    void DrawRow(int32_t position, float x, float y, float width, float height) override;
    void RebuildRowModels() override;

    CMenuItemListBoxModels* AsListBoxModels() override { return this; }

    void ReleaseCellModels();
    // The grid line and cell under a point of the menu; false in a gap, outside the cells or
    // on a cell without a row.
    bool GridCellAt(float mx, float my, int32_t& line, int32_t& cell) const;
    // The chosen cell's (grid) or row's first column, at most 63 characters.
    void GetSelectedName(char (&out)[64]) const;

    bool IsGrid() const { return m_uColumnCount >= 3; }
    uint32_t GetListBoxType() const { return m_uListBoxType; }
    // The resource group the row models load from (a screen whose models sit in a package
    // loads them from that package's group).
    void SetModelGroup(uint32_t group) { m_uModelGroup = group; }
    int32_t GetSelectedColumn() const { return m_iSelectedColumn; }
    void SetSelectedColumn(int32_t column) { m_iSelectedColumn = column; }
    // The lines of the grid that hold at least one cell.
    int32_t GetLineCount() const;

    // The shared cell models: model i belongs to row i in load order, and their owner.
    static int32_t GetCellModelCount();
    static IModel* GetCellModel(int32_t i);
    static const char* GetCellModelName(int32_t i);
    static const CMenuItemListBoxModels* GetCellOwner();
    static float GetCellHeight();

  private:
    // The box's highlight model (the list box's), null without one.
    IModel* Highlight() const;

    uint32_t m_uListBoxType = kGeneral;
    uint32_t m_uModelGroup = 14;
    int32_t m_iSelectedColumn = 0;
};

class CMenuItemListCodex : public CMenuItemListBox
{
  public:
    static constexpr uint8_t kNotPlayable = 1u << 1;
    void ReadAttributes(const XmlbNode* element) override;
    uint8_t GetCodexFlags() const { return m_uCodexFlags; }

  private:
    uint8_t m_uCodexFlags = 0;
};
