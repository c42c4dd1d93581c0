// Cost of rendering one pool entry at the largest size a render takes: an
// 8-bar entry with an onset on every sixteenth over a 16-bar loop (256 events)
// and a chord change every bar, per layer as the loop builder calls it.

#include "theory/ChordTypes.h"
#include "theory/Scales.h"
#include "theory/pool/PoolRender.h"

#include <benchmark/benchmark.h>

namespace {

qv::pool::PoolEntry denseEntry(uint8_t role)
{
    qv::pool::PoolEntry e;
    e.role = role;
    e.bars = 8;
    e.source = 1;
    for (int b = 0; b < 8; ++b) {
        e.masks[b].onsets = 0xFFFF;
        e.masks[b].accents = 0x1111;
        e.masks[b].ghosts = 0x4444;
        e.masks[b].holds = 0x0101;
        e.masks[b].doubles = 0x8080;
    }
    for (int i = 0; i < 128; ++i)
        e.degrees.push_back(static_cast<int8_t>((i * 5) % 11 - 3));
    qv::pool::finalizeEntry(e);
    return e;
}

qv::pool::RenderContext denseContext()
{
    qv::pool::RenderContext c;
    c.key = 9;
    c.scale = qv::theory::kScaleAeolian;
    c.bars = 16;
    static constexpr int kRoots[] = {0, 8, 3, 10};
    static constexpr uint8_t kTypes[] = {qv::theory::kChordMinor7, qv::theory::kChordMajor7,
                                         qv::theory::kChordMajor, qv::theory::kChordDominant7};
    for (int bar = 0; bar < 16; ++bar) {
        qv::ProgressionChord chord;
        chord.root = kRoots[bar % 4];
        chord.type = kTypes[bar % 4];
        chord.startBar = bar;
        c.chords.push_back(chord);
    }
    return c;
}

void BM_RenderEntry(benchmark::State& state)
{
    const qv::pool::PoolEntry entry = denseEntry(static_cast<uint8_t>(state.range(0)));
    const qv::pool::RenderContext context = denseContext();
    size_t notes = 0;
    for (auto _ : state) {
        qv::Clip clip = qv::pool::renderEntry(entry, context);
        notes = clip.noteCount();
        benchmark::DoNotOptimize(clip);
    }
    state.counters["notes"] = double(notes);
}
BENCHMARK(BM_RenderEntry)->ArgName("layer")->Arg(0)->Arg(2)->Arg(3);

} // namespace
