// The pause menu: its three pages, the objective tree, the recall option and the online
// wait around the network menu pause.
#include "ui/menus/MenuPDA.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/Command.h"
#include "core/data/CacheHandles.h"
#include "core/data/Strings.h"
#include "core/precache/PrecacheMgr.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "render/ModelProcGeometry.h"
#include "render/TextureCache.h"
#include "online/NetMenuManager.h"
#include "online/net/NetManager.h"
#include "online/net/NetNode.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/ScreenHelpers.h"

namespace
{
// Bits of the menu action masks. The page handlers test kAccept and kDetails, and the online wait
// in HandleInput tests kAccept and kBack.
constexpr uint32_t kAccept = 1u << 4;
constexpr uint32_t kDetails = 1u << 13;
constexpr uint32_t kBack = 1u << 21;
constexpr int32_t kFocusNameSize = 64;
constexpr uint8_t kMsgPauseAll = 82;
constexpr uint8_t kMsgRecall = 94;
// The whole action mask with which the host's upkeep closes the pause menu on every machine.
constexpr uint32_t kNetCloseMask = 26u;
// The act icon sheets: eight columns less one, two rows less one.
constexpr uint8_t kQuestSheetLayout = 0x71;

// One remembered focus name per page, shared by every pause menu.
char g_aszFocus[CMenuPDA::kPages][kFocusNameSize + 1] = {};

// The records' markers by kind (the HUD's objective glyphs).
const char* const kMarkers[3] = {"\xC2", "\xC3", "\xC4"};

const char* Text(int32_t id)
{
    return GetStrings().Get(uint16_t(id));
}

// Adds the text whole or not at all, so a full buffer never ends in half a line with an open
// colour mark. The terminator counts too: with size 10 and 6 characters present, 3 more fit and 4
// are refused.
void Append(char* buffer, int32_t size, const char* text)
{
    const int32_t at = int32_t(std::strlen(buffer));
    const int32_t n = int32_t(std::strlen(text));
    if (at + n >= size) return;
    std::memcpy(buffer + at, text, size_t(n) + 1);
}

// Whether the name contains "icon" and the decimal number after it.
int32_t IconNumber(const char* name)
{
    // "icon03_light" gives 3. A name without "icon", or without a digit right after it, gives -1,
    // which SetFocusItem uses to tell icons from other items.
    const char* at = name ? std::strstr(name, "icon") : nullptr;
    if (!at) return -1;
    int32_t n = 0;
    bool any = false;
    for (const char* p = at + 4; *p >= '0' && *p <= '9'; ++p)
    {
        n = n * 10 + (*p - '0');
        any = true;
    }
    return any ? n : -1;
}

bool OnlineSession()
{
    return GetNetPlayManager().IsSessionActive();
}
} // namespace

// Objective records -------------------------------------------------------------------

void SPdaObjectives::Gather()
{
    CMissionMgr& missions = GetMissionMgr();
    // Rebuilds the records from scratch. They hold pointers into the mission's objectives instead
    // of copies of the texts, so they are valid only as long as those objectives are, and the
    // pages gather again before they read the texts.
    m_iCount = 0;
    for (int32_t i = 0; i < missions.GetObjectiveCount() && m_iCount < kMax; ++i)
    {
        const SObjective* o = missions.GetObjective(i);
        if (!o) continue;
        SPdaObjective& r = m_a[m_iCount++];
        r = SPdaObjective();
        r.m_pszName = o->acName;
        r.m_pszParent = o->acParentName;
        // A counted record's name holds its counts; the record's description, when it
        // has one, is the progress line.
        r.m_pszText = o->acDescName;
        // For a counted objective both members point to the same text. AppendSteps compares the
        // two pointers to recognise that case.
        r.m_pszProgress = o->GetGoal() > 0 ? o->acDescName : "";
        // A kind outside 0 to 2 falls back to the first marker instead of reading past the table.
        r.m_pszMarker = kMarkers[o->uType < 3 ? o->uType : 0];
        r.m_uFlags = o->uFlags;
        r.m_iCount = missions.GetObjectiveCount(*o);
        r.m_bHidden = missions.IsObjectiveHidden(*o);
        r.m_bComplete = missions.IsObjectiveComplete(*o);
    }
}

// Counts main objectives from 1: with main records at indexes 0 and 3, n = 2 returns 3. Hidden
// ones are counted as well, so the number of an icon does not shift when an earlier objective is
// hidden. Zero and negative numbers give -1.
int32_t SPdaObjectives::FindMain(int32_t n) const
{
    for (int32_t i = 0; i < m_iCount && n > 0; ++i)
        if (m_a[i].IsMain() && --n == 0) return i;
    return -1;
}

bool SPdaObjectives::HasVisibleMain() const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_a[i].IsMain() && !m_a[i].m_bHidden) return true;
    return false;
}

bool SPdaObjectives::HasVisibleSide() const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_a[i].IsSide() && !m_a[i].m_bHidden) return true;
    return false;
}

// Counts direct children only, in the given state, comparing parent names without regard to case.
// RefreshObjectivesPage uses it to pass over open objectives that have no step to show.
int32_t SPdaObjectives::CountSteps(const char* parent, bool completed) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const SPdaObjective& r = m_a[i];
        if (r.m_bHidden || (r.m_uFlags & SPdaObjective::kMain) || strcasecmp(r.m_pszParent, parent) != 0) continue;
        if (r.m_bComplete == completed) ++n;
    }
    return n;
}

