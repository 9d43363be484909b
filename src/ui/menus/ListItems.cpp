// The list of child items and the character list.
#include "ui/menus/ListItems.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"

// ---------------------------------------------------------------------------------------
// The shared child map

namespace
{
// The head a character list shows for a character whose own head model cannot be made.
constexpr const char* kUnknownHeadModel = "ui/models/characters/9999.igb";
// One sorted array serves every list of child items, so each user filters by m_pList. Insert and
// RemoveList shift entries, which means a pointer to an entry is good only until the next change
// to the map, even one made by another list.
struct SChildMap
{
    CMenuItemListItemKey m_aKeys[ListChildMap::kCapacity];
    CMenuItemListItem m_aEntries[ListChildMap::kCapacity];
    int32_t m_iCount = 0;

    void Insert(const CMenuItemListItemKey& key, const CMenuItemListItem& entry)
    {
        // A full map drops the new entry and the caller is not told.
        if (m_iCount >= ListChildMap::kCapacity) return;
        int32_t at = m_iCount;
        // Shifts larger keys up to open a gap, which keeps the array in key order. Since the test
        // is strict, a duplicate key goes in after the existing one and does not replace it.
        while (at > 0 && key < m_aKeys[at - 1])
        {
            m_aKeys[at] = m_aKeys[at - 1];
            m_aEntries[at] = m_aEntries[at - 1];
            --at;
        }
        m_aKeys[at] = key;
        m_aEntries[at] = entry;
        ++m_iCount;
    }
    // Packs the remaining entries towards the front in their old order: with owners A, B, A,
    // removing A leaves B at index 0 and a count of 1.
    void RemoveList(const CMenuItemListItems* list)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < m_iCount; ++i)
        {
            if (m_aKeys[i].m_pList == list) continue;
            m_aKeys[kept] = m_aKeys[i];
            m_aEntries[kept] = m_aEntries[i];
            ++kept;
        }
        m_iCount = kept;
    }
};
SChildMap g_childMap;

// A row text that would add commands to a child's use line: ";", a line break or any
// other control byte.
bool IsSafeCommandText(const char* text)
{
    // Reading the bytes as unsigned matters: where char is signed, a byte of 0x80 or above would
    // be negative and fail the control-byte test, which would refuse accented text.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        if (*c == ';' || *c < 0x20 || *c == 0x7F) return false;
    return true;
}

// The one character-list record.
struct SCharDataPool
{
    alignas(CMenuItemCharData) unsigned char m_storage[sizeof(CMenuItemCharData)];
    bool m_bInUse = false;
    CMenuItemCharData* Take()
    {
        if (m_bInUse) return nullptr;
        m_bInUse = true;
        return new (m_storage) CMenuItemCharData();
    }
    void Give(CMenuItemCharData* record)
    {
        if (!record || !m_bInUse) return;
        // The record was built with placement new, so its destructor is called by hand and no
        // memory is freed. The null test above keeps a list that got no record from giving back
        // another list's.
        record->~CMenuItemCharData();
        m_bInUse = false;
    }
};
SCharDataPool g_charData;
} // namespace

int32_t ListChildMap::GetCount()
{
    return g_childMap.m_iCount;
}
const CMenuItemListItemKey* ListChildMap::GetKey(int32_t i)
{
    return i >= 0 && i < g_childMap.m_iCount ? &g_childMap.m_aKeys[i] : nullptr;
}
// The pointer leads into the shared array, so do not keep it across an AddChildItem or
// ClearChildItems call on any list.
CMenuItemListItem* ListChildMap::GetEntry(int32_t i)
{
    return i >= 0 && i < g_childMap.m_iCount ? &g_childMap.m_aEntries[i] : nullptr;
}

// ---------------------------------------------------------------------------------------
// The list of child items

