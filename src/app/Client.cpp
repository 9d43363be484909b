// The application object: start-up of every system in order with keep-alive frames,
// the frame update, shut-down in order, the fatal read-error screen and the install-wait
// popup.
#include "app/ClientObject.h"

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "app/Cheats.h"
#include "app/ClientTrace.h"
#include "app/Display.h"
#include "app/FramePacing.h"
#include "app/LoadThread.h"
#include "actors/Actor.h"
#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/CharInfoSystem.h"
#include "characters/TalentSystem.h"
#include "combat/CombatNodeTemplates.h"
#include "combat/CombatStyles.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/SafeFormat.h"
#include "core/Shutdown.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/files/FileMgr.h"
#include "core/files/GameInstall.h"
#include "core/precache/PrecacheMgr.h"
#include "fx/FxManager.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "gap/Thread.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/Achievements.h"
#include "powerups/PowerupAllocation.h"
#include "online/net/NetManager.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "online/net/NetWaitState.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "render/UIFrame.h"
#include "render/MovieManager.h"
#include "render/Scene.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{
// Brings the game's systems up, runs one frame at a time and takes the systems down again. Init
// starts them in a fixed order and calls Frame between steps, so that the window keeps being
// pumped and presented during long loads. Update measures and paces the frame, then runs either a
// reduced network-wait frame or the full one with commands, menus, game and drawing; it returns
// false when the application should end. Flags in m_uFlags carry start-up progress from Init to
// the first updates. The rest covers the fatal read-error screen, the install popup and quitting.
int32_t g_waitNoticeCountdown = 0;

// The modes are separate bits, so story and paused can be set at the same time.
constexpr int32_t kInputModeStory = 16;
constexpr int32_t kInputModePaused = 8;
constexpr int32_t kInputModeCleared = 32;
constexpr int32_t kMouseActions = 30;
constexpr uint32_t kNetWaitFlags = 3;
constexpr uint32_t kNetStateOnline = 2;

float RealTime()
{
    // The two helpers differ only in the flag: frame measuring and waiting use this reading, while
    // menus, cheats and the start-up screen use the other.
    return GetClock().GetSeconds(false);
}
float GameClockTime()
{
    return GetClock().GetSeconds(true);
}

// The menu manager's status message and online player list.
void DrawMenuOverlays()
{
    GetMenuMgr().DrawStatusMessage();
    GetMenuMgr().DrawPlayerList(nullptr, false, 1.0f);
}

bool LiveMenuIs(const char* name)
{
    return StrNCmpNoCase(GetMenuMgr().GetLiveMenuName(), name, 64) == 0;
}
} // namespace

CClient::CClient()
{
    // The timer may come back null, so it is tested before use here and in RenderFrame.
    m_frameTimer = Gap::Core::igTimer::instantiateFromPool(nullptr);
    if (m_frameTimer) m_frameTimer->start();
    SetClient(this);
}

void CClient::SetWaitNoticeCountdown(int32_t frames)
{
    g_waitNoticeCountdown = frames;
}
int32_t CClient::GetWaitNoticeCountdown()
{
    return g_waitNoticeCountdown;
}

void CClient::RenderFrame(int)
{
    // Does nothing on a thread the engine does not know, or once Shutdown has dropped the timer.
    if (!Gap::Core::igThreadManager::isKnownThread() || !m_frameTimer) return;
    // Loaders call this thousands of times per load: the coarse clock answers most calls.
    if (m_frameTimer->isCertainlyBelow(kKeepAliveCertainlyBelowNs)) return;
    // The exact reading decides when the coarse one could not. The timer restarts after
    // presenting, so the interval counts from the end of the last keep-alive frame.
    if (float(m_frameTimer->getElapsedTimeDouble()) < kKeepAliveInterval) return;
    ++m_uKeepAlive;
    GetDisplay().PumpAndPresent();
    m_frameTimer->start();
}

void CClient::Frame()
{
    TraceClientStep("Frame");
    RenderFrame(0);
}

