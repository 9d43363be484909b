// The team menu's input: the per-frame step with its online waits, the overview, the
// hero choice on the stage, the statistics, the roster and the team details, the
// team-slot switching of every panel and the cheats taken while the menu is open.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
#include "core/Command.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

using namespace TeamMenu;

namespace
{
// Player 0's controller reporting exactly actions 0, 1, 3 and 4 ends the online team flow.
constexpr uint32_t kLeaveCombination = 27u;

#ifndef QZT_CHEAT_CHARACTER_A
// Defined only when the build has not set it already, so another id can be supplied from outside.
// TakeCheats hands this id to UnlockCheatCharacter for cheat 14, together with the character's
// course: "sela" leads to the course name "CMSELA".
#define QZT_CHEAT_CHARACTER_A "sela"
#endif
#ifndef QZT_CHEAT_CHARACTER_B
// Can be replaced in the same way. It belongs to cheat 15, which unlocks the character but leaves
// its course alone.
#define QZT_CHEAT_CHARACTER_B "odo"
#endif

// Both ends count: modes 2 and 9 are hero panels, 1 and 10 are not. SwitchTeamSlot asks this to
// decide whether a slot change also sets the stage camera, so modes 10 and 12 stay out even though
// HandleSkillInput serves them as well.
bool IsHeroPanel(int32_t mode)
{
    return mode >= 2 && mode <= 9;
}
} // namespace

