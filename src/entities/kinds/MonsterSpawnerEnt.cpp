// The monster spawner: its keys, the refusals of an act, the queued spawns and their
// retries.
#include "entities/kinds/MonsterSpawnerEnt.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/CharacterStyles.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/weapons/Weapons.h"
#include "core/MathUtils.h"
#include "core/Report.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "entities/Scheduler.h"
#include "entities/SmartEntities.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "input/Input.h"

// Turns one placed definition into a stream of spawned actors. The factory's Validate loads what
// the monster needs, and the constructor then registers a character definition named after the
// spawner. An accepted Act only queues an ESpawnMonster event; its handler does the spawning and
// queues itself again when that fails. Smart spawners take another path, in which MakeSmart writes
// records for the smart-entity manager and no act is involved. Both paths rely on m_defName and
// m_monsterName, set once in ReadDefinition.
CMonsterSpawnerFactory CMonsterSpawnerEntity::s_factory("monsterspawnerent", "gameent");

CMonsterSpawnerFactory::CMonsterSpawnerFactory(const char* typeName, const char* parentTypeName)
    : IEntityFactory(uint32_t(sizeof(CMonsterSpawnerEntity)), typeName, parentTypeName)
{
}

CEntity* CMonsterSpawnerFactory::Create(const char* name, IEntityDef* def, const SVec3& origin,
                                        const SVec3& angles)
{
    return CreateAs<CMonsterSpawnerEntity>(name, def, origin, angles);
}

uint32_t CMonsterSpawnerFactory::GetObjectSize(const char*, IEntityDef*, const SVec3&)
{
    return uint32_t(sizeof(CMonsterSpawnerEntity));
}

bool CMonsterSpawnerFactory::Validate(IEntityDef* def)
{
    return CMonsterSpawnerEntity::Precache(def);
}

