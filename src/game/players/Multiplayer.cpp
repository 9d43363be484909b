// The local players singleton: joins, leaves, the co-op and lost-controller prompts, the
// controller order, the shared-view limits and player tags.
#include "game/players/Multiplayer.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorTeam.h"
#include "app/engine/InputContext.h"
#include "Engine/Sound/SoundSystem.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "entities/Entity.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/SharedView.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/net/NetWaitState.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kOnlineGame = 2;
constexpr uint32_t kNetworkMenuFlow = 4;
constexpr int32_t kCommandSize = 256;

// Releases every action of the controller, so a held button does not carry over.
void ClearActions(int32_t slot)
{
    IController* controller = GetInput().GetController(slot);
    if (!controller) return;
    for (int32_t action = 0; action < 32; ++action)
        controller->SetAction(action, false);
}

const char* Text(uint16_t id)
{
    // A missing string becomes an empty one, so the results can go straight into the formatters
    // and the popup without a null check.
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

bool IsOnline()
{
    return GetNetPlayManager().IsSessionActive();
}

bool IsOnlineWithOthers()
{
    return IsOnline() && GetNetPlayManager().GetPlayerCount() >= 2;
}

// A local controller went away in an online game of two or more: the others are told
// (message 93) and wait, and so does this machine. True when the prompt waits for the
// wait state to hold the game.
// While the lobby is open a client only clears its ready mark instead.
bool WaitOnlineForController(int32_t& waitSlot)
{
    if (!IsOnlineWithOthers()) return false;
    CNetPlayManager& session = GetNetPlayManager();
    // With the lobby running no wait is started and the result is false, so UpdatePlayers goes on
    // to show the local prompt.
    if (GetNetLobbyMgr().IsRunning())
    {
        if (!session.IsHost()) GetNetLobbyMgr().SetLocalReady(0);
        return false;
    }
    CNetPlayer* local = session.GetLocalPlayer(true);
    // The slot is recorded once and kept while it is not -1. UpdatePlayers uses it to restyle an
    // open prompt when the session has ended, then resets it.
    if (waitSlot == -1 && local) waitSlot = local->GetGameSlot();
    CNetWaitState& wait = GetNetWaitState();
    if (!wait.IsActive()) return false;
    // Mode 0 is the only state that sends the notice, and sending sets mode 1. Repeated checks
    // with the controller still missing therefore do not send it again.
    if (wait.GetMode() == 0)
    {
        CNetMessage message;
        message.m_uId = CNetPlayManager::kMsgWaitNotice;
        message.m_uReliable = 1;
        session.SendToPlayers(message, -1, false, 2, true);
        wait.SetMode(1);
        if (local) local->OnWaitNotice();
    }
    // True means the wait state is active but carries neither flag yet. The caller then marks the
    // prompt as shown without opening a dialog and looks again on the next pass.
    return !wait.HasFlags(CNetWaitState::kFlagWaiting | CNetWaitState::kFlagHeld);
}

// The controller is back: the wait ends and the local player's notice goes.
void ResumeOnlineAfterController()
{
    CNetWaitState& wait = GetNetWaitState();
    // UpdatePlayers calls this at the end of each passing check, so these tests make it do nothing
    // unless a controller wait was begun here and neither flag is set.
    if (wait.GetMode() != 1 || wait.HasFlags(CNetWaitState::kFlagWaiting | CNetWaitState::kFlagHeld)) return;
    if (!IsOnlineWithOthers() || GetNetLobbyMgr().IsRunning()) return;
    wait.SetMode(0);
    if (CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true)) local->PostJoinMessage();
}

void ContinueCommand(const char**)
{
    GetMultiplayer().ContinueAfterControllerPrompt();
}

// The constant result lets GetMultiplayer use this to initialise a function-local static, which
// makes the registration happen once.
bool RegisterCommands()
{
    GetCommand().Register("controllersContinue", ContinueCommand);
    return true;
}
} // namespace

void EscapeMenuName(const char* name, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    int32_t n = 0;
    // One byte is held back for the terminator. With size 4, "a~bcd" is copied as "a b" and cut
    // there.
    for (const char* c = name ? name : ""; *c && n < size - 1; ++c)
    {
        // The unsigned cast matters where char is signed: bytes from 0x80 up would compare as
        // negative, fall below 0x20 and be blanked, which would damage accented letters.
        const unsigned char ch = static_cast<unsigned char>(*c);
        out[n++] = (ch == '~' || ch == '^' || ch < 0x20) ? ' ' : char(ch);
    }
    out[n] = 0;
}

