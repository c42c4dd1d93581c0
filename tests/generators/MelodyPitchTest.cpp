/*
 * Checks MelCtx::pickPitch, which chooses an index into ctx.pitches for a note and updates a
 * PickState carried from note to note. The note is given by its time, its length, a motif index
 * (or -1), a motif weight and a contour target. Candidates within reach of the last index are
 * scored, and tension decides how many of the best-scoring ones take part in the random draw. The
 * tests cover strong beats, chord tones, repeat limits by style and clashes against a reference
 * clip. Every call draws exactly two uniforms, and the helper advanced replays that count to pin
 * the generator state. The clash helpers clashesWithReference, clashWordsAt, clashSetAt and
 * referenceClashesAt are checked against one another.
 */
#include "generators/MelodyContext.h"

#include "tests/support/MelodyFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "theory/ChordTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace qv::gen::detail {
namespace {

using namespace theory;
using qv::test::clipOf;
using qv::test::melodyContext;
using qv::test::note;
using qv::test::poolIndexOf;

// Follows the scale with bias 0 over the full scale, so chord tones get no preference.
constexpr MelodyHarmony kFollowScale{HarmonyFollow::Scale, 0.0, ToneSet::FullScale};

// C major 60..84 (15 pitches) under one C major chord.
MelCtx cMajorScaleCtx(MelodyHarmony harmony = kFollowScale)
{
    // The pool holds C major from 60 to 84 as indices 0..14; index 5 is A 69.
    return melodyContext(0, kScaleIonian, 60, 84, {{0.0, 16.0, 0, kChordMajor}}, harmony);
}

// The generator after n uniform draws.
Rng advanced(Rng rng, int n)
{
    for (int i = 0; i < n; ++i)
        (void)rng.uniform();
    return rng;
}

// With no previous note there is no step term, so even a weight of 100 cannot pull the pick away.
// The window middle (2 + 8) / 2 = 5 wins.
TEST(MelodyPitch, FirstNoteStartsMidWindowWithoutMovementTerms)
{
    MelCtx ctx = cMajorScaleCtx();
    ctx.windowLow = 2;
    ctx.windowHigh = 8; // middle: index 5 (A 69)
    ctx.stepWeight = 100.0; // a step term would outweigh everything
    ctx.tension = 0.0;
    Rng rng(7);
    ctx.rng = &rng;
    PickState st;
    EXPECT_EQ(ctx.pickPitch(st, 0.0, 1.0, 5, 10.0, 5.0), 5);
    EXPECT_EQ(st, (PickState{5, 0, 1, 5, 1, 1, 0})); // A is no tone of C major
    // The first call consumes exactly two uniforms.
    EXPECT_EQ(rng.state(), advanced(Rng(7), 2).state());

    // The second note moves: the step terms now apply.
    const int32_t second = ctx.pickPitch(st, 1.0, 1.0, 5, 10.0, 5.0);
    EXPECT_TRUE(second == 4 || second == 6) << second;
    EXPECT_EQ(st.lastStep, second - 5);
    EXPECT_EQ(st.repeatRun, 1);
    EXPECT_EQ(st.strongCount, 1);
}

// The number of competing candidates is 2, 3 and 4 at tension 0, 0.5 and 1. The expected sets show
// that of the tied 4 and 6, index 4 enters first, and that 3 enters before 7. 400 seeds are enough
// for every competitor to win at least once.
TEST(MelodyPitch, TensionSetsHowManyBestCandidatesCompete)
{
    // Scores around index 5: 1.5, then -0.8 (4 and 6), -1.6 (3 and 7), ...
    const std::vector<std::pair<double, std::set<int32_t>>> cases{
        {0.0, {4, 5}},       // k = 2
        {0.5, {4, 5, 6}},    // k = 3
        {1.0, {3, 4, 5, 6}}, // k = 4
    };
    for (const auto& [tension, expected] : cases) {
        MelCtx ctx = cMajorScaleCtx();
        ctx.windowLow = 1;
        ctx.windowHigh = 9;
        ctx.tension = tension;
        std::set<int32_t> seen;
        for (uint64_t seed = 0; seed < 400; ++seed) {
            Rng rng(seed);
            ctx.rng = &rng;
            PickState st;
            seen.insert(ctx.pickPitch(st, 0.5, 0.5, 5, 0.5, 5.0));
        }
        EXPECT_EQ(seen, expected) << "tension " << tension;
    }
}

TEST(MelodyPitch, StrongBeatsAndChordTones)
{
    // Bits 0, 4 and 7 mark the pitch classes C, E and G.
    const uint16_t cMajorTones = 0b000010010001;
    const auto isTone = [&](const MelCtx& ctx, int32_t i) { return (cMajorTones >> (ctx.pitches[size_t(i)] % 12)) & 1; };

    // Follow the chords (bias 1): without the tolerance a strong beat takes a chord tone.
    MelCtx chords = cMajorScaleCtx(MelodyHarmony{HarmonyFollow::Chords, 0.5, ToneSet::FullScale});
    // Follow the scale (bias 0): no preference.
    MelCtx scale = cMajorScaleCtx();
    int nonChordUnderScale = 0;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        Rng a(seed);
        chords.rng = &a;
        PickState sa;
        // Beat 4 with no motif: when following the chords, a strong beat must land on a chord tone
        // for every seed.
        EXPECT_TRUE(isTone(chords, chords.pickPitch(sa, 4.0, 1.0, -1, 0.0, 7.0)));
        Rng b(seed);
        scale.rng = &b;
        PickState sb;
        nonChordUnderScale += !isTone(scale, scale.pickPitch(sb, 4.0, 1.0, -1, 0.0, 7.0));
    }
    // Following the scale, more than 40 of the 200 picks land outside the chord.
    EXPECT_GT(nonChordUnderScale, 40);

