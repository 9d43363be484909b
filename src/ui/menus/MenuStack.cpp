// The menu stack: menus requested by name open on the next update, one live at a time,
// a menu opened over a live one waits for the live one's close, and earlier menus wait on
// a return stack of ten so that closing a menu reopens the one before as it was.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/Client.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"
#include "core/precache/PrecacheMgr.h"
#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuPDA.h"
#include "ui/menus/TeamTravel.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Carries menus from request to close. RequestMenu only notes a name, and ProcessPendingMenu hands
// it to OpenMenu, which loads the menu and makes it live, or queues it and closes the live one
// first. The transition state is 0 at rest, 1 while opening and 2 while closing; StepTransition
// ends an opening by running the open command and a closing through OnMenuClosed. That function
// opens the queued menu or requests the one taken from the return stack. OpenMenu pauses the
// clock, and OnMenuClosed resumes it once no menu is live or requested.
constexpr uint32_t kMenuCategory = 14;
// The scene animations the transitions play; the open one is empty unless set.
const char* g_pszOpenAnim = "";
const char* g_pszCloseAnim = "close";

void Copy(char* out, const char* in, int32_t size)
{
    // A null source is copied as an empty string, so callers may pass missing names and arguments,
    // and may clear a field this way.
    strcpy_Safe(out, in ? in : "", size);
}

// Appends the line to a 256-character command line only when all of it fits.
void AppendLine(char* line, const char* extra)
{
    if (!extra || !extra[0]) return;
    const size_t have = std::strlen(line);
    const size_t more = std::strlen(extra);
    // The terminator needs the last place: with a line size of 256, 200 characters take 55 more
    // (255) but not 56. The pieces are joined without a separator.
    if (have + more >= size_t(CMenu::kLineSize)) return;
    std::memcpy(line + have, extra, more + 1);
}

// The interned name of a scene animation, as the menus' segments hold their types: 0 for an
// empty name.
uint32_t AnimName(const char* name)
{
    return name && name[0] ? handle_str<2>(name).value() : 0u;
}

bool IsZoneLoaded()
{
    // No map object counts as no zone.
    CMap* map = GetGameObject().GetMapObject();
    return map && map->IsZoneActive();
}

// Opening these does not count as the player having opened a menu.
bool IsPassiveMenu(const char* name)
{
    // The first four names must match whole, in any case. "legal" and "ESRB_warning" may stand
    // anywhere in the name but are case-sensitive, so "legal_1" matches and "Legal_1" does not.
    return strcasecmp(name, "loading") == 0 || strcasecmp(name, "movie") == 0 ||
           strcasecmp(name, "image_viewer") == 0 || strcasecmp(name, "blank") == 0 ||
           std::strstr(name, "legal") != nullptr || std::strstr(name, "ESRB_warning") != nullptr;
}

void StopRumble()
{
    IInput& input = GetInput();
    for (int32_t c = 0; c < input.GetControllerCount(); ++c)
    {
        input.Rumble(c, 1, 0.0f, 0.0f);
        input.Rumble(c, 0, 0.0f, 0.0f);
    }
}

// Builds "ui/menus/" + prefix + name + ".xmlb": the name only when the whole stays
// below 128 characters, the extension only when it fits after it.
void MenuFilePath(char (&out)[128], const char* prefix, const char* name)
{
    std::snprintf(out, sizeof(out), "ui/menus/%s", prefix);
    size_t length = std::strlen(out);
    const size_t nameLength = std::strlen(name);
    // With the prefix "ng_" the path starts at 12 characters, so the name "main" makes 16 and the
    // extension 21. A name of 116 characters would reach 128 and is left out whole, not cut.
    if (length + nameLength < sizeof(out))
    {
        std::memcpy(out + length, name, nameLength + 1);
        length += nameLength;
    }
    // Six bytes are copied because the terminator moves along with the five characters of the
    // extension.
    if (length + 5 < sizeof(out)) std::memcpy(out + length, ".xmlb", 6);
}
} // namespace

void CMenuMgr::RequestMenu(const char* name, const char* argumentLine)
{
    // Cut to 99 characters first, then to the fields.
    char cut[100];
    // There is one request slot: a newer request replaces the older one, and a null or empty name
    // cancels it.
    Copy(cut, name, int32_t(sizeof(cut)));
    Copy(m_szRequestedMenu, cut, kNameSize);
    Copy(cut, argumentLine, int32_t(sizeof(cut)));
    Copy(m_szRequestedArgs, cut, int32_t(sizeof(m_szRequestedArgs)));
}