// Walks the objective tree depth first, following parent names and appending one entry per step.
// Group selects either the plain steps (0) or the steps flagged kGroup (1), and it applies on
// every level, so callers run it twice with separate buffers.
void SPdaObjectives::AppendSteps(char* buffer, int32_t size, const char* parent, int32_t depth, int32_t group,
                                 bool completed) const
{
    // Three levels are listed, depths 0 to 2. The limit also ends the recursion if records name
    // each other as parents.
    if (depth > 2 || !buffer || size < 1) return;
    if (depth > 0 && buffer[0]) Append(buffer, size, "\n");
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const SPdaObjective& r = m_a[i];
        if (r.m_bHidden || (r.m_uFlags & SPdaObjective::kMain)) continue;
        if (((r.m_uFlags & SPdaObjective::kGroup) ? 1 : 0) != group) continue;
        // A null or empty parent selects the records without a parent. ShowObjectiveDetails uses
        // this for the side objectives.
        if (strcasecmp(r.m_pszParent, parent ? parent : "") != 0) continue;
        // A step in the other state is skipped together with everything below it, because the
        // recursion starts only after this test.
        if (r.m_bComplete != completed) continue;
        const int32_t colour = r.m_bComplete ? 42 : 3;
        const int32_t progressColour = r.m_bComplete ? 42 : 0;
        // The format comes from the mission data: only the two counts are filled. A
        // counted record whose name is its format shows the filled name alone.
        char filled[256] = {};
        char progress[256] = {};
        const char* text = r.m_pszText;
        if (r.m_pszProgress[0])
        {
            // The counts go into a separate buffer because the record's text belongs to the
            // mission data and must stay unchanged.
            FormatCounts(filled, r.m_pszProgress, r.m_iCount, r.GetTarget());
            if (r.m_pszProgress == r.m_pszText)
                text = filled;
            else
                // A line too long for the panel is cut.
                if (std::snprintf(progress, sizeof(progress), "~%02d%s~~\n", int(progressColour), filled) >=
                    int(sizeof(progress)))
                    progress[sizeof(progress) - 1] = 0;
        }
        char line[256];
        // The two numbers grow by 25 per level: depth 0 writes #000 and #025 around the marker,
        // depth 1 #025 and #050, depth 2 #050 and #075. The closing #000 returns to the start for
        // the next entry.
        if (std::snprintf(line, sizeof(line), "#%03d%s#%03d~%02d%s~~\n%s#000", int(depth * 25), r.m_pszMarker,
                          int(depth * 25 + 25), int(colour), text, progress) >= int(sizeof(line)))
            line[sizeof(line) - 1] = 0; // cut
        Append(buffer, size, line);
        AppendSteps(buffer, size, r.m_pszName, depth + 1, group, completed);
    }
}

// Cells are numbered along rows of eight. An open objective uses the first row and a completed one
// the cell below it: icon 3 gives cell 2, then 10 when complete. A negative result means that no
// icon is drawn.
int32_t SPdaObjectives::IconCell(int32_t i, bool course) const
{
    if (i < 1 || i > CMenuPDA::kIcons) return -1;
    if (course) return i == 1 ? 6 : -1;
    // Visible side objectives claim the sixth icon before a sixth main objective is looked up, and
    // RefreshObjectivesPage enables that icon by the same condition.
    if (i == 6 && HasVisibleSide()) return 6;
    const int32_t k = FindMain(i);
    if (k < 0 || m_a[k].m_bHidden) return -1;
    return m_a[k].m_bComplete ? i + 7 : i - 1;
}

// The pause menu -----------------------------------------------------------------------

CMenuPDA::~CMenuPDA()
{
    // The sheet model was created on m_icons, so it is released before the list is emptied.
    ReleaseQuestIcons();
    m_icons.Clear();
}

void CMenuPDA::ClearRememberedFocus()
{
    for (auto& name : g_aszFocus)
        name[0] = 0;
}

const char* CMenuPDA::GetRememberedFocus(int32_t page)
{
    return page >= 0 && page < kPages ? g_aszFocus[page] : "";
}

void CMenuPDA::FormatCountdown(char (&out)[16], float seconds)
{
    // 125.7 seconds gives 2 minutes and 5 seconds, "02:05"; fractions are dropped. The factor is
    // slightly above 1/60, so the remainder can fall just below zero, and it is then shown as 00.
    const int32_t minutes = int32_t(seconds * 0.016666668f);
    const int32_t rest = int32_t(seconds - float(minutes) * 60.0f);
    std::snprintf(out, sizeof(out), "%02d:%02d", int(minutes), int(rest < 0 ? 0 : rest % 60));
}

bool CMenuPDA::IsAtRecallZone()
{
    // An act without a town name counts as not being at the zone.
    const char* town = GetExtractionPointSystem().GetTownCenterName(GetGameObject().GetCurrentAct());
    return town && town[0] && strcasecmp(GetMap().GetZoneName(), town) == 0;
}

int32_t CMenuPDA::GetFramesDisplayMode()
{
    // The HUD's display mode of the hero frames is its map mode: 0 off, 1 the corner map,
    // 2 the large map.
    const uint32_t mode = GetHud().GetAutoMapMode();
    // Callers add the result to text id 1051, so a mode above 2 is turned into 0 to stay within
    // the three labels 1051 to 1053.
    return mode > 2 ? 0 : int32_t(mode);
}

void CMenuPDA::RememberFocus()
{
    // The focus is stored only if the item belongs to the current page, tested by that page's bit
    // in the item's mode mask. Without the test, focus left over from another page would be filed
    // under this one and could not be restored sensibly.
    if (!m_pFocus || m_iCurrentMode < 0 || m_iCurrentMode >= kPages) return;
    if (!((m_pFocus->GetModeMask() >> m_iCurrentMode) & 1u)) return;
    std::snprintf(g_aszFocus[m_iCurrentMode], kFocusNameSize, "%s", m_pFocus->GetName());
}

// A name that the screen lacks, or one that is no text item, is passed over, so callers need not
// check for it first.
void CMenuPDA::SetLabel(const char* name, const char* text)
{
    if (CMenuItem* item = FindItem(name); item && item->IsTextItem())
        static_cast<CMenuItemText*>(item)->SetText(text ? text : "");
}

void CMenuPDA::SetLabelText(const char* name, int32_t id)
{
    SetLabel(name, Text(id));
}

void CMenuPDA::ShowItemModel(const char* name, const char* model)
{
    CMenuItem* item = FindItem(name);
    CMenuItemModel* widget = item ? item->AsModel() : nullptr;
    // The model is loaded only when its name changes. UpdateVisuals calls this for the ready bar
    // on every update, and without the comparison it would load the model each time.
    if (widget && strcasecmp(widget->GetModelName(), model) != 0) widget->LoadModel(model, nullptr);
}

void CMenuPDA::EnableItem(const char* name, bool on)
{
    CMenuItem* item = FindItem(name);
    if (!item) return;
    item->SetEnabled(on);
    // The base class drops the focus, not the override below, so neither the objective details nor
    // the help texts are rebuilt halfway through a page refresh.
    if (!on && item == m_pFocus) CMenu::SetFocusItem(nullptr);
}

