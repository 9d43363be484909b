// The effect primitive base: curves, colour and its packing, timing and time scale, render
// resource names, the start of interval emission, and following an attachment (through a
// primitive whose attachment matrix the test sets).
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "fx/FxPrimitiveBase.h"

namespace
{
SFxCurve Constant(float c, float max = 10000.0f, float min = -10000.0f)
{
    SFxCurve curve;
    curve.c = c;
    curve.max = max;
    curve.min = min;
    return curve;
}

// A primitive whose attachment stands where the test puts it.
class CPlacedPrimitive final : public CFxPrimitiveBase
{
  public:
    bool GetAttachMatrix(Gap::Math::igMatrix44f& out, float, bool) override
    {
        if (!m_bAttached) return false;
        out.makeEulerRotation(0.0f, 0.0f, m_fYaw);
        out.setTranslation({m_vAt.x, m_vAt.y, m_vAt.z});
        return true;
    }
    bool m_bAttached = true;
    SVec3 m_vAt = {0.0f, 0.0f, 0.0f};
    float m_fYaw = 0.0f;
};
} // namespace

TEST(FxPrimitiveBase, CurvesClampAndAFreshCurveIsZero)
{
    EXPECT_EQ(SFxCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(Constant(3.0f, 2.0f, -1.0f).Evaluate(0.3f), 2.0f);
    EXPECT_EQ(Constant(-5.0f, 2.0f, -1.0f).Evaluate(0.9f), -1.0f);
    EXPECT_EQ(Constant(std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f).Evaluate(0.0f), -1.0f);
    SFxCurve quad;
    quad.a = 1.0f;
    quad.b = 2.0f;
    quad.c = 3.0f;
    EXPECT_FLOAT_EQ(quad.Evaluate(2.0f), 11.0f);
}

// Colour channels and alpha clamp to 0..1 whatever their curves' own clamps say; bit 8
// premultiplies; the packing puts red low and alpha high.
TEST(FxPrimitiveBase, ColourClampsPremultipliesAndPacks)
{
    CFxPrimitiveBase p;
    p.SetColors(Constant(1.7f), Constant(0.5f), Constant(-0.2f));
    p.SetAlpha(Constant(-3.0f));
    float rgba[4];
    p.GetColor(rgba, 0.5f);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[1], 0.5f);
    EXPECT_EQ(rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], 0.0f);
    p.SetAlpha(Constant(0.5f));
    p.AddPrimitiveFlags(kFxFlagPremultiply);
    p.GetColor(rgba, 0.5f);
    EXPECT_EQ(rgba[0], 0.5f);
    EXPECT_EQ(rgba[1], 0.25f);
    EXPECT_EQ(PackColorABGR(rgba), 0x7F003F7Fu);
    const float odd[4] = {std::numeric_limits<float>::quiet_NaN(), 2.0f, 0.999f, 1.0f};
    EXPECT_EQ(PackColorABGR(odd), 0xFFFEFF00u);
    // Without an owner the size is the curve's alone, times the factor.
    p.SetPrimitiveFlags2(kFxFlag2ScaleSize | kFxFlag2OwnerScale);
    p.SetSize(Constant(4.0f), 3.0f);
    EXPECT_FLOAT_EQ(p.GetSize(0.0f, 0.5f), 6.0f) << "the spawn scale multiplies the size";
}

