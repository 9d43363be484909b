// The game frame's CPU cost: the game brought up headless as the program does and a new
// game started ("newgame 1"), then frames back to back while the four heroes and the
// demo zone's enemies fight, timed on the thread's CPU clock. Printed as a share of
// the 8.33 ms frame budget, the lowest of several repetitions (there is no same-run pair
// to divide by): for the zone as it is, and with more entities of each kind spawned
// (resting, physical, turning; two counts up to what the entity memory holds beside the
// zone and the fight), with the cost each added entity brings. Then the fight at full house:
// the benchmark arena loaded with 8, 16 and 18 enemies against the four heroes (18 brings the
// actor models to the most that spawns take, and one more actor must be refused), each frame
// of the fight's first 30 game seconds timed, the mean and the 99th percentile printed as
// shares of the budget with the hits resolved and the combat events fired meanwhile (a
// stalled fight cannot pass as a fast one), and the peak resident size of a headless run of
// the fight at 18.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "GameBringUp.h"
#include "combat/CombatSystem.h"
#include "actors/Actor.h"
#include "app/ClientObject.h"
#include "app/Startup.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "entities/Entity.h"
#include "entities/EntityAllocator.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
constexpr double kBudgetSeconds = 1.0 / 120.0;
constexpr double kZoneLimit = 0.03;
// A resting entity may cost at most this many times what a turning one does: resting
// entities must stay out of the per-frame work that turning ones take part in.
constexpr double kRestingLimit = 2.0;
constexpr int kFrames = 240;
constexpr int kRepetitions = 7;
// Game seconds from the new game to the first timed frame: the zone has loaded and the
// heroes and the brutes near the start are fighting (the brutes fall about 20 s in, after
// most of the timed frames).
constexpr float kFightSeconds = 5.0f;

double ThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int LiveEntities()
{
    int count = 0;
    for (int i = 0; i < CWorld::kSlots; ++i)
        count += GetWorld()->GetEntityByIndex(i) != nullptr;
    return count;
}

// A new game as a player starts one, past the start-up commands; then the heroes walk into
// the enemies by the causeway start and the fight is on when the frames are timed.
bool BringUp()
{
    if (!bench::BringUpGame()) return false;
    GetClientObject().SkipStartupScreens();
    while (!GetClientObject().IsStartupScriptDone())
        if (!GetClientObject().Update()) return false;
    if (!GetCommand().Queue("newgame 1")) return false;
    const float start = GetClock().GetSeconds(true);
    while (GetClock().GetSeconds(true) < start + kFightSeconds)
        if (!GetClientObject().Update()) return false;
    return GetMap().IsZoneActive() && CountHeroActors() == 4;
}

// CPU seconds of one frame: the lowest mean over the repetitions of kFrames frames.
double FrameSeconds()
{
    double best = 1e30;
    for (int r = 0; r < kRepetitions; ++r)
    {
        const double start = ThreadSeconds();
        for (int i = 0; i < kFrames; ++i)
            GetClientObject().Update();
        best = std::min(best, (ThreadSeconds() - start) / kFrames);
    }
    return best;
}

struct SKind
{
    const char* m_pszName;
    const char* m_pszDefinition;
};
const SKind kKinds[] = {
    {"resting", "waystone"}, {"physical", "breakable_crate"}, {"turning", "spinning_banner"}};

// Spawns entities of the definition on a grid of free places, up to `total` (at most 200).
bool SpawnUpTo(const char* definition, std::vector<CEntity*>& spawned, size_t total)
{
    while (spawned.size() < total)
    {
        const int i = int(spawned.size());
        // Rows of 25 between the zone's low middle wall and its north wall, clear of the
        // zone's own entities.
        const SVec3 at = {-900.0f + float(i % 25) * 72.0f, 440.0f + float(i / 25) * 65.0f, 0.0f};
        CEntity* entity = SpawnEntity(definition, "", at, {0.0f, 0.0f, 0.0f}, -1);
        if (!entity) return false;
        spawned.push_back(entity);
    }
    // Let them settle (fall, land, start turning) before they are timed.
    for (int i = 0; i < 240; ++i)
        GetClientObject().Update();
    return true;
}

bool AllAlive(const std::vector<CEntity*>& spawned)
{
    for (CEntity* entity : spawned)
        if (!IsEntityHandleValid(entity->GetHandle())) return false;
    return true;
}

void RemoveAll(std::vector<CEntity*>& spawned)
{
    for (CEntity* entity : spawned)
        if (IsEntityHandleValid(entity->GetHandle())) entity->Remove(nullptr, 0.0f, false);
    spawned.clear();
    for (int i = 0; i < 60; ++i)
        GetClientObject().Update();
}

bool PrintShare(const char* what, double seconds, double limit)
{
    const double share = seconds / kBudgetSeconds;
    const bool ok = limit <= 0.0 || share <= limit;
    if (limit > 0.0)
        printf("ratio %s / frame budget = %.4f (limit %.2f): %s\n", what, share, limit,
               ok ? "ok" : "ABOVE LIMIT");
    else
        printf("%s: %.1f us a frame, %.4f of the frame budget\n", what, seconds * 1e6, share);
    fflush(stdout);
    return ok;
}

