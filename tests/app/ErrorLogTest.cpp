// The program's error sink: one line per report with the "qzt: " prefix, on standard
// error and in the user's log file, which is only ever a regular file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ErrorLog.h"
#include "core/Report.h"
#include "gap/Core.h"
#include "support/ScratchFolder.h"

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

TEST(ErrorLog, EachReportIsOneLine)
{
    struct SCase
    {
        const char* m_pszMessage;
        const char* m_pszLine;
    } cases[] = {
        {"FileLoad(): NULL filename passed!\n", "qzt: FileLoad(): NULL filename passed!\n"},
        {"no line end", "qzt: no line end\n"},
        {"two\nlines\r\n\n", "qzt: two lines\n"},
        {"a\tb\x1b[2Jc\x7f", "qzt: a b [2Jc\n"},
        {"", "qzt: \n"},
    };
    for (const SCase& c : cases)
    {
        char line[64];
        const int length = errorlog::FormatLine(c.m_pszMessage, line, int(sizeof(line)));
        EXPECT_EQ(std::string(line, size_t(length)), c.m_pszLine);
    }
    // A message longer than the buffer still ends in one line end.
    char small[16];
    const std::string longMessage(100, 'x');
    const int length = errorlog::FormatLine(longMessage.c_str(), small, int(sizeof(small)));
    ASSERT_EQ(length, 15);
    EXPECT_EQ(std::string(small, 15), "qzt: xxxxxxxxx\n");
}

TEST(ErrorLog, ReportsAreAppendedToTheLogFileOnlyWhenItIsARegularFile)
{
    CScratchFolder scratch("qzt-errorlog");
    ASSERT_TRUE(scratch.IsValid());
    const std::string log = scratch.Path("qzt.log");
    ASSERT_TRUE(scratch.Write("qzt.log", "qzt: earlier run\n"));
    errorlog::Install();
    ASSERT_TRUE(errorlog::OpenLogFile(scratch.Path().c_str()));
    ReportError("zone \"%s\" not loaded\n", "demo_zone");
    errorlog::CloseLogFile();
    ReportError("after the close\n");
    EXPECT_EQ(ReadText(log), "qzt: earlier run\nqzt: zone \"demo_zone\" not loaded\n");

    // A log grown past its limit is begun anew.
    ASSERT_TRUE(scratch.Write("qzt.log", std::string(2 << 20, 'o')));
    ASSERT_TRUE(errorlog::OpenLogFile(scratch.Path().c_str()));
    ReportError("fresh\n");
    errorlog::CloseLogFile();
    EXPECT_EQ(ReadText(log), "qzt: fresh\n");

    // While it is written too: the line that would take it past 1 MiB begins it anew.
    ASSERT_TRUE(scratch.Write("qzt.log", std::string((1 << 20) - 20, 'o')));
    ASSERT_TRUE(errorlog::OpenLogFile(scratch.Path().c_str()));
    ReportError("fits\n");
    EXPECT_EQ(ReadText(log).size(), size_t((1 << 20) - 20 + 10));
    ReportError("one line too many\n");
    ReportError("and one more\n");
    errorlog::CloseLogFile();
    EXPECT_EQ(ReadText(log), "qzt: one line too many\nqzt: and one more\n");

    // A FIFO, a link or a folder in its place is left alone, without blocking.
    scratch.Remove("qzt.log");
    ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
    EXPECT_FALSE(errorlog::OpenLogFile(scratch.Path().c_str()));
    scratch.Remove("qzt.log");
    ASSERT_EQ(symlink("/dev/null", log.c_str()), 0);
    EXPECT_FALSE(errorlog::OpenLogFile(scratch.Path().c_str()));
    EXPECT_FALSE(errorlog::OpenLogFile(nullptr));
    core::SetErrorSink(nullptr);
}

// The engine layer's reports (its output switches all off) reach the sink: each whole line
// that is not blank is one line, parts of a line wait for its end.
TEST(ErrorLog, EngineReportsReachTheLogLineByLine)
{
    CScratchFolder scratch("qzt-errorlog");
    ASSERT_TRUE(scratch.IsValid());
    errorlog::Install();
    Gap::Core::igReportSetNormalToStdout(false);
    ASSERT_TRUE(errorlog::OpenLogFile(scratch.Path().c_str()));
    Gap::Core::igReportPrintf("\nAllocation failure:\n");
    Gap::Core::igReportPrintf("    Pool index\t    = %d\n", 3);
    Gap::Core::igReportPrintf("the lobby directory ");
    Gap::Core::igReportPrintf("did not answer\n");
    Gap::Core::igReportPrintf("\n");
    errorlog::CloseLogFile();
    Gap::Core::igReportSetListener(nullptr);
    Gap::Core::igReportSetNormalToStdout(true);
    EXPECT_EQ(
        ReadText(scratch.Path("qzt.log")),
        "qzt: Allocation failure:\nqzt:     Pool index     = 3\nqzt: the lobby directory did not answer\n");
}
