// The loading-screen thread: begin and end, the lock handed between the threads, an end
// requested on the loading thread itself, and stopping while active.
#include <gtest/gtest.h>

#include <atomic>

#include "app/Client.h"
#include "app/LoadThread.h"
#include "gap/Thread.h"

namespace
{
// Ends the loading screen from inside a drawing pass, as the allocation-failure
// handler does when the loading thread hits a full pool.
class CEndingClient final : public IClient
{
  public:
    void RenderFrame(int) override {}
    void OnLoadingFrame(bool) override
    {
        m_passes.fetch_add(1);
        if (m_bEndOnPass.load())
        {
            m_bEndOnPass.store(false);
            GetLoadThread().End();
        }
    }
    std::atomic<int> m_passes{0};
    std::atomic<bool> m_bEndOnPass{false};
};

bool WaitFor(bool (*condition)(), int tenthsOfSeconds = 30)
{
    for (int i = 0; i < tenthsOfSeconds * 10 && !condition(); ++i)
        Gap::Core::igSleepNanoseconds(10000000);
    return condition();
}
} // namespace

TEST(LoadThread, BeginEndAndTheLockBetweenThreads)
{
    CLoadThread& thread = GetLoadThread();
    ASSERT_TRUE(WaitFor([] { return GetLoadThread().IsRunning(); }));
    EXPECT_GE(thread.GetStackSize(), size_t(256 * 1024));
    EXPECT_FALSE(thread.IsActive());

    // Not active: End, Lock and Unlock return at once.
    EXPECT_TRUE(thread.End());
    EXPECT_TRUE(thread.Lock());
    EXPECT_TRUE(thread.Unlock());

    CEndingClient client;
    SetClient(&client);
    EXPECT_TRUE(thread.Begin());
    EXPECT_FALSE(thread.Begin());
    EXPECT_TRUE(thread.IsActive());
    ASSERT_TRUE(WaitFor([] { return GetLoadThread().GetPassCount() >= 2; }));

    // Suspend holds the thread off; Resume lets it draw again.
    thread.Suspend();
    EXPECT_FALSE(thread.IsActive());
    uint32_t passes = thread.GetPassCount();
    Gap::Core::igSleepNanoseconds(200000000);
    EXPECT_EQ(thread.GetPassCount(), passes);
    thread.Resume();
    EXPECT_TRUE(thread.IsActive());

    EXPECT_TRUE(thread.End());
    EXPECT_FALSE(thread.IsActive());
    passes = thread.GetPassCount();
    Gap::Core::igSleepNanoseconds(200000000);
    EXPECT_EQ(thread.GetPassCount(), passes);
    SetClient(nullptr);
}

TEST(LoadThread, EndOnTheLoadingThreadDoesNotWaitAndKeepsTheLockForTheMainThread)
{
    CLoadThread& thread = GetLoadThread();
    ASSERT_TRUE(WaitFor([] { return GetLoadThread().IsRunning(); }));
    static CEndingClient s_client;
    SetClient(&s_client);
    s_client.m_bEndOnPass.store(true);
    ASSERT_TRUE(thread.Begin());
    // The pass ends the screen itself; waiting on its own lock would hang here.
    ASSERT_TRUE(WaitFor([] { return !GetLoadThread().IsActive(); }));
    static int s_passes;
    s_passes = s_client.m_passes.load();
    Gap::Core::igSleepNanoseconds(250000000);
    EXPECT_EQ(s_client.m_passes.load(), s_passes);

    // The lock is the main thread's again: a new loading screen starts and ends normally.
    ASSERT_TRUE(thread.Begin());
    ASSERT_TRUE(WaitFor([] { return s_client.m_passes.load() > s_passes; }));
    EXPECT_TRUE(thread.End());

    // Stopping while active: the thread finishes its pass and Stop returns once it ended.
    ASSERT_TRUE(thread.Begin());
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsStopped());
    EXPECT_FALSE(thread.IsActive());
    SetClient(nullptr);
}
