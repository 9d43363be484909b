// The popup dialog's layers, their operations, navigation and the answer of the player.
#include "ui/menus/PopupDialog.h"

#include <cctype>
#include <cstring>

#include "Engine/Sound/GameSound.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/session/NetPlayManager.h"
#include "script/Interpreter.h"
#include "app/Display.h"
#include "online/NetMenuManager.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The cancel and accept hints are also compared with the stored help texts later, to tell a
// default hint from one a caller has set.
constexpr uint16_t kTextCancelHint = 1014, kTextAcceptHint = 1033, kTextNetworkWait = 1034;
constexpr uint16_t kTextNetworkHint0 = 1064, kTextNetworkHint1 = 1065, kTextContinueHint = 2050;
// Controller 0 holding actions 0, 3 and 4 alone: the leave from the network menu pause.
constexpr uint32_t kLeaveCombination = 25u;
// The button whose press marks a player's departure in the lock-step input: a client's
// accept on the network layer leaves the game on every machine.
constexpr int32_t kDepartureButton = 29;

// The array size is deduced from the destination, so the limit follows the buffer, and a null text
// is stored as an empty one.
template <int N> void Copy(char (&out)[N], const char* text)
{
    strcpy_Safe(out, text ? text : "", N);
}

// Lines of the form "name(1,2)" that name no script function run as the command line
// "name 1 2"; a line that would carry a second command, or control bytes, is refused.
bool ToCommandLine(const char* line, char (&command)[CPopupDialog::kCommandSize])
{
    int32_t n = 0;
    for (const char* c = line; *c; ++c)
    {
        const unsigned char ch = static_cast<unsigned char>(*c);
        // The length test keeps the last byte free for the terminator.
        if (ch == ';' || ch < 0x20 || n >= CPopupDialog::kCommandSize - 1) return false;
        // Brackets and commas all turn into blanks, so "name(1,2)" becomes "name 1 2 " with a
        // blank at its end.
        command[n++] = (ch == '(' || ch == ',' || ch == ')') ? ' ' : char(ch);
    }
    command[n] = 0;
    return true;
}

// A line "name(...)" whose name is a script function is a script call.
bool IsScriptCall(const char* line)
{
    const char* open = std::strchr(line, '(');
    const size_t length = open ? size_t(open - line) : 0;
    char name[64];
    // A line without a bracket, one that starts with it, or a name of 64 characters or more is not
    // a script call and takes the command line route.
    if (length == 0 || length >= sizeof(name)) return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char ch = static_cast<unsigned char>(line[i]);
        if (!std::isalnum(ch) && ch != '_') return false;
        name[i] = char(ch);
    }
    name[length] = 0;
    return IsScriptSystemBuilt() && GetScriptSystem()->FindNative(name) != nullptr;
}

// The script call as the command line "runscript <call>". The call is one token of that
// line, so it may hold no separator (a blank would start another command), and the whole
// line must fit a queued line rather than be cut.
bool ToScriptLine(const char* line, char (&command)[CPopupDialog::kCommandSize])
{
    // The signed comparison refuses bytes from 0x80 up as well, because they are negative there.
    for (const char* c = line; *c; ++c)
        if (static_cast<signed char>(*c) <= 32 || *c == ';') return false;
    const int32_t n = FormatToStringBuffer(command, CPopupDialog::kCommandSize, "runscript %s", line);
    return n > 0 && n < CCommand::kLineSize;
}
} // namespace

CPopupDialog::CPopupDialog()
{
    for (int32_t layer = 0; layer < kLayers; ++layer)
        Reset(m_aDialogs[layer], layer);
}

void CPopupDialog::Init()
{
    // The constructor has already reset the layers; resetting them again drops what they held
    // since and reads the hints from the string table anew.
    InitPresentation();
    for (int32_t layer = 0; layer < kLayers; ++layer)
        Reset(m_aDialogs[layer], layer);
    m_iLayer = 0;
    m_bInitialised = true;
}

void CPopupDialog::Release()
{
    ReleasePresentation();
    // Just the open flags go. Texts and scripts stay in the records until Begin or Init resets
    // them.
    for (SDialogInfo& info : m_aDialogs)
        info.SetFlag(SDialogInfo::kFlagOpen, false);
    m_bInitialised = false;
}

bool CPopupDialog::IsOnline()
{
    return GetNetPlayManager().IsSessionActive();
}

