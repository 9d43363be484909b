// The scene library's classes: their reflected fields, the shader-effect id enum, the
// shader-effect traversal's states around a geometry, fake point lights, data-pump
// drivers and sorter switchers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gap/Geometry.h"
#include "gap/SceneInfo.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/FakePointLights.h"
#include "render/scenelib/FrustCullTraversal.h"
#include "render/scenelib/MovieNode.h"
#include "render/scenelib/OmniShadowMapTraversal.h"
#include "render/scenelib/ProcGeometryNode.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/SorterSwitcher.h"
#include "render/scenelib/ViewFlags.h"
#include "render/scenelib/WardrixParticles.h"
#include "render/scenelib/ZipFile.h"

using namespace Gap::Sg;
using namespace Tolan::SceneLib;
using Gap::igSmartPointer;
using Gap::Core::igMetaObject;

namespace
{
// The expected values of one reflected field. Both default members are compared for every row, so
// a row that leaves the floats as {} also demands four zeros there.
struct SFieldRow
{
    const char* m_name;
    Gap::Core::igMetaFieldKind m_kind;
    int64_t m_iDefault;
    float m_afDefault[4];
    uint8_t m_marks;
};

// Puts a class and its fields on one line for the failure trace. Of the four float defaults it
// prints the first and the last.
std::string Describe(const igMetaObject* meta)
{
    std::string out = meta->getName();
    for (int i = 0; i < meta->getFieldCount(); ++i)
    {
        const Gap::Core::igMetaField* f = meta->getField(i);
        out += " | " + std::string(f->m_name) + " kind " + std::to_string(f->m_kind) + " default " +
               std::to_string(f->m_iDefault) + "/" + std::to_string(f->m_afDefault[0]) + "," +
               std::to_string(f->m_afDefault[3]) + " marks " + std::to_string(f->m_marks);
    }
    return out;
}
} // namespace

