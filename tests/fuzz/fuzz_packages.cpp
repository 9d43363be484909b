// Fuzz target of the package lists: the input is "packages/fuzz.pkgb" of a data folder,
// loaded as a package (each entry to its precacher, whose files are not there) and
// unloaded again. Never a crash.
#include "FuzzDataFolder.h"
#include "core/Report.h"
#include "core/precache/PrecacheMgr.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::SetErrorSink(Quiet);
    fuzzdata::Write("packages/fuzz.pkgb", data, size);
    CPrecacheMgr& packages = GetPrecacheMgr();
    packages.LoadPackage("fuzz", 3);
    packages.UnloadCategory(3, false);
    return 0;
}