// Moving onto an icon selects its objective. m_iSelected outlives the focus change, so the details
// can be rebuilt when the completed view toggles. The help texts come last because they depend on
// whether the steps box, filled just before, can scroll.
void CMenuPDA::SetFocusItem(CMenuItem* item)
{
    CMenu::SetFocusItem(item);
    if (item)
    {
        const int32_t n = IconNumber(item->GetName());
        if (n >= 0)
        {
            m_iSelected = n;
            ShowObjectiveDetails(n);
        }
    }
    RememberFocus();
    DescTexts();
}

void CMenuPDA::OnModeSwitched(int32_t mode, CMenuItem* focus)
{
    (void)focus;
    if (mode == 0)
        RefreshMainPage();
    else if (mode == 1)
        RefreshObjectivesPage();
    else if (mode == 2)
        RefreshPlayersPage();
    DescTexts();
}

void CMenuPDA::DescTexts()
{
    // All slots are blanked first, so no hint of the previous page survives in a slot that the
    // current page does not fill.
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    if (m_iCurrentMode == 1) SetDescText(2, Text(3646));
    if (m_iCurrentMode == 2)
    {
        const CMultiplayer& players = GetMultiplayer();
        const CMenuItemList* list = FindItem("players") ? FindItem("players")->AsList() : nullptr;
        const int32_t row = list ? list->GetSelectedIndex() : -1;
        // The row's value holds the player number. Without a valid selection the player is -1, and
        // the hint for joining or leaving is chosen with that.
        const int32_t player = list && row >= 0 && row < list->GetCount() ? list->GetRowValue(row) : -1;
        SetDescText(1, Text(players.IsControllerActive(player) ? 3643 : 3642));
    }
    if (m_iCurrentMode == 0) SetDescText(1, Text(1033));
    if (m_iCurrentMode == 0 && OnlineSession())
    {
        char line[64];
        std::snprintf(line, sizeof(line), "$MENU_BACK %s", Text(4032));
        SetDescText(3, line);
    }
    else
        SetDescText(3, Text(1014));
    // The scroll hint depends on the text now in the box, so the box must be filled before this
    // method runs.
    if (const CMenuItemTextBox* box = GetStepsBox(); box && box->IsScrollable()) SetDescText(0, Text(1066));
    UpdateDescriptions();
}

bool CMenuPDA::Load(const XmlbNode* root)
{
    m_uFlags = uint8_t(m_uFlags & ~kPromptShown);
    // A running course uses the act 0 package and icon sheet, whatever the current act is.
    const int32_t act = GetSimulator().IsCourseActive() ? 0 : GetGameObject().GetCurrentAct();
    char package[32], path[128];
    std::snprintf(package, sizeof(package), "pda_act%d", int(act));
    std::snprintf(path, sizeof(path), "generated/maps/package/menus/%s", package);
    // The package is loaded before the icon sheet and the menu's items. LoadQuestIcons builds its
    // texture key with the same number 14, so the two must stay equal.
    GetPrecacheMgr().LoadPackage(path, 14);
    LoadQuestIcons(act);
    const bool loaded = CMenu::Load(root);
    SetMode(0);
    return loaded;
}

void CMenuPDA::LoadQuestIcons(int32_t act)
{
    // An earlier sheet is released first, so loading again replaces the model instead of adding a
    // second one.
    ReleaseQuestIcons();
    char name[64];
    std::snprintf(name, sizeof(name), "textures/ui/quest_icons_act%d", int(act));
    char key[kPoolKeyBufferSize];
    FormatPoolKey(14, name, key);
    ITexture* sheet = nullptr;
    GetTextureCache().GetTexture(sheet, key);
    // Without the texture there is no model, and UpdateVisuals then draws no icons; the rest of
    // the menu still works.
    if (!sheet) return;
    CMenuMgr& menus = GetMenuMgr();
    menus.CreateProcModel(m_pSheet, &m_icons);
    if (!m_pSheet) return;
    SetProcModelTexture(m_pSheet, GetTextureCache().GetHandle(sheet));
    // The icon list's quads stand at their items' places in menu units, so the model stays
    // at the origin at scale 1; the act sheets hold eight columns of two rows.
    m_icons.SetLayout(kQuestSheetLayout);
    PlaceMenuModel(m_pSheet, 0.0f, 0.0f, 0.0f);
    // The quads change with each update while these bounds stay fixed, so they are made wide
    // enough to cover the icons anywhere on the screen.
    m_pSheet->SetBounds({-10000.0f, -1.0f, -10000.0f}, {10000.0f, 1.0f, 10000.0f});
    menus.AttachModel(m_pSheet, 0);
    m_auIconSettings[4] = 51;
}

void CMenuPDA::ReleaseQuestIcons()
{
    if (m_pSheet) ReleaseMenuModel(m_pSheet);
    m_auIconSettings[4] = 0;
}

void CMenuPDA::OnOpen(const SMenuHistoryRecord* record)
{
    m_uFlags = uint8_t(m_uFlags & ~(kWaiting | kPromptShown));
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    CMenu::OnOpen(record);
    // Every page is hidden and the current mode set to -1, so that SetMode(0) starts from no page
    // at all and the menu opens on its main page.
    for (int32_t mode = 0; mode < kPages; ++mode)
        ShowModeItems(mode, false);
    m_iCurrentMode = -1;
    SetMode(0);
    CNetMenuManager& flow = GetNetMenuManager();
    if (flow.IsActive())
    {
        // The mark of the last pause's end is cleared before the new pause starts, because
        // HandleInput lets the host resume only while that mark is not set.
        flow.ClearPauseEnded();
        flow.SetMenuPause(true);
        m_uFlags = uint8_t(m_uFlags & ~kWaiting);
        RefreshMainPage();
        if (!OnlineSession()) DescTexts();
        // The callback carries no menu pointer; OnLobbyEvent looks up the live pause menu when it
        // is called. The host's close in HandleInput takes the callback away again.
        GetNetLobbyMgr().SetEventCallback(&CMenuPDA::OnLobbyEvent, nullptr);
    }
}

