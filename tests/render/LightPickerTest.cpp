// The light picker: name codes and light animation, the view test, the pick of the nearest
// and most important lights with fades and jumps, the share of the four places between
// directional and no-cast lights, the scene build (ambient light, emptied light sets), and a
// full pool refusing an add.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gap/SceneInfo.h"
#include "render/LightPicker.h"

namespace
{
// Planes that every point passes.
const CLightPicker::Planes kOpen = {};

// The x value doubles as the light's identity: the pick test gives its lights different x values
// and finds them again by it. The colour starts at full white, so a faded or animated colour can
// be read directly as a factor between 0 and 1.
SLightDesc Light(float x, int32_t kind, float fade = 1.0f)
{
    SLightDesc d;
    d.vColor[0] = d.vColor[1] = d.vColor[2] = d.vColor[3] = 1.0f;
    d.vPosition = {x, 0.0f, 0.0f};
    d.iKind = kind;
    d.bEnabled = 1;
    d.fFadeTime = fade;
    d.fRadius = 10.0f;
    return d;
}

int64_t Ns(float seconds)
{
    // The product is taken in double because a float near 1.1e9 can hold just multiples of 128.
    // Ns(1.1f) gives 1100000023; the trailing digits are the float's own rounding of 1.1.
    return int64_t(double(seconds) * 1e9);
}

bool Picked(const CLightPicker& picker, float x)
{
    // Looks through the cast outputs alone. The exact comparison works because the lights asked
    // about are not animated and keep the x they were made with.
    for (int32_t i = 0; i < picker.GetCastOutputCount(); ++i)
        if (picker.GetCastOutput(i).vPosition.x == x) return true;
    return false;
}
} // namespace

TEST(LightPicker, NameCodesAndAnimation)
{
    float v[3];
    // The result is the number of the effect named in the text, with its three values in v, and 0
    // when there is no usable code. The 5 found here is the number the torch below carries in
    // iAnim.
    EXPECT_EQ(CLightPicker::ParseLightCode("torch$FT0.5,2,0", v), 5);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_EQ(CLightPicker::ParseLightCode("$PU1,2", v), 0) << "two values";
    EXPECT_EQ(CLightPicker::ParseLightCode("lamp$$nocast$$", v), 0);
    EXPECT_EQ(CLightPicker::ParseLightCode("x$FL1,2,3$PU1,2,0", v), 1) << "the table's order wins";

    // The fire: full colour for 2 s, then 0.5 s at about 0.9, the place wobbling by at most
    // 0.25.
    SLightDesc torch = Light(0.0f, 2);
    torch.iAnim = 5;
    torch.vAnim[0] = 0.5f;
    torch.vAnim[1] = 2.0f;
    for (float t : {0.1f, 1.0f, 1.9f})
        EXPECT_FLOAT_EQ(CLightPicker::AnimateLightDesc(t, torch).vColor[0], 1.0f) << t;
    // One cycle is vAnim[1] + vAnim[0] = 2 + 0.5 s, so both times fall in the dim stretch from 2.0
    // to 2.5 s. Colour and place waver there, hence a margin for one and a bound for the other.
    for (float t : {2.1f, 2.4f})
    {
        const SLightDesc dim = CLightPicker::AnimateLightDesc(t, torch);
        EXPECT_NEAR(dim.vColor[0], 0.9f, 0.03f) << t;
        EXPECT_LE(std::fabs(dim.vPosition.x), 0.25f);
        EXPECT_LE(std::fabs(dim.vPosition.y), 0.25f);
    }
    // The pulse of 2 s: half at 0.5 and 1.5 s, almost dark at 1.99 s.
    SLightDesc pulse = Light(0.0f, 2);
    pulse.iAnim = 2;
    pulse.vAnim[0] = 1.0f;
    pulse.vAnim[1] = 2.0f;
    EXPECT_NEAR(CLightPicker::AnimateLightDesc(0.5f, pulse).vColor[0], 0.5f, 1e-4f);
    EXPECT_NEAR(CLightPicker::AnimateLightDesc(1.5f, pulse).vColor[0], 0.5f, 1e-4f);
    // This sample tells a straight fall from a rounded one: 2 - 1.99 leaves 0.01, while a cosine
    // pulse would already be near 0.0002, outside the margin.
    EXPECT_NEAR(CLightPicker::AnimateLightDesc(1.99f, pulse).vColor[0], 0.01f, 1e-3f);
}

