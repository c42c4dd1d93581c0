/*
 * Pins down how buildAnchorSnapshot picks anchor notes. Notes count when locked or edited, or when
 * they sit in a locked clip, and never when hidden or muted. The tests cover grid snapping,
 * nominal timing, ordering, statistics, bar and step layout, and hash values. Clips are built from
 * the shared note fixtures, and each test builds a snapshot and compares single members or whole
 * snapshots. The last two tests cover the helpers that rebuild a snapshot without some layers and
 * that empty masked layers.
 */
#include "compose/AnchorSnapshot.h"

#include "plugin/Fnv1a.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::engine {
namespace {

using test::clipOf;
using test::note;
using test::locked;

// An edited note anchors even in an unlocked clip.
NoteEvent edited(NoteEvent n)
{
    n.edited = true;
    return n;
}

double beatsOfTick(int tick)
{
    // With 960 ticks per beat, as the expectations below imply, tick 240 is 0.25 beats.
    return tick / double(kTicksPerBeat);
}

LayerClipRefs refs(const LayerClips& clips)
{
    // Pointers to the four clips in layer index order.
    return {&clips[0], &clips[1], &clips[2], &clips[3]};
}

AnchorSnapshot snapshotOf(const LayerClips& clips, double barBeats = 0.0, double loopBeats = 0.0)
{
    // Zero bar and loop beats take the length from the clips and a four-beat bar, as
    // BarsStepsAndLengthFromTheOptions shows.
    return buildAnchorSnapshot(clips, AnchorSnapshotOptions{barBeats, loopBeats});
}

TEST(AnchorSnapshot, FnvMatchesTheStoredNoteHash)
{
    // One note at tick 0, pitch 60, 960 ticks long: the value the note hash is known by.
    uint64_t h = kFnvOffset;
    // The hash chains onset, pitch and length as 64-bit values, starting from the offset basis.
    for (int64_t v : {0, 60, 960})
        h = fnv1aInt64(h, v);
    EXPECT_EQ(h, 0xA2FB3EDFC51BFC3AULL);
}

TEST(AnchorSnapshot, SnapsOnsetsToTheSixteenthOrTripletGrid)
{
    struct Row {
        int onset;
        uint8_t kind;
        int gridTick;
        int offset;
    };
    // Sixteenths fall every 240 ticks and triplets every 160. A distance of 1 still counts as on
    // the grid, 10 to 40 as off, and 60 as far off; the offset is the onset minus the grid tick,
    // for example 122 - 160 = -38.
    const std::array<Row, 6> rows{{
        {122, kGridOff, 160, -38},    // 118 from 240, 38 from the triplet tick 160
        {161, kGridTriplet, 160, 1},
        {241, kGridSixteenth, 240, 1},
        {200, kGridOff, 240, -40},    // 40 from both: the sixteenth wins the tie
        {330, kGridOff, 320, 10},
        {60, kGridFarOff, 0, 60},     // 60 from 0 on both grids
    }};
    std::vector<NoteEvent> notes;
    for (const Row& r : rows) {
        const GridSnap snap = snapOnsetTick(r.onset);
        EXPECT_EQ(snap.kind, r.kind) << r.onset;
        EXPECT_EQ(snap.tick, r.gridTick) << r.onset;
        // Locked, so each note anchors, with a distinct pitch for each row.
        notes.push_back(locked(note(beatsOfTick(r.onset), 0.1, 60 + int(notes.size()))));
    }

    LayerClips clips;
    clips[kArp] = clipOf(notes);
    const AnchorSnapshot s = snapshotOf(clips);
    ASSERT_EQ(s.notes.size(), rows.size());
    for (const Row& r : rows) {
        const auto it = std::find_if(s.notes.begin(), s.notes.end(),
                                     [&](const AnchorNote& a) { return a.onsetTick == r.onset; });
        ASSERT_NE(it, s.notes.end()) << r.onset;
        EXPECT_EQ(it->gridKind, r.kind) << r.onset;
        EXPECT_EQ(it->gridTick, r.gridTick) << r.onset;
        EXPECT_EQ(it->gridOffset, r.offset) << r.onset;
    }
    // 122 and 161 share the triplet tick 160, listed once.
    EXPECT_EQ(s.tripletTicks, (std::vector<int32_t>{160, 320}));
    EXPECT_EQ(s.offGridTicks, (std::vector<int32_t>{60}));
    // One four-beat bar gives 16 steps of one sixteenth each; 240 / 240 marks step 1.
    std::vector<uint8_t> mask(16, 0);
    mask[1] = 1; // 200 and 241 both land on step 1; 60 (far off) marks nothing
    EXPECT_EQ(s.onsetMask, mask);
}

TEST(AnchorSnapshot, AbsentClipsGiveTheDefaultSnapshot)
{
    // Null clip pointers and zero options.
    const AnchorSnapshot s = buildAnchorSnapshot(LayerClipRefs{}, AnchorSnapshotOptions{});
    EXPECT_EQ(s, AnchorSnapshot{});
    EXPECT_EQ(s.bars, 0);
    EXPECT_EQ(s.stepsPerBar, 16);
    EXPECT_EQ(s.hash, 0u);
}

TEST(AnchorSnapshot, WeightsFollowNoteAndClipLocks)
{
    // Edited, in an unlocked clip, so it carries the edited weight.
    const NoteEvent n = edited(note(1.0, 1.0, 64));
    LayerClips clips;
    clips[kMelody] = clipOf({n});
    const AnchorSnapshot loose = snapshotOf(clips);
    ASSERT_EQ(loose.notes.size(), 1u);
    EXPECT_DOUBLE_EQ(loose.notes[0].weight, kAnchorEditedWeight);
    EXPECT_EQ(loose.editedCount, 1);
    EXPECT_EQ(loose.lockedCount, 0);

    // Locking the clip overrides the note's own flag: the same note now counts as locked and not
    // as edited.
    clips[kMelody] = clipOf({n}, 4.0, true);
    const AnchorSnapshot held = snapshotOf(clips);
    ASSERT_EQ(held.notes.size(), 1u);
    EXPECT_DOUBLE_EQ(held.notes[0].weight, kAnchorLockedWeight);
    EXPECT_EQ(held.lockedCount, 1);
    EXPECT_EQ(held.editedCount, 0);
    // The hash changes with the lock, though the note's time and pitch stay the same.
    EXPECT_NE(held.hash, loose.hash);
    EXPECT_NE(held.hash, 0u);

    // Neither a hidden nor a muted note anchors, however locked; a note with
    // no flag in an unlocked clip does not either.
    NoteEvent hidden = locked(note(0.0, 1.0, 60));
    hidden.ghost = true;
    NoteEvent muted = locked(note(2.0, 1.0, 62));
    muted.muted = true;
    // The third note has no flag and its clip is unlocked, so it is no anchor either.
    clips[kMelody] = clipOf({hidden, muted, note(3.0, 1.0, 65)});
    EXPECT_TRUE(snapshotOf(clips).notes.empty());
    clips[kMelody] = clipOf({hidden, muted}, 4.0, true);
    const AnchorSnapshot none = snapshotOf(clips);
    EXPECT_TRUE(none.notes.empty());
    EXPECT_EQ(none.hash, 0u);
    // Without anchors the hash is 0, yet the clip length still gives one bar.
    EXPECT_EQ(none.bars, 1);
}

TEST(AnchorSnapshot, NominalValuesUndoStrumAndHumanize)
{
    // The expected nominal values take the start offset plus the shift (5 + 10 = 15) off the onset
    // and the length, and the velocity offset off 100, giving 90.
    NoteEvent moved = locked(note(1.0, 1.0, 60, 1, 100));
    moved.startOffset = 5;
    moved.shift = 10;
    moved.endOffset = 20;
    moved.velocityOffset = 10;
    NoteEvent early = locked(note(0.0, 1.0, 62)); // pushed before the loop start
    early.shift = 30;
    // A note at beat 4 of a four-beat clip starts at the loop end; it is dropped, as is the early
    // note.
    const NoteEvent atEnd = locked(note(4.0, 1.0, 64));
    LayerClips clips;
    clips[kChords] = clipOf({moved, early, atEnd}, 4.0);
    const AnchorSnapshot s = snapshotOf(clips);
    ASSERT_EQ(s.notes.size(), 1u);
    const AnchorNote& a = s.notes[0];
    EXPECT_EQ(a.onsetTick, 960 - 15);
    EXPECT_EQ(a.lengthTicks, 960 - 15);
    EXPECT_EQ(a.velocity, 90);
    EXPECT_EQ(a.layer, kChords);
}

TEST(AnchorSnapshot, OrdersAndCountsAndStepsTheMelody)
{
    LayerClips clips;
    clips[kMelody] = clipOf({edited(note(0.0, 1.0, 60)), edited(note(1.0, 1.0, 64))});
    clips[kBass] = clipOf({locked(note(0.5, 0.5, 40)), locked(note(1.0, 0.5, 36))});
    const AnchorSnapshot s = snapshotOf(clips);
    ASSERT_EQ(s.notes.size(), 4u);
    // Notes 2 and 3 both start at tick 960; bass, the lower layer index, is listed first.
    EXPECT_EQ(s.notes[2].layer, kBass); // same tick: the lower layer first
    EXPECT_EQ(s.notes[3].layer, kMelody);
    // Melody 60 to 64 is an interval of 4; the onsets lie 960 ticks apart.
    EXPECT_EQ(s.melodyIntervals, (std::vector<int32_t>{4}));
    EXPECT_EQ(s.melodyGaps, (std::vector<int32_t>{960}));
    EXPECT_EQ(s.countByLayer, (std::array<int32_t, 4>{2, 0, 0, 2}));
    EXPECT_TRUE(s.layerStats[kBass].present);
    EXPECT_FALSE(s.layerStats[kArp].present);
    EXPECT_EQ(s.layerStats[kBass].lowestPitch, 36);
    EXPECT_EQ(s.layerStats[kBass].highestPitch, 40);
    EXPECT_EQ(s.layerStats[kMelody].count, 2);
    EXPECT_EQ(s.lockedCount, 2);
    EXPECT_EQ(s.editedCount, 2);
    // Density counts notes per bar: four notes in one bar.
    EXPECT_DOUBLE_EQ(s.density, 4.0);
}

TEST(AnchorSnapshot, BeatWeightsSpreadOverTheBeatsANoteSounds)
{
    LayerClips clips;
    // Two beats from beat 1: full weight on beat 1, half on beat 2.
    // A note resized far past any tick count saturates, and weighs half on
    // every later beat of the loop; one moved far out is no anchor.
    clips[kArp] = clipOf({edited(note(1.0, 2.0, 62)), locked(note(5.0, 1e12, 67)), locked(note(1e12, 1.0, 60))}, 8.0);
    const AnchorSnapshot s = snapshotOf(clips);
    ASSERT_EQ(s.notes.size(), 2u);
    // The overlong length saturates at INT32_MAX instead of overflowing.
    EXPECT_EQ(s.notes[1].lengthTicks, INT32_MAX);
    ASSERT_EQ(s.beatPitchWeights.size(), 8u);
    const std::array<double, 8> d{0, 0.5, 0.25, 0, 0, 0, 0, 0};
    const std::array<double, 8> g{0, 0, 0, 0, 0, 1.0, 0.5, 0.5};
    for (size_t beat = 0; beat < 8; ++beat) {
        EXPECT_DOUBLE_EQ(s.beatPitchWeights[beat][2], d[beat]) << beat;
        EXPECT_DOUBLE_EQ(s.beatPitchWeights[beat][7], g[beat]) << beat;
    }
}

TEST(AnchorSnapshot, BarsStepsAndLengthFromTheOptions)
{
    LayerClips clips;
    clips[kBass] = clipOf({locked(note(0.0, 1.0, 36))}, 6.0);
    const AnchorSnapshot fromClip = snapshotOf(clips);
    EXPECT_DOUBLE_EQ(fromClip.lengthBeats, 6.0);
    // Six beats at four beats a bar round up to two bars, hence 32 mask steps, 6 beat rows and a
    // density of 1 note / 2 bars = 0.5.
    EXPECT_EQ(fromClip.bars, 2);
    EXPECT_EQ(fromClip.stepsPerBar, 16);
    EXPECT_EQ(fromClip.onsetMask.size(), 32u);
    EXPECT_EQ(fromClip.beatPitchWeights.size(), 6u);
    EXPECT_DOUBLE_EQ(fromClip.density, 0.5);

    // Three-beat bars over nine beats give 3 bars of 12 sixteenth steps.
    const AnchorSnapshot threeFour = snapshotOf(clips, 3.0, 9.0);
    EXPECT_EQ(threeFour.bars, 3);
    EXPECT_EQ(threeFour.stepsPerBar, 12);
    EXPECT_EQ(threeFour.onsetMask.size(), 36u);
    EXPECT_EQ(threeFour.beatPitchWeights.size(), 9u);
}

TEST(AnchorSnapshot, GoldenHash)
{
    LayerClips clips;
    clips[kBass] = clipOf({locked(note(0.0, 0.5, 36, 3, 100))});
    // An unflagged note anchors because its clip is locked.
    clips[kChords] = clipOf({note(1.0, 2.0, 60, 1, 80)}, 4.0, true);
    clips[kMelody] = clipOf({edited(note(0.0, 1.0, 72, 4, 90)), locked(note(1.25, 0.25, 74, 4, 96))});
    const AnchorSnapshot s = snapshotOf(clips);
    ASSERT_EQ(s.notes.size(), 4u);
    EXPECT_EQ(s.hash, 0x1DE7F04C72CF35CAULL);
    // The snapshot hash is exactly hashAnchors over its notes.
    EXPECT_EQ(s.hash, hashAnchors(s.notes));
}

TEST(AnchorSnapshot, ExcludingLeavesOutMaskedLayersOnTheSameGrid)
{
    LayerClips clips;
    clips[kChords] = clipOf({locked(note(0.0, 4.0, 60))}, 4.0);
    clips[kMelody] = clipOf({locked(note(1.0, 1.0, 72))}, 4.0);
    const AnchorSnapshot full = snapshotOf(clips, 3.0, 12.0);

    // Chords is never left out: nothing to do gives a copy.
    EXPECT_EQ(buildAnchorSnapshotExcluding(full, refs(clips), {false, true, false, false}), full);

    const AnchorSnapshot noMelody = buildAnchorSnapshotExcluding(full, refs(clips), {false, false, false, true});
    // Leaving melody out equals a fresh build with only the chords clip and the same options, so
    // the 12-step grid and 12-beat length are kept.
    EXPECT_EQ(noMelody, snapshotOf(LayerClips{makeEmptyClip(), clips[kChords], makeEmptyClip(), makeEmptyClip()},
                                   3.0, 12.0));
    EXPECT_EQ(noMelody.notes.size(), 1u);
    EXPECT_EQ(noMelody.stepsPerBar, 12);
    EXPECT_DOUBLE_EQ(noMelody.lengthBeats, 12.0);
}

TEST(AnchorSnapshot, ClearMaskedLayersEmptiesAllButChords)
{
    LoopLayers layers;
    layers.clips[kBass] = clipOf({note(0.0, 1.0, 36)}, 8.0);
    layers.clips[kChords] = clipOf({note(0.0, 1.0, 60)}, 8.0);
    ClipData melody;
    melody.length = 6.0;
    melody.locked = true;
    melody.genVariation = 3;
    melody.notes.push_back(note(0.0, 1.0, 72));
    melody.bends.push_back(BendPoint{});
    melody.ccs.push_back(CcPoint{});
    layers.clips[kMelody] = makeClip(std::move(melody));
    layers.mute[kArp] = true;
    layers.solo[kBass] = true;
    layers.off[kMelody] = true;

    // Chords is masked but kept and still shares its data; melody is emptied, and bass, which is
    // not masked, is left as it is.
    const LoopLayers out = clearMaskedLayers(layers, {false, true, false, true});
    EXPECT_TRUE(out.clips[kBass].sharesDataWith(layers.clips[kBass]));
    EXPECT_TRUE(out.clips[kChords].sharesDataWith(layers.clips[kChords]));
    ClipData expected;
    expected.length = 6.0;
    expected.locked = true;
    // The emptied melody keeps only its length and lock; its notes, bends, controller points and
    // variation number go.
    EXPECT_EQ(out.clips[kMelody].data(), expected);
    EXPECT_EQ(out.mute, layers.mute);
    EXPECT_EQ(out.solo, layers.solo);
    // Mute, solo and off flags pass through unchanged.
    EXPECT_EQ(out.off, layers.off);
}

} // namespace
} // namespace qv::engine
