// Zone loading in the headless game: "loadmap" on the demo zone, refused loads that keep
// the running zone (or fall back to the main menu), and a second zone that leaves nothing
// of the first behind; with the spawn-box mend and the zone-name check as tables.
#include <cstring>
#include <string>
#include <vector>

#include "actors/ActorTeam.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/data/XmlCache.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/WorldEnt.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/map/ZoneLoad.h"
#include "game/session/GameObject.h"
#include "gap/File.h"
#include "render/ActorMotion.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "game/missions/MissionMgr.h"
#include "ui/menus/MenuMgr.h"

namespace
{
const SZoneLoadRecord::SSpawned* FindSpawned(const char* name)
{
    const SZoneLoadRecord& record = GetZoneLoadRecord();
    for (int32_t i = 0; i < record.m_iSpawned; ++i)
        if (std::strcmp(record.m_aSpawned[i].m_name.c_str(), name) == 0) return &record.m_aSpawned[i];
    return nullptr;
}

CWorldEntity* GetWorldEntity()
{
    uint32_t handle = 0;
    CEntity* entity = GetWorld()->GetEntity(GetWorld()->GetWorldEntityHandle(handle));
    return entity && entity->GetFactory() == &CWorldEntity::s_factory ? static_cast<CWorldEntity*>(entity)
                                                                      : nullptr;
}
// The archive paths served while the hook below is installed.
std::vector<std::string> g_served;
Gap::Core::igFileOpenHook g_archiveHook = nullptr;
bool RecordingHook(const char* path, void** data, uint32_t* size)
{
    const bool served = g_archiveHook && g_archiveHook(path, data, size);
    if (served) g_served.push_back(path);
    return served;
}
} // namespace

// The shared tables that the game's start reads (the effect defaults, the actors' shared
// sounds) are not read again by a zone load, which still reads its own files.
TEST_F(GameTest, TheGameStartReadsTheSharedTablesAndTheZoneLoadDoesNot)
{
    ASSERT_TRUE(Frame());
    Gap::Core::igFileContext& files = Gap::Core::igFileContext::get();
    g_archiveHook = files.getOpenHook();
    g_served.clear();
    files.setOpenHook(&RecordingHook);
    const bool loaded = Exec("loadmap demo_zone") && GetMap().IsZoneActive();
    files.setOpenHook(g_archiveHook);
    ASSERT_TRUE(loaded);
    auto served = [](const char* path)
    {
        for (const std::string& name : g_served)
            if (name == path) return true;
        return false;
    };
    EXPECT_TRUE(served("maps/demo_zone.xmlb"));
    for (const char* path :
         {"effects/defaultQuads.xmlb", "effects/defaultVectors.xmlb", "data/shared_sounds.xmlb"})
        EXPECT_FALSE(served(path)) << path;
}

namespace
{
std::vector<std::string> g_zoneLoadErrors;
void CollectZoneLoadError(const char* line)
{
    g_zoneLoadErrors.push_back(line);
}
} // namespace

