// Cost of one Compose press on the plain road: searchCandidates with the
// default request (24 candidates) on an 8-bar 4/4 loop with the embedded pool
// parsed with its pick lists, against a full novelty memory. Every
// iteration is a fresh run seed (cycling through 32), as successive presses
// are. The median run time is reported as counters next to the mean: wall
// clock (median_ms) and the thread's own CPU time (median_cpu_ms), which a
// busy machine disturbs less.
// Variants: the editor's request (style parameters on), and no pool.

#include "bench/support/ComposeBench.h"
#include "bench/support/EmbeddedPool.h"
#include "compose/CandidateSearch.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "theory/pool/RhythmBank.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/Rng.h"
#include "tests/support/ProgressionFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qv;
using namespace qv::engine;

constexpr uint32_t kSeeds = 32;

void runSearch(benchmark::State& state, bool withPool, bool styleParams)
{
    const SongSettings settings = test::fourChordLoop(); // 8 bars of 4/4
    ComposeRequest request;                              // 24 candidates, threshold 0.8
    request.styleParams = styleParams;
    if (withPool) {
        request.pool = &bench::embeddedIndexWithScan();
    }
    NoveltyMemory memory = bench::fullNoveltyMemory(); // full: a push overwrites without allocating

    bench::RunTimes times;
    uint32_t i = 0;
    double score = 0.0;
    for (auto _ : state) {
        request.seed = 1000 + i++ % kSeeds;
        const ComposeResult result = times.time([&] { return searchCandidates(settings, request, &memory); });
        score += result.score.total;
        benchmark::DoNotOptimize(result);
    }
    times.report(state);
    state.counters["score"] = score / times.runs();
}

void BM_Search24Candidates8Bars(benchmark::State& state)
{
    runSearch(state, true, false);
}
BENCHMARK(BM_Search24Candidates8Bars)->Unit(benchmark::kMillisecond);

void BM_Search24Candidates8BarsStyle(benchmark::State& state)
{
    runSearch(state, true, true);
}
BENCHMARK(BM_Search24Candidates8BarsStyle)->Unit(benchmark::kMillisecond);

void BM_Search24Candidates8BarsNoPool(benchmark::State& state)
{
    runSearch(state, false, false);
}
BENCHMARK(BM_Search24Candidates8BarsNoPool)->Unit(benchmark::kMillisecond);

// The share of the rhythm-bank query in a run: the same query on the same
// plans (seeds cycling as above), 24 ideas wanted.
void BM_BankQuery8Bars(benchmark::State& state)
{
    const SongSettings settings = sanitizeSongSettings(test::fourChordLoop());
    ComposeRequest request;
    request.pool = &bench::embeddedIndexWithScan();
    struct Prepared {
        gen::LoopPlan plan;
        GrooveGrid grid;
    };
    std::vector<Prepared> runs;
    for (uint32_t seed = 1000; seed < 1000 + kSeeds; ++seed) {
        Prepared p;
        p.plan = gen::generateLoopPlan(settings, static_cast<int32_t>(seed), false);
        p.grid = buildGrooveGrid(p.plan, LayerPresence{1, 1, 1, 1});
        p.grid.applyPhrasePlan(buildPhrasePlan(p.plan, p.grid));
        runs.push_back(std::move(p));
    }
    std::vector<pool::BankCombo> ideas;
    uint32_t i = 0;
    for (auto _ : state) {
        const Prepared& p = runs[i++ % kSeeds];
        pool::queryBankForLoop(settings, p.plan, p.grid, request, request.candidatesPerRound(), ideas);
        benchmark::DoNotOptimize(ideas);
    }
}
BENCHMARK(BM_BankQuery8Bars)->Unit(benchmark::kMillisecond);

} // namespace
