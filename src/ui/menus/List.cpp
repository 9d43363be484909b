// The list widget, its two row pools and the cycle list.
#include "ui/menus/List.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "core/Command.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/XmlbDocument.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuMgr.h"
#include "ui/hud/ProcRect.h"

// ---------------------------------------------------------------------------------------
// The pools

namespace
{
// Hands out N slots of raw storage. The ring holds the numbers of the free slots: Take reads at
// m_iRead and Give writes at m_iWrite, so a returned slot is reused last. With N = 4, taking 0 and
// 1 and giving 0 back makes the next takes 2, 3 and 0. Slot numbers travel as bytes, so N may not
// exceed 256.
template <class T, int32_t N> struct SRingPool
{
    // Raw bytes, so no T exists until Take builds one; the alignment must be that of T.
    alignas(T) unsigned char m_aStorage[N][sizeof(T)];
    bool m_abInUse[N] = {};
    uint8_t m_auRing[N];
    // The read and write positions are equal both when all slots are free and when none is, so the
    // free count is what tells the two apart.
    int32_t m_iRead = 0, m_iWrite = 0, m_iFree = N;

    SRingPool()
    {
        for (int32_t i = 0; i < N; ++i)
            m_auRing[i] = uint8_t(i);
    }
    // Live records are destroyed at exit and marked free, so that a list destroyed later
    // gives nothing back twice.
    ~SRingPool()
    {
        for (int32_t i = 0; i < N; ++i)
            if (m_abInUse[i])
            {
                At(i)->~T();
                m_abInUse[i] = false;
            }
        m_iFree = N;
    }
    // Makes no check of its own: the result is a real object only while the slot is marked in use.
    T* At(int32_t i) { return std::launder(reinterpret_cast<T*>(m_aStorage[i])); }
    T* Take(uint8_t& index)
    {
        // When the pool is empty the caller's index is left unwritten, so the returned pointer has
        // to be tested first.
        if (m_iFree == 0) return nullptr;
        const int32_t slot = m_auRing[m_iRead];
        m_iRead = (m_iRead + 1) % N;
        --m_iFree;
        m_abInUse[slot] = true;
        index = uint8_t(slot);
        // Built anew on each take, so nothing from the slot's last use carries over.
        return new (m_aStorage[slot]) T();
    }
    void Give(int32_t slot)
    {
        // Ignores slots that are out of range or already free. GiveTable relies on this for the -1
        // of an unknown table, and a second return cannot put one slot into the ring twice.
        if (slot < 0 || slot >= N || !m_abInUse[slot]) return;
        At(slot)->~T();
        m_abInUse[slot] = false;
        m_auRing[m_iWrite] = uint8_t(slot);
        m_iWrite = (m_iWrite + 1) % N;
        ++m_iFree;
    }
};

SRingPool<CListItem, ListPools::kRows>& RowPool()
{
    // Built on first use, so a list constructed during static initialisation already finds a
    // working pool.
    static SRingPool<CListItem, ListPools::kRows> s_pool;
    return s_pool;
}
SRingPool<SListRowTable, ListPools::kTables>& TablePool()
{
    static SRingPool<SListRowTable, ListPools::kTables> s_pool;
    return s_pool;
}

uint8_t ToByte(float f)
{
    return ColorByte(f);
}

bool TextsEqual(const char* a, const char* b, bool exact)
{
    return exact ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}
} // namespace

