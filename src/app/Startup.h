// The process: start-up of the engine and core services before the application object
// exists, the two start-up refusals, the fixed-step main loop and the shut-down that
// releases what start-up took. The entry calls StartUp, RunMainLoop, ShutDown, _exit with
// the loop's code.
#pragma once
#include <cstddef>

namespace Gap::Core
{
class igMemoryPool;
}

// Exit codes of the refusals and failures; a normal end is 0.
constexpr int kExitBadOptions = 2;
constexpr int kExitPlatformUnavailable = 3;
constexpr int kExitAlreadyRunning = 4;
constexpr int kExitAllocationFailure = 5;

// Parses the run options and brings everything up; on a refusal it shows the message
// box and ends the process with that refusal's exit code.
void StartUp(int argc, char** argv);
// The services part of start-up (every step before the refusals). False when the
// Steam wrapper failed; the refusals are the caller's.
bool StartUpServices();
// Shows text 10049 when the platform failed, else text 10057 when another instance runs,
// and then ends the process; returns when neither holds.
void RefuseIfUnavailable(bool platformFailed);

// Runs the application object's Init, the frames until its update returns false (or the
// run's time limit is reached) and its Shutdown. Returns the process's exit code: 0, or
// kExitBadOptions when a line of an input script followed on standard input did not parse.
int RunMainLoop();
// Releases the platform wrapper, the archives and the memory pools.
void ShutDown();

// The engine's allocation-failure handler: reports, ends the loading screen, turns the
// screen dark green when there is a window and ends the process; false without one.
bool ReportAllocationFailure(Gap::Core::igMemoryPool* pool, size_t size, int reason, int attempt);
// Registers the engine and game types the program uses (once).
void RegisterAllTypes();

// One status line of the headless run ("qzt: <s>s frames=... menu=... zone=...").
void PrintStatusLine(int second, unsigned frames);
