// Character records in a new game: a hero's level-up with automatic spending raises its
// record's maxima and its actor's health bar with them; the zone start gives the team its
// level's experience; a monster spawner's monster holds the weapon the spawner names.
#include <cmath>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/DamageTypes.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySystem.h"
#include "characters/weapons/Weapons.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/InventoryEnt.h"
#include "entities/kinds/MonsterSpawnerEnt.h"
#include "entities/kinds/ProjectileEnt.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/MathUtils.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
// The name is looked up afresh on each call, so a test can poll for an entity that appears some
// frames later. The result is null while nothing has that name, and callers test it before use.
CActor* Named(const char* name)
{
    return AsActor(GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr);
}
} // namespace

TEST_F(GameTest, AHerosLevelUpRaisesItsRecordsMaximaAndItsHealthBar)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* tavi = Named("Hero_tavi");
    ASSERT_NE(tavi, nullptr);
    SCharacterRecord* record = tavi->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);

    // The team's record took the experience of a third of the zone's level.
    int32_t zoneLevel = -1;
    ASSERT_GE(GetMap().GetEffectiveLevel(&zoneLevel), 0);
    SCharacterRecord* team = GetCharacters().GetRecordByName("team_character", -1);
    ASSERT_TRUE(team && team->m_pStats);
    // The division drops the remainder and the result is held to 1 to 30: a zone level of 2 gives
    // 0 and so 1, 20 gives 6, and 100 gives 33 and so 30.
    const int32_t teamLevel = zoneLevel / 3 < 1 ? 1 : zoneLevel / 3 > 30 ? 30 : zoneLevel / 3;
    EXPECT_EQ(team->m_pStats->GetTeamExperience(),
              uint32_t(GetCharacters().GetSecondaryLevelValue(teamLevel)));

    ASSERT_TRUE(Exec("runscript setAutoSpend(1,2)"));
    ASSERT_TRUE(Frame());
    // These baselines are read after automatic spending is on and a frame has run, so points the
    // hero already held are not counted as gains of the level-up below.
    const uint32_t level = record->m_attributes.GetLevel();
    const float recordMax = record->ComputeMaxHealth(false, nullptr, nullptr);
    const float actorMax = tavi->GetMaxHealth();
    const int32_t body = record->GetBodyTotal(false, nullptr, nullptr);
    // Four levels: the build spends on strength first, body among the next points.
    const int32_t needed =
        GetCharacters().GetExperienceForLevel(int32_t(level) + 4) - int32_t(record->GetExperience());
    // The award is the total for the target level less what the hero already has. From level 3 it
    // asks for level 7's total. A difference of zero or less would award nothing and leave the
    // later checks without meaning.
    ASSERT_GT(needed, 0);
    ASSERT_TRUE(Exec(("runscript awardXPToPlayable(" + std::to_string(needed) + ")").c_str()));
    ASSERT_TRUE(Frame());

    ASSERT_EQ(record->m_attributes.GetLevel(), level + 4);
    EXPECT_GT(record->GetBodyTotal(false, nullptr, nullptr), body) << "the level's points were spent";
    EXPECT_GT(record->ComputeMaxHealth(false, nullptr, nullptr), recordMax);
    // The actor's bar reads the record's new maximum, with the spent points in it.
    EXPECT_GT(tavi->GetMaxHealth(), actorMax);
    // The earlier maxima were read without an actor and are compared only with another such
    // reading. The bar is compared with a reading that is given the actor.
    EXPECT_FLOAT_EQ(tavi->GetMaxHealth(), record->ComputeMaxHealth(false, tavi, nullptr));
    // The level-up has to leave the hero with at least its old full health, yet not above the new
    // maximum.
    EXPECT_GE(tavi->GetHealth(), actorMax);
    EXPECT_LE(tavi->GetHealth(), tavi->GetMaxHealth());

    // Points the spending puts into the attributes reach the actor's maxima at once, not a
    // frame later.
    record->m_attributes.SetStatPoints(20); // enough to reach body past strength and mind
    const float before = tavi->GetMaxHealth();
    const int32_t bodyBefore = record->GetBodyTotal(false, nullptr, nullptr);
    ASSERT_TRUE(Exec("runscript setAutoSpend(1,2)"));
    // No frame runs between the script call and these checks. Adding one would let a maximum that
    // is refreshed late pass unnoticed.
    EXPECT_GT(record->GetBodyTotal(false, nullptr, nullptr), bodyBefore);
    EXPECT_EQ(record->m_attributes.GetStatPoints(), 0);
    EXPECT_GT(tavi->GetMaxHealth(), before);
    EXPECT_FLOAT_EQ(tavi->GetMaxHealth(), record->ComputeMaxHealth(false, tavi, nullptr));
}

