#include "generators/BassGenerator.h"

#include "generators/Flavour.h"
#include "plugin/EnumNames.h"
#include "plugin/Rng.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/Scales.h"
#include "theory/patterns/BassPatternLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::gen {
namespace {

using test::progressionChord;

SongSettings settingsWith(std::vector<ProgressionChord> progression)
{
    SongSettings s;
    s.progression = std::move(progression);
    return s;
}

// C major, one bar each: C F.
SongSettings twoChords()
{
    return settingsWith(
        {progressionChord(0, theory::kChordMajor, 0, 1), progressionChord(5, theory::kChordMajor, 1, 1)});
}

BassGenParams styled(BassStyle style, int32_t bars)
{
    BassGenParams p;
    p.style = style;
    p.bars = bars;
    return p;
}

std::vector<double> startsOf(const std::vector<BassStep>& steps)
{
    std::vector<double> out;
    for (const BassStep& s : steps)
        out.push_back(s.start);
    return out;
}

BassPitchContext defaultContext()
{
    BassPitchContext ctx;
    ctx.reg = bassRegister(bassStylePreset(BassStyle::Root), 0);
    return ctx;
}

BassSpan spanOf(int32_t root, int32_t bass = -1)
{
    BassSpan s;
    s.start = 0.0;
    s.end = 4.0;
    s.root = root;
    s.bass = bass >= 0 ? bass : root;
    s.third = (root + 4) % 12;
    s.fifth = (root + 7) % 12;
    s.seventh = (root + 10) % 12;
    return s;
}

TEST(BassGenerator, FlavourDraw)
{
    EXPECT_EQ(drawFlavour(1, 0, 0), 0);
    EXPECT_EQ(drawFlavour(1, 0, 3), 5);
    EXPECT_EQ(drawFlavour(12345, 0, 0), 2);
    // The seed is splitmix64(h ^ ((h << 6) + (h >> 2) - 0x7A314828EB69757)).
    for (uint64_t seed : {1ULL, 99ULL, 0xDEADBEEFULL}) {
        for (uint8_t layer : {0, 2, 3}) {
            const uint64_t h = hash3(seed, layer, 7);
            Rng rng(splitmix64(h ^ ((h << 6) + (h >> 2) - 0x7A314828EB69757ULL)));
            EXPECT_EQ(drawFlavour(seed, 7, layer), rng.below(12));
        }
    }
    const BassStyle byFlavour[12] = {BassStyle::PopRootFifth, BassStyle::Rolling16,    BassStyle::Rolling16,
                                     BassStyle::OffbeatHouse, BassStyle::PedalDrone,   BassStyle::OffbeatHouse,
                                     BassStyle::Sub808,       BassStyle::Sub808,       BassStyle::SyncopatedFunk,
                                     BassStyle::Root,         BassStyle::SyncopatedFunk, BassStyle::Reese};
    for (uint8_t f = 0; f < 12; ++f)
        EXPECT_EQ(flavourBassStyle(f), byFlavour[f]) << int(f);
}

TEST(BassGenerator, StyleTable)
{
    ASSERT_EQ(kBassStyles.size(), 11u);
    int slide = 0, legato = 0, sustain = 0, pedal = 0;
    for (size_t i = 0; i < kBassStyles.size(); ++i) {
        const BassStylePreset& s = kBassStyles[i];
        EXPECT_EQ(s.id, static_cast<int64_t>(i));
        EXPECT_EQ(s.name, enumName(static_cast<BassStyle>(i)));
        EXPECT_EQ(s.steps.size(), 16u);
        EXPECT_TRUE(isStepLetterString(s.steps)) << s.name;
        slide += s.slide;
        legato += s.legato;
        sustain += s.sustain;
        pedal += s.pedal;
    }
    EXPECT_EQ(slide + legato + sustain + pedal, 4);
    const BassStylePreset& sub = bassStylePreset(BassStyle::Sub808);
    EXPECT_TRUE(sub.slide && sub.legato);
    EXPECT_EQ(sub.glideMs, 90.0);
    EXPECT_EQ(sub.low, 24);
    EXPECT_TRUE(bassStylePreset(BassStyle::Reese).sustain);
    EXPECT_TRUE(bassStylePreset(BassStyle::PedalDrone).pedal);
    EXPECT_EQ(bassStylePreset(BassStyle::Walking).approachProb, 0.8);
    EXPECT_EQ(bassStylePreset(BassStyle::SyncopatedFunk).steps, "R..r..r.R..r.r5.");
    EXPECT_EQ(bassStylePreset(static_cast<BassStyle>(40)).name, "Root");
}

TEST(BassGenerator, Register)
{
    const BassRegister up = bassRegister(bassStylePreset(BassStyle::Root), 9);
    EXPECT_EQ(up.low, 60);
    EXPECT_EQ(up.high, 79);
    EXPECT_EQ(up.floor, 52);
    const BassRegister down = bassRegister(bassStylePreset(BassStyle::Sub808), -2);
    EXPECT_EQ(down.low, 0);
    EXPECT_EQ(down.high, 16);
    EXPECT_EQ(down.floor, 0);
}

TEST(BassGenerator, LetterPitches)
{
    const BassPitchContext ctx = defaultContext(); // 36..55, floor 28
    const BassSpan c = spanOf(0);
    EXPECT_EQ(bassLetterPitch(ctx, c, 'R'), 36);
    EXPECT_EQ(bassLetterPitch(ctx, c, 'r'), 36);
    EXPECT_EQ(bassLetterPitch(ctx, c, 'g'), 36);
    EXPECT_EQ(bassLetterPitch(ctx, c, 'O'), 48);
    EXPECT_EQ(bassLetterPitch(ctx, c, 'D'), 36); // 24 is below the floor
    EXPECT_EQ(bassLetterPitch(ctx, c, '5'), 43);
    // The third of C at 40 is a muddy low third: the fifth instead.
    EXPECT_EQ(bassLetterPitch(ctx, c, '3'), 43);
    EXPECT_EQ(bassLetterPitch(ctx, c, '4'), 41);
    EXPECT_EQ(bassLetterPitch(ctx, c, '6'), 45);
    EXPECT_EQ(bassLetterPitch(ctx, c, '7'), 47); // Bb is not in C major: B

    // A: root 45; its third C lies 3 above at 48; the fifth E at 52.
    const BassSpan a = spanOf(9);
    EXPECT_EQ(bassLetterPitch(ctx, a, 'R'), 45);
    EXPECT_EQ(bassLetterPitch(ctx, a, 'D'), 33);
    EXPECT_EQ(bassLetterPitch(ctx, a, 'O'), 45 - 12); // 57 is above high
    EXPECT_EQ(bassLetterPitch(ctx, a, '5'), 52);
    EXPECT_EQ(bassLetterPitch(ctx, a, '7'), 55); // G, in C major
    EXPECT_EQ(bassLetterPitch(ctx, a, '6'), 53); // F# is not in the scale: F (root + 8)

    // C/E: "R" on E, "3" is the chord's third E, placed above that E.
    const BassSpan slash = spanOf(0, 4);
    EXPECT_EQ(bassLetterPitch(ctx, slash, 'R'), 40);
    EXPECT_EQ(bassLetterPitch(ctx, slash, '3'), 52);
    EXPECT_EQ(bassLetterPitch(ctx, slash, '5'), 43);

    // "O" on a root at high - 5 goes down an octave when that stays at or
    // above the floor, else stays on the root.
    BassPitchContext narrow = ctx;
    narrow.reg = {45, 55, 28};
    EXPECT_EQ(bassLetterPitch(narrow, spanOf(2), 'O'), 38);
    narrow.reg.floor = 40;
    EXPECT_EQ(bassLetterPitch(narrow, spanOf(2), 'O'), 50);

    // Pedal: the letters stand on the key root; "3" from the scale.
    BassPitchContext pedal = ctx;
    pedal.pedal = true;
    pedal.key = 9;
    pedal.scale = theory::kScaleAeolian;
    EXPECT_EQ(bassLetterPitch(pedal, spanOf(5), 'R'), 45);
    EXPECT_EQ(bassLetterPitch(pedal, spanOf(5), '3'), 48);
    EXPECT_EQ(bassLetterPitch(pedal, spanOf(5), '7'), 55);

    EXPECT_TRUE(isMuddyLowThird(40, 0));
    EXPECT_TRUE(isMuddyLowThird(39, 12));
    EXPECT_FALSE(isMuddyLowThird(43, 4));
    EXPECT_FALSE(isMuddyLowThird(38, 0));
    EXPECT_EQ(foldAbove(4, 36), 40);
    EXPECT_EQ(foldAbove(0, 36), 36);
    EXPECT_EQ(foldAbove(11, 36), 47);
    EXPECT_EQ(foldAbove(-1, 36), 47);
}

TEST(BassGenerator, LetterVelocities)
{
    const std::pair<char, double> table[] = {{'R', 1.0}, {'r', 0.88}, {'O', 0.92}, {'D', 0.95}, {'5', 0.9},
                                             {'3', 0.9}, {'4', 0.9},  {'6', 0.9},  {'7', 0.9},  {'g', 0.55}};
    for (const auto& [letter, factor] : table)
        EXPECT_EQ(bassLetterVelocity(letter), factor) << letter;
}

TEST(BassGenerator, SpansTakeChordTones)
{
    SongSettings s = settingsWith({progressionChord(0, theory::kChordMinor7, 0, 1),
                                   progressionChord(5, theory::kChordSus4, 1, 1, 9),
                                   progressionChord(7, theory::kChordQuintal, 2, 2)});
    s.key = 2;
    const std::vector<BassSpan> spans = bassSpans(s, layerLoop(s, 8));
    ASSERT_EQ(spans.size(), 6u); // the four-bar progression twice
    EXPECT_EQ(spans[0].root, 2);
    EXPECT_EQ(spans[0].bass, 2);
    EXPECT_EQ(spans[0].third, 5);
    EXPECT_EQ(spans[0].fifth, 9);
    EXPECT_EQ(spans[0].seventh, 0);
    // Dsus4 over B: no third, so the fourth; the slash bass (key + 9).
    EXPECT_EQ(spans[1].root, 7);
    EXPECT_EQ(spans[1].bass, 11);
    EXPECT_EQ(spans[1].third, 0);
    EXPECT_EQ(spans[1].seventh, 5); // root + 10 when the type has none
    // Quintal (0 7 14): no third of any kind, so root + 4.
    EXPECT_EQ(spans[2].third, 1);
    EXPECT_DOUBLE_EQ(spans[2].start, 8.0);
    EXPECT_DOUBLE_EQ(spans[2].end, 16.0);
    EXPECT_DOUBLE_EQ(spans[3].start, 16.0);
}

TEST(BassGenerator, RootStyleNeverDrawsTheOctave)
{
    // One chord, four bars: the only draws are the four "r" steps at beat 2
    // of each bar (one chord gives no approach draw). fifthProb 0.15 and
    // octaveProb 0.1 with one uniform for both: u < 0.15 gives the fifth,
    // and the octave is never reached.
    const SongSettings base = settingsWith({progressionChord(0, theory::kChordMajor, 0, 1)});
    int fifths = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SongSettings s = base;
        s.seed = seed;
        const BassStepPlan plan = planBassSteps(s, styled(BassStyle::Root, 4));
        ASSERT_EQ(plan.steps.size(), 8u);
        Rng rng = layerRng(s, LayerId::Bass);
        for (size_t i = 1; i < plan.steps.size(); i += 2) {
            const double u = rng.uniform();
            EXPECT_EQ(plan.steps[i].pitch, u < 0.15 ? 43 : 36) << seed;
            EXPECT_EQ(plan.steps[i].velocityFactor, u < 0.15 ? 0.9 : 1.0);
            fifths += u < 0.15;
        }
        EXPECT_EQ(plan.rng.state(), rng.state());
    }
    EXPECT_GT(fifths, 0);

