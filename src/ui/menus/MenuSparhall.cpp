// The training room's course list and course summary.
#include "ui/menus/MenuSparhall.h"

#include <cstdio>
#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "app/Cheats.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/hud/ProcText.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/StatBoard.h"

// Drives two menu screens: one lists the simulator's courses and starts the remembered one, the
// other counts a course's results up and answers with a command. On the list screen, Load runs
// Prepare, which fills the rows and then the text buffers; later row and tab changes rebuild the
// buffers, and ShowTexts copies them into the menu's items. The remembered course, not the list's
// own selection, is what gets described and started. The summary is prepared in OnOpen, advanced
// from UpdateVisuals, and m_bFinished decides how accept and back behave. The static flag below
// outlives a screen object, so that a side mission pushed by one start is not pushed again by the
// next.
bool CMenuSparhall::s_bSideMissionPushed = false;

namespace
{
const char* Text(uint32_t id)
{
    // The id is cut to 16 bits for the lookup. A null result becomes an empty string, because
    // callers hand the result straight to snprintf and the copy helpers.
    const char* text = GetStrings().Get(uint16_t(id));
    return text ? text : "";
}

// Appends a piece only while the text stays below its size.
void AppendText(char* out, int32_t size, const char* piece)
{
    const size_t have = std::strlen(out);
    const size_t add = piece ? std::strlen(piece) : 0;
    // The size counts the terminator, and a piece that does not fit is dropped whole rather than
    // cut. With size 1000 and 990 characters present, a piece of 9 is added (999), but one of 10
    // is not.
    if (have + add >= size_t(size)) return;
    std::memcpy(out + have, piece, add);
    out[have + add] = '\0';
}

bool IsUnlocked(const SSimulatorCourse& course)
{
    return (course.m_uState & SSimulatorCourse::kStateUnlocked) != 0;
}
} // namespace

bool CMenuSparhall::IsCourseAllowed(const SSimulatorCourse& course)
{
    if (!GetNetPlayManager().IsSessionActive()) return true;
    // This test comes first, so a single-player course is refused online even when it is also a
    // comic mission. Past it, hero 0 passes, while hero 5 passes only with kComicMission set.
    if (course.m_uFlags & SSimulatorCourse::kSinglePlayer) return false;
    return course.m_uHero == 0 || (course.m_uFlags & SSimulatorCourse::kComicMission) != 0;
}

namespace
{
CMenu* CreateSparhall(CMenuStore& store)
{
    // GetLiveSparhall casts a live menu of this screen type to CMenuSparhall without a further
    // check, so the class created here and that cast must stay in step.
    return store.Create<CMenuSparhall>();
}
CMenu* CreateSparhallSummary(CMenuStore& store)
{
    return store.Create<CMenuSparhallSummary>();
}
// The two screens are the classes of their menu types.
const bool g_bRegistered = RegisterMenuType("SPARHALL_MENU", CreateSparhall) &&
                           RegisterMenuType("SPARHALL_SUMMARY_MENU", CreateSparhallSummary);

void ShowItemText(CMenu& menu, const char* name, const char* text)
{
    // An item missing from the menu file is skipped silently, so a layout may leave out any of the
    // text items.
    if (CMenuItem* item = menu.FindItem(name)) menu.SetItemText(text, item);
}
} // namespace

bool CMenuSparhall::Load(const XmlbNode* root)
{
    if (GetNetPlayManager().HasState(2)) GetNetMenuManager().SetMenuPause(false);
    (void)g_bRegistered;
    // The items exist only after the base class has read the menu file, so the list lookup has to
    // follow it.
    if (!CMenu::Load(root)) return false;
    CMenuItem* list = FindItem("list");
    // The list must be known before Prepare, which fills it and reads its selection. Without a
    // "list" item the pointer is null: the rows are still built in m_aRows, but HandleInput then
    // ignores everything.
    m_pList = list ? list->AsListBox() : nullptr;
    return Prepare();
}

namespace
{
// OnOpen, OnClose and CheckUnlockCheat must use the same index, so that the cheat switched on is
// also the one polled and switched off.
constexpr int32_t kUnlockCoursesCheat = 13;
} // namespace

