/*
 * Tests the note grid's tools (draw, slice, mute, erase, glue) by driving press, drag and release
 * on a fixture grid. After each step the test checks the preview state in toolGesture, the
 * resulting notes, the undo history and the edit and selection counts. ToolGrid puts the grid into
 * tool mode with one tool. It turns model notes and preview notes into (start, end, pitch) spans
 * for comparison, and replays strokes with sweep. Each test builds its own grids, so no state is
 * shared; within a gesture the preview state must be read between a drag and the release that
 * commits it.
 */
#include "tests/support/NoteGridFixtures.h"
#include "theory/Scales.h"
#include "ui/clip_editor/NoteTools.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qv::ui {
namespace {

using test::GestureGrid;
using test::locked;
using test::note;
using Ids = std::vector<uint32_t>;
using Mods = juce::ModifierKeys;
using GridToolGesture = NoteGridView::ToolGesture;
// start, end, pitch of a note.
using ToolSpan = std::tuple<double, double, int32_t>;

using test::grid::accent;
using test::grid::alt;
using test::grid::none;
using test::grid::right;

// A grid with a note tool selected, as the piano roll's setTool leaves it.
struct ToolGrid : GestureGrid {
    // The arguments after notes are the clip length in beats and whether the whole clip is locked.
    // 71 is passed to GestureGrid unchanged, and the pixel coordinates in the knife test match 16
    // px rows counted down from it: row 64 starts at y (71 - 64) * 16 = 112.
    ToolGrid(GridTool tool, std::vector<NoteEvent> notes, double length = 4.0, bool clipLocked = false)
        : GestureGrid(std::move(notes), length, 71, clipLocked)
    {
        grid.toolMode = true;
        grid.toolGesture.tool = tool;
        // resetToolGesture runs after the tool is stored, so the grid starts with no gesture in
        // progress for the chosen tool.
        grid.resetToolGesture();
    }

    // Spans come out in the model's note order, so expected vectors list notes in that order. The
    // tests show original notes ordered by start then pitch, with pieces made by a slice appended
    // after them.
    std::vector<ToolSpan> spans() const
    {
        std::vector<ToolSpan> out;
        for (const auto& e : model.data()->notes)
            out.emplace_back(e.note.start, e.note.start + e.note.length, e.note.pitch);
        return out;
    }
    ToolSpan spanOf(const NoteEvent& n) const { return {n.start, n.start + n.length, n.pitch}; }
    // Reads the uncommitted notes shown during a draw gesture, in the order they sit in
    // previewNotes.
    std::vector<ToolSpan> previews() const
    {
        std::vector<ToolSpan> out;
        for (const NoteEvent& n : grid.toolGesture.previewNotes)
            out.push_back(spanOf(n));
        return out;
    }
    // Press, a drag event at each point, release at the last.
    void sweep(std::vector<juce::Point<float>> points, Mods mods = none)
    {
        // points must not be empty, since front() is called on it; a single point gives a press
        // and a release at the same place with no drag.
        press(points.front(), mods);
        for (size_t i = 1; i < points.size(); ++i)
            drag(points[i], mods);
        release(points.back(), mods);
    }
};

TEST(NoteGridTools, DrawPaintsOneNotePerCellWithInterpolatedPitches)
{
    ToolGrid g(GridTool::Draw, {});
    g.press(g.at(0.1, 60));
    EXPECT_EQ(g.grid.toolGesture.kind, GridToolGesture::kDraw);
    EXPECT_EQ(g.previews(), (std::vector<ToolSpan>{{0, 0.25, 60}}));
    g.drag(g.at(0.8, 64));
    // The drag to beat 0.8 fills every cell between the press and the pointer, and pitch steps
    // from 60 to 64 across four cells: a third and two thirds of the way give 61.33 and 62.67,
    // which the expected 61 and 63 match when rounded.
    EXPECT_EQ(g.previews(), (std::vector<ToolSpan>{{0, 0.25, 60}, {0.25, 0.5, 61}, {0.5, 0.75, 63}, {0.75, 1.0, 64}}));
    EXPECT_TRUE(g.model.data()->notes.empty()) << "only the preview while dragging";
    g.release(g.at(0.8, 64));
    EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{0, 0.25, 60}, {0.25, 0.5, 61}, {0.5, 0.75, 63}, {0.75, 1.0, 64}}));
    // A whole stroke is one undoable command and one edit notification.
    ASSERT_EQ(g.history.size(), 1u);
    EXPECT_EQ(g.lastCommand(), "Create notes");
    EXPECT_EQ(g.edits, 1);
    EXPECT_EQ(g.grid.toolGesture.kind, GridToolGesture::kNone);
    for (const auto& e : g.model.data()->notes) {
        EXPECT_EQ(e.note.velocity, 100);
        EXPECT_EQ(e.note.channel, 1);
    }
    // Undoing the single command removes all four notes at once.
    ASSERT_TRUE(g.history.undo(g.model));
    EXPECT_TRUE(g.model.data()->notes.empty());

    // A stroke back and forth over the same cells keeps one note per cell,
    // each with the pitch painted last (the turning cell keeps its own).
    ToolGrid twice(GridTool::Draw, {});
    // The stroke crosses cells 0, 0.25 and 0.5 at pitch 60, then turns back from the 0.5 cell to
    // cell 0 at 62, repainting 0.25 and 0 but not 0.5.
    twice.sweep({twice.at(0.1, 60), twice.at(0.6, 60), twice.at(0.1, 62), twice.at(0.3, 62)});
    EXPECT_EQ(twice.spans(), (std::vector<ToolSpan>{{0, 0.25, 62}, {0.25, 0.5, 62}, {0.5, 0.75, 60}}));
}

