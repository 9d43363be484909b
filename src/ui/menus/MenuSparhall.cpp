// The training room's course list and course summary.
#include "ui/menus/MenuSparhall.h"

#include <cstdio>
#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/StatBoard.h"

bool CMenuSparhall::s_bSideMissionPushed = false;

namespace
{
const char* Text(uint32_t id)
{
    const char* text = GetStrings().Get(uint16_t(id));
    return text ? text : "";
}

// Appends a piece only while the text stays below its size.
void AppendText(char* out, int32_t size, const char* piece)
{
    const size_t have = std::strlen(out);
    const size_t add = piece ? std::strlen(piece) : 0;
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
    if (course.m_uFlags & SSimulatorCourse::kSinglePlayer) return false;
    return course.m_uHero == 0 || (course.m_uFlags & SSimulatorCourse::kComicMission) != 0;
}

bool CMenuSparhall::Load()
{
    // TODO(ui/menus): the base load of the menu file "sparhall" and its item "list"; online
    // the network menu pause ends (CNetMenuManager::SetMenuPause).
    m_uRemembered = kNoCourse;
    m_uFlags = 0;
    m_uWait = 0;
    if (GetSimulator().GetSparhallMode() == 0)
    {
        m_iMode = 0;
        m_uFlags |= 1;
    }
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
    for (int32_t i = 0; i < count && m_iRows < 35; ++i)
    {
        const SSimulatorCourse* course = sim.GetCourse(order[i]);
        if (!course) continue;
        SSparhallRow& row = m_aRows[m_iRows++];
        row.m_uCourse = order[i];
        if (IsUnlocked(*course) && IsCourseAllowed(*course))
        {
            char title[128];
            strcpy_Safe(title, course->m_title.c_str(), int32_t(sizeof(title)));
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
}

void CMenuSparhall::SelectRow(int32_t row)
{
    if (m_iMode != 0 && m_iMode != 1) return;
    if (const SSparhallRow* r = GetRow(row)) m_uRemembered = r->m_uCourse;
    BuildCourseTexts();
}

void CMenuSparhall::SetMode(int32_t mode)
{
    m_iMode = mode;
    if (m_iMode == 0) FillCourseList();
    BuildCourseTexts();
}

void CMenuSparhall::StepTab(int32_t step)
{
    if (m_iMode != 0 && m_iMode != 1) return;
    static const int32_t kModes[3] = {0, 1, 2};
    int32_t place = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (kModes[i] == m_iMode) place = i;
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
        GetPopupDialog().ShowTimed(Text(IsUnlocked(*course) ? 737 : 725), -1.0f, 0, true);
        return false;
    }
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
    if (sim.IsCourseActive())
    {
        sim.EndCourse();
        sim.UnloadData();
    }
    if (m == 1 && s_bSideMissionPushed)
    {
        s_bSideMissionPushed = false;
        GetCommand().Execute("popsidemission");
        return;
    }
    // TODO(ui/menus): with the pause menu allowed (CMenuMgr::CanOpenPauseMenu) and the
    // game's flag 3, or online, the live menu closes instead.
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
    if (!IsUnlocked(*course) || !IsCourseAllowed(*course))
    {
        AppendText(m_szDescription, kTextSize, Text(3600));
        AppendText(m_szDescription, kTextSize, "~~");
        m_bAwardsBarHidden = true;
        m_szResults[0] = '\0';
        return;
    }
    m_bAwardsBarHidden = false;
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
    if (char* cut = std::strchr(title, '_')) *cut = '\0';
    AppendText(m_szResults, kTextSize, title);
    AppendText(m_szResults, kTextSize, sim.GetText(0));
    AppendText(m_szResults, kTextSize, sim.GetText(0));
    AppendText(m_szResults, kTextSize, sim.DescribeBestResults(*course));
}

// The summary ----------------------------------------------------------------------------

bool CMenuSparhallSummary::PrepareSummary()
{
    m_bFinished = false;
    if (!GetStatBoard().PrepareCourseResults()) return false;
    // TODO(ui/menus): the loading title ("<hero> Mission" or "Vs. <villain> Mission") and
    // the loading flag of the menu manager.
    return true;
}

void CMenuSparhallSummary::Update(float step)
{
    StatBoard& board = GetStatBoard();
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
    m_bFinished = true;
}

void CMenuSparhallSummary::OnBack()
{
    if (m_bFinished) GetCommand().Execute("simsummaryresponse 1");
}
