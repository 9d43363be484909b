// The keep's particle clouds with shaped emitters: the hall's lamps throw their motes from a
// sphere about the flame, outward; the crypt's grave ring raises its wisps from a ring, on
// the travel timing. Each cloud's built particles are checked where they start and how they
// move, then the clouds are seen streaming in the zone's playfield.
#include <cmath>
#include <string>
#include <vector>

#include "entities/World.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxParticleCloudPrimitive.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "render/ModelComponents.h"
#include "render/Scene.h"

namespace
{
std::vector<CFxParticleCloudPrimitive*> Clouds()
{
    std::vector<CFxParticleCloudPrimitive*> out;
    CFxManager& fx = GetWorldFxManager();
    for (int32_t i = 0; i < fx.CountLive(); ++i)
        if (fx.GetLive(i)->GetType() == 2) out.push_back(static_cast<CFxParticleCloudPrimitive*>(fx.GetLive(i)));
    return out;
}

struct SCloudShape
{
    const char* m_pZone;
    size_t m_uClouds;     // the zone's clouds (one an emitter)
    float m_fX, m_fY;     // the emitter's place
    float m_fCentreZ;     // the shape's centre above it, in the cloud's space (the element's origin)
    bool m_bSphere;       // sphere (radius-as-height) or ring
    float m_fNear, m_fFar;  // the reach from the centre (the sphere's, or the ring's across)
    float m_fHalfHeight;  // ring: the reach above and below its plane
};

void PrintTo(const SCloudShape& shape, std::ostream* out)
{
    *out << shape.m_pZone;
}

class CloudShapeTest : public GameTest, public ::testing::WithParamInterface<SCloudShape>
{
};
} // namespace

TEST_P(CloudShapeTest, ParticlesStartOnTheEmittersShapeAndStream)
{
    const SCloudShape& shape = GetParam();
    ASSERT_TRUE(Exec((std::string("loadmap ") + shape.m_pZone).c_str()) && GetMap().IsZoneActive());
    for (int32_t frame = 0; frame < 1200 && Clouds().size() < shape.m_uClouds; ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(Clouds().size(), shape.m_uClouds);
    CFxParticleCloudPrimitive* cloud = nullptr;
    for (CFxParticleCloudPrimitive* c : Clouds())
    {
        const Gap::Math::igVec3f at = c->GetCloud()->GetCloud().GetMatrix().getTranslation();
        if (std::fabs(at.x - shape.m_fX) < 1.0f && std::fabs(at.y - shape.m_fY) < 1.0f) cloud = c;
    }
    ASSERT_NE(cloud, nullptr) << "a cloud stands on the emitter";

    const CParticleCloud& particles = cloud->GetCloud()->GetCloud();
    ASSERT_GT(particles.GetCount(), 20);
    for (int32_t i = 0; i < particles.GetCount(); ++i)
    {
        const float* f = particles.GetSystem().m_array.getParticle(i)->f;
        const float x = f[0], y = f[1], z = f[2] - shape.m_fCentreZ;
        const float across = std::sqrt(x * x + y * y);
        if (shape.m_bSphere)
        {
            // On the sphere, and moving straight away from its centre.
            const float reach = std::sqrt(across * across + z * z);
            EXPECT_GE(reach, shape.m_fNear - 0.01f) << i;
            EXPECT_LE(reach, shape.m_fFar + 0.01f) << i;
            const float speed = std::sqrt(f[3] * f[3] + f[4] * f[4] + f[5] * f[5]);
            EXPECT_GT(speed, 0.0f) << i;
            EXPECT_GT((x * f[3] + y * f[4] + z * f[5]) / (reach * speed), 0.999f) << "outward " << i;
        }
        else
        {
            // On the ring's band, drifting straight up.
            EXPECT_GE(across, shape.m_fNear - 0.01f) << i;
            EXPECT_LE(across, shape.m_fFar + 0.01f) << i;
            EXPECT_LE(std::fabs(z), shape.m_fHalfHeight + 0.01f) << i;
            EXPECT_EQ(f[3], 0.0f) << i;
            EXPECT_EQ(f[4], 0.0f) << i;
            EXPECT_GT(f[5], 0.0f) << i;
        }
    }

    // The cloud hangs in the zone's playfield and keeps live particles, round after round.
    ASSERT_NE(cloud->GetModel(), nullptr);
    EXPECT_TRUE(cloud->GetModel()->IsPlaced());
    EXPECT_EQ(*GetWorldFxManager().GetPlayfieldHolder(), GetScene().GetPlayfield(0));
    const float start = GameSeconds();
    for (float later : {1.0f, 3.5f, 7.0f})
    {
        RunUntil(start + later);
        EXPECT_GT(cloud->GetCloud()->CountLiveParticles(), 0) << later;
    }
    EXPECT_EQ(Clouds().size(), shape.m_uClouds) << "the clouds last";
}

INSTANTIATE_TEST_SUITE_P(Keep, CloudShapeTest,
                         ::testing::Values(SCloudShape{"demo_keep_hall", 2, -120, -860, 58, true, 16, 22, 0},
                                           SCloudShape{"demo_keep_crypt", 1, 240, -840, 8, false, 34, 40, 6}));
