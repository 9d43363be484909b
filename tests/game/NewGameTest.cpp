// A new game in the headless game: "resetgame" clears the cheats and stops the zone
// statistics, which start again with the next zone; the saved game keeps whether cheats
// were used, and loading it brings that back.
#include <vector>

#include "app/Cheats.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

TEST_F(GameTest, ANewGameClearsCheatsAndZoneStatisticsAndASaveKeepsTheCheatsUsedBit)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CMap& map = GetMap();
    ASSERT_TRUE(map.GetZoneStats().IsActive());
    ASSERT_NE(map.GetZoneStatsIndex(), 0);

    CGame& game = GetGameObject();
    CSaveGameStream stream;
    std::vector<uint8_t> clean(CSaveGameStream::kCapacity);
    stream.BeginWrite(clean.data(), int32_t(clean.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    const int32_t cleanUsed = stream.GetUsed();

    CCheats& cheats = GetCheats();
    cheats.SetCheatEnabled(3, true);
    cheats.SetCheatsUsed(true);
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity);
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    const int32_t used = stream.GetUsed();

    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_FALSE(cheats.IsCheatOn(3, false));
    EXPECT_FALSE(cheats.WereCheatsUsed());
    EXPECT_FALSE(map.GetZoneStats().IsActive());
    EXPECT_EQ(map.GetZoneStatsIndex(), 0);

    // The statistics start again with the next zone, even the same one.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_TRUE(map.GetZoneStats().IsActive());

    // A save written with cheats used loads with the bit set, over a game without.
    stream.BeginRead(buffer.data(), used);
    ASSERT_TRUE(game.ReadSaveGame(stream, 0, false));
    EXPECT_TRUE(cheats.WereCheatsUsed());
    EXPECT_FALSE(cheats.IsCheatOn(3, false)) << "the cheats themselves are not saved";

    // And a save written without them clears it again.
    stream.BeginRead(clean.data(), cleanUsed);
    ASSERT_TRUE(game.ReadSaveGame(stream, 0, false));
    EXPECT_FALSE(cheats.WereCheatsUsed());
}
