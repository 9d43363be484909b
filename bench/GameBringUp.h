// Brings the whole game up headless on the demo data with a fixed step, as the program
// does at start (user files in a scratch folder): for benchmarks that time the game.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "app/ClientObject.h"
#include "app/Startup.h"
#include "os/RunOptions.h"

namespace bench
{
// The scratch folder of this process's user files, once BringUpGame has made it.
struct SScratchUserData
{
    char m_szPath[32] = "/tmp/qzt_bench_XXXXXX";
    bool m_bMade = false;
};
inline SScratchUserData& ScratchUserData()
{
    static SScratchUserData scratch;
    return scratch;
}

// Removes the scratch folder and what the game wrote into it; a program that brought the
// game up calls it before it ends, so that its runs leave nothing behind.
inline void RemoveScratchUserData()
{
    SScratchUserData& scratch = ScratchUserData();
    if (!scratch.m_bMade) return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch.m_szPath, ignored);
    scratch.m_bMade = false;
}

// The start-up services and the application object's initialization; false when either
// fails. QZT_DATA_DIR is the compiled demo data of the build.
inline bool BringUpGame()
{
    SScratchUserData& scratch = ScratchUserData();
    if (!scratch.m_bMade && mkdtemp(scratch.m_szPath))
    {
        scratch.m_bMade = true;
        setenv("QZT_USER_DATA", scratch.m_szPath, 1);
    }
    static char arg0[] = "qzt", data[] = "--data", headless[] = "--headless", fixed[] = "--fixed-step";
    static char dataDir[] = QZT_DATA_DIR;
    char* argv[] = {arg0, data, dataDir, headless, fixed};
    if (!os::ParseRunOptions(5, argv, os::GetRunOptions()) || !StartUpServices()) return false;
    GetClientObject().Init();
    return true;
}
} // namespace bench