uint32_t CPopupDialog::OpenLayerMask() const
{
    // Bit n stands for layer n, so layers 0 and 1 open give 1 | 2 = 3.
    uint32_t open = 0;
    for (int32_t layer = 0; layer < kLayers; ++layer)
        if (m_aDialogs[layer].HasFlag(SDialogInfo::kFlagOpen)) open |= 1u << layer;
    return open;
}

void CPopupDialog::Reset(SDialogInfo& info, int32_t layer)
{
    // Clearing the bytes also clears the open flag, the options and the scripts. This needs
    // SDialogInfo to stay plain data without members that manage memory.
    std::memset(&info, 0, sizeof(info));
    // These masks start with every bit set, and AddOption then writes the bit of each option it
    // adds.
    info.m_uOptionAutoHide = ~0u;
    info.m_uOptionEnabled = ~0u;
    info.m_iVisibleRows = 10;
    // No option is selected until the first one is added.
    info.m_iSelected = -1;
    info.m_uController = kMenuControllers;
    // 255 means that the mouse is over no hint or option row.
    info.m_uHoverHelp = 255;
    info.m_uHoverOption = 255;
    info.m_fDebounce = -1.0f;
    info.m_uFlags = SDialogInfo::kFlagCanCancel | SDialogInfo::kFlagCanAccept | SDialogInfo::kFlagAutoHide |
                    SDialogInfo::kFlagHostAnswers;
    Copy(info.m_aszHelpText[0], GetStrings().Get(kTextCancelHint));
    Copy(info.m_aszHelpText[1], GetStrings().Get(kTextAcceptHint));
    // The network layer starts with its own wait text and hints, and with the two flags below
    // reversed from the other layers.
    if (layer == kNetworkLayer)
    {
        Copy(info.m_szText, GetStrings().Get(kTextNetworkWait));
        Copy(info.m_aszHelpText[0], GetStrings().Get(kTextNetworkHint0));
        Copy(info.m_aszHelpText[1], GetStrings().Get(kTextNetworkHint1));
        info.SetFlag(SDialogInfo::kFlag6, true);
        info.SetFlag(SDialogInfo::kFlagHostAnswers, false);
    }
}

// Starts an empty record on the layer. The setters that follow write to this record, and it does
// not count as open until Show.
void CPopupDialog::Begin(int32_t layer)
{
    SetLayer(layer);
    Reset(Current(), ValidLayer(m_iLayer));
    // Button glyphs show the primary controller's controls.
    GetFontMgr().SetPromptPlayer(-1);
}

bool CPopupDialog::SetLayer(int32_t layer)
{
    if (layer < 0 || layer >= kLayers) return false;
    m_iLayer = layer;
    return true;
}

void CPopupDialog::SetText(const char* text)
{
    // A null or empty text keeps what the record holds, such as the wait text that Reset gives the
    // network layer.
    if (!text || !text[0]) return;
    GetFontMgr().ExpandTokens(text, Current().m_szText, int32_t(sizeof(Current().m_szText)));
    FitOptionRows(Current().m_iVisibleRows);
}

void CPopupDialog::FitOptionRows(int32_t rows)
{
    // The rows left under the text: its lines beyond the first one and a half take rows.
    SDialogInfo& info = Current();
    if (info.m_szText[0])
    {
        // The layout call gets a copy, so the stored text stays as it was whatever happens to the
        // buffer.
        char laid[sizeof(info.m_szText)];
        strcpy_Safe(laid, info.m_szText, int32_t(sizeof(laid)));
        CFontMgr& fonts = GetFontMgr();
        const float h = fonts.LayoutText(float(m_iTextWidth), laid, 0, true, 1.0f);
        const float l = fonts.MeasureTextHeight(0, 1.0f) * GetDisplay().GetUIScaleToReferenceY();
        if (l > 0.0f) rows -= int32_t((h - 1.5f * l) / l);
    }
    Current().m_iVisibleRows = int8_t(rows < 0 ? 0 : (rows > kOptions ? kOptions : rows));
}

