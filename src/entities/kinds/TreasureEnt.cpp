// The treasure container: the drop series of an activation, the wait while the inventory
// limit is reached, and the opened mark in the state block.
#include "entities/kinds/TreasureEnt.h"

#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityState.h"
#include "game/session/GameObject.h"

// Turns one successful activation into a row of timed events, each making one drop, followed by a
// final event for the named enemy's loot or a treasure drop. The opened mark is set before the
// events are queued, and it is saved and loaded with the entity state so that the series does not
// start twice. Ordinary drops put themselves back in the queue while too many pickups lie near.
CEntityFactory<CTreasureEntity, CGameEntity> CTreasureEntity::s_factory("treasureent", "gameent");

namespace
{
CEventArgs<CTreasureEntity, ESpawnTreasure, int16_t> g_spawnTreasure;
}

CTreasureEntity::CTreasureEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_uLevel(5), m_uOpened(0), m_sourceEnemy()
{
    if (def)
    {
        // A missing or empty key leaves the name empty, and the final drop is then a treasure
        // drop.
        const char* source = def->GetString("from_enemy", "");
        if (source && *source) m_sourceEnemy.Assign(source);
    }
}

bool CTreasureEntity::SaveState(EntityStateRecord& record)
{
    const bool result = CGameEntity::SaveState(record);
    EntityStateStore::BeginBlock(record);
    uint8_t reserved = 0;
    // The reserved byte is skipped: the block's first byte is the stored yaw.
    const bool written = EntityStateStore::ReadBytes(record, &reserved, 1) &&
                         EntityStateStore::WriteBytes(record, &m_uOpened, 1);
    EntityStateStore::EndBlock();
    return result && written;
}

bool CTreasureEntity::LoadState(const EntityStateRecord& record)
{
    const bool result = CGameEntity::LoadState(record);
    EntityStateStore::BeginBlock(record);
    uint8_t bytes[2] = {0, 0};
    // The mark is the second byte, as in SaveState, and any value but 0 becomes 1. If the read
    // fails, the mark keeps its value.
    if (EntityStateStore::ReadBytes(record, bytes, 2)) m_uOpened = bytes[1] ? 1 : 0;
    EntityStateStore::EndBlock();
    return result;
}

void CTreasureEntity::ScheduleDrop(int16_t kind, float delay)
{
    g_spawnTreasure.m_value = kind;
    ScheduleEvent(&g_spawnTreasure, delay);
}

bool CTreasureEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (!CGameEntity::Act(activator, silent, cause)) return false;
    // A repeated activation still reports success but queues nothing.
    if (m_uOpened) return true;
    // A container gives its loot once.
    m_uOpened = 1;
    // At least 5 drops. With 5 they come at 0.25, 0.58, 0.91, 1.24 and 1.57 s, and the final one
    // follows a second later at 2.57 s.
    const int32_t n = 5 + RandomInt(0, m_uLevel + 2, true);
    for (int32_t i = 0; i < n; ++i)
        ScheduleDrop(0, kFirstDrop + kDropStep * static_cast<float>(i));
    ScheduleDrop(1, kFirstDrop + kDropStep * static_cast<float>(n - 1) + 1.0f);
    return true;
}

void CTreasureEntity::OnEvent(const ESpawnTreasure&, const int16_t& kind)
{
    CGame& game = GetGameObject();
    // The final drop ignores the limit, so it can come before ordinary drops that are still
    // waiting. A waiting drop tries again every 0.33 s.
    if (kind != 1 && game.GetInventoryLimit(m_vOrigin) >= kInventoryLimit)
    {
        ScheduleDrop(kind, kDropStep);
        return;
    }
    if (kind != 1)
        game.OnActorDeath(5, m_uHandle, true);
    else if (m_sourceEnemy.value())
        game.DropLoot(m_sourceEnemy.c_str(), m_uHandle);
    else
        game.DropTreasure(m_uHandle);
}
