// The light caches of the playfields: for four lights, the shader constants of each
// light's enabled flag, colour, position (and, for omni lights, shadow bounds), carried by
// two attribute sets that apply them to everything below: the vector block's set outside,
// the flag block's set (the cache's group) inside it.
#pragma once
#include <cstdint>

#include "gap/ShaderParams.h"
#include "gap/Sg.h"

class IPlayfieldLightCache
{
  public:
    static constexpr int32_t kLights = 4;
    virtual ~IPlayfieldLightCache() = default;
    virtual int32_t GetLightCount() const = 0;
    // Sets light index's enabled constant and its mirror; nothing outside the lights.
    virtual void SetLightEnabled(int32_t index, bool on) = 0;
    // Releases every light's constants and empties the vector set's attributes.
    virtual void ReleaseLights() = 0;
    virtual void DisableAll() = 0;
    // The flag block's set: lit content hangs below it.
    virtual Gap::Sg::igAttrSet* GetGroup() const = 0;
    // The mirror of the enabled constant; false outside the lights.
    virtual bool IsLightEnabled(int32_t index) const = 0;
};

// A general light's constants "light.general%d.enabled", ".color" and ".position".
struct CShaderDirectionalLight
{
    static constexpr const char* kPrefix = "light.general";
    static constexpr int32_t kVectors = 2;
    static constexpr const char* kVectorNames[kVectors] = {"color", "position"};
    Gap::igSmartPointer<Gap::Sg::igShaderConstantBool> enabled;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> vectors[kVectors];
};

// An omni light's constants "light.omni%d.enabled", ".color", ".position" and ".bounds".
struct CShaderOmniLight
{
    static constexpr const char* kPrefix = "light.omni";
    static constexpr int32_t kVectors = 3;
    static constexpr const char* kVectorNames[kVectors] = {"color", "position", "bounds"};
    Gap::igSmartPointer<Gap::Sg::igShaderConstantBool> enabled;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> vectors[kVectors];
};

// The parts of the caches that do not depend on the light kind.
namespace light_cache
{
// Makes the two sets with their parameter attributes of the blocks in game pool 3.
bool MakeSets(Gap::igSmartPointer<Gap::Sg::igAttrSet>& vectorSet, Gap::igSmartPointer<Gap::Sg::igAttrSet>& flagSet,
              int32_t vectorBlock, int32_t flagBlock);
// The parameter attribute of a set (its first attribute), or null.
Gap::Sg::igShaderParametersAttr* ParametersOf(Gap::Sg::igAttrSet* set);
// Makes one light's constants named "<prefix><index>.<name>" in game pool 3: the flag
// false, the vectors zero; false when one cannot be made or named.
bool MakeLight(const char* prefix, int32_t index, const char* const* vectorNames, int32_t vectorCount,
               Gap::igSmartPointer<Gap::Sg::igShaderConstantBool>& enabled,
               Gap::igSmartPointer<Gap::Sg::igShaderConstantVector>* vectors);
// Rewrites four vectors in transposed form (x, y, z and w rows of the four); the vectors
// from `used` on count as zero. Null entries are skipped.
void Transpose(Gap::Sg::igShaderConstantVector* const (&vectors)[IPlayfieldLightCache::kLights], int32_t used);
} // namespace light_cache

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
class CPlayfieldLightCache final : public IPlayfieldLightCache
{
  public:
    CPlayfieldLightCache()
    {
        if (!light_cache::MakeSets(m_vectorAttrSet, m_flagAttrSet, VectorBlock, FlagBlock)) return;
        Gap::Sg::igShaderParametersAttr* vectors = light_cache::ParametersOf(m_vectorAttrSet.get());
        Gap::Sg::igShaderParametersAttr* flags = light_cache::ParametersOf(m_flagAttrSet.get());
        for (int32_t i = 0; i < kLights; ++i)
        {
            Light& light = m_lights[m_iCount];
            if (!light_cache::MakeLight(Light::kPrefix, i, Light::kVectorNames, Light::kVectors, light.enabled,
                                        light.vectors))
                break;
            for (const auto& vector : light.vectors)
                vectors->appendConstant(vector.get());
            flags->appendConstant(light.enabled.get());
            m_abMirror[m_iCount++] = false;
        }
    }
    ~CPlayfieldLightCache() override { ReleaseLights(); }
    CPlayfieldLightCache(const CPlayfieldLightCache&) = delete;
    CPlayfieldLightCache& operator=(const CPlayfieldLightCache&) = delete;

    int32_t GetLightCount() const override { return m_iCount; }
    void SetLightEnabled(int32_t index, bool on) override
    {
        if (index < 0 || index >= m_iCount) return;
        m_lights[index].enabled->setValue(on);
        m_abMirror[index] = on;
    }
    void ReleaseLights() override
    {
        for (Light& light : m_lights)
            light = Light{};
        m_iCount = 0;
        if (m_vectorAttrSet) m_vectorAttrSet->removeAllAttrs();
    }
    void DisableAll() override
    {
        for (int32_t i = 0; i < m_iCount; ++i)
            SetLightEnabled(i, false);
    }
    Gap::Sg::igAttrSet* GetGroup() const override { return m_flagAttrSet.get(); }
    bool IsLightEnabled(int32_t index) const override { return index >= 0 && index < m_iCount && m_abMirror[index]; }

    // The outer set, which carries the vector block.
    Gap::Sg::igAttrSet* GetVectorAttrSet() const { return m_vectorAttrSet.get(); }
    // Light index's vector v (0 colour, 1 position, 2 bounds), null outside.
    Gap::Sg::igShaderConstantVector* GetVector(int32_t index, int32_t v) const
    {
        return index >= 0 && index < m_iCount && v >= 0 && v < Light::kVectors ? m_lights[index].vectors[v].get()
                                                                               : nullptr;
    }
    const Gap::Sg::igShaderConstantBool* GetEnabled(int32_t index) const
    {
        return index >= 0 && index < m_iCount ? m_lights[index].enabled.get() : nullptr;
    }
    void SetVector(int32_t index, int32_t v, float x, float y, float z, float w)
    {
        const float value[4] = {x, y, z, w};
        if (Gap::Sg::igShaderConstantVector* vector = GetVector(index, v)) vector->setValue(value);
    }
    // Rewrites vector v of the four lights in transposed form; lights from `used` on count
    // as zero.
    void TransposeVector(int32_t v, int32_t used)
    {
        Gap::Sg::igShaderConstantVector* const vectors[kLights] = {GetVector(0, v), GetVector(1, v), GetVector(2, v),
                                                                   GetVector(3, v)};
        light_cache::Transpose(vectors, used);
    }

  private:
    Light m_lights[kLights];
    int32_t m_iCount = 0;
    bool m_abMirror[kLights] = {};
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_vectorAttrSet;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_flagAttrSet;
};

using CGeneralLightCache = CPlayfieldLightCache<CShaderDirectionalLight, 0, 5>;
using COmniLightCache = CPlayfieldLightCache<CShaderOmniLight, 1, 6>;
