// The list box: columns, pages, icons, row frames and bars, stepping and mouse selection.
#include "ui/menus/ListBox.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "core/data/XmlbDocument.h"
#include "render/ModelProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kMenuGroup = 14;
constexpr const char* kInvisible = "ui/models/m_invis.igb";

// One set of parts for each row table in the pool, matched by index, so the list that holds table
// 4 uses parts 4. The sets are static and outlive the boxes that use them.
SListBoxParts g_aParts[ListPools::kTables];

// Does nothing for an empty handle. The model is detached from the menu first, while the handle
// still refers to it, and only then released.
void ReleaseHeld(CSafePtr<IModel>& model)
{
    if (!model) return;
    GetMenuMgr().DetachModel(model, 0);
    ReleaseModel(model);
}

// Matches without regard to case and takes a single name, not a combination. A missing or unknown
// name gives 0, the same as left alignment.
int16_t AlignByName(const char* name)
{
    static const struct
    {
        const char* m_pszName;
        int16_t m_iValue;
    } kNames[] = {{"TEXT_ALIGN_LEFT", 0}, {"TEXT_ALIGN_CENTER_X", 1}, {"TEXT_ALIGN_RIGHT", 2},
                  {"TEXT_ALIGN_TOP", 4},  {"TEXT_ALIGN_CENTER_Y", 8}, {"TEXT_ALIGN_BOTTOM", 16}};
    for (const auto& n : kNames)
        if (name && strcasecmp(name, n.m_pszName) == 0) return n.m_iValue;
    return 0;
}

bool IsTrue(const char* value)
{
    return value && strcasecmp(value, "true") == 0;
}
} // namespace

CMenuItemListBox::CMenuItemListBox()
{
    // The base constructor has already tried to take a row table, so its index can pick the parts.
    // With no table the index is -1 and no parts are assigned, which is why the methods below test
    // m_pParts before using it.
    const int32_t table = ListPools::TableIndex(m_pRows);
    if (table >= 0) m_pParts = &g_aParts[table];
    m_uAlignX = 0;
}

CMenuItemListBox::~CMenuItemListBox()
{
    // The models are released before the generators they were created with are cleared. Clearing
    // matters because the next box given the same table index gets these same static parts, and
    // would otherwise start with this box's rectangles and icons.
    CMenuItemListBox::ReleaseResources();
    if (m_pParts)
    {
        m_pParts->m_frameRects.Clear();
        m_pParts->m_aIconGen[0].Clear();
        m_pParts->m_aIconGen[1].Clear();
    }
}

// Row models exist only while the box is shown: hiding releases them, and showing loads them again
// for the rows in the current window.
void CMenuItemListBox::SetHidden(bool hidden)
{
    CMenuItem::SetHidden(hidden);
    if (IsHidden())
        ReleaseRowModels();
    else
        RebuildRowModels();
}

// Lets go of each model the box holds, but keeps the model names and the rows. The texture
// pointers are only set to null, after which HasIconSheet answers false.
void CMenuItemListBox::ReleaseResources()
{
    ReleaseRowModels();
    if (!m_pParts) return;
    for (int32_t s = 0; s < 2; ++s)
    {
        ReleaseHeld(m_pParts->m_aIconModels[s]);
        m_pParts->m_apIconTextures[s] = nullptr;
    }
    ReleaseHeld(m_pParts->m_frameModel);
    m_pParts->m_pFrameTexture = nullptr;
    ReleaseHeld(m_pParts->m_highlight);
    m_uBoxFlags &= uint8_t(~kHighlightAttached);
}

bool CMenuItemListBox::SaveState(SMenuHistoryRecord& record)
{
    CMenuItemList::SaveState(record);
    // The first visible row goes into state slot 1, which RestoreState reads back from the same
    // slot.
    record.m_auItemState[1] = uint32_t(m_iTop);
    return true;
}

bool CMenuItemListBox::RestoreState(const SMenuHistoryRecord& record)
{
    CMenuItemList::RestoreState(record);
    m_iTop = int16_t(record.m_auItemState[1]);
    // The list may have a different number of rows than when the state was saved, so the restored
    // top row is fitted to the present count and selection.
    ClampSelection();
    return true;
}

