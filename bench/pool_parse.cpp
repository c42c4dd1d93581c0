// Parse of a whole pattern-pool block of the embedded block's size
// (13,920,206 bytes, 200,000 records): one CRC pass and one record pass.

#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A synthetic block with the embedded block's layout: per-layer bar lengths
// and a degree total that lands on the same size.
std::vector<uint8_t> makeBlock()
{
    const int split[4][4] = {{10319, 13117, 13404, 13160},
                             {3972, 12084, 18611, 15333},
                             {12824, 12457, 12366, 12353},
                             {10870, 13443, 13192, 12495}};
    const int barLengths[4] = {1, 2, 4, 8};
    long extra = 4'348'108 - 200'000 * 21; // records that carry 22 degrees
    qv::pool::PoolIndex index;
    for (int layer = 0; layer < 4; ++layer) {
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < split[layer][k]; ++i) {
                qv::pool::PoolEntry e;
                e.bars = static_cast<uint8_t>(barLengths[k]);
                e.source = 1;
                for (int b = 0; b < e.bars; ++b) {
                    e.masks[b].onsets = static_cast<uint16_t>(0x1111u << ((i + b) % 4) | 1u);
                    e.masks[b].accents = 1;
                }
                e.degrees.assign(extra-- > 0 ? 22 : 21, static_cast<int8_t>(i % 12));
                index.layers[layer].push_back(std::move(e));
            }
        }
    }
    return qv::pool::writePool(index);
}

void BM_ParsePool(benchmark::State& state)
{
    static const std::vector<uint8_t> block = makeBlock();
    if (block.size() != 13'920'206)
        std::abort();
    for (auto _ : state) {
        auto result = qv::pool::parsePool(block.data(), block.size());
        if (result.first != qv::pool::ReadStatus::Ok)
            std::abort();
        benchmark::DoNotOptimize(result);
    }
    state.counters["MB/s"] = benchmark::Counter(double(block.size()) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParsePool)->Unit(benchmark::kMillisecond);

} // namespace
