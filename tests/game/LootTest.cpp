// Drops and the mission timer in the headless game on the demo zone: the script functions
// "timerStart", "timerAdd", "spawnInventoryItem" and the button combo challenge as
// "runscript" lines, a zone entity's death drop, and the timer running out on time and
// running its script.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/items/InventorySystem.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "entities/kinds/OrbEnt.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "game/session/Loot.h"
#include "powerups/StatCache.h"
#include "app/engine/InputContext.h"
#include "input/Controller.h"
#include "input/Input.h"

namespace
{
class LootGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetGameObject().IsZoneLoaded());
    }
};

const char* const kParty[] = {"tavi", "brannoc", "sela", "odro"};

// The party made anew in the loaded zone, at its start; false when a hero could not be made.
bool MakeParty(CGame& game)
{
    game.ClearHeroes();
    for (int32_t i = 0; i < 4; ++i)
        game.ChangeActivatingHero(i, handle_str<0>(kParty[i]));
    game.SpawnHeroes(true, false);
    for (int32_t i = 0; i < 4; ++i)
        if (!game.CreateHero(kParty[i], i)) return false;
    return game.PlaceHeroesAtStart("", "") == 4;
}
} // namespace

TEST_F(LootGame, TheWorldHostGivesTheDyingActorAndTheHeroesWithTheirDropFactors)
{
    ASSERT_TRUE(MakeParty(GetGameObject()));
    ILootHost& host = GetLootHost();
    SLootVictim v;
    EXPECT_FALSE(host.GetVictim(0, v));

    // The zone's warden is an actor its definition made a leader; its danger rating and
    // health are its record's and its own, and a kill leaves it at 0.
    CActor* warden = AsActor(GetWorld()->FindEntityByName("warden_1"));
    ASSERT_NE(warden, nullptr);
    ASSERT_TRUE(host.GetVictim(warden->GetHandle(), v));
    EXPECT_TRUE(v.m_bActor);
    EXPECT_TRUE(v.m_bLeader);
    EXPECT_FALSE(v.m_bUndying);
    EXPECT_EQ(v.m_iTeam, warden->GetTeam());
    EXPECT_FLOAT_EQ(v.m_fDangerRating, warden->GetStatRecord()->m_fDangerRating);
    EXPECT_GT(v.m_fHealth, 0.0f);
    warden->Kill();
    ASSERT_TRUE(host.GetVictim(warden->GetHandle(), v));
    EXPECT_EQ(v.m_fHealth, 0.0f);
    // A crate is no actor.
    CEntity* crate = GetWorld()->FindEntityByName("crate_1");
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(host.GetVictim(crate->GetHandle(), v));
    EXPECT_FALSE(v.m_bActor);

    // The heroes: the lead hurt to half, with drop factors in its stat cache and its special
    // attack enabled; the others as they stand.
    CActor* lead = GetActor(GetGame()->GetPlayerHeroName(0));
    ASSERT_NE(lead, nullptr);
    lead->SetHealth(lead->GetMaxHealth() * 0.5f);
    StatCache* cache = lead->GetStatCache();
    cache->extraPotionsScale = 2.5f;
    cache->extraMoneyScale = 1.5f;
    lead->SetState(CActor::kSSpecialAllowed, true);
    SLootHero heroes[4];
    ASSERT_EQ(host.GetHeroes(heroes, 4), 4);
    EXPECT_EQ(host.GetHeroes(heroes, 2), 2) << "no more than asked for";
    ASSERT_EQ(host.GetHeroes(heroes, 4), 4);
    int32_t leads = 0;
    for (const SLootHero& hero : heroes)
    {
        EXPECT_GT(hero.m_fMaxHealth, 0.0f);
        if (hero.m_fHealth != hero.m_fMaxHealth * 0.5f) continue;
        ++leads;
        EXPECT_FLOAT_EQ(hero.m_fItemDropFactor, 2.5f);
        EXPECT_FLOAT_EQ(hero.m_fMoneyDropFactor, 1.5f);
        EXPECT_TRUE(hero.m_bSpecialEnabled);
    }
    EXPECT_EQ(leads, 1);
}

