// Cost of one Follow after a hand edit of the melody on the dense 8-bar loop,
// with the editor's request (8 candidates per pass): the editor runs it
// synchronously inside the user's action, or from its timer with live Follow.
// Arg 0: the edited melody as it stands (its notes fit the chords, the first
// pass ends the run). Arg 1: the edited melody a semitone up, out of the key:
// no pass fits well, so all four passes run after the progression search and
// the chord retouch.

#include "compose/AnchorSnapshot.h"
#include "compose/Follow.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

namespace {

constexpr size_t kMelody = static_cast<size_t>(qv::layerIndex(qv::LayerId::Melody));

void BM_FollowMelodyEdit(benchmark::State& state)
{
    const qv::test::TestLoop loop = qv::test::denseLoop8Bars();
    qv::engine::LoopLayers layers;
    layers.clips = loop.clips;
    qv::ClipData melody = *layers.clips[kMelody];
    for (qv::NoteEvent& n : melody.notes) {
        n.edited = true;
        n.pitch += static_cast<int32_t>(state.range(0));
    }
    layers.clips[kMelody] = qv::makeClip(std::move(melody));

    qv::engine::AnchorSnapshotOptions options;
    options.barBeats = 4.0;
    const qv::engine::AnchorSnapshot snapshot = qv::engine::buildAnchorSnapshot(layers.clips, options);
    qv::engine::FollowRequest request;
    request.sourceLayer = static_cast<uint8_t>(kMelody);
    request.candidates = 8;
    request.planSeed = 1234;
    int64_t candidates = 0;
    for (auto _ : state) {
        ++request.seed;
        qv::engine::FollowResult r = qv::engine::followEdit(loop.settings, layers, snapshot, request);
        candidates += r.candidateCount;
        benchmark::DoNotOptimize(r);
    }
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(candidates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FollowMelodyEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