// The fight benchmark: the arena with a chosen count of enemies.
constexpr const char* kFightZone = "bench_fight";
constexpr int kFightCounts[] = {8, 16, 18};
constexpr float kFightSeconds30 = 30.0f;
constexpr double kFightMeanLimit = 0.03;
constexpr double kFightP99Limit = 0.10;
// 22 actors against 12: a frame that grows no faster than the actors stays within this.
constexpr double kFightGrowthLimit = 3.5;
constexpr double kPeakResidentLimitMb = 64.0;

int ActorsInWorld()
{
    int count = 0;
    for (int i = 0; i < CWorld::kSlots; ++i)
        count += AsActor(GetWorld()->GetEntityByIndex(i)) != nullptr;
    return count;
}

struct SFight
{
    double m_dMean = 0.0;
    double m_dP99 = 0.0;
    uint64_t m_uHits = 0;
    uint64_t m_uEvents = 0;
    int m_iKilled = 0;
};

// Loads the arena with `enemies` enemies as a player's console would ("zoneenemies N",
// "loadmap"), with the team the start-up built; false unless the four heroes and exactly
// that many enemies stand in it.
bool LoadFight(int enemies)
{
    char line[96];
    snprintf(line, sizeof line, "zoneenemies %d;loadmap %s", enemies, kFightZone);
    if (!GetCommand().Queue(line)) return false;
    const float start = GetClock().GetSeconds(true);
    // The load runs over frames; the zone plays once it is active again with its heroes.
    while (GetClock().GetSeconds(true) < start + 10.0f)
    {
        if (!GetClientObject().Update()) return false;
        const char* zone = GetMap().GetZoneName();
        if (GetMap().IsZoneActive() && zone && std::string(zone) == kFightZone && CountHeroActors() == 4 &&
            GetClock().GetSeconds(true) > start + 0.1f)
            break;
    }
    return GetMap().IsZoneActive() && CountHeroActors() == 4 && CountLivingEnemies() == enemies;
}

