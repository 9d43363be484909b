// The model list box (plain and grid modes, the shared cell models) and the codex list.
#include "ui/menus/ListBoxModels.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kHeroGroup = 12;
constexpr const char* kEmptySlotModel = "ui/models/characters/char_team_empty.igb";
constexpr const char* kLockedModel = "ui/models/characters/9999.igb";

// The cell models every model list box shares: model i belongs to row i of the box that
// built them last.
struct SCellModels
{
    // Slots below m_iCount match rows one to one. A slot may hold null when its model did not
    // load, so test the pointer as well as the index.
    CSafePtr<IModel> m_aModels[CMenuItemListBoxModels::kMaxCellModels];
    handle_str<2> m_aNames[CMenuItemListBoxModels::kMaxCellModels];
    uint32_t m_uInUse = 0;
    int32_t m_iCount = 0;
    // Says whose rows the slots describe. Drawing, hiding and releasing test it first, because
    // index i means nothing to another box.
    const CMenuItemListBoxModels* m_pOwner = nullptr;
    // 32 doubles as "not measured yet": RebuildRowModels replaces it only while it still has that
    // value. ReleaseCellModels leaves it alone, so a measured height outlasts the models and
    // applies to later boxes too.
    float m_fCellHeight = 32.0f;
};
SCellModels g_cells;

// Cuts a copy of the text in place, and the parts point into the caller's buffer, so they live
// only as long as it does. "a\tb" gives "a" and "b" in the first two parts. Missing parts are
// never null, so callers may read parts[k][0] unchecked; anything after a fourth tab is dropped.
void SplitRow(const char* text, char (&buffer)[512], const char* (&parts)[4])
{
    strcpy_Safe(buffer, text ? text : "", int32_t(sizeof(buffer)));
    char* at = buffer;
    for (int32_t i = 0; i < 4; ++i)
    {
        parts[i] = at ? at : "";
        char* tab = at ? std::strchr(at, '\t') : nullptr;
        if (tab) *tab = 0;
        at = tab ? tab + 1 : nullptr;
    }
}
} // namespace

// Without this the shared record would keep a dangling owner, which the next box to rebuild would
// call through.
CMenuItemListBoxModels::~CMenuItemListBoxModels()
{
    ReleaseCellModels();
}

int32_t CMenuItemListBoxModels::GetCellModelCount()
{
    return g_cells.m_iCount;
}

// Returns null for a row past the 32 slots and for a row whose model failed to load; DrawRow
// relies on this to draw such rows with text only.
IModel* CMenuItemListBoxModels::GetCellModel(int32_t i)
{
    return i >= 0 && i < g_cells.m_iCount ? static_cast<IModel*>(g_cells.m_aModels[i]) : nullptr;
}

const char* CMenuItemListBoxModels::GetCellModelName(int32_t i)
{
    return i >= 0 && i < g_cells.m_iCount ? g_cells.m_aNames[i].c_str() : "";
}

const CMenuItemListBoxModels* CMenuItemListBoxModels::GetCellOwner()
{
    return g_cells.m_pOwner;
}

float CMenuItemListBoxModels::GetCellHeight()
{
    return g_cells.m_fCellHeight;
}

IModel* CMenuItemListBoxModels::Highlight() const
{
    return m_pParts ? static_cast<IModel*>(m_pParts->m_highlight) : nullptr;
}

// Rounds up so that a partly filled last line counts: 7 rows in 3 columns give (7 + 2) / 3 = 3
// lines. Outside grid mode a line is a row.
int32_t CMenuItemListBoxModels::GetLineCount() const
{
    const int32_t cells = IsGrid() ? m_uColumnCount : 1;
    return (GetCount() + cells - 1) / cells;
}

void CMenuItemListBoxModels::ReleaseCellModels()
{
    // The array is shared: only the box that built the models lets them go.
    if (g_cells.m_pOwner != this) return;
    for (int32_t i = 0; i < g_cells.m_iCount; ++i)
    {
        // The menu manager must drop the model before the pointer is released, or it would go on
        // listing a model this box has given up.
        if (g_cells.m_aModels[i]) GetMenuMgr().DetachModel(g_cells.m_aModels[i], 0);
        ReleaseModel(g_cells.m_aModels[i]);
        g_cells.m_aNames[i] = handle_str<2>();
    }
    g_cells.m_iCount = 0;
    g_cells.m_uInUse = 0;
    g_cells.m_pOwner = nullptr;
}

