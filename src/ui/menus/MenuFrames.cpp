// The menu manager's frame: the per-frame update and the update during loads, the menu
// clock and fade, the two user-interface frames with the standard menu camera, named
// frames and front-end scenes, the menu scene, the background image and the zone change.
#include <cstring>
#include <strings.h>

#include "core/Clock.h"
#include "core/HandleStr.h"
#include "core/Text.h"
#include "app/Display.h"
#include "core/precache/PrecacheMgr.h"
#include "Engine/Sound/SoundSystem.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "input/Input.h"
#include "game/map/Map.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "online/NetMenuManager.h"
#include "online/net/NetWaitState.h"
#include "online/session/NetPlayManager.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "render/Scene.h"
#include "render/UIExtension.h"
#include "ui/hud/Hud.h"
#include "ui/hud/AutoMap.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

// ---------------------------------------------------------------------------------------
// The update

namespace
{
// Whether the controller's player has an actor on the hero team.
bool IsHeroController(int32_t controller)
{
    // The first hero slot that names this controller decides the answer: a slot whose entity is
    // gone, or sits on another team, gives false without looking at later slots.
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        if (game.GetHeroController(i) != controller) continue;
        const CEntity* entity = GetEntity(game.GetHero(i));
        return entity && entity->GetTeam() == kFlagTeamHero;
    }
    return false;
}
} // namespace

// Polls two menu actions in turn: 19 opens the pause menu, 18 the characters menu. Each makes the
// pressing controller the menu controller and the primary input before its menu opens, so the new
// menu listens to whoever pressed.
void CMenuMgr::HandlePauseAndTeamActions()
{
    CGame& game = GetGameObject();
    int32_t controller = -1;
    // The poll stands first in the condition, so the action is polled on each call even when a
    // live menu or a zero game time then blocks the pause.
    if (PollMenuAction(19, &controller, false) && game.GetGameTime() != 0.0f && !m_pLive &&
        (m_uFlagsA & kMenuOpened))
    {
        // Pausing is refused here only when play input is blocked and the special mode is nonzero;
        // either condition alone still lets it through.
        const bool allowed = GetHud().IsPlayInputAllowed() || game.GetSpecialMode() == 0;
        if (allowed && !game.GetStateFlag1())
        {
            GetHud().Hide();
            // Whether a course runs would change nothing here, so it is not asked.
            if (controller != -1)
            {
                SetMenuController(controller);
                GetInput().SetPrimaryController(controller);
            }
            OpenMenuByName(GetPauseMenuName(), "");
        }
    }
    // Reset so that the controller reported for the pause poll cannot pass for the one behind
    // action 18.
    controller = -1;
    if (!PollMenuAction(18, &controller, false)) return;
    // Only a known controller outside net state 2 must belong to a hero. A press from another
    // controller ends here, with sound 7 if no menu is active to answer for it.
    if (!GetNetPlayManager().HasState(2) && controller >= 0)
    {
        if (!IsHeroController(controller))
        {
            if (!IsAnyMenuActive()) PlayUISound(7);
            return;
        }
    }
    if (m_pLive || !GetHud().IsPlayInputAllowed() || game.GetStateFlag1()) return;
    if (controller >= 0)
    {
        // In the network menu flow the menus follow this machine's network player (the
        // controller its input comes on).
        if (GetNetMenuManager().IsActive())
        {
            CInput& input = GetInput();
            const int32_t local = input.GetControllerIndex(GetNetPlayManager().GetLocalPlayerId(true));
            // An index outside 0 to kControllers - 1 leaves the polled controller in place.
            if (local >= 0 && local < CInput::kControllers) controller = local;
        }
        SetMenuController(controller);
        GetInput().SetPrimaryController(controller);
    }
    OpenCharactersMenu();
}

namespace
{
// An online session that halts for the network (state 1) while the wait state holds the
// frame: the menus neither step their transitions nor take input.
bool NetworkHoldsMenus()
{
    return GetNetPlayManager().HasState(1) && GetNetWaitState().HasFlags(3);
}
} // namespace

