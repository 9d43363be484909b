// The loading-screen render thread: while a zone loads it draws the live loading menu
// about twelve times a second. A binary semaphore keeps it and the main thread from
// drawing at the same time: the main thread holds it whenever the loading screen is
// not active.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "app/LoadScreen.h"
#include "gap/Core.h"
#include "gap/Thread.h"

class IRenderThread : public ILoadScreen
{
  public:
    bool BeginIfLoadingMenu() override { return false; }
    virtual bool Begin() { return false; }
    bool End() override { return false; }
    bool IsActive() override { return false; }
    virtual void Stop() {}
    virtual bool Lock() { return false; }
    virtual bool Unlock() { return false; }
};

class ILoadThread : public IRenderThread
{
  public:
    virtual bool IsBusy() { return false; }
    virtual void Suspend() {}
    virtual void Resume() {}
};

class CLoadThread final : public ILoadThread
{
  public:
    // A thread that draws menus and the scene needs room: 256 KiB.
    static constexpr size_t kStackSize = 256 * 1024;
    static constexpr int kPriority = 200;
    static constexpr int64_t kPassSleepNanoseconds = 83300000;

    // Takes the lock for the main thread and starts the thread.
    CLoadThread();
    // Stops the thread when the object goes at a normal process exit (the game itself
    // ends with _exit and stops it in its shut-down).
    ~CLoadThread() override { Stop(); }
    bool BeginIfLoadingMenu() override;
    bool Begin() override;
    // Ends the loading screen; waits for the thread's current pass unless called on the
    // loading thread itself, which then keeps the lock for the main thread.
    bool End() override;
    bool IsActive() override { return m_running.load() != 0 && m_active.load() != 0; }
    void Stop() override;
    bool Lock() override;
    bool Unlock() override;
    bool IsBusy() override { return false; }
    void Suspend() override;
    void Resume() override;

    bool IsRunning() const { return m_running.load() != 0; }
    bool IsStopped() const { return !m_lock; }
    uint32_t GetPassCount() const { return m_passes.load(); }
    size_t GetStackSize() const { return m_thread ? m_thread->getStackSize() : 0; }
    // True on the loading thread.
    static bool IsLoadingThread();

  private:
    static int LoadThreadProc(void* argument);

    Gap::igSmartPointer<Gap::Core::igThread> m_thread;
    std::atomic<uint32_t> m_quit{0};
    std::atomic<uint32_t> m_running{0};
    std::atomic<uint32_t> m_active{0};
    std::atomic<uint32_t> m_savedActive{0};
    std::atomic<uint32_t> m_passes{0};
    // Set by End on the loading thread: the pass keeps the lock instead of posting it.
    bool m_bKeepLockAfterPass = false;
    Gap::igSmartPointer<Gap::Core::igSemaphore> m_lock;
};

CLoadThread& GetLoadThread();