TEST(SceneLibClassesTest, EveryClassHasItsReflectedFieldsInOrderWithDefaultsAndMarks)
{
    using namespace Gap::Core;
    struct SClass
    {
        const igMetaObject* m_meta;
        std::vector<SFieldRow> m_fields;
    };
    // Building this table calls each class's accessor, so the classes are registered before the
    // loop looks them up by name. An empty list demands that the class reports no fields.
    const SClass classes[] = {
        {igColorAttrPool::getClassMeta(), {}},
        {igFakePointLightPool::getClassMeta(),
         {{"_mLightPool", kFieldObjectRef, 0, {}, 0},
          {"_mLightAttrPool", kFieldObjectRef, 0, {}, 0},
          {"_mFreeIdx", kFieldInt32, 0, {}, 0}}},
        {igMaterialAttrPool::getClassMeta(), {}},
        {igProcGeometry::getClassMeta(),
         {{"_mPGGs", kFieldObjectRef, 0, {}, kFieldCreatedWithObject},
          {"_mIsLit", kFieldBool, 0, {}, 0},
          {"_autoStitch", kFieldBool, 0, {}, 0}}},
        {igOmniShadowMapTraversal::getClassMeta(),
         {{"_commonTravFuncsWithAttrSetOverride", kFieldObjectRef, 0, {}, kFieldCreatedWithObject},
          {"_flagAttrs", kFieldObjectRefArray, 0, {}, 0}}},
        {igProxyFile::getClassMeta(),
         {{"_offset", kFieldInt32, 0, {}, 0},
          {"_size", kFieldUnsignedInt, 0, {}, 0},
          {"_isBinary", kFieldBool, 0, {}, 0},
          {"_fBuf", kFieldMemoryRef, 0, {}, 0}}},
        {igViewFlagAttr::getClassMeta(), {{"_flags", kFieldUnsignedInt, 0, {}, 0}}},
        {igWardrixParticleArray::getClassMeta(),
         {{"_internalVertexArray", kFieldObjectRef, 0, {}, kFieldNotStored},
          {"_context", kFieldObjectRef, 0, {}, kFieldNotStored},
          {"_modelviewMatrix", kFieldRawRef, 0, {}, kFieldNotStored}}},
        {igWardrixParticleAttr::getClassMeta(),
         {{"_bUseCurrentTime", kFieldBool, 0, {}, 0},
          {"_particleArray", kFieldObjectRef, 0, {}, 0},
          {"_particleNum", kFieldUnsignedInt, 0, {}, 0},
          {"_particleOffset", kFieldUnsignedInt, 0, {}, 0},
          {"_startTime", kFieldLong, -1, {}, kFieldNotStored},
          {"_time", kFieldFloat, 0, {}, kFieldNotStored},
          {"_offset", kFieldFloat, 0, {}, 0}}},
        {tolanDataPumpDriver::getClassMeta(), {{"_mTargetDataPumps", kFieldObjectRef, 0, {}, 0}}},
        {tolanFakePointLighter::getClassMeta(),
         {{"_mRealPointLights", kFieldObjectRef, 0, {}, 0},
          {"_mFakePointLightPool", kFieldObjectRef, 0, {}, 0},
          {"_mPushedLightStateAttrs", kFieldObjectRef, 0, {}, kFieldCreatedWithObject}}},
        {tolanMovieNode::getClassMeta(), {{"_mMovieHandle", kFieldInt32, -1, {}, 0}}},
        {tolanShaderFx::getClassMeta(),
         {{"_mShaderFxBits", kFieldInt32, 0, {}, 0},
          {"_mRGBA", kFieldVec4f, 0, {1, 1, 1, 1}, 0},
          {"_mSpecular", kFieldVec4f, 0, {0, 0, 0, 0}, 0},
          {"_mShininess", kFieldFloat, 0, {0, 0, 0, 0}, 0}}},
        {tolanSorterSwitcher::getClassMeta(),
         {{"_mSorter", kFieldObjectRef, 0, {}, kFieldCreatedWithObject}}},
        {tolanZipFile::getClassMeta(),
         {{"_bIsOpen", kFieldBool, 0, {}, 0},
          {"_buffer", kFieldRawRef, 0, {}, 0},
          {"_iBufferSize", kFieldInt32, 0, {}, 0},
          {"_iSeekPosition", kFieldInt32, 0, {}, 0}}},
    };
    for (const SClass& c : classes)
    {
        // Adds the class's actual fields to any failure below, which otherwise would not say which
        // row of the table it belongs to.
        SCOPED_TRACE(Describe(c.m_meta));
        EXPECT_TRUE(c.m_meta->isRegistered());
        EXPECT_EQ(igMetaObject::find(c.m_meta->getName()), c.m_meta) << "found by its name once registered";
        // Stops the test on a different count, because the loop below indexes the class's fields
        // by the size of the expected list.
        ASSERT_EQ(c.m_meta->getFieldCount(), int(c.m_fields.size()));
        for (size_t i = 0; i < c.m_fields.size(); ++i)
        {
            const igMetaField* f = c.m_meta->getField(int(i));
            const SFieldRow& want = c.m_fields[i];
            EXPECT_STREQ(f->m_name, want.m_name);
            EXPECT_EQ(f->m_kind, want.m_kind) << want.m_name;
            EXPECT_EQ(f->m_iDefault, want.m_iDefault) << want.m_name;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(f->m_afDefault[k], want.m_afDefault[k]) << want.m_name;
            EXPECT_EQ(f->m_marks, want.m_marks) << want.m_name;
        }
    }
}

TEST(SceneLibClassesTest, TheParticleClassesDrawNothingAndTheirTimeRestartOnlySetsTheStart)
{
    igSmartPointer<igWardrixParticleAttr> attr = CreateWardrixParticleAttr(nullptr);
    ASSERT_TRUE(attr);
    // -1 is the reflected default of _startTime, so the 0 after the restart can only come from
    // restartTime.
    EXPECT_EQ(attr->m_iStartTime, -1);
    attr->restartTime();
    EXPECT_EQ(attr->m_iStartTime, 0) << "without an array too";
    attr->m_particleArray = CreateWardrixParticleArray(nullptr);
    ASSERT_TRUE(attr->m_particleArray);
    // The start is already 0 from the first restart; 5 makes the second one visible.
    attr->m_iStartTime = 5;
    attr->restartTime();
    EXPECT_EQ(attr->m_iStartTime, 0);
    EXPECT_EQ(attr->m_particleArray->getParticleCount(), 0);
    EXPECT_FALSE(attr->m_particleArray->isActive());
    // Culled like any drawable, it is recorded and draws nothing when applied.
    igSmartPointer<igAttrSet> set = igAttrSet::instantiateFromPool(nullptr);
    set->appendAttr(attr.get());
    igSmartPointer<igCommonTraversal> traversal = igCommonTraversal::instantiateFromPool(nullptr);
    traversal->traverse(set.get());
    ASSERT_EQ(traversal->getCollected()->getCount(), 1);
    // Applying with a null context works only as long as the attribute draws nothing and leaves
    // the context alone.
    traversal->getCollected()->get(0)->apply(nullptr);
}

