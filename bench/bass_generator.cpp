// Cost of generating the Bass layer of an 8-bar 4/4 loop over a four-chord
// progression (I vi IV V in C, one bar each), as the composition engine pays
// it once per candidate: the style steps of a syncopated style with ghost
// notes and movement, a walking line, a sliding 808 with glides, a pinned
// two-bar pool rhythm, and the smart pattern pick in front of the generator.

#include "generators/BassGenerator.h"
#include "tests/support/ProgressionFixtures.h"

#include <benchmark/benchmark.h>

namespace {

qv::gen::BassGenParams styled(qv::gen::BassStyle style)
{
    qv::gen::BassGenParams p;
    p.bars = 8;
    p.style = style;
    return p;
}

template <class Generate>
void run(benchmark::State& state, const qv::gen::BassGenParams& params, Generate generate)
{
    const qv::SongSettings settings = qv::test::fourChordLoop(56.0);
    size_t notes = 0;
    for (auto _ : state) {
        qv::gen::BassGenResult r = generate(settings, params);
        notes = r.clip.noteCount();
        benchmark::DoNotOptimize(r);
    }
    state.counters["notes"] = double(notes);
}

void runBass(benchmark::State& state, const qv::gen::BassGenParams& params)
{
    run(state, params, [](const auto& s, const auto& p) { return qv::gen::generateBass(s, p); });
}

void BM_BassFunkGhostsMovement(benchmark::State& state)
{
    qv::gen::BassGenParams p = styled(qv::gen::BassStyle::SyncopatedFunk);
    p.ghostProb = 0.5;
    p.movement = 0.3;
    runBass(state, p);
}

void BM_BassRolling16(benchmark::State& state)
{
    runBass(state, styled(qv::gen::BassStyle::Rolling16));
}

void BM_BassWalking(benchmark::State& state)
{
    runBass(state, styled(qv::gen::BassStyle::Walking));
}

void BM_Bass808Glides(benchmark::State& state)
{
    runBass(state, styled(qv::gen::BassStyle::Sub808));
}

void BM_BassPoolRhythm(benchmark::State& state)
{
    qv::gen::BassGenParams p = styled(qv::gen::BassStyle::Root);
    p.poolRhythm = {{0x9249, 0x0001, 0x0200, 0x0040, 0x1000}, {0x4491, 0x0010, 0x0001, 0x0400, 0x0004}};
    runBass(state, p);
}

void BM_BassSmartPattern(benchmark::State& state)
{
    qv::gen::BassGenParams p;
    p.bars = 8;
    run(state, p, [](const auto& s, const auto& q) { return qv::gen::generateBassWithSmartPattern(s, q); });
}

} // namespace

BENCHMARK(BM_BassFunkGhostsMovement);
BENCHMARK(BM_BassRolling16);
BENCHMARK(BM_BassWalking);
BENCHMARK(BM_Bass808Glides);
BENCHMARK(BM_BassPoolRhythm);
BENCHMARK(BM_BassSmartPattern);