// The index counts from the first visible row, not from the start of the list: with m_iTop at 3,
// index 0 is the model of row 3.
IModel* CMenuItemListBox::GetVisibleRowModel(int32_t i) const
{
    if (!m_pParts || i < 0 || i >= m_pParts->m_iRowModels) return nullptr;
    return m_pParts->m_aRowModels[i];
}

bool CMenuItemListBox::HasIconSheet(int32_t sheet) const
{
    return m_pParts && sheet >= 0 && sheet < 2 && m_pParts->m_apIconTextures[sheet] != nullptr;
}

const CProcIcons* CMenuItemListBox::GetIconGenerator(int32_t sheet) const
{
    return m_pParts && sheet >= 0 && sheet < 2 ? &m_pParts->m_aIconGen[sheet] : nullptr;
}

void CMenuItemListBox::ReadAttributes(const XmlbNode* element)
{
    CMenuItemList::ReadAttributes(element);
    if (!element) return;
    // The model of the item's first "list_focus" animation record is the highlight.
    for (int32_t sequence = 0; (m_uBoxFlags & kHighlightPending); ++sequence)
    {
        // Records of other types are passed over. The pending flag is cleared at the first
        // list_focus record, even if that names no model, so later reads don't search again; if no
        // such record exists, the flag stays set and the next read searches anew.
        const CMenuFocus* record = FindMenuAnim(this, sequence);
        if (!record) break;
        if (record->m_uType != kAnimListFocus) continue;
        if (!record->m_modelName.empty()) SetHighlightModel(record->m_modelName.c_str());
        m_uBoxFlags &= uint8_t(~kHighlightPending);
    }
    // Without a "columns" attribute the box has one column, as wide as the item and with the
    // item's own alignment.
    m_uColumnCount = 1;
    m_aColumns[0].m_iWidth = m_iWidth;
    m_aColumns[0].m_iAlign = int16_t(m_uAlignX);
    if (const char* columns = element->FindAttribute("columns"))
    {
        // The attribute is a count followed by a width and an alignment name for each column, for
        // example "2 120 TEXT_ALIGN_LEFT -10 TEXT_ALIGN_RIGHT". The count is held to
        // 0..kMaxColumns, and words after the last counted column are not read.
        const char* cursor = columns;
        const char* word = GetCommand().NextToken(&cursor);
        int32_t count = word ? int32_t(std::strtol(word, nullptr, 10)) : 0;
        count = count < 0 ? 0 : count > kMaxColumns ? kMaxColumns : count;
        m_uColumnCount = uint8_t(count);
        for (int32_t c = 0; c < count; ++c)
        {
            const char* width = GetCommand().NextToken(&cursor);
            m_aColumns[c].m_iWidth = int16_t(width ? std::strtol(width, nullptr, 10) : 0);
            m_aColumns[c].m_iAlign = AlignByName(GetCommand().NextToken(&cursor));
        }
        for (SColumn& column : m_aColumns)
            column.m_iWidest = 0;
        // The rows the file already gave are measured into the new columns, so that a
        // column placed from the right edge knows its widest text.
        for (int32_t row = 0; row < GetCount(); ++row)
            MeasureRow(GetRowText(row));
    }
    if (const char* icons = element->FindAttribute("icons"))
    {
        char name[64];
        strcpy_Safe(name, icons, int32_t(sizeof(name)));
        const char* rows = element->FindAttribute("icons_rows");
        const char* cols = element->FindAttribute("icons_cols");
        // A missing row or column count is passed as 0, which CreateIconSheet turns into 16.
        LoadIconSheet(0, name, kMenuGroup, rows ? int32_t(std::strtol(rows, nullptr, 10)) : 0,
                      cols ? int32_t(std::strtol(cols, nullptr, 10)) : 0, 0);
    }
    if (const char* frame = element->FindAttribute("frame_texture")) SetFrameTexture(frame);
    if (const char* frame = element->FindAttribute("frame_model"))
        m_frameModelName = frame[0] ? handle_str<2>(frame) : handle_str<2>();
    if (const char* frame = element->FindAttribute("frame_model_dimmed"))
        m_frameModelDimmedName = frame[0] ? handle_str<2>(frame) : handle_str<2>();
    if (const char* wrap = element->FindAttribute("wordwrap"))
        if (std::strcmp(wrap, "true") == 0) m_uBoxFlags |= kWordWrap;
    // The value 1 stands for the font's height plus one, 0 for its point size, and 2 or more is
    // the row height itself, so "font_height" and "1" mean the same. It has to be read before
    // UpdateElementHeight, which turns it into a height.
    if (const char* spacing = element->FindAttribute("spacing"))
        m_uSpacing = strcasecmp(spacing, "font_height") == 0 ? 1 : uint8_t(std::strtol(spacing, nullptr, 10));
    if (IsTrue(element->FindAttribute("icon_highlight_col"))) m_uBoxFlags |= kIconsRight;
    if (const char* skew = element->FindAttribute("parallelogram"))
        m_iSkew = int8_t(std::strtol(skew, nullptr, 10));
    UpdateElementHeight();
    // Read after UpdateElementHeight, which would otherwise overwrite the explicit height with the
    // one from the font or spacing.
    if (const char* height = element->FindAttribute("element_height"))
        m_iElementHeight = int32_t(std::strtol(height, nullptr, 10));
    // An absent attribute leaves the flag as it was; a present one sets it for "true" and clears
    // it for anything else. The same holds for dim_unselected.
    if (const char* wrap = element->FindAttribute("selectwrap"))
        m_uBoxFlags = IsTrue(wrap) ? uint8_t(m_uBoxFlags | kSelectWrap) : uint8_t(m_uBoxFlags & ~kSelectWrap);
    if (const char* dim = element->FindAttribute("dim_unselected"))
        m_uBoxFlags2 =
            IsTrue(dim) ? uint8_t(m_uBoxFlags2 | kDimUnselected) : uint8_t(m_uBoxFlags2 & ~kDimUnselected);
    // Comes last because it replaces both the page size and the row height worked out above. Five
    // rows share the box, but none is lower than 32: a height of 200 gives rows of 40, while a
    // height of 100 would give 20 and is raised to 32.
    if (IsTrue(element->FindAttribute("use3dbar")))
    {
        m_uBoxFlags |= k3DBar;
        m_uPageSize = 5;
        const int32_t h = int32_t(float(m_iHeight) * 0.2f);
        m_iElementHeight = h < 32 ? 32 : h;
    }
}

