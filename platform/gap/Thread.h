// The engine layer's threads: engine thread objects with a stack size, priority and
// procedure, binary semaphores, the thread manager that knows the engine's threads,
// and the engine's sleep. POSIX threads underneath.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gap/Core.h"

namespace Gap::Core
{
using igThreadProc = int (*)(void* argument);

class igThread : public igObject
{
  public:
    static igThread* instantiateFromPool(igMemoryPool* pool);
    ~igThread() override;

    // False when the size is below the platform's minimum.
    bool setStackSize(size_t bytes);
    size_t getStackSize() const { return m_stackSize; }
    // Starts the procedure on a new thread; false when the thread cannot be made.
    bool start(igThreadProc proc, void* argument, int priority);
    // Waits for the procedure to return (nothing when it was never started).
    void join();
    bool isStarted() const { return m_started; }

  private:
    struct Data;
    Data* m_data = nullptr;
    size_t m_stackSize = 0;
    bool m_started = false;
};

// A counting semaphore; with an initial count of 1 it serves as a binary lock.
class igSemaphore : public igObject
{
  public:
    static igSemaphore* instantiateFromPool(igMemoryPool* pool, int initialCount = 1);
    explicit igSemaphore(int initialCount = 1);
    ~igSemaphore() override;
    bool wait();
    bool post();

  private:
    struct Data;
    Data* m_data = nullptr;
};

// Knows the main thread (registered when the engine core starts) and the threads made
// through igThread.
namespace igThreadManager
{
// Set on the main thread when it registers and on each igThread as it starts. Initial-exec:
// the library is linked into the program, never opened later, so the flag sits at a fixed
// offset from the thread pointer; the loaders ask for it per step, hence inline.
extern constinit thread_local bool t_known __attribute__((tls_model("initial-exec")));

void registerMainThread();
inline bool isKnownThread() { return t_known; }
bool isMainThread();
} // namespace igThreadManager

// The engine's thread sleep, in nanoseconds.
void igSleepNanoseconds(int64_t nanoseconds);

// Notices: the engine's report channel for warnings.
void igReportNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace Gap::Core
