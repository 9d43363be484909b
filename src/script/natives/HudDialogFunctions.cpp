// Script functions of the HUD, cut scenes, popup dialogs, menus and the console: command
// lines, goal markers and messages, the cinematic and cut-scene modes with their control
// locks, fades and hold-fire switches, confirmation dialogs, the menu stack, movies and
// leaving the game.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "app/Cheats.h"
#include "app/Client.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/kinds/CameraMagnetEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "script/ConversationSystem.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/HudDialogFunctions.h"
#include "script/natives/NativeTables.h"
#include "ui/hud/Hud.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
const char* Text(const SScriptArgs* args, int32_t i)
{
    return GetScriptArgText(args, i);
}
const char* Localized(int32_t id)
{
    const char* text = id >= 0 && id <= 0xffff ? GetStrings().Get(uint16_t(id)) : nullptr;
    return text ? text : "";
}
// A truth argument: true only for a text that reads "TRUE" in any case (a number, 1 included,
// is false).
bool Truth(const SScriptArgs* args, int32_t i)
{
    const CVariable* v = GetScriptArg(args, i);
    return v && v->IsTrue();
}

// ---- Command lines ----

// A text that ends up inside a command line: refused when it holds ";" or a control byte
// (either would start or cut another command).
bool IsLineSafeText(const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p == ';' || *p < 0x20 || *p == 0x7f) return false;
    return true;
}

// "command text" run at once when the text is safe and the line fits its buffer.
template <int N> void RunMenuLine(const char* function, const char* command, const char* text)
{
    char line[N];
    const int32_t written = IsLineSafeText(text) ? snprintf(line, sizeof(line), "%s %s", command, text) : -1;
    if (written < 0 || written >= N)
    {
        ReportError("%s: command text refused: \"%.60s\"\n", function, text);
        return;
    }
    GetCommand().Execute(line);
}

CVariable* CommandFn(SScriptArgs* args)
{
    GetCommand().Queue(Text(args, 0));
    return nullptr;
}
CVariable* NothingFn(SScriptArgs*)
{
    return nullptr;
}

// ---- HUD ----

CVariable* InitHudFn(SScriptArgs*)
{
    GetHud().Start(false);
    return nullptr;
}
CVariable* SetGoalFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0)) GetHud().SetGoal(e->GetHandle());
    return nullptr;
}
CVariable* HudMessageFn(SScriptArgs* args)
{
    // A colour component the text does not give is 1.0.
    const SVec3 c = ReadScriptColour(Text(args, 2));
    const float colours[8] = {1.0f, 1.0f, 1.0f, 1.0f, c.x, c.y, c.z, 1.0f};
    CHud& hud = GetHud();
    hud.SetMessageMode(3);
    hud.AddMessage(Localized(GetScriptArgInt(args, 0)), GetScriptArgFloat(args, 1), colours, 3);
    return nullptr;
}
CVariable* SetDangerLevelFn(SScriptArgs* args)
{
    GetHud().SetDangerLevel(GetScriptArgFloat(args, 0));
    return nullptr;
}
CVariable* SetHudVisibleFn(SScriptArgs* args)
{
    GetHud().SetFlag6(!Truth(args, 0));
    return nullptr;
}
CVariable* CinematicStartFn(SScriptArgs* args)
{
    GetGameObject().StartCinematic();
    GetHud().StartCinematic(Text(args, 1), Text(args, 0));
    return nullptr;
}
CVariable* CinematicEndFn(SScriptArgs*)
{
    GetHud().EndCinematic();
    return nullptr;
}

// ---- Cut scenes, control locks and the hold-fire switches ----