void CClient::Init()
{
    // The zone loader begins and ends the loading screen through this.
    SetLoadScreen(&GetLoadThread());
    // Done before the game object's Init, so the link to the cheats is in place by then.
    InstallGameCheats();
    Frame();

    TraceClientStep("ReadProgrammerVars");
    uint8_t showLatency = 0, showBandwidth = 0;
    int32_t packetFrequency = 0;
    GetConfigSystem().GetBool("PROGRAMMER_VARS", "showLatency", showLatency, 0);
    GetConfigSystem().GetBool("PROGRAMMER_VARS", "showBandwidth", showBandwidth, 0);
    GetConfigSystem().GetInt("PROGRAMMER_VARS", "packetFrequency", packetFrequency, 0);
    // Keeps the value within 1 to 5: an absent setting gives 0 and becomes 1, and 9 becomes 5.
    packetFrequency = packetFrequency < 1 ? 1 : packetFrequency > 5 ? 5 : packetFrequency;
    GetNetManager().SetShowLatency(showLatency != 0);
    GetNetManager().SetShowBandwidth(showBandwidth != 0);
    GetNetManager().SetPacketFrequency(packetFrequency);

    int32_t maxFps = 120;
    GetConfigSystem().GetInt("DISPLAY_OPTIONS", "max_fps", maxFps, 120);
    // A value from 1 to 60 sets a shortest frame time, so 30 gives about 0.033 seconds. Zero,
    // negative and larger values, including the default 120, give 0, which means no limit.
    m_fMinFrameTime = maxFps > 60 || maxFps <= 0 ? 0.0f : 1.0f / float(maxFps);

    Frame();
    TraceClientStep("CDisplay::Init");
    if (!GetDisplay().Init())
    {
        fprintf(stderr, "qzt: the display could not be created\n");
        // The process ends at once with code 1, without running destructors or Shutdown.
        _exit(1);
    }

    Frame();
    TraceClientStep("CFileMgr::Init");
    GetFileMgr().Init();
    TraceClientStep("CFontMgr::LoadFonts");
    GetFontMgr().LoadFonts();

    Frame();
    TraceClientStep("CStrings::Load");
    GetStrings().Load();
    TraceClientStep("CAutoSpend::Load");
    GetAutoSpend().Load();

    Frame();
    TraceClientStep("CInput::Initialize");
    GetInput().Initialize();
    TraceClientStep("CProfileInfo::RefreshAll");
    // Every local slot takes the platform user's sign-in, id and name.
    GetProfileInfo().RefreshAll();
    TraceClientStep("CMultiplayer::Init");
    GetMultiplayer().Init();
    // Controller 0 plays a run that skips the title road; the start screen binds the
    // controller that accepts it in its place.
    GetMultiplayer().AssignControllers(0);
    TraceClientStep("CAchievements::Load");
    GetAchievements().Load();
    TraceClientStep("CRichPresence::Load");
    GetRichPresence().Load();

    Frame();
    TraceClientStep("CScene::Init");
    GetScene().Init();
    ConstructUIFrameMgr();

    Frame();
    TraceClientStep("CMenuMgr::Init");
    GetMenuMgr().Init();

    Frame();
    TraceClientStep("CScene::SetPostRenderCallback");
    GetScene().SetPostRenderCallback(ResetProcTextPool);
    TraceClientStep("CMenuMgr::RequestMenu");
    GetMenuMgr().RequestMenu("legal_ps2", nullptr);
    TraceClientStep("CGameInstall::Init");
    GetGameInstall().Init();
    TraceClientStep("COptions::RegisterUIVariables");
    GetOptions().RegisterUIVariables();
    TraceClientStep("CMenuMgr::ProcessPendingMenu");
    // The requested menu is opened at once, laid out with a zero time step and rendered, so there
    // is a picture on screen while the packages and data below load.
    GetMenuMgr().ProcessPendingMenu();
    GetMenuMgr().AnimateFrames(0.0f, true);
    TraceClientStep("CScene::Render");
    GetScene().Render(true);

    TraceClientStep("StartupStamp");
    // Taken after the first render, so the start-up screen's time counts from when it was drawn.
    // IsWithinStartupGrace and RunStartupCommands both measure from it.
    m_fStartupStamp = GameClockTime();
    m_uFlags &= ~kFlagStartupScreenClosed;

    Frame();
    Frame();
    TraceClientStep("CPowerupAllocation::RegisterPowerupClasses");
    GetPowerupAllocation().RegisterPowerupClasses();

    Frame();
    TraceClientStep("CPrecacheMgr::LoadPackage permanent");
    GetPrecacheMgr().LoadPackage("generated/maps/package/permanent", kPoolPermanent);

    Frame();
    TraceClientStep("CPrecacheMgr::LoadPackage permanent_platform");
    char package[64];
    FormatString(package, "generated/maps/package/permanent_%s", GetStrings().GetPlatformName(false));
    GetPrecacheMgr().LoadPackage(package, kPoolPermanent);

    Frame();
    TraceClientStep("CZoneInfoSystem::Load");
    GetZoneInfoSystem().Load();

    Frame();
    TraceClientStep("CCharInfoSystem::Load");
    GetCharInfoSystem().Load();

    Frame();
    TraceClientStep("CSoundSystem::Init");
    uint8_t printLoads = 0, printNames = 0;
    GetConfigSystem().GetBool("PROGRAMMER_VARS", "PrintSoundLoads", printLoads, 0);
    GetConfigSystem().GetBool("PROGRAMMER_VARS", "PrintSoundNames", printNames, 0);
    // Both print settings are passed on before the sound system's Init, so they already hold for
    // anything it loads.
    GetSoundSystem()->SetPrintSoundLoads(printLoads != 0);
    GetSoundSystem()->SetPrintSoundNames(printNames != 0);
    GetSoundSystem()->Init();

    Frame();
    Frame();
    TraceClientStep("CGame::Init");
    GetGameObject().Init();

    Frame();
    TraceClientStep("CMenuMgr::SetDebugMenus");
    uint8_t debugMenu = 0;
    GetConfigSystem().GetBool("INIT", "debugMenu", debugMenu, 0);
    GetMenuMgr().SetDebugMenus(debugMenu != 0);

    Frame();
    // Set as the last step, and cleared again at the end of Shutdown.
    m_uFlags |= kFlagInitDone;
    TraceClientStep("InitDone");
}

