// The light caches: their constants made in game pool 3, enabling, and the transposed
// four-light layout.
#include "render/LightCaches.h"

#include <cmath>
#include <cstdio>

#include "collision/EnginePools.h"
#include "core/Memory.h"

using namespace Gap;

namespace
{
// Builds the shader constants of up to four lights for each of two light kinds and appends them to
// two parameter attributes, one for the vectors and one for the enabled flags, each in an
// attribute set of its own. The constructor does all the creation, and m_iCount records how many
// lights came out complete; the indexed methods test it before they touch a light. Bind fills one
// light and switches it on. Transpose then rearranges the bound positions and bounds in place, so
// it belongs after the last Bind of a round.
constexpr uint32_t kCachePool = 3;

template <class Constant> igSmartPointer<Constant> MakeConstant(Core::igMemoryPool* pool, const char* prefix,
                                                                int32_t index, const char* field)
{
    igSmartPointer<Constant> constant = Constant::instantiateFromPool(pool);
    char name[128];
    std::snprintf(name, sizeof(name), "%s%d.%s", prefix, int(index), field);
    // A constant that could not be made goes back as null, and the constructor decides what that
    // means for the light.
    if (constant) constant->setName(name);
    return constant;
}
} // namespace

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
CPlayfieldLightCache<Light, VectorBlock, FlagBlock>::CPlayfieldLightCache()
{
    Core::igMemoryPool* pool = GetEnginePoolOrDefault(kCachePool);
    CreateShaderParametersAttrInPool(m_vectorAttr, kCachePool);
    CreateAttrSetInPool(m_vectorAttrSet, kCachePool);
    CreateShaderParametersAttrInPool(m_flagAttr, kCachePool);
    CreateAttrSetInPool(m_flagAttrSet, kCachePool);
    // Without both attributes and both sets the count stays 0, so Bind and SetLightEnabled do
    // nothing and GetLight answers null.
    if (!m_vectorAttr || !m_vectorAttrSet || !m_flagAttr || !m_flagAttrSet) return;
    m_vectorAttr->setBlock(VectorBlock);
    m_flagAttr->setBlock(FlagBlock);
    m_vectorAttrSet->appendAttr(m_vectorAttr.get());
    m_flagAttrSet->appendAttr(m_flagAttr.get());
    const float zero[4] = {};
    for (int32_t i = 0; i < kLights; ++i)
    {
        Light& light = m_aLights[i];
        light.enabled = MakeConstant<Sg::igShaderConstantBool>(pool, Light::kPrefix, i, "enabled");
        light.color = MakeConstant<Sg::igShaderConstantVector>(pool, Light::kPrefix, i, "color");
        light.position = MakeConstant<Sg::igShaderConstantVector>(pool, Light::kPrefix, i, "position");
        if (Light::kHasBounds)
            light.bounds = MakeConstant<Sg::igShaderConstantVector>(pool, Light::kPrefix, i, "bounds");
        // An incomplete light ends the loop before the count moves on: a failure at light 2 leaves
        // lights 0 and 1 usable and the count at 2.
        if (!light.enabled || !light.color || !light.position || (Light::kHasBounds && !light.bounds)) break;
        light.enabled->setValue(false);
        light.color->setValue(zero);
        light.position->setValue(zero);
        m_vectorAttr->appendConstant(light.color.get());
        m_vectorAttr->appendConstant(light.position.get());
        if (light.bounds)
        {
            light.bounds->setValue(zero);
            m_vectorAttr->appendConstant(light.bounds.get());
        }
        m_flagAttr->appendConstant(light.enabled.get());
        m_abEnabled[i] = false;
        m_iCount = i + 1;
    }
    // The attenuation terms follow the four lights' other vectors.
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        Light& light = m_aLights[i];
        light.attenuation = MakeConstant<Sg::igShaderConstantVector>(pool, Light::kPrefix, i, "attenuation");
        // A light without this constant still counts, so Bind tests the pointer before writing the
        // terms.
        if (!light.attenuation) continue;
        light.attenuation->setValue(zero);
        m_vectorAttr->appendConstant(light.attenuation.get());
    }
}

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
void CPlayfieldLightCache<Light, VectorBlock, FlagBlock>::SetLightEnabled(int32_t index, bool on)
{
    if (index < 0 || index >= m_iCount) return;
    m_aLights[index].enabled->setValue(on);
    m_abEnabled[index] = on;
}

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
void CPlayfieldLightCache<Light, VectorBlock, FlagBlock>::ReleaseLights()
{
    // Assigning an empty light drops this cache's references. The m_abEnabled flags keep their old
    // values, but the count of 0 makes every light read as disabled.
    for (Light& light : m_aLights)
        light = Light();
    m_iCount = 0;
    if (m_vectorAttrSet) m_vectorAttrSet->removeAllAttrs();
}

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
void CPlayfieldLightCache<Light, VectorBlock, FlagBlock>::DisableAll()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        SetLightEnabled(i, false);
}

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
void CPlayfieldLightCache<Light, VectorBlock, FlagBlock>::Bind(int32_t index, const float (&color)[4],
                                                               const float (&position)[4], const float* bounds,
                                                               const float* attenuation)
{
    if (index < 0 || index >= m_iCount) return;
    Light& light = m_aLights[index];
    light.color->setValue(color);
    light.position->setValue(position);
    // Without bounds the constant keeps what it held before, whereas missing attenuation terms are
    // written as zeros below.
    if (bounds && light.bounds) light.bounds->setValue(bounds);
    if (light.attenuation)
    {
        // A term that is no finite number (from a damaged light) counts as 0.
        float terms[4] = {};
        for (int32_t i = 0; attenuation && i < 3; ++i)
            terms[i] = std::isfinite(attenuation[i]) ? attenuation[i] : 0.0f;
        light.attenuation->setValue(terms);
    }
    SetLightEnabled(index, true);
}

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
void CPlayfieldLightCache<Light, VectorBlock, FlagBlock>::Transpose(int32_t count)
{
    // The rows need all four constants to write to, so a cache with fewer complete lights is left
    // as it is.
    if (m_iCount < kLights) return;
    const auto transpose = [&](auto member)
    {
        // All values are gathered before any is written, because the same constants are source and
        // target. With count 2 and positions (1, 2, 3, 1) and (5, 6, 7, 1), the four constants
        // become (1, 5, 0, 0), (2, 6, 0, 0), (3, 7, 0, 0) and (1, 1, 0, 0).
        float rows[kLights][4] = {};
        for (int32_t light = 0; light < kLights && light < count; ++light)
            if (const auto& constant = m_aLights[light].*member)
                for (int32_t i = 0; i < 4; ++i)
                    rows[i][light] = constant->getValue()[i];
        for (int32_t i = 0; i < kLights; ++i)
            if (const auto& constant = m_aLights[i].*member) constant->setValue(rows[i]);
    };
    transpose(&Light::position);
    if (Light::kHasBounds) transpose(&Light::bounds);
}

// The member bodies are in this source file only, and the header declares these two instantiations
// extern, so a further combination of light and blocks needs its own line here to link.
template class CPlayfieldLightCache<CShaderDirectionalLight, 0, 5>;
template class CPlayfieldLightCache<CShaderOmniLight, 1, 6>;
