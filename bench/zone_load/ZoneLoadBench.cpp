// The first load of the demo zone with "loadmap" in a fresh process (packages, entity
// files, scene, zone file, spawn loop, finishing step), against reading and inflating the
// bytes of the same files without parsing them, also first thing in a fresh process. Each
// sample is a child process (this program, run with "--child load" or "--child read")
// that brings the game up as the program does, times the one step and reports it with
// what it read, so that both sides are checked to have read the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "GameBringUp.h"
#include "Ratio.h"
#include "Engine/Sound/FModSoundSystem.h"
#include "app/ClientObject.h"
#include "core/Command.h"
#include "core/Memory.h"
#include "core/files/FileMgr.h"
#include "game/map/Map.h"
#include "gap/File.h"

namespace
{
// Samples of each side, taken in turn (a load, then a read): the ratio is the median of each
// load's time over the read's just after it, so that a spell of the shared host that slows
// both falls on both sides of a pair alike.
constexpr int kSamples = 31;

// Every file the demo zone's first load reads (the check below holds the list to it).
const char* const kZoneFiles[] = {
    "packages/dlc/maps/demo_zone_dlc.pkgb",
    "maps/demo_zone_dlc.xmlb",
    "packages/generated/maps/demo_zone.pkgb",
    "maps/demo_zone.xmlb",
    "maps/demo_zone.navb",
    "maps/demo_zone.boyb",
    "maps/demo_zone.shd",
    "automaps/demo_zone.zam",
    "data/common_ents.xmlb",
    "data/item_ents.xmlb",
    "data/entityHighlightData.xmlb",
    "data/walkTargetIndicator.xmlb",
    "maps/demo_zone.igb",
    "scripts/demo_zone_start.py",
    "maps/demo_zone.chrb",
    "data/npcstat.xmlb",
    "data/fightstyles/ashblade.xmlb",
    "data/fightstyles/grubling.xmlb",
    "data/fightstyles/companion.xmlb",
    "data/fightstyles/rifleman.xmlb",
    "data/fightstyles/wisp.xmlb",
    "data/powerstyles/ashblade_powers.xmlb",
    "data/shared_event_templates.xmlb",
    "data/shared_nodes.xmlb",
    "data/shared_nodes_combat.xmlb",
    "data/powerups/demo_powerups.xmlb",
    "data/powerups/demo_combat_powerups.xmlb",
    "data/entities/demo_gun_ents.xmlb",
    "data/weapons/demo_gun.xmlb",
    "data/entities/ember_bolt.xmlb",
    "data/entities/ember_grenade.xmlb",
    "data/entities/ember_scorch.xmlb",
    "data/entities/ember_sentry.xmlb",
    "effects/ash_spark.xmlb",
    "effects/demo/ember_loop.xmlb",
    "effects/demo/ember_tick.xmlb",
    "effects/ash_trail.xmlb",
    "effects/base/material/footstep/fs_solid_metal.xmlb",
    "data/entities/demo_boomerang.xmlb",
    "data/weapons/rusty_blade.xmlb",
    "data/weapons/demo_torch.xmlb",
    "effects/demo_glow.xmlb",
    "effects/ember_lance_beam.xmlb",
    "effects/weapons/demo_gun_impact.xmlb",
    "effects/weapons/demo_gun_muzzle.xmlb",
    "effects/weapons/demo_torch_flare.xmlb",
    "effects/fx/water_ripple.xmlb",
    "effects/fx/water_splash.xmlb",
    "effects/fx/water_wake.xmlb",
    "effects/map/common/scr_blinkportal_tele.xmlb",
    "effects/base/hit/hit_blocked.xmlb",
    "effects/base/hit/hit_collide.xmlb",
    "effects/base/hit/hit_critical.xmlb",
    "effects/base/hit/hit_default.xmlb",
    "effects/base/hit/hit_fire.xmlb",
    "effects/base/hit/hit_gib.xmlb",
    "effects/base/hit/hit_hardland.xmlb",
    "effects/base/hit/hit_knockback.xmlb",
    "effects/base/hit/hit_skid.xmlb",
    "effects/base/item/item_use.xmlb",
    "effects/base/misc/coop_resurrect.xmlb",
    "effects/base/misc/misc_levelup.xmlb",
    "effects/base/misc/weapon_sparkle.xmlb",
    "effects/base/powerup/aura/aura_momentum.xmlb",
    "packages/generated/maps/package/menus/loading.pkgb",
    "ui/menus/loading.xmlb",
    "ui/menus/loading.igb",
    "textures/walk_target.igb",
    "textures/demo_water.igb",
    "shaders/demo_water.igb",
    "textures/demo_zone_ground.igb",
    "textures/trail2.igb",
    "textures/trail_elem.igb",
    "textures/ui/selectrings_skin.igb",
    "conversations/demo_ferryman.xmlb",
    "scripts/demo_ferry_talk.py",
};

// The motion sets of the zone's package list: each is read twice on the first load.
const char* const kZoneMotionSets[] = {
    "actors/zone_demo_zone.igb",
    "actors/brute_heavy.igb",
};

// The models the zone places and the actors' shared and combat models: each is read once.
const char* const kZoneModels[] = {
    "actors/common.igb",
    "actors/common_combat.igb",
    "actors/0501.igb",
    "actors/0000.igb",
    "actors/0502.igb",
    "models/props/swamp_vine.igb",
    "models/props/glow_lamp.igb",
    "models/props/banner.igb",
    "models/props/demo_gun.igb",
    "models/props/ash_hammer.igb",
    "models/props/ash_cape.igb",
    "models/items/vest.igb",
    "models/tiles/mossstone_AAA_F_A0.igb",
    "models/tiles/mossstone_AAC_W_A0.igb",
    "models/tiles/mossstone_AAC_W_B0.igb",
    "models/tiles/mossstone_ACA_F_A1.igb",
    "models/props/demo_crate_a.igb",
    "models/props/demo_crate_b.igb",
    "models/props/demo_lid.igb",
    "models/props/demo_pack.igb",
    "motionpaths/intro.igb",
    "maps/demo_zone_hull.igb",
    "ui/hud/convo_background.igb",
    "ui/hud/convo_background_select.igb",
};

// The sound files the load makes sounds of (the zone's voice bank, its music tracks and
// cues, the surface materials' sounds, the common bank's sounds its entities, weapons and
// combat name, the combo voices, and the interface sounds the menus load again once a zone
// is in): the sound layer reads each itself, from the loose files of the sound tree,
// with the info file beside it where there is one.
const char* const kZoneSounds[] = {
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_m.death.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_m.jump.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_m.land.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_m.pain.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_m.struggle.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.banter_brannoc.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.banter_odo.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.banter_sela.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.banter_tavi.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.bored.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.boss_taunt.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.cant_go.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.epitaph.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.i_see_you.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.incoming.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.level_up.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.low_health.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.no_power.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.no_work.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.sight.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.superdrop.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.taunt_kd.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.throw_taunt.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.too_heavy.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/char.ash_v.victory.fsb",
    "sounds/eng/x/_/x_common.pak/ashblade_hum.fsb",
    "sounds/eng/d/e/demo_zone_m.pak/music.demo_zone_c.fsb",
    "sounds/eng/d/e/demo_zone_m.pak/music.demo_zone_a.fsb",
    "sounds/eng/d/e/demo_zone_m.pak/music.cues.in.fsb",
    "sounds/eng/d/e/demo_zone_m.pak/music.cues.out.fsb",
    "sounds/eng/d/e/demo_zone_v.pak/demo_zone.material.footstep.fs_wood.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.combo_vo1.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.s_combo_vo1.fsb",
    "sounds/eng/x/_/x_common.pak/material.footstep.fs_default.fsb",
    "sounds/eng/x/_/x_common.pak/material.footstep.fs_solid_metal.fsb",
    "sounds/eng/x/_/x_common.pak/material.hit.hit_default.fsb",
    "sounds/eng/x/_/x_common.pak/material.hit.hit_liquid.fsb",
    "sounds/eng/x/_/x_common.pak/material.hit.hit_solid_metal.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.break_shield.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.death_gib.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.drop_armor.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.drop_vorkan.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.drop_weapon.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.finisher_vo1.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.finisher_vo2.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.finisher_vo3.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.finisher_vo4.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.levelup.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.levelup_rep.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.pick_up_weapon.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.pickup_item.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.pickup_power.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.pickup_power_double.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.pickup_vorkan.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.puton_armor.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.regroup.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.techbits.fsb",
    "sounds/eng/x/_/x_common.pak/common.game.techbits_drop.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.blocked.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.dmg_knockback.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.dmg_popup.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.dmg_stun.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.dmg_trip.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_blade.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_cold.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_electric.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_energy.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_fire.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_mental.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_metal.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.hit_normal.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.land_body.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.momentum_bar.fsb",
    "sounds/eng/x/_/x_common.pak/common.melee.under_momentum.fsb",
    "sounds/eng/x/_/x_common.pak/common.menus.music.trivia.fsb",
    "sounds/eng/x/_/x_common.pak/demo.bell_toll.fsb",
    "sounds/eng/x/_/x_common.pak/demo.brazier_crackle.fsb",
    "sounds/eng/x/_/x_common.pak/demo_hum.fsb",
    "sounds/eng/x/_/x_common.pak/menu.main_flip_out.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_accept.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_amb.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_amb_nomusic.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_delete.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_flip.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_flip_main.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_flip_med.fsb",
    "sounds/eng/x/_/x_common.pak/menu.menu_select.fsb",
    "sounds/eng/x/_/x_common.pak/menu.stat_award.fsb",
    "sounds/eng/x/_/x_common.pak/menu.stat_count.fsb",
    "sounds/eng/x/_/x_common.pak/menu.stat_record.fsb",
    "sounds/eng/x/_/x_common.pak/menu.stat_won.fsb",
    "sounds/eng/x/_/x_common.pak/statscreen.amb.fsb",
    "sounds/eng/x/_/x_common.pak/weapons.demo_gun_fire.fsb",
};

// The zone's sound bank folders, which the load lists for their sound names.
const char* const kZoneSoundBanks[] = {
    "sounds/eng/d/e/demo_zone_m.pak",
    "sounds/eng/d/e/demo_zone_v.pak",
};

// The bytes and read calls of the process so far (the kernel's count): both sides must
// have read the same bytes from the data archives in the same number of reads.
struct SReads
{
    unsigned long long m_uBytes = 0, m_uCalls = 0;
    unsigned long long m_uOwnBytes = 0; // the length of the counters' text read here
};

SReads ProcessReads()
{
    SReads reads;
    if (FILE* file = fopen("/proc/self/io", "r"))
    {
        char line[128];
        while (fgets(line, sizeof line, file))
        {
            reads.m_uOwnBytes += strlen(line);
            sscanf(line, "rchar: %llu", &reads.m_uBytes);
            sscanf(line, "syscr: %llu", &reads.m_uCalls);
        }
        fclose(file);
    }
    return reads;
}

// "--child list": every file the archives serve during the load, to keep the list above
// true. With the hook in place every size or existence check reads the file too, so a
// file shows once for each read and once for each such check. The hook that sees them
// changes how the file manager sizes files, so a listing run is never timed.
Gap::Core::igFileOpenHook g_archiveHook = nullptr;

bool ListingHook(const char* path, void** data, uint32_t* size)
{
    const bool served = g_archiveHook && g_archiveHook(path, data, size);
    if (served) printf("%s\n", path);
    return served;
}

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool BringUp()
{
    return bench::BringUpGame() && GetClientObject().Update();
}

bool LoadZone()
{
    return GetCommand().Execute("loadmap demo_zone") && GetMap().IsZoneActive();
}

bool ReadFile(const char* name)
{
    void* bytes = nullptr;
    if (GetFileMgr().FileLoadMalloc(name, &bytes) < 0) return false;
    MemFree(bytes);
    return true;
}

// A loose file of the sound tree, read as the sound layer reads it: the info file (".sis")
// in one read of the largest size it may have, where it exists, then the sound file sized
// first and read whole.
bool ReadSoundFile(const char* name)
{
    char info[256];
    if (std::snprintf(info, sizeof info, "%s", name) >= int(sizeof info)) return false;
    char* dot = std::strrchr(info, '.');
    if (!dot || size_t(dot - info) + 4 >= sizeof info) return false;
    std::strcpy(dot, ".sis");
    Gap::Core::igFile* file = GetSoundFileObject();
    if (!file) return false;
    if (FILE* disk = std::fopen(file->setFileName(info), "rb"))
    {
        static uint8_t bytes[CSound::kMaxInfoSize + 1];
        std::fread(bytes, 1, sizeof bytes, disk);
        std::fclose(disk);
    }
    const char* path = file->setFileName(name);
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    FILE* disk = std::fopen(path, "rb");
    if (!disk) return false;
    const size_t size = size_t(status.st_size);
    uint8_t* bytes = new (std::nothrow) uint8_t[size ? size : 1];
    const bool read = bytes && std::fread(bytes, 1, size, disk) == size;
    std::fclose(disk);
    delete[] bytes;
    return read;
}

bool ReadZoneFiles()
{
    Gap::Core::igFolder* folder = GetSoundFolderObject();
    for (const char* name : kZoneSoundBanks)
        if (!folder || !folder->listFiles(name)) return false;
    for (const char* name : kZoneSounds)
        if (!ReadSoundFile(name)) return false;
    for (const char* name : kZoneFiles)
        if (!ReadFile(name)) return false;
    // Files the first load reads twice: the walk-target marker's file, when the marker is
    // made and again when it is set up for the zone; the loading menu's file, read for the
    // menu and again for its loading steps; and the zone's scene, which the load reads
    // twice (the zone takes the scene that its package filed instead of a third read).
    for (const char* name : kZoneMotionSets)
        if (!ReadFile(name) || !ReadFile(name)) return false;
    for (const char* name : kZoneModels)
        if (!ReadFile(name)) return false;
    return ReadFile("data/walkTargetIndicator.xmlb") && ReadFile("ui/menus/loading.xmlb") &&
           ReadFile("maps/demo_zone.igb");
}

// One sample: "<seconds> <bytes read> <read calls>" on standard output.
int RunSample(const char* what)
{
    const bool load = strcmp(what, "load") == 0;
    if (!BringUp()) return 1;
    if (strcmp(what, "list") == 0)
    {
        Gap::Core::igFileContext& files = Gap::Core::igFileContext::get();
        g_archiveHook = files.getOpenHook();
        files.setOpenHook(&ListingHook);
        const bool ok = LoadZone();
        fflush(stdout);
        bench::RemoveScratchUserData();
        _exit(ok ? 0 : 1);
    }
    const SReads before = ProcessReads();
    const double start = Now();
    const bool ok = load ? LoadZone() : ReadZoneFiles();
    const double seconds = Now() - start;
    const SReads after = ProcessReads();
    if (!ok) return 1;
    // The counters are read by reading a file: the first reading's own bytes are taken
    // out of the difference (its read calls are there on both sides alike).
    printf("%.9f %llu %llu\n", seconds, after.m_uBytes - before.m_uBytes - before.m_uOwnBytes,
           after.m_uCalls - before.m_uCalls);
    fflush(stdout);
    bench::RemoveScratchUserData();
    // The process ends at once, as the program does after its shut-down.
    _exit(0);
}

// A child's sample; its scratch folder of user files goes with it.
int RunChild(const char* what)
{
    const int status = RunSample(what);
    bench::RemoveScratchUserData();
    return status;
}

// Runs one child; false when it failed or printed no sample.
bool Sample(const char* self, const char* what, const char* name)
{
    const std::string command = std::string("'") + self + "' --child " + what + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    double seconds = 0.0;
    unsigned long long bytes = 0, calls = 0;
    const bool read = fscanf(pipe, "%lf %llu %llu", &seconds, &bytes, &calls) == 3;
    const bool ended = pclose(pipe) == 0;
    if (!read || !ended) return false;
    bench::RealTimes()[name].push_back(seconds);
    bench::WorkOf(name).Record(uint64_t(calls) << 40 | bytes);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--child") == 0) return RunChild(argv[2]);
    if (argc != 1)
    {
        fprintf(stderr, "usage: bench_zone_load\n");
        return 2;
    }
    const char* self = "/proc/self/exe";
    char path[4096];
    const ssize_t length = readlink(self, path, sizeof path - 1);
    if (length <= 0) return 1;
    path[length] = 0;
    for (int i = 0; i < kSamples; ++i)
        if (!Sample(path, "load", "first loadmap demo_zone") ||
            !Sample(path, "read", "first read of its files"))
        {
            fprintf(stderr, "bench_zone_load: a sample failed (run \"%s --child load\" to see why)\n", path);
            return 1;
        }
    bench::Interleaved() = true; // the k-th load and the k-th read ran side by side
    printf("first loadmap demo_zone: %.3f ms, first read of its files: %.3f ms (medians of %d processes)\n",
           bench::MedianRealTime("first loadmap demo_zone") * 1e3,
           bench::MedianRealTime("first read of its files") * 1e3, kSamples);
    const bool ok = bench::PrintRatio("first loadmap demo_zone", "first read of its files", 3.0);
    if (bench::Works()["first loadmap demo_zone#"].m_uValue !=
        bench::Works()["first read of its files#"].m_uValue)
        printf("the files the load reads: \"%s --child list\"\n", path);
    return ok ? 0 : 1;
}