bool CClient::IsWithinStartupGrace() const
{
    // A stamp of 0 means Init has not reached the start-up screen yet, which does not count as the
    // grace period.
    return (m_uFlags & kFlagStartupScreenClosed) == 0 && m_fStartupStamp > 0.0f &&
           GameClockTime() - m_fStartupStamp < kStartupScreenSeconds;
}

void CClient::ResetFrameTimes()
{
    m_fLastFrameStamp = 0.0f;
    m_fRawFrameDelta = 0.0f;
    m_fFrameDelta = 0.0f;
    m_fFrameDelay = 0.0f;
    m_fDelayWaited = 0.0f;
}

void CClient::RunStartupCommands()
{
    // Update calls this each frame until kFlagStartupDone is set. The steps have flags of their
    // own because the function may return early for many frames.
    if (GameClockTime() - m_fStartupStamp < kStartupScreenSeconds) return;
    if ((m_uFlags & kFlagStartupScreenClosed) == 0)
    {
        GetMenuMgr().KillMenus(false);
        GetMenuMgr().AnimateFrames(0.0f, true);
        GetScene().Render(true);
        m_uFlags |= kFlagStartupScreenClosed;
    }
    if ((m_uFlags & kFlagDefaultsSaved) == 0)
    {
        // The flag keeps the defaults from being saved again while the lines below still wait for
        // a save operation or dialog to finish.
        GetCommand().Execute("savedefaultoptions");
        m_uFlags |= kFlagDefaultsSaved;
    }
    // The game is reset only when no save or load is running and no popup is open; otherwise the
    // next frame tries again.
    if (GetSaveLoad().GetState() != 0 || GetPopupDialog().IsOpen()) return;
    GetCommand().Execute("resetgame");
    GetCommand().Execute("runscript menus/intro_normal");
    m_uFlags |= kFlagStartupDone;
    // The title road begins with the start screen.
    if ((m_uFlags & kFlagTitleSkipped) == 0) GetMenuMgr().RequestMenu(GetMenuMgr().GetStartMenuName(), nullptr);
}