TEST(NoteGridTools, DrawClicksInACellAndStopsAtTheClipEnd)
{
    {
        // A click without moving: one note, shortened to the clip end.
        ToolGrid g(GridTool::Draw, {}, 3.9);
        // The default 0.25 beat cell holding beat 3.9 starts at 3.75, and the clip ending at 3.9
        // leaves 3.9 - 3.75 = 0.15 of it.
        g.press(g.at(3.9, 60));
        g.release(g.at(3.9, 60));
        ASSERT_EQ(g.model.data()->notes.size(), 1u);
        EXPECT_DOUBLE_EQ(g.noteOf(1).start, 3.75);
        EXPECT_NEAR(g.noteOf(1).length, 0.15, 1e-9);
    }
    {
        // Cells past the clip end are ignored, also when a stroke jumps over them.
        ToolGrid g(GridTool::Draw, {}, 1.0);
        // Widening the visible content to 8 beats lets the pointer reach beat 1.6 past the 1 beat
        // clip; of the cells 0.5 to 1.5 the stroke covers, only 0.5 and 0.75 lie inside the clip.
        g.grid.view.contentBeats = 8.0;
        g.sweep({g.at(0.6, 60), g.at(1.6, 60)});
        EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{0.5, 0.75, 60}, {0.75, 1.0, 60}}));
    }
    {
        // Less than 1/960 beat left in the last cell: no note there.
        ToolGrid g(GridTool::Draw, {}, 1.0 + 0.5 / 960.0);
        // Beat 1.0001 lands in the cell starting at 1.0, where only 0.5/960 beat of clip remains.
        g.press(g.at(1.0001, 60));
        EXPECT_TRUE(g.grid.toolGesture.previewNotes.empty());
        g.release(g.at(1.0001, 60));
        EXPECT_EQ(g.history.size(), 0u);
        EXPECT_EQ(g.edits, 0);
    }
    {
        // Without a grid step the cells are the default length long.
        ToolGrid g(GridTool::Draw, {});
        // A denominator of 0 means no grid step, so defaultLength 0.5 becomes the cell width and
        // beat 1.3 falls in the cell 1.0 to 1.5.
        g.grid.tools.gridDenominator = 0;
        g.grid.tools.defaultLength = 0.5;
        g.press(g.at(1.3, 60));
        g.release(g.at(1.3, 60));
        EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{1.0, 1.5, 60}}));
    }
    {
        // A locked clip records nothing.
        ToolGrid g(GridTool::Draw, {}, 4.0, true);
        g.sweep({g.at(0.1, 60), g.at(0.8, 60)});
        EXPECT_EQ(g.history.size(), 0u);
        EXPECT_EQ(g.edits, 0);
    }
}