// The igProxyFile lookup below expects null, so it needs a process in which nothing has called
// that class's getClassMeta() yet.
TEST(SceneLibClassesTest, MadeObjectsHoldTheDefaultsAndWhatIsCreatedWithThem)
{
    igSmartPointer<igOmniShadowMapTraversal> omni = CreateOmniShadowMapTraversal(nullptr);
    ASSERT_TRUE(omni->getNonCullingList()) << "made with the traversal and filled by its hook";
    // Entry i holds the flags value i, which is what lets a view mask serve as an index. The first
    // entry, one in between and the last of the 512 are checked.
    for (int i : {0, 5, 511})
        EXPECT_EQ(omni->getFlagAttr(i)->getFlags(), uint32_t(i));
    igSmartPointer<tolanMovieNode> movie = CreateMovieNode(nullptr);
    EXPECT_EQ(movie->m_iMovieHandle, -1);
    igSmartPointer<igProcGeometry> geometry = CreateProcGeometryNode(nullptr);
    EXPECT_TRUE(geometry->m_generators) << "the generator list is made with the node";
    igSmartPointer<tolanSorterSwitcher> switcher = CreateSorterSwitcher(nullptr);
    EXPECT_TRUE(switcher->m_sorter);
    igSmartPointer<tolanFakePointLighter> lighter = CreateFakePointLighter(nullptr);
    EXPECT_TRUE(lighter->m_pushedLightStateAttrs);
    // The light pool is not created with the lighter; whoever uses one assigns it, as the fake
    // light test below does.
    EXPECT_FALSE(lighter->m_fakePointLightPool);
    // Created by name once registered, as a scene file's reader does.
    EXPECT_EQ(igMetaObject::find("igProxyFile"), nullptr) << "registered only through its accessor";
    // Called for its effect: the accessor registers the class, and the lookup on the next line
    // depends on that.
    igFakePointLightPool::getClassMeta();
    const igMetaObject* meta = igMetaObject::find("igFakePointLightPool");
    ASSERT_TRUE(meta);
    igSmartPointer<Gap::Core::igObject> byName = meta->create(nullptr);
    // create() returns the base type, so a cast is needed to reach the lists. byName keeps the
    // object alive; pool only borrows it.
    auto* pool = static_cast<igFakePointLightPool*>(byName.get());
    ASSERT_TRUE(pool->m_lightPool && pool->m_lightAttrPool);
    EXPECT_EQ(pool->m_lightPool->getCount(), 110);
    EXPECT_EQ(pool->m_lightAttrPool->getCount(), 110);
    EXPECT_TRUE(pool->m_lightAttrPool->get(0)->getEnabled());
    // Attribute and light are paired by index, so attribute 0 must refer to light 0.
    EXPECT_EQ(pool->m_lightAttrPool->get(0)->getLight(), pool->m_lightPool->get(0));
}

// Each enum value is a bit number, not a mask. FX_ALPHA is 2, so its bit is 1 << 2 = 0x4, the
// value the disable-mask cases below use.
TEST(SceneLibClassesTest, ShaderFxIdIsAMetaEnumWithTheBitsOfItsIds)
{
    const Gap::Core::igMetaEnum& e = GetShaderFxIDMetaEnum();
    EXPECT_EQ(Gap::Core::igMetaEnum::find("EShaderFxID"), &e);
    const char* const names[] = {"FX_FULLBRIGHT", "FX_TINT",      "FX_ALPHA",    "FX_ALPHA_ADD",
                                 "FX_DRAW_SOLID", "FX_DEPTHHACK", "FX_SPECULAR", "FX_INVALID"};
    ASSERT_EQ(e.getCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_STREQ(e.getEntryName(i), names[i]);
        EXPECT_EQ(e.getEntryValue(i), i);
        EXPECT_EQ(1u << e.getEntryValue(i), 1u << i) << names[i] << " bit 0x" << std::hex << (1u << i);
    }
    // Starts at a value that is no entry's, so a findValue that returned true without writing
    // would be caught.
    int32_t value = -1;
    EXPECT_TRUE(e.findValue("FX_SPECULAR", value));
    EXPECT_EQ(value, kFxSpecular);
}

