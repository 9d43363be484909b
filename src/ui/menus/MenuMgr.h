// The menu manager as the application shell uses it: start-up and shut-down, the live
// menu and the pending one, the per-frame and loading-time updates, drawing, and the
// queries the frame makes about the live menu.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "ui/menus/MenuLoading.h"

class IModel;
class IProcGeometryGenerator;

class IMenuMgr
{
  public:
    virtual ~IMenuMgr() = default;
    // Brings the menu manager up and registers the user-interface commands.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Stores the menu to open next; ProcessPendingMenu opens it.
    virtual void RequestMenu(const char* name, const char* arguments) = 0;
    virtual void ProcessPendingMenu() = 0;
    virtual void KillMenus(bool animate) = 0;
    virtual void CloseAllMenus() = 0;
    virtual bool IsAnyMenuActive() const = 0;
    // The live menu's name, "" when none.
    virtual const char* GetLiveMenuName() const = 0;
    virtual bool IsLiveMenuPausing() const = 0;
    virtual bool IsLiveMenuFullScreen() const = 0;
    virtual bool IsMenuBusy() const = 0;
    virtual bool IsMoviePlaying() const = 0;
    virtual bool IsTeamMenuLoading() const = 0;
    virtual bool HasTarnwingParms() const = 0;
    virtual bool GetClientHoldFlag() const = 0;
    virtual void Update(float seconds) = 0;
    virtual void UpdateDuringLoad(float seconds) = 0;
    virtual void AnimateFrames(float seconds, bool all) = 0;
    virtual void AdvanceMenuTime(float seconds) = 0;
    virtual void DrawMenus() = 0;
    virtual void DrawButtonHelp(const SVec3& position, bool on, float scale) = 0;
    virtual void LoadFrontEndScenes() = 0;
    virtual void ReleaseFrontEndScenes() = 0;
    virtual void PauseMovie() = 0;
    virtual bool ResumePlayIfIdle(bool force) = 0;
    virtual void SetFadeHold(bool hold) = 0;
    virtual void SetDebugMenus(bool on) = 0;
};

class CMenuMgr final : public IMenuMgr
{
  public:
    static constexpr int kNameSize = 64;
    static constexpr int kColorCount = 99;

    void Init() override;
    void Shutdown() override;
    void RequestMenu(const char* name, const char* arguments) override;
    // Whether any menu has been opened since start-up.
    bool HasOpenedMenu() const { return m_bOpenedMenu; }
    void ProcessPendingMenu() override;
    void KillMenus(bool animate) override;
    void CloseAllMenus() override;
    bool IsAnyMenuActive() const override { return m_szLive[0] != 0; }
    const char* GetLiveMenuName() const override { return m_szLive; }
    // The menu asked for and not yet opened; "" when none is.
    const char* GetPendingMenuName() const { return m_bHasPending ? m_szPending : ""; }
    bool IsLiveMenuPausing() const override { return false; }
    // A menu is full-screen unless its file says otherwise.
    bool IsLiveMenuFullScreen() const override { return IsAnyMenuActive(); }
    bool IsMenuBusy() const override { return false; }
    bool IsMoviePlaying() const override { return false; }
    bool IsTeamMenuLoading() const override { return false; }
    bool HasTarnwingParms() const override { return false; }
    bool GetClientHoldFlag() const override { return false; }
    void Update(float seconds) override;
    void UpdateDuringLoad(float seconds) override { m_fMenuTime = seconds; }
    void AnimateFrames(float, bool) override {}
    void AdvanceMenuTime(float seconds) override
    {
        m_fAdvanced += seconds;
        m_fFrameTime = seconds;
    }
    void DrawMenus() override {}
    void DrawButtonHelp(const SVec3&, bool, float) override {}
    void LoadFrontEndScenes() override {}
    void ReleaseFrontEndScenes() override {}
    void PauseMovie() override {}
    bool ResumePlayIfIdle(bool) override { return false; }
    void SetFadeHold(bool hold) override { m_bFadeHold = hold; }
    void SetDebugMenus(bool on) override { m_bDebugMenus = on; }