void CMenuItemListBox::SetElementHeight(int32_t h)
{
    m_iElementHeight = h;
    // Only whole rows count: a box 200 high with rows of 24 shows 8. A height of zero or less
    // leaves the page size alone, which also avoids dividing by zero.
    if (h > 0) m_uPageSize = uint8_t(m_iHeight / h);
}

void CMenuItemListBox::UpdateElementHeight()
{
    const int32_t font = m_pStyle ? m_pStyle->font : 0;
    // Font metrics are taken as virtual-screen units (the display's font scale of 1).
    if (m_uSpacing >= 2)
        m_iElementHeight = m_uSpacing;
    else if (m_uSpacing == 0)
        m_iElementHeight = GetFontMgr().GetPointSize(font);
    else
        m_iElementHeight = GetFontMgr().GetHeight(font) + 1;
    if (m_iElementHeight > 0) m_uPageSize = uint8_t(m_iHeight / m_iElementHeight);
}

// Cuts a copy of the text at its tabs by writing terminators into the buffer, so the returned
// parts point into the buffer and live only as long as it does. With two columns, "a\tb\tc" gives
// "a" and "b", and the third cell is dropped. An empty cell is an empty string, while a cell that
// isn't there is null.
bool CMenuItemListBox::SplitColumns(const char* text, char* buffer, int32_t size, const char** parts,
                                    int32_t most) const
{
    strcpy_Safe(buffer, text ? text : "", size);
    for (int32_t i = 0; i < most; ++i)
        parts[i] = nullptr;
    const int32_t keep = most < m_uColumnCount ? most : m_uColumnCount;
    char* at = buffer;
    for (int32_t i = 0; i < most && at; ++i)
    {
        char* tab = std::strchr(at, '\t');
        if (tab) *tab = 0;
        if (i < keep) parts[i] = at;
        at = tab ? tab + 1 : nullptr;
    }
    return true;
}

// Looks the texture up under a key made from group and name. With an empty name or a texture that
// can't be found it returns false before touching the sheet, so the previous icons stay in use.
bool CMenuItemListBox::LoadIconSheet(int32_t sheet, const char* texture, int32_t group, int32_t rows,
                                     int32_t cols, uint32_t flags)
{
    if (!texture || !texture[0]) return false;
    char key[kPoolKeyBufferSize];
    FormatPoolKey(uint32_t(group), texture, key);
    ITexture* found = nullptr;
    GetTextureCache().GetTexture(found, key);
    if (!found) return false;
    return CreateIconSheet(sheet, found, rows, cols, flags);
}

