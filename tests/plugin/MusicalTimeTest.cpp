/*
 * Tests pin the musical-time helpers: tick conversion at 960 per beat with rounding and int32
 * saturation, pitch-class and period wrapping, note-value lengths, loop and length snapping,
 * clamps with fallbacks for non-finite input, grid weights, swing and its inverse, curve shaping
 * and note repeats. The non-finite inputs kNaN and kInf come from the shared test support header.
 */
#include "plugin/MusicalTime.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

using test::kInf;
using test::kNaN;

TEST(MusicalTime, TicksRoundHalfAwayFromZero)
{
    // 0.0005 beats is 0.48 ticks and rounds to 0, while -0.0006 is -0.576 ticks and rounds to -1.
    EXPECT_EQ(beatsToTicks(0.0005), 0);
    EXPECT_EQ(beatsToTicks(-0.0006), -1);
    EXPECT_EQ(beatsToTicks(1.0), 960);
    // An exact half tick goes away from zero in both directions.
    EXPECT_EQ(beatsToTicks(0.5 / 960.0), 1);
    EXPECT_EQ(beatsToTicks(-0.5 / 960.0), -1);
    EXPECT_EQ(beatsToTicks(kNaN), 0);
}

TEST(MusicalTime, TicksSaturateToTheInt32Range)
{
    // Notes can be moved and resized without bound: far positions saturate.
    EXPECT_EQ(beatsToTicks(1e12), INT32_MAX);
    EXPECT_EQ(beatsToTicks(-1e12), INT32_MIN);
    EXPECT_EQ(beatsToTicks(kInf), INT32_MAX);
    EXPECT_EQ(beatsToTicks(-kInf), INT32_MIN);
    EXPECT_EQ(beatsToTicks(-kNaN), 0);
    // The last whole ticks inside the range still convert exactly.
    EXPECT_EQ(beatsToTicks(2147483647.0 / 960.0), INT32_MAX);
    EXPECT_EQ(beatsToTicks(-2147483648.0 / 960.0), INT32_MIN);
    EXPECT_EQ(beatsToTicks(2147483646.0 / 960.0), INT32_MAX - 1);
}

TEST(MusicalTime, PitchClassWrapsNegatives)
{
    EXPECT_EQ(pitchClass(-13), 11);
    EXPECT_EQ(pitchClass(-1), 11);
    EXPECT_EQ(pitchClass(24), 0);
    EXPECT_EQ(pitchClass(61), 1);
}

TEST(MusicalTime, WrapPeriodFoldsIntoTheCycle)
{
    // Results fall in [0, period): -8.5 over 4 gives 3.5.
    EXPECT_EQ(wrapPeriod(5.0, 4.0), 1.0);
    EXPECT_EQ(wrapPeriod(8.0, 4.0), 0.0);
    EXPECT_EQ(wrapPeriod(-1.0, 4.0), 3.0);
    EXPECT_EQ(wrapPeriod(-8.5, 4.0), 3.5);
    // A remainder that rounds up to the period is the cycle's start.
    EXPECT_EQ(wrapPeriod(-1e-20, 4.0), 0.0);
}