// A slot has to fit both the four-entry arrays and the input service's controller count. With two
// controllers, slots 2 and 3 are refused by joins, leaves and the slot queries alike. The lower
// bound also turns away -1, the value used for no controller.
bool CMultiplayer::IsSlot(int32_t slot) const
{
    return slot >= 0 && slot < kSlots && slot < GetInput().GetControllerCount();
}

void CMultiplayer::Init()
{
    JoinStep(GetInput().GetPrimaryController());
    m_iOnlineWaitSlot = -1;
}

bool CMultiplayer::IsControllerPromptWaiting() const
{
    // Both bits are needed, hence the comparison with the whole mask. The check-passed bit is set
    // at the end of UpdatePlayers, so before the first completed check the answer is false even
    // with a prompt up.
    return (m_uFlags & (kFlagPromptShown | kFlagCheckPassed)) == (kFlagPromptShown | kFlagCheckPassed) &&
           GetNetWaitState().GetMode() != 0;
}

void CMultiplayer::JoinStep(int32_t slot)
{
    if (!IsSlot(slot)) return;
    // The count grows only for a slot that was out, so joining the same slot twice leaves
    // m_iActive in step with m_abJoined.
    if (!m_abJoined[slot]) ++m_iActive;
    m_abJoined[slot] = true;
    m_abJoinRequested[slot] = false;
    // The button that asked for the join is probably still down; UpdateJoinButtons swallows it
    // until it is released.
    m_abHoldJoinButton[slot] = true;
    GetRichPresence().SetPlayerPresence(slot, "");
    GetRichPresence().RequestUpdate();
    GetProfileInfo().UpdateName(slot);
}

void CMultiplayer::LeaveStep(int32_t slot)
{
    if (!IsSlot(slot)) return;
    // As in JoinStep, the count changes only with the joined mark. Cancelling a slot that never
    // joined cannot take m_iActive below the real number.
    if (m_abJoined[slot]) --m_iActive;
    m_abJoined[slot] = m_abJoinRequested[slot] = m_abLeaveRequested[slot] = m_abHoldJoinButton[slot] = false;
    GetRichPresence().SetPlayerPresence(slot, "");
    GetRichPresence().SetPlayerValue(slot, 0);
    GetRichPresence().RequestUpdate();
}

void CMultiplayer::RequestJoin(int32_t slot, bool refuse)
{
    if (!IsSlot(slot)) return;
    // The scan covers joined players only. One of them without an active controller is enough to
    // drop the new request.
    if (refuse)
        for (int i = 0; i < kSlots; ++i)
            if (m_abJoined[i] && !GetInput().IsPlayerControllerActive(i)) return;
    const bool open = GetMap().IsZoneActive() || GetNetPlayManager().HasState(kNetworkMenuFlow);
    if (!open || GetMenuMgr().IsMoviePlaying()) return;
    // A slot holds one request at a time: the later of join and leave replaces the earlier, here
    // and in RequestLeave.
    m_abJoinRequested[slot] = true;
    m_abLeaveRequested[slot] = false;
}

void CMultiplayer::RequestLeave(int32_t slot)
{
    if (!IsSlot(slot)) return;
    m_abLeaveRequested[slot] = true;
    m_abJoinRequested[slot] = false;
}

void CMultiplayer::CommitPlayer(int32_t slot, int32_t mode, int32_t hero)
{
    if (!IsSlot(slot)) return;
    // Offline, UpdatePlayerSlots has run JoinStep before it gets here, so this is skipped. Online
    // it calls in directly, and the join and the first start of control happen here.
    if (!m_abJoined[slot])
    {
        ClearActions(slot);
        JoinStep(slot);
        StartPlayerControl(kFlagTeamHero, slot);
    }
    m_abHoldJoinButton[slot] = true;
    // Mode -1 leaves both the mode and m_bCoopChosen alone. Any other value settles the choice,
    // after which later joiners are no longer shown the co-op prompt.
    if (mode != -1)
    {
        GetGameObject().SetCoopMode(mode != 0);
        m_bCoopChosen = true;
    }
    if (GetGameObject().IsRuntimeFlag11())
    {
        if (hero >= 0)
        {
            TakeChosenHero(slot, hero);
            return;
        }
        // When the hero dialog opens, control is not started yet: the chosen option issues the
        // commit command again with a hero index, which takes the branch above. If there was no
        // hero to offer, the code falls through to the ordinary start.
        if (IsOnline() || OfferHeroChoice(slot)) return;
    }
    StartPlayerControl(kFlagTeamHero, slot);
    PlayStartSound();
}

