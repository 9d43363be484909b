// The stat cache on the demo zone's actors: reading the speed factor of clean caches
// against reading one float from a plain array of records (at most 1.5 times as slow),
// and the rebuild of an actor carrying 8 powerups of 4 affecters each against summing the
// same 32 values from a vector with a switch on the attribute (at most 4 times as slow).
#include <cstdint>
#include <vector>

#include "GameBringUp.h"
#include "Ratio.h"
#include "actors/Actor.h"
#include "core/Command.h"
#include "entities/World.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/StatCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// With kReads passes over this many entries, one timed iteration makes 32 x 64 = 2,048 reads.
constexpr int32_t kActors = 32;
constexpr int32_t kReads = 64;

struct SPlainStats
{
    // Padding that puts 80 bytes in front of each speed, so neighbouring speeds lie 84 bytes apart
    // and are not packed together as in a bare float array.
    float m_afOther[20];
    float m_fSpeed;
};

struct SAffect
{
    int32_t m_iAttribute;
    // 1 multiplies the running value by m_fValue, 0 adds it.
    int32_t m_iType;
    float m_fValue;
};

struct SScene
{
    // Each early return leaves the later members empty or null. m_pCarrier is set only once the
    // definition and its four affecters exist, so a null carrier marks a setup that stopped short.
    SScene()
    {
        if (!bench::BringUpGame()) return;
        GetCommand().Execute("loadmap demo_zone");
        for (int i = 0; i < 3; ++i)
            GetClientObject().Update();
        GetMenuMgr().CloseAllMenus();
        for (int32_t i = 0; i < 4096 && int32_t(m_actors.size()) < kActors; ++i)
            if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i)); actor && actor->HasStatCacheSlot())
                m_actors.push_back(actor);
        while (!m_actors.empty() && int32_t(m_actors.size()) < kActors)
            m_actors.push_back(m_actors[m_actors.size() % 4]);

        // One permanent definition of four affecters, applied eight times (a permanent
        // powerup without "no_stack" adds an instance each time).
        CPowerupAllocation& manager = GetPowerupAllocation();
        m_definition = manager.CreatePowerupDef(handle_str<0>("default"));
        // The check for an empty list also guards m_actors[0] below.
        if (!m_definition.IsValid() || m_actors.empty()) return;
        m_definition.Get()->ParseKey("life", "-");
        const char* attributes[4][3] = {{"maxhealth", "scale", "1.1"},
                                        {"move", "add", "0.1"},
                                        {"resist_fire", "add", "0.05"},
                                        {"game_speed", "scale", "1.01"}};
        for (const auto& row : attributes)
        {
            TAffecterRef affecter = manager.NewAffecter();
            if (!affecter.IsValid()) return;
            static_cast<CAffecter*>(affecter.Get())->ParseKey("attribute", row[0]);
            static_cast<CAffecter*>(affecter.Get())->ParseKey("affect_type", row[1]);
            static_cast<CAffecter*>(affecter.Get())->ParseKey("level", row[2]);
            m_definition.Get()->AddAffecter(affecter);
            // The value is read back from the affecter after its keys are parsed, so the plain
            // side works with the number the affecter itself reports. The type comes from the
            // first letter: "scale" gives 1, "add" gives 0.
            m_affects.push_back({manager.FindAttribute(row[0]), row[1][0] == 's' ? 1 : 0,
                                 static_cast<CAffecter*>(affecter.Get())->GetValue(nullptr, 0.0f)});
        }
        m_pCarrier = m_actors[0];
        for (int i = 0; i < 8; ++i)
        {
            uint32_t source = m_pCarrier->GetHandle();
            AddPowerup(m_pCarrier, m_definition, nullptr, source, 0, false, false, 0.0f);
        }
        // The four entries are repeated eight times, giving 32 values in the order of the
        // powerups. They go through a second vector because insert must not be given a range of
        // the vector it inserts into.
        std::vector<SAffect> all;
        for (int i = 0; i < 8; ++i)
            all.insert(all.end(), m_affects.begin(), m_affects.end());
        m_affects = all;
        // Filled after the powerups are attached, so that a speed they change is the same in the
        // plain records as in the caches. Entry i belongs to m_actors[i].
        m_plain.resize(m_actors.size());
        for (size_t i = 0; i < m_plain.size(); ++i)
            m_plain[i].m_fSpeed = m_actors[i]->GetStatCache()->GetSpeedFactor();
    }
    std::vector<CActor*> m_actors;
    std::vector<SPlainStats> m_plain;
    TPowerupRef m_definition;
    CActor* m_pCarrier = nullptr;
    std::vector<SAffect> m_affects;
};

