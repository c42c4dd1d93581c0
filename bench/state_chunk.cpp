// The host state chunk on the message thread: writing and restoring the chunk
// of a large project (four dense 16-bar clips, about 2,000 notes, and a full
// novelty memory of 256 entries), and restoring a chunk whose novelty list
// holds 100,000 entries (only the newest 256 are read; the parse remains).

#include "persistence/state/StateChunk.h"
#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qv;

Clip denseClip(double step, int voices, int pitch, int channel)
{
    ClipData d;
    d.length = 64.0; // 16 bars
    for (double t = 0.0; t < d.length; t += step)
        for (int v = 0; v < voices; ++v) {
            NoteEvent n;
            n.start = t;
            n.length = step * 0.9;
            n.pitch = pitch + 4 * v + static_cast<int>(t * 4) % 7;
            n.velocity = 70 + static_cast<int>(t * 8) % 40;
            n.channel = channel;
            n.shift = static_cast<int16_t>(static_cast<int>(t * 16) % 21 - 10);
            d.notes.push_back(n);
        }
    return makeClip(std::move(d));
}

engine::NoveltyFingerprint fingerprint(uint64_t n)
{
    engine::NoveltyFingerprint f;
    f.onsets = {n * 0x9E3779B97F4A7C15ull, n << 3, ~n, n ^ 0xF0F0};
    f.contour = n * 0xBF58476D1CE4E5B9ull;
    f.contourLength = static_cast<int32_t>(n % 33);
    f.progression = static_cast<int32_t>(n % 40);
    f.archetype = static_cast<int32_t>(n % 7);
    f.anchorHash = n * 31;
    f.keptMask = static_cast<int32_t>(n % 16);
    return f;
}

io::HostState largeState(int noveltyEntries)
{
    io::HostState s;
    s.project.name = "Benchmark";
    s.project.settings.loopBars = 16;
    s.project.clips[layerIndex(LayerId::Bass)] = denseClip(0.25, 1, 36, 3);
    s.project.clips[layerIndex(LayerId::Chords)] = denseClip(0.5, 4, 55, 1);
    s.project.clips[layerIndex(LayerId::Arp)] = denseClip(0.25, 2, 67, 2);
    s.project.clips[layerIndex(LayerId::Melody)] = denseClip(0.25, 1, 72, 4);
    for (int i = 0; i < noveltyEntries; ++i)
        s.noveltyMemory.push(fingerprint(static_cast<uint64_t>(i)));
    return s;
}

void BM_StateChunkWrite(benchmark::State& state)
{
    const io::HostState s = largeState(engine::NoveltyMemory::kCapacity);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = io::stateChunkText(s);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateChunkWrite)->Unit(benchmark::kMillisecond);

void BM_StateChunkRestore(benchmark::State& state)
{
    const std::string text = io::stateChunkText(largeState(engine::NoveltyMemory::kCapacity));
    for (auto _ : state) {
        auto restored = io::readStateChunk(text, true);
        benchmark::DoNotOptimize(restored);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_StateChunkRestore)->Unit(benchmark::kMillisecond);

// A chunk whose saved novelty list is far longer than the memory (as a
// foreign or tampered chunk could hold), written straight into its array.
std::string longNoveltyChunk(uint64_t entries)
{
    json::Value root = io::stateToJson(io::HostState{});
    json::Value list = json::Value::array();
    list.items.reserve(entries);
    for (uint64_t n = 0; n < entries; ++n)
        list.push(io::fingerprintToJson(fingerprint(n)));
    json::Value memory = json::Value::object();
    memory.set("novelty", std::move(list));
    root.set("noveltyMemory", std::move(memory));
    return json::write(root, -1);
}

void BM_StateChunkRestoreLongNoveltyList(benchmark::State& state)
{
    const std::string text = longNoveltyChunk(static_cast<uint64_t>(state.range(0)));
    for (auto _ : state) {
        auto restored = io::readStateChunk(text, true);
        benchmark::DoNotOptimize(restored);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_StateChunkRestoreLongNoveltyList)->Arg(256)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The parse alone of the same text: what the restore adds is the difference.
void BM_StateChunkParseLongNoveltyList(benchmark::State& state)
{
    const std::string text = longNoveltyChunk(static_cast<uint64_t>(state.range(0)));
    for (auto _ : state) {
        auto parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_StateChunkParseLongNoveltyList)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
