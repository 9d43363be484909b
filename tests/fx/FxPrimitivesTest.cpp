// The procedural primitive base and its pooled models, and the model primitive's throw,
// bounces, homing and fading.
#include <cmath>
#include <gtest/gtest.h>

#include "fx/FxManagerImpl.h"
#include "fx/FxModelPrimitive.h"
#include "fx/FxProcPrimitive.h"
#include "render/TextureCache.h"
#include "FxTestSupport.h"

namespace
{
// Through these tests b is the change over the life and c the value at its start, so Curve(0, -1,
// 1) falls from 1 to 0 and Curve(0, 0, x) holds x throughout.
SFxCurve Curve(float a, float b, float c) { return FxCurve(a, b, c); }

// A procedural primitive whose attachment stands where the test turns it.
class CTurnedSprite final : public CFxProcPrimitiveBase
{
  public:
    // Gives a pure yaw with no translation and always reports success, so the attachment code runs
    // without an entity behind it.
    bool GetAttachMatrix(Gap::Math::igMatrix44f& out, float, bool) override
    {
        out.makeEulerRotation(0.0f, 0.0f, m_fYaw);
        return true;
    }
    float m_fYaw = 0.0f;
};

class CFakeTexture final : public ITexture
{
  public:
    uint32_t GetWidth() const override { return 1; }
    uint32_t GetHeight() const override { return 1; }
    ITexture* GetSelf() override { return this; }
    void SetClamp(bool) override {}
};
} // namespace

TEST(FxProcPrimitive, OneRenderStateSharesOnePooledModelUntilItsLastPrimitiveGoes)
{
    CFakeTexture texture;
    ITexture* list[1] = {&texture};
    IPlayfield* playfield = nullptr;
    CFxProcModelPool& pool = GetFxProcModelPool();
    // The pool is shared by the whole process, so entries are counted against this starting value
    // and not against zero.
    const int32_t before = pool.CountEntries();
    CTurnedSprite a, b;
    // Both activations pass the same playfield, textures, blend and name, so the second must join
    // the entry the first one made.
    a.Activate(nullptr, &playfield, list, 1, 0, "");
    b.Activate(nullptr, &playfield, list, 1, 0, "");
    ASSERT_NE(a.GetPooledModel(), nullptr);
    EXPECT_EQ(a.GetPooledModel(), b.GetPooledModel());
    EXPECT_EQ(pool.CountEntries(), before + 1);
    a.Deactivate(&playfield);
    EXPECT_NE(b.GetPooledModel(), nullptr) << "the model stays with the second";
    EXPECT_TRUE(pool.Contains(b.GetModelKey()));
    // The key is copied while b still holds its model, so the last lookup does not depend on b
    // after it has let go.
    const SFxProcModelKey key = b.GetModelKey();
    b.Deactivate(&playfield);
    EXPECT_FALSE(pool.Contains(key));
    EXPECT_EQ(pool.CountEntries(), before);
}

TEST(FxProcPrimitive, PoolKeysHoldTheWholeRenderState)
{
    CFakeTexture t1, t2;
    // The four entries not listed are null, so the two arrays differ in their second texture
    // alone.
    ITexture* one[6] = {&t1, &t2};
    ITexture* other[6] = {&t1, &t1};
    IPlayfield* field = nullptr;
    // Only the pointer's value matters here, as a second identity to put in the key. There is no
    // IPlayfield behind it, so nothing may be called through it.
    IPlayfield* otherField = reinterpret_cast<IPlayfield*>(&t2);
    const SFxProcModelKey base = CFxProcModelPool::MakeKey(one, 0, &field, false, false, false, 2, 7);
    EXPECT_EQ(base, CFxProcModelPool::MakeKey(one, 0, &field, false, false, false, 2, 7));
    EXPECT_FALSE(base == CFxProcModelPool::MakeKey(one, 4, &field, false, false, false, 2, 7)) << "blend 4";
    EXPECT_FALSE(base == CFxProcModelPool::MakeKey(one, 0, &field, false, false, false, 2, 8))
        << "the shader";
    EXPECT_FALSE(base == CFxProcModelPool::MakeKey(other, 0, &field, false, false, false, 2, 7))
        << "the second shader texture";
    EXPECT_FALSE(base == CFxProcModelPool::MakeKey(one, 0, &otherField, false, false, false, 2, 7))
        << "the playfield";
}

