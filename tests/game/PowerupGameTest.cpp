// Powerups in the headless game: a zone's package list hands the demo powerup file to the
// powerup manager, and a zone change releases the definitions before reading them again;
// attached powerups tick on the demo zone's actors, feed their stat caches and share
// auras.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/StatCache.h"
#include "ui/menus/MenuMgr.h"

TEST_F(GameTest, TheDemoZoneReadsItsPowerupsAndAZoneChangeReadsThemAgain)
{
    ASSERT_TRUE(Frame());
    CPowerupAllocation& manager = GetPowerupAllocation();
    EXPECT_EQ(manager.GetPowerupClassCount(), 46);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());

    EXPECT_TRUE(manager.ArePowerupsLoaded());
    for (uint32_t i = 0; i < 10; ++i)
    {
        const TPowerupRef shared = manager.GetSharedPowerup(i);
        ASSERT_TRUE(shared.IsValid()) << manager.GetSharedPowerupName(i);
        EXPECT_STREQ(shared.Get()->GetName()->c_str(), manager.GetSharedPowerupName(i));
    }
    const TPowerupRef ward = manager.FindPowerupDef("demo_emberward");
    ASSERT_TRUE(ward.IsValid());
    EXPECT_EQ(ward.Get()->GetApplyAlly(), kRangeTeam);
    EXPECT_TRUE(ward.Get()->FindAffecter(22).IsValid());
    // The resistance lines read the demo's texts.
    EXPECT_STREQ(manager.DescribeResistance(nullptr, 22, nullptr, nullptr), "Resists fire");
    // The file's 48 definitions, and the four that the demo moves' "ce_powerup" events
    // own (the battle cry's, the brand's and the brawler leap's copies of shared ones, and
    // the ward's own).
    const int32_t fileCount = 48;
    const int32_t firstCount = GetPowerupDefPool()->GetPool().GetUsedCount();
    // The demo zone also reads the combat powerup file's 13 (two secondaries among them),
    // and two more events own copies (the rage roar's battle cry and the orbit cast's), and
    // the brawler's hex its six copies and the freeze copy's own after-effect; its boons
    // own 28 copies (the sense of foes among them), five of them with a secondary of their
    // own (the edge's bonus, the reckless opening, the threshold's fury, the venom's mark and
    // the focus's rush).
    EXPECT_EQ(firstCount, fileCount + 4 + 13 + 2 + 7 + 28 + 5);

    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(manager.ArePowerupsLoaded());
    // The second zone fights with the hexer's moves alone: the file's definitions again and
    // the 22 that its curses' events own (20 of their own, and copies of the steady glow and
    // the shield ward).
    EXPECT_EQ(GetPowerupDefPool()->GetPool().GetUsedCount(), fileCount + 22);
    EXPECT_TRUE(manager.GetSharedPowerup(9).IsValid());
    // The definitions of the first load are gone; the new ones answer by the same names.
    EXPECT_FALSE(ward.IsValid());
    EXPECT_TRUE(manager.FindPowerupDef("demo_emberward").IsValid());
}

namespace
{
CActor* Named(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}

// A definition of the keys and the affecters {attribute, affect type, level}.
TPowerupRef MakeDef(std::initializer_list<std::pair<const char*, const char*>> keys,
                    std::initializer_list<std::array<const char*, 3>> affecters)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    TPowerupRef definition = manager.CreatePowerupDef(handle_str<0>("default"));
    if (!definition.IsValid()) return definition;
    for (const auto& [key, value] : keys)
        definition.Get()->ParseKey(key, value);
    for (const auto& row : affecters)
    {
        TAffecterRef affecter = manager.NewAffecter();
        if (!affecter.IsValid()) continue;
        CAffecter* a = static_cast<CAffecter*>(affecter.Get());
        a->ParseKey("attribute", row[0]);
        a->ParseKey("affect_type", row[1]);
        a->ParseKey("level", row[2]);
        definition.Get()->AddAffecter(affecter);
    }
    return definition;
}

int32_t AttachedCount(CGameEntity* entity)
{
    int32_t n = 0;
    for (TAttachedRef at = GetAttachedHead(entity); at.IsValid(); at = at.Get()->GetNextLink())
        ++n;
    return n;
}
} // namespace

