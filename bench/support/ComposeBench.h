#pragma once
// Shared pieces of the compose benchmarks: the thread's CPU clock, the median
// of the run times, the timing of each run, and a full novelty memory of
// varied earlier loops.

#include "compose/ComposeRecords.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/Rng.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace qv::bench {

// The calling thread's CPU time in milliseconds.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The median of the values (sorted in place); 0 for none.
inline double median(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall and thread-CPU time of every run of a benchmark loop, reported as
// their medians ("median_ms", "median_cpu_ms").
class RunTimes {
public:
    // Runs `run` once, records its times and returns what it returned.
    template <typename Run>
    auto time(Run&& run)
    {
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        auto result = run();
        wall_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu_.push_back(threadCpuMs() - cpuStart);
        return result;
    }

    // The number of runs timed, at least 1 (a divisor for per-run means).
    double runs() const { return static_cast<double>(std::max<std::size_t>(wall_.size(), 1)); }

    void report(benchmark::State& state)
    {
        state.counters["median_ms"] = median(wall_);
        state.counters["median_cpu_ms"] = median(cpu_);
    }

private:
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// A memory holding as many earlier loops as it can, with varied onsets, so
// that a push overwrites without allocating.
inline engine::NoveltyMemory fullNoveltyMemory()
{
    engine::NoveltyMemory memory;
    Rng rng(99);
    for (int32_t i = 0; i < engine::NoveltyMemory::kCapacity; ++i) {
        engine::NoveltyFingerprint f;
        for (uint64_t& onsets : f.onsets)
            onsets = rng.next64() & rng.next64();
        f.contour = rng.next64();
        f.contourLength = 8 + static_cast<int32_t>(rng.below(25));
        f.progression = static_cast<int32_t>(rng.below(125));
        f.archetype = static_cast<int32_t>(rng.below(7));
        memory.push(f);
    }
    return memory;
}

} // namespace qv::bench
