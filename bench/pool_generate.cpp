// Run time of the pattern-pool generator (records and block), the build-time
// tool that makes the embedded block. The generator is not part of the core
// library, so its source is compiled into this program.

#include "tools/poolgen/PoolGenerator.cpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_GeneratePoolBlock(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> block = qv::poolgen::generatePoolBlock();
        if (block.size() != qv::poolgen::kPoolBlockSize)
            std::abort();
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(BM_GeneratePoolBlock)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
