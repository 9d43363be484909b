// The main menu: the online start, the review entry and the leave question.
#include "ui/menus/MenuMain.h"

#include <cstring>

#include "core/Clock.h"
#include "core/Command.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint32_t kMenuBack = 1u << 21;
constexpr int32_t kLayer = 1;
constexpr uint16_t kConnectingText = 10014;
constexpr uint16_t kOfflineText = 10022;
constexpr uint16_t kLeaveText = 11046;
constexpr uint16_t kStayText = 2027;
constexpr uint16_t kLeaveOption = 2026;
constexpr uint16_t kTopLevelHelpText = 11045;
constexpr uint16_t kOnlineHelpText = 1014;
constexpr uint16_t kNameHelpText = 1033;
constexpr int32_t kDifficultyMode = 3;
// Indexed by difficulty value, 0 to 2; OnModeSwitched enables the last entry only once the hard
// difficulty is unlocked.
const char* const kDifficultyItems[3] = {"option10_text", "option11_text", "option12_text"};

// Kept outside the menu object because StartOnline is static and needs no CMenuMain at hand.
// UpdateVisuals steps it, so a request made while the menu is closed stays pending until the menu
// updates again.
struct SOnlineStart
{
    bool m_bPending = false;
    bool m_bJoin = false;
    bool m_bOnlineOk = false;
    float m_fDeadline = 0.0f;
    bool m_bReview = false;
};
SOnlineStart g_start;

// Leaves m_bOnlineOk alone, so GetOnlineStartState can still report a success after the attempt
// has ended.
void EndAttempt()
{
    g_start.m_bPending = false;
    g_start.m_bJoin = false;
    g_start.m_fDeadline = 0.0f;
}

// The connecting popup is closed only while it is the one on layer 1.
void CloseConnecting()
{
    // Layer 1 also carries the leave question and the offline message, so the text decides which
    // popup this is. Without the comparison, the idle branch of StepOnlineStart would close the
    // leave question on the next update.
    CPopupDialog& popup = GetPopupDialog();
    if (popup.IsLayerOpen(kLayer) && popup.GetLayer() == kLayer &&
        strcmp(popup.GetText(), GetStringText(kConnectingText)) == 0)
        popup.Close(kLayer);
}

// The player of the primary controller.
int32_t PrimarySlot()
{
    const int32_t primary = GetInput().GetPrimaryController();
    return primary < 0 ? -1 : GetInput().GetPlayerForController(primary);
}
} // namespace

// Calling this during a pending start replaces its join choice and restarts the wait: at game
// second 100 the deadline becomes 130.
void CMenuMain::StartOnline(bool join)
{
    g_start.m_bPending = true;
    g_start.m_bOnlineOk = false;
    g_start.m_bJoin = join;
    g_start.m_fDeadline = GetClock().GetGameSeconds() + kOnlineWait;
}

bool CMenuMain::GetOnlineStartState(bool* onlineOk)
{
    if (onlineOk) *onlineOk = g_start.m_bOnlineOk;
    return g_start.m_bPending;
}

void CMenuMain::CancelJoinStart()
{
    if (!g_start.m_bPending || !g_start.m_bJoin) return;
    EndAttempt();
    g_start.m_bOnlineOk = false;
}

bool CMenuMain::Load(const XmlbNode* root)
{
    CNetManager& core = GetNetManager();
    if (core.GetStatus() == CNetManager::kStatusNotInitialized)
        core.Init();
    else if (core.GetStatus() == CNetManager::kStatusReset)
    {
        GetX64Notifications().SetFrontEndFlag(false);
        core.Init();
    }
    return CMenu::Load(root);
}

void CMenuMain::OnOpen(const SMenuHistoryRecord* record)
{
    // A start requested before the menu opened gets its full wait again: a deadline of 130 becomes
    // 155 when the menu opens at second 125.
    if (g_start.m_bPending) g_start.m_fDeadline = GetClock().GetGameSeconds() + kOnlineWait;
    GetMenuMgr().ClearMenuHistory();
    GetNetManager().SetFlag(0);
    GetNetPlayManager().EndSession(true, true);
    GetX64Notifications().SetFrontEndFlag(false);
    CMenu::OnOpen(record);
    // The top level at once, the focus kept where it was.
    CMenuItem* focus = GetFocusItem();
    // The focus was read above because switching to mode 0 can move it; it is given back unless
    // that item is now hidden.
    if (GetModeCount() > 0) SetMode(0);
    if (focus && focus != GetFocusItem() && !focus->IsHidden()) SetFocusItem(focus);
    if (CMenuItem* profile = FindItem("label_profile01")) SetItemText("", profile);
}

// The profile is that of the player on the menu's controller, not on the primary one as in
// PrimarySlot. Only a locked 2 is corrected, to 1; other values pass through, so OnModeSwitched
// checks the range before indexing.
int32_t CMenuMain::ChosenDifficulty()
{
    int32_t difficulty = int32_t(GetGameObject().GetDifficulty());
    const CProfileInfo& profiles = GetProfileInfo();
    const int32_t slot = GetInput().GetPlayerForController(GetMenuMgr().GetMenuController());
    if (profiles.IsSignedIn(slot)) difficulty = profiles.GetProfileByte(slot);
    if (!GetOptions().IsHardDifficultyUnlocked() && difficulty == 2) difficulty = 1;
    return difficulty;
}