TEST(NoteGridTools, DrawSnapsToTheScaleUnlessAltIsHeld)
{
    // Builds a fresh grid per call so the two modifier cases share no notes or history.
    const auto drawn = [](Mods mods) {
        ToolGrid g(GridTool::Draw, {});
        g.grid.tools.scaleLock = true;
        g.grid.tools.key = 0;
        g.grid.tools.scale = theory::kScaleIonian;
        // 61 (C#) snaps down to 60; the interpolated 63 (D#) of the middle cell to 62.
        g.sweep({g.at(0.1, 61), g.at(0.6, 65)}, mods);
        return g.pitches();
    };
    // With Alt the raw interpolated pitches 61, 63, 65 stay; without it, snapping to the Ionian
    // scale gives 60, 62, 65.
    EXPECT_EQ(drawn(none), (std::vector<int32_t>{60, 62, 65}));
    EXPECT_EQ(drawn(alt), (std::vector<int32_t>{61, 63, 65}));
}

TEST(NoteGridTools, SliceCutsAtTheSnappedBeatAndLeavesNoSlivers)
{
    struct Case {
        const char* name;
        double beat;
        Mods mods;
        double cut; // 0: nothing
    };
    // With gridDenominator 8 the snap step is 0.125 beat: 0.55 is 4.4 steps and snaps to 0.5,
    // while 0.97 is 7.76 steps and snaps to 1.0, the note's own end, so no cut is made there.
    const Case cases[] = {
        {"on the 1/8 grid", 0.55, none, 0.5},
        {"Alt: where clicked", 0.55, alt, 0.55},
        {"too near the start", 0.0005, none, 0.0},
        {"too near the start with Alt", 0.0005, alt, 0.0},
        {"the grid line at the end", 0.97, none, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolGrid g(GridTool::Slice, {note(0, 1, 60)});
        g.grid.tools.gridDenominator = 8;
        g.press(g.at(c.beat, 60), c.mods);
        EXPECT_EQ(g.grid.toolGesture.kind, GridToolGesture::kKnife);
        EXPECT_EQ(g.grid.toolGesture.cuts.size(), c.cut > 0.0 ? 1u : 0u) << "previewed at the press";
        g.release(g.at(c.beat, 60), c.mods);
        if (c.cut == 0.0) {
            EXPECT_EQ(g.history.size(), 0u);
            EXPECT_EQ(g.model.data()->notes.size(), 1u);
            continue;
        }
        EXPECT_EQ(g.lastCommand(), "Slice notes");
        ASSERT_EQ(g.model.data()->notes.size(), 2u);
        EXPECT_DOUBLE_EQ(g.noteOf(1).start, 0.0);
        // The first piece keeps id 1 and ends at the cut; the second, id 2, runs from the cut to
        // the original end at 1.0.
        EXPECT_NEAR(g.noteOf(1).length, c.cut, 1e-6);
        EXPECT_NEAR(g.noteOf(2).start, c.cut, 1e-6);
        EXPECT_NEAR(g.noteOf(2).start + g.noteOf(2).length, 1.0, 1e-9);
        EXPECT_TRUE(g.noteOf(1).edited && g.noteOf(2).edited);
        g.history.undo(g.model);
        EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{0, 1, 60}}));
    }
}