// Runs the menu's input as a chain of early returns, and the order matters: exit, online waits,
// transitions, focus and mouse, slot switching and cheats, then the handler of the current mode,
// and last the answers to online requests. A stage that returns keeps the same press from reaching
// the later ones.
void CMenuTeam::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    STeamMenuShared& shared = GetTeamMenuShared();
    IController* first = GetInput().GetController(0);
    // The whole mask is compared, not single bits: 1 + 2 + 8 + 16 = 27, so one more action held at
    // the same time no longer matches. A missing controller counts as no leave.
    const bool leave = first && first->GetActionMask() == kLeaveCombination;
    const bool busy = IsModeTransitionActive() || (mFlags & kInputFirst);
    if (IsExitRunning())
    {
        if (!busy) UpdateExit();
        // During an exit the frame normally ends here, busy or not. Only the leave combination
        // goes on, so that the online block below can still end the flow.
        if (!leave) return;
    }
    CNetPlayManager& net = GetNetPlayManager();
    // A session with a single player skips the block, since there is nobody to wait for, and runs
    // through the ordinary input below.
    if (NetFlowRuns() && net.GetPlayerCount() > 1)
    {
        CNetMenuManager& flow = GetNetMenuManager();
        if (leave)
        {
            // The host's injected buttons: every machine leaves the pause together.
            flow.UpdateWaitPopup(true);
            // The list keeps its own position between FirstPlayer and NextElement, so the loop
            // body must not start another walk over the same list.
            for (CNetPlayer* player = net.FirstPlayer(); player; player = net.GetPlayerList().NextElement())
                player->ClearFlags(CNetPlayer::kFlagMenuPause);
            flow.CheckPlayersLoaded(true);
            flow.SetMenuPause(false);
            GetNetLobbyMgr().SetEventCallback(nullptr, nullptr);
            flow.UpdateWaitPopup(true);
            GetInput().ResetControllers();
            Confirm();
            return;
        }
        if (busy) return;
        for (int32_t i = 0; i < net.GetPlayerCount(); ++i)
        {
            const CNetPlayer* player = net.PlayerAt(i);
            if (!player) continue;
            // There is no break after a match because several slots can carry the same net id, and
            // each of them needs its ready label.
            for (int32_t slot = 0; slot < 4; ++slot)
                if (shared.mSlotNetId[slot] == uint32_t(player->GetId()))
                    SetReadyLabel(slot, flow.GetPlayerMenuState(player->GetId()));
        }
        // Bit 2 latches that all players have been ready once. Until then each frame ends here
        // before any menu action is read; afterwards this test is skipped, so a later change in
        // readiness does not block the input again.
        if (!(mNetFlags & 2u))
        {
            if (!flow.AllPlayersReady()) return;
            mNetFlags |= 2u;
        }
        if (flow.GetPlayerMenuState(net.GetLocalPlayerId()) == 2 && flow.IsMenuPaused())
        {
            // This player is done and waits for the others: only back and the host's kick.
            const uint32_t pressed = menus.PollMenuActions(0, -1);
            OnFocusChange(int32_t(GetCurrentMode()), GetFocusItem());
            if (pressed & kActBack)
                GetCommand().Execute("mainmenuexit");
            else if ((pressed & kActOther) && net.GetLocalPlayer(true) == net.GetHostPlayer())
            {
                char line[64];
                std::snprintf(line, sizeof(line), "runscript kickPlayerDialog(%d)", net.GetHostPlayerId());
                GetCommand().Execute(line);
            }
            return;
        }
    }
    if (busy)
    {
        // Any menu action during a transition finishes it at once, and the return uses that press
        // up, so it does not also work the new panel. When only kInputFirst makes the menu busy,
        // nothing is polled.
        if (IsModeTransitionActive() && menus.PollMenuActions(0, -1)) FinishModeTransition();
        return;
    }

    // A panel works its own list: a focus left on the stage (or taken by a popup) moves
    // back to it.
    {
        CMenuItem* list = nullptr;
        // Modes not named here (0, 1, 4, 6, 11 and 13) leave the pointer null and so keep whatever
        // focus they have.
        if (m_iCurrentMode == 2 || m_iCurrentMode == 3 || m_iCurrentMode == 7 || m_iCurrentMode == 8 || m_iCurrentMode == 10 || m_iCurrentMode == 12)
            list = GetSkillListForMode(m_iCurrentMode);
        else if (m_iCurrentMode == 5 || m_iCurrentMode == 9)
            list = FindItem("stats_list");
        if (list && GetFocusItem() != list) SetFocusItem(list);
    }
    // The navigation: focus steps, panel paging, slot and pad steps.
    SNavStep step;
    // A step of zero in both directions is dropped, so FindNextFocus is asked only about a real
    // move.
    if (menus.GetMenuNavigation(step, nullptr, -1) && (step.m_iDx != 0 || step.m_iDy != 0))
    {
        CMenuItem* target = FindNextFocus(step);
        // A disabled neighbour is not skipped over: the focus simply stays where it is.
        if (target && target != GetFocusItem() && target->IsEnabled()) SetFocusItem(target);
    }
    // The item under the mouse that takes the mouse (the stage's arrows) gets the focus, as
    // the menus' own navigation gives it; a click on the focused one is an accept.
    if (GetInput().IsMouseAssigned())
        if (CMenuItem* under = FindItemUnderMouse(); under && under->IsEnabled())
        {
            // Moving onto an item and accepting it are separate: the frame that gives the focus
            // queues no press, even if the button went down in it. The queue takes the action's
            // number 4, not its mask 16.
            if (under != GetFocusItem())
                SetFocusItem(under);
            else if (GetInput().GetMousePressedMask() & kActAccept)
                GetInput().QueueActionPress(kActAcceptIndex);
        }
    // Tested a second time because the focus changes above ran after the first test, and the panel
    // handlers must not work in the middle of a transition.
    if (IsModeTransitionActive())
    {
        if (menus.PollMenuActions(0, -1)) FinishModeTransition();
        return;
    }
    // The handlers below are not given this value. They poll again with the same arguments, so a
    // change to the arguments here has to be made in them too.
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    const uint32_t held = menus.GetMenuHeldActionsFor(-1);

    // The scroll arrows beside a list box under the mouse. The arrows take no focus, so a
    // click on one is no menu accept: the mouse's own click counts as well.
    const bool clicked = (pressed & kActAccept) || (GetInput().GetMousePressedMask() & kActAccept);
    if (CMenuItem* focus = GetFocusItem(); focus && clicked && GetInput().IsMouseAssigned())
    {
        CMenuItemList* list = focus->AsList();
        CMenuItemListBox* box = list ? list->AsListBox() : nullptr;
        float x = 0.0f, y = 0.0f;
        if (box && box->GetCount() > 0 && menus.GetMousePosition(x, y))
        {
            CMenuItem* up = FindItem("up_arrow_right");
            CMenuItem* down = FindItem("dn_arrow_right");
            const int32_t row = box->GetSelectedIndex();
            // The hit test comes first, so a box scrolls only when the mouse is on its arrow. At
            // the end of the list the scroll call reports false, and the click goes on to the
            // normal handling.
            if ((up && up->HitTest(x, y) && box->ScrollUp()) || (down && down->HitTest(x, y) && box->ScrollDown()))
            {
                // The row read before the scroll is selected again, so the arrows move the view
                // and not the choice. The return keeps the click from counting as an accept in the
                // panel.
                box->SetSelectedIndex(row);
                return;
            }
        }
    }

    // A change in the number of controllers refreshes the panels once.
    const int32_t controllers = GetMultiplayer().GetActivePlayerCount();
    // A negative count means none has been taken yet. The first pass only stores the number, so
    // opening the menu causes no extra refresh.
    if (mLastControllerCount < 0)
        mLastControllerCount = controllers;
    else if (controllers != mLastControllerCount)
    {
        mLastControllerCount = controllers;
        Refresh();
    }
    const char* live = menus.GetLiveMenuName();
    // When another menu is the live one, the frame stops here: no slot switching, cheats or panel
    // input. The controller count above is still kept current.
    if (!live || std::strcmp(live, GetName()) != 0) return;

    const int32_t mode = m_iCurrentMode;
    // Slots can be switched in mode 0 and in 2 to 9. Mode 6 passes false: there a step does not
    // change the slot but cancels a running assignment.
    if (mode < 10 && mode != 1) SwitchTeamSlot(mode != 6);
    TakeCheats();
    // The slot switch or a cheat may have moved the menu to another mode. The presses of this
    // frame were meant for the old one, so the new mode's handler waits for the next frame.
    if (m_iCurrentMode != mode) return;

    if (mode == 0)
    {
        // Bit 1 of the latch marks that the models were already attached for this hold, so the
        // frames in which the button stays down do not attach them again.
        if (!(mDetailsLatch & 1u) && (held & kActDetails))
        {
            mDetailsLatch |= 1u;
            AttachRosterModels(true);
        }
        else if ((mDetailsLatch & 1u) && !(held & kActDetails))
            AttachRosterModels(false);
    }
    // Allowed only while no assignment is under way, which a negative mAssignLeaf shows. The
    // return keeps the press from reaching the panel's own handler.
    if ((mode == 2 || mode == 6 || mode == 7) && shared.mHero && (pressed & kActOther) && mAssignLeaf < 0)
    {
        ToggleAutoSpend();
        return;
    }
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    switch (mode)
    {
    case 0:
        // The confirm leaves with the team; the accept alone works the overview.
        if (pressed & kActMenuOk)
        {
            if (Confirm() == 3) menus.PlayUISound(6);
            break;
        }
        if (HandleOverviewInput()) break;
        if (named)
            HandleNamedTeamOverviewInput();
        else
            HandleOverviewMouse();
        // The mode is read afresh because the handlers above may have opened a panel, and a back
        // in the same frame must then not close the menu. With a touched slot in a named team,
        // back first commits the changes in AcceptTeamChanges and then closes here if the mode is
        // still 0.
        if ((pressed & kActBack) && m_iCurrentMode == 0) CloseSelf(0);
        break;
    case 1:
        HandleHeroChoiceInput();
        break;
    case 2:
    case 7:
    case 10:
    case 12:
        HandleSkillInput();
        break;
    case 3:
    case 8:
        HandleOutfitInput();
        break;
    case 4:
        HandleEquipmentInput();
        break;
    case 5:
    case 9:
        HandleStatsInput();
        break;
    case 6:
        HandleAssignInput();
        break;
    case 11:
        HandleRosterInput();
        break;
    case 13:
    {
        const SMenuSceneAnim* anim = GetSceneAnimChannel(0);
        // Open means that both channels are empty or that channel 0 has finished. With channel 0
        // empty and channel 1 still in use, the mode keeps waiting. The return to the overview
        // also needs the details button to be released.
        const bool opened = (!anim && !GetSceneAnimChannel(1)) || (anim && IsMenuAnimDone(anim));
        if (opened && !(held & kActDetails)) ChangeMode(0);
        break;
    }
    default:
        break;
    }

    // The online answers to the hero-choice and equipment requests.
    if (!NetFlowRuns()) return;
    CNetMenuManager& flow = GetNetMenuManager();
    if (mNetFlags & 1u)
    {
        // Answers 0 and 2 go ahead and 3 drops the request. With any other value the flag stays
        // set and the question is asked again next frame.
        const int32_t answer = flow.PollHeroChoiceAnswer();
        if (answer == 0 || answer == 2)
        {
            mNetFlags &= uint8_t(~1u);
            menus.PlayUISound(0);
            ChangeMode(1);
            ReselectFocusedPad();
        }
        else if (answer == 3)
            mNetFlags &= uint8_t(~1u);
    }
    // The answers are read as for the hero choice, but the request is marked by a pending mode,
    // which is cleared before mode 4 opens so that one answer is not acted on twice.
    if (mPendingNetMode != kNoMode)
    {
        const int32_t answer = flow.PollEquipmentAnswer();
        if (answer == 0 || answer == 2)
        {
            mPendingNetMode = kNoMode;
            menus.PlayUISound(0);
            ChangeMode(4);
        }
        else if (answer == 3)
            mPendingNetMode = kNoMode;
    }
}

