// Running a compiled script whose lines each call a trivial native with one literal and
// one script variable, against calling the same handler as often over prebuilt argument
// blocks. The node pool holds 608 nodes, so a script of 500 lines runs twice per round
// (1,000 lines).
#include "Ratio.h"

#include <string>
#include <vector>

#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

namespace
{
constexpr int kLines = 500;
constexpr int kRuns = 2;
long g_lSum = 0;
long g_lCalls = 0;

// What one iteration did: the native's calls and the sum of their arguments.
uint64_t WorkSince(long calls, long sum)
{
    return uint64_t(g_lCalls - calls) << 32 | uint32_t(g_lSum - sum);
}

CVariable* Touch(SScriptArgs* args)
{
    ++g_lCalls;
    const CVariable* a = GetScriptArg(args, 0);
    const CVariable* b = GetScriptArg(args, 1);
    g_lSum += (a ? a->AsInt() : 0) + (b ? b->AsInt() : 0);
    return nullptr;
}
const TFunctionLookup kTouch[] = {{Touch, "benchTouch", "n", "ii"}};

void ScriptRun(benchmark::State& state)
{
    CScriptSystem* system = GetScriptSystem();
    system->Reset();
    system->RegisterNatives(1, kTouch);
    std::string text = "v = iadd(0, 2)\n";
    for (int i = 1; i < kLines; ++i)
        text += "benchTouch(1, v)\n";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    CScript* script = system->AllocScript();
    system->CompileText(script, buffer.data(), "\r\n");
    system->AddScript("scripts/bench.py", script);
    if (system->GetNodesInUse() != kLines)
    {
        state.SkipWithError("the script did not compile whole");
        return;
    }
    bench::SWork& work = bench::WorkOf("script 1,000 lines");
    for (auto _ : state)
    {
        const long calls = g_lCalls, sum = g_lSum;
        for (int run = 0; run < kRuns; ++run)
            GetPythonGameInterface().RunScript("bench", true);
        work.Record(WorkSince(calls, sum));
    }
    benchmark::DoNotOptimize(g_lSum);
    state.SetItemsProcessed(state.iterations() * kLines * kRuns);
    system->Reset();
}

void DirectCalls(benchmark::State& state)
{
    CScriptSystem* system = GetScriptSystem();
    CVariable* literal = system->MakeInt(1);
    CVariable* variable = system->MakeInt(2);
    // One block per call the script makes: every line but the first, in each run.
    std::vector<SScriptArgs> blocks((kLines - 1) * kRuns);
    for (SScriptArgs& block : blocks)
    {
        block = {};
        block.m_apArgs[0] = literal;
        block.m_apArgs[1] = variable;
        block.m_iCount = 2;
    }
    // Called through the row's handler pointer, as the executor calls it.
    ScriptHandler handler = kTouch[0].m_pHandler;
    benchmark::DoNotOptimize(handler);
    bench::SWork& work = bench::WorkOf("handler 1,000 calls");
    for (auto _ : state)
    {
        const long calls = g_lCalls, sum = g_lSum;
        for (SScriptArgs& block : blocks)
            benchmark::DoNotOptimize(handler(&block));
        work.Record(WorkSince(calls, sum));
    }
    benchmark::DoNotOptimize(g_lSum);
    state.SetItemsProcessed(state.iterations() * kLines * kRuns);
    system->ReleaseValue(literal);
    system->ReleaseValue(variable);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("script 1,000 lines", ScriptRun)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("handler 1,000 calls", DirectCalls)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("script 1,000 lines/min_time:0.100/repeats:9", "handler 1,000 calls/min_time:0.100/repeats:9", 5.0);
    DestroyScriptSystem();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
