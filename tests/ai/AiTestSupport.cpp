// The AI fixture: a clean world, definitions and character statistics for every test.
#include "ai/AiTestSupport.h"

#include "ai/CoverPoints.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "game/session/GameObject.h"

void AiFixture::SetUp()
{
    NavFixture::SetUp();
    GetCharacters().ReleaseAllRecords();
    GetAiSystem().Init();
    GetAiSystem().ResetForZone();
    // The line tests' budget is counted per game time, and a test's clock starts where the
    // last test's stood: each test starts with the whole budget.
    AITraceBudget = SAITraceBudget{};
    GetGameSwitches().bAiActive = true;
    GetGameSwitches().bAiEnemies = true;
    // No player owns a slot unless a test says so: the game's own slot table would bring up
    // the whole game object, which publishes its own clock over the test's.
    SetActorPlayerSlots(nullptr);
}

void AiFixture::TearDown()
{
    // The world's entities give their brains back as they go.
    GetWorld()->Clear();
    GetCharacters().ReleaseAllRecords();
    NavFixture::TearDown();
}

void AiFixture::Define(const char* def, const char* character, const char* team,
                       std::initializer_list<std::pair<const char*, const char*>> keys)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    ASSERT_NE(defs, nullptr);
    // Not validated: the actor factory's check would take a use of the character's
    // record, whose first use asks the game object and so brings it up.
    defs->AddCharacterDef(def, "actor", character, 12, team, false, nullptr);
    // The tests place their actors where they mean them, off the path grid's cell centres.
    ASSERT_TRUE(defs->SetValue(def, "spawnexactlocation", "true"));
    for (const auto& key : keys)
        ASSERT_TRUE(defs->SetValue(def, key.first, key.second));
}

CActor* AiFixture::Spawn(const char* def, const char* instance, SVec3 origin)
{
    return AsActor(SpawnEntity(def, instance, origin, {0.0f, 0.0f, 0.0f}, -1));
}

SCharacterRecord* AiFixture::Record(const char* name)
{
    SCharacterRecord* record = nullptr;
    GetCharacters().AddCharacter(name, nullptr, &record, -1, 1);
    if (record) record->m_fDangerRating = 20.0f;
    return record;
}

void WalkerBrainFixture::SetUp()
{
    AiFixture::SetUp();
    SetUpWalkerAndHero();
    SetActorPlayerSlots(&m_slots);
    SetActorBrainQueries(&m_queries);
    m_game.m_fTime = 10.0f;
    m_pActor = Spawn("walker", "walker_1", {100.0f, 100.0f, 0.0f});
    ASSERT_NE(m_pActor, nullptr);
    m_pActor->SetHealth(100.0f);
    m_pBrain = BrainOf(m_pActor);
    ASSERT_NE(m_pBrain, nullptr);
    m_pBrain->mTimeNow = 10.0f;
}

void WalkerBrainFixture::TearDown()
{
    SetActorBrainQueries(nullptr);
    SetActorCombatQueries(nullptr);
    SetActorPlayerSlots(nullptr);
    AiFixture::TearDown();
}

CActor* WalkerBrainFixture::PlayerHero(int32_t slot, SVec3 at)
{
    CActor* hero = Spawn("hero", "", at);
    if (!hero) return nullptr;
    hero->SetPlayerIndex(slot);
    hero->SetMaxHealth(100.0f);
    hero->SetHealth(100.0f);
    m_slots.m_auHero[slot] = hero->GetHandle();
    return hero;
}
