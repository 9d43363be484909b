// The menu manager: the one owner of everything menu-shaped that is not a menu screen.
// It opens menus by name one at a time with a return stack of ten behind them, runs the
// menu clock, fade and the two user-interface frames, reads the menus' input, and keeps
// the loading texts, the movie, the text entry and the small values screens share.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "gap/Math.h"
#include "render/Model.h"
#include "render/UIFrame.h"
#include "ui/hud/HudSheets.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/Menu.h"

class CMenuItem;
class IPlayfield;
class XmlbDocument;
class IModel;
class IProcGeometryGenerator;
class CActor;
struct SCharacterRecord;
namespace Gap::Sg
{
class igNode;
}

// A user-interface scene frame loaded by name, shared by reference count.
struct SUIFramePtrRef
{
    IUIFrame* m_pFrame = nullptr;
    int32_t m_iCount = 0;
};
using IUIFramePtrRef = SUIFramePtrRef;

// The transition of the live menu: opening (1) or closing (2), its fade, and the menu
// queued to open when a close ends.
struct SMenuTransition
{
    uint32_t m_uState = 0;    // 0 none, 1 opening, 2 closing
    uint32_t m_uFadeKind = 0; // 0 none, 1 fade in after open, 2 fade out before close
    char m_szQueuedName[128] = {};
    char m_szQueuedArgs[128] = {};
    uint8_t m_uFlags = 0; // bit 0 close animation requested
};

// The skill-tree view the team screens draw into; its contents are theirs.
class CStatDisplay
{
  public:
    virtual ~CStatDisplay() = default;
};

// A named text style of "data/styles.xmlb": four colour-table ids (unfocused, focused,
// disabled, highlighted), the focus blend time, the font and two flags.
struct CMenuTextStyle
{
    static constexpr uint8_t kAllowFocus = 1u << 0;
    static constexpr uint8_t kDefault = 1u << 1;
    uint8_t noFocusColor = 0;
    uint8_t focusColor = 0;
    uint8_t disabledColor = 0;
    uint8_t highlightColor = 0;
    float focusTime = 0.0f;
    uint16_t font = 0;
    uint8_t flags = 0;

    // The style's colours from the colour table (a shared buffer: copy at once).
    const float* GetNoFocusColor() const;
    const float* GetFocusColor() const;
    const float* GetHighlightColor() const;
    const float* GetDisabledColor() const;
};

// The colour a text in the style shows this frame: the blend from unfocused to focused
// (seconds, up to the style's focus time), the pulse towards the highlight once fully
// focused, the disabled colour, an override colour and the alpha of the item (or null).
void ComputeStyleColor(const CMenuTextStyle* style, float blend, float* out, bool enabled,
                       const float* alphaSource, const float* overrideColour);

// One navigation step (MenuInput.cpp): a press moves at once, a hold again after the
// delay, then every repeat interval; a negative dy moves up.
struct SNavOptions
{
    uint8_t m_uFlags = 1; // bit 0 left stick and d-pad, bit 1 shoulders, bit 2 right stick
    float m_fDelay = 0.3f;
};
struct SNavStep
{
    int8_t m_iDx = 0;
    int8_t m_iDy = 0;
    uint8_t m_uFlags = 0; // bit 0 dx from auto-repeat, bit 1 dy from auto-repeat
};

class IModel;
class IProcGeometryGenerator;

class IMenuMgr
{
  public:
    virtual ~IMenuMgr() = default;
    // Start-up and shut-down.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;

    // The menu stack (MenuStack.cpp).
    // Stores the menu to open and its argument line; the next update opens it.
    virtual void RequestMenu(const char* name, const char* argumentLine) = 0;
    virtual void OpenMenuByName(const char* name, const char* argumentLine) = 0;
    virtual void ProcessPendingMenu() = 0;
    virtual const char* GetRequestedMenuName() const = 0;
    virtual void CloseMenu(const char* ignored, const char* commandLine) = 0;
    virtual void CloseAllMenus() = 0;
    // Whether the live menu may close; outReturnsToPlay, when given, whether it ends in play.
    virtual bool CanCloseMenu(bool* outReturnsToPlay) const = 0;
    // Destroys every menu at once; the return stack stays with keepHistory.
    virtual void KillMenus(bool keepHistory) = 0;
    virtual void ClearMenuHistory() = 0;
    virtual int32_t GetMenuHistoryCount() const = 0;
    virtual bool IsMenuInHistory(const char* name) const = 0;
    virtual bool ReturnToMenu(const char* name, bool dropIt) = 0;
    virtual bool UpdateIdleScreen(bool force) = 0;
    virtual bool ReturnToGame() = 0;
    virtual void OpenCharactersMenu() = 0;
    virtual void LoadMapFromMenu(const char* menu, const char* zone) = 0;
    virtual bool HasMenuAfterLoad() const = 0;
    virtual void SetPendingZone(const char* zone) = 0;
    virtual const char* GetPendingZone() const = 0;
    virtual void SetPendingZoneName(const char* zone) = 0;
    virtual bool IsPlayInputAllowed() const = 0;
    virtual bool IsMenuBusy() const = 0;
    virtual bool IsAnyMenuActive() const = 0;
    virtual bool IsLiveMenuFullscreen() const = 0;
    virtual bool IsLiveMenuGamePause() const = 0;
    virtual CMenu* GetLiveMenu() const = 0;
    virtual const char* GetLiveMenuName() const = 0;
    virtual bool IsLiveMenu(const char* name) const = 0;
    virtual const char* GetLastMenuName() const = 0;
    virtual const char* GetCurrentMenuName() const = 0;
    virtual void SignalLiveMenu() = 0;
    virtual bool GetLiveMenuSessionFlag() const = 0;
    virtual bool IsClosing() const = 0;
    virtual bool IsOpening() const = 0;
    virtual bool IsTransitionDone() const = 0;
    virtual bool PlayCloseAnimation() = 0;
    virtual bool ClearMenuState() = 0;
    virtual uint32_t ReverseTransition() = 0;
    virtual void FinishTransition() = 0;
    virtual void ResetMenuState() = 0;
    virtual bool HasTarnwingParms() const = 0;
    virtual bool GetReturnToGameFlag() const = 0;
    virtual void SetReturnToGameFlag(bool on) = 0;
    virtual bool GetTeamChanged() const = 0;
    virtual void SetTeamChanged(bool on) = 0;
    virtual bool HasOpenedMenu() const = 0;
    virtual void MarkMenuOpened() = 0;
    virtual bool IsTeamMenuLoading() const = 0;
    virtual void SetPauseMenuName(const char* name) = 0;
    virtual const char* GetPauseMenuName() const = 0;
    virtual const char* GetStartMenuName() const = 0;
    virtual void SetCharactersMenuName(const char* name) = 0;
    virtual const char* GetCharactersMenuName() const = 0;

