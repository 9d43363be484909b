// The AI fixture: a clean world, definitions and character statistics for every test.
#include "ai/AiTestSupport.h"

#include "entities/EntityDefinitions.h"
#include "game/session/GameObject.h"

void AiFixture::SetUp()
{
    NavFixture::SetUp();
    GetCharacters().ReleaseAllRecords();
    GetAiSystem().Init();
    GetAiSystem().ResetForZone();
    GetGameSwitches().bAiActive = true;
    GetGameSwitches().bAiEnemies = true;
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
    defs->AddCharacterDef(def, "actor", character, 12, team, true, nullptr);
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
