// The POSIX operating-system layer: desktop mode from the environment, folders,
// and recorded cursor, clip, capture and keyboard-hook state.
#include "os/Os.h"
#include "os/RunOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace os
{
namespace
{
// Answers desktop, cursor, keyboard and folder calls mostly from one recorded state, with no
// screen behind it. Setters store into that state and getters read it back; a screen backend can
// follow cursor changes through the installed hooks. Cursor files are checked when loaded and only
// their paths are kept, so the image is read again on request. ResetRecord returns the record to
// its defaults, while the last message text and the instance lock live outside it.
constexpr int kMaxCursors = 32;
constexpr int kMaxPath = 256;

// The defaults are the starting state that ResetRecord restores by assigning a fresh object, so a
// new field needs an initializer that suits both uses.
struct SState
{
    char m_cursorFiles[kMaxCursors][kMaxPath] = {};
    int32_t m_cursorCount = 0;
    CursorHandle m_cursor = kArrowCursor;
    int32_t m_setCursorCount = 0;
    int32_t m_showCounter = 0;
    bool m_clipped = false;
    SRect m_clip;
    uint64_t m_capture = 0;
    int32_t m_cursorX = 0, m_cursorY = 0;
    KeyboardHook m_hook = nullptr;
    bool m_pointerAttached = true;
    bool m_keyboardAttached = true;
    SCursorHooks m_hooks = {};
};

SState& State()
{
    static SState s_state;
    return s_state;
}

// Parses a positive decimal integer at text, advancing it; false when none is there.
bool ParsePositive(const char*& text, int32_t& out)
{
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || value <= 0 || value > 1000000) return false;
    out = int32_t(value);
    text = end;
    return true;
}
} // namespace

// Accepts "1920x1080" with a default of 60 Hz, or "1920x1080@144". Trailing text makes the call
// fail, and the outputs are written only after the whole string has parsed, so a failure leaves
// the caller's values alone.
bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& frequency)
{
    const char* text = getenv("QZT_DESKTOP");
    if (!text || !*text) return false;
    int32_t w = 0, h = 0, f = 60;
    if (!ParsePositive(text, w) || *text++ != 'x' || !ParsePositive(text, h)) return false;
    if (*text == '@' && !ParsePositive(++text, f)) return false;
    if (*text) return false;
    width = w;
    height = h;
    frequency = f;
    return true;
}

void GetUserLocaleName(char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return;
    const char* lang = getenv("LC_ALL");
    if (!lang || !*lang) lang = getenv("LANG");
    // "en_US.UTF-8" becomes "en-US"; "C", "POSIX" or nothing give "en-US".
    if (!lang || !*lang || strcmp(lang, "C") == 0 || strncmp(lang, "C.", 2) == 0 ||
        strcmp(lang, "POSIX") == 0)
        lang = "en-US";
    int32_t i = 0;
    // Stops one short of size to keep room for the terminating zero, and drops the encoding or
    // modifier: "de_DE@euro" becomes "de-DE".
    for (; i < size - 1 && lang[i] && lang[i] != '.' && lang[i] != '@'; ++i)
        buffer[i] = lang[i] == '_' ? '-' : lang[i];
    buffer[i] = 0;
}