void CPopupDialog::AddOption(const char* text, const char* command, const char* altCommand, bool autoHide,
                             bool hideHud, bool disabled)
{
    SDialogInfo& info = Current();
    // An option without a label, or one past the last place, is dropped without a report, so the
    // indexes of later options follow the ones really added.
    if (!text || !text[0] || info.m_iOptionCount >= kOptions) return;
    const int32_t i = info.m_iOptionCount;
    Copy(info.m_aszOptionText[i], text);
    Copy(info.m_aszOptionScript[i], command);
    Copy(info.m_aszOptionAltScript[i], altCommand);
    const uint32_t bit = 1u << i;
    // The bit is written for both values, because the masks do not start alike: auto-hide and
    // enabled begin as ones, hide-HUD as zeros.
    info.m_uOptionAutoHide = autoHide ? info.m_uOptionAutoHide | bit : info.m_uOptionAutoHide & ~bit;
    info.m_uOptionHideHud = hideHud ? info.m_uOptionHideHud | bit : info.m_uOptionHideHud & ~bit;
    info.m_uOptionEnabled = disabled ? info.m_uOptionEnabled & ~bit : info.m_uOptionEnabled | bit;
    info.m_iOptionCount = int8_t(i + 1);
    // The first option becomes the selection, so a dialog with options has something to accept
    // even if no caller sets a selection.
    if (!info.HasValidSelection()) info.m_iSelected = 0;
}

const char* CPopupDialog::GetOptionText(int32_t i) const
{
    return i >= 0 && i < GetOptionCount() ? Current().m_aszOptionText[i] : "";
}

const char* CPopupDialog::GetOptionCommand(int32_t i) const
{
    return i >= 0 && i < GetOptionCount() ? Current().m_aszOptionScript[i] : "";
}

bool CPopupDialog::SetSelection(int32_t i)
{
    SDialogInfo& info = Current();
    if (i < 0 || i >= info.m_iOptionCount) return false;
    info.m_iSelected = int8_t(i);
    return true;
}

void CPopupDialog::SetCanCancel(bool on)
{
    SDialogInfo& info = Current();
    info.SetFlag(SDialogInfo::kFlagCanCancel, on);
    // Only the default hint is blanked; a help text the caller set stays. Allowing cancel again
    // does not bring the hint back.
    if (!on && std::strcmp(info.m_aszHelpText[0], GetStrings().Get(kTextCancelHint)) == 0)
        info.m_aszHelpText[0][0] = 0;
}

void CPopupDialog::SetScriptOk(const char* line)
{
    Copy(Current().m_szScriptOk, line);
}

void CPopupDialog::SetScriptCancel(const char* line)
{
    Copy(Current().m_szScriptCancel, line);
}

void CPopupDialog::SetScriptOther(const char* line)
{
    Copy(Current().m_szScriptOther, line);
}

void CPopupDialog::SetHelpText(int32_t i, const char* text)
{
    if (i >= 0 && i < 3) Copy(Current().m_aszHelpText[i], text);
}

void CPopupDialog::SetLayerController(int32_t controller, int32_t layer)
{
    m_aDialogs[ValidLayer(layer)].m_uController = ControllerByte(controller);
}

int32_t CPopupDialog::GetAnsweringPlayer(int32_t layer) const
{
    if (layer < 0 || layer >= kLayers) return -1;
    const uint8_t controller = m_aDialogs[layer].m_uController;
    // Values 0 to 3 name one player's controller. Anything larger ties the dialog to no single
    // player and gives -1.
    return controller < 4 ? int32_t(controller) : -1;
}

void CPopupDialog::SetExtended(bool on)
{
    Current().m_uExtended = on ? 1 : 0;
    // The models are placed again at once for the taller box.
    if (Current().HasFlag(SDialogInfo::kFlagOpen)) Place();
}

// The game slot (controller) of this machine's network player, -1 without one.
int32_t CPopupDialog::LocalNetworkSlot()
{
    const CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true);
    const int32_t slot = local ? local->GetGameSlot() : -1;
    // A player without a slot from 0 to 3 counts as no player, which lets callers test for slot >=
    // 0 alone.
    return slot >= 0 && slot < 4 ? slot : -1;
}

void CPopupDialog::LatchAnswering() const
{
    // The network layer of an online session is this machine's own: the others' input
    // stays as it is.
    if (m_iLayer == kNetworkLayer && IsOnline())
    {
        // Without a local slot nothing is latched at all, rather than falling through to the call
        // for every controller.
        if (const int32_t slot = LocalNetworkSlot(); slot >= 0) GetInput().LatchActions(slot);
        return;
    }
    GetInput().LatchActions(-1);
}

