// Reading and writing "game.sav" whole. A write goes to a temporary file that is flushed
// to disk and renamed over the old one, so a crash or a short write never destroys the
// last good file; a file about to be replaced because it could not be used is first
// copied aside as "game.sav.bak".
#pragma once
#include <cstdint>

struct SSaveImage;

enum ESaveRead : uint8_t
{
    kSaveReadDone,    // the whole image was read
    kSaveReadMissing, // there is no file
    kSaveReadShort,   // the file is not an image's size: damaged
    kSaveReadFailed,  // the file is there but cannot be opened or read
};

namespace savefile
{
constexpr int kPathSize = 1100;
// "<base>/SavesDir" and "<base>/SavesDir/game.sav" ('\' becomes '/'); false when the base
// is null or empty or the path does not fit.
bool MakeSaveFolder(const char* base, char* out, int32_t size);
bool MakeSavePath(const char* base, char* out, int32_t size);

// Reads the whole image. On anything but kSaveReadDone the image's content is undefined
// and the caller must clear its header.
ESaveRead Read(const char* path, SSaveImage& image);
// Copies an existing file at the path to "<path>.bak" first when keepAside is set, then
// writes the image through a temporary file and a rename. False when any step fails; the
// file at the path is then the old one, untouched.
bool Write(const char* path, const SSaveImage& image, bool keepAside);

// Tests: makes the next writes fail just before the rename.
void SetFailBeforeRename(bool fail);
} // namespace savefile
