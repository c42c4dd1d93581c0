// Cost of one Hub publication on the message thread: gathering the layers,
// merging them over the least common multiple of awkward lengths (4, 6, 5 and
// 16 beats: a 240-beat loop, just below the cap) and building the setup
// messages. Also the audio thread's per-block take of the current loop.

#include "plugin/MergedLoop.h"
#include "plugin/PlaybackLoop.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;
using namespace qv::engine;

Clip denseLayer(double length, double step, int pitch)
{
    ClipData d;
    d.length = length;
    for (double t = 0.0; t < length; t += step) {
        NoteEvent n;
        n.start = t;
        n.length = step * 0.9;
        n.pitch = pitch + static_cast<int>(t * 4) % 12;
        d.notes.push_back(n);
        d.bends.push_back({t, 8192 + static_cast<int>(t * 100) % 4000, 1});
    }
    return makeClip(std::move(d));
}

LoopLayers awkwardLayers()
{
    LoopLayers layers;
    layers.clips[layerIndex(LayerId::Bass)] = denseLayer(4.0, 0.5, 36);
    layers.clips[layerIndex(LayerId::Chords)] = denseLayer(6.0, 0.25, 60);
    layers.clips[layerIndex(LayerId::Arp)] = denseLayer(5.0, 0.125, 72);
    layers.clips[layerIndex(LayerId::Melody)] = denseLayer(16.0, 0.25, 76);
    return layers;
}

void BM_HubPlaybackLoop(benchmark::State& state)
{
    const LoopLayers layers = awkwardLayers();
    const LayerChannels channels{3, 1, 2, 4};
    size_t notes = 0;
    for (auto _ : state) {
        const PlaybackLoop loop = buildHubPlaybackLoop(layers, channels, BendSettings{}, true);
        notes = loop.clip->notes.size();
        benchmark::DoNotOptimize(notes);
    }
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_HubPlaybackLoop)->Unit(benchmark::kMillisecond);

void BM_TakeForBlock(benchmark::State& state)
{
    LoopPublisher publisher;
    publisher.publish(PlaybackLoop{});
    for (auto _ : state)
        benchmark::DoNotOptimize(publisher.takeForBlock());
}
BENCHMARK(BM_TakeForBlock);

} // namespace
