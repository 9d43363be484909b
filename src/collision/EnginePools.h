// Engine objects made in game memory pools: each creator makes a new object of its class in
// the engine pool behind the game pool id, or the engine's default pool for an id without
// one (reported once per id). The out pointer takes the new object's one reference,
// releasing what it held; it is empty when the engine pool is full. Each returns out.
#pragma once
#include <cstdint>

#include "gap/Animation.h"
#include "gap/Geometry.h"
#include "gap/Particles.h"
#include "gap/ShaderParams.h"
#include "gap/Sg.h"
#include "gap/StateAttrs.h"
#include "gap/Texture.h"
#include "render/scenelib/OmniShadowMapTraversal.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/ProcGeometryNode.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/SorterSwitcher.h"

// The scene traversals that the render view makes (pool 7).
Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>&
CreateFrustCullTraversalInPool(Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>& out, uint32_t id);
Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>&
CreateOmniShadowMapTraversalInPool(Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>& out, uint32_t id);

// Scene-graph nodes, boxes and render attributes of models and playfields.
#define QZT_ENGINE_CREATOR(Name, Class)                                                                      \
    Gap::igSmartPointer<Class>& Create##Name##InPool(Gap::igSmartPointer<Class>& out, uint32_t id);
QZT_ENGINE_CREATOR(AABox, Gap::Math::igAABox)
QZT_ENGINE_CREATOR(AlphaFunctionAttr, Gap::Sg::igAlphaFunctionAttr)
QZT_ENGINE_CREATOR(AlphaStateAttr, Gap::Sg::igAlphaStateAttr)
QZT_ENGINE_CREATOR(AttrSet, Gap::Sg::igAttrSet)
QZT_ENGINE_CREATOR(BlendFunctionAttr, Gap::Sg::igBlendFunctionAttr)
QZT_ENGINE_CREATOR(BlendStateAttr, Gap::Sg::igBlendStateAttr)
QZT_ENGINE_CREATOR(DataPumpDriver, Tolan::SceneLib::tolanDataPumpDriver)
QZT_ENGINE_CREATOR(Geometry, Gap::Sg::igGeometry)
QZT_ENGINE_CREATOR(Group, Gap::Sg::igGroup)
QZT_ENGINE_CREATOR(LightingStateAttr, Gap::Sg::igLightingStateAttr)
QZT_ENGINE_CREATOR(MaterialAttr, Gap::Sg::igMaterialAttr)
QZT_ENGINE_CREATOR(ParticleSpritesAttr, Gap::Gfx::igParticleSpritesAttr)
QZT_ENGINE_CREATOR(PixelShaderBindAttr, Gap::Sg::igPixelShaderBindAttr)
QZT_ENGINE_CREATOR(ProcGeometry, Tolan::SceneLib::igProcGeometry)
QZT_ENGINE_CREATOR(ShaderFx, Tolan::SceneLib::tolanShaderFx)
QZT_ENGINE_CREATOR(Switch, Gap::Sg::igSwitch)
QZT_ENGINE_CREATOR(TextureBindAttr, Gap::Sg::igTextureBindAttr)
QZT_ENGINE_CREATOR(TextureFunctionAttr, Gap::Sg::igTextureFunctionAttr)
QZT_ENGINE_CREATOR(TextureStateAttr, Gap::Sg::igTextureStateAttr)
QZT_ENGINE_CREATOR(TimeTransform, Gap::Sg::igTimeTransform1_5)
QZT_ENGINE_CREATOR(Transform, Gap::Sg::igTransform)
QZT_ENGINE_CREATOR(VertexShaderBindAttr, Gap::Sg::igVertexShaderBindAttr)
QZT_ENGINE_CREATOR(GraphPathList, Gap::Sg::igGraphPathList)
// Actor bodies (pool 4), playfields' cameras and root state (3), scene information, and the
// sorter switchers of playfields and the zone's render groups.
QZT_ENGINE_CREATOR(AnimationCombiner, Gap::Sg::igAnimationCombiner)
QZT_ENGINE_CREATOR(Appearance, Gap::Sg::igAppearance)
QZT_ENGINE_CREATOR(BoneSelect, Gap::Sg::igModelViewMatrixBoneSelect)
QZT_ENGINE_CREATOR(Camera, Gap::Sg::igCamera)
QZT_ENGINE_CREATOR(ClippingStateAttr, Gap::Sg::igClippingStateAttr)
QZT_ENGINE_CREATOR(GraphPath, Gap::Sg::igGraphPath)
QZT_ENGINE_CREATOR(SceneInfo, Gap::Sg::igSceneInfo)
QZT_ENGINE_CREATOR(ShaderParametersAttr, Gap::Sg::igShaderParametersAttr)
QZT_ENGINE_CREATOR(SorterSwitcher, Tolan::SceneLib::tolanSorterSwitcher)
#undef QZT_ENGINE_CREATOR