    // The per-frame update, the clock, the fade and the frames (MenuFrames.cpp).
    virtual void Update(float dt) = 0;
    // The update while a load blocks the main thread; time is the absolute clock value.
    virtual void UpdateDuringLoad(float time) = 0;
    virtual void AnimateFrames(float ignored, bool advanceEffects) = 0;
    virtual float GetMenuTime() const = 0;
    virtual float GetMenuFrameTime() const = 0;
    virtual void AdvanceMenuTime(float dt) = 0;
    // Time the next advance swallows (a menu load's own time, so the clock does not jump).
    virtual void SkipFrameTime(float seconds) = 0;
    virtual float GetMenuTimeScale() const = 0;
    virtual void SetMenuTimeScale(float scale) = 0;
    virtual void StartMenuFade(float alpha, float time, bool keepOverPopups) = 0;
    virtual float GetMenuFadeTime() const = 0;
    virtual bool IsFadeActive() const = 0;
    virtual void SetMenuFadeHidden(bool hidden) = 0;
    virtual bool IsMenuFadeHidden() const = 0;
    virtual IPlayfield** GetUIFrame(int32_t i) = 0;
    virtual void SetupFrameCamera(IPlayfield** frame) = 0;
    virtual void AttachModel(IModel* model, int32_t i) = 0;
    virtual void DetachModel(IModel* model, int32_t i) = 0;
    virtual void SetFramePerspective(int32_t i, bool on) = 0;
    virtual void SetFrameLighting(int32_t i, bool on) = 0;
    virtual bool SetFrameCamera(int32_t i, const Gap::Math::igMatrix44f& transform) = 0;
    virtual bool GetFrameCameraTransform(int32_t i, Gap::Math::igMatrix44f& out) = 0;
    virtual bool GetFrameViewProjection(int32_t i, Gap::Math::igMatrix44f& out) = 0;
    virtual void EnableFrames(bool on) = 0;
    virtual uint16_t GetSuppressedFrame() const = 0;
    virtual void SetSuppressedFrame(uint16_t value) = 0;
    virtual SUIFramePtrRef* AcquireNamedFrame(const char* name) = 0;
    virtual void ReleaseNamedFrame(IUIFrame* frame) = 0;
    virtual void LoadFrontEndScenes() = 0;
    virtual void ReleaseFrontEndScenes() = 0;
    virtual void ReloadFrontEndScenes() = 0;
    virtual bool SetMenuScene(const char* name, int32_t index) = 0;
    virtual const char* GetMenuSceneName() const = 0;
    virtual int32_t GetMenuSceneIndex() const = 0;
    virtual void ClearMenuScene() = 0;
    virtual void SetBackgroundImage(const char* name, uint32_t pool) = 0;
    virtual void ClearBackgroundImage() = 0;
    virtual void PlaceBackgroundImage(const float* position, const float* size, const float* colour) = 0;
    virtual const char* GetBackgroundImageName() const = 0;
    virtual void ReleaseZoneResources() = 0;
    virtual void RestoreZoneResources() = 0;
    virtual void InitZoneUI() = 0;
    virtual void InitMenuEffects(int32_t i) = 0;
    virtual void Reserved1() = 0;

    // Menu input (MenuInput.cpp).
    virtual float GetAxis(int32_t axis, bool allControllers, int32_t player) = 0;
    virtual uint32_t GetMenuButtons(bool primaryOnly) = 0;
    virtual uint32_t GetAllMenuButtons(int32_t* outController) = 0;
    virtual bool PollMenuAction(int32_t action, int32_t* outController, bool primaryOnly) = 0;
    virtual bool IsMenuActionPressed(int32_t action, bool primaryOnly) = 0;
    virtual uint32_t GetOnlineLocalActions() = 0;
    virtual bool IsOnlineLocalActionPressed(int32_t action) = 0;
    virtual uint32_t GetMenuActions(int32_t& outController, int32_t hostOnly, int32_t player) = 0;
    virtual uint32_t PollMenuActions(int32_t hostOnly, int32_t player) = 0;
    virtual uint32_t GetMenuReleasedActions(int32_t& outController, int32_t hostOnly) = 0;
    virtual bool IsMenuActionDown(int32_t action) = 0;
    virtual uint32_t GetMenuHeldActionsFor(int32_t player) = 0;
    virtual uint32_t GetMenuHeldActions(int32_t& outController, int32_t player) = 0;
    virtual bool AnyMenuButtonPressed() = 0;
    virtual int32_t GetControllingPlayer() const = 0;
    virtual int32_t GetSavedController() const = 0;
    virtual void SetSavedController(int32_t controller) = 0;
    virtual bool GetMousePosition(float& outX, float& outY) = 0;
    virtual bool GetMenuNavigation(SNavStep& out, const SNavOptions* options, int32_t player) = 0;
    virtual bool GetNavigationRepeat() const = 0;
    virtual void SetNavigationRepeat(bool on) = 0;
    virtual void SetAllControllersInput(bool on) = 0;
    virtual float GetLastInputTime() const = 0;
    virtual void SetMenuController(int32_t controller) = 0;
    virtual int32_t GetMenuController() const = 0;