CVariable* HeroNoTargetFn(SScriptArgs* args)
{
    CAi& ai = GetAiSystem();
    ai.SetNoTargetSwitches(Truth(args, 0), ai.GetEnemiesNoTarget());
    return nullptr;
}
CVariable* EnemiesNoTargetFn(SScriptArgs* args)
{
    CAi& ai = GetAiSystem();
    ai.SetNoTargetSwitches(ai.GetHeroNoTarget(), Truth(args, 0));
    return nullptr;
}
CVariable* LockControlsFn(SScriptArgs* args)
{
    GetGameObject().LockControls(GetScriptArgFloat(args, 0), -1);
    return nullptr;
}
CVariable* LockCombatFn(SScriptArgs* args)
{
    GetMap().SetCombatLocked(Truth(args, 0));
    return nullptr;
}

CVariable* LockConversationControlsFn(SScriptArgs* args)
{
    GetConversationSystem().SetAcceptEnabled(!Truth(args, 0));
    return nullptr;
}
// A start condition's test: met when the entity exists and its name is the text, byte for
// byte.
CVariable* AllowConvIfNameFn(SScriptArgs* args)
{
    const CEntity* entity = ScriptEntityArg(args, 0);
    GetConversationSystem().SetStartAllowed(entity &&
                                            std::strcmp(entity->GetName().c_str(), Text(args, 1)) == 0);
    return nullptr;
}
// The character-switching-off bit is the game's hand-over lock, which blocks the players'
// hero switches.
CVariable* SetCharSwitchingOnFn(SScriptArgs* args)
{
    GetGameObject().SetHandOverLocked(!Truth(args, 0));
    return nullptr;
}
// Points a camera magnet at another entity: the magnet takes the entity's name as its
// target and the camera resolves every magnet's target again.
CVariable* SetCameraMagnetTargetFn(SScriptArgs* args)
{
    CEntity* magnet = ScriptEntityArg(args, 0);
    SCameraMagnetData* data = GetCameraMagnetData(magnet);
    if (!data || !ScriptEntityArg(args, 1)) return nullptr;
    data->m_hTargetName.Assign(Text(args, 1));
    // A magnet whose old target was never found went inactive; the new target revives
    // the kind its definition gave it.
    data->m_iKind = static_cast<CCameraMagnetEntity*>(magnet)->GetMagnetType();
    GetCamera().RefreshMagnets();
    return nullptr;
}

// Every living actor (health above 0 or undying) told whether it may take targets.
void SetActorsNoTarget(bool on)
{
    IWorld* world = GetWorld();
    if (!world) return;
    for (int32_t i = world->NextInUse(0); i < CWorld::kSlots; i = world->NextInUse(i + 1))
    {
        CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (actor && (actor->GetHealth() > 0.0f || actor->IsUndying())) actor->SetNoTarget(on);
    }
}

// The fade to full alpha over 0.5 s and the wait of the calling script for as long; the
// integer 0 lets the script go on at once.
CVariable* FadeAndWait(bool fade)
{
    if (!fade) return GetScriptSystem()->MakeInt(0);
    GetHud().StartFade(1.0f, 0.5f, false);
    GetScriptSystem()->Schedule(GetGameTime() + 0.5f, nullptr);
    return nullptr;
}

CVariable* StartCutSceneFn(SScriptArgs* args)
{
    const bool fade = Truth(args, 0), keepTargets = Truth(args, 1);
    GetGameObject().StartCinematic();
    GetGameObject().LockControls(-1.0f, -1);
    GetHud().StartCutScene();
    if (!keepTargets)
    {
        GetAiSystem().SetNoTargetSwitches(true, true);
        SetActorsNoTarget(true);
    }
    return FadeAndWait(fade);
}
CVariable* EndCutSceneFn(SScriptArgs* args)
{
    const bool fade = Truth(args, 0), resetCamera = Truth(args, 1);
    GetHud().EndCutScene();
    GetAiSystem().SetNoTargetSwitches(false, false);
    SetActorsNoTarget(false);
    if (resetCamera) GetCamera().RestoreView();
    GetGameObject().LockControls(0.1f, -1);
    GetCamera().RequestSnap();
    return FadeAndWait(fade);
}

