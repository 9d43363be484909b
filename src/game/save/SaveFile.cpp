// POSIX file access for "game.sav".
#include "game/save/SaveFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Text.h"
#include "game/save/SaveImage.h"

namespace
{
bool s_bFailBeforeRename = false;

bool ReadAll(int fd, void* buffer, size_t size)
{
    uint8_t* at = static_cast<uint8_t*>(buffer);
    while (size > 0)
    {
        const ssize_t got = ::read(fd, at, size);
        if (got <= 0) return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    while (size > 0)
    {
        const ssize_t put = ::write(fd, at, size);
        if (put <= 0) return false;
        at += put;
        size -= size_t(put);
    }
    return true;
}

// Writes the bytes to "<path>.tmp", flushes them to disk and renames the file over path.
bool WriteReplacing(const char* path, const void* bytes, size_t size)
{
    char temporary[savefile::kPathSize + 8];
    if (FormatString(temporary, "%s.tmp", path) < 0) return false;
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && s_bFailBeforeRename) ok = false;
    if (ok && ::rename(temporary, path) != 0) ok = false;
    if (!ok) ::unlink(temporary);
    return ok;
}

// Copies the file at path to "<path>.bak" (through a temporary file and a rename, like
// every write); true when there is nothing to copy.
bool KeepAside(const char* path)
{
    const int from = ::open(path, O_RDONLY);
    if (from < 0) return true;
    char backup[savefile::kPathSize + 8];
    char temporary[savefile::kPathSize + 16];
    bool ok = FormatString(backup, "%s.bak", path) >= 0 && FormatString(temporary, "%s.bak.tmp", path) >= 0;
    const int to = ok ? ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    ok = ok && to >= 0;
    uint8_t chunk[65536];
    while (ok)
    {
        const ssize_t got = ::read(from, chunk, sizeof(chunk));
        if (got < 0) ok = false;
        if (got <= 0) break;
        ok = WriteAll(to, chunk, size_t(got));
    }
    ::close(from);
    if (to >= 0)
    {
        ok = ok && ::fsync(to) == 0;
        ok = (::close(to) == 0) && ok;
        ok = ok && ::rename(temporary, backup) == 0;
        if (!ok) ::unlink(temporary);
    }
    return ok;
}

bool AppendPath(char* out, int32_t size, const char* base, const char* tail)
{
    if (!base || !base[0] || !out || size <= 0) return false;
    if (FormatToStringBuffer(out, size, "%s%s", base, tail) < 0) return false;
    for (char* c = out; *c; ++c)
        if (*c == '\\') *c = '/';
    return true;
}
} // namespace

namespace savefile
{
bool MakeSaveFolder(const char* base, char* out, int32_t size)
{
    return AppendPath(out, size, base, "/SavesDir");
}

bool MakeSavePath(const char* base, char* out, int32_t size)
{
    return AppendPath(out, size, base, "/SavesDir/game.sav");
}

ESaveRead Read(const char* path, SSaveImage& image)
{
    if (!path) return kSaveReadFailed;
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
    {
        struct stat info;
        return ::stat(path, &info) == 0 ? kSaveReadFailed : kSaveReadMissing;
    }
    struct stat info;
    ESaveRead result = kSaveReadDone;
    if (::fstat(fd, &info) != 0)
        result = kSaveReadFailed;
    else if (info.st_size != off_t(kSaveImageSize))
        result = kSaveReadShort;
    else if (!ReadAll(fd, &image, sizeof(image)))
        result = kSaveReadShort;
    ::close(fd);
    return result;
}

bool Write(const char* path, const SSaveImage& image, bool keepAside)
{
    if (!path) return false;
    if (keepAside && !KeepAside(path)) return false;
    return WriteReplacing(path, &image, sizeof(image));
}

void SetFailBeforeRename(bool fail)
{
    s_bFailBeforeRename = fail;
}
} // namespace savefile
