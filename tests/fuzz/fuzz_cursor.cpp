// Fuzz target of the cursor file reader: the input is a cursor file; it is read into an
// image within the cursor size, or refused with a reason. Never a crash.
#include <cstdlib>

#include "FuzzDataFolder.h"
#include "os/Os.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzdata::Write("cursors/fuzz.cur", data, size);
    static os::SCursorImage image;
    const char* reason = nullptr;
    if (!os::ReadCursorFile(path.c_str(), image, &reason) && !reason) abort();
    return 0;
}