TEST_F(GameTest, AZoneWithoutAdditionalContentLoadsOnlyItsOwnPackageAndSaysNothing)
{
    ASSERT_TRUE(Frame());
    g_zoneLoadErrors.clear();
    core::SetErrorSink(CollectZoneLoadError);
    const bool loaded = Exec("loadmap demo_zone2");
    core::SetErrorSink(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
    const SZoneLoadRecord& record = GetZoneLoadRecord();
    ASSERT_EQ(record.m_iPackages, 1);
    EXPECT_STREQ(record.m_aPackages[0].m_szName, "generated/maps/demo_zone2");
    EXPECT_TRUE(g_zoneLoadErrors.empty()) << g_zoneLoadErrors.front();
}

TEST_F(GameTest, LoadmapLoadsTheDemoZone)
{
    ASSERT_TRUE(Frame());
    CMap& map = GetMap();
    GetScriptSystem()->SetZoneVar("stale", 1);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_TRUE(map.IsZoneActive());
    EXPECT_FALSE(map.IsLoading());
    EXPECT_TRUE(map.IsZoneSceneLoaded());
    EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone");
    EXPECT_EQ(map.GetLevel(), 3);

    // The additional-content package first, then the zone's own, both into category 12.
    const SZoneLoadRecord& record = GetZoneLoadRecord();
    ASSERT_EQ(record.m_iPackages, 2);
    EXPECT_STREQ(record.m_aPackages[0].m_szName, "dlc/maps/demo_zone_dlc");
    EXPECT_STREQ(record.m_aPackages[1].m_szName, "generated/maps/demo_zone");
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(record.m_aPackages[i].m_iCategory, 12);
        EXPECT_TRUE(record.m_aPackages[i].m_bLoaded) << record.m_aPackages[i].m_szName;
    }
    EXPECT_TRUE(GetXmlCache().IsLoaded("maps/demo_zone.xmlb", 12));

    // Spawned in file order; a type without a definition still yields a plain entity.
    const char* const order[] = {"waystone_west",
                                 "lantern_east",
                                 "gate_lever_1",
                                 "causeway_gate",
                                 "plate_north",
                                 "crate_1",
                                 "statue_1",
                                 "glow_lamp_1",
                                 "glow_lamp_2",
                                 "chest_lid_1",
                                 "supply_crate_1",
                                 "supply_crate_2",
                                 "banner_1",
                                 "demo_crate",
                                 "demo_barrel",
                                 "start_causeway",
                                 "start_landing_1",
                                 "start_landing_2",
                                 "start_ferry",
                                 "patrol_a",
                                 "patrol_b",
                                 "cover_west",
                                 "grub_scout_1",
                                 "grub_brawler_1",
                                 "grub_pack_1",
                                 "grub_guard_1",
                                 "mire_mortar_1",
                                 "bog_lurker_1",
                                 "bog_lurker_2",
                                 "fen_wisp_1",
                                 "blink_imp_1",
                                 "hedge_knight_1",
                                 "wisp_glow_1",
                                 "crate_lift",
                                 "plate_crate",
                                 "lift_crate",
                                 "target_crate",
                                 "gate_trigger",
                                 "sliding_gate",
                                 "once_trigger",
                                 "tip_trigger",
                                 "signpost_trigger",
                                 "swing_door",
                                 "companion_hold",
                                 "gate_relay",
                                 "wind_mark",
                                 "hole_mark",
                                 "level_push",
                                 "launch_pad",
                                 "black_hole",
                                 "demo_shot",
                                 "grunt_1",
                                 "grunt_2",
                                 "warden_1",
                                 "grub_sentry_1",
                                 "wp_grub_runner_101",
                                 "wp_grub_runner_102",
                                 "wp_grub_runner_103",
                                 "runner_flag_1",
                                 "runner_flag_2",
                                 "runner_flag_3",
                                 "wp_grub_sentry_101",
                                 "wp_grub_sentry_102",
                                 "wp_grub_sentry_103",
                                 "demo_money",
                                 "demo_gear",
                                 "demo_health_orb",
                                 "demo_energy_orb",
                                 "demo_chest",
                                 "chest_trigger",
                                 "demo_enemy_chest",
                                 "enemy_chest_trigger",
                                 "link_to_landing",
                                 "grub_spawner",
                                 "weld_seam",
                                 "force_block",
                                 "bridge_gap",
                                 "push_boulder",
                                 "acrobat_bar",
                                 "lever_memory",
                                 "timed_fire",
                                 "fire_crate",
                                 "smart_turret",
                                 "spike_trap",
                                 "ember_fire",
                                 "tile_mossstone_AAC_W_A0",
                                 "tile_mossstone_AAC_W_B0",
                                 "tile_mossstone_AAA_F_A0",
                                 "tile_mossstone_ACA_F_A1",
                                 "tile_shot",
                                 "lamp_constant",
                                 "lamp_wall_se",
                                 "lamp_flicker",
                                 "lamp_pulse",
                                 "lamp_switched",
                                 "lamp_switch",
                                 "patrol_laser",
                                 "demo_magnet",
                                 "demo_pond",
                                 "marsh_brute_1",
                                 "marsh_brute_2",
                                 "wp_blink_imp_101",
                                 "demo_exit",
                                 "demo_checkpoint",
                                 "demo_lever",
                                 "push_crate",
                                 "trial_stone",
                                 "trial_reward",
                                 "trial_gong",
                                 "swamp_vine",
                                 "blade_rack",
                                 "rusty_blade",
                                 "spare_blade",
                                 "grub_spawner_all",
                                 "grub_spawner_instant",
                                 "grub_spawner_shy",
                                 "grub_spawner_facing",
                                 "grub_spawner_smart",
                                 "demo_gunner",
                                 "gun_crate",
                                 "wp_cover01",
                                 "wp_cover02",
                                 "wp_cover03",
                                 "blast_crate_1",
                                 "blast_crate_2",
                                 "use_lever_1",
                                 "use_door_1",
                                 "use_boulder_1",
                                 "husk_gate",
                                 "push_block",
                                 "tk_crate",
                                 "tk_heavy_crate",
                                 "tk_switch",
                                 "cover_crate_1",
                                 "cover_crate_2",
                                 "wp_cover04",
                                 "sound_bell_1",
                                 "ferry_post",
                                 "sound_brazier_1",
                                 "ember_pit_1",
                                 "pylon_1",
                                 "brazier_1",
                                 "map_elder",
                                 "map_way_out",
                                 "map_stash",
                                 "causeway_scene",
                                 "brawler_lair",
                                 "hermit_post",
                                 "hermit_reeds",
                                 "hermit_grub_fell",
                                 "sluice_valve",
                                 "sluice_gate",
                                 "sluice_alarm",
                                 "hermit_ward",
                                 "kit_stone",
                                 "kit_mark",
                                 "kit_step",
                                 "trick_stone",
                                 "trick_mark",
                                 "trick_step"};
    const int count = int(sizeof(order) / sizeof(order[0]));
    ASSERT_EQ(record.m_iSpawned, count);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_STREQ(record.m_aSpawned[i].m_name.c_str(), order[i]);
        CEntity* entity = GetWorld()->FindEntityByName(order[i]);
        // The physical entities may become smart: on a first visit they leave the world
        // as smart records, which bring them back near the camera. The smart spawner
        // leaves it for its monsters' records.
        const bool smart = std::strcmp(order[i], "demo_crate") == 0 ||
                           std::strcmp(order[i], "demo_barrel") == 0 ||
                           std::strcmp(order[i], "grub_spawner_smart") == 0;
        if (smart)
        {
            EXPECT_EQ(entity, nullptr) << order[i];
            continue;
        }
        ASSERT_NE(entity, nullptr) << order[i];
        EXPECT_EQ(entity->GetHandle(), record.m_aSpawned[i].m_uHandle);
    }
    EXPECT_STREQ(GetWorld()->FindEntityByName("gate_lever_1")->GetTypeName(), "gameent");
    const CEntity* waystone = GetWorld()->FindEntityByName("waystone_west");
    EXPECT_FLOAT_EQ(waystone->GetOrigin().x, -600.0f);
    EXPECT_FLOAT_EQ(waystone->GetAngles().z, 1.5707964f);

    // The inverted box is swapped, the flat one given a thickness.
    const SZoneLoadRecord::SSpawned* lantern = FindSpawned("lantern_east");
    ASSERT_NE(lantern, nullptr);
    EXPECT_FLOAT_EQ(lantern->m_vMin.x, -15.0f);
    EXPECT_FLOAT_EQ(lantern->m_vMax.x, 15.0f);
    const SZoneLoadRecord::SSpawned* plate = FindSpawned("plate_north");
    ASSERT_NE(plate, nullptr);
    EXPECT_FLOAT_EQ(plate->m_vMin.z, 0.0f);
    EXPECT_FLOAT_EQ(plate->m_vMax.z, 1.0f);

    // The world entity over the scene's bounds (z 0..200), raised by 10000.
    CWorldEntity* world = GetWorldEntity();
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(world->GetName().c_str(), "world");
    EXPECT_FLOAT_EQ(world->GetOrigin().z, 10100.0f);
    EXPECT_NE(world->GetCollisionHull(), nullptr);
    EXPECT_FLOAT_EQ(world->GetZoneBounds().m_vMax.x, 1000.0f);

    // The arrival checkpoint is queued and runs on the next update; the zone script is
    // the one the zone keys name.
    EXPECT_STREQ(record.m_szZoneScript, "demo_zone_start");
    // Started: filed under its key with a run queued; a fresh zone has no zone variables.
    EXPECT_NE(GetScriptSystem()->FindScript("scripts/demo_zone_start.py"), nullptr);
    EXPECT_GE(GetScriptSystem()->GetQueuedCount(), 1);
    EXPECT_EQ(GetScriptSystem()->GetZoneVar("stale"), nullptr);
    EXPECT_FLOAT_EQ(GetHud().GetFade().targetAlpha, 0.0f);
    EXPECT_TRUE(!GetHud().IsHidden());
    EXPECT_GE(GetCommand().GetQueuedCount(), 1);
    SSideMissionStack& stack = GetMissionMgr().GetSaveBlock();
    EXPECT_EQ(stack.iCount, 0);
    ASSERT_TRUE(Frame());
    EXPECT_NE(GetWorld()->FindEntityByName("demo_crate"), nullptr);
    EXPECT_NE(GetWorld()->FindEntityByName("demo_barrel"), nullptr);
    // "checkpointSave()" ran: the zone's return record is on the side-mission stack.
    for (int i = 0; i < 3 && stack.iCount == 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(stack.iCount, 1);
    EXPECT_STREQ(stack.Top()->acZoneName, "demo_zone");
    EXPECT_TRUE(GetGameObject().IsZoneLoaded());
}

