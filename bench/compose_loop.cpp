// Cost of one Compose press on the fitting road: composeLoop with a kept
// melody of locked notes on an 8-bar 4/4 loop, the default request (24
// candidates a round) with the embedded pool and a full novelty memory.
// Every iteration is a fresh run seed (cycling through 32). The common case
// ends after the first round; the worst case builds all four rounds (a
// novelty threshold that no candidate is below). The median run time is
// reported as counters: wall clock and the thread's own CPU time. The press
// runs on the calling thread alone (threads = 1); the worst case also on up
// to four threads (its figure is the wall clock).

#include "bench/support/ComposeBench.h"
#include "bench/support/EmbeddedPool.h"
#include "compose/ComposeLoop.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/Rng.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qv;
using namespace qv::engine;

constexpr uint32_t kSeeds = 32;

// A locked melody clip of eight bars: a note on D or A in every bar.
Clip keptMelody()
{
    std::vector<NoteEvent> notes;
    for (int bar = 0; bar < 8; ++bar) {
        NoteEvent n = test::note(bar * 4.0 + (bar % 2 == 0 ? 0.0 : 1.5), 1.0, bar % 2 == 0 ? 74 : 69);
        n.locked = true;
        notes.push_back(n);
    }
    return test::clipOf(std::move(notes), 32.0, true);
}

void runCompose(benchmark::State& state, double noveltyThreshold, int32_t threads = 1)
{
    const SongSettings settings = test::fourChordLoop(); // 8 bars of 4/4
    ComposeRequest request;                              // 24 candidates a round
    request.pool = &bench::embeddedIndexWithScan();
    request.noveltyThreshold = noveltyThreshold;
    request.threads = threads;
    request.layers.clips[static_cast<size_t>(layerIndex(LayerId::Melody))] = keptMelody();
    request.keep[static_cast<size_t>(layerIndex(LayerId::Melody))] = true;
    NoveltyMemory memory = bench::fullNoveltyMemory(); // full: a push overwrites without allocating

    bench::RunTimes times;
    uint32_t i = 0;
    double candidates = 0.0;
    for (auto _ : state) {
        request.seed = 1000 + i++ % kSeeds;
        const ComposeResult result = times.time([&] { return composeLoop(settings, request, &memory); });
        candidates += result.candidateCount;
        benchmark::DoNotOptimize(result);
    }
    times.report(state);
    state.counters["candidates"] = candidates / times.runs();
}

void BM_ComposeKeptMelody8Bars(benchmark::State& state)
{
    runCompose(state, 0.8);
}
BENCHMARK(BM_ComposeKeptMelody8Bars)->Unit(benchmark::kMillisecond);

void BM_ComposeKeptMelody8BarsFourRounds(benchmark::State& state)
{
    runCompose(state, 0.0);
}
BENCHMARK(BM_ComposeKeptMelody8BarsFourRounds)->Unit(benchmark::kMillisecond);

void BM_ComposeKeptMelody8BarsFourRoundsThreaded(benchmark::State& state)
{
    runCompose(state, 0.0, 4);
}
BENCHMARK(BM_ComposeKeptMelody8BarsFourRoundsThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