TEST_F(GameTest, AMonsterSpawnersMonsterHoldsTheSpawnersWeapon)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    // The spawner's definition was checked with the zone's: its weapon is loaded.
    const int32_t torch = GetWeapons().FindWeapon("demo_torch");
    // A negative index means the weapon was not found, and the comparison at the end of the test
    // would then prove nothing.
    ASSERT_GE(torch, 0);
    CActor* tavi = Named("Hero_tavi");
    ASSERT_NE(tavi, nullptr);
    CEntityDef* def = GetEntityDefinitions()->FindDef("grub_spawner_armed");
    ASSERT_NE(def, nullptr);
    const SVec3 at = {tavi->GetOrigin().x + 200.0f, tavi->GetOrigin().y, tavi->GetOrigin().z};
    // The cast is unchecked: it holds only while the class name in the call creates this type, and
    // the null test after it does not catch a wrong one.
    auto* spawner = static_cast<CMonsterSpawnerEntity*>(
        CreateEntityByClassName("monsterspawnerent", "armed_spawner", def, at, {0.0f, 0.0f, 0.0f}));
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->Act(nullptr, false, nullptr));
    CActor* grub = nullptr;
    // The monster need not exist when Act returns, so the loop runs frames until it is found or
    // two game seconds have passed. On a timeout grub is still null and the assertion after the
    // loop fails.
    const float until = GameSeconds() + 2.0f;
    while (!grub && GameSeconds() < until)
    {
        ASSERT_TRUE(Frame());
        // The monster is found as "_ms_" followed by the spawner's name, so renaming
        // "armed_spawner" above means changing this string too.
        grub = Named("_ms_armed_spawner");
    }
    ASSERT_NE(grub, nullptr);
    EXPECT_EQ(grub->GetCurrentWeapon(), torch);
}

TEST_F(GameTest, PickedUpGearShowsItsModelAndIsWornByAHeroThatEquipsItself)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* tavi = Named("Hero_tavi");
    auto* gear = static_cast<CInventoryEntity*>(GetWorld()->FindEntityByName("demo_gear"));
    ASSERT_TRUE(tavi && gear);
    // The pickup's definition names no model: it shows the vest's.
    EXPECT_NE(gear->GetModel(), nullptr);

    ASSERT_TRUE(Exec("runscript setAutoEquip(1)"));
    // The handle is taken before the pickup, so nothing after Act has to read the pickup entity
    // again.
    const SItemHandle vest = gear->GetItem();
    ASSERT_TRUE(vest.IsValid());
    CActor* wearingActor = nullptr;
    // Answers the record of the first hero wearing this very vest, and notes its actor in
    // wearingActor. The comparison with vest matters because FindEquippedItem can answer a
    // different item worn in the same place, as the end of this test shows. When no hero matches,
    // wearingActor keeps its old value.
    auto wearer = [&]() -> const SCharacterRecord*
    {
        for (int32_t h = 0; h < GetGameObject().GetHeroCount(); ++h)
            if (CActor* hero = AsActor(GetWorld()->GetEntity(GetGameObject().GetHero(h))))
                if (hero->GetStatRecord() && hero->GetStatRecord()->m_pStats &&
                    hero->GetStatRecord()->m_pStats->FindEquippedItem(vest) == vest)
                {
                    wearingActor = hero;
                    return hero->GetStatRecord();
                }
        return nullptr;
    };
    // If a hero wore the vest already, the ratings taken next would include its padding and the
    // gain would come out as zero.
    ASSERT_EQ(wearer(), nullptr);
    std::vector<float> ratings;
    for (int32_t h = 0; h < GetGameObject().GetHeroCount(); ++h)
        ratings.push_back(GetCombatSystem().GetDefenseRating(GetWorld()->GetEntity(GetGameObject().GetHero(h)), nullptr,
                                                             nullptr, false));
    // Tavi picks the vest up, but any hero may end up wearing it, which is why the checks below go
    // by wearingActor.
    ASSERT_TRUE(gear->Act(tavi, false, nullptr));
    const SCharacterRecord* record = wearer();
    ASSERT_NE(record, nullptr) << "the heroes equip themselves as the vest comes in";
    // The vest's padding lasts while it is worn: its wearer's defense rating stays raised by
    // the rolled 3 to 5 after the one-second default life has long gone.
    for (int32_t f = 0; f < 240; ++f) ASSERT_TRUE(Frame());
    for (int32_t h = 0; h < GetGameObject().GetHeroCount(); ++h)
    {
        CEntity* hero = GetWorld()->GetEntity(GetGameObject().GetHero(h));
        // Ratings are matched by hero index, so the order of the heroes must stay the same between
        // the two loops. A rating of 12 that becomes 16 is a gain of 4.
        const float gain = GetCombatSystem().GetDefenseRating(hero, nullptr, nullptr, false) - ratings[size_t(h)];
        if (hero == wearingActor)
        {
            EXPECT_GE(gain, 3.0f);
            // The upper bound also catches padding applied twice: even two of the lowest rolls
            // would give 6.
            EXPECT_LE(gain, 5.0f);
        }
        else
            EXPECT_EQ(gain, 0.0f) << h;
    }
    // Worn in the equipment's place: another vest finds it, and so does its category.
    EXPECT_EQ(record->m_pStats->FindEquippedByCategory(kItemKindEquipment), vest);
    SItemHandle other;
    GetInventorySystem().CreateItemOfType(other, GetInventorySystem().FindItemTypeIndex("GEAR_VEST"));
    ASSERT_TRUE(other.IsValid());
    EXPECT_EQ(record->m_pStats->FindEquippedItem(other), vest);
    EXPECT_FALSE(record->m_pStats->FindEquippedByCategory(kItemKindMoney).IsValid());
    // This second vest was made only for the lookup and given to no hero, so the test destroys it
    // itself.
    GetInventorySystem().DestroyInstance(other);
}

