// The demo zone's opening camera paths: its package files the paths of
// "motionpaths/intro.igb" under the zone's group, and a script's camera follows cam01,
// taking its place and its field of view from the path's rows as the game time runs; a
// path's end sends its signal to the scripts.
#include <cmath>

#include "GameFixture.h"
#include "core/data/CacheHandles.h"
#include "game/camera/Camera.h"
#include "render/IGBInfoCache.h"
#include "render/MotionPathCache.h"
#include "script/ScriptSystem.h"

TEST_F(GameTest, TheCameraFollowsTheIntroPathWithItsFieldOfView)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    for (const char* key : {"12:motionpaths/intro/cam01", "12:motionpaths/intro/cam02"})
        EXPECT_NE(FindCacheHandle(GetCacheHandles(), key), nullptr) << key;
    EXPECT_EQ(FindCacheHandle(GetCacheHandles(), "12:motionpaths/intro/rig_cam"), nullptr);
    // The file's camera is listed by its record, on a path through cam01.
    const SIGBInfo* record = GetIGBInfoCache().FindFiled("motionpaths/intro.igb", 12);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->pCameras.get(), nullptr);
    ASSERT_EQ(record->pCameras->getCount(), 1);
    const Gap::Sg::igGraphPath* view = record->pCameras->get(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->getTail()->isOfType(&Gap::Sg::igCamera::s_meta));
    EXPECT_FLOAT_EQ(static_cast<const Gap::Sg::igCamera*>(view->getTail())->getFieldOfView(), 60.0f);
    EXPECT_STREQ(view->getNode(view->getCount() - 2)->getName(), "cam01");
    CMotionPath* path = GetMotionPathCache().Find("12:intro/cam01");
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->GetDuration(), 4.0f);

    // Timed, held at its end: the camera starts at the first key with a 60-degree view and
    // narrows toward 40 as it runs.
    ASSERT_TRUE(Exec("runscript cameraFollowMotionPath('intro','cam01','true','true','false','')"));
    const float start = GameSeconds();
    ASSERT_TRUE(Frame());
    CZephraCamera& camera = GetCamera();
    EXPECT_NEAR(camera.GetFOV(), 60.0f, 1.0f);
    ASSERT_TRUE(RunUntil(start + 2.0f));
    EXPECT_NEAR(camera.GetFOV(), 50.0f, 1.0f);
    ASSERT_TRUE(RunUntil(start + 4.5f));
    EXPECT_NEAR(camera.GetFOV(), 40.0f, 0.5f);
}

// A path followed with a signal name sends it at the path's end: the script waiting on it
// goes on then, and no script waits on the signal any more.
TEST_F(GameTest, TheIntroPathsEndResumesTheScriptWaitingOnItsSignal)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(
        Exec("runscript cameraFollowMotionPath('intro','cam02','true','false','false','intro_view_done')"));
    ASSERT_TRUE(Exec("runscript waitsignal('intro_view_done')"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.3f)); // the path runs three seconds
    EXPECT_FALSE(GetPythonGameInterface().Signal("intro_view_done"))
        << "the path's end resumed the waiting script";
}
