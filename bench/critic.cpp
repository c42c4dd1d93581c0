// Cost of one critic run on a dense 8-bar four-layer loop (408 notes),
// as the composition engine pays it once per candidate. Also counts the heap
// allocations per run: a warm critic should make none.

#include "bench/support/AllocationCounter.h"
#include "generators/Critic.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CritiqueDenseLoop(benchmark::State& state)
{
    const qv::test::TestLoop loop = qv::test::denseLoop8Bars();
    qv::engine::CriticOptions options;
    options.restShareMin = 0.3;
    options.rangeLow = 60;
    options.rangeHigh = 90;
    options.exemptNotes = {3, 17};
    benchmark::DoNotOptimize(qv::engine::critiqueLoop(loop.clips, loop.settings, options)); // warm the scratch
    long notes = 0;
    for (const auto& c : loop.clips)
        notes += long(c.noteCount());

    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        qv::engine::CriticReport r = qv::engine::critiqueLoop(loop.clips, loop.settings, options);
        benchmark::DoNotOptimize(r);
    }
    const long allocations = qv::bench::allocationCount() - before;
    state.counters["notes"] = double(notes);
    state.counters["allocs/run"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_CritiqueDenseLoop);

} // namespace
