// Script functions of the local and online players: committing or cancelling a joining
// player, going on after a lost controller came back, the co-op modes, the session's
// limits and game type, the waiting dialog and the kick chain, profiles, invitations and
// leaving the online game; the platform features this system does not have do nothing.
#include <cstdio>
#include <cstring>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Command.h"
#include "core/SafeFormat.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/net/NetWaitState.h"
#include "online/session/NetLobbyMgr.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "script/natives/NativeTables.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint16_t kTextNoHero = 1094;
constexpr uint16_t kTextYes = 2026;
constexpr uint16_t kTextNo = 2027;
constexpr uint16_t kTextWaiting = 4002;
constexpr uint16_t kTextPlayerOptions = 4114;
constexpr uint16_t kTextKick = 4120;
constexpr uint16_t kTextInvite = 4162;
constexpr uint16_t kTextKickList = 4176;
constexpr uint16_t kTextDropNotice = 4302;
constexpr uint16_t kTextDropped = 4303;
constexpr uint16_t kTextConfirmKick = 4360;
constexpr uint16_t kTextProfile = 4405;
constexpr int32_t kHardPlayerLimit = 4;
constexpr int32_t kListColourBase = 14;

const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

bool IsTrueArg(const SScriptArgs* args, int32_t index)
{
    const CVariable* v = GetScriptArg(args, index);
    return v && v->IsTrue();
}

CNetPlayer* SessionPlayer(int32_t id)
{
    return GetNetPlayManager().FindPlayer(id);
}

// ---- Local players and co-op ----

CVariable* ControllersContinueFn(SScriptArgs*)
{
    GetMultiplayer().ContinueAfterControllerPrompt();
    // The prompt is answered: while a join is pending, the session's wait for this machine's
    // controller ends here and the local player's wait notice goes.
    CNetPlayManager& session = GetNetPlayManager();
    if (session.IsSessionActive() && session.IsJoinPending())
    {
        GetNetWaitState().SetMode(0);
        if (CNetPlayer* local = session.GetLocalPlayer(true)) local->PostJoinMessage();
    }
    return nullptr;
}
CVariable* MultiplayerCommitPlayerFn(SScriptArgs* args)
{
    GetMultiplayer().CommitPlayer(GetScriptArgInt(args, 0), GetScriptArgInt(args, 1),
                                  GetScriptArgInt(args, 2));
    return nullptr;
}
CVariable* MultiplayerCancelPlayerFn(SScriptArgs* args)
{
    GetMultiplayer().CancelPlayer(GetScriptArgInt(args, 0));
    return nullptr;
}

CVariable* SetCoopModeFn(SScriptArgs* args)
{
    const int32_t mode = GetScriptArgInt(args, 0);
    GetGameObject().SetCoopMode(mode != 0);
    // The session's match type, which the option screens show and the start message sends.
    GetNetPlayManager().SetSubGametype(uint8_t(mode & 0xFF));
    return nullptr;
}
CVariable* SetCompetitiveCoopFn(SScriptArgs* args)
{
    GetGameObject().SetCoopMode(IsTrueArg(args, 0));
    return nullptr;
}

// ---- Hosting, lobby search and session limits ----

CVariable* StartPlayTogetherNewGameFn(SScriptArgs*)
{
    GetNetLobbyMgr().HostGame();
    return nullptr;
}
CVariable* SetGameTypeFn(SScriptArgs* args)
{
    // A saved game the lobby holds is let go: the new game type starts afresh.
    GetNetLobbyMgr().FreeResultBuffer();
    GetNetPlayManager().GetGameDesc().m_uSavedGame = 0;
    const int32_t type = GetScriptArgInt(args, 0);
    // A new game is a campaign with all content; the match type stays as chosen.
    if (type == 1)
        GetNetPlayManager().GetGameDesc().m_uGameType = 4;
    else if (type == 2)
        GetGameObject().SetDifficulty(1);
    return nullptr;
}
CVariable* SetPrefGameTypeFn(SScriptArgs* args)
{
    GetNetLobbyMgr().SetGameType(uint32_t(GetScriptArgInt(args, 0)));
    return nullptr;
}
CVariable* SetPrefDifficultyFn(SScriptArgs* args)
{
    GetNetLobbyMgr().SetDifficulty(uint32_t(GetScriptArgInt(args, 0)));
    return nullptr;
}
CVariable* SetNumInvitesFn(SScriptArgs* args)
{
    const int32_t n = GetScriptArgInt(args, 0);
    // The session refuses more than its hard limit.
    if (n >= -128 && n <= kHardPlayerLimit) GetNetPlayManager().SetMaxPlayers(int8_t(n));
    return nullptr;
}
// The player-limit byte, kept between 1 and the session's hard limit of 4.
CVariable* SetMaxPlayersFn(SScriptArgs* args)
{
    const int32_t n = GetScriptArgInt(args, 0);
    GetNetPlayManager().GetGameDesc().m_iPlayerLimit = int8_t(n < 1                  ? 1
                                                              : n > kHardPlayerLimit ? kHardPlayerLimit
                                                                                     : n);
    return nullptr;
}
CVariable* ReNegotiateFn(SScriptArgs* args)
{
    GetNetLobbyMgr().Renegotiate(true, GetScriptArgInt(args, 0) == 1);
    return nullptr;
}

