// Cost of the chord-rhythm lookup a pattern bar runs after every change: the
// last row without a hint (every row compared), a hand-made rhythm that
// matches nothing, and a row found through its hint.

#include "theory/patterns/ChordRhythmLibrary.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv::gen;

void BM_FindLastRowNoHint(benchmark::State& state)
{
    const auto params = applyChordRhythmPattern({}, kChordRhythmPatternCount - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(findChordRhythmPattern(params, -1));
}
BENCHMARK(BM_FindLastRowNoHint);

void BM_FindHandMade(benchmark::State& state)
{
    auto params = applyChordRhythmPattern({}, 30); // Sixteenths: many hits to compare
    params.custom.back().accent = 0.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(findChordRhythmPattern(params, -1));
}
BENCHMARK(BM_FindHandMade);

void BM_FindWithHint(benchmark::State& state)
{
    const auto params = applyChordRhythmPattern({}, 400);
    for (auto _ : state)
        benchmark::DoNotOptimize(findChordRhythmPattern(params, 400));
}
BENCHMARK(BM_FindWithHint);

} // namespace
