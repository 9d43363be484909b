// The list of child items: a list whose rows other text items of the menu show, one row
// each, with the children registered in one map of 16 entries shared by every such list;
// and the character list, a wrapping carousel of character heads over those children.
#pragma once
#include <cstdint>

#include "ui/menus/List.h"

class CMenuItemListItems;

struct CMenuItemListItemKey
{
    const CMenuItemListItems* m_pList = nullptr;
    int32_t m_iRow = 0;
    bool operator<(const CMenuItemListItemKey& other) const
    {
        if (m_pList != other.m_pList) return m_pList < other.m_pList;
        return m_iRow < other.m_iRow;
    }
};

struct CMenuItemListItem
{
    handle_str<2> m_name;
    CMenuItemText* m_pItem = nullptr;
};

// The shared child map: entries ordered by list, then row.
namespace ListChildMap
{
constexpr int32_t kCapacity = 16;
int32_t GetCount();
const CMenuItemListItemKey* GetKey(int32_t i);
CMenuItemListItem* GetEntry(int32_t i);
} // namespace ListChildMap

class CMenuItemListItems : public CMenuItemList
{
  public:
    ~CMenuItemListItems() override;

    void Update() override { CMenuItemText::Update(); }
    int32_t Activate() override { return CMenuItem::Activate(); }
    void ReadAttributes(const XmlbNode* element) override;
    bool ReadLinks(const XmlbNode* element) override;
    CMenuItem* Step(const SNavStep& direction) override { return CMenuItem::Step(direction); }
    int32_t AddRow(const char* text, bool sorted) override;
    void SetRowEnabled(int32_t i, bool enabled) override;
    void SetRowTag(int32_t i, uint8_t tag) override;
    bool FreeRowItem(int32_t i) override;
    bool ClearRows() override;
    int32_t ClampSelection() override;
    int32_t GetSelectedIndex() const override;
    void SetSelectedIndex(int32_t i) override;

    virtual void ClearChildItems();
    virtual void AddChildItem(const char* name, int32_t row);
    virtual void RefreshChildren();

    // This widget's child entry k (k = 0 is the widget itself), null past them.
    CMenuItemListItem* GetChild(int32_t k) const;
    int32_t GetChildCount() const;

  protected:
    // The use command of the menu file: the widget is its own row-0 child, so the command
    // its children are built from is kept apart from the one the widget shows.
    handle_str<2> m_listUseCmd;
};

struct CMenuItemCharData
{
    int16_t m_iFirstRow = 0;
    // What each entry shows (entries 0..15), as RefreshChildren chose it.
    enum EShown : uint8_t
    {
        kShownNothing = 0,
        kShownInvisible = 1,
        kShownHead = 2,
    };
    uint8_t m_auShown[ListChildMap::kCapacity] = {};
};

class CMenuItemListChars : public CMenuItemListItems
{
  public:
    CMenuItemListChars();
    ~CMenuItemListChars() override;

    void SetHidden(bool hidden) override;
    void Update() override;
    void HandleActions(uint32_t actions) override { CMenuItem::HandleActions(actions); }
    void OnMenuClosed() override {}
    void ReadAttributes(const XmlbNode* element) override;
    void SetFocused(bool on) override;
    CMenuItem* Step(const SNavStep& direction) override;
    // A second character list alive while the first holds the one record refuses rows.
    int32_t AddRow(const char* text, bool sorted) override;
    bool ClearRows() override;
    int32_t ClampSelection() override;
    int32_t GetSelectedIndex() const override;
    int32_t GetSelectedKey() const override { return m_pCharData ? m_pCharData->m_iFirstRow : 0; }
    void SetSelectedIndex(int32_t i) override;
    void RefreshChildren() override;

    bool HasCharData() const { return m_pCharData != nullptr; }
    // What entry k shows (CMenuItemCharData::EShown).
    uint8_t GetShown(int32_t k) const;

  private:
    CMenuItemCharData* m_pCharData = nullptr;
    handle_str<2> m_summaryItems;
};
