// Opening and reading user files safely: regular files only, opened without blocking, read
// at most up to a limit.
#include "os/Os.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{
const char* DescribeUserFile(EUserFile result)
{
    switch (result)
    {
    case EUserFile::kOk:
        return "read";
    case EUserFile::kMissing:
        return "missing";
    case EUserFile::kNotRegular:
        return "not a regular file";
    case EUserFile::kTooLarge:
        return "larger than its format allows";
    default:
        return "cannot be read";
    }
}

int OpenUserFile(const char* path, int64_t& size, EUserFile& result)
{
    size = 0;
    if (!path || !path[0])
    {
        result = EUserFile::kFailed;
        return -1;
    }
    // Look first, so that a device is never opened; the non-blocking open then keeps a
    // FIFO put in place meanwhile from stalling the program.
    struct stat info;
    if (::stat(path, &info) != 0)
    {
        result = errno == ENOENT || errno == ENOTDIR ? EUserFile::kMissing : EUserFile::kFailed;
        return -1;
    }
    if (!S_ISREG(info.st_mode))
    {
        result = EUserFile::kNotRegular;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        result = errno == ENOENT ? EUserFile::kMissing : EUserFile::kFailed;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        result = S_ISREG(info.st_mode) ? EUserFile::kFailed : EUserFile::kNotRegular;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = int64_t(info.st_size);
    result = EUserFile::kOk;
    return fd;
}

bool ReadExactly(int fd, void* buffer, size_t size)
{
    uint8_t* at = static_cast<uint8_t*>(buffer);
    while (size > 0)
    {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

bool WriteExactly(int fd, const void* buffer, size_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    while (size > 0)
    {
        const ssize_t put = ::write(fd, at, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        size -= size_t(put);
    }
    return true;
}

EUserFile ReadUserFile(const char* path, void* buffer, size_t maxSize, size_t& size)
{
    size = 0;
    int64_t length = 0;
    EUserFile result = EUserFile::kFailed;
    const int fd = OpenUserFile(path, length, result);
    if (fd < 0) return result;
    if (length < 0 || uint64_t(length) > maxSize)
        result = EUserFile::kTooLarge;
    else if (length > 0 && (!buffer || !ReadExactly(fd, buffer, size_t(length))))
        result = EUserFile::kFailed;
    else
        size = size_t(length);
    ::close(fd);
    return result;
}
} // namespace os