void CMenuMgr::OpenMenuByName(const char* name, const char* argumentLine)
{
    RequestMenu(name, argumentLine);
}

void CMenuMgr::ProcessPendingMenu()
{
    if (!m_szRequestedMenu[0]) return;
    char name[kNameSize];
    char arguments[128];
    // The request is copied out and cleared before the menu opens. Opening can run commands that
    // request another menu, and clearing afterwards would wipe that new request.
    Copy(name, m_szRequestedMenu, kNameSize);
    Copy(arguments, m_szRequestedArgs, int32_t(sizeof(arguments)));
    m_szRequestedMenu[0] = 0;
    m_szRequestedArgs[0] = 0;
    OpenMenu(name, arguments);
}

const char* CMenuMgr::GetRequestedMenuName() const
{
    return m_szRequestedMenu;
}

void OpenMenu(const char* name, const char* arguments)
{
    CMenuMgr& menus = GetMenuMgr();
    if (!name || !name[0]) return;
    GetClient()->RenderFrame(0);
    if (!IsPassiveMenu(name)) menus.MarkMenuOpened();
    GetClient()->RenderFrame(0);
    // Asking for the menu that is already live, in any case of letters, changes nothing; it ends
    // before the clock is paused.
    if (menus.m_pLive && strcasecmp(menus.m_pLive->GetName(), name) == 0) return;
    StopRumble();
    GetClock().Pause();
    if (menus.m_pLive)
    {
        // The live menu goes on the return stack, and the new name is queued before CloseMenu is
        // called: CanCloseMenu counts the queued name as a reason to allow the close, and
        // OnMenuClosed opens it. If a close is already running, no second one starts, and the new
        // name is picked up when it ends.
        PushMenuHistory(menus.m_pLive);
        Copy(menus.m_transition.m_szQueuedName, name, int32_t(sizeof(menus.m_transition.m_szQueuedName)));
        Copy(menus.m_transition.m_szQueuedArgs, arguments,
             int32_t(sizeof(menus.m_transition.m_szQueuedArgs)));
        menus.CloseMenu(nullptr, "");
        return;
    }
    // A menu still in the store is used again; LoadMenu is the costly way and destroys all stored
    // menus first.
    CMenu* menu = menus.m_menus.Find(name);
    if (!menu) menu = LoadMenu(name);
    if (!menu || menu == menus.m_pLive) return;
    AppendLine(menu->GetOpenCommandLine(), arguments);
    // The restore record is the one OnMenuClosed took from the return stack, so a menu that is
    // returned to gets its saved state in OnOpen.
    MakeLive(menu, &menus.m_restore);
}

CMenu* LoadMenu(const char* name)
{
    CMenuMgr& menus = GetMenuMgr();
    // The time spent loading is measured and handed to SkipFrameTime at the end, so that a slow
    // load does not count as one very long menu frame.
    const float started = GetClock().GetSeconds(true);
    menus.m_fFrameTime = 0.0f;
    GetSoundSystem()->FadeOutAll(0.0f);
    menus.StopMovie();
    GetInput().RefreshLocalDevices();

    menus.m_menus.DestroyAll();
    // The scene is cleared only once the store is really empty, since menus that remain could
    // still use it.
    if (menus.m_menus.GetCount() == 0)
    {
        menus.ClearMenuScene();
        menus.CreateRectListModel();
    }
    if (menus.m_uFlagsB & CMenuMgr::kReturnToGame)
    {
        // A team menu load has already drawn its loading picture in OpenCharactersMenu, so this is
        // skipped for it. The flag is cleared after the call because ReturnToGame tests it to get
        // past its check for an active menu.
        if (!(menus.m_uFlagsB & CMenuMgr::kTeamMenuLoading)) menus.ReturnToGame();
        menus.SetFlagB(CMenuMgr::kReturnToGame, false);
    }

    CMenu* menu = nullptr;
    XmlbDocument document;
    const XmlbNode* root = nullptr;
    const bool loaded = LoadMenuFile(name, document, root);
    // A file that was read but has no MENU root gives no menu, and no error is reported for it
    // either.
    if (loaded && root)
    {
        menu = CreateMenuByType(menus.m_menus, name, root->FindAttribute("type"));
        if (menu)
        {
            menu->SetName(name);
            menu->Load(root);
            menu->m_uFlagsB &= uint8_t(~CMenu::kLoading);
        }
    }
    // The document is released only after the menu has read its nodes. A failure for "main" is
    // passed over, as the fallback below itself leads to the main menu.
    if (loaded)
        document.Release();
    else if (strcasecmp(name, "main") != 0)
    {
        // Without a zone the game has nothing to show but the main menu: leave to it. In a
        // running game the missing menu is reported and play goes on.
        ReportError("CMenuMgr: menu \"%s\" has no readable menu file\n", name);
        if (!IsZoneLoaded()) GetCommand().Execute("mainmenuexit 1");
    }
    menus.SkipFrameTime(GetClock().GetSeconds(true) - started);
    return menu;
}