CListItem* ListPools::TakeRow(uint8_t& outIndex)
{
    return RowPool().Take(outIndex);
}
void ListPools::GiveRow(uint8_t index)
{
    RowPool().Give(index);
}
CListItem* ListPools::GetRow(uint8_t index)
{
    // An index whose row has been given back yields null, but if the slot was taken again it
    // yields the new row; an index must not be kept beyond its row's life.
    if (index >= kRows || !RowPool().m_abInUse[index]) return nullptr;
    return RowPool().At(index);
}
int32_t ListPools::GetRowsInUse()
{
    return kRows - RowPool().m_iFree;
}
SListRowTable* ListPools::TakeTable()
{
    // The slot number is dropped: a table is known by its address, and TableIndex finds the slot
    // when it is given back.
    uint8_t index = 0;
    return TablePool().Take(index);
}
int32_t ListPools::TableIndex(const SListRowTable* table)
{
    for (int32_t i = 0; i < kTables; ++i)
        if (TablePool().m_abInUse[i] && TablePool().At(i) == table) return i;
    return -1;
}
void ListPools::GiveTable(SListRowTable* table)
{
    TablePool().Give(TableIndex(table));
}
int32_t ListPools::GetTablesInUse()
{
    return kTables - TablePool().m_iFree;
}

uint32_t PackListColor(const float (&rgba)[4])
{
    // Component 0 sits in the lowest byte and component 3 in the highest; UnpackListColor depends
    // on this order.
    return uint32_t(ToByte(rgba[0])) | uint32_t(ToByte(rgba[1])) << 8 | uint32_t(ToByte(rgba[2])) << 16 |
           uint32_t(ToByte(rgba[3])) << 24;
}

void UnpackListColor(uint32_t packed, float (&rgba)[4])
{
    for (int32_t i = 0; i < 4; ++i)
        rgba[i] = float((packed >> (8 * i)) & 0xFFu) / 255.0f;
}

// ---------------------------------------------------------------------------------------
// A row

CListItem::CListItem() = default;

CListItem::~CListItem()
{
    // Giving a row back to the pool destroys it, so this is also where a removed or cleared row
    // takes its model off the screen.
    SetModel("");
}

void CListItem::SetModel(const char* name)
{
    // The old model goes first whatever the new name is, so an empty or null name simply clears
    // it. Detaching needs the handle and therefore comes before the release.
    if (m_model)
    {
        GetMenuMgr().DetachModel(m_model, 0);
        ReleaseModel(m_model);
    }
    if (!name || !name[0]) return;
    if (GetMenuMgr().LoadModel(m_model, name, 14, 0) && m_model) GetMenuMgr().AttachModel(m_model, 0);
}

// ---------------------------------------------------------------------------------------
// The list

CMenuItemList::CMenuItemList()
{
    // Null when no table is left; AddRow then refuses every row with -1.
    m_pRows = ListPools::TakeTable();
    // An empty list is passed over by focus walks until a row is added.
    SetSkip(true);
}

CMenuItemList::~CMenuItemList()
{
    // The rows go back before the table, since the table holds the only record of which pool rows
    // belong to this list.
    CMenuItemList::ClearRows();
    if (m_pRows) ListPools::GiveTable(m_pRows);
    m_pRows = nullptr;
}

CListItem* CMenuItemList::Row(int32_t i) const
{
    // Two steps lead to a row: its position in the list gives a pool index, and the pool gives the
    // record. Null for a position out of range, which the row getters and setters below turn into
    // a default or no action. Positions shift when rows are inserted or removed.
    if (!InRange(i)) return nullptr;
    return ListPools::GetRow(m_pRows->m_auRows[i]);
}

bool CMenuItemList::SaveState(SMenuHistoryRecord& record)
{
    record.m_auItemState[0] = uint32_t(GetSelectedIndex());
    return true;
}

bool CMenuItemList::RestoreState(const SMenuHistoryRecord& record)
{
    // Goes through SetSelectedIndex, so a saved index that no longer fits is ignored: 7 with five
    // rows leaves the selection as it is.
    SetSelectedIndex(int32_t(record.m_auItemState[0]));
    return true;
}

void CMenuItemList::Update()
{
    CMenuItemText::Update();
    const int32_t selected = GetSelectedIndex();
    if (!InRange(selected)) return;
    const char* text = GetRowText(selected);
    // The selected row's text goes to the linked field item if that is a text item, else to the
    // list itself. The cast is valid only because of the IsTextItem test.
    if (m_pFieldItem && m_pFieldItem->IsTextItem())
        static_cast<CMenuItemText*>(m_pFieldItem)->SetText(text);
    else
        SetText(text);
}

