// The session saved to a stream in the headless game: heroes made at the demo zone's
// player starts, objectives advanced, the session written, the game reset and the stream
// read back; the heroes stand where they stood and the objectives are where they were.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "entities/kinds/PlayerStart.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/map/ZoneStore.h"
#include "entities/EntityState.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

namespace
{
int32_t CountStarts()
{
    int32_t n = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (AsPlayerStart(GetWorld()->GetEntityByIndex(i))) ++n;
    return n;
}
} // namespace

TEST_F(GameTest, HeroesAndObjectivesComeBackFromTheSaveStream)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    if (CountStarts() == 0)
    {
        // Until the zone file places its own starts, two default ones stand in.
        SpawnEntity("player_start", "start_a", {100.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
        SpawnEntity("player_start", "start_b", {-100.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 0);
    }
    std::vector<SVec3> starts;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CPlayerStartEntity* start = AsPlayerStart(GetWorld()->GetEntityByIndex(i)))
            starts.push_back(start->GetOrigin());
    ASSERT_GE(starts.size(), 2u);

    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("Tavi"));
    game.ChangeActivatingHero(1, handle_str<0>("brannoc"));
    game.SpawnHeroes(true, false);
    CActor* tavi = game.CreateHero("tavi", 0);
    CActor* brannoc = game.CreateHero("brannoc", 1);
    ASSERT_TRUE(tavi && brannoc);
    EXPECT_EQ(game.PlaceHeroesAtStart("", ""), 2);
    ASSERT_EQ(game.GetHeroCount(), 2);
    const SVec3 taviAt = tavi->GetOrigin();
    const SVec3 brannocAt = brannoc->GetOrigin();
    // Each hero stands 6 units above a start of its own, or 60 units out from an
    // all-in-one start that takes the whole party.
    int32_t matched = 0;
    for (const SVec3& h : {taviAt, brannocAt})
        for (const SVec3& s : starts)
        {
            const float out = std::sqrt((s.x - h.x) * (s.x - h.x) + (s.y - h.y) * (s.y - h.y));
            if ((out < 0.01f || std::fabs(out - 60.0f) < 0.01f) && s.z + 6.0f == h.z)
            {
                ++matched;
                break;
            }
        }
    EXPECT_EQ(matched, 2);

    CMissionMgr& missions = GetMissionMgr();
    game.SetCurrentAct(1, true);
    ASSERT_NE(missions.FindObjective("gather_relics"), nullptr);
    missions.GetObjectiveText("gather_relics", kObjIncrement);
    missions.GetObjectiveText("gather_relics", kObjIncrement);
    missions.GetObjectiveText("beacon_north", kObjComplete);

    const std::string zone = GetMap().GetZoneName();
    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());

    // The game is reset: the zone and its heroes are gone.
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_EQ(GetWorld()->FindEntityByName("Hero_tavi"), nullptr);
    game.SetCurrentAct(1, true);
    EXPECT_EQ(ScriptGetObjective("gather_relics", "COUNT"), 0);

    ASSERT_TRUE(saved.Read());
    EXPECT_TRUE(GetMap().IsRestoredFromSave());
    EXPECT_TRUE(GetMap().IsLoading()); // a load of the saved zone is pending
    EXPECT_EQ(ScriptGetObjective("gather_relics", "COUNT"), 2);
    EXPECT_EQ(ScriptGetObjective("gather_relics", "COMPLETE"), 0);
    EXPECT_EQ(ScriptGetObjective("beacon_north", "COMPLETE"), 1);
    EXPECT_STREQ(game.GetPlayerCharacter(0).c_str(), "tavi");
    EXPECT_STREQ(game.GetPlayerCharacter(1).c_str(), "brannoc");

    // The zone load makes the party again and places it from the restored mission state.
    SZoneHeroState state;
    std::memcpy(&state, GetZoneStore().GetHeroState(), sizeof(state));
    EXPECT_EQ(zone, state.acZoneName);
    for (int i = 0; i < 600 && GetMap().IsLoading(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMap().IsZoneActive());
    tavi = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
    brannoc = AsActor(GetWorld()->FindEntityByName("Hero_brannoc"));
    ASSERT_TRUE(tavi && brannoc);
    PlacePartyFromZoneRecord(state);
    // Made again by the load, a hero may stand up to a unit off its saved place.
    EXPECT_NEAR(tavi->GetOrigin().x, taviAt.x, 1.0f);
    EXPECT_NEAR(tavi->GetOrigin().y, taviAt.y, 1.0f);
    EXPECT_NEAR(tavi->GetOrigin().z, taviAt.z, 1.0f);
    EXPECT_NEAR(brannoc->GetOrigin().x, brannocAt.x, 1.0f);
    EXPECT_NEAR(brannoc->GetOrigin().z, brannocAt.z, 1.0f);
}