bool LoadMenuFile(const char* name, XmlbDocument& document, const XmlbNode*& outRoot)
{
    outRoot = nullptr;
    if (!name) return false;
    char file[64];
    std::snprintf(file, sizeof(file), "packages/generated/maps/package/menus/ng_%s.pkgb", name);
    // The "ng_" variant is tried only when its package file exists. For "options" that means
    // ng_options first and then options, both for the package and for the menu file.
    const bool ngPackage = GetFileMgr().FileExists(file);
    char package[128];
    bool packageLoaded = false;
    if (ngPackage)
    {
        std::snprintf(package, sizeof(package), "generated/maps/package/menus/ng_%s", name);
        packageLoaded = GetPrecacheMgr().LoadPackage(package, kMenuCategory);
    }
    if (!packageLoaded)
    {
        std::snprintf(package, sizeof(package), "generated/maps/package/menus/%s", name);
        // The result is not tested; whether the menu can be opened is decided by the document load
        // below.
        GetPrecacheMgr().LoadPackage(package, kMenuCategory);
    }
    char path[128];
    bool loaded = false;
    if (ngPackage)
    {
        MenuFilePath(path, "ng_", name);
        loaded = document.Load(path, false, kMenuCategory, false);
    }
    if (!loaded)
    {
        MenuFilePath(path, "", name);
        loaded = document.Load(path, false, kMenuCategory, false);
    }
    if (!loaded)
    {
        document.Release();
        return false;
    }
    // The root may be null although the file was read, so the function can return true with no
    // root, and the caller has to test both.
    outRoot = document.GetRoot("MENU");
    GetMenuMgr().SetFlagB(CMenuMgr::kLoadUnderWay, false);
    return true;
}

void MakeLive(CMenu* menu, const SMenuHistoryRecord* record)
{
    CMenuMgr& menus = GetMenuMgr();
    if (!menu) return;
    const float started = GetClock().GetSeconds(true);
    GetSoundSystem()->FadeOutAll(0.0f);
    menus.SkipFrameTime(GetClock().GetSeconds(true) - started);
    GetInput().RefreshLocalDevices();
    GetInput().LatchActions(-1);
    // A menu that pauses the game silences the music, and other menus make sure it is playing.
    if (menu->m_uFlagsA & CMenu::kGamePause)
        GetGameSound().StopMusic();
    else
        GetGameSound().StartMusic(false);
    menus.LoadFrontEndScenes();
    // The menu has to be live before the transition begins, because StartFadeOutIfDue and
    // IsTransitionDone both look at m_pLive.
    menus.SetLiveMenu(menu);
    menus.SetFramePerspective(0, (menu->m_uFlagsB & CMenu::kPerspectiveCamera) != 0);
    menus.SetFrameLighting(0, (menu->m_uFlagsB & CMenu::kLighting) != 0);
    menu->AttachItemGeometry();
    // The opening is set up before OnOpen, because OnOpen may close the menu again. Set up
    // afterwards, it would overwrite the state of that close.
    menus.BeginOpenTransition(menu);
    menus.StartFadeOutIfDue();
    menu->OnOpen(record);
    // The screen's open step may have closed it (the loading screen hands the zone over).
    if (menus.m_pLive != menu) return;
    // An opening with nothing to fade or animate has ended already: its open command runs
    // now rather than a frame later, so that nothing waits on a menu that is fully open.
    if (menus.m_transition.m_uState == 1 && !menus.IsTransitionDone()) return;
    menus.ResetMenuState();
    menu->RunOpenCommand();
}