    // The 12 % tolerance lets a non-chord tone through once three quarters of
    // the strong beats so far held chord tones. The motif pulls to D.
    const int32_t d = poolIndexOf(chords, 74);
    int tolerated = 0;
    int strict = 0;
    for (uint64_t seed = 0; seed < 400; ++seed) {
        Rng a(seed);
        chords.rng = &a;
        PickState good;
        // Three of three strong beats on chord tones meets the three-quarter mark, so D gets
        // through for some seeds (between 10 and 80 of 400). Two of three is about 0.67, and D
        // never gets through.
        good.strongCount = 3;
        good.strongChordTones = 3;
        tolerated += chords.pickPitch(good, 0.0, 1.0, d, 3.0, d) == d;
        Rng b(seed);
        chords.rng = &b;
        PickState poor;
        poor.strongCount = 3;
        poor.strongChordTones = 2;
        strict += chords.pickPitch(poor, 0.0, 1.0, d, 3.0, d) == d;
    }
    EXPECT_GT(tolerated, 10);
    EXPECT_LT(tolerated, 80);
    EXPECT_EQ(strict, 0);
}

// Each style caps how long the same index may repeat. PopVocal refuses a fourth note after a run
// of 3. BigRoomHook repeats at a run of 5 but not 6, and TechnoMotif repeats at 5. A repeat
// extends the run by one.
TEST(MelodyPitch, RepeatRunsByStyle)
{
    struct Case {
        MelodyStyle style;
        int32_t run;
        bool repeats;
    };
    for (const Case& c : {Case{MelodyStyle::PopVocal, 3, false}, Case{MelodyStyle::BigRoomHook, 5, true},
                          Case{MelodyStyle::BigRoomHook, 6, false}, Case{MelodyStyle::TechnoMotif, 5, true}}) {
        MelCtx ctx = cMajorScaleCtx();
        ctx.style = &melodyStylePreset(c.style);
        ctx.tension = 0.0;
        for (uint64_t seed = 0; seed < 50; ++seed) {
            Rng rng(seed);
            ctx.rng = &rng;
            PickState st{5, 0, c.run, 9, 1, 0, 0};
            const int32_t chosen = ctx.pickPitch(st, 0.5, 0.5, 5, 5.0, 5.0);
            EXPECT_EQ(chosen == 5, c.repeats) << melodyStylePreset(c.style).name << " run " << c.run;
            if (chosen == 5)
                EXPECT_EQ(st.repeatRun, c.run + 1);
        }
    }
}

