// The window interface manager: pumps its windows' messages and closes a window that
// asks to be closed.
#include "gap/Window.h"

namespace Gap
{
namespace Display
{
// Holds one reference on each added window, from addWindow until removeAllWindows, which the
// destructor also runs. processMessages pumps the windows in the order they were added and passes
// itself to each.
igDefaultInterfaceManager::~igDefaultInterfaceManager()
{
    removeAllWindows();
}

bool igDefaultInterfaceManager::addWindow(igWindow* window)
{
    if (!window || m_count >= kMaxWindows) return false;
    // A window already in the list reports success without a second reference, which keeps it at
    // one release per window.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_windows[i] == window) return true;
    window->addRef();
    m_windows[m_count++] = window;
    return true;
}

void igDefaultInterfaceManager::removeAllWindows()
{
    while (m_count > 0)
        m_windows[--m_count]->release();
}

igWindow* igDefaultInterfaceManager::getWindow(int32_t index) const
{
    return index >= 0 && index < m_count ? m_windows[index] : nullptr;
}

double igDefaultInterfaceManager::processMessages()
{
    int64_t start = Core::igTimer::now();
    for (int32_t i = 0; i < m_count; ++i)
        m_windows[i]->processMessages(this);
    // The timer difference is scaled by 1e-9, so 16,000,000 becomes 0.016.
    m_lastPumpTime = double(Core::igTimer::now() - start) * 1e-9;
    return m_lastPumpTime;
}

void igDefaultInterfaceManager::onCloseRequest(igWindow* window)
{
    if (window) window->close();
}

void igDefaultInterfaceManager::onMove(igWindow*, int32_t, int32_t)
{
    ++m_moves;
}
void igDefaultInterfaceManager::onFullScreenSwitch(igWindow*, int32_t, int32_t)
{
    ++m_switches;
}
} // namespace Display
} // namespace Gap
