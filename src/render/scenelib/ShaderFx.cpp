// The reflected shader-effects node, its shared attributes and pools, the disable mask and
// the traversal that draws a subtree's geometry under the node's effects.
#include "render/scenelib/ShaderFx.h"

#include <type_traits>

#include "gap/AttrCache.h"
#include "gap/Geometry.h"
#include "gap/Window.h"
#include "render/scenelib/FakePointLights.h"
#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
using Gap::Core::igDeferRegistration;
using Gap::Core::igMetaObject;

// Draws a subtree's geometry under a node's effects by exchanging one entry of the default
// traversal function list. TraverseShaderFx installs DrawShaderFxGeometry for igGeometry while the
// children run and names the node in g_pActiveNode; the draw function reads that node, pushes the
// states its enabled bits ask for, draws and pops them. Fixed states come from one shared set that
// InitShaderFxAttrs has to make first; until then the subtree is traversed as a plain group. Tint,
// alpha and specular depend on the current material or colour, so they use pooled copies that last
// until ResetShaderFxPools.
igMetaObject tolanShaderFx::s_meta("tolanShaderFx", &Gap::Sg::igGroup::s_meta, sizeof(tolanShaderFx),
                                   Gap::Core::igCreateMetaInstance<tolanShaderFx>, igDeferRegistration{});
igMetaObject igColorAttrPool::s_meta("igColorAttrPool", nullptr, sizeof(igColorAttrPool),
                                     Gap::Core::igCreateMetaInstance<igColorAttrPool>, igDeferRegistration{});
igMetaObject igMaterialAttrPool::s_meta("igMaterialAttrPool", nullptr, sizeof(igMaterialAttrPool),
                                        Gap::Core::igCreateMetaInstance<igMaterialAttrPool>,
                                        igDeferRegistration{});

const igMetaObject* tolanShaderFx::getClassMeta()
{
    using T = tolanShaderFx;
    // The Vec4 and Float numbers repeat the member initialisers in the class; keep the two in
    // step.
    static const Gap::Core::igMetaField list[] = {
        fields::Number<T, &T::m_uShaderFxBits>("_mShaderFxBits", Gap::Core::kFieldInt32),
        fields::Vec4<T, &T::m_afRGBA>("_mRGBA", 1, 1, 1, 1),
        fields::Vec4<T, &T::m_afSpecular>("_mSpecular", 0, 0, 0, 0),
        fields::Float<T, &T::m_fShininess>("_mShininess", 0.0f),
    };
    return fields::RegisterOnce(s_meta, list);
}

const igMetaObject* igColorAttrPool::getClassMeta()
{
    return fields::RegisterOnce(s_meta);
}

const igMetaObject* igMaterialAttrPool::getClassMeta()
{
    return fields::RegisterOnce(s_meta);
}

const Gap::Core::igMetaEnum& GetShaderFxIDMetaEnum()
{
    static const Gap::Core::igMetaEnum::SEntry entries[] = {
        {"FX_FULLBRIGHT", kFxFullbright}, {"FX_TINT", kFxTint},
        {"FX_ALPHA", kFxAlpha},           {"FX_ALPHA_ADD", kFxAlphaAdd},
        {"FX_DRAW_SOLID", kFxDrawSolid},  {"FX_DEPTHHACK", kFxDepthHack},
        {"FX_SPECULAR", kFxSpecular},     {"FX_INVALID", kFxInvalid},
    };
    static const Gap::Core::igMetaEnum s_enum("EShaderFxID", entries,
                                              int(sizeof(entries) / sizeof(entries[0])));
    return s_enum;
}

tolanShaderFx* CreateShaderFxNode(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanShaderFx*>(tolanShaderFx::getClassMeta()->create(pool));
}

igColorAttrPool* CreateColorAttrPool(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igColorAttrPool*>(igColorAttrPool::getClassMeta()->create(pool));
}

igMaterialAttrPool* CreateMaterialAttrPool(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igMaterialAttrPool*>(igMaterialAttrPool::getClassMeta()->create(pool));
}

namespace
{
bool g_bShaderFxInitialised = false;
uint32_t g_uDisableMask = 0;
// Non-null only while TraverseShaderFx runs a node's children. No reference is held.
tolanShaderFx* g_pActiveNode = nullptr;
// Kept to the end of the process: the engine's pools may go before it at exit.
SShaderFxAttrs& SharedAttrs()
{
    static auto* s_attrs = new SShaderFxAttrs();
    return *s_attrs;
}

constexpr uint32_t Bit(int32_t id)
{
    // kFxAlphaAdd (3) gives 8. The id has to lie in 0 .. 31, as a wider shift is undefined.
    return 1u << id;
}
} // namespace

