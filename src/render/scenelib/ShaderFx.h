// The scene library's shader-effects node: a group whose subtree is drawn with the
// effect flags (one bit per effect id), the tint colour with alpha and the specular
// colour with its exponent that the model above it was given.
#pragma once
#include <cstdint>

#include "gap/Sg.h"

namespace Tolan::SceneLib
{
class tolanShaderFx : public Gap::Sg::igGroup
{
  public:
    static Gap::Core::igMetaObject s_meta;
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }

    uint32_t m_uShaderFxBits = 0;
    float m_afRGBA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The specular colour and exponent of the subtree's material.
    float m_afSpecular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fShininess = 0.0f;
};

// A new node made in the pool (no reference held), or null.
tolanShaderFx* CreateShaderFxNode(Gap::Core::igMemoryPool* pool);

// The attributes every shader effect shares: blending on, alpha and additive blend
// factors, alpha test, lighting and texturing off.
struct SShaderFxAttrs
{
    Gap::igSmartPointer<Gap::Sg::igBlendStateAttr> m_blendOn;
    Gap::igSmartPointer<Gap::Sg::igBlendFunctionAttr> m_alphaBlend;
    Gap::igSmartPointer<Gap::Sg::igBlendFunctionAttr> m_additiveBlend;
    Gap::igSmartPointer<Gap::Sg::igAlphaStateAttr> m_alphaTestOff;
    Gap::igSmartPointer<Gap::Sg::igLightingStateAttr> m_lightingOff;
    Gap::igSmartPointer<Gap::Sg::igTextureStateAttr> m_textureOff;
};
// Makes the shared attributes in the pool (once; again after a release).
void InitShaderFxAttrs(Gap::Core::igMemoryPool* pool);
void ReleaseShaderFxAttrs();
// Null unless they are made.
const SShaderFxAttrs* GetShaderFxAttrs();
} // namespace Tolan::SceneLib
