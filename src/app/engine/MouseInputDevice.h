// The game's versions of the engine input devices: the device base with the Steam
// controller state and hardware types, and the window's mouse with its ten signals and
// named cursors; plus the game's three cursor kinds and their files.
#pragma once
#include <cstdint>

#include "gap/Window.h"

// The cursor file of a kind (0 "default", 1 "attack", 2 "pickup"); null for others.
const char* GetCursorFile(int32_t kind);
// The cursor name of a kind; null for others.
const char* GetCursorName(int32_t kind);
constexpr int32_t kCursorKindCount = 3;

namespace Gap
{
namespace Display
{
class igWindow;

// A game controller device as the game sees it.
class igInputDevice : public igBaseInputDevice
{
  public:
    enum HardwareType : int32_t
    {
        kUnknown,
        kPS2_Pelican_16Buttons,
        kPS2_Pelican_16ButtonsSwapped,
        kPS2_Converter_12Buttons,
        kPS2_HVG2_12Buttons,
        kPS2_SmartJoy_12Buttons,
        kPS2_WindSpirit3_12Buttons,
        kPS2_XSeries_12Buttons,
        kPC_USB_Nyko_Airflo_13Buttons,
        kPC_Xbox360_Default,
        kPC_Xbox360_Wireless,
        kPC_XboxOne_Default,
        kPC_XboxOne_Default_Win10,
        kPC_PS4_Default,
        kPC_Steam_Default,
    };
    enum Signal : int32_t
    {
        kSignalLeftPadUp,
        kSignalLeftPadDown,
        kSignalLeftPadLeft,
        kSignalLeftPadRight,
        kSignalRightPadUp,
        kSignalRightPadDown,
        kSignalRightPadLeft,
        kSignalRightPadRight,
        kSignalLeftTrigger1,
        kSignalLeftTrigger2,
        kSignalRightTrigger1,
        kSignalRightTrigger2,
        kSignalLeftStickX,
        kSignalLeftStickY,
        kSignalLeftStickDown,
        kSignalRightStickX,
        kSignalRightStickY,
        kSignalRightStickDown,
        kSignalStart,
        kSignalSelect,
        kSignalCount,
    };

    igWindow* _window = nullptr;
    uint8_t _dx8DeviceHandle[8] = {};
    uint8_t _guid[16] = {};
    uint8_t _guidInstance[16] = {};
    HardwareType _hardwareType = kUnknown;
    bool _isConnected = false;
    bool _hasEverBeenConnected = false;
    uint32_t _steamDigitalInputs = 0;
    float _steamAnalogInput[4] = {};
};

// The window's mouse: turns mouse messages into ten signal values and keeps a table of
// named cursors loaded from cursor files.
class igWin32MouseInputDevice : public igMouseInputDevice
{
  public:
    enum : int32_t
    {
        kSignalLeftButton,
        kSignalMiddleButton,
        kSignalRightButton,
        kSignalLeftDoubleClick,
        kSignalMiddleDoubleClick,
        kSignalRightDoubleClick,
        kSignalWheelForward,
        kSignalWheelBack,
        kSignalMouseX,
        kSignalMouseY,
        kMouseSignalCount,
    };
    static constexpr int32_t kMaxCursors = 16;

    // Clears the signals and the cursor table and enters "default" as the system arrow.
    void initialize();
    void setWindowHandle(igWindowHandle window) { _windowHandle = window; }

    int32_t setSignalValue(int32_t signal, float value) override;
    void update() override;
    void setCursor(const char* name) override;
    bool loadCursor(const char* name, const char* file, bool replace) override;
    bool isInClientArea() const override { return _mouseInClientArea; }

    void handleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    // The window's answer to a set-cursor request: 0 when the named cursor was set, 1
    // when the system should set the class cursor.
    int32_t applyCursor();

    bool hasFocus() const { return _hasFocus; }
    // The cursor entered under a name; 0 when there is none.
    os::CursorHandle findCursor(const char* name) const;
    float getMessageSignal(int32_t signal) const;

  private:
    void setButton(int32_t signal, float value, bool reset, int64_t lParam, bool screen);
    void setPositionFrom(int64_t lParam, bool screen);

    struct SCursor
    {
        char m_name[kMaxCursorName] = {};
        os::CursorHandle m_handle = 0;
    };

    igWindowHandle _windowHandle = 0;
    float _messageSignals[kMouseSignalCount] = {};
    uint8_t _resetSignals[kMouseSignalCount] = {};
    int32_t _messageCount = 0;
    bool _trackingMouseEvent = false;
    bool _mouseInClientArea = false;
    bool _hasFocus = false;
    SCursor _cursors[kMaxCursors];
};
} // namespace Display
} // namespace Gap
