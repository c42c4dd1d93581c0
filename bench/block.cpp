// Whole blocks of a Hub's playback through the block engine, 512 samples at
// 48 kHz (a block lasts 10.7 ms):
// - a dense four-layer 16-bar loop played block after block, the host looping
//   over the 16 bars, with the default setup messages at the start;
// - worst blocks, each timed one by one from the same state: the host loop's
//   wrap ending 128 notes and starting 128, the start of play with an MPE
//   setup and 128 onsets, and the stop ending 128 notes and resetting every
//   channel.
// The label gives the real-time share (and for worst blocks the median and the
// 99th percentile).

#include "bench/BlockShare.h"
#include "tests/support/NoteFixtures.h"
#include "plugin/BlockEngine.h"
#include "plugin/ClipModel.h"
#include "plugin/PlaybackLoop.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using namespace qv;
using namespace qv::engine;
using namespace qv::bench;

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

HostPosition hostAt(double ppq, double bpm = kBpm)
{
    HostPosition host;
    host.playing = true;
    host.ppq = ppq;
    host.bpm = bpm;
    return host;
}

void BM_HubBlock(benchmark::State& state)
{
    const double bpm = static_cast<double>(state.range(0));
    const PlaybackLoop playback = denseLoop();
    const LoopView loop{&playback, &playback.clip.data(), playback.setup};
    auto engine = std::make_unique<BlockEngine>();
    engine->prepare(kRate);

    HostPosition host = hostAt(0.0, bpm);
    host.looping = true;
    host.loop = HostPosition::LoopPoints{0.0, kLoopBeats};
    const TransportSettings settings;
    const double blockBeats = kBlockSeconds * bpm / 60.0;

    long blocks = 0;
    long events = 0;
    RunClock clock;
    clock.start();
    for (auto _ : state) {
        const BlockOutput& out = engine->process(loop, host, settings, kBlock);
        benchmark::DoNotOptimize(out.events.data());
        events += static_cast<long>(out.events.size());
        ++blocks;
        host.ppq += blockBeats;
        if (host.ppq >= kLoopBeats)
            host.ppq -= kLoopBeats;
    }
    clock.stop(state, kBlockSeconds);
    state.counters["events/block"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(blocks));
}
BENCHMARK(BM_HubBlock)->Arg(120)->Arg(300);

// 128 notes as eight pitches on each of the 16 channels, from `pitch` up.
void addNotes(std::vector<NoteEvent>& notes, double start, double length, int pitch)
{
    for (int i = 0; i < 128; ++i)
        notes.push_back(qv::test::note(start, length, pitch + i / 16, 1 + i % 16));
}

// A block engine playing one loop; the loop and its setup stay alive here.
struct Rig {
    ClipData clip;
    std::vector<MidiEvent> setup;
    std::unique_ptr<BlockEngine> engine = std::make_unique<BlockEngine>();
    TransportSettings settings;

    Rig(ClipData c, std::vector<MidiEvent> s) : clip(std::move(c)), setup(std::move(s))
    {
        clip.normalize();
        engine->prepare(kRate);
    }

    size_t block(const HostPosition& host)
    {
        const BlockOutput& out = engine->process({this, &clip, setup}, host, settings, kBlock);
        benchmark::DoNotOptimize(out.events.data());
        return out.events.size();
    }
};

// Times the block at `worst`, each time after the blocks at `before`.
void runWorstBlock(benchmark::State& state, Rig& rig, std::initializer_list<HostPosition> before,
                   const HostPosition& worst)
{
    WorstBlockClock clock(kBlockSeconds);
    size_t events = 0;
    for (auto _ : state) {
        for (const HostPosition& host : before)
            rig.block(host);
        clock.time(state, [&] { events = rig.block(worst); });
    }
    clock.report(state);
    state.counters["events/block"] = static_cast<double>(events);
}

// The host loops over 4 beats. 128 notes start just before its end and 128 at
// its start: the block across the wrap ends the first 128 and starts the rest.
void BM_LoopWrapBlock(benchmark::State& state)
{
    ClipData c;
    c.length = 4.0;
    addNotes(c.notes, 0.0, 0.5, 30);
    addNotes(c.notes, 4.0 - 1.2 * kBlockBeats, 1.0, 60);
    Rig rig(std::move(c), buildSetupMessages(BendSettings{}, LayerChannels{3, 1, 2, 4}));
    HostPosition before = hostAt(4.0 - 1.5 * kBlockBeats);
    before.looping = true;
    before.loop = HostPosition::LoopPoints{0.0, 4.0};
    HostPosition wrap = before;
    wrap.ppq = 4.0 - 0.5 * kBlockBeats;
    runWorstBlock(state, rig, {HostPosition{}, before}, wrap); // stopped first: nothing sounding
}
BENCHMARK(BM_LoopWrapBlock)->UseManualTime();

// Play starts at beat 0 with the MPE setup of 15 member channels and 128
// onsets there.
void BM_PlayStartBlock(benchmark::State& state)
{
    ClipData c;
    c.length = 4.0;
    addNotes(c.notes, 0.0, 1.0, 60);
    BendSettings mpe;
    mpe.mpe = true;
    Rig rig(std::move(c), buildSetupMessages(mpe, LayerChannels{3, 1, 2, 4}));
    state.counters["setup messages"] = static_cast<double>(rig.setup.size());
    runWorstBlock(state, rig, {HostPosition{}}, hostAt(0.0));
}
BENCHMARK(BM_PlayStartBlock)->UseManualTime();

// The host stops while 128 notes sound and every channel has bent: note-offs,
// then All Notes Off and a centred bend on all 16 channels.
void BM_StopBlock(benchmark::State& state)
{
    ClipData c;
    c.length = 4.0;
    addNotes(c.notes, 0.0, 4.0, 60);
    for (int ch = 1; ch <= 16; ++ch)
        c.bends.push_back({0.0, 9000, ch});
    Rig rig(std::move(c), {});
    runWorstBlock(state, rig, {hostAt(0.0)}, HostPosition{});
}
BENCHMARK(BM_StopBlock)->UseManualTime();

} // namespace
