// Cost of one melody generator run on an 8-bar 4/4 loop over a four-chord
// progression (I vi IV V in C, one bar each), as the melody layer search pays
// it up to 24 times per candidate loop: the Melody variation counter changes
// every run (so the automatic style and every stream change, as the search's
// candidates do), with and without the bass clip attached as the reference,
// and with a pinned two-bar pool rhythm. Heap allocations per run are counted.

#include "bench/support/AllocationCounter.h"
#include "generators/MelodyGenerator.h"
#include "plugin/LayerId.h"
#include "theory/ChordTypes.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

using namespace qv;

SongSettings fourChordLoop()
{
    SongSettings s;
    s.loopBars = 8;
    s.seed = 42;
    const int roots[] = {0, 9, 5, 7};
    for (int i = 0; i < 4; ++i) {
        ProgressionChord c;
        c.root = roots[i];
        c.type = i == 1 ? theory::kChordMinor : theory::kChordMajor;
        c.startBar = i;
        c.lengthBars = 1.0;
        s.progression.push_back(c);
    }
    return s;
}

// A root-note bass line: eighths on the chord roots, two octaves down.
Clip bassLine()
{
    ClipData d;
    d.length = 32.0;
    const int roots[] = {36, 33, 29, 31};
    for (int bar = 0; bar < 8; ++bar)
        for (int k = 0; k < 8; ++k) {
            NoteEvent n;
            n.start = bar * 4.0 + k * 0.5;
            n.length = 0.45;
            n.pitch = roots[bar % 4] + (k % 4 == 3 ? 7 : 0);
            d.notes.push_back(n);
        }
    return makeClip(std::move(d));
}

void run(benchmark::State& state, const gen::MelodyGenParams& params)
{
    SongSettings settings = fourChordLoop();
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
    p.referenceClip = bassLine();
    run(state, p);
}
BENCHMARK(BM_Melody8BarsBassReference);

void BM_Melody8BarsPinnedPoolRhythm(benchmark::State& state)
{
    gen::MelodyGenParams p = baseParams();
    p.referenceClip = bassLine();
    p.poolRhythm = {{0x9249, 0x0001, 0x0100, 0x0040, 0}, {0x1111, 0x0101, 0x0001, 0, 0x1000}};
    run(state, p);
}
BENCHMARK(BM_Melody8BarsPinnedPoolRhythm);

} // namespace
