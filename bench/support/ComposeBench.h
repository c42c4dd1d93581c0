#pragma once
// Shared pieces of the compose benchmarks: the thread's CPU clock, the median
// of the run times, and a full novelty memory of varied earlier loops.

#include "compose/ComposeRecords.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/Rng.h"

#include <algorithm>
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
