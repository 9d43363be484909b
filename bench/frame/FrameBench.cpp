// The game frame's CPU cost: the game brought up headless as the program does and a new
// game started ("newgame 1"), then frames back to back while the four heroes and the
// demo zone's enemies fight, timed on the thread's CPU clock. Printed as a share of
// the 8.33 ms frame budget, the lowest of several repetitions (there is no same-run pair
// to divide by): for the zone as it is, and with more entities of each kind spawned
// (resting, physical, turning; two counts up to what the entity memory holds beside the
// zone and the fight), with the cost each added entity brings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "GameBringUp.h"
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