void CMenuMgr::SetLiveMenu(CMenu* menu)
{
    // Only a change from one menu to a different one counts as leaving it; making the same menu
    // live again keeps the last name.
    if (m_pLive && m_pLive != menu) Copy(m_szLastMenu, m_pLive->GetName(), int32_t(sizeof(m_szLastMenu)));
    // The team menu has arrived, which ends the loading state that OpenCharactersMenu began.
    if (menu && menu->m_eKind == CMenu::kKindTeam) SetFlagB(kTeamMenuLoading, false);
    m_pLive = menu;
    // With a null menu the current name is kept, so it still tells which menu was live last.
    if (menu) Copy(m_szCurrentMenu, menu->GetName(), kNameSize);
}

void CMenuMgr::BeginOpenTransition(CMenu* menu)
{
    m_transition.m_uFlags = 0;
    m_transition.m_uState = 0;
    m_uFlagsB &= uint8_t(~kLoadUnderWay);
    m_transition.m_uFadeKind = 0;
    if (menu->m_uFlagsA & CMenu::kFadeIn)
    {
        m_transition.m_uFadeKind = 1;
        // Fade kind 1 takes 0.1 s. A menu without kFadeIn uses a time of zero instead, which also
        // removes darkness left by the previous menu's fade-out.
        StartMenuFade(0.0f, 0.1f, false);
    }
    else
        StartMenuFade(0.0f, 0.0f, false);
    menu->PlaySceneAnim(AnimName(g_pszOpenAnim), 2);
    m_transition.m_uState = 1;
}

void CMenuMgr::StartFadeOutIfDue()
{
    if (!m_pLive || m_transition.m_uFadeKind != 2 || IsFadeActive()) return;
    // A channel-0 segment with more than 0.1 s left delays the fade until it nears its end.
    if (const SMenuSceneAnim* segment = m_pLive->GetSceneAnimChannel(0);
        segment && segment->m_fRemaining > 0.1f)
        return;
    StartMenuFade(1.0f, 0.1f, false);
}

void CMenuMgr::CloseMenu(const char*, const char* commandLine)
{
    bool returnsToPlay = false;
    // The answer on returning to play is taken before the close, because the close can pop the
    // return stack and file a request, both of which would change it.
    if (!CanCloseMenu(&returnsToPlay)) return;
    if (!(m_uFlagsB & kLoadUnderWay) && m_pLive)
    {
        StopMovie();
        // The extra commands are added first, since StartCloseLive can carry the whole close
        // through before it returns.
        AppendLine(m_pLive->GetCloseCommandLine(), commandLine);
        StartCloseLive(m_pLive);
    }
    const int32_t secondary = GetInput().GetSecondaryController();
    // Control goes back to the stored controller only when play resumes, not when another menu
    // follows. A negative value means none is stored.
    if (returnsToPlay && secondary >= 0)
    {
        SetMenuController(secondary);
        GetInput().SetPrimaryController(secondary);
    }
}

bool CMenuMgr::CanCloseMenu(bool* outReturnsToPlay) const
{
    const bool pending = GetTeamTravelRequest().Has(STeamTravelRequest::kPending) ||
                         m_szRequestedMenu[0] != 0 || m_transition.m_szQueuedName[0] != 0;
    const bool historyEmpty = m_iHistory == 0;
    const bool zoneReady = IsZoneLoaded() && !GetGameObject().GetStateFlag0();
    if (outReturnsToPlay) *outReturnsToPlay = !pending && historyEmpty && zoneReady;
    // Refuses one case: no earlier menu, no playable zone and nothing pending, where closing would
    // leave nothing to show. With an empty stack and a ready zone the close is allowed and returns
    // to play; with two menus on the stack it is allowed but does not.
    return !(historyEmpty && !zoneReady && !pending);
}

void CMenuMgr::StartCloseLive(CMenu* menu)
{
    if (!menu) return;
    m_transition.m_uFlags = 0;
    m_transition.m_uState = 0;
    m_transition.m_uFadeKind = 0;
    // In an online session, the last menu over a loaded zone, or the team menu, closes without
    // fade or animation. The state then stays 0, and this call itself goes on to OnMenuClosed.
    const bool closesAtOnce = GetNetPlayManager().IsSessionActive() && !m_szRequestedMenu[0] &&
                              m_iHistory == 0 && (IsZoneLoaded() || menu->m_eKind == CMenu::kKindTeam);
    if (!closesAtOnce)
    {
        if (menu->m_uFlagsA & CMenu::kFadeOut) m_transition.m_uFadeKind = 2;
        menu->PlaySceneAnim(AnimName(g_pszCloseAnim), 2);
        m_transition.m_uState = 2;
        // A close under way: further close requests wait for it instead of starting the
        // close animation over (a screen that asks every frame would never finish).
        m_uFlagsB |= kLoadUnderWay;
    }
    StartFadeOutIfDue();
    menu->StartClose();
    // With state 2 the menu stays live while it fades and animates, and StepTransition finishes
    // the close later.
    if (m_transition.m_uState == 2) return;
    OnMenuClosed(menu);
}

