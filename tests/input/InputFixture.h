// A fresh input system over the null devices: four connected idle pads, the keyboard
// and the mouse unassigned, the identity player map, controller 0 primary.
#pragma once
#include <gtest/gtest.h>

#include "app/engine/InputContext.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "steam/Steam.h"

class InputTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Gap::Display::igGetNullInputBackend().reset();
        SteamNullController_Reset();
        CInput& input = GetInput();
        input.Initialize();
        Keyboard()->releaseAllKeys();
        input.SetKeyboardPlayer(-1);
        input.ResetPlayerMap();
        input.SetUseAllControllers(false);
        for (int32_t i = 0; i < CInput::kControllers; ++i)
            input.GetGamepad(i)->SetIndex(i);
        input.SetPrimaryController(0);
        input.SetAllControllersValue(0);
        input.SetRumbleEnabled(true);
        // Input in earlier tests armed the pads' rumble: each test starts disarmed.
        for (int32_t p = 0; p < CInput::kPlayers; ++p)
            input.StopRumble(p);
        input.SetKeyBindingSet(0);
        input.ResetControllers();
        input.LatchActions(-1);
        if (!input.IsEnabled()) input.ScheduleEnable();
        input.Update(0, true, true);
    }
    void TearDown() override
    {
        Gap::Display::igGetNullInputBackend().reset();
        SteamNullController_Reset();
        GetInput().SetKeyboardPlayer(-1);
        GetInput().Initialize();
    }

    static Gap::Display::igInputDevice* Pad(int32_t index)
    {
        return Gap::Display::igGetNullInputBackend().getPad(index);
    }
    static Gap::Display::igKeyboardInputDevice* Keyboard()
    {
        return GetInput().GetEngineInputManager()->getKeyboard();
    }
    static Gap::Display::igWin32MouseInputDevice* Mouse()
    {
        return GetInput().GetEngineInputManager()->getMouse();
    }
    // One frame of the application: the poll with release armed and feeding on.
    static void Frame() { GetInput().Update(0, true, true); }
};