// Steps the selected slot and makes its hero the current one. With allowed false the slot stays,
// but the cancel at the end still runs.
void CMenuTeam::SwitchTeamSlot(bool allowed)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    // The next and previous buttons step through the team slots.
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    // If both buttons arrive in one frame, next wins.
    const int32_t step = (pressed & kActNext) ? 1 : (pressed & kActPrev) ? -1 : 0;
    if (step != 0)
    {
        // In a named team a panel opened from mode 1, the newest entry on the mode stack, keeps
        // its slot: the press is answered with a sound only.
        if (named && shared.mModeStackDepth > 0 && shared.mModeStack[shared.mModeStackDepth - 1] == 1)
            menus.PlayUISound(0);
        else if (allowed)
        {
            int32_t tries = 0;
            // The limit of five keeps the search over four slots finite when none is usable. A
            // refused step also uses up a try, since continue still counts. If all five fail,
            // neither sound nor camera follows.
            for (; tries < 5; ++tries)
            {
                if (!StepTeamSlot(step, 0, true)) continue;
                SCharacterRecord* record = PlayerRecord(shared.mSelPlayer);
                SetCurrentHero(record, shared.mHero);
                // A named team needs a character record in the slot; otherwise the slot's player
                // must have a hero name set. Slots that fail are passed over by stepping on in the
                // same direction.
                if (named ? record != nullptr : GetGameObject().GetPlayerHeroName(shared.mSelPlayer) != 0)
                    break;
            }
            if (tries < 5)
            {
                menus.PlayUISound(0);
                if (IsHeroPanel(m_iCurrentMode)) SetStageCamera(3);
                AttachRosterModels(false);
            }
        }
    }
    // Runs for any step in mode 6, even though the slot itself did not move, so no half-finished
    // assignment or feedback is left behind.
    if (m_iCurrentMode == 6 && step != 0 && (mAssignLeaf >= 0 || mFeedbackState != kNoMode)) CancelAssign();
}