// Opens the current layer once its record is filled in. It may also run for a layer that is
// already open: Close calls it to bring the dialog underneath back to the front.
void CPopupDialog::Show()
{
    CInput& input = GetInput();
    input.RefreshLocalDevices();
    Place();
    SDialogInfo& info = Current();
    info.SetFlag(SDialogInfo::kFlagOpen, true);
    LatchAnswering();
    input.SetAllControllersValue(0);
    // Without options the default accept hint is blanked, while a hint set by the caller stays,
    // such as the continue hint from ShowTimed.
    if (info.m_iOptionCount == 0 &&
        std::strcmp(info.m_aszHelpText[1], GetStrings().Get(kTextAcceptHint)) == 0)
        info.m_aszHelpText[1][0] = 0;
    CMenuMgr& menus = GetMenuMgr();
    menus.StartMenuFade(0.0f, 0.0f, false);
    if (GetNetMenuManager().IsMenuPaused() && !menus.IsAnyMenuActive())
    {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        menus.DrawPlayerList(origin, true, 1.0f);
    }
    // Begin chose the primary controller's glyphs; a dialog tied to one controller replaces that
    // choice here.
    if (info.m_uController != kMenuControllers) GetFontMgr().SetPromptPlayer(info.m_uController);
}

// Fills and shows a dialog without options in one call. The seconds are the delay before it takes
// input, not a time after which it closes, and every setting comes after Begin because Begin
// resets the record.
void CPopupDialog::ShowTimed(const char* text, float seconds, int32_t layer, bool hostAnswers)
{
    // The text may sit in the string table's shared buffer, which Begin's hints reuse.
    char copy[sizeof(SDialogInfo::m_szText)];
    Copy(copy, text);
    Begin(layer);
    SetHostAnswers(hostAnswers);
    SetText(copy);
    SetCanCancel(false);
    SetHelpText(0, "");
    SetHelpText(1, GetStrings().Get(kTextContinueHint));
    SetDebounce(seconds);
    Show();
}

// Closes the given layer, or the current one for kTopLayer, and then looks for a dialog to return
// to. With layers 0 and 1 open and 1 closed, the index steps down from 1 to 0 and Show puts layer
// 0 back in front.
void CPopupDialog::Close(int32_t layer)
{
    const int32_t remembered = m_iLayer;
    if (layer != kTopLayer) SetLayer(layer);
    const int32_t closed = ValidLayer(m_iLayer);
    SDialogInfo& info = Current();
    if (info.HasFlag(SDialogInfo::kFlagOpen))
    {
        // The reset wipes the scripts too, which is why the answering methods copy their command
        // out before they close.
        Reset(info, closed);
        LatchAnswering();
    }
    // Closing a layer beneath the current one must not take the current one from the front, so the
    // index goes back up before the search for an open layer starts.
    if (remembered > closed && remembered < kTopLayer) m_iLayer = remembered;
    while (!Current().HasFlag(SDialogInfo::kFlagOpen) && m_iLayer > 0)
        --m_iLayer;
    if (!IsOpen())
    {
        // The placement bit is read ahead of the two detach calls, so that they cannot change the
        // answer.
        const bool menuPlacement = (m_uPlacement & kAttachedMenu) != 0;
        DetachFromHud();
        DetachFromMenu();
        if (menuPlacement) GetMenuMgr().LoadFrontEndScenes();
        CGame& game = GetGameObject();
        // The flag is cleared at the end of this block, so later closes with no dialog open do not
        // start the music again.
        if (game.GetRuntimeFlag5())
        {
            if (game.MapQueryB())
            {
                // The music stopped by the pause comes back.
                GetGameSound().StartMusic(false);
            }
            game.SetRuntimeFlag5(false);
        }
    }
    if (Current().HasFlag(SDialogInfo::kFlagOpen))
        Show();
    else
        m_iLayer = remembered;
    GetInput().SetAllControllersValue(0);
}

void CPopupDialog::CloseAll()
{
    // Going from the top down, a Close may show a lower dialog again for a moment, until the loop
    // reaches that layer as well.
    for (int32_t layer = kLayers - 1; layer >= 0; --layer)
        Close(layer);
}

bool CPopupDialog::IsLayerOpen(int32_t layer) const
{
    return m_aDialogs[ValidLayer(layer)].HasFlag(SDialogInfo::kFlagOpen);
}