TEST_F(LootGame, AnOrbBurstIsLaunchedWithHalfGravityAndOutlivesItsLanding)
{
    // Far from the heroes' start, so that no hero calls the orb in.
    const SVec3 point = {-800.0f, 800.0f, 0.0f};
    ASSERT_TRUE(GetGameObject().SpawnEntityBurst("instanthealthorb", 1, point));
    COrbEntity* orb = nullptr;
    for (int32_t i = 0; i < CWorld::kSlots && !orb; ++i)
        if (CEntity* entity = GetWorld()->GetEntityByIndex(i); entity && IsEntityOfClass(entity, COrbEntity::s_factory) &&
                                                             entity->GetOrigin().z > 1.0f &&
                                                             std::fabs(entity->GetOrigin().x - point.x) < 40.0f)
            orb = static_cast<COrbEntity*>(entity);
    ASSERT_NE(orb, nullptr);
    const SVec3 v = orb->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    EXPECT_GE(speed, 199.0f);
    EXPECT_LE(speed, 221.0f);
    EXPECT_GT(v.z, 0.0f);
    EXPECT_FLOAT_EQ(orb->GetGravityFactor(), 0.5f);
    const uint32_t handle = orb->GetHandle();
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_TRUE(IsEntityHandleValid(handle)) << "the orb broke on landing";
}

// The grub scouts' chest drops its loot 12 over its origin, inside its own body: each drop
// flies out of it and comes to rest on the ground off the chest's middle, where a hero can
// reach it, rather than hanging where it was spawned.
TEST_F(LootGame, AChestsDropsFlyOutOfItsBodyAndLandOnTheGround)
{
    CEntity* chest = GetWorld()->FindEntityByName("demo_enemy_chest");
    ASSERT_NE(chest, nullptr);
    const SVec3 at = chest->GetOrigin();
    const IEntityFactory* pickup = FindEntityFactory("inventoryent");
    ASSERT_NE(pickup, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(GetGameObject().DropLoot("grub_scout", chest->GetHandle()));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    int32_t drops = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CEntity* entity = GetWorld()->GetEntityByIndex(i);
        if (!entity || !IsEntityOfClass(entity, *pickup)) continue;
        const SVec3 p = entity->GetOrigin();
        if (std::hypot(p.x - at.x, p.y - at.y) > 100.0f) continue;
        ++drops;
        EXPECT_LT(p.z, at.z + 2.0f) << "drop " << drops << " hangs inside the chest";
        EXPECT_GT(std::hypot(p.x - at.x, p.y - at.y), 10.0f) << "drop " << drops << " stays at the chest's middle";
        const SVec3 v = static_cast<CGameEntity*>(entity)->GetVelocity();
        EXPECT_EQ(v.x * v.x + v.y * v.y + v.z * v.z, 0.0f) << "drop " << drops << " at rest";
    }
    EXPECT_EQ(drops, 4);
}

TEST_F(LootGame, ScriptsAndDeathsDropItemsAtZoneEntities)
{
    CInventorySystem& inventory = GetInventorySystem();
    CEntity* crate = GetWorld()->FindEntityByName("crate_1");
    ASSERT_NE(crate, nullptr);

    // The script function makes a new item of the type at the entity and drops it in a
    // pickup that holds it through the world table.
    const int32_t free = inventory.CountFreeWorldSlots();
    const uint8_t gear = inventory.FindItemTypeIndex("GEAR_VEST");
    ASSERT_NE(gear, CInventorySystem::kNoType);
    ASSERT_TRUE(Exec("runscript spawnInventoryItem('GEAR_VEST','crate_1')"));
    EXPECT_EQ(inventory.CountFreeWorldSlots(), free - 1);
    ASSERT_TRUE(Exec("runscript spawnInventoryItem('GEAR_VEST','no_such_entity')"));
    EXPECT_EQ(inventory.CountFreeWorldSlots(), free - 1);

    // A container opened at the crate always draws its drop from the synchronised stream.
    SeedRandom(8675309, true);
    const uint32_t draws = GetSyncedRandomDraws();
    GetGameObject().OnActorDeath(5, crate->GetHandle(), true);
    EXPECT_GT(GetSyncedRandomDraws(), draws + 1);
    ASSERT_TRUE(Frame());
}