TEST(FxPrimitiveBase, TimingAndTimeScale)
{
    CFxPrimitiveBase p;
    p.SetTimeScale(0.5f);
    p.SetTiming(10.0f, 2.0f);
    EXPECT_FLOAT_EQ(p.GetLife(), 4.0f);
    float dt = 0.1f;
    p.ScaleTimeStep(dt);
    EXPECT_FLOAT_EQ(dt, 0.05f);
    EXPECT_FLOAT_EQ(p.GetLifeFraction(12.0f), 0.5f);
    p.SetTimeScale(0.0f);
    EXPECT_EQ(p.GetTimeScale(), 1.0f) << "no scale at or below 1e-7";
    p.SetTimeScale(-2.0f);
    EXPECT_EQ(p.GetTimeScale(), 1.0f);

    CFxPrimitiveBase steady;
    steady.AddPrimitiveFlags2(kFxFlag2NoTimeScale);
    steady.SetTimeScale(0.5f);
    steady.SetTiming(10.0f, 2.0f);
    EXPECT_EQ(steady.GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(steady.GetLife(), 2.0f);
    dt = 0.1f;
    steady.ScaleTimeStep(dt);
    EXPECT_FLOAT_EQ(dt, 0.1f);

    // A life of 0 has no fraction: the fraction is 1, and its colour packs.
    CFxPrimitiveBase instant;
    instant.SetTiming(5.0f, 0.0f);
    EXPECT_EQ(instant.GetLifeFraction(5.0f), 1.0f);
    EXPECT_EQ(instant.GetLifeFraction(7.0f), 1.0f);
    float rgba[4];
    instant.GetColor(rgba, instant.GetLifeFraction(5.0f));
    EXPECT_EQ(PackColorABGR(rgba), 0u);
}

// Shader names beginning with '*' and empty names change nothing; so do empty texture
// names and a bare group prefix.
TEST(FxPrimitiveBase, ResourceNamesThatChangeNothing)
{
    CFxPrimitiveBase p;
    p.SetShaderHandle(77);
    for (const char* name : {"*x", "", static_cast<const char*>(nullptr)})
    {
        p.SetShader(name);
        EXPECT_EQ(p.GetShader(), 77u);
    }
    ITexture* marker = reinterpret_cast<ITexture*>(&p);
    *p.GetTextureSlot() = marker;
    for (const char* name : {"", "12:", static_cast<const char*>(nullptr)})
    {
        p.SetTexture(name);
        EXPECT_EQ(*p.GetTextureSlot(), marker);
        p.SetShaderTexture(2, name);
        EXPECT_EQ(*p.GetShaderTextureSlot(2), nullptr);
    }
    EXPECT_EQ(p.GetShaderTextureSlot(6), nullptr);
    p.SetAttachModes(true, true, false);
    EXPECT_EQ(p.GetPrimitiveFlags2(), kFxFlag2OwnerScale | kFxFlag2OwnerColourB);
}

// A fresh primitive's interval emission starts at its spawn position and time.
TEST(FxPrimitiveBase, EmissionStartsAtTheSpawn)
{
    CFxPrimitiveBase p;
    p.StartEmitting({4.0f, 5.0f, 6.0f}, 12.5f);
    SVec3 at;
    p.GetLastEmitPosition(at);
    EXPECT_EQ(at.y, 5.0f);
    EXPECT_EQ(at.z, 6.0f);
    EXPECT_EQ(p.GetLastEmitTime(), 12.5f);
}

// Following: the movement since the last follow, a fading share with bit 22, no height
// with bit 11, none with bit 23 or without a following kind, and the turn.
TEST(FxPrimitiveBase, FollowingTheAttachment)
{
    struct SCase
    {
        uint32_t m_uFlags;
        float m_fT;
        SVec3 m_vTo;
        bool m_bFollows;
        SVec3 m_vMoved;
    } cases[] = {
        {kFxFlagFollowEntity, 0.3f, {4, 8, 10}, true, {4, 8, 10}},
        {kFxFlagCameraAttach, 0.3f, {4, 8, 10}, true, {4, 8, 10}},
        {kFxFlagFollowEntity | kFxFlagFadeFollow, 0.75f, {4, 8, 0}, true, {1, 2, 0}},
        {kFxFlagFollowEntity | kFxFlagFadeFollow, 1.0f, {4, 8, 0}, true, {0, 0, 0}},
        {kFxFlagFollowEntity | kFxFlagFadeFollow, 1.5f, {4, 8, 0}, true, {0, 0, 0}},
        {kFxFlagFollowEntity | kFxFlagKeepHeight, 0.3f, {0, 0, 10}, true, {0, 0, 0}},
        {kFxFlagFollowEntity | kFxFlagNoFollow, 0.3f, {4, 8, 10}, false, {0, 0, 0}},
        {0, 0.3f, {4, 8, 10}, false, {0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        CPlacedPrimitive p;
        p.SetPrimitiveFlags(c.m_uFlags);
        p.SetAttachment(7, -1, 0.0f, handle_str<3>());
        p.m_vAt = c.m_vTo;
        SVec3 moved = {0.0f, 0.0f, 0.0f};
        Gap::Math::igMatrix44f turn;
        turn.makeIdentity();
        EXPECT_EQ(p.FollowAttachment(c.m_fT, moved, turn, 1.0f), c.m_bFollows) << c.m_uFlags;
        EXPECT_NEAR(moved.x, c.m_vMoved.x, 1e-5f) << c.m_uFlags << " " << c.m_fT;
        EXPECT_NEAR(moved.y, c.m_vMoved.y, 1e-5f) << c.m_uFlags << " " << c.m_fT;
        EXPECT_NEAR(moved.z, c.m_vMoved.z, 1e-5f) << c.m_uFlags << " " << c.m_fT;
    }

    // A quarter turn of the attachment comes back as the turn, once.
    CPlacedPrimitive p;
    p.SetPrimitiveFlags(kFxFlagFollowEntity);
    p.SetAttachment(7, -1, 0.0f, handle_str<3>());
    p.m_fYaw = 1.5707964f;
    SVec3 moved;
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    ASSERT_TRUE(p.FollowAttachment(0.1f, moved, turn, 1.0f));
    const Gap::Math::igVec3f x = turn.transformVector({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(x.x, 0.0f, 1e-5f);
    EXPECT_NEAR(x.y, 1.0f, 1e-5f);
    turn.makeIdentity();
    ASSERT_TRUE(p.FollowAttachment(0.2f, moved, turn, 1.0f));
    EXPECT_NEAR(turn.transformVector({1.0f, 0.0f, 0.0f}).x, 1.0f, 1e-5f) << "no turn since";
    SVec3 position, direction;
    p.GetAttachState(position, direction);
    EXPECT_NEAR(direction.y, 1.0f, 1e-5f);
    // An attachment that cannot be had: no follow.
    p.m_bAttached = false;
    EXPECT_FALSE(p.FollowAttachment(0.3f, moved, turn, 1.0f));
}

// Without an owner entity the attachment matrix fails for every kind, the camera kind too.
TEST(FxPrimitiveBase, NoOwnerNoAttachmentMatrix)
{
    for (const uint32_t flags : {0u, uint32_t(kFxFlagCameraAttach), uint32_t(kFxFlagFollowEntity),
                                 uint32_t(kFxFlagNoFollow), uint32_t(kFxFlagOwnPosition)})
    {
        CFxPrimitiveBase p;
        p.SetPrimitiveFlags(flags);
        p.SetAttachment(0, 3, 0.0f, handle_str<3>());
        Gap::Math::igMatrix44f m;
        m.makeIdentity();
        EXPECT_FALSE(p.GetAttachMatrix(m, 0.0f, true)) << flags;
        EXPECT_TRUE(m.isIdentity());
    }
}