TEST_F(GameTest, RefusedLoadsKeepTheRunningZoneOrOpenTheMainMenu)
{
    ASSERT_TRUE(Frame());
    CMap& map = GetMap();
    const SZoneLoadRecord& record = GetZoneLoadRecord();

    // No zone yet: the main menu is asked for.
    CMenuMgr& menus = GetMenuMgr();
    menus.RequestMenu("", "");
    EXPECT_FALSE(GetGameObject().LoadZone("no_such_zone", 0));
    EXPECT_STREQ(menus.GetRequestedMenuName(), "main");
    EXPECT_FALSE(map.IsLoading());

    ASSERT_TRUE(GetGameObject().LoadZone("demo_zone", 0));
    const uint32_t lantern = GetWorld()->FindEntityByName("lantern_east")->GetHandle();
    const int tearDowns = record.m_iTearDowns;
    menus.RequestMenu("", "");

    // Unknown, unsafe or package-less zones are refused before anything is torn down.
    // demo_vault is in the zone table but ships neither a package list nor a bundle.
    for (const char* zone :
         {"no_such_zone", "demo_vault", "../demo_zone", "/maps/demo_zone", "demo_zone/../x"})
    {
        SCOPED_TRACE(zone);
        EXPECT_FALSE(GetGameObject().LoadZone(zone, 0));
        EXPECT_EQ(record.m_iTearDowns, tearDowns);
        EXPECT_TRUE(map.IsZoneActive());
        EXPECT_FALSE(map.IsLoading());
        EXPECT_STREQ(map.GetZoneName(), "demo_zone");
        EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone");
        EXPECT_TRUE(GetWorld()->IsValid(lantern));
    }
    // With a zone running no menu is asked for.
    EXPECT_STREQ(menus.GetRequestedMenuName(), "");
    EXPECT_FALSE(map.LinkToZone("link_back", "../../outside", nullptr));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(map.IsZoneActive());
}