void CMultiplayer::TakeChosenHero(int32_t slot, int32_t hero)
{
    // The hero is looked up afresh, because time passes between the dialog and the answer. If the
    // index no longer leads to an AI-controlled hero, nothing is bound, but the sound and the
    // record updates still run.
    if (CActor* actor = ChoosableHero(hero))
    {
        actor->SetPlayerIndex(slot);
        SetPlayerActor(slot, actor->GetHandle());
        actor->ClearMoveRequest();
        actor->StopPath();
        actor->Resurrect(false);
    }
    PlayStartSound();
    UpdatePartyRecords(false, false);
    // The heroes' saved snapshot follows the players who now hold them.
    GetCharacters().UpdateSnapshotLinks();
}

bool CMultiplayer::OfferHeroChoice(int32_t slot)
{
    // Without an AI hero to offer, no dialog is begun.
    bool any = false;
    for (int32_t h = 0; h < kSlots && !any; ++h)
        any = ChoosableHero(h) != nullptr;
    if (!any) return false;
    CPopupDialog& popup = GetPopupDialog();
    // An open popup is closed before the new one is begun, since both use the same popup object.
    if (popup.IsOpen()) popup.Close(4);
    popup.Begin(0);
    popup.SetText(Text(1238));
    char command[kCommandSize];
    for (int32_t h = 0; h < kSlots; ++h)
    {
        const CActor* actor = ChoosableHero(h);
        const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
        if (!actor) continue;
        const char* name = record ? record->GetDisplayName(actor) : "";
        // Mode -1 keeps the co-op mode already chosen. For slot 2 and hero 1 the command is
        // "multiplayerCommitPlayer(2,-1,1)".
        FormatToStringBuffer(command, kCommandSize, "multiplayerCommitPlayer(%d,-1,%d)", slot, h);
        popup.AddOption(name, command, "", true, false, false);
    }
    GetMenuMgr().PlayUISound(6);
    FormatToStringBuffer(command, kCommandSize, "multiplayerCancelPlayer(%d)", slot);
    popup.SetScriptCancel(command);
    popup.SetLayerStyle(slot, 0);
    popup.Show();
    return true;
}

CActor* CMultiplayer::ChoosableHero(int32_t hero)
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    // The index is a position in the list GetHeroes fills at this moment, not a handle, so it is
    // checked against the current count. An index past the end gives null, which lets callers loop
    // over all kSlots values.
    CActor* actor = hero >= 0 && hero < count ? GetActor(heroes[hero]) : nullptr;
    return actor && actor->IsAiControlled() ? actor : nullptr;
}

void CMultiplayer::PlayStartSound()
{
    ISoundSystem* sound = GetSoundSystem();
    // Without a sound system the id stays -1, so the null pointer is never used on the next line.
    const int32_t id = sound ? sound->GetSoundId("common/game/start", 0, 0) : -1;
    if (id >= 0) sound->PlaySfx2D(id);
}

bool CMultiplayer::IsMenuController(int32_t slot) const
{
    if (IsControllerActive(slot)) return true;
    // Once a main controller is set, only joined slots may drive menus. Before that, any active
    // controller may, so that somebody can start the game.
    if (GetInput().GetSecondaryController() != -1) return false;
    return GetInput().IsPlayerControllerActive(slot);
}

void CMultiplayer::ShowCoopPrompt(int32_t slot)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetLayerStyle(slot, 0);
    GetMenuMgr().PlayUISound(6);
    char text[256];
    // Slots count from 0 but players are shown from 1, so slot 1 reads as player 2.
    FormatDataText(text, Text(1237), "d", slot + 1);
    popup.SetText(text);
    char command[kCommandSize];
    // The two options differ only in the mode argument. For slot 1 they are
    // "multiplayerCommitPlayer(1,1,-1)" and "multiplayerCommitPlayer(1,0,-1)"; hero -1 means that
    // none is picked yet.
    FormatToStringBuffer(command, kCommandSize, "multiplayerCommitPlayer(%d,%d,-1)", slot, 1);
    popup.AddOption(Text(1239), command, "", false, false, false);
    FormatToStringBuffer(command, kCommandSize, "multiplayerCommitPlayer(%d,%d,-1)", slot, 0);
    popup.AddOption(Text(1240), command, "", true, false, false);
    FormatToStringBuffer(command, kCommandSize, "multiplayerCancelPlayer(%d)", slot);
    popup.SetScriptCancel(command);
    GetMenuMgr().PlayUISound(6);
    popup.Show();
}