void CMenuMgr::StepTransition()
{
    if (!m_pLive || (m_transition.m_uState != 1 && m_transition.m_uState != 2)) return;
    SkipMenuTransition(m_pLive);
    // The step before may have changed the live menu, so the pointer is tested again.
    if (!m_pLive || !IsTransitionDone()) return;
    if (m_transition.m_uState == 1)
    {
        // The state is reset before the open command runs, because that command may close the
        // menu; resetting afterwards would wipe out the close it started.
        ResetMenuState();
        m_pLive->RunOpenCommand();
        return;
    }
    OnMenuClosed(m_pLive);
}

bool CMenuMgr::IsTransitionDone() const
{
    // Bit 0 is a hold: PlayCloseAnimation sets it and ClearMenuState removes it, and until then no
    // transition counts as done.
    if (GetMenuFadeTime() > 0.0f || (m_transition.m_uFlags & 1)) return false;
    // Without a live menu or a channel-0 segment there is no animation to wait for, and the fade
    // alone decides.
    if (m_pLive)
        if (const SMenuSceneAnim* segment = m_pLive->GetSceneAnimChannel(0)) return IsMenuAnimDone(segment);
    return true;
}

void OnMenuClosed(CMenu* menu)
{
    CMenuMgr& menus = GetMenuMgr();
    if (!menu) return;
    GetInput().LatchActions(-1);
    menu->DetachItemGeometry();
    menus.ReleaseFrontEndScenes();
    // The close step runs while the menu is still the live one, so code it calls can still find it
    // through GetLiveMenu.
    menu->OnClose();
    Copy(menus.m_szLastMenu, menu->GetName(), int32_t(sizeof(menus.m_szLastMenu)));
    // Compared first, since the close step may already have put another menu in its place.
    if (menus.m_pLive == menu) menus.m_pLive = nullptr;
    menus.m_transition.m_uState = 0;
    const bool clearOnClose = (menu->m_uFlagsB & CMenu::kClearOnClose) != 0;
    if (clearOnClose)
    {
        // The stack empties at once; the closed menu itself is destroyed at the next
        // update rather than here, where its close is still running.
        menus.ClearMenuHistory();
        menu->m_uFlagsA |= CMenu::kDiscard;
    }
    if (menus.m_transition.m_szQueuedName[0])
    {
        menu->m_uFlagsA |= CMenu::kDiscard;
        char name[128];
        char arguments[128];
        // The queue is copied out and emptied before the menu opens; left filled, it would count
        // as pending in CanCloseMenu and be opened again at the next close.
        Copy(name, menus.m_transition.m_szQueuedName, int32_t(sizeof(name)));
        Copy(arguments, menus.m_transition.m_szQueuedArgs, int32_t(sizeof(arguments)));
        menus.m_transition.m_szQueuedName[0] = 0;
        menus.m_transition.m_szQueuedArgs[0] = 0;
        OpenMenu(name, arguments);
    }
    else
    {
        SMenuHistoryRecord record;
        // With nothing queued, the menu underneath comes back. It is only requested here and opens
        // at a later ProcessPendingMenu, so its saved state waits in m_restore until then.
        PopMenuHistory(record, menu);
        if (record.m_szMenu[0])
        {
            menu->m_uFlagsA |= CMenu::kDiscard;
            menus.OpenMenuByName(record.m_szMenu, "");
            menus.m_restore = record;
        }
        if (menus.m_iHistory == 0)
        {
            // The last menu closed: the music comes back (a no-op while it plays).
            GetGameSound().StartMusic(false);
        }
    }
    // Going back to an earlier menu leaves a request behind, so the clock stays paused between the
    // two menus.
    if (!menus.m_pLive && !menus.m_szRequestedMenu[0]) GetClock().Resume();
    menus.SetFlagB(CMenuMgr::kLoadUnderWay, false);
}