TEST_F(GameTest, ASecondZoneLeavesNothingOfTheFirst)
{
    ASSERT_TRUE(Frame());
    CMap& map = GetMap();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(map.IsZoneActive());
    uint32_t firstZone[16] = {};
    const SZoneLoadRecord& record = GetZoneLoadRecord();
    const int32_t firstCount = record.m_iSpawned;
    for (int32_t i = 0; i < firstCount && i < 16; ++i)
        firstZone[i] = record.m_aSpawned[i].m_uHandle;
    EXPECT_TRUE(GetAnimMotionCache().IsLoaded("12:zone_demo_zone"));
    ASSERT_TRUE(Frame());

    // A zone change keeping zone states, as an extraction point makes it.
    ASSERT_TRUE(Exec("loadextraction demo_zone2"));
    EXPECT_TRUE(map.IsZoneActive());
    EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone2");
    EXPECT_EQ(map.GetLevel(), 4);
    // The hub opens clear, so that the team menu its training room opens runs the named team.
    EXPECT_FALSE(map.IsStartBlack());
    EXPECT_FLOAT_EQ(GetHud().GetFade().targetAlpha, 0.0f);
    // Without "zonescript" the script is named like the zone; states were kept.
    // Zone states kept by the change are not a saved zone being restored, so the zone
    // variables start anew.
    EXPECT_NE(GetScriptSystem()->FindScript("scripts/demo_zone2.py"), nullptr);
    EXPECT_EQ(GetScriptSystem()->FindScript("scripts/demo_zone_start.py"), nullptr);
    EXPECT_EQ(GetScriptSystem()->GetZoneVar("demo_enters"), nullptr);

    for (int32_t i = 0; i < firstCount && i < 16; ++i)
        EXPECT_FALSE(GetWorld()->IsValid(firstZone[i])) << i;
    for (const char* name : {"waystone_west", "lantern_east", "gate_lever_1", "crate_1", "statue_1"})
        EXPECT_EQ(GetWorld()->FindEntityByName(name), nullptr) << name;
    // Twenty-nine, the watch bell with its two camera magnets, the ferry horn and the sunrod
    // nook's mark.
    ASSERT_EQ(record.m_iSpawned, 34);
    EXPECT_NE(GetWorld()->FindEntityByName("start_landing_party"), nullptr);
    for (const char* name :
         {"landing_tale", "training_door", "lore_stone", "blink_portal", "landing_lamp", "muster_stone", "landing_block",
          "landing_climb_wall", "landing_deep_water", "landing_crate"})
        EXPECT_NE(GetWorld()->FindEntityByName(name), nullptr) << name;
    EXPECT_NE(GetWorld()->FindEntityByName("stage_stair"), nullptr);
    EXPECT_NE(GetWorld()->FindEntityByName("landing_gate"), nullptr);
    EXPECT_NE(GetWorld()->FindEntityByName("fen_gate"), nullptr) << "the north gate to the fen";
    EXPECT_NE(GetWorld()->FindEntityByName("landing_stone"), nullptr);
    EXPECT_NE(GetWorld()->FindEntityByName("tonic_1"), nullptr);

    // The first zone's resident data went with category 12; the second's is resident.
    EXPECT_FALSE(GetXmlCache().IsLoaded("maps/demo_zone.xmlb", 12));
    EXPECT_FALSE(GetXmlCache().IsLoaded("maps/demo_zone_dlc.xmlb", 12));
    EXPECT_TRUE(GetXmlCache().IsLoaded("maps/demo_zone2.xmlb", 12));
    // So did its motion set, once its actors' models were gone.
    EXPECT_FALSE(GetAnimMotionCache().IsLoaded("12:zone_demo_zone"));

    // The zone's own definitions are the second zone's; the shared ones are read again.
    CEntityDef* worldDef = GetEntityDefinitions()->FindDef("world");
    ASSERT_NE(worldDef, nullptr);
    EXPECT_STREQ(worldDef->GetString("level", ""), "4");
    EXPECT_NE(GetEntityDefinitions()->FindDef("lantern_post"), nullptr);

    CWorldEntity* world = GetWorldEntity();
    ASSERT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(world->GetZoneBounds().m_vMax.x, 300.0f);
    ASSERT_TRUE(Frame());

    // A zone with "startblack" opens from black.
    ASSERT_TRUE(Exec("loadmap demo_cold"));
    EXPECT_TRUE(map.IsStartBlack());
    EXPECT_FLOAT_EQ(GetHud().GetFade().targetAlpha, 1.0f);
}

