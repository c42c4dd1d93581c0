// Cost of one loop score on a dense 8-bar four-layer loop (408 notes), as the
// composition engine pays it once per candidate. Also counts the heap
// allocations per run: a warm score should make none.

#include "bench/support/AllocationCounter.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ScoreDenseLoop(benchmark::State& state)
{
    const qv::test::TestLoop loop = qv::test::denseLoop8Bars();
    const qv::gen::LoopPlan plan = qv::engine::planFromSettings(loop.settings, 0);
    qv::engine::GrooveGrid grid = qv::engine::buildGrooveGrid(plan, {1, 1, 1, 1});
    const qv::engine::PhrasePlan phrase = qv::engine::buildPhrasePlan(plan, grid);
    grid.applyPhrasePlan(phrase);
    const qv::TimeSignature ts{loop.settings.numerator, loop.settings.denominator};
    benchmark::DoNotOptimize(qv::engine::scoreLoop(loop.clips, plan, grid, phrase, ts)); // warm the scratch
    long notes = 0;
    for (const auto& c : loop.clips)
        notes += long(c.noteCount());

    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        qv::engine::LoopScore s = qv::engine::scoreLoop(loop.clips, plan, grid, phrase, ts);
        benchmark::DoNotOptimize(s);
    }
    const long allocations = qv::bench::allocationCount() - before;
    state.counters["notes"] = double(notes);
    state.counters["allocs/run"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_ScoreDenseLoop);

} // namespace
