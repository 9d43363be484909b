// The monster spawner: its keys, the refusals of an act, the queued spawns and their
// retries.
#include "entities/kinds/MonsterSpawnerEnt.h"

#include <cstdio>

#include "actors/Actor.h"
#include "characters/Characters.h"
#include "core/MathUtils.h"
#include "core/Report.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "entities/Scheduler.h"
#include "input/Input.h"

CEntityFactory<CMonsterSpawnerEntity, CGameEntity> CMonsterSpawnerEntity::s_factory("monsterspawnerent",
                                                                                    "gameent");

namespace
{
CEventArgs<CMonsterSpawnerEntity, ESpawnMonster, uint32_t> g_spawnMonster;

const char* TeamName(uint8_t team)
{
    switch (team)
    {
    case 29: return "hero";
    case 30: return "enemy";
    case 31: return "altenemy";
    default: return "none";
    }
}
} // namespace

CMonsterSpawnerEntity::CMonsterSpawnerEntity(uint32_t handle, const char* name, IEntityDef* def,
                                             const SVec3& origin, const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_character(), m_defName(), m_team(), m_monsterName(),
      m_firstSpawnScript(), m_uSwitches(0), m_bRetrying(false)
{
    if (def) ReadDefinition(def);
}

// TODO(entities/kinds): the factory's Precache check (refuse a definition without a
// "character"; precache the character, its weapon and "monster_aipattern"; compile
// "firstspawnscript" ahead), the ApplyVisible override and MakeSmart, which hands a smart
// spawner to the smart-entity manager.
void CMonsterSpawnerEntity::ReadDefinition(IEntityDef* def)
{
    SetFlagBit(kFlagNoCollide, true);
    SetFlagBit(kFlagNoPush, true);
    SetFlagBit(kFlagNoPickup, true);
    SetFlagBit(kFlagNoGravity, true);

    const char* character = def->GetString("character", "");
    // TODO(characters): resolve "_HERO1".."_HERO5" to the party position's character with "_MC"
    if (character && *character) m_character.Assign(character);

    char defName[CEntityDefinitions::kMaxDefName + 1];
    const char* instance = GetName().c_str();
    if (instance && *instance &&
        std::snprintf(defName, sizeof defName, "_ms_%s", instance) < static_cast<int>(sizeof defName))
        m_defName.Assign(defName);

    const char* monsterName = def->GetString("monster_name", nullptr);
    if (monsterName)
        m_monsterName.Assign(monsterName);
    else
        m_monsterName = m_defName;

    const char* team = def->GetString("monster_team", nullptr);
    if (team)
        m_team.Assign(team);
    else
    {
        uint8_t number = 0;
        if (m_character.value())
        {
            const int16_t index = GetCharacters().FindCharacter(m_character.c_str(), -1);
            if (index >= 0) number = GetCharacters().GetEntryTeam(index);
        }
        m_team.Assign(TeamName(number));
    }

    const struct
    {
        const char* m_pszKey;
        uint8_t m_uBit;
    } switches[] = {{"actonvisible", kActOnVisible}, {"monster_smartent", kSmartEnt},
                    {"instantspawn", kInstantSpawn}, {"spawnallonact", kSpawnAllOnAct},
                    {"shy", kShy},                   {"faceplayer", kFacePlayer},
                    {"checkteam", kCheckTeam},       {"uniquecharacter", kUniqueCharacter}};
    for (const auto& s : switches)
        if (def->GetBoolDefault(s.m_pszKey, false)) m_uSwitches |= s.m_uBit;

    const char* script = def->GetString("firstspawnscript", nullptr);
    if (script && *script) m_firstSpawnScript.Assign(script);

    if (TestSwitch(kInstantSpawn) && (TestSwitch(kCheckTeam) || !TestSwitch(kSmartEnt)))
        TryAct(nullptr, 0.1f, false, nullptr);
    // TODO(entities): with "actonvisible", set flag bit 15 so that the visibility system acts the spawner

    IEntityDefinitions* defs = GetEntityDefinitions();
    if (defs && m_defName.value() && !defs->FindDef(m_defName.c_str()))
        defs->AddCharacterDef(m_defName.c_str(), "actor", m_character.c_str(), GetPoolId(), m_team.c_str(), true,
                              def);
}

bool CMonsterSpawnerEntity::IsSmart() const
{
    return TestSwitch(kSmartEnt) && TestSwitch(kInstantSpawn) && !TestSwitch(kCheckTeam);
}

bool CMonsterSpawnerEntity::RefusedByParty() const
{
    // TODO(game/session): with "shy", refuse while the camera's widened view volume holds the origin
    // TODO(game/session): with "checkteam", refuse when a hero's character equals or is contained in ours
    // TODO(game/session): with "uniquecharacter", refuse when an actor of the zone has our character
    return false;
}

bool CMonsterSpawnerEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (m_uRemoveAfter != 0 && m_uActCount >= m_uRemoveAfter) return false;
    if (RefusedByParty()) return false;
    if (!CGameEntity::Act(activator, silent, cause)) return false;
    const uint32_t handle = activator ? activator->GetHandle() : 0;
    if (TestSwitch(kSpawnAllOnAct))
    {
        m_uActCount = m_uRemoveAfter;
        Remove(nullptr, 0.0f, false);
        for (int32_t i = 0; i < m_uRemoveAfter; ++i)
            QueueSpawn(handle);
    }
    else
        QueueSpawn(handle);
    return true;
}