uint32_t CMenuPDA::OnLobbyEvent(uint32_t, void*, const void*)
{
    // Reached through the live menu, not a stored pointer: the pause menu may have closed.
    if (GetNetPlayManager().IsSessionActive()) return 0;
    if (CMenuPDA* pda = GetLivePauseMenu()) pda->SetWaiting(false);
    return 0;
}

void CMenuPDA::RunOpenCommand()
{
    // The flag makes repeated calls do nothing, so the queued command and the opened mark happen
    // once.
    if (m_uFlagsC & kOpenCommandRun) return;
    if (m_szOpenCmdLine[0]) GetCommand().Queue(m_szOpenCmdLine);
    std::snprintf(m_szOpenCmdLine, sizeof(m_szOpenCmdLine), "%s", m_szOpenCmd);
    m_uFlagsC = uint8_t(m_uFlagsC | kOpenCommandRun);
    GetMenuMgr().MarkMenuOpened();
}

void CMenuPDA::StartClose()
{
    // The focus is stored before the base class starts closing, while m_pFocus still names the
    // item to return to.
    RememberFocus();
    CMenu::StartClose();
}

int32_t CMenuPDA::CloseSelf(int32_t how)
{
    // Backing out of the objectives or players page leads to the main page and closes nothing. If
    // that change is already pending, a second press does not start it again.
    if (m_iCurrentMode == 1 || m_iCurrentMode == 2)
    {
        if (m_iPendingMode != 0) ChangeMode(0);
        return 0;
    }
    if (m_iPendingMode >= 0) return 0;
    if (!GetNetMenuManager().IsActive()) return CMenu::CloseSelf(how);
    if (GetMenuMgr().IsMenuBusy()) return 0;
    // Online, closing takes two steps: the first call enters the waiting state and keeps the menu
    // open, and a call made while waiting closes it through the base class.
    if (IsWaiting()) return CMenu::CloseSelf(how);
    GetNetMenuManager().CheckPlayersLoaded(true);
    SetWaiting(true);
    return 0;
}

void CMenuPDA::SetWaiting(bool on)
{
    m_uFlags = on ? uint8_t(m_uFlags | kWaiting) : uint8_t(m_uFlags & ~kWaiting);
    // The refresh applies the new state to the page: while waiting the nine options are disabled,
    // afterwards they are enabled again by their own rules.
    RefreshMainPage();
    if (!OnlineSession()) DescTexts();
}

void CMenuPDA::CycleFramesMode()
{
    GetHud().ToggleAutoMap();
    SetLabelText("label_option04", 1051 + GetFramesDisplayMode());
}

void CMenuPDA::RefreshMainPage()
{
    CGame& game = GetGameObject();
    SetLabelText("label_option04", 1051 + GetFramesDisplayMode());
    const float recall = game.GetRecallValue();
    // The recall option has three labels: 1186 when recall is inactive or the player is already at
    // the zone, the countdown while it runs, and 1180 when it is ready.
    if (!game.IsRecallActive() || IsAtRecallZone())
        SetLabelText("label_option03", 1186);
    else if (recall > 0.0f)
    {
        char countdown[16], line[256];
        FormatCountdown(countdown, recall);
        FormatLocalized(line, Text(1181), countdown);
        SetLabel("label_option03", line);
    }
    else
        SetLabelText("label_option03", 1180);
    // All options are first set alike, and the exceptions below then switch single ones off. The
    // order matters, since running this loop later would enable those again.
    for (int32_t i = 1; i <= 9; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "label_option%02d", int(i));
        EnableItem(name, !IsWaiting());
    }
    if (!IsWaiting())
    {
        CNetPlayManager& net = GetNetPlayManager();
        if (GetSimulator().IsCourseActive())
        {
            // During a course the third option ends it instead of recalling, and RecallOrEndCourse
            // makes the same distinction. In an online session only the host keeps it enabled.
            SetLabelText("label_option03", 640);
            if (OnlineSession() && net.GetLocalPlayerId() != net.GetHostPlayerId()) EnableItem("label_option03", false);
        }
        const bool flowSession = GetNetMenuManager().IsActive() && OnlineSession();
        EnableItem("label_option06", !flowSession);
        EnableItem("label_option08", !flowSession);
        // The second option is disabled in the "pitfall" mode. Without net state 2 it also needs
        // an actor for the primary controller's player, and that actor must be of team 29.
        bool pauseAll = game.GetSpecialMode() != handle_str<0>("pitfall").value();
        if (pauseAll && !net.HasState(2))
        {
            const CActor* hero = GetActor(GetPlayerActor(GetInput().GetPrimaryController()));
            pauseAll = hero && hero->GetTeam() == 29;
        }
        if (!pauseAll) EnableItem("label_option02", false);
    }
    // If the completed view was on when the objectives page was left, its flag must go before the
    // overview below is built, or the main page would list completed steps.
    if (IsCompletedView())
    {
        m_uFlags = uint8_t(m_uFlags & ~kCompletedView);
        ShowObjectiveDetails(m_iSelected);
    }
    ShowObjectiveDetails(-1);
    // The remembered item is used if it can still take focus, then the first option, then none.
    // This comes after the options were enabled or disabled, because that decides what can take
    // focus.
    CMenuItem* focus = g_aszFocus[0][0] ? FindItem(g_aszFocus[0]) : nullptr;
    if (!focus || !focus->IsFocusable()) focus = FindItem("label_option01");
    CMenu::SetFocusItem(focus && focus->IsFocusable() ? focus : nullptr);
}

CMenuItem* CMenuPDA::GetStepsItem()
{
    if (m_iCurrentMode == 0)
    {
        const bool online = GetNetMenuManager().IsActive();
        // The main page has separate boxes for network and local play. The one not in use is
        // emptied here, so old text does not stay beside the new one; GetStepsBox makes the same
        // choice without changing anything.
        SetLabel(online ? "object_toplevel" : "object_online", "");
        return FindItem(online ? "object_online" : "object_toplevel");
    }
    return FindItem("object_steps");
}

CMenuItemTextBox* CMenuPDA::GetStepsBox()
{
    const char* name = m_iCurrentMode != 0                  ? "object_steps"
                       : GetNetMenuManager().IsActive() ? "object_online"
                                                        : "object_toplevel";
    CMenuItem* item = FindItem(name);
    return item ? item->AsTextBox() : nullptr;
}