void CMenuSparhall::OnOpen(const SMenuHistoryRecord* record)
{
    CMenu::OnOpen(record);
    GetCheats().SetCheatActive(kUnlockCoursesCheat, true);
    m_uWait = 0;
    if (CMenuItem* tab = FindItem("tab01_label")) tab->SetFocused(true);
    if (m_pList) SetFocusItem(m_pList);
    // Load has only filled the text buffers through Prepare; this is what first puts them into the
    // items.
    ShowTexts();
}

void CMenuSparhall::OnClose()
{
    GetCheats().SetCheatActive(kUnlockCoursesCheat, false);
    CMenu::OnClose();
}

void CMenuSparhall::CheckUnlockCheat()
{
    // HandleInput polls this on each pass, so the rest runs only when the cheat has been entered.
    if (!GetCheats().TakeCheat(kUnlockCoursesCheat)) return;
    GetSimulator().UnlockAll(false, true);
    // Rows hold copies of the title and the enabled state, so an unlock does not show until they
    // are rebuilt. Rows that read text 902 get their course titles here.
    FillCourseList();
    ShowTexts();
}

void CMenuSparhall::ScrollDescription()
{
    // The right stick scrolls the description boxes a line at a time.
    SNavOptions options;
    options.m_uFlags = 4;
    options.m_fDelay = 0.3f;
    SNavStep step;
    GetMenuMgr().GetMenuNavigation(step, &options, -1);
    if (step.m_iDy == 0) return;
    bool moved = false;
    // Both boxes take the same step. Scroll stands to the left of the "or" on purpose: the other
    // way round, a first box that moved would keep the second from scrolling.
    for (const char* name : {"desc", "desc2"})
    {
        CMenuItem* item = FindItem(name);
        if (CMenuItemTextBox* box = item ? item->AsTextBox() : nullptr)
            moved = box->Scroll(step.m_iDy) || moved;
    }
    // At the end of the text no box reports a move, so the sound stays silent.
    if (moved) GetMenuMgr().PlayUISound(0);
}

// m_uWait is 0 while the client is choosing and 1 while its popup is up. HandleInput runs this on
// each pass, which is how a popup closed elsewhere is noticed.
void CMenuSparhall::RunClientWait()
{
    const CNetPlayManager& session = GetNetPlayManager();
    CPopupDialog& popup = GetPopupDialog();
    // A player who goes offline or becomes the host in the middle of a wait drops out of it here,
    // and the popup goes too, but only if the waiting layer is open.
    if (!session.HasState(2) || session.IsHost())
    {
        m_uWait = 0;
        if (popup.IsLayerOpen(kWaitLayer)) popup.Close(CPopupDialog::kTopLayer);
        return;
    }
    // An online client's MENU_BACK holds a waiting popup until the host moves on.
    if (m_uWait == 0)
    {
        if (GetMenuMgr().IsOnlineLocalActionPressed(21))
        {
            m_uWait = 1;
            popup.Begin(kWaitLayer);
            popup.Show();
            // UpdateDescTexts reads m_uWait, so it has to run after the change: here it removes
            // text 1198, and when the wait ends it brings the text back.
            UpdateDescTexts();
        }
    }
    else if (!popup.IsLayerOpen(kWaitLayer))
    {
        m_uWait = 0;
        UpdateDescTexts();
    }
}

bool CMenuSparhall::HandleMouseArrows()
{
    // A click on the arrows beside the list steps the list as the d-pad would.
    IInput& input = GetInput();
    if (!m_pList || m_pList->GetCount() <= 0 || input.IsCursorVisible()) return false;
    // A profile that is not ready counts as no buttons pressed, so the function ends at the next
    // test.
    const uint32_t pressed = IsActiveProfileReady(this, true) ? input.GetMousePressedMask() : 0u;
    if (!CMenuMgr::HasAcceptAction(pressed)) return false;
    float x = 0.0f, y = 0.0f;
    if (!GetMenuMgr().GetMousePosition(x, y)) return false;
    // Either arrow may be missing from the menu file. The upper one is tested first and wins if
    // the two areas overlap. The press is queued rather than applied to the list, and HandleInput
    // has already read its navigation step by then, so it takes effect on a later poll.
    const CMenuItem* up = FindItem("up_arrow_left");
    const CMenuItem* down = FindItem("dn_arrow_left");
    if (up && up->HitTest(x, y))
        input.QueueActionPress(14);
    else if (down && down->HitTest(x, y))
        input.QueueActionPress(15);
    else
        return false;
    return true;
}

