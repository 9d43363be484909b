// The movie screen: starting the queued movie with its subtitles and skip time, the skip
// rules and prompts, and what follows the movie's end.
#include "ui/menus/MenuMovie.h"

#include <cstdio>
#include <cstring>

#include "app/Display.h"
#include "core/Command.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/review/ReviewPaths.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/net/NetModule.h"
#include "online/session/NetPlayManager.h"
#include "script/ScriptSystem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// HandleInput tests both bits in one mask gathered from the menu actions and the mouse. Either bit
// asks to skip the movie, and kPause can also drop the rest of the sequence.
constexpr uint32_t kAccept = 1u << 4;
constexpr uint32_t kPause = 1u << 19;
constexpr uint8_t kMsgMovieEnd = 85;
// The button an online game's finished movie records for the local player.
constexpr int32_t kMovieDoneButton = 4;
} // namespace

CMenuMovie::~CMenuMovie()
{
    // The handler was registered with this screen as its context, so it must be gone before the
    // object is; a later message would otherwise reach a dead pointer.
    if (m_pHandler) GetNetPlayManager().UnregisterHandler(kMsgMovieEnd, m_pHandler);
    m_pHandler = nullptr;
    GetMenuMgr().StopMovie();
}

uint32_t CMenuMovie::OnMovieMessage(SNetMsgArgs& args, CNetMsgHandler&)
{
    CMenuMovie* screen = static_cast<CMenuMovie*>(args.m_pContext);
    CMenuMgr& menus = GetMenuMgr();
    // The context comes back as an untyped pointer. A message that arrives while another menu is
    // live is dropped, so it cannot end a movie that belongs to someone else.
    if (!screen || menus.GetLiveMenu() != screen) return 0;
    if (menus.IsMoviePlaying()) menus.StopMovie();
    if (!menus.IsMoviePlaying()) screen->OnMovieEnd();
    return 0;
}

void CMenuMovie::RunOpenCommand()
{
    CMenu::RunOpenCommand();
    CMenuMgr& menus = GetMenuMgr();
    menus.StopMovie();
    char name[64];
    std::snprintf(name, sizeof(name), "%s", menus.GetNextMovie());
    // The name is copied before the queue is cleared. If it stayed queued, OnMovieEnd would find
    // the same name and start the movie a second time.
    menus.SetNextMovie("");
    // With an empty name, or a movie that does not start, the end logic runs at once, so the
    // screen moves on instead of staying up with nothing to play.
    if (name[0] && StartMovie(name)) return;
    OnMovieEnd();
}

bool CMenuMovie::StartMovie(const char* name)
{
    m_name = handle_str<0>(name ? name : "");
    // OnMovieEnd may already have marked the screen as closing when it finds another queued movie.
    // Clearing the mark lets that function choose a follow-up again when the new movie ends.
    m_uFlags = uint8_t(m_uFlags & ~kClosing);
    return PlayMovie();
}

bool CMenuMovie::PlayMovie()
{
    CNetPlayManager& net = GetNetPlayManager();
    // Several movies can run on one screen, so the handler is registered once and kept until the
    // destructor.
    if (net.HasState(4) && !m_pHandler) m_pHandler = net.RegisterHandler(kMsgMovieEnd, OnMovieMessage, this, 0);
    CMenuMgr& menus = GetMenuMgr();
    if (!menus.PlayMovie(m_name.c_str(), false, false)) return false;
    // A negative value means that no close delay is running. Starting a movie therefore cancels
    // the delay left by the one before it.
    m_fCloseDelay = -1.0f;
    char path[256];
    std::snprintf(path, sizeof(path), "movies/%s.xmlb", m_name.c_str());
    LoadSubtitleFile(m_subtitles, path, 14);
    m_uFlags = uint8_t(m_uFlags & ~kPromptShown);
    m_fStartTime = menus.GetMenuTime();
    CReviewPaths& gallery = GetReviewPaths();
    gallery.OpenData(14);
    // The gallery names its cinematics by their file under "movies/".
    std::snprintf(path, sizeof(path), "%s%s", std::strchr(m_name.c_str(), '/') ? "" : "movies/", m_name.c_str());
    // A name without a slash gets the folder in front: "intro" is looked up as "movies/intro",
    // while "a/b" is used unchanged. A negative result makes CanSkip refuse outside an online
    // session or the review menu.
    m_fSkipTime = gallery.GetSkipTime(CReviewPaths::kTypeCinematic, path);
    gallery.CloseData();
    return true;
}