bool CMenuItemListBox::CreateIconSheet(int32_t sheet, ITexture* texture, int32_t rows, int32_t cols,
                                       uint32_t flags)
{
    (void)flags;
    if (!m_pParts || sheet < 0 || sheet > 1) return false;
    // The old model goes first, since its handle is about to receive the new one and both are
    // built on the same generator.
    ReleaseHeld(m_pParts->m_aIconModels[sheet]);
    GetMenuMgr().CreateProcModel(m_pParts->m_aIconModels[sheet], &m_pParts->m_aIconGen[sheet]);
    if (IModel* model = m_pParts->m_aIconModels[sheet])
    {
        // The sheet's texture at stage 0, one unit behind the box.
        SetProcModelTexture(model, GetTextureCache().GetHandle(texture));
        model->SetBounds({-1000.0f, 0.0f, -1000.0f}, {1000.0f, 0.0f, 1000.0f});
        PlaceMenuModel(model, 0.0f, float(m_iDepth) - 1.0f, 0.0f);
        GetMenuMgr().AttachModel(model, 0);
    }
    m_pParts->m_apIconTextures[sheet] = texture;
    const int32_t c = cols <= 0 ? 16 : cols > 16 ? 16 : cols;
    const int32_t r = rows <= 0 ? 16 : rows > 16 ? 16 : rows;
    // Both counts are packed into one byte as count minus one, columns in the high four bits and
    // rows in the low four, which is why they are held to 1..16. Eight columns and four rows give
    // 0x73.
    m_pParts->m_aIconGen[sheet].SetLayout(uint8_t(((c - 1) << 4) | (r - 1)));
    return true;
}

// Creates the model that carries the row bars; DrawRow adds a bar only while this model exists. An
// empty name still creates the model, with a null texture recorded.
void CMenuItemListBox::SetFrameTexture(const char* name)
{
    if (!m_pParts) return;
    ReleaseHeld(m_pParts->m_frameModel);
    GetMenuMgr().CreateProcModel(m_pParts->m_frameModel, &m_pParts->m_frameRects);
    char key[kPoolKeyBufferSize];
    FormatPoolKey(kMenuGroup, name ? name : "", key);
    ITexture* texture = nullptr;
    if (name && name[0]) GetTextureCache().GetTexture(texture, key);
    m_pParts->m_pFrameTexture = texture;
    if (m_pParts->m_frameModel) GetMenuMgr().AttachModel(m_pParts->m_frameModel, 0);
}

void CMenuItemListBox::SetHighlightModel(const char* name)
{
    if (!m_pParts) return;
    ReleaseHeld(m_pParts->m_highlight);
    m_uBoxFlags &= uint8_t(~kHighlightAttached);
    if (!name || !name[0]) return;
    // The model is only loaded here. Update attaches it once the selected row is visible and the
    // box has focus.
    GetMenuMgr().LoadModel(m_pParts->m_highlight, name, kMenuGroup, 0);
}

// The highlight is only detached and stays loaded, so that Update can attach it again; the row
// models themselves are released.
void CMenuItemListBox::ReleaseRowModels()
{
    if (!m_pParts) return;
    if ((m_uBoxFlags & kHighlightAttached) && m_pParts->m_highlight)
        GetMenuMgr().DetachModel(m_pParts->m_highlight, 0);
    m_uBoxFlags &= uint8_t(~kHighlightAttached);
    for (int32_t i = 0; i < m_pParts->m_iRowModels; ++i)
        ReleaseHeld(m_pParts->m_aRowModels[i]);
    m_pParts->m_iRowModels = 0;
}