void InitShaderFxAttrs(Gap::Core::igMemoryPool* pool)
{
    // A later call returns here and ignores its pool; only ReleaseShaderFxAttrs lets the set be
    // made again from another one.
    if (g_bShaderFxInitialised) return;
    using namespace Gap::Sg;
    using namespace Gap::Display;
    SShaderFxAttrs& attrs = SharedAttrs();
    attrs.m_blendOn = igBlendStateAttr::instantiateFromPool(pool);
    if (attrs.m_blendOn) attrs.m_blendOn->setEnabled(true);
    attrs.m_alphaBlend = igBlendFunctionAttr::instantiateFromPool(pool);
    if (attrs.m_alphaBlend)
        attrs.m_alphaBlend->setFunctions(IG_GFX_BLENDING_FUNCTION_SRC_ALPHA,
                                         IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA);
    attrs.m_additiveBlend = igBlendFunctionAttr::instantiateFromPool(pool);
    if (attrs.m_additiveBlend)
        attrs.m_additiveBlend->setFunctions(IG_GFX_BLENDING_FUNCTION_SRC_ALPHA, IG_GFX_BLENDING_FUNCTION_ONE);
    attrs.m_alphaTestOff = igAlphaStateAttr::instantiateFromPool(pool);
    attrs.m_cullOff = igCullFaceAttr::instantiateFromPool(pool);
    if (attrs.m_cullOff) attrs.m_cullOff->setMode(1);
    attrs.m_lightingOff = igLightingStateAttr::instantiateFromPool(pool);
    attrs.m_textureOff = igTextureStateAttr::instantiateFromPool(pool);
    attrs.m_depthAlways = igDepthFunctionAttr::instantiateFromPool(pool);
    if (attrs.m_depthAlways) attrs.m_depthAlways->setFunction(igDepthFunctionAttr::kAlways);
    // Each is replaced by the engine's shared attribute of the same state, which must be
    // of its class.
    const auto share = [](auto& held)
    {
        using T = typename std::remove_reference_t<decltype(held)>::element_type;
        // The exact meta object is compared, so the static_cast below is valid. When no shared
        // attribute of that class is found the pointer becomes null, and drawing then leaves that
        // one state out.
        Gap::Sg::igAttr* shared = Gap::Attrs::igAttrCache::findShared(held.get());
        held = shared && shared->getMeta() == &T::s_meta ? static_cast<T*>(shared) : nullptr;
    };
    // Sharing has to follow the setters above: the lookup goes by state, so an attribute passed in
    // earlier would be matched with its default state.
    share(attrs.m_blendOn);
    share(attrs.m_alphaBlend);
    share(attrs.m_additiveBlend);
    share(attrs.m_alphaTestOff);
    share(attrs.m_cullOff);
    share(attrs.m_lightingOff);
    share(attrs.m_textureOff);
    share(attrs.m_depthAlways);
    // Pooled copies are overwritten when handed out again: no clean-up one by one.
    attrs.m_colorPool = CreateColorAttrPool(pool);
    if (attrs.m_colorPool) attrs.m_colorPool->setPerObjectCleanup(false);
    attrs.m_materialPool = CreateMaterialAttrPool(pool);
    if (attrs.m_materialPool) attrs.m_materialPool->setPerObjectCleanup(false);
    // Set even if some attributes or pools came out null, so a non-null GetShaderFxAttrs says
    // nothing about the single members; users test each one.
    g_bShaderFxInitialised = true;
}

void ReleaseShaderFxAttrs()
{
    // Assigning an empty set drops the references held on attributes and pools. With the flag
    // cleared, GetShaderFxAttrs answers null and effect nodes fall back to plain traversal.
    SharedAttrs() = SShaderFxAttrs{};
    g_bShaderFxInitialised = false;
}

const SShaderFxAttrs* GetShaderFxAttrs()
{
    return g_bShaderFxInitialised ? &SharedAttrs() : nullptr;
}

void ResetShaderFxPools()
{
    if (g_bShaderFxInitialised)
    {
        // After this the pool may hand the same copies out again, so no pointer from
        // MakeShaderFxMaterial or MakeShaderFxColor may be used beyond it.
        if (SharedAttrs().m_colorPool) SharedAttrs().m_colorPool->reset();
        if (SharedAttrs().m_materialPool) SharedAttrs().m_materialPool->reset();
    }
    // Fake lights are handed out per drawn geometry and never given back on their own.
    ResetAllFakePointLightPools();
}

