// Cost of one whole block of a Hub's playback: 512 samples at 48 kHz of a
// dense four-layer 16-bar loop, the host playing and looping over the 16 bars,
// with the default setup messages at the start. Reported per block, with
// "budget" the share of the block's real-time length (10.7 ms) it takes.

#include "tests/support/NoteFixtures.h"
#include "plugin/BlockEngine.h"
#include "plugin/ClipModel.h"
#include "plugin/PlaybackLoop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace qv;
using namespace qv::engine;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr double kLoopBeats = 64.0; // 16 bars of 4/4

Clip layer(std::vector<NoteEvent> notes, std::vector<BendPoint> bends = {},
           std::vector<CcPoint> ccs = {})
{
    ClipData c;
    c.length = kLoopBeats;
    c.notes = std::move(notes);
    c.bends = std::move(bends);
    c.ccs = std::move(ccs);
    return makeClip(std::move(c));
}

// The Hub's playback loop: four dense layers merged on the default channels
// with the default setup messages.
PlaybackLoop denseLoop()
{
    std::vector<NoteEvent> chords, bass, arp, melody;
    for (int i = 0; i < 64; ++i) // a four-note chord on every beat
        for (int v = 0; v < 4; ++v)
            chords.push_back(qv::test::note(i, 0.95, 60 + v * 4 + i % 3, 1, 80));
    for (int i = 0; i < 128; ++i) // eighths
        bass.push_back(qv::test::note(i * 0.5, 0.45, 36 + i % 7, 1, 100));
    for (int i = 0; i < 256; ++i) // sixteenths
        arp.push_back(qv::test::note(i * 0.25, 0.2, 64 + (i * 5) % 12, 1, 70));
    for (int i = 0; i < 360; ++i) // 360 notes spread over the loop
        melody.push_back(qv::test::note(i * kLoopBeats / 360.0, 0.3, 72 + (i * 7) % 12, 1, 90));
    std::vector<BendPoint> bends;
    for (int i = 0; i < 256; ++i)
        bends.push_back({i * 0.25, 8192 + (i % 16) * 256, 1});
    std::vector<CcPoint> ccs;
    for (int i = 0; i < 64; ++i)
        ccs.push_back({i * 1.0, 1, (i * 9) % 128, 1});

    LoopLayers layers;
    layers.clips[layerIndex(LayerId::Bass)] = layer(bass);
    layers.clips[layerIndex(LayerId::Chords)] = layer(chords, {}, ccs);
    layers.clips[layerIndex(LayerId::Arp)] = layer(arp);
    layers.clips[layerIndex(LayerId::Melody)] = layer(melody, bends);
    return buildHubPlaybackLoop(layers, LayerChannels{3, 1, 2, 4}, BendSettings{}, true);
}

void BM_HubBlock(benchmark::State& state)
{
    const double bpm = static_cast<double>(state.range(0));
    const PlaybackLoop playback = denseLoop();
    const LoopView loop{&playback, &playback.clip.data(), playback.setup};
    auto engine = std::make_unique<BlockEngine>();
    engine->prepare(kRate);

    HostPosition host;
    host.playing = true;
    host.bpm = bpm;
    host.looping = true;
    host.loop = HostPosition::LoopPoints{0.0, kLoopBeats};
    const TransportSettings settings;
    const double blockBeats = kBlock / kRate * bpm / 60.0;

    long blocks = 0;
    long events = 0;
    for (auto _ : state) {
        const BlockOutput& out = engine->process(loop, host, settings, kBlock);
        benchmark::DoNotOptimize(out.events.data());
        events += static_cast<long>(out.events.size());
        ++blocks;
        host.ppq += blockBeats;
        if (host.ppq >= kLoopBeats)
            host.ppq -= kLoopBeats;
    }
    state.counters["events/block"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(blocks));
    // Time per block divided by the block's real-time length.
    state.counters["budget"] = benchmark::Counter(kBlock / kRate,
                                                  benchmark::Counter::kIsIterationInvariantRate
                                                      | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HubBlock)->Arg(120)->Arg(300);

} // namespace