void CPopupDialog::RunCommand(const char* line, bool queue)
{
    if (!line || !line[0]) return;
    char command[kCommandSize];
    // The script form is tried first. A script call that is refused ends here with a report and is
    // not tried again as a plain command line.
    if (IsScriptCall(line))
    {
        if (!ToScriptLine(line, command))
        {
            ReportError("popup: script call refused (blanks, \";\", control bytes or too long): \"%.60s\"\n",
                        line);
            return;
        }
    }
    else if (!ToCommandLine(line, command))
    {
        ReportError(
            "popup: command line refused (more than one command, control bytes or too long): \"%.60s\"\n",
            line);
        return;
    }
    if (!command[0]) return;
    // Choose and Cancel run their line at once; an answer from the player's input is queued.
    if (queue)
        GetCommand().Queue(command);
    else
        GetCommand().Execute(command);
}

bool CPopupDialog::Choose(int32_t i)
{
    if (i < 0 || i >= GetOptionCount() || !IsOpen()) return false;
    char line[SDialogInfo::kScriptSize];
    // The script is copied because Close resets the record that holds it. Closing before running
    // also means that a dialog opened by the command is not the one closed here.
    Copy(line, Current().m_aszOptionScript[i]);
    Close(kTopLayer);
    RunCommand(line, false);
    return true;
}

bool CPopupDialog::ChooseCommand(const char* command)
{
    // If two options share a script, the first one is chosen; a null command matches nothing.
    for (int32_t i = 0; command && i < GetOptionCount(); ++i)
        if (std::strcmp(Current().m_aszOptionScript[i], command) == 0) return Choose(i);
    return false;
}

bool CPopupDialog::Cancel()
{
    // The order is the same as in Choose: copy the script, close, then run it.
    if (!CanCancel() || !IsOpen()) return false;
    char line[SDialogInfo::kScriptSize];
    Copy(line, Current().m_szScriptCancel);
    Close(kTopLayer);
    RunCommand(line, false);
    return true;
}

// The per-frame step --------------------------------------------------------------------

void CPopupDialog::Update(float)
{
    CNetPlayManager& net = GetNetPlayManager();
    const bool online = IsOnline();
    // The network layer is shut before the search below, so a player alone in the session does not
    // get it as the current layer.
    if (online && net.GetPlayerCount() == 1) m_aDialogs[kNetworkLayer].SetFlag(SDialogInfo::kFlagOpen, false);
    for (int32_t layer = kLayers - 1; layer >= 0; --layer)
        if (m_aDialogs[layer].HasFlag(SDialogInfo::kFlagOpen))
        {
            m_iLayer = layer;
            break;
        }
    ClearPresentation();
    if (!Current().HasFlag(SDialogInfo::kFlagOpen))
    {
        // No layer is open at this point. Close then has no record to reset, but it still detaches
        // the popup from the HUD or menu and clears the controller values.
        Close(kTopLayer);
        return;
    }
    if ((m_uPlacement & kPlaceHud) && m_iLayer != kNetworkLayer)
    {
        GetHud().Show();
        // The client's frame skips the HUD while a dialog pauses the game; a dialog that
        // keeps the game running would otherwise have it drawn twice.
        if (!Current().HasFlag(SDialogInfo::kFlag6)) GetHud().Draw();
    }
    // Under an open network layer the player still moves the selection of the highest open dialog
    // below it, provided that dialog has the host-answers flag. Otherwise the current record is
    // navigated.
    SDialogInfo* navigated = &Current();
    if (m_iLayer == kNetworkLayer)
        for (int32_t layer = kNetworkLayer - 1; layer >= 0; --layer)
            if (m_aDialogs[layer].HasFlag(SDialogInfo::kFlagOpen))
            {
                if (m_aDialogs[layer].HasFlag(SDialogInfo::kFlagHostAnswers)) navigated = &m_aDialogs[layer];
                break;
            }
    Navigate(*navigated);
    UpdateMouse();
    // Handling the input can close the dialog or move to another layer, so the index is kept first
    // and the delay is counted down on the record that was current before. If that record was
    // closed, its delay is -1 and stays so.
    const int32_t answered = m_iLayer;
    HandleInput();
    LayoutAndDraw();
    SDialogInfo& info = m_aDialogs[ValidLayer(answered)];
    if (info.m_fDebounce > 0.0f) info.m_fDebounce -= GetMenuMgr().GetMenuFrameTime();
    CInput& input = GetInput();
    if (m_iLayer == kNetworkLayer && Current().HasFlag(SDialogInfo::kFlagOpen))
    {
        // Online, just the local player's slot is latched and cleared, which leaves the other
        // slots' input alone. Without an online session the network layer has nobody to wait for
        // and closes.
        if (online)
        {
            if (const int32_t slot = LocalNetworkSlot(); slot >= 0)
            {
                input.LatchActions(slot);
                input.ClearAxes(slot);
            }
            return;
        }
        Close(kTopLayer);
        return;
    }
    input.LatchActions(-1);
    input.ClearAxes(-1);
}