void CClient::WaitUntilRealTime(float realTime) const
{
    SleepThenSpin(
        [realTime]
        {
            // The time left is computed anew on each call, because the wait sleeps first and spins
            // at the end. With 0.002 seconds left it answers 2,000,000 nanoseconds.
            const float left = realTime - RealTime();
            // Not yet there counts as at least a nanosecond, so that the wait never ends early.
            return left > 0.0f ? std::max<int64_t>(int64_t(double(left) * 1e9), 1) : int64_t(0);
        });
}

void CClient::UpdatePopupsAndMenus(float gameTime, bool moviePause)
{
    CPopupDialog& popup = GetPopupDialog();
    CMenuMgr& menus = GetMenuMgr();
    // Without a popup the menus get their normal update. With one, the popup is updated first and
    // the menus beneath are usually just animated, so they stay visible without being driven; an
    // open layer 2 lets them update fully.
    if (!popup.IsOpen())
    {
        menus.Update(gameTime);
        return;
    }
    popup.Update(gameTime);
    if (!popup.GetFlag5() && menus.IsAnyMenuActive())
    {
        menus.LoadFrontEndScenes();
        if (popup.IsLayerOpen(2))
            menus.Update(gameTime);
        else
            menus.AnimateFrames(gameTime, true);
        // A movie in the main menu is paused under a layer 1 popup, but only when the caller asks
        // for it; network-wait frames do not.
        if (moviePause && menus.IsMoviePlaying() && popup.IsLayerOpen(1) && LiveMenuIs("main"))
            menus.PauseMovie();
    }
    else
        menus.ReleaseFrontEndScenes();
}

void CClient::DrawButtonHelpIfPaused()
{
    // A paused network game under a dialog shows no button-help bar of its own: the help
    // line is a menu's "help" item, which its description texts fill.
}

void CClient::RunNetworkWaitFrame(float gameTime)
{
    CInput& input = GetInput();
    // Rumble is stopped once, on the first frame of a wait. The next normal frame clears the flag,
    // so a later wait stops it again.
    if (!m_bWaitFrame)
    {
        for (int32_t i = 0; i < input.GetControllerCount(); ++i)
        {
            input.Rumble(i, 1, 0.0f, 0.0f);
            input.Rumble(i, 0, 0.0f, 0.0f);
        }
        m_bWaitFrame = true;
    }
    GetMultiplayer().UpdatePlayers();
    bool controllerWait = GetNetWaitState().GetMode() != 0;
    // The full command update does not run during a wait, so just the commands the wait may need
    // are run by name.
    if (controllerWait) GetCommand().RunMatching("controllersContinue");
    GetCommand().RunMatching("saveload");
    GetSaveLoad().LoadSlot();
    // A countdown of 3 becomes 2, then 1, and the third frame posts the message. It then stays at
    // 1 and posts on each further wait frame until a normal frame sets it to 0, which means no
    // notice.
    if (g_waitNoticeCountdown > 1)
        --g_waitNoticeCountdown;
    else if (g_waitNoticeCountdown == 1)
        GetNetManager().PostTimedMessage(GetStrings().Get(4002), 5, 0.0f, true);
    // Drawing happens only when there is a message to show or controllers are being waited for.
    if (GetNetManager().GetCurrentMessage() || controllerWait)
    {
        UpdatePopupsAndMenus(gameTime, false);
        GetHud().Draw();
        DrawMenuOverlays();
        DrawButtonHelpIfPaused();
        GetScene().Render(!GetGame()->MapQueryA());
    }
}

