// The popup dialog on screen: its three models, the help-hint highlight and the text pane,
// where they hang (the HUD playfield during play, menu frame 0 over menus), the per-frame
// layout of the message, option rows, selection bar and help line, and the mouse over
// options and hints.
#include <cmath>
#include <cstring>

#include "app/TextPanePool.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "render/ModelComponents.h"
#include "render/ModelIGB.h"
#include "render/ProcGeometry.h"
#include "render/RigidAnim.h"
#include "render/TextureCache.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kModelPool = 3;
constexpr const char* kDialogModel = "ui/hud/dialog.igb";
constexpr const char* kExtensionModel = "ui/hud/dialog_extension.igb";
constexpr const char* kSelectModel = "ui/hud/dialog_select.igb";
constexpr uint16_t kTextHostChooses = 1198;
constexpr uint32_t kHelpColour = 41;
constexpr const char* kSeparator = "    ";

// Does nothing when the handle already holds a model, which lets InitPresentation run again
// without loading twice.
void LoadDialogModel(CSafePtr<IModel>& model, const char* name)
{
    if (model || !name || !name[0]) return;
    // A failed load can still leave something in the handle. It is released so that the handle is
    // empty and the next call tries again.
    if (!GetMenuMgr().LoadModel(model, name, int32_t(kModelPool), 0) && model) ReleaseModel(model);
}

bool IsOnlinePlay()
{
    CNetPlayManager& net = GetNetPlayManager();
    return net.IsSessionActive() && net.HasState(2);
}

uint32_t PackedMenuColour(uint32_t id)
{
    // When the menu manager has no such colour, all four components fall back to 1.
    const float* c = GetMenuMgr().GetColor(id, 1.0f, 1.0f);
    const float rgba[4] = {c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f, c ? c[3] : 1.0f};
    return PackColor(rgba);
}
} // namespace

// Models ---------------------------------------------------------------------------------

void CPopupDialog::InitPresentation()
{
    // Each part is made only if it is missing, so a repeated call fills in just what failed before
    // or what ReleasePresentation let go.
    LoadDialogModel(m_pDialogModel, kDialogModel);
    LoadDialogModel(m_pExtensionModel, kExtensionModel);
    LoadDialogModel(m_pSelectModel, kSelectModel);
    if (!m_pHighlightModel) CreateButtonHighlightModel(m_pHighlightModel, &m_highlight);
    // The same box that SetPaneBox gives for a zero y offset; placing the dialog sets it again
    // with the real offset.
    if (!m_pTextPane && AllocTextPane(m_pTextPane, 87, 287, uint32_t(m_iTextWidth), 240))
    {
        const float* colour = GetMenuMgr().GetColor(0, 1.0f, 1.0f);
        for (int32_t i = 0; i < 4; ++i)
            m_pTextPane->m_afColour[i] = colour ? colour[i] : 1.0f;
    }
}

void CPopupDialog::ReleasePresentation()
{
    // Both detach calls must come before the releases: they pass the model handles and the pane's
    // model to the HUD or the menus, and these are gone afterwards.
    DetachFromHud();
    DetachFromMenu();
    for (CSafePtr<IModel>* model : {&m_pDialogModel, &m_pSelectModel, &m_pExtensionModel, &m_pHighlightModel})
        if (*model) ReleaseModel(*model);
    FreeTextPane(m_pTextPane);
    // With the style forgotten, the next LayoutAndDraw looks it up again.
    m_pStyle = nullptr;
}

IModel* CPopupDialog::GetTextPaneModel()
{
    // Null while no pane is held; the detach loops test for that.
    return m_pTextPane ? m_pTextPane->GetTextModel() : nullptr;
}

// Placement ------------------------------------------------------------------------------

void CPopupDialog::Place()
{
    // Picks the frame to hang in. kPlaceHud is sticky: once the dialog hangs in the HUD it stays
    // there even if a menu opens, until DetachFromHud clears the bit. Without it, an active menu
    // or a hidden HUD sends the dialog to the menus.
    const bool extended = IsExtended();
    if (m_uPlacement & kPlaceHud)
        PlaceInHud(extended);
    else if (GetMenuMgr().IsAnyMenuActive() || GetHud().IsHidden())
        PlaceInMenu(extended);
    else
        PlaceInHud(extended);
    // A HUD that cannot take the dialog (no zone has started it) leaves it to the menus.
    if (!(m_uPlacement & (kAttachedHud | kAttachedMenu))) PlaceInMenu(extended);
}