void CPopupDialog::Navigate(SDialogInfo& info)
{
    if (info.m_iOptionCount <= 0) return;
    CMenuMgr::SNavStep step;
    GetMenuMgr().GetMenuNavigation(step, nullptr, info.m_uController < 4 ? int32_t(info.m_uController) : -1);
    if (step.m_iDy == 0) return;
    const int32_t before = info.m_iSelected;
    int32_t selected = before + step.m_iDy;
    // The selection stops at both ends and does not wrap round.
    if (selected >= info.m_iOptionCount) selected = info.m_iOptionCount - 1;
    if (selected < 0) selected = 0;
    info.m_iSelected = int8_t(selected);
    // A step up or down also drops the network layer, even when the selection was already at the
    // end and does not move.
    if (IsLayerOpen(kNetworkLayer)) m_aDialogs[kNetworkLayer].SetFlag(SDialogInfo::kFlagOpen, false);
    // Two rows of context stay visible above and below the selection where they can.
    const int32_t rows = info.m_iVisibleRows;
    // With 5 rows, 8 options and the window at 0, moving from row 2 to 3 meets 3 >= 0 - 2 + 5, so
    // the window starts at 1. Rows 1 to 5 then show, with two rows on each side of the selection.
    int32_t first = info.m_iFirstVisible;
    if (selected < first + 2)
        first -= step.m_iDy < 0 ? -step.m_iDy : step.m_iDy;
    else if (selected >= first - 2 + rows)
        first += step.m_iDy < 0 ? -step.m_iDy : step.m_iDy;
    // These corrections are for a selection that still sits too near an edge of the window, or
    // outside it, after the shift above.
    if (selected - first < 2)
        first = selected - 2;
    else if (rows - selected + first < 2)
        first = selected - rows + 1;
    // At the ends of the list the context rows give way to these limits. The lower limit must come
    // last: 3 options in 5 rows give -2 first, and then 0.
    if (first > info.m_iOptionCount - rows) first = info.m_iOptionCount - rows;
    if (first < 0) first = 0;
    info.m_iFirstVisible = int8_t(first);
    if (selected != before) GetMenuMgr().PlayUISound(kSoundMove);
}

void CPopupDialog::HandleInput()
{
    const bool online = IsOnline();
    // Alone in a session there is nobody to wait for: the network layer closes. A dialog of
    // another layer is still this player's to answer (a lone host's leave question).
    if (online && GetNetPlayManager().GetPlayerCount() == 1)
    {
        m_aDialogs[kNetworkLayer].SetFlag(SDialogInfo::kFlagOpen, false);
        if (m_iLayer == kNetworkLayer) return;
    }
    if (m_iLayer == kNetworkLayer)
    {
        for (int32_t layer = kNetworkLayer - 1; layer >= 0; --layer)
        {
            SDialogInfo& below = m_aDialogs[layer];
            if (!below.HasFlag(SDialogInfo::kFlagOpen)) continue;
            if (below.HasFlag(SDialogInfo::kFlagHostAnswers))
            {
                m_iLayer = layer;
                // The same pass runs with the lower layer as the current one. That layer is not
                // the network layer, so the nested call does not come back here. If its answer
                // shut the network layer, the pass is over.
                HandleInput();
                if (!IsLayerOpen(kNetworkLayer)) return;
                m_iLayer = kNetworkLayer;
            }
            // The search ends at the highest open dialog below, whether or not it could be
            // answered; dialogs further down wait.
            break;
        }
    }
    SDialogInfo& info = Current();
    // The mask stays 0 while the delay is above zero, so presses made in that time do not answer
    // the dialog.
    uint32_t mask = 0;
    if (info.m_fDebounce <= 0.0f)
    {
        // A dialog tied to a controller reads that controller alone. The others take the menu
        // buttons, from one of two sources depending on whether the popup is placed on the HUD.
        if (info.m_uController < 4)
            mask = GetInput().GetController(info.m_uController)->GetPressedMask();
        else if (m_uPlacement & kPlaceHud)
            mask = GetMenuMgr().GetMenuButtons(info.HasFlag(SDialogInfo::kFlagHostAnswers));
        else
            mask = GetMenuMgr().PollMenuActions(info.HasFlag(SDialogInfo::kFlagHostAnswers), -1);
    }
    // An open network layer is not answered through this mask; its back and accept are read in
    // ApplyNetworkRules.
    if (m_iLayer == kNetworkLayer && info.HasFlag(SDialogInfo::kFlagOpen)) mask = 0;
    if (online && GetNetPlayManager().HasState(2) && ApplyNetworkRules(mask)) return;
    CInput& input = GetInput();
    if (info.m_uHoverOption != 255)
    {
        // The selection walks to the row under the mouse one press at a time.
        if (info.m_iSelected < int32_t(info.m_uHoverOption))
            input.QueueActionPress(15);
        else if (info.m_iSelected > int32_t(info.m_uHoverOption))
            input.QueueActionPress(14);
        else
            info.m_uHoverOption = 255;
        mask = 0;
    }
    // A click on a help hint presses the hint's action once; the frame's own presses wait.
    if (input.IsMouseAssigned() && CMenuMgr::HasAcceptAction(input.GetMousePressedMask()))
    {
        if (info.m_uHoverHelp != 255)
            input.QueueActionPress(info.m_uHoverHelp);
        else if (IsLayerOpen(kNetworkLayer) && m_aDialogs[kNetworkLayer].m_uHoverHelp != 255)
            input.QueueActionPress(m_aDialogs[kNetworkLayer].m_uHoverHelp);
        mask = 0;
    }
    AnswerWith(info, mask);
}

