/*
 * Exercises composeLoop, which takes one of two roads. With no anchor notes it returns exactly
 * what searchCandidates returns. With locked or kept notes it draws a progression among the
 * best-fitting templates, tiles it over the plan's bars and picks a candidate by the ordered rules
 * of pickFittedCandidate. With a NoveltyMemory the run repeats rounds of candidates until one is
 * novel and fits, stopping after four rounds; without a memory it builds one round. Golden values
 * pin both roads for one seed.
 */
#include "compose/ComposeLoop.h"

#include "compose/CandidateSearch.h"
#include "generators/LoopPlan.h"
#include "generators/ProgressionTemplates.h"
#include "plugin/NoveltyMemory.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::engine {
namespace {

using test::locked;

// Four locked melody notes over the four bars, on D and A: no diatonic
// chord of C major or D Dorian has a tone a semitone from them.
Clip lockedMelody()
{
    // The starts 0, 4.5, 8 and 13 in a 16-beat clip put one note in each four-beat bar. Every note
    // is locked, so all four count as anchors when the layer is kept; the golden run reports
    // anchorNoteCount 4.
    return test::clipOf({locked(test::note(0.0, 1.0, 74)), locked(test::note(4.5, 0.5, 69)),
                         locked(test::note(8.0, 1.0, 74)), locked(test::note(13.0, 2.0, 81))},
                        16.0);
}

// Only seed and candidates are set, and every other field keeps its ComposeRequest default. So no
// layer is kept and no anchors exist unless a test adds them.
ComposeRequest loopRequest(uint32_t seed, int32_t candidates = 6)
{
    ComposeRequest r;
    r.seed = seed;
    r.candidates = candidates;
    return r;
}

// A request that keeps the melody with its locked notes.
ComposeRequest keptMelody(uint32_t seed, int32_t candidates = 6)
{
    // The keep flag is what turns the locked notes into anchors; the same melody with off set
    // instead yields none.
    ComposeRequest r = loopRequest(seed, candidates);
    r.layers.clips[kMelody] = lockedMelody();
    r.keep[kMelody] = true;
    return r;
}

// One hash per layer lets two results be compared for identical notes in a single comparison.
std::array<uint64_t, kNumLayers> hashes(const ComposeResult& result)
{
    std::array<uint64_t, kNumLayers> out{};
    for (size_t l = 0; l < kNumLayers; ++l)
        out[l] = test::clipHash(result.layers.clips[l]);
    return out;
}

// --- Pick ---------------------------------------------------------------

struct Judged {
    // Candidates and fits go to pickFittedCandidate as two parallel vectors; pairing them here
    // keeps each case on one row.
    Candidate candidate;
    GrooveFitScore fit;
};

// Sets only the fields the pick rules read. The defaults give a passing, non-repeating candidate
// with similarity 0.1, below the 0.8 threshold used in the test.
Judged judged(double total, double fit, int32_t hard = 0, int32_t failed = 0, double similarity = 0.1,
              bool exactRepeat = false)
{
    Judged j;
    j.candidate.score.total = total;
    j.candidate.report.failed = failed;
    j.candidate.similarity = similarity;
    j.candidate.exactRepeat = exactRepeat;
    j.fit.fit = fit;
    j.fit.missingHard = hard;
    return j;
}

TEST(ComposeLoop, FittedPickRulesInOrder)
{
    // A NaN total makes the blended score NaN, and every comparison with NaN is false. So in the
    // case below the later candidate cannot displace the earlier one, and index 0 stays.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Judged> list;
        int32_t best;
    };
    // In each case the first candidate wins every rule after the named one, so only that rule can
    // move the pick to index 1. The blend is 0.7 x total + 0.3 x fit, giving 0.7 x 80 + 0.3 x 72 =
    // 77.6 and 0.7 x 75 + 0.3 x 95 = 81. Similarity 0.8 is not below the 0.8 threshold, but 0.5
    // is. A fit of 70 counts as good and 50 does not, so 50 against 95 is settled before the
    // blend.
    const std::vector<Case> cases{
        {"empty", {}, 0},
        {"a repeat loses", {judged(99, 99, 0, 0, 1.0, true), judged(10, 10, 3, 5, 0.95)}, 1},
        {"below the threshold wins", {judged(99, 99, 0, 0, 0.8), judged(10, 10, 3, 5, 0.5)}, 1},
        {"fewer hard problems", {judged(99, 99, 1), judged(10, 10, 0, 5)}, 1},
        {"fewer failed checks", {judged(99, 99, 0, 2), judged(10, 10, 0, 1)}, 1},
        {"a good fit wins", {judged(99, 50), judged(10, 70)}, 1},
        {"blends 77.6 and 81", {judged(80, 72), judged(75, 95)}, 1},
        {"fits 50 and 95: rule 5 already", {judged(80, 50), judged(75, 95)}, 1},
        {"blend tie keeps the earlier", {judged(80, 70), judged(80, 70)}, 0},
        {"a blend that is not a number keeps the earlier", {judged(kNaN, 70), judged(80, 90)}, 0},
        {"the best so far is compared", {judged(90, 90), judged(60, 90), judged(70, 90)}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Candidate> candidates;
        std::vector<GrooveFitScore> fits;
        for (const Judged& j : c.list) {
            candidates.push_back(j.candidate);
            fits.push_back(j.fit);
        }
        // In the last case the third candidate's blend of 76 beats the second's 69 but not the
        // first's 90, and the pick stays 0. Each candidate is compared with the best so far, not
        // with its neighbour.
        EXPECT_EQ(pickFittedCandidate(candidates, fits, 0.8), c.best) << c.what;
    }
}

// --- Roads ----------------------------------------------------------------

TEST(ComposeLoop, WithoutAnchorsItIsThePlainSearch)
{
    // Locked notes only in an off layer: cleared first, so no anchors.
    const SongSettings s = test::fourBarSong();
    // The off flag clears the melody's locked notes before anchors are gathered, so this request
    // takes the plain road even though the clip holds locked notes.
    ComposeRequest r = loopRequest(31);
    const Clip melody = lockedMelody();
    r.layers.clips[kMelody] = melody;
    r.off[kMelody] = true;
    // Two separate memories, each starting empty, let the test check that both roads record the
    // same fingerprints.
    NoveltyMemory memoryA;
    NoveltyMemory memoryB;
    const ComposeResult result = composeLoop(s, r, &memoryA);
    const ComposeResult search = searchCandidates(s, r, &memoryB);

    EXPECT_EQ(result.anchorNoteCount, 0);
    EXPECT_EQ(result.progressionPick, -1);
    EXPECT_EQ(result.progressionCandidates, 0);
    EXPECT_EQ(result.grooveFit, GrooveFitScore{});
    // An off layer comes back as the caller's own clip data, not as a regenerated clip.
    EXPECT_TRUE(result.layers.clips[kMelody].sharesDataWith(melody));
    EXPECT_EQ(hashes(result), hashes(search));
    EXPECT_EQ(result.plan, search.plan);
    EXPECT_EQ(result.chosenIndex, search.chosenIndex);
    EXPECT_EQ(result.candidateCount, search.candidateCount);
    EXPECT_EQ(result.fingerprint, search.fingerprint);
    EXPECT_EQ(memoryA.entries(), memoryB.entries());
}

TEST(ComposeLoop, KeptChordsAreNotRefitted)
{
    SongSettings s = test::fourBarSong();
    ComposeRequest r = loopRequest(5);
    // The layer is kept, so all six notes count as anchors (anchorNoteCount 6).
    const Clip chords = test::clipOf({test::note(0, 4, 60), test::note(0, 4, 64), test::note(0, 4, 67),
                                      test::note(4, 4, 57), test::note(4, 4, 60), test::note(4, 4, 64)},
                                     16.0, true);
    r.layers.clips[kChords] = chords;
    r.keep[kChords] = true;
    const ComposeResult result = composeLoop(s, r, nullptr);
    EXPECT_EQ(result.anchorNoteCount, 6);
    // Kept chords fix the harmony, so no progression templates are searched and no pick is made.
    EXPECT_EQ(result.progressionCandidates, 0);
    EXPECT_EQ(result.progressionPick, -1);
    EXPECT_TRUE(result.layers.clips[kChords].sharesDataWith(chords));
    EXPECT_EQ(result.candidateCount, 6); // no memory: one round
    EXPECT_TRUE(result.novel);
}

TEST(ComposeLoop, FittingRoadKeepsKeyAnchorsAndLockedNotes)
{
    SongSettings s = test::fourBarSong();
    // Key 2 in Dorian: the result's plan must keep this key root and scale rather than choose its
    // own.
    s.key = 2;
    s.scale = theory::kScaleDorian;
    ComposeRequest r = keptMelody(77);
    // A locked bass note in a layer that is generated anew comes back.
    const NoteEvent bassNote = locked(test::note(2.0, 1.0, 38));
    r.layers.clips[kBass] = test::clipOf({bassNote}, 16.0);
    const ComposeResult result = composeLoop(s, r, nullptr);

    // Five anchors: the melody's four locked notes plus the locked bass note, which counts even
    // though its layer is not kept.
    EXPECT_EQ(result.anchorNoteCount, 5);
    EXPECT_EQ(result.plan.keyRoot, 2);
    EXPECT_EQ(result.plan.scale, theory::kScaleDorian);
    EXPECT_TRUE(result.layers.clips[kMelody].sharesDataWith(r.layers.clips[kMelody]));
    const auto& bass = result.layers.clips[kBass]->notes;
    EXPECT_NE(std::find_if(bass.begin(), bass.end(),
                           [&](const NoteEvent& n) { return n.locked && n.start == 2.0 && n.pitch == 38; }),
              bass.end());
    EXPECT_GT(bass.size(), 1u);
    EXPECT_GT(result.layers.clips[kArp].noteCount(), 0u);

    // The progression drawn among the best fits, tiled over the plan's bars.
    EXPECT_GT(result.progressionCandidates, 0);
    // ASSERT rather than EXPECT, because the pick indexes progressionTemplates below and a
    // negative value would read out of range.
    ASSERT_GE(result.progressionPick, 0);
    EXPECT_EQ(result.plan.progressionIndex, result.progressionPick);
    EXPECT_EQ(result.plan.chords,
              gen::tileProgression(
                  buildChordTimeline(gen::progressionTemplates[static_cast<size_t>(result.progressionPick)]),
                  result.plan.bars));

    // Equal inputs give equal loops; no memory means one round.
    const ComposeResult again = composeLoop(s, r, nullptr);
    EXPECT_EQ(hashes(again), hashes(result));
    EXPECT_EQ(again.grooveFit, result.grooveFit);
    EXPECT_EQ(result.candidateCount, 6);
    EXPECT_EQ(result.grooveFit.missingHard, 0);
}

TEST(ComposeLoop, RoundsRunUntilACandidateIsNovelAndFits)
{
    const SongSettings s = test::fourBarSong();
    // A novel, well-fitting candidate in round 0 ends the run.
    NoveltyMemory fresh;
    // Twenty-four candidates with an empty memory: the first round already holds a novel,
    // well-fitting loop. So exactly one round runs and its fingerprint is stored.
    const ComposeResult first = composeLoop(s, keptMelody(11, 24), &fresh);
    EXPECT_EQ(first.candidateCount, 24);
    EXPECT_TRUE(first.novel);
    EXPECT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh.entries().back(), first.fingerprint);

