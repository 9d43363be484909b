// The demo zone's foes: "loadmap" spawns them as actors with their characters' records,
// maxima, teams and leader state; they think on the scheduler and die at their settle.
#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/Requirements.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/data/XmlbDocument.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "online/ProfileInfo.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "xmlbc/XmlbCompiler.h"

TEST_F(GameTest, LoadmapSpawnsTheDemoZonesActors)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    // Level 3 from its level (difficulty 1): 25 + 15 + 3 body; the warden at level 6 with
    // a health scale of 1.5.
    const struct
    {
        const char* m_pName;
        const char* m_pCharacter;
        float m_fHealth, m_fEnergy;
        bool m_bLeader;
    } cases[] = {
        {"grunt_1", "ash_grunt", 43.0f, 45.0f, false},
        {"grunt_2", "ash_grunt", 43.0f, 45.0f, false},
        {"warden_1", "ash_warden", 1.5f * 58.0f, 57.0f, true},
    };
    uint32_t thinks[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        CActor* actor = AsActor(GetWorld()->FindEntityByName(c.m_pName));
        ASSERT_NE(actor, nullptr) << c.m_pName;
        EXPECT_TRUE(actor->IsConstructed()) << c.m_pName;
        EXPECT_EQ(actor->GetStatRecord(), GetCharacters().GetRecordByName(c.m_pCharacter, -1)) << c.m_pName;
        EXPECT_STREQ(actor->GetCharacter().c_str(), c.m_pCharacter);
        EXPECT_FLOAT_EQ(actor->GetMaxHealth(), c.m_fHealth) << c.m_pName;
        EXPECT_FLOAT_EQ(actor->GetHealth(), c.m_fHealth) << c.m_pName;
        EXPECT_FLOAT_EQ(actor->GetMaxEnergy(), c.m_fEnergy) << c.m_pName;
        EXPECT_EQ(actor->GetTeam(), 30) << c.m_pName;
        EXPECT_TRUE(actor->TestFlag(kFlagTeamEnemy));
        EXPECT_FALSE(actor->TestFlag(kFlagTeamHero));
        EXPECT_EQ(actor->IsLeader(), c.m_bLeader) << c.m_pName;
        EXPECT_TRUE(actor->IsAiControlled());
        EXPECT_NE(actor->GetModel(), nullptr);
        // The foes have no motion set of their own: their idle comes from "common".
        uint16_t motion = 0;
        EXPECT_EQ(actor->FindAnimInTables(0, &motion), actor->GetAnimLayer(6)) << c.m_pName;
        EXPECT_NE(actor->GetAnimLayer(6), 255) << c.m_pName;
        EXPECT_EQ(motion / 175, 6) << c.m_pName;
        // Their first light blow is the shared combat set's (layer 5), the zone's fixture
        // motion the zone's own set's (layer 7); the model holds each set in its layer.
        EXPECT_EQ(actor->FindAnimInTables(167, &motion), actor->GetAnimLayer(5)) << c.m_pName;
        EXPECT_EQ(motion / 175, 5) << c.m_pName;
        EXPECT_EQ(actor->FindAnimInTables(192, &motion), actor->GetAnimLayer(7)) << c.m_pName;
        EXPECT_EQ(motion / 175, 7) << c.m_pName;
        ASSERT_NE(actor->GetModelActor(), nullptr);
        ASSERT_NE(actor->GetModelActor()->GetMotionSet(7), nullptr);
        EXPECT_STREQ(actor->GetModelActor()->GetMotionSet(7)->GetName(), "zone_demo_zone");
        thinks[i] = actor->GetThinkCount();
    }
    const int32_t enemies = CountLivingEnemies();
    EXPECT_GE(enemies, 3);
    // A hero's package caches its motion set: its blows come from its own set (layer 3).
    CActor* hero = GetGameObject().CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    uint16_t blow = 0;
    EXPECT_EQ(hero->FindAnimInTables(167, &blow), hero->GetAnimLayer(3));
    EXPECT_EQ(blow / 175, 3);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(AsActor(GetWorld()->FindEntityByName(cases[i].m_pName))->GetThinkCount(), thinks[i] + 4);

    // An enemy whose health is set to 0 dies at its next settle.
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    // Spawners may have added enemies since the first count.
    const int32_t living = CountLivingEnemies();
    grunt->SetHealth(0.0f);
    EXPECT_EQ(CountLivingEnemies(), living - 1);
    EXPECT_EQ(grunt->GetStateB() & CPhysicalEntity::kBDeathFired, 0);
    grunt->Settle(3);
    EXPECT_NE(grunt->GetStateB() & CPhysicalEntity::kBDeathFired, 0);
}

TEST_F(GameTest, ThePlayersHeroInTheDemoZoneFillsItsSpecialMeterAndTheFoesDoNot)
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
    ASSERT_EQ(hero->GetPlayerIndex(), 0);
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_NE(grunt, nullptr);
    SetFirstMomentumTipShown(false);

    // The record the running game applies allows the hero's meter through its slot 3
    // special; the foe's is forced on to show that its team alone keeps it empty.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(hero->TestState(CActor::kSSpecialAllowed));
    grunt->SetState(CActor::kSSpecialAllowed, true);
    for (int32_t hit = 0; hit < 6; ++hit)
    {
        hero->AddSpecialMeter(0.2f);
        grunt->AddSpecialMeter(0.2f);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    }
    EXPECT_FLOAT_EQ(hero->GetSpecialMeter(), 1.0f);
    EXPECT_TRUE(hero->IsSpecialMeterReady());
    EXPECT_TRUE(hero->IsFirstMomentumPending());
    EXPECT_FLOAT_EQ(grunt->GetSpecialMeter(), 0.0f);
    EXPECT_FALSE(grunt->IsSpecialMeterReady());
    SetFirstMomentumTipShown(false);
}