// Runs one menu frame: cleanup, pause and team actions, transition, fade, pending menu, then the
// live menu's items and input. The step comes from m_fFrameTime, which AdvanceMenuTime sets, so
// the clock has to be advanced before this call; dt is ignored.
void CMenuMgr::Update(float dt)
{
    (void)dt;
    m_hudSheets.ClearLists();
    // The shared menu resources are cleared only after marked menus have been destroyed, and only
    // if at least one was, because ClearMenuScene also empties the pool that holds menu names.
    if (m_menus.DestroyMarked() > 0) ClearMenuScene();
    HandlePauseAndTeamActions();
    const bool held = NetworkHoldsMenus();
    if (!held) StepTransition();
    if (m_pLive)
        for (int32_t channel = 0; channel < 2; ++channel)
            if (SMenuSceneAnim* segment = m_pLive->GetSceneAnimChannel(channel))
                StepSceneAnim(segment, m_pLive, -1.0f);
    // For fade kind 2 the fade to alpha 1 waits for the end of the channel 0 animation: with 0.5
    // left nothing happens, with 0.08 left, or with no segment, a fade of 0.1 starts. The
    // IsFadeActive test keeps a running fade from being restarted on each frame.
    if (m_pLive && m_transition.m_uFadeKind == 2 && !IsFadeActive())
        if (const SMenuSceneAnim* segment = m_pLive->GetSceneAnimChannel(0);
            !segment || segment->m_fRemaining <= 0.1f)
            StartMenuFade(1.0f, 0.1f, false);
    // Stepped after the check above, so a fade begun in this frame already advances in it.
    m_fade.Update(m_fFrameTime);
    ProcessPendingMenu();
    // Read after ProcessPendingMenu, which may have put another menu in place.
    if (CMenu* menu = m_pLive)
    {
        menu->UpdateItems();
        // Updating items or handling input can replace the live menu, so the pointer is compared
        // with m_pLive again before each further use. Mode transitions and a network hold block
        // input, but the items are still updated.
        if (m_pLive == menu && !menu->IsModeTransitionActive() && !held)
        {
            menu->HandleInput();
            if (m_pLive == menu && (menu->m_uFlagsC & (1u << 1))) menu->UpdateHighlight();
        }
    }
    else if (m_fade.GetAlpha() >= 0.99f && GetHud().IsPlayInputAllowed())
        m_fade.StartFade(0.0f, 0.0f);
    // A menu asked for after a load waits here, frame after frame, until the map reports an active
    // zone. Clearing the name makes the request happen once.
    if (m_szMenuAfterLoad[0])
    {
        CMap* map = GetGameObject().GetMapObject();
        if (map && map->IsZoneActive())
        {
            RequestMenu(m_szMenuAfterLoad, "");
            m_szMenuAfterLoad[0] = 0;
        }
    }
    AnimateFrames(0.0f, true);
    if (IsAnyMenuActive())
    {
        EnableFrames(true);
        GetHud().Hide();
    }
    else
    {
        // With no menu active the HUD follows the main playfield: it is hidden when that playfield
        // is missing or disabled.
        IPlayfield* main = GetGameObject().GetMainPlayfield();
        if (main && main->IsEnabled())
            GetHud().Show();
        else
            GetHud().Hide();
    }
    // The sound system's menu hook hears whether a menu is active (it does nothing with it).
    if (ISoundSystem* sound = GetSoundSystem()) sound->OnMenuUpdate(IsAnyMenuActive());
    // The name is cleared once handed on, so one pending movie starts one playback. The blank menu
    // is opened first and the movie menu then goes through a request.
    if (m_szPendingMovie[0])
    {
        SetNextMovie(m_szPendingMovie);
        m_szPendingMovie[0] = 0;
        OpenMenu("blank", "");
        RequestMenu("movie", "");
    }
}

// A reduced update for loading screens: it redraws the loading text, items and frames, but handles
// no input, transitions or fades. Here time is an absolute clock value rather than a step, and the
// menu time scale is not applied.
void CMenuMgr::UpdateDuringLoad(float time)
{
    if (!m_pLive) return;
    EnableFrames(true);
    // If the given time lies behind the menu clock, the step becomes zero instead of negative,
    // while the menu clock still takes the new time.
    const float step = time - m_fMenuTime;
    m_fFrameTime = step > 0.0f ? step : 0.0f;
    m_fMenuTime = time;
    // Keeps the fractional part of a cycle that lasts five seconds: at 12 seconds, 2.4 becomes
    // 0.4.
    float phase = GetClock().GetSeconds(false) * 0.2f;
    phase -= float(int32_t(phase));
    DrawLoadingText(phase);
    m_pLive->UpdateItems();
    AnimateFrames(m_fMenuTime, false);
}