// ---- Popup dialogs ----

// The controller that answers a script's dialog: the activator's player slot when a player
// drives it (and the network core does not stand in for it), else the menu controllers.
int32_t ScriptDialogOwner()
{
    const CActor* actor = AsActor(ScriptActivatorEntity());
    if (actor && !actor->IsAiControlled() && actor->GetPlayerIndex() >= 0 && GetNetManager().GetFlag() != 1)
        return actor->GetPlayerIndex();
    return -1;
}
CVariable* CreatePopupDialogXmlFn(SScriptArgs* args)
{
    const int32_t owner = ScriptDialogOwner();
    GetPopupDialog().SetFlag7(true);
    GetPopupDialog().LoadDialog(Text(args, 0), 12, owner, nullptr);
    return nullptr;
}
CVariable* CreatePopupDialogXmlFilterFn(SScriptArgs* args)
{
    const int32_t owner = ScriptDialogOwner();
    GetPopupDialog().SetFlag7(true);
    GetPopupDialog().LoadDialog(Text(args, 0), 12, owner, Text(args, 1));
    return nullptr;
}

void ConfirmDialog(const SScriptArgs* args, bool hostOnly)
{
    char text[512];
    FormatConfirmText(Localized(GetScriptArgInt(args, 0)), Text(args, 1), Text(args, 2), text,
                      int32_t(sizeof(text)));
    char escaped[512];
    GetMenuMgr().EscapeMenuText(text, escaped, int32_t(sizeof(escaped)), int32_t(sizeof(escaped)) - 1);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(escaped);
    popup.AddOption(Localized(2026), Text(args, 3), "", true, false, false);
    popup.AddOption(Localized(2027), "", "", true, false, false);
    popup.SetSelection(1);
    popup.SetFlag7(hostOnly);
    popup.Show();
}
CVariable* AreYouSureFn(SScriptArgs* args)
{
    ConfirmDialog(args, true);
    return nullptr;
}
CVariable* AreYouSureNotHostOnlyFn(SScriptArgs* args)
{
    ConfirmDialog(args, false);
    return nullptr;
}
CVariable* GameOverLoadGameDialogFn(SScriptArgs*)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(Localized(3317));
    popup.AddOption(Localized(2027), "", "", true, false, false);
    popup.AddOption(Localized(2026), "saveloadProcess(3)", "", true, false, false);
    popup.SetCanCancel(true);
    popup.Show();
    return nullptr;
}
CVariable* CheatDialogFn(SScriptArgs* args)
{
    GetCheats().OnCheatDialogAnswer(GetScriptArgInt(args, 0));
    return nullptr;
}

// ---- Menus, movies and leaving ----

