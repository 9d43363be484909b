// The reflected shader-effects node type.
#include "render/scenelib/ShaderFx.h"

#include "gap/Window.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject tolanShaderFx::s_meta("tolanShaderFx", &Gap::Sg::igGroup::s_meta,
                                              sizeof(tolanShaderFx),
                                              Gap::Core::igCreateMetaInstance<tolanShaderFx>);

tolanShaderFx* CreateShaderFxNode(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanShaderFx*>(tolanShaderFx::s_meta.create(pool));
}

namespace
{
bool g_bShaderFxInitialised = false;
// Kept to the end of the process: the engine's pools may go before it at exit.
SShaderFxAttrs& SharedAttrs()
{
    static auto* s_attrs = new SShaderFxAttrs();
    return *s_attrs;
}
} // namespace

void InitShaderFxAttrs(Gap::Core::igMemoryPool* pool)
{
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
    attrs.m_lightingOff = igLightingStateAttr::instantiateFromPool(pool);
    attrs.m_textureOff = igTextureStateAttr::instantiateFromPool(pool);
    // TODO(render): the face-culling-off and always-depth-function attributes and the
    // colour and material attribute pools, with those attribute classes.
    g_bShaderFxInitialised = true;
}

void ReleaseShaderFxAttrs()
{
    SharedAttrs() = SShaderFxAttrs{};
    g_bShaderFxInitialised = false;
}

const SShaderFxAttrs* GetShaderFxAttrs()
{
    return g_bShaderFxInitialised ? &SharedAttrs() : nullptr;
}
} // namespace Tolan::SceneLib
