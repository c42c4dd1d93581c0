// Cost of one Compose press on the plain road: searchCandidates with the
// default request (24 candidates) on an 8-bar 4/4 loop with the embedded pool
// parsed with its pick lists, against a full novelty memory. Every
// iteration is a fresh run seed (cycling through 32), as successive presses
// are. The median run time is reported as counters next to the mean: wall
// clock (median_ms) and the thread's own CPU time (median_cpu_ms), which a
// busy machine disturbs less.
// The press runs on the calling thread alone (threads = 1), so the CPU time
// is the whole press. Variants: the editor's request (style parameters on),
// no pool, a 16-bar loop, and the press on up to four threads (the compose
// workers; its figure is the wall clock).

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

void runSearch(benchmark::State& state, bool withPool, bool styleParams, int32_t bars = 8, int32_t threads = 1)
{
    SongSettings settings = test::fourChordLoop(); // 4/4, a chord a bar
    settings.loopBars = bars;
    ComposeRequest request; // 24 candidates, threshold 0.8
    request.styleParams = styleParams;
    request.threads = threads;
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

void BM_Search24Candidates16Bars(benchmark::State& state)
{
    runSearch(state, true, false, 16);
}
BENCHMARK(BM_Search24Candidates16Bars)->Unit(benchmark::kMillisecond);

// Up to four threads (never more than the cores); median_ms is the figure.
void BM_Search24Candidates8BarsThreaded(benchmark::State& state)
{
    runSearch(state, true, false, 8, 4);
}
BENCHMARK(BM_Search24Candidates8BarsThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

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