// True means that the press is used up and HandleInput skips the other overview handlers. False
// lets them look at the same press.
bool CMenuTeam::HandleOverviewInput()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    CNetPlayManager& net = GetNetPlayManager();
    if (pressed & kActOther)
    {
        if (!shared.mHero) return false;
        // Outside a named team the hero must both be held by a player and have a record before its
        // panels can open; a named team needs neither.
        const bool inPlay = GetGameObject().FindPlayerByName(shared.mHero->m_name.c_str()) >= 0 &&
                            FindHeroRecord(nullptr, shared.mHero) != nullptr;
        if (!inPlay && !named) return false;
        // Online the press leads straight to the statistics, mode 5. Offline GetPanelMode chooses
        // the panel.
        ChangeMode(NetFlowRuns() ? 5 : int32_t(GetPanelMode()));
        menus.PlayUISound(0);
        return true;
    }
    if (pressed & kActSubtract)
    {
        if ((mNetFlags & 8u) && !named && net.HasState(2) && net.IsHost())
        {
            menus.PlayUISound(6);
            char line[64];
            std::snprintf(line, sizeof(line), "runscript kickPlayerDialog(%d)", int(net.GetHostPlayerId()));
            GetCommand().Execute(line);
            return true;
        }
        if (named && !(GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1))
            ReleaseSelectedSlot();
        return false;
    }
    if (pressed & kActDrop)
    {
        if (!GetTeamRecordFlag1() || IsModeTransitionActive()) return false;
        OfferTeamChoice();
        return true;
    }
    return false;
}

