/*
 * Tests the note-editing builders. Each builder reads an EditModel, keeps only the editable notes,
 * and returns a DeltaCommand whose changes give an id with before and after states. New notes
 * carry id 0 and deleted notes have no after state. Notes a builder changes get the edited flag,
 * and each change is sanitised into range. The tests check the editable and regenerable rules and
 * the locked clip, each command's name and merge kind, how new notes cut or replace existing ones
 * under each overlap mode, and group clamping for move, resize, velocity and transpose. They also
 * check quantize grids and strengths, grid snapping, deletion through UndoHistory, and copying to
 * the clipboard.
 */
#include "editing/NoteClipboard.h"
#include "editing/NoteEditCommands.h"
#include "editing/UndoHistory.h"
#include "plugin/MusicalTime.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace qv::editor {
namespace {

using test::note;

// A model whose notes get the ids 1..N in the given order.
EditModel modelOfNotes(std::vector<NoteEvent> notes, bool clipLocked = false)
{
    // Ids follow the vector order from 1, and nextId is one past the last, so a created note takes
    // id N + 1.
    ModelData d;
    d.locked = clipLocked;
    uint32_t id = 1;
    for (const NoteEvent& n : notes)
        d.notes.push_back({id++, n});
    d.nextId = id;
    EditModel m;
    m.setData(makeModelData(std::move(d)));
    return m;
}

using test::locked;

// Marks a copy the way the builders mark every note they change, so expectations can compare whole
// notes.
NoteEvent edited(NoteEvent n)
{
    n.edited = true;
    return n;
}

// A command's entry for an id, or null when there is none.
const NoteChange* entryFor(const DeltaCommand& cmd, uint32_t id)
{
    for (const NoteChange& c : cmd.changes())
        if (c.id == id)
            return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The editable rule

TEST(NoteEditCommands, EditableNotesSkipMissingLockedAndRepeatedIds)
{
    const EditModel m = modelOfNotes({note(0, 1, 60), locked(note(1, 1, 62)), note(2, 1, 64)});
    // Id 9 and id 0 are missing, note 2 is locked and 3 is repeated, so only 1 and 3 survive. They
    // come back as 1 then 3 even though 3 was asked for first.
    const auto notes = editableNotes(m, {3, 9, 1, 2, 3, 0});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->id, 1u);
    EXPECT_EQ(notes[1]->id, 3u);
}

TEST(NoteEditCommands, LockedClipMakesEveryBuilderEmptyButCopyWorks)
{
    const EditModel m = modelOfNotes({note(0, 1, 60), note(1, 0.3, 62)}, true);
    const std::vector<uint32_t> all{1, 2};
    EXPECT_TRUE(editableNotes(m, all).empty());
    EXPECT_TRUE(regenerableNotes(m, all).empty());

    // Every builder that writes notes is listed, including the bare maps. The clip lock must empty
    // each of them.
    const std::vector<std::function<DeltaCommandPtr()>> builders{
        [&] { return makeCreateNotesCommand(m, {note(3, 1, 70)}, overlap_mode::kTrim); },
        [&] { return makeCreateNotesCommand(m, {note(3, 1, 70)}, overlap_mode::kKeep); },
        [&] { return makeDeleteNotesCommand(m, all); },
        [&] { return makeMoveNotesCommand(m, all, 1.0, 2); },
        [&] { return makeResizeNotesCommand(m, all, 0.5, false); },
        [&] { return makeResizeProportionalCommand(m, all, 1, 0.5); },
        [&] { return mapNotesResize(m, all, 0.5, true); },
        [&] { return mapNotesResizeProportional(m, all, 2.0, kMinNoteBeats); },
        [&] { return mapNotesSetVelocity(m, all, 10); },
        [&] { return mapNotesVelocityStep(m, all, 1); },
        [&] { return mapNotesTranspose(m, all, 1); },
        [&] { return mapNotesQuantize(m, all, 0.25, 1.0, quantize_mode::kBoth); },
    };
    for (size_t i = 0; i < builders.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(builders[i]()->isEmpty());
    }

    // Copying ignores the clip lock. The span runs from the earliest start, 0, to the latest end,
    // 1 + 0.3 = 1.3.
    const NoteClipboard clip = copyNotesToClipboard(m, all);
    EXPECT_EQ(clip.notes.size(), 2u);
    EXPECT_DOUBLE_EQ(clip.span, 1.3);
}

TEST(NoteEditCommands, NamesKindsAndMergeability)
{
    const EditModel m = modelOfNotes({note(1, 0.3, 60, 1, 64)});
    struct Case {
        DeltaCommandPtr cmd;
        const char* name;
        uint8_t kind;
        bool mergeable;
    };
    // Only the move, resize, velocity and transpose commands are mergeable.
    Case cases[] = {
        {makeCreateNotesCommand(m, {note(2, 1, 61)}, overlap_mode::kTrim), "Create notes", merge_kind::kCreate, false},
        {makeDeleteNotesCommand(m, {1}), "Delete notes", merge_kind::kDelete, false},
        {makeMoveNotesCommand(m, {1}, 1, 0), "Move notes", merge_kind::kMove, true},
        {makeResizeNotesCommand(m, {1}, 1, false), "Resize notes", merge_kind::kResize, true},
        {makeResizeProportionalCommand(m, {1}, 1, 1), "Resize notes (proportional)", merge_kind::kResize, true},
        {mapNotesSetVelocity(m, {1}, 30), "Set velocity", merge_kind::kVelocity, true},
        {mapNotesVelocityStep(m, {1}, 1), "Velocity", merge_kind::kVelocity, true},
        {mapNotesTranspose(m, {1}, 1), "Transpose", merge_kind::kTranspose, true},
        {mapNotesQuantize(m, {1}, 0.25, 1, quantize_mode::kBoth), "Quantize", merge_kind::kQuantize, false},
        {makeRegenerateSelectionCommand(), "Regenerate selection", merge_kind::kRegenerate, false},
        {makeEmptyDeltaCommand("Paste", merge_kind::kPaste), "Paste", merge_kind::kPaste, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cmd->name(), c.name);
        EXPECT_EQ(c.cmd->mergeKind(), c.kind);
        EXPECT_EQ(c.cmd->mergeable(), c.mergeable);
        // The last two are frames without entries; every other one changes note 1 or adds one.
        EXPECT_EQ(c.cmd->isEmpty(), c.kind == merge_kind::kRegenerate || c.kind == merge_kind::kPaste);
    }
}

// ---------------------------------------------------------------------------
// Creating

TEST(NoteEditCommands, CreateOverAnEarlierNoteByOverlapMode)
{
    // New 60 from 1 to 3 over an old 60 from 0 to 2.
    for (uint8_t mode : {overlap_mode::kKeep, overlap_mode::kTrim, overlap_mode::kReplace}) {
        // Each mode starts from a fresh model and history, so the cases cannot affect one another.
        SCOPED_TRACE(int(mode));
        EditModel m = modelOfNotes({note(0, 2, 60)});
        UndoHistory h;
        ASSERT_TRUE(h.execute(m, makeCreateNotesCommand(m, {note(1, 2, 60)}, mode), false));
        const auto& notes = m.data()->notes;
        const NoteEntry* old = m.findNote(1);
        // The created note takes the next id, 2, and is appended after the old note.
        ASSERT_EQ(notes.back().id, 2u);
        EXPECT_EQ(notes.back().note, edited(note(1, 2, 60)));
        if (mode == overlap_mode::kKeep) {
            EXPECT_EQ(old->note, note(0, 2, 60));
        } else if (mode == overlap_mode::kTrim) {
            // Trim cuts the old note at the new note's start, 1, leaving it 0..1.
            EXPECT_EQ(old->note, edited(note(0, 1, 60)));
        } else {
            EXPECT_EQ(old, nullptr);
        }
        // In every mode one undo restores the single original note unchanged.
        ASSERT_TRUE(h.undo(m));
        EXPECT_EQ(m.data()->notes.size(), 1u);
        EXPECT_EQ(m.findNote(1)->note, note(0, 2, 60));
    }
}

TEST(NoteEditCommands, CreateAgainstLockedAndLaterNotes)
{
    // Starting inside a locked note drops the new note; nothing else changes.
    {
        const EditModel m = modelOfNotes({locked(note(0, 2, 60))});
        // A locked note can neither be cut nor removed, so trim and replace drop the new note.
        // Keep adds it over the locked one.
        EXPECT_TRUE(makeCreateNotesCommand(m, {note(1, 2, 60)}, overlap_mode::kTrim)->isEmpty());
        EXPECT_TRUE(makeCreateNotesCommand(m, {note(1, 2, 60)}, overlap_mode::kReplace)->isEmpty());
        EXPECT_FALSE(makeCreateNotesCommand(m, {note(1, 2, 60)}, overlap_mode::kKeep)->isEmpty());
    }
    // A locked note further on cuts the new note even in replace mode.
    {
        const EditModel m = modelOfNotes({locked(note(2, 1, 60))});
        const auto cmd = makeCreateNotesCommand(m, {note(0, 4, 60)}, overlap_mode::kReplace);
        ASSERT_EQ(cmd->changes().size(), 1u);
        // The new note 0..4 is cut at the locked note's start, 2.
        EXPECT_EQ(cmd->changes()[0].after->length, 2.0);
    }
    // A new note from 0 to 4 over an unlocked note from 2 to 3 is cut to 2; the old note stays.
    {
        const EditModel m = modelOfNotes({note(2, 1, 60)});
        const auto cmd = makeCreateNotesCommand(m, {note(0, 4, 60)}, overlap_mode::kTrim);
        ASSERT_EQ(cmd->changes().size(), 1u);
        // Only the new note has an entry; the unlocked note it now ends at is not touched.
        EXPECT_EQ(cmd->changes()[0].id, 0u);
        EXPECT_EQ(*cmd->changes()[0].after, edited(note(0, 2, 60)));
    }
    // Starting within 1/960 beat of an existing note replaces it in trim mode.
    {
        const EditModel m = modelOfNotes({note(1, 1, 60)});
        // A start less than one tick past note 1's start counts as the same start, so the old note
        // is deleted instead of being trimmed to almost nothing.
        const auto cmd = makeCreateNotesCommand(m, {note(1 + 0.5 / 960, 2, 60)}, overlap_mode::kTrim);
        ASSERT_EQ(cmd->changes().size(), 2u);
        EXPECT_EQ(cmd->changes()[0].after->start, 1 + 0.5 / 960);
        EXPECT_EQ(cmd->changes()[1].id, 1u);
        EXPECT_FALSE(cmd->changes()[1].after.has_value());
    }
    // Other pitches, other channels and touching notes are left alone.
    {
        // Pitch 61, channel 2, a note ending at 1 and a note starting at 3 all avoid the new note
        // 1..3, so nothing is cut.
        const EditModel m = modelOfNotes({note(0, 2, 61), note(0, 2, 60, 2), note(0, 1, 60), note(3, 1, 60)});
        const auto cmd = makeCreateNotesCommand(m, {note(1, 2, 60)}, overlap_mode::kReplace);
        ASSERT_EQ(cmd->changes().size(), 1u);
        EXPECT_EQ(cmd->changes()[0].after->length, 2.0);
    }
}

TEST(NoteEditCommands, CreateSanitisesClearsFlagsAndOrdersEntries)
{
    const EditModel m = modelOfNotes({note(0, 1, 60), note(1, 3, 62), note(4, 1, 64)});
    // Start -2 clamps to 0, length 0 to kMinNoteBeats, pitch 200 to 127, channel 40 to 16 and
    // velocity 0 to 1. The four flags are set so the test can show they are cleared, while the
    // offsets are kept.
    NoteEvent odd = note(-2, 0, 200, 40, 0);
    odd.locked = odd.muted = odd.ghost = odd.generated = true;
    odd.startOffset = 12;
    odd.velocityOffset = -3;
    // Given order: 62 cutting note 2, an odd note, 60 replacing note 1 at the same start.
    const auto cmd = makeCreateNotesCommand(m, {note(2, 1, 62), odd, note(0, 0.5, 60)}, overlap_mode::kTrim);
    const auto& c = cmd->changes();
    ASSERT_EQ(c.size(), 5u);
    // The new notes come first, in the order given, with edited set.
    EXPECT_EQ(*c[0].after, edited(note(2, 1, 62)));
    NoteEvent expectOdd = edited(note(0, kMinNoteBeats, 127, 16, 1));
    expectOdd.startOffset = 12;
    expectOdd.velocityOffset = -3;
    EXPECT_EQ(*c[1].after, expectOdd);
    EXPECT_EQ(*c[2].after, edited(note(0, 0.5, 60)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c[i].id, 0u);
    // Then the existing notes in id order: 1 deleted, 2 cut to end at beat 2.
    EXPECT_EQ(c[3].id, 1u);
    EXPECT_FALSE(c[3].after.has_value());
    EXPECT_EQ(c[4].id, 2u);
    EXPECT_EQ(*c[4].before, note(1, 3, 62));
    EXPECT_EQ(*c[4].after, edited(note(1, 1, 62)));
}

TEST(NoteEditCommands, LaterNewNotesSeeEarlierOverrides)
{
    // One long note, 0..4, which the new notes shorten in turn.
    const EditModel m = modelOfNotes({note(0, 4, 60)});
    // The first cuts the old note to 0..1; the second, at 2, no longer overlaps it;
    // the third at 0.5 cuts it further to 0..0.5.
    const auto cmd =
        makeCreateNotesCommand(m, {note(1, 1, 60), note(2, 1, 60), note(0.5, 0.25, 60)}, overlap_mode::kTrim);
    const auto& c = cmd->changes();
    ASSERT_EQ(c.size(), 4u);
    // The second new note 2..3 keeps its full length because the old note already ends at 1.
    EXPECT_EQ(c[1].after->length, 1.0);
    EXPECT_EQ(c[3].id, 1u);
    // The old note appears once, with only its final state, although two new notes cut it.
    EXPECT_EQ(*c[3].after, edited(note(0, 0.5, 60)));

    // A deleted note is passed over by later new notes.
    const auto replaced = makeCreateNotesCommand(m, {note(0, 1, 60), note(2, 3, 60)}, overlap_mode::kTrim);
    ASSERT_EQ(replaced->changes().size(), 3u);
    EXPECT_EQ(replaced->changes()[1].after->length, 3.0);
    EXPECT_FALSE(replaced->changes()[2].after.has_value());
}

// ---------------------------------------------------------------------------
// Moving and resizing

TEST(NoteEditCommands, MoveClampsTheGroupAndSkipsLockedNotes)
{
    // Generated, muted and a shift are set, so the test can see which flags a move keeps and which
    // it clears.
    NoteEvent flagged = note(0.5, 1, 120);
    flagged.generated = flagged.muted = true;
    flagged.shift = 7;
    const EditModel m = modelOfNotes({flagged, note(1, 1, 125), locked(note(0, 1, 127))});
    // The unlocked starts 0.5 and 1 bound the time delta to -0.5, and the top pitch 125 bounds +5
    // to +2. The locked note at 127 and start 0 does not count, and id 44 is ignored.
    const auto cmd = makeMoveNotesCommand(m, {1, 2, 3, 44}, -1.0, 5);
    ASSERT_EQ(cmd->changes().size(), 2u);
    NoteEvent moved = edited(flagged);
    // Moving clears generated but keeps muted and the shift.
    moved.generated = false;
    moved.start = 0.0;
    moved.pitch = 122;
    EXPECT_EQ(*entryFor(*cmd, 1)->after, moved);
    EXPECT_EQ(*entryFor(*cmd, 2)->after, edited(note(0.5, 1, 127)));

    // Downwards the lowest note bounds the interval.
    const auto down = makeMoveNotesCommand(modelOfNotes({note(0, 1, 3), note(0, 1, 10)}), {1, 2}, 2.0, -12);
    EXPECT_EQ(down->changes()[0].after->pitch, 0);
    EXPECT_EQ(down->changes()[1].after->pitch, 7);
    EXPECT_EQ(down->changes()[1].after->start, 2.0);

    // A NaN time delta gives no move at all.
    EXPECT_TRUE(makeMoveNotesCommand(m, {1, 2}, std::numeric_limits<double>::quiet_NaN(), 1)->isEmpty());
    EXPECT_TRUE(makeMoveNotesCommand(m, {3}, 1.0, 0)->isEmpty());
}

TEST(NoteEditCommands, ResizeEdgesClampOverAllNotes)
{
    const EditModel m = modelOfNotes({note(0.5, 0.25, 60), note(2, 1, 62)});
    // Right edge by -1: the shortest note stops at 1/960 beat, the other shrinks by the same amount.
    const auto right = makeResizeNotesCommand(m, {1, 2}, -1.0, false);
    EXPECT_NEAR(right->changes()[0].after->length, kMinNoteBeats, 1e-15);
    EXPECT_NEAR(right->changes()[1].after->length, 0.75 + kMinNoteBeats, 1e-12);

    // Left edge by -3: no note may start before 0, so all move by -0.5.
    const auto leftOut = makeResizeNotesCommand(m, {1, 2}, -3.0, true);
    EXPECT_EQ(*leftOut->changes()[0].after, edited(note(0, 0.75, 60)));
    EXPECT_EQ(*leftOut->changes()[1].after, edited(note(1.5, 1.5, 62)));

    // Left edge by +3: no start passes its end minus 1/960.
    const auto leftIn = makeResizeNotesCommand(m, {1, 2}, 3.0, true);
    EXPECT_NEAR(leftIn->changes()[0].after->start, 0.75 - kMinNoteBeats, 1e-12);
    EXPECT_NEAR(leftIn->changes()[0].after->length, kMinNoteBeats, 1e-12);
    EXPECT_NEAR(leftIn->changes()[1].after->start, 2.25 - kMinNoteBeats, 1e-12);

    // The map itself does not clamp (the command's sanitising still keeps the minimum length).
    const auto raw = mapNotesResize(m, {2}, -5.0, false);
    EXPECT_EQ(raw->changes()[0].after->length, kMinNoteBeats);
}

TEST(NoteEditCommands, ProportionalResizeKeepsRatios)
{
    const EditModel m = modelOfNotes({note(0, 1, 60), note(1, 0.5, 62), note(2, 2, 64), locked(note(3, 0.25, 65))});
    // Stretch by the anchor (locked anchors count too): factor 1.5.
    const auto grow = makeResizeProportionalCommand(m, {1, 2, 3}, 4, 0.125);
    ASSERT_EQ(grow->changes().size(), 3u);
    EXPECT_EQ(grow->changes()[0].after->length, 1.5);
    EXPECT_EQ(grow->changes()[1].after->length, 0.75);
    EXPECT_EQ(grow->changes()[2].after->length, 3.0);
    EXPECT_EQ(grow->changes()[2].after->start, 2.0);

    // Anchor of length 1 and delta -1: the shortest becomes 1/960, the others keep their ratio to it.
    const auto squash = makeResizeProportionalCommand(m, {1, 2, 3}, 1, -1.0);
    const auto& c = squash->changes();
    EXPECT_NEAR(c[1].after->length, kMinNoteBeats, 1e-15);
    EXPECT_NEAR(c[0].after->length / c[1].after->length, 2.0, 1e-9);
    EXPECT_NEAR(c[2].after->length / c[1].after->length, 4.0, 1e-9);

    // There is no note 99 to take a factor from, so nothing changes.
    EXPECT_TRUE(makeResizeProportionalCommand(m, {1, 2}, 99, 1.0)->isEmpty());
    // Note 4 is locked, so it has nothing to resize even as its own anchor.
    EXPECT_TRUE(makeResizeProportionalCommand(m, {4}, 1, 1.0)->isEmpty());
}

// ---------------------------------------------------------------------------
// Velocity, transpose, quantize

TEST(NoteEditCommands, VelocityAndTransposeClampAndMark)
{
    // Both notes are at velocity 127, and note 2 is already marked edited.
    const EditModel m = modelOfNotes({note(0, 1, 60, 1, 127), edited(note(1, 1, 126, 1, 127))});
    // +1 at 127 still marks note 1 edited; note 2 already was, so only note 1 changes.
    const auto up = mapNotesVelocityStep(m, {1, 2}, 1);
    ASSERT_EQ(up->changes().size(), 1u);
    EXPECT_EQ(*up->changes()[0].after, edited(note(0, 1, 60, 1, 127)));
    EXPECT_TRUE(mapNotesVelocityStep(m, {2}, 1)->isEmpty());
    // The most negative step does not wrap around; the velocity clamps to 1.
    EXPECT_EQ(mapNotesVelocityStep(m, {1}, std::numeric_limits<int32_t>::min())->changes()[0].after->velocity, 1);

    EXPECT_EQ(mapNotesSetVelocity(m, {1}, 300)->changes()[0].after->velocity, 127);
    EXPECT_EQ(mapNotesSetVelocity(m, {1}, -5)->changes()[0].after->velocity, 1);

    // Transpose clamps each note on its own, unlike move's shared delta, so both 60 and 126 end at
    // 127.
    const auto t = mapNotesTranspose(m, {1, 2}, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(t->changes()[0].after->pitch, 127);
    EXPECT_EQ(t->changes()[1].after->pitch, 127);
    EXPECT_EQ(mapNotesTranspose(m, {1}, -12)->changes()[0].after->pitch, 48);
}

TEST(NoteEditCommands, QuantizeModesAndGrids)
{
    const EditModel m = modelOfNotes({note(0.1, 0.05, 60), note(0.9, 0.3, 62)});
    // Length 0.05 would round to 0 yet becomes 0.25, and 0.3 rounds to 0.25. Starts are left alone
    // in this mode.
    const auto lengths = mapNotesQuantize(m, {1, 2}, 0.25, 1.0, quantize_mode::kLengths);
    EXPECT_NEAR(lengths->changes()[0].after->length, 0.25, 1e-15);
    EXPECT_EQ(lengths->changes()[0].after->start, 0.1);
    EXPECT_EQ(*lengths->changes()[1].after, edited(note(0.9, 0.25, 62)));

    // Starts at half strength move halfway to the nearest line: 0.1 -> 0.05, 0.9 -> 0.95.
    const auto starts = mapNotesQuantize(m, {1, 2}, 0.25, 0.5, quantize_mode::kStarts);
    EXPECT_NEAR(starts->changes()[0].after->start, 0.05, 1e-12);
    EXPECT_NEAR(starts->changes()[1].after->start, 0.95, 1e-12);
    EXPECT_EQ(starts->changes()[1].after->length, 0.3);

    // In both mode, start 0.9 snaps to 1.0 and length 0.3 to 0.25.
    const auto both = mapNotesQuantize(m, {2}, 0.25, 1.0, quantize_mode::kBoth);
    EXPECT_EQ(*both->changes()[0].after, edited(note(1.0, 0.25, 62)));

    // No usable grid, no quantize (it would write starts that are not numbers).
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, infinite and NaN grids each make the quantize empty.
    for (double grid : {0.0, -0.25, inf, std::nan("")}) {
        SCOPED_TRACE(grid);
        EXPECT_TRUE(mapNotesQuantize(m, {1, 2}, grid, 1.0, quantize_mode::kBoth)->isEmpty());
    }
    // A NaN strength is refused in the same way.
    EXPECT_TRUE(mapNotesQuantize(m, {1, 2}, 0.25, std::nan(""), quantize_mode::kBoth)->isEmpty());
}

TEST(NoteEditCommands, SnapToGridRoundsHalvesAwayFromZero)
{
    // 0.125 / 0.25 = 0.5 rounds up to 1 step, giving 0.25, and -0.5 rounds to -1, giving -0.25.
    // (1/3) / 0.5 = 0.67 rounds to 1 step, giving 0.5.
    EXPECT_EQ(snapToGrid(0.125, 0.25), 0.25);
    EXPECT_EQ(snapToGrid(-0.125, 0.25), -0.25);
    EXPECT_EQ(snapToGrid(0.74, 0.25), 0.75);
    EXPECT_EQ(snapToGrid(1.0 / 3, 0.5), 0.5);
}

// ---------------------------------------------------------------------------
// Delete, clipboard, regenerable notes

TEST(NoteEditCommands, DeleteEditableNotesThroughHistory)
{
    EditModel m = modelOfNotes({note(0, 1, 60), locked(note(1, 1, 62)), note(2, 1, 64)});
    UndoHistory h;
    // Locked note 2 is skipped and the repeated 1 counts once, so notes 1 and 3 are removed.
    ASSERT_TRUE(h.execute(m, makeDeleteNotesCommand(m, {3, 2, 1, 1}), false));
    ASSERT_EQ(m.data()->notes.size(), 1u);
    EXPECT_EQ(m.data()->notes[0].id, 2u);
    ASSERT_TRUE(h.undo(m));
    EXPECT_EQ(m.data()->notes.size(), 3u);
}

TEST(NoteEditCommands, CopyToClipboard)
{
    const EditModel m = modelOfNotes({note(2, 1, 60), locked(note(1.5, 3, 62)), note(3, 0.5, 64)});
    // Locked note 2 is copied with its flag. The repeated 2 and the missing 9 are dropped.
    const NoteClipboard c = copyNotesToClipboard(m, {3, 2, 2, 9});
    ASSERT_EQ(c.notes.size(), 2u);
    // Starts are rebased to the earliest, 1.5, so note 2 sits at 0 and note 3 at 1.5. Span =
    // latest end 4.5 - 1.5 = 3.0.
    EXPECT_EQ(c.notes[0], locked(note(0, 3, 62)));
    EXPECT_EQ(c.notes[1], note(1.5, 0.5, 64));
    EXPECT_EQ(c.span, 3.0);

    // With no notes found, the span is 0 rather than a value built from no start.
    const NoteClipboard none = copyNotesToClipboard(m, {7, 8});
    EXPECT_TRUE(none.notes.empty());
    EXPECT_EQ(none.span, 0.0);
}

TEST(NoteEditCommands, RegenerableNotesLeaveOutMutedAndLocked)
{
    NoteEvent muted = note(0, 1, 50);
    muted.muted = true;
    const EditModel m = modelOfNotes({note(2, 1, 60), note(1, 1, 64), muted, locked(note(0, 1, 40)), note(1, 1, 62)});
    std::vector<uint32_t> ids;
    // Muted note 3 and locked note 4 are left out. The rest come back as 5 (start 1, pitch 62), 2
    // (start 1, pitch 64) and 1 (start 2).
    for (const NoteEntry* e : regenerableNotes(m, {1, 2, 3, 4, 5}))
        ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{5, 2, 1}));
}

} // namespace
} // namespace qv::editor
