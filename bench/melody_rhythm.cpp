// Cost of the melody rhythm stage as the melody generator pays it: one
// letter rhythm placed on a 4/4 bar, and the rhythm of every bar of a melody
// (fresh letter states per run, as each generator run starts), with the heap
// allocations per run.

#include "bench/support/AllocationCounter.h"
#include "generators/Critic.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRhythm.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qv;
using namespace qv::gen;
using namespace qv::gen::detail;

MelCtx context()
{
    MelCtx ctx;
    ctx.style = &melodyStylePreset(MelodyStyle::FutureBassLead);
    ctx.budget = engine::energyProfile(0.6, 1.0);
    return ctx;
}

void BM_MakeRhythmBar(benchmark::State& state)
{
    const MelCtx ctx = context();
    LetterRhythm letter;
    letter.triplets = 0.25;
    std::vector<Cell> cells;
    uint64_t seed = 1;
    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        Rng rng(seed++);
        makeRhythm(ctx, rng, 6, 4.0, 0.25, false, letter, 1.0, cells);
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["allocs/run"] = double(qv::bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_MakeRhythmBar);

// The bars of one melody; argument: bars; the second argument 1 pins a pool rhythm.
void BM_MelodyBars(benchmark::State& state)
{
    const auto bars = static_cast<int32_t>(state.range(0));
    const MelCtx ctx = context();
    MelodyGenParams params;
    params.bars = bars;
    params.rhythmA.seed = 3;
    params.rhythmA.triplets = 0.25;
    params.rhythmB.lengthBars = 2;
    if (state.range(1) != 0)
        params.poolRhythm = {{0x9249, 0x0001, 0x0100, 0x0040, 0}, {0x1111, 0x0101, 0x0001, 0, 0x1000}};
    const std::vector<FormBar> plan = planFormBars(*parseFormLetters("ABAC"), bars);
    const RhythmGrid grid = rhythmGrid(ctx, params);
    std::vector<Cell> cells;
    cells.reserve(64);
    uint64_t base = 1;
    long total = 0;
    const long before = qv::bench::allocationCount();
    for (auto _ : state) {
        LetterRhythms letters;
        Rng motif[3] = {Rng(base), Rng(base + 1), Rng(base + 2)};
        for (int32_t i = 0; i < bars; ++i) {
            const FormBar& f = plan[static_cast<size_t>(i)];
            const uint8_t t = f.role == kRoleDevelop ? 3 : f.role == kRoleVaried ? 7 : 2;
            barRhythm(ctx, params, grid, base, letters, {i, f.letter, t}, motif[f.letter], cells);
            total += static_cast<long>(cells.size());
        }
        ++base;
    }
    state.counters["allocs/run"] = double(qv::bench::allocationCount() - before) / double(state.iterations());
    state.counters["cells/run"] = double(total) / double(state.iterations());
}
BENCHMARK(BM_MelodyBars)->Args({8, 0})->Args({16, 0})->Args({16, 1});

} // namespace
