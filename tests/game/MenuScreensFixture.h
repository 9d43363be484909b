// Shared steps of the menu-screen game tests: opening a menu by name, pressing a pad
// button through the null input backend, and a zone table of the test's own.
#pragma once
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/engine/InputContext.h"
#include "core/data/XmlbDocument.h"
#include "game/map/ZoneInfoSystem.h"
#include "input/Input.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

class MenuScreenGameTest : public GameTest
{
  protected:
    static Gap::Display::igInputDevice* Pad() { return Gap::Display::igGetNullInputBackend().getPad(0); }
    // Opens the menu and lets its opening run; null when it did not become live.
    CMenu* OpenMenu(const char* name)
    {
        const std::string line = std::string("openmenu ") + name;
        EXPECT_TRUE(Exec(line.c_str()));
        for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu(name); ++i)
            Frame();
        for (int i = 0; i < 10; ++i)
            Frame();
        return GetMenuMgr().IsLiveMenu(name) ? GetMenuMgr().GetLiveMenu() : nullptr;
    }
    // The zone table written as XML text becomes the zone information; the document holds
    // it and stays with the caller while the table is in use.
    static void UseZoneTable(const std::string& xml, XmlbDocument& document)
    {
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        ASSERT_TRUE(document.LoadFromMemory("zoneinfo.xmlb", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(GetZoneInfoSystem().LoadDocument(document));
    }
    // One press: a frame with the signal on, then frames with it off.
    void Press(int32_t signal, int frames = 4)
    {
        Pad()->setSignal(signal, 1.0f);
        Frame();
        Pad()->setSignal(signal, 0.0f);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    void Accept() { Press(Gap::Display::igInputDevice::kSignalRightPadDown); }
    void Back() { Press(Gap::Display::igInputDevice::kSignalRightPadRight); }
    void Right() { Press(Gap::Display::igInputDevice::kSignalLeftPadRight); }
    void Left() { Press(Gap::Display::igInputDevice::kSignalLeftPadLeft); }
    void Down() { Press(Gap::Display::igInputDevice::kSignalLeftPadDown); }
    static Gap::Display::igWin32MouseInputDevice* Mouse() { return GetInput().GetEngineInputManager()->getMouse(); }
    // Brings the pointer in at a window pixel; false when the menus see no pointer there.
    // Its interface position goes to x, y.
    bool PointerAt(int32_t px, int32_t py, float& x, float& y)
    {
        Gap::Display::igWin32MouseInputDevice* mouse = Mouse();
        if (!mouse) return false;
        mouse->handleMessage(Gap::Display::kMsgSetFocus, 0, 0);
        mouse->handleMessage(Gap::Display::kMsgMouseMove, 0, Gap::Display::igMakePointParam(px, py));
        Frame();
        return GetMenuMgr().GetMousePosition(x, y);
    }
    void Wait(float seconds)
    {
        const float until = GameSeconds() + seconds;
        while (GameSeconds() < until && Frame())
        {
        }
    }
};
