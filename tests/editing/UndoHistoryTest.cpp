/*
 * Tests DeltaCommand, which holds per-note before and after sides and drops no-op changes, and
 * LaneCommand, which replaces the bend and controller lanes whole. Both run through UndoHistory,
 * which applies each command to an EditModel at once and moves an undo cursor. The history folds a
 * compatible command into the one before it, turns nested groups into a single compound step,
 * keeps at most a thousand steps, and refuses commands that would take a list past kMaxClipEvents.
 * The helper builders read the model's current notes, so the order in which a command is built and
 * executed decides its before side.
 */
#include "editing/UndoHistory.h"
#include "plugin/MusicalTime.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::editor {
namespace {

using test::note;

// A model opened from a clip of notes 1..3 at pitches 60, 62, 64.
EditModel threeNotes()
{
    EditModel m;
    // The three notes get ids 1..3, and the next creation takes id 4.
    m.setData(modelDataFromClip(test::clipOf({note(0, 1, 60), note(1, 1, 62), note(2, 1, 64)})));
    return m;
}

// A test-local builder: each note of ids moved by a beat delta, marked edited.
std::unique_ptr<DeltaCommand> move(const EditModel& m, std::vector<uint32_t> ids, double beats,
                                   bool mergeable = true, uint8_t kind = merge_kind::kMove)
{
    std::vector<NoteChange> changes;
    for (uint32_t id : ids) {
        const NoteEntry* e = m.findNote(id);
        NoteEvent after = e->note;
        after.start += beats;
        after.edited = true;
        // The before side is copied when the command is built, not when it is executed, which is
        // how the stale test below gets a mismatched before side.
        changes.push_back({id, e->note, after});
    }
    return std::make_unique<DeltaCommand>("Move notes", kind, mergeable, std::move(changes));
}

std::unique_ptr<DeltaCommand> create(std::vector<NoteEvent> notes, std::string name = "Create notes")
{
    std::vector<NoteChange> changes;
    for (const auto& n : notes)
        changes.push_back({0, std::nullopt, n});
    return std::make_unique<DeltaCommand>(std::move(name), merge_kind::kCreate, false, std::move(changes));
}

std::vector<uint32_t> ids(const EditModel& m)
{
    std::vector<uint32_t> out;
    for (const auto& e : m.data()->notes)
        out.push_back(e.id);
    return out;
}

double startOf(const EditModel& m, uint32_t id)
{
    return m.findNote(id)->note.start;
}

TEST(DeltaCommand, SanitisesSidesAndDropsNoOps)
{
    const NoteEvent a = note(1, 1, 60);
    // Change 1 is a no-op and change 2 has neither side, so both go. Change 3's after side is
    // sanitised: start -1 becomes 0, length 0 becomes kMinNoteBeats, pitch 300 becomes 127, and
    // the last two fields go from 0 to 1. The deletion of note 4 is kept.
    DeltaCommand cmd("Move notes", merge_kind::kMove, true,
                     {{1, a, a}, {2, std::nullopt, std::nullopt}, {3, a, note(-1, 0, 300, 0, 0)}, {4, a, std::nullopt}});
    ASSERT_EQ(cmd.changes().size(), 2u);
    EXPECT_EQ(cmd.changes()[0].id, 3u);
    EXPECT_EQ(*cmd.changes()[0].after, note(0, kMinNoteBeats, 127, 1, 1));
    EXPECT_EQ(cmd.changes()[1].id, 4u);
    EXPECT_FALSE(cmd.isEmpty());
    EXPECT_EQ(cmd.name(), "Move notes");

    // A side that only becomes equal once sanitised is a no-op too.
    DeltaCommand same("Transpose", merge_kind::kTranspose, true, {{1, note(0, 1, 127), note(0, 1, 140)}});
    // Pitch 140 clamps to 127, which equals the before side.
    EXPECT_TRUE(same.isEmpty());
}

TEST(UndoHistory, EmptyOrMissingCommandsChangeNothing)
{
    EditModel m = threeNotes();
    UndoHistory h;
    const NoteEvent n1 = m.findNote(1)->note;
    // The only change has equal sides, so the command is empty. Like the null command and the lane
    // command below, it is refused without a step.
    EXPECT_FALSE(h.execute(m, std::make_unique<DeltaCommand>("Move notes", 2, true, std::vector<NoteChange>{{1, n1, n1}}),
                           false));
    EXPECT_FALSE(h.execute(m, nullptr, false));
    EXPECT_FALSE(h.execute(m, std::make_unique<LaneCommand>("Add bend point", std::vector<BendPoint>{},
                                                            std::vector<CcPoint>{}, 0),
                           false));
    EXPECT_EQ(h.size(), 0u);
    // Refused commands leave the model at the version that setData gave it in threeNotes.
    EXPECT_EQ(m.version(), 1u);
    EXPECT_FALSE(h.undo(m));
    EXPECT_FALSE(h.redo(m));
    EXPECT_EQ(m.version(), 1u);
}

TEST(UndoHistory, CreatedNotesKeepTheirIdsThroughUndoAndRedo)
{
    EditModel m = threeNotes();
    UndoHistory h;
    // A creation mixed with a change of an existing note: fresh ids go to the id-0 entries in list order.
    auto cmd = create({note(3, 1, 70), note(3, 1, 72)});
    ASSERT_TRUE(h.execute(m, std::move(cmd), false));
    // The two created notes take ids 4 and 5, in list order.
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m.findNote(4)->note.pitch, 70);
    EXPECT_EQ(m.findNote(5)->note.pitch, 72);