CMenuItemListItems::~CMenuItemListItems()
{
    // The map outlives the list, and entries left behind would carry a key pointing at a destroyed
    // object.
    CMenuItemListItems::ClearChildItems();
}

void CMenuItemListItems::ClearChildItems()
{
    g_childMap.RemoveList(this);
}

// Stores just the name and the row; ReadLinks looks up the item itself later, through the owning
// menu.
void CMenuItemListItems::AddChildItem(const char* name, int32_t row)
{
    CMenuItemListItem entry;
    entry.m_name = name && name[0] ? handle_str<2>(name) : handle_str<2>();
    g_childMap.Insert(CMenuItemListItemKey{this, row}, entry);
}

// Here k counts this list's own entries in key order, not positions in the shared map. Past the
// last one, or for a negative k, the result is null.
CMenuItemListItem* CMenuItemListItems::GetChild(int32_t k) const
{
    int32_t seen = 0;
    for (int32_t i = 0; i < g_childMap.m_iCount; ++i)
    {
        if (g_childMap.m_aKeys[i].m_pList != this) continue;
        if (seen++ == k) return &g_childMap.m_aEntries[i];
    }
    return nullptr;
}

int32_t CMenuItemListItems::GetChildCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < g_childMap.m_iCount; ++i)
        count += g_childMap.m_aKeys[i].m_pList == this ? 1 : 0;
    return count;
}

void CMenuItemListItems::ReadAttributes(const XmlbNode* element)
{
    CMenuItemList::ReadAttributes(element);
    // Keeps the list's own use command as the prefix from which RefreshChildren builds each
    // child's command line.
    m_listUseCmd = m_useCmd;
    // Reading the attributes again would otherwise add every child a second time, as the map
    // accepts duplicate keys.
    ClearChildItems();
    // Row 0 goes to the item that has the list's own name; child elements take the rows from 1 on.
    AddChildItem(GetName(), 0);
    if (!element) return;
    int32_t row = 1;
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (strcasecmp(child->GetName(), "childitem") != 0) continue;
        const char* name = child->FindAttribute("name");
        // An element without a name uses up no row number: a named, an unnamed and another named
        // child get rows 1, none and 2.
        if (!name || !name[0]) continue;
        AddChildItem(name, row++);
    }
}

// Turns the stored names into item pointers. A name that is not found, or that is not a text item,
// becomes null, and the rest of the class skips such entries. The refresh comes last because it
// writes through these pointers.
bool CMenuItemListItems::ReadLinks(const XmlbNode* element)
{
    for (int32_t i = 0; i < g_childMap.m_iCount; ++i)
    {
        if (g_childMap.m_aKeys[i].m_pList != this) continue;
        CMenuItemListItem& entry = g_childMap.m_aEntries[i];
        CMenuItem* item = m_pOwner ? m_pOwner->FindItem(entry.m_name.c_str()) : nullptr;
        entry.m_pItem = item && item->IsTextItem() ? static_cast<CMenuItemText*>(item) : nullptr;
    }
    const bool ok = CMenuItem::ReadLinks(element);
    RefreshChildren();
    return ok;
}

// Like the other row changes below, this lets the base list change first and then rewrites the
// children, which hold copies of the row text, state and tag.
int32_t CMenuItemListItems::AddRow(const char* text, bool sorted)
{
    const int32_t row = CMenuItemList::AddRow(text, sorted);
    RefreshChildren();
    return row;
}

void CMenuItemListItems::SetRowEnabled(int32_t i, bool enabled)
{
    CMenuItemList::SetRowEnabled(i, enabled);
    RefreshChildren();
}

void CMenuItemListItems::SetRowTag(int32_t i, uint8_t tag)
{
    CMenuItemList::SetRowTag(i, tag);
    RefreshChildren();
}

bool CMenuItemListItems::FreeRowItem(int32_t i)
{
    const bool ok = CMenuItemList::FreeRowItem(i);
    RefreshChildren();
    return ok;
}