void PushMenuHistory(CMenu* menu)
{
    CMenuMgr& menus = GetMenuMgr();
    // A full stack takes no further menu, and nothing is overwritten: the menu is simply not
    // returned to later.
    if (!menu || (menu->m_uFlagsA & CMenu::kNoStack) || menus.m_iHistory >= CMenuMgr::kHistorySize) return;
    // A menu already on the stack is not added twice, which keeps menus that open each other from
    // filling it.
    if (menus.IsMenuInHistory(menu->GetName())) return;
    SMenuHistoryRecord& record = menus.m_aHistory[menus.m_iHistory];
    record.Clear();
    const bool saved = menu->SaveHistory(record);
    // Bit 0 records whether the menu saved its state; the other flag bits stay as SaveHistory left
    // them.
    record.m_uFlags = uint8_t((record.m_uFlags & ~1u) | (saved ? 1u : 0u));
    ++menus.m_iHistory;
}

SMenuHistoryRecord& PopMenuHistory(SMenuHistoryRecord& outRecord, CMenu* closingMenu)
{
    CMenuMgr& menus = GetMenuMgr();
    outRecord.Clear();
    while (menus.m_iHistory > 0)
    {
        outRecord = menus.m_aHistory[--menus.m_iHistory];
        const bool same = closingMenu && strcasecmp(outRecord.m_szMenu, closingMenu->GetName()) == 0;
        // Records of the closing menu itself are passed over. With main and options stacked and
        // options closing, options is dropped and main returned. If the record is the last one, it
        // is returned even when the name is the same.
        if (!same || menus.m_iHistory == 0) break;
    }
    return outRecord;
}

void CMenuMgr::ClearMenuHistory()
{
    // Only the count is reset; PushMenuHistory clears a record before using it again.
    m_iHistory = 0;
}

int32_t CMenuMgr::GetMenuHistoryCount() const
{
    return m_iHistory;
}

bool CMenuMgr::IsMenuInHistory(const char* name) const
{
    for (int32_t i = 0; name && i < m_iHistory; ++i)
        if (strcasecmp(m_aHistory[i].m_szMenu, name) == 0) return true;
    return false;
}

bool CMenuMgr::ReturnToMenu(const char* name, bool dropIt)
{
    CMenuPDA::ClearRememberedFocus();
    // The search runs from the newest record and drops the ones above the match. With main,
    // options and audio stacked, "options" leaves two records, or one with dropIt. A name that is
    // not found changes nothing, and the live menu is not closed here.
    for (int32_t i = m_iHistory - 1; name && i >= 0; --i)
    {
        if (strcasecmp(m_aHistory[i].m_szMenu, name) != 0) continue;
        m_iHistory = i + 1;
        if (dropIt)
            m_iHistory = i;
        else
        {
            // The menu stays on the stack but forgets its focus and item state, so it comes back
            // as if newly opened.
            m_aHistory[i].m_szFocusItem[0] = 0;
            m_aHistory[i].m_auItemState[0] = m_aHistory[i].m_auItemState[1] = 0;
        }
        break;
    }
    // The online screens keep no lobby texts of their own to clear here.
    return false;
}

void CMenuMgr::KillMenus(bool keepHistory)
{
    if (!keepHistory) ClearMenuHistory();
    if (CMenu* menu = m_pLive)
    {
        StartCloseLive(menu);
        // The close may have started an animation; it is completed at once, because the store is
        // destroyed below and the menu must not outlive it as the live one.
        if (m_pLive == menu) OnMenuClosed(menu);
        if (m_pLive == menu)
        {
            Copy(m_szLastMenu, menu->GetName(), int32_t(sizeof(m_szLastMenu)));
            m_pLive = nullptr;
        }
    }
    SetMenuScene("", 14);
    m_menus.DestroyAll();
    ReleaseUISounds();
}

void CMenuMgr::CloseAllMenus()
{
    m_transition.m_uFlags = 0;
    m_transition.m_uState = 0;
    // The queued menu is dropped before the kill, or OnMenuClosed would open it in the middle of
    // closing everything.
    m_transition.m_szQueuedName[0] = 0;
    KillMenus(false);
}

bool CMenuMgr::UpdateIdleScreen(bool force)
{
    const bool wasHidden = IsMenuFadeHidden();
    bool proceed = force;
    // Without force, a movie waiting to play keeps the idle screen away. Otherwise it is shown
    // while the team menu loads, or when there is no live menu, no zone and no popup.
    if (!force && !m_szNextMovie[0])
    {
        CMap* map = GetGameObject().GetMapObject();
        const bool idle = !m_pLive && !(map && map->IsZoneActive()) && !GetPopupDialog().IsOpen();
        proceed = (m_uFlagsB & kTeamMenuLoading) != 0 || idle;
    }
    if (proceed)
    {
        KillMenus(true);
        if (IPlayfield* frame = Frame(0))
        {
            if (!frame->IsEnabled()) frame->Enable();
            frame->SelectView(0);
        }
        DrawLoadingText(0.74f);
        SetMenuFadeHidden(true);
    }
    DrawStatusMessage();
    // The answer is whether the fade was hidden before this call, not what it has been set to.
    return wasHidden;
}