void CMenuItemListBoxModels::SetHidden(bool hidden)
{
    // The base call comes first because the loop reads the resulting state through IsHidden. Only
    // attachment changes below; the models stay loaded, so showing the box again needs no reload.
    CMenuItemListBox::SetHidden(hidden);
    if (g_cells.m_pOwner != this) return;
    for (int32_t i = 0; i < g_cells.m_iCount; ++i)
    {
        if (!g_cells.m_aModels[i]) continue;
        if (IsHidden())
            GetMenuMgr().DetachModel(g_cells.m_aModels[i], 0);
        else
            GetMenuMgr().AttachModel(g_cells.m_aModels[i], 0);
    }
}

bool CMenuItemListBoxModels::ClearRows()
{
    // Slots are matched to rows by index alone, so models kept past this point would show up on
    // whatever rows are added next.
    ReleaseCellModels();
    return CMenuItemListBox::ClearRows();
}

void CMenuItemListBoxModels::ReadAttributes(const XmlbNode* element)
{
    // The base reads first, so the page size and column count set below override what it chose.
    // Both are stored in a byte, hence the limits of 1 to 255.
    CMenuItemListBox::ReadAttributes(element);
    if (!element) return;
    if (const char* type = element->FindAttribute("listbox_type"))
        m_uListBoxType = strcasecmp(type, "head") == 0 ? kHead : strcasecmp(type, "logo") == 0 ? kLogo : kGeneral;
    // A "rows" of 0 (or none that reads) would divide the box's height by nothing: one line.
    if (const char* rows = element->FindAttribute("rows"))
    {
        const long value = std::strtol(rows, nullptr, 10);
        m_uPageSize = uint8_t(value < 1 ? 1 : value > 255 ? 255 : value);
    }
    if (m_uPageSize == 0) m_uPageSize = 1;
    if (const char* cols = element->FindAttribute("cols"))
    {
        const long value = std::strtol(cols, nullptr, 10);
        // Three or more columns switch the box to grid mode, as IsGrid looks at nothing but this
        // count.
        m_uColumnCount = uint8_t(value < 1 ? 1 : value > 255 ? 255 : value);
    }
    m_uBoxFlags |= kSelectWrap;
    const float perLine = float(m_iHeight) / float(m_uPageSize);
    // A line is never lower than the shared cell height. With a cell height of 32, a box 200 high
    // gets 40 per line for 5 rows, but 32 rather than 20 for 10 rows.
    m_iElementHeight = int32_t(g_cells.m_fCellHeight > perLine ? g_cells.m_fCellHeight : perLine);
}