bool CClient::Update()
{
    // 1. Frame time on the real-time clock.
    float t = RealTime();
    // The raw delta is taken before the artificial delay below, the frame delta after it. With the
    // last stamp at 10.000, t at 10.010 and a delay of 0.020, the raw delta is 0.010, the frame
    // delta about 0.030 and the time waited about 0.020.
    m_fRawFrameDelta = t - m_fLastFrameStamp;
    if (m_fFrameDelay != 0.0f)
    {
        // The limit is written back, and the delay is not cleared here, so it applies to the
        // following frames too.
        if (m_fFrameDelay > kMaxFrameDelay) m_fFrameDelay = kMaxFrameDelay;
        WaitUntilRealTime(t + m_fFrameDelay);
        float now = RealTime();
        m_fDelayWaited = now - t;
        m_fFrameDelta = now - m_fLastFrameStamp;
        m_fLastFrameStamp = now;
    }
    else
    {
        m_fDelayWaited = 0.0f;
        m_fFrameDelta = RealTime() - m_fLastFrameStamp;
        m_fLastFrameStamp = t;
    }

    if ((m_uFlags & kFlagStartupDone) == 0) RunStartupCommands();

    CInput& input = GetInput();
    input.Update(0, true, true);
    // Any of the three kinds of scripted scene puts input in story mode, and the bit is cleared as
    // soon as none is running.
    bool story = GetConversationSystem().IsActive() || GetHud().IsCinematic() || GetHud().IsCutScene();
    input.SetInputModeBits(kInputModeStory, story);

    int32_t mousePlayer = input.GetMousePlayer();
    // Mouse control needs a player who is signed in and has a controller, because the HUD's values
    // are fed in as that controller's actions.
    if (mousePlayer != -1 && GetProfileInfo().IsSignedIn(mousePlayer) &&
        GetProfileInfo().HasController(mousePlayer))
    {
        // The heroes the mouse's player controls follow the mouse; then the HUD's action
        // values reach the controller.
        for (int32_t i = 0; i < CGame::kPlayers; ++i)
        {
            CActor* hero = GetActor(GetGameObject().GetPlayerHeroName(i));
            const SCharacterRecord* record = hero ? hero->GetStatRecord() : nullptr;
            if (record && record->GetControllingPlayer(true) == mousePlayer) hero->UpdateMouseControl();
        }
        if (IController* controller = input.GetController(mousePlayer))
            for (int32_t action = 0; action < kMouseActions; ++action)
                if (GetHud().GetPlayerValue(action) > 0.0f) controller->SetAction(action, true);
        // Comes after the loop that sets the actions on the controller.
        input.ApplyQueuedPresses();
    }

    GetX64Notifications().Update();
    GetNetManager().Run();
    // Read once, after the network manager has run, so the clock step and the choice of frame
    // below agree even if the wait state changes later in the frame.
    bool netWait = GetNetWaitState().HasFlags(kNetWaitFlags);
    if (!netWait) GetClock().Step();

    // 8. Frame-rate limits.
    float now = RealTime();
    float sinceStart = now - m_fLastFrameStart;
    // An unpaced run (headless, fixed step) leaves its frames to game time alone.
    const bool paced = IsFramePacingOn() && m_fLastFrameStart > 0.0f && sinceStart > 0.0f;
    if (!GetMenuMgr().GetClientHoldFlag())
    {
        // With a 30 frames per second limit, a last start of 5.000 and now 5.010, this waits until
        // about 5.033. While the hold flag is set, the configured limit is replaced by the online
        // one, and that applies only in an online session.
        if (paced && m_fMinFrameTime > 0.0f) WaitUntilRealTime(m_fLastFrameStart + m_fMinFrameTime);
    }
    else if (paced && GetNetPlayManager().HasState(kNetStateOnline))
        WaitUntilRealTime(m_fLastFrameStart + kOnlineMinFrameTime);
    // Read again because the wait may have moved the time; this value becomes the start of the
    // frame.
    now = RealTime();

    float g = GameClockTime();
    GetGameInstall().Update(g);
    GetNetInputQueue().Update();

    if (netWait)
        RunNetworkWaitFrame(g);
    else
    {
        m_bWaitFrame = false;
        if (GetNetManager().GetCurrentMessage()) DrawMenuOverlays();
        g_waitNoticeCountdown = 0;

        IGame* game = GetGame();
        // A nonzero byte is a request to leave for the start menu. It is cleared after being
        // handled, also when the start menu is already live, so it acts once.
        if (game->GetRuntimeByte() != 0)
        {
            if (!LiveMenuIs("start"))
            {
                // Closes the install popup first, so it is gone before the message below is
                // opened.
                SetInstallWaitMode(0);
                if (GetX64Notifications().WantsStartMenuExit())
                    GetCommand().Execute("runscript startMenuExit()");
                else
                {
                    CPopupDialog& popup = GetPopupDialog();
                    popup.CloseAll();
                    popup.SetLayer(3);
                    popup.Begin(3);
                    popup.ShowTimed(GetStrings().Get(10013), -1.0f, 3, true);
                    popup.SetScriptOk("startMenuExit()");
                }
            }
            game->SetRuntimeByte(0);
        }

        GetMenuMgr().AdvanceMenuTime(g - m_fLastMenuTime);
        // Updated in full frames only, as is m_fLastFrameStart.
        m_fLastMenuTime = g;
        m_fLastFrameStart = now;

        GetCheats().Update(g);
        GetSaveLoad().LoadSlot();
        GetCommand().Update();
        GetMultiplayer().UpdatePlayerSlots();
        // A zone load moves on only while the menus are not busy and no save or load is in
        // progress.
        if (!GetMenuMgr().IsMenuBusy() && GetSaveLoad().GetState() == 0) game->ContinueZoneLoad();

        UpdatePopupsAndMenus(g, true);

        bool paused = false;
        bool gameShown = true;
        if (GetMenuMgr().IsAnyMenuActive())
        {
            // When a menu is active it alone decides whether the game pauses, and a fullscreen
            // menu also hides the playfield. A popup pauses the game only when no menu is active
            // and its flag 6 is clear.
            paused = GetMenuMgr().IsLiveMenuGamePause();
            gameShown = !GetMenuMgr().IsLiveMenuFullscreen();
            GetMultiplayer().UpdatePlayers();
        }
        else if (GetPopupDialog().IsOpen() && !GetPopupDialog().GetFlag6())
            paused = true;
        input.SetInputModeBits(kInputModePaused, paused);
        input.SetInputModeBits(kInputModeCleared, false);

        if (paused)
        {
            GetClock().Pause();
            // Effects are still updated under a pause, unless Tarnwing parameters are set, while
            // the game itself and the HUD are left alone.
            if (!GetMenuMgr().HasTarnwingParms()) GetFxManager()->UpdateEffects(game->GetGameTime(), 0);
            GetGameSound().Update();
            GetMultiplayer().UpdatePlayers();
        }
        else
        {
            GetClock().Resume();
            game->Update();
            GetHud().Draw();
        }
        // Runs on paused and unpaused frames alike, after the game had its chance to read the
        // queued input.
        GetNetInputQueue().ConsumeFrame();

        GetRichPresence().Update();
        GetAchievements().Update();
        DrawButtonHelpIfPaused();

        bool tarnwing = GetMenuMgr().HasTarnwingParms();
        if (IPlayfield* playfield = game->GetMainPlayfield())
        {
            // The playfield is switched only when its state differs from the wanted one. Tarnwing
            // parameters keep it enabled even under a fullscreen menu.
            if (gameShown || tarnwing)
            {
                if (!playfield->IsEnabled()) playfield->Enable();
            }
            else if (playfield->IsEnabled())
                playfield->Disable();
        }

        // While the load thread is active or the team menu is loading, this frame renders no
        // scene.
        if (!GetLoadThread().IsActive() && !GetMenuMgr().IsTeamMenuLoading())
        {
            bool resumed = GetMenuMgr().UpdateIdleScreen(false);
            GetScene().Render(!game->MapQueryA());
            GetMenuMgr().SetMenuFadeHidden(resumed);
        }
    }

    GetSoundSystem()->UpdateInstances(0, GetGame()->GetFrameTime());
    GetNetInputQueue().UpdateLatency();
    // A false answer ends the main loop at once, before the install popup is touched.
    if (!GetDisplay().PumpAndPresent()) return false;
    UpdateInstallPopup();
    return (m_uFlags & kFlagQuit) == 0;
}