// A save written after a save was read, while the world still holds the zone the restore
// replaces, keeps the restored records: it reads back, and the zone load then runs.
TEST_F(GameTest, ASaveWrittenWhileARestoredZoneWaitsReadsBack)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    std::vector<uint8_t> first(CSaveGameStream::kCapacity), second(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(first.data(), int32_t(first.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    const int32_t firstUsed = stream.GetUsed();

    // A new game in the same zone interns its names in a newer string-pool generation.
    ASSERT_TRUE(Exec("resetgame"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    stream.BeginRead(first.data(), firstUsed);
    ASSERT_TRUE(game.ReadSaveGame(stream, 0, false));
    ASSERT_TRUE(GetMap().IsLoading());

    stream.BeginWrite(second.data(), int32_t(second.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    const int32_t secondUsed = stream.GetUsed();
    stream.BeginRead(second.data(), secondUsed);
    EXPECT_TRUE(game.ReadSaveGame(stream, 0, false));
    ASSERT_TRUE(Frame());
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    EXPECT_FALSE(GetMap().IsRestoredFromSave());
}

// The heroes' saved state (health and the rest the party refresh captures) comes from the
// save, not from the heroes still standing in the zone the load replaces.
TEST_F(GameTest, ReadingASaveKeepsTheSavedHeroStateOverTheLiveHeroes)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.SpawnHeroes(true, false);
    CActor* tavi = game.CreateHero("tavi", 0);
    ASSERT_NE(tavi, nullptr);
    ASSERT_EQ(game.PlaceHeroesAtStart("", ""), 1);
    const float max = tavi->GetMaxHealth();
    ASSERT_GT(max, 0.0f);
    tavi->SetHealth(0.5f * max);
    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());

    tavi->SetHealth(0.1f * max);
    ASSERT_TRUE(saved.Read());
    // The read resets the game, whose zone goes with its heroes; the zone load makes the
    // hero again from the saved record.
    for (int i = 0; i < 600 && GetMap().IsLoading(); ++i)
        ASSERT_TRUE(Frame());
    tavi = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
    ASSERT_NE(tavi, nullptr);
    SCharacterRecord* record = tavi->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    ASSERT_TRUE(record->m_pStats->RestoreActorState(tavi));
    EXPECT_FLOAT_EQ(tavi->GetHealth(), 0.5f * max);
}

// Reading a save's zone sections first keeps the live heroes' state in their records, as
// leaving a zone does; while a restored zone waits, its records are that save's and stay.
TEST_F(GameTest, ReadingTheZoneSectionsRefreshesThePartyRecordsUnlessARestoredZoneWaits)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.SpawnHeroes(true, false);
    CActor* tavi = game.CreateHero("tavi", 0);
    ASSERT_NE(tavi, nullptr);
    ASSERT_EQ(game.PlaceHeroesAtStart("", ""), 1);
    SCharacterRecord* record = tavi->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    const float max = tavi->GetMaxHealth();
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity);
    for (const bool restored : {false, true})
    {
        SCOPED_TRACE(restored);
        tavi->SetHealth(0.5f * max);
        ASSERT_TRUE(record->m_pStats->CaptureActorState(tavi));
        CSaveGameStream stream;
        stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
        ZoneSections::Write(stream, &GetZoneStore());
        const int32_t used = stream.GetUsed();
        tavi->SetHealth(0.2f * max);
        GetMap().SetState(CMap::kRestored, restored);
        stream.BeginRead(buffer.data(), used);
        static SZoneSections s_sections;
        ASSERT_TRUE(ZoneSections::Read(stream, s_sections));
        GetMap().SetState(CMap::kRestored, false);
        ASSERT_TRUE(record->m_pStats->RestoreActorState(tavi));
        EXPECT_FLOAT_EQ(tavi->GetHealth(), (restored ? 0.5f : 0.2f) * max);
    }
}
