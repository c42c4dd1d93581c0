// Picks from the embedded pattern pool (50,000 entries per layer): a filtered
// weighted pick as the rhythm bank makes it for a 4-bar loop (entries of 1, 2
// and 4 bars, at least one onset, the layer's default density target at
// energy 0.5, a ring of the last 32 picks), over an index without pick lists
// and over one with them (as the pool loader hands it out); the similar
// pick; building the pick lists. Run with --benchmark_repetitions for the
// median per pick.

#include "plugin/Rng.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"

#include "bench/support/EmbeddedPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace qv::pool;

const PoolIndex& pool()
{
    return qv::bench::embeddedIndex();
}

const PoolIndex& poolWithLists()
{
    return qv::bench::embeddedIndexWithScan();
}

PoolQuery bankQuery(int layer)
{
    // Default density bytes at energy 0.5: Bass 0.4, Chords 0.185, Arp 0.55,
    // Melody 0.27 of 255.
    static constexpr int32_t kDensity[4] = {102, 47, 140, 69};
    PoolQuery q;
    q.barsMask = 0x07; // a 4-bar loop takes entries of 1, 2 and 4 bars
    q.targetDensity = kDensity[layer];
    return q;
}

void pickLoop(benchmark::State& state, const PoolIndex& source)
{
    const int layer = static_cast<int>(state.range(0));
    const PoolQuery query = bankQuery(layer);
    qv::Rng rng(0x5EED0000u + static_cast<uint64_t>(layer));
    RecentPicks recent;
    recent.window = 32;
    for (auto _ : state) {
        const int32_t picked = pickRandom(source, layer, query, rng, &recent);
        if (picked < 0)
            std::abort();
        recent.record(picked);
        benchmark::DoNotOptimize(picked);
    }
}

void BM_PickRandomIndex(benchmark::State& state)
{
    pickLoop(state, pool());
}
BENCHMARK(BM_PickRandomIndex)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_PickRandomLists(benchmark::State& state)
{
    pickLoop(state, poolWithLists());
}
BENCHMARK(BM_PickRandomLists)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_PickSimilar(benchmark::State& state)
{
    const int layer = static_cast<int>(state.range(0));
    const auto& entries = pool().layers[static_cast<size_t>(layer)];
    qv::Rng rng(0x51u + static_cast<uint64_t>(layer));
    size_t next = 0;
    for (auto _ : state) {
        const int32_t picked = pickSimilar(pool(), layer, entries[next], rng, nullptr);
        next = (next + 7919) % entries.size();
        benchmark::DoNotOptimize(picked);
    }
}
BENCHMARK(BM_PickSimilar)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_BuildLists(benchmark::State& state)
{
    const std::unique_ptr<PoolIndex> index = qv::bench::parseEmbeddedPool();
    for (auto _ : state) {
        buildScanIndex(*index);
        benchmark::DoNotOptimize(index->scanIndex());
    }
}
BENCHMARK(BM_BuildLists)->Unit(benchmark::kMillisecond);

} // namespace
