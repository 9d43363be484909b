// The enable relay: acting on its targets enables or disables them instead of
// activating them.
#pragma once
#include <cstdint>

#include "entities/GameEntity.h"

class CEnableEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CEnableEntity, CGameEntity> s_factory;
    static constexpr uint32_t kEnable = 1u << 0;

    CEnableEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                  const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "enabletargetent"; }
    // Enables the target when "enable" differs from (toggles on act and toggled), else
    // disables it; a target that is no action entity is left alone.
    void ActOn(CEntity* target, CEntity* cause) override;

    bool GetEnableBit() const { return (m_uEnableBits & kEnable) != 0; }

  private:
    uint32_t m_uEnableBits;
};
