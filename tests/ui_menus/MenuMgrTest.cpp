// The menu manager's clock, frames and camera, named frames, navigation with auto-repeat,
// the accept controller, text escaping and cutting, the view image and the text entry,
// movies without a movie player, and the model and frame factories.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/MouseInputDevice.h"
#include "core/ConfigSystem.h"
#include "game/options/GraphicsOptions.h"
#include "input/Input.h"
#include "render/Model.h"
#include "render/Playfield.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "core/files/FileMgr.h"
#include "support/TextureFiles.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"
#include "render/ModelIGB.h"

namespace
{
class MenuMgrTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!GetScene().IsInitialised()) GetScene().Init();
        if (!GetMenuMgr().IsInitialised()) GetMenuMgr().Init();
        GetMenuMgr().CloseAllMenus();
        GetInput().Initialize();
        GetInput().SetControllerCount(4);
    }
    void TearDown() override
    {
        GetMenuMgr().CloseAllMenus();
        GetInput().ResetControllers();
    }
};
} // namespace

TEST_F(MenuMgrTest, TheClockSwallowsAPendingSkipAndALoadUpdateNeverGoesBack)
{
    CMenuMgr& menus = GetMenuMgr();
    menus.AdvanceMenuTime(0.5f);
    const float start = menus.GetMenuTime();
    menus.SkipFrameTime(0.3f);
    menus.AdvanceMenuTime(0.016f);
    EXPECT_FLOAT_EQ(menus.GetMenuTime(), start) << "the skipped advance adds nothing";
    menus.SetMenuTimeScale(2.0f);
    menus.AdvanceMenuTime(0.016f);
    EXPECT_FLOAT_EQ(menus.GetMenuTime(), start + 0.032f) << "the skip was cleared";
    menus.SetMenuTimeScale(1.0f);
    menus.AdvanceMenuTime(-1.0f);
    EXPECT_FLOAT_EQ(menus.GetMenuTime(), start + 0.032f) << "a negative step moves nothing";

    // During a load the clock takes the absolute time; an earlier one gives a step of 0.
    MakeLive(CreateMenuByType(menus.GetMenuStore(), "loadtest", ""), nullptr);
    ASSERT_NE(menus.GetLiveMenu(), nullptr);
    menus.UpdateDuringLoad(start + 10.0f);
    EXPECT_FLOAT_EQ(menus.GetMenuTime(), start + 10.0f);
    menus.UpdateDuringLoad(start + 9.0f);
    EXPECT_FLOAT_EQ(menus.GetMenuFrameTime(), 0.0f);
}

TEST_F(MenuMgrTest, TheStandardCameraAndNamedFrames)
{
    CMenuMgr& menus = GetMenuMgr();
    IPlayfield** slot = menus.GetUIFrame(1);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(*slot, nullptr);
    menus.SetupFrameCamera(slot);
    EXPECT_FLOAT_EQ((*slot)->GetCameraValue(), 25.0f);
    float nearZ = 0.0f, farZ = 0.0f;
    (*slot)->GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(nearZ, 100.0f);
    EXPECT_FLOAT_EQ(farZ, 1300.0f);
    Gap::Math::igMatrix44f camera;
    ASSERT_TRUE(menus.GetFrameCameraTransform(1, camera));
    EXPECT_FLOAT_EQ(camera.getTranslation().x, 256.0f);
    EXPECT_FLOAT_EQ(camera.getTranslation().y, -1000.0f);
    EXPECT_FLOAT_EQ(camera.getTranslation().z, 192.0f);
    EXPECT_FALSE(menus.GetFrameCameraTransform(2, camera)) << "no third frame";
    EXPECT_FALSE(menus.GetFrameCameraTransform(-1, camera));

    // Two named frames at most: a third name is refused and changes no count.
    SUIFramePtrRef* a = menus.AcquireNamedFrame("front_a");
    SUIFramePtrRef* b = menus.AcquireNamedFrame("front_b");
    EXPECT_EQ(a->m_iCount, 1);
    EXPECT_EQ(b->m_iCount, 1);
    EXPECT_EQ(menus.AcquireNamedFrame("FRONT_A"), a) << "names compare ignoring case";
    EXPECT_EQ(a->m_iCount, 2);
    SUIFramePtrRef* third = menus.AcquireNamedFrame("front_c");
    EXPECT_NE(third, a);
    EXPECT_NE(third, b);
    EXPECT_EQ(third->m_iCount, 0);
    EXPECT_EQ(menus.GetNamedFrameCount(), 2);
    EXPECT_EQ(a->m_iCount, 2);
    EXPECT_EQ(b->m_iCount, 1);

    // The same background image set twice loads once; under pool -1 it goes to pool 14.
    menus.ClearBackgroundImage();
    const std::string image = TextureFileText(4, 4);
    ASSERT_TRUE(GetFileMgr().Save("char_load_01.igb", image.data(), int32_t(image.size())));
    const int32_t loads = menus.GetBackgroundImageLoads();
    menus.SetBackgroundImage("char_load_01", 0xFFFFFFFFu);
    menus.SetBackgroundImage("char_load_01", 0xFFFFFFFFu);
    EXPECT_EQ(menus.GetBackgroundImageLoads(), loads + 1);
    EXPECT_STREQ(menus.GetBackgroundImageName(), "char_load_01");
    EXPECT_TRUE(GetTextureCache().IsLoaded("14:char_load_01"));
    menus.ClearBackgroundImage();
    EXPECT_STREQ(menus.GetBackgroundImageName(), "");
    EXPECT_FALSE(GetTextureCache().IsLoaded("14:char_load_01")) << "released with it";
}