namespace
{
bool MakeOneFolder(const char* path)
{
    if (mkdir(path, 0777) == 0) return true;
    struct stat info;
    // mkdir also reports EEXIST when a plain file has that name, so stat confirms that it is a
    // folder.
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool CreateFolder(const char* path)
{
    if (!path || !*path) return false;
    if (MakeOneFolder(path)) return true;
    // The folders above it first, as on a first start whose installation folder is new.
    char partial[4096];
    const size_t length = strlen(path);
    if (length >= sizeof(partial)) return false;
    memcpy(partial, path, length + 1);
    // Starting at 1 skips the leading slash of an absolute path. For "/a/b/c" the loop makes "/a"
    // and "/a/b", cutting the string at each slash and restoring it, and the final call makes
    // "/a/b/c".
    for (size_t i = 1; i < length; ++i)
    {
        if (partial[i] != '/') continue;
        partial[i] = '\0';
        const bool made = MakeOneFolder(partial);
        partial[i] = '/';
        if (!made) return false;
    }
    return MakeOneFolder(path);
}

CursorHandle LoadCursorFromFile(const char* path)
{
    SState& s = State();
    if (!path || !*path) return 0;
    char resolved[kMaxPath] = {};
    if (path[0] == '/')
    {
        if (strlen(path) >= size_t(kMaxPath)) return 0;
        strcpy(resolved, path);
    }
    else
    {
        const char* data = GetRunOptions().m_pszData;
        // Dropping a leading "./" lets "./x.cur" and "x.cur" resolve to the same string, and so
        // share one handle below.
        if (path[0] == '.' && path[1] == '/') path += 2;
        const int n = snprintf(resolved, sizeof(resolved), "%s/%s", data && *data ? data : ".", path);
        if (n < 0 || n >= int(sizeof(resolved))) return 0;
    }
    static SCursorImage s_image; // only checked here
    if (!ReadCursorFile(resolved, s_image)) return 0;
    // Handles are the table index plus 2, because 0 and 1 are reserved. Loading the same path
    // again returns the existing handle and uses no further slot.
    for (int32_t i = 0; i < s.m_cursorCount; ++i)
        if (strcmp(s.m_cursorFiles[i], resolved) == 0) return CursorHandle(i + 2);
    if (s.m_cursorCount >= kMaxCursors) return 0;
    strcpy(s.m_cursorFiles[s.m_cursorCount], resolved);
    return CursorHandle(2 + s.m_cursorCount++);
}

bool GetCursorImage(CursorHandle cursor, SCursorImage& image)
{
    const char* file = GetCursorFileName(cursor);
    return *file && ReadCursorFile(file, image);
}

void SetCursorHooks(const SCursorHooks* hooks)
{
    State().m_hooks = hooks ? *hooks : SCursorHooks{};
}

const char* GetCursorFileName(CursorHandle cursor)
{
    SState& s = State();
    // The test for values below 2 comes first because the handle is unsigned and the subtraction
    // would wrap. With three files loaded, handles 2 to 4 are valid.
    if (cursor < 2 || cursor - 2 >= CursorHandle(s.m_cursorCount)) return "";
    return s.m_cursorFiles[cursor - 2];
}

void SetCursor(CursorHandle cursor)
{
    State().m_cursor = cursor;
    ++State().m_setCursorCount;
    // The hook runs after the state is updated, so a GetCursor call from inside it sees the new
    // handle.
    if (State().m_hooks.m_pfnSet) State().m_hooks.m_pfnSet(cursor);
}

CursorHandle GetCursor()
{
    return State().m_cursor;
}
int32_t GetSetCursorCount()
{
    return State().m_setCursorCount;
}

int32_t ShowCursor(bool show)
{
    SState& s = State();
    const bool was = s.m_showCounter >= 0;
    const int32_t counter = show ? ++s.m_showCounter : --s.m_showCounter;
    // The hook is told only when visibility flips. Hiding twice from 0 gives -1 and -2 with one
    // call, and showing twice gives -1 and 0 with one call, at 0.
    if (s.m_hooks.m_pfnShow && was != (counter >= 0)) s.m_hooks.m_pfnShow(counter >= 0);
    return counter;
}

void ClipCursor(const SRect* rect)
{
    SState& s = State();
    s.m_clipped = rect != nullptr;
    s.m_clip = rect ? *rect : SRect{};
}

bool IsCursorClipped(SRect* rect)
{
    // When nothing is clipped the caller receives an all-zero rectangle, so the return value is
    // what tells the two cases apart.
    if (rect) *rect = State().m_clip;
    return State().m_clipped;
}

void SetCapture(uint64_t window)
{
    State().m_capture = window;
}
void ReleaseCapture()
{
    State().m_capture = 0;
}
uint64_t GetCapture()
{
    return State().m_capture;
}

bool GetCursorPos(int32_t& x, int32_t& y)
{
    x = State().m_cursorX;
    y = State().m_cursorY;
    return true;
}

bool SetCursorPos(int32_t x, int32_t y)
{
    State().m_cursorX = x;
    State().m_cursorY = y;
    return true;
}

bool InstallKeyboardHook(KeyboardHook hook)
{
    if (!hook) return false;
    State().m_hook = hook;
    return true;
}

void RemoveKeyboardHook()
{
    State().m_hook = nullptr;
}
bool IsKeyboardHookInstalled()
{
    return State().m_hook != nullptr;
}

bool InjectKey(int32_t virtualKey, bool down)
{
    KeyboardHook hook = State().m_hook;
    // The hook answers true to swallow a key, so its answer is inverted; with no hook the key gets
    // through.
    return !(hook && hook(virtualKey, down));
}

bool IsPointerDeviceAttached()
{
    return State().m_pointerAttached;
}
bool IsKeyboardAttached()
{
    return State().m_keyboardAttached;
}

void SetAttachedDevices(bool pointer, bool keyboard)
{
    State().m_pointerAttached = pointer;
    State().m_keyboardAttached = keyboard;
}

void ResetRecord()
{
    // Assigning a fresh state would also drop the installed hooks, so they are saved and put back.
    // The cursor table is emptied, and handles loaded earlier become unknown until their files are
    // loaded again.
    KeyboardHook hook = State().m_hook;
    const SCursorHooks hooks = State().m_hooks;
    State() = SState{};
    State().m_hook = hook;
    State().m_hooks = hooks;
}
} // namespace os

// ---------------------------------------------------------------------------------
// Message boxes and the single-instance lock.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os
{
namespace
{
char g_lastMessage[1024] = {};

} // namespace

void MessageBox(const char* caption, const char* text)
{
    if (!text) text = "";
    // The kept copy is cut at 1,023 characters, while standard error gets the full text.
    snprintf(g_lastMessage, sizeof(g_lastMessage), "%s", text);
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text);
    fflush(stderr);
}

const char* GetLastMessageBoxText() { return g_lastMessage; }
void ClearLastMessageBox() { g_lastMessage[0] = 0; }

bool IsAnotherInstanceRunning(const char* userFolder)
{
    // The lock is held by an open descriptor for the rest of the process: the system
    // releases it when the process ends, also when it is killed.
    static int s_lock = -1;
    // A repeated call must stop here: flock treats a second open of the file as a separate holder,
    // so this process would find its own lock and report another copy.
    if (s_lock >= 0) return false;
    if (!userFolder || !userFolder[0]) return false;
    char path[kMaxPath + 16];
    if (snprintf(path, sizeof(path), "%s/qzt.lock", userFolder) >= int(sizeof(path))) return false;
    CreateFolder(userFolder);
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A folder that cannot hold the lock cannot be shared either: nothing to refuse.
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // errno is read before close, which may change it. Only EWOULDBLOCK means that the lock is
        // held elsewhere; other errors let the program start.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held;
    }
    s_lock = fd;
    return false;
}
} // namespace os