bool CMenuItemListItems::ClearRows()
{
    const bool ok = CMenuItemList::ClearRows();
    RefreshChildren();
    return ok;
}

// Copies each row into the child bound to it by m_iRow. The binding is fixed, so this list does
// not scroll.
void CMenuItemListItems::RefreshChildren()
{
    for (int32_t i = 0; i < g_childMap.m_iCount; ++i)
    {
        if (g_childMap.m_aKeys[i].m_pList != this) continue;
        const int32_t row = g_childMap.m_aKeys[i].m_iRow;
        CMenuItemText* item = g_childMap.m_aEntries[i].m_pItem;
        if (!item) continue;
        // Children beyond the last row are blanked, disabled and stripped of their command, so a
        // shrunken list leaves nothing to activate. With no rows at all the limit is -1, which
        // covers every child.
        if (row > GetCount() - 1)
        {
            item->SetText("");
            item->m_uFlags &= uint8_t(~CMenuItem::kEnabled);
            item->SetUseCommand(nullptr);
            item->SetAnimFilter(0);
            continue;
        }
        const char* text = GetRowText(row);
        item->SetText(text ? text : "");
        if (IsRowEnabled(row))
            item->m_uFlags |= CMenuItem::kEnabled;
        else
            item->m_uFlags &= uint8_t(~CMenuItem::kEnabled);
        item->SetAnimFilter(GetRowTag(row));
        // Without a command of its own, the list leaves the command of a child that has a row as
        // it is.
        if (m_listUseCmd.value())
        {
            // A row text that would add commands gives its child no use command.
            if (text && IsSafeCommandText(text))
            {
                char line[256];
                // A list command "pick" and a row text "abc" make "pick abc". Longer lines are cut
                // to 255 characters by the buffer.
                std::snprintf(line, sizeof(line), "%s %s", m_listUseCmd.c_str(), text);
                item->SetUseCommand(line);
            }
            else
                item->SetUseCommand(nullptr);
        }
    }
}

int32_t CMenuItemListItems::ClampSelection()
{
    CMenuItemList::ClampSelection();
    if (!m_pOwner) return 0;
    // Focus is cleared first and then given to the first enabled child in map order. If none is
    // enabled, the menu is left without a focus item.
    m_pOwner->SetFocusItem(nullptr);
    CMenuItem* first = nullptr;
    for (int32_t i = 0; i < g_childMap.m_iCount; ++i)
    {
        if (g_childMap.m_aKeys[i].m_pList != this) continue;
        CMenuItemText* item = g_childMap.m_aEntries[i].m_pItem;
        if (!item) continue;
        // Switching focus on and off runs both changes on every child, and each one ends up
        // unfocused before the chosen child gets the focus.
        item->SetFocused(true);
        item->SetFocused(false);
        if (!first && item->IsEnabled()) first = item;
    }
    if (first) m_pOwner->SetFocusItem(first);
    return 0;
}

int32_t CMenuItemListItems::GetSelectedIndex() const
{
    const CMenuItem* focus = m_pOwner ? m_pOwner->GetFocusItem() : nullptr;
    // Leaving early also stops a null focus from matching an entry whose item was never resolved.
    if (!focus) return -1;
    int32_t k = 0;
    for (int32_t i = 0; i < g_childMap.m_iCount; ++i)
    {
        if (g_childMap.m_aKeys[i].m_pList != this) continue;
        if (g_childMap.m_aEntries[i].m_pItem == focus) return k;
        // Unresolved entries are counted as well, so the result agrees with the index that
        // GetChild takes.
        ++k;
    }
    return -1;
}

