/*
 * Tests LiveRegenCommand, which swaps a list of removed note entries for newly added notes, and
 * how UndoHistory folds a run of such tweaks into one undo step. Fixtures give six notes with the
 * next id at 20; tweak wraps the added events with id 0, and performing the command then gives
 * them ids from the model's next id. Merging cancels a note that one tweak adds and a later one
 * removes, but only when the removed entry matches what was added. A run that ends where it
 * started leaves no step at all. Merging also stops at a barrier, at a command not yet performed,
 * or at a command of another kind.
 */
#include "editing/LiveTweakCommand.h"
#include "editing/UndoHistory.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv::editor {
namespace {

using test::note;

// A half-beat note on channel 1 with the generated flag set, the form the live regeneration adds.
NoteEvent generated(double start, int pitch, int velocity = 90)
{
    NoteEvent n = note(start, 0.5, pitch, 1, velocity);
    n.generated = true;
    return n;
}

// Notes 1..6 at beats 0..5, with the next id at 20.
EditModel sixNotes()
{
    // Note id k starts at beat k - 1 with pitch 60 + k, so each note is easy to identify by its
    // fields.
    ModelData d;
    for (uint32_t id = 1; id <= 6; ++id)
        d.notes.push_back({id, note(double(id - 1), 1, 60 + int(id))});
    // The gap after id 6 makes the ids the tweaks assign (20, 21, …) easy to tell apart from the
    // original notes.
    d.nextId = 20;
    EditModel m;
    m.setData(makeModelData(std::move(d)));
    return m;
}

// Copies the model's current entries for these ids; each id must be present, because the result of
// findNote is dereferenced unchecked.
std::vector<NoteEntry> entries(const EditModel& m, std::vector<uint32_t> ids)
{
    std::vector<NoteEntry> out;
    for (uint32_t id : ids)
        out.push_back(*m.findNote(id));
    return out;
}

std::vector<uint32_t> ids(const std::vector<NoteEntry>& notes)
{
    std::vector<uint32_t> out;
    for (const auto& e : notes)
        out.push_back(e.id);
    return out;
}

// Added notes get id 0; the command receives real ids only when it is performed.
std::unique_ptr<LiveRegenCommand> tweak(std::vector<NoteEntry> removed, std::vector<NoteEvent> added)
{
    std::vector<NoteEntry> fresh;
    for (const auto& n : added)
        fresh.push_back({0, n});
    return std::make_unique<LiveRegenCommand>(std::move(removed), std::move(fresh));
}

TEST(LiveRegenCommand, EmptyTweakIsNotRecorded)
{
    EditModel m = sixNotes();
    UndoHistory history;
    auto cmd = tweak({}, {});
    EXPECT_TRUE(cmd->isEmpty());
    EXPECT_EQ(cmd->name(), "Tweak parameters");
    // An empty command is refused, so no step is recorded and no id is taken from nextId.
    EXPECT_FALSE(history.execute(m, std::move(cmd), true));
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(m.data()->nextId, 20u);
}

TEST(LiveRegenCommand, ChangesListRemovalsThenAdditions)
{
    EditModel m = sixNotes();
    auto cmd = tweak(entries(m, {2, 4}), {generated(1, 70)});
    // Performing assigns id 20 to the added note, which toChanges then reports.
    cmd->perform(m);
    const auto changes = cmd->toChanges();
    // Removals come first, in the order given (2, then 4), followed by the addition.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].id, 2u);
    EXPECT_TRUE(changes[0].before && !changes[0].after);
    EXPECT_EQ(changes[1].id, 4u);
    EXPECT_EQ(changes[2].id, 20u);
    EXPECT_TRUE(!changes[2].before && changes[2].after);
    EXPECT_EQ(*changes[2].after, generated(1, 70));
}

TEST(LiveRegenCommand, RunOfTweaksIsOneUndoStep)
{
    EditModel m = sixNotes();
    const ModelDataPtr original = m.data();
    UndoHistory history;

    // The first tweak removes notes 5 and 6 and adds notes 20 and 21.
    ASSERT_TRUE(history.execute(m, tweak(entries(m, {5, 6}), {generated(4, 70), generated(5, 71)}), true));
    ASSERT_NE(m.findNote(20), nullptr);
    ASSERT_NE(m.findNote(21), nullptr);

    // The second tweak also takes out note 3, which was there before the run.
    ASSERT_TRUE(history.execute(m, tweak(entries(m, {3, 20}), {generated(4, 72)}), true));
    // With the merge flag true and nothing in between, the second tweak joins the first step.
    ASSERT_EQ(history.size(), 1u);
    const auto& merged = dynamic_cast<const LiveRegenCommand&>(history.command(0));
    // Note 20 was added inside the run, so removing it cancels its addition instead of listing it
    // as removed. Note 3 was there before the run, so it is added to the removals.
    EXPECT_EQ(ids(merged.removed()), (std::vector<uint32_t>{5, 6, 3}));
    EXPECT_EQ(ids(merged.added()), (std::vector<uint32_t>{21, 22}));
    const auto afterRun = m.data()->notes;

    ASSERT_TRUE(history.undo(m));
    // Undoing the merged step brings back the original ids and notes, and note 20 is gone as well.
    EXPECT_EQ(ids(m.data()->notes), ids(original->notes));
    for (const auto& e : original->notes)
        EXPECT_TRUE(sameNote(m.findNote(e.id)->note, e.note)) << e.id;

    // Redo reuses the ids the run gave its notes.
    ASSERT_TRUE(history.redo(m));
    ASSERT_EQ(ids(m.data()->notes), ids(afterRun));
    for (size_t i = 0; i < afterRun.size(); ++i)
        EXPECT_TRUE(sameNote(m.data()->notes[i].note, afterRun[i].note));
    // Ids 20, 21 and 22 were used during the run; redo keeps nextId past them at 23.
    EXPECT_EQ(m.data()->nextId, 23u);
}

TEST(LiveRegenCommand, MergeRefusedWhenARemovedNoteDiffersFromWhatWasAdded)
{
    EditModel m = sixNotes();
    UndoHistory history;
    ASSERT_TRUE(history.execute(m, tweak(entries(m, {5, 6}), {generated(4, 70), generated(5, 71)}), true));

    std::vector<NoteEntry> stale = entries(m, {20});
    // The bumped velocity makes this entry differ from note 20 as the first tweak added it.
    stale[0].note.velocity += 1;
    ASSERT_TRUE(history.execute(m, tweak(stale, {generated(4, 72)}), true));
    EXPECT_EQ(history.size(), 2u);
    const auto& first = dynamic_cast<const LiveRegenCommand&>(history.command(0));
    // A refused merge leaves the earlier command untouched.
    EXPECT_EQ(ids(first.removed()), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(ids(first.added()), (std::vector<uint32_t>{20, 21}));
}

TEST(LiveRegenCommand, RunEndingWhereItStartedLeavesNothing)
{
    EditModel m = sixNotes();
    UndoHistory history;
    // The note added here gets id 20, and the next tweak removes that same note.
    ASSERT_TRUE(history.execute(m, tweak({}, {generated(6, 70)}), true));
    ASSERT_TRUE(history.execute(m, tweak(entries(m, {20}), {}), true));
    // The merged command would be empty, so it is dropped and the cursor goes back to 0.
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(history.cursor(), 0u);
    EXPECT_EQ(ids(m.data()->notes), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(LiveRegenCommand, BarrierAndUnperformedCommandsPreventMerging)
{
    EditModel m = sixNotes();

    // The barrier the host sets after a pause ends the run.
    UndoHistory history;
    ASSERT_TRUE(history.execute(m, tweak(entries(m, {1}), {generated(0, 70)}), true));
    // After the barrier, the next tweak starts a new step even though its merge flag is true.
    history.setMergeBarrier(true);
    ASSERT_TRUE(history.execute(m, tweak(entries(m, {20}), {generated(0, 71)}), true));
    EXPECT_EQ(history.size(), 2u);

    // A command not yet performed, or of another kind, is never absorbed.
    auto done = tweak(entries(m, {2}), {});
    done->perform(m);
    auto fresh = tweak(entries(m, {3}), {});
    // fresh has not been performed, so it has no state that done could absorb.
    EXPECT_FALSE(done->tryMerge(*fresh));
    DeltaCommand other("Move notes", merge_kind::kMove, true, {});
    // A move command is not a LiveRegenCommand, so it is refused whatever its contents.
    EXPECT_FALSE(done->tryMerge(other));
}

TEST(IsStartInsideClip, HalfOpenRange)
{
    // The first argument is the clip length and the second the start: starts in [0, length) count,
    // and NaN fails every comparison.
    EXPECT_TRUE(isStartInsideClip(4.0, 0.0));
    EXPECT_TRUE(isStartInsideClip(4.0, 3.999));
    EXPECT_FALSE(isStartInsideClip(4.0, 4.0));
    EXPECT_FALSE(isStartInsideClip(4.0, -1e-12));
    EXPECT_FALSE(isStartInsideClip(4.0, std::nan("")));
}

} // namespace
} // namespace qv::editor
