// Cost of the melody layer search as the composition engine pays it once per
// candidate loop: the default options (16 takes, a draw among the best 3) on
// the shared dense 8-bar 4/4 loop, whose Bass, Chords and Arp clips are
// present (the Bass clip becomes the generator's reference). The Melody
// variation counter changes every search, as it does between candidates.
// Also the scorer alone on one warm take, which should allocate nothing.
// Heap allocations are counted.

#include "bench/support/AllocationCounter.h"
#include "generators/Critic.h"
#include "generators/MelodyGenerator.h"
#include "generators/MelodySearch.h"
#include "plugin/LayerId.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

using namespace qv;

const test::TestLoop& loop()
{
    static const test::TestLoop l = [] {
        test::TestLoop t = test::denseLoop8Bars();
        t.clips[kMelody] = Clip{}; // the search writes the melody
        return t;
    }();
    return l;
}

gen::MelodyGenParams eightBars()
{
    gen::MelodyGenParams p;
    p.bars = 8;
    return p;
}

void BM_MelodySearchDefault8Bars(benchmark::State& state)
{
    SongSettings settings = loop().settings;
    const gen::MelodyGenParams params = eightBars();
    const gen::MelodySearchOptions options = gen::makeMelodySearchOptions(gen::MelodyPostParams{});
    uint32_t counter = 0;
    size_t notes = 0;
    long runs = 0;
    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        settings.variation[kMelody] = counter++;
        gen::MelodyResult r = gen::generateMelodyLayer(settings, params, loop().clips, options);
        notes += r.clip.noteCount();
        ++runs;
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs/search"] = double(qv::bench::allocationCount() - before) / double(runs);
    state.counters["notes/search"] = double(notes) / double(runs);
}
BENCHMARK(BM_MelodySearchDefault8Bars)->Unit(benchmark::kMicrosecond);

void BM_MelodyScoreOneTake(benchmark::State& state)
{
    const SongSettings settings = sanitizeSongSettings(loop().settings);
    gen::MelodyGenParams params = eightBars();
    params.referenceClip = loop().clips[static_cast<size_t>(layerIndex(LayerId::Bass))];
    const gen::MelodyResult take = gen::generateMelody(settings, params);
    const gen::MelodyConstraints budget = engine::energyProfile(0.2 + 0.6 * (1.0 - settings.simplicity), 1.0);
    benchmark::DoNotOptimize(gen::scoreMelodyCandidate(take, settings, loop().clips, budget, gen::kMelodyScoreWeights));
    long runs = 0;
    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        gen::MelodyScore s = gen::scoreMelodyCandidate(take, settings, loop().clips, budget, gen::kMelodyScoreWeights);
        ++runs;
        benchmark::DoNotOptimize(s);
    }
    state.counters["allocs/score"] = double(qv::bench::allocationCount() - before) / double(runs);
}
BENCHMARK(BM_MelodyScoreOneTake);

} // namespace
