// The world map: acts, their extraction points, the screenshot and the travel command.
#include "ui/menus/MenuWorldMap.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "ui/hud/Hud.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/ScreenHelpers.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr int32_t kMenuBackAction = 21;
constexpr int32_t kWaitLayer = 2;

// One pending travel for every instance: the screen object goes with its menu.
char g_szTravel[CMenuWorldMap::kTravelSize] = {};

// A null on either side never matches, so a point without a name is not taken for the current
// zone.
bool SameZone(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}
} // namespace

// The result is never null: it is empty until Accept writes a command, and empty again once
// OnClose has queued it or OnOpen has reset it.
const char* CMenuWorldMap::GetPendingTravel()
{
    return g_szTravel;
}

// Points of an act are numbered from 0 without a gap as far as this loop is concerned: the first
// null from FindByAct ends the count.
int32_t CMenuWorldMap::CountUnlockedPoints(int32_t act) const
{
    CExtractionPointSystem& points = GetExtractionPointSystem();
    int32_t count = 0;
    for (int32_t n = 0; IExtractionPoint* point = points.FindByAct(act, n); ++n)
        count += point->IsUnlocked() ? 1 : 0;
    return count;
}

// Rebuilds the rows for m_iAct, so SelectAct must set the act first. Locked points get a row as
// well, with a stock text in place of their name. Resetting m_iShownRow to -1 makes a selected row
// count as new, so its screenshot and description are asked for again.
void CMenuWorldMap::FillPointList()
{
    if (!m_pList) return;
    m_pList->ClearRows();
    m_iShownRow = -1;
    const char* current = GetMap().GetZoneName();
    CExtractionPointSystem& points = GetExtractionPointSystem();
    for (int32_t n = 0; IExtractionPoint* point = points.FindByAct(m_iAct, n); ++n)
    {
        int32_t marker = kMarkerLocked;
        uint8_t tag = kTagLocked;
        const char* name = GetStrings().Get(3645);
        // The current zone is tested before the lock, so it keeps its own marker and tag, which
        // OnOpen searches for, whatever its lock state. Whether the row is enabled depends on the
        // lock alone.
        if (SameZone(point->GetName(), current))
        {
            marker = kMarkerCurrent;
            tag = kTagCurrent;
            name = point->GetSaveName();
        }
        else if (point->IsUnlocked())
        {
            marker = kMarkerUnlocked;
            tag = kTagUnlocked;
            name = point->GetSaveName();
        }
        char row[256];
        // For an unlocked point the row is "~41", the character with code 180, "~~ " and then the
        // name.
        std::snprintf(row, sizeof(row), "~%02d%c~~ %s", 41, char(marker), name ? name : "");
        const int32_t i = m_pList->AddRow(row, false);
        if (i < 0) continue;
        // The row keeps the point's number within the act. A row that could not be added is
        // skipped, so row and point numbers may differ, and SelectedPoint looks points up by this
        // value.
        m_pList->SetRowValue(i, n);
        m_pList->SetRowEnabled(i, point->IsUnlocked());
        m_pList->SetRowTag(i, tag);
    }
    m_pList->ClampSelection();
}

// Nothing happens unless both the old and the new act are in 1..5. The old act's item loses its
// focus before m_iAct changes, because its name, such as "option02_text", is built from that
// field.
void CMenuWorldMap::SelectAct(int32_t act)
{
    if (m_iAct < 1 || m_iAct > kActs || act < 1 || act > kActs) return;
    char name[32];
    for (int32_t a = 1; a <= kActs; ++a)
    {
        std::snprintf(name, sizeof(name), "option%02d_text", int(a));
        // An act item is enabled only while its act has at least one unlocked point, so this is
        // worked out again for all five acts on every change.
        if (CMenuItem* item = FindItem(name))
            item->m_uFlags = CountUnlockedPoints(a) > 0 ? uint8_t(item->m_uFlags | CMenuItem::kEnabled)
                                                        : uint8_t(item->m_uFlags & ~CMenuItem::kEnabled);
    }
    std::snprintf(name, sizeof(name), "option%02d_text", int(m_iAct));
    if (CMenuItem* old = FindItem(name)) old->SetFocused(false);
    m_iAct = act;
    std::snprintf(name, sizeof(name), "option%02d_text", int(m_iAct));
    if (CMenuItem* now = FindItem(name)) now->SetFocused(true);
    // Title rows count from 0 and acts from 1, so act 3 selects row 2, provided the title is a
    // list with that many rows.
    if (CMenuItem* title = FindItem("map_title"))
        if (CMenuItemList* list = title->AsList(); list && act - 1 < list->GetCount()) list->SetSelectedIndex(act - 1);
    FillPointList();
    if (m_pList && m_pList->GetCount() > 0) m_pList->SetSelectedIndex(0);
}

