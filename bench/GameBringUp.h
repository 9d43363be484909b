// Brings the whole game up headless on the demo data with a fixed step, as the program
// does at start (user files in a scratch folder): for benchmarks that time the game.
#pragma once
#include <cstdlib>
#include <unistd.h>

#include "app/ClientObject.h"
#include "app/Startup.h"
#include "os/RunOptions.h"

namespace bench
{
// The start-up services and the application object's initialization; false when either
// fails. QZT_DATA_DIR is the compiled demo data of the build.
inline bool BringUpGame()
{
    static char userData[] = "/tmp/qzt_bench_XXXXXX";
    if (mkdtemp(userData)) setenv("QZT_USER_DATA", userData, 1);
    static char arg0[] = "qzt", data[] = "--data", headless[] = "--headless", fixed[] = "--fixed-step";
    static char dataDir[] = QZT_DATA_DIR;
    char* argv[] = {arg0, data, dataDir, headless, fixed};
    if (!os::ParseRunOptions(5, argv, os::GetRunOptions()) || !StartUpServices()) return false;
    GetClientObject().Init();
    return true;
}
} // namespace bench