// The scene is built on the first call. The benchmarks call this ahead of their timed loops, so
// loading the zone is not measured.
SScene& Scene()
{
    static SScene s_scene;
    return s_scene;
}

void ReadSpeedFactor(benchmark::State& state)
{
    SScene& scene = Scene();
    if (scene.m_actors.empty())
    {
        state.SkipWithError("no actors");
        return;
    }
    bench::SWork& work = bench::WorkOf("StatCache::GetSpeedFactor");
    for (auto _ : state)
    {
        float sum = 0.0f;
        // GetStatCache is called for every read, so its cost counts along with that of
        // GetSpeedFactor. The plain loop adds in the same order, which keeps the float rounding of
        // the two sums alike.
        for (int32_t r = 0; r < kReads; ++r)
            for (CActor* actor : scene.m_actors)
                sum += actor->GetStatCache()->GetSpeedFactor();
        benchmark::DoNotOptimize(sum);
        work.Record(uint64_t(sum));
    }
}

void ReadPlainArray(benchmark::State& state)
{
    SScene& scene = Scene();
    bench::SWork& work = bench::WorkOf("plain array of records");
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int32_t r = 0; r < kReads; ++r)
            for (const SPlainStats& stats : scene.m_plain)
            {
                // Letting the address escape makes the compiler load the speed again each time;
                // otherwise it could reuse the values of the first pass for the other 63.
                benchmark::DoNotOptimize(&stats);
                sum += stats.m_fSpeed;
            }
        benchmark::DoNotOptimize(sum);
        work.Record(uint64_t(sum));
    }
}

void Recompute(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.m_pCarrier)
    {
        state.SkipWithError("no carrier");
        return;
    }
    // Fetched once before the loop, so the timing holds the rebuild and not the lookup.
    StatCache* cache = scene.m_pCarrier->GetRawStatCache();
    bench::SWork& work = bench::WorkOf("RecomputeStatCache");
    for (auto _ : state)
    {
        RecomputeStatCache(cache);
        benchmark::DoNotOptimize(cache->maxHealthScale);
        // One decimal is kept as a whole number, and adding 0.5 rounds it: 0.8 becomes 8.5 and is
        // cut to 8, even if float error leaves the bonus slightly under 0.8.
        work.Record(uint64_t(cache->moveBonus * 10.0f + 0.5f));
    }
}

void SumVector(benchmark::State& state)
{
    SScene& scene = Scene();
    bench::SWork& work = bench::WorkOf("vector of affects with a switch");
    for (auto _ : state)
    {
        // The factors start at 1 and the sums at 0, afresh in each pass. Eight scalings by 1.1
        // take a factor from 1 to about 2.14; eight additions of 0.1 take a sum from 0 to 0.8.
        float scale = 1.0f, move = 0.0f, resist = 0.0f, speed = 1.0f;
        const std::vector<SAffect>& affects = scene.m_affects;
        // Hides the list's contents from the compiler, which then cannot work out the totals ahead
        // of the loop.
        benchmark::DoNotOptimize(affects.data());
        for (const SAffect& a : affects)
            switch (a.m_iAttribute)
            {
            case 59:
                a.m_iType ? scale *= a.m_fValue : scale += a.m_fValue;
                break;
            case 9:
                a.m_iType ? move *= a.m_fValue : move += a.m_fValue;
                break;
            case 22:
                // The type is not looked at here; the table's resistance row is an "add".
                resist += a.m_fValue;
                break;
            case 12:
                a.m_iType ? speed *= a.m_fValue : speed += a.m_fValue;
                break;
            default:
                break;
            }
        benchmark::DoNotOptimize(scale);
        benchmark::DoNotOptimize(speed);
        benchmark::DoNotOptimize(resist);
        work.Record(uint64_t(move * 10.0f + 0.5f));
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("StatCache::GetSpeedFactor", ReadSpeedFactor)->Repetitions(9);
    benchmark::RegisterBenchmark("plain array of records", ReadPlainArray)->Repetitions(9);
    benchmark::RegisterBenchmark("RecomputeStatCache", Recompute)->Repetitions(15)->MinTime(0.2);
    benchmark::RegisterBenchmark("vector of affects with a switch", SumVector)->Repetitions(15)->MinTime(0.2);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    bool ok =
        bench::PrintRatio("StatCache::GetSpeedFactor/repeats:9", "plain array of records/repeats:9", 1.5);
    // The call stands before "&& ok" so that the second ratio is printed even when the first one
    // missed its limit. The names must carry the suffixes the library adds for MinTime and
    // Repetitions, so changing either above means changing these strings.
    ok =
        bench::PrintRatio("RecomputeStatCache/min_time:0.200/repeats:15",
                          "vector of affects with a switch/min_time:0.200/repeats:15", 4.0) &&
        ok;
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
