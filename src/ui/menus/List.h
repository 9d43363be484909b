// The list widget: rows of text from one process-wide pool of 128, each list's order of
// rows in a row table from a pool of 9, one selected row that the list shows as its text,
// steps with left and right, accept as a command line and the user-interface variable;
// and the cycle list, whose accept moves to the next row.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "render/Model.h"
#include "ui/menus/MenuItem.h"

struct SUIVarValue;

// One row of a list.
class CListItem
{
  public:
    static constexpr int32_t kTextSize = 85;
    static constexpr uint8_t kEnabled = 1u << 0;
    // The row was read from the menu file: its text may be run as part of the list command.
    static constexpr uint8_t kFromFile = 1u << 1;

    CListItem();
    virtual ~CListItem();
    CListItem(const CListItem&) = delete;
    CListItem& operator=(const CListItem&) = delete;

    // Releases the row's model, then loads and attaches the named one (none for "").
    void SetModel(const char* name);

    char m_szText[kTextSize] = {};
    int32_t m_iValue = 0;
    uint32_t m_uColor = 0;
    uint32_t m_uColor2 = 0;
    CSafePtr<IModel> m_model;
    uint8_t m_auIcons[3] = {255, 255, 255};
    uint8_t m_auIcons2[3] = {255, 255, 255};
    uint8_t m_uTag = 0;
    uint8_t m_uFlags = kEnabled;
};

// A list's rows in display order: indices into the row pool.
struct SListRowTable
{
    static constexpr int32_t kMaxRows = 128;
    uint8_t m_auRows[kMaxRows] = {};
    int32_t m_iCount = 0;
};

// The two process-wide pools.
namespace ListPools
{
constexpr int32_t kRows = 128;
constexpr int32_t kTables = 9;
constexpr uint8_t kNoRow = 255;
// A fresh row, its pool index in outIndex; null when all 128 are alive.
CListItem* TakeRow(uint8_t& outIndex);
void GiveRow(uint8_t index);
CListItem* GetRow(uint8_t index);
int32_t GetRowsInUse();
SListRowTable* TakeTable();
void GiveTable(SListRowTable* table);
int32_t GetTablesInUse();
// The table's position in its pool (0..8), -1 for none.
int32_t TableIndex(const SListRowTable* table);
} // namespace ListPools

// Converts between four 0..1 floats and a packed colour (red in the low byte).
uint32_t PackListColor(const float (&rgba)[4]);
void UnpackListColor(uint32_t packed, float (&rgba)[4]);

class CMenuItemList : public CMenuItemText
{
  public:
    CMenuItemList();
    ~CMenuItemList() override;

    bool SaveState(SMenuHistoryRecord& record) override;
    bool RestoreState(const SMenuHistoryRecord& record) override;
    void Update() override;
    void UpdateFromGameVar() override;
    int32_t Activate() override;
    void ReadAttributes(const XmlbNode* element) override;
    CMenuItem* Step(const SNavStep& direction) override;
    CMenuItemList* AsList() override { return this; }

    // Row operations; a position outside 0..count-1 is out of range: setters ignore it.
    virtual int32_t AddRow(const char* text, bool sorted);
    virtual bool IsRowEnabled(int32_t i) const;
    virtual void SetRowEnabled(int32_t i, bool enabled);
    virtual void SetRowColor(int32_t i, const float (&rgba)[4]);
    virtual void GetRowColor(int32_t i, float (&rgba)[4]) const;
    virtual void SetRowColor2(int32_t i, const float (&rgba)[4]);
    virtual void GetRowColor2(int32_t i, float (&rgba)[4]) const;
    virtual int32_t GetRowIcon(int32_t i, int32_t k) const;
    virtual void SetRowIcon(int32_t i, int32_t icon, int32_t k);
    virtual int32_t GetRowIcon2(int32_t i, int32_t k) const;
    virtual void SetRowIcon2(int32_t i, int32_t icon, int32_t k);
    virtual uint8_t GetRowTag(int32_t i) const;
    virtual void SetRowTag(int32_t i, uint8_t tag);
    virtual IModel* GetRowModel(int32_t i) const;
    // Gives row i's record back to the pool and removes its position (the rows after it
    // move up), so that every record goes back exactly once.
    virtual bool FreeRowItem(int32_t i);
    virtual bool ClearRows();
    virtual int32_t ClampSelection();
    virtual int32_t GetSelectedIndex() const { return m_iSelected; }
    virtual int32_t GetSelectedKey() const { return 0; }
    virtual void SetSelectedIndex(int32_t i);
    virtual void SelectByValue(int32_t value);
    virtual void SelectByText(const char* text, bool exact);
    virtual void SetValue(const SUIVarValue& record);
    virtual void SetRowValue(int32_t i, int32_t value);
    virtual const char* GetRowText(int32_t i) const;
    virtual void SetRowText(int32_t i, const char* text);

    int32_t GetCount() const { return m_pRows ? m_pRows->m_iCount : 0; }
    int32_t GetRowValue(int32_t i) const;
    int32_t GetSelectedValue() const;
    const char* GetSelectedText() const;
    int32_t FindRowByText(const char* text, bool exact) const;
    uint8_t GetRowId(int32_t i) const;
    void SetScrollArrows(bool above, bool below);
    uint8_t GetScrollFlags() const { return m_uScrollFlags; }
    bool HasRowTable() const { return m_pRows != nullptr; }
    bool IsRowFromFile(int32_t i) const;
    const char* GetListCommand() const { return m_listCmd.c_str(); }

  protected:
    CListItem* Row(int32_t i) const;
    bool InRange(int32_t i) const { return i >= 0 && i < GetCount(); }
    // Gives the selected row's text (and position) to the setter of the item's variable.
    void StoreSelection(bool withPosition);

    int16_t m_iSelected = 0;
    handle_str<2> m_listCmd;
    handle_str<2> m_disabledModel;
    uint8_t m_uScrollFlags = 0;
    SListRowTable* m_pRows = nullptr;
};

// A list whose accept moves to the next row and stores it in its variable.
class CMenuItemListCycle : public CMenuItemList
{
  public:
    void HandleActions(uint32_t actions) override { CMenuItem::HandleActions(actions); }
    int32_t Activate() override;
    CMenuItem* Step(const SNavStep& direction) override { return CMenuItem::Step(direction); }
};
