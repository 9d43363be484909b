// The loading-screen render thread and its lock.
#include "app/LoadThread.h"

#include "Engine/Sound/SoundSystem.h"
#include "app/Client.h"
#include "core/Clock.h"
#include "core/Memory.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"

#include <cstring>

namespace
{
// Each thread has its own copy, and just LoadThreadProc sets it, so it reads false on every other
// thread.
thread_local bool t_onLoadingThread = false;
} // namespace

CLoadThread::CLoadThread()
{
    m_lock = Gap::Core::igSemaphore::instantiateFromPool(nullptr, 1);
    if (m_lock) m_lock->wait(); // the main thread holds the lock from the start
    m_thread = CreateInGamePool<Gap::Core::igThread>(kPoolGame);
    if (!m_thread) m_thread = Gap::Core::instantiateFromPool<Gap::Core::igThread>(nullptr);
    if (!m_thread) return;
    if (!m_thread->setStackSize(kStackSize))
        Gap::Core::igReportNotice("ERROR: Create render thread stack failed\n");
    m_thread->start(&CLoadThread::LoadThreadProc, this, kPriority);
}

bool CLoadThread::IsLoadingThread()
{
    return t_onLoadingThread;
}

int CLoadThread::LoadThreadProc(void* argument)
{
    if (!argument) return 0;
    CLoadThread* self = static_cast<CLoadThread*>(argument);
    t_onLoadingThread = true;
    self->m_running.store(1);
    while (self->m_quit.load() == 0)
    {
        self->m_lock->wait();
        // Stop sets m_quit before it posts, so a thread woken here sees it. The post hands the
        // lock back for Stop's own wait.
        if (self->m_quit.load() != 0)
        {
            self->m_lock->post();
            break;
        }
        if (self->m_active.load() != 0)
        {
            GetMenuMgr().UpdateDuringLoad(GetClock().GetSeconds(false));
            GetScene().Render(true);
            GetClient()->OnLoadingFrame(false);
            self->m_passes.fetch_add(1);
        }
        if (self->m_bKeepLockAfterPass)
            self->m_bKeepLockAfterPass = false; // the main thread holds it from now on
        else
            self->m_lock->post();
        // Sleeps after giving the lock back, so a main thread waiting in Lock need not sit out the
        // 83.3 ms.
        Gap::Core::igSleepNanoseconds(kPassSleepNanoseconds);
    }
    self->m_running.store(0);
    return 0;
}

bool CLoadThread::Begin()
{
    if (m_active.load() != 0) return false;
    // Set before Unlock, which posts nothing while m_active is 0.
    m_active.store(1);
    Unlock();
    return true;
}

// Returns true on every path, so the result does not tell whether drawing began.
bool CLoadThread::BeginIfLoadingMenu()
{
    if (m_active.load() != 0 || !GetMenuMgr().IsAnyMenuActive()) return true;
    GetSoundSystem()->FadeOutAll(0.0f);
    GetMenuMgr().ProcessPendingMenu();
    if (strstr(GetMenuMgr().GetLiveMenuName(), "loading"))
    {
        m_active.store(1);
        Unlock();
    }
    return true;
}

bool CLoadThread::End()
{
    if (m_active.load() == 0) return true;
    if (t_onLoadingThread)
    {
        // This thread is inside its pass and holds the lock: waiting would never end.
        m_bKeepLockAfterPass = true;
        m_active.store(0);
        return true;
    }
    // Taken while m_active is still 1, since Lock returns at once when it is 0. The wait lasts
    // until the current pass posts.
    Lock();
    m_active.store(0);
    return true;
}

bool CLoadThread::Lock()
{
    // While inactive the main thread already holds the lock, and a second wait on it would block
    // for good.
    if (m_active.load() == 0) return true;
    return m_lock && m_lock->wait();
}

bool CLoadThread::Unlock()
{
    if (m_active.load() == 0) return true;
    return m_lock && m_lock->post();
}

void CLoadThread::Suspend()
{
    Lock();
    // An inactive screen saves 0, so Resume restores 0 and its Unlock posts nothing.
    m_savedActive.store(m_active.load());
    m_active.store(0);
}

void CLoadThread::Resume()
{
    m_active.store(m_savedActive.load());
    Unlock();
}

void CLoadThread::Stop()
{
    // Fails on a repeated call, such as the destructor's after an explicit Stop, because both
    // pointers are cleared below.
    if (m_thread && m_lock)
    {
        m_quit.store(1);
        m_active.store(0);
        m_lock->post();
        while (m_running.load() != 0)
            Gap::Core::igSleepNanoseconds(kPassSleepNanoseconds);
        m_lock->wait();
        m_thread->join();
    }
    m_thread = nullptr;
    m_running.store(0);
    m_lock = nullptr;
}

// The first call constructs the object, which starts the thread with the lock held by the caller.
CLoadThread& GetLoadThread()
{
    static CLoadThread s_thread;
    return s_thread;
}