void CMenuItemList::UpdateFromGameVar()
{
    if (!m_pGameVarGetter) return;
    static SUIVarValue s_value;
    // The record is static and reused, so it is reset before the getter fills it; otherwise text
    // or flags of an earlier call could remain.
    s_value = SUIVarValue();
    m_pGameVarGetter(s_value);
    SetValue(s_value);
}

bool CMenuItemList::IsRowFromFile(int32_t i) const
{
    const CListItem* row = Row(i);
    return row && (row->m_uFlags & CListItem::kFromFile);
}

int32_t CMenuItemList::Activate()
{
    // Stays 0 unless a command is queued, which makes it 3. The list command and the use command
    // are independent, and both may be queued by one activation.
    int32_t result = 0;
    const int32_t selected = GetSelectedIndex();
    if (m_listCmd.value() && InRange(selected))
    {
        // Only rows the menu file holds are run as part of the list command: a row filled
        // from outside text (a player, lobby or save name) never becomes a command.
        if (IsRowFromFile(selected))
        {
            char line[256];
            strcpy_Safe(line, m_listCmd.c_str(), int32_t(sizeof(line)));
            size_t length = std::strlen(line);
            // There must be room for the semicolon and the terminator.
            if (length + 1 < sizeof(line))
            {
                line[length++] = ';';
                line[length] = 0;
            }
            const char* text = GetRowText(selected);
            // List command "go" and row "map1" give "go;map1". A row text that does not fit is
            // left out whole, not cut, and the list command is queued without it.
            if (text && length + std::strlen(text) < sizeof(line)) std::strcat(line, text);
            if (line[0] && GetCommand().Queue(line)) result = 3;
        }
    }
    if (m_useCmd.value() && GetCommand().Queue(m_useCmd.c_str())) result = 3;
    return result;
}

void CMenuItemList::ReadAttributes(const XmlbNode* element)
{
    CMenuItemText::ReadAttributes(element);
    if (!element) return;
    const char* listCmd = element->FindAttribute("listcmd");
    // A missing or empty attribute assigns an empty handle, so reading the attributes again also
    // clears an earlier command.
    m_listCmd = listCmd && listCmd[0] ? handle_str<2>(listCmd) : handle_str<2>();
    const char* disabled = element->FindAttribute("disabled_model");
    m_disabledModel = disabled && disabled[0] ? handle_str<2>(disabled) : handle_str<2>();
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (strcasecmp(child->GetName(), "listitem") != 0) continue;
        const char* infinal = child->FindAttribute("infinal");
        // Entries marked infinal="false" are left out, as are those without a value; an empty
        // value still makes a row.
        if (infinal && strcasecmp(infinal, "false") == 0) continue;
        const char* value = child->FindAttribute("value");
        if (!value) continue;
        const int32_t row = AddRow(value, false);
        // A negative result means that the table or the row pool is full, so further entries would
        // fail too.
        if (row < 0) break;
        if (CListItem* item = Row(row)) item->m_uFlags |= CListItem::kFromFile;
    }
    // Must follow the loop: the value is matched against the rows, and before they exist there
    // would be nothing to select.
    if (m_pGameVarGetter) UpdateFromGameVar();
}

void CMenuItemList::StoreSelection(bool withPosition)
{
    // Nothing is stored for an empty list, so the variable keeps its value until there are rows to
    // choose from.
    if (!m_pGameVarSetter || GetCount() == 0) return;
    static SUIVarValue s_value;
    s_value = SUIVarValue();
    const int32_t selected = GetSelectedIndex();
    const char* text = GetRowText(selected);
    s_value.m_text = text ? text : "";
    s_value.m_uFlags = SUIVarValue::kText;
    // The position is added on request: the cycle list stores text and index, sideways steps store
    // the text alone.
    if (withPosition)
    {
        s_value.m_iValue = selected;
        s_value.m_uFlags |= SUIVarValue::kInteger;
    }
    m_pGameVarSetter(kUIVarSet, s_value);
}

