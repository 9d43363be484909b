// Test support for the navigation layer.
#include "navigation/NavTestSupport.h"

#include <unistd.h>

// The lookup goes by entity name alone and ignores the position. An entity whose name the test
// never put in m_blockers blocks nothing.
INavWorld::EBlocker CTestNavWorld::ClassifyBlocker(CEntity& entity, const SVec3&)
{
    const auto found = m_blockers.find(entity.GetName().c_str());
    return found == m_blockers.end() ? kBlockerNone : found->second;
}

int32_t CTestNavWorld::GetActors(SNavActor* out, int32_t capacity)
{
    int32_t n = 0;
    // Actors beyond the capacity are dropped without notice, so the result never exceeds it.
    for (const SNavActor& actor : m_actors)
        if (n < capacity) out[n++] = actor;
    return n;
}

bool CTestNavWorld::GetActor(uint32_t handle, SNavActor& out)
{
    for (const SNavActor& actor : m_actors)
        if (actor.m_uHandle == handle)
        {
            out = actor;
            return true;
        }
    return false;
}

bool CTestNavWorld::GetViewDirection(SVec3& out)
{
    // The direction is written even when the camera is off; only the return value tells the caller
    // whether to use it.
    out = m_vView;
    return m_bCamera;
}

// The reference points into m_actors, so a later AddActor may reallocate the vector and leave it
// dangling.
SNavActor& CTestNavWorld::AddActor(uint32_t handle, SVec3 origin, int32_t team)
{
    m_actors.push_back({handle, origin, {0.0f, 0.0f, 0.0f}, team, true, false});
    return m_actors.back();
}

std::string NavMap(const char* name)
{
    return std::string("maps/") + name;
}

void NavFixture::SetUp()
{
    EntityFixture::SetUp();
    // Game paths are relative: the fixtures lie under <test build folder>/maps.
    ASSERT_EQ(chdir(NAV_DIR), 0);
    SetNavWorld(&m_nav);
}

void NavFixture::TearDown()
{
    // m_nav is a member of the fixture and dies with it, so the global pointer is cleared here
    // first.
    SetNavWorld(nullptr);
    EntityFixture::TearDown();
}

void NavFixture::LoadGrid(const char* name, float minHeight)
{
    // The x and y extent of 400 is no multiple of 120: four cells are needed, which is why the
    // grid reaches 480.
    GetEntityGrid()->Setup({0.0f, 0.0f, -100.0f}, {400.0f, 400.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
    m_nav.m_zone = NavMap(name);
    Grid().LoadNavGrid(minHeight, 100.0f);
}

void NavFixture::LoadDemoZone()
{
    GetEntityGrid()->Setup({-1000.0f, -1000.0f, -100.0f}, {1000.0f, 1000.0f, 200.0f},
                           {120.0f, 120.0f, 120.0f});
    m_nav.m_zone = NavMap("demo_zone");
    Grid().LoadNavGrid(0.0f, 200.0f);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(Grid().LoadWaypointGraph());
}
