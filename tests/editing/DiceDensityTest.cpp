/*
 * Exercises the density road (`regenerateSelection`) and the region road (`dropClashingNotes`,
 * `regionNoteChanges`, `makeRegenerateRegionCommand`) on small fixture clips. Each test builds an
 * `EditModel`, selects all notes or chosen ids, and reads the returned `DeltaCommand`'s changes
 * through the helpers below. A change with both sides is an edit, one with only a before side is a
 * deletion, and one with id 0 and only an after side is a creation. The groups cover splitting and
 * pruning by density, grid snapping, the pitch walk and its collisions, which notes may be
 * touched, undo, and hash-pinned golden runs.
 */
#include "editing/DiceDensity.h"
#include "editing/UndoHistory.h"
#include "plugin/MusicalTime.h"
#include "tests/support/ChordSpanFixtures.h"
#include "tests/support/ClipHash.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::engine {
namespace {

using editor::DeltaCommand;
using editor::EditModel;
using editor::NoteChange;
using test::modelOf;
using test::note;
using test::kCMajorTriad;
using test::kFMajorTriad;
using test::span;

// Ids come back in the model's note order, so fixtures built from a list get ids 1, 2, 3… matching
// that list.
std::vector<uint32_t> allIds(const EditModel& m)
{
    std::vector<uint32_t> ids;
    for (const editor::NoteEntry& e : m.data()->notes)
        ids.push_back(e.id);
    return ids;
}

// The after side of a note's entry, or null when the command leaves it alone.
const NoteEvent* afterOf(const DeltaCommand& cmd, uint32_t id)
{
    // Only the first matching change with an after side counts, so a deleted note also yields
    // null, just like an untouched one.
    for (const NoteChange& c : cmd.changes())
        if (c.id == id && c.after)
            return &*c.after;
    return nullptr;
}

bool deletes(const DeltaCommand& cmd, uint32_t id)
{
    // A deletion is recognised as a change that has a before side but no after side.
    return std::any_of(cmd.changes().begin(), cmd.changes().end(),
                       [id](const NoteChange& c) { return c.id == id && c.before && !c.after; });
}

// The created notes by start.
std::vector<NoteEvent> creations(const DeltaCommand& cmd)
{
    std::vector<NoteEvent> out;
    // Created notes carry id 0 until the history assigns real ids.
    for (const NoteChange& c : cmd.changes())
        if (c.id == 0 && c.after)
            out.push_back(*c.after);
    // The stable sort keeps the command's own order among creations that share a start, such as
    // chord tones.
    std::stable_sort(out.begin(), out.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    return out;
}

// Keeping the pitch isolates rhythm and density; every other field keeps its `DiceSettings`
// default, seed included.
DiceSettings keepPitchSettings(double density, DiceTiming timing = DiceTiming::SameTiming)
{
    DiceSettings s;
    s.keepPitch = true;
    s.density = density;
    s.timing = timing;
    return s;
}

// ---------------------------------------------------------------------------
// Density

TEST(DiceDensity, DensityOneSplitsEveryLongNoteTowardTheNextPitch)
{
    // Four one-beat notes, ids 1 to 4. Density 1 on four long notes gives lround(1 × 4) = 4
    // splits, so every note is split.
    const EditModel m = modelOf({note(0, 1, 60), note(1, 1, 64), note(2, 1, 62), note(3, 1, 65)});
    const auto cmd = regenerateSelection(m, allIds(m), keepPitchSettings(1.0));
    EXPECT_EQ(cmd->name(), "Regenerate selection");
    EXPECT_EQ(cmd->mergeKind(), editor::merge_kind::kRegenerate);
    EXPECT_FALSE(cmd->mergeable());

    // Each original keeps its start and becomes its first half: length 1 becomes 0.5, now marked
    // generated and not edited.
    for (uint32_t id = 1; id <= 4; ++id) {
        const NoteEvent* a = afterOf(*cmd, id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_DOUBLE_EQ(a->start, id - 1.0);
        EXPECT_DOUBLE_EQ(a->length, 0.5);
        EXPECT_TRUE(a->generated);
        EXPECT_FALSE(a->edited);
    }
    // Up toward 64, down toward 62, up toward 65, down after the last note;
    // the nearest C major tone each way, 15 % softer.
    const std::vector<NoteEvent> added = creations(*cmd);
    ASSERT_EQ(added.size(), 4u);
    // From 60 up toward 64 the nearest scale tone is 62. From 64 down toward 62 it is 62. From 62
    // up toward 65 it is 64. From 65 down it is 64.
    const int expected[] = {62, 62, 64, 64};
    for (size_t i = 0; i < 4; ++i) {
        // Each added half starts at its note's midpoint: 0.5, 1.5, 2.5, 3.5.
        EXPECT_DOUBLE_EQ(added[i].start, i + 0.5);
        EXPECT_DOUBLE_EQ(added[i].length, 0.5);
        EXPECT_EQ(added[i].pitch, expected[i]);
        EXPECT_EQ(added[i].velocity, 85);
        EXPECT_TRUE(added[i].generated);
        EXPECT_FALSE(added[i].edited || added[i].locked || added[i].muted || added[i].ghost);
    }
}

TEST(DiceDensity, SplitCountFollowsDensityAndLength)
{
    struct Case {
        double density;
        std::vector<double> lengths;
        size_t splits;
    };
    // The expected count is lround(density × number of notes long enough to split), for example
    // 0.25 × 3 = 0.75 → 1.
    const Case cases[] = {
        {0.5, {1, 1, 1}, 2},          // lround(1.5)
        {0.5, {1}, 1},                // lround(0.5), halves away from zero
        {1.0, {0.499999999, 0.49}, 1}, // only the first is long enough
        {0.25, {1, 1, 1}, 1},
        {1.0, {0.4, 0.3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        std::vector<NoteEvent> notes;
        for (size_t i = 0; i < c.lengths.size(); ++i)
            notes.push_back(note(double(i), c.lengths[i], 60 + 2 * int(i)));
        const EditModel m = modelOf(notes);
        // The count must not depend on the seed, even if the choice of which notes to split does.
        for (uint64_t seed = 1; seed <= 8; ++seed) {
            DiceSettings s = keepPitchSettings(c.density);
            s.seed = seed;
            const auto added = creations(*regenerateSelection(m, allIds(m), s));
            ASSERT_EQ(added.size(), c.splits);
            // With only the first note long enough, its added half lands at its own midpoint.
            if (c.lengths[0] == 0.499999999)
                EXPECT_DOUBLE_EQ(added[0].start, 0.499999999 / 2);
        }
    }
}

TEST(DiceDensity, SplitNeedsAFreeKeyAndAPitchInRange)
{
    // The last note's added half goes down, onto B at beat 0.5: an unselected
    // note holds that key, so nothing is added and the note stays whole.
    const EditModel m = modelOf({note(0, 1, 60), note(0.5, 0.5, 59), note(1, 1, 64)});
    // The refused split leaves the command empty, including the first half, so the note is not
    // shortened alone.
    EXPECT_TRUE(regenerateSelection(m, {1}, keepPitchSettings(1.0))->isEmpty());
    // Below pitch 0 there is nothing to take.
    const EditModel lowest = modelOf({note(0, 1, 0)});
    // The lowest note has no pitch below it to walk down to, so the split is dropped.
    EXPECT_TRUE(regenerateSelection(lowest, {1}, keepPitchSettings(1.0))->isEmpty());
}

TEST(DiceDensity, NegativeDensityRemovesWeakInnerNotesAndLengthensTheNoteBefore)
{
    // Inner positions: beat 1 (0.6), 1.25 (0.15), 2 (0.8), 2.5 (0.35).
    const EditModel m = modelOf({note(0, 0.25, 60), note(1, 0.25, 62), note(1.25, 0.25, 64), note(2, 0.25, 65),
                                 note(2.5, 0.25, 67), note(3, 0.25, 69)});
    // Full negative density removes lround(4 × 0.5) = 2 of the four inner notes: the two weakest,
    // at 1.25 (0.15) and 2.5 (0.35), ids 3 and 5.
    const auto all = regenerateSelection(m, allIds(m), keepPitchSettings(-1.0));
    EXPECT_TRUE(deletes(*all, 3));
    EXPECT_TRUE(deletes(*all, 5));
    EXPECT_EQ(afterOf(*all, 1), nullptr); // first and last stay as they are
    EXPECT_EQ(afterOf(*all, 6), nullptr);
    // Notes 2 and 4 each ring on to the next kept onset: 1 → 2 and 2 → 3, so both get length 1.0.
    for (uint32_t id : {2u, 4u}) {
        const NoteEvent* a = afterOf(*all, id);
        ASSERT_NE(a, nullptr);
        EXPECT_DOUBLE_EQ(a->length, 1.0); // to the next remaining onset
        EXPECT_TRUE(a->generated);
    }
    // Two deletions plus two lengthenings; nothing else is touched.
    EXPECT_EQ(all->changes().size(), 4u);

    // Half the amount removes lround(4 x 0.25) = 1: the weakest.
    const auto half = regenerateSelection(m, allIds(m), keepPitchSettings(-0.5));
    EXPECT_TRUE(deletes(*half, 3));
    EXPECT_EQ(half->changes().size(), 2u);
    // With only beat 1.25 removed, note 2 at beat 1 reaches the onset at beat 2.
    EXPECT_DOUBLE_EQ(afterOf(*half, 2)->length, 0.25 + 0.75);

    // Two notes or fewer than three records: nothing to remove.
    const EditModel two = modelOf({note(0, 0.25, 60), note(1.25, 0.25, 62)});
    // With only two notes there is no inner note to remove.
    EXPECT_TRUE(regenerateSelection(two, allIds(two), keepPitchSettings(-1.0))->isEmpty());
}

TEST(DiceDensity, RingOnIsAtMostABar)
{
    // The second argument gives a 16-beat clip. The inner notes are at 4.25 and 8, and lround(2 ×
    // 0.5) = 1 removes the weaker one, at 4.25.
    const EditModel m = modelOf({note(0, 0.25, 60), note(4.25, 0.25, 62), note(8, 0.25, 64), note(9, 0.25, 65)}, 16);
    const auto cmd = regenerateSelection(m, allIds(m), keepPitchSettings(-1.0));
    EXPECT_TRUE(deletes(*cmd, 2));
    // Note 1 would ring from 0 to the onset at 8, but it is capped at one 4-beat bar.
    EXPECT_DOUBLE_EQ(afterOf(*cmd, 1)->length, 4.0);

    DiceSettings threeBeatBars = keepPitchSettings(-1.0);
    threeBeatBars.beatsPerBar = 3.0;
    // With three-beat bars the same note is capped at 3 beats.
    EXPECT_DOUBLE_EQ(afterOf(*regenerateSelection(m, allIds(m), threeBeatBars), 1)->length, 3.0);
}

// ---------------------------------------------------------------------------
// Timing

TEST(DiceDensity, TimingSnapsKeepsClipEndAndSwings)
{
    // The expectations imply a 4-beat clip end. Note 3 runs from 3.5 to 4.5 and note 4 starts 0.1
    // before the end.
    const EditModel m = modelOf({note(0.1, 0.3, 60), note(1.25, 0.3, 62), note(3.5, 1.0, 64), note(3.9, 0.05, 65)});
    const auto straight = regenerateSelection(m, allIds(m), keepPitchSettings(0.0, DiceTiming::Straight));
    // On the straight sixteenth grid, 0.1 snaps to 0 and length 0.3 snaps to 0.25.
    EXPECT_DOUBLE_EQ(afterOf(*straight, 1)->start, 0.0);
    EXPECT_DOUBLE_EQ(afterOf(*straight, 1)->length, 0.25);
    EXPECT_DOUBLE_EQ(afterOf(*straight, 2)->length, 0.25);
    EXPECT_DOUBLE_EQ(afterOf(*straight, 3)->length, 0.5); // 1 beat cut at the clip end
    // 3.9 would snap to the clip end: the start stays, the length is cut there.
    EXPECT_DOUBLE_EQ(afterOf(*straight, 4)->start, 3.9);
    // 4.0 − 3.9 is not exact in binary, hence the tolerance.
    EXPECT_NEAR(afterOf(*straight, 4)->length, 0.1, 1e-12);

    const auto swing = regenerateSelection(m, allIds(m), keepPitchSettings(0.0, DiceTiming::Swing));
    EXPECT_DOUBLE_EQ(afterOf(*swing, 1)->start, 0.0);
    EXPECT_DOUBLE_EQ(afterOf(*swing, 1)->length, 0.3); // lengths kept
    // 1.25 is the second sixteenth of the eighth at beat 1; moved to 60 % of that eighth, it lands
    // at 1 + 0.6 × 0.5 = 1.3.
    EXPECT_NEAR(afterOf(*swing, 2)->start, 1.3, 1e-12); // second sixteenth at 60 %
    EXPECT_DOUBLE_EQ(afterOf(*swing, 3)->length, 0.5); // but cut at the clip end

    const auto triplet = regenerateSelection(m, allIds(m), keepPitchSettings(0.0, DiceTiming::Triplet));
    // On the triplet grid, 1.25 is nearer 4/3 (0.083 away) than 1 (0.25 away), and the length
    // becomes one third.
    EXPECT_NEAR(afterOf(*triplet, 2)->start, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(afterOf(*triplet, 2)->length, 1.0 / 3.0, 1e-12);
}

TEST(DiceDensity, MixedChoosesOneGridPerBeat)
{
    std::vector<NoteEvent> notes;
    // Two notes per beat, at +0.3 and +0.7: the straight grid would move them to +0.25 and +0.75,
    // the triplet grid to +1/3 and +2/3.
    for (int beat = 0; beat < 4; ++beat)
        for (double at : {0.3, 0.7})
            notes.push_back(note(beat + at, 0.2, 60));
    const EditModel m = modelOf(notes);
    int tripletBeats = 0;
    int straightBeats = 0;
    // Sixteen seeds × four beats give 64 grid choices; each grid must win more than eight of them.
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        DiceSettings s = keepPitchSettings(0.0, DiceTiming::Mixed);
        s.seed = seed;
        const auto cmd = regenerateSelection(m, allIds(m), s);
        for (uint32_t beat = 0; beat < 4; ++beat) {
            const NoteEvent* a = afterOf(*cmd, 2 * beat + 1);
            const NoteEvent* b = afterOf(*cmd, 2 * beat + 2);
            ASSERT_TRUE(a && b);
            // A third-beat length marks the beat as triplet; the starts are then checked against
            // that grid.
            const bool triplet = std::fabs(a->length - 1.0 / 3.0) < 1e-12;
            (triplet ? tripletBeats : straightBeats)++;
            const double first = triplet ? beat + 1.0 / 3.0 : beat + 0.25;
            const double second = triplet ? beat + 2.0 / 3.0 : beat + 0.75;
            EXPECT_NEAR(a->start, first, 1e-12);
            EXPECT_NEAR(b->start, second, 1e-12);
            // Both notes of a beat share one grid, so their lengths must match.
            EXPECT_DOUBLE_EQ(b->length, a->length);
        }
    }
    EXPECT_GT(tripletBeats, 8);
    EXPECT_GT(straightBeats, 8);
}

TEST(DiceDensity, KeepRhythmDisablesTimingAndDensity)
{
    const EditModel m = modelOf({note(0.1, 1, 60), note(1.1, 1, 64), note(2.1, 1, 67)});
    DiceSettings s;
    s.keepRhythm = true;
    // The straight timing, density 1 and chord span are all set, but keeping the rhythm must
    // override the first two.
    s.timing = DiceTiming::Straight;
    s.density = 1.0;
    s.chordSpans = {span(0, 4, kCMajorTriad)};
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        s.seed = seed;
        const auto cmd = regenerateSelection(m, allIds(m), s);
        EXPECT_TRUE(creations(*cmd).empty());
        for (const NoteChange& c : cmd->changes()) {
            // Every change is an edit of an existing note, with start and length untouched; only
            // the pitch may differ.
            ASSERT_TRUE(c.before && c.after);
            EXPECT_EQ(c.after->start, c.before->start);
            EXPECT_EQ(c.after->length, c.before->length);
        }
    }
    s.keepPitch = true;
    // Keeping both rhythm and pitch leaves nothing to regenerate.
    EXPECT_TRUE(regenerateSelection(m, allIds(m), s)->isEmpty());
}

// ---------------------------------------------------------------------------
// Pitches, collisions, what may be regenerated

TEST(DiceDensity, PitchWalkStaysNearWithChordTonesOnStrongPositions)
{
    // C major, C for two beats then F; strong positions on 0, 1, 2, 3.
    std::vector<NoteEvent> notes;
    for (double at : {0.0, 0.5, 1.0, 1.25, 2.0, 2.75, 3.0, 3.5})
        notes.push_back(note(at, 0.25, 64 + int(at * 2) % 5));
    const EditModel m = modelOf(notes);
    DiceSettings s;
    s.chordSpans = {span(0, 2, kCMajorTriad), span(2, 4, kFMajorTriad)};
    bool changed = false;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        s.seed = seed;
        const auto cmd = regenerateSelection(m, allIds(m), s);
        for (const NoteChange& c : cmd->changes()) {
            ASSERT_TRUE(c.before && c.after);
            const NoteEvent& a = *c.after;
            // The walk may drift, but only within 62..70 and within C major.
            EXPECT_GE(a.pitch, 62);
            EXPECT_LE(a.pitch, 70);
            EXPECT_TRUE(theory::isInScale(a.pitch, 0, theory::kScaleIonian));
            const uint16_t set = a.start < 2.0 ? kCMajorTriad : kFMajorTriad;
            // Only positions weighing 0.6 or more, such as beats 1, 2 and 3, must land on a tone
            // of the chord sounding there.
            if (gridWeight(a.start) >= 0.6)
                EXPECT_TRUE((set >> pitchClass(a.pitch)) & 1u) << a.start << " " << a.pitch;
            // Over 40 seeds, at least one pitch must move, so the walk does more than return each
            // note unchanged.
            changed = changed || a.pitch != c.before->pitch;
        }
    }
    EXPECT_TRUE(changed);
}

TEST(DiceDensity, CollidingPitchFallsBackThenDeletes)
{
    // The walk puts the selected D on a strong beat onto C or E: both taken.
    DiceSettings s;
    s.chordSpans = {span(0, 4, kCMajorTriad)};
    // C, D and E stacked at beat 0; only the D, id 2, is selected.
    const EditModel m = modelOf({note(0, 1, 60), note(0, 1, 62), note(0, 1, 64)});
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        s.seed = seed;
        EXPECT_TRUE(regenerateSelection(m, {2}, s)->isEmpty()); // back to D: nothing changes
    }
    // A second D on the same key: the old pitch collides too, the note goes.
    const EditModel twice = modelOf({note(0, 1, 60), note(0, 1, 62), note(0, 1, 62), note(0, 1, 64)});
    // Id 3 is the second D. Both its candidates and its own pitch 62 are held by other notes, so
    // its only change is a deletion.
    const auto cmd = regenerateSelection(twice, {3}, s);
    ASSERT_EQ(cmd->changes().size(), 1u);
    EXPECT_TRUE(deletes(*cmd, 3));
    // On another channel nothing collides.
    const EditModel other = modelOf({note(0, 1, 60, 2), note(0, 1, 62), note(0, 1, 64, 2)});
    EXPECT_FALSE(regenerateSelection(other, {2}, s)->isEmpty());
}

TEST(DiceDensity, OnlyUnlockedUnmutedNotesOfAnUnlockedClip)
{
    NoteEvent lockedNote = note(0, 1, 60);
    lockedNote.locked = true;
    NoteEvent mutedNote = note(1, 1, 62);
    mutedNote.muted = true;
    DiceSettings s;
    s.density = 1.0;
    s.timing = DiceTiming::Straight;
    const EditModel m = modelOf({lockedNote, mutedNote, note(2, 1, 64)});
    // Id 1 is locked and id 2 muted, so even density 1 and straight timing find nothing to do; an
    // empty selection does nothing either.
    EXPECT_TRUE(regenerateSelection(m, {1, 2}, s)->isEmpty());
    EXPECT_TRUE(regenerateSelection(m, {}, s)->isEmpty());
    // The third argument locks the whole clip.
    const EditModel lockedClip = modelOf({note(0, 1, 60), note(1, 1, 62)}, 4.0, true);
    EXPECT_TRUE(regenerateSelection(lockedClip, allIds(lockedClip), s)->isEmpty());
}

TEST(DiceDensity, ExecutesAndUndoesThroughTheHistory)
{
    EditModel m = modelOf({note(0, 1, 60), note(1, 1, 64), note(2, 1, 62), note(3, 1, 65)});
    const Clip before = m.snapshot();
    editor::UndoHistory h;
    // Density 1 on four long notes adds four halves, giving 8 notes; the new ids 5..8 leave
    // `nextId` at 9.
    ASSERT_TRUE(h.execute(m, regenerateSelection(m, allIds(m), keepPitchSettings(1.0)), false));
    EXPECT_EQ(m.snapshot()->notes.size(), 8u);
    EXPECT_EQ(m.data()->nextId, 9u);
    ASSERT_TRUE(h.undo(m));
    // Undo must restore the exact note list taken before the command.
    EXPECT_EQ(m.snapshot()->notes, before->notes);
}

// Golden: two bars of the dense loop's melody through the density road with
// the Mixed timing; pinned by the clip hash, the first beats spelled out.
TEST(DiceDensity, GoldenMelodyBars)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    DiceSettings s;
    s.timing = DiceTiming::Mixed;
    s.chordSpans = gen::chordSpans(loop.clips[1]);
    // A fixed seed keeps every hash and spelled note below reproducible.
    s.seed = 0x5EED;
    struct Spelled {
        double start;
        double length;
        int pitch;
        int velocity;
    };
    struct Case {
        double density;
        uint64_t hash;
        size_t notes;
        std::vector<Spelled> firstBeats; // notes starting in beats 4 and 5
    };
    const double third = 1.0 / 3.0;
    // 17/3 ≈ 5.667 is the last triplet position of beat 5.
    const double tripletAt = 17 * third;
    // At +0.5 the eighths at 4 and 4.5 split into sixteenths. At −0.5 the triplet 72 is removed
    // and the 76 rings to beat 6. At 0 only the timing changes.
    const Case cases[] = {
        {0.5, 0x3D9D90D191654E1BULL, 90,
         {{4, 0.25, 81, 90}, {4.25, 0.25, 83, 77}, {4.5, 0.25, 84, 96}, {4.75, 0.25, 83, 82},
          {5, third, 81, 102}, {tripletAt, third, 72, 90}, {tripletAt, third, 76, 108}}},
        {-0.5, 0xB7A4BD56017416C9ULL, 83,
         {{4, 0.5, 81, 90}, {4.5, 0.5, 84, 96}, {5, third, 81, 102}, {tripletAt, 6.0 - tripletAt, 76, 108}}},
        {0.0, 0x4B5652919A85B44EULL, 88,
         {{4, 0.5, 81, 90}, {4.5, 0.5, 84, 96}, {5, third, 81, 102}, {tripletAt, third, 72, 90},
          {tripletAt, third, 76, 108}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        EditModel m = modelOf(loop.clips[3]);
        std::vector<uint32_t> ids;
        // The selection covers beats 4 to 12, the two bars being regenerated.
        for (const editor::NoteEntry& e : m.data()->notes)
            if (e.note.start >= 4.0 && e.note.start < 12.0)
                ids.push_back(e.id);
        s.density = c.density;
        editor::UndoHistory h;
        ASSERT_TRUE(h.execute(m, regenerateSelection(m, ids, s), false));
        const Clip& out = m.snapshot();
        // The hash pins the whole clip, including notes outside the selection.
        EXPECT_EQ(test::clipHash(out), c.hash);
        EXPECT_EQ(out->notes.size(), c.notes);
        std::vector<NoteEvent> firstBeats;
        // Notes are collected in snapshot order, which the expected lists follow.
        for (const NoteEvent& n : out->notes)
            if (n.start >= 4.0 && n.start < 6.0)
                firstBeats.push_back(n);
        ASSERT_EQ(firstBeats.size(), c.firstBeats.size());
        for (size_t i = 0; i < firstBeats.size(); ++i) {
            EXPECT_DOUBLE_EQ(firstBeats[i].start, c.firstBeats[i].start);
            EXPECT_DOUBLE_EQ(firstBeats[i].length, c.firstBeats[i].length);
            EXPECT_EQ(firstBeats[i].pitch, c.firstBeats[i].pitch);
            EXPECT_EQ(firstBeats[i].velocity, c.firstBeats[i].velocity);
            EXPECT_TRUE(firstBeats[i].generated);
        }
    }
}

// ---------------------------------------------------------------------------
// Region road

TEST(DiceRegion, DropsNotesClashingWithAudibleVisibleNotesOfOtherLayers)
{
    // Bass 48 sounds from 0 to 1. The bass 43 at beat 2 overlaps nothing, so it survives every
    // case and stays last.
    const NoteEvent bass = note(0, 1, 48);
    struct Case {
        NoteEvent other;
        bool muted;
        bool hidden;
        LayerId layer;
        bool kept;
    };
    // Against 48, intervals of 1, 11 and 13 semitones clash; 12 and 14 do not.
    const Case cases[] = {
        {note(0.5, 1, 49), false, false, LayerId::Chords, false}, // minor second
        {note(0.5, 1, 61), false, false, LayerId::Melody, false}, // minor ninth
        {note(0.5, 1, 59), false, false, LayerId::Arp, false},    // major seventh
        {note(0.5, 1, 60), false, false, LayerId::Chords, true},  // octave
        {note(0.5, 1, 62), false, false, LayerId::Chords, true},  // 14 semitones
        {note(0.5, 1, 49), true, false, LayerId::Chords, true},   // muted
        {note(0.5, 1, 49), false, true, LayerId::Chords, true},   // hidden
        {note(1.0, 1, 49), false, false, LayerId::Chords, true},  // starts as the bass note ends
        {note(0.5, 1, 49), false, false, LayerId::Bass, true},    // its own layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other.pitch);
        NoteEvent o = c.other;
        o.muted = c.muted;
        // The ghost flag stands for a hidden note.
        o.ghost = c.hidden;
        LayerClips clips = makeEmptyLayerClips();
        // Only the case's layer gets a clip; the other layers stay empty.
        clips[size_t(layerIndex(c.layer))] = test::clipOf({o});
        // The other note is looked up only on layers other than the one being regenerated.
        const auto kept = dropClashingNotes({bass, note(2, 1, 43)}, LayerId::Bass, clips);
        ASSERT_EQ(kept.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(kept.back().pitch, 43);
    }
}

TEST(DiceRegion, ReplacesTheRegionKeepingGeneratedTwinsAndFixedNotes)
{
    NoteEvent generated = note(1, 1, 60);
    generated.generated = true;
    NoteEvent hiddenGenerated = note(1.5, 0.5, 72);
    hiddenGenerated.generated = hiddenGenerated.ghost = true;
    const NoteEvent byHand = note(2, 1, 62);
    NoteEvent lockedNote = note(3, 1, 64);
    lockedNote.locked = true;
    // Clip length 4. Ids by clip order: 1 outside, 2 generated twin, 3 hidden, 4 by hand, 5
    // locked.
    const EditModel m = modelOf({note(0, 1, 65), generated, hiddenGenerated, byHand, lockedNote}, 4.0);
    // ids by clip order: 1 outside, 2 generated twin, 3 hidden, 4 by hand, 5 locked

    NoteEvent twin = generated;
    twin.generated = false; // the new note's own flags do not matter
    NoteEvent edited = note(3.5, 0.5, 67, 1, 90);
    edited.edited = edited.locked = edited.muted = true;
    const std::vector<NoteEvent> fresh{note(0, 1, 65),     twin,          note(1.5, 0.5, 72),
                                       note(2, 1, 62),     note(3.5, 0.5, 64), edited,
                                       note(2.5, 0.0, 70), note(4.5, 1, 60)};
    // The region is [1, 8), clamped by the clip end. The twin of id 2 matches it apart from flags,
    // so id 2 is kept with no change.
    const auto changes = regionNoteChanges(m, fresh, 1.0, 8.0);
    // Created: the unhidden 72, the hand note's twin, the 67; the 64 overlaps
    // the locked 64, the zero-length note and those outside are skipped.
    ASSERT_EQ(changes.size(), 5u);
    // Creations come first in fresh-list order. Flags are cleared and generated is set, but the
    // velocity of 90 is kept.
    const int createdPitches[] = {72, 62, 67};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(changes[i].id, 0u);
        ASSERT_TRUE(changes[i].after && !changes[i].before);
        EXPECT_EQ(changes[i].after->pitch, createdPitches[i]);
        EXPECT_TRUE(changes[i].after->generated);
        EXPECT_FALSE(changes[i].after->edited || changes[i].after->locked || changes[i].after->muted);
    }
    EXPECT_EQ(changes[2].after->velocity, 90);
    // Id 3 is replaced by its unhidden copy; id 4, made by hand, is replaced by a generated one.
    EXPECT_EQ(changes[3].id, 3u); // deletions in model order
    EXPECT_EQ(changes[4].id, 4u);
    EXPECT_FALSE(changes[3].after || changes[4].after);

    // The command runs on a copy, so `m` stays intact for building it.
    EditModel run = m;
    editor::UndoHistory h;
    const auto cmd = makeRegenerateRegionCommand(m, fresh, 1.0, 8.0);
    EXPECT_EQ(cmd->name(), "Regenerate region");
    EXPECT_EQ(cmd->mergeKind(), editor::merge_kind::kRegenerate);
    EXPECT_FALSE(cmd->mergeable());
    ASSERT_TRUE(h.execute(run, makeRegenerateRegionCommand(m, fresh, 1.0, 8.0), false));
    EXPECT_NE(run.findNote(2), nullptr); // the twin keeps its id
    EXPECT_EQ(run.findNote(4), nullptr);
    // Five notes − 2 deleted + 3 created = 6.
    EXPECT_EQ(run.data()->notes.size(), 6u);
}

TEST(DiceRegion, NoChangesForLockedClipsAndEmptyRegions)
{
    const std::vector<NoteEvent> fresh{note(0, 1, 62), note(1, 1, 64)};
    const EditModel m = modelOf({note(0, 1, 60), note(1, 1, 62)});
    // A locked clip yields nothing.
    EXPECT_TRUE(regionNoteChanges(modelOf({note(0, 1, 60)}, 4.0, true), fresh, 0, 4).empty());
    // The half-open region [2, 2) is empty.
    EXPECT_TRUE(regionNoteChanges(m, fresh, 2, 2).empty());
    EXPECT_TRUE(regionNoteChanges(m, fresh, 5, 9).empty()); // past the clip end
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN bound on either side yields no region.
    EXPECT_TRUE(regionNoteChanges(m, fresh, nan, 4).empty());
    EXPECT_TRUE(regionNoteChanges(m, fresh, 0, nan).empty());
    // A reversed region gives an empty command rather than an error.
    EXPECT_TRUE(makeRegenerateRegionCommand(m, fresh, 3, 1)->isEmpty());
    // A region reaching below 0 starts at 0.
    EXPECT_EQ(regionNoteChanges(m, fresh, -3, 1).size(), 2u);
}

} // namespace
} // namespace qv::engine