// One chain of tests, so a frame carries out a single action: accept comes first and back last.
// Back does something here only once a slot has been touched.
void CMenuTeam::HandleNamedTeamOverviewInput()
{
    const uint32_t pressed = GetMenuMgr().PollMenuActions(0, -1);
    CInput& input = GetInput();
    if (pressed & kActAccept)
    {
        // With the mouse a click on a team slot selects that slot first.
        if (!input.IsMouseAssigned() || !SelectSlotUnderMouse()) OpenHeroChoice();
    }
    else if (input.IsMouseAssigned() && (input.GetMousePressedMask() & kActAccept))
    {
        // The mouse's own click is no menu action: on another slot it selects that slot,
        // on the selected one it goes to the stage, elsewhere it does nothing.
        if (SlotUnderMouse() >= 0 && !SelectSlotUnderMouse()) OpenHeroChoice();
    }
    else if (pressed & kActSubtract)
        OfferRemovePlayer();
    else if (pressed & kActOther)
        OpenHeroPanels();
    else if (IsAnySlotTouched() && (pressed & kActBack))
        AcceptTeamChanges();
}

void CMenuTeam::HandleOverviewMouse()
{
    if (GetInput().IsMouseAssigned() && (GetInput().GetMousePressedMask() & kActAccept)) SelectSlotUnderMouse();
}

// Gives the slot from 0 to 3, or -1 when the mouse has no position or is over none. The items
// count from 1, so slot 0 is "playerSelect_01" and slot 3 is "playerSelect_04". Hidden items take
// no hit.
int32_t CMenuTeam::SlotUnderMouse()
{
    float x = 0.0f, y = 0.0f;
    if (!GetMenuMgr().GetMousePosition(x, y)) return -1;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "playerSelect_%02d", int(slot + 1));
        CMenuItem* item = FindItem(name);
        if (item && !item->IsHidden() && item->HitTest(x, y)) return slot;
    }
    return -1;
}

// True only when the selection really moved, which is how callers tell a first click on a slot
// from a second one.
bool CMenuTeam::SelectSlotUnderMouse()
{
    const int32_t slot = SlotUnderMouse();
    if (slot < 0 || slot == int32_t(GetTeamMenuShared().mSelPlayer)) return false;
    SelectTeamSlot(slot);
    return true;
}