// The first argument is unused; frames take m_fMenuTime. They receive it even with no menu active,
// while effects and the live menu's visuals are skipped then.
void CMenuMgr::AnimateFrames(float, bool advanceEffects)
{
    for (int32_t i = 0; i < m_iFrameCount; ++i)
        if (IPlayfield* frame = Frame(i)) frame->SetTime(m_fMenuTime);
    if (!IsAnyMenuActive()) return;
    if (advanceEffects)
    {
        // The effects manager takes the menu clock's time and step; its steps are at least a
        // millisecond, so that the menu's effects spawn.
        if (IFxManager* effects = GetMenuFxManager())
            effects->UpdateEffects(m_fMenuTime, m_fFrameTime > 0.001f ? m_fFrameTime : 0.001f);
    }
    if (m_pLive) m_pLive->UpdateVisuals();
}

// ---------------------------------------------------------------------------------------
// Clock and fade

float CMenuMgr::GetMenuTime() const
{
    return m_fMenuTime;
}
float CMenuMgr::GetMenuFrameTime() const
{
    return m_fFrameTime;
}
void CMenuMgr::AdvanceMenuTime(float dt)
{
    // A zero or negative step changes nothing, so m_fFrameTime keeps the value of the previous
    // advance.
    if (dt <= 0.0f) return;
    // Any pending skip swallows this one step entirely, whatever its length: after a load charged
    // with 0.4 seconds, a step of 0.45 moves the clock by 0. The next call runs at normal speed.
    if (m_fPendingSkip > 0.0f)
    {
        dt = 0.0f;
        m_fPendingSkip = 0.0f;
    }
    m_fFrameTime = dt * m_fTimeScale;
    m_fMenuTime += m_fFrameTime;
}
void CMenuMgr::SkipFrameTime(float seconds)
{
    // Requests add up, but AdvanceMenuTime only tests whether the sum is above zero and then
    // resets it.
    m_fPendingSkip += seconds;
}
float CMenuMgr::GetMenuTimeScale() const
{
    return m_fTimeScale;
}
void CMenuMgr::SetMenuTimeScale(float scale)
{
    m_fTimeScale = scale;
}
void CMenuMgr::StartMenuFade(float alpha, float time, bool keepOverPopups)
{
    m_fade.StartFade(alpha, time);
    // The flag is written both ways on each start, so a fade does not inherit the setting of the
    // one before it.
    m_fade.flags = uint8_t(keepOverPopups ? (m_fade.flags | SFullScreenFade::kShowOverDialog)
                                          : (m_fade.flags & ~SFullScreenFade::kShowOverDialog));
}
float CMenuMgr::GetMenuFadeTime() const
{
    return m_fade.remainingTime;
}
bool CMenuMgr::IsFadeActive() const
{
    return m_fade.IsActive();
}
void CMenuMgr::SetMenuFadeHidden(bool hidden)
{
    m_fade.SetHidden(hidden);
}
bool CMenuMgr::IsMenuFadeHidden() const
{
    return (m_fade.flags & SFullScreenFade::kHidden) != 0;
}

// ---------------------------------------------------------------------------------------
// Frames

IPlayfield* CMenuMgr::Frame(int32_t i) const
{
    // Bad indices give null, and a slot in range may hold null too, so callers test the result
    // before using it.
    return i >= 0 && i < m_iFrameCount ? m_apFrames[i] : nullptr;
}

IPlayfield** CMenuMgr::GetUIFrame(int32_t i)
{
    // The bound is the array size, not m_iFrameCount as in Frame, so a slot can be had before the
    // count covers it. The returned address may therefore hold null.
    if (i < 0 || i >= kFrameCount) return nullptr;
    if (i == 1 && HasTarnwingParms())
    {
        // In this mode slot 1 stands for the main playfield. The static is refilled on each call,
        // so writing through the returned pointer does not alter m_apFrames.
        static IPlayfield* s_main = nullptr;
        s_main = GetGameObject().GetMainPlayfield();
        return &s_main;
    }
    return &m_apFrames[i];
}

