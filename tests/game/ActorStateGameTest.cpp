// Actors across zone changes and levels in the headless game: a zone change to another
// zone and back brings each enemy back from its state record, and hero experience levels
// the party's heroes up.
#include "GameFixture.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
constexpr float kDegrees = kPi / 180.0f;

CActor* Named(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}
} // namespace

TEST_F(GameTest, EnemiesReturnFromTheirStateRecords)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const struct
    {
        const char* m_pName;
        float m_fHealth;
        float m_fYawDegrees;
        const char* m_pLeaderPowerup;
        bool m_bMutant;
    } cases[] = {
        {"grunt_1", 20.5f, 300.0f, "ldr_2vuln", false},
        {"grunt_2", 11.0f, 90.0f, nullptr, false},
        {"warden_1", 10.0f, 180.0f, nullptr, true},
    };
    uint8_t leaderBytes[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        CActor* actor = Named(c.m_pName);
        ASSERT_NE(actor, nullptr) << c.m_pName;
        if (c.m_bMutant) actor->MakeMutant();
        if (c.m_pLeaderPowerup) { ASSERT_TRUE(actor->SetLeaderPowerup(c.m_pLeaderPowerup)); }
        actor->SetHealth(c.m_fHealth);
        actor->SetAngles({0.0f, 0.0f, c.m_fYawDegrees * kDegrees});
        leaderBytes[i] = actor->GetLeaderByte();
    }
    // "loadmap" starts afresh; a zone change that keeps zone states remembers the zone.
    ASSERT_TRUE(Exec("loadextraction demo_cold"));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Named("grunt_1"), nullptr);
    ASSERT_TRUE(Exec("loadextraction demo_zone"));
    ASSERT_TRUE(Frame());
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.m_pName);
        CActor* actor = Named(c.m_pName);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->IsMutant(), c.m_bMutant);
        // The mutant form comes back at its full health.
        EXPECT_FLOAT_EQ(actor->GetHealth(), c.m_bMutant ? actor->GetMaxHealth() : c.m_fHealth);
        EXPECT_NEAR(actor->GetAngles().z, c.m_fYawDegrees * kDegrees, 2.0f * kDegrees);
        EXPECT_FLOAT_EQ(actor->GetAngles().x, 0.0f);
        EXPECT_FLOAT_EQ(actor->GetAngles().y, 0.0f);
        EXPECT_EQ(actor->GetLeaderByte(), leaderBytes[i]);
    }
}

TEST_F(GameTest, HeroExperienceLevelsThePartyUp)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    // Player 0's hero, and a hero the AI drives.
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* player = game.CreateHero("tavi", 0);
    CActor* aiHero = game.CreateHero("odo", 1);
    ASSERT_TRUE(player && aiHero);
    aiHero->SetPlayerIndex(-1);
    player->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    aiHero->TeleportTo({60.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_GE(player->GetPlayerIndex(), 0);
    CActor* heroes[2] = {player, aiHero};
    int32_t levels[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        levels[i] = heroes[i]->GetStatLevel();
        heroes[i]->SetHealth(heroes[i]->GetMaxHealth() * 0.5f);
    }
    const float aiHealth = aiHero->GetHealth();
    GetCharacters().AwardHeroExperience(GetCharacters().GetExperienceForLevel(levels[0] + 2), true);
    EXPECT_GT(player->GetStatLevel(), levels[0]);
    EXPECT_FLOAT_EQ(player->GetHealth(), player->GetMaxHealth());
    EXPECT_TRUE(player->IsLevelUpPending());
    EXPECT_GT(aiHero->GetStatLevel(), levels[1]);
    EXPECT_FLOAT_EQ(aiHero->GetHealth(), aiHealth);
    EXPECT_FALSE(aiHero->IsLevelUpPending());
    // The level-up effect plays 0.1 s later.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_FALSE(player->IsLevelUpPending());
}