TEST(SpawnBoxMend, OrdersEveryAxisStrictly)
{
    struct SCase
    {
        SVec3 inMin, inMax, outMin, outMax;
    };
    const SCase cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},                 // ordered: unchanged
        {{15, -15, 0}, {-15, 15, 220}, {-15, -15, 0}, {15, 15, 220}}, // inverted on x
        {{-30, -30, 0}, {30, 30, 0}, {-30, -30, 0}, {30, 30, 1}},     // flat on z
        {{5, 5, 5}, {1, 1, 5}, {1, 1, 5}, {5, 5, 6}},                 // inverted and flat
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},                 // the empty box
    };
    for (const SCase& c : cases)
    {
        SVec3 lo = c.inMin, hi = c.inMax;
        MendSpawnBox(lo, hi);
        EXPECT_FLOAT_EQ(lo.x, c.outMin.x);
        EXPECT_FLOAT_EQ(lo.y, c.outMin.y);
        EXPECT_FLOAT_EQ(lo.z, c.outMin.z);
        EXPECT_FLOAT_EQ(hi.x, c.outMax.x);
        EXPECT_FLOAT_EQ(hi.y, c.outMax.y);
        EXPECT_FLOAT_EQ(hi.z, c.outMax.z);
    }
}

TEST(ZoneNameCheck, RefusesAbsoluteAndParentNames)
{
    const char* const longName = "a123456789b123456789c123456789d123456789e123456789f123456789g123";
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"demo_zone", true},  {"act1/town", true},        {"maps\\demo_zone", true}, {nullptr, false},
        {"", false},          {"../demo_zone", false},    {"act1/../../x", false},   {"act1\\..\\x", false},
        {"/etc/zone", false}, {"\\\\share\\zone", false}, {"C:zone", false},         {longName, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeZoneName(c.name), c.safe) << (c.name ? c.name : "(null)");
}

