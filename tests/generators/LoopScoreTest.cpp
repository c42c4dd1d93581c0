#include "generators/LoopScore.h"

#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/ChordTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::engine {
namespace {

using qv::test::clipOf;
using qv::test::note;
using qv::test::progressionChord;

constexpr TimeSignature k44{4, 4};
constexpr double kScoreTol = 1e-9;

// A 4/4 plan in C Ionian with a C major chord on every bar and a flat energy curve.
gen::LoopPlan planOf(int32_t bars, uint8_t archetype = 0)
{
    gen::LoopPlan p;
    p.bars = bars;
    p.stepsPerBar = 16;
    p.skeleton.archetype = archetype;
    p.energy.bars = bars;
    p.energy.perBar.fill(0.5);
    for (int32_t b = 0; b < bars; ++b)
        p.chords.push_back(progressionChord(0, theory::kChordMajor, b));
    return p;
}

// Scores a loop of the given layers against the plan's own grid and phrase plan.
struct Scored {
    gen::LoopPlan plan;
    GrooveGrid grid;
    PhrasePlan phrase;
    LoopScore score;
};

Scored scoreWith(const gen::LoopPlan& plan, std::array<std::vector<NoteEvent>, kNumLayers> layers,
                 TimeSignature ts = k44)
{
    Scored s{plan, buildGrooveGrid(plan, {1, 1, 1, 1}), {}, {}};
    s.phrase = buildPhrasePlan(plan, s.grid);
    LayerClips clips;
    for (size_t l = 0; l < kNumLayers; ++l)
        clips[l] = clipOf(std::move(layers[l]), plan.bars * 4.0);
    s.score = scoreLoop(clips, plan, s.grid, s.phrase, ts);
    return s;
}

std::vector<bool> appliesOf(const LoopScore& s)
{
    return std::vector<bool>(s.applies.begin(), s.applies.end());
}

// The weighted mean of the applicable sub-scores, recomputed from the record.
double totalOf(const LoopScore& s)
{
    double sum = 0.0;
    double weights = 0.0;
    for (int i = 0; i < kLoopScorePartCount; ++i)
        if (s.applies[size_t(i)]) {
            sum += kLoopScoreWeights[size_t(i)] * s.part(i);
            weights += kLoopScoreWeights[size_t(i)];
        }
    return weights > 0.0 ? sum / weights : 0.0;
}

TEST(LoopScore, BandsAndWeights)
{
    double sum = 0.0;
    for (double w : kLoopScoreWeights)
        sum += w;
    EXPECT_EQ(sum, 106.0);

    EXPECT_EQ(bandScore(5, 2, 8, 3), 1.0);
    EXPECT_EQ(bandScore(2, 2, 8, 3), 1.0);
    EXPECT_NEAR(bandScore(0.5, 2, 8, 3), 0.5, kScoreTol);
    EXPECT_NEAR(bandScore(10, 2, 8, 3), 1.0 / 3.0, kScoreTol);
    EXPECT_EQ(bandScore(20, 2, 8, 3), 0.0);

    EXPECT_EQ(archetypeBand(2).weakLow, 0.2);
    EXPECT_EQ(archetypeBand(2).bassHigh, 8.0);
    EXPECT_EQ(&archetypeBand(9), &archetypeBands[6]); // codes above the table use its last row
    EXPECT_EQ(archetypeBand(6).weakHigh, 0.75);
    EXPECT_EQ(archetypeBand(6).bassHigh, 9.0);
}

TEST(LoopScore, WeakStepShareReadsTheGridWeights)
{
    GrooveGrid g;
    g.bars = 2;
    g.stepsPerBar = 4;
    g.stepWeights = {1.0, 0.3, 0.5, 0.49};
    // Steps 0, 1, 2, 3 of bar 0, step 1 of bar 1 (5 rounds to 5), and a note
    // past the loop that clamps onto its last step (3 of bar 1).
    const std::vector<NoteEvent> a{note(0, 0.1, 60), note(0.25, 0.1, 60), note(0.5, 0.1, 60)};
    const std::vector<NoteEvent> b{note(0.75, 0.1, 60), note(1.26, 0.1, 60), note(9.0, 0.1, 60)};
    const std::array<const std::vector<NoteEvent>*, 2> both{&a, &b};
    const StepShare s = weakStepShare(both, g);
    EXPECT_EQ(s.onsets, 6);
    EXPECT_DOUBLE_EQ(s.share, 4.0 / 6.0);

    const std::array<const std::vector<NoteEvent>*, 1> none{nullptr};
    EXPECT_EQ(weakStepShare(none, g).onsets, 0);
    EXPECT_EQ(weakStepShare(none, g).share, 0.0);
}

TEST(LoopScore, EmptyLoopScoresNothing)
{
    const LoopScore s = scoreWith(planOf(4), {}).score;
    EXPECT_EQ(s, LoopScore{});
    EXPECT_EQ(s.total, 0.0);
}

TEST(LoopScore, ThreeMelodyNotesScoreOnlyDensityAndEnding)
{
    // 4 bars, three melody notes ending on D (an open degree of C Ionian).
    const Scored s = scoreWith(planOf(4), {{{}, {}, {}, {note(0, 1, 72), note(4, 1, 76), note(8, 1, 74)}}});
    std::vector<bool> expected(kLoopScorePartCount, false);
    expected[kScoreDensity] = expected[kScoreEnding] = expected[kScoreChordFit] = true;
    EXPECT_EQ(appliesOf(s.score), expected);
    // 0.75 melody notes a bar against 2..10 with falloff 3.
    EXPECT_NEAR(s.score.density, 100.0 * (1.0 - 1.25 / 3.0), kScoreTol);
    EXPECT_EQ(s.score.ending, 100.0);
    EXPECT_NEAR(s.score.total, totalOf(s.score), kScoreTol);
    for (size_t i = 0; i < kLoopScorePartCount; ++i)
        if (!s.score.applies[i])
            EXPECT_EQ(s.score.part(int32_t(i)), 0.0);
}

TEST(LoopScore, Clash)
{
    // Bass and melody that never sound together: no clash.
    const Scored apart = scoreWith(planOf(1), {{{note(0, 1, 36), note(2, 1, 37)}, {}, {}, {note(1, 1, 61)}}});
    EXPECT_TRUE(apart.score.applies[kScoreClash]);
    EXPECT_EQ(apart.score.clash, 100.0);

    // Bass quarters (weights 1, 0.25, 1, 0.25) under off-beat melody eighths,
    // one a tritone over the bass: C = 0.25 of W = 3.5.
    const Scored tritone = scoreWith(planOf(1), {{{note(0, 1, 36), note(1, 1, 36), note(2, 1, 36), note(3, 1, 36)},
                                                  {},
                                                  {},
                                                  {note(0.5, 0.5, 60), note(1.5, 0.5, 54), note(2.5, 0.5, 60),
                                                   note(3.5, 0.5, 60)}}});
    EXPECT_NEAR(tritone.score.clash, 100.0 * (1.0 - 6.0 * 0.25 / 3.5), kScoreTol);

    // A note held from the loop start clashes with the notes that start over
    // it however many shorter notes lie between, and each note counts once
    // per other layer. Chord weights 1 + 1 + 0.25 + 1 + 0.25, the arp's and
    // the melody's 0.25 each: W = 4. The melody's 61 sounds over the held 48
    // (a minor ninth) and the 60 (a semitone), once; the arp's 54 over the 48
    // (a tritone): C = 0.5.
    const Scored held = scoreWith(
        planOf(1), {{{},
                     {note(0, 4, 48), note(0, 0.25, 60), note(1, 0.25, 60), note(2, 1, 60), note(3, 0.25, 60)},
                     {note(3.25, 0.25, 54)},
                     {note(2.75, 0.25, 61)}}});
    EXPECT_NEAR(held.score.clash, 100.0 * (1.0 - 6.0 * 0.5 / 4.0), kScoreTol);
}

TEST(LoopScore, ChordFitUsesEveryIntervalOfTheChord)
{
    // Strong beats in 4/4: bar starts and beat 2. D over C major misses; over
    // C add9 it is a chord tone. Off-beat notes do not count.
    gen::LoopPlan plan = planOf(2);
    plan.chords = {progressionChord(0, theory::kChordMajor, 0), progressionChord(5, theory::kChordMajor, 1)};
    const std::vector<NoteEvent> melody{note(0, 1, 64), note(0.5, 0.5, 61), note(2, 1, 62), note(4, 1, 65),
                                        note(6, 1, 69)};
    EXPECT_EQ(scoreWith(plan, {{{}, {}, {}, melody}}).score.chordFit, 75.0);
    plan.chords[0].type = theory::kChordAdd9;
    EXPECT_EQ(scoreWith(plan, {{{}, {}, {}, melody}}).score.chordFit, 100.0);

    // In 3/4 only the bar start is strong, and a plan in G puts the chord on G.
    plan.keyRoot = 7;
    plan.stepsPerBar = 12;
    plan.chords = {progressionChord(0, theory::kChordMajor, 0)};
    const Scored waltz = scoreWith(plan, {{{}, {}, {}, {note(0, 1, 71), note(2, 1, 60)}}}, {3, 4});
    EXPECT_EQ(waltz.score.chordFit, 100.0);

    // No note on a strong beat, or no plan chords: not applicable.
    EXPECT_FALSE(scoreWith(planOf(1), {{{}, {}, {}, {note(0.5, 1, 60)}}}).score.applies[kScoreChordFit]);
    plan.chords.clear();
    EXPECT_FALSE(scoreWith(plan, {{{}, {}, {}, melody}}).score.applies[kScoreChordFit]);
}

TEST(LoopScore, Contour)
{
    auto line = [](std::vector<int> pitches) {
        std::vector<NoteEvent> m;
        for (size_t i = 0; i < pitches.size(); ++i)
            m.push_back(note(0.5 * double(i), 0.5, pitches[i]));
        return scoreWith(planOf(1), {{{}, {}, {}, m}}).score;
    };
    // An octave range, mostly steps, the big leap answered, an inner peak.
    EXPECT_EQ(line({60, 62, 64, 72, 70}).contour, 100.0);
    // All steps (share 1 against 0.55..0.85) and the peak last.
    EXPECT_NEAR(line({60, 62, 64, 65, 67}).contour, 100.0 * (0.25 + 0.35 * 0.25 + 0.25 + 0.15 * 0.3), kScoreTol);
    // A big leap up followed by another move up stays unanswered; the last
    // move is a big leap with no note after it and does not count.
    EXPECT_NEAR(line({60, 62, 70, 72, 71, 60}).contour,
                100.0 * (0.25 + 0.35 * bandScore(3.0 / 5.0, 0.55, 0.85, 0.2) + 0.25 * 0.0 + 0.15), kScoreTol);
    // An answered big leap, then a big leap as the last move: only the first counts.
    EXPECT_EQ(line({60, 62, 70, 68, 67, 60}).contour, 100.0);
    // The peak is the first note of the highest pitch: here the first note.
    EXPECT_NEAR(line({72, 62, 64, 72, 70}).contour,
                100.0 * (0.25 + 0.35 * bandScore(0.5, 0.55, 0.85, 0.2) + 0.25 + 0.15 * 0.3), kScoreTol);
    EXPECT_FALSE(line({60, 62, 64}).applies[kScoreContour]);
}

TEST(LoopScore, RepetitionOfOneBarInEveryBar)
{
    std::vector<NoteEvent> melody;
    for (int bar = 0; bar < 4; ++bar)
        for (int i = 0; i < 4; ++i)
            melody.push_back(note(bar * 4 + i, 1, std::array{60, 62, 64, 67}[size_t(i)]));
    // Motion codes: four shapes over 13 codes, repeat share 9/13 (in band, 1),
    // halved; rhythm: every pair of bars identical, Jaccard 1 scores 0.4, x 0.6.
    const Scored same = scoreWith(planOf(4), {{{}, {}, {}, melody}});
    EXPECT_NEAR(same.score.repetition, 100.0 * (0.55 * 0.5 + 0.45 * 0.4 * 0.6), kScoreTol);

    // Bar 2 ends on F instead of G: the moves keep their shapes, but the bars
    // no longer repeat their pitches, so the motion part is not halved.
    melody[11].pitch = 65;
    const Scored varied = scoreWith(planOf(4), {{{}, {}, {}, melody}});
    EXPECT_NEAR(varied.score.repetition, 100.0 * (0.55 * 1.0 + 0.45 * 0.4 * 0.6), kScoreTol);

    // One bar: the motion part alone.
    std::vector<NoteEvent> oneBar;
    for (int i = 0; i < 8; ++i)
        oneBar.push_back(note(0.5 * i, 0.5, 60 + (i % 2) * 2));
    // Codes alternate 2-0-2 / 0-2-0: 5 codes, 3 repeats, share 0.6.
    EXPECT_EQ(scoreWith(planOf(1), {{{}, {}, {}, oneBar}}).score.repetition, 100.0);
    oneBar.pop_back();
    oneBar.pop_back();
    oneBar.pop_back();
    EXPECT_FALSE(scoreWith(planOf(1), {{{}, {}, {}, oneBar}}).score.applies[kScoreRepetition]);
}

TEST(LoopScore, RepetitionRhythmPartAveragesNeighbouringBars)
{
    // Neighbouring bars' onset sets by Jaccard similarity; bars 2 and 3 are
    // empty and their pair does not count.
    std::vector<NoteEvent> melody{note(0, 0.5, 60), note(1, 0.5, 62), note(2, 0.5, 64),
                                  note(4, 0.5, 65), note(5, 0.5, 67), note(7.5, 0.5, 69)};
    // Bar 0 steps {0, 4, 8}, bar 1 {0, 4, 14}: 2 / 4. Bar 1 vs 2: 0 / 3. Mean 0.25.
    const Scored s = scoreWith(planOf(4), {{{}, {}, {}, melody}});
    // Moves all up: one shape repeated, share 2/3 -> 1.
    const double rhythm = bandScore(0.25, 0.45, 0.85, 0.25);
    EXPECT_NEAR(s.score.repetition, 100.0 * (0.55 * 1.0 + 0.45 * rhythm), kScoreTol);
}

TEST(LoopScore, Syncopation)
{
    // Archetype 0 (band 0.25..0.55). Both skeleton patterns on the beats:
    // beats weigh 1.0, the other even steps 0.3, the odd ones 0.15.
    gen::LoopPlan plan = planOf(1, 0);
    plan.skeleton = {0, 4, 16, 0, 4, 16, 0, 0};
    // Steps 0..4: three of five weak, 0.05 over the band.
    const std::vector<NoteEvent> arp{note(0, 0.2, 72), note(0.25, 0.2, 74), note(0.5, 0.2, 76),
                                     note(0.75, 0.2, 77), note(1, 0.2, 79)};
    const Scored over = scoreWith(plan, {{{}, {}, arp, {}}});
    EXPECT_NEAR(over.score.syncopation, 100.0 * (1.0 - 0.05 / 0.15), kScoreTol);

    // Arp and melody below 4 notes together: the bass joins.
    const Scored withBass = scoreWith(plan, {{{note(0, 1, 36), note(1, 1, 36)}, {}, {note(0.5, 0.2, 72)},
                                              {note(2.5, 0.2, 74)}}});
    EXPECT_NEAR(withBass.score.syncopation, 100.0, kScoreTol); // 2 of 4 weak: 0.5
    EXPECT_FALSE(scoreWith(plan, {{{note(0, 1, 36)}, {}, {note(0.5, 0.2, 72)}, {note(2.5, 0.2, 74)}}})
                     .score.applies[kScoreSyncopation]);
}

TEST(LoopScore, SpreadAllowsPilesOnChordChanges)
{
    // One bar, one chord: only step 0 is a chord change.
    const gen::LoopPlan plan = planOf(1);
    const double used = 0.6 * (1.0 / 16.0 / 0.7);
    const Scored onChange = scoreWith(plan, {{{note(0, 1, 36)}, {note(0, 1, 60)}, {note(0, 1, 72)}, {}}});
    EXPECT_NEAR(onChange.score.spread, 100.0 * (0.4 + used), kScoreTol);
    const Scored offChange = scoreWith(plan, {{{note(1, 1, 36)}, {note(1, 1, 60)}, {note(1, 1, 72)}, {}}});
    EXPECT_NEAR(offChange.score.spread, 100.0 * used, kScoreTol);
    // One pile off the change among nine used steps.
    std::vector<NoteEvent> melody;
    for (double t : {0.0, 0.25, 0.5, 1.5, 2.0, 2.5, 3.0, 3.5})
        melody.push_back(note(t, 0.25, 72));
    const Scored oneOfNine = scoreWith(plan, {{{note(1, 1, 36)}, {note(1, 1, 60)}, {note(1, 1, 67)}, melody}});
    EXPECT_NEAR(oneOfNine.score.spread, 100.0 * (0.4 * (1.0 - 8.0 / 9.0) + 0.6 * (9.0 / 16.0 / 0.7)), kScoreTol);
    // Two layers never pile, wherever they start.
    const Scored two = scoreWith(plan, {{{note(1, 1, 36)}, {note(1, 1, 60)}, {}, {}}});
    EXPECT_NEAR(two.score.spread, 100.0 * (0.4 + used), kScoreTol);
}

TEST(LoopScore, Registers)
{
    // Bass in its window (28..48), melody below it and outside its window.
    const Scored s = scoreWith(planOf(1), {{{note(0, 1, 40)}, {}, {}, {note(1, 1, 30)}}});
    EXPECT_NEAR(s.score.registers, 100.0 * (0.4 * 0.0 + 0.6 * 0.5), kScoreTol);
    const Scored good = scoreWith(planOf(1), {{{note(0, 1, 40)}, {note(0, 1, 60)}, {}, {note(1, 1, 72)}}});
    EXPECT_EQ(good.score.registers, 100.0);
}

TEST(LoopScore, BassDensityAgainstTheArchetypeBand)
{
    auto bassPerBar = [](int perBar) {
        std::vector<NoteEvent> bass;
        for (int bar = 0; bar < 2; ++bar)
            for (int i = 0; i < perBar; ++i)
                bass.push_back(note(bar * 4 + 4.0 * i / perBar, 0.2, 36));
        return scoreWith(planOf(2, 2), {{bass, {}, {}, {}}}).score.density;
    };
    EXPECT_EQ(bassPerBar(8), 100.0);
    EXPECT_NEAR(bassPerBar(10), 100.0 * (1.0 - 2.0 / 2.4), kScoreTol);
    EXPECT_NEAR(bassPerBar(1), 100.0 * (1.0 - 1.0 / 2.4), kScoreTol);

    // The mean over the layers with notes: chords 1 a bar (in band), melody
    // 1 a bar (1 below 2..10, falloff 3).
    const Scored mixed = scoreWith(planOf(1), {{{}, {note(0, 4, 60)}, {}, {note(0, 1, 72)}}});
    EXPECT_NEAR(mixed.score.density, 100.0 * (1.0 + 2.0 / 3.0) / 2.0, kScoreTol);
}

TEST(LoopScore, Ending)
{
    // Two bars: turnaround step 28, beat 7. The bass reaches it, the melody
    // ends on D (open), one of four notes runs past the loop end.
    const Scored s = scoreWith(planOf(2), {{{note(0, 1, 36), note(7, 2, 43)}, {}, {},
                                            {note(0, 1, 72), note(6, 1.5, 74)}}});
    EXPECT_NEAR(s.score.ending, 100.0 * (0.0 + 1.0 + 1.0) / 3.0, kScoreTol);
    // No bass on the last beat; of the two melody notes with the latest
    // start the later in clip order (the higher, C) counts: the root is not
    // open (the B below it would be).
    const Scored closed = scoreWith(planOf(2), {{{note(0, 1, 36)}, {}, {},
                                                 {note(0, 1, 74), note(6, 1, 72), note(6, 1, 71)}}});
    EXPECT_NEAR(closed.score.ending, 100.0 * (1.0 + 0.0 + 0.0) / 3.0, kScoreTol);
}

TEST(LoopScore, EnergyArc)
{
    gen::LoopPlan plan = planOf(4);
    plan.energy.shape = gen::kEnergyRising;
    plan.energy.perBar = {0.2, 0.4, 0.6, 0.8};
    auto notesPerBar = [](std::array<int, 4> counts) {
        std::vector<NoteEvent> arp;
        for (int bar = 0; bar < 4; ++bar)
            for (int i = 0; i < counts[size_t(bar)]; ++i)
                arp.push_back(note(bar * 4 + 0.25 * i, 0.25, 72));
        return arp;
    };
    EXPECT_NEAR(scoreWith(plan, {{{}, {}, notesPerBar({2, 4, 6, 8}), {}}}).score.energyArc, 100.0, 1e-9);
    EXPECT_NEAR(scoreWith(plan, {{{}, {}, notesPerBar({8, 6, 4, 2}), {}}}).score.energyArc, 0.0, 1e-9);
    EXPECT_EQ(scoreWith(plan, {{{}, {}, notesPerBar({4, 4, 4, 4}), {}}}).score.energyArc, 60.0);

    // A curve shorter than the loop holds its last value: bars 2 and 3 both 0.8.
    plan.energy.bars = 2;
    plan.energy.perBar = {0.2, 0.8};
    const double r = scoreWith(plan, {{{}, {}, notesPerBar({2, 4, 6, 8}), {}}}).score.energyArc;
    EXPECT_NEAR(r, 100.0 * (0.5 + 0.5 * std::sqrt(0.6)), 1e-9);

    plan.energy.shape = gen::kEnergyFlat;
    EXPECT_FALSE(scoreWith(plan, {{{}, {}, notesPerBar({2, 4, 6, 8}), {}}}).score.applies[kScoreEnergyArc]);
    gen::LoopPlan oneBar = planOf(1);
    oneBar.energy.shape = gen::kEnergyRising;
    EXPECT_FALSE(scoreWith(oneBar, {{{}, {}, notesPerBar({2, 0, 0, 0}), {}}}).score.applies[kScoreEnergyArc]);
}

TEST(LoopScore, DenseLoopGolden)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    const gen::LoopPlan plan = planFromSettings(loop.settings, 0);
    GrooveGrid grid = buildGrooveGrid(plan, {1, 1, 1, 1});
    const PhrasePlan phrase = buildPhrasePlan(plan, grid);
    grid.applyPhrasePlan(phrase);
    const LoopScore s = scoreLoop(loop.clips, plan, grid, phrase, k44);
    for (bool a : s.applies)
        EXPECT_TRUE(a || plan.energy.shape == gen::kEnergyFlat);
    EXPECT_NEAR(s.total, totalOf(s), kScoreTol);
    // Pinned (and checked once against an independent model of the rules):
    // any change to the score's arithmetic shows here. The arp's sixteenths
    // put most upper-layer onsets on weak steps, far above archetype 4's band.
    const std::array<double, kLoopScorePartCount> pinned{
        81.25, 75.0, 2500.0 / 27.0, 25.682352941176468, 0.0, 60.0, 86.176470588235304, 275.0 / 3.0, 100.0, 60.0};
    for (int i = 0; i < kLoopScorePartCount; ++i)
        EXPECT_NEAR(s.part(i), pinned[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(s.total, 66.247940559871751, 1e-9);
    // The same inputs give the same record, also on a warm second call.
    EXPECT_EQ(scoreLoop(loop.clips, plan, grid, phrase, k44), s);
}

} // namespace
} // namespace qv::engine