namespace
{
// One event object serves all spawners, so its value is set immediately before each scheduling.
CEventArgs<CMonsterSpawnerEntity, ESpawnMonster, uint32_t> g_spawnMonster;

// Gives the team word for a character's team number when the spawner has no "monster_team"; a
// number outside 29 to 31, such as the 0 used for an unknown character, becomes "none".
const char* TeamName(uint8_t team)
{
    switch (team)
    {
    case 29:
        return "hero";
    case 30:
        return "enemy";
    case 31:
        return "altenemy";
    default:
        return "none";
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

// Only a missing definition or character refuses the spawner. A weapon that cannot be found or
// loaded is reported, and the result is still true.
bool CMonsterSpawnerEntity::Precache(IEntityDef* def)
{
    if (!def) return false;
    const char* character = def->GetString("character", "");
    if (!character || !character[0]) return false;
    int32_t skinIndex = -1;
    def->GetInt("skinindex", skinIndex);
    const SCharacterRecord* record = GetCharacters().PrecacheCharacter(character, skinIndex);
    // The monster holds the character's own weapon unless the spawner names another.
    int32_t weapon = record ? record->m_iWeapon : -1;
    const char* weaponName = def->GetString("monster_weapon", nullptr);
    // "none" leaves the index at the character's own weapon, so that one is still precached.
    // Another name is looked up first and loaded only when the lookup gives -1.
    if (weaponName && strcasecmp(weaponName, "none") != 0)
    {
        weapon = GetWeapons().FindWeapon(weaponName);
        if (weapon == -1) weapon = GetWeapons().LoadWeapon(handle_str<3>(weaponName), handle_str<3>());
        if (weapon == -1) ReportError("monster spawner: no weapon \"%s\"\n", weaponName);
    }
    if (CWeaponInfo* info = weapon >= 0 ? GetWeapons().GetWeapon(weapon) : nullptr)
        info->Precache(def->GetPoolId());
    const char* pattern = def->GetString("monster_aipattern", nullptr);
    if (pattern && pattern[0]) GetAi().LoadPattern(pattern);
    const char* script = def->GetString("firstspawnscript", nullptr);
    if (script && script[0])
        if (IEntityScript* scripts = GetEntityScript()) scripts->LoadScript(script);
    return true;
}

void CMonsterSpawnerEntity::ReadDefinition(IEntityDef* def)
{
    SetFlagBit(kFlagNoCollide, true);
    SetFlagBit(kFlagNoPush, true);
    SetFlagBit(kFlagNoPickup, true);
    SetFlagBit(kFlagNoGravity, true);

    const char* character = def->GetString("character", "");
    if (character && *character)
    {
        // "_HERO1".."_HERO5" stand for the character of that player, with "_MC".
        char resolved[64];
        GetCharacters().ExpandPlayerHeroName(resolved, int32_t(sizeof resolved), character);
        // An empty expansion leaves m_character unset, and the team lookup below is then skipped.
        if (resolved[0]) m_character.Assign(resolved);
    }

    char defName[CEntityDefinitions::kMaxDefName + 1];
    const char* instance = GetName().c_str();
    // A spawner called "bats01" gets the definition "_ms_bats01". snprintf returns the full length
    // it needed, so a name that would be cut short is rejected rather than shared with another
    // spawner. m_defName then stays unset and no definition is added.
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
        // The team comes from the resolved character, so this has to follow the expansion above.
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
    } switches[] = {{"actonvisible", kActOnVisible},
                    {"monster_smartent", kSmartEnt},
                    {"instantspawn", kInstantSpawn},
                    {"spawnallonact", kSpawnAllOnAct},
                    {"shy", kShy},
                    {"faceplayer", kFacePlayer},
                    {"checkteam", kCheckTeam},
                    {"uniquecharacter", kUniqueCharacter}};
    // The eight switches fill every bit of m_uSwitches; a ninth would need a wider type.
    for (const auto& s : switches)
        if (def->GetBoolDefault(s.m_pszKey, false)) m_uSwitches |= s.m_uBit;

    const char* script = def->GetString("firstspawnscript", nullptr);
    if (script && *script) m_firstSpawnScript.Assign(script);

    // This is instantspawn without the conditions of IsSmart(): a smart spawner must not act here
    // as well, or its monsters would come both from the act and from its records.
    if (TestSwitch(kInstantSpawn) && (TestSwitch(kCheckTeam) || !TestSwitch(kSmartEnt)))
        TryAct(nullptr, 0.1f, false, nullptr);
    // The visibility system shows and hides only the entities with this flag.
    if (TestSwitch(kActOnVisible)) SetFlagBit(kFlagDistanceCull, true);

    IEntityDefinitions* defs = GetEntityDefinitions();
    // Needs the character and team worked out above. A definition already registered under this
    // name is kept, so the keys of a later spawner with the same name do not replace it.
    if (defs && m_defName.value() && !defs->FindDef(m_defName.c_str()))
        defs->AddCharacterDef(m_defName.c_str(), "actor", m_character.c_str(), GetPoolId(), m_team.c_str(),
                              true, def);
}

bool CMonsterSpawnerEntity::IsSmart() const
{
    // Records bypass Act and with it RefusedByParty, so a spawner that has to check the heroes
    // stays an ordinary entity.
    return TestSwitch(kSmartEnt) && TestSwitch(kInstantSpawn) && !TestSwitch(kCheckTeam);
}

EntityStateRecord* CMonsterSpawnerEntity::MakeSmart()
{
    if (!IsSmart()) return nullptr;
    if (m_character.value()) FindOrAddCharacterRecord(m_character.c_str());
    CSmartEntMgr* manager = GetSmartEntMgr();
    EntityStateRecord* last = nullptr;
    // With an act count of 3 and two free records, two are filled and the second is returned; with
    // a count of 0 the result is null. All records share one pose and one pair of names.
    for (int32_t i = 0; manager && i < m_uRemoveAfter; ++i)
    {
        EntityStateRecord* record = manager->TakeRecord();
        if (!record) break;
        record->m_uDefName = InternPool1(m_defName.c_str());
        record->m_uInstanceName = InternPool1(m_monsterName.c_str());
        EntityStateRecord::SetPose(*record, &m_vOrigin, &m_vAngles);
        record->m_uStateFlags = uint8_t(EntityStateRecord::kToggled | EntityStateRecord::kAnimRunning);
        // The monster keeps its own enabled state and animation, not the record's bits.
        EntityStateRecord::MarkSpawnerRecord(*record);
        last = record;
    }
    return last;
}

void CMonsterSpawnerEntity::SetVisible(bool visible)
{
    // Read before the base call, which may change the flag. Only the change from hidden to shown
    // acts, so repeated calls with true do not spawn again.
    const bool wasInView = TestFlag(kFlagInView);
    CGameEntity::SetVisible(visible);
    if (visible && !wasInView && TestSwitch(kActOnVisible)) Act(nullptr, false, nullptr);
}

// Gathers the refusals that depend on the current camera, heroes and world, so a refused act may
// succeed later. Without a character, only the shy test applies.
bool CMonsterSpawnerEntity::RefusedByParty() const
{
    if (TestSwitch(kShy) && GetCamera().ProjectPoint(m_vOrigin, 50.0f, nullptr)) return true;
    const char* ours = m_character.value() ? m_character.c_str() : "";
    if (TestSwitch(kCheckTeam) && ours[0])
    {
        uint32_t heroes[CGame::kPlayers];
        const int32_t n = GetGameObject().GetHeroes(heroes, -1);
        for (int32_t i = 0; i < n; ++i)
        {
            const CActor* hero = GetActor(heroes[i]);
            const char* theirs = hero ? hero->GetCharacter().c_str() : "";
            // Despite the switch's name, characters are compared, not teams. Spawner "rogue_mc" is
            // refused for a hero "rogue", but spawner "rogue" is not refused for a hero
            // "rogue_mc". Equality ignores case, while the substring test respects it. The empty
            // check matters because strstr finds an empty string in any text.
            if (theirs[0] && (strcasecmp(theirs, ours) == 0 || std::strstr(ours, theirs))) return true;
        }
    }
    if (TestSwitch(kUniqueCharacter) && ours[0])
    {
        IWorld* world = GetWorld();
        // Looks through every world slot, so a hero playing the character blocks the spawn just as
        // a monster does.
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            const CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (actor && strcasecmp(actor->GetCharacter().c_str(), ours) == 0) return true;
        }
    }
    return false;
}

bool CMonsterSpawnerEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    // An act count of 0 sets no limit here. All refusals come before the base act, so a refused
    // act leaves its state untouched.
    if (m_uRemoveAfter != 0 && m_uActCount >= m_uRemoveAfter) return false;
    if (RefusedByParty()) return false;
    if (!CGameEntity::Act(activator, silent, cause)) return false;
    const uint32_t handle = activator ? activator->GetHandle() : 0;
    if (TestSwitch(kSpawnAllOnAct))
    {
        // With a count of 3, one act queues three spawns, and raising m_uActCount to 3 makes the
        // test at the top refuse further acts.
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
    // The minimum of 0.2 seconds lets events queued with no delay reach this spawner before it
    // goes, even though Act calls Remove before queueing them.
    CGameEntity::Remove(activator, delay < kMinRemoveDelay ? kMinRemoveDelay : delay, skipAct);
}

// Carries the activator as a handle, 0 for none, because the event runs after Act has returned.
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
    // Without a valid primary player or a hero in that slot, the monster keeps the spawner's own
    // angles.
    if (TestSwitch(kFacePlayer) && slots && primary >= 0 && primary < 4)
        if (CActor* hero = GetActor(slots->GetSlotCharacter(primary)))
        {
            const SVec3 at = hero->GetOrigin();
            facing = DirectionToAngles({at.x - m_vOrigin.x, at.y - m_vOrigin.y, at.z - m_vOrigin.z});
        }
    CEntity* monster = SpawnEntity(m_defName.c_str(), m_monsterName.c_str(), m_vOrigin, facing, -1);
    CActor* actor = AsActor(monster);
    // An actor that exists but is not constructed counts as a failure and goes on to the retry
    // below.
    if (actor && actor->IsConstructed())
    {
        // Changes a copy and writes it back, so the monster's other flags survive.
        SEntityFlags flags = actor->GetFlags();
        flags.Assign(kFlagSmartEnt, TestSwitch(kSmartEnt));
        actor->SetFlagWords(flags);
        if (m_firstSpawnScript.value())
        {
            // The script runs at once with the monster as its owner and our activator.
            IEntityScript* script = GetEntityScript();
            const uint32_t owner = monster->GetHandle();
            script->SetOwner(&owner);
            script->SetActivator(&activator);
            script->RunScript(m_firstSpawnScript.c_str(), true);
            // Cleared straight after the run, so that this monster and activator do not carry over
            // to the next script.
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
    // The same activator is tried again a second later, for as long as spawning fails and the
    // definition exists. A retry does not pass through Act, so it uses up none of the act count.
    m_bRetrying = true;
    g_spawnMonster.m_value = activator;
    ScheduleEvent(&g_spawnMonster, kRetryDelay);
}