void CMenuPDA::ScrollSteps(int32_t lines)
{
    CMenuItemTextBox* box = GetStepsBox();
    // The sound plays only when the box really moved, so pushing against either end stays silent.
    if (lines != 0 && box && box->Scroll(lines)) GetMenuMgr().PlayUISound(0);
}

CMenuItem* CMenuPDA::FindNextFocus(const SNavStep& step)
{
    // The vertical step of this frame also scrolls the page's steps box (page input).
    if (step.m_iDy != 0) m_iScrollStep = step.m_iDy;
    return CMenu::FindNextFocus(step);
}

// Fills the heading and the steps box for a selection: -1 is the overview of all active main
// objectives, 6 the side objectives, and another number the main objective of that icon. A running
// course replaces all of these with its own title and texts.
void CMenuPDA::ShowObjectiveDetails(int32_t i)
{
    m_objectives.Gather();
    CSimulator& simulator = GetSimulator();
    const bool course = simulator.IsCourseActive();
    if (course || i == 6 || i == -1)
    {
        if (course)
        {
            const SSimulatorCourse* running = simulator.GetCurrentCourse();
            SetLabel("object_name", running ? running->m_title.c_str() : "");
            SetLabelText("object_desc", 792);
        }
        else
        {
            SetLabelText("object_name", 1095);
            SetLabelText("object_desc", 1096);
        }
    }
    else
    {
        const int32_t k = m_objectives.FindMain(i);
        if (k >= 0)
        {
            const SPdaObjective& main = m_objectives.m_a[k];
            SetLabel("object_name", main.m_pszText);
            SetLabelText("object_status", main.m_bComplete ? 639 : 656);
            if (main.m_pszProgress[0])
            {
                char desc[kShownSize];
                FormatCounts(desc, main.m_pszProgress, main.m_iCount, main.GetTarget());
                SetLabel("object_desc", desc);
            }
        }
    }
    // Filling starts from GetStepsItem, which also empties the unused box; a screen without a
    // suitable text item ends here with only its headings set.
    CMenuItem* box = GetStepsItem();
    if (!box || !box->IsTextItem()) return;
    char shown[kShownSize] = {};
    // The text has three sources: the course's objective and reward, the simulator's objective
    // text on the main page of an online session, or the objective tree.
    if (course)
        std::snprintf(shown, sizeof(shown), "%s%s", simulator.GetObjectiveText(), simulator.GetRewardSummary());
    else if (OnlineSession() && box != FindItem("object_steps"))
        std::snprintf(shown, sizeof(shown), "%s", simulator.GetObjectiveText());
    else
    {
        // The buffers are static and keep the last call's text, so they must be emptied before
        // AppendSteps adds to them.
        static char primary[kStepsSize], secondary[kStepsSize];
        primary[0] = secondary[0] = 0;
        const bool completed = IsCompletedView();
        bool mainComplete = false;
        if (i == -1)
        {
            // The overview joins the steps of every active main objective, with plain steps in the
            // first buffer and grouped ones in the second.
            for (int32_t k = 0; k < m_objectives.m_iCount; ++k)
            {
                const SPdaObjective& r = m_objectives.m_a[k];
                if (!r.IsMain() || !r.IsActive()) continue;
                m_objectives.AppendSteps(primary, kStepsSize, r.m_pszName, 0, 0, completed);
                m_objectives.AppendSteps(secondary, kStepsSize, r.m_pszName, 0, 1, completed);
            }
        }
        else if (i == 6)
        {
            m_objectives.AppendSteps(primary, kStepsSize, "", 0, 0, completed);
            m_objectives.AppendSteps(secondary, kStepsSize, "", 0, 1, completed);
        }
        else if (const int32_t k = m_objectives.FindMain(i); k >= 0)
        {
            const SPdaObjective& r = m_objectives.m_a[k];
            mainComplete = r.m_bComplete;
            m_objectives.AppendSteps(primary, kStepsSize, r.m_pszName, 0, 0, completed);
            m_objectives.AppendSteps(secondary, kStepsSize, r.m_pszName, 0, 1, completed);
        }
        // A finished objective whose list holds fewer than three characters, such as a lone line
        // break, shows text 141. If the list is still empty after that, text 3632 is used. The
        // completed view gets neither and may stay blank.
        if (mainComplete && std::strlen(primary) < 3 && !completed)
            std::snprintf(primary, sizeof(primary), "%s", Text(141));
        if (!primary[0] && !completed) std::snprintf(primary, sizeof(primary), "%s", Text(3632));
        if (secondary[0])
        {
            const size_t n = std::strlen(primary);
            // The format always adds one line break before the heading, and a second one is added
            // if the first list does not end in one. That leaves an empty line between the list
            // and the heading.
            const bool endsInNewline = n > 0 && primary[n - 1] == '\n';
            if (std::snprintf(shown, sizeof(shown), "%s%s\n~%02d%s~~\n\n%s", primary, endsInNewline ? "" : "\n", 2,
                              Text(235), secondary) >= int(sizeof(shown)))
                shown[sizeof(shown) - 1] = 0; // cut
        }
        else if (std::snprintf(shown, sizeof(shown), "%s", primary) >= int(sizeof(shown)))
            shown[sizeof(shown) - 1] = 0; // cut
    }
    const char* start = shown;
    // Leading blanks and line breaks are skipped so that the text starts on the first row of the
    // box.
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
        ++start;
    static_cast<CMenuItemText*>(box)->SetText(start);
}

