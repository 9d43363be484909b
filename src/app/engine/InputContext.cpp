// The engine input context and its null backend.
#include "app/engine/InputContext.h"

#include <cstring>

#include "app/engine/InputScript.h"
#include "app/engine/Win32Window.h"

namespace Gap
{
namespace Display
{
// Null backend -------------------------------------------------------------------------

igNullInputBackend::igNullInputBackend()
{
    // The pools the pads live in outlive the backend.
    Core::igMemoryPoolContext::getCurrent();
}

// The count is clamped, so -1 becomes 0 and 12 becomes 8. A context sees the change when it next
// enumerates; the pads it already lists stay there until then.
void igNullInputBackend::setPadCount(int32_t count)
{
    m_padCount = count < 0 ? 0 : (count > kMaxPads ? kMaxPads : count);
}

// The bound is kMaxPads and not m_padCount, so a pad can be prepared before it is offered. The
// backend keeps the reference, and a failed creation leaves the slot empty for the next call to
// try again.
igInputDevice* igNullInputBackend::getPad(int32_t index)
{
    if (index < 0 || index >= kMaxPads) return nullptr;
    if (!m_pads[index])
    {
        m_pads[index] = Core::instantiateFromPool<igInputDevice>(nullptr);
        if (!m_pads[index]) return nullptr;
        // Ids follow the slots, so pads 4 to 7 carry ids outside the context's controller indexes,
        // and addWaitingAssignment turns those down when such a pad goes away.
        m_pads[index]->setId(index);
        m_pads[index]->_hardwareType = igInputDevice::kPC_Xbox360_Default;
        m_pads[index]->_isConnected = true;
        m_pads[index]->_hasEverBeenConnected = true;
    }
    return m_pads[index].get();
}

// Changes only the flags. The context finds a drop at its next update, by comparing the flag with
// the state it kept. Unplugging does not clear _hasEverBeenConnected.
void igNullInputBackend::setPadConnected(int32_t index, bool on)
{
    if (igInputDevice* pad = getPad(index))
    {
        pad->_isConnected = on;
        if (on) pad->_hasEverBeenConnected = true;
    }
}

void igNullInputBackend::setPadKind(int32_t index, int32_t kind)
{
    if (igInputDevice* pad = getPad(index)) pad->_hardwareType = igInputDevice::HardwareType(kind);
}

// Letting the pads go is what restores their kind, id and signals, since getPad then builds new
// ones. A context that has listed the old devices keeps them until it enumerates again.
void igNullInputBackend::reset()
{
    for (igSmartPointer<igInputDevice>& pad : m_pads)
        pad = nullptr;
    m_padCount = kDefaultPads;
}

void igNullInputBackend::enumerate(igInputContext& context)
{
    for (int32_t i = 0; i < m_padCount; ++i)
        if (igInputDevice* pad = getPad(i)) context.addDevice(pad);
}

igNullInputBackend& igGetNullInputBackend()
{
    static igNullInputBackend s_backend;
    return s_backend;
}

// The screen's controllers with the null pads beside them, for an input script that plays
// pads in a window: SDL's controllers come first, so that with none attached the script's
// pads are the ones the game reads.
namespace
{
class CPairedInputBackend final : public igInputBackend
{
  public:
    const char* getName() const override { return "sdl+null"; }
    bool open() override
    {
        // Whether SDL opened is remembered and not returned: the null backend's open always
        // succeeds, so the script's pads play even without SDL, and the other methods then leave
        // SDL alone.
        m_screen = igGetSdlInputBackend().open();
        return igGetNullInputBackend().open();
    }
    void enumerate(igInputContext& context) override
    {
        if (m_screen) igGetSdlInputBackend().enumerate(context);
        igGetNullInputBackend().enumerate(context);
    }
    void poll(igInputContext& context) override
    {
        if (m_screen) igGetSdlInputBackend().poll(context);
        igGetNullInputBackend().poll(context);
    }
    void close() override
    {
        if (m_screen) igGetSdlInputBackend().close();
        igGetNullInputBackend().close();
        m_screen = false;
    }