TEST_F(GameTest, AZoneLeftByAChangeIsRememberedAndANewLoadForgetsIt)
{
    ASSERT_TRUE(Frame());
    CMap& map = GetMap();
    // A new load keeps the remembered zones while the side-mission stack holds a record
    // (here the arrival checkpoint's); with the stack emptied it forgets them.
    const struct
    {
        bool clearStack;
        bool remembered;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clearStack ? "no side-mission record" : "a side-mission record");
        // Each case from a fresh load of its own.
        ASSERT_TRUE(Exec("clearsidemissions"));
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(map.IsZoneActive());
        EXPECT_FALSE(map.HasZoneState("demo_zone2"));

        // A zone change keeps the zone that was left in the zone store.
        ASSERT_TRUE(Exec("loadextraction demo_zone2"));
        ASSERT_TRUE(Frame());
        EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone2");
        EXPECT_TRUE(map.HasZoneState("demo_zone"));

        // Coming back restores it; its placed entities are there again.
        ASSERT_TRUE(Exec("loadextraction demo_zone"));
        ASSERT_TRUE(Frame());
        EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone");
        EXPECT_NE(GetWorld()->FindEntityByName("lantern_east"), nullptr);

        if (c.clearStack)
        {
            ASSERT_TRUE(Exec("clearsidemissions"));
        }
        ASSERT_EQ(GetMissionMgr().GetSaveBlock().iCount > 0, !c.clearStack);
        ASSERT_TRUE(Exec("loadmap demo_zone2"));
        EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone2");
        EXPECT_EQ(map.HasZoneState("demo_zone"), c.remembered);
    }
}

// The finished zone load stamps the actors' zone start time with the game time.
TEST_F(GameTest, AFinishedZoneLoadStampsTheActorsZoneStartTime)
{
    ASSERT_TRUE(Frame());
    SetActorZoneStartTime(-5.0f);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    const float start = GetActorZoneStartTime();
    EXPECT_GE(start, 0.0f);
    EXPECT_LE(start, GameSeconds());
}