TEST(NoteGridTools, AKnifeLineCutsEachNoteItCrossesInTheMiddleOfItsRow)
{
    // A line falling from the top of row 64 (y 112) to the bottom of row 62
    // (y 160) over x 40..104: it crosses row 64 over x 40..61.3 (middle at
    // beat 0.53, snapped to 0.5) and row 62 over x 82.7..104 (middle at 0.97,
    // snapped to 1.0). The locked note on row 63 is not cut.
    ToolGrid g(GridTool::Slice, {note(0, 2, 64), note(0, 2, 62), locked(note(0, 2, 63))});
    g.press({40.0f, 112.0f});
    g.drag({104.0f, 160.0f});
    const auto& cuts = g.grid.toolGesture.cuts;
    // Only two cuts: the locked note on row 63, id 2, contributes none, and the cuts come in id
    // order.
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].id, 1u); // pitch 62
    EXPECT_DOUBLE_EQ(cuts[0].beat, 1.0);
    EXPECT_EQ(cuts[1].id, 3u); // pitch 64
    EXPECT_DOUBLE_EQ(cuts[1].beat, 0.5);
    // knifeEnd holds the latest drag point in pixels, which the release below commits.
    EXPECT_EQ(g.grid.toolGesture.knifeEnd, juce::Point<double>(104.0, 160.0));
    g.release({104.0f, 160.0f});
    ASSERT_EQ(g.history.size(), 1u);
    // Each cut note keeps its id as the left piece, and the right pieces are appended after the
    // three originals.
    EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{0, 1, 62}, {0, 2, 63}, {0, 0.5, 64}, {1, 2, 62}, {0.5, 2, 64}}));
}

TEST(NoteGridTools, MuteTakesItsDirectionFromTheFirstNoteTouched)
{
    NoteEvent muted = note(0, 1, 60);
    muted.muted = true;
    NoteEvent mutedToo = note(2, 1, 60);
    mutedToo.muted = true;
    // By start the ids are 1 muted at 0, 2 unmuted at 1, 3 muted at 2, and 4 locked and unmuted at
    // 3.
    const std::vector<NoteEvent> notes = {muted, note(1, 1, 60), mutedToo, locked(note(3, 1, 60))};
    const auto mutedFlags = [](const ToolGrid& g) {
        std::vector<bool> out;
        for (const auto& e : g.model.data()->notes)
            out.push_back(e.note.muted);
        return out;
    };
    {
        ToolGrid g(GridTool::Mute, notes);
        // The first note touched is muted, so the gesture unmutes, and notes 1 to 3 all end up
        // unmuted.
        g.sweep({g.at(0.5, 60), g.at(2.5, 60)});
        EXPECT_EQ(g.lastCommand(), "Unmute notes");
        EXPECT_EQ(mutedFlags(g), (std::vector<bool>{false, false, false, false}));
        ASSERT_EQ(g.history.size(), 1u);
        // One undo restores the original mixed flags.
        g.history.undo(g.model);
        EXPECT_EQ(mutedFlags(g), (std::vector<bool>{true, false, true, false}));
    }
    {
        // Starting on the unmuted note mutes; the muted notes swept are left as they are.
        ToolGrid g(GridTool::Mute, notes);
        g.press(g.at(1.5, 60));
        EXPECT_TRUE(g.grid.toolGesture.muteTargetSet);
        EXPECT_TRUE(g.grid.toolGesture.muteTarget);
        g.drag(g.at(2.5, 60));
        g.drag(g.at(0.5, 60));
        // Notes 3 and 1 are already muted, the target state, so only note 2 counts as touched.
        EXPECT_EQ(g.grid.toolGesture.touchedIds, (Ids{2}));
        g.release(g.at(0.5, 60));
        EXPECT_EQ(g.lastCommand(), "Mute notes");
        EXPECT_EQ(mutedFlags(g), (std::vector<bool>{true, true, true, false}));
        EXPECT_FALSE(g.noteOf(2).edited) << "muting changes nothing else";
    }
    {
        // Locked notes are muted too.
        ToolGrid g(GridTool::Mute, notes);
        // This sweep from note 2 to note 4 mutes the locked note 4 as well, unlike the erase and
        // glue brushes, which pass over locked notes.
        g.sweep({g.at(1.5, 60), g.at(3.5, 60)});
        EXPECT_EQ(mutedFlags(g), (std::vector<bool>{true, true, true, true}));
    }
}