    // Menu input (MenuInput.cpp). The actions newly pressed for the menus: player >= 0
    // reads that player's controller; otherwise the primary controller when it counts,
    // else every present controller. The controller that pressed accept is remembered.
    uint32_t PollMenuActions(int32_t hostOnly, int32_t player);
    uint32_t GetMenuActions(int32_t& outController, int32_t hostOnly, int32_t player);
    int32_t GetControllingPlayer() const { return m_iControllingPlayer; }
    // The held actions, read by the same rules.
    uint32_t GetMenuHeldActions(int32_t& outController, int32_t player);
    // A controller axis for the menus: the player's, the primary's, or the sum over the
    // controllers that count.
    float GetAxis(int32_t axis, bool allControllers, int32_t player);
    static bool HasAcceptAction(uint32_t mask) { return (mask & (1u << 4)) != 0; }
    // One navigation step from the d-pad and sticks (and the shoulder buttons when asked),
    // with auto-repeat: a press moves at once, a hold again after the delay, then every
    // repeat interval. A negative dy moves up.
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
    bool GetMenuNavigation(SNavStep& out, const SNavOptions* options, int32_t player);
    void SetAllControllersInput(bool on) { m_bAllControllers = on; }
    // Scaled seconds of the last frame.
    float GetMenuFrameTime() const { return m_fFrameTime; }
    // Plays a user-interface sound by index (0 "menu/menu_flip", 4 cheat matched, 6
    // cheat accepted and "menu/menu_accept", 7 "menu/menu_select"). Until the sound rows
    // are built the latest index and a count are kept.
    void PlayUISound(int32_t index)
    {
        m_iLastUISound = index;
        ++m_iUISounds;
    }
    int32_t GetLastUISound() const { return m_iLastUISound; }
    int32_t GetUISoundCount() const { return m_iUISounds; }

    // The zone a zone link asked for; the loading menu continues the change to it.
    void SetPendingZone(const char* zone);
    const char* GetPendingZone() const { return m_szPendingZone; }
    // Stores the pending zone's name only, without showing a loading screen.
    void SetPendingZoneName(const char* zone);

    // The loading screen's view image and its size in virtual-screen units.
    void SetViewImage(const char* name, int32_t, int32_t width, int32_t height)
    {
        int32_t n = 0;
        for (; name && name[n] && n < kNameSize - 1; ++n)
            m_szViewImage[n] = name[n];
        m_szViewImage[n] = 0;
        m_iViewWidth = width;
        m_iViewHeight = height;
    }
    const char* GetViewImage() const { return m_szViewImage; }

    // The colour table (MenuColors.cpp): read once at start-up; a colour by id as red,
    // green, blue and alpha in one buffer that the next call overwrites (an id above 98
    // leaves the buffer as it was).
    void LoadColorTable();
    // A procedural model carrying the generator (texture 0, tiny bounds); the out handle
    // stays null when no model or procedural component is free.
    IModel*& CreateProcModel(IModel*& out, IProcGeometryGenerator* generator);
    const float* GetColor(uint32_t id, float saturation, float value);

    bool IsInitialised() const { return m_bInitialised; }
    bool GetDebugMenus() const { return m_bDebugMenus; }
    float GetAdvancedMenuTime() const { return m_fAdvanced; }

  private:
    bool m_bInitialised = false;
    char m_szLive[kNameSize] = {};
    char m_szPending[kNameSize] = {};
    bool m_bHasPending = false;
    bool m_bOpenedMenu = false; // a menu has been live since start-up
    float m_fMenuTime = 0.0f;
    float m_fAdvanced = 0.0f;
    bool m_bFadeHold = false;
    int32_t m_iLastUISound = -1;
    int32_t m_iUISounds = 0;
    bool m_bDebugMenus = false;
    float m_fFrameTime = 0.0f;
    int32_t m_iControllingPlayer = -1;
    bool m_bAllControllers = false;
    static constexpr int32_t kNavDirections = 10;
    float m_afNavTimer[kNavDirections] = {};
    float m_afNavHold[kNavDirections] = {};
    bool m_abStickPast[kNavDirections] = {};
    char m_szViewImage[kNameSize] = {};
    int32_t m_iViewWidth = 0;
    int32_t m_iViewHeight = 0;
    char m_szPendingZone[kNameSize] = {};
    CMenuLoading m_loading;
};

CMenuMgr& GetMenuMgr();
// Destroys the menu manager's heap state and the shared store of the text menu items.
void DestroyMenuMgr();
void DestroyTextItemStore();
