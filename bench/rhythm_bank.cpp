// The rhythm bank of one compose on the embedded pattern pool (50,000 entries
// per layer): a 4-bar loop, all four layers searched with 12 rhythms each
// (12^4 = 20,736 combinations scored), 24 ideas wanted. Over the index with
// its pick lists (as the pool loader hands it out) and over one without
// them; scoring one combination alone. Each iteration uses another request
// seed, so the draws differ. Run with --benchmark_repetitions for the median.

#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "theory/pool/RhythmBank.h"

#include "bench/support/EmbeddedPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace qv;
using namespace qv::pool;

struct Loop {
    SongSettings settings;
    gen::LoopPlan plan;
    engine::GrooveGrid grid;
};

const Loop& loop()
{
    static const Loop l = [] {
        Loop x;
        x.settings.loopBars = 4;
        x.settings.seed = 20240601;
        x.plan = gen::generateLoopPlan(x.settings, 0, false);
        x.grid = engine::buildGrooveGrid(x.plan, engine::LayerPresence{1, 1, 1, 1});
        return x;
    }();
    return l;
}

void bankForLoop(benchmark::State& state, const PoolIndex& pool)
{
    const Loop& l = loop();
    engine::ComposeRequest request;
    request.pool = &pool;
    std::vector<BankCombo> ideas;
    uint32_t seed = 1;
    for (auto _ : state) {
        request.seed = seed++;
        queryBankForLoop(l.settings, l.plan, l.grid, request, 24, ideas);
        if (ideas.size() != 24)
            std::abort();
        benchmark::DoNotOptimize(ideas.data());
    }
}

void BM_QueryBankForLoopLists(benchmark::State& state)
{
    bankForLoop(state, qv::bench::embeddedIndexWithScan());
}
BENCHMARK(BM_QueryBankForLoopLists)->Unit(benchmark::kMillisecond);

void BM_QueryBankForLoopIndex(benchmark::State& state)
{
    bankForLoop(state, qv::bench::embeddedIndex());
}
BENCHMARK(BM_QueryBankForLoopIndex)->Unit(benchmark::kMillisecond);

void BM_ScoreBankCombo(benchmark::State& state)
{
    const BankTarget target = makeBankTarget(loop().plan, loop().grid);
    static constexpr uint16_t kBass[kMaxBankBars] = {0x0101, 0x0111, 0x0101, 0x1111};
    static constexpr uint16_t kChords[kMaxBankBars] = {0x1111, 0x1111, 0x1111, 0x1111};
    static constexpr uint16_t kArp[kMaxBankBars] = {0x5555, 0x5555, 0x5555, 0x5555};
    static constexpr uint16_t kMelody[kMaxBankBars] = {0x0925, 0x4891, 0x0925, 0x2249};
    const ComboMasks masks{kBass, kChords, kArp, kMelody};
    int32_t shared = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreBankCombo(target, masks, shared));
}
BENCHMARK(BM_ScoreBankCombo);

} // namespace
