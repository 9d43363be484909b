// Runs the registered benchmarks with a reporter that keeps each benchmark's real time per
// iteration, then compares two of them: PrintRatio prints "ratio A / B = r (limit l): ok" or
// ": ABOVE LIMIT" and tells whether the measured one stayed within the limit. Each side
// records what one iteration did (WorkOf(...).Record: hits, counts, a checksum); a ratio of two
// sides that did not do the same work is refused.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace bench
{

// Seconds per iteration of every run, by benchmark name.
inline std::map<std::string, std::vector<double>>& RealTimes()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

class CCaptureReporter : public benchmark::ConsoleReporter
{
  public:
    // Colours only on a terminal, so that piped output keeps plain lines.
    CCaptureReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                RealTimes()[run.run_name.str()].push_back(run.real_accumulated_time /
                                                          static_cast<double>(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
};

struct SWork
{
    uint64_t m_uValue = 0;
    bool m_bRecorded = false;
    bool m_bVaried = false; // two iterations did different work

    void Record(uint64_t value)
    {
        if (m_bRecorded && m_uValue != value) m_bVaried = true;
        m_uValue = value;
        m_bRecorded = true;
    }
};
inline std::map<std::string, SWork>& Works()
{
    static std::map<std::string, SWork> works;
    return works;
}

// The record of what one iteration of the named benchmark does (taken once, before its
// loop; each iteration then records into it, and every iteration must agree). A benchmark
// compared with two others in different terms keeps one record of each kind.
inline SWork& WorkOf(const std::string& name, const char* kind = "")
{
    return Works()[name + "#" + kind];
}

// The run name without the options that the library appends ("name/iterations:10").
inline std::string BaseName(const std::string& name)
{
    return name.substr(0, name.find('/'));
}

// True when both sides recorded the same work, each the same in every iteration; else
// prints why the ratio is refused.
inline bool SameWork(const std::string& measured, const std::string& baseline, const char* kind)
{
    const SWork a = Works()[BaseName(measured) + "#" + kind];
    const SWork b = Works()[BaseName(baseline) + "#" + kind];
    const char* problem = nullptr;
    if (!a.m_bRecorded || !b.m_bRecorded)
        problem = "the work done was not recorded";
    else if (a.m_bVaried || b.m_bVaried)
        problem = "the work varied between iterations";
    else if (a.m_uValue != b.m_uValue)
        problem = "the two sides did different work";
    if (!problem) return true;
    printf("ratio %s / %s: REFUSED, %s (%llu against %llu)\n", measured.c_str(), baseline.c_str(), problem,
           static_cast<unsigned long long>(a.m_uValue), static_cast<unsigned long long>(b.m_uValue));
    fflush(stdout);
    return false;
}

// benchmark::Initialize with the repetitions of all benchmarks run in a shuffled order, so
// that the host's slow and fast spells fall on both sides of a ratio alike instead of on
// whichever side ran through them. The option comes first: one given on the command line
// overrides it. argc and argv are then the library's (what it did not take).
inline bool& Interleaved()
{
    static bool interleaved = false;
    return interleaved;
}
inline void Initialize(int& argc, char**& argv)
{
    static std::vector<char*> args;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const std::string option = "--benchmark_enable_random_interleaving";
    Interleaved() = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.compare(0, option.size(), option) == 0)
            Interleaved() = arg == option || arg == option + "=true" || arg == option + "=1";
    }
    args.assign(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
}

// Runs every registered benchmark (after Initialize), printing the usual table.
inline void RunAll()
{
    CCaptureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Median of the ratios of the two benchmarks' runs taken pairwise in the order each ran
// them; negative unless both ran the same number of times, more than once. With the runs
// shuffled together, the k-th runs of the two sides fell close in time, so that a spell of
// the host that changed every time halfway through leaves the pairs on either side of it
// alike, where the two medians alone could each come from a different spell.
inline double MedianPairedRatio(const std::string& measured, const std::string& baseline)
{
    auto a = RealTimes().find(measured), b = RealTimes().find(baseline);
    if (a == RealTimes().end() || b == RealTimes().end() || a->second.size() != b->second.size() ||
        a->second.size() < 2)
        return -1.0;
    std::vector<double> ratios;
    for (size_t i = 0; i < a->second.size(); ++i)
    {
        if (b->second[i] <= 0) return -1.0;
        ratios.push_back(a->second[i] / b->second[i]);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

// Median real time per iteration of a benchmark; negative when it did not run.
inline double MedianRealTime(const std::string& name)
{
    auto it = RealTimes().find(name);
    if (it == RealTimes().end() || it->second.empty()) return -1.0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Prints the ratio of the measured benchmark's time to the baseline's (after Initialize, with
// the runs shuffled together, the median of their paired ratios); true when it is at most
// `limit`. A benchmark that did not run, or whose two sides recorded different work
// (of the kind given), fails the comparison.
inline bool PrintRatio(const std::string& measured, const std::string& baseline, double limit,
                       const char* kind = "")
{
    char limitText[32];
    snprintf(limitText, sizeof limitText, "%.2f", limit);
    std::string shown = limitText;
    while (shown.size() > 1 && shown.back() == '0' && shown[shown.size() - 2] != '.')
        shown.pop_back();

    const double a = MedianRealTime(measured);
    const double b = MedianRealTime(baseline);
    if (a < 0 || b <= 0)
    {
        printf("ratio %s / %s = ? (limit %s): NOT MEASURED\n", measured.c_str(), baseline.c_str(),
               shown.c_str());
        return false;
    }
    if (!SameWork(measured, baseline, kind)) return false;
    const double paired = Interleaved() ? MedianPairedRatio(measured, baseline) : -1.0;
    const double ratio = paired >= 0 ? paired : a / b;
    const bool ok = ratio <= limit;
    printf("ratio %s / %s = %.2f (limit %s): %s\n", measured.c_str(), baseline.c_str(), ratio, shown.c_str(),
           ok ? "ok" : "ABOVE LIMIT");
    fflush(stdout);
    return ok;
}

} // namespace bench