CVariable* OpenMenuFn(SScriptArgs* args)
{
    RunMenuLine<256>("openmenu", "openmenu", Text(args, 0));
    return nullptr;
}
CVariable* CloseMenuFn(SScriptArgs* args)
{
    RunMenuLine<256>("closemenu", "closemenu", Text(args, 0));
    return nullptr;
}
CVariable* TarnwingMenuFn(SScriptArgs* args)
{
    char line[128];
    if (!BuildCommandLine(line, "settarnwingparms", Text(args, 0), Text(args, 1), Text(args, 2), "FALSE",
                          "FALSE"))
    {
        ReportError("tarnwingMenu: travel texts refused: \"%.40s\" \"%.40s\" \"%.40s\"\n", Text(args, 0),
                    Text(args, 1), Text(args, 2));
        return nullptr;
    }
    GetCommand().Execute(line);
    GetMenuMgr().OpenCharactersMenu();
    return nullptr;
}
// No command takes the line, so it changes nothing; it is built and run as asked.
CVariable* LoadMapOpenMenuFn(SScriptArgs* args)
{
    char line[256];
    if (strlen(Text(args, 0)) > 63 || strlen(Text(args, 1)) > 63 ||
        !BuildCommandLine(line, "loadmapopenmenu", Text(args, 0), Text(args, 1)))
    {
        ReportError("loadMapOpenMenu: zone or menu refused: \"%.40s\" \"%.40s\"\n", Text(args, 0),
                    Text(args, 1));
        return nullptr;
    }
    GetCommand().Execute(line);
    return nullptr;
}
CVariable* StartMovieFn(SScriptArgs* args)
{
    StartScriptMovie(Text(args, 0), Text(args, 1));
    return nullptr;
}
CVariable* SetupHostFn(SScriptArgs*)
{
    GetCommand().Queue("setuphost");
    return nullptr;
}
CVariable* StartGameDiffDialogFn(SScriptArgs*)
{
    GetCommand().Queue("startgamedialog");
    return nullptr;
}
CVariable* MainMenuExitDialogFn(SScriptArgs*)
{
    GetCommand().Execute("mainmenuexit");
    return nullptr;
}
CVariable* StartMenuExitFn(SScriptArgs*)
{
    GetCommand().Execute("mainmenuexit start");
    return nullptr;
}
CVariable* SetMyteamTypeFn(SScriptArgs* args)
{
    IMenuMgr& menus = GetMenuMgr();
    const int32_t type = GetScriptArgInt(args, 0);
    if (type == 1) menus.SetTeamChanged(true);
    if (type == 0) menus.SetTeamChanged(false);
    menus.RequestMenu("myteam", nullptr);
    return nullptr;
}
CVariable* MyteamConfirmFn(SScriptArgs*)
{
    if (SGameState* state = GetGameObject().GetSavedState()) state->uTeamFlags |= 1u;
    GetMenuMgr().SetTeamChanged(true);
    GetMenuMgr().OpenCharactersMenu();
    return nullptr;
}
CVariable* ConfirmMenuCancelFn(SScriptArgs*)
{
    GetMenuMgr().SignalLiveMenu();
    return nullptr;
}
CVariable* ExitGameFn(SScriptArgs*)
{
    GetNetPlayManager().EndSession(true, false);
    GetMenuMgr().CloseAllMenus();
    CPopupDialog& popup = GetPopupDialog();
    popup.CloseAll();
    popup.Begin(3);
    popup.Begin(0);
    if (IClient* client = GetClient()) client->RequestQuit();
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {CommandFn, "command", "n", "s"},
    {NothingFn, "display", "n", "s"},
    {NothingFn, "startVideoRecord", "n", "s"},
    {NothingFn, "stopVideoRecord", "n", ""},
    {InitHudFn, "initHud", "n", ""},
    {SetGoalFn, "setGoal", "n", "a"},
    {HudMessageFn, "hudMessage", "n", "ifs"},
    {SetDangerLevelFn, "setDangerLevel", "n", "f"},
    {SetHudVisibleFn, "setHudVisible", "n", "a"},
    {CinematicStartFn, "cinematicStart", "n", "ss"},
    {CinematicEndFn, "cinematicEnd", "n", ""},
    {HeroNoTargetFn, "heroNoTarget", "n", "a"},
    {EnemiesNoTargetFn, "enemiesNoTarget", "n", "a"},
    {LockControlsFn, "lockControls", "n", "f"},
    {LockCombatFn, "lockCombat", "n", "a"},
    {LockConversationControlsFn, "lockConversationControls", "n", "a"},
    {AllowConvIfNameFn, "allowConvIfName", "n", "as"},
    {SetCharSwitchingOnFn, "setCharSwitchingOn", "n", "a"},
    {SetCameraMagnetTargetFn, "setCameraMagnetTarget", "n", "as"},
    {StartCutSceneFn, "startCutScene", "w", "aa"},
    {EndCutSceneFn, "endCutScene", "w", "aa"},
    {CreatePopupDialogXmlFn, "createPopupDialogXml", "n", "s"},
    {CreatePopupDialogXmlFilterFn, "createPopupDialogXmlFilter", "n", "ss"},
    {AreYouSureFn, "AreYouSure", "n", "isss"},
    {AreYouSureNotHostOnlyFn, "AreYouSureNotHostOnly", "n", "isss"},
    {GameOverLoadGameDialogFn, "gameOverLoadGameDialog", "n", ""},
    {CheatDialogFn, "cheatDialog", "n", "i"},
    {OpenMenuFn, "openmenu", "n", "s"},
    {CloseMenuFn, "closemenu", "n", "s"},
    {TarnwingMenuFn, "tarnwingMenu", "n", "sss"},
    {LoadMapOpenMenuFn, "loadMapOpenMenu", "n", "ss"},
    {StartMovieFn, "startMovie", "n", "ss"},
    {SetupHostFn, "setupHost", "n", ""},
    {StartGameDiffDialogFn, "startGameDiffDialog", "n", ""},
    {MainMenuExitDialogFn, "mainMenuExitDialog", "n", ""},
    {StartMenuExitFn, "startMenuExit", "n", ""},
    {SetMyteamTypeFn, "setMyteamType", "n", "i"},
    {MyteamConfirmFn, "myteamConfirm", "n", ""},
    {ConfirmMenuCancelFn, "confirmMenuCancel", "n", ""},
    {ExitGameFn, "exitGame", "n", ""},
};
} // namespace