    // Colours, text styles and user-interface sounds (MenuColors.cpp, MenuSounds.cpp).
    virtual const float* GetColor(uint32_t id, float saturation, float value) = 0;
    virtual const CMenuTextStyle* GetTextStyle(const handle_str<0>* name) = 0;
    // The widget pool: an item of the type (null for an unknown type or a full pool), and
    // an item given back.
    virtual CMenuItem* AllocMenuItem(const char* type) = 0;
    virtual void FreeMenuItem(CMenuItem* item) = 0;
    virtual void AdjustColorHSV(float* colour, float saturation, float value) = 0;
    virtual void LoadUISounds() = 0;
    virtual void ReleaseUISounds() = 0;
    virtual int32_t PlayUISound(int32_t index) = 0;
    virtual bool PlaySoundByName(const char* name) = 0;
    virtual int32_t PlayUISoundId(int32_t soundId, bool asMusic) = 0;
    virtual void StopAmbientSound() = 0;
    virtual bool IsAmbientSoundPlaying() const = 0;
    virtual int32_t GetAmbientSound() const = 0;

    // Overlays drawn by the manager.
    virtual void DrawLoadingText(float phase) = 0;
    virtual void DrawStatusMessage() = 0;
    virtual void DrawPlayerList(const float* origin, bool detailed, float alpha) = 0;
    virtual const char* GetStatusMessage() const = 0;
    virtual void SetStatusMessage(const char* text, int32_t priority, float duration) = 0;
    virtual void ClearStatusMessage() = 0;

    // Movies, loading texts, the view image and text entry (MenuText.cpp).
    virtual bool PlayMovie(const char* name, bool openFlag, bool startFlag) = 0;
    virtual bool StopMovie() = 0;
    virtual bool PauseMovie() = 0;
    virtual bool ResumeMovie() = 0;
    virtual bool IsMoviePaused() const = 0;
    virtual bool IsMovieFinished() const = 0;
    virtual bool IsMoviePlaying() const = 0;
    virtual void SetMoviePosition(const float* position) = 0;
    virtual void PlayMovieKeepHistory(const char* name) = 0;
    virtual float GetMovieTime() const = 0;
    virtual const char* GetNextMovie() const = 0;
    virtual void SetNextMovie(const char* name) = 0;
    virtual const char* GetNextMovie2() const = 0;
    virtual void SetNextMovie2(const char* name) = 0;
    virtual bool GetClientHoldFlag() const = 0;
    virtual void SetClientHoldFlag(bool on) = 0;
    virtual const char* GetLoadingTitle() const = 0;
    virtual void SetLoadingTitle(const char* text) = 0;
    virtual const char* GetLoadingText() const = 0;
    virtual void SetLoadingText(const char* text) = 0;
    virtual const char* GetLoadingImage() const = 0;
    virtual void SetLoadingImage(const char* name) = 0;
    virtual uint8_t GetLoadingFlag() const = 0;
    virtual void SetLoadingFlag(uint8_t value) = 0;
    virtual const char* GetViewImage() const = 0;
    virtual void SetViewImage(const char* name, const char* caption, const float* rect) = 0;
    virtual const char* GetViewImageCaption(float* outRect) const = 0;
    virtual int32_t GetViewImageFlags() const = 0;
    virtual void SetViewImageFlags(int32_t flags) = 0;
    virtual const char* GetPlayerName(int32_t player) const = 0;
    virtual bool IsTextEntryDone() const = 0;
    virtual void SetTextEntryMaxLength(int32_t n) = 0;
    virtual int32_t GetTextEntryMaxLength() const = 0;
    virtual void SetTextEntryResult(const char* text) = 0;
    virtual const char* GetTextEntryResult() const = 0;
    virtual void SetTextEntryTitle(const char* text) = 0;
    virtual const char* GetTextEntryTitle() const = 0;
    virtual void BeginTextEntry(const char* initialText) = 0;
    virtual const char* ResetTextEntry() = 0;
    virtual void SetTextEntryKind(int32_t mode) = 0;
    virtual int32_t GetTextEntryKind() const = 0;
    virtual void SetTextEntryPrompt(const char* text) = 0;
    virtual const char* GetTextEntryPrompt() const = 0;
    virtual int32_t EscapeMenuText(const char* source, char* destination, int32_t size,
                                   int32_t maxVisible) = 0;
    virtual void TruncateMenuText(char* text, int32_t size, int32_t maxVisible) = 0;

    // Models, frames and textures (MenuModels.cpp).
    virtual bool LoadModel(CSafePtr<IModel>& out, const char* name, int32_t pool, int32_t flag) = 0;
    virtual bool LoadAnimatedModel(CSafePtr<IModel>& out, const char* name, const char* animationSet,
                                   int32_t pool) = 0;
    virtual void ReleaseObject(CSafePtr<IModel>& reference) = 0;