void CMultiplayer::UpdatePlayerSlots()
{
    const int32_t main = GetInput().GetSecondaryController();
    for (int i = 0; i < kSlots; ++i)
    {
        if (!IsSlot(i)) continue;
        if (!m_abJoined[i] && m_abJoinRequested[i] && IsOnline())
        {
            // Online, every machine joins the session's players in the same frame, whatever
            // its own dialogs and save system are doing, and reads no save record here: a
            // read would hold this machine's zone load alone, and its clock with it, so the
            // play would leave step.
            if (!GetProfileInfo().IsSignedIn(i)) continue;
            CommitPlayer(i, -1, -1);
        }
        else if (!m_abJoined[i] && m_abJoinRequested[i] && !GetPopupDialog().IsOpen())
        {
            // The joining player's save record is loaded first.
            CSaveLoad2& save = GetSaveLoad();
            // Skipping leaves m_abJoinRequested set, so the join is tried again on the next call
            // rather than lost.
            if (save.IsBusy() || !GetProfileInfo().IsSignedIn(i)) continue;
            if (GetProfileInfo().HasController(i) && !save.HasRecord(i))
            {
                // The load is only started here. The request stays pending, and a later call joins
                // the player once HasRecord is true and the save system is no longer busy.
                save.Process(CSaveLoad2::kOpLoadRecord, i);
                continue;
            }
            // The keep mark serves one join: it spares the held actions this time and is cleared
            // at once, so the next joiner starts with released buttons.
            if (!m_bKeepControllerState) ClearActions(i);
            m_bKeepControllerState = false;
            // Joining before the prompt clears the request, so the next call does not begin the
            // same join again while the dialog waits for its answer.
            JoinStep(i);
            if (!m_bCoopChosen)
                ShowCoopPrompt(i);
            else
                CommitPlayer(i, -1, -1);
        }
        // The main controller's player does not leave this way while there is a main controller.
        // After ReleaseControllers main is -1, so every slot passes the first test and all
        // requested leaves are carried out.
        if (i != main && m_abJoined[i] && m_abLeaveRequested[i])
        {
            ClearActions(i);
            LeaveStep(i);
            // The primary controller is moved before the heroes are handed over, because the loop
            // below reads it to choose their new slot.
            if (i == GetInput().GetPrimaryController()) GetInput().SetPrimaryController(main);
            // The leaving player's heroes go back to the AI under the primary controller.
            const int32_t primary = GetInput().GetPrimaryController();
            uint32_t heroes[CGame::kPlayers];
            const int32_t count = GetGameObject().GetHeroes(heroes, -1);
            for (int32_t h = 0; h < count; ++h)
            {
                CActor* hero = GetActor(heroes[h]);
                if (!hero || hero->GetPlayerIndex() != i) continue;
                // With no primary controller, as after ReleaseControllers, the heroes fall to slot
                // 0.
                hero->SetPlayerSlot(primary < 0 ? 0 : primary);
                SetPlayerActor(i, 0);
                hero->ReturnToAI();
            }
        }
    }
}

void CMultiplayer::UpdateJoinButtons()
{
    CInput& input = GetInput();
    // Drop-in needs a main controller, so presses are ignored until AssignControllers has set one.
    if (input.GetSecondaryController() == -1) return;
    // Nothing below changes the prompt flag or the controller count: both are read once.
    // The loop runs at every loading step, where no pause button is down.
    if (m_uFlags & kFlagPromptShown) return;
    const int32_t count = input.GetControllerCount();
    for (int i = 0; i < count && i < kSlots; ++i)
    {
        IController* controller = input.GetController(i);
        if (!controller) continue;
        const bool pause = controller->IsActionDown(kActionPause);
        if (m_abJoined[i])
        {
            // The held pause is wiped each frame until it is seen released, so the press that
            // joined the player does not also act as a pause or a menu accept. Once the mark
            // falls, the next press counts normally.
            if (m_abHoldJoinButton[i] && pause)
            {
                controller->SetAction(kActionPause, false);
                controller->SetAction(kActionMenuOk, false);
            }
            else
                m_abHoldJoinButton[i] = false;
            continue;
        }
        if (pause && !IsOnline() && !GetPopupDialog().IsOpen())
        {
            // RequestJoin may turn the request down, for instance with no zone active. The press
            // is consumed either way, and a button still held asks again whenever it reads as
            // down.
            RequestJoin(i, true);
            controller->SetAction(kActionPause, false);
            controller->SetAction(kActionMenuOk, false);
            m_abHoldJoinButton[i] = true;
        }
    }
}

