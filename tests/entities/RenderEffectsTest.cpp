// Render effects of game entities: which state wins and what it does to the model's
// layers (shader-effect flags 0 to 4), colour and alpha; tint and alpha; timed fades;
// the spin and its stop at the next quarter turn.
#include <cmath>

#include "GameEntityTestSupport.h"
#include "entities/RenderEffects.h"

class RenderEffects : public GameEntityFixture
{
  protected:
    CGameEntity* Lamp(const char* extra = "")
    {
        return SpawnWith(std::string("model=\"lamp\" nodistancecull=\"true\" ") + extra);
    }
};

TEST_F(RenderEffects, PriorityLayersAndColours)
{
    struct SCase
    {
        const char* m_name;
        uint32_t m_uBits;
        uint32_t m_uWinner;
        uint32_t m_uLayers; // shader-effect flags 0..4 that end up set
        float m_afRGB[3];
    };
    const SCase cases[] = {
        {"pain1 over burning", kFxPain1 | kFxBurning, kFxPain1, 0b01100, {0.8f, 0.8f, 0.8f}},
        {"burning", kFxBurning, kFxBurning, 0b11100, {0.95f, 0.31f, 0.3f}},
        {"pain2 over chilled", kFxPain2 | kFxChilled, kFxPain2, 0b11100, {1.0f, 0.0f, 0.0f}},
        {"enemy under mouse",
         kFxEnemyUnderMouse | kFxRegen,
         kFxEnemyUnderMouse,
         0b11100,
         {0.65f, 0.3f, 0.3f}},
        {"usable under mouse", kFxUsableUnderMouse, kFxUsableUnderMouse, 0b11100, {0.2f, 0.4f, 0.2f}},
        {"metal freeze", kFxMetalFreeze | kFxChilled, kFxMetalFreeze, 0b11101, {0.54f, 0.58f, 0.65f}},
        {"cloaked", kFxCloaked, kFxCloaked, 0b11001, {0.0f, 0.0f, 0.0f}},
        {"nothing", 0, 0, 0b11111, {1.0f, 1.0f, 1.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        CGameEntity* lamp = Lamp();
        EXPECT_EQ(lamp->UpdateModel(c.m_uBits, 0), c.m_uWinner);
        const SNullModelState state = ModelState(lamp);
        EXPECT_EQ(state.m_uFxBits & 0x1Fu, c.m_uLayers);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(state.m_afRGBA[i], c.m_afRGB[i], 1e-5f);
    }
    // The state word is kept without a model; clearing returns to the plain look.
    CGameEntity* bare = SpawnWith("");
    EXPECT_EQ(bare->UpdateModel(kFxInvisible, 0), 0u);
    EXPECT_EQ(bare->GetRenderEffects(), kFxInvisible);
    CGameEntity* lamp = Lamp();
    lamp->UpdateModel(kFxInvisible, 0);
    EXPECT_FLOAT_EQ(ModelState(lamp).m_afRGBA[3], 0.0f);
    EXPECT_EQ(lamp->UpdateModel(0, kFxInvisible), 0u);
}

TEST_F(RenderEffects, TintAndAlpha)
{
    CGameEntity* tinted = Lamp("tint=\"255 128 0\"");
    SNullModelState state = ModelState(tinted);
    // A tint hides layer 1 and colours the model.
    EXPECT_FALSE(state.m_uFxBits & 0x2u);
    EXPECT_FLOAT_EQ(state.m_afRGBA[0], 1.0f);
    EXPECT_NEAR(state.m_afRGBA[1], 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(state.m_afRGBA[2], 0.0f);

    const struct
    {
        float m_fIn;
        float m_fOut;
    } alphas[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
    for (const auto& a : alphas)
    {
        tinted->SetAlpha(a.m_fIn);
        EXPECT_FLOAT_EQ(tinted->GetBaseAlpha(), a.m_fOut);
        EXPECT_FLOAT_EQ(tinted->GetFadeFactor(), a.m_fOut);
    }
    // Below full alpha layer 2 is hidden and the model takes the alpha.
    state = ModelState(tinted);
    EXPECT_FALSE(state.m_uFxBits & 0x4u);
    EXPECT_FLOAT_EQ(state.m_afRGBA[3], 0.0f);
}

TEST_F(RenderEffects, AFadeDipsHoldsAndClimbsBack)
{
    CGameEntity* lamp = Lamp();
    lamp->FadeFor(0.0f, 1.0f, 0.4f, 0.2f);
    const struct
    {
        float m_fAt;
        float m_fFactor;
    } steps[] = {{1.1f, 0.7f}, {1.2f, 0.4f}, {1.5f, 0.4f}, {1.8f, 0.4f}, {1.9f, 0.7f}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.m_fAt);
        Run(s.m_fAt);
        EXPECT_NEAR(lamp->GetFadeFactor(), s.m_fFactor, 1e-3f);
        EXPECT_NEAR(ModelState(lamp).m_afRGBA[3], s.m_fFactor, 1e-3f);
        EXPECT_TRUE(lamp->GetRenderEffects() & kFxFading);
    }
    Run(2.0f);
    EXPECT_FALSE(lamp->GetRenderEffects() & kFxFading);
    EXPECT_TRUE(lamp->ScheduleFade(0.0f)); // no fade is set any more
}

TEST_F(RenderEffects, FadeOutStaysInvisibleAndFadeInWaitsForItsDelay)
{
    CGameEntity* lamp = Lamp();
    lamp->FadeOut(2.0f, 0.0f);
    for (float t : {3.0f, 10.0f, 18.9f})
    {
        Run(t);
        EXPECT_NEAR(lamp->GetFadeFactor(), 0.0f, 1e-4f) << t;
    }
    Run(21.5f);
    EXPECT_FALSE(lamp->GetRenderEffects() & kFxFading);

    // A delayed fade-in starts its step once the delay has passed.
    CGameEntity* late = Lamp();
    late->FadeIn(1.0f, 2.0f);
    Run(22.0f);
    EXPECT_FALSE(late->GetRenderEffects() & kFxFading);
    Run(24.0f);
    EXPECT_TRUE(late->GetRenderEffects() & kFxFading);
    EXPECT_NEAR(late->GetFadeFactor(), 0.5f, 1e-3f);
    Run(24.6f);
    EXPECT_FALSE(late->GetRenderEffects() & kFxFading);
}

TEST_F(RenderEffects, AQuarterTurnSpinEndsOnTheQuarter)
{
    CGameEntity* crate = Lamp();
    const SVec3 up = {0.0f, 0.0f, 1.0f};
    crate->StartSpin(6.0f, &up, false, false);
    EXPECT_TRUE(crate->IsSpinning());
    // 0.1 s at 6 rad/s is 0.6 rad; the spin stops on the first quarter turn.
    m_hints.m_fTime = 1.1f;
    crate->StopSpin(false, false);
    EXPECT_NEAR(crate->GetSpinEnd(), 1.1f + (kPi / 2.0f - 0.6f) / 6.0f, 1e-5f);
    m_hints.m_fTime = 3.0f;
    EXPECT_FALSE(crate->IsSpinning());
    Gap::Math::igMatrix44f m;
    crate->GetModelMatrix(m);
    // The final turn is exactly a quarter about z: (1, 0, 0) ends on (0, -1, 0).
    const Gap::Math::igVec3f p = m.transformVector({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, -1.0f, 1e-4f);
    crate->StopSpin(true, false);
    EXPECT_FLOAT_EQ(crate->GetSpinStart(), -1.0f);

    // A slow spin is sped up to 5 rad/s to reach its quarter turn: 0.5 s at 5 is 2.5 rad,
    // so it stops at pi.
    CGameEntity* slow = Lamp();
    slow->StartSpin(2.0f, &up, false, false);
    m_hints.m_fTime = 3.5f;
    slow->StopSpin(false, false);
    EXPECT_NEAR(slow->GetSpinEnd(), 3.5f + (kPi - 2.5f) / 5.0f, 1e-5f);
}

TEST_F(RenderEffects, SpinAxisRestartsAndRefusals)
{
    CGameEntity* box = Lamp();
    const SVec3 left = {-1.0f, 0.0f, 0.0f};
    box->StartSpin(3.0f, &left, false, false);
    EXPECT_FLOAT_EQ(box->GetSpinAxis().x, -1.0f);
    EXPECT_FLOAT_EQ(box->GetTiltAngle(), 0.0f);
    // A second start within 0.3 s keeps the first spin.
    const SVec3 up = {0.0f, 0.0f, 1.0f};
    m_hints.m_fTime = 1.2f;
    box->StartSpin(3.0f, &up, false, false);
    EXPECT_FLOAT_EQ(box->GetSpinAxis().x, -1.0f);
    EXPECT_FLOAT_EQ(box->GetSpinStart(), 1.0f);
    // A slanted direction spins about the dominant world axis, tilted toward it.
    const SVec3 slant = {0.0f, 1.0f, 1.0f};
    m_hints.m_fTime = 2.0f;
    box->StartSpin(3.0f, &slant, false, false);
    EXPECT_FLOAT_EQ(box->GetSpinAxis().y, 1.0f);
    EXPECT_NEAR(box->GetTiltAngle(), kPi / 4.0f, 1e-5f);

    CGameEntity* heavy = Lamp("nopush=\"true\"");
    heavy->StartSpin(3.0f, &up, false, false);
    EXPECT_FALSE(heavy->IsSpinning());
    // A held spin ignores a stop without force.
    CGameEntity* held = Lamp();
    held->StartSpin(3.0f, &up, false, true);
    held->StopSpin(true, false);
    EXPECT_TRUE(held->IsSpinning());
    held->StopSpin(true, true);
    EXPECT_FALSE(held->IsSpinning());
}

TEST_F(RenderEffects, AShakeSwingsTheModelFadesRefusesEarlyRestartsAndStops)
{
    CGameEntity* crate = Lamp();
    const SVec3 slant = {0.0f, 3.0f, 4.0f};
    EXPECT_FALSE(crate->IsShaking());
    crate->StartShake(2.0f, 1.0f, &slant);
    ASSERT_TRUE(crate->IsShaking());
    EXPECT_FLOAT_EQ(crate->GetShakeEnd(), 2.0f);
    // A quarter swing in: along the unit direction, faded by the share of the time gone.
    m_hints.m_fTime = 1.0f + 1.0f / 48.0f;
    const SVec3 offset = crate->GetShakeOffset();
    const float a = 2.0f * (1.0f - 1.0f / 48.0f);
    EXPECT_NEAR(offset.x, 0.0f, 1e-4f);
    EXPECT_NEAR(offset.y, 0.6f * a, 1e-3f);
    EXPECT_NEAR(offset.z, 0.8f * a, 1e-3f);
    // The model is drawn there, while the entity stays where it is.
    Gap::Math::igMatrix44f m;
    crate->GetModelMatrix(m);
    EXPECT_NEAR(m.getTranslation().z, offset.z, 1e-3f);
    EXPECT_FLOAT_EQ(crate->GetOrigin().z, 0.0f);
    // Within 0.3 s of its start a new shake is refused; later one replaces it.
    const SVec3 up = {0.0f, 0.0f, 1.0f};
    crate->StartShake(5.0f, 0.0f, &up);
    EXPECT_FLOAT_EQ(crate->GetShakeStart(), 1.0f);
    m_hints.m_fTime = 1.5f;
    crate->StartShake(5.0f, 0.0f, &up);
    EXPECT_FLOAT_EQ(crate->GetShakeStart(), 1.5f);
    EXPECT_FLOAT_EQ(crate->GetShakeEnd(), -1.0f);
    // An endless shake runs until stopped; let run out, it ends 0.3 s later.
    m_hints.m_fTime = 100.0f;
    EXPECT_TRUE(crate->IsShaking());
    crate->StopShake(false);
    m_hints.m_fTime = 100.29f;
    EXPECT_TRUE(crate->IsShaking());
    m_hints.m_fTime = 100.31f;
    EXPECT_FALSE(crate->IsShaking());
    const SVec3 still = crate->GetShakeOffset();
    EXPECT_EQ(still.x * still.x + still.y * still.y + still.z * still.z, 0.0f);
    // Stopped at once, a running shake is over; a timed one ends by itself.
    crate->StartShake(1.0f, 0.0f, nullptr);
    EXPECT_TRUE(crate->IsShaking());
    crate->StopShake(true);
    EXPECT_FALSE(crate->IsShaking());
    crate->StartShake(1.0f, 0.5f, nullptr);
    m_hints.m_fTime = 100.82f;
    EXPECT_FALSE(crate->IsShaking());
}

TEST_F(RenderEffects, EffectNames)
{
    const struct
    {
        const char* m_name;
        uint32_t m_uBit;
        bool m_bFound;
    } names[] = {{"Pain1", kFxPain1, true},
                 {"cloaked_no_tint", kFxCloakedNoTint, true},
                 {"radiated", kFxRadiated, true},
                 {"none", 0, true},
                 {"glowing", 0, false}};
    for (const auto& n : names)
    {
        bool found = false;
        EXPECT_EQ(RenderEffectFromName(n.m_name, found), n.m_uBit) << n.m_name;
        EXPECT_EQ(found, n.m_bFound) << n.m_name;
    }
}
