// The game on the SDL backend with a controller that SDL offers as a virtual one: plugged in
// while the game runs (in its menus, where frames are cheap to draw), it takes the first
// player's controller index at its accept; pulled out, that index waits and the player has
// no controller; plugged back in, the same pad's accept gives it the player's index again.
// (The lost-controller prompt of a zone in play is shown on the null pads.)
#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/Win32Window.h"
#include "game/options/GraphicsOptions.h"
#include "gap/Window.h"
#include "game/GameFixture.h"
#include "gap/GlVisualContext.h"
#include "input/Input.h"
#include "platform_sdl/VirtualPad.h"

#include <SDL.h>

namespace
{
class SdlGame : public GameTest
{
  protected:
    const char* VideoBackend() const override { return "sdl"; }
    void TearDown() override
    {
        if (m_instance >= 0) Detach();
        GameTest::TearDown();
    }
    void Attach()
    {
        m_instance = AttachVirtualPad();
        ASSERT_GE(m_instance, 0) << SDL_GetError();
    }
    void Detach()
    {
        DetachVirtualPad(m_instance);
        m_instance = -1;
    }
    // One press of A on the virtual pad (open by the game since its last frame).
    void PressA()
    {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(m_instance);
        ASSERT_NE(joystick, nullptr) << "the game has not opened the pad";
        for (const Uint8 down : {Uint8(1), Uint8(1), Uint8(0)})
        {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, down), 0);
            ASSERT_TRUE(Frame());
        }
    }
    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Frame());
    }
    SDL_JoystickID m_instance = -1;
};
} // namespace

TEST_F(SdlGame, AControllerPulledOutAndPluggedBackTakesItsPlayersIndexAgain)
{
    ASSERT_STREQ(Gap::Display::igGetVideoBackendName(), "sdl") << "no SDL window: run under xvfb-run";
    Gap::Display::igInputContext* manager = GetInput().GetEngineInputManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->getDeviceCount(), 0) << "the virtual display has no controllers";

    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    ASSERT_EQ(manager->getDeviceCount(), 1);
    Gap::Display::igInputDevice* pad = manager->getDevice(0);
    EXPECT_EQ(pad->getId(), -1) << "plugged in: no index until it asks";
    ASSERT_NO_FATAL_FAILURE(PressA());
    ASSERT_EQ(pad->getId(), 0);
    ASSERT_TRUE(GetInput().IsPlayerControllerActive(0));

    ASSERT_NO_FATAL_FAILURE(Detach());
    ASSERT_NO_FATAL_FAILURE(RunFrames(30));
    EXPECT_FALSE(pad->_isConnected);
    EXPECT_EQ(pad->getId(), -1);
    ASSERT_EQ(manager->getWaitingCount(), 1);
    EXPECT_EQ(manager->getWaitingAssignment(0), 0);
    EXPECT_FALSE(GetInput().IsPlayerControllerActive(0));

    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    ASSERT_EQ(manager->getDevice(0), pad) << "back in its place";
    EXPECT_EQ(pad->getId(), -1);
    ASSERT_NO_FATAL_FAILURE(PressA());
    EXPECT_EQ(pad->getId(), 0);
    EXPECT_EQ(manager->getWaitingCount(), 0);
    EXPECT_TRUE(GetInput().IsPlayerControllerActive(0));
}

// The graphics options change the real window: full screen on and off (SDL's flags), a
// window of the chosen mode's size, vsync; a size the window is given is drawn at (its 16:9
// picture inside); the title is the game's from the data's strings.
TEST_F(SdlGame, TheGraphicsOptionsAndASizeGivenChangeTheRealWindow)
{
    ASSERT_STREQ(Gap::Display::igGetVideoBackendName(), "sdl") << "no SDL window: run under xvfb-run";
    CDisplay& display = GetDisplay();
    SDL_Window* window =
        static_cast<SDL_Window*>(Gap::Display::igGetSdlNativeWindow(display.GetWindow()->getHandle()));
    ASSERT_NE(window, nullptr);
    RunFrames(2);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Ember Road");

    ASSERT_TRUE(Exec("set fullscreen 0"));
    RunFrames(3);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    ASSERT_TRUE(Exec("set fullscreen 1"));
    RunFrames(3);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);

    // Back to a window of the first mode's size (the modes as the main loop reads them back).
    CGraphicsOptions& options = GetGraphicsOptions();
    Gap::Display::igDisplayMode current;
    display.GetRootGroup()->getCurrentMode(current);
    options.ReadBackDisplayMode(display.GetRootGroup()->getModes(), display.GetRootGroup()->getModeCount(),
                                current);
    display.AdoptWindowOptions();
    ASSERT_GT(options.GetModeCount(), 1);
    const Gap::Display::igDisplayMode first = options.GetModes()[0];
    ASSERT_TRUE(Exec("set fullscreen 0;set resolution 0"));
    RunFrames(5);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, first.m_width);
    EXPECT_EQ(height, first.m_height);
    EXPECT_EQ(display.GetWidth(), first.m_width);
    EXPECT_EQ(display.GetHeight(), first.m_height);

    // A size the player gives the window: the picture follows, 16:9 inside 4:3.
    SDL_SetWindowSize(window, 800, 600);
    for (int i = 0; i < 30 && display.GetWidth() != 800; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(display.GetWidth(), 800);
    EXPECT_EQ(display.GetHeight(), 600);
    EXPECT_EQ(display.GetViewportWidth(), 800);
    EXPECT_EQ(display.GetViewportHeight(), 450);
    EXPECT_EQ(display.GetViewportY(), 75);
    // The off-screen targets of the picture's size follow it.
    for (const int32_t index : {1, 5})
    {
        if (display.GetTargetId(index) < 0) continue;
        display.GetTargetSize(index, width, height);
        EXPECT_EQ(width, 800) << "target " << index;
        EXPECT_EQ(height, 450) << "target " << index;
    }
}