// The rules of a running online game: the leave combination on controller 0 lets every
// player go from the menu pause; where the host answers for a client, the client's own
// back opens the network layer, back there closes it again and accept there leaves the
// game. True when the pass ends.
bool CPopupDialog::ApplyNetworkRules(uint32_t mask)
{
    CInput& input = GetInput();
    CNetPlayManager& net = GetNetPlayManager();
    if (input.GetController(0)->GetActionMask() == kLeaveCombination)
    {
        for (CNetPlayer* player = net.FirstPlayer(); player; player = net.GetPlayerList().NextElement())
            player->ClearFlags(CNetPlayer::kFlagMenuPause);
        GetNetMenuManager().UpdateWaitPopup(true);
        GetMenuMgr().PlayUISound(kSoundCancel);
        input.ResetControllers();
        return true;
    }
    // The dialog being answered: the network layer looks through to the highest open layer
    // below it.
    SDialogInfo* effective = &Current();
    if (m_iLayer == kNetworkLayer)
        for (int32_t layer = kNetworkLayer - 1; layer >= 0; --layer)
            if (m_aDialogs[layer].HasFlag(SDialogInfo::kFlagOpen))
            {
                effective = &m_aDialogs[layer];
                break;
            }
    // The rest concerns a client whose dialog the host answers. The host itself, and dialogs
    // without that flag, go on with the ordinary mask.
    if (!effective->HasFlag(SDialogInfo::kFlagHostAnswers) || net.GetLocalPlayer(true) == net.GetHostPlayer())
        return false;
    // The client's own presses obey the same delay as the dialog, read from the dialog looked
    // through to and not from the network layer.
    const uint32_t own = effective->m_fDebounce > 0.0f ? 0u : GetMenuMgr().GetOnlineLocalActions();
    if (!IsLayerOpen(kNetworkLayer))
    {
        // Back opens the network layer only when this pass has no press for the dialog itself, so
        // one pass does not do both.
        if ((own & kMenuBack) && !mask)
        {
            const bool keepsPlaying = effective->HasFlag(SDialogInfo::kFlag6);
            Begin(kNetworkLayer);
            // Begin has just switched this flag on for the network layer, so the value of the
            // dialog underneath has to be set after it.
            SetFlag6(keepsPlaying);
            Show();
        }
        return false;
    }
    // Being the last player counts as back, so the layer closes without a departure being sent.
    const bool back = (own & kMenuBack) || net.GetPlayerCount() == 1;
    const bool accept = (own & kMenuAccept) != 0;
    if (back || accept)
    {
        const int32_t current = m_iLayer;
        m_iLayer = kNetworkLayer;
        Close(kTopLayer);
        // HandleInput goes on to answer the dialog it started with, so the index is put back after
        // the close has moved it.
        if (current != kNetworkLayer) m_iLayer = current;
        // Back wins if both are pressed: the layer closes and the player stays in the game.
        if (!back) GetNetInputQueue().InjectButton(net.GetLocalPlayerId(true), kDepartureButton, nullptr);
    }
    // The network wait state never asks for the popup's mask to follow the network input,
    // so the mask stays the popup's own.
    return false;
}