// Tries the acts one by one from the neighbour of act. From act 5 with d = 1, the candidate 6
// wraps to 1. The starting act is tried last, and if it alone has an unlocked point the result is
// true with no change and no sound.
bool CMenuWorldMap::StepAct(int32_t d, int32_t act)
{
    int32_t candidate = act + d;
    for (int32_t tries = 0; tries < 7; ++tries)
    {
        if (candidate > kActs) candidate = 1;
        if (candidate < 1) candidate = kActs;
        if (CountUnlockedPoints(candidate) > 0)
        {
            if (candidate != m_iAct)
            {
                SelectAct(candidate);
                GetMenuMgr().PlayUISound(1);
            }
            return true;
        }
        // This test comes after the unlock count, so false means that a full round, the starting
        // act included, found no unlocked point.
        if (candidate == act) return false;
        candidate += d;
    }
    // Gets here only if the round never met act again, as with act 0, whose candidates run 1 to 5
    // and then 1 and 2. Act 1 is then the fallback.
    if (m_iAct != 1)
    {
        SelectAct(1);
        GetMenuMgr().PlayUISound(1);
    }
    return true;
}

IExtractionPoint* CMenuWorldMap::SelectedPoint() const
{
    if (!m_pList) return nullptr;
    const int32_t row = m_pList->GetSelectedIndex();
    if (row < 0 || row >= m_pList->GetCount()) return nullptr;
    return GetExtractionPointSystem().FindByAct(m_iAct, m_pList->GetRowValue(row));
}

void CMenuWorldMap::UpdateSelection()
{
    // The row is noted before the lock test, so a locked row is handled once rather than on every
    // frame. It leaves the previous description, screenshot and any waiting request as they were.
    if (m_pList) m_iShownRow = m_pList->GetSelectedIndex();
    IExtractionPoint* point = SelectedPoint();
    if (!point || !point->IsUnlocked()) return;
    SetScreenshot(point->GetTexture());
    if (CMenuItem* description = FindItem("extract_description")) SetItemText(point->GetDescription(), description);
}

// Only records the request and restarts its clock; UpdateScreenshot does the loading. Moving
// quickly through the list therefore keeps postponing the load until the selection rests. A null
// texture leaves an empty name, which cancels the request.
void CMenuWorldMap::SetScreenshot(const char* texture)
{
    strcpy_Safe(m_szScreenshot, texture ? texture : "", kTextureSize);
    m_fScreenshotTime = GetMenuMgr().GetMenuTime();
}

void CMenuWorldMap::UpdateScreenshot()
{
    if (!m_pList || !m_szScreenshot[0] || m_fScreenshotTime <= 0.0f) return;
    const float visibility = m_pList->IsHidden() ? 0.0f : m_pList->GetSceneAlpha();
    if (visibility < kScreenshotVisibility) return;
    // A request made at 10.0 is still held at 10.2 and goes through at 10.3, if the list is
    // visible enough by then.
    if (GetMenuMgr().GetMenuTime() - m_fScreenshotTime <= kScreenshotDelay) return;
    CMenuMgr& menus = GetMenuMgr();
    menus.SetBackgroundImage(m_szScreenshot, 12);
    // The screenshot sits in the map's frame rather than across the screen.
    menus.PlaceBackgroundImage(kScreenshotPosition, kScreenshotSize, nullptr);
    m_bScreenshotShown = true;
    // Emptying the request makes the load happen once per selection instead of on each later
    // frame.
    m_szScreenshot[0] = 0;
    m_fScreenshotTime = 0.0f;
}

// A client sees at most the one waiting hint, and none while its popup is up; others get the two
// regular texts. HandleInput calls this only for clients, whose text changes with m_iWait.
void CMenuWorldMap::UpdateDescTexts()
{
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    SetDescText(0, GetStrings().Get(1033));
    SetDescText(1, GetStrings().Get(1014));
    if (IsOnlineGameClient())
    {
        for (int32_t i = 0; i < kDescTexts; ++i)
            SetDescText(i, "");
        if (m_iWait == 0) SetDescText(0, GetStrings().Get(1198));
    }
    UpdateDescriptions();
}

void CMenuWorldMap::OnOpen(const SMenuHistoryRecord* record)
{
    CMenu::OnOpen(record);
    CMenuItem* list = FindItem("list");
    // The list pointer must be set before SelectAct or FillPointList runs, since both fill the
    // list through it.
    m_pList = list ? list->AsList() : nullptr;
    const int32_t act = GetGameObject().GetCurrentAct();
    if (act >= 1 && act <= kActs)
        SelectAct(act);
    else
        FillPointList();
    if (m_pList)
    {
        // SelectAct leaves the first row selected, so the current zone's row is searched for
        // afterwards. UpdateSelection follows so that the screenshot belongs to the final row.
        for (int32_t i = 0; i < m_pList->GetCount(); ++i)
            if (m_pList->GetRowTag(i) == kTagCurrent)
            {
                m_pList->SetSelectedIndex(i);
                break;
            }
        SetFocusItem(m_pList);
    }
    UpdateSelection();
    // Drops any travel left in the shared buffer, so closing this screen without a choice queues
    // nothing.
    g_szTravel[0] = 0;
    m_iWait = 0;
    UpdateDescTexts();
}

