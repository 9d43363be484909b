// Program entry: start-up, the main loop and shut-down, then an immediate exit without
// running the destructors of static objects.
#include "app/Startup.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    StartUp(argc, argv);
    const int code = RunMainLoop();
    ShutDown();
    _exit(code);
}