// Fills slot i with the model for row m_iTop + i, stopping at the page end, the last row or the
// slot limit. With top 3, a page of 5 and 6 rows, slots 0 to 2 hold rows 3 to 5. DrawRow relies on
// this mapping, and the choice of dimmed models depends on the selection, so a change of either
// calls for a rebuild.
void CMenuItemListBox::RebuildRowModels()
{
    ReleaseRowModels();
    if (!m_pParts || !m_frameModelName.value()) return;
    const int32_t end = m_iTop + m_uPageSize < GetCount() ? m_iTop + m_uPageSize : GetCount();
    for (int32_t row = m_iTop; row < end && m_pParts->m_iRowModels < SListBoxParts::kMaxRowModels; ++row)
    {
        const bool dim =
            (m_uBoxFlags2 & kDimUnselected) && row != GetSelectedIndex() && m_frameModelDimmedName.value();
        const char* name = dim ? m_frameModelDimmedName.c_str() : m_frameModelName.c_str();
        CSafePtr<IModel>& model = m_pParts->m_aRowModels[m_pParts->m_iRowModels];
        if (!GetMenuMgr().LoadModel(model, name, kMenuGroup, 0))
        {
            // A model that fails to load is replaced by the invisible one instead of being
            // skipped, so the slot stays occupied and the rows after it keep their own slots.
            ReleaseHeld(model);
            GetMenuMgr().LoadModel(model, kInvisible, kMenuGroup, 0);
        }
        if (model) GetMenuMgr().AttachModel(model, 0);
        ++m_pParts->m_iRowModels;
    }
}

int32_t CMenuItemListBox::AddRow(const char* text, bool sorted)
{
    // The first row of an empty list starts the measuring afresh, so widths left from earlier rows
    // don't shift the columns placed from the right edge.
    if (GetCount() == 0)
        for (SColumn& column : m_aColumns)
            column.m_iWidest = 0;
    const int32_t row = CMenuItemList::AddRow(text, sorted);
    if (row < 0) return row;
    MeasureRow(text);
    return row;
}

// Only ever raises a column's widest text, never lowers it. Empty and missing cells don't count.
void CMenuItemListBox::MeasureRow(const char* text)
{
    char buffer[256];
    const char* parts[kMaxColumns];
    SplitColumns(text, buffer, int32_t(sizeof(buffer)), parts, kMaxColumns);
    for (int32_t c = 0; c < kMaxColumns; ++c)
    {
        if (!parts[c] || !parts[c][0]) continue;
        const int32_t width = int32_t(GetFontMgr().MeasureText(parts[c], 1.0f, 0));
        if (width > m_aColumns[c].m_iWidest) m_aColumns[c].m_iWidest = int16_t(width);
    }
}

// Fits the window to the selection once the base class has settled the selection. With 20 rows and
// a page of 5, selecting row 7 from top 0 moves the top to 3, so rows 3 to 7 show. The top is then
// held to at most 15, and a list shorter than its page, where that limit is negative, ends at 0.
// Returns the top row, not the selection.
int32_t CMenuItemListBox::ClampSelection()
{
    CMenuItemList::ClampSelection();
    const int32_t selected = GetSelectedIndex();
    if (selected < m_iTop) m_iTop = int16_t(selected);
    if (selected >= m_iTop + m_uPageSize) m_iTop = int16_t(selected - m_uPageSize + 1);
    if (m_iTop >= GetCount() - m_uPageSize) m_iTop = int16_t(GetCount() - m_uPageSize);
    if (m_iTop < 0) m_iTop = 0;
    return m_iTop > 0 ? m_iTop : 0;
}

void CMenuItemListBox::SetSelectedIndex(int32_t i)
{
    CMenuItemList::SetSelectedIndex(i);
    ClampSelection();
}

// Moves the window up one row and leaves the selection alone unless it drops off the bottom. From
// top 3 with a page of 5 and row 7 selected, the window becomes rows 2 to 6 and the selection
// moves to 6. Returns false when locked or already at the start.
bool CMenuItemListBox::ScrollUp()
{
    if ((m_uBoxFlags2 & kLocked) || m_iTop <= 0) return false;
    --m_iTop;
    if (GetSelectedIndex() >= m_iTop + m_uPageSize) SetSelectedIndex(m_iTop + m_uPageSize - 1);
    return true;
}

// The mirror of ScrollUp: it stops once the last row is visible, and a selection that leaves at
// the top is moved to the new top row.
bool CMenuItemListBox::ScrollDown()
{
    if ((m_uBoxFlags2 & kLocked) || m_iTop + m_uPageSize >= GetCount()) return false;
    ++m_iTop;
    if (GetSelectedIndex() < m_iTop) SetSelectedIndex(m_iTop);
    return true;
}