TEST_F(GameTest, TheBattleCryBuffsTheHeroForItsLifeAndTheWardensAuraReachesNearAllies)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    // Created heroes wait under the floor for their start: stand this one on the floor.
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // Powerups rest while a menu is up: the loading screen has closed after the load.
    ASSERT_FALSE(GetMenuMgr().IsAnyMenuActive());
    ASSERT_TRUE(Frame());
    // The zone's instant spawners bring their monsters (and stat caches) in first.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    const int32_t attachedBefore = GetAttachedPowerupPool()->GetPool().GetUsedCount();
    const int32_t cachesBefore = GetStatCachesInUse();
    const float health = hero->GetMaxHealth();

    const TPowerupRef cry = GetPowerupAllocation().FindPowerupDef("demo_battlecry");
    ASSERT_TRUE(cry.IsValid());
    uint32_t source = hero->GetHandle();
    // The battle cry's powerup, applied by the buff move's "ce_powerup" event at 0.2 of
    // its play.
    CCombatNode* battleCry = hero->FindNode("ashblade_battlecry");
    ASSERT_NE(battleCry, nullptr);
    hero->ChangeNode(battleCry, true, -1);
    TAttachedRef buff;
    for (int32_t frames = 0; frames < 200 && !FindPowerupByName(hero, "demo_battlecry", &buff); ++frames)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(buff.IsValid()) << "the move's event applied the battle cry";
    const StatCache* cache = hero->GetStatCache();
    EXPECT_FLOAT_EQ(cache->maxHealthScale, 1.5f);
    EXPECT_FLOAT_EQ(cache->moveScale, 1.2f);
    EXPECT_EQ(cache->resistances[7], 25);
    EXPECT_TRUE(hero->GetPowerupTickEvent()->IsPending());
    const float due = hero->GetPowerupTickEvent()->GetPendingTime();
    // The hero's talent powerups keep the 0.1 s tick running already.
    EXPECT_GT(due - GameSeconds(), 0.0f);
    EXPECT_LE(due - GameSeconds(), 0.1f + 1e-3f);
    ASSERT_TRUE(RunUntil(due + 0.02f));
    EXPECT_NEAR(hero->GetPowerupTickEvent()->GetPendingTime() - due, 0.1f, 0.02f);
    // The limits follow at the health check that the stat change schedules.
    EXPECT_NEAR(hero->GetMaxHealth(), std::ceil(health * 1.5f), 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    EXPECT_TRUE(buff.IsValid());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.7f));
    EXPECT_FALSE(buff.IsValid()) << "gone after its life of 3 s";
    EXPECT_FLOAT_EQ(hero->GetStatCache()->maxHealthScale, 1.0f);
    EXPECT_FLOAT_EQ(hero->GetMaxHealth(), health);
    EXPECT_EQ(GetAttachedPowerupPool()->GetPool().GetUsedCount(), attachedBefore);
    EXPECT_EQ(GetStatCachesInUse(), cachesBefore);

    // The warden shares its rally with the grunt beside it and not with the one far off.
    CActor* warden = Named("warden_1");
    CActor* nearGrunt = Named("grunt_1");
    CActor* farGrunt = Named("grunt_2");
    ASSERT_TRUE(warden && nearGrunt && farGrunt);
    warden->TeleportTo({500.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    nearGrunt->TeleportTo({560.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    farGrunt->TeleportTo({-500.0f, -500.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const TPowerupRef rally = GetPowerupAllocation().FindPowerupDef("demo_grub_rally");
    ASSERT_TRUE(rally.IsValid());
    source = warden->GetHandle();
    const int32_t heroAttached = AttachedCount(hero); // its talents' granted powerups
    ASSERT_TRUE(AddPowerup(warden, rally, nullptr, source, 0, false, false, 0.0f));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_EQ(AttachedCount(nearGrunt), 1);
    EXPECT_TRUE(GetAttachedHead(nearGrunt).Get()->IsSharedCopy());
    EXPECT_EQ(AttachedCount(farGrunt), 0);
    EXPECT_EQ(AttachedCount(hero), heroAttached);
    float scale = 0.0f;
    EXPECT_TRUE(GetAffectValue(nearGrunt, 43, scale, nullptr, AFFECT_SCALE));
    EXPECT_FLOAT_EQ(scale, 1.25f);

    // A node-bound powerup stays while the carrier plays a node of the same powerup tag.
    CCombatNode rageA, rageB, plain;
    rageA.ParseNodeKey("powerup_tag", "rage");
    rageB.ParseNodeKey("powerup_tag", "rage");
    const TPowerupRef bound =
        MakeDef({{"life", "-"}, {"remove_on_node_end", "true"}}, {{"jump", "add", "1"}});
    hero->SetCurrentNode(&rageA);
    source = hero->GetHandle();
    TAttachedRef fury;
    ASSERT_TRUE(AddPowerup(hero, bound, &fury, source, uintptr_t(&rageA), false, false, 0.0f));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_TRUE(fury.IsValid());
    hero->SetCurrentNode(&rageB);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_TRUE(fury.IsValid()) << "another node of the same tag";
    hero->SetCurrentNode(&plain);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(fury.IsValid());
    hero->SetCurrentNode(nullptr);

    // A damage counter scaled by maximum health, saturated at 16 bits.
    const TPowerupRef counter = MakeDef({{"life", "5"}}, {{"damage_counter", "scale", "0.5"}});
    for (const auto& [maximum, amount] : {std::pair{300.0f, 150}, std::pair{80000.0f, 32767}})
    {
        farGrunt->GetStatCache(); // clean, so that the maxima are not computed again
        farGrunt->SetMaxHealth(maximum);
        TAttachedRef counted;
        source = 0;
        ASSERT_TRUE(AddPowerup(farGrunt, counter, &counted, source, 0, false, false, 0.0f));
        EXPECT_EQ(counted.Get()->GetAmount(), amount);
        RemovePowerupsBulk(farGrunt, true, false);
    }

    // The structure level follows the stat cache on top of the character's own structure:
    // a negative total leaves the frailest, and no total passes 2.
    SCharacterRecord* gruntRecord = farGrunt->GetStatRecord();
    ASSERT_NE(gruntRecord, nullptr);
    const uint8_t ownStructure = gruntRecord->m_uStructure;
    struct SStructureCase
    {
        uint8_t m_uOwn;
        const char* m_pszLevel;
        int m_iExpected;
    };
    for (const SStructureCase& c : {SStructureCase{0, "1", 1}, SStructureCase{0, "-3", 0}, SStructureCase{0, "5", 2},
                                    SStructureCase{1, "1", 2}, SStructureCase{1, "0", 1}, SStructureCase{2, "-1", 1}})
    {
        gruntRecord->m_uStructure = c.m_uOwn;
        TPowerupRef sturdy = MakeDef({{"life", "-"}}, {{"structure", "add", c.m_pszLevel}});
        source = 0;
        ASSERT_TRUE(AddPowerup(farGrunt, sturdy, nullptr, source, 0, false, false, 0.0f));
        farGrunt->GetStatCache();
        EXPECT_EQ(farGrunt->GetStructure(), c.m_iExpected) << int(c.m_uOwn) << " + " << c.m_pszLevel;
        RemovePowerupsBulk(farGrunt, true, false);
        GetPowerupAllocation().ReleasePowerupDef(sturdy);
    }
    gruntRecord->m_uStructure = ownStructure;

    // Resistances of an actor stop at its character's cap.
    const TPowerupRef ward =
        MakeDef({{"life", "-"}}, {{"resist_fire", "add", "0.5"}, {"resist_fire", "add", "0.5"}});
    source = 0;
    ASSERT_TRUE(AddPowerup(nearGrunt, ward, nullptr, source, 0, false, false, 0.0f));
    const SCharacterRecord* record = GetCharacterRecordOf(nearGrunt);
    ASSERT_NE(record, nullptr);
    const int32_t cap = GetCharacters().GetEntryFlag6(int16_t(record->m_uTableIndex)) ? 75 : 85;
    EXPECT_EQ(nearGrunt->GetStatCache()->resistances[7], cap);
    // Stacked copies of one resistance stop at the cap as well.
    TPowerupRef layer = MakeDef({{"life", "-"}}, {{"resist_fire", "add", "0.3"}});
    const SCharacterRecord* farRecord = GetCharacterRecordOf(farGrunt);
    ASSERT_NE(farRecord, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        source = 0;
        ASSERT_TRUE(AddPowerup(farGrunt, layer, nullptr, source, 0, false, false, 0.0f));
    }
    EXPECT_EQ(farGrunt->GetStatCache()->resistances[7],
              GetCharacters().GetEntryFlag6(int16_t(farRecord->m_uTableIndex)) ? 75 : 85);
    RemovePowerupsBulk(farGrunt, true, false);
    GetPowerupAllocation().ReleasePowerupDef(layer);
    // A sum between the lowest cap (75) and the character's own stops at the cap only where
    // the cap is the lower one: one affecter and stacked copies alike.
    const bool lowCap = GetCharacters().GetEntryFlag6(int16_t(farRecord->m_uTableIndex));
    for (const auto& [level, copies] : {std::pair{"0.8", 1}, std::pair{"0.2", 4}})
    {
        TPowerupRef thin = MakeDef({{"life", "-"}}, {{"resist_fire", "add", level}});
        for (int i = 0; i < copies; ++i)
        {
            source = 0;
            ASSERT_TRUE(AddPowerup(farGrunt, thin, nullptr, source, 0, false, false, 0.0f));
        }
        EXPECT_EQ(farGrunt->GetStatCache()->resistances[7], lowCap ? 75 : 80) << level;
        RemovePowerupsBulk(farGrunt, true, false);
        GetPowerupAllocation().ReleasePowerupDef(thin);
    }
    // A slow-immune actor refuses a slowing powerup and takes another.
    const TPowerupRef immune = MakeDef({{"life", "-"}}, {{"slow_immune", "add", "1"}});
    const TPowerupRef slow = MakeDef({{"life", "5"}}, {{"move", "scale", "0.6"}});
    const TPowerupRef quick = MakeDef({{"life", "5"}}, {{"move", "scale", "1.4"}});
    ASSERT_TRUE(AddPowerup(nearGrunt, immune, nullptr, source, 0, false, false, 0.0f));
    EXPECT_FALSE(CanAttachPowerup(nearGrunt, slow, 0));
    EXPECT_TRUE(CanAttachPowerup(nearGrunt, quick, 0));
    // A carrier that dies keeps only its permanent and attach-to-dead powerups.
    const TPowerupRef lingering =
        MakeDef({{"life", "5"}, {"attach_to_dead", "true"}}, {{"jump", "add", "1"}});
    ASSERT_TRUE(AddPowerup(nearGrunt, quick, nullptr, source, 0, false, false, 0.0f));
    ASSERT_TRUE(AddPowerup(nearGrunt, lingering, nullptr, source, 0, false, false, 0.0f));
    const int32_t living = AttachedCount(nearGrunt);
    nearGrunt->Kill();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    // The quick powerup and the timed copy of the rally go; dead allies get no new copy.
    EXPECT_EQ(AttachedCount(nearGrunt), living - 2);
    EXPECT_FLOAT_EQ(nearGrunt->GetStatCache()->moveScale, 1.0f);
    EXPECT_FLOAT_EQ(nearGrunt->GetStatCache()->jumpBonus, 1.0f);

    // A dead actor takes a powerup meant for the living only in its first second.
    farGrunt->Kill();
    farGrunt->Settle(3);
    source = 0;
    EXPECT_TRUE(AddPowerup(farGrunt, cry, nullptr, source, 0, false, false, 0.0f));
    RemovePowerupsBulk(farGrunt, true, false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    source = 0;
    EXPECT_FALSE(AddPowerup(farGrunt, cry, nullptr, source, 0, false, false, 0.0f));
    RemovePowerupsBulk(nearGrunt, true, false);
    for (TPowerupRef made : {ward, immune, slow, quick, lingering, bound, counter})
        GetPowerupAllocation().ReleasePowerupDef(made);
}