bool CMenuMgr::ReturnToGame()
{
    // An active menu blocks the way back, except for a movie or when kReturnToGame asks for it
    // outright.
    if (IsAnyMenuActive() && !(m_pLive && m_pLive->m_eKind == CMenu::kKindMovie) &&
        !(m_uFlagsB & kReturnToGame))
        return false;
    UpdateIdleScreen(true);
    GetScene().Render(true);
    return true;
}

void CMenuMgr::OpenCharactersMenu()
{
    GetHud().Hide();
    if (GetNetMenuManager().IsActive())
    {
        GetNetPlayManager().RestartTimeout(CNetPlayManager::kRestartTimeout);
        GetNetMenuManager().SetMenuPause(true);
    }
    // A team menu still in the store needs no loading screen and is just requested. An aircraft
    // request takes the longer way, which puts up a picture for the act.
    if (m_menus.Find(m_szCharactersMenu) && !HasTarnwingParms())
    {
        RequestMenu(m_szCharactersMenu, "");
        return;
    }
    // Set before the menus are killed and kept until the team menu is live, so that LoadMenu does
    // not draw the return to the game over this screen.
    SetFlagB(kTeamMenuLoading, true);
    GetPopupDialog().CloseAll();
    KillMenus(false);
    ClearMenuScene();
    if (HasTarnwingParms())
    {
        int32_t act = GetGameObject().GetCurrentAct();
        // There are pictures for acts 1 to 5: act 0 uses char_load_01 and act 7 uses char_load_05.
        act = act < 1 ? 1 : (act > 5 ? 5 : act);
        char image[64];
        std::snprintf(image, sizeof(image), "textures/loading/char_load_%02d", act);
        SetBackgroundImage(image, 0xFFFFFFFFu);
        const float position[3] = {-1.0f, -1.0f, -1.0f};
        const float size[2] = {-1.0f, -1.0f};
        const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        PlaceBackgroundImage(position, size, colour);
        if (IPlayfield* main = GetGameObject().GetMainPlayfield()) main->Disable();
    }
    UpdateIdleScreen(true);
    m_fade.StartFade(0.0f, 0.0f);
    // The frame is drawn now, before the load starts, and the image is dropped once it has been
    // rendered.
    GetScene().Render(true);
    ClearBackgroundImage();
    // Requested last, so it replaces any request that closing the old menus has left behind.
    RequestMenu(m_szCharactersMenu, "");
}

void CMenuMgr::LoadMapFromMenu(const char* menu, const char* zone)
{
    CMap* map = GetGameObject().GetMapObject();
    // Already in that zone, in any case of letters, no load is needed and the menu is requested
    // directly. Otherwise its name is kept aside and the map load is queued.
    if (map && map->IsZoneActive() && zone && strcasecmp(map->GetZoneName(), zone) == 0)
    {
        RequestMenu(menu, "");
        return;
    }
    Copy(m_szMenuAfterLoad, menu, kNameSize);
    char line[256];
    std::snprintf(line, sizeof(line), "loadmap %s", zone ? zone : "");
    GetCommand().Queue(line);
}

bool CMenuMgr::HasMenuAfterLoad() const
{
    return m_szMenuAfterLoad[0] != 0;
}

void CMenuMgr::SetPendingZone(const char* zone)
{
    GetMultiplayer().NoteZoneChangeTime();
    Copy(m_szPendingZone, zone, kNameSize);
    // The loading screen for the change is chosen now and kept for the load that follows.
    if (zone && zone[0]) GetMap().ShowLoadingScreen(zone, true);
}

const char* CMenuMgr::GetPendingZone() const
{
    return m_szPendingZone;
}

void CMenuMgr::SetPendingZoneName(const char* zone)
{
    // Changes the name alone; unlike SetPendingZone it notes no time and shows no loading screen.
    Copy(m_szPendingZone, zone, kNameSize);
}

bool CMenuMgr::IsPlayInputAllowed() const
{
    if (m_szRequestedMenu[0]) return false;
    return GetHud().IsPlayInputAllowed();
}