// ---- Players and the kick dialogs ----

// The hero a remote player controls: the display name of the first local slot whose
// character record that player controls, else text 1094.
const char* HeroNameOf(int32_t playerId)
{
    CGame& game = GetGameObject();
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
    {
        const SCharacterRecord* record =
            GetCharacters().GetRecordByName(game.GetPlayerCharacter(slot).c_str(), -1);
        if (record && record->GetControllingPlayer(true) == playerId)
        {
            const char* name = game.GetPlayerDisplayName(slot);
            if (name && name[0]) return name;
        }
    }
    return Text(kTextNoHero);
}

CVariable* KickPlayerDialogFn(SScriptArgs* args)
{
    const int32_t k = GetScriptArgInt(args, 0);
    GetNetMenuManager().MarkKickDialog();
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetCanCancel(true);
    popup.SetText(Text(kTextKickList));
    CNetPlayManager& session = GetNetPlayManager();
    for (int32_t i = 0; i < session.GetPlayerCount(); ++i)
    {
        const CNetPlayer* player = session.PlayerAt(i);
        if (!player || player->IsLocal()) continue;
        char name[64];
        GetMenuMgr().EscapeMenuText(player->GetNameText(), name, int32_t(sizeof(name)), 16);
        // The entry shows at most 63 characters.
        char text[192], script[64];
        std::snprintf(text, sizeof(text), "%d: ~%02d%s~~ (%s) ", player->GetId(),
                      player->GetId() + kListColourBase, name, HeroNameOf(player->GetId()));
        text[63] = 0;
        std::snprintf(script, sizeof(script), "PlayerOptionsDialog(%d,%d)", k, player->GetId());
        popup.AddOption(text, script, "", true, false, false);
    }
    popup.Show();
    return nullptr;
}

CVariable* PlayerOptionsDialogFn(SScriptArgs* args)
{
    const int32_t k = GetScriptArgInt(args, 0);
    const int32_t id = GetScriptArgInt(args, 1);
    if (!SessionPlayer(id)) return nullptr;
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetCanCancel(true);
    popup.SetText(Text(kTextPlayerOptions));
    char script[64];
    std::snprintf(script, sizeof(script), "confirmKickPlayerDialog(%d)", id);
    popup.AddOption(Text(kTextKick), script, "", true, false, false);
    std::snprintf(script, sizeof(script), "Gamercard(%d,%d)", k, id);
    popup.AddOption(Text(kTextProfile), script, "", true, false, false);
    popup.Show();
    return nullptr;
}

// The peer chose its name: it is escaped before it goes into the dialog's mark-up, as the
// kick list does.
CVariable* ConfirmKickPlayerDialogFn(SScriptArgs* args)
{
    const int32_t id = GetScriptArgInt(args, 0);
    const CNetPlayer* player = SessionPlayer(id);
    if (!player) return nullptr;
    char name[64];
    GetMenuMgr().EscapeMenuText(player->GetNameText(), name, int32_t(sizeof(name)), 16);
    char text[128];
    FormatDataText(text, Text(kTextConfirmKick), "s", name);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(text);
    popup.SetCanCancel(false);
    char script[32];
    std::snprintf(script, sizeof(script), "KickPlayer(%d)", id);
    popup.AddOption(Text(kTextNo), "", "", true, false, false);
    popup.AddOption(Text(kTextYes), script, "", true, false, false);
    popup.Show();
    return nullptr;
}

// Only the host drops players, and never its own.
CVariable* KickPlayerFn(SScriptArgs* args)
{
    CNetPlayManager& session = GetNetPlayManager();
    CNetPlayer* player = SessionPlayer(GetScriptArgInt(args, 0));
    if (!player || !session.IsHost() || player->IsLocal()) return nullptr;
    session.DropPlayer(player, kTextDropNotice, kTextDropped, kTextDropped, true);
    return nullptr;
}

// The profile's platform page: local profiles are the platform's signed-in user; a
// profile index outside 0 to 3 is no profile.
CVariable* GamercardFn(SScriptArgs* args)
{
    GetProfileInfo().ShowGamercard(GetScriptArgInt(args, 0), GetScriptArgInt(args, 1));
    return nullptr;
}

CVariable* OpenWaitingDialogFn(SScriptArgs*)
{
    GetSaveLoad().SetPending(true);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(kTextWaiting));
    CNetPlayManager& session = GetNetPlayManager();
    if (session.IsHost())
    {
        char script[64];
        std::snprintf(script, sizeof(script), "kickPlayerDialog(%d)", session.GetHostPlayerId());
        popup.AddOption(Text(kTextKickList), script, "", true, false, false);
    }
    popup.SetCanCancel(false);
    popup.SetAutoHide(false);
    popup.SetDebounce(2.0f);
    popup.Show();
    return nullptr;
}