    ASSERT_TRUE(h.undo(m));
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{1, 2, 3}));
    // Undo removes the notes but keeps nextId at 6, so redo can bring back 4 and 5 and later
    // creations never collide with them.
    EXPECT_EQ(m.data()->nextId, 6u);
    ASSERT_TRUE(h.redo(m));
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m.findNote(5)->note.pitch, 72);
    EXPECT_FALSE(h.redo(m));

    // The next creation numbers on from the reserved block, never reusing ids.
    ASSERT_TRUE(h.execute(m, create({note(0, 1, 40)}), false));
    EXPECT_NE(m.findNote(6), nullptr);
}

TEST(UndoHistory, NewCommandDiscardsTheRedoTail)
{
    EditModel m = threeNotes();
    UndoHistory h;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(h.execute(m, move(m, {1}, 0.25), false));
    EXPECT_EQ(startOf(m, 1), 2.5);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(h.undo(m));
    // Three undos take it back by 0.75, to 1.75.
    EXPECT_EQ(startOf(m, 1), 1.75);
    ASSERT_TRUE(h.execute(m, move(m, {2}, 1.0), false));
    // Executing at cursor 7 drops the three redo steps and appends one: 7 + 1 = 8.
    EXPECT_EQ(h.size(), 8u);
    EXPECT_EQ(h.cursor(), 8u);
    EXPECT_FALSE(h.redo(m));
    EXPECT_EQ(startOf(m, 1), 1.75);

    while (h.undo(m)) {
    }
    EXPECT_EQ(startOf(m, 1), 0.0);
    EXPECT_EQ(startOf(m, 2), 1.0);
}

TEST(UndoHistory, KeepsAtMostAThousandCommandsDroppingTheOldest)
{
    EditModel m;
    UndoHistory h;
    // Each creation is unmergeable and recorded apart; the 1001st push drops "c0".
    for (int i = 0; i < 1001; ++i)
        ASSERT_TRUE(h.execute(m, create({note(i, 1, 60)}, "c" + std::to_string(i)), false));
    EXPECT_EQ(h.size(), 1000u);
    EXPECT_EQ(h.cursor(), 1000u);
    EXPECT_EQ(h.command(0).name(), "c1");
    EXPECT_EQ(h.command(999).name(), "c1000");

    while (h.undo(m)) {
    }
    // Undoing all 1000 kept steps removes notes 2..1001. Note 1 was created by the dropped step,
    // so nothing can remove it.
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{1})); // the forgotten first creation stays
}