void SetShaderFxDisableMask(uint32_t mask)
{
    g_uDisableMask = mask;
}

uint32_t GetShaderFxDisableMask()
{
    return g_uDisableMask;
}

bool HasShaderFx(const tolanShaderFx* node, int32_t id)
{
    // The range test comes before the shift, which would be undefined for a negative id or one
    // above 31.
    if (!node || id < 0 || id > 31) return false;
    // With bits 0x0A (tint and additive alpha) and disable mask 0x08, 0x02 remains: id 1 answers
    // true, id 3 false.
    return ((node->m_uShaderFxBits & ~g_uDisableMask) >> id) & 1u;
}

Gap::Sg::igMaterialAttr* MakeShaderFxMaterial(const Gap::Sg::igMaterialAttr& source, const float (&rgba)[4],
                                              bool tint, bool alpha)
{
    const SShaderFxAttrs* attrs = GetShaderFxAttrs();
    Gap::Sg::igMaterialAttr* copy =
        attrs && attrs->m_materialPool ? attrs->m_materialPool->allocate() : nullptr;
    // The caller's push skips a null, so the geometry is then drawn with its current material,
    // without tint or alpha.
    if (!copy) return nullptr;
    float diffuse[4], emission[4], ambient[4], specular[4];
    for (int i = 0; i < 4; ++i)
    {
        diffuse[i] = source.getDiffuse()[i];
        emission[i] = source.getEmission()[i];
        ambient[i] = source.getAmbient()[i];
        specular[i] = source.getSpecular()[i];
    }
    // Tint replaces the red, green and blue of diffuse and emission instead of multiplying them;
    // ambient and specular stay the source's.
    for (int i = 0; tint && i < 3; ++i)
        diffuse[i] = emission[i] = rgba[i];
    // Alpha scales what the source has: a diffuse alpha of 0.8 under a node alpha of 0.5 becomes
    // 0.4.
    if (alpha)
    {
        diffuse[3] *= rgba[3];
        emission[3] *= rgba[3];
    }
    // Each property is written, changed or not, because a pooled copy can still carry the values
    // of its previous use.
    copy->setDiffuse(diffuse);
    copy->setEmission(emission);
    copy->setAmbient(ambient);
    copy->setSpecular(specular);
    copy->setShininess(source.getShininess());
    return copy;
}

Gap::Sg::igColorAttr* MakeShaderFxColor(const Gap::Sg::igColorAttr& source, const float (&rgba)[4], bool tint,
                                        bool alpha)
{
    const SShaderFxAttrs* attrs = GetShaderFxAttrs();
    Gap::Sg::igColorAttr* copy = attrs && attrs->m_colorPool ? attrs->m_colorPool->allocate() : nullptr;
    if (!copy) return nullptr;
    float colour[4];
    for (int i = 0; i < 4; ++i)
        colour[i] = source.getColor()[i];
    // Same rule as for materials: tint replaces the colour, alpha multiplies the source's own.
    for (int i = 0; tint && i < 3; ++i)
        colour[i] = rgba[i];
    if (alpha) colour[3] *= rgba[3];
    copy->setColor(colour);
    return copy;
}