    // Small values the screens hand to one another (MenuMgr.cpp).
    virtual bool AnyHeroCanSpendPoints() const = 0;
    virtual void SetAddTeam(bool on) = 0;
    virtual bool GetAddTeam() const = 0;
    virtual void SetReviewMode(int32_t n) = 0;
    virtual int32_t GetReviewMode() const = 0;
    virtual void SetDebugMenus(bool on) = 0;
    virtual bool GetDebugMenus() const = 0;
    virtual void SetCodexFilter(int32_t value) = 0;
    virtual int32_t GetCodexFilter() const = 0;
    virtual bool GetListScrollFlag() const = 0;
    virtual void SetListScrollFlag(bool on) = 0;
    virtual bool GetMenuFlagB4() const = 0;
    virtual void SetMenuFlagB4(bool on) = 0;
    virtual bool GetMenuFlagB5() const = 0;
    virtual void SetMenuFlagB5(bool on) = 0;
    virtual void SetUserValue(int32_t value) = 0;
    virtual int32_t GetUserValue() const = 0;
    virtual void RestoreHeldActor(CActor* actor) = 0;
    virtual SCharacterRecord* GetHeroForSlot(int32_t slot) const = 0;
    virtual CStatDisplay* GetSkillTreeView() = 0;
    virtual CTextLayer* GetTextLayer() = 0;
    virtual CProcRectList* GetRectList() = 0;
};

class StatBoard;

class CMenuMgr final : public IMenuMgr
{
  public:
    // The stat board that the loading screen and the course summary fill.
    StatBoard& GetStatBoard();
    // The stat panel of the loading state: hidden while the loading screen is open.
    void ShowLoadingStats(bool show) { m_bLoadingStats = show; }
    bool IsLoadingStatsShown() const { return m_bLoadingStats; }
    // The loading character: the hero or zone name the loading screen hands to the map
    // when it goes on (the pending zone change).
    const char* GetLoadingCharacter() const { return m_szPendingZone; }
    // Set when a movie or a viewed image has been shown (its screen closed).
    void SetScreenSeenFlag(bool on) { m_bScreenSeen = on; }
    bool GetScreenSeenFlag() const { return m_bScreenSeen; }
    static constexpr int kNameSize = 64;
    static constexpr int kColorCount = 99;
    static constexpr int kHistorySize = 10;
    static constexpr int32_t kFrameCount = 2;

    CMenuMgr();
    ~CMenuMgr() override;
    CMenuMgr(const CMenuMgr&) = delete;
    CMenuMgr& operator=(const CMenuMgr&) = delete;
    bool Init() override;
    void Shutdown() override;

    // The menu stack (MenuStack.cpp).
    void RequestMenu(const char* name, const char* argumentLine) override;
    void OpenMenuByName(const char* name, const char* argumentLine) override;
    void ProcessPendingMenu() override;
    const char* GetRequestedMenuName() const override;
    void CloseMenu(const char* ignored, const char* commandLine) override;
    void CloseAllMenus() override;
    bool CanCloseMenu(bool* outReturnsToPlay) const override;
    void KillMenus(bool keepHistory) override;
    void ClearMenuHistory() override;
    int32_t GetMenuHistoryCount() const override;
    bool IsMenuInHistory(const char* name) const override;
    bool ReturnToMenu(const char* name, bool dropIt) override;
    bool UpdateIdleScreen(bool force) override;
    bool ReturnToGame() override;
    void OpenCharactersMenu() override;
    void LoadMapFromMenu(const char* menu, const char* zone) override;
    bool HasMenuAfterLoad() const override;
    void SetPendingZone(const char* zone) override;
    const char* GetPendingZone() const override;
    void SetPendingZoneName(const char* zone) override;
    bool IsPlayInputAllowed() const override;
    bool IsMenuBusy() const override;
    // Whether the pause menu may open now: with 0, no menu is pending and no popup shows.
    bool CanOpenPauseMenu(int32_t mode) const;
    bool IsAnyMenuActive() const override;
    bool IsLiveMenuFullscreen() const override;
    bool IsLiveMenuGamePause() const override;
    CMenu* GetLiveMenu() const override;
    const char* GetLiveMenuName() const override;
    bool IsLiveMenu(const char* name) const override;
    const char* GetLastMenuName() const override;
    const char* GetCurrentMenuName() const override;
    void SignalLiveMenu() override;
    bool GetLiveMenuSessionFlag() const override;
    bool IsClosing() const override;
    bool IsOpening() const override;
    bool IsTransitionDone() const override;
    bool PlayCloseAnimation() override;
    bool ClearMenuState() override;
    uint32_t ReverseTransition() override;
    void FinishTransition() override;
    void ResetMenuState() override;
    bool HasTarnwingParms() const override;
    bool GetReturnToGameFlag() const override;
    void SetReturnToGameFlag(bool on) override;
    bool GetTeamChanged() const override;
    void SetTeamChanged(bool on) override;
    bool HasOpenedMenu() const override;
    void MarkMenuOpened() override;
    bool IsTeamMenuLoading() const override;
    void SetPauseMenuName(const char* name) override;
    const char* GetPauseMenuName() const override;
    const char* GetStartMenuName() const override;
    void SetCharactersMenuName(const char* name) override;
    const char* GetCharactersMenuName() const override;

