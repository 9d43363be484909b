// The game's camera clock: a zone's camera counts its time from the zone's set-up, so the
// camera follows a walk the same way however long the clock ran before the zone.
#include <cstring>
#include <vector>

#include "core/Clock.h"
#include "game_camera/CameraTestSupport.h"

namespace
{
class CameraClock : public CameraFixture
{
  protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        SetCameraServices(nullptr);
        m_services.m_pClock = &GetCameraServices(); // the game's services
        SetCameraServices(&m_services);
        m_services.m_fFrame = 1.0f / 120.0f;
    }
    void TearDown() override
    {
        m_services.m_pClock = nullptr;
        GetClock().ClearFixedRate();
        GetClock().SetTime(0.0f, true);
        CameraFixture::TearDown();
    }

    // The camera's eye, frame by frame, over a zone entered after the given frames of the
    // clock's fixed step: a set-up, a placement behind the party, and a walk with turns.
    std::vector<SVec3> Walk(int framesBefore)
    {
        CClock& clock = GetClock();
        clock.SetTime(0.0f, true);
        clock.SetFixedRate(120.0f);
        for (int i = 0; i < framesBefore; ++i)
            clock.Step();
        m_camera.RegisterOptions();
        m_services.m_vParty = {0, -500, 45};
        m_camera.PlaceBehind(1.5f, m_services.m_vParty);
        std::vector<SVec3> eyes;
        for (int i = 0; i < 600; ++i)
        {
            clock.Step();
            m_services.m_vParty.x += i < 300 ? 1.7f : -0.9f;
            m_services.m_vParty.y += i % 200 < 100 ? 2.3f : 0.4f;
            Frame(i > 400 ? 0.5f : 0.0f);
            eyes.push_back(*m_camera.GetEye());
        }
        return eyes;
    }
};
} // namespace

TEST_F(CameraClock, AZonesCameraFollowsTheSameWayHoweverLongTheClockRanBefore)
{
    const std::vector<SVec3> first = Walk(2304);
    ASSERT_EQ(first.size(), 600u);
    EXPECT_GT(DistanceTo(first.front(), first.back()), 100.0f) << "the camera follows the walk";
    // A movie of three seconds, or a minute on the menus, before the zone.
    for (int before : {2304 + 363, 2304 + 7200, 0})
    {
        const std::vector<SVec3> later = Walk(before);
        ASSERT_EQ(later.size(), first.size());
        size_t differs = 0;
        while (differs < first.size() && std::memcmp(&first[differs], &later[differs], sizeof(SVec3)) == 0)
            ++differs;
        EXPECT_EQ(differs, first.size()) << before << " frames before: the eye differs from frame " << differs;
    }
}

TEST_F(CameraClock, TheCameraClockCountsWholeStepsFromItsRestart)
{
    CClock& clock = GetClock();
    clock.SetTime(0.0f, true);
    clock.SetFixedRate(120.0f);
    for (int i = 0; i < 5000; ++i)
        clock.Step();
    ICameraServices& game = *m_services.m_pClock;
    game.RestartClock();
    const float start = game.GetClockSeconds();
    EXPECT_GT(start, 5.0f) << "cleared marks (0) lie well in the past";
    for (int i = 0; i < 120; ++i)
        clock.Step();
    EXPECT_FLOAT_EQ(game.GetClockSeconds() - start, 120.0f * float(clock.GetFixedStep()) * 1e-9f);
}
