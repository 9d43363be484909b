// The enable relay.
#include "entities/kinds/EnableTargetEnt.h"

#include "entities/EntityDefinitions.h"

// Enables or disables the action entities it targets. The "enable" key gives the direction, and a
// set toggle state reverses it if the relay toggles on activation.
CEntityFactory<CEnableEntity, CGameEntity> CEnableEntity::s_factory("enabletargetent", "gameent");

CEnableEntity::CEnableEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                             const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_uEnableBits(kEnable)
{
    if (def && !def->GetBoolDefault("enable", true)) m_uEnableBits &= ~kEnable;
}

void CEnableEntity::ActOn(CEntity* target, CEntity*)
{
    CActionEntity* action = AsActionEntity(target);
    if (!action) return;
    const bool toggled = TestFlag(kFlagToggleOnAct) && TestFlag(kFlagToggleState);
    // With "enable" on, an untoggled relay enables and a toggled one disables; with it off, the
    // reverse.
    if (GetEnableBit() != toggled)
        action->Enable();
    else
        action->Disable();
}