    // Repeating one run pushes one remembered loop each time; once every
    // candidate of the four rounds is remembered, the run builds all four
    // rounds and the loop is not novel.
    const ComposeRequest r = keptMelody(12, 2);
    // Each run adds one fingerprint to the memory. Exhaustion is recognised by a full 8 candidates
    // (four rounds of two), a non-novel result and a similarity of exactly 1.0.
    NoveltyMemory memory;
    bool exhausted = false;
    for (int run = 0; run < 16 && !exhausted; ++run) {
        const ComposeResult result = composeLoop(s, r, &memory);
        EXPECT_EQ(result.candidateCount % 2, 0);
        EXPECT_LE(result.candidateCount, 8);
        exhausted = result.candidateCount == 8 && !result.novel && result.similarity == 1.0;
    }
    EXPECT_TRUE(exhausted);

    // A threshold nothing is below: never novel, always four rounds.
    ComposeRequest strict = keptMelody(13, 3);
    // Novelty needs similarity strictly below the threshold. Nothing is below 0.0, so even an
    // empty memory gives four rounds of three, or 12 candidates.
    strict.noveltyThreshold = 0.0;
    NoveltyMemory some;
    const ComposeResult never = composeLoop(s, strict, &some);
    EXPECT_EQ(never.candidateCount, 12);
    EXPECT_FALSE(never.novel);
}