// Loads one model per row, in row order, until the rows or the 32 slots run out. Ownership is
// settled first: another owner's models go, then this box's old ones, and only then is the owner
// set, since ReleaseCellModels clears it.
void CMenuItemListBoxModels::RebuildRowModels()
{
    CMenuItemListBox::RebuildRowModels();
    // Building this box's models lets any other box's go.
    if (g_cells.m_pOwner && g_cells.m_pOwner != this)
        const_cast<CMenuItemListBoxModels*>(g_cells.m_pOwner)->ReleaseCellModels();
    ReleaseCellModels();
    g_cells.m_pOwner = this;
    CMenuMgr& menus = GetMenuMgr();
    for (int32_t row = 0; row < GetCount() && g_cells.m_iCount < kMaxCellModels; ++row)
    {
        char buffer[512];
        const char* parts[4];
        SplitRow(GetRowText(row), buffer, parts);
        CSafePtr<IModel>& model = g_cells.m_aModels[g_cells.m_iCount];
        const char* name = parts[0];
        bool made = false;
        switch (m_uListBoxType)
        {
        case kGeneral:
        case kLogo:
            made = menus.LoadModel(model, name, int32_t(m_uModelGroup), 0);
            break;
        case kHead:
            if (strcasecmp(name, "empty") == 0)
                made = menus.LoadModel(model, name = kEmptySlotModel, int32_t(kHeroGroup), 0);
            else if (strcasecmp(name, "locked") == 0)
                made = menus.LoadModel(model, name = kLockedModel, int32_t(kHeroGroup), 0);
            else
                made = menus.LoadHeroHeadModel(model, name, false, 1);
            break;
        default:
            break;
        }
        // A model that does not load leaves its row without one; the row's text still shows.
        if (!made)
        {
            ReleaseModel(model);
            model = nullptr;
        }
        // The slot is taken even when the load failed. Skipping it would shift every later model
        // onto the row before its own.
        g_cells.m_aNames[g_cells.m_iCount] = name[0] ? handle_str<2>(name) : handle_str<2>();
        g_cells.m_uInUse |= 1u << g_cells.m_iCount;
        ++g_cells.m_iCount;
        if (!model) continue;
        // Models built while the box is hidden stay unattached; SetHidden(false) attaches them
        // later.
        if (!IsHidden()) menus.AttachModel(model, 0);
        SVec3 low, high;
        model->GetBounds(low, high);
        // The first model with a positive height sets the shared cell height.
        if (high.z - low.z > 0.0f && g_cells.m_fCellHeight == 32.0f) g_cells.m_fCellHeight = high.z - low.z;
    }
}

void CMenuItemListBoxModels::Update()
{
    // A plain box leaves drawing to the list box. A grid goes straight to CMenuItem::Update and
    // draws its own lines, because its page is counted in lines of cells and not in rows.
    if (!IsGrid())
        CMenuItemListBox::Update();
    else
    {
        CMenuItem::Update();
        if (!IsHidden())
            for (int32_t line = m_iTop; line < GetLineCount() && line < m_iTop + m_uPageSize; ++line)
                DrawRow(line, 0.0f, -float(m_iElementHeight) * float(line - m_iTop + 1), float(m_iWidth),
                        float(m_iElementHeight));
    }
    IModel* highlight = Highlight();
    if (highlight && (GetColumn(0).m_iAlign & 2))
    {
        SVec3 low, high;
        highlight->GetBounds(low, high);
        if (IModelTransform* transform = highlight->GetTransform())
        {
            // The fourth matrix row holds the position. Only x is changed, and y and z are passed
            // back as read, so the highlight stays on its line.
            Gap::Math::igMatrix44f m;
            transform->GetMatrix(m, 0.0f);
            PlaceMenuModel(highlight, m.m[3][0] - low.x - high.x + float(m_iWidth), m.m[3][1], m.m[3][2]);
        }
    }
    // A box fading out hides its models; one fading back in, in one of its modes, shows them.
    const float alpha = GetSceneAlpha();
    // Exactly 0.75 changes nothing in either direction. The mode is tested for being non-negative
    // before it is used as a shift count.
    if (!IsHidden() && alpha < 0.75f)
        SetHidden(true);
    else if (IsHidden() && alpha > 0.75f && m_pOwner && m_pOwner->GetCurrentMode() >= 0 &&
             (GetModeMask() & (1u << m_pOwner->GetCurrentMode())))
        SetHidden(false);
}

