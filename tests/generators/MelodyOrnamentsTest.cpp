/*
 * Checks addOrnaments, which takes a clip, a key, a scale, OrnamentParams and an Rng. It returns
 * an OrnamentResult holding a new clip with grace notes, pitch-bend slides, mordents or trills,
 * and a count of each figure. The same file also checks scaleNeighbour, ornamentParamsFrom and the
 * clip-copy helpers. Many tests replay the same seed on a second Rng, named mirror, and compare
 * generator states. This pins down exactly which draws the pass makes and in what order, so that
 * order is part of the contract. A change that adds, drops or reorders a draw breaks these tests
 * even when the notes come out the same.
 */
#include "generators/MelodyOrnaments.h"

#include "generators/ClipCopy.h"
#include "plugin/MelodyPostParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qv::gen {
namespace {

using test::clipHash;
using test::note;
using theory::kScaleIonian;
using theory::kScaleMajorPentatonic;

// Builds a clip from the given notes and optional bend points, 8 beats long by default. Moving the
// vectors into ClipData avoids copying them before makeClip takes the data.
Clip bentClip(std::vector<NoteEvent> notes, std::vector<BendPoint> bends = {}, double length = 8.0)
{
    ClipData d;
    d.length = length;
    d.notes = std::move(notes);
    d.bends = std::move(bends);
    return makeClip(std::move(d));
}

// Every note eligible, only the given figures allowed.
OrnamentParams only(bool grace, bool slide, bool mordent, bool trill)
{
    OrnamentParams p;
    // With amount 1 the chance draw passes every eligible note, so the counts below depend only on
    // which figures fit. Every other field keeps the OrnamentParams default, and the expected
    // shapes rely on those defaults.
    p.amount = 1.0;
    p.grace = grace;
    p.slide = slide;
    p.mordent = mordent;
    p.trill = trill;
    return p;
}

// A fresh generator for each call, so a given seed, key and scale always give the same result. Key
// 0 with Ionian is C major.
OrnamentResult run(const Clip& clip, const OrnamentParams& p, uint64_t seed = 7, int32_t key = 0,
                   theory::ScaleId scale = kScaleIonian)
{
    Rng rng(seed);
    return addOrnaments(clip, key, scale, p, rng);
}

// A note on channel 1; channel and flags are left to the fixture.
NoteEvent at(double start, double length, int pitch, int velocity)
{
    return note(start, length, pitch, 1, velocity);
}

// Start, length, pitch and velocity of every note (flags and channel apart).
void expectNotes(const Clip& clip, const std::vector<NoteEvent>& want)
{
    // ASSERT stops the test before the loop can index past the shorter vector.
    ASSERT_EQ(clip->notes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts and lengths come from sums such as 1 + 0.125, so they are compared within 1e-12
        // rather than exactly.
        EXPECT_NEAR(clip->notes[i].start, want[i].start, 1e-12);
        EXPECT_NEAR(clip->notes[i].length, want[i].length, 1e-12);
        EXPECT_EQ(clip->notes[i].pitch, want[i].pitch);
        EXPECT_EQ(clip->notes[i].velocity, want[i].velocity);
    }
}

// scaleNeighbour returns the nearest scale pitch in the given direction that lies within span
// semitones, or -1 if there is none. For pentatonic E 64 going up, 65 and 66 are not in the scale
// and 67 is 3 away, so span 2 gives -1 and span 3 gives 67. A root of -10 plus 12 is 2, which is
// why C# 61 steps up to D 62.
TEST(MelodyOrnaments, ScaleNeighbourWalksTheScaleWithinTheSpan)
{
    struct Case {
        int pitch, direction, root;
        theory::ScaleId scale;
        int span, want;
    };
    const Case cases[] = {
        {64, +1, 0, kScaleIonian, 2, 65},           // E -> F, a semitone
        {64, -1, 0, kScaleIonian, 2, 62},           // E -> D, a tone
        {60, -1, 0, kScaleIonian, 2, 59},
        {64, +1, 0, kScaleMajorPentatonic, 2, -1},  // F and F# are out; G is 3 away
        {64, +1, 0, kScaleMajorPentatonic, 3, 67},
        {62, +1, 2, kScaleIonian, 2, 64},           // D major: D -> E
        {61, +1, -10, kScaleIonian, 2, 62},         // a root outside 0..11 wraps (D major)
        {127, +1, 0, kScaleIonian, 2, -1},          // leaves 0..127
        {0, -1, 0, kScaleIonian, 2, -1},
        {126, +1, 1, kScaleIonian, 2, -1},          // 127 is G, not in C# major; 128 is outside
        {60, +1, 0, kScaleIonian, 0, -1},           // no span, no neighbour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        EXPECT_EQ(scaleNeighbour(c.pitch, c.direction, c.root, c.scale, c.span), c.want);
    }
}

// Amount is clamped into 0..1: 1.7 becomes 1 and -0.5 becomes 0. The slide switch is copied from
// the post settings, and the remaining fields come out as the fixed values checked here.
TEST(MelodyOrnaments, ParamsFromThePostSettings)
{
    MelodyPostParams post;
    post.ornamentAmount = 1.7;
    post.slide = false;
    const OrnamentParams p = ornamentParamsFrom(post);
    EXPECT_EQ(p.amount, 1.0);
    EXPECT_TRUE(p.grace && p.trill && p.mordent);
    EXPECT_FALSE(p.slide);
    EXPECT_TRUE(p.bendSlides);
    EXPECT_EQ(p.bendRange, 2.0);
    EXPECT_EQ(p.graceLength, 0.125);
    EXPECT_EQ(p.minLength, 0.5);
    EXPECT_EQ(p.slideTime, 0.25);
    EXPECT_EQ(p.velocityDrop, 18);
    EXPECT_EQ(p.neighbourSpan, 2);
    post.ornamentAmount = -0.5;
    EXPECT_EQ(ornamentParamsFrom(post).amount, 0.0);
}

// Each case must return the very same clip data, count no figures and leave the generator
// untouched. A case with nothing to ornament must not consume randomness.
TEST(MelodyOrnaments, NothingToDoReturnsTheSameClipWithoutDrawing)
{
    const Clip plain = bentClip({at(1, 1, 64, 100), at(3, 1, 67, 100)});
    // The locked clip is rebuilt from a copy of the plain clip's data, so the clip-level lock is
    // its only difference.
    ClipData lockedData = plain.data();
    lockedData.locked = true;
    const Clip locked = makeClip(lockedData);
    // Chords and overlapping notes are never ornamented and draw nothing.
    const Clip chordsOnly =
        bentClip({at(1, 1, 60, 100), at(1, 1, 64, 100), at(3, 2, 67, 100), at(4, 1, 69, 100), at(4, 1, 72, 100)});
    // Short, locked, muted and ghost notes draw nothing either.
    NoteEvent lockedNote = at(1, 1, 64, 100), mutedNote = at(2, 1, 64, 100), ghostNote = at(3, 1, 64, 100);
    lockedNote.locked = true;
    mutedNote.muted = true;
    ghostNote.ghost = true;
    // The last note is 0.49 beats long, which counts as short here.
    const Clip unusable = bentClip({lockedNote, mutedNote, ghostNote, at(4, 0.49, 64, 100)});

    // A NaN amount must behave like amount 0: no chance draw at all.
    OrnamentParams nan = only(true, true, true, true);
    nan.amount = std::numeric_limits<double>::quiet_NaN();
    OrnamentParams zero = only(true, true, true, true);
    zero.amount = 0.0;

    struct Case {
        const char* name;
        Clip clip;
        OrnamentParams params;
    };
    const Case cases[] = {
        {"empty", bentClip({}), only(true, true, true, true)},
        {"locked clip", locked, only(true, true, true, true)},
        {"amount 0", plain, zero},
        {"amount NaN", plain, nan},
        {"chords and overlaps", chordsOnly, only(true, true, true, true)},
        {"unusable notes", unusable, only(true, true, true, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rng rng(3);
        // The state before the call proves that no uniform or below draw happened.
        const uint64_t before = rng.state();
        const OrnamentResult r = addOrnaments(c.clip, 0, kScaleIonian, c.params, rng);
        // sharesDataWith shows the input clip's data came back as it was, not as a rebuilt copy.
        EXPECT_TRUE(r.clip.sharesDataWith(c.clip));
        EXPECT_EQ(r.graces + r.slides + r.mordents + r.trills, 0);
        EXPECT_EQ(rng.state(), before);
    }
}

TEST(MelodyOrnaments, NoOfferedFigureReturnsTheSameClipAfterTheChanceDraw)
{
    // A 0.75-beat note at beat 0 with only grace and trill allowed: the grace
    // has no room before beat 0 and the note is too short for a trill.
    const Clip clip = bentClip({at(0, 0.75, 64, 100)});
    Rng rng(5);
    // The mirror replays the single chance draw the pass is expected to make before it finds no
    // figure to offer.
    Rng mirror(5);
    const OrnamentResult r = addOrnaments(clip, 0, kScaleIonian, only(true, false, false, true), rng);
    EXPECT_TRUE(r.clip.sharesDataWith(clip));
    mirror.uniform(); // the chance
    EXPECT_EQ(rng.state(), mirror.state());
}

// After a note is ornamented, the next note is skipped before any draw. Each ornamented note here
// costs one uniform and one below(3). The bound is 3 because the mordent, the only figure offered,
// carries a weight of 3. The 1-beat mordent becomes 0.125 on the note, 0.125 on its upper
// neighbour at 9 less velocity (100 to 91), and the remaining 0.75 on the note.
TEST(MelodyOrnaments, NeighbouringNotesAreNeverBothOrnamented)
{
    // Four back-to-back notes: 1 and 3 are ornamented; 2 and 4 are passed on
    // without a chance draw.
    const Clip clip = bentClip({at(1, 1, 64, 100), at(2, 1, 65, 100), at(3, 1, 67, 100), at(4, 1, 69, 100)});
    Rng rng(11);
    const OrnamentResult r = addOrnaments(clip, 0, kScaleIonian, only(false, false, true, false), rng);
    EXPECT_EQ(r.mordents, 2);
    Rng mirror(11);
    for (int i = 0; i < 2; ++i) {
        mirror.uniform();  // chance
        mirror.below(3);   // pick among the one offered figure
    }
    EXPECT_EQ(rng.state(), mirror.state());
    expectNotes(r.clip, {at(1, 0.125, 64, 100), at(1.125, 0.125, 65, 91), at(1.25, 0.75, 64, 100),
                         at(2, 1, 65, 100),
                         at(3, 0.125, 67, 100), at(3.125, 0.125, 69, 91), at(3.25, 0.75, 67, 100),
                         at(4, 1, 69, 100)});
}

// The figure weights are grace 4, slide 3, mordent 3 and trill 2, summing to 12, and they are laid
// out in offer order. For example, below(12) returning 8 falls in 7..9 and picks the mordent. Over
// 200 seeds, each figure must come up at least once.
TEST(MelodyOrnaments, FigureIsPickedByWeightInOfferOrder)
{
    // All four figures offered: below(12) picks grace 0..3, slide 4..6,
    // mordent 7..9, trill 10..11.
    const Clip clip = bentClip({at(1, 2, 64, 100)});
    int seen[4] = {};
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Rng mirror(seed);
        mirror.uniform();
        const uint32_t r = mirror.below(12);
        const int want = r < 4 ? 0 : r < 7 ? 1 : r < 10 ? 2 : 3;
        const OrnamentResult res = run(clip, only(true, true, true, true), seed);
        const int got[4] = {res.graces, res.slides, res.mordents, res.trills};
        for (int f = 0; f < 4; ++f)
            ASSERT_EQ(got[f], f == want ? 1 : 0) << "seed " << seed;
        ++seen[want];
    }
    for (int f = 0; f < 4; ++f)
        EXPECT_GT(seen[f], 0);
}

// The note at beat 0 uses one uniform for its chance and stops, since a grace has no room before
// it. It is not ornamented, so the E after it is not skipped. The E then draws its chance, then
// below(4) because only the grace weight is offered, then one uniform to choose the upper or lower
// neighbour.
TEST(MelodyOrnaments, GracePicksItsNeighbourAndCutsThePreviousNote)
{
    // E has both neighbours: upper (F) when 0.25 > one uniform draw, else lower (D).
    const Clip clip = bentClip({at(0, 1, 60, 100), at(1, 1, 64, 100)});
    int uppers = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        // The note at beat 0 draws its chance but has no room for a grace.
        Rng mirror(seed);
        mirror.uniform();
        mirror.uniform();
        mirror.below(4);
        const bool upper = 0.25 > mirror.uniform();
        uppers += upper;
        const OrnamentResult r = run(clip, only(true, false, false, false), seed);
        ASSERT_EQ(r.graces, 1);
        // The grace takes the last 0.125 beat before the E, at 18 less velocity (100 to 82), and
        // the C before it is cut from 1 to 0.875.
        expectNotes(r.clip, {at(0, 0.875, 60, 100), at(0.875, 0.125, upper ? 65 : 62, 82), at(1, 1, 64, 100)});
    }
    EXPECT_GT(uppers, 0);
    EXPECT_LT(uppers, 60);

    // No upper neighbour within two semitones (pentatonic E): always the lower
    // one, with no draw for the choice.
    const Clip penta = bentClip({at(1, 1, 64, 100)});
    Rng rng(9);
    // Mordent and trill are allowed too, but pentatonic E has no upper neighbour within reach, so
    // neither is offered. The pick bound stays 4.
    const OrnamentResult r = addOrnaments(penta, 0, kScaleMajorPentatonic, only(true, false, true, true), rng);
    EXPECT_EQ(r.graces, 1);
    expectNotes(r.clip, {at(0.875, 0.125, 62, 82), at(1, 1, 64, 100)});
    Rng mirror(9);
    mirror.uniform();
    mirror.below(4);
    EXPECT_EQ(rng.state(), mirror.state());

    // No lower neighbour (pentatonic G): always the upper one.
    const OrnamentResult g = run(bentClip({at(1, 1, 67, 100)}), only(true, false, false, false), 9, 0,
                                 kScaleMajorPentatonic);
    expectNotes(g.clip, {at(0.875, 0.125, 69, 82), at(1, 1, 67, 100)});
}

// A grace occupies the 0.125 beats before its note. It needs that slot to start at or after beat 0
// and the previous note to be unlocked. Once cut to the slot, the previous note must still last at
// least one grace length. At 0.8 + 0.2 the previous note would keep 0.075 and blocks the grace. At
// 0.75 + 0.25 it keeps exactly 0.125 and allows it.
TEST(MelodyOrnaments, GraceNeedsRoomBeforeTheNote)
{
    NoteEvent lockedBefore = at(0.5, 0.5, 60, 100);
    lockedBefore.locked = true;
    struct Case {
        const char* name;
        std::vector<NoteEvent> notes;
        bool offered;
    };
    const Case cases[] = {
        {"note at beat 0", {at(0, 1, 64, 100)}, false},
        {"grace fits exactly before beat 0.125", {at(0.125, 1, 64, 100)}, true},
        {"previous note locked", {lockedBefore, at(1, 1, 64, 100)}, false},
        {"previous note left shorter than the grace", {at(0.8, 0.2, 60, 100), at(1, 1, 64, 100)}, false},
        {"previous note left exactly a grace long", {at(0.75, 0.25, 60, 100), at(1, 1, 64, 100)}, true},
        {"previous note ends before the slot", {at(0, 0.5, 60, 100), at(1, 1, 64, 100)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip clip = bentClip(c.notes);
        const OrnamentResult r = run(clip, only(true, false, false, false));
        EXPECT_EQ(r.graces, c.offered ? 1 : 0);
        if (!c.offered) {
            EXPECT_TRUE(r.clip.sharesDataWith(clip));
            continue;
        }
        const double last = c.notes.back().start;
        const auto& out = r.clip->notes;
        ASSERT_EQ(out.size(), c.notes.size() + 1);
        // After sorting, the grace is the second-to-last note, just before the note it decorates.
        EXPECT_NEAR(out[out.size() - 2].start, last - 0.125, 1e-12);
        // Every earlier note must end no later than the grace slot starts, within rounding.
        for (size_t i = 0; i + 2 < out.size(); ++i)
            EXPECT_LE(out[i].start + out[i].length, last - 0.125 + 1e-12);
    }

    // When the grace has no room the other figures may still be picked.
    const OrnamentResult r = run(bentClip({lockedBefore, at(1, 1, 64, 100)}), only(true, false, true, false));
    EXPECT_EQ(r.mordents, 1);
}

// A slide leaves the notes unchanged and adds five bend points on the note's channel, 0.0625 apart
// over the 0.25 beats from the note start, ending at the centre 8192. A one-semitone slide with
// range 2 starts at 8192 - 8192 / 2 = 4096 and rises by 1024 per point. A two-semitone slide
// starts at 0 and rises by 2048. The draws are chance, the pick, and then the uniform that sets
// the slide size.
TEST(MelodyOrnaments, OneSemitoneSlideRisesToTheCentre)
{
    // Only the slide offered: s = 1 when the uniform after the pick is below 0.7.
    const Clip clip = bentClip({note(2, 1, 64, 3, 100)});
    int checked[3] = {};
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rng mirror(seed);
        mirror.uniform();
        mirror.below(3);
        const int s = mirror.uniform() < 0.7 ? 1 : 2;
        const OrnamentResult r = run(clip, only(false, true, false, false), seed);
        ASSERT_EQ(r.slides, 1);
        EXPECT_EQ(r.clip->notes, clip->notes);
        const std::vector<int32_t> want = s == 1 ? std::vector<int32_t>{4096, 5120, 6144, 7168, 8192}
                                                 : std::vector<int32_t>{0, 2048, 4096, 6144, 8192};
        ASSERT_EQ(r.clip->bends.size(), 5u);
        for (size_t j = 0; j < 5; ++j) {
            EXPECT_DOUBLE_EQ(r.clip->bends[j].time, 2 + 0.0625 * double(j));
            EXPECT_EQ(r.clip->bends[j].value, want[j]);
            EXPECT_EQ(r.clip->bends[j].channel, 3);
        }
        ++checked[s];
    }
    EXPECT_GT(checked[1], 0);
    EXPECT_GT(checked[2], 0);

    // A range below two semitones caps the slide at one: 8192 - 1 x 0.75 / 1.5 x 8192 = 4096.
    OrnamentParams p = only(false, true, false, false);
    p.bendRange = 1.5;
    const OrnamentResult r = run(clip, p, 1);
    ASSERT_EQ(r.clip->bends.size(), 5u);
    EXPECT_EQ(r.clip->bends[0].value, 2731); // 8192 - 8192 / 1.5, rounded
    // The second point lies a quarter of the way from 2731 to 8192: 2731 + 5461 / 4 is about 4096.
    EXPECT_EQ(r.clip->bends[1].value, 4096);
}

// A slide is offered only when a few conditions hold. Bend slides must be enabled and the bend
// range must be at least one semitone. The note must last at least two slide times (0.49 < 2 x
// 0.25). No existing bend may lie within 1e-6 before the note start or anywhere up to the slide's
// end at 2.25, on any channel. minLength is lowered to 0.25 so that only the slide's own length
// rule rejects the 0.49-beat note.
TEST(MelodyOrnaments, SlideNeedsAFreeStartAndEnoughRange)
{
    struct Case {
        const char* name;
        std::vector<BendPoint> bends;
        double range;
        bool bendSlides;
        double length;
        bool offered;
    };
    const Case cases[] = {
        {"free", {}, 2.0, true, 1.0, true},
        {"bend at the note start", {{2.0, 9000, 1}}, 2.0, true, 1.0, false},
        {"bend just before the start", {{2.0 - 1e-6, 9000, 1}}, 2.0, true, 1.0, false},
        {"bend well before the start", {{2.0 - 2e-6, 9000, 1}}, 2.0, true, 1.0, true},
        {"bend at the slide's end", {{2.25, 9000, 5}}, 2.0, true, 1.0, false},
        {"bend after the slide", {{2.2500001, 9000, 1}}, 2.0, true, 1.0, true},
        {"range below one semitone", {}, 0.99, true, 1.0, false},
        {"slides not drawn as bends", {}, 2.0, false, 1.0, false},
        {"note shorter than two slide times", {}, 2.0, true, 0.49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrnamentParams p = only(false, true, false, false);
        p.bendRange = c.range;
        p.bendSlides = c.bendSlides;
        p.minLength = 0.25;
        const OrnamentResult r = run(bentClip({at(2, c.length, 64, 100)}, c.bends), p);
        EXPECT_EQ(r.slides, c.offered ? 1 : 0);
    }
}

// Both figures need an upper scale neighbour. At 0.5 and 0.75 beats the mordent fits but the trill
// does not; at 1 beat both fit.
TEST(MelodyOrnaments, MordentAndTrillNeedAnUpperNeighbourAndLength)
{
    struct Case {
        const char* name;
        double length;
        theory::ScaleId scale;
        bool mordent, trill;
    };
    const Case cases[] = {
        {"0.75 beat: mordent, no trill", 0.75, kScaleIonian, true, false},
        {"0.5 beat: mordent", 0.5, kScaleIonian, true, false},
        {"1 beat: both", 1.0, kScaleIonian, true, true},
        {"no upper neighbour", 2.0, kScaleMajorPentatonic, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip clip = bentClip({at(1, c.length, 64, 100)});
        EXPECT_EQ(run(clip, only(false, false, true, false), 7, 0, c.scale).mordents, c.mordent ? 1 : 0);
        EXPECT_EQ(run(clip, only(false, false, false, true), 7, 0, c.scale).trills, c.trill ? 1 : 0);
    }
}

// The trill notes alternate upper neighbour and note, 0.125 each, at 9 less velocity. A 1-beat
// note keeps its first half beat, and its last half beat holds 4 notes. The 3-beat note keeps 2
// beats, and its last beat holds 8 notes.
TEST(MelodyOrnaments, TrillFillsTheEndOfTheNote)
{
    // One beat: the last half beat, two pairs; two beats or more: the last beat, four pairs.
    const OrnamentResult one = run(bentClip({at(1, 1, 60, 100)}), only(false, false, false, true));
    ASSERT_EQ(one.trills, 1);
    expectNotes(one.clip, {at(1, 0.5, 60, 100), at(1.5, 0.125, 62, 91), at(1.625, 0.125, 60, 91),
                           at(1.75, 0.125, 62, 91), at(1.875, 0.125, 60, 91)});

    const OrnamentResult three = run(bentClip({at(0, 3, 64, 5)}), only(false, false, false, true));
    ASSERT_EQ(three.trills, 1);
    const auto& n = three.clip->notes;
    ASSERT_EQ(n.size(), 9u);
    EXPECT_DOUBLE_EQ(n[0].length, 2.0);
    for (size_t j = 1; j < 9; ++j) {
        EXPECT_DOUBLE_EQ(n[j].start, 2.0 + 0.125 * double(j - 1));
        EXPECT_EQ(n[j].pitch, j % 2 == 1 ? 65 : 64);
        // Velocity 5 - 9 = -4 is held at the minimum of 1.
        EXPECT_EQ(n[j].velocity, 1); // 5 - 9, held at 1
    }
}

// Added notes copy the channel and all four offsets of their source note and are marked generated.
// They do not take its edited, locked, ghost or muted flags.
TEST(MelodyOrnaments, AddedNotesCarryTheNotesChannelAndOffsets)
{
    NoteEvent n = note(1, 1, 60, 5, 100);
    n.edited = true;
    n.startOffset = 3;
    n.shift = -2;
    n.endOffset = 4;
    n.velocityOffset = 5;
    const OrnamentResult r = run(bentClip({n}), only(false, false, true, false));
    ASSERT_EQ(r.clip->notes.size(), 3u);
    EXPECT_TRUE(r.clip->notes[0].edited); // the note itself keeps its flags
    EXPECT_FALSE(r.clip->notes[0].generated);
    for (size_t i = 1; i < 3; ++i) {
        const NoteEvent& a = r.clip->notes[i];
        EXPECT_TRUE(a.generated);
        EXPECT_FALSE(a.edited || a.locked || a.ghost || a.muted);
        EXPECT_EQ(a.channel, 5);
        EXPECT_EQ(a.startOffset, 3);
        EXPECT_EQ(a.shift, -2);
        EXPECT_EQ(a.endOffset, 4);
        EXPECT_EQ(a.velocityOffset, 5);
    }
}

// A seeded run over a whole melody at amount 0.6, in D dorian with key 2. The counts, selected
// notes, bend points, clip hash and final generator state are all pinned. Any change to
// eligibility, draw order or figure shapes shows up here.
TEST(MelodyOrnaments, GoldenMelody)
{
    // Four bars of a D-dorian melody with a dyad, a locked note and a bend lane.
    std::vector<NoteEvent> notes;
    const int pitches[] = {62, 65, 69, 67, 65, 64, 62, 60, 62, 64, 65, 69, 72, 71, 69, 67};
    const double lengths[] = {1, 0.5, 0.5, 1, 0.75, 0.25, 1.5, 0.5, 1, 1, 0.5, 0.5, 2, 1, 0.5, 0.5};
    double t = 0;
    for (size_t i = 0; i < 16; ++i) {
        notes.push_back(note(t, lengths[i], pitches[i], 4, 90 + int(i)));
        t += lengths[i];
    }
    // The locked note cannot be ornamented and cannot be cut for a grace.
    notes[9].locked = true;
    // A second note at note 5's start and length turns that spot into a dyad, which is never
    // ornamented.
    notes.push_back(note(notes[5].start, notes[5].length, 57, 4, 70));
    // The clip's own bend at beat 12 on channel 4; slides must keep clear of it.
    const Clip clip = bentClip(notes, {{12.0, 9000, 4}}, 16.0);

    OrnamentParams p;
    p.amount = 0.6;
    Rng rng(0xA11CF);
    const OrnamentResult r = addOrnaments(clip, 2, theory::kScaleDorian, p, rng);
    EXPECT_EQ(r.graces, 3);
    EXPECT_EQ(r.slides, 2);
    EXPECT_EQ(r.mordents, 1);
    EXPECT_EQ(r.trills, 1);
    const auto& n = r.clip->notes;
    ASSERT_EQ(n.size(), 26u);
    ASSERT_EQ(r.clip->bends.size(), 11u);
    // A grace on the lower neighbour G before A, the F before it cut short.
    EXPECT_EQ(n[1], note(1, 0.375, 65, 4, 91));
    // G 67 is A's lower dorian neighbour. Its velocity is the A's 92 - 18 = 74.
    NoteEvent grace = note(1.375, 0.125, 67, 4, 74);
    grace.generated = true;
    EXPECT_EQ(n[2], grace);
    // The trill on D fills its last half beat with D-E pairs.
    EXPECT_EQ(n[11], note(6, 0.5, 62, 4, 98));
    EXPECT_EQ(n[12].pitch, 64);
    EXPECT_EQ(n[12].start, 6.5);
    EXPECT_EQ(n[15].pitch, 62);
    EXPECT_EQ(n[15].velocity, 89);
    // A two-semitone slide into the first note; the clip's own bend stays.
    EXPECT_EQ(r.clip->bends[0], (BendPoint{0.0, 0, 4}));
    EXPECT_EQ(r.clip->bends[5], (BendPoint{4.0, 4096, 4}));
    // Bends are sorted by time, so the clip's own point at beat 12 comes last.
    EXPECT_EQ(r.clip->bends[10], (BendPoint{12.0, 9000, 4}));
    // The hash covers the whole resulting clip, so any change to a note or bend alters it.
    EXPECT_EQ(clipHash(r.clip), 0xE68AFB50DE887E25ULL);
    EXPECT_EQ(rng.state(), 0x17B2E3DF2579FE8AULL); // the number of draws is pinned too
}

// Each helper must change only its own lane and keep ccs, length and genVariation. Appended notes
// are re-sorted by start, so the note at 0 comes before the one at 2. The bend at 0.25 likewise
// lands before the one at 1.0. replaceNotesAppendBends swaps the notes out entirely but keeps the
// old bends and adds the new one after them.
TEST(MelodyOrnaments, ClipCopyHelpersKeepEverythingElse)
{
    ClipData d;
    d.length = 6.0;
    d.genVariation = 3;
    d.notes = {at(2, 1, 60, 100)};
    d.bends = {{1.0, 100, 1}};
    d.ccs = {{0.5, 1, 64, 2}};
    const Clip c = makeClip(d);

    const Clip notesAdded = appendNotes(c, {at(0, 1, 50, 90)});
    ASSERT_EQ(notesAdded->notes.size(), 2u);
    EXPECT_EQ(notesAdded->notes[0].pitch, 50); // re-sorted
    EXPECT_EQ(notesAdded->bends, c->bends);
    EXPECT_EQ(notesAdded->ccs, c->ccs);
    EXPECT_EQ(notesAdded->genVariation, 3u);
    EXPECT_EQ(notesAdded->length, 6.0);

    const Clip bendsAdded = appendBends(c, {{0.25, 9000, 2}});
    ASSERT_EQ(bendsAdded->bends.size(), 2u);
    EXPECT_EQ(bendsAdded->bends[0].value, 9000);
    EXPECT_EQ(bendsAdded->notes, c->notes);

    const Clip replaced = replaceNotesAppendBends(c, {at(3, 1, 70, 80)}, {{2.0, 0, 1}});
    ASSERT_EQ(replaced->notes.size(), 1u);
    EXPECT_EQ(replaced->notes[0].pitch, 70);
    ASSERT_EQ(replaced->bends.size(), 2u);
    EXPECT_EQ(replaced->bends[1].value, 0);
    EXPECT_EQ(replaced->ccs, c->ccs);
}

} // namespace
} // namespace qv::gen
