// The asset-load render thread: made once by the first load, idle between loads, never made
// after a stop, and the keep-alive frames every load asks for.
#include <gtest/gtest.h>

#include "render/scenelib/AssetLoadThread.h"

namespace
{
// Runs one load and reports whether it gave a file. Both resource flags are checked here, so each
// load in the tests below also proves that they are set back.
bool Load(const char* name)
{
    Gap::igSmartPointer<Gap::Core::igIGBFile> file;
    const bool loaded = LoadAssetWithRenderThread(file, name, 4).get() != nullptr;
    EXPECT_FALSE(Gap::Core::igResource::get()._asynchronousLoadState) << "set back after the load";
    EXPECT_TRUE(Gap::Core::igResource::get()._postProcessAsynchronousFilesState);
    // The file goes back before the pointer leaves scope, so the result is taken first, in a bool.
    ReleaseLoadedAsset(file);
    return loaded;
}

TEST(AssetLoadThread, TwoLoadsMakeTheThreadOnceAndItIdlesBetween)
{
    // The zero counts expected below need a process in which no load has run yet.
    SLoadingRenderThread& record = GetLoadingRenderThread();
    EXPECT_EQ(record.started, 0u);
    EXPECT_FALSE(Load("models/no_such_scene.igb")) << "a load that returns at once";
    EXPECT_EQ(record.started, 1u);
    Gap::Core::igThread* thread = record.thread.get();
    ASSERT_NE(thread, nullptr);
    EXPECT_GE(thread->getStackSize(), kLoadingRenderThreadStack);
    EXPECT_EQ(record.keepAliveRequests.load(), 4u) << "steps 1, 4, 6 and 8";
    EXPECT_EQ(record.active.load(), 0u);
    EXPECT_FALSE(Load("models/no_such_scene_either.igb"));
    EXPECT_EQ(record.thread.get(), thread);
    // A running total: 4 from the first load and 4 from the second.
    EXPECT_EQ(record.keepAliveRequests.load(), 8u);
    EXPECT_EQ(record.active.load(), 0u);
    ShutdownLoadingRenderThread();
    // The record outlives the thread it held, so its fields can still be read after the stop.
    EXPECT_EQ(record.thread.get(), nullptr);
    EXPECT_EQ(record.running.load(), 0u);
    EXPECT_FALSE(Load("models/no_such_scene.igb"));
    EXPECT_EQ(record.thread.get(), nullptr) << "not made again";
}

TEST(AssetLoadThread, StoppedBeforeAnyLoadItIsNeverMade)
{
    SLoadingRenderThread& record = GetLoadingRenderThread();
    ShutdownLoadingRenderThread();
    EXPECT_EQ(record.started, 0u);
    EXPECT_FALSE(Load("models/no_such_scene.igb"));
    // The stop came first, so the load must leave the count at 0.
    EXPECT_EQ(record.started, 0u);
    EXPECT_EQ(record.thread.get(), nullptr);
    EXPECT_EQ(record.keepAliveRequests.load(), 4u) << "loads go on without the thread";
}
} // namespace