TEST_F(MenuMgrTest, AHeldDirectionStepsAtThePressAfterTheDelayThenEveryRepeat)
{
    CMenuMgr& menus = GetMenuMgr();
    IController* pad = GetInput().GetController(0);
    pad->SetAllActions(false);
    GetInput().LatchActions(0);
    // A frame time of 0.05 s (a skip a menu load left pending swallows the first advance).
    menus.AdvanceMenuTime(0.05f);
    menus.AdvanceMenuTime(0.05f);
    SNavStep step;
    std::string fired;
    pad->SetAction(15, true); // DPAD_DN
    for (int frame = 0; frame < 12; ++frame)
    {
        menus.GetMenuNavigation(step, nullptr, 0);
        fired += step.m_iDy > 0 ? (step.m_uFlags & 2 ? 'r' : 'p') : '.';
        GetInput().LatchActions(0);
    }
    // The press at once, the repeat once 0.3 s of hold have passed (the press frame's own
    // time counts), then every 0.1 s (frames of 0.05 s).
    EXPECT_EQ(fired, "p....r.r.r.r");

    // MENU_NEXT with option bit 1 clear gives no step.
    pad->SetAllActions(false);
    GetInput().LatchActions(0);
    pad->SetAction(22, true);
    menus.GetMenuNavigation(step, nullptr, 0);
    EXPECT_EQ(step.m_iDx, 0);
    SNavOptions shoulders;
    shoulders.m_uFlags = 2;
    GetInput().LatchActions(0);
    pad->SetAction(22, false);
    GetInput().LatchActions(0);
    pad->SetAction(22, true);
    menus.GetMenuNavigation(step, &shoulders, 0);
    EXPECT_EQ(step.m_iDx, 1);
    pad->SetAllActions(false);
}

TEST_F(MenuMgrTest, AStickPushedPastHalfwayStepsAndRepeatsLikeTheDpad)
{
    CMenuMgr& menus = GetMenuMgr();
    IController* pad = GetInput().GetController(0);
    pad->SetAllActions(false);
    GetInput().LatchActions(0);
    menus.AdvanceMenuTime(0.05f);
    menus.AdvanceMenuTime(0.05f);
    SNavStep step;
    std::string fired;
    // The left stick down (axis 1 negative); a push below halfway is no push.
    for (float value : {-0.4f, -0.4f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 0.0f, -0.8f})
    {
        pad->SetAxis(1, value);
        menus.GetMenuNavigation(step, nullptr, 0);
        fired += step.m_iDy > 0 ? (step.m_uFlags & 2 ? 'r' : 'p') : step.m_iDy < 0 ? 'u' : '.';
    }
    EXPECT_EQ(fired, "..p....r.r.p");
    // Up on the same stick steps the other way; the right stick only with option bit 2.
    pad->SetAxis(1, 0.0f);
    menus.GetMenuNavigation(step, nullptr, 0);
    pad->SetAxis(1, 1.0f);
    menus.GetMenuNavigation(step, nullptr, 0);
    EXPECT_EQ(step.m_iDy, -1);
    pad->SetAxis(1, 0.0f);
    pad->SetAxis(2, 1.0f);
    menus.GetMenuNavigation(step, nullptr, 0);
    EXPECT_EQ(step.m_iDx, 0);
    pad->SetAxis(2, 0.0f);
    menus.GetMenuNavigation(step, nullptr, 0);
    SNavOptions rightStick;
    rightStick.m_uFlags = 4;
    pad->SetAxis(2, 1.0f);
    menus.GetMenuNavigation(step, &rightStick, 0);
    EXPECT_EQ(step.m_iDx, 1);
    pad->SetAxis(2, 0.0f);
}