void CMenuSparhall::HandleInput()
{
    // Without its list the screen takes no input at all.
    if (!m_pList) return;
    ScrollDescription();
    // Another menu may have become live; the rest of the input, which can start a course or leave
    // the room, is for the live menu alone.
    if (GetMenuMgr().GetLiveMenu() != this) return;
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t actions = menus.PollMenuActions(0, -1);
    RunClientWait();
    CheckUnlockCheat();
    SNavStep step;
    menus.GetMenuNavigation(step, nullptr, -1);
    // A vertical step takes precedence, so a diagonal one moves the list and leaves the tab alone.
    // Both are handled before accept, which therefore acts on the row just reached.
    if (step.m_iDy != 0 && (m_iMode == 0 || m_iMode == 1))
    {
        const int32_t before = m_pList->GetSelectedIndex();
        m_pList->Step(step);
        // SelectRow also updates the remembered course. Because of that, a later accept finds row
        // and remembered course equal and starts at once. A step that leaves the index unchanged
        // rebuilds nothing.
        if (m_pList->GetSelectedIndex() != before) SelectRow(m_pList->GetSelectedIndex());
    }
    else if (step.m_iDx != 0)
        StepTab(step.m_iDx);
    HandleMouseArrows();
    // Bit n of the mask stands for menu action n, so kBack is the same action 21 that
    // RunClientWait asks for by number.
    constexpr uint32_t kAccept = 1u << 4, kSubtract = 1u << 8, kOk = 1u << 20, kBack = 1u << 21;
    // An online client's MENU_BACK is its wait above; it does not leave the room.
    const bool client = GetNetPlayManager().HasState(2) && !GetNetPlayManager().IsHost();
    if ((actions & kBack) && !client && (m_iMode == 0 || m_iMode == 1))
    {
        // CloseSelf may have left the room, so nothing after it may run in this pass.
        CloseSelf(2);
        return;
    }
    if (!(actions & (kOk | kBack | kAccept | kSubtract | (1u << 24)))) return;
    if (m_iMode > 1) ShowTexts();
    if (GetInput().IsCursorVisible())
    {
        // With the pointer shown MENU_ACCEPT starts the remembered course at once; in
        // mode 2 (when the menu file has it) MENU_OK does, and a course starts only in
        // modes 0 and 1.
        if (m_iMode > 1 ? (actions & kOk) != 0 : (actions & kAccept) != 0)
        {
            m_uWait = 0;
            StartSelectedCourse();
        }
        return;
    }
    if (actions & (kAccept | kSubtract))
    {
        // Only the course tab reacts to accept here; on the results tab the press merely refreshes
        // the texts.
        if (m_iMode == 0) ActivateRow(m_pList->GetSelectedIndex(), true);
        ShowTexts();
    }
}

int32_t CMenuSparhall::CloseSelf(int32_t how)
{
    (void)how;
    // Offline the primary controller goes back to the one stored before the room opened.
    CInput& input = GetInput();
    // A negative secondary controller means that none was stored, and the primary one then stays
    // as it is.
    if (!GetNetPlayManager().HasState(2) && input.GetSecondaryController() >= 0)
        input.SetPrimaryController(input.GetSecondaryController());
    if (m_iMode == 1)
    {
        SetMode(0);
        return 2;
    }
    // A value of 1 lets LeaveSparhall pop the pushed side mission. With 0 the flag stays set and
    // the room closes to the game or the main menu.
    LeaveSparhall(GetSimulator().IsMapLoadIssued() ? 1 : 0);
    return 2;
}

// Copies the buffers as they are and builds nothing, so callers that change the course or the tab
// run BuildCourseTexts first. Both tabs share the "desc" item: mode 0 puts the description there,
// mode 1 the results.
void CMenuSparhall::ShowTexts()
{
    if (m_iMode == 0)
    {
        ShowItemText(*this, "desc", m_szDescription);
        ShowItemText(*this, "awards", m_szAwards);
    }
    else if (m_iMode == 1)
    {
        ShowItemText(*this, "desc", m_szResults);
        ShowItemText(*this, "awards", "");
    }
    else
    {
        ShowItemText(*this, "desc", "");
        ShowItemText(*this, "awards", "");
    }
    if (CMenuItem* bar = FindItem("awards_bar")) bar->SetHidden(m_bAwardsBarHidden);
    // The scroll hint depends on the text now in the boxes, so it is worked out after they are
    // filled.
    UpdateScrollHint();
    UpdateDescTexts();
}