    // The per-frame update, the clock, the fade and the frames (MenuFrames.cpp).
    void Update(float dt) override;
    void UpdateDuringLoad(float time) override;
    void AnimateFrames(float ignored, bool advanceEffects) override;
    float GetMenuTime() const override;
    float GetMenuFrameTime() const override;
    void AdvanceMenuTime(float dt) override;
    void SkipFrameTime(float seconds) override;
    float GetMenuTimeScale() const override;
    void SetMenuTimeScale(float scale) override;
    void StartMenuFade(float alpha, float time, bool keepOverPopups) override;
    float GetMenuFadeTime() const override;
    bool IsFadeActive() const override;
    void SetMenuFadeHidden(bool hidden) override;
    bool IsMenuFadeHidden() const override;
    IPlayfield** GetUIFrame(int32_t i) override;
    void SetupFrameCamera(IPlayfield** frame) override;
    void AttachModel(IModel* model, int32_t i) override;
    void DetachModel(IModel* model, int32_t i) override;
    void SetFramePerspective(int32_t i, bool on) override;
    void SetFrameLighting(int32_t i, bool on) override;
    bool SetFrameCamera(int32_t i, const Gap::Math::igMatrix44f& transform) override;
    bool GetFrameCameraTransform(int32_t i, Gap::Math::igMatrix44f& out) override;
    bool GetFrameViewProjection(int32_t i, Gap::Math::igMatrix44f& out) override;
    void EnableFrames(bool on) override;
    uint16_t GetSuppressedFrame() const override;
    void SetSuppressedFrame(uint16_t value) override;
    SUIFramePtrRef* AcquireNamedFrame(const char* name) override;
    void ReleaseNamedFrame(IUIFrame* frame) override;
    void LoadFrontEndScenes() override;
    void ReleaseFrontEndScenes() override;
    void ReloadFrontEndScenes() override;
    bool SetMenuScene(const char* name, int32_t index) override;
    const char* GetMenuSceneName() const override;
    int32_t GetMenuSceneIndex() const override;
    void ClearMenuScene() override;
    void SetBackgroundImage(const char* name, uint32_t pool) override;
    void ClearBackgroundImage() override;
    void PlaceBackgroundImage(const float* position, const float* size, const float* colour) override;
    const char* GetBackgroundImageName() const override;
    void ReleaseZoneResources() override;
    void RestoreZoneResources() override;
    void InitZoneUI() override;
    void InitMenuEffects(int32_t i) override;
    void Reserved1() override;

    // Menu input (MenuInput.cpp).
    float GetAxis(int32_t axis, bool allControllers, int32_t player) override;
    uint32_t GetMenuButtons(bool primaryOnly) override;
    uint32_t GetAllMenuButtons(int32_t* outController) override;
    bool PollMenuAction(int32_t action, int32_t* outController, bool primaryOnly) override;
    bool IsMenuActionPressed(int32_t action, bool primaryOnly) override;
    uint32_t GetOnlineLocalActions() override;
    bool IsOnlineLocalActionPressed(int32_t action) override;
    uint32_t GetMenuActions(int32_t& outController, int32_t hostOnly, int32_t player) override;
    uint32_t PollMenuActions(int32_t hostOnly, int32_t player) override;
    uint32_t GetMenuReleasedActions(int32_t& outController, int32_t hostOnly) override;
    bool IsMenuActionDown(int32_t action) override;
    uint32_t GetMenuHeldActionsFor(int32_t player) override;
    uint32_t GetMenuHeldActions(int32_t& outController, int32_t player) override;
    bool AnyMenuButtonPressed() override;
    int32_t GetControllingPlayer() const override;
    int32_t GetSavedController() const override;
    void SetSavedController(int32_t controller) override;
    bool GetMousePosition(float& outX, float& outY) override;
    bool GetMenuNavigation(SNavStep& out, const SNavOptions* options, int32_t player) override;
    bool GetNavigationRepeat() const override;
    void SetNavigationRepeat(bool on) override;
    void SetAllControllersInput(bool on) override;
    float GetLastInputTime() const override;
    void SetMenuController(int32_t controller) override;
    int32_t GetMenuController() const override;

    // Colours, text styles and user-interface sounds (MenuColors.cpp, MenuSounds.cpp).
    const float* GetColor(uint32_t id, float saturation, float value) override;
    const CMenuTextStyle* GetTextStyle(const handle_str<0>* name) override;
    CMenuItem* AllocMenuItem(const char* type) override;
    void FreeMenuItem(CMenuItem* item) override;
    void AdjustColorHSV(float* colour, float saturation, float value) override;
    void LoadUISounds() override;
    void ReleaseUISounds() override;
    int32_t PlayUISound(int32_t index) override;
    bool PlaySoundByName(const char* name) override;
    int32_t PlayUISoundId(int32_t soundId, bool asMusic) override;
    void StopAmbientSound() override;
    bool IsAmbientSoundPlaying() const override;
    int32_t GetAmbientSound() const override;

