// The light entity: a dynamic point light in the zone's light table, switched on and off
// each time it acts, with a constant, flickering or pulsing style.
#pragma once
#include <cstdint>

#include "entities/GameEntity.h"

struct SLightDesc;
using SZoneLight = SLightDesc;

// What the light hands the zone renderer.
struct SLightDescription
{
    int32_t m_iKind = 2;
    uint8_t m_uStyle = 0;
    float m_fOffTime = 0.0f, m_fOnTime = 0.0f, m_fRandomTime = 0.0f;
    float m_afColour[3] = {1.0f, 1.0f, 1.0f};
    float m_fIntensity = 1.0f;
    SVec3 m_vPosition = {0.0f, 0.0f, 0.0f};
    float m_fAttenuation = 0.0f;
    bool m_bOn = true;
    float m_fReach = 0.0f;
};

class CLightEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CLightEntity, CGameEntity> s_factory;
    enum ELightBit : uint8_t
    {
        kOn = 1u << 0,
        kFlickerFire = 1u << 1,
        kPulse = 1u << 2,
        kNoShadow = 1u << 3,
        kPrevGenOnly = 1u << 5,
    };

    CLightEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                 const SVec3& angles);
    ~CLightEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "lightent"; }
    void SetOrigin(const SVec3& origin) override;
    void OnSpawned() override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    // The description the light puts into the zone's table.
    SLightDescription BuildDescription() const;
    int32_t GetLightId() const { return m_iLightId; }
    uint8_t GetStyle() const { return m_uStyle; }
    uint8_t GetLightBits() const { return m_uLightBits; }
    float GetRadius() const { return m_fRadius; }
    const SLightDescription& GetDescription() const { return m_description; }

  private:
    void ReadDefinition(IEntityDef* def);
    // Writes the description into the zone's table entry.
    void PushLight();

    int32_t m_iLightId;
    float m_fRadius;
    float m_fFlickerOn, m_fFlickerOff, m_fFlickerRandom;
    float m_afColour[3];
    float m_fIntensity;
    uint8_t m_uStyle;
    uint8_t m_uLightBits;
    SLightDescription m_description;
};

// The zone table entry of a description.
void LightDescriptionToZoneLight(const SLightDescription& d, SZoneLight& out);