void CMenuItemListItems::SetSelectedIndex(int32_t i)
{
    // The base call sets m_iSelected, and the search below uses that value and not the argument,
    // so focus follows whatever the base accepted.
    CMenuItemList::SetSelectedIndex(i);
    if (!m_pOwner) return;
    for (int32_t e = 0; e < g_childMap.m_iCount; ++e)
        if (g_childMap.m_aKeys[e].m_pList == this && g_childMap.m_aKeys[e].m_iRow == m_iSelected &&
            g_childMap.m_aEntries[e].m_pItem)
        {
            m_pOwner->SetFocusItem(g_childMap.m_aEntries[e].m_pItem);
            return;
        }
}

// ---------------------------------------------------------------------------------------
// The character list

CMenuItemListChars::CMenuItemListChars()
{
    // Null if another character list already holds the record. Such a list refuses rows in AddRow
    // and does nothing in RefreshChildren.
    m_pCharData = g_charData.Take();
}

CMenuItemListChars::~CMenuItemListChars()
{
    g_charData.Give(m_pCharData);
    m_pCharData = nullptr;
}

uint8_t CMenuItemListChars::GetShown(int32_t k) const
{
    if (!m_pCharData || k < 0 || k >= ListChildMap::kCapacity) return CMenuItemCharData::kShownNothing;
    return m_pCharData->m_auShown[k];
}

void CMenuItemListChars::SetHidden(bool hidden)
{
    // Calls the item base directly, then refreshes, because hiding works by giving the children
    // the invisible model.
    CMenuItem::SetHidden(hidden);
    RefreshChildren();
}

void CMenuItemListChars::Update()
{
    CMenuItem::Update();
    const bool focused = m_pOwner && m_pOwner->GetFocusItem() == this;
    SetScrollArrows(focused, focused);
}

void CMenuItemListChars::ReadAttributes(const XmlbNode* element)
{
    CMenuItemListItems::ReadAttributes(element);
    if (!element) return;
    const char* summary = element->FindAttribute("summary_items");
    m_summaryItems = summary && summary[0] ? handle_str<2>(summary) : handle_str<2>();
    // Done after the base has read its attributes, so that the list itself can take the focus;
    // Update shows the scroll arrows only while it has it.
    m_uFlags &= uint8_t(~kNeverFocus);
}

void CMenuItemListChars::SetFocused(bool on)
{
    CMenuItem::SetFocused(on);
    const int32_t count = GetCount();
    if (!on || count == 0) return;
    // Moves on from disabled rows, wrapping from the last to the first. The try count ends the
    // loop when every row is disabled, and the selection is then back where it began.
    for (int32_t tries = 0; tries < count && !IsRowEnabled(m_iSelected); ++tries)
        m_iSelected = int16_t(m_iSelected + 1 >= count ? 0 : m_iSelected + 1);
}

CMenuItem* CMenuItemListChars::Step(const SNavStep& direction)
{
    const int32_t count = GetCount();
    if (count == 0) return CMenuItem::Step(direction);
    // Steps past either end wrap: with 5 rows, down from row 4 gives row 0 and up from row 0 gives
    // row 4.
    int32_t selected = m_iSelected + direction.m_iDy;
    if (selected > count - 1) selected = 0;
    if (selected < 0) selected = count - 1;
    m_iSelected = int16_t(selected);
    // The first child shows the selected row, so moving the selection turns the whole display.
    // This must be set before the refresh, which counts from it.
    if (m_pCharData) m_pCharData->m_iFirstRow = int16_t(selected);
    RefreshChildren();
    GetMenuMgr().PlayUISound(0);
    return this;
}

int32_t CMenuItemListChars::AddRow(const char* text, bool sorted)
{
    if (!m_pCharData) return -1;
    return CMenuItemListItems::AddRow(text, sorted);
}

bool CMenuItemListChars::ClearRows()
{
    return CMenuItemListItems::ClearRows();
}

int32_t CMenuItemListChars::ClampSelection()
{
    CMenuItemListItems::ClampSelection();
    // Brings the display start in line with the selection that the base has just settled.
    if (m_iSelected >= 0 && m_pCharData) m_pCharData->m_iFirstRow = m_iSelected;
    return 0;
}

