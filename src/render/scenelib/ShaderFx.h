// The scene library's shader-effects node: a group whose subtree is drawn with the
// effect flags (one bit per effect id), the tint colour with alpha and the specular
// colour with its exponent that the model above it was given; the attributes every shader
// effect shares, the pooled colour and material copies, and the traversal that applies them.
#pragma once
#include <cstdint>

#include "gap/Meta.h"
#include "gap/StateAttrs.h"
#include "gap/SgTraversal.h"

// Shader-effect ids; the flags are the bits 1 << id. Any other id is taken as kFxInvalid.
enum EShaderFxID : int32_t
{
    kFxFullbright = 0,
    kFxTint = 1,
    kFxAlpha = 2,
    kFxAlphaAdd = 3,
    kFxDrawSolid = 4,
    kFxDepthHack = 5,
    kFxSpecular = 6,
    kFxInvalid = 7,
};

namespace Tolan::SceneLib
{
// The engine's meta-enum "EShaderFxID" ("FX_FULLBRIGHT" ... "FX_INVALID").
const Gap::Core::igMetaEnum& GetShaderFxIDMetaEnum();

class tolanShaderFx : public Gap::Sg::igGroup
{
  public:
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }

    uint32_t m_uShaderFxBits = 0;
    float m_afRGBA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The specular colour and exponent of the subtree's material.
    float m_afSpecular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fShininess = 0.0f;
};

// A new node made in the pool (no reference held), or null.
tolanShaderFx* CreateShaderFxNode(Gap::Core::igMemoryPool* pool);

// Pools of the colour and material copies that tinted drawing pushes; reset every frame.
class igColorAttrPool : public Gap::Core::igTObjectPool<Gap::Sg::igColorAttr>
{
  public:
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    virtual const Gap::Core::igMetaObject* getMeta() const { return &s_meta; }
};
class igMaterialAttrPool : public Gap::Core::igTObjectPool<Gap::Sg::igMaterialAttr>
{
  public:
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    virtual const Gap::Core::igMetaObject* getMeta() const { return &s_meta; }
};
igColorAttrPool* CreateColorAttrPool(Gap::Core::igMemoryPool* pool);
igMaterialAttrPool* CreateMaterialAttrPool(Gap::Core::igMemoryPool* pool);

// The attributes every shader effect shares: blending on, alpha and additive blend
// factors, alpha test, face culling, lighting and texturing off, the depth function
// always; and the colour and material pools.
struct SShaderFxAttrs
{
    Gap::igSmartPointer<Gap::Sg::igBlendStateAttr> m_blendOn;
    Gap::igSmartPointer<Gap::Sg::igBlendFunctionAttr> m_alphaBlend;
    Gap::igSmartPointer<Gap::Sg::igBlendFunctionAttr> m_additiveBlend;
    Gap::igSmartPointer<Gap::Sg::igAlphaStateAttr> m_alphaTestOff;
    Gap::igSmartPointer<Gap::Sg::igCullFaceAttr> m_cullOff;
    Gap::igSmartPointer<Gap::Sg::igLightingStateAttr> m_lightingOff;
    Gap::igSmartPointer<Gap::Sg::igTextureStateAttr> m_textureOff;
    Gap::igSmartPointer<Gap::Sg::igDepthFunctionAttr> m_depthAlways;
    Gap::igSmartPointer<igColorAttrPool> m_colorPool;
    Gap::igSmartPointer<igMaterialAttrPool> m_materialPool;
};
// Makes the shared attributes in the pool (once; again after a release).
void InitShaderFxAttrs(Gap::Core::igMemoryPool* pool);
void ReleaseShaderFxAttrs();
// Null unless they are made.
const SShaderFxAttrs* GetShaderFxAttrs();
// Gives back every pooled colour and material copy and every fake light (once per frame).
void ResetShaderFxPools();

// Effect bits that count as absent wherever they are tested (a pass that draws some
// effects plainly sets them).
void SetShaderFxDisableMask(uint32_t mask);
uint32_t GetShaderFxDisableMask();
// Bit id of the node's bits is set and not disabled; false for a null node or an id
// outside 0 .. 31.
bool HasShaderFx(const tolanShaderFx* node, int32_t id);

// The node's traversal: with bits, shared attributes and no effect node active, its
// subtree's geometry is drawn through DrawShaderFxGeometry; otherwise a plain group.
int TraverseShaderFx(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
// Draws one geometry under the active effect node's states (pushed and popped around it).
int DrawShaderFxGeometry(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* geometry);
// A pooled copy of the source with the tint and alpha applied; null when the pool gives none.
Gap::Sg::igMaterialAttr* MakeShaderFxMaterial(const Gap::Sg::igMaterialAttr& source, const float (&rgba)[4],
                                              bool tint, bool alpha);
Gap::Sg::igColorAttr* MakeShaderFxColor(const Gap::Sg::igColorAttr& source, const float (&rgba)[4], bool tint,
                                        bool alpha);
} // namespace Tolan::SceneLib
