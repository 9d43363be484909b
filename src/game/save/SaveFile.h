// Reading and writing "game.sav" whole. Only a regular file is ever opened (a FIFO or a
// device in its place is refused without blocking) and at most an image's size is read.
// A write goes to a temporary file that is flushed to disk and renamed over the old one,
// so a crash or a short write never destroys the last good file; a file about to be
// replaced because it could not be used is first copied aside whole under a name of its
// own, "game.sav.<n>.bak" (the newest few are kept).
#pragma once
#include <cstddef>
#include <cstdint>

struct SSaveImage;

enum ESaveRead : uint8_t
{
    kSaveReadDone,    // the whole image was read
    kSaveReadMissing, // there is no file
    kSaveReadShort,   // a regular file that is not an image's size: damaged
    kSaveReadFailed,  // the file is there but cannot be opened or read, or is no regular file
};

namespace savefile
{
constexpr int kPathSize = 1100;
// The copies kept aside, and the largest file that is copied aside (a larger one is not
// replaced either).
constexpr int kKeptAside = 4;
constexpr int64_t kMaxKeptAside = 64 << 20;
// "<base>/SavesDir" and "<base>/SavesDir/game.sav" ('\' becomes '/'); false when the base
// is null or empty or the path does not fit.
bool MakeSaveFolder(const char* base, char* out, int32_t size);
bool MakeSavePath(const char* base, char* out, int32_t size);

// Reads the whole image. On anything but kSaveReadDone the image's content is undefined
// and the caller must clear its header. Every result but kSaveReadDone and
// kSaveReadMissing is reported with the path and the reason.
ESaveRead Read(const char* path, SSaveImage& image);
// Copies an existing file at the path whole to "<path>.<n>.bak" first when keepAside is set, then
// writes the image through a temporary file and a rename. False (reported) when any step
// fails; the file at the path is then the old one, untouched.
bool Write(const char* path, const SSaveImage& image, bool keepAside);

// Tests: makes the next writes fail just before the rename.
void SetFailBeforeRename(bool fail);

// Tests and fuzzing: while set, "game.sav" is this buffer instead of a file on the disk
// (whatever the path). A read sees m_uSize bytes, or no file when m_bExists is clear; a
// write stores the image when the capacity holds it. Null restores the disk.
struct SMemoryFile
{
    uint8_t* m_pBytes = nullptr;
    size_t m_uSize = 0;
    size_t m_uCapacity = 0;
    bool m_bExists = false;
    uint32_t m_uWrites = 0; // counts the writes stored
};
void SetMemoryFile(SMemoryFile* file);
} // namespace savefile
