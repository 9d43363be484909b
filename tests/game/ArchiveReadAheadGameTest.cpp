// The demo zone's first load reads its package lists' files ahead: every file the lists
// name and the load reads is queued once, and each is either handed to the load by the
// worker or taken back and read by the load itself; none is read for nothing. The same
// holds for the files the spawn loop reads for the placed entities, queued once the zone
// file has listed them.
#include <mutex>
#include <vector>

#include "core/files/ArchiveReadAhead.h"
#include "core/Memory.h"
#include "core/data/XmlCache.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"

namespace
{
// The entries the workers took, in the order they took them.
std::mutex g_takenLock;
std::vector<SFolderArchiveEntry> g_taken;

void RecordTaken(const SFolderArchiveEntry& entry)
{
    const std::lock_guard<std::mutex> lock(g_takenLock);
    g_taken.push_back(entry);
}

int32_t TakenCount(const char* path)
{
    SFolderArchiveEntry wanted;
    if (!FolderArchiveLookup(path, wanted)) return -1;
    const std::lock_guard<std::mutex> lock(g_takenLock);
    int32_t count = 0;
    for (const SFolderArchiveEntry& entry : g_taken)
        count += entry.m_iFolder == wanted.m_iFolder && entry.m_iEntry == wanted.m_iEntry;
    return count;
}

// What the spawn loop reads for the demo zone's placed entities that their definitions name:
// the highlight file (the first game entity reads it), the models of the lamp, the banner
// and the vine and of the four tiles, the water's three effects, the pickup's weapon, and
// of the actors the gunner's weapon (sound banks are folders the sound layer lists itself).
const char* const kSpawnFiles[] = {
    "data/entityHighlightData.xmlb",       "models/props/glow_lamp.igb",
    "models/props/demo_lid.igb",           "models/props/demo_crate_a.igb",
    "models/props/demo_crate_b.igb",       "models/props/banner.igb",
    "models/props/swamp_vine.igb",         "models/tiles/mossstone_AAA_F_A0.igb",
    "models/tiles/mossstone_AAC_W_A0.igb", "models/tiles/mossstone_AAC_W_B0.igb",
    "models/tiles/mossstone_ACA_F_A1.igb", "effects/fx/water_ripple.xmlb",
    "effects/fx/water_splash.xmlb",        "effects/fx/water_wake.xmlb",
    "data/weapons/rusty_blade.xmlb",       "data/weapons/demo_gun.xmlb",
    "models/props/ash_blade.igb",
};
} // namespace

TEST_F(GameTest, TheFirstZoneLoadTakesItsPackageFilesFromTheReadAhead)
{
    ASSERT_TRUE(Frame());
    // The game's start read the effect defaults: their first slots hold the files' records.
    EXPECT_NE(GetFxQuadTable().Get(1).c, 0.0f);
    EXPECT_NE(GetFxVectorTable().Get(1).z, 0.0f);
    ResetArchiveReadAheadCounts();
    SetArchiveReadAheadTestHook(&RecordTaken);
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    SetArchiveReadAheadTestHook(nullptr);
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    // From the zone's name: its two package lists, the two entity files and the scene, read
    // twice (the effect defaults were read when the game started), and the walk-target
    // marker's file, read twice as the marker is made and set up. The zone list's zone,
    // navigation and waypoint files (the add-on list's zone file, the first file of its
    // list, is read as the list's walk begins and not queued), two powerup files, the
    // characters and the non-player stats they read, eight fight styles and the shared event
    // templates the first reads, eight motion sets read twice each (the zone's own, the
    // brutes' and the six locomotion sets of its other foes), and the step effect and the
    // two damage effects of struck surfaces; then
    // the 17 files of the spawn loop, the start script the zone file names and the combat
    // system's 15 hit-table effect files (all three once the zone file is read; the combat
    // system's start finds its files queued), the fight styles' five spawned-entity files
    // and four effects that their precache reads.
    // The zone's act, new after the start's reset, also loads its missions' objectives (two
    // more files).
    EXPECT_EQ(counts.m_uQueued, 2u + 2u + 2u + 2u + 15u + 2u + 8u * 2u + 2u + 17u + 1u + 15u + 5u + 4u + 2u);
    EXPECT_EQ(counts.m_uServed + counts.m_uTakenBack, counts.m_uQueued);
    EXPECT_EQ(counts.m_uRead, counts.m_uServed);
    EXPECT_EQ(counts.m_uDropped, 0u);
    EXPECT_EQ(counts.m_uFailed, 0u);
    // Each spawn-loop file was queued once: a worker read it, or the load took it back
    // before a worker reached it (the spawn loop comes well after the queueing, so that
    // is rare, and the load then reads it as usual).
    uint32_t notTaken = 0;
    for (const char* path : kSpawnFiles)
    {
        const int32_t taken = TakenCount(path);
        ASSERT_GE(taken, 0) << path;
        EXPECT_LE(taken, 1) << path;
        notTaken += taken == 0;
    }
    EXPECT_LE(notTaken, counts.m_uTakenBack);

    // Loaded again over the torn-down zone: files its caches still hold are not queued,
    // and what is queued is again read once and taken. The zone's own files, which its
    // caches held until the tear-down let them go, are queued after it, the marker's file
    // once (the marker is kept), the spawn loop's models and weapons (the highlight file is
    // read once a run), the styles' entity files, and the effects again, whose templates
    // went with the zone's group: the hit table's 15, the step effect and the two damage
    // effects, the water's three and the styles' four, and the foes' six locomotion sets,
    // twice each: 83 in all.
    ResetArchiveReadAheadCounts();
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    const SReadAheadCounts again = GetArchiveReadAheadCounts();
    EXPECT_EQ(again.m_uServed + again.m_uTakenBack, again.m_uQueued);
    EXPECT_LT(again.m_uQueued, counts.m_uQueued);
    EXPECT_EQ(again.m_uQueued, 83u);
    EXPECT_EQ(again.m_uRead, again.m_uServed);
    EXPECT_EQ(again.m_uDropped, 0u);
}

// Files that their caches hold already (two effects of the hit table and the common
// entities, all in their caches' permanent groups, which the zone's tear-down keeps) are not
// queued again: the rest are, and each of them is read once and taken by its load.
TEST_F(GameTest, FileSetsQueueOnlyFilesTheirCachesDoNotHold)
{
    ASSERT_TRUE(Frame());
    ASSERT_NE(GetFxManager()->GetEffectId("base/hit/hit_default", 3), 0u);
    ASSERT_NE(GetFxManager()->GetEffectId("base/misc/misc_levelup", 3), 0u);
    uint32_t size = 0;
    ASSERT_NE(GetXmlCache().Load("data/common_ents.xmlb", kPoolPermanent, size), nullptr);
    ResetArchiveReadAheadCounts();
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    // The zone's eight motion sets, each read twice; the two after them: the struck surfaces'
    // damage effects; the last two: the files of the act's missions, which the zone's act
    // loads.
    EXPECT_EQ(counts.m_uQueued, 2u + 1u + 2u + 2u + 15u + 2u + 8u * 2u + 2u + 13u + 17u + 5u + 4u + 1u + 2u);
    EXPECT_EQ(counts.m_uServed + counts.m_uTakenBack, counts.m_uQueued);
    EXPECT_EQ(counts.m_uRead, counts.m_uServed);
    EXPECT_EQ(counts.m_uDropped, 0u);
    EXPECT_EQ(counts.m_uFailed, 0u);
}