void CMenuSparhall::UpdateDescTexts()
{
    const CNetPlayManager& session = GetNetPlayManager();
    if (session.HasState(2) && !session.IsHost())
    {
        // A client's help slots are emptied first, including slot 2, which UpdateScrollHint may
        // just have set. Slot 5 then gets text 1198 unless the client is already waiting.
        for (int32_t i = 0; i < kDescTexts; ++i)
            SetDescText(i, "");
        if (!m_uWait) SetDescText(5, Text(1198));
        return;
    }
    SetDescText(5, Text(1199));
}

void CMenuSparhall::UpdateScrollHint()
{
    // Slot 2 is reset before the boxes are looked at, so the hint of a longer, earlier text does
    // not linger when the new one fits.
    SetDescText(2, " ");
    for (const char* name : {"desc", "desc2"})
    {
        CMenuItem* item = FindItem(name);
        CMenuItemTextBox* box = item ? item->AsTextBox() : nullptr;
        if (!box) continue;
        box->UpdateArrows();
        if (box->IsScrollable())
        {
            SetDescText(2, Text(1066));
            return;
        }
    }
}

bool CMenuSparhall::Prepare()
{
    m_uRemembered = kNoCourse;
    m_uFlags = 0;
    m_uWait = 0;
    // Only training-room mode 0 forces the course tab and sets flag bit 1, which lets
    // StartSelectedCourse push a side mission. Otherwise m_iMode keeps its value.
    if (GetSimulator().GetSparhallMode() == 0)
    {
        m_iMode = 0;
        m_uFlags |= 1;
    }
    // The order matters: filling the list sets the remembered course from the list's selection,
    // and the texts describe that course. Reversed, they would be built for kNoCourse.
    FillCourseList();
    BuildCourseTexts();
    return true;
}

void CMenuSparhall::FillCourseList()
{
    CSimulator& sim = GetSimulator();
    int32_t count = 0;
    const uint8_t* order = sim.GetCourseOrder(count);
    m_iRows = 0;
    // The limit of 35 is the size of m_aRows; courses beyond it get no row.
    for (int32_t i = 0; i < count && m_iRows < 35; ++i)
    {
        const SSimulatorCourse* course = sim.GetCourse(order[i]);
        // A missing course uses up no row, so a row index can differ from the place in the order.
        // That is why each row stores its own course number.
        if (!course) continue;
        SSparhallRow& row = m_aRows[m_iRows++];
        row.m_uCourse = order[i];
        if (IsUnlocked(*course) && IsCourseAllowed(*course))
        {
            char title[128];
            // The title is cut in place below, so it is copied out of the course first.
            strcpy_Safe(title, course->m_title.c_str(), int32_t(sizeof(title)));
            // An underscore ends the visible title and adds a second column: "Alpha_2" becomes
            // "Alpha", a tab, "~88", text 777 and "~~". A title without one is used as it is.
            if (char* cut = std::strchr(title, '_'))
            {
                *cut = '\0';
                char text[512];
                std::snprintf(text, sizeof(text), "%s\t%s%s%s", title, "~88", Text(777), "~~");
                strcpy_Safe(row.m_szText, text, int32_t(sizeof(row.m_szText)));
            }
            else
                strcpy_Safe(row.m_szText, title, int32_t(sizeof(row.m_szText)));
            // A completed course shows as disabled; it can still be started.
            row.m_bEnabled = !(course->m_uState & SSimulatorCourse::kStateCompleted);
        }
        else
        {
            strcpy_Safe(row.m_szText, Text(902), int32_t(sizeof(row.m_szText)));
            row.m_bEnabled = false;
        }
    }
    if (!m_pList) return;
    m_pList->ClearRows();
    for (int32_t i = 0; i < m_iRows; ++i)
    {
        const int32_t row = m_pList->AddRow(m_aRows[i].m_szText, false);
        // Stopping at the first failed row keeps the list a prefix of m_aRows, so that an index
        // from the list still finds the right entry in GetRow.
        if (row < 0) break;
        m_pList->SetRowValue(row, m_aRows[i].m_uCourse);
        m_pList->SetRowEnabled(row, m_aRows[i].m_bEnabled);
    }
    // The new list may be shorter than the old selection. The remembered course is then taken
    // again from the clamped row; with no rows at all it stays as it was.
    m_pList->ClampSelection();
    if (const SSparhallRow* selected = GetRow(m_pList->GetSelectedIndex()))
        m_uRemembered = selected->m_uCourse;
}