CMenuItem* CMenuItemListBox::Step(const SNavStep& direction)
{
    // Sideways steps skip the list's own handling and go straight to the base item; only vertical
    // steps change the row here.
    if (direction.m_iDy == 0) return CMenuItem::Step(direction);
    const int32_t count = GetCount();
    const int32_t old = m_iSelected;
    const int32_t oldTop = m_iTop;
    int32_t selected = m_iSelected + direction.m_iDy;
    selected = count == 0 ? -1 : selected < 0 ? 0 : selected > count - 1 ? count - 1 : selected;
    m_iSelected = int16_t(selected);
    const int32_t moved = std::abs(selected - old);
    // The window moves by as many rows as the selection did, and ClampSelection below corrects
    // what is left over.
    if (selected < m_iTop)
        m_iTop = int16_t(m_iTop - moved);
    else if (selected >= m_iTop + m_uPageSize)
        m_iTop = int16_t(m_iTop + moved);
    // Bit 1 of the step's modifiers (a held, repeating step) never wraps.
    if ((m_uBoxFlags & kSelectWrap) && !(direction.m_uFlags & 2u) && selected == old && count > 0)
    {
        if (selected == 0 && direction.m_iDy < 0)
            m_iSelected = int16_t(count - 1);
        else if (selected == count - 1 && direction.m_iDy > 0)
            m_iSelected = 0;
    }
    ClampSelection();
    if (m_iSelected != old)
    {
        GetMenuMgr().PlayUISound(0);
        if ((m_iTop != oldTop || (m_uBoxFlags2 & kDimUnselected)) && !IsHidden()) RebuildRowModels();
        return this;
    }
    // A step that changed nothing, such as one past the end without wrapping, is handed to the
    // base item.
    return CMenuItem::Step(direction);
}

bool CMenuItemListBox::HandleMouse(uint32_t actions)
{
    float mx = 0.0f, my = 0.0f;
    if (!IsActiveProfileReady(GetOwner(), true)) return false;
    if (!GetMenuMgr().GetMousePosition(mx, my) || !HitTest(mx, my)) return false;
    if (m_iElementHeight <= 0 || m_iHeight <= 0) return false;
    // Screen y grows upwards and m_iY is the top edge, so the distance below the top is m_iY minus
    // the mouse's y. At 70 below the top of a box 200 high, with a page of 5 and top 3, this is 70
    // * 5 / 200 = 1, plus 3, so row 4. It is updated on plain hovering too, before the accept
    // test.
    m_iHoverRow = int32_t((float(m_iY) - my)) * m_uPageSize / m_iHeight + m_iTop;
    if (!CMenuMgr::HasAcceptAction(actions) || (m_uBoxFlags2 & kLocked)) return false;
    if (m_iHoverRow == GetSelectedIndex()) return false;
    if (CMenu* owner = GetOwner()) owner->SendListSelection(GetName(), m_iHoverRow);
    const int32_t previous = GetSelectedIndex();
    SetSelectedIndex(m_iHoverRow);
    // Below the last row of a short list the hover row can lie past the end, so whether the
    // selection really changed is checked afterwards, and only a real change is reported.
    if (GetSelectedIndex() == previous) return false;
    OnSelectionChanged(previous);
    return true;
}