void CMultiplayer::ShowControllerPrompt(int32_t player)
{
    SetFlag(kFlagPromptShown, true);
    char name[128];
    EscapeMenuName(GetProfileInfo().GetName(player), name, int32_t(sizeof(name)));
    char text[200];
    FormatDataText(text, Text(10011), "s", name);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(kControllerLayer);
    popup.SetText(text);
    popup.SetScriptOk("controllersContinue()");
    popup.AddOption(Text(2050), "controllersContinue()", "", true, false, false);
    popup.SetLayerStyle(player, kControllerLayer);
    // The prompt cannot be dismissed unanswered; UpdatePlayers keeps returning false for as long
    // as its layer is open.
    popup.SetCanCancel(false);
    popup.Show();
    // The primary controller is remembered here because it may change while the prompt is up;
    // ContinueAfterControllerPrompt puts it back.
    m_iPromptController = GetInput().GetPrimaryController();
    // A key or button already held when the prompt comes up does not answer it.
    m_uPromptKeysHeld = 3;
}

// On a PC the lost-controller prompt also takes the keyboard's accept (Enter) or a click: a
// keyboard that plays for nobody becomes the device of the player without one, and the
// prompt is answered as its continue answers it. A keyboard that is another player's device
// stays with that player (the pad is the way back for this one).
bool CMultiplayer::AnswerPromptByKeyboard()
{
    CInput& input = GetInput();
    constexpr uint32_t kAccept = (1u << 4) | (1u << 20);
    const uint8_t held = uint8_t(((input.GetKeyboardDeviceActions() & kAccept) ? 1u : 0u) |
                                 ((input.GetMouseButtons() & 1u) ? 2u : 0u));
    // Only newly pressed inputs count. The prompt starts with 3 held: if Enter is still down, held
    // is 1 and pressed is 0. After a release held is 0, and the next Enter gives pressed 1.
    const uint8_t pressed = uint8_t(held & ~m_uPromptKeysHeld);
    // The held state is stored before any early return, otherwise a rejected press would look new
    // again on the next pass.
    m_uPromptKeysHeld = held;
    if (!pressed || input.GetKeyboardController().GetPlayer() != -1) return false;
    int32_t missing = -1;
    for (int i = 0; i < kSlots && missing < 0; ++i)
        if (m_abJoined[i] && !input.IsPlayerControllerActive(i)) missing = i;
    // SetKeyboardPlayer changes the device assignment, so it comes after the tests that change
    // nothing. The last test confirms that the player really has an active controller before the
    // prompt is closed.
    if (missing < 0 || !input.IsPlayerLocal(missing) || !input.SetKeyboardPlayer(missing) ||
        !input.IsPlayerControllerActive(missing))
        return false;
    GetPopupDialog().Close(kControllerLayer);
    ContinueAfterControllerPrompt();
    return true;
}