void CMenuPDA::RefreshObjectivesPage()
{
    m_objectives.Gather();
    SetLabel("object_status", "");
    // All icons are disabled and lose their focus mark first; only those with something to show
    // are enabled again below. An icon whose objective has since been hidden therefore cannot stay
    // selectable.
    for (int32_t i = 1; i <= kIcons; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "icon%02d", int(i));
        if (CMenuItem* icon = FindItem(name))
        {
            icon->SetEnabled(false);
            icon->SetFocused(false);
        }
        // The icon and its decorations show nothing of their own: the sheet's cells are
        // drawn over them.
        for (const char* part : {"", "_light", "_bracket", "_current"})
        {
            char decoration[32];
            std::snprintf(decoration, sizeof(decoration), "icon%02d%s", int(i), part);
            ShowItemModel(decoration, kMenuInvisibleModel);
        }
    }
    const bool course = GetSimulator().IsCourseActive();
    if (!course)
    {
        // With no visible objective the page shows texts 1097 and 1098 and has no focus, and all
        // icons stay disabled.
        if (!m_objectives.HasVisibleMain() && !m_objectives.HasVisibleSide())
        {
            SetLabelText("object_name", 1097);
            SetLabelText("object_desc", 1098);
            CMenu::SetFocusItem(nullptr);
            return;
        }
        for (int32_t i = 1; i <= kIcons; ++i)
        {
            const int32_t k = m_objectives.FindMain(i);
            bool on = k >= 0 && !m_objectives.m_a[k].m_bHidden;
            if (i == 6 && m_objectives.HasVisibleSide()) on = true;
            char name[32];
            std::snprintf(name, sizeof(name), "icon%02d", int(i));
            if (CMenuItem* icon = FindItem(name)) icon->SetEnabled(on);
        }
    }
    else if (CMenuItem* icon = FindItem("icon01"))
        icon->SetEnabled(true);
    // The first enabled icon whose objective is open with a step to show, or done; then
    // the first enabled icon at all.
    CMenuItem* first = nullptr;
    // The first pass skips open objectives without steps and icons without a main objective, such
    // as the side objectives' icon. The second pass accepts any enabled icon, so the page has a
    // focus whenever one is enabled.
    for (int32_t pass = 0; pass < 2 && !first; ++pass)
        for (int32_t i = 1; i <= kIcons && !first; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "icon%02d", int(i));
            CMenuItem* icon = FindItem(name);
            if (!icon || !icon->IsEnabled()) continue;
            const int32_t k = m_objectives.FindMain(i);
            if (pass == 0 && k >= 0)
            {
                const SPdaObjective& r = m_objectives.m_a[k];
                if (r.IsActive() && m_objectives.CountSteps(r.m_pszName, IsCompletedView()) == 0) continue;
            }
            else if (pass == 0)
                continue;
            first = icon;
        }
    if (first)
        SetFocusItem(first);
    else
        CMenu::SetFocusItem(nullptr);
    SetDescText(0, "");
    UpdateDescriptions();
}

void CMenuPDA::RefreshPlayersPage()
{
    CMenuItem* item = FindItem("players");
    CMenuItemList* list = item ? item->AsList() : nullptr;
    if (!list) return;
    // UpdateItems rebuilds this list on every update of the page, so the selection is saved before
    // the rows go and set again afterwards.
    const int32_t selected = list->GetSelectedIndex();
    list->ClearRows();
    CInput& input = GetInput();
    CMultiplayer& players = GetMultiplayer();
    for (int32_t player = 0; player < CMultiplayer::kSlots; ++player)
    {
        char label[64] = {};
        const bool active = players.IsControllerActive(player) || input.IsDevicePresent(player);
        if (active) input.GetControllerLabel(player, label);
        char row[100];
        FormatLocalized(row, Text(623), label);
        const size_t n = std::strlen(row);
        if (n > 0) row[n - 1] = 0;
        const int32_t at = list->AddRow(row, false);
        if (at < 0) continue;
        // The row carries its player number because a row that could not be added is skipped, and
        // from then on row and player numbers differ.
        list->SetRowValue(at, player);
        // The secondary controller's row stays enabled only as the primary one (a lone
        // player's controller is both): dropping it is refused on accept.
        const bool secondary = player == input.GetSecondaryController() && player != input.GetPrimaryController();
        list->SetRowEnabled(at, active && !secondary);
        const bool joined = player == input.GetPrimaryController() || players.IsControllerActive(player);
        list->SetRowIcon(at, joined ? 4 : 6, 0);
    }
    // No earlier selection becomes row 0, and one beyond the end becomes the last row: 3 with two
    // rows left gives 1.
    if (list->GetCount() > 0)
        list->SetSelectedIndex(selected < 0 ? 0 : selected >= list->GetCount() ? list->GetCount() - 1 : selected);
    CMenuItem* focus = g_aszFocus[2][0] ? FindItem(g_aszFocus[2]) : nullptr;
    if (!focus || !focus->IsFocusable()) focus = item;
    // The focus is set only when it changes, because this code runs on every update while the page
    // is open.
    if (focus && focus->IsFocusable() && focus != m_pFocus) CMenu::SetFocusItem(focus);
}

void CMenuPDA::ActivateOption(CMenuItem* item)
{
    if (!item) return;
    CMenuMgr& menus = GetMenuMgr();
    const char* name = item->GetName();
    const char* text = item->IsTextItem() ? static_cast<CMenuItemText*>(item)->GetText() : "";
    // The hero frames option is recognised by its current text, one of the three mode labels, and
    // not by its item name. The test comes before the name tests, so an item showing such a label
    // never reaches them.
    const bool framesOption = std::strcmp(text, Text(1051)) == 0 || std::strcmp(text, Text(1052)) == 0 ||
                              std::strcmp(text, Text(1053)) == 0;
    if (framesOption)
    {
        menus.PlayUISound(0);
        CycleFramesMode();
    }
    else if (strcasecmp(name, "label_option01") == 0)
    {
        ChangeMode(1);
        menus.PlayUISound(6);
    }
    else if (strcasecmp(name, "label_option07") == 0)
    {
        // In an online session the player list is a menu of its own; the local page for joining
        // and leaving is used otherwise.
        if (OnlineSession())
            menus.RequestMenu("players_list", "");
        else
        {
            ChangeMode(2);
            menus.PlayUISound(6);
        }
    }
    else if (strcasecmp(name, "label_option03") == 0)
        RecallOrEndCourse();
    else if (strcasecmp(name, "label_option02") == 0 && GetNetMenuManager().IsActive())
    {
        // Every machine pauses in the menus (message 82, 'R').
        GetNetPlayManager().SendToPlayers(MakeNetMessage(kMsgPauseAll, nullptr, 0), -1, false, 2, true);
        GetNetMenuManager().SetMenuPause(true);
        GetNetMenuManager().MarkAllPlayersPaused();
    }
}