TEST(MelodyPitch, OnlyIndicesWithinReachAreScored)
{
    MelCtx ctx = cMajorScaleCtx();
    ctx.pitches = {60, 62, 64, 65, 67};
    ctx.windowHigh = 4;
    ctx.maxLeap = 1; // reach 2
    std::set<int32_t> seen;
    for (uint64_t seed = 0; seed < 100; ++seed) {
        Rng rng(seed);
        ctx.rng = &rng;
        PickState st{0, 0, 1, 0, 1, 0, 0};
        // From index 0 with maxLeap 1 only indices 0..2 are scored, so no seed reaches the motif's
        // index 4.
        seen.insert(ctx.pickPitch(st, 0.5, 0.5, 4, 3.0, 4.0)); // the motif pulls out of reach
    }
    EXPECT_EQ(*seen.rbegin(), 2);
}

// Against the C 48 sounding from 0 to 2, a pitch clashes when its distance taken mod 12 is 1 or 6.
// So 49, 47, 35 and 61 clash, and so do 54, 42, 66 and 78. 59 is 11 above, so it does not. From
// beat 2 the G 43 sounds, and 44 and 49 clash against it. Beat 8.5 still finds the C, while beat
// -1 finds nothing.
TEST(MelodyPitch, ReferenceClashes)
{
    MelCtx ctx = cMajorScaleCtx();
    const Clip bass = clipOf({note(0.0, 2.0, 48), note(2.0, 2.0, 43)});
    ctx.referenceClip = &bass;
    struct Case {
        double t;
        int32_t pitch;
        bool clash;
    };
    for (const Case& c : {
             Case{0.0, 49, true},  Case{0.0, 47, true},  Case{0.0, 61, true},  Case{0.0, 35, true},
             Case{0.0, 54, true},  Case{0.0, 66, true},  Case{0.0, 78, true},  Case{0.0, 42, true},
             Case{0.0, 50, false}, Case{0.0, 60, false}, Case{0.0, 59, false}, Case{0.0, 55, false},
             Case{1.99, 49, true}, Case{2.0, 49, true},  Case{2.0, 44, true},  Case{2.0, 55, false},
             Case{8.5, 61, true},  Case{-1.0, 61, false},
         })
        EXPECT_EQ(ctx.clashesWithReference(c.t, c.pitch), c.clash) << c.t << " " << c.pitch;

    // The set's words hold the same pitches, at the edges of the MIDI range
    // and at times inside, before, after and between the notes.
    const Clip edges = clipOf({note(0.0, 1.0, 1), note(0.5, 2.0, 64), note(3.0, 0.5, 126)}, 4.0);
    ctx.referenceClip = &edges;
    for (const double t : {0.0, 0.25, 0.5, 1.0, 2.49, 2.5, 3.0, 3.25, 3.5, 3.99, 4.0, 5.0, -0.5, 9.25, std::nan("")}) {
        const uint64_t* words = ctx.clashWordsAt(t);
        const std::bitset<128> set = ctx.clashSetAt(t);
        // Bit p of word p / 64 must match bit p of the bitset, covering both 64-pitch halves.
        // Times include the edges of notes, the clip length, a negative time and NaN.
        for (size_t p = 0; p < 128; ++p)
            EXPECT_EQ(((words[p / 64] >> (p % 64)) & 1u) != 0, set.test(p)) << "t " << t << " pitch " << p;
    }

    // No clashes from a reference without notes or without length.
    const Clip empty = clipOf({}, 4.0);
    ctx.referenceClip = &empty;
    // An empty reference clip and a null reference both give no clashes.
    EXPECT_TRUE(ctx.referenceClashesAt(0.0).none());
    ctx.referenceClip = nullptr;
    EXPECT_TRUE(ctx.referenceClashesAt(0.0).none());
}