TEST(LightPicker, TheViewTestReachesBehindAPlaneByTheRadius)
{
    CLightPicker::Planes planes = {};
    planes[0][0] = 1.0f; // x >= 0
    SLightDesc light = Light(-100.0f, 2);
    light.fRadius = 60.0f;
    // The light stands 100 behind the plane, yet a radius of 60 passes and 45 does not, so the
    // reach is longer than the radius itself. Twice the radius fits both results: 120 is enough,
    // 90 is not. The other planes stay all zero and reject nothing.
    EXPECT_TRUE(CLightPicker::IsInView(light, planes));
    light.fRadius = 45.0f;
    EXPECT_FALSE(CLightPicker::IsInView(light, planes));
}

TEST(LightPicker, TheNearestAndMostImportantLightsArePickedAndFade)
{
    auto picker = std::make_unique<CLightPicker>();
    CLightPicker::LightPool& pool = picker->GetCastPool();
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 0.5f})
        ASSERT_NE(CLightPicker::AddLightDesc(pool, Light(x, 2)), 0u);
    // At 0.1 this light is nearer than all the kind-2 lights, so its kind alone can keep it out:
    // kind is weighed before distance.
    const uint32_t far3 = CLightPicker::AddLightDesc(pool, Light(0.1f, 3));
    ASSERT_NE(far3, 0u);
    picker->Update({0, 0, 0}, Ns(1.0f), kOpen, {0, 0, 0});
    ASSERT_EQ(picker->GetCastOutputCount(), 4);
    EXPECT_FALSE(Picked(*picker, 4.0f)) << "the farthest of kind 2 is dropped";
    EXPECT_FALSE(Picked(*picker, 0.1f)) << "a kind-3 light never replaces a kind-2 one";
    EXPECT_TRUE(Picked(*picker, 0.5f));

    // Past the refresh frames a light that leaves the pick fades out over its second.
    picker->Update({0, 0, 0}, Ns(1.1f), kOpen, {0, 0, 0});
    picker->Update({0, 0, 0}, Ns(1.2f), kOpen, {0, 0, 0});
    SLightDesc* nearest = nullptr;
    // IsUsed is asked before a slot is read, as a free slot holds no light of this test. At gives
    // the pool's own entry, so clearing bEnabled through the pointer takes effect at the next
    // Update while the slot stays in use.
    for (int32_t slot = 0; slot < CLightPicker::LightPool::kCapacity; ++slot)
        if (pool.IsUsed(slot) && pool.At(slot).vPosition.x == 0.5f) nearest = &pool.At(slot);
    ASSERT_NE(nearest, nullptr);
    nearest->bEnabled = 0;
    // The fade runs from the first update that finds the light off, here 1.5 s, over fFadeTime = 1
    // s. The factor is 1 now, 1 - 0.5 = 0.5 at 2.0 s, and the light is gone by 2.6 s, past the end
    // at 2.5 s. Until then it keeps its place among the four.
    picker->Update({0, 0, 0}, Ns(1.5f), kOpen, {0, 0, 0});
    ASSERT_TRUE(Picked(*picker, 0.5f)) << "still fading out";
    // When the light is not found, colour keeps its earlier value: 0 before the first check, 1
    // before the second. Neither meets the check that follows, so a missing light fails the test
    // too.
    float colour = 0.0f;
    for (int32_t i = 0; i < picker->GetCastOutputCount(); ++i)
        if (picker->GetCastOutput(i).vPosition.x == 0.5f) colour = picker->GetCastOutput(i).vColor[0];
    EXPECT_NEAR(colour, 1.0f, 1e-4f) << "the fade has just begun";
    picker->Update({0, 0, 0}, Ns(2.0f), kOpen, {0, 0, 0});
    for (int32_t i = 0; i < picker->GetCastOutputCount(); ++i)
        if (picker->GetCastOutput(i).vPosition.x == 0.5f) colour = picker->GetCastOutput(i).vColor[0];
    EXPECT_NEAR(colour, 0.5f, 1e-3f) << "half way";
    picker->Update({0, 0, 0}, Ns(2.6f), kOpen, {0, 0, 0});
    EXPECT_FALSE(Picked(*picker, 0.5f)) << "gone after its second";
    EXPECT_TRUE(Picked(*picker, 4.0f)) << "the next light fades in";

    // A light that leaves the pick as the view jumps 400 units goes at once.
    SLightDesc* second = nullptr;
    for (int32_t slot = 0; slot < CLightPicker::LightPool::kCapacity; ++slot)
        if (pool.IsUsed(slot) && pool.At(slot).vPosition.x == 1.0f) second = &pool.At(slot);
    ASSERT_NE(second, nullptr);
    second->bEnabled = 0;
    // An ordinary fade would still show this light at full colour, since this is the first update
    // to find it off. Its absence therefore comes from the jump and not from elapsed time.
    picker->Update({400, 0, 0}, Ns(2.7f), kOpen, {400, 0, 0});
    EXPECT_FALSE(Picked(*picker, 1.0f));
}

