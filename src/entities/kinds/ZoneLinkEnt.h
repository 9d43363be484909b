// The zone link: the placed exit of a zone. A player's hero that uses it moves the party
// to the zone it names.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/GameEntity.h"

class CZoneLinkEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CZoneLinkEntity, CGameEntity> s_factory;

    CZoneLinkEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                    const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "zonelinkent"; }
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    // The zone the link leads to; "" for none.
    const char* GetNextZone() const { return m_nextZone.value() ? m_nextZone.c_str() : ""; }

  private:
    void ReadDefinition(IEntityDef* def);

    handle_str<3> m_nextZone;
};
