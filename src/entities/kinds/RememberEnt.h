// The remembered entity: each activation sets its bit in a script variable; when the zone
// is built again with that bit set, it replays its spawn list and removes itself, or
// disables itself.
#pragma once
#include <cstdint>

#include "entities/PhysicalEntity.h"

class CRememberEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CRememberEntity, CPhysicalEntity> s_factory;

    CRememberEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                    const SVec3& angles);
    ~CRememberEntity() override = default;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "rememberent"; }
    // Marks the bit, then the action entity's own activation.
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    int16_t GetIdNum() const { return m_sIdNum; }
    handle_str<3> GetVariableName() const { return m_variableName; }
    // 0: removed when remembered; 1: disabled.
    uint32_t GetRestoreMode() const { return m_uRestoreMode; }

  private:
    void ReadDefinition(IEntityDef* def);

    int16_t m_sIdNum;
    handle_str<3> m_variableName;
    uint32_t m_uRestoreMode;
};
