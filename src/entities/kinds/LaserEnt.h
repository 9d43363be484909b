// The laser: a damaging beam that every tenth of a second traces from the laser along its
// facing or toward a named target and harms the first living thing in the way, once until
// the beam has been clear of it; a beam effect is drawn along it.
#pragma once
#include <cstdint>

#include "entities/GameEntity.h"

struct EThink
{
};

class CLaserEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CLaserEntity, CGameEntity> s_factory;
    static constexpr float kThinkInterval = 0.1f;

    CLaserEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                 const SVec3& angles);
    ~CLaserEntity() override = default;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "laserent"; }
    void Enable() override;
    virtual bool ScheduleThink(float delay);

    void Think();
    void OnFxSpawn();
    // The entity the beam points at (the script's setLaserTarget); empty for none.
    void SetTargetName(const char* text);
    const char* GetTargetName() const { return m_targetName.c_str(); }
    using CGameEntity::OnEvent;
    void OnEvent(const EThink&) { Think(); }
    void OnEvent(const EFxSpawn&) { OnFxSpawn(); }

    uint32_t GetLastVictim() const { return m_uLastVictim; }
    const SVec3& GetBeamEnd() const { return m_vBeamEnd; }
    float GetDamage() const { return m_fDamage; }
    uint32_t GetAttackType() const { return m_uAttackType; }
    uint32_t GetBeamEffect() const { return m_uBeamEffect; }

  private:
    static constexpr uint8_t kBeamOnly = 1u << 1;
    void ReadDefinition(IEntityDef* def);

    COnlyOneEvent<CLaserEntity, EFxSpawn> m_effectEvent;
    uint32_t m_uLastVictim;
    float m_fDamage;
    float m_fKnockback;
    uint32_t m_uDamageMods;
    uint32_t m_uDamageType;
    uint32_t m_uAttackType;
    handle_str<3> m_beamEffectName;
    handle_str<3> m_targetName;
    float m_fBeamRadius;
    float m_fBeamMaxLength;
    uint32_t m_uBeamEffect;
    uint8_t m_uLaserBits;
    SVec3 m_vBeamEnd;
};