CMenuItem* CMenuItemList::Step(const SNavStep& direction)
{
    // Only sideways steps change the selection; vertical ones are left to the base class.
    if (direction.m_iDx == 0) return CMenuItem::Step(direction);
    const int32_t count = GetCount();
    const int32_t before = m_iSelected;
    if (count > 0)
    {
        int32_t next = m_iSelected + (direction.m_iDx < 0 ? -1 : 1);
        // Wraps at both ends: with five rows, right from 4 gives 5 and then 0, and left from 0
        // gives -1 and then 4. With a single row the selection returns to itself and no sound
        // plays, but the value is still stored.
        if (next >= count) next = 0;
        if (next < 0) next = count - 1;
        m_iSelected = int16_t(next);
    }
    if (m_iSelected != before) GetMenuMgr().PlayUISound(0);
    StoreSelection(false);
    return this;
}

int32_t CMenuItemList::AddRow(const char* text, bool sorted)
{
    // Returns the new row's position, or -1 if the table is missing or full or no pool row is
    // free. Both limits are checked before the list changes.
    if (!m_pRows || m_pRows->m_iCount >= SListRowTable::kMaxRows) return -1;
    uint8_t index = 0;
    CListItem* row = ListPools::TakeRow(index);
    if (!row) return -1;
    strcpy_Safe(row->m_szText, text ? text : "", CListItem::kTextSize);
    // Unsorted rows go at the end. A sorted one goes before the first greater text: adding "b" to
    // "a", "c" gives position 1, and equal texts keep their order of arrival. This expects the
    // rows to be sorted already.
    int32_t position = m_pRows->m_iCount;
    if (sorted)
    {
        for (int32_t i = 0; i < m_pRows->m_iCount; ++i)
        {
            const CListItem* other = ListPools::GetRow(m_pRows->m_auRows[i]);
            // Byte by byte as unsigned values: strcmp compares that way.
            if (other && std::strcmp(other->m_szText, row->m_szText) > 0)
            {
                position = i;
                break;
            }
        }
        // Runs from the end down, so each index is copied before its place is overwritten.
        for (int32_t i = m_pRows->m_iCount; i > position; --i)
            m_pRows->m_auRows[i] = m_pRows->m_auRows[i - 1];
    }
    m_pRows->m_auRows[position] = index;
    ++m_pRows->m_iCount;
    // Undoes the constructor's skip, so that focus walks stop at the list now.
    SetSkip(false);
    // Comes after the table entry and the count are in place, because it finds the row through
    // them.
    SetRowEnabled(position, true);
    return position;
}

bool CMenuItemList::IsRowEnabled(int32_t i) const
{
    const CListItem* row = Row(i);
    // A row that does not exist counts as enabled.
    return !row || (row->m_uFlags & CListItem::kEnabled);
}

void CMenuItemList::SetRowEnabled(int32_t i, bool enabled)
{
    CListItem* row = Row(i);
    if (!row) return;
    row->m_uFlags = enabled ? uint8_t(row->m_uFlags | CListItem::kEnabled)
                            : uint8_t(row->m_uFlags & ~CListItem::kEnabled);
    // A disabled row carries the disabled model if the list has one. In the other cases a model
    // the row still has is removed, so enabling a row clears its marker.
    if (!enabled && m_disabledModel.value())
        row->SetModel(m_disabledModel.c_str());
    else if (row->m_model)
        row->SetModel("");
}

void CMenuItemList::SetRowColor(int32_t i, const float (&rgba)[4])
{
    if (CListItem* row = Row(i)) row->m_uColor = PackListColor(rgba);
}

void CMenuItemList::GetRowColor(int32_t i, float (&rgba)[4]) const
{
    const CListItem* row = Row(i);
    // A missing row gives 0 for all four components.
    UnpackListColor(row ? row->m_uColor : 0u, rgba);
}