    void DrawLoadingText(float phase) override;
    void DrawStatusMessage() override;
    void DrawPlayerList(const float* origin, bool detailed, float alpha) override;
    const char* GetStatusMessage() const override;
    void SetStatusMessage(const char* text, int32_t priority, float duration) override;
    void ClearStatusMessage() override;
    // A framed meter bar of a menu item (value and previous value in percent): the colour
    // draws every piece, the fill colour picks the fill glyphs.
    void DrawMeterBar(const float (&position)[3], float width, const float (&colour)[4],
                      const float (&fillColour)[4], float value, float previous);
    // The HUD's texture sheets lent to the menus: each loads the sheets into menu frame 0
    // first, then passes its arguments on to the sheets.
    void EnsureHudSheets();
    void DrawHudGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                      float rotation, const float (&scale)[2], const float (&offset)[2], uint16_t glyph,
                      int32_t sheet, int8_t skew);
    void DrawHudGlyphScaled(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                            float rotation, float uScale, uint16_t glyph, int32_t sheet, int8_t skew);
    void DrawHudArc(const float (&centre)[3], const float (&radii)[2], const float (&angles)[2],
                    uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                    const float (&offset)[2], float rotation, uint16_t glyph, int32_t sheet);
    void DrawHudArcAt(const float (&centre)[2], const float (&radii)[2], const float (&angles)[2],
                      uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                      const float (&offset)[2], float rotation, uint16_t glyph, int32_t sheet);
    void DrawHudBar(const float (&position)[3], const float (&size)[2], float value, int32_t kind);
    void DrawHudGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                           const float (&ends)[2]);
    // The glyph fitted into a square box around the centre, keeping its aspect.
    void DrawHudGlyphFitted(const float (&centre)[3], float boxSize, const float (&colour)[4], float rotation,
                            uint16_t glyph, int32_t sheet);
    const SHudSheets& GetHudSheets() const { return m_hudSheets; }
    SHudSheets& GetHudSheets() { return m_hudSheets; }

    // Movies, loading texts, the view image and text entry (MenuText.cpp).
    bool PlayMovie(const char* name, bool openFlag, bool startFlag) override;
    bool StopMovie() override;
    bool PauseMovie() override;
    bool ResumeMovie() override;
    bool IsMoviePaused() const override;
    bool IsMovieFinished() const override;
    bool IsMoviePlaying() const override;
    void SetMoviePosition(const float* position) override;
    void PlayMovieKeepHistory(const char* name) override;
    float GetMovieTime() const override;
    const char* GetNextMovie() const override;
    void SetNextMovie(const char* name) override;
    const char* GetNextMovie2() const override;
    void SetNextMovie2(const char* name) override;
    bool GetClientHoldFlag() const override;
    void SetClientHoldFlag(bool on) override;
    const char* GetLoadingTitle() const override;
    void SetLoadingTitle(const char* text) override;
    const char* GetLoadingText() const override;
    void SetLoadingText(const char* text) override;
    const char* GetLoadingImage() const override;
    void SetLoadingImage(const char* name) override;
    uint8_t GetLoadingFlag() const override;
    void SetLoadingFlag(uint8_t value) override;
    const char* GetViewImage() const override;
    void SetViewImage(const char* name, const char* caption, const float* rect) override;
    const char* GetViewImageCaption(float* outRect) const override;
    int32_t GetViewImageFlags() const override;
    void SetViewImageFlags(int32_t flags) override;
    const char* GetPlayerName(int32_t player) const override;
    bool IsTextEntryDone() const override;
    void SetTextEntryMaxLength(int32_t n) override;
    int32_t GetTextEntryMaxLength() const override;
    void SetTextEntryResult(const char* text) override;
    const char* GetTextEntryResult() const override;
    void SetTextEntryTitle(const char* text) override;
    const char* GetTextEntryTitle() const override;
    void BeginTextEntry(const char* initialText) override;
    const char* ResetTextEntry() override;
    void SetTextEntryKind(int32_t mode) override;
    int32_t GetTextEntryKind() const override;
    void SetTextEntryPrompt(const char* text) override;
    const char* GetTextEntryPrompt() const override;
    int32_t EscapeMenuText(const char* source, char* destination, int32_t size, int32_t maxVisible) override;
    void TruncateMenuText(char* text, int32_t size, int32_t maxVisible) override;

    // Models, frames and textures (MenuModels.cpp).
    bool LoadModel(CSafePtr<IModel>& out, const char* name, int32_t pool, int32_t flag) override;
    bool LoadAnimatedModel(CSafePtr<IModel>& out, const char* name, const char* animationSet,
                           int32_t pool) override;
    void ReleaseObject(CSafePtr<IModel>& reference) override;

    // Small values the screens hand to one another (MenuMgr.cpp).
    bool AnyHeroCanSpendPoints() const override;
    void SetAddTeam(bool on) override;
    bool GetAddTeam() const override;
    void SetReviewMode(int32_t n) override;
    int32_t GetReviewMode() const override;
    void SetDebugMenus(bool on) override;
    bool GetDebugMenus() const override;
    void SetCodexFilter(int32_t value) override;
    int32_t GetCodexFilter() const override;
    bool GetListScrollFlag() const override;
    void SetListScrollFlag(bool on) override;
    bool GetMenuFlagB4() const override;
    void SetMenuFlagB4(bool on) override;
    bool GetMenuFlagB5() const override;
    void SetMenuFlagB5(bool on) override;
    void SetUserValue(int32_t value) override;
    int32_t GetUserValue() const override;
    void RestoreHeldActor(CActor* actor) override;
    SCharacterRecord* GetHeroForSlot(int32_t slot) const override;
    CStatDisplay* GetSkillTreeView() override;
    CTextLayer* GetTextLayer() override { return &m_textLayer; }
    CProcRectList* GetRectList() override { return &m_rectList; }

    // A procedural model holding the generator (MenuProcModel.cpp).
    CSafePtr<IModel>& CreateProcModel(CSafePtr<IModel>& out, IProcGeometryGenerator* generator);
    // A model instance of the named model (a scene of the model cache; a name without a
    // folder is under "models/"); the handle stays empty when the scene is not there. A
    // loadWhenMissing of 0 only takes a scene the cache holds already.
    bool CreateModelInstance(CSafePtr<IModel>& out, const char* name, int32_t loadWhenMissing);
    // A hero's head portrait model.
    bool LoadHeroHeadModel(CSafePtr<IModel>& out, const char* hero, bool classify, uint8_t spare);
    // A texture of a hero's skin: the hero's own under its pool, else the named one.
    bool GetHeroTexture(uint32_t& out, const char* name, const char* hero);

    // The colour table and the text styles, read once at start-up (MenuColors.cpp).
    void LoadColorTable();
    void LoadTextStyles();
    int32_t GetTextStyleCount() const;
    // The user-interface sound rows: names, ambient flags and the ids loaded for them.
    static constexpr int32_t kUISounds = 16;
    static const char* GetUISoundName(int32_t row);
    static bool IsAmbientUISound(int32_t row);
    int32_t GetUISoundId(int32_t row) const { return row >= 0 && row < kUISounds ? m_aiUISoundIds[row] : -1; }
    static bool HasAcceptAction(uint32_t mask) { return (mask & (1u << 4)) != 0; }
    using SNavStep = ::SNavStep;
    using SNavOptions = ::SNavOptions;
    bool IsInitialised() const { return (m_uFlagsA & kInitialised) != 0; }
    // The last user-interface sound played and how many were (until the sound rows come).
    int32_t GetLastUISound() const { return m_iLastUISound; }
    int32_t GetUISoundCount() const { return m_iUISounds; }
    float GetLastUISoundTime() const { return m_fLastUISoundTime; }
    CMenuStore& GetMenuStore() { return m_menus; }
    const SMenuHistoryRecord& GetHistoryRecord(int32_t i) const { return m_aHistory[i]; }
    const SMenuHistoryRecord& GetRestoreRecord() const { return m_restore; }
    const SMenuTransition& GetTransition() const { return m_transition; }
    const SFullScreenFade& GetFade() const { return m_fade; }
    IModel* GetRectListModel() const { return m_pRectListModel; }
    IModel* GetBackgroundImageModel() const { return m_pImageModel; }
    // The menu scene's model (menu frame 1's scene), null when none is loaded.
    IModel* GetMenuSceneModel() const { return m_pMenuScene; }
    int32_t GetFrameCount() const { return m_iFrameCount; }
    int32_t GetNamedFrameCount() const;
    // How many background images were loaded (a name set again loads nothing).
    int32_t GetBackgroundImageLoads() const { return m_iBackgroundLoads; }
    // The background image's rectangle: its packed colour and its size.
    const SProcRect& GetBackgroundImageRect() const { return m_imageRect.Rect(); }
    // Set while the options screen shows its controls page.
    bool IsOptionsDirty() const { return m_bOptionsDirty; }
    void SetOptionsDirty(bool on) { m_bOptionsDirty = on; }

  private:
    friend void OnMenuClosed(CMenu* menu);
    friend void OpenMenu(const char* name, const char* arguments);
    friend CMenu* LoadMenu(const char* name);
    friend void MakeLive(CMenu* menu, const SMenuHistoryRecord* record);
    friend void PushMenuHistory(CMenu* menu);
    friend SMenuHistoryRecord& PopMenuHistory(SMenuHistoryRecord& outRecord, CMenu* closingMenu);
    friend bool LoadMenuFile(const char* name, XmlbDocument& document, const XmlbNode*& outRoot);

    // flags A
    static constexpr uint8_t kInitialised = 1u << 0;
    static constexpr uint8_t kSoundsLoaded = 1u << 1;
    static constexpr uint8_t kAddTeam = 1u << 2;
    static constexpr uint8_t kDebugMenus = 1u << 3;
    static constexpr uint8_t kClientHold = 1u << 5;
    static constexpr uint8_t kFrontEndScenes = 1u << 6;
    static constexpr uint8_t kMenuOpened = 1u << 7;
    // flags B
    static constexpr uint8_t kTeamMenuLoading = 1u << 0;
    static constexpr uint8_t kLoadUnderWay = 1u << 1;
    static constexpr uint8_t kNavRepeat = 1u << 2;
    static constexpr uint8_t kItemOutlines = 1u << 3;
    static constexpr uint8_t kFlagB4 = 1u << 4;
    static constexpr uint8_t kFlagB5 = 1u << 5;
    static constexpr uint8_t kReturnToGame = 1u << 6;
    static constexpr uint8_t kTeamChanged = 1u << 7;

    void SetFlagA(uint8_t bit, bool on)
    {
        m_uFlagsA = on ? uint8_t(m_uFlagsA | bit) : uint8_t(m_uFlagsA & ~bit);
    }
    void SetFlagB(uint8_t bit, bool on)
    {
        m_uFlagsB = on ? uint8_t(m_uFlagsB | bit) : uint8_t(m_uFlagsB & ~bit);
    }
    IPlayfield* Frame(int32_t i) const;
    void SetLiveMenu(CMenu* menu);
    void BeginOpenTransition(CMenu* menu);
    void StartCloseLive(CMenu* menu);
    void StepTransition();
    // Starts the fade to black before a close when nothing else fades or animates.
    void StartFadeOutIfDue();
    void HandlePauseAndTeamActions();
    void RegisterUIVariables();
    // The shared rectangle list's model in frame 0, made once and released with the zone.
    void CreateRectListModel();
    void ReleaseRectListModel();

    SUIFramePtrRef m_aNamedFrames[2] = {};
    char m_aszNamedFrames[2][kNameSize] = {};
    int32_t m_iNamedFrames = 0;
    uint8_t m_uFlagsA = kAddTeam;
    uint8_t m_uFlagsB = kNavRepeat;
    int16_t m_iMenuController = -1;
    uint16_t m_uSuppressedFrame = 0;
    char m_szCurrentMenu[kNameSize] = {};
    char m_szRequestedMenu[kNameSize] = {};
    char m_szRequestedArgs[128] = {};
    char m_szViewImage[kNameSize] = {};
    char m_szViewCaption[128] = {};
    char m_szMenuAfterLoad[kNameSize] = {};
    char m_szPendingZone[kNameSize] = {};
    char m_szPendingMovie[kNameSize] = {};
    char m_szNextMovie[kNameSize] = {};
    char m_szNextMovie2[kNameSize] = {};
    char m_szLoadingTitle[kNameSize] = {};
    char m_szLoadingText[512] = {};
    char m_szLoadingImage[kNameSize] = {};
    uint8_t m_uLoadingFlag = 0;
    char m_szEntryTitle[128] = {};
    char m_szEntryInitial[256] = {};
    char m_szEntryPrompt[128] = {};
    char m_szEntryResult[256] = {};
    uint8_t m_uEntryActive = 0;
    int32_t m_iEntryMaxLength = 7;
    int32_t m_iEntryMode = 255;
    float m_afViewRect[4] = {0.0f, 0.0f, 512.0f, 384.0f};
    int32_t m_iViewImageFlags = -1;
    int32_t m_iUserValue = -1;
    float m_fMenuTime = 0.0f;
    float m_fFrameTime = 0.0f;
    float m_fTimeScale = 1.0f;
    float m_fPendingSkip = 0.0f;
    float m_fLastUISoundTime = 0.0f;
    int32_t m_iLastUISound = 16;
    int32_t m_iUISounds = 0;
    IPlayfield* m_apFrames[kFrameCount] = {};
    int32_t m_iFrameCount = 0;
    CStatDisplay m_skillTree;
    SFullScreenFade m_fade;
    CTextLayer m_textLayer;
    // The menu manager's own HUD sheets, drawn into frame 0.
    SHudSheets m_hudSheets;
    CProcRectList m_rectList;
    CSafePtr<IModel> m_pRectListModel;
    CProcRect m_imageRect;
    CSafePtr<IModel> m_pImageModel;
    CMenu* m_pLive = nullptr;
    SMenuHistoryRecord m_aHistory[kHistorySize];
    int32_t m_iHistory = 0;
    SMenuHistoryRecord m_restore;
    SMenuTransition m_transition;
    CMenuStore m_menus;
    char m_szLastMenu[128] = {};
    // Mutable: an expired message is cleared by the read that finds it expired.
    mutable char m_szStatusMessage[128] = {};
    mutable float m_fStatusExpiry = 0.0f;
    mutable int32_t m_iStatusPriority = -1;
    char m_szMenuScene[kNameSize] = {};
    int32_t m_iMenuSceneIndex = 14;
    CSafePtr<IModel> m_pMenuScene;
    char m_szPauseMenu[kNameSize] = "pda";
    char m_szCharactersMenu[kNameSize] = "team";
    static constexpr int32_t kNavDirections = 10;
    float m_afNavTimer[kNavDirections] = {};
    float m_afNavHold[kNavDirections] = {};
    bool m_abStickPast[kNavDirections] = {};
    int32_t m_aiUISoundIds[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_iAmbientSound = -1;
    int32_t m_iMovie = -1;
    CSafePtr<IModel> m_pMovieModel;
    float m_afMoviePosition[3] = {256.0f, -1.0f, 192.0f};
    uint8_t m_uMovieFlags = 0; // bit 0 playing, bit 1 paused
    uint32_t m_auMeterColours[4] = {};
    int32_t m_iCodexFilter = 0;
    int32_t m_iReviewMode = -1;
    int32_t m_iControllingPlayer = -1;
    int32_t m_iSavedController = -1;
    char m_szBackgroundImage[kNameSize] = {};
    uint16_t m_uBackgroundPool = 14;
    uint32_t m_uBackgroundTexture = 0;
    int32_t m_iBackgroundLoads = 0;
    bool m_bOptionsDirty = false;
    bool m_bLoadingStats = true;
    bool m_bScreenSeen = false;
    float m_fLastInputTime = 0.0f;
    bool m_bAllControllers = false;
};