bool CMultiplayer::UpdatePlayers()
{
    const float t = GetClock().GetSeconds(true);
    CMenuMgr& menus = GetMenuMgr();
    // No controller check while loading, during menu movies and cinematics.
    if ((menus.IsAnyMenuActive() && GetMap().IsLoading()) || menus.IsTeamMenuLoading() ||
        StrNCmpNoCase(menus.GetLiveMenuName(), "movie", 6) == 0)
    {
        // Pushing the next check 0.1 s ahead on each such pass also leaves a short gap after the
        // menu or movie ends before a missing controller can raise the prompt.
        m_fNextCheck = t + 0.1f;
        m_iVisible = 0;
        return true;
    }
    if (GetHud().IsCinematic())
    {
        m_fNextCheck = t + 0.1f;
        return true;
    }
    CInput& input = GetInput();
    for (int i = 0; i < kSlots; ++i)
    {
        const bool present = input.IsPlayerControllerActive(i);
        // Presence changes are recorded ahead of the time gate below, so HaveControllersChanged
        // notices them even while the missing-controller check is delayed.
        if (present == m_abPresent[i]) continue;
        SetFlag(kFlagChanged, true);
        m_abPresent[i] = present;
        if (present && !GetProfileInfo().IsSignedIn(DeviceOfPlayer(i))) GetRichPresence().RequestUpdate();
    }
    CPopupDialog& popup = GetPopupDialog();
    // While every player's controls are locked outside menus and conversations.
    if (GetGameObject().LogEntities(-1) && !menus.IsAnyMenuActive() && !popup.IsOpen() &&
        !GetConversationSystem().IsActive())
    {
        m_fNextCheck = t + 0.1f;
        return true;
    }
    // The prompt halts the game clock, so its keyboard answer is looked for on every pass.
    if ((m_uFlags & kFlagPromptShown) && popup.IsLayerOpen(kControllerLayer)) AnswerPromptByKeyboard();
    if (t < m_fNextCheck) return true;
    // The flag and the open layer are tested together. When the prompt has been closed by any
    // route, this block is skipped and the check below decides anew whether a controller is
    // missing.
    if ((m_uFlags & kFlagPromptShown) && popup.IsLayerOpen(kControllerLayer))
    {
        if (!IsOnline() && m_iOnlineWaitSlot != -1)
        {
            popup.SetLayerStyle(m_iOnlineWaitSlot, kControllerLayer);
            m_iOnlineWaitSlot = -1;
        }
        return false; // halted while the lost-controller prompt is up
    }
    // The flag is dropped before the new search. In an online wait without a dialog it is set
    // again further down as long as the controller is still away.
    SetFlag(kFlagPromptShown, false);
    // The first joined player whose controller is missing.
    int32_t missing = -1;
    for (int i = 0; i < kSlots && missing < 0; ++i)
        if (m_abJoined[i] && !input.IsPlayerControllerActive(i)) missing = i;
    // With no pad attached at all (a PC played by keyboard), a keyboard that plays for nobody
    // becomes the device of the player without one, rather than halting play for a controller.
    const Gap::Display::igInputContext* devices = input.GetEngineInputManager();
    // The order counts: SetKeyboardPlayer is reached only when no pad is connected, the keyboard
    // is free and the player is local. If the player is still inactive afterwards, missing stays
    // set and the prompt follows.
    if (missing >= 0 && devices && devices->getConnectedCount() == 0 &&
        input.GetKeyboardController().GetPlayer() == -1 && input.IsPlayerLocal(missing) &&
        input.SetKeyboardPlayer(missing) && input.IsPlayerControllerActive(missing))
        missing = -1;
    if (missing >= 0 && AreControllersAssigned() && !popup.IsLayerOpen(kControllerLayer))
    {
        if (WaitOnlineForController(m_iOnlineWaitSlot))
        {
            SetFlag(kFlagPromptShown, true);
            return true;
        }
        ShowControllerPrompt(missing);
        return false;
    }
    if (missing < 0 || !AreControllersAssigned()) ResumeOnlineAfterController();
    SetFlag(kFlagCheckPassed, true);
    return true;
}

void CMultiplayer::DelayControllerCheck()
{
    // Called at 10.0 s, this holds the missing-controller check back until 11.5 s.
    m_fNextCheck = GetClock().GetSeconds(true) + 1.5f;
}

void CMultiplayer::ContinueAfterControllerPrompt()
{
    SetFlag(kFlagPromptShown, false);
    // Without a prompt there is no controller to restore (the primary one stays).
    if (m_iPromptController != -1) GetInput().SetPrimaryController(m_iPromptController);
    m_iPromptController = -1;
}

void CMultiplayer::AssignControllers(int32_t controller)
{
    if (controller == -1)
    {
        ReleaseControllers(true);
        return;
    }
    GetInput().SetPrimaryController(controller);
    GetInput().SetSecondaryController(controller);
    // The primary controller is read back from the input service, so the join follows what that
    // service now holds.
    if (GetInput().GetPrimaryController() >= 0) JoinStep(GetInput().GetPrimaryController());
    SetFlag(kFlagAssigned, true);
}

void CMultiplayer::ReleaseControllers(bool requestLeaves)
{
    if (requestLeaves)
        for (int i = 0; i < kSlots; ++i)
            if (m_abJoined[i] && !m_abLeaveRequested[i]) RequestLeave(i);
    GetInput().SetSecondaryController(-1);
    GetInput().SetPrimaryController(-1);
    SetFlag(kFlagAssigned, false);
}

