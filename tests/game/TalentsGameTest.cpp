// Talents in the headless game: the permanent package loads the shared talents at
// start-up and they outlive zone loads; a hero's talent file of the demo loads for its
// player's category, enters the hero's talent table and goes with the category.
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

TEST_F(GameTest, TheSharedTalentsLoadAtStartUpAndAHerosFileLoadsForItsCategory)
{
    ASSERT_TRUE(Frame());
    CTalentSystem& talents = GetTalentSystem();
    ASSERT_EQ(talents.FindTalentByName("toughness"), 0);
    EXPECT_EQ(talents.GetTalentById(0)->GetCategory(), CTalentSystem::kCategoryPermanent);
    EXPECT_EQ(GetWellKnownTalentIds().m_uMonstHealth, talents.FindTalentByName("monst_health"));

    GetGameObject().ChangeActivatingHero(0, handle_str<0>("tavi"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_EQ(talents.FindTalentByName("toughness"), 0) << "the zone load keeps the permanent talents";

    // The hero's first use loaded its skin package into player 0's category, and with it
    // its talent file.
    const uint16_t strike = talents.FindTalentByName("tavi_strike");
    EXPECT_EQ(strike, talents.GetCharacterTalentBase("tavi"));
    const ITalent* t = talents.GetTalentById(strike);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCategory(), 8u);
    EXPECT_EQ(t->GetLevelCost(4), 2);
    EXPECT_EQ(talents.GetTalentById(talents.FindTalentByName("tavi_focus"))->GetTreeDepth(), 1);
    EXPECT_EQ(talents.GetTalentById(talents.FindTalentByName("tavi_coat"))->GetSkin(), 2);
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    EXPECT_TRUE(tavi->m_attributes.HoldsTalent(strike));
    // The stat file starts tavi at level 2 of the strike: between the entries of levels 1
    // (10, charged 20) and 6 ("5 10") the value lies a fifth of the way.
    EXPECT_EQ(tavi->m_attributes.GetTalentLevel(strike) + tavi->m_attributes.GetTalentBase(strike), 2);
    const uint16_t dmg = GetTalentValues().FindValueId("tavi_strike_dmg");
    ASSERT_NE(dmg, 0);
    float second = 0.0f;
    EXPECT_FLOAT_EQ(GetTalentValues().GetValue(tavi, &dmg, &second, 0.0f), 9.0f);
    EXPECT_FLOAT_EQ(second, 10.0f);
    EXPECT_FLOAT_EQ(GetTalentValues().GetValue(tavi, &dmg, nullptr, 1.0f), 20.0f)
        << "the charged value of level 1";

    EXPECT_FALSE(GetGameObject().IsPlayerCharacterNot(0, "generated/characters/tavi_0101"));

    // A second zone with the same hero loads none of its files again: the hero category
    // keeps its talents under the same handles (a reload would give new generations).
    const uint32_t before = talents.GetTalentHandle(talents.GetTalentById(strike));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    EXPECT_EQ(talents.GetTalentHandle(talents.GetTalentById(strike)), before) << "a hero's category is not the zone's";
    talents.UnloadCategory(8);
    EXPECT_EQ(talents.GetTalentById(strike), nullptr);
    EXPECT_EQ(GetTalentValues().FindValueId("tavi_strike_dmg"), 0) << "its value names go with it";
}