TEST(ComposeLoop, GoldenBothRoads)
{
    SongSettings s = test::fourBarSong();
    // The golden values below are recorded for exactly these settings, this seed and styleParams
    // on.
    s.energy = 0.65;
    s.tempo = 124.0;

    ComposeRequest scratch = loopRequest(20240611, 12);
    scratch.styleParams = true;
    const ComposeResult plain = composeLoop(s, scratch, nullptr);
    EXPECT_EQ(plain.chosenIndex, 2);
    EXPECT_EQ(plain.candidateCount, 12);
    EXPECT_EQ(plain.plan.progressionIndex, 34);
    EXPECT_DOUBLE_EQ(plain.score.total, 77.066420642164616);
    EXPECT_EQ(hashes(plain), (std::array<uint64_t, kNumLayers>{12697011999225488197ULL, 6575172414332685011ULL,
                                                               17526098518992392678ULL, 11356165782931666433ULL}));

    ComposeRequest fitted = keptMelody(20240611, 12);
    fitted.styleParams = true;
    NoveltyMemory memory;
    const ComposeResult fit = composeLoop(s, fitted, &memory);
    EXPECT_EQ(fit.chosenIndex, 9);
    EXPECT_EQ(fit.candidateCount, 12);
    EXPECT_EQ(fit.anchorNoteCount, 4);
    EXPECT_EQ(fit.progressionPick, 19);
    EXPECT_EQ(fit.progressionCandidates, 8);
    EXPECT_EQ(fit.plan.keyRoot, 0);
    EXPECT_DOUBLE_EQ(fit.score.total, 65.521848998790887);
    EXPECT_DOUBLE_EQ(fit.grooveFit.fit, 100.0);
    EXPECT_EQ(fit.grooveFit.missingHard, 0);
    EXPECT_TRUE(fit.novel);
    EXPECT_EQ(memory.entries().back(), fit.fingerprint);
    EXPECT_EQ(hashes(fit), (std::array<uint64_t, kNumLayers>{8003643579951585724ULL, 7453843379360339669ULL,
                                                             5671236432637155166ULL, 13766947381648946489ULL}));
    const auto& bass = fit.layers.clips[kBass]->notes;
    ASSERT_GE(bass.size(), 2u);
    EXPECT_DOUBLE_EQ(bass[0].start, 0.0);
    EXPECT_NEAR(bass[0].length, 1.284, 1e-9);
    EXPECT_EQ(bass[0].pitch, 36);
    EXPECT_EQ(bass[0].velocity, 98);
    EXPECT_DOUBLE_EQ(bass[1].start, 1.5);
    EXPECT_NEAR(bass[1].length, 0.428, 1e-9);
    EXPECT_EQ(bass[1].pitch, 36);
    EXPECT_EQ(bass[1].velocity, 91);
    // Even through the fitting road, the kept melody is returned as the request's own clip data.
    EXPECT_TRUE(fit.layers.clips[kMelody].sharesDataWith(fitted.layers.clips[kMelody]));
}

} // namespace
} // namespace qv::engine