CVariable* CancelWaitingDialogFn(SScriptArgs*)
{
    // Only while no player is left in the network menu pause.
    if (GetNetMenuManager().AnyPlayerLoaded()) return nullptr;
    CPopupDialog& popup = GetPopupDialog();
    if (popup.IsLayerOpen(0)) popup.Close(CPopupDialog::kTopLayer);
    return nullptr;
}

CVariable* InviteConfirmationFn(SScriptArgs* args)
{
    if (!GetGameObject().MapQueryB()) return nullptr;
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(kTextInvite));
    popup.AddOption(Text(kTextYes), GetScriptArgText(args, 0), "", true, false, false);
    popup.AddOption(Text(kTextNo), "", "", true, false, false);
    popup.SetSelection(1);
    popup.Show();
    return nullptr;
}

CVariable* AnswerGameInviteFn(SScriptArgs* args)
{
    if (GetScriptArgInt(args, 1) == 1) GetX64Notifications().MarkInviteAccepted();
    return nullptr;
}

// ---- Leaving the online game ----

CVariable* LogoutFn(SScriptArgs*)
{
    CNetPlayManager& session = GetNetPlayManager();
    GetNetManager().SetStatus(11);
    session.ClearOptionFlags(0x20);
    session.EndSession(true, false);
    GetCommand().Execute("mainmenuexit 1");
    return nullptr;
}

CVariable* LogoutNoExitFn(SScriptArgs*)
{
    CNetPlayManager& session = GetNetPlayManager();
    session.ClearOptionFlags(0x20);
    GetNetManager().SetFlag(0);
    session.EndSession(true, false);
    return nullptr;
}

// Friend lists and requests, voice messages, feedback, title updates, muting, the
// platform's dashboard and the network configuration: not in this system.
CVariable* NothingFn(SScriptArgs*)
{
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {ControllersContinueFn, "controllersContinue", "n", ""},
    {MultiplayerCommitPlayerFn, "multiplayerCommitPlayer", "n", "iii"},
    {MultiplayerCancelPlayerFn, "multiplayerCancelPlayer", "n", "i"},
    {SetCoopModeFn, "setCoopMode", "n", "i"},
    {SetCompetitiveCoopFn, "setCompetitiveCoop", "n", "a"},
    {StartPlayTogetherNewGameFn, "startPlayTogetherNewGame", "n", ""},
    {SetGameTypeFn, "SetGameType", "n", "i"},
    {SetPrefGameTypeFn, "SetPrefGameType", "n", "i"},
    {SetPrefDifficultyFn, "SetPrefDifficulty", "n", "i"},
    {SetNumInvitesFn, "SetNumInvites", "n", "i"},
    {SetMaxPlayersFn, "SetMaxPlayers", "n", "i"},
    {ReNegotiateFn, "ReNegotiate", "n", "i"},
    {KickPlayerDialogFn, "kickPlayerDialog", "n", "i"},
    {PlayerOptionsDialogFn, "PlayerOptionsDialog", "n", "ii"},
    {ConfirmKickPlayerDialogFn, "confirmKickPlayerDialog", "n", "i"},
    {KickPlayerFn, "KickPlayer", "n", "i"},
    {GamercardFn, "Gamercard", "n", "ii"},
    {NothingFn, "ReviewPlayer", "n", "ii"},
    {OpenWaitingDialogFn, "openWaitingDialog", "n", ""},
    {CancelWaitingDialogFn, "cancelWaitingDialog", "n", ""},
    {InviteConfirmationFn, "InviteConfirmation", "n", "s"},
    {AnswerGameInviteFn, "AnswerGameInvite", "n", "ii"},
    {AnswerGameInviteFn, "AnswerGameInviteReal", "n", "ii"},
    {LogoutFn, "Logout", "n", ""},
    {LogoutNoExitFn, "LogoutNoExit", "n", ""},
    {NothingFn, "bootToDash", "n", "i"},
    {NothingFn, "titleUpdate", "n", ""},
    {NothingFn, "ToggleMute", "n", "ii"},
    {NothingFn, "MaxFriendLimitReached", "n", ""},
    {NothingFn, "SendFriendRequest", "n", "si"},
    {NothingFn, "AnswerFriendRequest", "n", "ii"},
    {NothingFn, "RemoveFriend", "n", "i"},
    {NothingFn, "SendGameInvite", "n", "ii"},
    {NothingFn, "CannotAcceptGameInvite", "n", ""},
    {NothingFn, "CancelGameInvite", "n", "i"},
    {NothingFn, "SendFeedback", "n", "iis"},
    {NothingFn, "LaunchFriendReqVoiceMenu", "n", "s"},
    {NothingFn, "LaunchGameInviteVoiceMenu", "n", "i"},
    {NothingFn, "LaunchReceiveVoiceMenu", "n", "i"},
    {NothingFn, "LaunchFeedbackMenu", "n", "is"},
    {NothingFn, "JoinFriendsGame", "n", "i"},
    {NothingFn, "SendFriendVoiceAttachmentPrompt", "n", "s"},
    {NothingFn, "SendVoiceAttachmentPrompt", "n", "ss"},
    {NothingFn, "ClearInvite", "n", ""},
    {NothingFn, "loadNetworkConfig", "n", "i"},
};
} // namespace

SNativeTable GetPlayerNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
