// Program entry: start-up, the main loop and shut-down, then an immediate exit without
// running the destructors of static objects.
#include "app/Startup.h"

#include <unistd.h>

#ifdef QZT_REACH
// The coverage runtime writes its profile at exit, which _exit skips.
extern "C" int __llvm_profile_write_file(void);
#endif

int main(int argc, char** argv)
{
    StartUp(argc, argv);
    const int code = RunMainLoop();
    ShutDown();
#ifdef QZT_REACH
    __llvm_profile_write_file();
#endif
    _exit(code);
}