void CMenuSparhall::SelectRow(int32_t row)
{
    if (m_iMode != 0 && m_iMode != 1) return;
    // A row out of range keeps the remembered course, and the texts are rebuilt for that one.
    if (const SSparhallRow* r = GetRow(row)) m_uRemembered = r->m_uCourse;
    BuildCourseTexts();
    ShowTexts();
}

void CMenuSparhall::SetMode(int32_t mode)
{
    m_iMode = mode;
    // Going back to the course tab refills the list, which also sets the remembered course to the
    // selected row. The results tab keeps the course it was opened with.
    if (m_iMode == 0) FillCourseList();
    BuildCourseTexts();
    ShowTexts();
}

void CMenuSparhall::StepTab(int32_t step)
{
    if (m_iMode != 0 && m_iMode != 1) return;
    static const int32_t kModes[3] = {0, 1, 2};
    int32_t place = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (kModes[i] == m_iMode) place = i;
    // Only the sign of the step counts, and place wraps at both ends. From mode 0 a step left goes
    // to place 2, which is skipped, then to place 1; from mode 1 a step right goes over 2 to 0.
    // Two moves are enough, so the limit is never reached.
    for (int32_t moves = 0; moves < 5; ++moves)
    {
        place += step < 0 ? -1 : 1;
        if (place > 2) place = 0;
        if (place < 0) place = 2;
        if (kModes[place] != 2) break;
    }
    if (kModes[place] != m_iMode)
    {
        SetMode(kModes[place]);
        GetMenuMgr().PlayUISound(0);
    }
}

void CMenuSparhall::ActivateRow(int32_t row, bool cursorHidden)
{
    if (m_iMode != 0) return;
    const SSparhallRow* r = GetRow(row);
    if (!r) return;
    if (cursorHidden)
    {
        // With the pointer hidden, the first accept on a row that is not remembered just remembers
        // it, and the next one starts it. The enabled state is not tested here, so completed
        // courses can be replayed, while StartSelectedCourse turns locked ones away.
        if (r->m_uCourse == m_uRemembered)
        {
            m_uWait = 0;
            StartSelectedCourse();
        }
        else
            m_uRemembered = r->m_uCourse;
        return;
    }
    if (!r->m_bEnabled) return;
    m_uWait = 0;
    m_uRemembered = r->m_uCourse;
    GetMenuMgr().PlayUISound(6);
}

bool CMenuSparhall::StartSelectedCourse()
{
    if ((m_iMode != 0 && m_iMode != 1) || m_uRemembered == kNoCourse) return false;
    CSimulator& sim = GetSimulator();
    const SSimulatorCourse* course = sim.GetCourse(m_uRemembered);
    if (!course) return false;
    if (!IsUnlocked(*course) || !IsCourseAllowed(*course))
    {
        // Text 737 answers for a course that is unlocked but not allowed in this session, text 725
        // for one that is still locked.
        GetPopupDialog().ShowTimed(Text(IsUnlocked(*course) ? 737 : 725), -1.0f, 0, true);
        return false;
    }
    // The first start in training-room mode 0 pushes the side mission and sets the flag. A second
    // start finds the flag set and marks the simulator as restarting instead, so there is one push
    // for the one pop in LeaveSparhall.
    if ((m_uFlags & 1) && !s_bSideMissionPushed)
    {
        GetCommand().Execute("pushsidemission");
        s_bSideMissionPushed = true;
    }
    else
        sim.SetRestarting(true);
    GetMenuMgr().PlayUISound(6);
    sim.SetupCourse(m_uRemembered, 0, false);
    return true;
}