    // With the octave chance above the fifth's, u in [fifth, octave) takes the octave.
    BassGenParams p = styled(BassStyle::Root, 4);
    p.fifthProb = 0.1;
    p.octaveProb = 0.6;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SongSettings s = base;
        s.seed = seed;
        const BassStepPlan plan = planBassSteps(s, p);
        Rng rng = layerRng(s, LayerId::Bass);
        for (size_t i = 1; i < plan.steps.size(); i += 2) {
            const double u = rng.uniform();
            EXPECT_EQ(plan.steps[i].pitch, u < 0.1 ? 43 : u < 0.6 ? 48 : 36);
        }
    }
}

TEST(BassGenerator, StyleGrids)
{
    // 4/4: the style's letters; other bars: the grid by style.
    SongSettings s = settingsWith({progressionChord(0, theory::kChordMajor, 0, 1)});
    EXPECT_EQ(startsOf(planBassSteps(s, styled(BassStyle::SyncopatedFunk, 1)).steps),
              (std::vector<double>{0, 0.75, 1.5, 2, 2.75, 3.25, 3.5}));
    EXPECT_EQ(startsOf(planBassSteps(s, styled(BassStyle::OffbeatHouse, 1)).steps),
              (std::vector<double>{0.5, 1.5, 2.5, 3.5}));

    s.numerator = 3;
    const std::pair<BassStyle, std::vector<double>> grids[] = {
        {BassStyle::OffbeatHouse, {0.5, 1.5, 2.5}},
        {BassStyle::Rolling16, {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75}},
        {BassStyle::Sub808, {0}},
        {BassStyle::PedalDrone, {0, 0.5, 1, 1.5, 2, 2.5}},
        {BassStyle::RootOctave, {0, 1, 2}},
    };
    for (const auto& [style, starts] : grids) {
        const BassStepPlan plan = planBassSteps(s, styled(style, 1));
        EXPECT_EQ(startsOf(plan.steps), starts) << enumName(style);
        // Offbeat house plays roots only; elsewhere the grid starts on a root.
        EXPECT_EQ(plan.steps[0].pitch % 12, 0);
        EXPECT_EQ(plan.steps[0].velocityFactor, 1.0);
    }
}

