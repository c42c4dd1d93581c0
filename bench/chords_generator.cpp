// Cost of generating the Chords layer of an 8-bar 4/4 loop over a four-chord
// progression (I vi IV V in C, one bar each), as the composition engine pays
// it once per candidate: held chords, a strummed and enriched quarter-note
// rhythm, and a pinned two-bar pool rhythm.

#include "generators/ChordsGenerator.h"
#include "tests/support/ProgressionFixtures.h"

#include <benchmark/benchmark.h>

namespace {

void run(benchmark::State& state, const qv::gen::ChordGenParams& params)
{
    const qv::SongSettings settings = qv::test::fourChordLoop();
    size_t notes = 0;
    for (auto _ : state) {
        qv::gen::ChordGenResult r = qv::gen::generateChords(settings, params);
        notes = r.clip.noteCount();
        benchmark::DoNotOptimize(r);
    }
    state.counters["notes"] = double(notes);
}

qv::gen::ChordGenParams baseParams()
{
    qv::gen::ChordGenParams p;
    p.bars = 8;
    return p;
}

void BM_ChordsHold(benchmark::State& state)
{
    run(state, baseParams());
}

void BM_ChordsQuarterStrumRich(benchmark::State& state)
{
    qv::gen::ChordGenParams p = baseParams();
    p.style = qv::theory::kVoicingDrop2;
    p.rhythm = qv::gen::ChordRhythm::Quarter;
    p.strumMs = 20.0;
    p.strumDirection = qv::gen::ChordStrumDirection::Random;
    p.richProb = 0.5;
    run(state, p);
}

void BM_ChordsPoolRhythm(benchmark::State& state)
{
    qv::gen::ChordGenParams p = baseParams();
    p.poolRhythm = {{0x9249, 0x0001, 0x0200, 0x0040, 0x1000}, {0x4491, 0x0010, 0x0001, 0x0400, 0x0004}};
    run(state, p);
}

} // namespace

BENCHMARK(BM_ChordsHold);
BENCHMARK(BM_ChordsQuarterStrumRich);
BENCHMARK(BM_ChordsPoolRhythm);