// The single menu manager, made on first use.
CMenuMgr& GetMenuMgr();
// Destroys the menu manager at shut-down (the next GetMenuMgr makes a fresh one).
void DestroyMenuMgr();
class CProcIcons;
// With a live menu whose item of the name shows (scene alpha above 0.8), an icon of the cell
// at the item's right edge, mid-height.
void DrawIconBesideItem(CProcIcons& icons, const char* itemName, uint8_t cell);
// Destroys the shared store of the text menu items.
void DestroyTextItemStore();

// The steps of the menu stack.
void OpenMenu(const char* name, const char* arguments);
CMenu* LoadMenu(const char* name);
// Loads a menu's package and its menu file (the "ng_" one first when its package exists);
// the document, with its MENU root in outRoot, or false.
class XmlbDocument;
bool LoadMenuFile(const char* name, XmlbDocument& document, const XmlbNode*& outRoot);
void MakeLive(CMenu* menu, const SMenuHistoryRecord* record);
void PushMenuHistory(CMenu* menu);
SMenuHistoryRecord& PopMenuHistory(SMenuHistoryRecord& outRecord, CMenu* closingMenu);
void OnMenuClosed(CMenu* menu);

// Model and frame loading (MenuModels.cpp).
bool LoadUIModel(IModel* model, const char* name, uint32_t pool, const char* animationSet, uint8_t flag);
bool LoadHeroHeadModelFile(IModel* model, const char* hero, bool classify, uint8_t spare);
// The cache key of a user-interface frame loaded by name: the folder ("hud/" or "ui/")
// put in front unless the name begins with it, under pool 3 (permanent) or 14.
bool NamedUIFramePath(const char* name, bool hudFolder, bool permanent, char (&out)[256]);
IUIFrame* CreateNamedUIFrame(const char* name, bool hudFolder, bool permanent);
// Detaches the model from menu frame 0 and releases it.
void ReleaseMenuModel(CSafePtr<IModel>& model);
// Puts a menu model at (x, depth, y), unturned and unscaled; nothing for no model.
void PlaceMenuModel(IModel* model, float x, float depth, float y);
// The help-button highlight: a procedural model of the rectangle, textured with
// "textures/ui/button_highlight" (the texture cache's permanent pool).
void CreateButtonHighlightModel(CSafePtr<IModel>& out, IProcGeometryGenerator* rect);