bool CMenuMovie::CanSkip() const
{
    // An active session, or "review" in the menu history, allows skipping at once, whatever the
    // skip time. Otherwise the subtitle clock must be strictly past it, so a skip time of 0 still
    // needs a clock above 0.
    if (GetNetPlayManager().IsSessionActive() || GetMenuMgr().IsMenuInHistory("review")) return true;
    if (m_fSkipTime < 0.0f) return false;
    return GetSubtitleTime(m_subtitles) > m_fSkipTime;
}

void CMenuMovie::OnClose()
{
    CMenu::OnClose();
    GetMenuMgr().SetScreenSeenFlag(true);
}

int32_t CMenuMovie::CloseSelf(int32_t how)
{
    (void)how;
    return 0;
}

void CMenuMovie::HandleInput()
{
    CMenu::HandleInput();
    CMenuMgr& menus = GetMenuMgr();
    // Nothing until the opening has run the open command, which starts the movie.
    if (menus.IsOpening() || !(m_uFlagsC & kOpenCommandRun)) return;
    if (menus.IsMoviePlaying())
    {
        uint32_t actions = menus.PollMenuActions(1, -1);
        CInput& input = GetInput();
        if (input.IsMouseAssigned() || input.GetPrimaryController() < 0) actions |= input.GetMousePressedMask();
        bool skip = (actions & (kAccept | kPause)) != 0;
        if ((actions & kPause) && !menus.HasOpenedMenu())
        {
            // Clearing the signal name keeps OnMovieEnd from resuming a script, and the flag makes
            // it pass over the queued movie and ask for the start menu.
            menus.SetNextMovie2("");
            m_uFlags = uint8_t(m_uFlags | kSkipSequence);
        }
        DrawSubtitles(m_subtitles, menus.GetTextLayer(), menus.GetMovieTime());
        if (skip)
        {
            if (!CanSkip())
            {
                // A press that comes too early is remembered by this flag while the wait prompt
                // shows for one second.
                m_uFlags = uint8_t(m_uFlags | kPromptShown);
                m_fWaitPrompt = kWaitPromptSeconds;
            }
            else
                menus.StopMovie();
        }
        // Once skipping becomes allowed, the remembered press turns into the five-second skip
        // prompt. The flag is cleared so that the prompt is started once for that press.
        if ((m_uFlags & kPromptShown) && CanSkip())
        {
            m_uFlags = uint8_t(m_uFlags & ~kPromptShown);
            m_fSkipPrompt = kSkipPromptSeconds;
        }
        // Playback is tested again because the skip above may have stopped the movie in this same
        // frame. In net state 2 the end goes out as an injected button for the local player
        // instead of a direct stop.
        if (menus.IsMoviePlaying() && menus.IsMovieFinished())
        {
            CNetPlayManager& net = GetNetPlayManager();
            if (net.HasState(2))
            {
                const float axes[4] = {};
                GetNetInputQueue().InjectButton(net.GetLocalPlayerId(), kMovieDoneButton, axes);
            }
            else
                menus.StopMovie();
        }
    }
    // This runs on every frame without a movie, not just once at the end. OnMovieEnd relies on
    // that to count down its close delay, and uses kClosing to avoid repeating its choice.
    if (!menus.IsMoviePlaying()) OnMovieEnd();
}