void CMenuTeam::AcceptTeamChanges()
{
    if (NetFlowRuns()) return;
    CommitTeam();
    OnFocusChange(-1, nullptr);
    GetMenuMgr().PlayUISound(6);
}

// Reached from the overview only while no hero is current, because HandleOverviewInput takes the
// same action first when a named team has one.
void CMenuTeam::OpenHeroPanels()
{
    const STeamMenuShared& shared = GetTeamMenuShared();
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    const bool inPlay = shared.mHero && FindHeroRecord(nullptr, shared.mHero) != nullptr;
    if (!inPlay && !named) return;
    ChangeMode(NetFlowRuns() ? 5 : int32_t(GetPanelMode()));
}

void CMenuTeam::OfferRemovePlayer()
{
    CNetPlayManager& net = GetNetPlayManager();
    if ((mNetFlags & 8u) && net.HasState(2) && net.IsHost())
    {
        GetMenuMgr().PlayUISound(6);
        char line[64];
        std::snprintf(line, sizeof(line), "runscript kickPlayerDialog(%d)", int(net.GetHostPlayerId()));
        GetCommand().Execute(line);
        return;
    }
    if ((GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam) &&
        !(GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1))
        ReleaseSelectedSlot();
}

void CMenuTeam::HandleHeroChoiceInput()
{
    // The stage's focus is its focused pad.
    if (!GetFocusItem() && !mFocusedPad) return;
    const uint32_t pressed = GetMenuMgr().PollMenuActions(0, -1);
    if (pressed & kActAccept)
        HandleStageAccept();
    else if ((pressed & kActOther) && !GetNetPlayManager().HasState(2))
        LookAtPadHero();
    if (pressed & kActBack) LeaveHeroChoice();
}

// With the mouse, an accept on a side arrow turns the stage one pad to the left (-1) or right
// (+1). In every other case it chooses the hero of the focused pad.
void CMenuTeam::HandleStageAccept()
{
    CMenuItem* focus = GetFocusItem();
    if (GetInput().IsMouseAssigned() && focus)
    {
        SNavStep step;
        step.m_iDx = std::strcmp(focus->GetName(), "selectArrow_left") == 0    ? -1
                     : std::strcmp(focus->GetName(), "selectArrow_right") == 0 ? 1
                                                                               : 0;
        if (step.m_iDx != 0)
        {
            StepStagePad(step);
            // Gives the focus back to the pad, so that the next accept from a button chooses a
            // hero instead of stepping again.
            if (mFocusedPad) SetFocusItem(mFocusedPad);
            return;
        }
    }
    ChooseHeroFromPad();
}

void CMenuTeam::LookAtPadHero()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    // The pad number comes from the focused item's name; a number outside the pad table
    // looks at no hero.
    SCharacterRecord* record = GetFocusedPadRecord();
    if (!record || !GetOptions().IsCharacterUnlocked(record->m_uTableIndex, false)) return;
    // The mask keeps the slot within 0 to 3; a value of 5 would become 1.
    const int32_t player = shared.mSelPlayer & 3;
    mPendingHeroPlayer = player;
    // The slot's present character must be noted before ApplyPlayerHero puts the pad's hero there;
    // read afterwards, it could be the new one.
    mPendingHeroName = handle_str<0>(GetGameObject().GetPlayerCharacter(player).c_str());
    ApplyPlayerHero(player, record->m_name.c_str(), false);
    ChangeMode(int32_t(GetPanelMode()));
    SetCurrentHero(PlayerRecord(player), shared.mHero);
}