int32_t CMenuItemListChars::GetSelectedIndex() const
{
    // Gives the row after m_iSelected, wrapping at the end: with 5 rows, 2 gives 3 and 4 gives 0.
    // That is the row on the second child while m_iFirstRow equals m_iSelected. Code that needs
    // the stored selection reads the member.
    const int32_t next = m_iSelected + 1;
    return next > GetCount() - 1 ? 0 : next;
}

void CMenuItemListChars::SetSelectedIndex(int32_t i)
{
    CMenuItemListItems::SetSelectedIndex(i);
    const int32_t count = GetCount();
    if (count == 0) return;
    // An index past the end goes to the first row and a negative one to the last, the same wrap as
    // in Step.
    if (m_iSelected > count - 1) m_iSelected = 0;
    if (m_iSelected < 0) m_iSelected = int16_t(count - 1);
    if (m_pCharData) m_pCharData->m_iFirstRow = m_iSelected;
    RefreshChildren();
}

// Shows the rows as a ring that starts at m_iFirstRow: with 5 rows and a first row of 3, the
// children show rows 3, 4, 0, 1 and 2. Each child gets a head model, and its summary item, if
// there is one, the row's text.
void CMenuItemListChars::RefreshChildren()
{
    // A second character list has no record and shows nothing.
    if (!m_pCharData) return;
    const int32_t count = GetCount();
    int32_t k = 0;
    for (int32_t i = 0; i < ListChildMap::GetCount(); ++i)
    {
        const CMenuItemListItemKey* key = ListChildMap::GetKey(i);
        if (!key || key->m_pList != this) continue;
        CMenuItemText* item = ListChildMap::GetEntry(i)->m_pItem;
        int32_t r = m_pCharData->m_iFirstRow + k;
        if (count > 0)
        {
            // One correction is enough: the first row and k are both below the count for any child
            // that shows a row, so their sum stays under twice the count.
            if (r > count - 1) r -= count;
            if (r < 0) r += count;
        }
        char summaryName[80];
        // Summary items are found by prefix and a two-digit number from 1, so a prefix "sum" gives
        // "sum01" for the first child.
        std::snprintf(summaryName, sizeof(summaryName), "%s%02d", m_summaryItems.c_str(), int(k + 1));
        CMenuItem* summaryItem =
            m_summaryItems.value() && m_pOwner ? m_pOwner->FindItem(summaryName) : nullptr;
        CMenuItemText* summary =
            summaryItem && summaryItem->IsTextItem() ? static_cast<CMenuItemText*>(summaryItem) : nullptr;
        uint8_t& shown = m_pCharData->m_auShown[k < ListChildMap::kCapacity ? k : 0];
        // Children past the row count stay invisible, so no character appears twice in a short
        // list.
        if (item && k < count && !IsHidden())
        {
            const char* text = GetRowText(r);
            const bool named = text && text[0];
            CSafePtr<IModel> model;
            CMenuMgr& menus = GetMenuMgr();
            if (!named)
                menus.LoadModel(model, kMenuInvisibleModel, 14, 0);
            else if (!menus.LoadHeroHeadModel(model, text, true, 0))
            {
                // A character without a head model shows the stand-in head.
                ReleaseModel(model);
                menus.LoadModel(model, kUnknownHeadModel, 12, 0);
            }
            item->SetModel(model, nullptr);
            shown = named ? CMenuItemCharData::kShownHead : CMenuItemCharData::kShownInvisible;
            if (summary) summary->SetText(text ? text : "");
        }
        else if (item)
        {
            item->LoadModel(kMenuInvisibleModel, nullptr);
            shown = CMenuItemCharData::kShownInvisible;
            if (summary) summary->SetText("");
        }
        // Counts entries without an item as well, so a missing child leaves a gap and does not
        // shift the rows of those after it.
        ++k;
    }
}