void CMonsterSpawnerEntity::Remove(CEntity* activator, float delay, bool skipAct)
{
    CGameEntity::Remove(activator, delay < kMinRemoveDelay ? kMinRemoveDelay : delay, skipAct);
}

void CMonsterSpawnerEntity::QueueSpawn(uint32_t activator)
{
    g_spawnMonster.m_value = activator;
    ScheduleEvent(&g_spawnMonster, 0.0f);
}

void CMonsterSpawnerEntity::OnEvent(const ESpawnMonster&, const uint32_t& activator)
{
    m_bRetrying = false;
    SVec3 facing = m_vAngles;
    const int32_t primary = GetInput().GetPrimaryController();
    IActorPlayerSlots* slots = GetActorPlayerSlots();
    if (TestSwitch(kFacePlayer) && slots && primary >= 0 && primary < 4)
        if (CActor* hero = GetActor(slots->GetSlotCharacter(primary)))
        {
            const SVec3 at = hero->GetOrigin();
            facing = DirectionToAngles({at.x - m_vOrigin.x, at.y - m_vOrigin.y, at.z - m_vOrigin.z});
        }
    CEntity* monster = SpawnEntity(m_defName.c_str(), m_monsterName.c_str(), m_vOrigin, facing, -1);
    if (AsActor(monster))
    {
        // TODO(actors): set the monster's "smartent" flag to "monster_smartent"
        if (m_firstSpawnScript.value())
        {
            // The script runs at once with the monster as its owner and our activator.
            IEntityScript* script = GetEntityScript();
            const uint32_t owner = monster->GetHandle();
            script->SetOwner(&owner);
            script->SetActivator(&activator);
            script->RunScript(m_firstSpawnScript.c_str(), true);
            script->ClearOwner();
            script->ClearActivator();
        }
        return;
    }
    IEntityDefinitions* defs = GetEntityDefinitions();
    if (!defs || !m_defName.value() || !defs->FindDef(m_defName.c_str()))
    {
        // Retrying cannot help once the definition is gone.
        ReportError("monster spawner %s: no definition %s, spawn abandoned\n", GetName().c_str(),
                    m_defName.value() ? m_defName.c_str() : "(none)");
        return;
    }
    m_bRetrying = true;
    g_spawnMonster.m_value = activator;
    ScheduleEvent(&g_spawnMonster, kRetryDelay);
}