void CMenuMgr::SetupFrameCamera(IPlayfield** slot)
{
    IPlayfield* frame = slot ? *slot : nullptr;
    if (!frame) return;
    Gap::Math::igMatrix44f transform;
    // The camera is turned about a quarter turn around x and placed over the middle of the 512 by
    // 384 menu area: 256 is half the width, 192 half the height.
    transform.makeEulerRotation(1.57f, 0.0f, 0.0f);
    transform.setTranslation({256.0f, -1000.0f, 192.0f});
    frame->SelectView(0);
    frame->SetCameraValue(25.0f);
    frame->SetCameraPair(100.0f, 1300.0f);
    frame->SetCameraMatrix(transform);
    // User flag 1 is the value SetFramePerspective writes to turn perspective off.
    frame->SetUserFlag(1);
}

void CMenuMgr::AttachModel(IModel* model, int32_t i)
{
    if (IPlayfield* frame = Frame(i); frame && model) frame->AttachModel(model);
}

void CMenuMgr::DetachModel(IModel* model, int32_t i)
{
    if (IPlayfield* frame = Frame(i); frame && model) frame->DetachModel(model);
}

void CMenuMgr::SetFramePerspective(int32_t i, bool on)
{
    // The flag is inverted: 0 means perspective on, 1 means off.
    if (IPlayfield* frame = Frame(i)) frame->SetUserFlag(on ? 0 : 1);
}

void CMenuMgr::SetFrameLighting(int32_t i, bool on)
{
    if (IPlayfield* frame = Frame(i)) frame->ForwardToRenderList(on);
}

bool CMenuMgr::SetFrameCamera(int32_t i, const Gap::Math::igMatrix44f& transform)
{
    IPlayfield* frame = Frame(i);
    if (!frame) return false;
    frame->SetCameraMatrix(transform);
    return true;
}

bool CMenuMgr::GetFrameCameraTransform(int32_t i, Gap::Math::igMatrix44f& out)
{
    IPlayfield* frame = Frame(i);
    if (!frame) return false;
    frame->GetCameraMatrix(out);
    return true;
}

bool CMenuMgr::GetFrameViewProjection(int32_t i, Gap::Math::igMatrix44f& out)
{
    IPlayfield* frame = Frame(i);
    if (!frame) return false;
    Gap::Math::igMatrix44f camera, inverse, projection;
    frame->GetCameraMatrix(camera);
    // The camera matrix places the camera in the world, so its inverse serves as the view matrix.
    // If it cannot be inverted the call fails and out is left untouched.
    if (!camera.invert(inverse)) return false;
    frame->GetProjectionMatrix(projection);
    Gap::Math::igMatrix44f::multiply(out, inverse, projection);
    return true;
}

void CMenuMgr::EnableFrames(bool on)
{
    for (int32_t i = 0; i < m_iFrameCount; ++i)
    {
        IPlayfield* frame = Frame(i);
        if (!frame) continue;
        if (on && !frame->IsEnabled()) frame->Enable();
        if (!on && frame->IsEnabled()) frame->Disable();
        // The suppressed frame is stored one higher than its index, with 0 for none: a value of 2
        // disables frame 1. This comes after the enabling step so that suppression wins.
        if (m_uSuppressedFrame != 0 && i == int32_t(m_uSuppressedFrame) - 1) frame->Disable();
    }
    if (IsAnyMenuActive())
        if (IPlayfield* background = Frame(1)) background->Disable();
}

uint16_t CMenuMgr::GetSuppressedFrame() const
{
    return m_uSuppressedFrame;
}
void CMenuMgr::SetSuppressedFrame(uint16_t value)
{
    m_uSuppressedFrame = value;
}

// ---------------------------------------------------------------------------------------
// Named frames and front-end scenes

SUIFramePtrRef* CMenuMgr::AcquireNamedFrame(const char* name)
{
    // Handed out when the table is full. It is reset on each call, so nothing a caller left in it
    // carries over.
    static SUIFramePtrRef s_empty;
    s_empty = SUIFramePtrRef{};
    char key[kNameSize];
    // The name goes through a buffer of the same size as the stored names, so a long name is
    // compared in the form in which it was stored.
    strcpy_Safe(key, name ? name : "", kNameSize);
    for (int32_t i = 0; i < m_iNamedFrames; ++i)
    {
        if (strcasecmp(m_aszNamedFrames[i], key) != 0) continue;
        ++m_aNamedFrames[i].m_iCount;
        return &m_aNamedFrames[i];
    }
    // Two entries at most: a third name is refused rather than overwrite one.
    if (m_iNamedFrames >= 2) return &s_empty;
    const int32_t i = m_iNamedFrames++;
    strcpy_Safe(m_aszNamedFrames[i], key, kNameSize);
    m_aNamedFrames[i].m_pFrame = CreateNamedUIFrame(key, false, false);
    m_aNamedFrames[i].m_iCount = 1;
    return &m_aNamedFrames[i];
}