// Must run after m_iYOffset is chosen: the pane's y is 287 for a plain dialog and 287 - 32 = 255
// for an extended one.
void CPopupDialog::SetPaneBox()
{
    if (!m_pTextPane) return;
    m_pTextPane->m_uX = 87;
    m_pTextPane->m_uY = uint32_t(287 + m_iYOffset);
    m_pTextPane->m_uWidth = uint32_t(m_iTextWidth);
    m_pTextPane->m_uHeight = 240;
}

void CPopupDialog::PlaceInHud(bool extended)
{
    const bool hasExtension = (m_uPlacement & kExtensionInHud) != 0;
    // A change between plain and extended takes everything down and hangs it again, because the
    // extension model, the offset and the pane box all change together.
    if (extended != hasExtension) DetachFromHud();
    // Already attached with the right extension state means nothing to do, so repeated calls are
    // cheap. The attached bit is set at the very end, so an early return leaves it off and Place
    // can tell that the HUD did not take the dialog.
    if ((m_uPlacement & kAttachedHud) || !m_pDialogModel || !m_pExtensionModel) return;
    IHud& hud = GetHud();
    // Without the HUD's playfield (no zone yet) nothing can hang there.
    if (!hud.AttachModel(m_pDialogModel, true, false)) return;
    // One frame at a time: a dialog moving from the menus to the HUD leaves menu frame 0.
    DetachFromMenu();
    hud.AttachModel(GetTextPaneModel(), true, false);
    if (m_pSelectModel) hud.AttachModel(m_pSelectModel, true, false);
    if (m_pHighlightModel) hud.AttachModel(m_pHighlightModel, true, false);
    m_iYOffset = 0;
    // The extended form adds the extension model at 110 and moves the dialog model by -32. The
    // pane, the help line and the mouse band follow through m_iYOffset.
    if (extended)
    {
        hud.AttachModel(m_pExtensionModel, true, false);
        PlaceMenuModel(m_pExtensionModel, 0.0f, -700.0f, 110.0f);
        m_uPlacement |= kExtensionInHud;
        m_iYOffset = -32;
    }
    SetPaneBox();
    PlaceMenuModel(m_pDialogModel, 0.0f, -700.0f, float(m_iYOffset));
    // Setting kPlaceHud here is what makes later Place calls stay with the HUD.
    m_uPlacement |= kAttachedHud | kPlaceHud;
}

void CPopupDialog::PlaceInMenu(bool extended)
{
    // Works as PlaceInHud does, with its own extension bit, but has no attach result to test, so
    // the HUD is left before anything is attached here.
    const bool hasExtension = (m_uPlacement & kExtensionInMenu) != 0;
    if (extended != hasExtension) DetachFromMenu();
    if ((m_uPlacement & kAttachedMenu) || !m_pDialogModel || !m_pExtensionModel) return;
    DetachFromHud();
    CMenuMgr& menus = GetMenuMgr();
    menus.AttachModel(m_pDialogModel, 0);
    menus.AttachModel(GetTextPaneModel(), 0);
    if (m_pSelectModel) menus.AttachModel(m_pSelectModel, 0);
    if (m_pHighlightModel) menus.AttachModel(m_pHighlightModel, 0);
    m_iYOffset = 0;
    if (extended)
    {
        menus.AttachModel(m_pExtensionModel, 0);
        PlaceMenuModel(m_pExtensionModel, 0.0f, -700.0f, 110.0f);
        m_uPlacement |= kExtensionInMenu;
        m_iYOffset = -32;
    }
    SetPaneBox();
    PlaceMenuModel(m_pDialogModel, 0.0f, -700.0f, float(m_iYOffset));
    // kPlaceHud is cleared, so the next Place decides afresh and can move the dialog to the HUD
    // once no menu is active and the HUD is visible.
    m_uPlacement = uint8_t((m_uPlacement | kAttachedMenu) & ~kPlaceHud);
}

void CPopupDialog::DetachFromHud()
{
    // The models are detached only if the bit says they hang here; the bits are cleared in either
    // case, so a second call is harmless.
    if (m_uPlacement & kAttachedHud)
    {
        IHud& hud = GetHud();
        // The casts give the list a single element type, plain IModel pointers, because the
        // handles are CSafePtr objects and the pane's model is not.
        for (IModel* model : {static_cast<IModel*>(m_pDialogModel), GetTextPaneModel(),
                              static_cast<IModel*>(m_pSelectModel), static_cast<IModel*>(m_pHighlightModel)})
            if (model) hud.DetachModel(model, false);
        // The extension has its own bit because it hangs here only for an extended dialog.
        if (m_uPlacement & kExtensionInHud) hud.DetachModel(m_pExtensionModel, false);
    }
    // The HUD placement lasts while the dialog hangs there, so that the next dialog is
    // placed for what is on screen then.
    m_uPlacement = uint8_t(m_uPlacement & ~(kAttachedHud | kExtensionInHud | kPlaceHud));
}

