// The handler data system and the handler families' record tables, defined in one file so
// that they register in a fixed order.
#include "combat/CombatHandlerData.h"

void CCombatHandlerDataSystem::Register(CCombatHandlerDataBase* table)
{
    if (!table || m_iCount >= kMaxTables) return;
    m_apTables[m_iCount++] = table;
}

void CCombatHandlerDataSystem::ClearAll()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_apTables[i]->Clear();
}

void CCombatHandlerDataSystem::Walk()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        static_cast<void>(m_apTables[i]->GetCount());
}

CCombatHandlerDataSystem& GetCombatHandlerDataSystem()
{
    static CCombatHandlerDataSystem s_system;
    return s_system;
}

TCombatHandlerData<CButtonTapData, 4> g_buttonTapData;
TCombatHandlerData<CGrappleAttackerData, 4> g_grappleAttackerData;
TCombatHandlerData<CPushPullData, 4> g_pushPullData;
TCombatHandlerData<CReturningProjectileData, 4> g_returningProjectileData;
TCombatHandlerData<CChainLightningData, 2> g_chainLightningData;
TCombatHandlerData<CTelekinesisData, 4> g_telekinesisData;
TCombatHandlerData<CBrannocChainLightningData, 4> g_brannocChainLightningData;
TCombatHandlerData<CTwirlStateData, 4> g_twirlStateData;