int DrawShaderFxGeometry(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* geometry)
{
    using namespace Gap::Sg;
    const SShaderFxAttrs* attrs = GetShaderFxAttrs();
    tolanShaderFx* node = g_pActiveNode;
    auto* set = static_cast<igAttrSet*>(geometry);
    // Without an active node or the shared set, the geometry is drawn with no effect states.
    if (!attrs || !node) return traversal->pushAttrSet(set);
    const uint32_t m = node->m_uShaderFxBits & ~g_uDisableMask;
    const igAttrStack& stack = traversal->getAttrStack();
    int pushed = 0;
    // Counts only the attributes that applyRecord accepted, so that popAttrs at the end removes
    // exactly those. New states have to go through this helper too.
    auto push = [&](igAttr* attr)
    {
        if (attr && traversal->applyRecord(attr)) ++pushed;
    };
    if (m & Bit(kFxFullbright)) push(attrs->m_lightingOff.get());
    if (m & Bit(kFxDrawSolid)) push(attrs->m_textureOff.get());
    const bool alpha = m & Bit(kFxAlpha), alphaAdd = m & Bit(kFxAlphaAdd);
    if (alpha || alphaAdd)
    {
        // Read before blendOn is pushed: the test below needs the blending that surrounds the
        // geometry, not the one set here.
        auto* blend = static_cast<igBlendStateAttr*>(stack.getCurrent(&igBlendStateAttr::s_meta));
        const bool blending = blend && blend->getEnabled();
        if (!blending) push(attrs->m_blendOn.get());
        // When both alpha bits are set, plain alpha decides the blend factors and the additive
        // ones are not pushed.
        if (alpha)
        {
            auto* function =
                static_cast<igBlendFunctionAttr*>(stack.getCurrent(&igBlendFunctionAttr::s_meta));
            // Geometry already under additive blending keeps it.
            const bool additive = blending && function && function->getDest() == 1;
            if (!additive) push(attrs->m_alphaBlend.get());
        }
        else
            push(attrs->m_additiveBlend.get());
        push(attrs->m_cullOff.get());
        push(attrs->m_alphaTestOff.get());
    }
    const bool tint = m & Bit(kFxTint), specular = m & Bit(kFxSpecular);
    if (tint || alpha || alphaAdd || specular)
    {
        auto* lighting = static_cast<igLightingStateAttr*>(stack.getCurrent(&igLightingStateAttr::s_meta));
        const bool lit = !lighting || lighting->getEnabled();
        // The bit is tested as well as the stack, so fullbright takes the colour branch even if
        // lightingOff is null and was never pushed. No lighting attribute on the stack counts as
        // lit.
        if (!(m & Bit(kFxFullbright)) && lit)
        {
            if (auto* current = static_cast<igMaterialAttr*>(stack.getCurrent(&igMaterialAttr::s_meta)))
            {
                igMaterialAttr* copy =
                    MakeShaderFxMaterial(*current, node->m_afRGBA, tint, alpha || alphaAdd);
                // These go on the copy, replacing the source's specular values; the current
                // material itself is not altered.
                if (copy && specular)
                {
                    copy->setSpecular(node->m_afSpecular);
                    copy->setShininess(node->m_fShininess);
                }
                push(copy);
            }
        }
        else if (tint || alpha || alphaAdd)
        {
            if (auto* current = static_cast<igColorAttr*>(stack.getCurrent(&igColorAttr::s_meta)))
                push(MakeShaderFxColor(*current, node->m_afRGBA, tint, alpha || alphaAdd));
        }
    }
    if (m & Bit(kFxDepthHack)) push(attrs->m_depthAlways.get());
    int result;
    tolanFakePointLighter* lighter = GetActiveFakePointLighter();
    if (!(m & Bit(kFxFullbright)) && lighter)
    {
        // Flag 0x8 is cleared while the lights are applied and the geometry is drawn, then gets
        // its former value back, set or not.
        const bool bit3 = traversal->getRenderFlags() & 0x8u;
        traversal->setRenderFlag(0x8u, false);
        ApplyFakePointLights(traversal, *lighter);
        result = traversal->pushAttrSet(set);
        traversal->setRenderFlag(0x8u, bit3);
        // The lights go on after the effect states and come off before popAttrs, so the two nest.
        RemoveFakePointLights(traversal, *lighter);
    }
    else
        result = traversal->pushAttrSet(set);
    traversal->popAttrs(pushed);
    return result;
}

int TraverseShaderFx(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node)
{
    auto* fx = static_cast<tolanShaderFx*>(node);
    // An effect node below an active one is a plain group: its geometry is drawn with the outer
    // node's bits and colours. The bits are tested here without the disable mask, which the draw
    // function applies.
    if (!fx->m_uShaderFxBits || !GetShaderFxAttrs() || g_pActiveNode) return traversal->traverseChildren(fx);
    Gap::Sg::igTraversalFunctionList* list = Gap::Sg::igCommonTraversal::getDefaultFunctionList();
    // Whatever was installed before is kept, so geometry after this subtree is drawn as it was
    // before it.
    const Gap::Sg::igTraversalFunction previous = list->getInstalled(&Gap::Sg::igGeometry::s_meta);
    g_pActiveNode = fx;
    list->setFunction(&Gap::Sg::igGeometry::s_meta, DrawShaderFxGeometry);
    const int result = traversal->traverseChildren(fx);
    // Null is the right value to put back, since the test above lets only a null active node
    // through.
    g_pActiveNode = nullptr;
    list->setFunction(&Gap::Sg::igGeometry::s_meta, previous);
    return result;
}
} // namespace Tolan::SceneLib
