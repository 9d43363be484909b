// The combat fixture: fakes installed around each test and the fighter class.
#include "CombatTestSupport.h"

#include "core/Random.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
// Registered at start-up, before the test types link the class tree.
CEntityFactory<CTestFighter, CPhysicalEntity> g_fighterFactory("test_fighter", "physent");
} // namespace

// The header's GetFactory returns the address of this same object, so a spawned fighter and the
// class name "test_fighter" lead to one factory.
IEntityFactory& CTestFighter::Factory()
{
    return g_fighterFactory;
}

void CombatFixture::SetUp()
{
    GameEntityFixture::SetUp();
    // The fakes go in before Init at the end, because Init resolves its sound and effect names
    // through the installed services and reads the zone lock cleared below.
    SetActorCombatQueries(&m_actors);
    SetPowerupSystem(&m_combatPowerups);
    SetSoundSystem(&m_sounds);
    SetFxManager(&m_effects);
    SetCombatSystem(&m_combat);
    GetGameSwitches().bFriendlyFire = false;
    SeedRandom(12345, true);
    // Kept so that TearDown can put the map's own flag back.
    m_bCombatLocked = GetMap().IsZoneCombatLocked();
    GetMap().SetZoneCombatLocked(false);
    m_combat.Init(true);
}

void CombatFixture::TearDown()
{
    // m_combat dies with the fixture, so the global pointer to it must be cleared first.
    SetCombatSystem(nullptr);
    SetActorCombatQueries(nullptr);
    GetGameSwitches().bFriendlyFire = false;
    GetMap().SetZoneCombatLocked(m_bCombatLocked);
    GameEntityFixture::TearDown();
}

CPhysicalEntity* CombatFixture::Prop(SVec3 origin, const std::string& keys, const char* cls)
{
    // The default of 100 is added when the text "health=" occurs nowhere in keys, so "maxhealth="
    // also leaves it out.
    const std::string health = keys.find("health=") == std::string::npos ? "health=\"100\" " : "";
    CGameEntity* entity =
        SpawnWith("extent=\"-20 -20 0 20 20 60\" nostep=\"true\" " + health + keys, origin, cls);
    // Index is the entity's handle and pool is 9, the pair by which CCombatPowerups recognises the
    // powerup and names the raising entity.
    if (entity) entity->GetPowerupListRef() = {entity->GetHandle(), 9};
    return AsPhysicalEntity(entity);
}

CPhysicalEntity* CombatFixture::Fighter(const char* team, SVec3 origin, const std::string& keys)
{
    const std::string teamKey = team[0] ? std::string("team=\"") + team + "\" " : std::string();
    return Prop(origin, teamKey + keys, "test_fighter");
}

SAttackInfo CombatFixture::Punch(CEntity* attacker, float damage, uint32_t id)
{
    SAttackInfo attack;
    attack.hAttacker = attacker ? attacker->GetHandle() : 0;
    attack.fDamage = damage;
    attack.iAttackId = id;
    return attack;
}
