// Peak heap of reading a host state chunk, against the chunk's size: the
// largest project the clip limits allow (four clips of N notes, N bend points
// and N controller points each, times on the tick grid of a 16-bar loop, every
// note humanised), and a chunk of nothing but zeros ({"pad":[0,0,...]}), read
// without a budget and refused by one.
//
// The default sizes keep the smoke run small: N = 20,000 (a tenth of the
// limit) and texts of a few MB. With QV_BENCH_LARGEST set in the environment
// the full sizes run as well: N = 200,000 (a chunk of some 86 MiB, 2.2 GB of
// heap) and a 100 MB chunk of zeros refused by the document budget.
//
// Counters: "text" the chunk's bytes, "peak" the most heap held at once
// during the read beyond what was held before it (as allocated, whether its
// pages were touched or not), "ratio" peak / text.

#include "persistence/forms/ProjectJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/state/StateChunk.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void noteAllocated(void* p)
{
    const auto size = static_cast<int64_t>(malloc_usable_size(p));
    const int64_t live = gLive.fetch_add(size) + size;
    int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
}

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    noteAllocated(p);
    return p;
}

void operator delete(void* p) noexcept
{
    if (p != nullptr)
        gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

using namespace qv;

bool largest()
{
    return std::getenv("QV_BENCH_LARGEST") != nullptr;
}

// A 16-bar clip of n events of each kind, spread over the loop's ticks.
Clip fullClip(int layer, int n)
{
    constexpr int kLoopTicks = 64 * 960;
    ClipData d;
    d.length = 64.0;
    for (int i = 0; i < n; ++i) {
        const int tick = (i * 7 + layer * 13) % kLoopTicks;
        NoteEvent note;
        note.start = tick / 960.0;
        note.length = (1 + (i * 11) % 1919) / 960.0;
        note.pitch = 100 + i % 28;
        note.velocity = 100 + i % 28;
        note.channel = 10 + i % 7;
        note.startOffset = static_cast<int16_t>(-12 + i % 25);
        note.shift = static_cast<int16_t>(-9 + i % 19);
        note.endOffset = static_cast<int16_t>(-30 + i % 61);
        note.velocityOffset = static_cast<int8_t>(-20 + i % 41);
        d.notes.push_back(note);
        d.bends.push_back({tick / 960.0, 10000 + i % 6383, 10 + i % 7});
        d.ccs.push_back({tick / 960.0, 100 + i % 28, 100 + i % 28, 10 + i % 7});
    }
    return makeClip(std::move(d));
}

std::string fullChunk(int n)
{
    io::HostState s;
    s.project.name = std::string(io::kMaxProjectNameBytes, 'n');
    for (int layer = 0; layer < kNumLayers; ++layer)
        s.project.clips[static_cast<size_t>(layer)] = fullClip(layer, n);
    return io::stateChunkText(s);
}

std::string zerosChunk(size_t bytes)
{
    std::string text = R"({"format":"QuorvandelState","pad":[0)";
    text.reserve(bytes + 4);
    while (text.size() < bytes)
        text += ",0";
    return text + "]}";
}

// Runs read once per iteration and reports the peak heap it took.
template <typename Read>
void measure(benchmark::State& state, const std::string& text, Read read)
{
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = gLive.load();
        gPeak.store(before);
        read(text);
        peak = gPeak.load() - before;
    }
    const auto size = static_cast<double>(text.size());
    state.counters["text"] = size;
    state.counters["peak"] = static_cast<double>(peak);
    state.counters["ratio"] = static_cast<double>(peak) / size;
}

void BM_ReadLargestProjectChunk(benchmark::State& state)
{
    const std::string text = fullChunk(static_cast<int>(state.range(0)));
    measure(state, text, [](const std::string& t) {
        auto restored = io::readStateChunk(t, true);
        if (!restored)
            std::abort(); // a legal chunk must read
        benchmark::DoNotOptimize(restored);
    });
}
BENCHMARK(BM_ReadLargestProjectChunk)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(20'000);
        if (largest())
            b->Arg(static_cast<int64_t>(kMaxClipEvents));
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Zeros without a budget: what every byte of the tiniest values costs.
void BM_ParseZerosWithoutBudget(benchmark::State& state)
{
    const std::string text = zerosChunk(static_cast<size_t>(state.range(0)));
    measure(state, text, [](const std::string& t) {
        auto parsed = json::parse(t);
        benchmark::DoNotOptimize(parsed);
    });
}
BENCHMARK(BM_ParseZerosWithoutBudget)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Zeros refused: by a budget of a 32nd of the document budget on a 32nd of
// 100 MB, and (with QV_BENCH_LARGEST) the 100 MB chunk itself through the
// state chunk's reader. The peak stays at the budget.
void BM_RefuseZerosByBudget(benchmark::State& state)
{
    const bool full = state.range(0) == 1;
    const std::string text = zerosChunk(full ? 100'000'000 : 100'000'000 / 32);
    measure(state, text, [full](const std::string& t) {
        if (full) {
            if (io::readStateChunk(t, true))
                std::abort();
        } else if (json::parse(t, io::kMaxDocumentTreeBytes / 32).ok) {
            std::abort();
        }
    });
}
BENCHMARK(BM_RefuseZerosByBudget)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(0);
        if (largest())
            b->Arg(1);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
