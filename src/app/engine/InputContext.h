// The engine input context: the game controller devices of a window in a stable order
// with their ids and kinds, one keyboard and one mouse. A backend opens the platform
// input, enumerates the controllers and polls them; the null backend offers pads whose
// signals and connected state tests and the input script set; the SDL2 backend reads the
// attached game controllers and takes those plugged in or pulled out while it runs (its
// windows bring the keyboard and mouse as messages). A controller that goes away gives up
// its controller index, which waits for the next device that the platform step binds.
#pragma once
#include <cstdint>

#include "app/engine/MouseInputDevice.h"
#include "gap/Window.h"

namespace Gap
{
namespace Display
{
class igInputContext;
class igWin32Window;

// What the context asks of the platform's input.
class igInputBackend
{
  public:
    virtual ~igInputBackend() = default;
    virtual const char* getName() const = 0;
    virtual bool open() = 0;
    // Adds the game controllers to the context, in a stable order.
    virtual void enumerate(igInputContext& context) = 0;
    // Reads every device once (a frame). A backend that sees controllers come and go adds
    // the new ones to the context and hands the departed ones to onDeviceRemoved.
    virtual void poll(igInputContext& context) = 0;
    virtual void close() = 0;
};

// No hardware: up to kMaxPads pads that exist from the start, connected unless a test
// unplugs one, with the signals a test or the input script sets (held until changed).
class igNullInputBackend final : public igInputBackend
{
  public:
    static constexpr int32_t kMaxPads = 8;
    static constexpr int32_t kDefaultPads = 4;

    igNullInputBackend();

    const char* getName() const override { return "null"; }
    bool open() override { return true; }
    void enumerate(igInputContext& context) override;
    void poll(igInputContext&) override {}
    void close() override {}

    // The pads offered at the next enumeration (0..kMaxPads).
    void setPadCount(int32_t count);
    int32_t getPadCount() const { return m_padCount; }
    // A pad's device (created on first use); null outside 0..kMaxPads-1.
    igInputDevice* getPad(int32_t index);
    void setPadConnected(int32_t index, bool on);
    // The pad's kind (igInputDevice::HardwareType; 14 a Steam controller).
    void setPadKind(int32_t index, int32_t kind);
    // Back to kDefaultPads connected pads of the default kind with idle signals.
    void reset();

  private:
    igSmartPointer<igInputDevice> m_pads[kMaxPads];
    int32_t m_padCount = kDefaultPads;
};

igNullInputBackend& igGetNullInputBackend();
// The game controllers through SDL2 (the backend a context opens while the window backend
// in use is "sdl").
igInputBackend& igGetSdlInputBackend();
// A script's pads in a real window: as many of SDL's virtual controllers, which the SDL
// backend then reads as it reads a player's (false when SDL refuses them, and the
// script's pads stay the null ones); a pad's signal set on its controller (false for a
// pad without one); whether they are attached; and their removal.
bool igAttachScriptPads(int32_t count);
// Plugs one SDL virtual game controller in; its SDL device index, -1 when SDL refuses.
int32_t igAttachVirtualController(const char* name);
bool igSetScriptPadSignal(int32_t pad, int32_t signal, float value);
bool igHasScriptPads();
void igDetachScriptPads();

// The devices the input system reads.
class igInputContext : public Core::igObject
{
  public:
    static constexpr int32_t kMaxDevices = 16;
    igInputContext();
    ~igInputContext() override;

    // Takes the window's mouse and keyboard; without a window (or before one) the
    // context makes its own, fed by nothing but tests and the input script.
    void setWindow(igWin32Window* window);
    // Opens the backend (the null one unless another is given) and enumerates.
    bool open(igInputBackend* backend = nullptr);
    void enumerate();
    // Polls every device once; a device that was connected at the last update and is not
    // now goes as by onDeviceRemoved.
    void update();
    void close();
    bool isOpen() const { return m_open; }

    int32_t getDeviceCount() const { return m_count; }
    // The device at a place in the list; null outside it.
    igInputDevice* getDevice(int32_t index) const;
    // The first connected device with that id; null when none.
    igInputDevice* findDevice(int32_t id) const;
    int32_t getConnectedCount() const;
    // Appends a device (backends); false when the list is full or it is there already.
    bool addDevice(igInputDevice* device);

    // Controller indexes: a device's id is its controller index, 0..kControllerIds-1, or -1
    // for none. Indexes waiting for a device to take them (a player whose device is to come
    // back), in the order they were put there.
    static constexpr int32_t kControllerIds = 4;
    bool addWaitingAssignment(int32_t id);
    int32_t getWaitingCount() const { return m_waitingCount; }
    int32_t getWaitingAssignment(int32_t index) const;
    // Takes an assignment out of the list: its index, -1 outside the list.
    int32_t takeWaitingAssignment(int32_t index);
    // The first index that no device, no waiting assignment and not the mouse holds; -1
    // when all are taken.
    int32_t findFreeControllerId() const;
    // A device that went away: its controller index (when it holds one) waits for a device
    // to take it, and the device holds none, so that it comes back as any new device does.
    void onDeviceRemoved(igInputDevice* device);

    igWin32MouseInputDevice* getMouse() const { return m_mouse.get(); }
    igKeyboardInputDevice* getKeyboard() const { return m_keyboard.get(); }
    void setMouse(igWin32MouseInputDevice* mouse) { m_mouse = mouse; }
    void setKeyboard(igKeyboardInputDevice* keyboard) { m_keyboard = keyboard; }
    // The window's client rectangle; false without a window. A system window can also be
    // named by its handle alone (a context without an engine window).
    bool getClientRect(os::SRect& rect) const;
    void setWindowHandle(igWindowHandle handle) { m_handle = handle; }

    // Lists the devices on the engine report.
    void dumpDevices() const;

  private:
    igSmartPointer<igWin32Window> m_window; // kept while the context reads its client area
    igWindowHandle m_handle = 0;
    igInputBackend* m_backend = nullptr;
    igSmartPointer<igInputDevice> m_devices[kMaxDevices];
    bool m_connected[kMaxDevices] = {}; // each device's connected state at the last update
    int32_t m_count = 0;
    int32_t m_waiting[kControllerIds] = {};
    int32_t m_waitingCount = 0;
    bool m_open = false;
    igSmartPointer<igWin32MouseInputDevice> m_mouse;
    igSmartPointer<igKeyboardInputDevice> m_keyboard;
};
} // namespace Display
} // namespace Gap