void CMenuWorldMap::GetBackgroundImageSize(float (&out)[2]) const
{
    // The base fills in the default first; the frame's size replaces it only while a screenshot is
    // shown.
    CMenu::GetBackgroundImageSize(out);
    if (m_bScreenshotShown) out[0] = kScreenshotSize[0], out[1] = kScreenshotSize[1];
}

void CMenuWorldMap::GetBackgroundImagePosition(float (&out)[3]) const
{
    CMenu::GetBackgroundImagePosition(out);
    if (m_bScreenshotShown)
        out[0] = kScreenshotPosition[0], out[1] = kScreenshotPosition[1], out[2] = kScreenshotPosition[2];
}

// Undoes what UpdateScreenshot set up: the image, its placement and the flag the two background
// getters test. A request still waiting is dropped too.
void CMenuWorldMap::StartClose()
{
    m_bScreenshotShown = false;
    GetMenuMgr().SetBackgroundImage("", 12);
    // Later backgrounds take the default placement again.
    GetMenuMgr().PlaceBackgroundImage(nullptr, nullptr, nullptr);
    m_szScreenshot[0] = 0;
    m_fScreenshotTime = 0.0f;
    CMenu::StartClose();
}

void CMenuWorldMap::OnClose()
{
    CMenu::OnClose();
    // An empty buffer means the screen was closed without a choice. Otherwise the travel starts
    // here, after the base has closed the menu, and not at the moment of the accept.
    if (!g_szTravel[0]) return;
    GetHud().StartFade(1.0f, 0.0f, false);
    GetCommand().Queue(g_szTravel);
    g_szTravel[0] = 0;
}

void CMenuWorldMap::Accept()
{
    m_iWait = 0;
    if (!m_pList) return;
    CMenuMgr& menus = GetMenuMgr();
    IExtractionPoint* point = SelectedPoint();
    // A locked point, no selection and the zone the party is already in are all refused in the
    // same way, with a sound and the menu left open.
    if (!point || !point->IsUnlocked() || SameZone(point->GetName(), GetMap().GetZoneName()))
    {
        menus.PlayUISound(7);
        return;
    }
    // The zone name comes from data: a name the command layer does not take as one safe
    // argument (";" or a space would start another command) is refused there, and reported.
    char line[kTravelSize];
    // The command is built in a local buffer, so a refused name leaves g_szTravel untouched. A
    // zone named "z" would give "loadextraction z extract".
    if (!BuildCommandLine(line, "loadextraction", point->GetName(), "extract"))
    {
        menus.PlayUISound(7);
        return;
    }
    menus.PlayUISound(6);
    // The buffer has to be filled before CloseMenu, because OnClose reads it to decide whether
    // there is a travel to queue.
    strcpy_Safe(g_szTravel, line, kTravelSize);
    menus.CloseMenu(nullptr, nullptr);
}

void CMenuWorldMap::HandleInput()
{
    CMenu::HandleInput();
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t actions = menus.PollMenuActions(1, -1);
    CPopupDialog& popup = GetPopupDialog();
    if (IsOnlineGameClient())
    {
        // The popup is begun only from state 0, so a repeated back action while waiting does not
        // open it again. State 1 returns to 0 when the layer has closed.
        if (m_iWait == 0 && menus.IsOnlineLocalActionPressed(kMenuBackAction))
        {
            m_iWait = 1;
            popup.Begin(kWaitLayer);
            popup.Show();
        }
        else if (m_iWait == 1 && !popup.IsLayerOpen(kWaitLayer))
            m_iWait = 0;
        UpdateDescTexts();
    }
    else
    {
        m_iWait = 0;
        if (popup.IsLayerOpen(kWaitLayer)) popup.Close(4);
    }
    if (actions & kMenuAccept) Accept();
    // The list moves its own selection; a new row asks for its screenshot.
    if (m_pList && m_pList->GetSelectedIndex() != m_iShownRow) UpdateSelection();
    UpdateScreenshot();
}

CMenuItem* CMenuWorldMap::FindNextFocus(const SNavStep& step)
{
    // Every horizontal navigation step changes the act, whichever control made it.
    if (step.m_iDx != 0) StepAct(step.m_iDx > 0 ? 1 : -1, m_iAct);
    CMenuItem* next = CMenu::FindNextFocus(step);
    // Both the act change and the base can leave another row selected, so the selection is shown
    // after them.
    UpdateSelection();
    return next;
}

CMenu* CreateMenuWorldMap(CMenuStore& store)
{
    return store.Create<CMenuWorldMap>();
}