void CClient::Shutdown()
{
    TraceClientStep("CSaveLoad2::Shutdown");
    // Systems are first shut down while the objects they use still exist; the Destroy calls that
    // free several of them come further below, such as the menu manager's long after its Shutdown.
    GetSaveLoad().Shutdown();
    TraceClientStep("CPopupDialog::Release");
    GetPopupDialog().Release();
    TraceClientStep("CMenuMgr::Shutdown");
    GetMenuMgr().Shutdown();
    TraceClientStep("CGame::Shutdown");
    GetGameObject().Shutdown();
    TraceClientStep("CSoundSystem::Shutdown");
    GetSoundSystem()->Shutdown();
    TraceClientStep("CNetPlayManager::EndSession");
    GetNetPlayManager().EndSession(true, true);
    TraceClientStep("CNetManager::ResetConnection");
    GetNetManager().ResetConnection();
    TraceClientStep("ReleaseFrameTimer");
    // Dropped before the display goes down, so a late keep-alive call returns early in RenderFrame
    // instead of presenting.
    m_frameTimer = nullptr;
    TraceClientStep("CClock::Shutdown");
    GetClock().Shutdown();
    TraceClientStep("CScene::Reset");
    GetScene().Reset();
    TraceClientStep("CDisplay::Shutdown");
    GetDisplay().Shutdown();
    TraceClientStep("CFileMgr::Shutdown");
    GetFileMgr().Shutdown();
    TraceClientStep("CInput::Shutdown");
    GetInput().Shutdown();
    TraceClientStep("CLoadThread::Stop");
    GetLoadThread().Stop();
    TraceClientStep("ShutdownLoadingRenderThread");
    ShutdownLoadingRenderThread();
    TraceClientStep("CMovieManager::Shutdown");
    GetMovieManager().Shutdown();
    TraceClientStep("CConfigSystem::Close debug");
    // The settings are closed after the systems above have shut down.
    GetConfigSystem().Close();
    TraceClientStep("CConfigSystem::Close build");
    GetBuildConfigSystem().Close();
    TraceClientStep("CPrecacheMgr::UnloadCategory");
    for (int32_t category : {2, 3, 4, 8, 9, 10, 11})
        GetPrecacheMgr().UnloadCategory(category, true);
    TraceClientStep("CGameInstall::Shutdown");
    GetGameInstall().Shutdown();
    TraceClientStep("DestroyConversationSystem");
    DestroyConversationSystem();
    TraceClientStep("ShutdownFxTemplates");
    ShutdownFxTemplates();
    TraceClientStep("DestroyScriptSystem");
    DestroyScriptSystem();
    TraceClientStep("DestroyCombatStyles");
    DestroyCombatStyles();
    TraceClientStep("DestroyMenuMgr");
    DestroyMenuMgr();
    TraceClientStep("DestroyTextItemStore");
    DestroyTextItemStore();
    TraceClientStep("DestroyCombatNodeTemplates");
    DestroyCombatNodeTemplates();
    TraceClientStep("DestroyPopupDialog");
    DestroyPopupDialog();
    TraceClientStep("DestroyTalentSystem");
    DestroyTalentSystem();
    TraceClientStep("RunShutdownCallbacks");
    // Runs after the explicit teardown, so the registered callbacks find the systems above already
    // shut down.
    RunShutdownCallbacks();
    m_uFlags &= ~kFlagInitDone;
}