// The stage is reached from two places: kFromRoster leads back to the team mode with the team
// character, otherwise to the overview with the selected slot's hero. Online, both ways end the
// hero choice for the session.
void CMenuTeam::LeaveHeroChoice()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    if (mFlags & kFromRoster)
    {
        ChangeMode(int32_t(GetMyTeamMode()));
        SetCurrentHero(TeamCharacter(), shared.mHero);
    }
    else
    {
        ChangeMode(0);
        GetMenuMgr().PlayUISound(0);
        SetCurrentHero(PlayerRecord(shared.mSelPlayer), shared.mHero);
        SelectStageItem(nullptr);
    }
    if (NetFlowRuns()) GetNetMenuManager().EndHeroChoice();
}

void CMenuTeam::HandleStatsInput()
{
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    const bool details = (menus.GetMenuHeldActionsFor(-1) & kActDetails) != 0;
    if (!IsModeTransitionActive())
    {
        // Mode 9 lasts only as long as the details button is held, and letting go returns to mode
        // 5. During a transition neither change is made.
        if (m_iCurrentMode == 5 && details)
            SetMode(9);
        else if (m_iCurrentMode == 9 && !details)
            SetMode(5);
    }
    if (pressed & kActBack) ChangeMode(PopMode());
}

void CMenuTeam::HandleRosterInput()
{
    const uint32_t pressed = GetMenuMgr().PollMenuActions(0, -1);
    if ((GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam) && (pressed & kActAccept))
    {
        // A click by the mouse itself does not choose a row; with the mouse assigned, the accept
        // has to come from another button.
        if (GetInput().IsMouseAssigned() && (GetInput().GetMousePressedMask() & kActAccept)) return;
        ChooseRosterEntry();
    }
    else if (pressed & kActBack)
        BackToRememberedMode();
}

void CMenuTeam::ChooseRosterEntry()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuItemList* roster = FindList(this, "myteam_roster_list");
    uint32_t cost = 0;
    const int32_t row = roster ? roster->GetSelectedIndex() : -1;
    // A missing list gives row -1 and so fails. The row must also lie inside the list and be
    // enabled before the training cost is asked for; a cost query that returns 0 refuses the
    // choice with the same sound.
    const bool accepted = roster && roster->AsListBox() && row >= 0 && row < roster->GetCount() &&
                          roster->IsRowEnabled(row);
    if (!accepted || GetTrainingCost(shared.mHero, cost) == 0)
    {
        GetMenuMgr().PlayUISound(7);
        return;
    }
    ChangeMode(1);
    SetCurrentHero(TeamCharacter(), shared.mHero);
    ReselectFocusedPad();
}

void CMenuTeam::BackToRememberedMode()
{
    ChangeMode(PopMode());
}

void CMenuTeam::UnlockCheatCharacter(const char* id, bool withCourse)
{
    CCharacters& characters = GetCharacters();
    const int16_t index = characters.FindCharacter(id, -1);
    // Both -1, for an unknown id, and index 0 are left out.
    if (index > 0) characters.UnlockCharacter(index);
    if (!withCourse) return;
    // The character's own course is named "CM" and its id in capitals; index 0 is none.
    char key[64];
    std::snprintf(key, sizeof(key), "CM%s", id);
    for (char* c = key; *c; ++c)
        *c = char(std::toupper(static_cast<unsigned char>(*c)));
    // toupper is defined only for EOF and unsigned char values, hence the cast in the loop above.
    ISimulator& simulator = GetSimulator();
    const uint8_t course = simulator.FindCourseByName(handle_str<0>(key));
    SSimulatorCourse* record = course ? simulator.GetCourse(course) : nullptr;
    if (!record) return;
    record->m_uState |= SSimulatorCourse::kStateUnlocked;
    // A hero number of 0 means the course has none; the course stays unlocked but no cover
    // follows. For a hero named "odo" the cover would be "textures/comic/odo_cov".
    const handle_str<0>* hero = record->m_uHero ? characters.GetEntryName(int16_t(record->m_uHero)) : nullptr;
    if (!hero || hero->empty()) return;
    char cover[128];
    std::snprintf(cover, sizeof(cover), "textures/comic/%s_cov", hero->c_str());
    GetReviewPaths().UnlockByName(2, cover);
}