TEST(UndoHistory, MergingMovesFoldIntoOneStep)
{
    EditModel m = threeNotes();
    UndoHistory h;
    ASSERT_TRUE(h.execute(m, move(m, {1, 2}, 0.5), true));
    // A push with merging allowed leaves no barrier, so the next mergeable command may fold in.
    EXPECT_FALSE(h.mergeBarrier());
    ASSERT_TRUE(h.execute(m, move(m, {2, 1}, 0.25), true)); // list order does not matter
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h.cursor(), 1u);
    const auto& merged = dynamic_cast<const DeltaCommand&>(h.command(0));
    ASSERT_EQ(merged.changes().size(), 2u);
    // The merged change keeps the first before side (0.0) and the latest after side (0 + 0.5 +
    // 0.25).
    EXPECT_EQ(merged.changes()[0].before->start, 0.0);
    EXPECT_EQ(merged.changes()[0].after->start, 0.75);
    EXPECT_EQ(startOf(m, 2), 1.75);

    // One undo reverts both moves.
    ASSERT_TRUE(h.undo(m));
    EXPECT_EQ(startOf(m, 1), 0.0);
    EXPECT_EQ(startOf(m, 2), 1.0);
    ASSERT_TRUE(h.redo(m));
    EXPECT_EQ(startOf(m, 1), 0.75);
}

TEST(UndoHistory, MoveBackRemovesTheMergedCommand)
{
    EditModel m = threeNotes();
    UndoHistory h;
    ASSERT_TRUE(h.execute(m, create({note(3, 1, 70)}), false));
    // The moved notes come back as they were, edited flag included.
    NoteEvent n1 = m.findNote(1)->note;
    // Because the moves also set edited, the round trip ends exactly on the transposed state only
    // if that state already carries the flag.
    n1.edited = true;
    ASSERT_TRUE(h.execute(m, std::make_unique<DeltaCommand>("Transpose", merge_kind::kTranspose, true,
                                                            std::vector<NoteChange>{{1, m.findNote(1)->note, n1}}),
                          false));
    ASSERT_EQ(h.size(), 2u);

    // The transpose was executed with merging disallowed, which sets the barrier, so this move
    // becomes its own step.
    ASSERT_TRUE(h.execute(m, move(m, {1}, 1.0), true)); // barrier set by the previous push: appended
    ASSERT_EQ(h.size(), 3u);
    // This folds into the +1 move. The net change equals the before side, so the merged step is
    // empty and is removed, leaving two steps.
    ASSERT_TRUE(h.execute(m, move(m, {1}, -1.0), true));
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h.cursor(), 2u);
    EXPECT_EQ(startOf(m, 1), 0.0);
    EXPECT_FALSE(h.mergeBarrier());
}

TEST(UndoHistory, BarrierAndRefusedMergesAppend)
{
    struct Case {
        const char* what;
        bool firstMergeable, secondMergeable, secondAllowed;
        uint8_t secondKind;
        std::vector<uint32_t> secondIds;
        bool setBarrier;
    };
    // Each case must end with two steps. Kind, mergeability, the barrier, the merge permission and
    // the exact set of notes must all match for a merge; {1, 2} against {1} refuses.
    const Case cases[] = {
        {"not allowed", true, true, false, merge_kind::kMove, {1}, false},
        {"barrier", true, true, true, merge_kind::kMove, {1}, true},
        {"first not mergeable", false, true, true, merge_kind::kMove, {1}, false},
        {"second not mergeable", true, false, true, merge_kind::kMove, {1}, false},
        {"other kind", true, true, true, merge_kind::kResize, {1}, false},
        {"other notes", true, true, true, merge_kind::kMove, {2}, false},
        {"more notes", true, true, true, merge_kind::kMove, {1, 2}, false},
    };
    for (const auto& c : cases) {
        EditModel m = threeNotes();
        UndoHistory h;
        ASSERT_TRUE(h.execute(m, move(m, {1}, 0.5, c.firstMergeable), true));
        if (c.setBarrier)
            h.setMergeBarrier(true);
        ASSERT_TRUE(h.execute(m, move(m, c.secondIds, 0.5, c.secondMergeable, c.secondKind), c.secondAllowed));
        EXPECT_EQ(h.size(), 2u) << c.what;
        // Had the commands merged, step 0's after side would sit at 1.0.
        EXPECT_EQ(dynamic_cast<const DeltaCommand&>(h.command(0)).changes()[0].after->start, 0.5) << c.what;
    }

    // A stale before side (the note changed in between) refuses as well.
    EditModel m = threeNotes();
    UndoHistory h;
    auto first = move(m, {1}, 0.5);
    // Its before side has note 1 at 0, while the first move has already put it at 0.5, so the two
    // sides do not chain.
    auto stale = move(m, {1}, 0.5); // built from the unmoved note
    ASSERT_TRUE(h.execute(m, std::move(first), true));
    ASSERT_TRUE(h.execute(m, std::move(stale), true));
    EXPECT_EQ(h.size(), 2u);

    // Undo sets the barrier again.
    ASSERT_TRUE(h.undo(m));
    EXPECT_TRUE(h.mergeBarrier());
    // Undo left the cursor at 1, so this push discards the redo tail and appends: still two steps.
    ASSERT_TRUE(h.execute(m, move(m, {1}, 0.5), true));
    EXPECT_EQ(h.size(), 2u);
}