void CMenuSparhall::LeaveSparhall(int32_t m)
{
    CSimulator& sim = GetSimulator();
    // A running course is ended and its data unloaded before any of the ways out below is taken.
    if (sim.IsCourseActive())
    {
        sim.EndCourse();
        sim.UnloadData();
    }
    if (m == 1 && s_bSideMissionPushed)
    {
        // The flag is cleared before the command runs, so code reached from the command already
        // sees the mission as popped.
        s_bSideMissionPushed = false;
        GetCommand().Execute("popsidemission");
        return;
    }
    // Opened from play (a zone is loaded), or in an online session, the room closes back
    // to the game when the pause menu could open; otherwise it leaves for the main menu.
    CMenuMgr& menus = GetMenuMgr();
    const bool fromPlay = GetGameObject().IsZoneLoaded();
    // CanOpenPauseMenu is false while a popup is open or a menu is requested, so in those cases
    // even a room opened from play leaves for the main menu.
    if (menus.CanOpenPauseMenu(0) && (fromPlay || GetNetPlayManager().IsSessionActive()))
    {
        menus.CloseMenu(nullptr, "");
        return;
    }
    GetCommand().Execute("mainmenuexit 1");
}

void CMenuSparhall::BuildCourseTexts()
{
    CSimulator& sim = GetSimulator();
    strcpy_Safe(m_szDescription, "~11", kTextSize);
    m_szAwards[0] = '\0';
    const SSimulatorCourse* course = m_uRemembered == kNoCourse ? nullptr : sim.GetCourse(m_uRemembered);
    if (!course)
    {
        AppendText(m_szDescription, kTextSize, Text(614));
        AppendText(m_szDescription, kTextSize, "~~");
        m_szResults[0] = '\0';
        return;
    }
    // A locked or disallowed course gives away nothing: text 3600 replaces its objective, and the
    // results, the awards and their bar stay empty or hidden.
    if (!IsUnlocked(*course) || !IsCourseAllowed(*course))
    {
        AppendText(m_szDescription, kTextSize, Text(3600));
        AppendText(m_szDescription, kTextSize, "~~");
        m_bAwardsBarHidden = true;
        m_szResults[0] = '\0';
        return;
    }
    m_bAwardsBarHidden = false;
    // This overwrites the opening "~11" set above, which serves only the two early returns.
    strcpy_Safe(m_szDescription, sim.GetCourseObjectiveText(m_uRemembered), kTextSize);
    strcpy_Safe(m_szAwards, sim.GetRewardSummary(), kTextSize);
    strcpy_Safe(m_szResults, "~11", kTextSize);
    AppendText(m_szResults, kTextSize, Text(657));
    AppendText(m_szResults, kTextSize, "~~ ");
    AppendText(m_szResults, kTextSize,
               Text((course->m_uState & SSimulatorCourse::kStateCompleted) ? 639 : 656));
    AppendText(m_szResults, kTextSize, sim.GetText(0));
    AppendText(m_szResults, kTextSize, "~11");
    AppendText(m_szResults, kTextSize, Text(660));
    AppendText(m_szResults, kTextSize, "~~ ");
    const SSimulatorArena* arena = sim.GetArena(course->m_uArena);
    char title[128] = {};
    if (arena) strcpy_Safe(title, arena->m_title.c_str(), int32_t(sizeof(title)));
    // The arena title is cut at its underscore, as the rows do with course titles. The buffer
    // starts zeroed, so a missing arena simply adds nothing.
    if (char* cut = std::strchr(title, '_')) *cut = '\0';
    AppendText(m_szResults, kTextSize, title);
    AppendText(m_szResults, kTextSize, sim.GetText(0));
    AppendText(m_szResults, kTextSize, sim.GetText(0));
    AppendText(m_szResults, kTextSize, sim.DescribeBestResults(*course));
}

// The summary ----------------------------------------------------------------------------

bool CMenuSparhallSummary::PrepareSummary()
{
    // Cleared before the board is asked, so a summary opened again does not start out finished.
    m_bFinished = false;
    if (!GetStatBoard().PrepareCourseResults()) return false;
    CSimulator& sim = GetSimulator();
    const char* hero = sim.GetHeroName();
    const char* villain = sim.GetVillainName();
    char title[256];
    // A hero named "X" gives "X Mission"; without a hero, a villain "Y" gives "Vs. Y Mission". A
    // null villain is replaced by an empty string because snprintf must not get a null for %s.
    if (hero && hero[0])
        std::snprintf(title, sizeof(title), "%s%s", hero, " Mission");
    else
        std::snprintf(title, sizeof(title), "%s%s%s", "Vs. ", villain ? villain : "", " Mission");
    CMenuMgr& menus = GetMenuMgr();
    menus.SetLoadingTitle(title);
    menus.SetLoadingFlag(0);
    return true;
}