TEST_F(MenuMgrTest, TheMousePositionIsInMenuUnitsAndNoneOutsideTheWindow)
{
    using namespace Gap::Display;
    CInput& input = GetInput();
    igWin32MouseInputDevice* mouse = input.GetEngineInputManager()->getMouse();
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    mouse->handleMessage(kMsgSetFocus, 0, 0);
    mouse->handleMessage(kMsgMouseMove, 0, igMakePointParam(10, 10));
    input.Update(0, true, true);
    // Without a display there is no client area to measure from: no position.
    float x = -1.0f, y = -1.0f;
    if (GetDisplay().GetWidth() == 0)
    {
        EXPECT_FALSE(GetMenuMgr().GetMousePosition(x, y));
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
    }
    GetGraphicsOptions().m_iWidth = 1280;
    GetGraphicsOptions().m_iHeight = 720;
    ASSERT_TRUE(GetDisplay().Init());
    const CDisplay& display = GetDisplay();
    const int32_t w = display.GetWidth(), h = display.GetHeight();
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    // y grows upward; x spans the whole width, past 0 and 512 on a wide display.
    struct SCase
    {
        int32_t px, py;
        float x, y;
    };
    const SCase cases[] = {
        {w / 2, h / 2, 256.0f, 192.0f},
        {0, h, float(int32_t(display.GetScreenLeft())), 0.0f},
        {w, 0, float(int32_t(display.GetScreenRight())), 384.0f},
    };
    for (const SCase& c : cases)
    {
        mouse->handleMessage(kMsgMouseMove, 0, igMakePointParam(c.px, c.py));
        input.Update(0, true, true);
        x = y = -1.0f;
        ASSERT_TRUE(GetMenuMgr().GetMousePosition(x, y)) << c.px << "," << c.py;
        EXPECT_NEAR(x, c.x, 1.0f) << c.px << "," << c.py;
        EXPECT_NEAR(y, c.y, 1.0f) << c.px << "," << c.py;
    }
    // The pointer outside the window gives no position, and (0, 0).
    mouse->handleMessage(kMsgMouseLeave, 0, 0);
    x = y = -1.0f;
    EXPECT_FALSE(GetMenuMgr().GetMousePosition(x, y));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    input.SetKeyboardPlayer(-1);
    // The display's engine objects live in the memory pools, which go before the display
    // at exit: it lets them go here, as the client's shut-down does.
    GetDisplay().Shutdown();
}

TEST_F(MenuMgrTest, EscapeAndTruncateAsATable)
{
    CMenuMgr& menus = GetMenuMgr();
    const struct
    {
        std::string m_source;
        int32_t m_iSize;
        std::string m_expected;
        int32_t m_iCount;
    } kEscapes[] = {
        {"a#b", 64, "a|#b", 4},      {"####", 4, "|#", 2},
        {"\xC2", 64, "\xC2", 1},     {"\xA2\xC1\xC3\xC7", 64, "\xC7\xC7\xC7\xC7", 4},
        {"$~|^", 64, "|$|~||^^", 8},
    };
    for (const auto& c : kEscapes)
    {
        SCOPED_TRACE(c.m_source);
        char out[64];
        EXPECT_EQ(menus.EscapeMenuText(c.m_source.c_str(), out, c.m_iSize, 100), c.m_iCount);
        EXPECT_EQ(std::string(out), c.m_expected);
    }
    char untouched[4] = "xyz";
    EXPECT_EQ(menus.EscapeMenuText(nullptr, untouched, 4, 10), 0);
    EXPECT_EQ(menus.EscapeMenuText("a", untouched, 0, 10), 0);
    EXPECT_STREQ(untouched, "xyz");

    char eight[64] = "abcdefgh";
    menus.TruncateMenuText(eight, 64, 5);
    EXPECT_EQ(std::string(eight).substr(0, 5), "abcde");
    EXPECT_NE(std::string(eight), "abcdefgh");
    char five[64] = "abcde";
    menus.TruncateMenuText(five, 64, 5);
    EXPECT_STREQ(five, "abcde");
    char escaped[64] = "|xabcdefgh";
    menus.TruncateMenuText(escaped, 64, 5);
    EXPECT_EQ(std::string(escaped).substr(0, 6), "|xabcd") << "an escape pair counts once";
}