void CMenuItemList::SetRowColor2(int32_t i, const float (&rgba)[4])
{
    if (CListItem* row = Row(i)) row->m_uColor2 = PackListColor(rgba);
}

void CMenuItemList::GetRowColor2(int32_t i, float (&rgba)[4]) const
{
    const CListItem* row = Row(i);
    UnpackListColor(row ? row->m_uColor2 : 0u, rgba);
}

int32_t CMenuItemList::GetRowIcon(int32_t i, int32_t k) const
{
    const CListItem* row = Row(i);
    // The stored byte 255 stands for no icon and reads back as -1.
    if (!row || k < 0 || k > 2 || row->m_auIcons[k] == 255) return -1;
    return row->m_auIcons[k];
}

void CMenuItemList::SetRowIcon(int32_t i, int32_t icon, int32_t k)
{
    CListItem* row = Row(i);
    if (!row || k < 0 || k > 2) return;
    // Values outside a byte, and 255 itself, store as no icon, so 0 to 254 are usable: 300 is
    // stored as 255 and read back as -1.
    row->m_auIcons[k] = icon >= 0 && icon <= 255 ? uint8_t(icon) : uint8_t(255);
}

int32_t CMenuItemList::GetRowIcon2(int32_t i, int32_t k) const
{
    const CListItem* row = Row(i);
    if (!row || k < 0 || k > 2 || row->m_auIcons2[k] == 255) return -1;
    return row->m_auIcons2[k];
}

void CMenuItemList::SetRowIcon2(int32_t i, int32_t icon, int32_t k)
{
    CListItem* row = Row(i);
    if (!row || k < 0 || k > 2) return;
    row->m_auIcons2[k] = icon >= 0 && icon <= 255 ? uint8_t(icon) : uint8_t(255);
}

uint8_t CMenuItemList::GetRowTag(int32_t i) const
{
    const CListItem* row = Row(i);
    return row ? row->m_uTag : uint8_t(255);
}

void CMenuItemList::SetRowTag(int32_t i, uint8_t tag)
{
    if (CListItem* row = Row(i)) row->m_uTag = tag;
}

IModel* CMenuItemList::GetRowModel(int32_t i) const
{
    const CListItem* row = Row(i);
    return row ? static_cast<IModel*>(row->m_model) : nullptr;
}

bool CMenuItemList::FreeRowItem(int32_t i)
{
    if (!InRange(i)) return true;
    // The row is given back first, since the shift below overwrites its index. Removing position 1
    // of pool indices 4, 7, 9 leaves 4, 9, and later rows move down by one. The selection is not
    // adjusted here; ClampSelection brings it back into range.
    ListPools::GiveRow(m_pRows->m_auRows[i]);
    for (int32_t j = i; j + 1 < m_pRows->m_iCount; ++j)
        m_pRows->m_auRows[j] = m_pRows->m_auRows[j + 1];
    --m_pRows->m_iCount;
    return true;
}

bool CMenuItemList::ClearRows()
{
    if (!m_pRows) return true;
    for (int32_t i = 0; i < m_pRows->m_iCount; ++i)
        ListPools::GiveRow(m_pRows->m_auRows[i]);
    m_pRows->m_iCount = 0;
    return true;
}

int32_t CMenuItemList::ClampSelection()
{
    const int32_t count = GetCount();
    // An empty list ends with -1, and the next line turns that into 0 once there are rows again.
    // With three rows, a selection of 5 becomes 2.
    if (m_iSelected > count - 1) m_iSelected = int16_t(count - 1);
    if (m_iSelected < 0 && count > 0) m_iSelected = 0;
    return 0;
}

void CMenuItemList::SetSelectedIndex(int32_t i)
{
    // 0 is accepted even for an empty list; any other index must name an existing row, or the call
    // does nothing.
    if (i == 0 || (i >= 1 && i < GetCount())) m_iSelected = int16_t(i);
}

