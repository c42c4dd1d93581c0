/*
 * Checks the pitch-bend helpers and MPE channel assignment. bendValueForSemitones maps a bend in
 * semitones within a bend range to a 14-bit value centred on 8192. appendBendCurve appends timed
 * BendPoints from a start bend to an end bend in a chosen shape, using that conversion.
 * assignMpeChannels gives overlapping notes their own member channels and counts the notes that
 * had to share one. The overflow flag is passed by reference into every call, and the tests expect
 * it never to be cleared, so one flag can gather overflow across a run of calls.
 */
#include "generators/BendShaping.h"

#include "plugin/MidiSetup.h"
#include "tests/support/NonFinite.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qv::editor {
namespace {

using test::note;

using test::kNaN;
using test::kInf;

// Keeps only the bend values of the points, in order, so a whole curve can be compared to a plain
// list.
std::vector<int32_t> valuesOf(const std::vector<BendPoint>& points)
{
    std::vector<int32_t> v;
    for (const BendPoint& p : points)
        v.push_back(p.value);
    return v;
}

TEST(BendShaping, SemitonesToBendValue)
{
    struct Case {
        double semitones, range;
        int32_t value;
        bool overflow;
    };
    // Each value is 8192 + 8192 × semitones / range, rounded and held to 0..16383. For example, 1
    // in 2 gives 8192 + 4096 = 12288, and 2 in 2 gives 16384, held at 16383 without a flag, while
    // 3 in 2 goes past the range and flags. A NaN bend counts as no bend, an infinite range gives
    // 8192 for any bend, and a NaN range gives the same result as a range of 0.
    const Case cases[] = {
        {0, 2, 8192, false},
        {2, 2, 16383, false},
        {-2, 2, 0, false},
        {1, 2, 12288, false},
        {-1, 2, 4096, false},
        {3, 2, 16383, true},
        {-3, 2, 0, true},
        {0.25, 12, 8363, false},   // 8192 + 170.67, rounded up
        {-0.25, 12, 8021, false},  // 8192 - 170.67, rounded down
        {0.005, 0, 12288, false},  // a range of 0 acts as 0.01
        {0.02, 0, 16383, true},
        {0.005, kNaN, 12288, false},
        {kNaN, 2, 8192, false},    // no bend
        {kInf, 2, 16383, true},
        {1, kInf, 8192, false},
        {kInf, kInf, 8192, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.semitones << " in " << c.range);
        bool overflow = false;
        EXPECT_EQ(bendValueForSemitones(c.semitones, c.range, overflow), c.value);
        EXPECT_EQ(overflow, c.overflow);
    }
}

TEST(BendShaping, OverflowFlagIsNeverCleared)
{
    bool overflow = false;
    bendValueForSemitones(3, 2, overflow);
    EXPECT_TRUE(overflow);
    // An in-range call after an overflowing one leaves the flag set, and so does a curve that
    // stays within its range.
    bendValueForSemitones(0, 2, overflow);
    EXPECT_TRUE(overflow);
    std::vector<BendPoint> bends;
    appendBendCurve(bends, 0, 1, 0, 1, kBendLinear, 4, 120, 2, 1, overflow);
    EXPECT_TRUE(overflow);
}

TEST(BendShaping, CurveHasOneSegmentPer10Milliseconds)
{
    struct Case {
        const char* name;
        double start, end, tempo;
        size_t points;
    };
    // There is one segment per 10 ms, rounded up and capped at 256. One beat at 120 BPM is 500 ms:
    // 50 segments, 51 points. At 30 BPM it is 2000 ms, giving 201 points. 0.025 beats is 12.5 ms,
    // which rounds up to 2 segments and 3 points. An empty or backwards span, or a NaN tempo,
    // gives a single segment, and a tempo of 0 hits the cap.
    const Case cases[] = {
        {"1 beat at 120 BPM", 2, 3, 120, 51},
        {"1 beat at 30 BPM", 2, 3, 30, 201},
        {"0 beats", 2, 2, 120, 2},
        {"backwards", 3, 2, 120, 2},
        {"long bend capped", 0, 100, 120, 257},
        {"12.5 ms rounds up", 0, 0.025, 120, 3},
        {"tempo 0", 0, 1, 0, 257},
        {"tempo NaN", 0, 1, kNaN, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BendPoint> bends{{9.0, 1, 1}}; // points are appended after what is there
        bool overflow = false;
        // A bend from -1 to 1 semitones in a range of 2 runs from 4096 to 12288, and the 7 passed
        // in appears as the third field of each new point.
        appendBendCurve(bends, c.start, c.end, -1, 1, kBendLinear, 4, c.tempo, 2, 7, overflow);
        ASSERT_EQ(bends.size(), c.points + 1);
        EXPECT_EQ(bends[0], (BendPoint{9.0, 1, 1}));
        EXPECT_EQ(bends[1], (BendPoint{c.start, 4096, 7}));
        EXPECT_EQ(bends.back(), (BendPoint{c.end, 12288, 7}));
        // Points are spread at equal times from start to end, and this holds for the backwards
        // span too.
        const double segments = double(c.points - 1);
        for (size_t i = 1; i < bends.size(); ++i)
            EXPECT_NEAR(bends[i].time, c.start + (c.end - c.start) * double(i - 1) / segments, 1e-12);
        EXPECT_FALSE(overflow);
    }
}

TEST(BendShaping, ShapesBendTheCurve)
{
    // One beat at 1500 BPM is four segments; the second point sits at k = 0.25.
    struct Case {
        uint8_t shape;
        int32_t quarter; // value at k = 0.25 of a bend from 0 to 2 semitones, range 2
    };
    // Each value is 8192 + 8192 × f(0.25). The listed fractions equal k for linear, k² for
    // ease-in, 1 − (1 − k)² for ease-out, k⁴ for the steep ease-in and 3k² − 2k³ for smoothstep.
    const Case cases[] = {
        {kBendLinear, 10240},     // 0.25
        {kBendEaseIn, 8704},      // 0.0625
        {kBendEaseOut, 11776},    // 0.4375
        {kBendSteepEaseIn, 8224}, // 0.00390625
        {kBendSmoothstep, 9472},  // 0.15625
        {17, 10240},              // unknown: linear
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        std::vector<BendPoint> bends;
        bool overflow = false;
        appendBendCurve(bends, 0, 1, 0, 2, c.shape, 4, 1500, 2, 1, overflow);
        ASSERT_EQ(bends.size(), 5u);
        EXPECT_EQ(bends[0].value, 8192);
        EXPECT_EQ(bends[1].value, c.quarter);
        // The end point is 2 in 2, which is 16384 held at 16383, and it does not set the flag.
        EXPECT_EQ(bends[4].value, 16383);
        EXPECT_FALSE(overflow);
    }
}

TEST(BendShaping, SteppedCurveTakesEqualSteps)
{
    std::vector<BendPoint> bends;
    bool overflow = false;
    // Four steps from 0 to 2 semitones add 2048 each at quarter-beat times. The 10 ms rule, which
    // would give 50 segments here, is not used.
    appendBendCurve(bends, 1, 2, 0, 2, kBendStepped, 4, 120, 2, 3, overflow);
    EXPECT_EQ(valuesOf(bends), (std::vector<int32_t>{8192, 10240, 12288, 14336, 16383}));
    for (size_t i = 0; i < bends.size(); ++i)
        EXPECT_DOUBLE_EQ(bends[i].time, 1 + 0.25 * double(i));

    // No steps is one step; the tempo plays no part.
    bends.clear();
    appendBendCurve(bends, 1, 2, 0, 2, kBendStepped, 0, 30, 2, 3, overflow);
    EXPECT_EQ(valuesOf(bends), (std::vector<int32_t>{8192, 16383}));
    EXPECT_FALSE(overflow);
}

TEST(BendShaping, CurveBeyondTheRangeIsHeldAndFlagged)
{
    std::vector<BendPoint> bends;
    bool overflow = false;
    // With steps of one semitone, the third point reaches 2. The last two would be 3 and 4
    // semitones, so they are held at 16383 and the flag is set.
    appendBendCurve(bends, 0, 1, 0, 4, kBendStepped, 4, 120, 2, 1, overflow);
    EXPECT_EQ(valuesOf(bends), (std::vector<int32_t>{8192, 12288, 16383, 16383, 16383}));
    EXPECT_TRUE(overflow);
}

TEST(BendShaping, GoldenSmoothstepDive)
{
    // A quarter-beat dive of two semitones at 120 BPM in a range of 12: 13 segments.
    std::vector<BendPoint> bends;
    bool overflow = false;
    // A quarter beat at 120 BPM is 125 ms, or 12.5 segments, rounded up to 13. The end value is
    // 8192 − 8192 × 2/12 ≈ 6826.67, which rounds to 6827.
    appendBendCurve(bends, 4, 4.25, 0, -2, kBendSmoothstep, 4, 120, 12, 2, overflow);
    EXPECT_EQ(valuesOf(bends), (std::vector<int32_t>{8192, 8169, 8105, 8007, 7884, 7741, 7588, 7431, 7277,
                                                  7135, 7011, 6914, 6850, 6827}));
    EXPECT_DOUBLE_EQ(bends[13].time, 4.25);
    EXPECT_FALSE(overflow);
}

TEST(BendShaping, MpeChannelsForOverlappingNotes)
{
    // Three overlapping notes on two member channels: the third takes the
    // channel that frees first and shares it.
    const std::vector<NoteEvent> notes{note(0, 2, 60), note(0.5, 2, 64), note(1, 2, 67)};
    // The first two notes still sound at beat 1, since they end at 2 and 2.5. The third note
    // therefore reuses channel 2, which frees first, and is counted as shared.
    const MpeAssignment a = assignMpeChannels(notes, {2, 3}, {}, 0.015625);
    ASSERT_EQ(a.notes.size(), 3u);
    EXPECT_EQ(a.notes[0].channel, 2);
    EXPECT_EQ(a.notes[1].channel, 3);
    EXPECT_EQ(a.notes[2].channel, 2);
    EXPECT_EQ(a.sharedCount, 1);

    // The default 15 member channels: 16 notes at once share one.
    std::vector<NoteEvent> chord;
    for (int i = 0; i < 16; ++i)
        chord.push_back(note(0, 1, 40 + i));
    // mpeMemberChannels(15) yields channels 2 to 16, as the loop below expects, so the sixteenth
    // note wraps back to channel 2.
    const MpeAssignment b = assignMpeChannels(chord, engine::mpeMemberChannels(15), {}, 0.015625);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(b.notes[size_t(i)].channel, i + 2);
    EXPECT_EQ(b.notes[15].channel, 2);
    EXPECT_EQ(b.sharedCount, 1);
}

TEST(BendShaping, MpeChannelsRotateThroughIdleChannels)
{
    const std::vector<NoteEvent> notes{note(0, 1, 60), note(2, 1, 60), note(4, 1, 60), note(6, 1, 60)};
    // No two notes overlap, yet each takes the next channel in turn instead of reusing 5, so only
    // the fourth note comes back to 5.
    const MpeAssignment a = assignMpeChannels(notes, {5, 6, 7}, {}, 0.015625);
    EXPECT_EQ(a.notes[0].channel, 5);
    EXPECT_EQ(a.notes[1].channel, 6);
    EXPECT_EQ(a.notes[2].channel, 7);
    EXPECT_EQ(a.notes[3].channel, 5);
    EXPECT_EQ(a.sharedCount, 0);
}

TEST(BendShaping, MpeChannelStaysBusyThroughTheRelease)
{
    struct Case {
        double secondStart, release;
        int32_t shared;
    };
    // The first note ends at 1 and keeps the only channel busy until 1 + release. A start at
    // exactly that time, or within a tolerance before it, is not shared, but 1.01 is. With a
    // release of 0, a start at 1.0 is already free. The second note takes channel 4 in every case.
    const Case cases[] = {
        {1.015625, 0.015625, 0},
        {1.015625 - 5e-10, 0.015625, 0}, // within the tolerance
        {1.01, 0.015625, 1},
        {1.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondStart);
        const MpeAssignment a = assignMpeChannels({note(0, 1, 60), note(c.secondStart, 1, 62)}, {4}, {}, c.release);
        EXPECT_EQ(a.sharedCount, c.shared);
        EXPECT_EQ(a.notes[1].channel, 4);
    }
    // A note of no length still holds its channel for the shortest note.
    const MpeAssignment z = assignMpeChannels({note(0, 0, 60), note(0.0005, 1, 62)}, {4, 5}, {}, 0);
    // The zero-length note is still busy at 0.0005, so the second note moves on to channel 5.
    EXPECT_EQ(z.notes[1].channel, 5);
}

TEST(BendShaping, MpeOrderSelectionAndChannelClamp)
{
    // Given out of order: taken by start, then pitch; returned in the given order.
    const std::vector<NoteEvent> notes{note(1, 0.5, 60, 9), note(0, 0.5, 67, 9), note(0, 0.5, 64, 9),
                                       note(2, 0.5, 50, 9)};
    // Channels are held to 1..16, so 0 becomes 1 and 20 becomes 16.
    const MpeAssignment a = assignMpeChannels(notes, {0, 20, 3}, {}, 0.015625);
    EXPECT_EQ(a.notes[2].channel, 1);  // first taken (start 0, lower pitch), channel 0 clamped
    EXPECT_EQ(a.notes[1].channel, 16); // then 20 clamped
    EXPECT_EQ(a.notes[0].channel, 3);  // the third channel, idle longest
    EXPECT_EQ(a.notes[3].channel, 1);
    EXPECT_EQ(a.notes[0].pitch, 60);   // nothing else changes

    // Only selected notes move; indices past the selection are not selected.
    const MpeAssignment s = assignMpeChannels(notes, {2, 3}, {false, true}, 0.015625);
    // The unselected notes keep their channel 9, and the one selected note takes the first member
    // channel.
    EXPECT_EQ(s.notes[0].channel, 9);
    EXPECT_EQ(s.notes[1].channel, 2);
    EXPECT_EQ(s.notes[2].channel, 9);
    EXPECT_EQ(s.notes[3].channel, 9);
    EXPECT_EQ(s.sharedCount, 0);

    // No member channels or no notes: unchanged.
    const MpeAssignment none = assignMpeChannels(notes, {}, {}, 0.015625);
    EXPECT_EQ(none.notes, notes);
    EXPECT_EQ(none.sharedCount, 0);
    EXPECT_TRUE(assignMpeChannels({}, {2}, {}, 0.015625).notes.empty());
}

} // namespace
} // namespace qv::editor
