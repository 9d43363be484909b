// The fake point light pool and lighter, their fields and traversals.
#include "render/scenelib/FakePointLights.h"

#include <cmath>

#include "gap/Geometry.h"
#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
using Gap::Core::igDeferRegistration;
using Gap::Core::igMetaObject;
using namespace Gap::Sg;

// Built with deferred registration: the fields are added and the class is registered in
// getClassMeta, which is why the Create functions go through that call and not straight to s_meta.
igMetaObject igFakePointLightPool::s_meta("igFakePointLightPool", &igLightSet::s_meta,
                                          sizeof(igFakePointLightPool),
                                          Gap::Core::igCreateMetaInstance<igFakePointLightPool>,
                                          igDeferRegistration{});
igMetaObject tolanFakePointLighter::s_meta("tolanFakePointLighter", &igGroup::s_meta,
                                           sizeof(tolanFakePointLighter),
                                           Gap::Core::igCreateMetaInstance<tolanFakePointLighter>,
                                           igDeferRegistration{});

namespace
{
// The pools that exist, so that a frame can give back all their lights.
constexpr int kMaxPools = 64;
// A null slot is free. constructHook takes the first free one and the destructor empties it again;
// the table holds plain pointers and no references.
igFakePointLightPool* g_apPools[kMaxPools] = {};
tolanFakePointLighter* g_pActiveLighter = nullptr;

// Run by the destructor, so that ResetAllFakePointLightPools never reaches a pool that is gone.
void ForgetPool(igFakePointLightPool* pool)
{
    for (igFakePointLightPool*& at : g_apPools)
        if (at == pool) at = nullptr;
}
} // namespace

const igMetaObject* igFakePointLightPool::getClassMeta()
{
    using T = igFakePointLightPool;
    static const Gap::Core::igMetaField list[] = {
        fields::Ref<T, &T::m_lightPool>("_mLightPool", &igLightList::s_meta),
        fields::Ref<T, &T::m_lightAttrPool>("_mLightAttrPool", &igLightStateAttrList::s_meta),
        fields::Number<T, &T::m_iFreeIdx>("_mFreeIdx", Gap::Core::kFieldInt32),
    };
    return fields::RegisterOnce(s_meta, list);
}

const igMetaObject* tolanFakePointLighter::getClassMeta()
{
    using T = tolanFakePointLighter;
    // The last field is marked as created with the object, and nothing else here makes that list;
    // without it ApplyFakePointLights returns before it takes a light.
    static const Gap::Core::igMetaField list[] = {
        fields::Ref<T, &T::m_realPointLights>("_mRealPointLights", &igLightStateSet::s_meta),
        fields::Ref<T, &T::m_fakePointLightPool>("_mFakePointLightPool", &igFakePointLightPool::s_meta),
        fields::Ref<T, &T::m_pushedLightStateAttrs>("_mPushedLightStateAttrs", &igLightStateAttrList::s_meta,
                                                    Gap::Core::kFieldCreatedWithObject),
    };
    return fields::RegisterOnce(s_meta, list);
}

igFakePointLightPool::~igFakePointLightPool()
{
    ForgetPool(this);
}

void igFakePointLightPool::constructHook()
{
    m_lightPool = igLightList::instantiateFromPool(getPool());
    m_lightAttrPool = igLightStateAttrList::instantiateFromPool(getPool());
    m_handedOut = igLightList::instantiateFromPool(getPool());
    // A light and its state are appended in step, so one index names a matching pair in both
    // lists. The first failed allocation ends the loop with the two lists still equally long.
    for (int32_t i = 0; m_lightPool && m_lightAttrPool && i < kLightCount; ++i)
    {
        Gap::igSmartPointer<igLightAttr> light = igLightAttr::instantiateFromPool(getPool());
        Gap::igSmartPointer<igLightStateAttr> state = igLightStateAttr::instantiateFromPool(getPool());
        if (!light || !state) break;
        light->m_iLightType = 0;
        state->setLight(light.get());
        state->setEnabled(true);
        m_lightPool->append(light.get());
        m_lightAttrPool->append(state.get());
    }
    for (igFakePointLightPool*& at : g_apPools)
        if (!at)
        {
            at = this;
            break;
        }
}