TEST_F(GameTest, ABigCharacterTurnsItsDrawnModelSlowly)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* brannoc = Named("Hero_brannoc");
    CActor* sela = Named("Hero_sela");
    ASSERT_TRUE(brannoc && sela && brannoc->GetStatRecord() && sela->GetStatRecord());
    ASSERT_TRUE(brannoc->GetStatRecord()->IsLarge());
    ASSERT_FALSE(sela->GetStatRecord()->IsLarge());
    for (CActor* hero : {brannoc, sela})
        hero->SetAiControlled(false);
    // This frame runs with the brains already off, before the turn, so the lag measured afterwards
    // comes from the 1.5 radians alone.
    ASSERT_TRUE(Frame());
    for (CActor* hero : {brannoc, sela})
        hero->SetYaw(hero->GetAngles().z + 1.5f);
    ASSERT_TRUE(Frame());
    auto lag = [](const CActor* hero)
    {
        SVec3 drawn;
        hero->GetModelAngles(drawn);
        // The difference is wrapped because the two angles may lie on either side of the
        // half-turn: a facing of -1.68 and a drawn angle of 3.10 differ by -4.78, which wraps to
        // 1.50.
        return std::fabs(WrapAngle(hero->GetAngles().z - drawn.z));
    };
    EXPECT_LT(lag(sela), 0.01f) << "a hero without a brain shows its facing at once";
    EXPECT_GT(lag(brannoc), 0.5f) << "a big one turns its drawn model over time";
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_LT(lag(brannoc), 0.01f) << "and catches up within its turn a second";
}

TEST_F(GameTest, TheDemosEmberShotsCarryFireAndItsPlainShotsPhysicalDamage)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const uint32_t fire = ParseDamageType("dmg_fire"), physical = ParseDamageType("dmg_physical");
    // Each row gives a definition, then the damage type expected of its direct hit and of its
    // explosion. The two are built separately, so an ember shot may carry fire in one and physical
    // damage in the other.
    const struct
    {
        const char* m_def;
        uint32_t m_direct;
        uint32_t m_burst;
    } cases[] = {
        {"ember_bolt", fire, physical},
        {"ember_grenade", physical, fire},
        {"demo_grenade", physical, physical},
        {"demo_blast_shot", physical, physical},
    };
    for (const auto& c : cases)
    {
        CEntityDef* def = GetEntityDefinitions()->FindDef(c.m_def);
        ASSERT_NE(def, nullptr) << c.m_def;
        // No frame runs while the shot exists, so it neither flies nor hits; only the attacks it
        // would deal are built and compared.
        CProjectileEntity* shot = AsProjectileEntity(
            CreateEntityByClassName("projectileent", c.m_def, def, {0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 0.0f}));
        ASSERT_NE(shot, nullptr) << c.m_def;
        SAttackInfo direct, burst;
        ClearAttackInfo(direct);
        ClearAttackInfo(burst);
        shot->BuildDirectAttack(direct);
        shot->BuildExplosionAttack(burst);
        EXPECT_EQ(direct.uDamageType, c.m_direct) << c.m_def;
        EXPECT_EQ(burst.uDamageType, c.m_burst) << c.m_def;
        GetWorld()->RemoveEntity(shot->GetHandle());
    }
}
