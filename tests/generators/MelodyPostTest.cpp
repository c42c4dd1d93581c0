#include "generators/MelodyPost.h"

#include "generators/MelodyOrnaments.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NonFinite.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace qv::gen {
namespace {

using test::clipHash;
using test::clipOf;
using test::locked;
using test::pitchesOf;
using test::note;
using theory::kScaleAeolian;
using theory::kScaleIonian;

using test::kNaN;

// The generator `draws` uniform values after a fresh one of this seed.
Rng advanced(uint64_t seed, int draws)
{
    Rng r(seed);
    for (int i = 0; i < draws; ++i)
        r.uniform();
    return r;
}

bool sameState(const Rng& a, const Rng& b)
{
    return a.state() == b.state() && a.inc() == b.inc();
}

NoteEvent generatedNote(double start, double length, int pitch, int velocity)
{
    NoteEvent n = note(start, length, pitch, 4, velocity);
    n.generated = true;
    return n;
}

Clip withBends(const Clip& c, std::vector<BendPoint> bends)
{
    ClipData d = c.data();
    d.bends = std::move(bends);
    return makeClip(std::move(d));
}

// ---------------------------------------------------------------- the stage

TEST(MelodyPost, AnyActiveAndSwingActive)
{
    struct Case {
        const char* name;
        void (*set)(MelodyPostParams&);
        bool any;
        bool swing;
    };
    const Case cases[] = {
        {"defaults", [](MelodyPostParams&) {}, false, false},
        {"swing at the threshold", [](MelodyPostParams& p) { p.swing = 50.000000001; }, false, false},
        {"swing just above", [](MelodyPostParams& p) { p.swing = 50.00000001; }, true, true},
        {"swing 90 acts as 75", [](MelodyPostParams& p) { p.swing = 90; }, true, true},
        {"swing 40 acts as 50", [](MelodyPostParams& p) { p.swing = 40; }, false, false},
        {"swing NaN", [](MelodyPostParams& p) { p.swing = kNaN; }, false, false},
        {"ornaments without a figure",
         [](MelodyPostParams& p) {
             p.ornamentAmount = 0.5;
             p.grace = p.slide = p.trill = p.mordent = false;
         },
         false, false},
        {"ornaments with a mordent",
         [](MelodyPostParams& p) {
             p.ornamentAmount = 0.5;
             p.grace = p.slide = p.trill = false;
         },
         true, false},
        {"figures without an amount", [](MelodyPostParams& p) { p.ornamentAmount = 0.0; }, false, false},
        {"octave jumps", [](MelodyPostParams& p) { p.octaveJumpChance = 0.1; }, true, false},
        {"vibrato", [](MelodyPostParams& p) { p.vibratoAmount = 0.1; }, true, false},
        {"vibrato NaN", [](MelodyPostParams& p) { p.vibratoAmount = kNaN; }, false, false},
        {"counter", [](MelodyPostParams& p) { p.counter = true; }, true, false},
        {"spice and follow do not count",
         [](MelodyPostParams& p) {
             p.tripletSpice = 1.0;
             p.followClip = true;
             p.smart = false;
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MelodyPostParams p;
        c.set(p);
        EXPECT_EQ(p.anyActive(), c.any);
        EXPECT_EQ(p.swingActive(), c.swing);
    }
}

TEST(MelodyPost, ContextFromTheSong)
{
    SongSettings s;
    s.key = -1;
    s.scale = kScaleAeolian;
    s.seed = 0xC0FFEE;
    s.variation = {5, 6, 7, 8};
    const MelodyPostContext ctx = makeMelodyPostContext(s, nullptr);
    EXPECT_EQ(ctx.keyRoot, 11);
    EXPECT_EQ(ctx.scale, kScaleAeolian);
    // The same seed as the melody generator's own stream.
    EXPECT_EQ(ctx.seed, hash3(0xC0FFEE, 3, 8));
    Rng fromContext(ctx.seed);
    Rng melody = layerRng(s, LayerId::Melody);
    EXPECT_EQ(fromContext.next64(), melody.next64());
    EXPECT_FALSE(ctx.bassClip.has_value());

    const Clip emptyBass = clipOf({});
    EXPECT_FALSE(makeMelodyPostContext(s, &emptyBass).bassClip.has_value());
    const Clip bass = clipOf({note(0, 1, 40)});
    const MelodyPostContext withBass = makeMelodyPostContext(s, &bass);
    ASSERT_TRUE(withBass.bassClip.has_value());
    EXPECT_TRUE(withBass.bassClip->sharesDataWith(bass));

    s.scale = 40; // not a scale: the major scale stands in
    EXPECT_EQ(makeMelodyPostContext(s, nullptr).scale, kScaleIonian);
}

TEST(MelodyPost, NothingToDoReturnsTheVeryClip)
{
    MelodyPostParams all;
    all.swing = 66;
    all.ornamentAmount = 1;
    all.octaveJumpChance = 1;
    all.vibratoAmount = 1;
    all.counter = true;
    const MelodyPostContext ctx = makeMelodyPostContext(SongSettings{}, nullptr);
    const Clip melody = clipOf({note(0, 2, 72), note(2, 2, 76), note(4, 4, 74)}, 12);
    const Clip lockedMelody = clipOf(melody->notes, 12, true);
    const Clip empty = clipOf({}, 12);

    EXPECT_TRUE(postProcessMelody(melody, MelodyPostParams{}, ctx).sharesDataWith(melody));
    EXPECT_TRUE(postProcessMelody(lockedMelody, all, ctx).sharesDataWith(lockedMelody));
    EXPECT_TRUE(postProcessMelody(empty, all, ctx).sharesDataWith(empty));
    // Active settings that find nothing to change: an 8-beat melody has no
    // movable segment when jumps are all that is on.
    MelodyPostParams jumpsOnly;
    jumpsOnly.octaveJumpChance = 1;
    const Clip short8 = clipOf({note(0, 2, 72)}, 8);
    EXPECT_TRUE(postProcessMelody(short8, jumpsOnly, ctx).sharesDataWith(short8));
}

TEST(MelodyPost, EachStepDrawsFromItsOwnStream)
{
    SongSettings s;
    s.seed = 99;
    const MelodyPostContext ctx = makeMelodyPostContext(s, nullptr);
    // Long single notes in C major.
    const Clip melody = clipOf({note(0, 2, 72), note(2, 2, 76), note(4, 2, 74), note(6, 2, 79),
                                note(8, 2, 77), note(10, 2, 76), note(12, 4, 72)},
                               16);

    MelodyPostParams vib;
    vib.vibratoAmount = 0.5;
    Rng rng4(hash3(ctx.seed, stageTag("MP"), 4));
    VibratoParams vp;
    vp.chance = 0.5;
    const Clip vibratoAlone = addVibratoBends(melody, vp, rng4);
    ASSERT_FALSE(vibratoAlone.sharesDataWith(melody));
    const Clip viaStage = postProcessMelody(melody, vib, ctx);
    EXPECT_EQ(viaStage.data(), vibratoAlone.data());

    // Adding a mixed counter line changes none of the vibrato's choices, and
    // the counter notes, added after it, never stop a note from taking one.
    MelodyPostParams both = vib;
    both.counter = true;
    both.counterInterval = CounterInterval::Mixed;
    const Clip withCounter = postProcessMelody(melody, both, ctx);
    EXPECT_EQ(withCounter->bends, vibratoAlone->bends);
    Rng rng2(hash3(ctx.seed, stageTag("MP"), 2));
    CounterParams cp;
    cp.interval = CounterInterval::Mixed;
    const CounterResult counter = makeCounterLine(melody, 0, kScaleIonian, cp, rng2);
    EXPECT_EQ(withCounter->notes.size(), melody->notes.size() + counter.clip->notes.size());
    EXPECT_GT(counter.placed, 0);
    EXPECT_GT(counter.sixths, 0);
    EXPECT_LT(counter.sixths, counter.placed);

    // Octave jumps come first, from stream 1; the counter line follows the moved melody.
    MelodyPostParams jumps;
    jumps.octaveJumpChance = 1.0;
    jumps.counter = true;
    const Clip jumped = postProcessMelody(melody, jumps, ctx);
    // 16 beats: the notes of beats 4..12 move up an octave, and their counter notes with them.
    const std::vector<int> want{69, 72, 72, 76, 83, 86, 88, 91, 86, 89, 84, 88, 69, 72};
    EXPECT_EQ(pitchesOf(jumped), want);
}

TEST(MelodyPost, CounterNotesAreSwungButNotOrnamented)
{
    const MelodyPostContext ctx = makeMelodyPostContext(SongSettings{}, nullptr);
    const Clip melody = clipOf({note(0.5, 0.5, 72), note(1.5, 2.5, 76)}, 4);
    MelodyPostParams p;
    p.counter = true;
    p.vibratoAmount = 1.0;
    p.swing = 60;
    const Clip out = postProcessMelody(melody, p, ctx);
    ASSERT_EQ(out->notes.size(), 4u);
    // Both voices start at the swung 0.6 and 1.6 (0.5 and 1.5 are offbeat eighths).
    for (size_t i : {0, 1}) {
        EXPECT_NEAR(out->notes[i].start, 0.6, 1e-12);
        EXPECT_NEAR(out->notes[i].length, 0.4, 1e-12);
    }
    EXPECT_EQ(out->notes[0].pitch, 69);
    EXPECT_TRUE(out->notes[0].generated);
    EXPECT_EQ(out->notes[2].pitch, 72);
    EXPECT_NEAR(out->notes[2].start, 1.6, 1e-12);
    // The long lead note has vibrato; its counter note would have blocked it
    // had it been there before the vibrato step. Bend times are swung as well.
    ASSERT_FALSE(out->bends.empty());
    EXPECT_EQ(out->bends.back().time, 4.0);
    EXPECT_NEAR(out->bends.front().time, applySwing(1.5 + 0.4 * 2.5, 0.5, 60), 1e-12);
}

TEST(MelodyPost, EighthSwing)
{
    const MelodyPostContext ctx = makeMelodyPostContext(SongSettings{}, nullptr);
    ClipData d;
    d.length = 4;
    d.genVariation = 2;
    d.notes = {note(0, 0.5, 60), note(0.5, 0.5, 62), locked(note(1.5, 0.5, 64)), note(2.25, 1, 65)};
    d.bends = {{0.5, 9000, 1}};
    d.ccs = {{1.5, 1, 64, 1}};
    const Clip melody = makeClip(d);

    MelodyPostParams p;
    p.swing = 50.000000001;
    EXPECT_TRUE(postProcessMelody(melody, p, ctx).sharesDataWith(melody));

    p.swing = 60;
    const Clip out = postProcessMelody(melody, p, ctx);
    const auto& n = out->notes;
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0].start, 0.0);
    EXPECT_NEAR(n[0].length, 0.6, 1e-12);
    EXPECT_NEAR(n[1].start, 0.6, 1e-12);
    EXPECT_NEAR(n[1].length, 0.4, 1e-12);
    EXPECT_EQ(n[2], d.notes[2]); // locked notes keep their place
    EXPECT_NEAR(n[3].start, 2.3, 1e-12);
    EXPECT_NEAR(n[3].length, applySwing(3.25, 0.5, 60) - 2.3, 1e-12);
    EXPECT_NEAR(out->bends[0].time, 0.6, 1e-12);
    EXPECT_NEAR(out->ccs[0].time, 1.6, 1e-12);
    EXPECT_EQ(out->genVariation, 2u);
    EXPECT_EQ(out->length, 4.0);
}

// ---------------------------------------------------------------- octave jumps

TEST(OctaveJumps, OnlyInnerSegmentsMove)
{
    // Starts at the edges of the 4-beat segments of a 16-beat melody; a note
    // within 1e-9 before a boundary belongs to the next segment.
    const Clip clip = clipOf({note(0, 1, 60), note(3.5, 0.5, 61), note(4 - 5e-10, 1, 62), note(7.75, 0.25, 63),
                              note(8, 1, 64), note(12 - 5e-10, 1, 65), note(12, 1, 66), note(15, 1, 67)},
                             16);
    OctaveJumpParams p;
    p.chance = 1.0;
    Rng rng(1);
    const OctaveJumpResult r = applyOctaveJumps(clip, p, rng);
    EXPECT_EQ(r.jumps, 2);
    EXPECT_EQ(pitchesOf(r.clip), (std::vector<int>{60, 61, 74, 75, 76, 65, 66, 67}));
    EXPECT_TRUE(sameState(rng, advanced(1, 2)));

    // 8 beats: two segments, nothing can move and nothing is drawn.
    const Clip short8 = clipOf({note(0, 1, 60), note(4, 1, 62), note(7, 1, 64)}, 8);
    Rng rng8(1);
    const OctaveJumpResult r8 = applyOctaveJumps(short8, p, rng8);
    EXPECT_EQ(r8.jumps, 0);
    EXPECT_TRUE(r8.clip.sharesDataWith(short8));
    EXPECT_TRUE(sameState(rng8, Rng(1)));

    // 8.5 beats make three segments, the middle one movable.
    const Clip odd = clipOf({note(0, 1, 60), note(4, 1, 62), note(8, 0.5, 64)}, 8.5);
    Rng rngOdd(1);
    EXPECT_EQ(pitchesOf(applyOctaveJumps(odd, p, rngOdd).clip), (std::vector<int>{60, 74, 64}));
}

TEST(OctaveJumps, LockedOrEmptySegmentsDrawNothing)
{
    // Segment 1 holds a locked note, segment 2 is empty, segment 3 is inner and free.
    const Clip clip = clipOf({note(0, 1, 60), note(4, 1, 62), locked(note(5, 1, 64)), note(12, 1, 65),
                              note(16, 1, 67)},
                             20);
    OctaveJumpParams p;
    p.chance = 1.0;
    Rng rng(5);
    const OctaveJumpResult r = applyOctaveJumps(clip, p, rng);
    EXPECT_EQ(pitchesOf(r.clip), (std::vector<int>{60, 62, 64, 77, 67}));
    EXPECT_TRUE(sameState(rng, advanced(5, 1)));

    // Chance 0 still draws once per movable segment and changes nothing.
    p.chance = 0.0;
    Rng rng0(5);
    const OctaveJumpResult r0 = applyOctaveJumps(clip, p, rng0);
    EXPECT_EQ(r0.jumps, 0);
    EXPECT_TRUE(r0.clip.sharesDataWith(clip));
    EXPECT_TRUE(sameState(rng0, advanced(5, 1)));

    // No work at all: a locked clip, no notes, a segment length of 0 or NaN.
    const Clip lockedClip = clipOf(clip->notes, 20, true);
    const Clip empty = clipOf({}, 20);
    for (double seg : {4.0, 0.0, kNaN}) {
        OctaveJumpParams q = p;
        q.chance = 1.0;
        q.segmentBeats = seg;
        for (const Clip* c : {&lockedClip, &empty, &clip}) {
            if (seg == 4.0 && c == &clip)
                continue;
            Rng none(5);
            EXPECT_TRUE(applyOctaveJumps(*c, q, none).clip.sharesDataWith(*c));
            EXPECT_TRUE(sameState(none, Rng(5)));
        }
    }
}

TEST(OctaveJumps, ShiftsStayInsideTheLimits)
{
    struct Case {
        const char* name;
        int lowPitch, highPitch;
        int low, high;
        bool upFirst;
        int shift; // 0: the segment stays
    };
    const Case cases[] = {
        {"up first", 60, 67, 0, 127, true, 12},
        {"down first", 60, 67, 0, 127, false, -12},
        {"up would pass 127", 100, 118, 0, 127, true, -12},
        {"down would pass 0", 5, 20, 0, 127, false, 12},
        {"both ways out of 0..127", 10, 120, 0, 127, true, 0},
        {"up would pass high", 60, 67, 0, 72, true, -12},
        {"down would pass low", 60, 67, 55, 127, false, 12},
        {"both ways out of low..high", 60, 67, 50, 75, true, 0},
        {"exactly at the limits", 48, 60, 36, 72, true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip clip = clipOf({note(0, 1, 64), note(4, 1, c.lowPitch), note(5, 1, c.highPitch), note(8, 1, 64)},
                                 12);
        OctaveJumpParams p;
        p.chance = 1.0;
        p.low = c.low;
        p.high = c.high;
        p.upFirst = c.upFirst;
        Rng rng(2);
        const OctaveJumpResult r = applyOctaveJumps(clip, p, rng);
        EXPECT_EQ(r.jumps, c.shift != 0 ? 1 : 0);
        EXPECT_EQ(pitchesOf(r.clip), (std::vector<int>{64, c.lowPitch + c.shift, c.highPitch + c.shift, 64}));
        EXPECT_EQ(r.clip.sharesDataWith(clip), c.shift == 0);
    }
}

// ---------------------------------------------------------------- counter line

CounterResult counterOf(const Clip& clip, const CounterParams& p, uint64_t seed = 3, int key = 0,
                        theory::ScaleId scale = kScaleIonian)
{
    Rng rng(seed);
    return makeCounterLine(clip, key, scale, p, rng);
}

TEST(CounterLine, ThirdsAndSixthsBelowTheLead)
{
    // C major: C5 -> A4 / E4, E5 -> C5 / G4, F#5 (out of scale) -> D5 / A4.
    const Clip melody = clipOf({note(0, 1, 72), note(1, 1, 76), note(2, 1, 78)}, 4);
    CounterParams thirds;
    CounterParams sixths;
    sixths.interval = CounterInterval::Sixths;
    EXPECT_EQ(pitchesOf(counterOf(melody, thirds).clip), (std::vector<int>{69, 72, 74}));
    const CounterResult s = counterOf(melody, sixths);
    EXPECT_EQ(pitchesOf(s.clip), (std::vector<int>{64, 67, 69}));
    EXPECT_EQ(s.placed, 3);
    EXPECT_EQ(s.sixths, 3);
    EXPECT_EQ(s.skipped, 0);
    // In A minor pentatonic the walk uses the scale's own steps: C5 -> G4 / C4.
    const Clip c5 = clipOf({note(0, 1, 72)});
    EXPECT_EQ(pitchesOf(counterOf(c5, thirds, 3, 9, theory::kScaleMinorPentatonic).clip), std::vector<int>{67});
    // D major (key 2): D5 -> B4.
    EXPECT_EQ(pitchesOf(counterOf(clipOf({note(0, 1, 74)}), thirds, 3, 2).clip), std::vector<int>{71});
}

TEST(CounterLine, OneNotePerOnsetBelowTheHighestTone)
{
    NoteEvent muted = note(3, 1, 84);
    muted.muted = true;
    NoteEvent ghost = note(3, 1, 83);
    ghost.ghost = true;
    // A triad, a dyad on a second onset within 1e-9, a muted and a ghost note over a plain one.
    const Clip melody = clipOf({note(0, 1, 60), note(0, 1, 64), note(0, 1, 67), note(1, 1, 72),
                                note(1 + 5e-10, 1, 76), muted, ghost, note(3, 1, 65)},
                               4);
    const CounterResult r = counterOf(melody, CounterParams{});
    EXPECT_EQ(r.placed, 3);
    EXPECT_EQ(pitchesOf(r.clip), (std::vector<int>{64, 72, 62}));
    EXPECT_EQ(r.clip->notes[1].start, 1 + 5e-10); // the start of the note that won the onset
    EXPECT_EQ(r.clip->length, 4.0);
    EXPECT_FALSE(r.clip->locked);
}

TEST(CounterLine, FallbacksAndSkips)
{
    CounterParams thirds;
    // At the bottom: D3's third B2 and sixth F2 are below 48.
    const CounterResult low = counterOf(clipOf({note(0, 1, 50), note(1, 1, 72)}), thirds);
    EXPECT_EQ(low.skipped, 1);
    EXPECT_EQ(low.placed, 1);
    EXPECT_EQ(pitchesOf(low.clip), std::vector<int>{69});
    // E3: the third C3 is fine, the sixth G2 is below 48, so sixths fall back to the third.
    CounterParams sixths;
    sixths.interval = CounterInterval::Sixths;
    const CounterResult back = counterOf(clipOf({note(0, 1, 52)}), sixths);
    EXPECT_EQ(pitchesOf(back.clip), std::vector<int>{48});
    EXPECT_EQ(back.sixths, 0);
    // A lowest below 0 still never places a negative pitch.
    CounterParams anyLow;
    anyLow.lowest = -20;
    EXPECT_EQ(counterOf(clipOf({note(0, 1, 1)}), anyLow).skipped, 1);
    // No lead note at all: an empty clip of the melody's length.
    const CounterResult none = counterOf(clipOf({}, 8), thirds);
    EXPECT_EQ(none.clip->notes.size(), 0u);
    EXPECT_EQ(none.clip->length, 8.0);
}

TEST(CounterLine, AvoidsSemitonesAgainstTheBass)
{
    // Lead C5 over a bass: the third A4 clashes with a sounding A#2 or G#2,
    // so the sixth E4 is placed; a muted bass note or one that has ended does not count.
    struct Case {
        const char* name;
        NoteEvent bass;
        int want;
        int sixths;
    };
    NoteEvent mutedBass = note(0, 4, 46);
    mutedBass.muted = true;
    const Case cases[] = {
        {"A# sounding", note(0, 4, 46), 64, 1},
        {"G# sounding from earlier", note(0.5, 4, 44), 64, 1},
        {"muted", mutedBass, 69, 0},
        {"ended at the lead start", note(0, 1, 46), 69, 0},
        {"starts within 1e-9 after", note(1 + 5e-10, 1, 46), 64, 1},
        {"starts after the lead", note(1.5, 1, 46), 69, 0},
        {"a whole tone away", note(0, 4, 47), 69, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CounterParams p;
        p.bassClip = clipOf({c.bass});
        const CounterResult r = counterOf(clipOf({note(1, 1, 72)}), p);
        EXPECT_EQ(pitchesOf(r.clip), std::vector<int>{c.want});
        EXPECT_EQ(r.sixths, c.sixths);
    }
    // Both intervals clash: F2 against E4, A#2 against A4.
    CounterParams both;
    both.bassClip = clipOf({note(0, 4, 46), note(0, 4, 41)});
    EXPECT_EQ(counterOf(clipOf({note(1, 1, 72)}), both).skipped, 1);
}

TEST(CounterLine, NoteFieldsVelocityAndChannel)
{
    NoteEvent lead = note(1, 1.5, 72, 5, 101);
    lead.edited = true;
    lead.startOffset = 3;
    lead.shift = -2;
    lead.endOffset = 4;
    lead.velocityOffset = 5;
    const Clip melody = clipOf({lead, note(3, 1, 76, 5, 1)}, 4);

    const CounterResult r = counterOf(melody, CounterParams{});
    ASSERT_EQ(r.clip->notes.size(), 2u);
    const NoteEvent& n = r.clip->notes[0];
    EXPECT_EQ(n.start, 1.0);
    EXPECT_EQ(n.length, 1.5);
    EXPECT_EQ(n.velocity, 80); // 101 x 80 / 100 in whole numbers
    EXPECT_EQ(n.channel, 5);
    EXPECT_TRUE(n.generated);
    EXPECT_FALSE(n.edited || n.locked || n.ghost || n.muted);
    EXPECT_EQ(n.startOffset, 3);
    EXPECT_EQ(n.shift, -2);
    EXPECT_EQ(n.endOffset, 4);
    EXPECT_EQ(n.velocityOffset, 5);
    EXPECT_EQ(r.clip->notes[1].velocity, 1); // 1 x 80 / 100 is 0, clamped to 1

    CounterParams p;
    p.channel = 20;
    p.velocityPct = 1000;
    const CounterResult loud = counterOf(melody, p);
    EXPECT_EQ(loud.clip->notes[0].channel, 16);
    EXPECT_EQ(loud.clip->notes[0].velocity, 127);
    p.channel = 9;
    p.velocityPct = std::numeric_limits<int32_t>::max(); // no overflow
    EXPECT_EQ(counterOf(melody, p).clip->notes[1].channel, 9);
    EXPECT_EQ(counterOf(melody, p).clip->notes[1].velocity, 127);
}

TEST(CounterLine, MixedDrawsOncePerLeadNote)
{
    const Clip melody = clipOf({note(0, 1, 72), note(1, 1, 50), note(2, 1, 76)}, 4);
    CounterParams p;
    p.interval = CounterInterval::Mixed;
    for (double chance : {0.0, 1.0}) {
        p.sixthChance = chance;
        Rng rng(11);
        const CounterResult r = makeCounterLine(melody, 0, kScaleIonian, p, rng);
        EXPECT_EQ(r.skipped, 1); // the low D3 still costs its draw
        EXPECT_EQ(r.sixths, chance > 0 ? 2 : 0);
        EXPECT_TRUE(sameState(rng, advanced(11, 3)));
    }
    // Thirds and Sixths never draw.
    for (CounterInterval interval : {CounterInterval::Thirds, CounterInterval::Sixths}) {
        p.interval = interval;
        Rng rng(11);
        makeCounterLine(melody, 0, kScaleIonian, p, rng);
        EXPECT_TRUE(sameState(rng, Rng(11)));
    }
}

TEST(CounterLine, ContraryMotion)
{
    // C5 D5 C5 C5 B4: the counter moves against the lead once it has a note.
    const Clip melody = clipOf({note(0, 1, 72), note(1, 1, 74), note(2, 1, 72), note(3, 1, 72), note(4, 1, 71)}, 5);
    CounterParams p;
    p.interval = CounterInterval::Contrary;
    p.sixthChance = 0.0; // the drawn interval is always the third
    const CounterResult r = counterOf(melody, p);
    // C5: third A4. D5 rose: third B4 would rise too, the sixth F4 falls. C5 fell:
    // third A4 rises (the sixth E4 would fall). C5 again: no change, the third.
    // B4 fell: third G4 falls, the sixth D4 too: neither is valid, the third stays.
    EXPECT_EQ(pitchesOf(r.clip), (std::vector<int>{69, 65, 69, 69, 67}));
    EXPECT_EQ(r.sixths, 1);

    // The contrary switch with the Thirds interval moves the same way, without draws.
    CounterParams flag;
    flag.contrary = true;
    Rng rng(3);
    EXPECT_EQ(pitchesOf(makeCounterLine(melody, 0, kScaleIonian, flag, rng).clip),
              (std::vector<int>{69, 65, 69, 69, 67}));
    EXPECT_TRUE(sameState(rng, Rng(3)));

    // A skipped lead note moves the previous lead pitch but not the previous
    // counter pitch: after C6 (counter A5) and a skipped D3, G5 rose, and of its
    // third E5 and sixth B4, both below A5, the closer third wins.
    const CounterResult skipped = counterOf(clipOf({note(0, 1, 84), note(1, 1, 50), note(2, 1, 79)}, 3), flag);
    EXPECT_EQ(pitchesOf(skipped.clip), (std::vector<int>{81, 76}));
    EXPECT_EQ(skipped.skipped, 1);
    EXPECT_EQ(skipped.sixths, 0);
}

// ---------------------------------------------------------------- vibrato

VibratoParams sureVibrato()
{
    VibratoParams p;
    p.chance = 1.0;
    return p;
}

TEST(Vibrato, PointsOfOneNote)
{
    const Clip clip = clipOf({note(0, 2, 72, 3)}, 4);
    Rng rng(1);
    const Clip out = addVibratoBends(clip, sureVibrato(), rng);
    // From 40 % of the note every 0.125 beat: centre, up, centre, down, fading
    // in over four points to +-1229 (0.3 of a 2-semitone range), then the centre at the end.
    const std::vector<int> values{8192, 8499, 8192, 7270, 8192, 9421, 8192, 6963, 8192, 9421, 8192};
    ASSERT_EQ(out->bends.size(), values.size());
    for (size_t j = 0; j < values.size(); ++j) {
        SCOPED_TRACE(j);
        const double t = j + 1 < values.size() ? 0.8 + 0.125 * j : 2.0;
        EXPECT_NEAR(out->bends[j].time, t, 1e-12);
        EXPECT_EQ(out->bends[j].value, values[j]);
        EXPECT_EQ(out->bends[j].channel, 3);
    }
    EXPECT_TRUE(sameState(rng, advanced(1, 1)));
    EXPECT_EQ(out->notes, clip->notes);
}

TEST(Vibrato, WhichNotesGetIt)
{
    NoteEvent mutedNote = note(0, 2, 60);
    mutedNote.muted = true;
    NoteEvent ghostNote = note(0, 2, 60);
    ghostNote.ghost = true;
    struct Case {
        const char* name;
        Clip clip;
        int draws;
        bool changed;
    };
    const Case cases[] = {
        {"shorter than a beat", clipOf({note(0, 0.99, 60)}), 0, false},
        {"a beat within 1e-9", clipOf({note(0, 1 - 5e-10, 60)}), 1, true},
        {"locked", clipOf({locked(note(0, 2, 60))}), 0, false},
        {"muted", clipOf({mutedNote}), 0, false},
        {"ghost", clipOf({ghostNote}), 0, false},
        {"a chord", clipOf({note(0, 2, 60), note(0, 2, 64)}), 0, false},
        {"overlapped by a later note", clipOf({note(0, 2, 60), note(1.5, 2, 64)}), 0, false},
        {"overlapped by a short note, the next free", clipOf({note(0, 1.5, 60), note(1, 0.25, 64), note(2, 1, 62)}), 1, true},
        {"touching notes", clipOf({note(0, 2, 60), note(2, 2, 64)}), 2, true},
        {"a bend point inside", withBends(clipOf({note(0, 2, 60)}), {{1.0, 9000, 1}}), 0, false},
        {"a bend point at the end within 1e-9", withBends(clipOf({note(0, 2, 60)}), {{2 + 5e-10, 9000, 1}}), 0,
         false},
        {"a bend point past the end", withBends(clipOf({note(0, 2, 60)}), {{2.01, 9000, 1}}), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rng rng(4);
        const Clip out = addVibratoBends(c.clip, sureVibrato(), rng);
        EXPECT_EQ(!out.sharesDataWith(c.clip), c.changed);
        EXPECT_TRUE(sameState(rng, advanced(4, c.draws)));
    }
}

TEST(Vibrato, LimitsAndNothingToDo)
{
    // A long note stops at maxPoints, the closing point included.
    const Clip longNote = clipOf({note(0, 64, 60)}, 64);
    Rng rng(1);
    const Clip out = addVibratoBends(longNote, sureVibrato(), rng);
    ASSERT_EQ(out->bends.size(), 64u);
    EXPECT_NEAR(out->bends[62].time, 25.6 + 62 * 0.125, 1e-9);
    EXPECT_EQ(out->bends[63].time, 64.0);
    for (const BendPoint& b : out->bends)
        EXPECT_LE(std::abs(b.value - 8192), 1229);

    // A delay of 0.9 and a slow rate leave room for one point in a short note.
    VibratoParams late = sureVibrato();
    late.delay = 5.0; // acts as 0.9
    late.rate = 0.5;  // a point every half beat: only the first fits after 0.9 of a 1-beat note
    Rng rngLate(1);
    const Clip one = addVibratoBends(clipOf({note(0, 1, 60)}), late, rngLate);
    ASSERT_EQ(one->bends.size(), 2u);
    EXPECT_NEAR(one->bends[0].time, 0.9, 1e-12);
    EXPECT_EQ(one->bends[1], (BendPoint{1.0, 8192, 1}));

    const Clip plain = clipOf({note(0, 2, 60)});
    struct Case {
        const char* name;
        void (*set)(VibratoParams&);
    };
    const Case cases[] = {
        {"rate 0", [](VibratoParams& p) { p.rate = 0; }},
        {"rate NaN", [](VibratoParams& p) { p.rate = kNaN; }},
        {"bend range 0", [](VibratoParams& p) { p.bendRange = 0; }},
        {"chance 0", [](VibratoParams& p) { p.chance = 0; }},
        {"one point at most", [](VibratoParams& p) { p.maxPoints = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VibratoParams p = sureVibrato();
        c.set(p);
        Rng none(1);
        EXPECT_TRUE(addVibratoBends(plain, p, none).sharesDataWith(plain));
    }
    Rng none(1);
    const Clip lockedClip = clipOf({note(0, 2, 60)}, 4, true);
    EXPECT_TRUE(addVibratoBends(lockedClip, sureVibrato(), none).sharesDataWith(lockedClip));
}

// ---------------------------------------------------------------- golden

TEST(MelodyPost, GoldenMelody)
{
    // Four bars of an A-minor melody over a bass line, every option on.
    std::vector<NoteEvent> notes;
    const int pitches[] = {69, 72, 76, 74, 72, 71, 69, 67, 69, 72, 74, 76, 79, 77, 76, 74, 72, 71, 69};
    const double lengths[] = {1, 0.5, 0.5, 2, 0.5, 0.5, 1, 1, 1.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 1, 1, 0.5, 1.5};
    double t = 0;
    for (size_t i = 0; i < std::size(pitches); ++i) {
        notes.push_back(note(t, lengths[i], pitches[i], 4, 88 + int(i)));
        t += lengths[i];
    }
    notes.push_back(note(notes[3].start, 2, 64, 4, 80)); // a dyad under the long D
    notes[12].locked = true;
    const Clip melody = clipOf(notes, 16);
    const Clip bass = clipOf({note(0, 4, 45), note(4, 4, 41), note(8, 4, 43), note(12, 4, 40)}, 16);

    SongSettings s;
    s.key = 9;
    s.scale = kScaleAeolian;
    s.seed = 20240611;
    s.variation = {0, 0, 0, 2};
    const MelodyPostContext ctx = makeMelodyPostContext(s, &bass);
    MelodyPostParams p;
    p.swing = 58;
    p.ornamentAmount = 0.5;
    p.octaveJumpChance = 0.9;
    p.vibratoAmount = 0.7;
    p.counter = true;
    p.counterInterval = CounterInterval::Mixed;
    const Clip out = postProcessMelody(melody, p, ctx);

    const auto& n = out->notes;
    ASSERT_EQ(n.size(), 50u);
    ASSERT_EQ(out->bends.size(), 21u);
    // A trill on the first A, swung; its counter note C4 a sixth below stays whole.
    EXPECT_EQ(n[0], generatedNote(0, 1, 60, 70));
    EXPECT_NEAR(n[2].start, 0.58, 1e-12);
    EXPECT_EQ(n[2].pitch, 71);
    // The second bar moved up an octave with its counter line; the grace B5
    // before it cut the D and the dyad under it, but not the counter F4.
    EXPECT_EQ(n[11].pitch, 65);
    EXPECT_EQ(n[11].length, 2.0);
    EXPECT_NEAR(n[12].length, 1.895, 1e-12);
    EXPECT_EQ(n[13].pitch, 83);
    EXPECT_NEAR(n[13].start, 3.895, 1e-12);
    EXPECT_EQ(n[15].pitch, 84);
    // Over the F bass the third E5 of G5 would clash: the counter takes B4.
    EXPECT_EQ(n[24].pitch, 71);
    EXPECT_EQ(n[25].pitch, 79);
    // The third bar holds a locked note and stays; the locked note keeps its place.
    EXPECT_EQ(n[35], locked(note(10, 1, 79, 4, 100)));
    // Vibrato on the long A of beat 7, its points swung.
    EXPECT_EQ(out->bends[1], (BendPoint{applySwing(7.725, 0.5, 58), 8499, 4}));
    EXPECT_EQ(out->bends[8], (BendPoint{8.58, 8192, 4}));
    EXPECT_EQ(clipHash(out), 0xC398BC0ED30B46FBULL);
}

} // namespace
} // namespace qv::gen