// Drops one reference; the frame is released when the count reaches zero. Two acquires of one name
// thus need two releases. An unknown frame is ignored.
void CMenuMgr::ReleaseNamedFrame(IUIFrame* frame)
{
    for (int32_t i = 0; i < m_iNamedFrames; ++i)
    {
        if (m_aNamedFrames[i].m_pFrame != frame) continue;
        if (--m_aNamedFrames[i].m_iCount > 0) return;
        ReleaseUIFrame(m_aNamedFrames[i].m_pFrame);
        // Later entries move down to keep the table dense, so a pointer returned by
        // AcquireNamedFrame refers to a table position, and its content can change after a
        // release.
        for (int32_t j = i + 1; j < m_iNamedFrames; ++j)
        {
            m_aNamedFrames[j - 1] = m_aNamedFrames[j];
            std::memcpy(m_aszNamedFrames[j - 1], m_aszNamedFrames[j], kNameSize);
        }
        --m_iNamedFrames;
        m_aNamedFrames[m_iNamedFrames] = SUIFramePtrRef{};
        m_aszNamedFrames[m_iNamedFrames][0] = 0;
        return;
    }
}

int32_t CMenuMgr::GetNamedFrameCount() const
{
    return m_iNamedFrames;
}

// Shows named frame k in playfield k, so the order in which names were acquired decides where each
// appears. The flag makes repeated calls do nothing until ReleaseFrontEndScenes clears it.
void CMenuMgr::LoadFrontEndScenes()
{
    if (m_uFlagsA & kFrontEndScenes) return;
    for (int32_t k = 0; k < m_iNamedFrames && k < m_iFrameCount; ++k)
    {
        IPlayfield* frame = Frame(k);
        if (!frame) continue;
        frame->SelectView(0);
        IUIExtension* scene = frame->GetUIExtension();
        if (!m_aNamedFrames[k].m_pFrame || !scene) continue;
        scene->ShowFrame(m_aNamedFrames[k].m_pFrame);
        const int32_t views = frame->GetViewCount();
        // Picks the smaller of view 1 and the last view: with one view that is 0, with two or more
        // it is 1.
        frame->SelectView(views - 1 < 1 ? views - 1 : 1);
    }
    m_uFlagsA |= kFrontEndScenes;
}

void CMenuMgr::ReleaseFrontEndScenes()
{
    if (!(m_uFlagsA & kFrontEndScenes)) return;
    for (int32_t k = 0; k < m_iNamedFrames && k < m_iFrameCount; ++k)
    {
        IPlayfield* frame = Frame(k);
        if (!frame) continue;
        // View 0 is selected again because the named frame was shown through that view's
        // extension.
        frame->SelectView(0);
        if (IUIExtension* scene = frame->GetUIExtension()) scene->HideFrame(m_aNamedFrames[k].m_pFrame);
    }
    // An empty name with index 14 is the state for no scene, the same pair ClearMenuScene uses.
    SetMenuScene("", 14);
    m_uFlagsA &= uint8_t(~kFrontEndScenes);
}

// Hides the second named frame in playfield 1 and leaves view 0 selected. It does not touch
// kFrontEndScenes, so while that flag is set LoadFrontEndScenes still returns early.
void CMenuMgr::ReloadFrontEndScenes()
{
    IPlayfield* frame = Frame(1);
    if (!frame) return;
    frame->SelectView(0);
    if (IUIExtension* scene = frame->GetUIExtension(); scene && m_iNamedFrames > 1)
        scene->HideFrame(m_aNamedFrames[1].m_pFrame);
}

// ---------------------------------------------------------------------------------------
// Menu scene and background image

bool CMenuMgr::SetMenuScene(const char* name, int32_t index)
{
    if (!name) name = "";
    // The name is compared without regard to case, and the same name under another index counts as
    // a change. Both returns give true, so the result does not tell whether the model loaded.
    if (strcasecmp(name, m_szMenuScene) == 0 && index == m_iMenuSceneIndex) return true;
    if (m_pMenuScene)
    {
        DetachModel(m_pMenuScene, 1);
        ReleaseModel(m_pMenuScene);
    }
    strcpy_Safe(m_szMenuScene, name, kNameSize);
    m_iMenuSceneIndex = index;
    if (name[0])
    {
        LoadModel(m_pMenuScene, name, index, 0);
        AttachModel(m_pMenuScene, 1);
    }
    return true;
}

