// Cost of one melody generator run on an 8-bar 4/4 loop over I vi IV V (the
// shared dense test loop), as the melody layer search pays it up to 24 times
// per candidate loop: the Melody variation counter changes every run (so the
// automatic style and every stream change, as the search's candidates do),
// with and without the loop's bass clip attached as the reference, and with
// a pinned two-bar pool rhythm. Heap allocations per run are counted.

#include "bench/support/AllocationCounter.h"
#include "generators/MelodyGenerator.h"
#include "plugin/LayerId.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

using namespace qv;

const test::TestLoop& loop()
{
    static const test::TestLoop l = test::denseLoop8Bars();
    return l;
}

void run(benchmark::State& state, const gen::MelodyGenParams& params)
{
    SongSettings settings = loop().settings;
    const auto melody = static_cast<size_t>(layerIndex(LayerId::Melody));
    uint32_t counter = 0;
    size_t notes = 0;
    long runs = 0;
    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        settings.variation[melody] = counter++;
        gen::MelodyResult r = gen::generateMelody(settings, params);
        notes += r.clip.noteCount();
        ++runs;
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs/run"] = double(qv::bench::allocationCount() - before) / double(runs);
    state.counters["notes/run"] = double(notes) / double(runs);
}

gen::MelodyGenParams baseParams()
{
    gen::MelodyGenParams p;
    p.bars = 8;
    return p;
}

void BM_Melody8Bars(benchmark::State& state)
{
    run(state, baseParams());
}
BENCHMARK(BM_Melody8Bars);

void BM_Melody8BarsBassReference(benchmark::State& state)
{
    gen::MelodyGenParams p = baseParams();
    p.referenceClip = loop().clips[size_t(layerIndex(LayerId::Bass))];
    run(state, p);
}
BENCHMARK(BM_Melody8BarsBassReference);

void BM_Melody8BarsPinnedPoolRhythm(benchmark::State& state)
{
    gen::MelodyGenParams p = baseParams();
    p.referenceClip = loop().clips[size_t(layerIndex(LayerId::Bass))];
    p.poolRhythm = {{0x9249, 0x0001, 0x0100, 0x0040, 0}, {0x1111, 0x0101, 0x0001, 0, 0x1000}};
    run(state, p);
}
BENCHMARK(BM_Melody8BarsPinnedPoolRhythm);

} // namespace