// The position is a line in grid mode and a row otherwise; x and y are relative to the box. Each
// cell gets its model, the highlight if it is selected, then its text.
void CMenuItemListBoxModels::DrawRow(int32_t position, float x, float y, float width, float height)
{
    (void)height;
    const int32_t cells = IsGrid() ? m_uColumnCount : 1;
    const bool right = (GetColumn(0).m_iAlign & 2) != 0;
    float baseX = x + float(m_iX);
    const float baseY = y + float(m_iY);
    const int32_t cellWidth = int32_t(width) / cells;
    // GridCellAt allows for the same quarter-cell inset, so the two must change together or clicks
    // will miss the models.
    if (IsGrid()) baseX += float(cellWidth / 4);
    const float half = float(m_iElementHeight) * 0.5f;
    IModel* highlight = Highlight();
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t c = 0; c < cells; ++c)
    {
        const int32_t row = IsGrid() ? position * cells + c : position;
        if (row >= GetCount()) break;
        // Model i belongs to row i.
        const int32_t i = row;
        const float centreX = right ? baseX + width - half - float(cellWidth * c) : baseX + half + float(cellWidth * c);
        const float centreY = baseY + half - float(m_uSpacing) * float(position);
        // While another box owns the array, slot i holds that box's model, and placing it here
        // would pull it out of its own list.
        if (g_cells.m_pOwner == this)
            if (IModel* model = GetCellModel(i)) PlaceMenuModel(model, centreX, 1.0f, centreY);
        const bool selected = position == GetSelectedIndex() && (!IsGrid() || c == m_iSelectedColumn);
        if (selected && highlight)
        {
            PlaceMenuModel(highlight, centreX, 1.0f, centreY);
            // The flag keeps the highlight from being attached again on every frame; later frames
            // only move it.
            if (!(m_uBoxFlags & kHighlightAttached))
            {
                GetMenuMgr().AttachModel(highlight, 0);
                m_uBoxFlags |= kHighlightAttached;
            }
        }
        if (m_pStyle)
        {
            float over[4];
            GetRowColor(row, over);
            // A row colour that is nearly black counts as no colour: 0.01 in each channel sums to
            // 0.0003 and is ignored, while 0.02 in each sums to 0.0012 and is used.
            const bool useOver = over[0] * over[0] + over[1] * over[1] + over[2] * over[2] > 0.001f;
            const float alpha = GetSceneAlpha();
            ComputeStyleColor(m_pStyle, selected && IsFocused() ? 1.0f : 0.0f, rgba, IsEnabled() && IsRowEnabled(row),
                              &alpha, useOver ? over : nullptr);
        }
        // The text lines beside the model.
        char buffer[512];
        const char* parts[4];
        SplitRow(GetRowText(row), buffer, parts);
        CTextLayer* layer = GetMenuMgr().GetTextLayer();
        if (!layer) continue;
        // Moves the text past the model by the cell height plus 6, towards the inside of the box:
        // 38 to the right at a height of 32, or 38 to the left when right-aligned.
        const int32_t offset = (int32_t(g_cells.m_fCellHeight) + 6) * (right ? -1 : 1);
        const int32_t line = m_pStyle && m_pStyle->font == 1 ? 1 : 0;
        const uint32_t align = uint32_t(GetColumn(0).m_iAlign) | 8u;
        const float cellX = centreX - half;
        for (int32_t k = 1; k < 3 && parts[k][0]; ++k)
        {
            float lineY = baseY;
            if (m_uListBoxType == kHead) lineY += (k == 1 ? 0.15f : -0.15f) * g_cells.m_fCellHeight;
            if (m_uListBoxType != kHead && k > 1) break;
            layer->DrawText(line, int32_t(cellX) + offset, int32_t(lineY), cellWidth, m_iElementHeight, 1.0f, align,
                            rgba, parts[k]);
        }
    }
}

// In a grid a sideways step wraps within its line and a vertical one within its column; a step
// with both parts moves sideways only.
CMenuItem* CMenuItemListBoxModels::Step(const SNavStep& direction)
{
    if (!IsGrid()) return CMenuItemListBox::Step(direction);
    const int32_t count = GetCount();
    if (count == 0 || (direction.m_iDx == 0 && direction.m_iDy == 0)) return nullptr;
    const int32_t cols = m_uColumnCount;
    const int32_t lines = GetLineCount();
    int32_t line = GetSelectedIndex() < 0 ? 0 : GetSelectedIndex();
    int32_t column = m_iSelectedColumn;
    GetMenuMgr().PlayUISound(0);
    // A move that lands on a cell with no row is made again (at most once round the grid).
    for (int32_t tries = 0; tries <= cols + lines; ++tries)
    {
        if (direction.m_iDx != 0)
        {
            column += direction.m_iDx;
            if (column >= cols)
                column = 0;
            else if (column < 0)
                column = cols - 1;
        }
        else
        {
            line += direction.m_iDy;
            if (line >= lines)
                line = 0;
            else if (line < 0)
                line = lines - 1;
        }
        // With 7 rows in 3 columns, moving down from row 4 lands on cell 7, which has no row, so
        // the loop goes on and wraps to row 1.
        if (line * cols + column < count) break;
    }
    const int32_t previous = GetSelectedIndex();
    m_iSelectedColumn = column;
    m_iSelected = int16_t(line);
    if (m_iSelected < m_iTop) m_iTop = m_iSelected;
    if (m_iSelected >= m_iTop + m_uPageSize) m_iTop = int16_t(m_iSelected - m_uPageSize + 1);
    if (previous != line) OnSelectionChanged(previous);
    return nullptr;
}