// With nine actor models left (the rest held by models made here after the zone's load) the
// zone's spawns are refused, and a refused spawn refreshes the built actors' models.
TEST_F(GameTest, AZoneShortOfActorModelsRefusesSpawnsAndRefreshesTheBuiltActors)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    std::vector<CSafePtr<IModel>> fillers;
    while (GetModelRoom(GetActorModelPolicy()) > 9)
    {
        fillers.emplace_back();
        ASSERT_NE(CreateModel(fillers.back(), GetActorModelPolicy()), nullptr);
    }
    EXPECT_EQ(GetModelRoom(GetActorModelPolicy()), 9);
    std::vector<CActor*> built;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i)); actor && actor->GetModel())
            built.push_back(actor);
    ASSERT_FALSE(built.empty());

    for (CActor* actor : built)
        actor->GetModel()->SetColor(0.1f, 0.2f, 0.3f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_EQ(SpawnEntity("ash_grunt_foe", "late_grunt", {0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1), nullptr);
    for (CActor* actor : built)
    {
        SNullModelState state;
        ASSERT_TRUE(GetNullModelState(actor->GetModel(), state));
        EXPECT_FLOAT_EQ(state.m_afRGBA[0], 1.0f) << actor->GetName().c_str();
    }
    for (CSafePtr<IModel>& filler : fillers)
        ReleaseModel(filler);
}

TEST_F(GameTest, LoadmapStandsTheDemoActorsOnTheirPathCellsUnlessTheyKeepTheirExactPlace)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    // The route runner, from the zone's definition where the zone placed it before its
    // actors left room for a party's actor models.
    ASSERT_NE(SpawnEntity("grub_route_runner", "grub_runner_1", {-300.0f, -600.0f, 0.0f}, {0, 0, 0}, -1),
              nullptr);
    // Where the zone file puts them; the route runner's definition keeps its exact place.
    const struct
    {
        const char* m_pName;
        SVec3 m_vWritten;
        bool m_bExact;
    } cases[] = {
        {"marsh_brute_1", {-110.0f, -360.0f, 0.0f}, false},
        {"marsh_brute_2", {-300.0f, -200.0f, 0.0f}, false},
        {"grub_guard_1", {-350.0f, 250.0f, 0.0f}, false},
        {"grub_runner_1", {-300.0f, -600.0f, 0.0f}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CActor* actor = AsActor(GetWorld()->FindEntityByName(c.m_pName));
        ASSERT_NE(actor, nullptr);
        SVec3 expected = c.m_vWritten;
        if (!c.m_bExact)
        {
            ASSERT_TRUE(SnapPointToPathGrid(c.m_vWritten, expected));
        }
        EXPECT_NEAR(actor->GetOrigin().x, expected.x, 0.01f);
        EXPECT_NEAR(actor->GetOrigin().y, expected.y, 0.01f);
        EXPECT_EQ(actor->TestState(CActor::kSSpawnExactLocation), c.m_bExact);
    }
}

TEST_F(GameTest, APlayersHeroUnderAttackAddsToItsTimeUnderAttack)
{
    constexpr int32_t kTimeUnderAttack = 10;
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(hero->GetPlayerIndex(), 0);
    CProfileInfo& profile = GetProfileInfo();
    profile.SetPlayerFloat(0, kTimeUnderAttack, 0.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_FLOAT_EQ(profile.GetPlayerFloat(0, kTimeUnderAttack), 0.0f) << "never hit";

    // A landed hit counts for the second after it, frame by frame.
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_NE(grunt, nullptr);
    SAttackInfo blow;
    ClearAttackInfo(blow);
    blow.hAttacker = grunt->GetHandle();
    blow.fDamage = 1.0f;
    blow.iAttackType = 1;
    blow.iAttackId = GetCombatSystem().NextAttackId();
    hero->ReceiveDamage(blow, false, false, true);
    ASSERT_GT(hero->GetLastHitTime(), 0.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_NEAR(profile.GetPlayerFloat(0, kTimeUnderAttack), 1.0f, 0.1f);
}

TEST_F(GameTest, RequirementsScoreTheActorsCounterAndHeldWeapon)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_TRUE(gunner && grunt);
    auto met = [](CActor* actor, const char* children)
    {
        const std::string xml = std::string("<FightMove>") + children + "</FightMove>";
        std::vector<char> bytes;
        std::string error;
        EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        XmlbDocument document;
        EXPECT_TRUE(document.LoadFromMemory("test", bytes.data(), int32_t(bytes.size())));
        CRequirements set;
        set.Load(document.GetRootNode());
        return set.EvaluateForActor(actor, 0, false);
    };
    const char* const counter = "<require cat='counter' level='2'/>";
    const char* const gun = "<require cat='weapon' item='demo_gun'/>";
    EXPECT_FALSE(met(grunt, counter));
    grunt->SetCounter(2);
    EXPECT_TRUE(met(grunt, counter));
    grunt->SetCounter(0);
    EXPECT_TRUE(met(gunner, gun));
    EXPECT_FALSE(met(grunt, gun)) << "unarmed";
    EXPECT_FALSE(met(grunt, "<require cat='stacked_top'/>")) << "nothing stacked";
}