// At 4 heroes and the arena's largest count of enemies the actor models leave no room for a
// spawn: one more actor must be refused, and nothing else in the world may change for it.
bool OneMoreActorRefused()
{
    const int actors = ActorsInWorld();
    CEntity* extra = SpawnEntity("bench_melee", "bench_extra", {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1);
    const bool refused = extra == nullptr && ActorsInWorld() == actors;
    printf("one more actor (%d in the world): %s\n", actors, refused ? "refused" : "NOT REFUSED");
    if (extra) extra->Remove(nullptr, 0.0f, false);
    fflush(stdout);
    return refused && actors == 4 + kFightCounts[2];
}

// Times every frame of the fight's first 30 game seconds.
SFight TimeFight()
{
    SFight fight;
    const SCombatCounts before = GetCombatCounts();
    const int living = CountLivingEnemies();
    std::vector<double> frames;
    frames.reserve(4096);
    const float start = GetClock().GetSeconds(true);
    while (GetClock().GetSeconds(true) < start + kFightSeconds30)
    {
        const double t = ThreadSeconds();
        if (!GetClientObject().Update()) break;
        frames.push_back(ThreadSeconds() - t);
    }
    if (frames.empty()) return fight;
    double sum = 0.0;
    for (double f : frames)
        sum += f;
    fight.m_dMean = sum / double(frames.size());
    std::sort(frames.begin(), frames.end());
    fight.m_dP99 = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
    fight.m_uHits = GetCombatCounts().m_uHitsResolved - before.m_uHitsResolved;
    fight.m_uEvents = GetCombatCounts().m_uEventsFired - before.m_uEventsFired;
    fight.m_iKilled = living - CountLivingEnemies();
    return fight;
}

// The peak resident size, in megabytes, of the program run headless on the fight at 18
// for the timed seconds, as a user starts it; negative when it did not run to its end.
double PeakResidentOfHeadlessFight()
{
    char exec[128];
    snprintf(exec, sizeof exec, "builddefaultteam;zoneenemies %d;loadmap %s", kFightCounts[2], kFightZone);
    const pid_t child = fork();
    if (child < 0) return -1.0;
    if (child == 0)
    {
        // Its status lines are not the benchmark's.
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(QZT_PROGRAM, QZT_PROGRAM, "--data", QZT_DATA_DIR, "--headless", "--fixed-step", "--seconds",
              "32", "--exec", exec, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return double(usage.ru_maxrss) / 1024.0;
}

bool RunFight()
{
    SFight fights[3];
    bool ok = true;
    for (int i = 0; i < 3; ++i)
    {
        const int enemies = kFightCounts[i];
        if (!LoadFight(enemies))
        {
            fprintf(
                stderr,
                "bench_frame: the arena did not load with 4 heroes and %d enemies (%d heroes, %d enemies)\n",
                enemies, CountHeroActors(), int(CountLivingEnemies()));
            return false;
        }
        if (enemies == kFightCounts[2] && !OneMoreActorRefused()) ok = false;
        SFight& fight = fights[i];
        fight = TimeFight();
        printf("fight at %d enemies: %llu hits resolved, %llu combat events fired, %d enemies killed in %.0f "
               "s\n",
               enemies, static_cast<unsigned long long>(fight.m_uHits),
               static_cast<unsigned long long>(fight.m_uEvents), fight.m_iKilled, double(kFightSeconds30));
        // A fight without blows or events measured nothing.
        if (fight.m_uHits == 0 || fight.m_uEvents == 0)
        {
            printf("fight at %d enemies: STALLED\n", enemies);
            ok = false;
        }
        char what[64];
        snprintf(what, sizeof what, "fight at %d enemies mean frame", enemies);
        ok = PrintShare(what, fight.m_dMean, kFightMeanLimit) && ok;
        snprintf(what, sizeof what, "fight at %d enemies 99th percentile frame", enemies);
        ok = PrintShare(what, fight.m_dP99, kFightP99Limit) && ok;
    }
    const double growth = fights[2].m_dMean / std::max(fights[0].m_dMean, 1e-9);
    const bool growthOk = growth <= kFightGrowthLimit;
    printf("ratio fight at %d enemies / fight at %d enemies = %.2f (limit %.1f): %s\n", kFightCounts[2],
           kFightCounts[0], growth, kFightGrowthLimit, growthOk ? "ok" : "ABOVE LIMIT");
    fflush(stdout);
    const double peak = PeakResidentOfHeadlessFight();
    const bool peakOk = peak > 0.0 && peak <= kPeakResidentLimitMb;
    if (peak > 0.0)
        printf("peak resident size of a headless fight at %d enemies = %.1f MB (limit %.0f MB): %s\n",
               kFightCounts[2], peak, kPeakResidentLimitMb, peakOk ? "ok" : "ABOVE LIMIT");
    else
        printf("peak resident size of a headless fight at %d enemies: NOT MEASURED (the run failed)\n",
               kFightCounts[2]);
    fflush(stdout);
    return ok && growthOk && peakOk;
}

int RunFrames()
{
    if (!BringUp())
    {
        fprintf(stderr, "bench_frame: the new game did not bring four heroes into the demo zone\n");
        return 1;
    }
    const int baseEntities = LiveEntities();
    const int enemiesBefore = int(CountLivingEnemies());
    const double base = FrameSeconds();
    printf("demo zone: %d entities, %d heroes, %d enemies living before the timed frames, %d after\n",
           baseEntities, CountHeroActors(), enemiesBefore, int(CountLivingEnemies()));
    bool ok = PrintShare("demo zone frame in the fight", base, kZoneLimit);

    double perEntity[3] = {};
    for (int k = 0; k < 3; ++k)
    {
        std::vector<CEntity*> spawned;
        double costs[2] = {};
        // 200 more when the entity memory holds them besides the zone's own (40 blocks
        // are left for what the fight spawns meanwhile: blows' effects, projectiles,
        // drops), else as many as it holds.
        const int room = GetEntityAllocator()->GetFreeCount(false) - 40;
        const size_t most = size_t(std::clamp(room, 20, 200));
        const size_t counts[2] = {std::min<size_t>(50, most / 4), most};
        for (int c = 0; c < 2; ++c)
        {
            // Every entity spawned must still be there; the zone's own may come and go (its
            // actors fight and die while the frames run).
            if (!SpawnUpTo(kKinds[k].m_pszDefinition, spawned, counts[c]) || !AllAlive(spawned))
            {
                fprintf(stderr, "bench_frame: %zu \"%s\" entities could not be spawned (%d live, %d free)\n",
                        counts[c], kKinds[k].m_pszDefinition, LiveEntities(),
                        GetEntityAllocator()->GetFreeCount(false));
                return 1;
            }
            costs[c] = FrameSeconds();
            char what[96];
            snprintf(what, sizeof what, "demo zone and %zu %s entities", counts[c], kKinds[k].m_pszName);
            PrintShare(what, costs[c], 0.0);
        }
        // The slope between the two counts: what one more entity of the kind costs.
        perEntity[k] = std::max(0.0, (costs[1] - costs[0]) / double(counts[1] - counts[0]));
        printf("%s entity: %.3f us a frame each\n", kKinds[k].m_pszName, perEntity[k] * 1e6);
        RemoveAll(spawned);
    }
    // Timer noise can leave a turning entity's cost near zero: it counts as at least 0.1 us.
    const double resting = perEntity[0] / std::max(perEntity[2], 1e-7);
    const bool restingOk = resting <= kRestingLimit;
    printf("ratio resting entity / turning entity = %.2f (limit %.1f): %s\n", resting, kRestingLimit,
           restingOk ? "ok" : "ABOVE LIMIT");
    ok = ok && restingOk;
    fflush(stdout);
    ok = RunFight() && ok;
    GetClientObject().Shutdown();
    ShutDown();
    return ok ? 0 : 1;
}
} // namespace

int main()
{
    const int status = RunFrames();
    bench::RemoveScratchUserData();
    return status;
}