namespace
{
// Restores the default list's function of a class after a test installed its own.
class CInstalled
{
  public:
    // The previous function is read in the initialiser list, before the body replaces it. The
    // default list is shared by all traversals that use it, so a function left behind would change
    // later tests.
    CInstalled(const igMetaObject* meta, igTraversalFunction function)
        : m_meta(meta), m_previous(igCommonTraversal::getDefaultFunctionList()->getInstalled(meta))
    {
        igCommonTraversal::getDefaultFunctionList()->setFunction(meta, function);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~CInstalled() { igCommonTraversal::getDefaultFunctionList()->setFunction(m_meta, m_previous); }

  private:
    const igMetaObject* m_meta;
    igTraversalFunction m_previous;
};

// One shader-effect scene and the class names of the attributes expected in front of the
// geometry's drawable, in order.
struct SFxCase
{
    const char* m_name;
    uint32_t m_uBits;
    uint32_t m_uInnerBits; // a shader-effect node inside the first (0: none)
    bool m_bParentAdditive;
    uint32_t m_uDisableMask;
    std::vector<std::string> m_pushed;
};

// The attributes pushed between the parent's and the geometry's drawable.
std::vector<const igAttr*> PushedAround(const SFxCase& c, igMaterialAttr* material)
{
    igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    igSmartPointer<igAttrSet> parent = igAttrSet::instantiateFromPool(nullptr);
    root->appendChild(parent.get());
    // Counts what the parent itself contributes, so the loop at the end can skip it: 1 for the
    // material, or 3 when additive blending is on.
    int parentAttrs = 1;
    parent->appendAttr(material);
    if (c.m_bParentAdditive)
    {
        igSmartPointer<igBlendStateAttr> on = igBlendStateAttr::instantiateFromPool(nullptr);
        on->setEnabled(true);
        igSmartPointer<igBlendFunctionAttr> additive = igBlendFunctionAttr::instantiateFromPool(nullptr);
        // The second argument is the destination factor; 1 is also what the FX_ALPHA_ADD case
        // expects from getDest().
        additive->setFunctions(4, 1);
        parent->appendAttr(on.get());
        parent->appendAttr(additive.get());
        parentAttrs += 2;
    }
    igSmartPointer<tolanShaderFx> fx = CreateShaderFxNode(nullptr);
    fx->m_uShaderFxBits = c.m_uBits;
    // The values differ from the material's own, so the checks can tell which ones were copied:
    // 0.5 for alpha, 0.25 for specular and 12 for shininess. The colour part keeps its default of
    // 1, which leaves diffuse colours as they are.
    fx->m_afRGBA[3] = 0.5f;
    fx->m_afSpecular[0] = 0.25f;
    fx->m_fShininess = 12.0f;
    parent->appendChild(fx.get());
    igGroup* holder = fx.get();
    igSmartPointer<tolanShaderFx> inner;
    // The inner node goes between the outer one and the geometry, so the geometry is under both
    // sets of bits.
    if (c.m_uInnerBits)
    {
        inner = CreateShaderFxNode(nullptr);
        inner->m_uShaderFxBits = c.m_uInnerBits;
        fx->appendChild(inner.get());
        holder = inner.get();
    }
    igSmartPointer<igGeometry> geometry = igGeometry::instantiateFromPool(nullptr);
    igSmartPointer<igDrawableAttr> drawable = igDrawableAttr::instantiateFromPool(nullptr);
    geometry->appendAttr(drawable.get());
    holder->appendChild(geometry.get());

    // Lasts until this function returns, which covers the walk. The traversal takes its functions
    // from the default list, so this has to come before it.
    CInstalled installed(tolanShaderFx::getClassMeta(), TraverseShaderFx);
    // The mask is global to the shader effects. It is set just for this walk and put back to 0
    // right after, so the next case starts with nothing disabled.
    SetShaderFxDisableMask(c.m_uDisableMask);
    igSmartPointer<igCommonTraversal> traversal = igCommonTraversal::instantiateFromPool(nullptr);
    traversal->traverse(root.get());
    SetShaderFxDisableMask(0);
    std::vector<const igAttr*> pushed;
    igAttrList* collected = traversal->getCollected();
    // Starts after the parent's attributes and stops at the geometry's drawable, which leaves
    // exactly what the effects put between them.
    for (int i = parentAttrs; i < collected->getCount() && collected->get(i) != drawable.get(); ++i)
        pushed.push_back(collected->get(i));
    // These are plain pointers and the traversal ends here, so the attributes must be kept alive
    // elsewhere. The caller releases the effects' pools and shared attributes after its last look
    // at them.
    return pushed;
}
} // namespace

TEST(SceneLibClassesTest, ShaderEffectsPushTheirStatesAroundEachGeometry)
{
    // The shared attributes must exist before the first walk that pushes them; the two calls at
    // the end of the test are the counterpart.
    InitShaderFxAttrs(nullptr);
    const uint32_t kFull = 1u << kFxFullbright, kSolid = 1u << kFxDrawSolid, kAlpha = 1u << kFxAlpha,
                   kAdd = 1u << kFxAlphaAdd, kSpec = 1u << kFxSpecular;
    // With additive blending already on in the parent, FX_ALPHA pushes no blend attributes of its
    // own. In the nested case the outer node decides: its lighting state is pushed and the inner
    // node's texture state is not.
    const SFxCase cases[] = {
        {"bits 0: a plain group", 0, 0, false, 0, {}},
        {"FX_FULLBRIGHT", kFull, 0, false, 0, {"igLightingStateAttr"}},
        {"FX_DRAW_SOLID", kSolid, 0, false, 0, {"igTextureStateAttr"}},
        {"FX_ALPHA under additive blending",
         kAlpha,
         0,
         true,
         0,
         {"igCullFaceAttr", "igAlphaStateAttr", "igMaterialAttr"}},
        {"FX_ALPHA with FX_ALPHA_ADD",
         kAlpha | kAdd,
         0,
         false,
         0,
         {"igBlendStateAttr", "igBlendFunctionAttr", "igCullFaceAttr", "igAlphaStateAttr", "igMaterialAttr"}},
        {"FX_ALPHA_ADD alone",
         kAdd,
         0,
         false,
         0,
         {"igBlendStateAttr", "igBlendFunctionAttr", "igCullFaceAttr", "igAlphaStateAttr", "igMaterialAttr"}},
        {"FX_SPECULAR alone, lighting on", kSpec, 0, false, 0, {"igMaterialAttr"}},
        {"disable mask 0x4 with FX_ALPHA", kAlpha, 0, false, 0x4, {}},
        {"a node inside another", kFull, kSolid, false, 0, {"igLightingStateAttr"}},
    };
    for (const SFxCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A new material for each case, held here until the comparisons are done, so a copy's
        // address can't be confused with it.
        igSmartPointer<igMaterialAttr> material = igMaterialAttr::instantiateFromPool(nullptr);
        const float diffuse[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        material->setDiffuse(diffuse);
        const std::vector<const igAttr*> pushed = PushedAround(c, material.get());
        std::vector<std::string> names;
        for (const igAttr* attr : pushed)
            names.push_back(attr->getMeta()->getName());
        // Compares the order as well as the set of attributes.
        EXPECT_EQ(names, c.m_pushed);
        for (const igAttr* attr : pushed)
        {
            if (attr->getMeta() == &igBlendFunctionAttr::s_meta)
            {
                // With FX_ALPHA and FX_ALPHA_ADD together the destination is 5, and with
                // FX_ALPHA_ADD alone it is 1.
                EXPECT_EQ(static_cast<const igBlendFunctionAttr*>(attr)->getDest(),
                          c.m_uBits & kAlpha ? 5 : 1)
                    << "alpha blending wins over additive";
            }
            if (attr->getMeta() != &igMaterialAttr::s_meta) continue;
            const auto* copy = static_cast<const igMaterialAttr*>(attr);
            EXPECT_NE(copy, material.get()) << "a pooled copy";
            EXPECT_FLOAT_EQ(copy->getDiffuse()[0], 0.2f) << "no tint: colours unchanged";
            // Either alpha effect replaces the material's alpha of 1.0 with the node's 0.5.
            // FX_SPECULAR alone must leave the 1.0 in place.
            EXPECT_FLOAT_EQ(copy->getDiffuse()[3], c.m_uBits & (kAlpha | kAdd) ? 0.5f : 1.0f);
            // Looks at the one case that has no other bit set, where the node's specular values
            // have to reach the copy.
            if (c.m_uBits == kSpec)
            {
                EXPECT_FLOAT_EQ(copy->getSpecular()[0], 0.25f);
                EXPECT_FLOAT_EQ(copy->getShininess(), 12.0f);
            }
        }
    }
    // Both calls come after the loop because the pushed attributes are read inside it.
    ResetShaderFxPools();
    ReleaseShaderFxAttrs();
}

TEST(SceneLibClassesTest, HasShaderFxHonoursTheDisableMask)
{
    igSmartPointer<tolanShaderFx> fx = CreateShaderFxNode(nullptr);
    fx->m_uShaderFxBits = (1u << kFxAlpha) | (1u << kFxTint);
    EXPECT_TRUE(HasShaderFx(fx.get(), kFxAlpha));
    // 0x4 is the bit of FX_ALPHA (1 << 2). FX_TINT is 1 << 1 = 0x2, so it must still be reported.
    SetShaderFxDisableMask(0x4);
    EXPECT_FALSE(HasShaderFx(fx.get(), kFxAlpha));
    EXPECT_TRUE(HasShaderFx(fx.get(), kFxTint));
    SetShaderFxDisableMask(0);
    // The bits are 32 wide and a shift by 40 is undefined in C++, so an id out of range has to be
    // answered before any shift. The mask is 0 again, so the false comes from the id.
    EXPECT_FALSE(HasShaderFx(fx.get(), 40));
    EXPECT_FALSE(HasShaderFx(nullptr, kFxTint));
}

TEST(SceneLibClassesTest, FakePointLightsAreAttenuatedAndHandedOutUntilTheFrameReset)
{
    igSmartPointer<igLight> real = igLight::instantiateFromPool(nullptr);
    // Only x is set, so the distance to an object at the origin is 100 and its square is 10000.
    real->_position.x = 100.0f;
    const float colour[4] = {0.5f, 0.25f, 1.0f, 0.8f};
    for (int i = 0; i < 4; ++i)
        real->_diffuse[i] = colour[i];
    // With all three factors 0 the divisor would be 0 as well. That case must give a factor of 1
    // instead of a division by zero.
    real->_attenuation = {0.0f, 0.0f, 0.0f};
    igSmartPointer<igLightAttr> fake = igLightAttr::instantiateFromPool(nullptr);
    ComputeFakePointLight(*real, {0, 0, 0}, *fake);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(fake->m_afDiffuse[i], colour[i]) << "attenuation (0, 0, 0): k = 1";
        // Only the diffuse part is carried over; ambient and specular must be zero so that the
        // fake light adds nothing through them.
        EXPECT_EQ(fake->m_afAmbient[i], 0.0f);
        EXPECT_EQ(fake->m_afSpecular[i], 0.0f);
    }
    // The direction is object minus light, 0 - 100 = -100, and is left at full length, not
    // normalised.
    EXPECT_FLOAT_EQ(fake->m_afDirection[0], -100.0f) << "aimed from the point light at the object";
    real->_attenuation.z = 0.01f; // q = 0.01 * 100^2 = 100
    ComputeFakePointLight(*real, {0, 0, 0}, *fake);
    // The colour is divided by q: 0.5 / 100 = 0.005. The same attribute is filled again, so the
    // earlier 0.5 must be overwritten.
    EXPECT_FLOAT_EQ(fake->m_afDiffuse[0], 0.005f);

    // A lighter over three real lights whose pool has two fake lights left this frame.
    igSmartPointer<tolanFakePointLighter> lighter = CreateFakePointLighter(nullptr);
    // The lighter comes without a pool or real lights, so both are assigned before it is applied.
    lighter->m_fakePointLightPool = CreateFakePointLightPool(nullptr);
    lighter->m_realPointLights = igLightStateSet::instantiateFromPool(nullptr);
    for (int i = 0; i < 3; ++i)
        lighter->m_realPointLights->appendLight(igLight::instantiateFromPool(nullptr));
    igFakePointLightPool& pool = *lighter->m_fakePointLightPool;
    // Takes 108 of the pool's 110 lights, which leaves two for three real lights.
    for (int i = 0; i < 108; ++i)
        ASSERT_TRUE(AllocFakePointLight(pool));
    igSmartPointer<igCommonTraversal> traversal = igCommonTraversal::instantiateFromPool(nullptr);
    ApplyFakePointLights(traversal.get(), *lighter);
    // Running out in the middle is no failure: the lights that were handed out stay pushed and the
    // rest are skipped.
    EXPECT_EQ(lighter->m_pushedLightStateAttrs->getCount(), 2) << "the third real light gets none";
    EXPECT_EQ(traversal->getAttrStack().getLightStateCount(), 2) << "pushed as light states";
    // The list holds the same objects as the stack, in the same order; it is the lighter's record
    // of what it pushed.
    EXPECT_EQ(traversal->getAttrStack().getLightState(1), lighter->m_pushedLightStateAttrs->get(1));
    EXPECT_EQ(traversal->getAttrStack().getDepth(), 0) << "no other state pushed";
    // Takes the light states off the stack but does not return them to the pool, so the allocation
    // below still fails.
    RemoveFakePointLights(traversal.get(), *lighter);
    EXPECT_EQ(traversal->getAttrStack().getLightStateCount(), 0);
    EXPECT_FALSE(AllocFakePointLight(pool)) << "110 handed out";
    // The next frame hands them out again.
    ResetShaderFxPools();
    // The reset is given no pool, yet it must reach this one and set its index back to 0. After
    // that all three real lights get a fake one.
    EXPECT_EQ(pool.m_iFreeIdx, 0);
    ApplyFakePointLights(traversal.get(), *lighter);
    EXPECT_EQ(lighter->m_pushedLightStateAttrs->getCount(), 3);
    RemoveFakePointLights(traversal.get(), *lighter);
}

namespace
{
// Shared by all the pumps, so that the order of updates across them can be seen. It has to be
// cleared before a run.
std::vector<int> g_updates;
struct CLogPump : igDataPump
{
    int m_iId = 0;
    // -1 marks a pump that has not been updated.
    int64_t m_iTime = -1;
    void update(int64_t time) override
    {
        g_updates.push_back(m_iId);
        m_iTime = time;
    }
};

// A traversal function is a plain function with no room for state of its own, so the sorter it
// sees is left in a global.
Gap::Core::igObject* g_pSorterSeen = nullptr;
int RecordSorter(igCommonTraversal* traversal, igNode*)
{
    g_pSorterSeen = traversal->getSorter();
    return kTraverseContinue;
}
} // namespace

TEST(SceneLibClassesTest, DataPumpDriversUpdateLastFirstAndSorterSwitchersSetTheirSorter)
{
    igSmartPointer<tolanDataPumpDriver> driver = CreateDataPumpDriver(nullptr);
    // This list is not created with the driver, so it has to be set before pumps can be added.
    driver->m_targetDataPumps = Gap::Core::igObjectList::instantiateFromPool(nullptr);
    std::vector<igSmartPointer<CLogPump>> pumps;
    for (int i = 0; i < 3; ++i)
    {
        pumps.push_back(Gap::Core::instantiateFromPool<CLogPump>(nullptr));
        pumps.back()->m_iId = i;
        driver->m_targetDataPumps->append(pumps.back().get());
    }
    igSmartPointer<igCommonTraversal> traversal = igCommonTraversal::instantiateFromPool(nullptr);
    // The pumps must receive this time unchanged.
    traversal->setTime(2'000'000'000);
    g_updates.clear();
    // The function is called directly, so nothing has to be installed for the driver's class.
    EXPECT_EQ(TraverseDataPumpDriver(traversal.get(), driver.get()), kTraverseContinue);
    EXPECT_EQ(g_updates, (std::vector<int>{2, 1, 0}));
    // Pump 0 is the last one updated, so it also shows that the time stays the same through the
    // loop.
    EXPECT_EQ(pumps[0]->m_iTime, 2'000'000'000);

    // Replaces the function for geometries, so the visit to the child records the sorter that is
    // active at that moment.
    CInstalled record(&igGeometry::s_meta, RecordSorter);
    igSmartPointer<tolanSorterSwitcher> switcher = CreateSorterSwitcher(nullptr);
    igSmartPointer<igGeometry> child = igGeometry::instantiateFromPool(nullptr);
    switcher->appendChild(child.get());
    igSmartPointer<igSorter> own = igSorter::instantiateFromPool(nullptr);
    // Gives the traversal a sorter of its own first; otherwise putting it back could not be told
    // from clearing it.
    traversal->setSorter(own.get());
    TraverseSorterSwitcher(traversal.get(), switcher.get());
    EXPECT_EQ(g_pSorterSeen, switcher->m_sorter.get()) << "the children run with the node's sorter";
    EXPECT_EQ(traversal->getSorter(), own.get()) << "the traversal's own is put back";
}

TEST(SceneLibClassesTest, ZipFileKeepsNoNameAndFailsWhatItCannotDo)
{
    igSmartPointer<tolanZipFile> file = tolanZipFile::instantiateFromPool(nullptr);
    EXPECT_EQ(file->getMeta(), tolanZipFile::getClassMeta());
    EXPECT_EQ(file->openMode(0), 0);
    const char* name = "maps/demo_zone.igb";
    // Both sides are pointers, so this checks that the same address comes back, not just an equal
    // string.
    EXPECT_EQ(file->setFileName(name), name);
    EXPECT_STREQ(file->getFileName(), "") << "no name is kept";
    EXPECT_EQ(file->seek(0, 0), -1);
    EXPECT_EQ(file->tell(), -1);
    EXPECT_EQ(file->puts("x"), -1);
    // A null buffer of size 0 is passed, so the call must fail before it writes anything.
    EXPECT_EQ(file->gets(nullptr, 0), nullptr);
    igSmartPointer<igProxyFile> proxy = CreateProxyFile(nullptr);
    // Unlike the zip file, which answers 0, the proxy accepts the mode. It still can't open
    // anything, and a read on it returns 0 without touching the null buffer.
    EXPECT_EQ(proxy->openMode(0), 1);
    EXPECT_FALSE(proxy->open("x", "rb"));
    EXPECT_EQ(proxy->read(nullptr, 1, 1), 0);
}

namespace
{
// A geometry with a drawable inside a group bounded by a box from lo to hi on x.
igSmartPointer<igGroup> BoxedGeometry(float lo, float hi, igDrawableAttr* drawable)
{
    igSmartPointer<igGroup> group = igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Gap::Math::igAABox> box = Gap::Math::igAABox::instantiateFromPool(nullptr);
    box->_min = {lo, -1, -1};
    box->_max = {hi, 1, 1};
    // The bound is on the group and not on the geometry, so culling has to drop the child along
    // with its parent.
    group->setBound(box.get());
    igSmartPointer<igGeometry> geometry = igGeometry::instantiateFromPool(nullptr);
    geometry->appendAttr(drawable);
    group->appendChild(geometry.get());
    return group;
}
} // namespace

TEST(SceneLibClassesTest, TheFrustumTraversalCullsByItsSixPlanes)
{
    igSmartPointer<tolanFrustCullTraversal> traversal = CreateFrustCullTraversal(nullptr);
    // Keeps x >= 0. With just this plane set, the y and z extents of the boxes play no part.
    const float keepPositiveX[4] = {1, 0, 0, 0};
    SetFrustumPlane(traversal.get(), 0, keepPositiveX);
    // Six planes mean indexes 0 to 5. The refused call must also leave the mask alone, so it still
    // holds bit 0 only.
    EXPECT_FALSE(traversal->setPlane(6, keepPositiveX));
    EXPECT_EQ(traversal->getBaseMask(), 1u);
    igSmartPointer<igDrawableAttr> outside = igDrawableAttr::instantiateFromPool(nullptr);
    igSmartPointer<igDrawableAttr> inside = igDrawableAttr::instantiateFromPool(nullptr);
    igSmartPointer<igDrawableAttr> straddling = igDrawableAttr::instantiateFromPool(nullptr);
    igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    // The box from -10 to -5 lies wholly behind the plane and is dropped. The one from -5 to 5 is
    // cut by it and must be kept.
    root->appendChild(BoxedGeometry(-10, -5, outside.get()).get());
    root->appendChild(BoxedGeometry(5, 10, inside.get()).get());
    root->appendChild(BoxedGeometry(-5, 5, straddling.get()).get());
    traversal->traverse(root.get());
    igAttrList* collected = traversal->getCollected();
    // Stops here on a wrong count, since the two lines below index the list.
    ASSERT_EQ(collected->getCount(), 2);
    EXPECT_EQ(collected->get(0), inside.get());
    EXPECT_EQ(collected->get(1), straddling.get());

    // Seventy nested groups, every one straddling: below depth 64 the deepest kept mask
    // still tests, so an outside box there is culled and an inside one drawn.
    traversal->getCollected()->clear();
    igSmartPointer<igGroup> top = igGroup::instantiateFromPool(nullptr);
    // A plain pointer that moves down the chain; each parent holds its child, so the local smart
    // pointer may go at the end of every pass.
    igGroup* at = top.get();
    for (int i = 0; i < 70; ++i)
    {
        igSmartPointer<igGroup> next = igGroup::instantiateFromPool(nullptr);
        igSmartPointer<Gap::Math::igAABox> box = Gap::Math::igAABox::instantiateFromPool(nullptr);
        // The box runs from -100 to 100, so the plane cuts it at each level and stays in the mask.
        // A group wholly inside would drop the plane, and the outside box at the bottom would then
        // be drawn.
        box->_min = {-100, -1, -1};
        box->_max = {100, 1, 1};
        next->setBound(box.get());
        at->appendChild(next.get());
        at = next.get();
    }
    at->appendChild(BoxedGeometry(-10, -5, outside.get()).get());
    at->appendChild(BoxedGeometry(5, 10, inside.get()).get());
    traversal->traverse(top.get());
    // The list pointer from the first walk is still good because the list was emptied, not
    // replaced. The single entry shows that the test at the bottom both culls and keeps.
    ASSERT_EQ(collected->getCount(), 1);
    EXPECT_EQ(collected->get(0), inside.get());
}
