// The error sink the program installs at start-up.
#include "app/ErrorLog.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Report.h"
#include "os/Os.h"

namespace
{
constexpr int kLineSize = 1100;
constexpr off_t kMaxLogSize = 1 << 20;
int g_logFd = -1;

void Sink(const char* message)
{
    char line[kLineSize];
    const int length = errorlog::FormatLine(message, line, kLineSize);
    os::WriteExactly(STDERR_FILENO, line, size_t(length));
    if (g_logFd >= 0) os::WriteExactly(g_logFd, line, size_t(length));
}

// The system debug output: the log file only.
void DebugSink(const char* message)
{
    char line[kLineSize];
    const int length = errorlog::FormatLine(message, line, kLineSize);
    if (g_logFd >= 0) os::WriteExactly(g_logFd, line, size_t(length));
}

// A log file only where a regular file (or nothing) stands, opened without blocking.
int OpenLog(const char* path, bool truncate)
{
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                      (truncate ? O_TRUNC : 0);
    struct stat info;
    if (::lstat(path, &info) == 0 && !S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(path, flags, 0644);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return -1;
    }
    if (!truncate && info.st_size > kMaxLogSize)
    {
        ::close(fd);
        return OpenLog(path, true);
    }
    return fd;
}
} // namespace

namespace errorlog
{
int FormatLine(const char* message, char* out, int size)
{
    if (!out || size < 8) return 0;
    const char* prefix = "qzt: ";
    int at = 0;
    while (prefix[at])
    {
        out[at] = prefix[at];
        ++at;
    }
    const int limit = size - 2;
    int end = at;
    for (const char* c = message ? message : ""; *c && at < limit; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        out[at++] = byte < 0x20 || byte == 0x7F ? ' ' : char(byte);
        if (out[at - 1] != ' ') end = at;
    }
    // Blanks that stood for the message's own line ends go.
    at = end;
    out[at++] = '\n';
    out[at] = 0;
    return at;
}

void Install()
{
    core::SetErrorSink(Sink);
    os::SetDebugOutputSink(DebugSink);
}

bool OpenLogFile(const char* folder)
{
    CloseLogFile();
    if (!folder || !folder[0]) return false;
    char path[1024];
    const int written = std::snprintf(path, sizeof(path), "%s/qzt.log", folder);
    if (written <= 0 || size_t(written) >= sizeof(path)) return false;
    g_logFd = OpenLog(path, false);
    return g_logFd >= 0;
}

void CloseLogFile()
{
    if (g_logFd >= 0) ::close(g_logFd);
    g_logFd = -1;
}
} // namespace errorlog