// E 64 loses on a strong beat when the bass is 1 away (63), 13 away (51) or 6 away (58, with beat
// 8 strong). It keeps its place at 2 away, at 12 away, and off the beat at 0.5.
TEST(MelodyPitch, SemitoneAgainstTheBassOnAStrongBeatLosesFifty)
{
    // The motif alone would choose E 64; a bass note next to it takes it out
    // on a strong beat (-50) but not off the beat (-0.8).
    struct Case {
        int32_t bass;
        double t;
        bool keepsE;
    };
    for (const Case& c : {Case{63, 0.0, false}, Case{51, 0.0, false}, Case{58, 8.0, false}, Case{62, 0.0, true},
                          Case{52, 0.0, true}, Case{63, 0.5, true}}) {
        MelCtx ctx = cMajorScaleCtx();
        ctx.tension = 0.0;
        ctx.windowLow = 0;
        // The window middle (0 + 4) / 2 = 2 is E 64, so the motif, contour and start all point to
        // E.
        ctx.windowHigh = 4; // the first note starts from E
        const Clip bass = clipOf({note(0.0, 4.0, c.bass)});
        ctx.referenceClip = &bass;
        const int32_t e = poolIndexOf(ctx, 64);
        for (uint64_t seed = 0; seed < 20; ++seed) {
            Rng rng(seed);
            ctx.rng = &rng;
            PickState st;
            EXPECT_EQ(ctx.pickPitch(st, c.t, 1.0, e, 3.0, e) == e, c.keepsE) << "bass " << c.bass << " at " << c.t;
        }
    }
}

TEST(MelodyPitch, EveryCallDrawsTwoUniforms)
{
    MelCtx ctx = melodyContext(0, kScaleIonian, 67, 96,
                               {{0, 4, 0, kChordMajor}, {4, 8, 9, kChordMinor}, {8, 12, 5, kChordMajor7}, {12, 16, 7, kChordDominant7}});
    const Clip bass = clipOf({note(0, 4, 48), note(4, 4, 45), note(8, 4, 41), note(12, 4, 43)}, 16.0);
    ctx.referenceClip = &bass;
    ctx.leapProb = 0.8;
    ctx.maxLeap = 6;
    Rng rng(99);
    ctx.rng = &rng;
    PickState st;
    int calls = 0;
    // 64 calls mix motif and no-motif notes, leaps and a moving contour; the draw count must still
    // be 2 per call.
    for (double t = 0.0; t < 16.0; t += 0.25, ++calls)
        ctx.pickPitch(st, t, 0.25, calls % 3 == 0 ? 4 : -1, 1.2, 8.0 + 4.0 * std::sin(t));
    EXPECT_EQ(rng.state(), advanced(Rng(99), 2 * calls).state());

    // An empty pool still draws twice and gives -1.
    ctx.pitches.clear();
    PickState fresh;
    EXPECT_EQ(ctx.pickPitch(fresh, 0.0, 1.0, -1, 0.0, 0.0), -1);
    EXPECT_EQ(rng.state(), advanced(Rng(99), 2 * calls + 2).state());
}

