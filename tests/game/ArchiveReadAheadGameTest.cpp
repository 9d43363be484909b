// The demo zone's first load reads its package lists' files ahead: every file the lists
// name and the load reads is queued once, and each is either handed to the load by the
// worker or taken back and read by the load itself; none is read for nothing.
#include "core/files/ArchiveReadAhead.h"
#include "core/Memory.h"
#include "core/data/XmlCache.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"

TEST_F(GameTest, TheFirstZoneLoadTakesItsPackageFilesFromTheReadAhead)
{
    ASSERT_TRUE(Frame());
    // The game's start read the effect defaults: their first slots hold the files' records.
    EXPECT_NE(GetFxQuadTable().Get(1).c, 0.0f);
    EXPECT_NE(GetFxVectorTable().Get(1).z, 0.0f);
    ResetArchiveReadAheadCounts();
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    // From the zone's name: its two package lists, the two entity files and the scene, read
    // twice (the effect defaults were read when the game started), and the walk-target
    // marker's file, read twice as the marker is made and set up. The zone list's zone,
    // navigation and waypoint files (the add-on list's zone file, the first file of its
    // list, is read as the list's walk begins and not queued), two powerup files, the
    // characters and the non-player stats they read, five fight styles and the shared event
    // templates the first reads, two motion sets read twice each, and the step effect; then
    // the combat system's 15 hit-table effect files, the fight styles' five spawned-entity
    // files and three effects that their precache reads, and the start script the zone file
    // names.
    EXPECT_EQ(counts.m_uQueued, 2u + 2u + 2u + 2u + 12u + 2u + 2u * 2u + 15u + 5u + 3u + 1u);
    EXPECT_EQ(counts.m_uServed + counts.m_uTakenBack, counts.m_uQueued);
    EXPECT_EQ(counts.m_uRead, counts.m_uServed);
    EXPECT_EQ(counts.m_uDropped, 0u);
    EXPECT_EQ(counts.m_uFailed, 0u);

    // Loaded again over the torn-down zone: files its caches still hold are not queued,
    // and what is queued is again read once and taken. The zone's own files, which its
    // caches held until the tear-down let them go, are queued after it, the marker's file
    // once (the marker is kept) and the styles' entity files (their effects stay loaded):
    // 30 in all.
    ResetArchiveReadAheadCounts();
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    const SReadAheadCounts again = GetArchiveReadAheadCounts();
    EXPECT_EQ(again.m_uServed + again.m_uTakenBack, again.m_uQueued);
    EXPECT_LT(again.m_uQueued, counts.m_uQueued);
    EXPECT_EQ(again.m_uQueued, 30u);
    EXPECT_EQ(again.m_uRead, again.m_uServed);
    EXPECT_EQ(again.m_uDropped, 0u);
}

// Files that their caches hold already (two effects of the hit table, the common entities
// in the data-file cache's permanent group) are not queued again: the rest are, and each
// of them is read once and taken by its load.
TEST_F(GameTest, FileSetsQueueOnlyFilesTheirCachesDoNotHold)
{
    ASSERT_TRUE(Frame());
    ASSERT_NE(GetFxManager()->GetEffectId("base/hit/hit_default", 12), 0u);
    ASSERT_NE(GetFxManager()->GetEffectId("base/misc/misc_levelup", 12), 0u);
    uint32_t size = 0;
    ASSERT_NE(GetXmlCache().Load("data/common_ents.xmlb", kPoolPermanent, size), nullptr);
    ResetArchiveReadAheadCounts();
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    EXPECT_EQ(counts.m_uQueued, 2u + 1u + 2u + 2u + 12u + 2u + 2u * 2u + 13u + 5u + 3u + 1u);
    EXPECT_EQ(counts.m_uServed + counts.m_uTakenBack, counts.m_uQueued);
    EXPECT_EQ(counts.m_uRead, counts.m_uServed);
    EXPECT_EQ(counts.m_uDropped, 0u);
    EXPECT_EQ(counts.m_uFailed, 0u);
}