TEST_F(LootGame, TheMissionTimerRunsOutOnTimeAndRunsItsScript)
{
    CGame& game = GetGameObject();
    ASSERT_TRUE(Exec("runscript timerStart(1.5,0.2,\"act1/timeout\")"));
    ASSERT_TRUE(Exec("runscript timerAdd(0.5)"));
    const float start = GameSeconds();
    float remaining = 0.0f, second = 0.0f;
    EXPECT_EQ(game.GetMissionTimer(&remaining, &second, nullptr), 1u);
    EXPECT_FLOAT_EQ(remaining, 2.0f);
    EXPECT_FLOAT_EQ(second, 0.2f);

    ASSERT_TRUE(RunUntil(start + 1.8f));
    EXPECT_STRNE(game.GetLastRunScript(), "act1/timeout");
    ASSERT_TRUE(RunUntil(start + 2.2f));
    EXPECT_STREQ(game.GetLastRunScript(), "act1/timeout");
    game.GetMissionTimer(&remaining, nullptr, nullptr);
    EXPECT_LE(remaining, 0.0f);
    EXPECT_TRUE(game.IsMissionTimerRunning()); // it keeps counting below 0

    // A total of 0 stops it.
    ASSERT_TRUE(Exec("runscript timerStart(0,0,\"act1/timeout\")"));
    EXPECT_FALSE(game.IsMissionTimerRunning());
}

TEST_F(LootGame, TheButtonComboAcceptsTheRightPressAndRefusesAWrongOne)
{
    CGame& game = GetGameObject();
    if (!GetEntity(game.GetHero(0)))
    {
        IEntityFactory* type = FindEntityFactory("actor");
        ASSERT_NE(type, nullptr);
        CEntity* hero = type->Create("combo_test_hero", nullptr, {0, 0, 0}, {0, 0, 0});
        ASSERT_NE(hero, nullptr);
        hero->SetTeam(29);
        ASSERT_TRUE(game.AddHero(hero->GetHandle()));
    }
    // The buttons are held on the null pad 0: A, B, Y and X drive actions 4, 5, 6 and 8.
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    auto press = [pad](uint32_t mask)
    {
        static constexpr struct
        {
            int32_t m_iAction, m_iSignal;
        } kButtons[] = {{4, 5}, {5, 7}, {6, 4}, {8, 6}};
        for (const auto& button : kButtons)
            pad->setSignal(button.m_iSignal, ((mask >> button.m_iAction) & 1u) ? 1.0f : 0.0f);
    };
    SButtonComboRecord& record = GetButtonComboRecord();
    const SButtonComboRecord before = record;
    // The crate stands for both the success and the failure entity: each activates it.
    CActionEntity* crate = GetActionEntity(GetWorld()->FindEntityByName("crate_1")->GetHandle());
    ASSERT_NE(crate, nullptr);
    const int32_t acts = crate->GetActCount();

    SeedRandom(8675309, true);
    ASSERT_TRUE(Exec("runscript startButtonComboChallenge(2,5,'crate_1','crate_1')"));
    const uint32_t mask = game.GetButtonCombo().m_uMask;
    ASSERT_EQ(__builtin_popcount(mask), 2);
    press(mask & (0u - mask)); // one of the two buttons only
    ASSERT_TRUE(Frame());
    EXPECT_EQ(record.m_iSuccesses, before.m_iSuccesses);
    EXPECT_EQ(game.GetButtonCombo().m_uMask, mask);
    press(mask);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(record.m_iSuccesses, before.m_iSuccesses + 1);
    EXPECT_EQ(game.GetButtonCombo().m_uMask, 0);
    EXPECT_EQ(crate->GetActCount(), acts + 1);

    // Unanswered, the challenge fails once its deadline has passed.
    press(0);
    ASSERT_TRUE(Exec("runscript startButtonComboChallenge(3,0.5,'crate_1','crate_1')"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_EQ(record.m_iFailures, before.m_iFailures + 1);
    EXPECT_EQ(record.m_iSuccesses, before.m_iSuccesses + 1);
    EXPECT_EQ(crate->GetActCount(), acts + 2);
}
