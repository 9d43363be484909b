// One play of a combat node with 30 timed events stepped through the actor's timeline
// (CActor::StepNodeTimeline, the body of UpdateNodeMotion), against a loop over a vector
// of the same 30 marks with the same window test; at most 3 times slower. Both count the
// events fired (30 per play).
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "GameBringUp.h"
#include "Ratio.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Command.h"
#include "entities/EntityDefinitions.h"

namespace
{
// SPlay brings the game up once, spawns an actor and gives it a node whose events lie evenly over
// the play. Both benchmarks share that object and its marks, and step time from 0 to 1 in the same
// 61 positions. ActorTimeline counts fired events from the actor's bit mask, VectorTimeline from
// its own flags. The set-up runs on the first call of Play, ahead of the timed loop.
constexpr int kEvents = 30;
constexpr int kSteps = 60;

// Any failed step returns early and leaves m_bReady false, which makes ActorTimeline skip with an
// error.
struct SPlay
{
    SPlay()
    {
        if (!bench::BringUpGame()) return;
        GetCommand().Execute("loadmap demo_zone");
        for (int i = 0; i < 3; ++i)
            GetClientObject().Update();
        m_pActor = AsActor(SpawnEntity("ash_grunt_foe", "bench_grunt", {0, 0, 0}, {0, 0, 0}, -1));
        const int32_t slot = TakeCombatNode();
        m_pNode = GetCombatNodeAt(slot);
        if (!m_pActor || !m_pNode) return;
        m_pActor->CancelThink();
        CombatEventPool& pool = GetCombatStyles().GetEventPool();
        for (int i = 0; i < kEvents; ++i)
        {
            const uint32_t handle = CreateCombatEvent(pool, "ce_action");
            CCombatNodeEvent* event = GetCombatEvent(pool, handle);
            if (!event || !m_pNode->AppendEvent(handle)) return;
            const float mark = float(i) / float(kEvents);
            event->ParseKey("time", std::to_string(mark).c_str());
            // Reads the time back from the event instead of keeping mark, because the text form
            // has six decimals: 1/30 goes in as 0.033333. Both sides then compare against the same
            // value.
            m_marks.push_back(event->GetTime());
        }
        m_pActor->ChangeNode(m_pNode, false, -1);
        m_params.m_pNode = m_pNode;
        for (int i = 0; i < kEvents; ++i)
            m_params.m_afEventTimes[i] = m_marks[size_t(i)];
        m_bReady = true;
    }
    CActor* m_pActor = nullptr;
    CCombatNode* m_pNode = nullptr;
    SNodeStartParams m_params;
    std::vector<float> m_marks;
    bool m_bReady = false;
};

SPlay& Play()
{
    static SPlay s_play;
    return s_play;
}

void ActorTimeline(benchmark::State& state)
{
    SPlay& play = Play();
    if (!play.m_bReady)
    {
        state.SkipWithError("no actor or node");
        return;
    }
    bench::SWork& work = bench::WorkOf("CActor::UpdateNodeMotion");
    for (auto _ : state)
    {
        // Starts each iteration from the beginning, so that the events can fire again.
        play.m_pActor->StartNodeTimeline(play.m_params);
        for (int step = 0; step <= kSteps; ++step)
            play.m_pActor->StepNodeTimeline(float(step) / float(kSteps));
        // The mask covers the lowest 30 bits, one for each event, and has to change together with
        // kEvents.
        const uint64_t fired = uint64_t(std::popcount(play.m_pActor->GetFiredEvents() & 0x3FFFFFFFu));
        benchmark::DoNotOptimize(fired);
        work.Record(fired);
    }
}

void VectorTimeline(benchmark::State& state)
{
    SPlay& play = Play();
    bench::SWork& work = bench::WorkOf("std::vector<float> marks");
    bool fired[kEvents];
    for (auto _ : state)
    {
        for (bool& f : fired)
            f = false;
        uint64_t count = 0;
        float last = 0.0f;
        for (int step = 0; step <= kSteps; ++step)
        {
            const float t = float(step) / float(kSteps);
            for (size_t i = 0; i < play.m_marks.size(); ++i)
            {
                const float time = play.m_marks[i];
                // The window includes both ends, so the flag is needed. Mark 0 fires at step 0,
                // where last and t are both 0, and lies again in the window from 0 to 1/60 at step
                // 1, where only the flag stops a second count.
                if (fired[i] || !(last <= time && time <= t)) continue;
                fired[i] = true;
                ++count;
            }
            last = t;
        }
        benchmark::DoNotOptimize(count);
        work.Record(count);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Nine runs of each side, shuffled together and compared run by run.
    benchmark::RegisterBenchmark("CActor::UpdateNodeMotion", ActorTimeline)->Repetitions(9)->MinTime(0.2);
    benchmark::RegisterBenchmark("std::vector<float> marks", VectorTimeline)->Repetitions(9)->MinTime(0.2);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("CActor::UpdateNodeMotion/min_time:0.200/repeats:9",
                                       "std::vector<float> marks/min_time:0.200/repeats:9", 3.0);
    benchmark::Shutdown();
    // The early return above has nothing to remove, since the game comes up only when a benchmark
    // runs.
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