void CClient::ShowFatalReadError()
{
    // The loading screen is ended first, so that this function can do the drawing itself. It does
    // not return.
    GetLoadThread().End();
    CNetPlayManager& session = GetNetPlayManager();
    // A player in an online session is dropped from it before the endless loop begins, since the
    // loop no longer runs the network manager.
    if (session.HasState(kNetStateOnline))
        if (CNetPlayer* player = session.GetLocalPlayer(true)) session.DropPlayer(player, -1, 0, 0, false);
    CPopupDialog& popup = GetPopupDialog();
    popup.Init();
    popup.Begin(0);
    popup.SetText(GetStrings().Get(3009));
    popup.SetCanCancel(false);
    popup.Show();
    // The screen stays until the window is closed, which ends the process.
    for (;;)
    {
        popup.Update(0.0f);
        GetMenuMgr().AnimateFrames(0.0f, true);
        GetScene().Render(true);
        if (!GetDisplay().PumpAndPresent()) _exit(1);
        // Sixteen milliseconds between passes keeps the loop near 60 a second instead of using a
        // whole core.
        Gap::Core::igSleepNanoseconds(16000000);
    }
}

void CClient::InstallNotify()
{
    GetGameInstall().Notify();
}
void CClient::RequestInstallUpdate()
{
    GetGameInstall().RequestUpdate();
}

