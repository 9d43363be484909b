// The null system-window backend (windows with a size, a place and a message queue,
// no screen), the backend choice and the engine settings from "engine.ini".
#include "gap/Window.h"

#include <cstdio>
#include <cstring>

namespace Gap
{
namespace Display
{
namespace
{
// Keeps up to eight windows in a fixed table, each with its own rectangle, show state and message
// ring, and hands them out as numbered handles. A class has to be registered before a window can
// be created from it, and handles are resolved through find, so an unknown one gets false, a
// hidden state or no action. Callers reach a backend through igGetWindowBackend, which settles the
// choice from the engine settings if none was selected earlier and then keeps it. Messages posted
// to handle 0 bypass the backend and collect in a separate list until that is cleared.
constexpr int32_t kMaxClasses = 8;
constexpr int32_t kMaxWindows = 8;
constexpr int32_t kQueueSize = 64;
constexpr int32_t kClassNameSize = 64;
// The frame a framed window adds around its client area.
constexpr int32_t kFrameSide = 1, kFrameCaption = 20;

class CNullWindowBackend final : public igWindowBackend
{
  public:
    const char* getName() const override { return "null"; }

    bool registerClass(const char* className) override
    {
        // Names run to 63 characters, which leaves room for the terminating zero and keeps the
        // strcpy below inside its slot. Refusing a duplicate means a name occupies one slot at
        // most.
        if (!className || strlen(className) >= size_t(kClassNameSize) || isClassRegistered(className))
            return false;
        for (auto& name : m_classes)
            if (!name[0])
            {
                strcpy(name, className);
                return true;
            }
        return false;
    }
    // Windows already created from the class stay alive, because a window does not record which
    // class it came from.
    void unregisterClass(const char* className) override
    {
        for (auto& name : m_classes)
            if (className && strcmp(name, className) == 0) name[0] = 0;
    }
    bool isClassRegistered(const char* className) const override
    {
        for (const auto& name : m_classes)
            if (className && name[0] && strcmp(name, className) == 0) return true;
        return false;
    }

    igWindowHandle createWindow(const char* className, const char*, int32_t x, int32_t y, int32_t width,
                                int32_t height, uint32_t style) override
    {
        if (!isClassRegistered(className) || width <= 0 || height <= 0) return 0;
        for (int32_t i = 0; i < kMaxWindows; ++i)
            if (!m_windows[i].m_used)
            {
                // destroyWindow only clears the used flag, so the slot still holds the last
                // window's data. Without this reset a new window would start with old queued
                // messages, show state and full-screen flag.
                m_windows[i] = SWindow{};
                m_windows[i].m_used = true;
                m_windows[i].m_style = style;
                // The size given is the outer one, frame included; getClientRect takes the frame
                // off again.
                m_windows[i].m_rect = {x, y, x + width, y + height};
                // Slot 0 becomes handle 1, which leaves 0 free to mean failure here and "no
                // window" in igPostWindowMessage.
                return igWindowHandle(i + 1);
            }
        return 0;
    }
    void destroyWindow(igWindowHandle window) override
    {
        if (SWindow* w = find(window)) w->m_used = false;
    }
    bool isWindow(igWindowHandle window) const override { return find(window) != nullptr; }
    bool hasDeviceContext(igWindowHandle window) const override { return isWindow(window); }

    bool takeMessage(igWindowHandle window, igMessage& out) override
    {
        SWindow* w = find(window);
        if (!w || w->m_queueCount == 0) return false;
        out = w->m_queue[w->m_queueHead];
        w->m_queueHead = (w->m_queueHead + 1) % kQueueSize;
        --w->m_queueCount;
        return true;
    }
    bool postMessage(igWindowHandle window, const igMessage& message) override
    {
        SWindow* w = find(window);
        if (!w || w->m_queueCount >= kQueueSize) return false;
        // The write position is derived from head and count and wraps: with the head at 60 and 10
        // messages waiting, the next one goes to index 70 % 64 = 6. A full ring refuses the
        // message rather than overwriting the oldest.
        w->m_queue[(w->m_queueHead + w->m_queueCount) % kQueueSize] = message;
        ++w->m_queueCount;
        return true;
    }
    void moveWindow(igWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        if (SWindow* w = find(window)) w->m_rect = {x, y, x + width, y + height};
    }
    void showWindow(igWindowHandle window, igShowState state) override
    {
        if (SWindow* w = find(window)) w->m_show = state;
    }
    igShowState getShowState(igWindowHandle window) const override
    {
        const SWindow* w = find(window);
        return w ? w->m_show : kShowHidden;
    }
    void setTitle(igWindowHandle, const char*) override {}
    bool getWindowRect(igWindowHandle window, os::SRect& rect) const override
    {
        const SWindow* w = find(window);
        if (!w) return false;
        rect = w->m_rect;
        return true;
    }
    bool getClientRect(igWindowHandle window, os::SRect& rect) const override
    {
        const SWindow* w = find(window);
        if (!w) return false;
        // Growing an empty rectangle yields the frame's own thickness: {-1, -20, 1, 1} when
        // framed, so 2 across and 21 down. An outer size of 802 x 621 then gives a client area of
        // 800 x 600.
        os::SRect frame{0, 0, 0, 0};
        adjustRect(frame, w->m_style);
        rect = {0, 0, (w->m_rect.m_right - w->m_rect.m_left) - (frame.m_right - frame.m_left),
                (w->m_rect.m_bottom - w->m_rect.m_top) - (frame.m_bottom - frame.m_top)};
        return true;
    }
    bool getClientOrigin(igWindowHandle window, int32_t& x, int32_t& y) const override
    {
        const SWindow* w = find(window);
        if (!w) return false;
        os::SRect frame{0, 0, 0, 0};
        adjustRect(frame, w->m_style);
        // The frame's left and top are negative or zero, so subtracting moves inwards: a framed
        // window at (100, 50) has its client area at (101, 70).
        x = w->m_rect.m_left - frame.m_left;
        y = w->m_rect.m_top - frame.m_top;
        return true;
    }
    bool setFullScreen(igWindowHandle window, bool on) override
    {
        SWindow* w = find(window);
        if (!w) return false;
        // Only the flag changes; the rectangle and style stay as they were, so the size queries
        // answer the same as before.
        w->m_fullScreen = on;
        return true;
    }
    bool isFullScreen(igWindowHandle window) const override
    {
        const SWindow* w = find(window);
        return w && w->m_fullScreen;
    }
    void adjustRect(os::SRect& rect, uint32_t style) const override
    {
        if (style != kStyleFramed) return;
        rect.m_left -= kFrameSide;
        rect.m_right += kFrameSide;
        rect.m_top -= kFrameCaption;
        rect.m_bottom += kFrameSide;
    }

