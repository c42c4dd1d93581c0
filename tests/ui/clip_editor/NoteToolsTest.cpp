/*
 * Checks the chop, glue, slice and mute command factories. Each one reads the model and the ids or
 * cuts it is given, and the commands run through an UndoHistory. Besides each command's name and
 * merge kind, the tests compare the model's notes as (id, start, end, pitch) spans, the flags
 * copied to new pieces, and the state after undo. Locked clips, locked notes and pieces shorter
 * than a tick yield commands that record nothing.
 */
#include "editing/UndoHistory.h"
#include "tests/support/EditModelFixtures.h"
#include "ui/clip_editor/NoteTools.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qv::ui {
namespace {

using test::locked;
using test::note;
using Ids = std::vector<uint32_t>;
// id, start, end, pitch of a note of the model.
using NoteSpan = std::tuple<uint32_t, double, double, int32_t>;

// One tick at 960 per beat, used as the shortest piece for chop and slice and as the glue gap.
constexpr double kTick = 1.0 / 960.0;

// Spans are listed in the model's order, so pieces with new ids appear after the existing notes.
std::vector<NoteSpan> spansOf(const editor::EditModel& model)
{
    std::vector<NoteSpan> out;
    for (const editor::NoteEntry& e : model.data()->notes)
        out.emplace_back(e.id, e.note.start, e.note.start + e.note.length, e.note.pitch);
    return out;
}

// A model whose notes carry the ids 1..N in the order given (not in time order).
editor::EditModel modelWithIds(const std::vector<NoteEvent>& notes)
{
    editor::ModelData data;
    for (const NoteEvent& n : notes)
        data.notes.push_back({static_cast<uint32_t>(data.notes.size() + 1), n});
    data.nextId = static_cast<uint32_t>(notes.size() + 1);
    editor::EditModel model;
    model.setData(editor::makeModelData(std::move(data)));
    return model;
}

// Executes a command the way the grid does; true when it was recorded.
bool run(editor::EditModel& model, editor::UndoHistory& history, editor::DeltaCommandPtr command)
{
    // execute reports whether the command was recorded; an empty or refused one returns false.
    return history.execute(model, std::move(command), false);
}

TEST(NoteTools, ChopCutsAtEveryStepAndTheFirstPieceKeepsTheId)
{
    // Start 0.1, length 1, pitch 60, channel 3, velocity 90, plus muted, generated and a start
    // offset, so the checks below can tell which fields each piece copies.
    NoteEvent n = note(0.1, 1.0, 60, 3, 90);
    n.muted = true;
    n.generated = true;
    n.startOffset = 7;
    {
        editor::EditModel model = test::modelOf({n, note(2, 1, 62)});
        editor::UndoHistory history;
        // A step of 0.25 with one tick as the shortest piece.
        auto command = makeChopNotesCommand(model, {1}, 0.25, kTick);
        EXPECT_EQ(command->name(), "Chop notes");
        EXPECT_EQ(command->mergeKind(), 29);
        EXPECT_FALSE(command->mergeable());
        ASSERT_TRUE(run(model, history, std::move(command)));
        const auto spans = spansOf(model);
        // Cuts fall on multiples of the step, not on offsets from the start. So 0.1 to 1.1 becomes
        // 0.1–0.25 (keeping id 1) and four pieces from 0.25 to 1.1 with ids 3 to 6, next to the
        // untouched note 2.
        ASSERT_EQ(spans.size(), 6u);
        EXPECT_EQ(spans[0], NoteSpan(1, 0.1, 0.25, 60));
        EXPECT_EQ(spans[1], NoteSpan(2, 2.0, 3.0, 62)) << "another note, not chopped";
        const std::vector<double> starts = {0.25, 0.5, 0.75, 1.0};
        for (size_t i = 0; i < starts.size(); ++i) {
            const auto& [id, start, end, pitch] = spans[i + 2];
            EXPECT_EQ(id, 3 + i);
            EXPECT_DOUBLE_EQ(start, starts[i]);
            EXPECT_DOUBLE_EQ(end, i + 1 < starts.size() ? starts[i + 1] : 1.1);
        }
        for (const editor::NoteEntry& e : model.data()->notes) {
            if (e.id == 2)
                continue;
            SCOPED_TRACE(e.id);
            // Every piece is marked edited and loses generated, but keeps muted, channel, velocity
            // and start offset.
            EXPECT_TRUE(e.note.edited);
            EXPECT_FALSE(e.note.generated);
            EXPECT_TRUE(e.note.muted);
            EXPECT_EQ(e.note.channel, 3);
            EXPECT_EQ(e.note.velocity, 90);
            EXPECT_EQ(e.note.startOffset, 7);
        }
        ASSERT_TRUE(history.undo(model));
        // Undo restores the single note with its original end, 1.1.
        EXPECT_EQ(spansOf(model), (std::vector<NoteSpan>{{1, 0.1, 1.1, 60}, {2, 2.0, 3.0, 62}}));
    }
    {
        editor::EditModel model = test::modelOf({n});
        editor::UndoHistory history;
        // With step 1 the only grid line inside 0.1 to 1.1 is 1.0, which gives two pieces.
        ASSERT_TRUE(run(model, history, makeChopNotesCommand(model, {1}, 1.0, kTick)));
        EXPECT_EQ(spansOf(model), (std::vector<NoteSpan>{{1, 0.1, 1.0, 60}, {2, 1.0, 1.1, 60}}));
    }
    // A note that ends on a grid line, or less than the shortest piece past
    // it, gets no sliver of a last piece.
    for (const double end : {1.0, 1.0 + kTick / 2}) {
        SCOPED_TRACE(end);
        editor::EditModel model = test::modelOf({note(0.0, end, 60)});
        editor::UndoHistory history;
        ASSERT_TRUE(run(model, history, makeChopNotesCommand(model, {1}, 0.25, kTick)));
        const auto spans = spansOf(model);
        ASSERT_EQ(spans.size(), 4u);
        for (size_t i = 0; i < spans.size(); ++i) {
            const auto& [id, start, stop, pitch] = spans[i];
            EXPECT_EQ(id, i + 1);
            EXPECT_DOUBLE_EQ(start, 0.25 * static_cast<double>(i));
            EXPECT_DOUBLE_EQ(stop, i == 3 ? end : 0.25 * static_cast<double>(i + 1));
        }
    }
    // Nothing to do: a locked clip, a step of 0, a locked note, cuts closer
    // than the shortest piece to the ends.
    struct Refused {
        const char* name;
        std::vector<NoteEvent> notes;
        bool clipLocked;
        double step;
    };
    // The last case's note runs from half a tick before 0.5 to 1.5 ticks after it. The only grid
    // line, 0.5, would leave a first piece of half a tick.
    const Refused refused[] = {
        {"locked clip", {n}, true, 0.25},
        {"step 0", {n}, false, 0.0},
        {"negative step", {n}, false, -0.25},
        {"locked note", {locked(n)}, false, 0.25},
        {"cut too close to both ends", {note(0.5 - kTick / 2, 2 * kTick, 60)}, false, 0.5},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        editor::EditModel model = test::modelOf(c.notes, 4.0, c.clipLocked);
        editor::UndoHistory history;
        EXPECT_FALSE(run(model, history, makeChopNotesCommand(model, {1}, c.step, kTick)));
        // A refused chop leaves the history empty.
        EXPECT_EQ(history.size(), 0u);
    }
}

TEST(NoteTools, GlueJoinsRunsOfOnePitchAndChannelWithinTheGap)
{
    struct Case {
        const char* name;
        std::vector<NoteEvent> notes;
        Ids ids;
        double gap;
        std::vector<NoteSpan> after; // empty: nothing glued
    };
    // Gap kTick joins a one-tick gap but not a two-tick one, and 1e9 lifts the limit. A locked
    // note splits the run around it. Different pitches form separate runs, as do different
    // channels, and a run needs at least two notes.
    const Case cases[] = {
        {"three touching notes", {note(0, 1, 60), note(1, 1, 60), note(2, 1, 60)}, {1, 2, 3}, kTick, {{1, 0, 3, 60}}},
        {"a gap of one tick joins", {note(0, 1, 60), note(1 + kTick, 1, 60)}, {1, 2}, kTick, {{1, 0, 2 + kTick, 60}}},
        {"a gap of two ticks does not", {note(0, 1, 60), note(1 + 2 * kTick, 1, 60)}, {1, 2}, kTick, {}},
        {"any gap with no limit", {note(0, 1, 60), note(1 + 2 * kTick, 1, 60)}, {1, 2}, 1e9,
         {{1, 0, 2 + 2 * kTick, 60}}},
        {"a run of one note", {note(0, 1, 60), note(1, 1, 62)}, {1, 2}, 1e9, {}},
        {"two channels", {note(0, 1, 60, 1), note(1, 1, 60, 2)}, {1, 2}, 1e9, {}},
        {"only the given ids", {note(0, 1, 60), note(1, 1, 60), note(2, 1, 60)}, {1, 2}, kTick,
         {{1, 0, 2, 60}, {3, 2, 3, 60}}},
        {"a locked note is left out",
         {note(0, 1, 60), locked(note(1, 1, 60)), note(2, 1, 60), note(3, 1, 60)},
         {1, 2, 3, 4},
         kTick,
         {{1, 0, 1, 60}, {2, 1, 2, 60}, {3, 2, 4, 60}}},
        {"two runs", {note(0, 1, 60), note(1, 1, 60), note(0, 1, 64), note(0.5, 1, 64)}, {1, 2, 3, 4}, kTick,
         {{1, 0, 2, 60}, {2, 0, 1.5, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor::EditModel model = test::modelOf(c.notes);
        editor::UndoHistory history;
        const auto before = spansOf(model);
        auto command = makeGlueNotesCommand(model, c.ids, c.gap);
        EXPECT_EQ(command->name(), "Glue notes");
        EXPECT_EQ(command->mergeKind(), 30);
        EXPECT_FALSE(command->mergeable());
        // run returns true exactly when the case expects a glued result.
        EXPECT_EQ(run(model, history, std::move(command)), !c.after.empty());
        if (c.after.empty())
            continue;
        EXPECT_EQ(spansOf(model), c.after);
        // Undo must bring back every original span and id.
        history.undo(model);
        EXPECT_EQ(spansOf(model), before);
    }

    // A run begins with its earliest note, whatever the ids, and lists its
    // notes in time order; the first note stays and reaches the latest end.
    editor::EditModel model =
        modelWithIds({note(2, 1, 60), note(0, 1.5, 60), note(1, 1, 60), note(5, 1, 60), note(0, 2, 59)});
    // On pitch 60, ids 2 (0–1.5), 3 (1–2) and 1 (2–3) chain together. Id 4 starts two beats after
    // that run ends, and id 5 is alone on 59, so only one run forms.
    const std::vector<GlueRun> runs = buildGlueRuns(model, {1, 2, 3, 4, 5}, kTick);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].firstId, 2u);
    EXPECT_EQ(runs[0].ids, (Ids{2, 3, 1}));
    EXPECT_EQ(runs[0].count, 3);
    EXPECT_DOUBLE_EQ(runs[0].start, 0.0);
    EXPECT_DOUBLE_EQ(runs[0].end, 3.0);
    editor::UndoHistory history;
    ASSERT_TRUE(run(model, history, makeGlueNotesCommand(model, {1, 2, 3, 4, 5}, kTick)));
    // Notes 3 and 1 are removed, and note 2 now reaches the run's end at 3.
    EXPECT_EQ(spansOf(model), (std::vector<NoteSpan>{{2, 0, 3, 60}, {4, 5, 6, 60}, {5, 0, 2, 59}}));
    EXPECT_TRUE(model.findNote(2)->note.edited);
    // A locked clip yields no runs at all.
    EXPECT_TRUE(buildGlueRuns(test::modelOf({note(0, 1, 60), note(1, 1, 60)}, 4.0, true), {1, 2}, kTick).empty())
        << "a locked clip";
}

TEST(NoteTools, SliceSplitsEachNoteOnceAndSkipsWhatItMayNotCut)
{
    NoteEvent hidden = note(2, 1, 64);
    hidden.ghost = true;
    hidden.endOffset = -5;
    editor::EditModel model = test::modelOf({note(0, 1, 60), locked(note(0, 1, 62)), hidden, note(3, 1, 65)});
    editor::UndoHistory history;
    // Cuts: note 1 at 0.5 is used and its second cut at 0.75 ignored. Note 2 is locked. Hidden
    // note 3 is cut at 2.25. Note 4's cut is within half a tick of its end, and id 9 does not
    // exist.
    const std::vector<KnifeCut> cuts = {{1, 0.5}, {1, 0.75}, {2, 0.5}, {3, 2.25}, {4, 4.0 - kTick / 2}, {9, 1.0}};
    auto command = makeSliceNotesCommand(model, cuts, kTick);
    EXPECT_EQ(command->name(), "Slice notes");
    EXPECT_EQ(command->mergeKind(), 29);
    ASSERT_TRUE(run(model, history, std::move(command)));
    // The two new pieces get ids 5 and 6 and follow the existing notes.
    EXPECT_EQ(spansOf(model), (std::vector<NoteSpan>{{1, 0, 0.5, 60},
                                                 {2, 0, 1, 62},
                                                 {3, 2, 2.25, 64},
                                                 {4, 3, 4, 65},
                                                 {5, 0.5, 1, 60},
                                                 {6, 2.25, 3, 64}}));
    const NoteEvent& piece = model.findNote(6)->note;
    // The piece of the hidden note stays hidden, is marked edited and keeps its end offset.
    EXPECT_TRUE(piece.ghost && piece.edited);
    EXPECT_EQ(piece.endOffset, -5);

    // A first cut too near the end does not stop a later one.
    editor::EditModel second = test::modelOf({note(0, 1, 60)});
    // The cut at 0.0 would leave an empty first piece, so it is skipped and the cut at 0.25 still
    // applies.
    ASSERT_TRUE(run(second, history, makeSliceNotesCommand(second, {{1, 0.0}, {1, 0.25}}, kTick)));
    EXPECT_EQ(spansOf(second), (std::vector<NoteSpan>{{1, 0, 0.25, 60}, {2, 0.25, 1, 60}}));

    editor::EditModel lockedClip = test::modelOf({note(0, 1, 60)}, 4.0, true);
    // On a locked clip the slice command is built empty.
    EXPECT_TRUE(makeSliceNotesCommand(lockedClip, {{1, 0.5}}, kTick)->isEmpty());
}

TEST(NoteTools, MuteChangesOnlyTheMutedFlagAndIncludesLockedNotes)
{
    NoteEvent muted = note(1, 1, 62);
    muted.muted = true;
    editor::EditModel model = test::modelOf({note(0, 1, 60), muted, locked(note(2, 1, 64))});
    editor::UndoHistory history;
    // The id list repeats 1 and includes note 2, which is already muted. Only notes 1 and 3 become
    // changes, and note 3 is locked yet still muted.
    auto command = makeMuteNotesCommand(model, {3, 1, 2, 1}, true);
    EXPECT_EQ(command->name(), "Mute notes");
    EXPECT_EQ(command->mergeKind(), 10);
    EXPECT_EQ(command->changes().size(), 2u) << "the muted note is left alone";
    ASSERT_TRUE(run(model, history, std::move(command)));
    for (const editor::NoteEntry& e : model.data()->notes) {
        SCOPED_TRACE(e.id);
        EXPECT_TRUE(e.note.muted);
        // Muting does not mark notes as edited.
        EXPECT_FALSE(e.note.edited) << "nothing else changes";
    }
    EXPECT_EQ(makeMuteNotesCommand(model, {1, 2}, false)->name(), "Unmute notes");
    // On a locked clip even muting yields an empty command.
    EXPECT_TRUE(makeMuteNotesCommand(test::modelOf({note(0, 1, 60)}, 4.0, true), {1}, true)->isEmpty());
}

} // namespace
} // namespace qv::ui