void CMenuPDA::RecallOrEndCourse()
{
    CMenuMgr& menus = GetMenuMgr();
    CPopupDialog& popup = GetPopupDialog();
    CGame& game = GetGameObject();
    if (GetSimulator().IsCourseActive())
    {
        menus.PlayUISound(6);
        CNetPlayManager& net = GetNetPlayManager();
        popup.Begin(1);
        popup.SetText(Text(644));
        popup.AddOption(Text(2027), "", "", true, false, false);
        // The shared ending is chosen only for an active session with more than one player whose
        // game was started from the menus. In all other cases the mission is ended directly.
        const bool shared = net.IsSessionActive() && net.GetPlayerCount() > 1 && net.IsGameStartedFromMenus();
        popup.AddOption(Text(2026), shared ? "endComicMissionAfterAsync()" : "sparhallEndMission()", "", true, false,
                        false);
        popup.Show();
        return;
    }
    if (game.IsRecallActive() && !IsAtRecallZone())
    {
        // While the countdown runs the request is answered with a notice. Afterwards the portal is
        // spawned at once offline, requested through the menu flow by the host, or asked of the
        // host by a client.
        if (game.GetRecallValue() > 0.0f)
        {
            menus.PlayUISound(6);
            popup.ShowTimed(Text(1187), -1.0f, 0, false);
        }
        else if (!GetNetMenuManager().IsActive())
            GetCommand().Execute("spawnportal");
        else if (GetNetPlayManager().IsHost())
            GetNetMenuManager().RequestRecall(!IsAtRecallZone());
        else if (CNetPlayer* host = GetNetPlayManager().GetHostPlayer(); host && host->GetNode())
        {
            // The host decides the recall (message 94, '^': one byte, away from the recall zone).
            const uint8_t away = IsAtRecallZone() ? 0 : 1;
            GetNetPlayManager().SendToPlayer(host->GetNode()->GetId(), MakeNetMessage(kMsgRecall, &away, 1), 0);
        }
        return;
    }
    // Reached when recall is inactive or the player already stands in the recall zone; nothing
    // happens beyond the notice.
    menus.PlayUISound(6);
    popup.ShowTimed(Text(1188), -1.0f, 0, false);
}

void CMenuPDA::UpdateItems()
{
    CMenu::UpdateItems();
    if (m_iCurrentMode == 2) RefreshPlayersPage();
    CGame& game = GetGameObject();
    // The label set by RefreshMainPage would stand still between refreshes, so with the network
    // flow active the remaining time is written again on every update. A course is left out
    // because the same item then offers to end it.
    if (GetNetMenuManager().IsActive() && m_iCurrentMode == 0 && !GetSimulator().IsCourseActive() &&
        game.GetRecallValue() > 0.0f)
    {
        char countdown[16], line[256];
        FormatCountdown(countdown, game.GetRecallValue());
        FormatLocalized(line, Text(1181), countdown);
        SetLabel("label_option03", line);
    }
}

void CMenuPDA::UpdateVisuals()
{
    // The ready status of the network wait, on page 0 while the network core is up.
    const bool ready = GetNetManager().GetFlag() == 1 && !GetPopupDialog().IsOpen() && m_iCurrentMode == 0;
    ShowItemModel("ready_status_bar", ready ? "ui/models/m_options_controls_bar" : kMenuInvisibleModel);
    SetLabel("ready_status_label", ready ? Text(609) : "");
    CMenu::UpdateVisuals();
    // The icons are this frame's quads.
    m_icons.Clear();
    if (m_iCurrentMode != 1) return;
    for (int32_t i = 1; i <= kIcons; ++i)
    {
        const int32_t cell = m_objectives.IconCell(i, GetSimulator().IsCourseActive());
        char name[32];
        std::snprintf(name, sizeof(name), "icon%02d", int(i));
        const CMenuItem* icon = FindItem(name);
        // Drawing needs a cell, the item, the sheet and an item alpha above 0.5, so the quads
        // appear only after the page has half faded in.
        if (cell < 0 || !icon || !m_pSheet || icon->GetSceneAlpha() <= 0.5f) continue;
        // The quad is placed by its centre: an item at 100 with a width of 40 gives 120.
        const float centre[3] = {float(icon->m_iX) + float(icon->m_iWidth) * 0.5f, 0.0f,
                                 float(icon->m_iY) + float(icon->m_iHeight) * 0.5f};
        const float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float size[2] = {float(icon->m_iWidth), float(icon->m_iHeight)};
        m_icons.AddIconEx(centre, rgba, size, uint8_t(cell), 0.0f, uint8_t(cell));
    }
}

void CMenuPDA::HandleMainPageInput()
{
    CMenuMgr& menus = GetMenuMgr();
    if (menus.PollMenuActions(0, -1) & kAccept)
    {
        ActivateOption(GetFocusItem());
        // An option may close the menus at once (the recall's portal does): this menu is
        // then gone, and nothing more of it may run.
        if (menus.GetLiveMenu() != this) return;
    }
    ScrollSteps(m_iScrollStep);
}

void CMenuPDA::HandleObjectivesPageInput()
{
    CMenuMgr& menus = GetMenuMgr();
    const bool held = (menus.GetMenuHeldActionsFor(-1) & kDetails) != 0;
    // The completed view lasts as long as the key is held. The text is rebuilt only when the state
    // changes, not on every frame.
    if (held != IsCompletedView())
    {
        m_uFlags = held ? uint8_t(m_uFlags | kCompletedView) : uint8_t(m_uFlags & ~kCompletedView);
        ShowObjectiveDetails(m_iSelected);
    }
    // With the mouse in use a click on an arrow scrolls, otherwise the vertical step.
    int32_t lines = m_iScrollStep;
    if (GetInput().IsMouseAssigned())
    {
        // With a mouse the vertical step is discarded, so only a click on one of the two arrows
        // scrolls.
        lines = 0;
        float x = 0.0f, y = 0.0f;
        if (CMenuMgr::HasAcceptAction(GetMouseActions(true)) && menus.GetMousePosition(x, y))
        {
            const CMenuItem* up = FindItem("up_arrow_right");
            const CMenuItem* down = FindItem("dn_arrow_right");
            if (up && up->HitTest(x, y))
                lines = -1;
            else if (down && down->HitTest(x, y))
                lines = 1;
        }
    }
    ScrollSteps(lines);
}

