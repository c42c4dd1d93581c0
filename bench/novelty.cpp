// Cost of the novelty test of one compose round: the fingerprint of a dense
// 8-bar four-layer loop (with and without 16 anchors), and 64 candidates
// compared with a full memory (similarity over the newest 64, exact repeat
// over all 256).

#include "compose/AnchorSnapshot.h"
#include "compose/Novelty.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Copies only the clips of the dense 8-bar loop; every other field of the layers keeps its
// default.
qv::engine::LoopLayers denseLayers()
{
    qv::engine::LoopLayers layers;
    layers.clips = qv::test::denseLoop8Bars().clips;
    return layers;
}

void BM_FingerprintDenseLoop(benchmark::State& state)
{
    const qv::engine::LoopLayers layers = denseLayers();
    const qv::gen::LoopPlan plan;
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::engine::fingerprintLoop(layers, plan));
}
BENCHMARK(BM_FingerprintDenseLoop);

void BM_FingerprintAgainst16Anchors(benchmark::State& state)
{
    const qv::engine::LoopLayers layers = denseLayers();
    // The melody's first 16 notes, locked, as anchors.
    std::vector<qv::NoteEvent> kept(layers.clips[3]->notes.begin(), layers.clips[3]->notes.begin() + 16);
    for (qv::NoteEvent& n : kept)
        n.locked = true;
    const qv::Clip melody = qv::replaceNotes(layers.clips[3], kept);
    // The snapshot takes only the fourth clip slot, the melody with its 16 locked notes; the null
    // slots hold no anchors.
    const qv::engine::AnchorSnapshot snapshot =
        qv::engine::buildAnchorSnapshot(qv::LayerClipRefs{nullptr, nullptr, nullptr, &melody}, {});
    const qv::gen::LoopPlan plan;
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::engine::fingerprintWithAnchors(layers, plan, snapshot, {false, false, false, true}));
}
BENCHMARK(BM_FingerprintAgainst16Anchors);

void BM_Compare64CandidatesWithFullMemory(benchmark::State& state)
{
    qv::engine::NoveltyMemory memory;
    // 300 pushes, more than the 256 the memory keeps, so every comparison below meets a full
    // memory.
    for (int n = 0; n < 300; ++n) {
        qv::engine::NoveltyFingerprint f;
        f.onsets = {0x5555555555555555ULL * uint64_t(n), 0x1111111111111111ULL, ~uint64_t(n), uint64_t(n) << 3};
        f.contour = uint64_t(n) * 0x9E3779B97F4A7C15ULL;
        // These ranges keep the fields varied: n = 40 gives contour length 7, progression 40 and
        // archetype 5.
        f.contourLength = n % 33;
        f.progression = n % 125;
        f.archetype = n % 7;
        memory.push(f);
    }
    std::vector<qv::engine::NoveltyFingerprint> candidates(64);
    for (size_t i = 0; i < candidates.size(); ++i) {
        // The % binds before <<, so the shift is i % 48: at i = 47 the 16-bit run ends at bit 62
        // and stays inside the word.
        candidates[i].onsets = {0x5555555555555555ULL, uint64_t(i), 0xFFFFULL << i % 48, 0x75D575D575D575D5ULL};
        candidates[i].contourLength = int32_t(i % 33);
        candidates[i].contour = 0x1582A0560A81582AULL >> (i % 8);
        candidates[i].progression = int32_t(i);
    }
    for (auto _ : state) {
        // Summing the similarities and counting repeats, then passing both to DoNotOptimize, keeps
        // every call's result in use.
        double best = 0.0;
        int repeats = 0;
        for (const qv::engine::NoveltyFingerprint& c : candidates) {
            best += qv::engine::maxSimilarity(memory, c);
            repeats += qv::engine::isExactRepeat(memory, c) ? 1 : 0;
        }
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(repeats);
    }
}
BENCHMARK(BM_Compare64CandidatesWithFullMemory);

} // namespace
