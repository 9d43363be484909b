// Experience reaching an actor's record and the level it gains: new limits, the heal and
// effect of a living player's hero, the HUD line and the spending of level-up points.
#include "ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "game/session/GameObject.h"
#include "game/players/Multiplayer.h"
#include "online/RichPresence.h"
#include "ui/hud/Hud.h"

namespace
{
// The experience that takes the record one level further.
uint32_t ToNextLevel(const SCharacterRecord* record)
{
    const int32_t level = record->m_attributes.GetLevel();
    return uint32_t(GetCharacters().GetExperienceForLevel(level + 1)) - record->GetExperience();
}
} // namespace

TEST(ActorLevelUpLine, OnlyAPlainNameFormatIsFormatted)
{
    const struct
    {
        const char* m_pText;
        const char* m_pLine;
    } cases[] = {
        {"%s has gained a level!", "Odo has gained a level!"},
        {"Level up!", "Level up!"},
        {"%d levels for %s", "%d levels for %s"},
        {"%s and %s", "%s and %s"},
        {"100%% %s", "100%% %s"},
        {"%n%s", "%n%s"},
    };
    for (const auto& c : cases)
    {
        char line[256];
        FormatNameLine(line, int32_t(sizeof(line)), c.m_pText, "Odo");
        EXPECT_STREQ(line, c.m_pLine) << c.m_pText;
    }
}

TEST_F(ActorTest, ExperienceThatGainsNoLevelChangesNothingElse)
{
    CActor* hero = Spawn({{"character", "brannoc"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const int32_t messages = GetHud().GetMessageCount();
    const uint32_t xp = record->GetExperience();
    const int32_t level = hero->GetStatLevel();
    const float maxHealth = hero->GetMaxHealth();

    // At 0 health not even the experience is taken.
    hero->SetHealth(0.0f);
    hero->GainExperience(ToNextLevel(record) * 3);
    EXPECT_EQ(record->GetExperience(), xp);

    hero->SetHealth(maxHealth * 0.5f);
    const uint32_t shortOfIt = ToNextLevel(record) - 1;
    hero->GainExperience(shortOfIt);
    EXPECT_EQ(record->GetExperience(), xp + shortOfIt);
    EXPECT_EQ(hero->GetStatLevel(), level);
    EXPECT_FLOAT_EQ(hero->GetMaxHealth(), maxHealth);
    EXPECT_FLOAT_EQ(hero->GetHealth(), maxHealth * 0.5f);
    EXPECT_EQ(GetHud().GetMessageCount(), messages);
    EXPECT_FALSE(hero->IsLevelUpPending());
}

TEST_F(ActorTest, ALevelHealsOnlyAPlayersHero)
{
    const struct
    {
        const char* m_pCase;
        const char* m_pTeam;
        int32_t m_iPlayer;
        bool m_bHealed;
    } cases[] = {
        {"an enemy", "enemy", -1, false},
        {"an AI-driven hero", "hero", -1, false},
        {"a player's hero", "hero", 0, true},
    };
    // Player 0 is the primary player, whose level the platform's presence shows.
    const int32_t primary = GetMultiplayer().GetPrimaryController();
    GetMultiplayer().SetPrimaryController(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pCase);
        CActor* actor = Spawn({{"character", "odo"}, {"team", c.m_pTeam}});
        ASSERT_NE(actor, nullptr);
        actor->SetPlayerIndex(c.m_iPlayer);
        SCharacterRecord* record = actor->GetStatRecord();
        const int32_t level = actor->GetStatLevel();
        const float before = actor->GetMaxHealth();
        actor->SetHealth(before * 0.5f);
        actor->SetEnergy(0.0f);
        const int32_t messages = GetHud().GetMessageCount();
        actor->GainExperience(ToNextLevel(record));
        EXPECT_EQ(actor->GetStatLevel(), level + 1);
        EXPECT_GT(actor->GetMaxHealth(), before);
        EXPECT_FLOAT_EQ(actor->GetHealth(), c.m_bHealed ? actor->GetMaxHealth() : before * 0.5f);
        EXPECT_FLOAT_EQ(actor->CPhysicalEntity::GetEnergy(), c.m_bHealed ? actor->GetMaxEnergy() : 0.0f);
        EXPECT_EQ(actor->IsLevelUpPending(), c.m_bHealed);
        // The line shows for every living actor, with the display name in text 150.
        EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);
        EXPECT_STREQ(GetHud().GetNewestMessageText(), "Odo Flint has gained a level!");
        if (c.m_bHealed)
        {
            EXPECT_EQ(GetRichPresence().GetPlayerValue(0), actor->GetStatLevel());
        }
        // Auto-spend mode 2 (the heroes' default) leaves no points unspent.
        ASSERT_EQ(record->m_pStats->GetAutoSpendMode(), 2);
        EXPECT_EQ(record->m_attributes.GetStatPoints(), 0);
        EXPECT_EQ(record->m_attributes.GetTalentPoints(), 0);
        actor->SetPlayerIndex(-1);
    }
    GetMultiplayer().SetPrimaryController(primary);
}