void CPopupDialog::DetachFromMenu()
{
    if (m_uPlacement & kAttachedMenu)
    {
        CMenuMgr& menus = GetMenuMgr();
        for (IModel* model : {static_cast<IModel*>(m_pDialogModel), GetTextPaneModel(),
                              static_cast<IModel*>(m_pSelectModel), static_cast<IModel*>(m_pHighlightModel)})
            if (model) menus.DetachModel(model, 0);
        if (m_uPlacement & kExtensionInMenu) menus.DetachModel(m_pExtensionModel, 0);
    }
    // kPlaceHud is left as it is: PlaceInHud calls this while moving the dialog over, and a HUD
    // placement must survive that.
    m_uPlacement = uint8_t(m_uPlacement & ~(kAttachedMenu | kExtensionInMenu));
}

// Layout and drawing ---------------------------------------------------------------------

void CPopupDialog::ClearPresentation()
{
    // A highlight of zero size shows nothing; UpdateMouse sizes and places it again when the
    // pointer is on a hint.
    m_highlight.SetPosition({0.0f, 0.0f, 0.0f});
    m_highlight.SetSize(0.0f, 0.0f);
    if (m_pTextPane)
    {
        // LayoutAndDraw appends to whatever the pane holds and reads m_fTextHeight as the running
        // offset. If the count, height and text were not reset, a new layout would continue below
        // the old one.
        m_pTextPane->m_uLineCount = 0;
        m_pTextPane->m_fTextHeight = 0.0f;
        m_pTextPane->m_sText.assign("");
        m_pTextPane->m_text.Clear();
    }
}