TEST(NoteGridTools, EraseAndGlueSweepUnlockedVisibleNotes)
{
    NoteEvent hidden = note(2, 1, 60);
    hidden.ghost = true;
    // Ids by start then pitch: 1 at 0, 2 locked at 1, 3 on pitch 62 at 1, 4 the ghost at 2, 5 at 3
    // and 6 at 3.5; all but 3 are on pitch 60.
    const std::vector<NoteEvent> notes = {note(0, 1, 60), locked(note(1, 1, 60)), hidden, note(3, 0.5, 60),
                                          note(3.5, 0.5, 60), note(1, 1, 62)};
    {
        ToolGrid g(GridTool::Erase, notes);
        g.selection.set({1, 3});
        g.press(g.at(0.5, 60));
        g.drag(g.at(3.9, 60));
        // The row 60 sweep from 0.5 to 3.9 passes over the locked note 2 and the ghost 4, so only
        // 1, 5 and 6 are collected.
        EXPECT_EQ(g.grid.toolGesture.touchedIds, (Ids{1, 5, 6}));
        g.release(g.at(3.9, 60));
        EXPECT_EQ(g.lastCommand(), "Delete notes");
        EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{1, 2, 60}, {1, 2, 62}, {2, 3, 60}}));
        EXPECT_EQ(g.selection.ids(), (Ids{3})) << "the selection loses the erased note";
        // Erasing the selected note 1 changes the selection once, leaving the unswept note 3
        // selected.
        EXPECT_EQ(g.selectionChanges, 1);
        EXPECT_EQ(g.edits, 1);
    }
    {
        ToolGrid g(GridTool::Glue, notes);
        g.press(g.at(3.2, 60));
        EXPECT_TRUE(g.grid.toolGesture.glueRuns.empty()) << "one note is no run";
        g.drag(g.at(3.7, 60));
        // Notes 5 and 6 meet end to start at beat 3.5, so once both are swept they form a run,
        // previewed before release.
        ASSERT_EQ(g.grid.toolGesture.glueRuns.size(), 1u);
        EXPECT_EQ(g.grid.toolGesture.glueRuns[0].ids, (Ids{5, 6}));
        g.drag(g.at(0.5, 60)); // over the locked note and the hidden one back to the first
        EXPECT_EQ(g.grid.toolGesture.touchedIds, (Ids{1, 5, 6}));
        g.release(g.at(0.5, 60));
        EXPECT_EQ(g.lastCommand(), "Glue notes");
        // Only the run of 5 and 6 is glued, into one note from 3 to 4; note 1 alone forms no run
        // and stays.
        EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{0, 1, 60}, {1, 2, 60}, {1, 2, 62}, {2, 3, 60}, {3, 4, 60}}));
    }
    {
        // A glue sweep over notes that form no run records nothing.
        ToolGrid g(GridTool::Glue, notes);
        // The vertical stroke at beat 0.5 touches only note 1, since the pitch 62 note starts at
        // beat 1.
        g.sweep({g.at(0.5, 60), g.at(0.5, 62)});
        EXPECT_EQ(g.history.size(), 0u);
        EXPECT_EQ(g.edits, 0);
    }
    {
        // A locked clip: the brush collects nothing.
        ToolGrid g(GridTool::Erase, notes, 4.0, true);
        g.press(g.at(0.5, 60));
        EXPECT_TRUE(g.grid.toolGesture.touchedIds.empty());
        g.release(g.at(0.5, 60));
        EXPECT_EQ(g.history.size(), 0u);
    }
}