void CMenuMovie::UpdateVisuals()
{
    CMenu::UpdateVisuals();
    CMenuMgr& menus = GetMenuMgr();
    const float dt = menus.GetMenuFrameTime();
    float* time = nullptr;
    int32_t text = 0;
    // The skip prompt wins over the wait prompt and cancels it, so the two texts are never drawn
    // together. The pointer lets one subtraction at the end serve whichever timer is running.
    if (m_fSkipPrompt > 0.0f)
    {
        time = &m_fSkipPrompt;
        text = 1185;
        m_fWaitPrompt = 0.0f;
    }
    else if (m_fWaitPrompt > 0.0f)
    {
        time = &m_fWaitPrompt;
        text = 1184;
    }
    if (!time) return;
    const CDisplay& display = GetDisplay();
    // The text is opaque until half a second is left and then fades linearly: 0.25 seconds left
    // gives an alpha of 0.5.
    const float alpha = *time * 2.0f < 1.0f ? *time * 2.0f : 1.0f;
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    menus.GetTextLayer()->DrawText(0, int32_t(display.GetSafeRight() - 104.0f),
                                   int32_t(display.GetSafeBottom() + 10.0f), 100, 30, 1.0f, 18u, white,
                                   GetStrings().Get(uint16_t(text)));
    *time -= dt;
}

void CMenuMovie::OnMovieEnd()
{
    CMenuMgr& menus = GetMenuMgr();
    CNetPlayManager& net = GetNetPlayManager();
    if (net.HasState(4) && !net.HasState(2))
    {
        CNetMessage message;
        message.m_uId = kMsgMovieEnd;
        message.m_uReliable = 1;
        net.SendToPlayers(message, -1, false, 2, true);
    }
    char next[64], signal[64];
    std::snprintf(next, sizeof(next), "%s", menus.GetNextMovie());
    std::snprintf(signal, sizeof(signal), "%s", menus.GetNextMovie2());
    bool delayEnded = false;
    // The delay loses one frame time per call. From 0.2 with frames of 0.15 seconds it goes to
    // 0.05, then to -0.1, and ends on the second call. Resetting it to -1 makes it end once.
    if (m_fCloseDelay >= 0.0f)
    {
        m_fCloseDelay -= menus.GetMenuFrameTime();
        if (m_fCloseDelay <= 0.0f)
        {
            m_fCloseDelay = -1.0f;
            delayEnded = true;
        }
    }
    // This comes before the closing test, so a movie queued by a resumed script during the close
    // delay still starts here. If it fails to start, the queue is already empty and the other
    // choices follow.
    if (next[0] && !(m_uFlags & kSkipSequence))
    {
        // The next queued movie plays on this screen, the return stack kept.
        menus.SetNextMovie("");
        if (StartMovie(next)) return;
    }
    // After a follow-up has been chosen, the calls of later frames stop here until the delay ends.
    // Without this the menu request would be repeated on each frame.
    if ((m_uFlags & kClosing) && !delayEnded) return;
    ClearSubtitles(m_subtitles);
    bool resumed = false;
    if (signal[0] && !delayEnded)
    {
        resumed = GetPythonGameInterface().Signal(signal);
        // The signal is spent: a later movie must not resume a script with it again.
        menus.SetNextMovie2("");
    }
    if (delayEnded)
    {
        // The resumed script's movie has had its close delay: play goes on.
        GetCommand().Queue("closemenu");
        return;
    }
    if (m_uFlags & kSkipSequence)
    {
        menus.RequestMenu(menus.GetStartMenuName(), "");
        m_uFlags = uint8_t(m_uFlags | kClosing);
    }
    else if (resumed)
    {
        // The resumed script gets 0.2 seconds to queue another movie. If none starts in that time,
        // the delay's end closes the menu.
        m_uFlags = uint8_t(m_uFlags | kClosing);
        m_fCloseDelay = kCloseDelaySeconds;
        menus.StopMovie();
    }
    else if (menus.IsMenuInHistory("review"))
        GetCommand().Queue("closemenu");
    else
    {
        m_uFlags = uint8_t(m_uFlags | kClosing);
        menus.RequestMenu(menus.GetStartMenuName(), "");
    }
}

CMenu* CreateMenuMovie(CMenuStore& store)
{
    CMenu* menu = store.Create<CMenuMovie>();
    // The store may return null, which is passed on to the caller untouched.
    if (menu) menu->m_eKind = CMenu::kKindMovie;
    return menu;
}