// Follows both chords and scale with bias 0.8 over a bass line, with window 3..10. The first 16
// notes have no motif. The last 16 reuse the first half's picks as motif, with weight 1.4.
TEST(MelodyPitch, GoldenLine)
{
    MelCtx ctx = melodyContext(0, kScaleIonian, 67, 96,
                               {{0, 4, 0, kChordMajor}, {4, 8, 9, kChordMinor}, {8, 12, 5, kChordMajor7}, {12, 16, 7, kChordDominant7}},
                               MelodyHarmony{HarmonyFollow::Both, 0.8, ToneSet::FullScale});
    const Clip bass = clipOf({note(0, 2, 36), note(2, 2, 43), note(4, 4, 45), note(8, 4, 41), note(12, 4, 43)}, 16.0);
    ctx.referenceClip = &bass;
    ctx.windowLow = 3;
    ctx.windowHigh = 10;
    Rng rng(20240611);
    ctx.rng = &rng;
    PickState st;
    std::vector<int32_t> line;
    for (int i = 0; i < 32; ++i) {
        const double t = 0.5 * i;
        const double x = t / 16.0;
        // The arch rises to 1 at x = 0.65 (t = 10.4) and then falls. At t = 8, x = 0.5 gives an
        // arch of about 0.77 and a contour target of about 8.4.
        const double arch = x < 0.65 ? x / 0.65 : (1.0 - x) / 0.35;
        const int32_t motif = i >= 16 ? line[size_t(i - 16)] : -1;
        line.push_back(ctx.pickPitch(st, t, 0.5, motif, i >= 16 ? 1.4 : 0.0, 3.0 + 7.0 * arch));
    }
    // Pinned; an independent model of the scoring and draws gives the same line.
    const std::vector<int32_t> expected{3, 4, 3, 5, 3, 5, 4, 3, 3, 4, 3, 4, 3, 7, 6, 5,
                                        3, 4, 3, 5, 3, 6, 5, 3, 4, 4, 3, 4, 4, 7, 6, 5};
    EXPECT_EQ(line, expected);
    // The final PickState is pinned along with the line.
    EXPECT_EQ(st, (PickState{5, -1, 1, 7, 2, 8, 8}));
}

TEST(MelodyPitch, NonFiniteTermsKeepTheirPinnedLines)
{
    // Scores that are infinite or not a number are kept and drawn from in
    // score order as compared by doubles; the lines are pinned.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double motifWeight, contourShift, stepWeight;
        std::vector<int32_t> line;
    };
    // The inf and NaN cases pin whatever order the double comparisons produce, including lines
    // that collapse to index 0.
    const Case cases[] = {
        {inf, 0.0, 0.6, {12, 11, 10, 6, 7, 5, 4, 3, 1, 3, 3, 3, 5, 4, 3, 3}},
        {nan, 0.0, 0.6, {12, 8, 4, 0, 3, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}},
        {1.2, nan, 0.6, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.2, 0.0, inf, {12, 13, 14, 15, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17}},
        {1.2, 0.0, nan, {12, 8, 6, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const Clip bass = clipOf({note(0, 4, 48), note(4, 4, 45)}, 8.0);
    for (const Case& c : cases) {
        MelCtx ctx = melodyContext(0, kScaleIonian, 67, 96, {{0, 4, 0, kChordMajor}, {4, 8, 9, kChordMinor}});
        ctx.referenceClip = &bass;
        ctx.stepWeight = c.stepWeight;
        ctx.tension = 1.0;
        Rng rng(5);
        ctx.rng = &rng;
        PickState st;
        std::vector<int32_t> line;
        for (int i = 0; i < 16; ++i) {
            const double t = 0.5 * i;
            line.push_back(ctx.pickPitch(st, t, 0.5, i % 4 == 0 ? -1 : 6, c.motifWeight,
                                         8.0 + c.contourShift + 3.0 * std::sin(t)));
        }
        EXPECT_EQ(line, c.line) << c.motifWeight << " " << c.contourShift << " " << c.stepWeight;
        // Each line still costs exactly 32 uniforms: two for each of the 16 calls.
        EXPECT_EQ(rng.state(), advanced(Rng(5), 32).state());
    }
}

} // namespace
} // namespace qv::gen::detail