bool CPopupDialog::AnswerWith(SDialogInfo& info, uint32_t mask)
{
    const bool valid = info.HasValidSelection();
    const int32_t selected = info.m_iSelected;
    const bool enabled = valid && info.IsOptionEnabled(selected);
    const bool optionHidesHud = valid && ((info.m_uOptionHideHud >> selected) & 1u);
    const bool optionAutoHide = valid && ((info.m_uOptionAutoHide >> selected) & 1u);
    const bool hideHud = info.HasFlag(SDialogInfo::kFlagHideHud) || optionHidesHud;
    // With a valid selection the dialog closes only if the option is enabled and both the dialog
    // and the option hide themselves. Without one the dialog's own flag decides.
    const bool autoHide = info.HasFlag(SDialogInfo::kFlagAutoHide) && (!valid || (enabled && optionAutoHide));
    const bool accept = info.HasFlag(SDialogInfo::kFlagCanAccept) && CMenuMgr::HasAcceptAction(mask);
    if (accept)
    {
        // A dialog with no options and no ok script that can be cancelled has nothing to accept,
        // so the press is dropped without a sound.
        if (info.m_iOptionCount == 0 && info.HasFlag(SDialogInfo::kFlagCanCancel) && !info.m_szScriptOk[0])
            return false;
        // Null stands for a disabled option, which is refused and leaves the dialog open. An empty
        // script is different: it counts as an answer, may close the dialog and runs nothing.
        const char* command = !valid    ? info.m_szScriptOk
                              : enabled ? info.m_aszOptionScript[selected]
                                        : nullptr;
        GetMenuMgr().PlayUISound(command ? kSoundAccept : kSoundRefused);
        if (!command) return false;
        FinishAnswer(info, command, hideHud, autoHide);
        return true;
    }
    if (mask & kMenuOther)
    {
        if (valid && !enabled)
        {
            GetMenuMgr().PlayUISound(kSoundRefused);
            return false;
        }
        const char* command = valid ? info.m_aszOptionAltScript[selected] : info.m_szScriptOther;
        // Here an empty script means that the button does nothing, unlike accept, where the dialog
        // may still close.
        if (!command[0]) return false;
        GetMenuMgr().PlayUISound(kSoundAccept);
        FinishAnswer(info, command, hideHud, autoHide);
        return true;
    }
    if (info.HasFlag(SDialogInfo::kFlagCanCancel) && (mask & kMenuBack))
    {
        GetMenuMgr().PlayUISound(kSoundCancel);
        // Cancel goes by the dialog's auto-hide flag alone, so it also closes a dialog whose
        // selected option is disabled or would keep it open.
        FinishAnswer(info, info.m_szScriptCancel, hideHud, info.HasFlag(SDialogInfo::kFlagAutoHide));
        return true;
    }
    return false;
}

void CPopupDialog::FinishAnswer(SDialogInfo& info, const char* command, bool hideHud, bool autoHide)
{
    // The record is reset when it closes: the command is kept first.
    char line[SDialogInfo::kScriptSize];
    Copy(line, command);
    // The network layer is dropped before the close below, so that Close does not find it open and
    // show it again.
    if (IsLayerOpen(kNetworkLayer)) m_aDialogs[kNetworkLayer].SetFlag(SDialogInfo::kFlagOpen, false);
    const bool open = info.HasFlag(SDialogInfo::kFlagOpen);
    if (open && hideHud) GetHud().Hide();
    if (open && autoHide)
    {
        // The layer comes from the record's place in the array, so info must be an element of
        // m_aDialogs.
        const int32_t layer = int32_t(&info - m_aDialogs);
        if (layer == m_iLayer)
            Close(kTopLayer);
        else
            Close(layer);
    }
    // The line is queued after the close, so a command that opens a popup meets a layer that has
    // already been reset.
    RunCommand(line, true);
}

CPopupDialog& GetPopupDialog()
{
    // The popup is built on the first call, and its constructor reads the hint texts, so the
    // string table must be usable by then.
    static CPopupDialog s_popup;
    return s_popup;
}

// There is nothing to free here: the static object above lives until the program ends.
void DestroyPopupDialog() {}
