// Parse of the embedded pattern-pool block (13,920,206 bytes, 200,000
// records), warm: one CRC pass and one record pass, freeing the index
// included. Warm means that the index memory is already touched: the pool
// memory keeps the large blocks a freed index gave back for the next parse,
// so from the second iteration on the figure is the parse's own work. The
// first touch of a fresh process is measured by pool_parse_cold. Also the
// CRC pass alone.
// BM_ParsePoolOnCore/N runs on core N alone and sets the parse beside a plain
// copy of the block on the same core: "x_copy" is the median parse CPU time
// over the median copy time. "mapped_MB" is the pool memory mapped while an
// index is alive (its large blocks, in use and kept).

#include "theory/pool/Crc32.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

qv::pool::ParseResult parseOrAbort(const qv::pool::EmbeddedBlock& block)
{
    auto result = qv::pool::parsePool(block.data, block.size);
    if (result.first != qv::pool::ReadStatus::Ok)
        std::abort();
    return result;
}

void BM_ParsePool(benchmark::State& state)
{
    const qv::pool::EmbeddedBlock block = qv::pool::embeddedPoolData();
    double mapped = 0.0;
    for (auto _ : state) {
        auto result = parseOrAbort(block);
        mapped = static_cast<double>(qv::pool::mappedPoolMemory()) * 1e-6;
        benchmark::DoNotOptimize(result);
    }
    state.counters["MB/s"] = benchmark::Counter(double(block.size) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["mapped_MB"] = mapped;
}
BENCHMARK(BM_ParsePool)->Unit(benchmark::kMillisecond);

// Keeps the calling thread on one core while it lives (Linux only).
class OnCore {
public:
    explicit OnCore([[maybe_unused]] int core)
    {
#if defined(__linux__)
        pinned_ = sched_getaffinity(0, sizeof(old_), &old_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        pinned_ = pinned_ && sched_setaffinity(0, sizeof(one), &one) == 0;
#endif
    }
    ~OnCore()
    {
#if defined(__linux__)
        if (pinned_)
            sched_setaffinity(0, sizeof(old_), &old_);
#endif
    }
    bool pinned() const { return pinned_; }

private:
    bool pinned_ = false;
#if defined(__linux__)
    cpu_set_t old_{};
#endif
};

void BM_ParsePoolOnCore(benchmark::State& state)
{
    const OnCore core(static_cast<int>(state.range(0)));
    if (!core.pinned()) {
        state.SkipWithError("cannot run on that core");
        return;
    }
    const qv::pool::EmbeddedBlock block = qv::pool::embeddedPoolData();
    std::vector<uint8_t> copy(block.size);
    benchmark::DoNotOptimize(parseOrAbort(block)); // touches the index memory once
    std::vector<double> parses, copies;
    for (auto _ : state) {
        double start = threadCpuMs();
        auto result = parseOrAbort(block);
        result.second.reset();
        parses.push_back(threadCpuMs() - start);
        start = threadCpuMs();
        std::memcpy(copy.data(), block.data, block.size);
        benchmark::ClobberMemory();
        copies.push_back(threadCpuMs() - start);
    }
    const double parse = median(parses);
    const double plain = median(copies);
    state.counters["parse_cpu_ms"] = parse;
    state.counters["copy_cpu_ms"] = plain;
    state.counters["x_copy"] = plain > 0.0 ? parse / plain : 0.0;
}
BENCHMARK(BM_ParsePoolOnCore)
    ->Apply([](benchmark::internal::Benchmark* b) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned c = 0; c < cores; ++c)
            b->Arg(static_cast<int64_t>(c));
    })
    ->ArgName("core")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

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