  private:
    bool m_screen = false;
};
} // namespace

// Context ------------------------------------------------------------------------------

igInputContext::igInputContext() = default;
igInputContext::~igInputContext() = default;

// The window's devices replace the ones held; what the window lacks is kept or, failing that, made
// here. A null window therefore takes no device away.
void igInputContext::setWindow(igWin32Window* window)
{
    m_window = window;
    if (window)
    {
        if (window->getMouse()) m_mouse = window->getMouse();
        // A window may name this very context as its own; its keyboard is then the one already
        // held.
        if (igInputContext* own = window->getInputContext())
            if (own != this && own->getKeyboard()) m_keyboard = own->getKeyboard();
    }
    if (!m_mouse)
    {
        m_mouse = Core::instantiateFromPool<igWin32MouseInputDevice>(nullptr);
        if (m_mouse) m_mouse->initialize();
    }
    if (!m_keyboard) m_keyboard = Core::instantiateFromPool<igKeyboardInputDevice>(nullptr);
}

bool igInputContext::open(igInputBackend* backend)
{
    // Reopening closes the earlier backend before another takes its place, which also drops the
    // waiting controller indexes.
    if (m_open) close();
    if (!m_mouse || !m_keyboard) setWindow(m_window.get());
    // Screen windows come with the real controllers; the null windows with the null pads.
    static CPairedInputBackend s_paired;
    if (!backend && strcmp(igGetWindowBackend()->getName(), "sdl") != 0)
        backend = &igGetNullInputBackend();
    else if (!backend)
    {
        // A script that plays a fixed set of pads plays them through SDL's virtual
        // controllers, read as a player's are; one that follows standard input or plugs
        // pads in and out keeps the null pads beside SDL's.
        const igInputScript& script = igGetInputScript();
        // The tests run in order: controllers are attached only for a script with fixed pads, and
        // only when none are attached yet. If SDL refuses them, the else branch takes the pair and
        // the null pads play.
        if (script.drivesPads() && script.playsFixedPads() &&
            (igHasScriptPads() || igAttachScriptPads(igNullInputBackend::kDefaultPads)))
            backend = &igGetSdlInputBackend();
        else
            backend = script.drivesPads() ? static_cast<igInputBackend*>(&s_paired) : &igGetSdlInputBackend();
    }
    m_backend = backend;
    if (!m_backend->open())
    {
        Core::igReportPrintf("input: the %s input backend did not open\n", m_backend->getName());
        // Cleared so that a later close does not reach a backend that failed to open.
        m_backend = nullptr;
        return false;
    }
    m_open = true;
    enumerate();
    return true;
}

// The list is emptied first because addDevice only appends and refuses duplicates. Waiting indexes
// survive this.
void igInputContext::enumerate()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_devices[i] = nullptr;
    m_count = 0;
    if (m_backend) m_backend->enumerate(*this);
}

void igInputContext::update()
{
    if (!m_open) return;
    // Polling comes first, so that the flags compared below are this frame's.
    if (m_backend) m_backend->poll(*this);
    for (int32_t i = 0; i < m_count; ++i)
    {
        igInputDevice* device = m_devices[i].get();
        // Only the change from connected to unconnected counts, so a pad that stays unplugged is
        // handed over once. If the backend's poll has already called onDeviceRemoved, the id is -1
        // and this second call does nothing.
        if (m_connected[i] && !device->_isConnected) onDeviceRemoved(device);
        m_connected[i] = device->_isConnected;
        device->update();
    }
    if (m_keyboard) m_keyboard->update();
    if (m_mouse) m_mouse->update();
}

// The window, mouse and keyboard are kept for the next open.
void igInputContext::close()
{
    if (m_backend) m_backend->close();
    m_backend = nullptr;
    for (int32_t i = 0; i < m_count; ++i)
        m_devices[i] = nullptr;
    m_count = 0;
    m_waitingCount = 0;
    m_open = false;
}

bool igInputContext::addDevice(igInputDevice* device)
{
    if (!device || m_count >= kMaxDevices) return false;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_devices[i].get() == device) return false;
    // Taking the present state keeps a pad added while unplugged from counting as removed at the
    // first update.
    m_connected[m_count] = device->_isConnected;
    m_devices[m_count++] = device;
    return true;
}

igInputDevice* igInputContext::getDevice(int32_t index) const
{
    return index >= 0 && index < m_count ? m_devices[index].get() : nullptr;
}

igInputDevice* igInputContext::findDevice(int32_t id) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_devices[i]->_isConnected && m_devices[i]->getId() == id) return m_devices[i].get();
    return nullptr;
}

int32_t igInputContext::getConnectedCount() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_devices[i]->_isConnected) ++n;
    return n;
}

bool igInputContext::getClientRect(os::SRect& rect) const
{
    // An engine window takes precedence over the bare handle, even when its own handle is 0, which
    // gives false.
    const igWindowHandle handle = m_window ? m_window->getHandle() : m_handle;
    return handle != 0 && igGetWindowBackend()->getClientRect(handle, rect);
}

void igInputContext::dumpDevices() const
{
    Core::igReportPrintf("num devicecs:%d\n", m_count);
    for (int32_t i = 0; i < m_count; ++i)
        Core::igReportPrintf("index:%d device id:%d type:%d\n", i, m_devices[i]->getId(),
                             int32_t(m_devices[i]->_hardwareType));
}

bool igInputContext::addWaitingAssignment(int32_t id)
{
    if (id < 0 || id >= kControllerIds || m_waitingCount >= kControllerIds) return false;
    for (int32_t i = 0; i < m_waitingCount; ++i)
        if (m_waiting[i] == id) return false;
    m_waiting[m_waitingCount++] = id;
    return true;
}

int32_t igInputContext::getWaitingAssignment(int32_t index) const
{
    return index >= 0 && index < m_waitingCount ? m_waiting[index] : -1;
}

// The later entries move down, so the order of waiting is kept: from 2, 0, 3, taking place 1
// returns 0 and leaves 2, 3.
int32_t igInputContext::takeWaitingAssignment(int32_t index)
{
    if (index < 0 || index >= m_waitingCount) return -1;
    const int32_t id = m_waiting[index];
    for (int32_t i = index + 1; i < m_waitingCount; ++i)
        m_waiting[i - 1] = m_waiting[i];
    --m_waitingCount;
    return id;
}

void igInputContext::onDeviceRemoved(igInputDevice* device)
{
    if (!device || device->getId() < 0) return;
    // Ids beyond the controller indexes are let go without waiting.
    addWaitingAssignment(device->getId());
    device->setId(-1);
}

// Waiting indexes count as taken, so a new device does not get the place of a player whose pad is
// away. With the mouse on 0, a device on 1 and 2 waiting, the result is 3.
int32_t igInputContext::findFreeControllerId() const
{
    for (int32_t id = 0; id < kControllerIds; ++id)
    {
        bool taken = m_mouse && m_mouse->getId() == id;
        for (int32_t i = 0; i < m_count && !taken; ++i)
            taken = m_devices[i]->getId() == id;
        for (int32_t i = 0; i < m_waitingCount && !taken; ++i)
            taken = m_waiting[i] == id;
        if (!taken) return id;
    }
    return -1;
}
} // namespace Display
} // namespace Gap
