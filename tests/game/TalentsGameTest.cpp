// Talents in the headless game: the permanent package loads the shared talents at
// start-up and they outlive zone loads; a hero's talent file of the demo loads for its
// player's category, enters the hero's talent table and goes with the category.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "game/GameFixture.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"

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

namespace
{
CActor* HeroOf(const SCharacterRecord* record)
{
    const CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* actor = GetActor(game.GetHero(i)); actor && actor->GetStatRecord() == record) return actor;
    return nullptr;
}

// The attached powerup of the actor made from the definition, invalid when none.
TAttachedRef AttachedFrom(CActor* actor, const TPowerupRef& definition)
{
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid(); at = at.Get()->GetNextLink())
    {
        const TPowerupRef made = at.Get()->GetDefinition();
        if (made.m_uHandle == definition.m_uHandle && made.m_pPool == definition.m_pPool) return at;
    }
    return {};
}
} // namespace

TEST_F(GameTest, HeroRecordsComeOntoTheirActorsAndShareTheirPowerups)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.ChangeActivatingHero(1, handle_str<0>("sela"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    SCharacterRecord* sela = GetCharacters().GetRecordByName("sela", -1);
    ASSERT_TRUE(tavi && sela);
    CActor* taviHero = HeroOf(tavi);
    CActor* selaHero = HeroOf(sela);
    ASSERT_TRUE(taviHero && selaHero);
    EXPECT_EQ(GetTalentSystem().GetTalentById(GetTalentSystem().FindTalentByName("sela_strike"))->GetCategory(), 9u);

    // The strike at level 2 grants three powerups: the two of unlimited life stay with the
    // record (magnitude 0, player 0's category), the one of 5 s does not.
    EXPECT_EQ(tavi->CountGrantedPowerups(false), 2u);
    int32_t free = -1;
    EXPECT_TRUE(tavi->FindFreeGrantedSlot(&free));
    EXPECT_EQ(free, 2) << "the first entry after the two granted";
    const SGrantedPowerup* ally = nullptr;
    for (const SGrantedPowerup& entry : tavi->m_aGranted)
    {
        if (!entry.m_def.IsValid()) continue;
        EXPECT_EQ(entry.m_fMagnitude, 0.0f);
        EXPECT_EQ(entry.m_uCategory, 8u);
        EXPECT_TRUE(AttachedFrom(taviHero, entry.m_def).IsValid()) << "attached to the hero";
        if (entry.m_def.Get()->GetApplyAlly() != 0) ally = &entry;
    }
    ASSERT_NE(ally, nullptr);
    // The one whose range reaches allies is on the other hero too, with tavi as source.
    const TAttachedRef shared = AttachedFrom(selaHero, ally->m_def);
    ASSERT_TRUE(shared.IsValid());
    EXPECT_EQ(shared.Get()->GetSource(), taviHero->GetHandle());
    const uint16_t dmg = GetTalentValues().FindValueId("tavi_strike_dmg");
    float second = 0.0f;
    EXPECT_FLOAT_EQ(GetTalentValues().GetValue(tavi, &dmg, &second, 0.0f), 9.0f) << "the file's value at level 2";

    // A skin-bound talent grants only in its skin.
    const uint16_t coat = GetTalentSystem().FindTalentByName("tavi_coat");
    ASSERT_TRUE(tavi->m_attributes.SetTalentBase(coat, 1));
    tavi->ApplyToActor(taviHero, nullptr);
    EXPECT_EQ(tavi->CountGrantedPowerups(false), 2u);
    tavi->m_uSkinIndex = 2;
    tavi->ApplyToActor(taviHero, nullptr);
    EXPECT_EQ(tavi->CountGrantedPowerups(false), 3u);
    tavi->m_uSkinIndex = 0;

    // An aura shared with those around: a hero keeps it, an enemy's record does not.
    ASSERT_NE(GetTalentSystem().FindTalentByName("monst_rally"), 65535);
    ASSERT_TRUE(tavi->m_attributes.AddTalentByName("tavi", "monst_rally", 1, 1, nullptr, 0));
    tavi->ApplyToActor(taviHero, nullptr);
    EXPECT_EQ(tavi->CountGrantedPowerups(false), 3u);
    CActor* grunt = nullptr;
    if (IWorld* world = GetWorld())
        for (int32_t i = 0; i < CWorld::kSlots && !grunt; ++i)
            if (CActor* actor = AsActor(world->GetEntityByIndex(i)); actor && strcmp(actor->GetName().c_str(), "grunt_1") == 0)
                grunt = actor;
    ASSERT_NE(grunt, nullptr);
    SCharacterRecord* enemy = grunt->GetStatRecord();
    ASSERT_TRUE(enemy->m_attributes.AddTalentByName(enemy->m_name.c_str(), "monst_rally", 1, 1, nullptr, 0));
    enemy->ApplyToActor(grunt, nullptr);
    EXPECT_EQ(enemy->CountGrantedPowerups(false), 0u);

    // In a combat zone a hero keeps what it had; outside combat it is filled up; an
    // undying actor is left alone.
    taviHero->SetHealth(taviHero->GetMaxHealth() * 0.5f);
    const float half = taviHero->GetHealth();
    tavi->ApplyToActor(taviHero, nullptr);
    EXPECT_FLOAT_EQ(taviHero->GetHealth(), half);
    GetMap().SetZoneCombatLocked(true);
    tavi->ApplyToActor(taviHero, nullptr);
    EXPECT_FLOAT_EQ(taviHero->GetHealth(), taviHero->GetMaxHealth());
    EXPECT_FLOAT_EQ(taviHero->GetEnergy(), taviHero->GetMaxEnergy());
    selaHero->SetHealth(selaHero->GetMaxHealth() * 0.25f);
    selaHero->SetUndyingFlag(true);
    const float quarter = selaHero->GetHealth();
    sela->ApplyToActor(selaHero, nullptr);
    EXPECT_FLOAT_EQ(selaHero->GetHealth(), quarter);
    GetMap().SetZoneCombatLocked(false);

    // Detaching takes the record's powerups off every hero and empties the list.
    tavi->DetachPowerups(taviHero);
    EXPECT_EQ(tavi->CountGrantedPowerups(false), 0u);
    EXPECT_FALSE(AttachedFrom(selaHero, ally->m_def).IsValid());

    // When player 0 changes character, the old record puts its passive powerups back on
    // its hero and gives up its computed talent values.
    game.ChangeActivatingHero(0, handle_str<0>("brannoc"));
    EXPECT_EQ(tavi->CountGrantedPowerups(false), 3u);
    for (const SGrantedPowerup& entry : tavi->m_aGranted)
    {
        if (entry.m_def.IsValid())
        {
            EXPECT_TRUE(AttachedFrom(taviHero, entry.m_def).IsValid());
        }
    }
    EXPECT_FALSE(GetTalentValues().HasValue(tavi, &dmg, 0));
}

TEST_F(GameTest, APlayerWhoGoesBackToAnEarlierHeroGetsItsTalentsAgain)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    CTalentSystem& talents = GetTalentSystem();
    for (const char* hero : {"tavi", "brannoc", "tavi"})
    {
        game.ChangeActivatingHero(0, handle_str<0>(hero));
        ASSERT_TRUE(Exec("loadmap demo_zone")) << hero;
        const std::string strike = std::string(hero) + "_strike";
        const ITalent* talent = talents.GetTalentById(talents.FindTalentByName(strike.c_str()));
        ASSERT_NE(talent, nullptr) << hero;
        EXPECT_EQ(talent->GetCategory(), 8u) << hero;
        // Tavi's 23 talents (the team-special move, the single-level vorkan and the 17 ember
        // powers among them).
        const int32_t own = std::string(hero) == "tavi" ? 23 : 3;
        EXPECT_EQ(talents.CountCategoryTalents(8), own) << "only " << hero << "'s talents";
    }
}