void CMenuSparhallSummary::Update(float step)
{
    StatBoard& board = GetStatBoard();
    const CMenuItem* summary = FindItem("summary");
    if (summary)
    {
        const float x = float(summary->m_iX), y = float(summary->m_iY), width = float(summary->m_iWidth);
        const float height = board.Draw(GetMenuMgr().GetTextLayer(), x, y, width, step);
        // The panel behind the board, from above the title to below the lines.
        if (const CMenuItem* title = FindItem("stats_title"))
        {
            // Keeps the smallest value seen, so the panel grows with the board and does not
            // shrink. With y 300, a height of 100 gives 200 and a later height of 150 gives 150.
            // For a title at 320 and a panel edge at 200, the quad starts at 330 and is 140 high,
            // 10 past each end.
            if (y - height < m_fPanelTop) m_fPanelTop = y - height;
            const float titleY = float(title->m_iY);
            DrawMenuQuad({x - 30.0f, -20.0f, titleY + 10.0f}, {width + 60.0f, titleY - m_fPanelTop + 20.0f}, 1.0f);
        }
    }
    else
        // Without its place the board is not shown, but its count-up still ends.
        board.Advance(step);
    m_bAnimating = board.IsAnimating();
    m_bFinished = !m_bAnimating;
}

void CMenuSparhallSummary::OnAccept()
{
    if (m_bFinished)
    {
        GetCommand().Execute("simsummaryresponse 0");
        return;
    }
    GetMenuMgr().PlayUISound(6);
    GetStatBoard().Finish();
    // Set here instead of waiting for the next Update, so a second press straight after this one
    // already sends the answer.
    m_bFinished = true;
}

void CMenuSparhallSummary::OnOpen(const SMenuHistoryRecord* record)
{
    m_fPanelTop = 9999.0f;
    // The text scale outlasts this screen, so the old value is kept for OnClose; without that,
    // later texts would still be drawn at 1.0.
    m_fSavedTextScale = SetTextScale(1.0f);
    GetMenuMgr().ShowLoadingStats(false);
    CMenu::OnOpen(record);
    m_bAnimating = false;
    // The board counts up whatever it holds; the count-up's end finishes the summary.
    if (PrepareSummary()) GetMenuMgr().PlayUISound(15);
}

void CMenuSparhallSummary::OnClose()
{
    CMenu::OnClose();
    GetMenuMgr().ShowLoadingStats(true);
    SetTextScale(m_fSavedTextScale);
    GetOptions().PushOptions(1);
}

void CMenuSparhallSummary::UpdateVisuals()
{
    for (const char* name : {"box_top", "box_btm"})
        if (const CMenuItem* box = FindItem(name))
            DrawMenuQuad({float(box->m_iX), -100.0f, float(box->m_iY)},
                         {float(box->m_iWidth), float(box->m_iHeight)}, 1.0f);
    // Online the board counts in the lock-step frame.
    const float step = GetNetPlayManager().IsSessionActive() ? 0.033f : GetMenuMgr().GetMenuFrameTime();
    // A finished board still has to be drawn each frame, so Update goes on with a step of zero,
    // which shows the lines without counting further.
    if (!m_bFinished)
        Update(step);
    else
        Update(0.0f);
    CMenu::UpdateVisuals();
}

void CMenuSparhallSummary::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    // Accept is tested first; if both are pressed in the same frame, back is ignored.
    if (menus.IsMenuActionPressed(4, false))
        OnAccept();
    else if (menus.IsMenuActionPressed(21, false))
        OnBack();
}

void CMenuSparhallSummary::OnBack()
{
    if (m_bFinished) GetCommand().Execute("simsummaryresponse 1");
}

namespace
{
} // namespace

CMenuSparhall* GetLiveSparhall()
{
    CMenu* live = GetMenuMgr().GetLiveMenu();
    // This test is what makes the cast below valid: another menu class under the same pointer
    // would be read with the wrong layout. The comparison is case-sensitive.
    if (!live || std::strcmp(GetScreenTypeName(live->m_iScreenType), "SPARHALL_MENU") != 0) return nullptr;
    // The type's registered class builds every menu of this screen type.
    return static_cast<CMenuSparhall*>(live);
}