void CClient::SetInstallWaitMode(int32_t mode)
{
    // Setting the same mode again does nothing, so repeated calls do not reopen the popup.
    if (mode == m_iInstallWaitMode) return;
    m_iInstallWaitMode = mode;
    CPopupDialog& popup = GetPopupDialog();
    if (mode == 0)
    {
        popup.Close(CPopupDialog::kTopLayer);
        return;
    }
    popup.Begin(1);
    popup.SetLayer(1);
    // The popup opens empty; UpdateInstallPopup fills in the text at the end of each frame.
    popup.SetText("");
    popup.SetScriptCancel("");
    popup.Show();
}

void CClient::UpdateInstallPopup()
{
    if (m_iInstallWaitMode == 0) return;
    CPopupDialog& popup = GetPopupDialog();
    // Once part 2 is installed there is nothing to wait for, so the popup closes and the mode
    // returns to 0.
    if (GetGameInstall().IsPartInstalled(2))
    {
        popup.Close(CPopupDialog::kTopLayer);
        m_iInstallWaitMode = 0;
        return;
    }
    // If something else closed the popup, the wait ends with it rather than writing text into a
    // closed dialog.
    if (!popup.IsOpen())
    {
        m_iInstallWaitMode = 0;
        return;
    }
    // The fraction is cut, not rounded: a progress of 0.379 shows as 37.
    int32_t percent = int32_t(GetGameInstall().GetPartProgress(2) * 100.0f);
    // Starts zeroed, so a mode without a text of its own shows an empty line. Mode 2 shows the
    // percentage only while online.
    char text[256] = {};
    CStrings& strings = GetStrings();
    if (m_iInstallWaitMode == 1)
        FormatDataText(text, strings.Get(10027), "ds", percent, "%");
    else if (m_iInstallWaitMode == 2 && GetNetManager().GetStatus() == CNetManager::kStatusOnline)
        FormatDataText(text, strings.Get(10028), "ds", percent, "%");
    else if (m_iInstallWaitMode == 2)
        strcpy_Safe(text, strings.Get(10022), int32_t(sizeof(text)));
    else if (m_iInstallWaitMode == 3)
        FormatDataText(text, strings.Get(10026), "ds", percent, "%");
    popup.SetText(text);
}

void QuitApplication()
{
    // The session is ended and the menus and dialogs are closed before the client is asked to
    // quit, and the function then returns to its caller.
    GetNetPlayManager().EndSession(true, true);
    GetMenuMgr().CloseAllMenus();
    GetPopupDialog().CloseAll();
    GetPopupDialog().Begin(3);
    GetPopupDialog().Begin(0);
    GetClient()->RequestQuit();
}

CClient& GetClientObject()
{
    // Built on the first call, and its constructor registers it through SetClient.
    static CClient s_client;
    return s_client;
}
