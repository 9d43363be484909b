// Engine threads, the binary semaphore, the thread manager and the sleep.
#include "gap/Thread.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace Gap::Core;

namespace
{
struct SShared
{
    igSemaphore* lock;
    std::atomic<int> passes{0};
    std::atomic<bool> known{false};
};

int Worker(void* raw)
{
    auto* shared = static_cast<SShared*>(raw);
    shared->known = igThreadManager::isKnownThread() && !igThreadManager::isMainThread();
    for (int i = 0; i < 3; ++i)
    {
        shared->lock->wait();
        ++shared->passes;
        shared->lock->post();
    }
    return 0;
}
} // namespace

TEST(GapThread, RunsItsProcedureUnderTheLockAndIsKnown)
{
    igThreadManager::registerMainThread();
    EXPECT_TRUE(igThreadManager::isMainThread());
    Gap::igSmartPointer<igSemaphore> lock(igSemaphore::instantiateFromPool(nullptr, 1));
    ASSERT_TRUE(lock->wait()); // the main thread holds the lock
    SShared shared;
    shared.lock = lock.get();
    Gap::igSmartPointer<igThread> thread(igThread::instantiateFromPool(nullptr));
    EXPECT_FALSE(thread->setStackSize(16));
    EXPECT_TRUE(thread->setStackSize(256 * 1024));
    ASSERT_TRUE(thread->start(Worker, &shared, 200));
    EXPECT_FALSE(thread->start(Worker, &shared, 200)); // one procedure per thread object
    igSleepNanoseconds(20'000'000);
    EXPECT_EQ(shared.passes.load(), 0); // blocked while the main thread holds the lock
    lock->post();
    thread->join();
    EXPECT_EQ(shared.passes.load(), 3);
    EXPECT_TRUE(shared.known.load());
}
