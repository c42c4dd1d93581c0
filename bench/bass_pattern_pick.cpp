// The smart bass pattern pick over the whole library (908 rows): ranking by
// density, scoring, sorting and the weighted draw, once per composed loop.
// Finding a pattern scans the table once in the worst case.

#include "theory/patterns/BassPatternLibrary.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PickLibraryPattern(benchmark::State& state)
{
    qv::gen::PatternPickQuery q{0.7, 0.4, 4.0, 1};
    for (auto _ : state) {
        ++q.seed;
        benchmark::DoNotOptimize(qv::gen::pickLibraryPattern(q));
    }
}
BENCHMARK(BM_PickLibraryPattern)->Unit(benchmark::kMicrosecond);

void BM_FindLastBassPattern(benchmark::State& state)
{
    const qv::gen::BassGenParams params =
        qv::gen::applyBassPattern({}, qv::gen::bassPatterns[qv::gen::kBassPatternCount - 1]);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::gen::findBassPattern(params, -1));
}
BENCHMARK(BM_FindLastBassPattern)->Unit(benchmark::kMicrosecond);

} // namespace