const char* CMenuMgr::GetMenuSceneName() const
{
    return m_szMenuScene;
}
int32_t CMenuMgr::GetMenuSceneIndex() const
{
    return m_iMenuSceneIndex;
}

// Popups close before the resources go. The number 14 used here for effects and precache is also
// the index of the empty scene and the default pool of background images.
void CMenuMgr::ClearMenuScene()
{
    GetPopupDialog().CloseAll();
    SetMenuScene("", 14);
    ReleaseRectListModel();
    if (IFxManager* effects = GetMenuFxManager()) effects->UnloadEffectGroup(14);
    GetPrecacheMgr().UnloadCategory(14, false);
    // The menu names' pool starts a new generation.
    ClearStringPool(GetStringPool2());
}

void CMenuMgr::SetBackgroundImage(const char* name, uint32_t pool)
{
    if (!name) name = "";
    // Asking for the current picture again does nothing, even with a different pool. An empty or
    // null name clears the picture.
    if (std::strcmp(name, m_szBackgroundImage) == 0) return;
    const float started = GetClock().GetSeconds(true);
    // The old picture goes before the new name and pool are stored, since unloading needs the old
    // ones.
    ClearBackgroundImage();
    if (name[0])
    {
        // The value 0xFFFFFFFF asks for the default pool, 14.
        m_uBackgroundPool = uint16_t(pool == 0xFFFFFFFFu ? 14u : pool);
        strcpy_Safe(m_szBackgroundImage, name, kNameSize);
        ++m_iBackgroundLoads;
        ITexture* texture = nullptr;
        m_uBackgroundTexture =
            GetTextureCache().GetHandle(GetTextureCache().Load(texture, name, m_uBackgroundPool, true, true));
        // If the texture gets no handle, no model is made, but the name stays set, so asking for
        // the same name again does not retry the load.
        if (m_uBackgroundTexture)
        {
            if (!m_pImageModel)
            {
                CreateModel(m_pImageModel, GetProceduralModelPolicy());
                // Drawn by its playfield's cull, the texture at stage 0 of the model's attributes.
                if (m_pImageModel &&
                    !SetProcModelGenerator(m_pImageModel, &m_imageRect, m_uBackgroundTexture))
                    ReleaseModel(m_pImageModel);
            }
            if (m_pImageModel)
            {
                // Bounds this large keep the cull from dropping the picture wherever
                // PlaceBackgroundImage moves it.
                m_pImageModel->SetBounds({-100000.0f, -100000.0f, -100000.0f},
                                         {100000.0f, 100000.0f, 100000.0f});
                AttachModel(m_pImageModel, 0);
            }
        }
        GetReviewPaths().UnlockByName(0, name);
        const float whole[4] = {0.0f, 0.0f, 512.0f, 384.0f};
        SetViewImage("", nullptr, whole);
    }
    // The time spent on clearing and loading is charged as a skip, so the menu clock does not jump
    // by it on its next step.
    SkipFrameTime(GetClock().GetSeconds(true) - started);
}

void CMenuMgr::ClearBackgroundImage()
{
    // The model that draws the texture is taken down before the texture itself is unloaded.
    if (m_pImageModel)
    {
        DetachModel(m_pImageModel, 0);
        ClearProcModelGenerators(m_pImageModel);
        ReleaseModel(m_pImageModel);
    }
    if (m_szBackgroundImage[0] && m_uBackgroundTexture)
        GetTextureCache().Unload(m_szBackgroundImage, m_uBackgroundPool);
    m_szBackgroundImage[0] = 0;
    m_uBackgroundTexture = 0;
    m_uBackgroundPool = 14;
}