  private:
    struct SWindow
    {
        bool m_used = false;
        uint32_t m_style = 0;
        os::SRect m_rect;
        igShowState m_show = kShowHidden;
        bool m_fullScreen = false;
        igMessage m_queue[kQueueSize];
        int32_t m_queueHead = 0;
        int32_t m_queueCount = 0;
    };
    SWindow* find(igWindowHandle window)
    {
        // The range test has to come before the table is read, since handle 0 or a large one would
        // index outside it.
        return window >= 1 && window <= igWindowHandle(kMaxWindows) && m_windows[window - 1].m_used
                   ? &m_windows[window - 1]
                   : nullptr;
    }
    const SWindow* find(igWindowHandle window) const
    {
        return const_cast<CNullWindowBackend*>(this)->find(window);
    }

    char m_classes[kMaxClasses][kClassNameSize] = {};
    SWindow m_windows[kMaxWindows];
};

// Returns a reference to the pointer, so that igSelectWindowBackend and igGetWindowBackend read
// and write the same choice. Null means nothing has been chosen yet.
igWindowBackend*& SelectedBackend()
{
    static igWindowBackend* s_backend = nullptr;
    return s_backend;
}
} // namespace

igWindowBackend* igGetNullWindowBackend()
{
    static CNullWindowBackend s_null;
    return &s_null;
}

// False means the name is null or unknown, and the current choice is then untouched. A known
// backend that fails to start still returns true, with the null backend selected in its place.
bool igSelectWindowBackend(const char* name)
{
    if (!name) return false;
    if (strcmp(name, "null") == 0)
    {
        SelectedBackend() = igGetNullWindowBackend();
        return true;
    }
    if (strcmp(name, "sdl") != 0) return false;
    const char* reason = "";
    igWindowBackend* sdl = igStartSdlWindowBackend(reason);
    if (!sdl) Core::igReportPrintf("Display: the \"sdl\" window backend cannot start (%s), using \"null\"\n", reason);
    SelectedBackend() = sdl ? sdl : igGetNullWindowBackend();
    return true;
}

igWindowBackend* igGetWindowBackend()
{
    igWindowBackend*& backend = SelectedBackend();
    if (!backend)
    {
        const char* name = "null";
        Core::igRegistry& settings = igGetEngineSettings();
        int section = settings.findSection("Display");
        if (section >= 0) settings.getString(section, "backend", name);
        // On success the call has already stored its choice through SelectedBackend, which backend
        // refers to, so only the failure branch assigns it here.
        if (!igSelectWindowBackend(name))
        {
            Core::igReportPrintf("Display: unknown window backend \"%s\", using \"null\"\n", name);
            backend = igGetNullWindowBackend();
        }
    }
    return backend;
}

// The backend choice reads this registry once, so settings loaded after the first
// igGetWindowBackend call no longer affect it.
Core::igRegistry& igGetEngineSettings()
{
    static Core::igRegistry s_settings;
    return s_settings;
}

bool igLoadEngineSettings(const char* folder)
{
    char path[512];
    // A null or empty folder gives plain "engine.ini", while "cfg" gives "cfg/engine.ini". A
    // length of 512 or more means the path was cut, and it is rejected instead of opening some
    // other file.
    int length =
        snprintf(path, sizeof(path), "%s%sengine.ini", folder ? folder : "", folder && *folder ? "/" : "");
    if (length < 0 || length >= int(sizeof(path))) return false;
    return igGetEngineSettings().load(path);
}
namespace
{
igMessage g_unowned[16];
uint32_t g_unownedCount = 0;
} // namespace

bool igPostWindowMessage(igWindowHandle window, const igMessage& message)
{
    if (window) return igGetWindowBackend()->postMessage(window, message);
    if (g_unownedCount < sizeof(g_unowned) / sizeof(g_unowned[0])) g_unowned[g_unownedCount++] = message;
    return true;
}

uint32_t igGetUnownedMessageCount()
{
    return g_unownedCount;
}

const igMessage* igGetUnownedMessage(uint32_t index)
{
    return index < g_unownedCount ? &g_unowned[index] : nullptr;
}

// Only the count is reset; entries are overwritten by later posts, so pointers from
// igGetUnownedMessage should not be kept across a clear.
void igClearUnownedMessages()
{
    g_unownedCount = 0;
}

} // namespace Display
} // namespace Gap
