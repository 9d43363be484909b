// The asset-load render thread: while the main thread is blocked loading a scene file,
// this thread draws keep-alive frames so that the screen stays alive. It is made by the
// first load, sleeps between loads and ends at shut-down.
#pragma once
#include <atomic>
#include <cstdint>

#include "gap/SceneFile.h"
#include "gap/Thread.h"

struct SLoadingRenderThread
{
    uint32_t started = 0;
    Gap::igSmartPointer<Gap::Core::igThread> thread;
    std::atomic<uint32_t> quit{0};
    std::atomic<uint32_t> running{0};
    std::atomic<uint32_t> active{0};
    // 1 while the thread draws a frame: the load waits for it before it goes on drawing.
    std::atomic<uint32_t> drawing{0};
    // Keep-alive frames the loads asked for (each drawn at most once per 1/60 s).
    std::atomic<uint32_t> keepAliveRequests{0};
};

// The thread's stack: the engine's default is far too small for the drawing code.
constexpr size_t kLoadingRenderThreadStack = 256 * 1024;

SLoadingRenderThread& GetLoadingRenderThread();
// Loads the scene file into out (its directory) with the thread drawing meanwhile; out
// stays empty when the load fails. Pair every call with ReleaseLoadedAsset.
Gap::igSmartPointer<Gap::Core::igIGBFile>&
LoadAssetWithRenderThread(Gap::igSmartPointer<Gap::Core::igIGBFile>& out, const char* name, uint32_t poolId);
// Empties out and restores the memory pool that the load made current.
void ReleaseLoadedAsset(Gap::igSmartPointer<Gap::Core::igIGBFile>& out);
// Creates and starts the thread unless it was started; when no stack can be had the
// failure is reported and loads go on without it.
void StartLoadingRenderThread(SLoadingRenderThread& record);
// Ends the thread (waiting for it); it is not made again.
void StopLoadingRenderThread(SLoadingRenderThread& record);
void SetLoadingRenderThreadActive(SLoadingRenderThread& record);
void ShutdownLoadingRenderThread();