TEST(LightPicker, DirectionalLightsShareThePlacesWithNoCastLights)
{
    auto picker = std::make_unique<CLightPicker>();
    for (int i = 0; i < 2; ++i)
    {
        SDirLight* dir = nullptr;
        picker->GetDirPool().Acquire(dir);
        ASSERT_NE(dir, nullptr);
        dir->iKind = 2;
        dir->bEnabled = 1;
    }
    for (float x : {1.0f, 2.0f, 3.0f})
        CLightPicker::AddLightDesc(picker->GetNoCastPool(), Light(x, 2));
    // Of four places the directional lights take 2 and one is held back, which leaves 4 - 2 - 1 =
    // 1 for three candidates. With a kind-0 light in the pool it is 4 - 2 = 2, even though that
    // light is the farthest.
    picker->Update({0, 0, 0}, Ns(1.0f), kOpen, {0, 0, 0});
    EXPECT_EQ(picker->GetDirOutputCount(), 2);
    EXPECT_EQ(picker->GetNoCastOutputCount(), 1) << "one place held back without a kind-0 light";
    CLightPicker::AddLightDesc(picker->GetNoCastPool(), Light(9.0f, 0));
    picker->Update({0, 0, 0}, Ns(1.1f), kOpen, {0, 0, 0});
    EXPECT_EQ(picker->GetNoCastOutputCount(), 2) << "a kind-0 light gives the place back";
}

TEST(LightPicker, TheBuildTakesTheScenesLightsOutOfItsGraph)
{
    using namespace Gap::Sg;
    Gap::igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    auto makeSet = [&](const char* name)
    {
        igLightSet* set = igLightSet::instantiateFromPool(nullptr);
        set->setName(name);
        root->appendChild(set);
        return set;
    };
    auto makeLight = [](int32_t type)
    {
        igLight* light = igLight::instantiateFromPool(nullptr);
        light->_lightType = type;
        return light;
    };
    // The codes stand in the name of the set and apply to the lights inside it; the lights
    // themselves are given no names.
    igLightSet* torch = makeSet("torch$FT0.5,2,0");
    igLight* fire = makeLight(1);
    fire->_position = {10, 20, 30};
    fire->_diffuse[0] = 0.5f;
    torch->appendLight(fire);
    igLightSet* lamps = makeSet("lamp$$nocast$$");
    lamps->appendLight(makeLight(1));
    igLightSet* sun = makeSet("sun noworld");
    igLight* ambient = makeLight(0);
    ambient->_ambient[0] = 0.2f;
    // Both lights of this set are type 0. With diffuse and specular at 0 this one has just its
    // ambient colour to give, so it ends up in the scene's ambient light and takes no directional
    // slot.
    for (float* c : {ambient->_diffuse, ambient->_specular})
        c[0] = c[1] = c[2] = 0.0f;
    sun->appendLight(ambient);
    igLight* ray = makeLight(0);
    ray->_direction = {0, 1, 0};
    sun->appendLight(ray);

    auto picker = std::make_unique<CLightPicker>();
    // From here on the checks read root and the picker, not the raw set and light pointers: the
    // sets have left the graph, which may have been all that kept them alive.
    picker->BuildFromScene(root.get());
    EXPECT_EQ(root->getChildCount(), 0) << "the emptied light sets left the graph";
    EXPECT_EQ(picker->GetBuiltCastCount(), 1);
    EXPECT_EQ(picker->GetBuiltNoCastCount(), 1);
    EXPECT_EQ(picker->GetBuiltWorldDirCount(), 0) << "a noworld light is no world light";
    EXPECT_EQ(picker->GetDirPool().GetUsed(), 1) << "the ambient light is no directional light";
    EXPECT_FLOAT_EQ(picker->GetSceneAmbient()[0], 0.2f);
    // Slot 0 is the torch's light, the one light built into the cast pool; the lamp's light went
    // to the no-cast pool.
    const SLightDesc& built = picker->GetCastPool().At(0);
    EXPECT_EQ(built.iAnim, 5);
    EXPECT_EQ(built.iKind, 2);
    EXPECT_FLOAT_EQ(built.vPosition.z, 30.0f);
    EXPECT_FLOAT_EQ(built.vAttenuation.z, 5e-5f) << "no quadratic term: the default";
    EXPECT_FLOAT_EQ(built.fFadeTime, 1.0f);
}

TEST(LightPicker, AFullPoolRefusesAnAdd)
{
    auto picker = std::make_unique<CLightPicker>();
    for (int i = 0; i < CLightPicker::LightPool::kCapacity; ++i)
        ASSERT_NE(CLightPicker::AddLightDesc(picker->GetCastPool(), Light(float(i), 2)), 0u);
    EXPECT_EQ(CLightPicker::AddLightDesc(picker->GetCastPool(), Light(0.0f, 2)), 0u);
}
