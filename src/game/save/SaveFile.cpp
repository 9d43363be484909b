// POSIX file access for "game.sav".
#include "game/save/SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Report.h"
#include "core/Text.h"
#include "game/save/SaveImage.h"
#include "os/Os.h"

namespace
{
bool s_bFailBeforeRename = false;
savefile::SMemoryFile* s_pMemory = nullptr;

// A new file at path, for writing only: whatever stood there (a stale temporary, or a
// FIFO that would block the open) is removed first.
int CreateFresh(const char* path)
{
    ::unlink(path);
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

// Writes the bytes to "<path>.tmp", flushes them to disk and renames the file over path.
bool WriteReplacing(const char* path, const void* bytes, size_t size)
{
    char temporary[savefile::kPathSize + 8];
    if (FormatString(temporary, "%s.tmp", path) < 0) return false;
    const int fd = CreateFresh(temporary);
    if (fd < 0) return false;
    bool ok = os::WriteExactly(fd, bytes, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && s_bFailBeforeRename) ok = false;
    if (ok && ::rename(temporary, path) != 0) ok = false;
    if (!ok) ::unlink(temporary);
    return ok;
}

// Copies the file at path to "<path>.bak" (through a temporary file and a rename, like
// every write): only a regular file, and at most an image's size of it, since anything
// longer is not a save. True when there is nothing to copy.
bool KeepAside(const char* path)
{
    int64_t size = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int from = os::OpenUserFile(path, size, opened);
    if (opened == os::EUserFile::kMissing) return true;
    if (from < 0)
    {
        ReportError("game.sav: \"%s\" %s: not copied aside, not replaced\n", path,
                    os::DescribeUserFile(opened));
        return false;
    }
    char backup[savefile::kPathSize + 8];
    char temporary[savefile::kPathSize + 16];
    bool ok = FormatString(backup, "%s.bak", path) >= 0 && FormatString(temporary, "%s.bak.tmp", path) >= 0;
    const int to = ok ? CreateFresh(temporary) : -1;
    ok = ok && to >= 0;
    uint8_t chunk[65536];
    size_t left = size_t(size < int64_t(kSaveImageSize) ? size : int64_t(kSaveImageSize));
    while (ok && left > 0)
    {
        const size_t want = left < sizeof(chunk) ? left : sizeof(chunk);
        const ssize_t got = ::read(from, chunk, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        ok = os::WriteExactly(to, chunk, size_t(got));
        left -= size_t(got);
    }
    ::close(from);
    if (to >= 0)
    {
        ok = ok && ::fsync(to) == 0;
        ok = (::close(to) == 0) && ok;
        ok = ok && ::rename(temporary, backup) == 0;
        if (!ok) ::unlink(temporary);
    }
    if (!ok) ReportError("game.sav: \"%s\" could not be copied aside; not replaced\n", path);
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

ESaveRead ReadMemory(SSaveImage& image)
{
    if (!s_pMemory->m_bExists) return kSaveReadMissing;
    if (s_pMemory->m_uSize != size_t(kSaveImageSize) || !s_pMemory->m_pBytes) return kSaveReadShort;
    std::memcpy(&image, s_pMemory->m_pBytes, sizeof(image));
    return kSaveReadDone;
}

bool WriteMemory(const SSaveImage& image)
{
    if (!s_pMemory->m_pBytes || s_pMemory->m_uCapacity < sizeof(image)) return false;
    std::memcpy(s_pMemory->m_pBytes, &image, sizeof(image));
    s_pMemory->m_uSize = sizeof(image);
    s_pMemory->m_bExists = true;
    ++s_pMemory->m_uWrites;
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
    if (s_pMemory) return ReadMemory(image);
    if (!path) return kSaveReadFailed;
    int64_t size = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int fd = os::OpenUserFile(path, size, opened);
    if (opened == os::EUserFile::kMissing) return kSaveReadMissing;
    if (fd < 0)
    {
        ReportError("game.sav: \"%s\" %s; it is left as it is\n", path, os::DescribeUserFile(opened));
        return kSaveReadFailed;
    }
    ESaveRead result = kSaveReadDone;
    if (size != int64_t(kSaveImageSize))
    {
        ReportError("game.sav: \"%s\" holds %lld bytes, not %d: damaged; it is kept aside as game.sav.bak "
                    "before it is replaced\n",
                    path, static_cast<long long>(size), kSaveImageSize);
        result = kSaveReadShort;
    }
    else if (!os::ReadExactly(fd, &image, sizeof(image)))
    {
        ReportError("game.sav: \"%s\" cannot be read (%s); it is left as it is\n", path,
                    std::strerror(errno));
        result = kSaveReadFailed;
    }
    ::close(fd);
    return result;
}

bool Write(const char* path, const SSaveImage& image, bool keepAside)
{
    if (s_pMemory) return WriteMemory(image);
    if (!path) return false;
    if (keepAside && !KeepAside(path)) return false;
    if (WriteReplacing(path, &image, sizeof(image))) return true;
    ReportError("game.sav: \"%s\" could not be written (%s); the old file stays\n", path,
                std::strerror(errno));
    return false;
}

void SetFailBeforeRename(bool fail)
{
    s_bFailBeforeRename = fail;
}

void SetMemoryFile(SMemoryFile* file)
{
    s_pMemory = file;
}
} // namespace savefile