void CMenuItemList::SelectByValue(int32_t value)
{
    // The first row with the value wins; without a match the selection stays.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetRowValue(i) == value)
        {
            SetSelectedIndex(i);
            return;
        }
}

void CMenuItemList::SelectByText(const char* text, bool exact)
{
    const int32_t row = FindRowByText(text, exact);
    if (row >= 0) SetSelectedIndex(row);
}

void CMenuItemList::SetValue(const SUIVarValue& record)
{
    const bool hasText = (record.m_uFlags & SUIVarValue::kText) != 0;
    const bool hasInteger = (record.m_uFlags & SUIVarValue::kInteger) != 0;
    // The first row that fits either test wins, so the text has no priority over the position:
    // text "B" with integer 0 on rows "A", "B" selects row 0. Without a match the selection stays.
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        const char* text = GetRowText(i);
        if ((hasText && text && std::strcmp(text, record.m_text.c_str()) == 0) ||
            (hasInteger && record.m_iValue == i))
        {
            SetSelectedIndex(i);
            return;
        }
    }
}

void CMenuItemList::SetRowValue(int32_t i, int32_t value)
{
    if (CListItem* row = Row(i)) row->m_iValue = value;
}

const char* CMenuItemList::GetRowText(int32_t i) const
{
    const CListItem* row = Row(i);
    return row ? row->m_szText : nullptr;
}

void CMenuItemList::SetRowText(int32_t i, const char* text)
{
    if (CListItem* row = Row(i)) strcpy_Safe(row->m_szText, text ? text : "", CListItem::kTextSize);
}

int32_t CMenuItemList::GetRowValue(int32_t i) const
{
    const CListItem* row = Row(i);
    return row ? row->m_iValue : 0;
}

int32_t CMenuItemList::GetSelectedValue() const
{
    return GetRowValue(GetSelectedIndex());
}

const char* CMenuItemList::GetSelectedText() const
{
    // Without a valid selection this falls back to the first row's text, which is null for an
    // empty list.
    const int32_t selected = GetSelectedIndex();
    if (InRange(selected)) return GetRowText(selected);
    return GetRowText(0);
}

int32_t CMenuItemList::FindRowByText(const char* text, bool exact) const
{
    if (!text) return -1;
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        const char* row = GetRowText(i);
        if (row && TextsEqual(row, text, exact)) return i;
    }
    return -1;
}

uint8_t CMenuItemList::GetRowId(int32_t i) const
{
    // The pool index stays with the row while its position shifts, so it identifies a row across
    // inserts and removals for as long as the row lives.
    return InRange(i) ? m_pRows->m_auRows[i] : ListPools::kNoRow;
}

void CMenuItemList::SetScrollArrows(bool above, bool below)
{
    // Each flag that changes fires the item's arrow records with its new value.
    const bool wasAbove = (m_uScrollFlags & 1u) != 0, wasBelow = (m_uScrollFlags & 2u) != 0;
    // The new flags are stored before the animations fire; the old values were read above for the
    // comparison. Going from above only to both fires just the down arrow.
    m_uScrollFlags = uint8_t((above ? 1u : 0u) | (below ? 2u : 0u));
    if (above != wasAbove) TriggerMenuAnims(GetOwner(), this, kAnimListUpArrow, above, GetAnimFilter());
    if (below != wasBelow) TriggerMenuAnims(GetOwner(), this, kAnimListDownArrow, below, GetAnimFilter());
}

// ---------------------------------------------------------------------------------------
// The cycle list

int32_t CMenuItemListCycle::Activate()
{
    // Activating moves to the next row and stores it instead of queueing commands: with three
    // rows, 0, 1, 2 and then 0 again. It returns 3, as the plain list does after queueing a
    // command, or 0 when there are no rows.
    const int32_t count = GetCount();
    if (count == 0) return 0;
    int32_t next = m_iSelected + 1;
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    m_iSelected = int16_t(next);
    StoreSelection(true);
    return 3;
}