bool CMenuMgr::IsMenuBusy() const
{
    // A closing menu does not count as busy here, only a requested or an opening one.
    return m_szRequestedMenu[0] != 0 || (m_pLive && m_transition.m_uState == 1);
}

bool CMenuMgr::CanOpenPauseMenu(int32_t) const
{
    return m_szRequestedMenu[0] == 0 && !GetPopupDialog().IsOpen();
}

bool CMenuMgr::IsAnyMenuActive() const
{
    // A menu that has merely been requested counts as active, so callers that use m_pLive have to
    // test it themselves.
    return m_iFrameCount > 0 && m_apFrames[0] && (m_pLive || m_szRequestedMenu[0]);
}

bool CMenuMgr::IsLiveMenuFullscreen() const
{
    return IsAnyMenuActive() && m_pLive && (m_pLive->m_uFlagsA & CMenu::kFullscreen);
}

bool CMenuMgr::IsLiveMenuGamePause() const
{
    if (!IsAnyMenuActive() || !m_pLive || !(m_pLive->m_uFlagsA & CMenu::kGamePause)) return false;
    // The session keeps no in-progress byte for an online game's closing pause menu, so a
    // live pausing menu always pauses.
    return true;
}

CMenu* CMenuMgr::GetLiveMenu() const
{
    return m_pLive;
}

const char* CMenuMgr::GetLiveMenuName() const
{
    return m_pLive ? m_pLive->GetName() : "";
}

bool CMenuMgr::IsLiveMenu(const char* name) const
{
    // Case matters here, unlike in OpenMenu and the return stack.
    return m_pLive && name && std::strcmp(m_pLive->GetName(), name) == 0;
}

const char* CMenuMgr::GetLastMenuName() const
{
    return m_szLastMenu;
}

const char* CMenuMgr::GetCurrentMenuName() const
{
    return m_szCurrentMenu;
}

void CMenuMgr::SignalLiveMenu()
{
    if (m_pLive) m_pLive->OnSignal();
}

bool CMenuMgr::GetLiveMenuSessionFlag() const
{
    return m_pLive && m_pLive->GetSessionFlag();
}

bool CMenuMgr::IsClosing() const
{
    return m_transition.m_uState == 2;
}

bool CMenuMgr::IsOpening() const
{
    return m_transition.m_uState == 1;
}

bool CMenuMgr::PlayCloseAnimation()
{
    // Plays the close animation without starting a close: the state is left alone, and the hold
    // bit keeps any running transition open until ClearMenuState.
    m_transition.m_uFlags |= 1;
    if (m_pLive) m_pLive->PlaySceneAnim(AnimName(g_pszCloseAnim), 2);
    return true;
}

bool CMenuMgr::ClearMenuState()
{
    m_transition.m_uFlags &= uint8_t(~1u);
    return true;
}

uint32_t CMenuMgr::ReverseTransition()
{
    // Only an animation that is still running is turned round; a finished one is left as it is.
    if (m_pLive)
        if (SMenuSceneAnim* segment = m_pLive->GetSceneAnimChannel(0); segment && !IsMenuAnimDone(segment))
            ReverseSceneAnim(segment, m_pLive);
    const uint32_t old = m_transition.m_uState;
    if (old == 1)
    {
        m_transition.m_uState = 2;
        // The flag goes along with state 2 in both directions, so that CloseMenu refuses a second
        // close while closing and accepts one again while opening. At state 0 nothing changes, and
        // the old state is returned.
        m_uFlagsB |= kLoadUnderWay;
    }
    else if (old == 2)
    {
        // Opening again: the menu may be closed later.
        m_transition.m_uState = 1;
        m_uFlagsB &= uint8_t(~kLoadUnderWay);
    }
    return old;
}

void CMenuMgr::FinishTransition()
{
    // Ends the animation but not the transition; the state is left for StepTransition to settle.
    if (m_pLive) FinishSceneAnim(m_pLive->GetSceneAnimChannel(0), m_pLive);
    StartFadeOutIfDue();
}

void CMenuMgr::ResetMenuState()
{
    // The queued menu name is left alone, so a menu waiting for the next close is not lost.
    m_transition.m_uState = 0;
    m_transition.m_uFadeKind = 0;
    m_transition.m_uFlags &= uint8_t(~1u);
}

bool CMenuMgr::HasTarnwingParms() const
{
    return GetTeamTravelRequest().Has(STeamTravelRequest::kAircraft);
}