TEST_F(MenuMgrTest, ViewImageTextEntryAndMoviesWithoutAPlayer)
{
    CMenuMgr& menus = GetMenuMgr();
    const float rect[4] = {10.0f, 20.0f, 100.0f, 50.0f};
    menus.SetViewImage("pic", "a caption", rect);
    menus.SetViewImage("pic2", nullptr, nullptr);
    float out[4] = {};
    EXPECT_STREQ(menus.GetViewImageCaption(out), "");
    EXPECT_FLOAT_EQ(out[0], 10.0f);
    EXPECT_FLOAT_EQ(out[3], 50.0f);
    EXPECT_STREQ(menus.GetViewImage(), "pic2");

    menus.SetTextEntryKind(3);
    menus.SetTextEntryTitle("Name");
    menus.SetTextEntryMaxLength(12);
    menus.BeginTextEntry("Tavi");
    EXPECT_TRUE(menus.IsTextEntryDone());
    menus.SetTextEntryResult("Tavia");
    EXPECT_STREQ(menus.ResetTextEntry(), "Tavi");
    EXPECT_FALSE(menus.IsTextEntryDone());
    EXPECT_EQ(menus.GetTextEntryKind(), 7) << "a reset sets the kind, not the length, to 7";
    EXPECT_EQ(menus.GetTextEntryMaxLength(), 12);
    EXPECT_STREQ(menus.GetTextEntryResult(), "");
    EXPECT_STREQ(menus.GetTextEntryTitle(), "");
    EXPECT_STREQ(menus.GetPlayerName(4), "");

    // Without a movie: pause and resume change nothing, and no movie plays.
    EXPECT_TRUE(menus.PauseMovie());
    EXPECT_FALSE(menus.IsMoviePaused());
    EXPECT_TRUE(menus.ResumeMovie());
    EXPECT_FALSE(menus.PlayMovie("movies/hd/none", false, false));
    EXPECT_FALSE(menus.IsMoviePlaying());
    EXPECT_FALSE(menus.GetClientHoldFlag());
}

TEST_F(MenuMgrTest, ModelAndFrameFactoriesAsATable)
{
    CMenuMgr& menus = GetMenuMgr();
    CSafePtr<IModel> model;
    EXPECT_TRUE(menus.LoadModel(model, "ui/models/m_invis.igb", 14, 0)) << "the placeholder loads nothing";
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(GetLoadedIGB(model), nullptr);
    ReleaseModel(model);

    const struct
    {
        const char* m_pszName;
        bool m_bHud;
        bool m_bPermanent;
        const char* m_pszKey;
    } kFrames[] = {
        {"hud/x", true, false, "14:hud/x"},
        {"x", false, true, "3:ui/x"},
        {"UI/x", false, false, "14:UI/x"},
        {"HUD/y", true, true, "3:HUD/y"},
    };
    for (const auto& c : kFrames)
    {
        SCOPED_TRACE(c.m_pszName);
        char key[256];
        ASSERT_TRUE(NamedUIFramePath(c.m_pszName, c.m_bHud, c.m_bPermanent, key));
        EXPECT_STREQ(key, c.m_pszKey);
    }

    // A hero texture without a hero name is looked up under pool 12.
    const std::string image = TextureFileText(4, 4);
    ASSERT_TRUE(GetFileMgr().Save("portrait.igb", image.data(), int32_t(image.size())));
    uint32_t texture = 0;
    EXPECT_TRUE(menus.GetHeroTexture(texture, "portrait", ""));
    EXPECT_TRUE(GetTextureCache().IsLoaded("12:portrait"));
    EXPECT_EQ(GetTextureCache().FindByHandle(texture)->GetWidth(), 4u);
}
