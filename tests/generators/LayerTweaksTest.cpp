/*
 * Checks the layer tweaks and their helpers: applyTweak turns the difference between an old and a
 * new LayerTweak into changes of velocity, length, start and pitch, and the helpers measure onset
 * gaps, choose swing steps, reswing clips, remove humanize offsets and compare note lists. Locked
 * notes and locked clips stay untouched, and a call that changes nothing returns the same shared
 * clip. Many cases trace exact numbers, such as the mean used by dynamics, the gate limit taken
 * from the next onset and the nudge that wraps around the clip end.
 */
#include "generators/LayerTweaks.h"

#include "plugin/LayerParams.h"
#include "plugin/SongSettings.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::editor {
namespace {

using test::clipOf;
using test::note;

// Sets only the locked flag, so applyTweak must leave this note as it is.
NoteEvent lockedNote(NoteEvent n)
{
    n.locked = true;
    return n;
}

// A tweak with default fields except level, used as the old or new side of a pair.
LayerTweak levelTweak(int32_t level)
{
    LayerTweak t;
    t.level = level;
    return t;
}

// Collects velocities in the clip's order, which is the order applyTweak leaves after any re-sort.
std::vector<int32_t> velocities(const Clip& c)
{
    std::vector<int32_t> v;
    for (const NoteEvent& n : c->notes)
        v.push_back(n.velocity);
    return v;
}

TEST(ApplyTweak, LevelAndDynamicsMoveUnlockedVelocities)
{
    const Clip levels = clipOf({note(0, 1, 60, 1, 120), note(1, 1, 60, 1, 60), lockedNote(note(2, 1, 60, 1, 50))});
    // Level 0 → 10 adds 10: 120 is clamped to 127, 60 becomes 70, and the locked 50 stays.
    EXPECT_EQ(velocities(applyTweak(levels, levelTweak(0), levelTweak(10))),
              (std::vector<int32_t>{127, 70, 50}));

    // The mean is taken over the unlocked notes only (80 here, not 70).
    const Clip dyn = clipOf({note(0, 1, 60, 1, 60), note(1, 1, 60, 1, 100), lockedNote(note(2, 1, 60, 1, 50))});
    LayerTweak wide;
    wide.dynamics = 2.0;
    // Dynamics 2.0 doubles each unlocked note's distance from the mean of 80: 60 → 40 and 100 →
    // 120.
    EXPECT_EQ(velocities(applyTweak(dyn, LayerTweak{}, wide)), (std::vector<int32_t>{40, 120, 50}));
}

TEST(ApplyTweak, KnobReappliesTheDifferenceAndClampedValuesStay)
{
    const Clip c = clipOf({note(0, 1, 60, 1, 120), note(1, 1, 60, 1, 60)});
    const Clip up = applyTweak(c, levelTweak(0), levelTweak(10));
    const Clip back = applyTweak(up, levelTweak(10), levelTweak(0));
    // The clamp is not undone: 120 → 127 and back down by 10 gives 117, while 60 returns to 60.
    EXPECT_EQ(velocities(back), (std::vector<int32_t>{117, 60}));

    // Out-of-range tweaks are sanitised first: 55 reads as 40.
    EXPECT_EQ(velocities(applyTweak(c, levelTweak(0), levelTweak(55))), (std::vector<int32_t>{127, 100}));
}

TEST(ApplyTweak, GateLengthensOnlyIntoTheGapToTheNextOnset)
{
    LayerTweak longer;
    longer.gate = 1.5;
    // 0.2 beat with the next onset 1.0 later -> 0.3; 0.9 beat with the next onset
    // 0.5 later stays (limit max(0.9, 0.75)).
    const Clip c = clipOf({note(0, 0.2, 60), note(1, 0.9, 62), note(1.5, 0.2, 64)}, 2.0);
    const Clip out = applyTweak(c, LayerTweak{}, longer);
    ASSERT_EQ(out.noteCount(), 3u);
    // 0.2 × 1.5 = 0.3 stays under its limit of 1.5 × the 1.0 gap.
    EXPECT_DOUBLE_EQ(out->notes[0].length, 0.3);
    EXPECT_DOUBLE_EQ(out->notes[1].length, 0.9);
    EXPECT_DOUBLE_EQ(out->notes[2].length, 0.3); // last gap runs to the clip end (0.5)

    LayerTweak shorter;
    shorter.gate = 0.5;
    const Clip cut = applyTweak(c, LayerTweak{}, shorter);
    // Shortening has no gap limit: 0.9 × 0.5 = 0.45.
    EXPECT_DOUBLE_EQ(cut->notes[1].length, 0.45);
}

TEST(ApplyTweak, NudgeWrapsIntoTheClipAndCutsAtItsEnd)
{
    LayerTweak early;
    early.nudge = -0.5;
    const Clip c = clipOf({note(0, 1.0, 60), note(1.0, 0.5, 62)});
    const Clip out = applyTweak(c, LayerTweak{}, early);
    ASSERT_EQ(out.noteCount(), 2u);
    // Re-sorted: the wrapped note is now last.
    EXPECT_DOUBLE_EQ(out->notes[0].start, 0.875);
    EXPECT_DOUBLE_EQ(out->notes[0].length, 0.5);
    EXPECT_DOUBLE_EQ(out->notes[1].start, 3.875);
    // The wrapped note is cut at the clip end, keeping 4.0 − 3.875 of its length.
    EXPECT_DOUBLE_EQ(out->notes[1].length, 0.125);
    EXPECT_EQ(out->notes[1].pitch, 60);

    LayerTweak late;
    late.nudge = 0.5;
    const Clip wrapped = applyTweak(clipOf({note(3.9, 0.1, 60)}), LayerTweak{}, late);
    // 3.9 + 0.125 = 4.025 wraps to 0.025; NEAR allows for the rounding of the wrap.
    EXPECT_NEAR(wrapped->notes[0].start, 0.025, 1e-12);
}

TEST(ApplyTweak, NudgeThatLandsOnTheClipEndGoesToTheLoopStart)
{
    // 0.0375 + (-0.5 - -0.35) x 0.25 is a hair below zero; adding the clip
    // length would round it up to the clip end itself.
    LayerTweak from;
    from.nudge = -0.35;
    LayerTweak to;
    to.nudge = -0.5;
    const Clip out = applyTweak(clipOf({note(0.0375, 0.5, 60)}), from, to);
    // The start is exactly 0.0 rather than the clip end, and the length is not cut.
    EXPECT_EQ(out->notes[0].start, 0.0);
    EXPECT_EQ(out->notes[0].length, 0.5);
}

TEST(ApplyTweak, TransposeClampsToTheMidiRange)
{
    LayerTweak up;
    up.transpose = 12;
    const Clip out = applyTweak(clipOf({note(0, 1, 120), note(1, 1, 60)}), LayerTweak{}, up);
    // 120 + 12 is clamped to 127, while 60 moves freely to 72.
    EXPECT_EQ(out->notes[0].pitch, 127);
    EXPECT_EQ(out->notes[1].pitch, 72);
}

TEST(ApplyTweak, ReturnsTheSameClipWhenNothingChanges)
{
    const Clip c = clipOf({note(0, 1, 60, 1, 90)});
    // applyTweak does not act on the strum and humanize fields, so a tweak that changes only them
    // leaves the clip as it is.
    LayerTweak strumOnly;
    strumOnly.strumMs = 30;
    strumOnly.strumDir = TweakStrumDir::Down;
    strumOnly.humanize = 0.7;
    LayerTweak up;
    up.transpose = 5;
    LayerTweak high;
    // The last case goes from 5 to 12, a +7 step on a note already at 127, which the clamp turns
    // into no change.
    high.transpose = 12;

    struct Case {
        const char* what;
        Clip clip;
        LayerTweak from, to;
    };
    const std::vector<Case> cases{
        {"locked clip", clipOf({note(0, 1, 60)}, 4.0, true), LayerTweak{}, levelTweak(10)},
        {"empty clip", clipOf({}), LayerTweak{}, levelTweak(10)},
        {"equal tweaks", c, levelTweak(3), levelTweak(3)},
        {"only strum and humanize", c, LayerTweak{}, strumOnly},
        {"only locked notes", clipOf({lockedNote(note(0, 1, 60))}), LayerTweak{}, up},
        {"already at the top", clipOf({note(0, 1, 127)}), up, high},
    };
    for (const Case& k : cases) {
        const Clip out = applyTweak(k.clip, k.from, k.to);
        EXPECT_TRUE(out.sharesDataWith(k.clip)) << k.what;
    }
}

TEST(TickLengthMap, GapsToTheNextDistinctOnset)
{
    // Two notes share onset 0, so the map holds one entry for each distinct onset tick: 0, 480,
    // 3840 and 4800.
    const std::vector<NoteEvent> notes{note(0, 1, 60), note(0, 1, 64), note(0.5, 1, 67), note(3.9999, 1, 60),
                                       note(5, 1, 60)};
    const TickLengthMap map = tickLengthMap(notes, 4.0);
    ASSERT_EQ(map.size(), 4u);
    // Gaps are measured between the rounded ticks: (480 − 0)/960 = 0.5, and (3840 − 480)/960 =
    // 3.5.
    EXPECT_DOUBLE_EQ(map.at(0), 0.5);
    EXPECT_DOUBLE_EQ(map.at(480), 3.5);
    EXPECT_DOUBLE_EQ(map.at(3840), 1.0); // 3.9999 rounds to tick 3840
    EXPECT_DOUBLE_EQ(map.at(4800), kMinNoteBeats); // past the clip end
}

TEST(ReswingStep, ByLayerAndRecord)
{
    builder::LayerParams p;
    // With default params, Bass and Arp swing on sixteenths, Chords on eighths and Melody is not
    // reswung.
    EXPECT_EQ(reswingStep(LayerId::Bass, p, false), 0.25);
    EXPECT_EQ(reswingStep(LayerId::Chords, p, false), 0.5);
    EXPECT_EQ(reswingStep(LayerId::Arp, p, false), 0.25);
    EXPECT_EQ(reswingStep(LayerId::Melody, p, false), 0.0);

    builder::LayerParams own = p;
    own.bass.swing = 60.0;
    own.arp.swing = 60.0;
    // Once a layer has its own swing, it is not reswung, and this holds even with the flag set for
    // Arp.
    EXPECT_EQ(reswingStep(LayerId::Bass, own, false), 0.0);
    EXPECT_EQ(reswingStep(LayerId::Arp, own, true), 0.0);

    struct RateCase {
        int32_t den;
        gen::RateModifier mod;
        double step;
    };
    // Straight rates give a step of 4/den beats (8 → 0.5, 32 → 0.125); quarters and triplets give
    // 0.
    for (const RateCase& r : std::vector<RateCase>{{8, gen::RateModifier::None, 0.5},
                                                   {16, gen::RateModifier::None, 0.25},
                                                   {32, gen::RateModifier::None, 0.125},
                                                   {4, gen::RateModifier::None, 0.0},
                                                   {16, gen::RateModifier::Triplet, 0.0}}) {
        builder::LayerParams q = p;
        q.arp.rate = gen::ArpRate{r.den, r.mod};
        EXPECT_EQ(reswingStep(LayerId::Arp, q, false), r.step) << r.den;
        EXPECT_EQ(reswingStep(LayerId::Arp, q, true), 0.25) << r.den; // a parsed pool wins
    }
}

TEST(ShiftEnergyAndSwing, RaisesEnergyOnUnlockedNotesOfLayersNotSkipped)
{
    SongSettings s; // energy 0.5, swing 50
    OptionalLayerClips clips;
    clips[layerIndex(LayerId::Bass)] = clipOf({note(0, 1, 40, 1, 100), lockedNote(note(1, 1, 40, 1, 100))});
    clips[layerIndex(LayerId::Chords)] = clipOf({note(0, 1, 60, 1, 100)});
    clips[layerIndex(LayerId::Melody)] = clipOf({note(0, 1, 72, 1, 125)});
    LayerFlags skip{};
    skip[layerIndex(LayerId::Chords)] = true;

    const OptionalLayerClips out = shiftEnergyAndSwing(clips, s, builder::LayerParams{}, false, 0.75, 50.0, skip);
    // Energy 0.5 → 0.75 adds 5 to the unlocked bass note (100 → 105) and leaves the locked one.
    EXPECT_EQ(velocities(*out[layerIndex(LayerId::Bass)]), (std::vector<int32_t>{105, 100}));
    EXPECT_TRUE(out[layerIndex(LayerId::Chords)]->sharesDataWith(*clips[layerIndex(LayerId::Chords)]));
    // An absent layer stays absent.
    EXPECT_FALSE(out[layerIndex(LayerId::Arp)].has_value());
    // 125 + 5 is clamped to 127.
    EXPECT_EQ(velocities(*out[layerIndex(LayerId::Melody)]), (std::vector<int32_t>{127}));

    // Energies outside 0..1 count as their clamp; no change keeps every clip.
    const OptionalLayerClips same = shiftEnergyAndSwing(clips, s, builder::LayerParams{}, false, 0.5, 50.0, {});
    for (int i = 0; i < kNumLayers; ++i)
        if (clips[i])
            EXPECT_TRUE(same[i]->sharesDataWith(*clips[i])) << i;
    s.energy = 1.0;
    const OptionalLayerClips capped = shiftEnergyAndSwing(clips, s, builder::LayerParams{}, false, 3.0, 50.0, {});
    // A new energy of 3.0 is clamped to 1.0, which equals s.energy, so the first slot keeps its
    // clip.
    EXPECT_TRUE(capped[0]->sharesDataWith(*clips[0]));
}

TEST(ShiftEnergyAndSwing, ReswingsChordsOnTheEighthAndLeavesTheMelody)
{
    SongSettings s;
    OptionalLayerClips clips;
    clips[layerIndex(LayerId::Chords)] = clipOf({note(0.5, 0.5, 60), note(1.0, 1.0, 64)});
    clips[layerIndex(LayerId::Melody)] = clipOf({note(0.5, 0.5, 72)});
    const OptionalLayerClips out = shiftEnergyAndSwing(clips, s, builder::LayerParams{}, false, 0.5, 75.0, {});
    const Clip& chords = *out[layerIndex(LayerId::Chords)];
    // Swing 50 → 75 on a 0.5 step moves the off-beat at 0.5 to 0.75 and cuts the length to 0.25,
    // so the note still ends at 1.0; the on-beat note at 1.0 stays.
    EXPECT_DOUBLE_EQ(chords->notes[0].start, 0.75);
    EXPECT_DOUBLE_EQ(chords->notes[0].length, 0.25);
    EXPECT_DOUBLE_EQ(chords->notes[1].start, 1.0);
    EXPECT_DOUBLE_EQ(chords->notes[1].length, 1.0);
    EXPECT_TRUE(out[layerIndex(LayerId::Melody)]->sharesDataWith(*clips[layerIndex(LayerId::Melody)]));
}

TEST(ReswingClip, MovesBendsAndControllersAndRoundTrips)
{
    ClipData d;
    d.notes = {note(0.25, 0.25, 60), lockedNote(note(0.25, 0.5, 64))};
    d.bends = {BendPoint{0.25, 9000, 1}};
    d.ccs = {CcPoint{0.75, 1, 64, 1}};
    const Clip c = makeClip(std::move(d));
    // The 0.25 step swung from 50 to 75 moves off-beats to 0.375 within each half beat. The
    // unlocked note's end stays at 0.5, the bend at 0.25 goes to 0.375, and the cc at 0.75 goes to
    // 0.875.
    const Clip swung = reswingClip(c, 0.25, 50.0, 75.0, 0.0);
    // The result is re-sorted, so the locked note at 0.25 now comes first.
    EXPECT_DOUBLE_EQ(swung->notes[0].start, 0.25); // the locked note keeps its place
    EXPECT_EQ(swung->notes[0].pitch, 64);
    EXPECT_DOUBLE_EQ(swung->notes[1].start, 0.375);
    EXPECT_DOUBLE_EQ(swung->notes[1].length, 0.125);
    EXPECT_DOUBLE_EQ(swung->bends[0].time, 0.375);
    EXPECT_DOUBLE_EQ(swung->ccs[0].time, 0.875);

    const Clip back = reswingClip(swung, 0.25, 75.0, 50.0, 0.0);
    EXPECT_EQ(back->notes[0].pitch, 60);
    EXPECT_DOUBLE_EQ(back->notes[0].start, 0.25);
    EXPECT_DOUBLE_EQ(back->notes[0].length, 0.25);
    EXPECT_DOUBLE_EQ(back->bends[0].time, 0.25);

    // Swings outside 50..75 clamp: 90 -> 75 reads as no change.
    EXPECT_TRUE(reswingClip(swung, 0.25, 90.0, 75.0, 0.0).sharesDataWith(swung));
    // A step of 0 means no reswing, and the input clip comes back.
    EXPECT_TRUE(reswingClip(c, 0.0, 50.0, 75.0, 0.0).sharesDataWith(c));
}

TEST(ClearHumanizeOffsets, RestoresTheNominalNote)
{
    NoteEvent n = note(1.0 + 30 / 960.0, 0.5 - 20 / 960.0, 60, 1, 90);
    n.startOffset = 24;
    n.shift = 6;
    n.endOffset = 4;
    n.velocityOffset = -10;
    const NoteEvent r = clearHumanizeOffsets(n);
    // startOffset + shift = 30 ticks is taken off the start, and 24 − 4 = 20 ticks are added back
    // to the length.
    EXPECT_EQ(r.start, 1.0); // snapped exactly onto the tick
    EXPECT_EQ(r.length, 0.5);
    // The velocity offset of −10 is removed: 90 − (−10) = 100.
    EXPECT_EQ(r.velocity, 100);
    EXPECT_EQ(r.startOffset, 0);
    EXPECT_EQ(r.shift, 0);
    EXPECT_EQ(r.endOffset, 0);
    EXPECT_EQ(r.velocityOffset, 0);

    NoteEvent offGrid = note(0.1234567, 0.3, 60);
    // A note with no offsets is returned unchanged, even though its start is off the tick grid.
    EXPECT_EQ(clearHumanizeOffsets(offGrid), offGrid);
    offGrid.shift = 1;
    offGrid.start += 1 / 960.0;
    EXPECT_NEAR(clearHumanizeOffsets(offGrid).start, 0.1234567, 1e-15); // off the grid: no snap
}

TEST(NotesEqual, ComparesTimesVelocityAndOffsetsOnly)
{
    const std::vector<NoteEvent> a{note(0, 1, 60), note(1, 1, 62)};
    std::vector<NoteEvent> b = a;
    b[1].pitch = 70;
    // Pitch is not compared, so changing it keeps the lists equal.
    EXPECT_TRUE(notesEqual(a, b));
    b[1].endOffset = 1;
    EXPECT_FALSE(notesEqual(a, b));
    // Lists of different sizes are never equal.
    EXPECT_FALSE(notesEqual(a, {a[0]}));
}

// Pinned result of every tweak at once on a small chord-and-line clip.
TEST(ApplyTweak, Golden)
{
    NoteEvent kept = note(2.0, 1.0, 50, 1, 70);
    kept.locked = true;
    const Clip c = clipOf({note(0, 0.5, 60, 1, 96), note(0, 0.5, 64, 1, 80), note(0.5, 0.25, 67, 1, 110),
                           note(1.75, 1.5, 71, 2, 64), kept, note(3.5, 0.5, 72, 1, 100)});
    LayerTweak from;
    from.level = 2;
    from.dynamics = 0.8;
    LayerTweak to;
    to.level = -5;
    to.dynamics = 1.2;
    to.gate = 1.4;
    to.nudge = 0.5;
    to.transpose = -3;

    // The mean of the unlocked velocities is (96 + 80 + 110 + 64 + 100)/5 = 90, so 96 → 90 + 6 ×
    // 1.5 − 7 = 92. The line at 1.75 keeps 1.5, because its limit is max(1.5, 1.5 × 0.25). The
    // last note is gated to 0.7, nudged to 3.625 and cut at the clip end to 0.375.
    const Clip out = applyTweak(c, from, to);
    struct Expect {
        double start, length;
        int32_t pitch, velocity;
    };
    // mean 90, ratio 1.5, level -7, gate 1.4 (limited by 1.5 x gap), nudge 0.125.
    const std::vector<Expect> want{
        {0.125, 0.7, 57, 92},   {0.125, 0.7, 61, 68},  {0.625, 0.35, 64, 113},
        {1.875, 1.5, 68, 44},   {2.0, 1.0, 50, 70},    {3.625, 0.375, 69, 98},
    };
    ASSERT_EQ(out.noteCount(), want.size());
    // The locked note at 2.0 keeps its pitch, velocity and timing, while every other note is
    // transposed down 3.
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(out->notes[i].start, want[i].start) << i;
        EXPECT_DOUBLE_EQ(out->notes[i].length, want[i].length) << i;
        EXPECT_EQ(out->notes[i].pitch, want[i].pitch) << i;
        EXPECT_EQ(out->notes[i].velocity, want[i].velocity) << i;
    }
}

} // namespace
} // namespace qv::editor