TEST(MusicalTime, NoteValues)
{
    using gen::RateModifier;
    // A note value 1/N lasts 4/N beats before its modifier: an eighth triplet gives 0.5 × 2/3, a
    // quintuplet gives × 4/5 and a septuplet × 4/7. An unknown modifier 9 acts as none.
    // beatsPerBar gives 6/8 as 6 × 4/8 = 3.
    EXPECT_DOUBLE_EQ(noteValueBeats(8, RateModifier::Triplet), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(noteValueBeats(4, RateModifier::Dotted), 1.5);
    EXPECT_DOUBLE_EQ(noteValueBeats(16, RateModifier::None), 0.25);
    EXPECT_DOUBLE_EQ(noteValueBeats(4, RateModifier::Quintuplet), 0.8);
    EXPECT_DOUBLE_EQ(noteValueBeats(4, RateModifier::Septuplet), 4.0 / 7.0);
    EXPECT_DOUBLE_EQ(noteValueBeats(4, RateModifier::DoubleDotted), 1.75);
    EXPECT_DOUBLE_EQ(noteValueBeats(4, RateModifier(9)), 1.0);
    EXPECT_DOUBLE_EQ(beatsPerBar({6, 8}), 3.0);
    EXPECT_DOUBLE_EQ(beatsPerBar({7, 8}), 3.5);
}

TEST(MusicalTime, SnapLoopBars)
{
    // Expected results are the largest power of two not above the input, kept within 1..16: 6
    // gives 4 and 100 gives 16. Zero and negatives give 1.
    const std::pair<int, int> cases[] = {{1, 1},  {2, 2},   {3, 2},  {6, 4},    {12, 8},
                                         {16, 16}, {100, 16}, {0, 1}, {-40, 1}, {5, 4}};
    for (auto [in, out] : cases)
        EXPECT_EQ(snapLoopBars(in), out) << in;
}

TEST(MusicalTime, SnapLengthBars)
{
    // Lengths stay within 0.25..4 bars, with 2.6 snapping to 2.5. NaN falls back to 1, while -inf
    // goes to the floor 0.25.
    EXPECT_DOUBLE_EQ(gen::snapLengthBars(0.1), 0.25);
    EXPECT_DOUBLE_EQ(gen::snapLengthBars(2.6), 2.5);
    EXPECT_DOUBLE_EQ(gen::snapLengthBars(7), 4.0);
    EXPECT_DOUBLE_EQ(gen::snapLengthBars(kNaN), 1.0);
    EXPECT_DOUBLE_EQ(gen::snapLengthBars(-kInf), 0.25);
}

TEST(MusicalTime, Clamps)
{
    // Non-finite tempos fall back to 120, and finite ones clamp to 20..300. clamp01 passes NaN
    // through, but clampUnit maps it to 0.5. clampVelocity rounds into 1..127, with NaN giving 1.
    EXPECT_EQ(clampTempo(kInf), 120.0);
    EXPECT_EQ(clampTempo(-kInf), 120.0);
    EXPECT_EQ(clampTempo(kNaN), 120.0);
    EXPECT_EQ(clampTempo(10), 20.0);
    EXPECT_EQ(clampTempo(301), 300.0);
    EXPECT_EQ(clampTempo(133.5), 133.5);
    EXPECT_TRUE(std::isnan(clamp01(kNaN)));
    EXPECT_EQ(clamp01(1.5), 1.0);
    EXPECT_EQ(clampUnit(kNaN), 0.5);
    EXPECT_EQ(clampUnit(-2), 0.0);
    EXPECT_EQ(clampVelocity(0.4), 1);
    EXPECT_EQ(clampVelocity(99.5), 100);
    EXPECT_EQ(clampVelocity(400), 127);
    EXPECT_EQ(clampVelocity(kNaN), 1);
}

TEST(MusicalTime, GridWeight)
{
    // Weights follow the finest grid a position lies on: multiples of 4 give 1.0, 2 gives 0.8,
    // whole beats 0.6, eighths 0.35, sixteenths 0.15 and anything else 0.1. 0.2502 still counts as
    // a sixteenth but 0.2505 does not. Negatives behave like positives, and non-finite input gives
    // 0.1.
    const std::pair<double, double> cases[] = {
        {2.0, 0.8}, {0.26, 0.1}, {-0.25, 0.15}, {4.0, 1.0}, {0.0, 1.0}, {1.0, 0.6},
        {0.5, 0.35}, {0.2502, 0.15}, {0.2505, 0.1}, {-4.0, 1.0}, {kNaN, 0.1}, {kInf, 0.1}};
    for (auto [beat, w] : cases)
        EXPECT_DOUBLE_EQ(gridWeight(beat), w) << beat;
}

TEST(MusicalTime, Swing)
{
    // At 75 the offbeat sixteenth moves from 0.25 to 0.375 while 0.5 stays put. 90 gives the same
    // result as 75, and 50, 40, grid 0 and NaN leave it unmoved.
    EXPECT_DOUBLE_EQ(applySwing(0.25, 0.25, 75), 0.375);
    EXPECT_DOUBLE_EQ(applySwing(0.5, 0.25, 75), 0.5);
    EXPECT_DOUBLE_EQ(applySwing(0.25, 0.25, 50), 0.25);
    EXPECT_DOUBLE_EQ(applySwing(0.25, 0.25, 90), 0.375);
    EXPECT_DOUBLE_EQ(applySwing(0.25, 0.25, 40), 0.25);
    EXPECT_DOUBLE_EQ(applySwing(0.25, 0.0, 75), 0.25);
    EXPECT_DOUBLE_EQ(applySwing(0.25, 0.25, kNaN), 0.25);
    // removeSwing must undo applySwing to within 1e-12 on sixteenth steps across negative and
    // positive beats.
    for (double swing : {55.0, 62.5, 75.0})
        for (double b = -1.0; b < 3.0; b += 0.0625) {
            const double swung = applySwing(b, 0.25, swing);
            EXPECT_NEAR(removeSwing(swung, 0.25, swing), b, 1e-12) << b << " at " << swing;
        }
}

TEST(MusicalTime, ShapeCurve)
{
    // Smooth follows 3x² − 2x³, so 0.25 gives 0.1875 − 0.03125 = 0.15625. Input 2 clamps to 1, and
    // unknown curve 17 behaves as linear.
    EXPECT_DOUBLE_EQ(shapeCurve(0.5, kCurveLinear), 0.5);
    EXPECT_DOUBLE_EQ(shapeCurve(0.5, kCurveEaseIn), 0.25);
    EXPECT_DOUBLE_EQ(shapeCurve(0.5, kCurveEaseOut), 0.75);
    EXPECT_DOUBLE_EQ(shapeCurve(0.25, kCurveSmooth), 0.15625);
    EXPECT_DOUBLE_EQ(shapeCurve(2.0, kCurveEaseIn), 1.0);
    EXPECT_DOUBLE_EQ(shapeCurve(0.3, 17), 0.3);
}

TEST(MusicalTime, NoteRepeats)
{
    // A count of 0 still yields the single original note, which keeps its start and velocity; with
    // the default spec its length 0.5 comes out as 0.4.
    RepeatSpec one;
    one.count = 0;
    auto r = makeNoteRepeats(1.0, 0.5, 90, one);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].start, 1.0);
    EXPECT_DOUBLE_EQ(r[0].length, 0.4);
    EXPECT_EQ(r[0].velocity, 90);

    RepeatSpec many;
    many.count = 12;
    // A count of 12 is capped at 8 repeats.
    EXPECT_EQ(makeNoteRepeats(0, 1, 90, many).size(), 8u);

    RepeatSpec ramp;
    ramp.count = 3;
    ramp.velocityDelta = -40;
    ramp.valueScale = 2.0;
    ramp.gatePct = 0.0;
    // The 0.75 beat span splits into three starts 0.25 apart. Velocity drops 20 per repeat (100,
    // 80, 60), and gate 0 floors each length at kMinNoteBeats.
    r = makeNoteRepeats(0.0, 0.75, 100, ramp);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_DOUBLE_EQ(r[1].start, 0.25);
    EXPECT_DOUBLE_EQ(r[2].length, kMinNoteBeats);
    EXPECT_EQ(r[0].velocity, 100);
    EXPECT_EQ(r[1].velocity, 80);
    EXPECT_EQ(r[2].velocity, 60);
    EXPECT_DOUBLE_EQ(r[2].value, 2.0);
}

} // namespace
} // namespace qv