TEST(UndoHistory, GroupsBecomeOneStepUndoneInReverse)
{
    EditModel m = threeNotes();
    UndoHistory h;

    h.beginGroup("Nothing");
    const NoteEvent n1 = m.findNote(1)->note;
    EXPECT_FALSE(h.execute(m, std::make_unique<DeltaCommand>("Move notes", 2, true, std::vector<NoteChange>{{1, n1, n1}}),
                           false));
    h.endGroup();
    EXPECT_EQ(h.size(), 0u);
    // An endGroup with no open group is ignored.
    h.endGroup(); // no group open: nothing happens

    h.beginGroup("Outer");
    ASSERT_TRUE(h.execute(m, create({note(3, 1, 70)}), false)); // note 4
    h.beginGroup("Inner");
    // The creation was applied the moment it was executed inside the group, so note 4 exists for
    // this builder.
    ASSERT_TRUE(h.execute(m, move(m, {4}, 0.5), true)); // moves the note just created
    ASSERT_TRUE(h.execute(m, move(m, {4, 1}, 0.5), true));
    h.endGroup();
    EXPECT_EQ(h.size(), 0u); // recorded only when the outer group closes
    h.endGroup();

    ASSERT_EQ(h.size(), 1u);
    const auto& outer = dynamic_cast<const CompoundCommand&>(h.command(0));
    EXPECT_EQ(outer.name(), "Outer");
    ASSERT_EQ(outer.children().size(), 2u);
    EXPECT_EQ(outer.children()[1]->name(), "Inner");
    // Note 4 starts at 3 and moves 0.5 twice.
    EXPECT_EQ(startOf(m, 4), 4.0);

    // One undo reverts the children in reverse: first the moves, then the creation, which leaves
    // ids 1..3.
    ASSERT_TRUE(h.undo(m));
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(startOf(m, 1), 0.0);
    // Redo recreates note 4 under the same id, so the recorded moves find it again.
    ASSERT_TRUE(h.redo(m));
    EXPECT_EQ(startOf(m, 4), 4.0);
    EXPECT_EQ(startOf(m, 1), 0.5);
}

TEST(UndoHistory, UndoAndRedoCloseOpenGroupsFirst)
{
    EditModel m = threeNotes();
    UndoHistory h;
    ASSERT_TRUE(h.execute(m, move(m, {2}, 1.0), false));

    h.beginGroup("Edit velocity");
    h.beginGroup("Inner");
    ASSERT_TRUE(h.execute(m, move(m, {1}, 0.5), false));
    // Undo first closes both open groups into one recorded step, then undoes that step, leaving
    // the earlier move of note 2 in place.
    ASSERT_TRUE(h.undo(m)); // reverts the group's work, not the older move under it
    EXPECT_EQ(h.openGroups(), 0u);
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h.cursor(), 1u);
    EXPECT_EQ(startOf(m, 1), 0.0);
    EXPECT_EQ(startOf(m, 2), 2.0);

    // Redo with a group open: the group's command discards the redo tail, so nothing is left to redo.
    h.beginGroup("Draw CC");
    ASSERT_TRUE(h.execute(m, move(m, {3}, 0.5), false));
    // Redo first closes the Draw CC group. Recording it drops the undone group step, so there is
    // nothing left to redo.
    EXPECT_FALSE(h.redo(m));
    EXPECT_EQ(h.openGroups(), 0u);
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(startOf(m, 3), 2.5);
    ASSERT_TRUE(h.undo(m));
    EXPECT_EQ(startOf(m, 3), 2.0);
}