void CMenuItemListBox::Update()
{
    // Calls the base item's update directly and passes over the list's, since this box draws its
    // rows itself.
    CMenuItem::Update();
    // The highlight is taken off on each update and attached again in the loop below only if the
    // selected row is in the window, so it can't linger after scrolling or loss of focus.
    if (m_pParts && (m_uBoxFlags & kHighlightAttached) && m_pParts->m_highlight)
    {
        GetMenuMgr().DetachModel(m_pParts->m_highlight, 0);
        m_uBoxFlags &= uint8_t(~kHighlightAttached);
    }
    // Every row's frame model out of sight; the rows drawn below place theirs again.
    if (m_pParts)
        for (int32_t i = 0; i < m_pParts->m_iRowModels; ++i)
            PlaceMenuModel(m_pParts->m_aRowModels[i], -9999.0f, -9999.0f, -9999.0f);
    if (IsHidden())
    {
        SetScrollArrows(false, false);
        return;
    }
    const float alpha = GetSceneAlpha();
    const bool focused = alpha >= 1.0f && m_pOwner && m_pOwner->GetFocusItem() == this;
    SetScrollArrows(focused && m_iTop > 0, focused && m_iTop + m_uPageSize < GetCount());
    // Row positions are bottom edges measured down from the box's top: with rows 40 high the first
    // is at -40 and the second at -80.
    float rowY = -float(m_iElementHeight);
    for (int32_t i = 0; m_iTop + i < GetCount() && i < m_uPageSize; ++i)
    {
        const int32_t row = m_iTop + i;
        // Shifts each row sideways in proportion to how far its middle lies below the top. With a
        // skew of 20, rows of 40 and a height of 200, the first row shifts by 2 and the fifth by
        // 18.
        const float slant = m_iSkew && m_iHeight
                                ? float(m_iSkew) *
                                      (float(m_iElementHeight) * 0.5f + float(m_iElementHeight * i)) /
                                      float(m_iHeight)
                                : 0.0f;
        if (IsFocused() && row == GetSelectedIndex() && alpha >= 1.0f && m_pParts && m_pParts->m_highlight &&
            !(m_uBoxFlags & kHighlightAttached))
        {
            GetMenuMgr().AttachModel(m_pParts->m_highlight, 0);
            m_uBoxFlags |= kHighlightAttached;
        }
        // A locked box draws only its selected row. The skipped rows don't lower rowY, so that row
        // appears on the first line.
        if ((m_uBoxFlags2 & kLocked) && row != GetSelectedIndex()) continue;
        DrawRow(row, slant, rowY, float(m_iWidth), float(m_iElementHeight));
        rowY -= float(m_iElementHeight);
    }
}