bool CMenuItemListBoxModels::HandleMouse(uint32_t actions)
{
    float mx = 0.0f, my = 0.0f;
    // False leaves the press to others, so it is returned only before the box has claimed the
    // press.
    if (!CMenuMgr::HasAcceptAction(actions)) return false;
    if (!GetMenuMgr().GetMousePosition(mx, my)) return false;
    // From here the press is the box's, whether or not it selects anything.
    if ((m_uBoxFlags2 & kLocked) || !HitTest(mx, my)) return true;
    const int32_t previous = GetSelectedIndex();
    if (IsGrid())
    {
        int32_t line = 0, cell = 0;
        if (!GridCellAt(mx, my, line, cell)) return true;
        // Compared before the members are overwritten; a new cell on the same line counts as a
        // change too.
        const bool changed = cell != m_iSelectedColumn || line != previous;
        m_iSelectedColumn = cell;
        m_iSelected = int16_t(line);
        if (changed) OnSelectionChanged(previous);
        return true;
    }
    if (m_iElementHeight <= 0) return true;
    // Distance below the top edge, in whole rows, plus the scroll offset: 70 down with rows 32
    // high and m_iTop at 4 selects row 2 + 4 = 6.
    SetSelectedIndex(int32_t((float(m_iY) - my) / float(m_iElementHeight)) + m_iTop);
    if (GetSelectedIndex() != previous) OnSelectionChanged(previous);
    return true;
}

// The outputs may already be written when this returns false, so callers should use them on true
// only.
bool CMenuItemListBoxModels::GridCellAt(float mx, float my, int32_t& line, int32_t& cell) const
{
    const float dx = mx - float(m_iX);
    const float step = float(m_uSpacing) + float(m_iElementHeight);
    const int32_t cols = m_uColumnCount;
    const float w = float(m_iWidth / (cols > 0 ? cols : 1));
    // A box narrower than its columns or without a cell height has no cells to hit.
    if (step <= 0.0f || w <= 0.0f) return false;
    const float left = w / 4.0f;
    // Right edge of the last model: 4 cells 100 wide with models 40 wide give 160 + 180 + 25 =
    // 365, the same as 25 + 300 + 40.
    const float end = float(cols) * float(m_iElementHeight) + float(cols - 1) * (w - float(m_iElementHeight)) + left;
    if (dx <= left || dx >= end) return false;
    cell = int32_t((dx - left) / w);
    // The pointer must be on the model, not in the gap beside it.
    if ((dx - left) - float(cell) * w >= float(m_iElementHeight)) return false;
    line = m_iTop + int32_t((float(m_iY) - my) / step);
    return line * cols + cell < GetCount();
}

void CMenuItemListBoxModels::GetSelectedName(char (&out)[64]) const
{
    // In a grid the selected index is a line, so the row has to be worked out from line and column
    // together.
    const char* text = IsGrid() ? GetRowText(GetSelectedIndex() * m_uColumnCount + m_iSelectedColumn)
                                : GetSelectedText();
    char buffer[512];
    const char* parts[4];
    SplitRow(text, buffer, parts);
    strcpy_Safe(out, parts[0], int32_t(sizeof(out)));
}

void CMenuItemListCodex::ReadAttributes(const XmlbNode* element)
{
    CMenuItemListBox::ReadAttributes(element);
    // Cleared on each read so that an earlier "playable" does not linger. A missing attribute
    // means playable; any value other than "true", in any case, sets the flag.
    m_uCodexFlags = 0;
    if (const char* playable = element ? element->FindAttribute("playable") : nullptr)
        if (strcasecmp(playable, "true") != 0) m_uCodexFlags |= kNotPlayable;
    SetElementHeight(24);
}
