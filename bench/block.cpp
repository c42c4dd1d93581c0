// Cost of one whole block of a Hub's playback: 512 samples at 48 kHz of a
// dense four-layer 16-bar loop, the host playing and looping over the 16 bars,
// with the default setup messages at the start. Reported per block, with
// "budget" the share of the block's real-time length (10.7 ms) it takes.

#include "tests/support/NoteFixtures.h"
#include "plugin/BlockEngine.h"
#include "plugin/ClipModel.h"
#include "plugin/MidiEvent.h"
#include "plugin/MidiSetup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace qv;
using namespace qv::engine;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr double kLoopBeats = 64.0; // 16 bars of 4/4

// The four layers merged on the default channels: Chords 1, Arp 2, Bass 3, Melody 4.
ClipData denseLoop()
{
    ClipData c;
    c.length = kLoopBeats;
    for (int i = 0; i < 64; ++i) // chords: a four-note chord on every beat
        for (int v = 0; v < 4; ++v)
            c.notes.push_back(qv::test::note(i, 0.95, 60 + v * 4 + i % 3, 1, 80));
    for (int i = 0; i < 128; ++i) // bass: eighths
        c.notes.push_back(qv::test::note(i * 0.5, 0.45, 36 + i % 7, 3, 100));
    for (int i = 0; i < 256; ++i) // arp: sixteenths
        c.notes.push_back(qv::test::note(i * 0.25, 0.2, 64 + (i * 5) % 12, 2, 70));
    for (int i = 0; i < 360; ++i) // melody: 360 notes spread over the loop
        c.notes.push_back(qv::test::note(i * kLoopBeats / 360.0, 0.3, 72 + (i * 7) % 12, 4, 90));
    for (int i = 0; i < 256; ++i)
        c.bends.push_back({i * 0.25, 8192 + (i % 16) * 256, 4});
    for (int i = 0; i < 64; ++i)
        c.ccs.push_back({i * 1.0, 1, (i * 9) % 128, 1 + i % 4});
    c.normalize();
    return c;
}

std::vector<MidiEvent> defaultSetup()
{
    const std::vector<CcPoint> points = buildSetupPoints(BendSettings{}, LayerChannels{3, 1, 2, 4});
    std::vector<MidiEvent> events;
    for (size_t i = 0; i < points.size(); ++i)
        events.push_back({static_cast<int32_t>(i), kOrderControl,
                          static_cast<uint8_t>(0xB0 + std::clamp(points[i].channel, 1, 16) - 1),
                          static_cast<uint8_t>(std::clamp(points[i].controller, 0, 127)),
                          static_cast<uint8_t>(std::clamp(points[i].value, 0, 127))});
    return events;
}

void BM_HubBlock(benchmark::State& state)
{
    const double bpm = static_cast<double>(state.range(0));
    const ClipData clip = denseLoop();
    const std::vector<MidiEvent> setup = defaultSetup();
    const LoopView loop{&clip, &clip, setup};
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
