// Parse of the embedded pattern-pool block (13,920,206 bytes, 200,000
// records): one CRC pass and one record pass, freeing the index included.

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_ParsePool(benchmark::State& state)
{
    const qv::pool::EmbeddedBlock block = qv::pool::embeddedPoolData();
    for (auto _ : state) {
        auto result = qv::pool::parsePool(block.data, block.size);
        if (result.first != qv::pool::ReadStatus::Ok)
            std::abort();
        benchmark::DoNotOptimize(result);
    }
    state.counters["MB/s"] = benchmark::Counter(double(block.size) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParsePool)->Unit(benchmark::kMillisecond);

} // namespace
