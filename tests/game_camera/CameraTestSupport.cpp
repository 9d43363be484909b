// The camera fixture: the demo hull as the world entity and the test services.
#include "game_camera/CameraTestSupport.h"

#include <cmath>

#include "collision/Collide.h"
#include "entities/World.h"

using Tolan::VyrnSharedODL::igCollideHull;

// Sets up a world body with the demo hull and test-controlled services, then drives the shared
// camera through them frame by frame. The services must be installed before the camera registers
// its options and stay until the teardown has reset it. Each frame moves the clock first, then the
// goal, then the camera.
void CameraFixture::SetUp()
{
    CollideFixture::SetUp();
    m_scene = std::make_unique<Gap::Core::igSceneFile>();
    ASSERT_TRUE(m_scene->readFromFile(DEMO_HULL)) << m_scene->getError();
    auto* stored = static_cast<igCollideHull*>(m_scene->findFirst(&igCollideHull::s_meta));
    ASSERT_NE(stored, nullptr);
    m_demoHull.SetHull(stored);
    CBodyEntity* world = MakeBody("world", {0, 0, 0}, kBodyHull, {1000, 1000, 200});
    ASSERT_NE(world, nullptr);
    world->m_pHull = &m_demoHull;
    GetWorld()->SetWorldEntityHandle(world->GetHandle());
    SetCameraServices(&m_services);
    m_camera.RegisterOptions();
}

// The camera outlives the fixture, so it is reset while the services still exist; the services
// pointer is then cleared because m_services dies with the fixture.
void CameraFixture::TearDown()
{
    m_camera.RegisterOptions();
    SetCameraServices(nullptr);
    CollideFixture::TearDown();
}

// Without a party no goal is set, and the update runs on whatever goal the camera had.
void CameraFixture::Frame(float lookX, float lookY)
{
    m_services.m_fNow += m_services.m_fFrame;
    if (m_services.m_bHasParty) m_camera.SetGoalPoint(m_services.m_vParty);
    m_camera.Update(lookX, lookY, 0, 0, 0, 0, 0);
}

void CameraFixture::RunFor(float seconds, float lookX)
{
    // Rounded, not truncated, so a quotient just under a whole number does not lose a frame: 0.5 s
    // at 1/60 s gives 30.
    const int frames = int(std::lround(seconds / m_services.m_fFrame));
    for (int i = 0; i < frames; ++i)
        Frame(lookX);
}

void CameraFixture::PlaceBehindParty(const SVec3& party, float facing)
{
    m_services.m_vParty = party;
    m_services.m_fFacing = facing;
    m_camera.PlaceBehind(facing, party);
    Frame();
}

float DistanceTo(const SVec3& eye, const SVec3& centre)
{
    const float dx = eye.x - centre.x, dy = eye.y - centre.y, dz = eye.z - centre.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float PitchAbove(const SVec3& eye, const SVec3& centre)
{
    return std::asin((eye.z - centre.z) / DistanceTo(eye, centre));
}