igFakePointLightPool* CreateFakePointLightPool(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igFakePointLightPool*>(igFakePointLightPool::getClassMeta()->create(pool));
}

tolanFakePointLighter* CreateFakePointLighter(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanFakePointLighter*>(tolanFakePointLighter::getClassMeta()->create(pool));
}

// Hands out states in list order by moving the free index on. Single lights are not given back:
// only a reset frees them, all at once. With three enabled real lights per drawn object, 36
// objects use 108 lights and the 37th gets the last two.
igLightStateAttr* AllocFakePointLight(igFakePointLightPool& pool)
{
    if (pool.m_iFreeIdx < 0 || pool.m_iFreeIdx >= igFakePointLightPool::kLightCount || !pool.m_lightAttrPool)
        return nullptr;
    igLightStateAttr* state = pool.m_lightAttrPool->get(pool.m_iFreeIdx);
    if (!state) return nullptr;
    if (pool.m_handedOut) pool.m_handedOut->append(state->getLight());
    ++pool.m_iFreeIdx;
    return state;
}

// Rewinds the index, so the same 110 states are handed out again from the first and their old
// values are overwritten by the next ComputeFakePointLight.
void ResetFakePointLights(igFakePointLightPool& pool)
{
    if (pool.m_handedOut) pool.m_handedOut->clear();
    pool.m_iFreeIdx = 0;
}

void ResetAllFakePointLightPools()
{
    for (igFakePointLightPool* pool : g_apPools)
        if (pool) ResetFakePointLights(*pool);
}

// Works out direction and attenuation once for the whole object, at its centre. For a light at the
// origin, a centre of (3, 4, 0) and attenuation (1, 0.2, 0.04), d is 5, q is 1 + 1 + 1 = 3, and a
// diffuse value of 0.9 becomes 0.3. The direction keeps its length; it is not normalised here.
void ComputeFakePointLight(const igLight& real, const Gap::Math::igVec3f& centre, igLightAttr& fake)
{
    const float dx = centre.x - real._position.x, dy = centre.y - real._position.y,
                dz = centre.z - real._position.z;
    fake.m_afDirection[0] = dx;
    fake.m_afDirection[1] = dy;
    fake.m_afDirection[2] = dz;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    float q = real._attenuation.x + real._attenuation.y * d + real._attenuation.z * d * d;
    // The negated test catches NaN as well as zero and negative sums; the light then keeps its
    // full strength instead of being divided by zero.
    if (!(q > 0.0f)) q = 1.0f;
    const float k = 1.0f / q;
    for (int i = 0; i < 3; ++i)
        fake.m_afDiffuse[i] = k * real._diffuse[i];
    fake.m_afDiffuse[3] = real._diffuse[3];
    // The fake light adds diffuse light only, and a reused light must not keep older values.
    for (int i = 0; i < 4; ++i)
        fake.m_afAmbient[i] = fake.m_afSpecular[i] = 0.0f;
    fake.m_iLightType = 0;
}