void CMenuItemListBox::DrawRow(int32_t position, float x, float y, float width, float height)
{
    (void)width;
    (void)height;
    const char* text = GetRowText(position);
    if (!text) return;
    char buffer[256];
    const char* parts[kMaxColumns];
    SplitColumns(text, buffer, int32_t(sizeof(buffer)), parts, kMaxColumns);
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (m_pStyle)
    {
        const bool selected = position == GetSelectedIndex();
        const float alpha = GetSceneAlpha();
        // The selected row counts as enabled for its colour even when the row or the whole item is
        // disabled.
        ComputeStyleColor(m_pStyle, IsFocused() && selected ? 1.0f : 0.0f, rgba,
                          selected || (IsEnabled() && IsRowEnabled(position)), &alpha, nullptr);
    }
    const int32_t h = (m_uBoxFlags & k3DBar) ? 32 : m_iElementHeight;
    const float base = float(m_iY) + y;
    // A row with a negative value takes its icons from the second sheet, the others from the
    // first.
    const int32_t sheet = GetRowValue(position) < 0 ? 1 : 0;
    int32_t cursor = int32_t(x);
    CTextLayer* layer = GetMenuMgr().GetTextLayer();
    const int32_t line = m_pStyle && m_pStyle->font == 1 ? 1 : 0;
    for (int32_t c = 0; c < m_uColumnCount; ++c)
    {
        if (c == 0 && (m_uBoxFlags & kShowIcons) && HasIconSheet(0) && m_pParts)
        {
            int32_t offset = 0;
            for (int32_t k = 0; k < 3 && !(m_uBoxFlags & kIconsRight); ++k)
            {
                const int32_t icon = GetRowIcon(position, k);
                const int32_t overlay = GetRowIcon2(position, k);
                const float at[3] = {float(m_iX + offset + cursor) + float(h) * 0.5f, 0.0f,
                                     float(h) * 0.5f + base};
                if (icon >= 0)
                    m_pParts->m_aIconGen[sheet].AddIcon(at, rgba, float(h), uint8_t(icon), 0.0f, 255);
                const float over[3] = {at[0], 10.0f, at[2]};
                if (overlay >= 0)
                    m_pParts->m_aIconGen[sheet].AddIcon(over, rgba, float(h), uint8_t(overlay), 0.0f, 255);
                // Only a slot with an icon or an overlay takes up room, so empty slots leave no
                // gap. An overlay shares its icon's place and differs only in depth. Two filled
                // slots at a height of 32 push the first column right by 66.
                if (icon >= 0 || overlay >= 0) offset += h + 1;
            }
            cursor += offset;
        }
        int32_t left = cursor + (m_frameModelName.value() ? 6 : 0);
        // A last column aligned right ignores the cursor and uses the whole item width, less room
        // for one icon when the icons are on the right.
        if (c == m_uColumnCount - 1 && m_aColumns[c].m_iAlign == 2)
            left = int32_t(x) - ((m_uBoxFlags & kIconsRight) ? h + 1 : 0);
        if (parts[c] && parts[c][0] && layer && !IsHidden())
        {
            char shown[512];
            strcpy_Safe(shown, parts[c], int32_t(sizeof(shown)));
            if (!(m_uBoxFlags & k3DBar))
                if (char* cut = std::strchr(shown, '\n')) *cut = 0;
            layer->DrawText(line, m_iX + left, int32_t(base), m_iWidth, m_iElementHeight, 1.0f,
                            uint32_t(m_aColumns[c].m_iAlign) | 8u, rgba, shown);
        }
        // A negative width places the next column from the right edge by its widest text. In a box
        // 300 wide, a widest text of 80 and a width of -10 start it at 210, so that text ends 10
        // short of the edge.
        if (c + 1 < kMaxColumns && m_aColumns[c + 1].m_iWidth < 0)
            cursor = m_iWidth - m_aColumns[c + 1].m_iWidest + m_aColumns[c + 1].m_iWidth;
        else
            cursor += m_aColumns[c].m_iWidth;
    }
    const bool framed = m_frameModelName.value() != 0;
    const float half = float(m_iElementHeight) * 0.5f;
    // A 3D bar row shows its value (icon 1) against its previous value (icon 2) in percent,
    // its fill chosen by the row's colour.
    if ((m_uBoxFlags & k3DBar) && GetRowIcon(position, 1) >= 0)
    {
        const int32_t left = int32_t(x) + (framed ? 6 : 0);
        // The bar starts after the inset and is narrowed by the same amount, so its right end
        // stays at the box's right edge.
        const float at[3] = {float(m_iX + left), 1.0f, half + base + 2.0f};
        float fill[4];
        GetRowColor(position, fill);
        GetMenuMgr().DrawMeterBar(at, float(m_iWidth - left), rgba, fill, float(GetRowIcon(position, 1)),
                                  float(GetRowIcon(position, 2)));
    }
    if (!m_pParts) return;
    // The row bar: a rectangle in the row's second colour behind the row's texts.
    float second[4];
    GetRowColor2(position, second);
    const bool icons = HasIconSheet(0);
    // A second colour of black, or nearly so, means no bar. The test looks at red, green and blue
    // only, not at alpha.
    if (m_pParts->m_frameModel && second[0] * second[0] + second[1] * second[1] + second[2] * second[2] > 0.001f)
    {
        const float at[3] = {float(m_iX) + (icons ? float(h) : 0.0f), 0.0f, base - 5.0f};
        const float size[2] = {float(cursor - 22 - (icons ? h : 0)), float(m_iElementHeight - 2)};
        m_pParts->m_frameRects.AddRect(at, size, second, 0.0f, 1.0f, 0, 0);
        PlaceMenuModel(m_pParts->m_frameModel, 0.0f, 20.0f, 0.0f);
    }
    // The row's frame model sits at the row's middle, out of sight while the row is faint.
    const int32_t slot = position - m_iTop;
    if (slot >= 0 && slot < m_pParts->m_iRowModels)
        PlaceMenuModel(m_pParts->m_aRowModels[slot], x + float(m_iX), 0.0f,
                       y + float(m_iY) + half + (rgba[3] < 0.25f ? 9999.0f : 0.0f));
}

int32_t ListBoxColumnStart(const CMenuItemListBox& box, int32_t column)
{
    // Where a column's text begins (relative to the box), as DrawRow places it.
    int32_t cursor = 0;
    // Each pass looks one column ahead, so the requested column's own negative width is already
    // applied when the loop ends. Column 0 gives 0, and a number past kMaxColumns stops at that
    // limit.
    for (int32_t c = 0; c < column && c < CMenuItemListBox::kMaxColumns; ++c)
    {
        if (c + 1 < CMenuItemListBox::kMaxColumns && box.GetColumn(c + 1).m_iWidth < 0)
            cursor = box.m_iWidth - box.GetColumn(c + 1).m_iWidest + box.GetColumn(c + 1).m_iWidth;
        else
            cursor += box.GetColumn(c).m_iWidth;
    }
    return cursor;
}
