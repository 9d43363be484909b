// The remembered entity: its keys, the restore at construction and the marking act.
#include "entities/kinds/RememberEnt.h"

#include "entities/EntityDefinitions.h"
#include "script/ScriptSystem.h"

// Carries one fact across rebuilds of an entity: Act sets a bit in a named script variable, and
// the constructor tests that bit to decide whether the entity stays, is disabled or is removed.
// The keys must be read before the test, since they supply both the variable's name and the bit
// number.
CEntityFactory<CRememberEntity, CPhysicalEntity> CRememberEntity::s_factory("rememberent", "physent");

CRememberEntity::CRememberEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_sIdNum(-1), m_variableName(), m_uRestoreMode(0)
{
    if (!def) return;
    ReadDefinition(def);
    // Bits outside 1..32 never test set, so an entity without "idnum" is never restored.
    if (GetPythonGameInterface().TestVariableBit(m_variableName.c_str(), m_sIdNum) != 1) return;
    if (m_uRestoreMode == 1)
    {
        CGameEntity::Disable();
        return;
    }
    // Reached only in mode 0; the list is spawned before the entity removes itself.
    if (!m_actSpawn.empty()) SpawnList(m_actSpawn, 0);
    CActionEntity::Remove(nullptr, 0.0f, false);
}

void CRememberEntity::ReadDefinition(IEntityDef* def)
{
    int32_t count = 0;
    if (def->GetInt("actcountdisable", count) && count > 0) m_uRestoreMode = 1;
    count = 0;
    // Read second, "actcountremove" wins.
    if (def->GetInt("actcountremove", count) && count > 0) m_uRestoreMode = 0;
    m_variableName.Assign(def->GetString("variablename", m_variableName.c_str()));
    int32_t id = m_sIdNum;
    // Clamped before narrowing to 16 bits: 40000 becomes 32767, where a plain cast would wrap to
    // -25536 on the usual platforms.
    if (def->GetInt("idnum", id)) m_sIdNum = int16_t(id < -32767 ? -32767 : (id > 32767 ? 32767 : id));
}

bool CRememberEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    GetPythonGameInterface().SetVariableBit(m_variableName.c_str(), m_sIdNum, true);
    return CActionEntity::Act(activator, silent, cause);
}
