// The light caches: for four lights, the shader constants that carry each light's enabled
// flag, colour, position, (omni lights) shadow bounds and (point lights) attenuation, in two
// attribute sets that apply them to everything drawn below the cache's group.
#pragma once
#include <cstdint>

#include "gap/ShaderParams.h"
#include "gap/Sg.h"

// One general light's constants: "light.general<i>.enabled", ".color", ".position", and
// ".attenuation" (a point light's constant, linear and quadratic terms; 0, 0, 0 for a
// directional light, and for a point light whose position's w alone, 1 / quadratic, gives
// its fall-off).
struct CShaderDirectionalLight
{
    static constexpr const char* kPrefix = "light.general";
    static constexpr bool kHasBounds = false;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantBool> enabled;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> color;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> position;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> bounds;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> attenuation;
};

// One omni light's constants: "light.omni<i>.enabled", ".color", ".position", ".bounds",
// ".attenuation".
struct CShaderOmniLight : CShaderDirectionalLight
{
    static constexpr const char* kPrefix = "light.omni";
    static constexpr bool kHasBounds = true;
};

class IPlayfieldLightCache
{
  public:
    virtual ~IPlayfieldLightCache() = default;
    virtual int32_t GetLightCount() const = 0;
    // Indices outside 0 .. count - 1 do nothing (and read as disabled).
    virtual void SetLightEnabled(int32_t index, bool on) = 0;
    virtual void ReleaseLights() = 0;
    virtual void DisableAll() = 0;
    virtual Gap::Sg::igAttrSet* GetGroup() const = 0;
    virtual bool IsLightEnabled(int32_t index) const = 0;
};

template <class Light, int32_t VectorBlock, int32_t FlagBlock>
class CPlayfieldLightCache final : public IPlayfieldLightCache
{
  public:
    static constexpr int32_t kLights = 4;
    CPlayfieldLightCache();
    ~CPlayfieldLightCache() override { ReleaseLights(); }
    CPlayfieldLightCache(const CPlayfieldLightCache&) = delete;
    CPlayfieldLightCache& operator=(const CPlayfieldLightCache&) = delete;

    int32_t GetLightCount() const override { return m_iCount; }
    void SetLightEnabled(int32_t index, bool on) override;
    void ReleaseLights() override;
    void DisableAll() override;
    Gap::Sg::igAttrSet* GetGroup() const override { return m_flagAttrSet.get(); }
    bool IsLightEnabled(int32_t index) const override
    {
        return index >= 0 && index < m_iCount && m_abEnabled[index];
    }
    // The outer node: the vector block's set (the owner hangs the group below it).
    Gap::Sg::igAttrSet* GetOuter() const { return m_vectorAttrSet.get(); }
    // The light's constants, null outside 0 .. count - 1.
    Light* GetLight(int32_t index) { return index >= 0 && index < m_iCount ? &m_aLights[index] : nullptr; }
    // Writes a light's colour and position (and bounds when given), its attenuation terms
    // (constant, linear, quadratic; zeros when not given) and enables it.
    void Bind(int32_t index, const float (&color)[4], const float (&position)[4], const float* bounds,
              const float* attenuation = nullptr);
    // Rewrites the positions (and bounds) of all four lights as rows: x of the four lights,
    // then y, z and w; lights from count on read as zero.
    void Transpose(int32_t count);

  private:
    Light m_aLights[kLights];
    bool m_abEnabled[kLights] = {};
    int32_t m_iCount = 0;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_vectorAttrSet;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_flagAttrSet;
    Gap::igSmartPointer<Gap::Sg::igShaderParametersAttr> m_vectorAttr;
    Gap::igSmartPointer<Gap::Sg::igShaderParametersAttr> m_flagAttr;
};

using CGeneralLightCache = CPlayfieldLightCache<CShaderDirectionalLight, 0, 5>;
using COmniLightCache = CPlayfieldLightCache<CShaderOmniLight, 1, 6>;
extern template class CPlayfieldLightCache<CShaderDirectionalLight, 0, 5>;
extern template class CPlayfieldLightCache<CShaderOmniLight, 1, 6>;
