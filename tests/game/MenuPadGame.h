// A game test that drives menus by pad 0 of the null input backend: a press held for two
// frames, and a wait for a menu to be live and opened.
#pragma once
#include "game/GameFixture.h"
#include "app/engine/InputContext.h"
#include "ui/menus/MenuMgr.h"

class MenuPadGame : public GameTest
{
  protected:
    void Press(int32_t signal)
    {
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(signal, 1.0f);
        Frame();
        Frame();
        pad->setSignal(signal, 0.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
    }
    // True once the menu is live and done opening within the frames.
    bool UntilMenu(const char* name, int frames = 600)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (GetMenuMgr().IsLiveMenu(name) && !GetMenuMgr().IsOpening()) return true;
            if (!Frame()) return false;
        }
        return false;
    }
};