TEST(BassGenerator, WalkingSpans)
{
    // 3/4, one bar per chord: steps on beats 0, 1 and 2 of every span.
    SongSettings s = twoChords();
    s.numerator = 3;
    const BassStepPlan plan = planBassSteps(s, styled(BassStyle::Walking, 2));
    EXPECT_EQ(startsOf(plan.steps), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(plan.steps[0].pitch, 36);
    EXPECT_EQ(plan.steps[3].pitch, 41);
    EXPECT_EQ(plan.steps[2].velocityFactor, 0.85); // the last beat before a change
    EXPECT_EQ(plan.steps[1].velocityFactor, 0.9);
    for (const BassStep& step : plan.steps) {
        EXPECT_GE(step.pitch, 28);
        EXPECT_LE(step.pitch, 55);
        EXPECT_TRUE(theory::isInScale(step.pitch, 0, theory::kScaleIonian));
    }

    // A span shorter than one beat: one root step.
    SongSettings shortChords = settingsWith({progressionChord(0, theory::kChordMajor, 0, 0.125),
                                             progressionChord(7, theory::kChordMajor, 0.125, 0.875)});
    const BassStepPlan shortPlan = planBassSteps(shortChords, styled(BassStyle::Walking, 1));
    ASSERT_GE(shortPlan.steps.size(), 2u);
    EXPECT_EQ(shortPlan.steps[0].start, 0.0);
    EXPECT_EQ(shortPlan.steps[0].pitch, 36);
    EXPECT_EQ(shortPlan.steps[1].start, 0.5);
    EXPECT_EQ(shortPlan.steps[1].pitch, 43);

    // One chord: nothing changes, so no approach on the last beat.
    const BassStepPlan one = planBassSteps(settingsWith({progressionChord(0, theory::kChordMajor, 0, 1)}),
                                           styled(BassStyle::Walking, 2));
    ASSERT_EQ(one.steps.size(), 8u);
    for (size_t i = 1; i < one.steps.size(); ++i)
        EXPECT_EQ(one.steps[i].velocityFactor, i % 4 == 0 ? 1.0 : 0.9);
}

TEST(BassGenerator, WalkingDraws)
{
    // C then G, one bar each; Walking with an approach chance of 1. The
    // target G folds to 43 and then drops to 31, the nearer octave to C 36.
    SongSettings s = settingsWith({progressionChord(0, theory::kChordMajor, 0, 1),
                                   progressionChord(7, theory::kChordMajor, 1, 1)});
    BassGenParams p = styled(BassStyle::Walking, 2);
    p.approachProb = 1.0;
    for (uint64_t seed : {3ULL, 77ULL, 1234ULL}) {
        s.seed = seed;
        const BassStepPlan plan = planBassSteps(s, p);
        ASSERT_EQ(plan.steps.size(), 8u);

        // Beat 1 from U = 36: candidates 43 (fifth), 48 (octave), 35 and 38
        // (scale neighbours); 36 is U, 37 and 34 are off the scale. Each takes
        // one uniform; V = 36 + (31 - 36) / 4.
        Rng rng = layerRng(s, LayerId::Bass);
        double best = -1e300;
        int choice = 36;
        for (int c : {43, 48, 35, 38}) {
            const double score = 1.5 * rng.uniform() - std::abs(c - 34.75) - (std::abs(36 - c) >= 8 ? 2.0 : 0.0);
            if (score > best) {
                best = score;
                choice = c;
            }
        }
        EXPECT_EQ(plan.steps[1].pitch, choice) << seed;
        EXPECT_EQ(plan.steps[1].velocityFactor, 0.9);
        // The last beat before the change: a scale neighbour of 31 (F 29 or A 33).
        EXPECT_TRUE(plan.steps[3].pitch == 29 || plan.steps[3].pitch == 33) << plan.steps[3].pitch;
        EXPECT_EQ(plan.steps[3].velocityFactor, 0.85);
    }
}

TEST(BassGenerator, CustomPatternSteps)
{
    const SongSettings s = settingsWith({progressionChord(0, theory::kChordMajor, 0, 1)});
    BassGenParams p = styled(BassStyle::Root, 1);
    p.pattern = "R-.-";
    p.patternDiv = 16;
    const BassStepPlan plan = planBassSteps(s, p);
    ASSERT_EQ(plan.steps.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(plan.steps[i].start, static_cast<double>(i));
        EXPECT_DOUBLE_EQ(plan.steps[i].length, 0.5); // the "-" after the rest extends nothing
        EXPECT_TRUE(plan.steps[i].swing);
    }

    // Letters, ghost length and the swing rule of a triplet grid.
    p.pattern = "Rg5r";
    p.patternDiv = 8;
    p.patternTriplet = 2;
    const BassStepPlan triplet = planBassSteps(s, p);
    ASSERT_EQ(triplet.steps.size(), 12u);
    EXPECT_NEAR(triplet.steps[1].start, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(triplet.steps[1].length, 1.0 / 6.0, 1e-12);
    EXPECT_EQ(triplet.steps[1].velocityFactor, 0.55);
    EXPECT_EQ(triplet.steps[2].pitch, 43);
    EXPECT_EQ(triplet.steps[3].pitch, 36);
    EXPECT_EQ(triplet.steps[3].velocityFactor, 0.88);
    EXPECT_FALSE(triplet.steps[0].swing);

    // The pattern restarts at every span.
    SongSettings two = twoChords();
    p.bars = 2;
    p.pattern = "R.5";
    p.patternDiv = 4;
    p.patternTriplet = 0;
    const BassStepPlan restart = planBassSteps(two, p);
    EXPECT_EQ(startsOf(restart.steps), (std::vector<double>{0, 2, 3, 4, 6, 7}));
}

TEST(BassGenerator, ReeseHoldsOneRootPerSpan)
{
    SongSettings s = twoChords();
    BassGenParams p = styled(BassStyle::Reese, 4);
    p.pattern = "R5R5";
    p.poolRhythm = {{0xFFFF, 0, 0, 0, 0}};
    p.approachProb = 1.0;
    p.movement = 1.0;
    p.ghostProb = 1.0;
    const BassGenResult r = generateBass(s, p);
    EXPECT_EQ(r.style, static_cast<uint8_t>(BassStyle::Reese));
    ASSERT_EQ(r.clip.noteCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const NoteEvent& n = r.clip->notes[i];
        EXPECT_DOUBLE_EQ(n.start, 4.0 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(n.length, 4.0);
        EXPECT_EQ(n.pitch, i % 2 == 0 ? 36 : 29); // F folds above 28
    }
}

TEST(BassGenerator, ApproachNotes)
{
    // C F with every approach taken: a new step half a beat before the change,
    // on a scale neighbour of F (43 G: 40 E is a muddy third against C).
    const SongSettings s = twoChords();
    BassGenParams p = styled(BassStyle::Root, 2);
    p.approachProb = 1.0;
    const BassStepPlan plan = planBassSteps(s, p);
    ASSERT_EQ(plan.steps.size(), 6u);
    EXPECT_DOUBLE_EQ(plan.steps[2].start, 3.5);
    EXPECT_EQ(plan.steps[2].pitch, 43);
    EXPECT_EQ(plan.steps[2].velocityFactor, 0.85);
    // F back to C (wrapping): neighbours of 36 are 35 B and 38 D.
    EXPECT_DOUBLE_EQ(plan.steps[5].start, 7.5);
    EXPECT_TRUE(plan.steps[5].pitch == 35 || plan.steps[5].pitch == 38);

    // A last step within the final half beat takes the approach pitch instead.
    p.style = BassStyle::Rolling16;
    const BassStepPlan rolling = planBassSteps(s, p);
    ASSERT_EQ(rolling.steps.size(), 32u);
    EXPECT_EQ(rolling.steps[15].pitch, 43);
    EXPECT_EQ(rolling.steps[15].velocityFactor, 0.85);

    // A last step on the span start keeps its pitch; with a pool rhythm no
    // step is added.
    const SongSettings offbeat = settingsWith(
        {progressionChord(0, theory::kChordMajor, 0, 0.125), progressionChord(5, theory::kChordMajor, 0.125, 0.875)});
    p.style = BassStyle::Root;
    const BassStepPlan first = planBassSteps(offbeat, p);
    ASSERT_EQ(startsOf(first.steps), (std::vector<double>{0, 2, 3.5, 4, 6, 7.5}));
    for (size_t i : {0u, 3u}) {
        EXPECT_EQ(first.steps[i].pitch, 36);
        EXPECT_EQ(first.steps[i].velocityFactor, 1.0);
    }
    BassGenParams pooled = p;
    pooled.poolRhythm = {{0x0001, 0, 0, 0, 0}};
    EXPECT_EQ(startsOf(planBassSteps(s, pooled).steps), (std::vector<double>{0, 4}));

    // One chord only: no approach.
    p.style = BassStyle::Rolling16;
    const BassStepPlan one = planBassSteps(settingsWith({progressionChord(0, theory::kChordMajor, 0, 1)}), p);
    for (const BassStep& step : one.steps)
        EXPECT_NE(step.velocityFactor, 0.85);

    // Pedal, legato and sustain styles take none.
    for (BassStyle style : {BassStyle::PedalDrone, BassStyle::Sub808, BassStyle::Reese}) {
        p.style = style;
        for (const BassStep& step : planBassSteps(s, p).steps)
            EXPECT_NE(step.velocityFactor, 0.85) << enumName(style);
    }
}

TEST(BassGenerator, LegatoRootAtEverySpanStart)
{
    // 808 Sub plays R at 0, r at 1.5 and R at 2.5 of a 4/4 bar; the G span
    // starting at beat 2 still opens with a root.
    SongSettings s = settingsWith({progressionChord(0, theory::kChordMajor, 0, 0.5),
                                   progressionChord(7, theory::kChordMajor, 0.5, 0.5)});
    const BassStepPlan plan = planBassSteps(s, styled(BassStyle::Sub808, 1));
    EXPECT_EQ(startsOf(plan.steps), (std::vector<double>{0, 1.5, 2, 2.5}));
    ASSERT_EQ(plan.steps.size(), 4u);
    EXPECT_EQ(plan.steps[2].pitch, 31);
    EXPECT_EQ(plan.steps[2].velocityFactor, 1.0);
}

TEST(BassGenerator, PoolSteps)
{
    // Onsets 0, 1 (ghost), 4 (accent), 8 (hold), 12 (double).
    PoolBarMasks m;
    m.onsets = 0x1113;
    m.ghosts = 0x0002;
    m.accents = 0x0012; // an accent on the ghost leaves it a ghost
    m.holds = 0x0100;
    m.doubles = 0x1000;
    SongSettings s = settingsWith({progressionChord(0, theory::kChordMajor, 0, 1)});
    BassGenParams p = styled(BassStyle::Walking, 1); // the pool rhythm wins over walking
    p.poolRhythm = {m};
    const BassStepPlan plan = planBassSteps(s, p);
    ASSERT_TRUE(plan.usePool);
    ASSERT_EQ(plan.steps.size(), 6u);
    EXPECT_EQ(startsOf(plan.steps), (std::vector<double>{0, 0.25, 1, 2, 3, 3.125}));
    EXPECT_EQ(plan.steps[0].pitch, 36); // the first non-ghost onset is a root
    EXPECT_DOUBLE_EQ(plan.steps[0].length, 0.25); // the ghost follows a sixteenth later
    EXPECT_EQ(plan.steps[1].velocityFactor, 0.55);
    EXPECT_DOUBLE_EQ(plan.steps[1].length, 0.125);
    EXPECT_EQ(plan.steps[2].velocityFactor, 1.0); // accent
    EXPECT_DOUBLE_EQ(plan.steps[2].length, 0.5);
    EXPECT_DOUBLE_EQ(plan.steps[3].length, 0.0); // hold: the style's length
    EXPECT_DOUBLE_EQ(plan.steps[4].length, 0.125);
    EXPECT_DOUBLE_EQ(plan.steps[5].length, 0.125);
    EXPECT_DOUBLE_EQ(plan.steps[5].velocityFactor, 0.85 * plan.steps[4].velocityFactor);

    // Not 4/4: the pool list is ignored.
    s.numerator = 3;
    EXPECT_FALSE(planBassSteps(s, p).usePool);
}

TEST(BassGenerator, EmptyClips)
{
    SongSettings s = twoChords();
    s.section = 4; // "Break"
    BassGenResult r = generateBass(s, styled(BassStyle::Root, 4));
    EXPECT_EQ(r.clip.noteCount(), 0u);
    EXPECT_DOUBLE_EQ(r.clip->length, 16.0);

    SongSettings none;
    none.numerator = 3;
    r = generateBass(none, styled(BassStyle::Root, 0));
    EXPECT_EQ(r.clip.noteCount(), 0u);
    EXPECT_DOUBLE_EQ(r.clip->length, 3.0);

    // The style is resolved either way: drawn from the flavour when not set.
    BassGenParams automatic;
    automatic.bars = 2;
    r = generateBass(none, automatic);
    EXPECT_EQ(r.style, static_cast<uint8_t>(flavourBassStyle(drawFlavour(none.seed, 0, 0))));
}

TEST(BassGenerator, SmartPatternAndParams)
{
    const BassGenParams made = makeBassGenParams(nullptr, 8);
    EXPECT_EQ(made.bars, 8);
    EXPECT_EQ(made.velocity, BassGenParams{}.velocity);
    BassGenParams own;
    own.octave = 1;
    EXPECT_EQ(makeBassGenParams(&own, 2).octave, 1);

    SongSettings s = twoChords();
    s.energy = 0.8;
    s.seed = 5;
    s.variation[0] = 3;
    BassGenParams p;
    p.bars = 2;
    PatternPickQuery q;
    q.energy = 0.8;
    q.simplicity = 0.5;
    q.shortestChordBeats = 4.0;
    q.seed = hash3(5, 0, 3);
    const PatternPick pick = pickLibraryPattern(q);
    ASSERT_GE(pick.index, 0);
    EXPECT_EQ(chooseSmartBassPattern(s, p), applyBassPattern(p, bassPatterns[static_cast<size_t>(pick.index)]));
    EXPECT_EQ(generateBassWithSmartPattern(s, p).clip->notes,
              generateBass(s, chooseSmartBassPattern(s, p)).clip->notes);

    BassGenParams off = p;
    off.smartPattern = false;
    EXPECT_EQ(chooseSmartBassPattern(s, off), off);
    BassGenParams own2 = p;
    own2.pattern = "R.R.";
    EXPECT_EQ(chooseSmartBassPattern(s, own2), own2);
    for (BassStyle style : {BassStyle::Walking, BassStyle::Reese}) {
        BassGenParams kept = p;
        kept.style = style;
        EXPECT_EQ(chooseSmartBassPattern(s, kept), kept);
    }
}

} // namespace
} // namespace qv::gen