// Each cheat is taken on its own, so several can act in one frame. Most just set changed, which
// leads to a single refresh at the end; cheat 8 refreshes by itself.
void CMenuTeam::TakeCheats()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CCheats& cheats = GetCheats();
    CCharacters& characters = GetCharacters();
    CGame& game = GetGameObject();
    bool changed = false;
    if (cheats.TakeCheat(0))
    {
        GetOptions().SetCheatFlag(true);
        changed = true;
    }
    if (cheats.TakeCheat(5))
    {
        // Every talent of each player's hero gains its first granted level.
        for (int32_t player = 0; player < 4; ++player)
            if (SCharacterRecord* record = PlayerRecord(player))
            {
                CAttributes& attributes = record->m_attributes;
                for (uint32_t i = 0; i < attributes.GetTalentCount(); ++i)
                {
                    const uint16_t id = attributes.GetTalentEntry(i).m_uId;
                    // Only talents at base level 0 are raised, so higher levels are kept and
                    // taking the cheat again changes nothing here.
                    if (attributes.GetTalentBase(id) == 0) attributes.SetTalentBase(id, 1);
                }
            }
        changed = true;
    }
    if (cheats.TakeCheat(2))
    {
        CInventorySystem& inventory = GetInventorySystem();
        for (uint32_t player = 0; player < 4; ++player)
        {
            // The sum is made in 64 bits so that it cannot wrap: 4,294,900,000 + 100,000 gives
            // 4,295,000,000, which is cut to the 32-bit maximum of 4,294,967,295.
            const uint64_t money = uint64_t(inventory.GetMoney(player)) + 100000u;
            inventory.SetMoney(player, money > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(money));
        }
        changed = true;
    }
    if (cheats.TakeCheat(6))
    {
        // Every playable hero of the table reaches level 99; the team character its level 30.
        for (int32_t index = 1; index < characters.GetCharacterCount(); ++index)
        {
            if (!characters.GetEntryFlag6(int16_t(index)) || !characters.HasRecord(int16_t(index))) continue;
            SCharacterRecord* record = characters.GetRecord(int16_t(index));
            // The team character is set to its level directly and must skip the experience steps
            // meant for ordinary heroes.
            if (record->IsTeamRecord())
            {
                record->SetLevelExperience(30);
                continue;
            }
            // Only the gap is added: with 1000 needed and 400 earned, 600 go on. A hero already at
            // or past the mark gives zero or less and is left as it is.
            const int32_t missing = characters.GetExperienceForLevel(99) - int32_t(record->GetExperience());
            if (missing > 0)
            {
                record->AddExperience(missing);
                record->UpdateLevelFromXp();
                record->ProcessLevelUps();
            }
        }
        changed = true;
    }
    if (cheats.TakeCheat(8))
    {
        // Every party member whose stats are not hidden becomes playable.
        for (int32_t i = 0; i < GetPartyCount(); ++i)
            if (const SCharacterRecord* record = GetPartyRecord(i);
                record && !(record->m_pStats && record->m_pStats->IsPlatformHidden()))
                characters.UnlockCharacter(int16_t(record->m_uTableIndex));
        UpdateStageEffects(-1);
        Refresh();
        OnFocusChange(-1, nullptr);
    }
    const char* const unlockable[2] = {QZT_CHEAT_CHARACTER_A, QZT_CHEAT_CHARACTER_B};
    for (int32_t i = 0; i < 2; ++i)
        if (cheats.TakeCheat(14 + i))
        {
            // Index 0 goes with cheat 14 and index 1 with cheat 15; just the first passes true and
            // so gets its course as well.
            UnlockCheatCharacter(unlockable[i], i == 0);
            UpdateStageEffects(-1);
            changed = true;
        }
    (void)game;
    (void)shared;
    if (changed)
    {
        Refresh();
        OnFocusChange(-1, nullptr);
    }
}
