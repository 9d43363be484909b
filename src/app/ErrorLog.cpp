// The error sink the program installs at start-up.
#include "app/ErrorLog.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Report.h"
#include "gap/Core.h"
#include "os/Os.h"

namespace
{
constexpr int kLineSize = 1100;
constexpr off_t kMaxLogSize = 1 << 20;
int g_logFd = -1;
char g_logPath[1024] = "";
off_t g_logSize = 0;
std::mutex g_logMutex;
// The lines reported before the log file opens (the start-up's own refusals), written to
// it when it does; only the first few kilobytes are kept.
char g_early[8192];
size_t g_earlyUsed = 0;
bool g_logOpened = false;

int OpenLog(const char* path, bool truncate);

// One line into the log; a line that would take it past its limit begins it anew first, so
// that a run that reports without end keeps the file bounded.
void WriteLog(const char* line, int length)
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    if (g_logFd < 0) return;
    if (g_logSize + length > kMaxLogSize)
    {
        ::close(g_logFd);
        g_logFd = OpenLog(g_logPath, true);
        g_logSize = 0;
        if (g_logFd < 0) return;
    }
    os::WriteExactly(g_logFd, line, size_t(length));
    g_logSize += length;
}

void Sink(const char* message)
{
    char line[kLineSize];
    const int length = errorlog::FormatLine(message, line, kLineSize);
    os::WriteExactly(STDERR_FILENO, line, size_t(length));
    if (g_logFd >= 0)
        WriteLog(line, length);
    else if (!g_logOpened && g_earlyUsed + size_t(length) <= sizeof(g_early))
    {
        memcpy(g_early + g_earlyUsed, line, size_t(length));
        g_earlyUsed += size_t(length);
    }
}

// The engine layer's report output: each whole line that is not blank becomes one line of
// the sink (the output's own switches are off). Parts of a line are held per thread until
// its end arrives.
void EngineReport(const char* text)
{
    thread_local char pending[kLineSize];
    thread_local size_t used = 0;
    for (const char* c = text ? text : ""; *c; ++c)
    {
        if (*c != '\n')
        {
            if (used + 1 < sizeof(pending)) pending[used++] = *c;
            continue;
        }
        pending[used] = 0;
        bool blank = true;
        for (size_t i = 0; i < used && blank; ++i)
            blank = pending[i] == ' ' || pending[i] == '\t' || pending[i] == '\r';
        if (!blank) Sink(pending);
        used = 0;
    }
}

// The system debug output: the log file only.
void DebugSink(const char* message)
{
    char line[kLineSize];
    const int length = errorlog::FormatLine(message, line, kLineSize);
    if (g_logFd >= 0) WriteLog(line, length);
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
    Gap::Core::igReportSetListener(EngineReport);
}

bool OpenLogFile(const char* folder)
{
    CloseLogFile();
    if (!folder || !folder[0]) return false;
    char path[1024];
    const int written = std::snprintf(path, sizeof(path), "%s/qzt.log", folder);
    if (written <= 0 || size_t(written) >= sizeof(path)) return false;
    {
        std::lock_guard<std::mutex> hold(g_logMutex);
        std::memcpy(g_logPath, path, size_t(written) + 1);
        g_logFd = OpenLog(path, false);
        struct stat info;
        g_logSize = g_logFd >= 0 && ::fstat(g_logFd, &info) == 0 ? info.st_size : 0;
    }
    g_logOpened = true;
    if (g_logFd >= 0 && g_earlyUsed > 0) WriteLog(g_early, int(g_earlyUsed));
    g_earlyUsed = 0;
    return g_logFd >= 0;
}

void CloseLogFile()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    if (g_logFd >= 0) ::close(g_logFd);
    g_logFd = -1;
}
} // namespace errorlog
