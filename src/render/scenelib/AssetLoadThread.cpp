// The asset-load render thread and the scene-file loads it keeps the screen alive for.
#include "render/scenelib/AssetLoadThread.h"

#include "app/Client.h"
#include "app/LoadThread.h"
#include "core/Memory.h"
#include "core/files/FileMgr.h"

namespace
{
constexpr int64_t kPassNanoseconds = 83300000;
constexpr int kThreadPriority = 200;
constexpr uint32_t kThreadPool = 4;
constexpr uint32_t kTemporaryPool = 4;
constexpr int32_t kChunkSize = 32768;

void KeepAlive(SLoadingRenderThread& record)
{
    record.keepAliveRequests.fetch_add(1);
    if (IClient* client = GetClient()) client->RenderFrame(0);
}

int LoadingRenderThread(void* argument)
{
    auto* record = static_cast<SLoadingRenderThread*>(argument);
    if (!record) return 0;
    record->running.exchange(1);
    while (record->quit.fetch_add(0) == 0)
    {
        // The drawing mark goes up before active is read again, so that a load that has
        // cleared active either sees the mark or is not drawn over.
        record->drawing.exchange(1);
        if (record->active.fetch_add(0) == 1)
            if (IClient* client = GetClient()) client->RenderFrame(0);
        record->drawing.exchange(0);
        Gap::Core::igSleepNanoseconds(kPassNanoseconds);
    }
    record->running.exchange(0);
    return 0;
}
} // namespace

SLoadingRenderThread& GetLoadingRenderThread()
{
    // Kept to the end of the process (a thread still running at exit keeps its record).
    static SLoadingRenderThread* s_record = new SLoadingRenderThread();
    return *s_record;
}

void StartLoadingRenderThread(SLoadingRenderThread& record)
{
    if (record.started) return;
    record.started = 1;
    Gap::igSmartPointer<Gap::Core::igThread> thread =
        Gap::Core::igThread::instantiateFromPool(GetEnginePoolOrDefault(kThreadPool));
    if (!thread || !thread->setStackSize(kLoadingRenderThreadStack))
    {
        Gap::Core::igReportNotice("ERROR: Create render thread stack failed\n");
        return;
    }
    if (!thread->start(&LoadingRenderThread, &record, kThreadPriority))
    {
        Gap::Core::igReportNotice("ERROR: Create render thread failed\n");
        return;
    }
    record.thread = thread;
}

void StopLoadingRenderThread(SLoadingRenderThread& record)
{
    // Stopped before any load, the thread is never made.
    record.quit.exchange(1);
    if (!record.started) return;
    record.active.exchange(0);
    if (record.thread)
    {
        while (record.running.fetch_add(0) != 0)
            Gap::Core::igSleepNanoseconds(kPassNanoseconds);
        record.thread->join();
    }
    record.thread = nullptr;
    record.running.exchange(0);
}

void SetLoadingRenderThreadActive(SLoadingRenderThread& record)
{
    record.active.exchange(1);
}

void ShutdownLoadingRenderThread()
{
    StopLoadingRenderThread(GetLoadingRenderThread());
}

Gap::igSmartPointer<Gap::Core::igIGBFile>&
LoadAssetWithRenderThread(Gap::igSmartPointer<Gap::Core::igIGBFile>& out, const char* name, uint32_t poolId)
{
    SLoadingRenderThread& record = GetLoadingRenderThread();
    out = nullptr;
    KeepAlive(record);
    GetMemory().SetLoadPool(poolId);
    Gap::Core::igResource& resources = Gap::Core::igResource::get();
    resources._temporaryMemoryPool = GetEnginePoolOrDefault(kTemporaryPool);
    resources._IGBChunkSize = kChunkSize;
    resources._asynchronousLoadState = true;
    resources._postProcessAsynchronousFilesState = false;
    KeepAlive(record);
    // A stopped thread is not made again: loads then go on without it.
    if (!record.quit.fetch_add(0)) StartLoadingRenderThread(record);
    if (record.thread) SetLoadingRenderThreadActive(record);
    IFileMgr& files = GetFileMgr(false);
    if (name && files.BeginEngineRead(name))
    {
        out = resources.load(name, GetEnginePoolOrDefault(poolId));
        files.EndEngineRead();
    }
    record.active.exchange(0);
    // A frame the thread is drawing ends before this thread draws again.
    while (record.drawing.fetch_add(0) != 0)
        Gap::Core::igSleepNanoseconds(100000);
    KeepAlive(record);
    // The loaded file's deferred post-processing runs under the loading-screen lock.
    GetLoadThread().Lock();
    if (out) out->postProcess();
    GetLoadThread().Unlock();
    KeepAlive(record);
    resources._asynchronousLoadState = false;
    resources._postProcessAsynchronousFilesState = true;
    // The manager forgets the file; out keeps it.
    if (name) resources.unload(name);
    return out;
}

void ReleaseLoadedAsset(Gap::igSmartPointer<Gap::Core::igIGBFile>& out)
{
    out = nullptr;
    GetMemory().RestoreLoadPool();
}
