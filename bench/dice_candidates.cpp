// Cost of the dice's candidates without hooks: a two-bar melody selection
// (22 notes) of the dense 8-bar loop, the rest of the melody kept, the other
// three layers sounding (320 notes). One candidate made and judged, and the
// 128 candidates of a press's worst case (4 attempts x 2 passes x 16).

#include "compose/AnchorSnapshot.h"
#include "editing/DiceCandidates.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace qv;

// Built once, outside the timed loops, for both benchmarks. Context stores pointers to this
// object's own options and anchor, so a copy or move of DiceBench would leave context pointing
// into the source object.
struct DiceBench {
    test::TestLoop loop = test::denseLoop8Bars();
    engine::DiceOptions options;
    engine::AnchorSnapshot anchor;
    engine::RollContext context;

    explicit DiceBench(engine::RollTiming mode)
    {
        options.mode = mode;
        options.chordSpans = gen::chordSpans(loop.clips[1]);
        options.tripletBudget = 3;
        anchor = engine::buildAnchorSnapshot(loop.clips, {});
        context.layer = LayerId::Melody;
        context.options = &options;
        context.anchor = &anchor;
        const ClipData& melody = *loop.clips[3];
        context.clipLength = melody.length;
        // Starting lo at 127 and hi at 0 lets the first target set both. With no targets they stay
        // crossed, and the clamps below would give a window of 124 to 3.
        int lo = 127, hi = 0;
        for (size_t i = 0; i < melody.notes.size(); ++i) {
            const NoteEvent& n = melody.notes[i];
            // The window is half-open: a note starting at exactly 16.0 goes to kept. targetIndices
            // records each target's position in melody.notes, in step with targets.
            if (n.start >= 8.0 && n.start < 16.0) {
                context.targets.push_back(n);
                context.targetIndices.push_back(i);
                lo = std::min(lo, n.pitch);
                hi = std::max(hi, n.pitch);
            } else {
                context.kept.push_back(n);
            }
        }
        // Clips 0, 1 and 2 are concatenated whole into others, so every note of those layers is
        // present regardless of time.
        for (int layer : {0, 1, 2})
            context.others.insert(context.others.end(), loop.clips[size_t(layer)]->notes.begin(),
                                  loop.clips[size_t(layer)]->notes.end());
        // Widens the targets' range by 3 semitones each side, clamped to 0..127. Targets spanning
        // 67..79 give a window of 64..82.
        context.lowPitch = std::max(0, lo - 3);
        context.highPitch = std::min(127, hi + 3);
        // The neighbours are fixed at pitches 74 and 72 rather than taken from the kept notes.
        context.hasPrev = context.hasNext = true;
        context.prevPitch = 74;
        context.nextPitch = 72;
    }
};

void BM_MakeAndJudgeOneCandidate(benchmark::State& state)
{
    const DiceBench b(engine::RollTiming::TripletMix);
    uint64_t seed = 0;
    for (auto _ : state) {
        // The seed is pre-incremented, so the first iteration uses seed 1. Every iteration gets a
        // different candidate, but a rerun repeats the same sequence.
        Rng rng(++seed);
        const std::vector<NoteEvent> cand = engine::makeCandidate(b.context, rng);
        benchmark::DoNotOptimize(engine::judgeCandidate(cand, b.context));
    }
}
BENCHMARK(BM_MakeAndJudgeOneCandidate);

void BM_PressWorstCase128Candidates(benchmark::State& state)
{
    const DiceBench b(engine::RollTiming::TripletMix);
    for (auto _ : state) {
        for (uint64_t i = 1; i <= 128; ++i) {
            // The seeds depend only on i, so every iteration makes and judges the same 128
            // candidates and does identical work.
            Rng rng(hashCombine(0xD1CE, i));
            const std::vector<NoteEvent> cand = engine::makeCandidate(b.context, rng);
            benchmark::DoNotOptimize(engine::judgeCandidate(cand, b.context));
        }
    }
}
BENCHMARK(BM_PressWorstCase128Candidates)->Unit(benchmark::kMicrosecond);

} // namespace