// Each array may be null, which keeps the default position and size and the current colour. Size
// and colour stay in m_imageRect, but the position goes only to a model that already exists, so
// place the picture after it has been set.
void CMenuMgr::PlaceBackgroundImage(const float* position, const float* size, const float* colour)
{
    // By default a 16:9 picture across the whole width, centred vertically.
    const CDisplay& display = GetDisplay();
    // An aspect of 4/3 gives a height of 288 and a z of 336, leaving 48 units free above and
    // below; at 16/9 the picture fills all 384.
    const float h = display.GetAspect() * 0.5625f * 384.0f;
    float at[3] = {display.GetScreenLeft(), -10.0f, 384.0f - (384.0f - h) / 2.0f};
    float extent[2] = {display.GetHalfWidth(), h};
    // Values above -2 and up to 0 mean the default, so 0 and -1 keep it, while -10 or 5 is taken
    // as given.
    for (int32_t i = 0; i < 3 && position; ++i)
        if (!(position[i] > -2.0f && position[i] <= 0.0f)) at[i] = position[i];
    // Only negative sizes keep the default; a size of 0 is used as it is.
    for (int32_t i = 0; i < 2 && size; ++i)
        if (size[i] >= 0.0f) extent[i] = size[i];
    m_imageRect.SetSize(extent[0], extent[1]);
    if (colour)
    {
        const float rgba[4] = {colour[0], colour[1], colour[2], colour[3]};
        m_imageRect.SetColor(rgba);
    }
    if (m_pImageModel)
    {
        Gap::Math::igMatrix44f transform;
        transform.makeIdentity();
        transform.setTranslation({at[0], at[1], at[2]});
        if (IModelTransform* placement = m_pImageModel->GetTransform()) placement->SetMatrix(transform);
    }
}

const char* CMenuMgr::GetBackgroundImageName() const
{
    return m_szBackgroundImage;
}

// ---------------------------------------------------------------------------------------
// Zone change and effects

void CMenuMgr::ReleaseZoneResources()
{
    GetPopupDialog().CloseAll();
    // These pieces live in frame 0, so without frames there is nothing to take down; the menus are
    // killed either way. RestoreZoneResources sets the same pieces up again.
    if (m_iFrameCount > 0)
    {
        m_fade.Release();
        ReleaseHudTextures(m_hudSheets, Frame(0));
        m_textLayer.Release(Frame(0));
        ReleaseRectListModel();
    }
    KillMenus(false);
}

void CMenuMgr::RestoreZoneResources()
{
    if (m_iFrameCount > 0)
    {
        m_fade.Init(Frame(0), -850.0f);
        LoadHudTextures(m_hudSheets, Frame(0), false);
        m_textLayer.Attach(Frame(0), -800.0f);
        CreateRectListModel();
    }
    m_fLastUISoundTime = 16.0f;
}

void CMenuMgr::CreateRectListModel()
{
    // Calling this twice is harmless, as an existing model is kept. Without frame 0 there would be
    // nothing to attach it to.
    if (m_pRectListModel || !Frame(0)) return;
    CreateProcModel(m_pRectListModel, &m_rectList);
    if (!m_pRectListModel) return;
    if (IModelAttributes* attributes = m_pRectListModel->GetAttributes()) attributes->SetBlendMode(0);
    Gap::Math::igMatrix44f transform;
    transform.makeIdentity();
    if (IModelTransform* placement = m_pRectListModel->GetTransform()) placement->SetMatrix(transform);
    // The bounds are flat at y -500 but reach 1000 units each way in x and z, enough to contain
    // the 512 by 384 menu area.
    m_pRectListModel->SetBounds({-1000.0f, -500.0f, -1000.0f}, {1000.0f, -500.0f, 1000.0f});
    AttachModel(m_pRectListModel, 0);
}

void CMenuMgr::ReleaseRectListModel()
{
    if (!m_pRectListModel) return;
    // Detached and cut off from its generator before release. The rectangle list is a member and
    // outlives the model, so CreateRectListModel can pair it with a new one.
    DetachModel(m_pRectListModel, 0);
    ClearProcModelGenerators(m_pRectListModel);
    ReleaseModel(m_pRectListModel);
}

void CMenuMgr::InitZoneUI()
{
    LoadUISounds();
    GetAutoMap().Init();
}

void CMenuMgr::InitMenuEffects(int32_t i)
{
    IPlayfield* frame = Frame(i);
    IFxManager* effects = GetMenuFxManager();
    if (!frame || !effects) return;
    // Only frame 0 gets an offset along y; effects for other frames start at the origin.
    effects->Init(frame, 1, i == 0 ? SVec3{0.0f, -695.0f, 0.0f} : SVec3{0.0f, 0.0f, 0.0f});
}

void CMenuMgr::Reserved1() {}
