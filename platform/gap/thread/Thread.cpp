// Engine threads and semaphores over POSIX threads.
#include "gap/Thread.h"

#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <cstdarg>
#include <cstdio>

namespace Gap::Core
{
namespace
{
// Wraps POSIX threads and semaphores for the engine, with sleeping and notices beside them.
// igThread::start passes the procedure to Trampoline in a heap record, and Trampoline marks the
// new thread as known before running it. The main thread is marked by registerMainThread, which
// must run on that thread because it records its caller.
pthread_t g_mainThread;
// A pthread_t has no value that means none, so this flag tells whether g_mainThread may be
// compared.
bool g_mainRegistered = false;

// Carries two values through the single pointer pthread_create passes on. Trampoline frees it, or
// start does when no thread was made.
struct SStart
{
    igThreadProc proc;
    void* argument;
};

void* Trampoline(void* raw)
{
    SStart start = *static_cast<SStart*>(raw);
    // Freed before the procedure runs, so the record does not depend on the procedure returning.
    delete static_cast<SStart*>(raw);
    igThreadManager::t_known = true;
    start.proc(start.argument);
    return nullptr;
}
} // namespace

struct igThread::Data
{
    pthread_t thread;
};

igThread* igThread::instantiateFromPool(igMemoryPool* pool) { return Core::instantiateFromPool<igThread>(pool); }

igThread::~igThread()
{
    // Waits for a running procedure to end, since join still needs m_data.
    join();
    if (!m_data) return;
    if (igMemoryPool* pool = getPool())
        pool->free(m_data);
    else
        std::free(m_data);
}

bool igThread::setStackSize(size_t bytes)
{
    // A refused size, zero included, leaves the earlier setting in place.
    if (bytes < size_t(PTHREAD_STACK_MIN))
        return false;
    m_stackSize = bytes;
    return true;
}

bool igThread::start(igThreadProc proc, void* argument, int)
{
    if (m_started || !proc)
        return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (m_stackSize)
        pthread_attr_setstacksize(&attributes, m_stackSize);
    // The thread's record lives in the object's pool, so that a pool released whole takes it.
    if (!m_data)
    {
        igMemoryPool* pool = getPool();
        void* block = pool ? pool->allocateAligned(sizeof(Data), alignof(Data)) : std::malloc(sizeof(Data));
        if (!block)
            return false;
        m_data = new (block) Data{};
    }
    auto* startRecord = new SStart{proc, argument};
    int result = pthread_create(&m_data->thread, &attributes, Trampoline, startRecord);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        delete startRecord;
        return false;
    }
    m_started = true;
    return true;
}

// Does nothing for a thread not started or already joined, as joining twice is undefined. Clearing
// m_started lets start run again with the same record.
void igThread::join()
{
    if (!m_started)
        return;
    pthread_join(m_data->thread, nullptr);
    m_started = false;
}

struct igSemaphore::Data
{
    sem_t semaphore;
};

igSemaphore* igSemaphore::instantiateFromPool(igMemoryPool* pool, int initialCount)
{
    return Core::instantiateFromPool<igSemaphore>(pool, initialCount);
}

igSemaphore::igSemaphore(int initialCount) : m_data(new Data)
{
    // The 0 keeps the semaphore within this process. A negative count becomes 0.
    sem_init(&m_data->semaphore, 0, unsigned(initialCount < 0 ? 0 : initialCount));
}

igSemaphore::~igSemaphore()
{
    sem_destroy(&m_data->semaphore);
    delete m_data;
}

bool igSemaphore::wait()
{
    // A signal handler can interrupt the wait with EINTR, which is no failure, so the wait
    // resumes.
    while (sem_wait(&m_data->semaphore) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool igSemaphore::post() { return sem_post(&m_data->semaphore) == 0; }

constinit thread_local bool igThreadManager::t_known = false;

void igThreadManager::registerMainThread()
{
    g_mainThread = pthread_self();
    g_mainRegistered = true;
    t_known = true;
}


bool igThreadManager::isMainThread() { return g_mainRegistered && pthread_equal(g_mainThread, pthread_self()); }

void igSleepNanoseconds(int64_t nanoseconds)
{
    if (nanoseconds <= 0)
        return;
    // The nanosecond part must stay below one second: 2500000000 becomes 2 seconds and 500000000
    // nanoseconds.
    timespec request{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    // An interrupted nanosleep writes the time left back into request, so each retry sleeps only
    // the remainder.
    while (nanosleep(&request, &request) != 0 && errno == EINTR)
    {
    }
}

void igReportNotice(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again. Text past 1023 characters is cut.
    igReportPrintf("%s", text);
}
} // namespace Gap::Core