// Appends the message and then the visible option rows to the pane, recording where each row
// lands, and then draws the help line. UpdateMouse depends on the row tops, heights, hint widths
// and help band stored here, so a change to the layout must keep those values in step.
void CPopupDialog::LayoutAndDraw()
{
    SDialogInfo& info = Current();
    if (!info.HasFlag(SDialogInfo::kFlagOpen))
    {
        Close(kTopLayer);
        return;
    }
    CFontMgr& fonts = GetFontMgr();
    CTextPane* pane = m_pTextPane;
    // The style is looked up until found and then kept; while it is missing, font 0 is used and
    // the pane keeps its colour.
    if (!m_pStyle)
    {
        static const handle_str<0> s_style("STYLE_MENU");
        m_pStyle = GetMenuMgr().GetTextStyle(&s_style);
    }
    const int32_t font = m_pStyle ? int32_t(m_pStyle->font) : 0;
    if (pane) SetTextPaneFont(pane, font);
    if (info.m_szText[0])
    {
        // The pane lays each line out at its width (the text width).
        if (pane && m_pStyle)
            if (const float* colour = m_pStyle->GetNoFocusColor())
                for (int32_t i = 0; i < 4; ++i)
                    pane->m_afColour[i] = colour[i];
        AppendTextPaneLine(pane, info.m_szText, 0);
        // The blank line adds to the pane's height, which leaves a gap between the message and the
        // first option.
        AppendTextPaneLine(pane, " ", 0);
    }
    const bool bar = m_pSelectModel && m_pSelectModel->HasSceneComponent();
    if (bar)
    {
        // The bar is parked far outside the view first, so it stays hidden when the selected
        // option is not among the visible rows.
        PlaceMenuModel(m_pSelectModel, -9999.0f, 0.0f, -9999.0f);
        if (IModelIGB* igb = m_pSelectModel->GetIGB())
            if (IRigidAnimCtrl* anim = igb->GetAnimCtrl()) anim->SetTime(GetClock().GetSeconds(true));
    }
    // The window is cut at the option count: with 6 options, first visible 4 and 3 visible rows,
    // only rows 4 and 5 are laid out.
    const int32_t last = info.m_iFirstVisible + info.m_iVisibleRows;
    for (int32_t i = info.m_iFirstVisible; i >= 0 && i < info.m_iOptionCount && i < last; ++i)
    {
        // Read before the row is appended, so this is the row's top, measured downwards from the
        // pane's top.
        const float running = pane ? pane->m_fTextHeight : 0.0f;
        // Screen y grows upwards, so the height is subtracted: with the pane at 287 and 40 already
        // used, the bar goes to 287 - 40 + 7 = 254.
        if (i == info.m_iSelected && bar && pane)
            PlaceMenuModel(m_pSelectModel, float(pane->m_uX) + 1.0f, -720.0f, float(pane->m_uY) - running + 7.0f);
        info.m_aiOptionTop[i] = int32_t(running);
        AppendTextPaneLine(pane, info.m_aszOptionText[i], 0);
        info.m_aiOptionHeight[i] =
            int32_t((pane ? pane->m_fTextHeight : 0.0f) - float(info.m_aiOptionTop[i]));
        // The shift must follow the height calculation, which needs the unshifted top. A row from
        // 40 to 60 gets height 20 and a stored top of 33, so the mouse range is 33 to 53 and
        // starts where the bar does (287 - 33 = 254).
        info.m_aiOptionTop[i] -= 7;
    }
    // While the debounce time runs, the message and the options are drawn but the help line and
    // the player's tag are not, and the help band and widths keep their earlier values.
    if (info.m_fDebounce > 0.0f) return;
    char tag[128] = {};
    {
        // Controllers 0 to 3 are used as they are; any other value means the primary controller.
        // If no controller or player is found, the tag stays empty and is not drawn.
        const int32_t controller =
            info.m_uController < 4 ? int32_t(info.m_uController) : GetInput().GetPrimaryController();
        const int32_t player = controller >= 0 ? GetInput().GetPlayerForController(controller) : -1;
        if (player >= 0) GetMultiplayer().GetPlayerTag(tag, int32_t(sizeof(tag)), player);
    }
    char line[256] = {};
    CNetPlayManager& net = GetNetPlayManager();
    // The hints are replaced by the waiting text only when all three hold: the host must answer,
    // play is online, and this machine is not the host.
    if (!info.HasFlag(SDialogInfo::kFlagHostAnswers) || !IsOnlinePlay() || net.IsHost())
    {
        int32_t length = 0;
        const float separator = fonts.MeasureText(kSeparator, 1.0f, font);
        for (int32_t i = 0; i < 3; ++i)
        {
            const char* hint = info.m_aszHelpText[i];
            if (!hint[0]) continue;
            const float before = fonts.MeasureText(line, 1.0f, font);
            // Tested on the index, not on the line: hint 1 gets a separator in front even when
            // hint 0 is empty.
            const bool separated = i > 0;
            if (separated)
                length +=
                    FormatToStringBuffer(line + length, int32_t(sizeof(line)) - length, "%s", kSeparator) > 0
                        ? 4
                        : 0;
            const int32_t added =
                FormatToStringBuffer(line + length, int32_t(sizeof(line)) - length, "%s", hint);
            if (added > 0) length += added;
            info.m_afHelpWidth[i] =
                fonts.MeasureText(line, 1.0f, font) - before - (separated ? separator : 0.0f);
        }
        info.m_uHoverHelp = 255;
    }
    else
    {
        FormatToStringBuffer(line, int32_t(sizeof(line)), "\t[%s]", GetStrings().Get(kTextHostChooses));
        // Stored as hint 0 so that UpdateMouse finds the same string and width as on screen; it
        // recognises the leading tab and bracket.
        strcpy_Safe(info.m_aszHelpText[0], line, int32_t(sizeof(info.m_aszHelpText[0])));
        info.m_afHelpWidth[0] = fonts.MeasureText(line, 1.0f, font);
    }
    const uint32_t colour = PackedMenuColour(kHelpColour);
    const float y = float(m_iYOffset) + 73.0f;
    if (pane)
    {
        if (!line[0])
        {
            if (!info.HasFlag(SDialogInfo::kFlagCanCancel) && !info.HasFlag(SDialogInfo::kFlagCanAccept))
            {
                // The dots move from 110 towards 405 and start over every two seconds: at 1.0 s,
                // 0.5 * 295 + 110 = 257.5, cut to 257.
                const float x =
                    std::trunc(std::fmod(GetClock().GetSeconds(false), 2.0f) * 0.5f * 295.0f + 110.0f);
                pane->m_text.AddText(int32_t(x), int32_t(y), 20, 20, 1.0f, 1, colour, "...", -1, 0, -1);
            }
        }
        else
            pane->m_text.AddText(105, int32_t(y), 301, 20, 1.0f, 2, colour, line, -1, 0, -1);
    }
    // y grows upwards and the "bottom" is the larger value: 63 to 83 for a plain dialog, 31 to 51
    // for an extended one. UpdateMouse tests top < y < bottom, so the two must stay this way
    // round.
    info.m_fHelpBottom = float(m_iYOffset) + 83.0f;
    info.m_fHelpTop = float(m_iYOffset) + 63.0f;
    if (pane && tag[0] && !IsLayerOpen(3))
        pane->m_text.AddText(105, int32_t(y), 301, 20, 1.0f, 0, colour, tag, -1, 0, -1);
}

