/*
 * Tests playStyleClip, which reshapes a melody clip's note lengths, velocities or pitch bends for
 * one PlayStyle, with the third argument as beats per bar. Each test builds a clip from fixture
 * notes, applies one style, and checks exact lengths, velocities or bend points. Several tests
 * also check whether the result shares data with the input. The Accented expectations replay the
 * jitter by seeding an Rng with kPlayStyleSeed + 3 and drawing below(5) once per note in list
 * order, so they depend on that draw order.
 */
#include "generators/MelodyPlayStyle.h"

#include "plugin/Rng.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace qv::gen {
namespace {

using test::clipOf;
using test::note;

// Keeps the bends' list order, so comparing against an expected vector checks both the values and
// their order.
std::vector<int32_t> playStyleBendValues(const Clip& clip)
{
    std::vector<int32_t> values;
    for (const BendPoint& b : clip->bends)
        values.push_back(b.value);
    return values;
}

// Natural, a locked clip and a clip without notes are all passed through untouched, which
// sharesDataWith confirms by identity rather than equality.
TEST(MelodyPlayStyle, NaturalALockedClipOrNoNotesGiveTheClipItself)
{
    const Clip melody = clipOf({note(0.0, 1.0, 60), note(1.0, 1.0, 64)});
    EXPECT_TRUE(playStyleClip(melody, PlayStyle::Natural, 4.0).sharesDataWith(melody));
    const Clip lockedClip = clipOf({note(0.0, 1.0, 60)}, 4.0, true);
    EXPECT_TRUE(playStyleClip(lockedClip, PlayStyle::Legato, 4.0).sharesDataWith(lockedClip));
    const Clip empty = clipOf({});
    EXPECT_TRUE(playStyleClip(empty, PlayStyle::Accented, 4.0).sharesDataWith(empty));
    // Any other style makes a new clip, also when nothing moves.
    const Clip already = clipOf({note(0.0, 0.2, 60)});
    // Staccato allows 40 % of the 4.0 beats to the clip end, which is 1.6, so the 0.2 note stays
    // as it is: the result is a new clip with equal data.
    const Clip staccato = playStyleClip(already, PlayStyle::Staccato, 4.0);
    EXPECT_FALSE(staccato.sharesDataWith(already));
    EXPECT_EQ(staccato.data(), already.data());
}

TEST(MelodyPlayStyle, LegatoReachesJustBeforeTheNextOnset)
{
    struct Case {
        const char* what;
        std::vector<NoteEvent> notes;
        double clipLength;
        std::vector<double> lengths;
    };
    // Legato lengths are the gap to the next later onset minus 1/64 (1 - 0.015625 = 0.984375). A
    // gap as small as 0.02 is used whole, and the last note runs to the clip end, for example 1.0
    // - 0.02 - 1/64 = 0.964375.
    const Case cases[] = {
        {"one beat apart; the last note to the clip end", {note(0.0, 0.5, 60), note(1.0, 0.5, 62)}, 4.0,
         {0.984375, 2.984375}},
        {"0.02 apart: the gap itself", {note(0.0, 0.01, 60), note(0.02, 0.5, 62)}, 1.0, {0.02, 0.964375}},
        {"a chord: measured to the next later onset", {note(0.0, 0.5, 60), note(0.0, 0.5, 64), note(2.0, 0.5, 67)},
         4.0, {1.984375, 1.984375, 1.984375}},
        {"a locked note stays", {test::locked(note(0.0, 0.5, 60)), note(1.0, 0.5, 62)}, 2.0, {0.5, 0.984375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Clip styled = playStyleClip(clipOf(c.notes, c.clipLength), PlayStyle::Legato, 4.0);
        ASSERT_EQ(styled->notes.size(), c.lengths.size());
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            EXPECT_NEAR(styled->notes[i].length, c.lengths[i], 1e-12) << i;
        // Legato only changes lengths and never adds bend points.
        EXPECT_TRUE(styled->bends.empty());
    }
}

TEST(MelodyPlayStyle, StaccatoCutsToAShareOfTheSpaceToTheNextOnset)
{
    const Clip styled = playStyleClip(
        clipOf({note(0.0, 1.0, 60), note(1.0, 0.25, 62), note(2.0, 0.05, 64), note(2.1, 1.0, 65)}, 4.0),
        PlayStyle::Staccato, 4.0);
    ASSERT_EQ(styled->notes.size(), 4u);
    // The gap to the next onset is 1.0, and 40 % of it gives 0.4.
    EXPECT_DOUBLE_EQ(styled->notes[0].length, 0.4);
    EXPECT_DOUBLE_EQ(styled->notes[1].length, 0.25); // already shorter
    // Here 40 % of the 0.1 gap is 0.04, raised to the floor min(0.1, 1/16) = 0.0625, and then
    // capped by the note's own 0.05.
    EXPECT_DOUBLE_EQ(styled->notes[2].length, 0.05); // min(0.05, max(min(0.1, 1/16), 0.04))
    // The last note measures to the clip end: (4.0 - 2.1) × 0.4 = 0.76.
    EXPECT_NEAR(styled->notes[3].length, 0.76, 1e-12);
}

TEST(MelodyPlayStyle, AccentedFollowsTheBeatGridAndThePeaks)
{
    // 4/4, equal pitches (no peaks): beat 1 of each bar +14, the other beats
    // +8, the half beats +3, everything else -5; each plus -2..+2.
    struct Hit {
        double start;
        int boost;
    };
    const Hit hits[] = {{0.0, 14}, {0.25, -5}, {0.5, 3}, {1.0, 8}, {2.5, 3}, {3.0, 8}, {3.75, -5}, {4.0, 14}, {7.0, 8}};
    std::vector<NoteEvent> notes;
    for (const Hit& h : hits)
        notes.push_back(note(h.start, 0.25, 60, 1, 100));
    const Clip styled = playStyleClip(clipOf(notes, 8.0), PlayStyle::Accented, 4.0);
    // Each note consumes one below(5) draw in list order, so this stream, advanced in step with
    // the loop, reproduces the jitter.
    Rng rng(kPlayStyleSeed + 3);
    for (std::size_t i = 0; i < std::size(hits); ++i)
        EXPECT_EQ(styled->notes[i].velocity, 100 + hits[i].boost + static_cast<int>(rng.below(5)) - 2)
            << "at " << hits[i].start;

    // A note above both neighbours gets 8 more; velocities stay in 1..127.
    const Clip peaks = playStyleClip(clipOf({note(0.25, 0.25, 60, 1, 1), note(1.25, 0.25, 67, 1, 100),
                                             note(2.0, 0.25, 62, 1, 127)},
                                            4.0),
                                     PlayStyle::Accented, 4.0);
    Rng again(kPlayStyleSeed + 3);
    // Discards the first note's draw so that r1 lines up with the second note.
    again.below(5); // the first note's draw
    const int r1 = static_cast<int>(again.below(5));
    EXPECT_EQ(peaks->notes[0].velocity, 1); // 1 - 5 + r - 2 clamped
    EXPECT_EQ(peaks->notes[1].velocity, 100 - 5 + 8 + r1 - 2);
    EXPECT_EQ(peaks->notes[2].velocity, 127); // 127 + 8 + r2 - 2 clamped

    // In 3/4 beat 1 comes every three beats.
    const Clip waltz = playStyleClip(clipOf({note(3.0, 0.5, 60, 1, 100)}, 6.0), PlayStyle::Accented, 3.0);
    Rng third(kPlayStyleSeed + 3);
    EXPECT_EQ(waltz->notes[0].velocity, 100 + 14 + static_cast<int>(third.below(5)) - 2);
}

TEST(MelodyPlayStyle, SlideBendsIntoWholeStepsAndLargerLeaps)
{
    struct Case {
        const char* what;
        int from, to;
        std::vector<int32_t> values;
    };
    // 8192 is the centre. A rise of 2 already starts at the bottom limit 0, so a rise of 5 gives
    // the same points. The middle point is 60 % of the way from the start (8192 × 0.6 ≈ 4915). For
    // the fall, 8192 + 8192 clamps to 16383.
    const Case cases[] = {
        {"up 5: from below", 60, 65, {0, 4915, 8192}},
        {"down 5: from above (16384 clamped)", 65, 60, {16383, 11469, 8192}},
        {"up 2: the full step", 60, 62, {0, 4915, 8192}},
        {"up 1: nothing", 60, 61, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Clip styled =
            playStyleClip(clipOf({note(0.0, 0.5, c.from, 3), note(1.0, 0.5, c.to, 3)}, 4.0), PlayStyle::Slide, 4.0);
        EXPECT_EQ(playStyleBendValues(styled), c.values);
        // Slide applies the legato lengths too: 1.0 - 1/64.
        EXPECT_NEAR(styled->notes[0].length, 0.984375, 1e-12); // legato as well
        if (!c.values.empty()) {
            // d = min(length / 2, 0.25) after the legato step.
            ASSERT_EQ(styled->bends.size(), 3u);
            // The second note's legato length is 2.984375, so d = 0.25 and the points fall at its
            // onset, at d/2 and at d.
            EXPECT_DOUBLE_EQ(styled->bends[0].time, 1.0);
            EXPECT_DOUBLE_EQ(styled->bends[1].time, 1.125);
            EXPECT_DOUBLE_EQ(styled->bends[2].time, 1.25);
            EXPECT_EQ(styled->bends[0].channel, 3);
        }
    }

    // Notes starting together: the second gets no slide; a short gap gives a
    // short glide; existing bends stay and the list is in time order.
    ClipData data;
    data.length = 4.0;
    data.notes = {note(0.0, 0.5, 60), note(1.0, 0.5, 64), note(1.0, 0.5, 67), note(1.1, 0.5, 72)};
    data.bends = {{3.0, 9000, 1}};
    const Clip styled = playStyleClip(makeClip(std::move(data)), PlayStyle::Slide, 4.0);
    // Note 1 slides from 60 over half its legato length (0.1 - 0.015625);
    // note 2 starts with note 1 and gets none; note 3 slides from 67 over 0.25.
    ASSERT_EQ(styled->bends.size(), 7u);
    EXPECT_DOUBLE_EQ(styled->bends[0].time, 1.0);
    // Note 1 reaches toward 1.1: its legato length is 0.1 - 1/64 = 0.084375, and d is half of
    // that, so the last point is at 1.0 + 0.0421875.
    EXPECT_DOUBLE_EQ(styled->bends[2].time, 1.0 + 0.084375 / 2.0);
    EXPECT_DOUBLE_EQ(styled->bends[3].time, 1.1);
    // Note 3 at 1.1 has a legato length of about 2.88, so d is capped at 0.25 and its last point
    // is at 1.35.
    EXPECT_DOUBLE_EQ(styled->bends[5].time, 1.35);
    EXPECT_EQ(styled->bends.back().time, 3.0);
    EXPECT_EQ(styled->bends.back().value, 9000);
}

// Styling is deterministic: Accented reseeds from a fixed seed on each call, so two runs give
// equal data in separate clips.
TEST(MelodyPlayStyle, TheSameStyleTwiceGivesEqualNotes)
{
    const Clip melody = clipOf({note(0.0, 0.5, 60), note(0.75, 0.5, 67), note(1.5, 0.5, 62)});
    for (PlayStyle style : {PlayStyle::Legato, PlayStyle::Staccato, PlayStyle::Accented, PlayStyle::Slide}) {
        const Clip a = playStyleClip(melody, style, 4.0);
        const Clip b = playStyleClip(melody, style, 4.0);
        EXPECT_FALSE(a.sharesDataWith(b));
        EXPECT_EQ(a.data(), b.data()) << static_cast<int>(style);
    }
}

} // namespace
} // namespace qv::gen