int32_t CMultiplayer::GetNthActiveController(int32_t n) const
{
    if (GetInput().GetControllerCount() < 1) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (IsSlot(i) && m_abJoined[i] && GetInput().IsPlayerControllerActive(i) && --n == 0) return i;
    return -1;
}

int32_t CMultiplayer::ControllerOfPlayer(int32_t player) const
{
    const int32_t main = GetInput().GetSecondaryController();
    if (player < 0 || player > GetInput().GetControllerCount() - 1 || main == -1) return -1;
    if (player == 0) return main;
    const int32_t c = GetNthActiveController(player + 1);
    // Player 0 has the main controller, and the others follow index order with the main one
    // swapped out. With main 2 and slots 0, 2 and 3 joined, player 1 would land on 2 and so gets
    // slot 0, while player 2 gets slot 3.
    return c != main ? c : GetNthActiveController(1);
}

void CMultiplayer::ResetToMainPlayer()
{
    CInput& input = GetInput();
    if (input.GetPrimaryController() < 0 || input.GetPrimaryController() > 3) input.SetPrimaryController(0);
    // The count is set directly because the joined marks below are cleared without LeaveStep,
    // which would otherwise have lowered it.
    m_iActive = 1;
    m_bCoopChosen = false;
    const int32_t main = input.GetSecondaryController();
    for (int i = 0; i < kSlots; ++i)
    {
        ClearActions(i);
        m_abJoined[i] = m_abJoinRequested[i] = m_abLeaveRequested[i] = m_abHoldJoinButton[i] = false;
    }
    // Every hero not of the main player goes back to the AI under it.
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t h = 0; h < count; ++h)
    {
        CActor* hero = GetActor(heroes[h]);
        // The main player's own heroes are left alone, so the test further down can keep a living
        // hero that is already under control.
        if (!hero || hero->GetPlayerIndex() == main) continue;
        hero->SetPlayerSlot(main);
        hero->ReturnToAI();
    }
    for (int32_t i = 0; i < kSlots; ++i)
        if (i != main) SetPlayerActor(i, 0);
    if (main >= 0 && main < kSlots)
    {
        ClearActions(main);
        m_abJoined[main] = m_abHoldJoinButton[main] = true;
        const CActor* current = GetActor(GetPlayerActor(main));
        // Control is started anew only when the main player has no hero, a dead one or one run by
        // the AI.
        if (!current || current->IsDead() || current->IsAiControlled()) StartPlayerControl(kFlagTeamHero, main);
    }
    // A menu-started game back on the team menu records its slot players anew.
    if (GetNetPlayManager().IsGameStartedFromMenus() && StrNCmpNoCase(GetMenuMgr().GetLiveMenuName(), "team", 5) == 0)
    {
        CGame& game = GetGameObject();
        game.ResetPlayerSlots();
        game.SetPlayerSlotActive(true);
    }
}

int32_t CMultiplayer::DeviceOfPlayer(int32_t controller) const
{
    if (controller < 0 || controller > 3) return -1;
    // In this network state the controller number is itself the player slot, so the input
    // service's mapping is not consulted.
    if (GetNetPlayManager().HasState(kOnlineGame)) return controller;
    return GetInput().GetPlayerForController(controller);
}

int32_t CMultiplayer::GetControllerIndexOfPlayer(int32_t player) const
{
    return GetInput().GetControllerIndex(player);
}

void CMultiplayer::SetPrimaryController(int32_t controller)
{
    // The value is kept here as well as in the input service, so RestorePrimaryPlayer can bring it
    // back after other code has changed the input side.
    m_iPrimary = controller;
    GetInput().SetPrimaryController(controller);
}

void CMultiplayer::RestorePrimaryPlayer()
{
    if (m_iPrimary != -1) GetInput().SetPrimaryController(m_iPrimary);
}

void CMultiplayer::RestorePromptController()
{
    // Only the stored value changes. The input service follows when RestorePrimaryPlayer is
    // called.
    if (m_iPromptController != -1) m_iPrimary = m_iPromptController;
}

bool CMultiplayer::IsPointInSharedView(const SVec3& point) const
{
    if (m_iActive < 2 || !m_pCamera) return true;
    return sharedview::IsInside(*m_pCamera, point);
}

bool CMultiplayer::ClampMoveToSharedView(const SVec3& from, SVec3& to) const
{
    if (m_iActive < 2 || !m_pCamera) return true;
    return sharedview::ClampMove(*m_pCamera, from, to);
}

