// Parse of the embedded pattern-pool block (13,920,206 bytes, 200,000
// records), warm: one CRC pass and one record pass, freeing the index
// included. Warm means that the index memory is already touched: this program
// hands the large blocks the previous iteration freed back to the next one
// (the parse's own memory comes from large, aligned allocations), so the
// figure is the parse's own work. The first touch of a fresh process is
// measured by pool_parse_cold. Also the CRC pass alone.

#include "theory/pool/Crc32.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

namespace {

// Aligned blocks, by address: the size of each live one, and the freed ones
// kept for reuse by an equal request.
struct Block {
    size_t size;
    size_t alignment;
};
std::mutex blocksMutex;
std::map<void*, Block>* live = nullptr;
std::multimap<std::pair<size_t, size_t>, void*>* freed = nullptr;

} // namespace

void* operator new(size_t size, std::align_val_t alignment)
{
    const size_t a = static_cast<size_t>(alignment);
    std::lock_guard lock(blocksMutex);
    if (live == nullptr) {
        live = new std::map<void*, Block>();
        freed = new std::multimap<std::pair<size_t, size_t>, void*>();
    }
    void* memory = nullptr;
    if (auto it = freed->find({size, a}); it != freed->end()) {
        memory = it->second;
        freed->erase(it);
    } else if ((memory = std::aligned_alloc(a, (size + a - 1) / a * a)) == nullptr) {
        throw std::bad_alloc();
    }
    live->emplace(memory, Block{size, a});
    return memory;
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    if (memory == nullptr)
        return;
    std::lock_guard lock(blocksMutex);
    const auto it = live->find(memory);
    freed->emplace(std::make_pair(it->second.size, it->second.alignment), memory);
    live->erase(it);
}

void operator delete(void* memory, size_t, std::align_val_t alignment) noexcept
{
    operator delete(memory, alignment);
}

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

void BM_Crc32(benchmark::State& state)
{
    const qv::pool::EmbeddedBlock block = qv::pool::embeddedPoolData();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::pool::crc32(block.data, block.size - 4));
    state.counters["MB/s"] = benchmark::Counter(double(block.size) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

} // namespace
