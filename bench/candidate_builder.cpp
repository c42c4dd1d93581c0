// Cost of building candidate loops as a compose run pays it: an 8-bar 4/4
// loop over the shared four-chord fixture, every layer generated, the run's
// plan, grid and phrase plan made once. One candidate per iteration (the
// index moves on, as in a run), and the 24 candidates of one default compose
// round. Variants: the default request (no layer parameters), and a request
// with rhythm-bank ideas from the embedded pool (pool steps for every
// generator). Heap allocations are counted.

#include "bench/support/AllocationCounter.h"
#include "bench/support/EmbeddedPool.h"
#include "compose/CandidateBuilder.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/pool/RhythmBank.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

using namespace qv;
using namespace qv::engine;

constexpr int32_t kComposeCandidates = 24;

struct Run {
    SongSettings settings;
    gen::LoopPlan plan;
    GrooveGrid grid;
    PhrasePlan phrase;
    ComposeRequest request;
    std::vector<pool::BankCombo> ideas;
};

Run makeRun(bool bankIdeas)
{
    Run run;
    run.settings = sanitizeSongSettings(test::fourChordLoop());
    run.request.seed = 20240611;
    run.plan = gen::generateLoopPlan(run.settings, static_cast<int32_t>(run.request.seed), false);
    run.grid = buildGrooveGrid(run.plan, LayerPresence{1, 1, 1, 1});
    run.phrase = buildPhrasePlan(run.plan, run.grid);
    run.grid.applyPhrasePlan(run.phrase);
    if (bankIdeas) {
        run.request.pool = &bench::embeddedIndexWithScan();
        pool::queryBankForLoop(run.settings, run.plan, run.grid, run.request, kComposeCandidates, run.ideas);
    }
    return run;
}

const Run& plainRun()
{
    static const Run run = makeRun(false);
    return run;
}

const Run& bankRun()
{
    static const Run run = makeRun(true);
    return run;
}

void buildOne(benchmark::State& state, const Run& run)
{
    int32_t index = 0;
    size_t notes = 0;
    long builds = 0;
    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        Candidate c = buildCandidate(run.settings, run.plan, run.grid, run.phrase, run.request, index);
        index = (index + 1) % kMaxCandidates;
        for (const Clip& clip : c.layers.clips)
            notes += clip.noteCount();
        ++builds;
        benchmark::DoNotOptimize(c);
    }
    state.counters["allocs/candidate"] = double(qv::bench::allocationCount() - before) / double(builds);
    state.counters["notes/candidate"] = double(notes) / double(builds);
}

void BM_Candidate8Bars(benchmark::State& state)
{
    buildOne(state, plainRun());
}
BENCHMARK(BM_Candidate8Bars)->Unit(benchmark::kMicrosecond);

void BM_Candidate8BarsBankIdeas(benchmark::State& state)
{
    if (bankRun().ideas.empty())
        state.SkipWithError("the bank found no ideas");
    buildOne(state, bankRun());
}
BENCHMARK(BM_Candidate8BarsBankIdeas)->Unit(benchmark::kMicrosecond);

// The candidates of one default compose round, indices 0..23.
void BM_ComposeRound24Candidates(benchmark::State& state)
{
    const Run& run = plainRun();
    for (auto _ : state) {
        for (int32_t i = 0; i < kComposeCandidates; ++i) {
            Candidate c = buildCandidate(run.settings, run.plan, run.grid, run.phrase, run.request, i);
            benchmark::DoNotOptimize(c);
        }
    }
}
BENCHMARK(BM_ComposeRound24Candidates)->Unit(benchmark::kMillisecond);

} // namespace
