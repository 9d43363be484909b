// POSIX file access for "game.sav".
#include "game/save/SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// The number of the newest copy kept aside ("<name>.<n>.bak" beside the save), 0 when
// there is none; every number found goes to the visitor.
template <typename Visit> int NewestKeptAside(const char* folder, const char* name, Visit visit)
{
    DIR* dir = ::opendir(folder);
    if (!dir) return 0;
    const size_t nameLength = strlen(name);
    int newest = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const char* e = entry->d_name;
        if (strncmp(e, name, nameLength) != 0 || e[nameLength] != '.') continue;
        char* end = nullptr;
        const long n = strtol(e + nameLength + 1, &end, 10);
        if (n <= 0 || n > 999999 || !end || strcmp(end, ".bak") != 0) continue;
        visit(int(n));
        if (n > newest) newest = int(n);
    }
    ::closedir(dir);
    return newest;
}

// Copies the file at path whole to a name of its own beside it, "<path>.<n>.bak" with n
// one more than the newest copy's (through a temporary file and a rename, like every
// write); the oldest copies past the few kept go. Only a regular file of at most
// kMaxKeptAside bytes is copied; one that cannot be copied whole is not replaced. True
// when there is nothing to copy.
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
    if (size > savefile::kMaxKeptAside)
    {
        ReportError("game.sav: \"%s\" holds %lld bytes, more than a copy kept aside may (%lld): not "
                    "replaced\n",
                    path, static_cast<long long>(size), static_cast<long long>(savefile::kMaxKeptAside));
        ::close(from);
        return false;
    }
    char folder[savefile::kPathSize];
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    bool ok = FormatString(folder, "%.*s", slash ? int(slash - path) : 1, slash ? path : ".") >= 0;
    const int number = ok ? NewestKeptAside(folder, name, [](int) {}) + 1 : 0;
    char backup[savefile::kPathSize + 16];
    char temporary[savefile::kPathSize + 16];
    ok = ok && FormatString(backup, "%s.%d.bak", path, number) >= 0 &&
         FormatString(temporary, "%s.bak.tmp", path) >= 0;
    const int to = ok ? CreateFresh(temporary) : -1;
    ok = ok && to >= 0;
    uint8_t chunk[65536];
    int64_t copied = 0;
    while (ok)
    {
        const ssize_t got = ::read(from, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        ok = os::WriteExactly(to, chunk, size_t(got));
        copied += got;
    }
    ::close(from);
    // A file that changed size while it was copied is not known whole.
    ok = ok && copied == size;
    if (to >= 0)
    {
        ok = ok && ::fsync(to) == 0;
        ok = (::close(to) == 0) && ok;
        // A hard link never replaces a name: a copy that appeared meanwhile stays.
        if (ok && ::link(temporary, backup) != 0)
        {
            // A folder without hard links: the free name is taken by a rename.
            struct stat there;
            ok = (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) && ::lstat(backup, &there) != 0 &&
                 ::rename(temporary, backup) == 0;
        }
        ::unlink(temporary);
    }
    if (!ok)
    {
        ReportError("game.sav: \"%s\" could not be copied aside whole; not replaced\n", path);
        return false;
    }
    ReportError("game.sav: the damaged \"%s\" (%lld bytes) is kept aside as \"%s\"\n", path,
                static_cast<long long>(size), backup);
    // Only the newest few copies are kept.
    NewestKeptAside(folder, name,
                    [&](int n)
                    {
                        char old[savefile::kPathSize + 16];
                        if (n <= number - savefile::kKeptAside &&
                            FormatString(old, "%s.%d.bak", path, n) >= 0)
                            ::unlink(old);
                    });
    return true;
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
        ReportError("game.sav: \"%s\" holds %lld bytes, not %d: damaged; it is kept aside before it is "
                    "replaced\n",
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