TEST(UndoHistory, CommandsThatTakeAListPastTheClipLimitAreDropped)
{
    // One note short of the limit, and full lanes.
    ClipData d;
    d.notes.assign(kMaxClipEvents - 1, note(0, 1, 60));
    d.bends.assign(kMaxClipEvents, BendPoint{});
    d.ccs.assign(kMaxClipEvents, CcPoint{});
    EditModel m;
    m.setData(modelDataFromClip(makeClip(std::move(d))));
    UndoHistory h;

    // One more note brings the count exactly to kMaxClipEvents, which is still accepted.
    ASSERT_TRUE(h.execute(m, create({note(1, 1, 62)}), false)); // up to the limit
    const ModelDataPtr full = m.data();
    const std::vector<uint32_t> fullIds = ids(m);
    ASSERT_EQ(fullIds.size(), kMaxClipEvents);
    std::vector<BendPoint> moreBends = full->bends;
    moreBends.push_back({1.0, 0, 1});
    std::vector<CcPoint> moreCcs = full->ccs;
    moreCcs.push_back({1.0, 7, 0, 1});
    // Drops the first bend point so that the list sits one below the limit.
    const std::vector<BendPoint> fewerBends(full->bends.begin() + 1, full->bends.end());
    const auto lanes = [](std::vector<BendPoint> bends, std::vector<CcPoint> ccs) {
        return std::make_unique<LaneCommand>("Lanes", std::move(bends), std::move(ccs), 1);
    };

    // Each of these would take one list to kMaxClipEvents + 1.
    EXPECT_FALSE(h.execute(m, create({note(2, 1, 64)}), false));
    EXPECT_FALSE(h.execute(m, lanes(moreBends, full->ccs), false));
    EXPECT_FALSE(h.execute(m, lanes(full->bends, moreCcs), false));
    // Refused commands leave the model's lists as they were and no step.
    EXPECT_EQ(ids(m), fullIds);
    EXPECT_EQ(m.data()->bends, full->bends);
    EXPECT_EQ(m.data()->ccs, full->ccs);
    EXPECT_EQ(h.size(), 1u);

    // Any list taken past the limit refuses the command; keeping all within runs.
    EXPECT_FALSE(h.execute(m, lanes(fewerBends, moreCcs), false)); // the controllers would still pass it
    // One bend fewer and the controllers unchanged keeps every list within the limit.
    EXPECT_TRUE(h.execute(m, lanes(fewerBends, full->ccs), false));
    EXPECT_EQ(m.data()->bends.size(), kMaxClipEvents - 1);
}

TEST(LaneCommand, ReplacesLanesWholeAndRestoresThem)
{
    EditModel m = threeNotes();
    m.setData(m.withLanes({{1.0, 9000, 1}}, {{0.0, 1, 64, 1}}));
    const auto oldBends = m.data()->bends;
    const auto oldCcs = m.data()->ccs;
    const auto notes = m.data()->notes;
    UndoHistory h;
    // The point at 0.5 has its 20000 held to 16383 and comes out first, ahead of the point at 2.0,
    // as the check below shows.
    ASSERT_TRUE(h.execute(m,
                          std::make_unique<LaneCommand>("Add bend point",
                                                        std::vector<BendPoint>{{2.0, 100, 1}, {0.5, 20000, 2}},
                                                        std::vector<CcPoint>{}, 1),
                          false));
    ASSERT_EQ(m.data()->bends.size(), 2u);
    EXPECT_EQ(m.data()->bends[0].value, 16383);
    EXPECT_TRUE(m.data()->ccs.empty());
    // A lane command leaves the notes untouched.
    EXPECT_EQ(m.data()->notes.size(), notes.size());

    ASSERT_TRUE(h.undo(m));
    EXPECT_EQ(m.data()->bends, oldBends);
    EXPECT_EQ(m.data()->ccs, oldCcs);
    ASSERT_TRUE(h.redo(m));
    EXPECT_EQ(m.data()->bends.size(), 2u);
}

} // namespace
} // namespace qv::editor
