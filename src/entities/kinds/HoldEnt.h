// The hold volume: a trigger volume that holds the brain of the actor that set it off for
// as long as that actor stays inside its world box.
#pragma once
#include <cstdint>

#include "entities/kinds/ScriptTriggerEnt.h"

class CHoldEntity final : public CScriptTriggerEntity
{
  public:
    static CEntityFactory<CHoldEntity, CScriptTriggerEntity> s_factory;

    CHoldEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "holdent"; }
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    void Enable() override;
    void Disable() override;
    bool Deactivate() override;

    uint32_t GetHolder() const { return m_uHolder; }
    uint16_t GetHoldRadius() const { return m_uHoldRadius; }

  private:
    // Puts the holder's brain on hold or releases it; nothing for a removed holder.
    void HoldBrain(bool on);

    uint32_t m_uHolder;
    uint16_t m_uHoldRadius;
};
