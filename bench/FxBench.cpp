// The effect manager's frame over 1,360 live empty primitives, against the same steps per
// primitive (handle checks, interval test, Update, keep or kill) over a std::vector with the
// dead erased by std::erase_if: within 1.5. And the delayed-spawn heap: 1,024 pushes of
// random due times and their removal in due order, against std::priority_queue: within 1.5.
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "Ratio.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxModelPrimitive.h"

namespace
{
// The counts are the manager's own limits, so the benchmarks run with the live list and the delay
// heap filled to capacity.
constexpr int32_t kPrimitives = CFxManager::kLiveNodes;
constexpr int32_t kSpawns = CFxManager::kDelayed;

std::vector<CFxEmptyPrimitive>& Primitives()
{
    // The vector keeps its size, so the pointers that the manager and the plain vector hold stay
    // valid. The timing is set again on each call, because both benchmarks work on the same
    // objects.
    static std::vector<CFxEmptyPrimitive> s_primitives(kPrimitives);
    for (CFxEmptyPrimitive& p : s_primitives)
        p.SetTiming(0.0f, 1.0e9f);
    return s_primitives;
}

void ManagerUpdate(benchmark::State& state)
{
    auto manager = std::make_unique<CFxManager>();
    manager->Init(nullptr, 1, {0.0f, 0.0f, 0.0f});
    for (CFxEmptyPrimitive& p : Primitives())
        manager->AddLivePrimitive(&p, nullptr, 0, 0, "", 0, nullptr);
    bench::SWork& work = bench::WorkOf("fx update");
    // The clock starts at 1 and gains 0.01 per frame, so 2000 iterations end near 21. That is far
    // below the 1.0e9 given to SetTiming, so the primitives should not run out during the test.
    float t = 1.0f;
    for (auto _ : state)
    {
        manager->UpdateEffects(t, 0.01f);
        t += 0.01f;
        work.Record(uint64_t(manager->CountLive()));
    }
    // The primitives are the benchmark's own: they leave the list without a pool return.
    while (manager->CountLive() > 0)
        manager->StopAllEffects(0);
}

void VectorUpdate(benchmark::State& state)
{
    std::vector<IFxPrimitive*> live;
    live.reserve(kPrimitives);
    for (CFxEmptyPrimitive& p : Primitives())
        live.push_back(&p);
    bench::SWork& work = bench::WorkOf("fx update, vector");
    float t = 1.0f;
    uint32_t current = 0;
    for (auto _ : state)
    {
        // erase_if calls the predicate exactly once per element, which matters because the
        // predicate does the frame's work and not just a test. The survivors keep their order.
        std::erase_if(live,
                      [&](IFxPrimitive* p)
                      {
                          current = p->GetTrackedHandle();
                          const uint32_t flags = p->GetPrimitiveFlags();
                          // The emit time moves on only when bit 0x2000 is set and more than a
                          // full interval has passed since the last one.
                          if ((flags & 0x2000u) && t - p->GetLastEmitTime() > p->GetInterval())
                              p->SetLastEmitTime(t);
                          const bool alive = p->Update(t, 0.01f);
                          // A primitive with a nonzero handle is kept whatever Update returned.
                          // The others go if Update returned false or bit 0x20000 is set, and the
                          // flags are read anew because Update may have changed them.
                          const bool kill = current ? false : !alive || (p->GetPrimitiveFlags() & 0x20000u);
                          current = 0;
                          return kill;
                      });
        t += 0.01f;
        benchmark::DoNotOptimize(current);
        work.Record(uint64_t(live.size()));
    }
}

std::vector<float>& DueTimes()
{
    static std::vector<float> s_times = []
    {
        std::vector<float> times(kSpawns);
        uint32_t seed = 12345;
        for (float& time : times)
        {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly, and the division brings them
            // into 0 to 1, with 1 left out. A shifted value of 4,194,304 gives 0.25 and so a due
            // time of 2.5.
            time = float(seed >> 8) / float(1u << 24) * 10.0f;
        }
        return times;
    }();
    return s_times;
}

void DelayHeap(benchmark::State& state)
{
    // One heap serves all iterations, since each of them pops until it is empty and the next can
    // push kSpawns entries again.
    auto heap = std::make_unique<CFxDelayHeap<kSpawns>>();
    const std::vector<float>& times = DueTimes();
    bench::SWork& work = bench::WorkOf("fx delay heap");
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSpawns; ++i)
            heap->Push({times[size_t(i)], i});
        uint64_t order = 0;
        while (heap->Count() > 0)
        {
            // Multiplying before adding makes the value depend on the order of removal: records 2
            // and then 5 give 67, but 5 and then 2 give 157. Overflow wraps, which does no harm
            // here.
            order = order * 31u + uint64_t(heap->Top().m_iRecord);
            heap->Pop();
        }
        work.Record(order);
    }
}

void PriorityQueue(benchmark::State& state)
{
    using SPair = std::pair<float, int32_t>;
    const std::vector<float>& times = DueTimes();
    bench::SWork& work = bench::WorkOf("fx delay heap, priority queue");
    for (auto _ : state)
    {
        // std::greater turns the queue round so that the smallest pair is on top, the earliest
        // time first and the lower index first among equal times. The queue is made inside the
        // loop, so its growth is timed too.
        std::priority_queue<SPair, std::vector<SPair>, std::greater<SPair>> queue;
        for (int32_t i = 0; i < kSpawns; ++i)
            queue.push({times[size_t(i)], i});
        uint64_t order = 0;
        while (!queue.empty())
        {
            order = order * 31u + uint64_t(queue.top().second);
            queue.pop();
        }
        work.Record(order);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Fixed iteration counts make both update benchmarks run the same span of effect time. The
    // counts are part of the names looked up below.
    benchmark::RegisterBenchmark("fx update", ManagerUpdate)->Iterations(2000)->Repetitions(9);
    benchmark::RegisterBenchmark("fx update, vector", VectorUpdate)->Iterations(2000)->Repetitions(9);
    benchmark::RegisterBenchmark("fx delay heap", DelayHeap)->Iterations(2000)->Repetitions(9);
    benchmark::RegisterBenchmark("fx delay heap, priority queue", PriorityQueue)
        ->Iterations(2000)
        ->Repetitions(9);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // Both results are stored before they are combined, so the heap's ratio is printed even when
    // the update is over its limit.
    const bool update = bench::PrintRatio("fx update/iterations:2000/repeats:9",
                                          "fx update, vector/iterations:2000/repeats:9", 1.5);
    const bool heap = bench::PrintRatio("fx delay heap/iterations:2000/repeats:9",
                                        "fx delay heap, priority queue/iterations:2000/repeats:9", 1.5);
    benchmark::Shutdown();
    return update && heap ? 0 : 1;
}