void CMenuPDA::HandlePlayersPageInput()
{
    CMultiplayer& players = GetMultiplayer();
    CInput& input = GetInput();
    CMenuMgr& menus = GetMenuMgr();
    RememberFocus();
    CMenuItem* item = FindItem("players");
    CMenuItemList* list = item ? item->AsList() : nullptr;
    if (!list || !(menus.PollMenuActions(0, -1) & kAccept) || list->GetCount() < 1) return;
    const int32_t row = list->GetSelectedIndex();
    // Rows can be disabled or missing after a rebuild, so the selection is checked before its
    // value is used as a player number.
    if (row < 0 || row >= list->GetCount() || !list->IsRowEnabled(row))
    {
        menus.PlayUISound(7);
        return;
    }
    const int32_t player = list->GetRowValue(row);
    if (players.IsControllerActive(player))
    {
        // The secondary controller cannot leave. It takes over below when the primary one leaves.
        if (player == input.GetSecondaryController())
        {
            menus.PlayUISound(7);
            return;
        }
        // The primary role is handed to the secondary controller before the leave is requested, so
        // the leaving player no longer holds it at that moment.
        if (player == input.GetPrimaryController() && input.GetSecondaryController() >= 0)
            input.SetPrimaryController(input.GetSecondaryController());
        players.RequestLeave(player);
        menus.PlaySoundByName("common/game/leave");
    }
    else
    {
        players.RequestJoin(player, true);
        menus.PlaySoundByName("common/game/start");
    }
    // The slots are updated before the list is rebuilt, so the rows and icons already show the
    // join or leave.
    players.UpdatePlayerSlots();
    RefreshPlayersPage();
}

void CMenuPDA::HandleInput()
{
    CNetMenuManager& flow = GetNetMenuManager();
    CMenuMgr& menus = GetMenuMgr();
    // FindNextFocus records this frame's vertical step in here. Without the reset one press would
    // keep scrolling the box frame after frame.
    m_iScrollStep = 0;
    if (!flow.IsActive())
    {
        CMenu::HandleInput();
    }
    else
    {
        CNetPlayManager& net = GetNetPlayManager();
        if (net.GetPlayerCount() > 1)
        {
            // The host's injected close, which every machine applies in the same frame: the
            // pause menu closes everywhere and play resumes.
            const IController* first = GetInput().GetController(0);
            // The whole mask is compared, not single bits, so an action mask with other bits
            // beside these does not close the menu.
            if (first && first->GetActionMask() == kNetCloseMask)
            {
                for (CNetPlayer* player = net.FirstPlayer(); player;
                     player = net.GetPlayerList().NextElement())
                    player->ClearFlags(CNetPlayer::kFlagMenuPause);
                SetWaiting(true);
                GetNetLobbyMgr().SetEventCallback(nullptr, nullptr);
                flow.UpdateWaitPopup(true);
                GetInput().ResetControllers();
                menus.PlayUISound(5);
                // A pending page change is dropped and the main page set before closing. The base
                // class is called directly because this class's CloseSelf would go back a page or
                // start waiting instead of closing.
                m_iPendingMode = -1;
                SetMode(0);
                CMenu::CloseSelf(0);
                return;
            }
            if (IsWaiting())
            {
                const uint32_t actions = menus.PollMenuActions(0, -1);
                // While waiting, accept lets the host resume as long as the pause has not ended
                // already. Back leaves to the main menu, for the host or for a player who has
                // asked to leave.
                if (net.IsHost() && !flow.IsPauseEnded() && (actions & kAccept))
                {
                    m_uFlags = uint8_t(m_uFlags & ~(kWaiting | kPromptShown));
                    flow.ResumeFromPause();
                    char line[64];
                    std::snprintf(line, sizeof(line), "$MENU_BACK %s", Text(4032));
                    SetDescText(0, line);
                    for (int32_t i = 1; i < kDescTexts; ++i)
                        SetDescText(i, "");
                    UpdateDescriptions();
                }
                else if ((actions & kBack) && (net.IsHost() || flow.HasRequestedLeave()))
                    GetCommand().Execute("mainmenuexit");
                else if (!(m_uFlags & kPromptShown))
                {
                    char line[64];
                    std::snprintf(line, sizeof(line), "$MENU_BACK %s", Text(2013));
                    SetDescText(0, line);
                    if (net.IsHost())
                    {
                        std::snprintf(line, sizeof(line), "$MENU_ACCEPT %s", Text(646));
                        SetDescText(1, line);
                    }
                    SetDescText(3, Text(4002));
                    UpdateDescriptions();
                    m_uFlags = uint8_t(m_uFlags | kPromptShown);
                }
                return;
            }
            const CNetPlayer* local = net.GetLocalPlayer(true);
            // With several players, a local player who is not marked as paused in the menus gets
            // no input here.
            if (!local || !(local->GetFlags() & CNetPlayer::kFlagMenuPause)) return;
        }
        // Clears the prompt of a finished wait, so that its hints do not remain under the normal
        // page.
        if ((m_uFlags & kPromptShown) && !flow.AnyPlayerLoaded())
        {
            for (int32_t i = 0; i < kDescTexts; ++i)
                SetDescText(i, "");
            UpdateDescriptions();
            m_uFlags = uint8_t(m_uFlags & ~kPromptShown);
        }
        CMenu::HandleInput();
        // The base input may have led to CloseSelf, which starts the wait. The same press must
        // then not reach the page as well.
        if (IsWaiting()) return;
    }
    // Page input rests while a page change is pending, because the current mode still names the
    // old page.
    if (m_iPendingMode >= 0) return;
    if (m_iCurrentMode == 0)
        HandleMainPageInput();
    else if (m_iCurrentMode == 1)
        HandleObjectivesPageInput();
    else if (m_iCurrentMode == 2 && !flow.IsActive())
        HandlePlayersPageInput();
}

CMenu* CreateMenuPDA(CMenuStore& store)
{
    return store.Create<CMenuPDA>();
}

CMenuPDA* GetLivePauseMenu()
{
    CMenu* live = GetMenuMgr().GetLiveMenu();
    // Both the name and the screen type are checked, since the cast at the end does no check of
    // its own.
    if (!live || strcasecmp(live->GetName(), "pda") != 0) return nullptr;
    // Only the pause menu's class is built for this screen type.
    if (std::strcmp(GetScreenTypeName(live->m_iScreenType), "PDA_MENU") != 0) return nullptr;
    return static_cast<CMenuPDA*>(live);
}