void FormatConfirmText(const char* format, const char* first, const char* second, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    out[0] = 0;
    if (!format) format = "";
    if (!first || !first[0])
    {
        strcpy_Safe(out, format, size);
        return;
    }
    // The script texts, each "}" shown as a blank.
    char texts[2][128] = {};
    const char* given[2] = {first, second && second[0] ? second : nullptr};
    int32_t count = 0;
    for (int32_t t = 0; t < 2 && given[t]; ++t, ++count)
    {
        strcpy_Safe(texts[t], given[t], int32_t(sizeof(texts[t])));
        for (char* p = texts[t]; *p; ++p)
            if (*p == '}') *p = ' ';
    }
    // Only "%s" takes a text, as many as were given; any other "%" shows as it stands.
    int32_t used = 0, n = 0;
    for (const char* p = format; *p && n < size - 1;)
    {
        if (p[0] == '%' && p[1] == 's' && used < count)
        {
            for (const char* s = texts[used]; *s && n < size - 1; ++s)
                out[n++] = *s;
            ++used;
            p += 2;
            continue;
        }
        out[n++] = *p++;
    }
    out[n] = 0;
}

void StartScriptMovie(const char* movie, const char* second)
{
    if (!movie || !movie[0]) return;
    IMenuMgr& menus = GetMenuMgr();
    // The script's movie takes the screen: the live menu's background movies stop.
    if (CMenu* live = menus.GetLiveMenu()) live->SetBackgroundMovies("", "");
    menus.SetNextMovie(movie);
    menus.SetNextMovie2(second ? second : "");
    GetPopupDialog().CloseAll();
    GetCommand().Execute("openmenu movie");
}

SNativeTable GetHudDialogNatives()
{
    // The review gallery's movie items start their movie as this family's startMovie does;
    // an item names its movie file ("movies/intro.bik"), the movie is its base name.
    SReviewPathsHooks hooks;
    hooks.m_pfnStartMovie = [](const char* movie)
    {
        if (!movie || !movie[0]) return false;
        const char* slash = strrchr(movie, '/');
        const char* base = slash ? slash + 1 : movie;
        char name[64];
        strcpy_Safe(name, base, int32_t(sizeof(name)));
        if (char* dot = strrchr(name, '.')) *dot = 0;
        if (!name[0]) return false;
        StartScriptMovie(name, "");
        return true;
    };
    GetReviewPaths().SetHooks(hooks);
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
