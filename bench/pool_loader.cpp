// Time from PoolLoader::start to the first non-null update on the embedded
// block, the parse on its background task included.

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolLoader.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

void BM_PoolLoaderStartToReady(benchmark::State& state)
{
    const qv::pool::EmbeddedBlock block = qv::pool::embeddedPoolData();
    for (auto _ : state) {
        qv::engine::PoolLoader loader;
        loader.start(block.data, block.size);
        const qv::pool::PoolIndex* index = nullptr;
        while ((index = loader.update()) == nullptr && loader.state() == qv::engine::PoolLoader::State::Loading)
            std::this_thread::yield();
        if (index == nullptr)
            state.SkipWithError("the embedded pool did not load");
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_PoolLoaderStartToReady)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
