// Monster spawners and extraction points in the headless game on the demo zone: the
// instant spawner's grub stands with a live brain, the smart spawner's grubs wait as smart
// records, a grub of the facing spawner looks at the lead hero; a demo point unlocked is
// locked again by "resetgame" and kept by a save written and read back; the recall leads
// to the act's town centre.
#include <cmath>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "core/Command.h"
#include "entities/SmartEntities.h"
#include "entities/World.h"
#include "entities/kinds/ExtractionPoints.h"
#include "entities/kinds/MonsterSpawnerEnt.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

namespace
{
int32_t CountSmartRecordsOf(const char* defName)
{
    CSmartEntMgr* manager = GetSmartEntMgr();
    int32_t n = 0;
    for (int32_t i = 0; i < manager->GetCount(); ++i)
    {
        const EntityStateRecord* record = manager->GetRecord(i);
        if (record && record->m_uDefName &&
            std::strcmp(GetPoolText(GetStringPool1(), record->m_uDefName), defName) == 0)
            ++n;
    }
    return n;
}
// The first player's hero, made anew as the only one.
CActor* MakeLead(CGame& game)
{
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.SpawnHeroes(true, false);
    return game.CreateHero("tavi", 0);
}
} // namespace

TEST_F(GameTest, SpawnersOfTheDemoZone)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));

    CActor* instant = AsActor(GetWorld()->FindEntityByName("_ms_grub_spawner_instant"));
    ASSERT_NE(instant, nullptr) << "the instant spawner's grub";
    EXPECT_TRUE(instant->IsAlive());
    EXPECT_NE(instant->GetBrain(), 0u);
    EXPECT_TRUE(instant->TestFlag(kFlagTeamEnemy));

    // The smart spawner left the world for two records, unless the camera already brought
    // its grubs back.
    EXPECT_EQ(GetWorld()->FindEntityByName("grub_spawner_smart"), nullptr);
    int32_t smartGrubs = CountSmartRecordsOf("_ms_grub_spawner_smart");
    SEntitySet found;
    if (GetWorld()->FindAllByName("_ms_grub_spawner_smart", found)) smartGrubs += int32_t(found.Count());
    EXPECT_EQ(smartGrubs, 2);

    // The facing spawner turns its grub toward the first player's hero.
    CGame& game = GetGameObject();
    CActor* lead = MakeLead(game);
    ASSERT_NE(lead, nullptr);
    lead->TeleportTo({-800, -500, 0}, {0, 0, 0});
    auto* facing = static_cast<CMonsterSpawnerEntity*>(GetWorld()->FindEntityByName("grub_spawner_facing"));
    ASSERT_NE(facing, nullptr);
    ASSERT_TRUE(facing->Act(nullptr, false, nullptr));
    // Looked at as soon as it stands in the world: its own brain may turn it afterwards.
    CActor* grub = nullptr;
    const float until = GameSeconds() + 0.2f;
    while (!grub && GameSeconds() < until)
    {
        ASSERT_TRUE(Frame());
        grub = AsActor(GetWorld()->FindEntityByName("_ms_grub_spawner_facing"));
    }
    ASSERT_NE(grub, nullptr);
    const SVec3 toward = DirectionToAngles({0, 300, 0});
    EXPECT_NEAR(grub->GetAngles().z, toward.z, 0.05f);
}

TEST_F(GameTest, ExtractionPointsOfTheDemoZones)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CExtractionPointSystem& points = GetExtractionPointSystem();
    EXPECT_STREQ(points.GetTownCenterName(1), "demo_zone2");
    ASSERT_NE(points.FindByAct(1, 1), nullptr);
    EXPECT_FALSE(points.Activate("demo_vault"));

    // "resetgame" locks an unlocked point again.
    ASSERT_TRUE(points.Activate("demo_zone"));
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_FALSE(points.IsUnlockedByName("demo_zone"));

    // A save keeps an unlock.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(points.Activate("DEMO_ZONE"));
    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());
    ASSERT_TRUE(Exec("resetgame"));
    ASSERT_FALSE(points.IsUnlockedByName("demo_zone"));
    ASSERT_TRUE(saved.Read());
    EXPECT_TRUE(points.IsUnlockedByName("demo_zone"));
    EXPECT_FALSE(points.IsUnlockedByName("demo_zone2"));
}

TEST_F(StartingGameTest, TheRecallLeadsToTheActsTownCentre)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    CActor* lead = MakeLead(game);
    ASSERT_NE(lead, nullptr);
    lead->TeleportTo({10, 20, 0}, {0, 0, 0});
    GetCommand().ClearPending();
    ASSERT_TRUE(game.RecallToExtraction(lead));
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "demo_zone");
    float back[3] = {};
    game.GetZoneTitlePosition(back);
    EXPECT_EQ(back[1], 20.0f);
    EXPECT_EQ(GetCommand().GetQueuedCount(), 1);
    GetCommand().ClearPending();
    game.SetCurrentZoneTitle("none");
}