TEST(NoteGridTools, TheRightButtonErasesWithDrawOnly)
{
    const std::vector<NoteEvent> notes = {note(0, 1, 60), locked(note(1, 1, 60)), note(2, 1, 60)};
    ToolGrid g(GridTool::Draw, notes);
    // With Draw, the right button turns the gesture into an erase brush and shows the pointing
    // hand cursor.
    g.press(g.at(0.5, 60), right);
    EXPECT_TRUE(g.grid.toolGesture.rightErase);
    EXPECT_EQ(g.grid.toolGesture.action, GridTool::Erase);
    EXPECT_EQ(g.grid.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    g.drag(g.at(2.5, 60), right);
    // The locked note 2 between them is skipped.
    EXPECT_EQ(g.grid.toolGesture.touchedIds, (Ids{1, 3}));
    // The y coordinate sits one pixel above the top of pitch 60's row, given 16 px rows counted
    // down from pitch 71.
    EXPECT_EQ(test::argbAt(test::snapshot(g.grid), 40, (71 - 60) * 16 - 1), accent)
        << "the touched notes' outline in the brush colour";
    g.release(g.at(2.5, 60), right);
    EXPECT_EQ(g.lastCommand(), "Delete notes");
    EXPECT_EQ(g.history.size(), 1u);
    EXPECT_EQ(g.spans(), (std::vector<ToolSpan>{{1, 2, 60}}));
    EXPECT_EQ(g.grid.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));

    // Every other tool ignores a right-button stroke: no gesture starts, nothing is recorded and
    // all three notes remain.
    for (const GridTool tool : {GridTool::Erase, GridTool::Slice, GridTool::Glue, GridTool::Mute}) {
        SCOPED_TRACE(static_cast<int>(tool));
        ToolGrid other(tool, notes);
        other.sweep({other.at(0.5, 60), other.at(2.5, 60)}, right);
        EXPECT_EQ(other.grid.toolGesture.kind, GridToolGesture::kNone);
        EXPECT_EQ(other.history.size(), 0u);
        EXPECT_EQ(other.model.data()->notes.size(), 3u);
    }
}

TEST(NoteGridTools, EscapeDropsTheToolGestureWithoutACommand)
{
    ToolGrid g(GridTool::Erase, {note(0, 1, 60)});
    g.press(g.at(0.5, 60));
    EXPECT_EQ(g.grid.toolGesture.touchedIds, (Ids{1}));
    // keyPressed returns true, consuming Escape, and clears the gesture and its touched ids while
    // the selected tool stays Erase.
    EXPECT_TRUE(g.grid.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(g.grid.toolGesture.kind, GridToolGesture::kNone);
    EXPECT_TRUE(g.grid.toolGesture.touchedIds.empty());
    EXPECT_EQ(g.grid.toolGesture.tool, GridTool::Erase);
    // The release after Escape commits nothing because the gesture is already gone.
    g.release(g.at(0.5, 60));
    EXPECT_EQ(g.history.size(), 0u);
    EXPECT_EQ(g.model.data()->notes.size(), 1u);
}

TEST(NoteGridTools, ALongFastBrushStrokeSpreadsItsSamplesOverItsWholeLength)
{
    // A stroke far longer than 4096 x 2 px: its 4097 samples spread over it,
    // so a note near its middle is still found.
    ToolGrid g(GridTool::Erase, {note(500, 1, 60)}, 1000.0);
    g.grid.view.contentBeats = 1000.0;
    const double ppb = g.grid.view.pixelsPerBeat;
    g.grid.refreshIndex();
    // The stroke is handed to brushSegment directly as one segment across all 1000 beats at pitch
    // 60's row, without press or drag.
    g.grid.brushSegment(g.grid.makeGestureContext(), g.model, 0.0, g.at(0, 60).y, 1000.0 * ppb, g.at(0, 60).y);
    EXPECT_EQ(g.grid.toolGesture.touchedIds, (Ids{1}));
}

} // namespace
} // namespace qv::ui