TEST(FxProcPrimitive, DragStopsOrReversesAndAFollowedTurnTurnsTheVectors)
{
    Gap::Math::igMatrix44f turn;
    struct SDrag
    {
        float m_fDrag, m_fVelocity;
    };
    // Half a second of drag scales the velocity by 1 - drag * 0.5. Drag 2 gives 10 * 0 = 0, and
    // drag 4 gives 10 * -1 = -10, a reversal that is not clamped at rest.
    for (const SDrag& c : {SDrag{2.0f, 0.0f}, SDrag{4.0f, -10.0f}})
    {
        CTurnedSprite p;
        p.SetMotion({0, 0, 0}, {10, 0, 0}, {0, 0, 0}, c.m_fDrag);
        turn.makeIdentity();
        p.Integrate(0.5f, 0.0f, turn);
        SVec3 v;
        EXPECT_FLOAT_EQ(p.GetVelocity(v).x, c.m_fVelocity) << c.m_fDrag;
    }
    // Without the three bits a followed turn rotates offset, velocity and acceleration. With all
    // three set the vectors stay as they were given.
    for (uint32_t flags2 : {0u, (1u << 20) | (1u << 18) | (1u << 19)})
    {
        SCOPED_TRACE(flags2);
        CTurnedSprite p;
        p.SetPrimitiveFlags(kFxFlagFollowEntity);
        p.SetPrimitiveFlags2(flags2);
        p.SetTiming(0.0f, 10.0f);
        p.SetAttachment(0, -1, 0.0f, handle_str<3>());
        p.SetMotion({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0f);
        p.SetOffset({1, 0, 0});
        p.m_fYaw = kPi / 2.0f;
        turn.makeIdentity();
        ASSERT_TRUE(p.ApplyAttachment(0.0f, 1.0f, turn));
        SVec3 offset, velocity, acceleration;
        p.GetPosition(offset);
        p.GetVelocity(velocity);
        p.GetAcceleration(acceleration);
        const bool kept = flags2 != 0;
        for (const SVec3& v : {offset, velocity, acceleration})
        {
            EXPECT_NEAR(v.x, kept ? 1.0f : 0.0f, 1e-5f);
            // The absolute value accepts a quarter turn either way. What counts is that the whole
            // unit length has moved from x to y.
            EXPECT_NEAR(std::fabs(v.y), kept ? 0.0f : 1.0f, 1e-5f);
        }
    }
}

TEST(FxModelPrimitive, AThrownModelBouncesThreeTimesAndRests)
{
    CFxModelPrimitive p;
    p.SetTiming(0.0f, 100.0f);
    p.SetMotion({0, 0, 10}, {10, 0, -20}, {0, 0, 0}, 0.0f);
    p.SetContact({0, 0, 20}, {0, 0, 1}, true);
    // A step of zero seconds adds no travel, so velocity and anchor show the contact's effect
    // alone: z turns from -20 to 8, x goes from 10 to 18, and the anchor is set to 20 + 3.
    p.UpdateModel(0.0f, 0.0f);
    SVec3 v;
    p.GetVelocity(v);
    EXPECT_FLOAT_EQ(v.x, 18.0f);
    EXPECT_FLOAT_EQ(v.z, 8.0f);
    EXPECT_FLOAT_EQ(p.GetAnchor().z, 23.0f) << "3 above the contact";
    // The bit goes in after the first bounce, so finding it cleared further down shows that coming
    // to rest removes it.
    p.AddPrimitiveFlags(1u << 15);
    // These are the second and third contacts. The model must still be moving before each of them,
    // and the last ground of 200 leaves the anchor at 203.
    for (float ground : {100.0f, 200.0f})
    {
        EXPECT_FALSE(p.IsAtRest());
        p.SetContact({0, 0, ground}, {0, 0, 1}, true);
        p.UpdateModel(0.0f, 0.0f);
    }
    EXPECT_EQ(p.GetBounces(), 3);
    EXPECT_TRUE(p.IsAtRest());
    EXPECT_FLOAT_EQ(p.GetAnchor().z, 203.0f);
    EXPECT_FALSE(p.GetPrimitiveFlags() & (1u << 15)) << "no longer spinning";
    const SVec3 rest = p.GetAnchor();
    // This step has a real length, so any velocity still applied would show as a change in x.
    p.UpdateModel(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(p.GetAnchor().x, rest.x) << "physics ended";
}

TEST(FxModelPrimitive, HomingReachesTheEndPointWithTheLife)
{
    CFxModelPrimitive p;
    p.SetPrimitiveFlags(1u << 4);
    p.SetTiming(0.0f, 2.0f);
    p.SetMotion({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f);
    p.SetEndMotion({100, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f);
    // The end point is 100 units away with 2 s of life left, so homing replaces the zero start
    // velocity with 100 / 2 = 50.
    p.UpdateModel(0.0f, 0.1f);
    SVec3 v;
    EXPECT_FLOAT_EQ(p.GetVelocity(v).x, 50.0f);
}

TEST(FxModelPrimitive, TheAlphaCurveDecidesWhetherTheModelFades)
{
    struct SCase
    {
        SFxCurve m_alpha;
        bool m_bFades;
    };
    // The first curve falls to 0 but starts at 1, and the flag stays clear. The constant 0.5 is
    // below 1 from the start, and the flag is set.
    for (const SCase& c : {SCase{Curve(0, -1, 1), false}, SCase{Curve(0, 0, 0.5f), true}})
    {
        CFxModelPrimitive p;
        p.SetAlpha(c.m_alpha);
        IPlayfield* none = nullptr;
        p.Activate(nullptr, &none, nullptr, 0, 0, "");
        EXPECT_EQ((p.GetModelFlags() & CFxModelPrimitive::kAlphaFromColour) != 0, c.m_bFades) << c.m_alpha.b;
    }
}

TEST(FxModelPrimitive, APredictedMoveOf500UnitsStopsTheModel)
{
    CFxModelPrimitive p;
    p.SetPrimitiveFlags(1u << 9);
    p.SetTiming(0.0f, 10.0f);
    p.SetAlpha(Curve(0, 0, 1));
    IPlayfield* none = nullptr;
    p.Activate(nullptr, &none, nullptr, 0, 0, "");
    // The probe is due every fourth frame; 15 frames at 0.1 s of 400 units per second: 600.
    p.SetMotion({0, 0, 0}, {400, 0, 0}, {0, 0, 0}, 0.0f);
    SVec3 v = {400, 0, 0};
    // Six frames contain a probe wherever the four-frame count begins. They cover at most 6 * 40 =
    // 240 units, so a stop within them comes from the predicted move and not from distance already
    // travelled.
    for (int32_t frame = 0; frame < 6 && v.x != 0.0f; ++frame)
    {
        p.UpdateModel(0.1f * float(frame), 0.1f);
        p.GetVelocity(v);
    }
    EXPECT_EQ(v.x, 0.0f);
}

TEST(FxModelPrimitive, ActivationHidesTheSegmentsOfFadingTintedAndFlaggedModels)
{
    const struct
    {
        const char* m_name;
        uint32_t m_uFlags;
        SFxCurve m_alpha;
        // Each reason owns one mask bit: bit 0 for flag bit 0, bit 1 for the tint of flag bit 18,
        // bit 2 for an alpha below 1. They combine by OR, so all three give 7.
        uint8_t m_uMask;
    } cases[] = {
        {"opaque, untinted", 0, Curve(0, 0, 1), 0},
        {"fading", 0, Curve(0, 0, 0.5f), 1u << 2},
        {"tinted", 1u << 18, Curve(0, 0, 1), 1u << 1},
        {"flag bit 0", 1u, Curve(0, 0, 1), 1u << 0},
        {"all three", 1u | (1u << 18), Curve(0, 0, 0.5f), 0x7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        CFxModelPrimitive p;
        // Init comes before activation because the mask is read from the primitive's own model,
        // which has to exist by then. Release at the end of the round pairs with it.
        p.Init(nullptr);
        ASSERT_NE(p.GetModel(), nullptr);
        p.SetPrimitiveFlags(c.m_uFlags);
        p.SetAlpha(c.m_alpha);
        IPlayfield* none = nullptr;
        p.Activate(nullptr, &none, nullptr, 0, 0, "");
        EXPECT_EQ(p.GetModel()->GetSegmentMask(), c.m_uMask);
        p.Release();
    }
}