// The mouse ------------------------------------------------------------------------------

void CPopupDialog::UpdateMouse()
{
    SDialogInfo& info = Current();
    CInput& input = GetInput();
    bool mayAnswer = true;
    // In online play a click counts only if the dialog's controller belongs to a player here and,
    // where the host must answer, this is the host. The network layer is exempt. Only clicks are
    // masked, so hints still react to the pointer.
    if (IsOnlinePlay() && !IsLayerOpen(kNetworkLayer))
    {
        if (info.m_uController < 4 && input.GetPlayerForController(info.m_uController) < 0) mayAnswer = false;
        if (info.HasFlag(SDialogInfo::kFlagHostAnswers) && !GetNetPlayManager().IsHost()) mayAnswer = false;
    }
    // Presses of this frame: a held button is one click, which either moves the selection
    // to its row or answers the row already selected, not both.
    const uint32_t clicks = mayAnswer ? input.GetMousePressedMask() : 0u;
    float x = 0.0f, y = 0.0f;
    // The menu manager gives a position only while the pointer is in use.
    if (!GetMenuMgr().GetMousePosition(x, y) || !m_pTextPane) return;
    // The pane's y is its upper edge and the box extends downwards: at 287 with height 240 it
    // covers y from 47 to 287.
    const float left = float(m_pTextPane->m_uX), top = float(m_pTextPane->m_uY);
    const float width = float(m_pTextPane->m_uWidth), height = float(m_pTextPane->m_uHeight);
    if (!(left < x && x < left + width && top - height < y && y < top)) return;
    info.m_uHoverHelp = 255;
    // The distance below the pane's top, the same measure LayoutAndDraw used for the row tops, so
    // the two compare directly.
    const float d = top - y;
    const int32_t last = info.m_iFirstVisible + info.m_iVisibleRows;
    for (int32_t i = info.m_iFirstVisible; i >= 0 && i < info.m_iOptionCount && i < last; ++i)
        if (float(info.m_aiOptionTop[i]) < d && d < float(info.m_aiOptionTop[i] + info.m_aiOptionHeight[i]) &&
            (clicks & kMenuAccept))
        {
            // 255 in m_uHoverOption means no row is waiting. A click on the selected row queues an
            // answer only then; any other click just records the row.
            if (i == info.m_iSelected && info.m_uHoverOption == 255)
                input.QueueActionPress(4);
            else
                info.m_uHoverOption = uint8_t(i);
        }
    if (!(info.m_fHelpTop < y && y < info.m_fHelpBottom)) return;
    CFontMgr& fonts = GetFontMgr();
    const int32_t font = m_pStyle ? int32_t(m_pStyle->font) : 0;
    const float separator = fonts.MeasureText(kSeparator, 1.0f, font);
    // The right edge of the help line's box, 105 + 301. The hints are walked from last to first
    // because the line is taken to end there: a last hint 48 wide covers 358 to 406, and with a
    // separator of 12 the next one ends at 346.
    float right = 406.0f;
    for (int32_t i = 2; i >= 0; --i)
    {
        const char* hint = info.m_aszHelpText[i];
        if (!hint[0]) continue;
        const float hintLeft = right - info.m_afHelpWidth[i];
        if (hintLeft < x && x < right)
        {
            const bool bracketed = hint[0] == '\t' && hint[1] == '[';
            // Skips the tab and bracket, so that an icon token right behind them is found.
            int32_t position = bracketed ? 2 : 0;
            const int32_t end = int32_t(strnlen(hint, sizeof(info.m_aszHelpText[i])));
            int32_t kind = 0, action = 255;
            // Only a hint that starts with an icon token can name an action; for plain text the
            // action stays 255, meaning no hover action.
            if (position < end && hint[position] == '$')
                fonts.ParseIconToken(hint, position, end, &kind, &action);
            info.m_uHoverHelp = uint8_t(action >= 0 && action < 255 ? action : 255);
            // The highlight scales with the font, taking its size from a measured icon. If that
            // measures 20, s is 28, the left edge moves out by 6.44 and the height is the help
            // bottom plus 1.96.
            const float s = 1.4f * fonts.MeasureText("$MENU_BACK ", 1.0f, font);
            float hx = hintLeft - 0.23f * s;
            if (bracketed) hx += fonts.MeasureText("    [", 1.0f, font);
            m_highlight.SetSize(s, s);
            PlaceMenuModel(m_pHighlightModel, hx, -700.0f, 0.07f * s + info.m_fHelpBottom);
        }
        right = hintLeft - separator;
    }
}
