// The Tower's beacon by the south arrival: a tinted, see-through rune stone circling the
// beacon about the upward axis, a lit glyph dropped onto the floor and turning, and bursts
// of sparks whose streaks grow with their speed and spiral about their line of flight. Each
// is checked where it stands and how it moves as the zone plays, and what it draws.
#include <cmath>
#include <vector>

#include "fx/FxManagerImpl.h"
#include "fx/FxModelPrimitive.h"
#include "fx/FxSpritePrimitives.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "render/CulledProcGeometry.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"

namespace
{
constexpr float kBeaconX = 200.0f, kBeaconY = -860.0f;
constexpr float kHalfTurn = 3.14159265f;

// The live primitives of the type within the reach of the beacon (across the floor).
std::vector<CFxPrimitiveBase*> NearBeacon(int32_t type, float reach)
{
    std::vector<CFxPrimitiveBase*> out;
    CFxManager& fx = GetWorldFxManager();
    for (int32_t i = 0; i < fx.CountLive(); ++i)
    {
        auto* p = static_cast<CFxPrimitiveBase*>(fx.GetLive(i));
        if (p->GetType() != type) continue;
        SVec3 at;
        p->GetPosition(at);
        if (std::hypot(at.x - kBeaconX, at.y - kBeaconY) <= reach) out.push_back(p);
    }
    return out;
}

// Keeps the vertices of the plain and the lit strips a generator writes.
class CQuads final : public IProcGeometryBuilder, public IProcGeometryBuilderLit
{
  public:
    void BeginPrimitive(int32_t, const SVec3*, int32_t) override { m_plain.emplace_back(); }
    void AddVertex(const SProcVertex& v) override
    {
        if (!m_plain.empty()) m_plain.back().push_back(v.m_vPosition);
    }
    void AddVertex(const float (&p)[3], const float (&)[2], uint32_t) override
    {
        if (!m_plain.empty()) m_plain.back().push_back({p[0], p[1], p[2]});
    }
    void AddVertexTurned(const float (&p)[3], const float (&uv)[2], uint32_t c, bool) override
    {
        AddVertex(p, uv, c);
    }
    void EndPrimitive() override {}
    IProcGeometryBuilderLit* GetLitBuilder() override { return this; }
    void BeginPrimitive(int32_t) override { m_quads.emplace_back(); }
    void AddVertex(const SProcLitVertex&) override {}
    void AddVertexTurned(const float (&p)[3], const float (&)[2], const float (&n)[3], const float (&)[3],
                         const float (&)[3], uint32_t, bool) override
    {
        if (!m_quads.empty()) m_quads.back().push_back({{p[0], p[1], p[2]}, {n[0], n[1], n[2]}});
    }
    struct SLit
    {
        SVec3 m_vPosition, m_vNormal;
    };
    std::vector<std::vector<SLit>> m_quads;
    std::vector<std::vector<SVec3>> m_plain;
};

SVec3 Mid(const SVec3& a, const SVec3& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}
float Distance(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
} // namespace

TEST_F(GameTest, TheTowersBeaconCirclesItsStoneOverALitGlyphAndThrowsSparks)
{
    ASSERT_TRUE(Exec("loadmap demo_keep_tower") && GetMap().IsZoneActive());
    for (int32_t frame = 0; frame < 300 && NearBeacon(10, 40.0f).empty(); ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(NearBeacon(10, 40.0f).size(), 1u) << "the rune stone";
    ASSERT_EQ(NearBeacon(5, 1.0f).size(), 1u) << "the glyph";
    auto* stone = static_cast<CFxModelPrimitive*>(NearBeacon(10, 40.0f)[0]);
    auto* glyph = static_cast<CFxOrientedSpritePrimitive*>(NearBeacon(5, 1.0f)[0]);

    // The stone takes its tint and its see-through alpha from the effect's colour.
    EXPECT_TRUE(stone->GetModelFlags() & CFxModelPrimitive::kTintFromColour);
    EXPECT_TRUE(stone->GetModelFlags() & CFxModelPrimitive::kAlphaFromColour);
    ASSERT_NE(stone->GetModel(), nullptr);
    EXPECT_TRUE(stone->GetModel()->IsPlaced());

    // It circles 28 units out at head height, a quarter turn a second, the same way round.
    const auto angleNow = [&]
    {
        const Gap::Math::igVec3f at = ModelMatrixOf(stone->GetModel()).getTranslation();
        EXPECT_NEAR(std::hypot(at.x - kBeaconX, at.y - kBeaconY), 28.0f, 0.5f);
        EXPECT_NEAR(at.z, 64.0f, 0.5f);
        return std::atan2(at.y - kBeaconY, at.x - kBeaconX);
    };
    float before = angleNow();
    for (int32_t step = 1; step <= 3; ++step)
    {
        RunUntil(GameSeconds() + 0.5f);
        const float now = angleNow();
        float turned = now - before;
        if (turned < 0.0f) turned += 2.0f * kHalfTurn;
        EXPECT_NEAR(turned, kHalfTurn / 4.0f, 0.1f) << step;
        before = now;
    }

    // The glyph lies on the floor, drawn lit: one flat quad facing up, turning about the
    // upward axis at 2 pi every 16 s.
    SVec3 glyphAt;
    glyph->GetPosition(glyphAt);
    EXPECT_NEAR(glyphAt.z, 1.0f, 0.01f) << "dropped onto the floor";
    auto* component =
        static_cast<CModelProceduralGeometry*>(glyph->GetPooledModel()->GetProceduralGeometry());
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->IsLit());
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    const auto corner = [&](float& angle)
    {
        CQuads built;
        glyph->Generate(built, GameSeconds(), &view, true);
        EXPECT_TRUE(built.m_plain.empty()) << "nothing unlit";
        ASSERT_EQ(built.m_quads.size(), 1u);
        const std::vector<CQuads::SLit>& quad = built.m_quads[0];
        ASSERT_EQ(quad.size(), 4u);
        for (const CQuads::SLit& v : quad)
        {
            EXPECT_NEAR(v.m_vPosition.z, glyphAt.z, 0.01f);
            EXPECT_NEAR(std::fabs(v.m_vNormal.z), 1.0f, 0.001f);
            EXPECT_NEAR(std::hypot(v.m_vPosition.x - glyphAt.x, v.m_vPosition.y - glyphAt.y),
                        28.0f * std::sqrt(2.0f), 0.5f);
        }
        const SVec3& p = quad[0].m_vPosition;
        angle = std::atan2(p.y - glyphAt.y, p.x - glyphAt.x);
    };
    float first = 0.0f, second = 0.0f;
    corner(first);
    RunUntil(GameSeconds() + 2.0f);
    corner(second);
    float turned = second - first;
    if (turned < 0.0f) turned += 2.0f * kHalfTurn;
    EXPECT_NEAR(turned, kHalfTurn / 4.0f, 0.05f);
    const SCulledProcGeometry* drawn = FindCulledProcGeometry(component->GetNode());
    ASSERT_NE(drawn, nullptr) << "the zone's cull draws the glyph";
    EXPECT_EQ(drawn->m_iPlayfield, 0);
    // Drawn through the lit builder: one strip of the quad's four vertices.
    EXPECT_TRUE(drawn->m_bLit);
    EXPECT_EQ(drawn->m_iStrips, 1);
    EXPECT_EQ(drawn->m_iVertices, 4);

    // The sparks: each streak runs from a head 3 units off its line of flight, as long as
    // its speed makes it (14 units at 128 a second and over, shorter below).
    int32_t checked = 0;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        ASSERT_TRUE(Frame());
        for (CFxPrimitiveBase* p : NearBeacon(6, 60.0f))
        {
            auto* spark = static_cast<CFxSparkPrimitive*>(p);
            SVec3 at, velocity;
            spark->GetPosition(at);
            spark->GetVelocity(velocity);
            const float speed =
                std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
            CQuads built;
            spark->Generate(built, GameSeconds(), &view, false);
            if (speed < 0.1f)
            {
                EXPECT_TRUE(built.m_plain.empty()) << "a spark at rest draws nothing";
                continue;
            }
            ASSERT_EQ(built.m_plain.size(), 1u);
            const std::vector<SVec3>& v = built.m_plain[0];
            ASSERT_EQ(v.size(), 4u);
            const SVec3 head = Mid(v[0], v[1]), tail = Mid(v[2], v[3]);
            const float expected = speed >= 128.0f ? 14.0f
                                   : speed < 2.0f  ? 14.0f / 64.0f
                                                   : 14.0f * speed / 128.0f;
            EXPECT_NEAR(Distance(head, tail), expected, 0.02f) << "speed " << speed;
            EXPECT_NEAR(Distance(head, at), 3.0f, 0.02f);
            const SVec3& d = spark->GetDirection();
            const SVec3 off = {head.x - at.x, head.y - at.y, head.z - at.z};
            EXPECT_NEAR(off.x * d.x + off.y * d.y + off.z * d.z, 0.0f, 0.02f) << "the head circles the line";
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}