void CMenuMain::OnModeSwitched(int32_t mode, CMenuItem* focus)
{
    (void)focus;
    if (mode == kDifficultyMode)
    {
        const bool hard = GetOptions().IsHardDifficultyUnlocked();
        // ChosenDifficulty applies the same unlock test, so the focus set below cannot land on the
        // third entry while it is disabled.
        if (CMenuItem* item = FindItem(kDifficultyItems[2])) item->SetEnabled(hard);
        const int32_t difficulty = ChosenDifficulty();
        if (difficulty >= 0 && difficulty < 3)
            if (CMenuItem* item = FindItem(kDifficultyItems[difficulty])) SetFocusItem(item);
    }
    SetDescText(4, GetStringText(mode == 0 ? kTopLevelHelpText : kOnlineHelpText));
    SetDescText(5, GetStringText(kNameHelpText));
    UpdateDescriptions();
}

void CMenuMain::RunOpenCommand()
{
    m_bInputReady = true;
    CMenu::RunOpenCommand();
}

void CMenuMain::StartClose()
{
    // Done before the base close, since StepOnlineStart cannot remove the popup once the menu
    // stops updating.
    CloseConnecting();
    CMenu::StartClose();
}

void CMenuMain::AskToLeave()
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(kLayer);
    popup.SetText(GetStringText(kLeaveText));
    popup.AddOption(GetStringText(kStayText), "", "", true, false, false);
    popup.AddOption(GetStringText(kLeaveOption), "exitGame()", "", true, false, false);
    popup.SetCanCancel(true);
    popup.Show();
}

void CMenuMain::HandleInput()
{
    if (!m_bInputReady) return;
    int32_t controller = -1;
    const uint32_t actions = GetMenuMgr().GetMenuActions(controller, 0, -1);
    // Back at the top level returns before the base class handles it; in deeper modes it goes on
    // to CMenu::HandleInput.
    if (m_iCurrentMode <= 0 && (actions & kMenuBack))
    {
        AskToLeave();
        return;
    }
    CMenu::HandleInput();
    CMenuItem* focus = GetFocusItem();
    // The layer check on the quit entry keeps an accept given while a layer 1 popup is open from
    // asking the question again.
    if (!focus || !(actions & kMenuAccept)) return;
    // The quit entry asks the same question as back.
    if (strcmp(focus->GetName(), "main_quit") == 0 && !GetPopupDialog().IsLayerOpen(kLayer))
        AskToLeave();
    else if (strcmp(focus->GetName(), "option02_text") == 0)
        StartOnline(false);
    else if (strcmp(focus->GetName(), "option04_text") == 0)
        g_start.m_bReview = true;
}

// Settles a pending start within a single call: past the deadline, or with the profile not online,
// it shows the offline text; otherwise it requests the next menu.
void CMenuMain::StepOnlineStart(float now)
{
    CPopupDialog& popup = GetPopupDialog();
    if (!g_start.m_bPending)
    {
        CloseConnecting();
        m_bInputReady = true;
        return;
    }
    if (!popup.IsLayerOpen(kLayer) && strcmp(popup.GetText(), GetStringText(kConnectingText)) != 0)
    {
        popup.Begin(kLayer);
        popup.SetText(GetStringText(kConnectingText));
        popup.SetCanCancel(false);
        popup.Show();
    }
    g_start.m_bOnlineOk = false;
    // Tested before the profile, so a late start fails even when the player is online by then.
    // With a deadline of 130, a time of exactly 130 still reaches the profile check.
    if (now > g_start.m_fDeadline)
    {
        CloseConnecting();
        popup.Close(CPopupDialog::kTopLayer);
        // The accept of the time-out message only closes it: no profile chooser exists.
        popup.ShowTimed(GetStringText(kOfflineText), 0.5f, kLayer, true);
        EndAttempt();
        return;
    }
    const CProfileInfo& profiles = GetProfileInfo();
    const int32_t slot = PrimarySlot();
    if (profiles.IsSignedIn(slot) && profiles.IsOnline(slot))
    {
        g_start.m_bOnlineOk = true;
        // The target depends on m_bJoin, so the request must precede EndAttempt, which clears it.
        GetMenuMgr().RequestMenu(g_start.m_bJoin ? "join" : "campaign_lobby", nullptr);
        EndAttempt();
        CloseConnecting();
        m_bInputReady = true;
        return;
    }
    CloseConnecting();
    popup.ShowTimed(GetStringText(kOfflineText), 0.5f, kLayer, true);
    GetX64Notifications().ClearJoinFlags();
    EndAttempt();
    m_bInputReady = true;
}

void CMenuMain::UpdateVisuals()
{
    CMenu::UpdateVisuals();
    if (g_start.m_bReview)
    {
        // Cleared first so that one accept runs the command once. The command sets the review mode
        // through the variable registered in CMenuMgr::RegisterUIVariables.
        g_start.m_bReview = false;
        GetCommand().Execute("set reviewmode -1;openmenu review");
    }
    StepOnlineStart(GetClock().GetGameSeconds());
    if (GetSaveLoad().GetState() == 0) GetMenuMgr().ClearMenuState();
}

CMenu* CreateMenuMain(CMenuStore& store)
{
    return store.Create<CMenuMain>();
}