// Runs before the geometry is drawn and is paired with RemoveFakePointLights, which relies on the
// list filled here.
void ApplyFakePointLights(igCommonTraversal* traversal, tolanFakePointLighter& lighter)
{
    Gap::Math::igMatrix44f world;
    const igModelViewMatrixAttr* modelView = traversal->getModelViewMatrixAttr();
    // The attribute's matrix takes precedence over the traversal's own when there is one. The
    // translation of the product with the camera matrix serves as the object's centre, so no
    // bounding box is needed.
    Gap::Math::igMatrix44f::multiply(world, modelView ? modelView->getMatrix() : traversal->getModelViewMatrix(),
                                     traversal->getCameraMatrix());
    Gap::Math::igVec3f centre = world.getTranslation();
    centre.z += 40.0f;
    // A NaN or infinite centre would spread into the direction and the diffuse colour of each
    // light, so the origin stands in for it.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) centre = {0, 0, 0};
    igLightStateAttrList* pushed = lighter.m_pushedLightStateAttrs.get();
    if (!pushed) return;
    pushed->clear();
    igLightStateSet* real = lighter.m_realPointLights.get();
    igFakePointLightPool* pool = lighter.m_fakePointLightPool.get();
    for (int i = 0; real && pool && i < real->getLightCount(); ++i)
    {
        const igLight* light = real->getLight(i);
        if (!light || !light->_enabled) continue;
        igLightStateAttr* fake = AllocFakePointLight(*pool);
        // Once the pool is used up, the real lights later in the set are left out for this object.
        if (!fake) break;
        if (fake->getLight()) ComputeFakePointLight(*light, centre, *fake->getLight());
        pushed->append(fake);
    }
    // Light states add up: each is pushed on the stack's light states and recorded, so
    // that what is drawn below is lit by all of them.
    igAttrList* collected = traversal->getCollected();
    for (int i = 0; i < pushed->getCount(); ++i)
        if (traversal->getAttrStack().pushLightState(pushed->get(i)) && collected) collected->append(pushed->get(i));
}

void RemoveFakePointLights(igCommonTraversal* traversal, tolanFakePointLighter& lighter)
{
    igLightStateAttrList* pushed = lighter.m_pushedLightStateAttrs.get();
    if (!pushed) return;
    // Takes the states off the stack but leaves the pool's index alone, so the next object gets
    // different lights and the states already collected keep their values.
    for (int i = pushed->getCount() - 1; i >= 0; --i)
        traversal->getAttrStack().popLightState();
    pushed->clear();
}

tolanFakePointLighter* GetActiveFakePointLighter()
{
    return g_pActiveLighter;
}

// Stands in for the geometry function while a lighter's subtree is visited, and wraps the usual
// pushAttrSet in the fake lights.
int DrawFakeLitGeometry(igCommonTraversal* traversal, igNode* geometry)
{
    auto* set = static_cast<igAttrSet*>(geometry);
    auto* lighting =
        static_cast<igLightingStateAttr*>(traversal->getAttrStack().getCurrent(&igLightingStateAttr::s_meta));
    // With no lighting attribute on the stack lighting counts as on; only one that is there and
    // disabled skips the lights, which also saves pool entries.
    if ((lighting && !lighting->getEnabled()) || !g_pActiveLighter) return traversal->pushAttrSet(set);
    tolanFakePointLighter& lighter = *g_pActiveLighter;
    ApplyFakePointLights(traversal, lighter);
    const int result = traversal->pushAttrSet(set);
    RemoveFakePointLights(traversal, lighter);
    return result;
}

// Swaps the geometry function in the shared default list for the time of the subtree. Both the
// function and the active lighter are saved first and put back afterwards, so a lighter nested in
// another hands control back to the outer one, and geometry outside is drawn as before.
int TraverseFakePointLighter(igCommonTraversal* traversal, igNode* node)
{
    auto* lighter = static_cast<tolanFakePointLighter*>(node);
    igTraversalFunctionList* list = igCommonTraversal::getDefaultFunctionList();
    const igTraversalFunction previous = list->getInstalled(&igGeometry::s_meta);
    tolanFakePointLighter* outer = g_pActiveLighter;
    g_pActiveLighter = lighter;
    list->setFunction(&igGeometry::s_meta, DrawFakeLitGeometry);
    const int result = traversal->traverseChildren(lighter);
    g_pActiveLighter = outer;
    list->setFunction(&igGeometry::s_meta, previous);
    return result;
}

// The pool's lights are not pushed here; they take effect through a lighter, and the pool is
// visited as a plain group.
int TraverseFakePointLightPool(igCommonTraversal* traversal, igNode* node)
{
    return traversal->traverseChildren(static_cast<igGroup*>(node));
}
} // namespace Tolan::SceneLib