bool CMultiplayer::LimitCameraTurnAtEdge(const SVec3* heroPoint, float& turn, float& other) const
{
    if (m_iActive < 2 || !m_pCamera || !heroPoint) return true;
    float x = 0, y = 0, z = 0;
    m_pCamera->ProjectPoint(*heroPoint, sharedview::kCoordinatesMargin, x, y, z);
    return sharedview::LimitTurn(x, y, z, turn, other);
}

int32_t CMultiplayer::UpdateSharedCamera(const SVec3& eye, uint32_t extra, SVec3& focus, float& heading)
{
    constexpr float kRaise = 45.0f;
    // There is one place more than there are slots: up to four heroes and the extra entity.
    sharedview::SFocusCandidate candidates[kSlots + 1];
    int32_t count = 0, alive = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        const CActor* hero = GetActor(GetPlayerActor(slot));
        if (!hero || hero->IsDead()) continue;
        // Living actors are counted before the team test, so a player holding an actor of another
        // team is visible but does not pull the focus.
        ++alive;
        if (hero->GetTeam() != kFlagTeamHero) continue;
        sharedview::SFocusCandidate& c = candidates[count++];
        const SVec3& at = hero->GetOrigin();
        c.m_position = {at.x, at.y, at.z + kRaise};
        c.m_fYaw = hero->GetAngles().z;
    }
    m_iVisible = alive;
    // The hero count is saved before the extra entity is added, so the result covers heroes alone.
    // With two heroes and the extra entity, count is 3 and 2 is returned.
    const int32_t heroes = count;
    const CEntity* focusActor = GetEntity(extra);
    // A position that is not finite is left out, since a single NaN or infinity would spread
    // through the weighted sum into the focus.
    if (focusActor && std::isfinite(focusActor->GetOrigin().x) && std::isfinite(focusActor->GetOrigin().y) &&
        std::isfinite(focusActor->GetOrigin().z))
    {
        sharedview::SFocusCandidate& c = candidates[count++];
        focusActor->GetCenter(c.m_position);
        // The extra entity pulls the position only; the heading stays the heroes' own.
        c.m_bAddsYaw = false;
        ++alive;
    }
    // The look-ahead stays off (no option turns it on here), so the offset is not added.
    SVec3 lookAheadSum;
    if (!sharedview::ComputeFocus(candidates, count, eye, alive, focus, heading, lookAheadSum)) return 0;
    return heroes;
}

int32_t CMultiplayer::GetPlayerTag(char* buffer, int32_t size, int32_t player) const
{
    if (!buffer || size <= 0) return 0;
    if (m_iActive >= 2 && player >= 0 && player < kSlots)
    {
        char name[64];
        GetOptions().GetPlayerDisplayName(player, name, int32_t(sizeof(name)));
        char escaped[64];
        EscapeMenuName(name, escaped, int32_t(sizeof(escaped)));
        // The colour number is 14 plus the controller index. Index 1 and the name Ann give
        // "(~15Ann~~)". The name is escaped first, so the only codes in the tag are the ones
        // written here.
        FormatToStringBuffer(buffer, size, "(~%02d%s~~)", 14 + GetControllerIndexOfPlayer(player), escaped);
    }
    // When no tag was written this measures the text already in the buffer, so the caller must
    // pass a terminated string.
    return int32_t(StrLen(buffer));
}

int32_t CMultiplayer::FormatControllerTag(char* buffer, int32_t size, int32_t controller) const
{
    if (!buffer || size <= 0) return 0;
    // GetPlayerTag leaves the buffer alone when there is no tag to write, so it is emptied first;
    // the result is then an empty string and length 0.
    buffer[0] = 0;
    return GetPlayerTag(buffer, size, GetInput().GetPlayerForController(controller));
}

CMultiplayer& GetMultiplayer()
{
    static CMultiplayer s_multiplayer;
    // The registration sits in a static of its own, so it runs on the first call only, after the
    // players object has been built.
    static const bool s_bRegistered = RegisterCommands();
    (void)s_bRegistered;
    return s_multiplayer;
}

void CMultiplayer::ClearPending()
{
    // Players already joined stay joined and m_iActive is untouched; only requests not yet carried
    // out are dropped.
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        m_abJoinRequested[slot] = false;
        m_abLeaveRequested[slot] = false;
    }
}
