// The operating-system calls the game's window, display and settings make: desktop
// mode, locale, settings folders, cursors (files, shape, visibility, clip, capture,
// position) and the low-level keyboard hook. This POSIX build has no screen of its
// own: cursor and hook calls are recorded so that tests and the headless game see them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace os
{
struct SRect
{
    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

// The desktop's current mode. The headless desktop is $QZT_DESKTOP ("WxH" or
// "WxH@Hz"); without it there is no desktop and the call fails.
bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& frequency);

// The user's locale name ("en-US" style) from the environment; "en-US" when unset.
void GetUserLocaleName(char* buffer, int32_t size);

// Creates a folder and any missing folder above it; an existing folder counts as success.
bool CreateFolder(const char* path);

// Cursors. A cursor handle is 0 for none; 1 is the system arrow.
using CursorHandle = uint32_t;
constexpr CursorHandle kArrowCursor = 1;
// A colour cursor: rows top-down of 0xAARRGGBB pixels, and the hot spot.
constexpr int32_t kMaxCursorSize = 64;
struct SCursorImage
{
    int32_t m_width = 0, m_height = 0;
    int32_t m_hotX = 0, m_hotY = 0;
    uint32_t m_pixels[kMaxCursorSize * kMaxCursorSize] = {};
};
// Reads a cursor file (the first image of 32-bit colour, at most 64 x 64 pixels, with its
// mask and hot spot); false, with a short reason, for a file that is not one.
bool ReadCursorFile(const char* path, SCursorImage& image, const char** reason = nullptr);
// Loads a cursor file: 0 when it cannot be read as a cursor. A relative path is the data
// folder's (the game's working folder is its data).
CursorHandle LoadCursorFromFile(const char* path);
// The image of a loaded cursor; false for the arrow or an unknown handle.
bool GetCursorImage(CursorHandle cursor, SCursorImage& image);
// The file a handle was loaded from ("" for the arrow or an unknown handle).
const char* GetCursorFileName(CursorHandle cursor);
void SetCursor(CursorHandle cursor);
CursorHandle GetCursor();
// Number of SetCursor calls since the last ResetRecord.
int32_t GetSetCursorCount();
// A screen backend that shows cursors: told every cursor set and every change of whether
// the system cursor is shown. Null hooks show nothing (the calls are still recorded).
struct SCursorHooks
{
    void (*m_pfnSet)(CursorHandle cursor);
    void (*m_pfnShow)(bool shown);
};
void SetCursorHooks(const SCursorHooks* hooks);
// The display counter of the system cursor: shown while it is 0 or more.
int32_t ShowCursor(bool show);
// Clips the cursor to a screen rectangle; null frees it.
void ClipCursor(const SRect* rect);
bool IsCursorClipped(SRect* rect = nullptr);
void SetCapture(uint64_t window);
void ReleaseCapture();
uint64_t GetCapture();
bool GetCursorPos(int32_t& x, int32_t& y);
bool SetCursorPos(int32_t x, int32_t y);

// The low-level keyboard hook: called for every key press and release before the
// system sees it; answering true swallows the key.
using KeyboardHook = bool (*)(int32_t virtualKey, bool down);
bool InstallKeyboardHook(KeyboardHook hook);
void RemoveKeyboardHook();
bool IsKeyboardHookInstalled();
// Feeds a key through the hook as the user would press it; true when it reached the
// system (not swallowed).
bool InjectKey(int32_t virtualKey, bool down);

// Whether a pointer device and a keyboard are attached (both, unless a test says not).
bool IsPointerDeviceAttached();
bool IsKeyboardAttached();
void SetAttachedDevices(bool pointer, bool keyboard);

// Forgets recorded cursor and hook state (tests).
void ResetRecord();

// A plain OK message box with no owner window. Without a screen the caption and text
// go to standard error; the last message shown is kept for tests.
void MessageBox(const char* caption, const char* text);
// The text of the last message box ("" when none has been shown since the last clear).
const char* GetLastMessageBoxText();
void ClearLastMessageBox();

// Takes an exclusive lock on "qzt.lock" in the user data folder, held until the process
// ends; true when another process holds it (another copy plays from the same folder).
// Copies with folders of their own run side by side.
bool IsAnotherInstanceRunning(const char* userFolder);

// User files (saves, settings): opened only when they are regular files, without ever
// blocking on a FIFO or a device, and read up to the size their format allows.
enum class EUserFile : uint8_t
{
    kOk,
    kMissing,    // nothing at the path
    kNotRegular, // a FIFO, device, folder or socket: never opened for reading
    kTooLarge,   // larger than the caller's limit
    kFailed,     // there but cannot be opened or read (permissions, I/O error)
};
// A short English text for a result ("not a regular file"...).
const char* DescribeUserFile(EUserFile result);
// Opens a regular file for reading: a descriptor and the file's size, or -1 and the
// reason. The caller closes the descriptor.
int OpenUserFile(const char* path, int64_t& size, EUserFile& result);
// Reads exactly size bytes from a descriptor; false on an error or an early end.
bool ReadExactly(int fd, void* buffer, size_t size);
// Writes all size bytes to a descriptor; false on an error.
bool WriteExactly(int fd, const void* buffer, size_t size);
// Reads a whole regular file of at most maxSize bytes into buffer; size gets its length.
EUserFile ReadUserFile(const char* path, void* buffer, size_t maxSize, size_t& size);

// A re-entrant critical section: the thread holding it may take it again.
class CRecursiveLock
{
  public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

  private:
    std::recursive_mutex m_mutex;
};

// The process command line, its arguments joined by single spaces (cut at 1,023
// characters); "" until the entry records it.
void SetProcessCommandLine(int argc, char** argv);
const char* GetProcessCommandLine();

// The system's debug output: each text goes to the installed sink (the program's log);
// dropped while none is installed.
using DebugOutputSink = void (*)(const char* text);
void SetDebugOutputSink(DebugOutputSink sink);
void DebugOutput(const char* text);
} // namespace os
