// The screen backend of the system windows, on SDL2: real windows (ready for an OpenGL
// context), SDL's events turned into the window messages the game's window procedure
// reads (keys as virtual keys, the mouse, focus, moves, sizes, close, device changes), and
// the cursors the game sets shown as SDL colour cursors made from their files.
#include "gap/Window.h"

#include <SDL.h>
#include <cstring>

namespace Gap
{
namespace Display
{
namespace
{
// Drives real SDL windows behind the igWindowBackend interface. Starting the backend brings up
// SDL's video and installs the cursor hooks, and createWindow refuses to work before that. Input
// enters through takeMessage: when the asked window's queue is empty, it drains SDL's event list,
// and translate sorts the results into the queues of the windows concerned. Scripted input is
// pushed into SDL's list and takes the same path, while postMessage writes straight to a queue.
// The backend and the cursor table are function statics used without a lock.
constexpr int32_t kMaxWindows = 8;
constexpr int32_t kQueueSize = 256;
// Cursor handles index the table directly, so this is also the first handle that is refused.
constexpr int32_t kMaxCursorHandles = 64;

// The SDL cursors made so far, by the system's cursor handle; made on first use and kept.
struct SCursors
{
    SDL_Cursor* m_cursors[kMaxCursorHandles] = {};
    // The last handle really given to SDL; it stays 0 until a cursor has been set and does not
    // change when one fails.
    os::CursorHandle m_shown = 0;
};
SCursors& Cursors()
{
    static SCursors s_cursors;
    return s_cursors;
}

// Returns null when the image cannot be read or SDL refuses it. The caller owns the result.
SDL_Cursor* MakeCursor(os::CursorHandle handle)
{
    if (handle == os::kArrowCursor) return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    static os::SCursorImage s_image; // main thread only, as the window is
    if (!os::GetCursorImage(handle, s_image)) return nullptr;
    // The surface borrows the pixels of s_image instead of copying them, so the image must stay
    // untouched until the cursor is made. Rows are 4 bytes a pixel: a 32 pixel wide image has a
    // pitch of 128.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(s_image.m_pixels, s_image.m_width, s_image.m_height, 32,
                                           s_image.m_width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, s_image.m_hotX, s_image.m_hotY);
    // The cursor keeps its own copy of the picture, so the surface can go; freeing it leaves the
    // borrowed pixels alone.
    SDL_FreeSurface(surface);
    return cursor;
}

void SetSdlCursor(os::CursorHandle handle)
{
    SCursors& c = Cursors();
    // Must come before the table is indexed. Slot 0 is never filled, since handle 0 is turned away
    // here.
    if (handle == 0 || handle >= os::CursorHandle(kMaxCursorHandles)) return;
    // A failed attempt leaves the slot null, so the next request for the same handle tries again.
    if (!c.m_cursors[handle]) c.m_cursors[handle] = MakeCursor(handle);
    if (!c.m_cursors[handle]) return; // a file that cannot be shown leaves the cursor as it is
    SDL_SetCursor(c.m_cursors[handle]);
    c.m_shown = handle;
}

void ShowSdlCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// The SDL keys the game reads beside the letters, digits, function keys and keypad
// digits, with their Windows virtual keys.
constexpr struct
{
    SDL_Keycode m_key;
    // Several keys may share a virtual key, and the order of the rows then matters: KeycodeOf
    // takes the first match, so 0x0D gives SDLK_RETURN rather than SDLK_KP_ENTER, and 0x10 gives
    // the left shift.
    int32_t m_virtual;
} kNamedKeys[] = {
    {SDLK_SPACE, 0x20},     {SDLK_ESCAPE, 0x1B},   {SDLK_TAB, 0x09},          {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},  {SDLK_BACKSPACE, 0x08}, {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},     {SDLK_LSHIFT, 0x10},       {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},     {SDLK_RCTRL, 0x11},    {SDLK_LALT, 0x12},         {SDLK_RALT, 0x12},
    {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},          {SDLK_HOME, 0x24},
    {SDLK_INSERT, 0x2D},    {SDLK_DELETE, 0x2E},   {SDLK_LGUI, kKeyLeftWindows}, {SDLK_RGUI, kKeyRightWindows},
    {SDLK_KP_0, 0x60},      {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},      {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},     {SDLK_PERIOD, 0xBE},   {SDLK_SLASH, 0xBF},        {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

// Windows virtual keys of the SDL keys the game reads; 0 for a key it does not.
int32_t VirtualKeyOf(SDL_Keycode key)
{
    // SDL names letter keys by their lower-case character, Windows by the capital: SDLK_c becomes
    // 'C', 0x43.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + int32_t(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + int32_t(key - SDLK_0);
    // SDL numbers F1 to F12 in one run but places F13 and up elsewhere, so the range must stop at
    // F12.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + int32_t(key - SDLK_F1);
    // SDL puts keypad 0 after keypad 9, so only 1 to 9 can be computed (keypad 3 gives 0x63);
    // keypad 0 has its row in kNamedKeys.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + int32_t(key - SDLK_KP_1);
    for (const auto& entry : kNamedKeys)
        if (entry.m_key == key) return entry.m_virtual;
    return 0;
}

// The SDL key of a virtual key (the first one that gives it); SDLK_UNKNOWN for none.
SDL_Keycode KeycodeOf(int32_t virtualKey)
{
    // These ranges mirror those of VirtualKeyOf; change both together, or a scripted key will come
    // back from translate as a different one.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return SDL_Keycode(SDLK_a + (virtualKey - 'A'));
    if (virtualKey >= '0' && virtualKey <= '9') return SDL_Keycode(SDLK_0 + (virtualKey - '0'));
    if (virtualKey >= 0x70 && virtualKey <= 0x7B) return SDL_Keycode(SDLK_F1 + (virtualKey - 0x70));
    if (virtualKey >= 0x61 && virtualKey <= 0x69) return SDL_Keycode(SDLK_KP_1 + (virtualKey - 0x61));
    for (const auto& entry : kNamedKeys)
        if (entry.m_virtual == virtualKey) return entry.m_key;
    return SDLK_UNKNOWN;
}

// The button bits a mouse message carries in its first parameter.
uint64_t ButtonBits(uint32_t state)
{
    // SDL's masks are left 1, middle 2, right 4, so the state cannot be passed on as it is: left
    // and right held is 5 in SDL and 3 here.
    return (state & SDL_BUTTON_LMASK ? 0x01u : 0u) | (state & SDL_BUTTON_RMASK ? 0x02u : 0u) |
           (state & SDL_BUTTON_MMASK ? 0x10u : 0u);
}

// Windows live in a fixed array, and a handle is the slot number plus one. The public calls look a
// handle up through find, so an unknown handle gives a false, zero or null answer or does nothing.
// Slots are reused: after destroyWindow the same handle can name a window created later.
class CSdlWindowBackend final : public igWindowBackend
{
  public:
    const char* getName() const override { return "sdl"; }

    // Starts SDL's video; false (with SDL's reason) when there is no display to use.
    bool start(const char*& reason)
    {
        // Starting twice is harmless: SDL is initialised and the hooks are installed only once.
        if (m_started) return true;
        // The game installs its own stop signals; SDL must not turn them into quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        {
            // This text belongs to SDL and may be overwritten by a later SDL error, so copy it if
            // it has to last.
            reason = SDL_GetError();
            return false;
        }
        m_started = true;
        // Static, so the address passed on stays valid after start returns. The hooks go in only
        // once video is running, because they call SDL's cursor functions.
        static const os::SCursorHooks s_hooks = {SetSdlCursor, ShowSdlCursor};
        os::SetCursorHooks(&s_hooks);
        return true;
    }

    // Window classes are the system's bookkeeping, the same for every backend.
    bool registerClass(const char* className) override { return igGetNullWindowBackend()->registerClass(className); }
    void unregisterClass(const char* className) override { igGetNullWindowBackend()->unregisterClass(className); }
    bool isClassRegistered(const char* className) const override
    {
        return igGetNullWindowBackend()->isClassRegistered(className);
    }

    igWindowHandle createWindow(const char* className, const char* title, int32_t x, int32_t y, int32_t width,
                                int32_t height, uint32_t style) override
    {
        // The class must have been registered first, as in the Windows order of calls, and an
        // empty size is refused.
        if (!m_started || !isClassRegistered(className) || width <= 0 || height <= 0) return 0;
        for (int32_t i = 0; i < kMaxWindows; ++i)
        {
            if (m_windows[i].m_window) continue;
            // A popup window is the full-screen game: it covers the desktop.
            uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
            // The window is created hidden whatever its style; showWindow brings it up.
            if (style == kStylePopup) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            // A framed window takes the player's sizes; the game draws at the new size.
            if (style == kStyleFramed) flags |= SDL_WINDOW_RESIZABLE;
            // SDL reads these attributes when it creates the window and later its context, so they
            // must be set before SDL_CreateWindow. They ask for a 3.3 core context.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_Window* window = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
            if (!window)
            {
                Core::igReportPrintf("Display: no window of %dx%d: %s\n", width, height, SDL_GetError());
                return 0;
            }
            m_windows[i] = SWindow{};
            m_windows[i].m_window = window;
            // SDL's events name their window by this id, not by our handle; findById leads back
            // from it to the slot.
            m_windows[i].m_id = SDL_GetWindowID(window);
            // Slot 0 becomes handle 1, which leaves 0 free to mean that no window was made.
            return igWindowHandle(i + 1);
        }
        return 0;
    }
    void destroyWindow(igWindowHandle handle) override
    {
        if (SWindow* w = find(handle))
        {
            // Resetting the slot also discards its unread messages. Events still waiting in SDL
            // under the old id no longer match a slot and are dropped by translate.
            SDL_DestroyWindow(w->m_window);
            *w = SWindow{};
        }
    }
    bool isWindow(igWindowHandle handle) const override { return find(handle) != nullptr; }
    bool hasDeviceContext(igWindowHandle handle) const override { return isWindow(handle); }

    bool takeMessage(igWindowHandle handle, igMessage& out) override
    {
        SWindow* w = find(handle);
        if (!w) return false;
        // SDL is only asked once this window's queue has run dry. The pump fills the other
        // windows' queues too, so it may bring nothing for this one, hence the second test.
        if (w->m_queueCount == 0) pumpEvents();
        if (w->m_queueCount == 0) return false;
        out = w->m_queue[w->m_queueHead];
        // The head wraps from the last place to 0, in step with the write position worked out in
        // push.
        w->m_queueHead = (w->m_queueHead + 1) % kQueueSize;
        --w->m_queueCount;
        return true;
    }
    // A script's input, queued as SDL's own events for the first window: the next pump
    // translates them as it does the system's.
    bool pushKey(int32_t virtualKey, bool down) override
    {
        // A virtual key without an SDL key is refused, because translate could not turn it back.
        const SDL_Keycode key = KeycodeOf(virtualKey);
        SWindow* w = first();
        if (!w || key == SDLK_UNKNOWN) return false;
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = w->m_id;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        // Alt is sent as a system key even on release, when no modifier is set, because translate
        // also recognises it by its virtual key 0x12.
        event.key.keysym.mod = key == SDLK_LALT || key == SDLK_RALT ? (down ? KMOD_LALT : KMOD_NONE) : KMOD_NONE;
        // SDL answers 1 only when the event was queued; 0 means that a filter took it and a
        // negative value is an error.
        return SDL_PushEvent(&event) == 1;
    }
    bool pushMouseMove(int32_t x, int32_t y) override
    {
        SWindow* w = first();
        if (!w) return false;
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = w->m_id;
        event.motion.state = m_scriptButtons;
        // The relative motion needs the old position, so it is taken before the new one is stored
        // below: going from x 100 to 130 gives xrel 30.
        event.motion.xrel = x - m_scriptX;
        event.motion.yrel = y - m_scriptY;
        event.motion.x = m_scriptX = x;
        event.motion.y = m_scriptY = y;
        return SDL_PushEvent(&event) == 1;
    }
    bool pushMouseButton(int32_t button, bool down) override
    {
        // A script counts buttons as 0 left, 1 middle, 2 right; the table turns that into SDL's
        // numbers.
        static constexpr uint8_t kButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT};
        SWindow* w = first();
        if (!w || button < 0 || button > 2) return false;
        const uint32_t mask = SDL_BUTTON(kButtons[button]);
        // Kept across calls so that later scripted moves report the buttons still held.
        m_scriptButtons = down ? (m_scriptButtons | mask) : (m_scriptButtons & ~mask);
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = w->m_id;
        event.button.button = kButtons[button];
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        // A scripted click lands where the last scripted move left the mouse, or at 0, 0 before
        // any move.
        event.button.x = m_scriptX;
        event.button.y = m_scriptY;
        return SDL_PushEvent(&event) == 1;
    }
    bool pushMouseWheel(int32_t steps) override
    {
        SWindow* w = first();
        if (!w) return false;
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = w->m_id;
        event.wheel.y = steps;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return SDL_PushEvent(&event) == 1;
    }
    bool postMessage(igWindowHandle handle, const igMessage& message) override
    {
        SWindow* w = find(handle);
        // Goes past SDL, so the message is queued behind those already translated; false for an
        // unknown window or a full queue.
        return w && push(*w, message);
    }
    void moveWindow(igWindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        if (SWindow* w = find(handle))
        {
            SDL_SetWindowPosition(w->m_window, x, y);
            SDL_SetWindowSize(w->m_window, width, height);
        }
    }
    void showWindow(igWindowHandle handle, igShowState state) override
    {
        SWindow* w = find(handle);
        if (!w) return;
        if (state == kShowHidden)
            SDL_HideWindow(w->m_window);
        else if (state == kShowMinimized)
        {
            // Set at once rather than on SDL's minimized event, so that size changes pumped before
            // that event are already held back.
            w->m_minimized = true;
            SDL_MinimizeWindow(w->m_window);
        }
        else
        {
            // Cleared so that the sizes reported from now on reach the game again. Showing undoes
            // a hidden state and restoring a minimised one, so both calls are made.
            w->m_minimized = false;
            SDL_ShowWindow(w->m_window);
            SDL_RestoreWindow(w->m_window);
        }
    }
    igShowState getShowState(igWindowHandle handle) const override
    {
        const SWindow* w = find(handle);
        if (!w) return kShowHidden;
        const uint32_t flags = SDL_GetWindowFlags(w->m_window);
        // Our own flag counts as well as SDL's, which may lag behind the request or not be set at
        // all.
        if (w->m_minimized || (flags & SDL_WINDOW_MINIMIZED)) return kShowMinimized;
        return flags & SDL_WINDOW_SHOWN ? kShowNormal : kShowHidden;
    }
    void setTitle(igWindowHandle handle, const char* title) override
    {
        if (SWindow* w = find(handle)) SDL_SetWindowTitle(w->m_window, title ? title : "");
    }
    // SDL places and sizes the client area itself: the outer rectangle is the client's.
    bool getWindowRect(igWindowHandle handle, os::SRect& rect) const override
    {
        int32_t x = 0, y = 0;
        // Success here proves that the handle is valid, which is why the result of find is used
        // below without a test.
        if (!getClientOrigin(handle, x, y)) return false;
        int32_t width = 0, height = 0;
        SDL_GetWindowSize(find(handle)->m_window, &width, &height);
        // A window at 100, 50 of 640 by 480 gives 100, 50, 740, 530: right and bottom lie one past
        // the last pixel.
        rect = {x, y, x + width, y + height};
        return true;
    }
    bool getClientRect(igWindowHandle handle, os::SRect& rect) const override
    {
        const SWindow* w = find(handle);
        if (!w) return false;
        int32_t width = 0, height = 0;
        SDL_GetWindowSize(w->m_window, &width, &height);
        rect = {0, 0, width, height};
        return true;
    }
    bool getClientOrigin(igWindowHandle handle, int32_t& x, int32_t& y) const override
    {
        const SWindow* w = find(handle);
        if (!w) return false;
        SDL_GetWindowPosition(w->m_window, &x, &y);
        return true;
    }
    // Leaves the rectangle alone, in keeping with getWindowRect, where the outer and the client
    // size are the same.
    void adjustRect(os::SRect&, uint32_t) const override {}
    bool setFullScreen(igWindowHandle handle, bool on) override
    {
        SWindow* w = find(handle);
        if (!w) return false;
        // Uses the desktop's own mode, as a popup window does at creation, so the display's
        // resolution does not change; 0 returns to a window.
        if (SDL_SetWindowFullscreen(w->m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        {
            Core::igReportPrintf("Display: full screen %s refused: %s\n", on ? "on" : "off", SDL_GetError());
            return false;
        }
        return true;
    }
    bool isFullScreen(igWindowHandle handle) const override
    {
        // SDL's desktop full-screen flag contains this bit, so the test covers that mode too.
        return (getSystemFlags(handle) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    uint32_t getSystemFlags(igWindowHandle handle) const override
    {
        const SWindow* w = find(handle);
        return w ? SDL_GetWindowFlags(w->m_window) : 0;
    }
    void setSwapInterval(int32_t interval) override
    {
        // The interval belongs to the current OpenGL context. Without one the call does nothing
        // and the value is not kept for later.
        if (SDL_GL_GetCurrentContext() && SDL_GL_SetSwapInterval(interval) != 0)
            Core::igReportPrintf("Display: vsync %d refused: %s\n", int(interval), SDL_GetError());
    }

    // The pointer is only lent: destroyWindow ends its life, and the caller must not destroy it.
    SDL_Window* nativeWindow(igWindowHandle handle) const
    {
        const SWindow* w = find(handle);
        return w ? w->m_window : nullptr;
    }

  private:
    // One slot of the window table, free exactly when m_window is null. The queue is a ring:
    // m_queueHead is the oldest message and m_queueCount says how many follow from there.
    struct SWindow
    {
        SDL_Window* m_window = nullptr;
        uint32_t m_id = 0;
        igMessage m_queue[kQueueSize];
        int32_t m_queueHead = 0;
        int32_t m_queueCount = 0;
        // Minimised, by the program or the system, until it is restored: SDL's own size
        // changes meanwhile (a full-screen window leaving its mode) are no restore.
        bool m_minimized = false;
    };

    SWindow* find(igWindowHandle handle)
    {
        // The range is tested before the slot is read, so 0 and numbers beyond the table are
        // rejected without touching the array.
        return handle >= 1 && handle <= igWindowHandle(kMaxWindows) && m_windows[handle - 1].m_window
                   ? &m_windows[handle - 1]
                   : nullptr;
    }
    // Shares the lookup above, which changes nothing; the const result keeps callers from altering
    // the slot.
    const SWindow* find(igWindowHandle handle) const { return const_cast<CSdlWindowBackend*>(this)->find(handle); }
    SWindow* findById(uint32_t id)
    {
        for (SWindow& w : m_windows)
            if (w.m_window && w.m_id == id) return &w;
        return nullptr;
    }
    // The window that takes events no window owns (devices): the first one open.
    SWindow* first()
    {
        for (SWindow& w : m_windows)
            if (w.m_window) return &w;
        return nullptr;
    }

    // A full queue drops the newest message: the window procedure reads every frame, so
    // only a stalled game fills it, and old input is not worth more than new.
    static bool push(SWindow& w, const igMessage& message)
    {
        if (w.m_queueCount >= kQueueSize) return false;
        // With the head at 250 and 10 messages waiting, the next one goes to slot 4.
        w.m_queue[(w.m_queueHead + w.m_queueCount) % kQueueSize] = message;
        ++w.m_queueCount;
        return true;
    }

    void pumpEvents()
    {
        SDL_Event event;
        // Runs until SDL has nothing left, for all windows at once, so the order of events within
        // one window is preserved.
        while (SDL_PollEvent(&event))
            translate(event);
    }

    void translate(const SDL_Event& event)
    {
        switch (event.type)
        {
        case SDL_WINDOWEVENT:
            if (SWindow* w = findById(event.window.windowID)) translateWindowEvent(*w, event.window);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (SWindow* w = findById(event.key.windowID))
            {
                const int32_t key = VirtualKeyOf(event.key.keysym.sym);
                // Keys outside the mapping produce no message at all.
                if (!key) return;
                const bool down = event.type == SDL_KEYDOWN;
                // With alt held (or alt itself) the system sees a system key.
                const bool system = (event.key.keysym.mod & KMOD_ALT) || key == 0x12;
                const uint32_t message =
                    down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
                // Bit 30 marks a repeat, where Windows reports that the key was already down.
                push(*w, igMessage{message, uint64_t(key), int64_t(event.key.repeat ? 0x40000000 : 0)});
            }
            return;
        case SDL_MOUSEMOTION:
            if (SWindow* w = findById(event.motion.windowID))
            {
                // Each motion queues two messages, the cursor's first, so the window procedure can
                // choose the cursor before it handles the move.
                push(*w, igMessage{kMsgSetCursor, 0, 1});
                push(*w, igMessage{kMsgMouseMove, ButtonBits(event.motion.state),
                                   igMakePointParam(event.motion.x, event.motion.y)});
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (SWindow* w = findById(event.button.windowID))
            {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                // Stays 0 for further buttons, such as the side ones, and nothing is sent for
                // them.
                uint32_t message = 0;
                if (event.button.button == SDL_BUTTON_LEFT) message = down ? kMsgLButtonDown : kMsgLButtonUp;
                if (event.button.button == SDL_BUTTON_RIGHT) message = down ? kMsgRButtonDown : kMsgRButtonUp;
                if (event.button.button == SDL_BUTTON_MIDDLE) message = down ? kMsgMButtonDown : kMsgMButtonUp;
                if (message)
                    push(*w, igMessage{message, ButtonBits(SDL_GetMouseState(nullptr, nullptr)),
                                       igMakePointParam(event.button.x, event.button.y)});
            }
            return;
        case SDL_MOUSEWHEEL:
            if (SWindow* w = findById(event.wheel.windowID))
            {
                int32_t steps = event.wheel.y;
                // A flipped wheel reports its steps with the sign reversed; turning it back gives
                // both settings the same meaning.
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
                const int32_t delta = steps * kWheelDelta;
                // The signed delta travels in bits 16 to 31. The casts through 16 bits keep a
                // negative value from spilling into the bits above: -120 becomes 0xFF88 and then
                // 0xFF880000.
                push(*w, igMessage{kMsgMouseWheel, uint64_t(uint16_t(int16_t(delta))) << 16, 0});
            }
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            // Device events carry no window id, so one window hears of them, and with none open
            // they are dropped.
            if (SWindow* w = first()) push(*w, igMessage{kMsgDeviceChange, kDeviceNodesChanged, 0});
            return;
        default:
            return;
        }
    }

    static void translateWindowEvent(SWindow& w, const SDL_WindowEvent& event)
    {

        switch (event.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            push(w, igMessage{kMsgClose, 0, 0});
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Gaining and losing focus each send two messages, activation before focus; the first
            // parameter is 1 for active and 0 for inactive.
            push(w, igMessage{kMsgActivateApp, 1, 0});
            push(w, igMessage{kMsgSetFocus, 0, 0});
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            push(w, igMessage{kMsgActivateApp, 0, 0});
            push(w, igMessage{kMsgKillFocus, 0, 0});
            return;
        case SDL_WINDOWEVENT_MOVED:
            push(w, igMessage{kMsgMove, 0, igMakePointParam(event.data1, event.data2)});
            return;
        // SDL sends this event for every size change, by the program or the player, so its
        // separate resized event needs no case.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!w.m_minimized)
                push(w, igMessage{kMsgSize, kSizeRestored, igMakePointParam(event.data1, event.data2)});
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
            w.m_minimized = true;
            push(w, igMessage{kMsgSize, kSizeMinimized, 0});
            return;
        case SDL_WINDOWEVENT_RESTORED:
        {
            w.m_minimized = false;
            int32_t width = 0, height = 0;
            // The restored event brings no size, so SDL is asked. The message is sent even if the
            // size is unchanged, which tells the game that the window is back.
            SDL_GetWindowSize(SDL_GetWindowFromID(event.windowID), &width, &height);
            push(w, igMessage{kMsgSize, kSizeRestored, igMakePointParam(width, height)});
            return;
        }
        case SDL_WINDOWEVENT_LEAVE:
            push(w, igMessage{kMsgMouseLeave, 0, 0});
            return;
        default:
            return;
        }
    }

    bool m_started = false;
    SWindow m_windows[kMaxWindows];
    // Where a script's mouse stands and the buttons it holds.
    int32_t m_scriptX = 0, m_scriptY = 0;
    // Held in SDL's mask form, since it is copied into SDL events; ButtonBits converts it later.
    uint32_t m_scriptButtons = 0;
};

// Built on first use, so the lookups below also work before a start: there are no windows yet and
// they return null.
CSdlWindowBackend& Backend()
{
    static CSdlWindowBackend s_backend;
    return s_backend;
}
} // namespace

igWindowBackend* igStartSdlWindowBackend(const char*& reason)
{
    // Set first, so the caller has a valid empty text on success; start replaces it only on
    // failure, when null is returned.
    reason = "";
    return Backend().start(reason) ? &Backend() : nullptr;
}

void* igGetSdlNativeWindow(igWindowHandle window)
{
    return Backend().nativeWindow(window);
}

os::CursorHandle igGetSdlShownCursor()
{
    return Cursors().m_shown;
}

void* igGetSdlCursor(os::CursorHandle cursor)
{
    // Only looks: a cursor that was never set, or could not be made, gives null and is not created
    // here.
    return cursor < os::CursorHandle(kMaxCursorHandles) ? Cursors().m_cursors[cursor] : nullptr;
}
} // namespace Display
} // namespace Gap
