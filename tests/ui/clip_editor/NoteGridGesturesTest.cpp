/*
 * Tests NoteGridView's handling of mouse, wheel, keys, focus and drag-and-drop through
 * GestureGrid. GestureGrid holds a grid over an EditModel with a selection, a history and counters
 * of edits, selection changes and view changes. Tests press, drag and release at points given by
 * `at(beat, pitch)`. During a drag they check `pointerGesture`, which only previews. After the
 * release they check the notes, the selection and the one command recorded. By the expected
 * numbers, the grid starts at 96 px per beat with 16 px rows and a quarter-beat grid.
 */
#include "tests/support/EditModelFixtures.h"
#include "tests/support/NoteGridFixtures.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "theory/Scales.h"
#include "ui/clip_editor/ClipEditorHost.h"
#include "ui/clip_editor/NoteGridView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace qv::ui {
namespace {

using test::GestureGrid;
using test::note;
using Ids = std::vector<uint32_t>;
using Mods = juce::ModifierKeys;
using GridPointerGesture = NoteGridView::PointerGesture;

using test::grid::accent;
using test::grid::alt;
using test::grid::ctrl;
using test::grid::none;
using test::grid::shift;

// Three notes a beat apart on pitches 60, 62 and 64, all selected.
struct ThreeSelected : GestureGrid {
    // Ids 1, 2 and 3 follow the order the notes were given in.
    ThreeSelected() : GestureGrid({note(0, 0.5, 60), note(1, 0.5, 62), note(2, 0.5, 64)}) { selection.set({1, 2, 3}); }
};

TEST(NoteGridGestures, AClickOnASelectedNoteKeepsOnlyItADragMovesTheWholeSelection)
{
    {
        ThreeSelected g;
        // The press is on the selected middle note. Whether it narrows the selection or starts a
        // move is known only at the release.
        g.press(g.at(1.25, 62));
        EXPECT_EQ(g.selection.ids(), (Ids{1, 2, 3})) << "decided on release";
        g.release(g.at(1.25, 62));
        EXPECT_EQ(g.selection.ids(), (Ids{2}));
        EXPECT_EQ(g.history.size(), 0u);
        EXPECT_EQ(g.edits, 0);
        EXPECT_EQ(g.selectionChanges, 1);
    }
    {
        ThreeSelected g;
        g.press(g.at(1.25, 62));
        // One beat right and one semitone up, from pitch 62 to 63: the deltas are 1 and 1, and the
        // model stays unchanged until the release.
        g.drag(g.at(2.25, 63));
        EXPECT_TRUE(g.grid.pointerGesture.started);
        EXPECT_EQ(g.grid.pointerGesture.beatDelta, 1.0);
        EXPECT_EQ(g.grid.pointerGesture.pitchDelta, 1);
        EXPECT_EQ(g.starts(), (std::vector<double>{0, 1, 2})) << "only the preview moves while dragging";
        g.release(g.at(2.25, 63));
        EXPECT_EQ(g.starts(), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(g.pitches(), (std::vector<int32_t>{61, 63, 65}));
        EXPECT_EQ(g.selection.ids(), (Ids{1, 2, 3}));
        EXPECT_EQ(g.history.size(), 1u);
        EXPECT_EQ(g.lastCommand(), "Move notes");
        EXPECT_EQ(g.edits, 1);
        // The release resets the gesture.
        EXPECT_EQ(g.grid.pointerGesture.kind, GridPointerGesture::kNone);
    }
}

TEST(NoteGridGestures, PressesSelectAndShiftPressesToggle)
{
    struct Case {
        const char* name;
        Ids before;
        Mods mods;
        Ids afterPress;
        Ids afterRelease;
    };
    // Shift on a selected note leaves the selection alone at the press; only a release without a
    // drag removes the note. A plain press on an unselected note replaces the selection at once.
    const Case cases[] = {
        {"an unselected note becomes the selection", {1, 3}, none, {2}, {2}},
        {"Shift adds an unselected note", {1, 3}, shift, {1, 2, 3}, {1, 2, 3}},
        {"Shift removes a selected note on release", {1, 2}, shift, {1, 2}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeSelected g;
        g.selection.set(c.before);
        g.press(g.at(1.25, 62), c.mods);
        EXPECT_EQ(g.selection.ids(), c.afterPress);
        g.release(g.at(1.25, 62), c.mods);
        EXPECT_EQ(g.selection.ids(), c.afterRelease);
    }

    // Dragged, the Shift-pressed selected note stays selected and moves.
    ThreeSelected g;
    // Dragged half a beat, the selected note is not toggled off, and all three notes move by 0.5.
    g.dragFromTo(g.at(1.25, 62), g.at(1.75, 62), shift);
    EXPECT_EQ(g.selection.ids(), (Ids{1, 2, 3}));
    EXPECT_EQ(g.starts(), (std::vector<double>{0.5, 1.5, 2.5}));
}

TEST(NoteGridGestures, AMoveStartsAtThreePixels)
{
    // Snap off, so the smallest movement counts.
    for (const double px : {2.0, 3.0}) {
        SCOPED_TRACE(px);
        GestureGrid g({note(1, 1, 60)});
        g.grid.tools.snapOn = false;
        const auto from = g.at(1.5, 60);
        // Three pixels at 96 px per beat is 0.03125 beat. With snap off, that is the distance the
        // note moves.
        const auto to = from + juce::Point<float>(static_cast<float>(px), 0.0f);
        g.press(from);
        // A jitter of 2 px, then back; a press and release 3 px apart with no drag between.
        if (px < 3.0)
            g.drag(to);
        g.release(to);
        if (px < 3.0) {
            EXPECT_EQ(g.history.size(), 0u);
            EXPECT_EQ(g.noteOf(1).start, 1.0);
            EXPECT_EQ(g.selection.ids(), (Ids{1}));
        } else {
            EXPECT_EQ(g.history.size(), 1u);
            EXPECT_NEAR(g.noteOf(1).start, 1.0 + 3.0 / 96.0, 1e-6);
        }
    }
}

TEST(NoteGridGestures, AMoveSnapsThePressedNoteAndKeepsTheOthersOffsets)
{
    GestureGrid g({note(1.0, 0.5, 60), note(1.1, 0.5, 62)});
    g.selection.set({1, 2});
    // 0.3 beat to the right: the pressed note's start snaps from 1.3 to 1.25.
    g.dragFromTo(g.at(1.2, 60), g.at(1.5, 60));
    EXPECT_DOUBLE_EQ(g.noteOf(1).start, 1.25);
    EXPECT_NEAR(g.noteOf(2).start, 1.35, 1e-9);

    // Alt moves freely.
    GestureGrid free({note(1.0, 0.5, 60)});
    free.dragFromTo(free.at(1.2, 60), free.at(1.5, 60), alt);
    EXPECT_NEAR(free.noteOf(1).start, 1.3, 1e-6);

    // Shift keeps to the axis moved further along.
    GestureGrid axis({note(1.0, 0.5, 60)});
    // Half a beat across against two rows down: the move keeps the pitch and takes only the
    // snapped beat move.
    axis.dragFromTo(axis.at(1.2, 60), axis.at(1.7, 58), shift);
    EXPECT_EQ(axis.noteOf(1).start, 1.5);
    EXPECT_EQ(axis.noteOf(1).pitch, 60);
}

TEST(NoteGridGestures, AMoveStaysInsideThePitchRangeAndBeatZero)
{
    // Three notes whose lowest pitch is 2, dragged five semitones down.
    GestureGrid g({note(0.5, 0.5, 2), note(1, 0.5, 5), note(2, 0.5, 9)}, 4.0, 15);
    g.selection.set({1, 2, 3});
    g.press(g.at(1.25, 5));
    g.drag(g.at(1.25, 0));
    EXPECT_EQ(g.grid.pointerGesture.pitchDelta, -2);
    // And to the left of beat 0: the earliest note stops at 0.
    g.drag(g.at(0.25, 0));
    EXPECT_EQ(g.grid.pointerGesture.beatDelta, -0.5);
    g.release(g.at(0.25, 0));
    EXPECT_EQ(g.pitches(), (std::vector<int32_t>{0, 3, 7}));
    EXPECT_EQ(g.starts(), (std::vector<double>{0, 0.5, 1.5}));
}

TEST(NoteGridGestures, ACtrlDragCopiesTheSelectionAndSelectsTheCopies)
{
    GestureGrid g({note(0, 0.5, 60), test::locked(note(1, 0.5, 62))});
    g.selection.set({1, 2});
    // Ctrl is held at the press, at the drag and at the release, so the gesture copies.
    g.press(g.at(0.25, 60), ctrl);
    g.drag(g.at(2.25, 60), ctrl);
    EXPECT_TRUE(g.grid.pointerGesture.copy);
    g.release(g.at(2.25, 60), ctrl);

    ASSERT_EQ(g.model.data()->notes.size(), 4u);
    EXPECT_EQ(g.starts(), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(g.pitches(), (std::vector<int32_t>{60, 62, 60, 62}));
    EXPECT_TRUE(g.noteOf(2).locked);
    // The copies get ids 3 and 4 and become the selection; the copy of the locked note is locked
    // too.
    EXPECT_TRUE(g.noteOf(4).locked) << "a copy of a locked note stays locked";
    EXPECT_FALSE(g.noteOf(3).locked);
    EXPECT_EQ(g.selection.ids(), (Ids{3, 4}));
    EXPECT_EQ(g.history.size(), 1u);
    EXPECT_EQ(g.lastCommand(), "Create notes");
    EXPECT_EQ(g.edits, 1);

    // Without Ctrl at the last drag step the release moves instead; the
    // locked note stays where it is.
    GestureGrid m({note(0, 0.5, 60), test::locked(note(1, 0.5, 62))});
    m.selection.set({1, 2});
    m.press(m.at(0.25, 60), ctrl);
    // Ctrl is missing at the last drag step, so the release moves. The locked note stays at 1, and
    // only the free note goes from 0 to 2.
    m.drag(m.at(2.25, 60));
    m.release(m.at(2.25, 60));
    EXPECT_EQ(m.starts(), (std::vector<double>{2, 1}));
    EXPECT_EQ(m.lastCommand(), "Move notes");
}

TEST(NoteGridGestures, ADoubleClickOnEmptySpaceCreatesANoteInTheCellUnderIt)
{
    {
        GestureGrid g({});
        // 1.45 lies in the cell 1.25..1.5, so the note starts at 1.25 with the default
        // quarter-beat length and velocity 100.
        g.doubleClick(g.at(1.45, 64));
        ASSERT_EQ(g.model.data()->notes.size(), 1u);
        const NoteEvent& n = g.model.data()->notes[0].note;
        EXPECT_DOUBLE_EQ(n.start, 1.25) << "the cell under the pointer, not the nearer line at 1.5";
        EXPECT_DOUBLE_EQ(n.length, 0.25);
        EXPECT_EQ(n.pitch, 64);
        EXPECT_EQ(n.velocity, 100);
        EXPECT_EQ(g.selection.ids(), (Ids{g.model.data()->notes[0].id}));
        EXPECT_EQ(g.history.size(), 1u);
        EXPECT_EQ(g.lastCommand(), "Create notes");
        EXPECT_EQ(g.edits, 1);
    }
    {
        // Alt: at the pointer, and not snapped to the scale.
        GestureGrid g({});
        g.grid.tools.scaleLock = true;
        g.grid.tools.key = 0;
        g.grid.tools.scale = theory::kScaleIonian;
        g.doubleClick(g.at(1.45, 61), alt);
        ASSERT_EQ(g.model.data()->notes.size(), 1u);
        EXPECT_NEAR(g.model.data()->notes[0].note.start, 1.45, 1e-6);
        EXPECT_EQ(g.model.data()->notes[0].note.pitch, 61);
        // Without Alt the scale lock moves it down to C; the end of the
        // clip shortens it.
        g.grid.tools.defaultLength = 1.0;
        // With a one-beat default length the note at cell 3.5 would end at 4.5. The clip ends at
        // 4, so it is cut to 0.5.
        g.doubleClick(g.at(3.6, 61));
        ASSERT_EQ(g.model.data()->notes.size(), 2u);
        EXPECT_EQ(g.model.data()->notes[1].note.pitch, 60);
        EXPECT_DOUBLE_EQ(g.model.data()->notes[1].note.start, 3.5);
        EXPECT_DOUBLE_EQ(g.model.data()->notes[1].note.length, 0.5);
    }
    {
        GestureGrid g({});
        // A note cannot start at the clip end, so no command is made.
        g.doubleClick(g.at(4.0, 64));
        EXPECT_TRUE(g.model.data()->notes.empty()) << "at the clip end";
        EXPECT_EQ(g.history.size(), 0u);
        EXPECT_EQ(g.edits, 0);
    }
}

TEST(NoteGridGestures, ResizingAnEdgeStopsAtOneGridStepOrTheShortestNote)
{
    struct Case {
        const char* name;
        bool snapOn;
        double pressBeat; // on an edge of the note from 1 to 2
        double toBeat;
        double start;
        double length;
    };
    // The shortest length is one grid step (0.25) with snap on, and 1/960 with snap off. Dragging
    // the left edge to 0.45 snaps the start to 0.5 while the end stays at 2, giving length 1.5.
    // Dragging it past the end stops the start at 2 - 0.25 = 1.75.
    const Case cases[] = {
        {"right edge, snap on", true, 1.98, 0.5, 1.0, 0.25},
        {"right edge, snap off", false, 1.98, 0.5, 1.0, 1.0 / 960.0},
        {"right edge to a grid line", true, 1.98, 2.6, 1.0, 1.5},
        {"left edge to a grid line", true, 1.02, 0.45, 0.5, 1.5},
        {"left edge past the end, snap on", true, 1.02, 2.5, 1.75, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GestureGrid g({note(1, 1, 60)});
        g.grid.tools.snapOn = c.snapOn;
        g.dragFromTo(g.at(c.pressBeat, 60), g.at(c.toBeat, 60));
        EXPECT_NEAR(g.noteOf(1).start, c.start, 1e-9);
        EXPECT_NEAR(g.noteOf(1).length, c.length, 1e-9);
        EXPECT_EQ(g.lastCommand(), "Resize notes");
    }
}

TEST(NoteGridGestures, AltOnARightEdgeScalesEverySelectedLength)
{
    GestureGrid g({note(0, 1, 60), note(2, 0.5, 62)});
    g.selection.set({1, 2});
    g.press(g.at(0.98, 60));
    // Alt is given at the drag, not at the press. The right edge moves 0.5 on a note of length 1,
    // a factor of 1.5, so the other note goes from 0.5 to 0.75.
    g.drag(g.at(1.5, 60), alt);
    EXPECT_TRUE(g.grid.pointerGesture.proportional);
    EXPECT_DOUBLE_EQ(g.grid.pointerGesture.resizeDelta, 0.5);
    g.release(g.at(1.5, 60), alt);
    EXPECT_DOUBLE_EQ(g.noteOf(1).length, 1.5);
    EXPECT_DOUBLE_EQ(g.noteOf(2).length, 0.75);
    EXPECT_EQ(g.lastCommand(), "Resize notes (proportional)");
}

// Notes at 0.25, 1.25 and 2.25 on pitch 60.
GestureGrid rowOfThree()
{
    return GestureGrid({note(0.25, 0.5, 60), note(1.25, 0.5, 60), note(2.25, 0.5, 60)});
}

TEST(NoteGridGestures, AMarqueeSelectsTogglesAddsAndEscapeRestores)
{
    {
        // Ctrl toggles: two selected and one unselected note leave the third.
        GestureGrid g = rowOfThree();
        g.selection.set({1, 2});
        // The marquee covers beats 0.1..2.9 and pitches 58..62, so all three notes. Ctrl toggles
        // each of them: 1 and 2 go out, 3 comes in.
        g.press(g.at(0.1, 62), ctrl);
        EXPECT_EQ(g.selection.ids(), (Ids{1, 2})) << "Ctrl keeps the selection at the press";
        g.drag(g.at(2.9, 58), ctrl);
        EXPECT_EQ(g.selection.ids(), (Ids{3}));
        // The pitch range is stored low to high, whichever way the drag went.
        EXPECT_EQ(g.grid.pointerGesture.marqueePitches, (std::array<int32_t, 2>{58, 62}));
        g.release(g.at(2.9, 58), ctrl);
        EXPECT_EQ(g.selection.ids(), (Ids{3}));
        EXPECT_EQ(g.history.size(), 0u);
    }
    {
        // Shift adds what the marquee covers to the selection it started from.
        GestureGrid g = rowOfThree();
        g.selection.set({1});
        // The marquee from 1.9 misses note 2, which ends at 1.75, and adds only note 3 to the
        // starting selection {1}.
        g.dragFromTo(g.at(1.9, 62), g.at(2.9, 58), shift);
        EXPECT_EQ(g.selection.ids(), (Ids{1, 3}));
    }
    {
        // Plain: a fresh selection, and Escape gives back the one it started from.
        GestureGrid g = rowOfThree();
        g.selection.set({1});
        // A plain press on empty space clears the selection at once. The marquee from 1.0 then
        // covers notes 2 and 3.
        g.press(g.at(1.0, 62));
        EXPECT_TRUE(g.selection.empty());
        g.drag(g.at(2.9, 58));
        EXPECT_EQ(g.selection.ids(), (Ids{2, 3}));
        const int changes = g.selectionChanges;
        // Escape is consumed: it restores the saved selection, counts one selection change and
        // ends the gesture. The late release then changes nothing.
        EXPECT_TRUE(g.grid.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        EXPECT_EQ(g.selection.ids(), (Ids{1}));
        EXPECT_EQ(g.selectionChanges, changes + 1);
        EXPECT_EQ(g.grid.pointerGesture.kind, GridPointerGesture::kNone);
        g.release(g.at(2.9, 58));
        EXPECT_EQ(g.selection.ids(), (Ids{1}));
    }
    {
        // A marquee whose release never came gives its selection back at the next press.
        GestureGrid g = rowOfThree();
        g.selection.set({1});
        g.press(g.at(1.0, 62));
        g.drag(g.at(2.9, 58));
        // A second press arrives without a release; the marquee's saved selection is still {1}.
        g.press(g.at(3.5, 70));
        EXPECT_EQ(g.grid.pointerGesture.savedSelection, (Ids{1}));
    }
}

TEST(NoteGridGestures, EscapeWithModifiersAndOtherKeysGoOnToThePianoRoll)
{
    GestureGrid g = rowOfThree();
    g.press(g.at(1.0, 62));
    g.drag(g.at(2.9, 58));
    // Returning false means the key was not used and goes on to the piano roll; the marquee keeps
    // running.
    EXPECT_FALSE(g.grid.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, shift, 0)));
    EXPECT_FALSE(g.grid.keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(g.grid.pointerGesture.kind, GridPointerGesture::kMarquee);

    // Losing the focus cancels a move: its release executes nothing.
    GestureGrid m = rowOfThree();
    m.press(m.at(0.5, 60));
    m.drag(m.at(1.5, 60));
    // After focus is lost, the release finds no gesture, so no command is recorded.
    m.grid.focusLost(juce::Component::focusChangedDirectly);
    m.release(m.at(1.5, 60));
    EXPECT_EQ(m.history.size(), 0u);
    EXPECT_EQ(m.noteOf(1).start, 0.25);
}

TEST(NoteGridGesturesWindow, APressTakesTheFocusAndLosingItCancelsAMarquee)
{
    // Real keyboard focus needs a window on a display.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    GestureGrid g = rowOfThree();
    juce::Component window;
    juce::TextEditor other;
    window.setBounds(0, 0, 800, 300);
    window.setWantsKeyboardFocus(true);
    window.addAndMakeVisible(g.grid);
    other.setBounds(0, 260, 200, 30);
    window.addAndMakeVisible(other);
    ASSERT_TRUE(test::showWithKeyboardFocus(window));
    other.grabKeyboardFocus();
    // Pumps messages until the text editor really holds the focus, so the grid's press must take
    // it away.
    test::pumpMessages(2000, [&other] { return other.hasKeyboardFocus(false); });

    g.selection.set({1});
    g.press(g.at(1.0, 62));
    test::pumpMessages(2000, [&g] { return g.grid.hasKeyboardFocus(false); });
    EXPECT_TRUE(g.grid.hasKeyboardFocus(false));
    g.drag(g.at(2.9, 58));
    EXPECT_EQ(g.selection.ids(), (Ids{2, 3}));
    other.grabKeyboardFocus();
    // Moving the focus away cancels the marquee and gives back the selection it started from.
    test::pumpMessages(2000, [&g] { return !g.grid.hasKeyboardFocus(false); });
    EXPECT_EQ(g.selection.ids(), (Ids{1}));
    EXPECT_EQ(g.grid.pointerGesture.kind, GridPointerGesture::kNone);
    // Takes the window off the desktop before the test's objects are destroyed.
    window.removeFromDesktop();
}

TEST(NoteGridGestures, WheelZoomsAboutTheMouseAndScrolls)
{
    const auto wheel = [](GestureGrid& g, Mods mods, float dx, float dy, bool reversed = false) {
        const juce::Point<float> at(200.0f, 64.0f);
        // The wheel acts at x 200, y 64.
        g.grid.mouseWheelMove(test::mouseEvent(g.grid, at, mods, at), {dx, dy, reversed, false, false});
    };
    // Inverts x = (beat - scrollBeat) * pixelsPerBeat at x 200, which gives the beat that zooming
    // must keep under the mouse.
    const auto beatUnderMouse = [](const GestureGrid& g) { return 200.0 / g.grid.view.pixelsPerBeat + g.grid.view.scrollBeat; };
    {
        GestureGrid g({}, 16.0);
        wheel(g, ctrl, 0.0f, 1.0f);
        // One wheel unit zooms by a factor of 1.15, so 96 becomes 110.4. The scroll shifts so that
        // beat 200/96 stays under the mouse.
        EXPECT_NEAR(g.grid.view.pixelsPerBeat, 110.4, 1e-9);
        EXPECT_NEAR(beatUnderMouse(g), 200.0 / 96.0, 1e-9);
        EXPECT_EQ(g.viewChanges, 1);
    }
    {
        // One notch of a real wheel on Linux.
        GestureGrid g({}, 16.0);
        wheel(g, ctrl, 0.0f, 50.0f / 256.0f);
        // The zoom is 1.15 raised to the wheel amount, so a fraction of a unit zooms by a fraction
        // of the step: 96 * 1.15^(50/256) ≈ 98.65.
        EXPECT_NEAR(g.grid.view.pixelsPerBeat, 96.0 * std::pow(1.15, 50.0 / 256.0), 1e-4);
        EXPECT_NEAR(g.grid.view.pixelsPerBeat, 98.65, 0.01);
        wheel(g, ctrl, 0.0f, 50.0f / 256.0f, true);
        EXPECT_NEAR(g.grid.view.pixelsPerBeat, 96.0, 1e-4) << "a reversed wheel zooms back";
    }
    {
        GestureGrid g({}, 16.0);
        g.grid.view.pixelsPerBeat = 2000.0;
        g.grid.view.scrollBeat = 3.0;
        // 2000 px per beat does not grow further, and the scroll stays where it was.
        wheel(g, ctrl, 0.0f, 1.0f);
        EXPECT_EQ(g.grid.view.pixelsPerBeat, 2000.0);
        EXPECT_EQ(g.grid.view.scrollBeat, 3.0);
    }
    {
        // Alt zooms the rows about the row under the mouse (y 64).
        GestureGrid g({}, 16.0);
        const double rowUnder = 64.0 / 16.0 + g.grid.view.scrollRow;
        wheel(g, alt, 0.0f, 1.0f);
        // Rows zoom by the same factor, 16 * 1.15 = 18.4, while the row under y 64 stays fixed.
        EXPECT_NEAR(g.grid.view.rowHeight, 18.4, 1e-9);
        EXPECT_NEAR(64.0 / g.grid.view.rowHeight + g.grid.view.scrollRow, rowUnder, 1e-9);
        EXPECT_EQ(g.grid.view.pixelsPerBeat, 96.0);
    }
    {
        GestureGrid g({}, 16.0);
        // Shift turns the vertical wheel into a sideways scroll of half a beat and leaves the rows
        // at their starting 56.
        wheel(g, shift, 0.0f, -1.0f);
        EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 0.5) << "sideways";
        EXPECT_EQ(g.grid.view.scrollRow, 56.0);
        // A plain wheel scrolls on both axes: half a beat right, and three rows from 56 to 59.
        wheel(g, none, -1.0f, -1.0f);
        EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 1.0);
        EXPECT_DOUBLE_EQ(g.grid.view.scrollRow, 59.0);
        wheel(g, none, 0.0f, 100.0f);
        EXPECT_EQ(g.grid.view.scrollRow, 0.0) << "clamped";
    }
}

TEST(NoteGridGestures, TheMiddleButtonOrTheSpaceBarPans)
{
    test::TestPlatform platform;
    {
        GestureGrid g = rowOfThree();
        g.grid.view.contentBeats = 16.0;
        g.grid.view.scrollBeat = 2.0;
        g.selection.set({1});
        const juce::Point<float> from(400.0f, 128.0f);
        g.grid.mouseDown(test::mouseEvent(g.grid, from, Mods(Mods::middleButtonModifier), from));
        EXPECT_TRUE(g.grid.panning);
        // The pointer moves 48 px left and 32 px down. At 96 px per beat and 16 px rows, that
        // scrolls 0.5 beat forward and 2 rows back, from 56 to 54.
        g.grid.mouseDrag(test::mouseEvent(g.grid, {352.0f, 160.0f}, Mods(Mods::middleButtonModifier), from));
        EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 2.5);
        EXPECT_DOUBLE_EQ(g.grid.view.scrollRow, 54.0);
        // The same position again pans nothing, since panning follows movement since the last
        // event.
        g.grid.mouseDrag(test::mouseEvent(g.grid, {352.0f, 160.0f}, Mods(Mods::middleButtonModifier), from));
        EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 2.5) << "only movement pans";
        g.grid.mouseUp(test::mouseEvent(g.grid, {352.0f, 160.0f}, none, from));
        EXPECT_FALSE(g.grid.panning);
        EXPECT_EQ(g.selection.ids(), (Ids{1}));
        EXPECT_EQ(g.grid.pointerGesture.kind, GridPointerGesture::kNone);
    }
    {
        // The space bar held makes a left press pan, with a note tool too.
        platform.spaceDown = true;
        GestureGrid g = rowOfThree();
        g.grid.toolMode = true;
        g.press(g.at(0.5, 60));
        EXPECT_TRUE(g.grid.panning);
        EXPECT_TRUE(g.selection.empty());
        g.drag(g.at(0.5, 62));
        // Two rows up the pointer, and the view scrolls from 56 to 58.
        EXPECT_DOUBLE_EQ(g.grid.view.scrollRow, 58.0);
        g.release(g.at(0.5, 62));
        EXPECT_FALSE(g.grid.panning);
    }
    {
        // Without an edit state nothing pans.
        GestureGrid g = rowOfThree();
        // With no history the press does not pan.
        g.grid.history = nullptr;
        g.press(g.at(0.5, 60));
        EXPECT_FALSE(g.grid.panning);
    }
}

TEST(NoteGridGestures, DraggingNearAnEdgeScrollsOncePerDragEvent)
{
    GestureGrid g({note(4, 1, 60)}, 16.0);
    // A press near the right edge scrolls with its first drag event, before the gesture starts.
    g.press({795.0f, 100.0f});
    // A 1 px move has not passed the 3 px threshold, yet being near the right edge scrolls 0.125
    // beat.
    g.drag({796.0f, 100.0f});
    EXPECT_FALSE(g.grid.pointerGesture.started);
    EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 0.125);
    g.drag({790.0f, 100.0f});
    EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 0.25);
    // Each drag event near an edge scrolls 0.125 beat once. The middle of the grid scrolls
    // nothing, and the left edge scrolls back.
    g.drag({400.0f, 100.0f});
    EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 0.25);
    g.drag({10.0f, 100.0f});
    EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 0.125);
    g.release({10.0f, 100.0f});
    EXPECT_DOUBLE_EQ(g.grid.view.scrollBeat, 0.125) << "the release does not scroll";
}

TEST(NoteGridGestures, TheCursorShowsWhatAPressWouldDo)
{
    GestureGrid g({note(1, 1, 60)});
    const auto cursorAt = [&g](juce::Point<float> p, Mods mods = none) {
        g.grid.mouseMove(test::mouseEvent(g.grid, p, mods, p));
        return g.grid.getMouseCursor();
    };
    EXPECT_EQ(cursorAt(g.at(0.5, 60)), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    // Points just inside either end of the note from 1 to 2 show a resize cursor. The note's
    // middle shows a move cursor, or a copy cursor with Ctrl.
    EXPECT_EQ(cursorAt(g.at(1.02, 60)), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_EQ(cursorAt(g.at(1.98, 60)), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_EQ(cursorAt(g.at(1.5, 60)), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    EXPECT_EQ(cursorAt(g.at(1.5, 60), ctrl), juce::MouseCursor(juce::MouseCursor::CopyingCursor));
    g.grid.toolMode = true;
    g.grid.toolGesture.tool = GridTool::Erase;
    EXPECT_EQ(cursorAt(g.at(1.5, 60)), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST(NoteGridGestures, AMagnetTargetPullsTheMoveAndIsMarkedWhileDragging)
{
    // At 96 px per beat the target sits at x 196 while the view is unscrolled, which is where the
    // snapshot looks for the marker line.
    const std::vector<double> targets = {2.0 + 4.0 / 96.0}; // 4 px after the grid line at 2
    const auto moved = [&targets](Mods mods) {
        auto g = std::make_unique<GestureGrid>(std::vector<NoteEvent>{note(1, 0.5, 60)});
        g->grid.tools.magnetBeats = &targets;
        g->press(g->at(1.2, 60));
        // The press is 0.2 into the note, so the start lands at 2.03. The grid line at 2 is 0.03
        // away, while the target is about 0.0117 away and within the 6 px reach, so the magnet
        // wins.
        g->drag(g->at(2.23, 60), mods); // the start would land at 2.03
        return g;
    };
    auto g = moved(none);
    EXPECT_EQ(g->grid.pointerGesture.snap.kind, SnapResult::kMagnet);
    const juce::Image image = test::snapshot(g->grid);
    EXPECT_EQ(test::argbAt(image, 196, 4), accent) << "the magnet line";
    g->release(g->at(2.23, 60));
    EXPECT_DOUBLE_EQ(g->noteOf(1).start, targets[0]);

    auto bypassed = moved(alt);
    EXPECT_EQ(bypassed->grid.pointerGesture.snap.kind, SnapResult::kFree);
    EXPECT_NE(test::argbAt(test::snapshot(bypassed->grid), 196, 4), accent);
    bypassed->release(bypassed->at(2.23, 60), alt);
    // With Alt the magnet and the grid are both bypassed, and the start is the raw 2.03.
    EXPECT_NEAR(bypassed->noteOf(1).start, 2.03, 1e-6);
}

TEST(NoteGridGestures, NothingIsRecordedWhenTheCommandComesOutEmpty)
{
    GestureGrid g({note(1, 0.5, 60)}, 4.0, 71, true);
    // On a grid built with its last argument true, a move, a right-edge resize (the press at 1.48
    // is near the end of the note from 1 to 1.5) and a Ctrl copy all produce empty commands, so
    // nothing is recorded.
    g.dragFromTo(g.at(1.2, 60), g.at(2.2, 60));
    g.dragFromTo(g.at(1.48, 60), g.at(2.5, 60));
    g.dragFromTo(g.at(1.2, 60), g.at(2.2, 60), ctrl);
    EXPECT_EQ(g.history.size(), 0u);
    EXPECT_EQ(g.edits, 0);
    EXPECT_EQ(g.noteOf(1).start, 1.0);
    EXPECT_EQ(g.model.data()->notes.size(), 1u);
}

TEST(NoteGridGestures, ChordDropsHighlightAndDropThroughTheOwnersFunctions)
{
    test::TestPlatform platform;
    GestureGrid g({});
    std::vector<std::tuple<std::string, double, bool>> asked, dropped;
    g.grid.chordDropsEnabled = true;
    g.grid.dropHighlight = [&asked](const std::string& text, double beat, bool copy) {
        asked.emplace_back(text, beat, copy);
        // The highlight is the whole beat the drag is over, from its floor to one beat later.
        return std::optional<chordgesture::BeatRange>(chordgesture::BeatRange{std::floor(beat), std::floor(beat) + 1});
    };
    g.grid.onDrop = [&dropped](const std::string& text, double beat, bool copy) {
        dropped.emplace_back(text, beat, copy);
    };
    const auto details = [&g](int x, const char* text = "block:1") {
        return juce::DragAndDropTarget::SourceDetails(juce::var(text), nullptr, {x, 40});
    };
    // Chord and block texts are taken while chord drops are on; nothing else is.
    EXPECT_TRUE(g.grid.isInterestedInDragSource(details(100)));
    EXPECT_TRUE(g.grid.isInterestedInDragSource(details(100, "chord:2:1:-1")));
    // A block text with a negative number, and plain text, are refused.
    EXPECT_FALSE(g.grid.isInterestedInDragSource(details(100, "block:-1")));
    EXPECT_FALSE(g.grid.isInterestedInDragSource(details(100, "midi file")));
    g.grid.chordDropsEnabled = false;
    EXPECT_FALSE(g.grid.isInterestedInDragSource(details(100)));
    g.grid.chordDropsEnabled = true;
    EXPECT_TRUE(g.grid.shouldDrawDragImageWhenOver());

    platform.modifiers = ctrl;
    // x 144 at 96 px per beat is beat 1.5, and Ctrl held makes the drag a copy.
    g.grid.itemDragEnter(details(144));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_tuple(std::string("block:1"), 1.5, true));
    ASSERT_TRUE(g.grid.dropRange);
    EXPECT_EQ(g.grid.dropRange->startBeat, 1.0);
    g.grid.itemDragExit(details(144));
    EXPECT_FALSE(g.grid.dropRange);

    platform.modifiers = none;
    // x 240 is beat 2.5, so the highlight starts at 2. The drop passes that beat, without copy, to
    // `onDrop` and clears the highlight.
    g.grid.itemDragMove(details(240));
    EXPECT_EQ(g.grid.dropRange->startBeat, 2.0);
    g.grid.itemDropped(details(240));
    EXPECT_FALSE(g.grid.dropRange);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], std::make_tuple(std::string("block:1"), 2.5, false));
}

TEST(NoteGridGestures, ADoubleClickInTheHostCommitsTheClipAtOnce)
{
    ClipEditorHost host;
    host.setSize(900, 420);
    std::vector<Clip> committed;
    host.onClipChanged = [&committed](LayerId, const Clip& clip) { committed.push_back(clip); };
    std::array<OptionalClip, kNumLayers> clips;
    clips[static_cast<size_t>(LayerId::Melody)] = test::clipOf({note(0, 1, 64)});
    // The melody clip is opened at 120 with 4 as the channel for drawn notes.
    host.openClip(LayerId::Melody, clips, {}, 120.0, 4, {});

    NoteGridView& grid = host.view.grid;
    const editor::ViewTransform& v = grid.view;
    const auto rect = v.noteRect(grid.rows, 2.0, 1.0, 64);
    ASSERT_TRUE(rect);
    // Two pixels into the cell at beat 2, vertically centred on pitch 64's row.
    const juce::Point<float> at(static_cast<float>(rect->x + 2.0), static_cast<float>(rect->y + rect->height / 2.0));
    // The last argument gives both events a click count of 2, a double click.
    grid.mouseDown(test::mouseEvent(grid, at, Mods(Mods::leftButtonModifier), at, 2));
    grid.mouseUp(test::mouseEvent(grid, at, none, at, 2));

    ASSERT_EQ(committed.size(), 1u);
    // The host commits once, straight from the double click. The clip holds the old note and the
    // new one, and the new one, id 2, becomes the selection.
    ASSERT_EQ(committed[0]->notes.size(), 2u);
    EXPECT_EQ(committed[0]->notes[1].start, 2.0);
    EXPECT_EQ(committed[0]->notes[1].pitch, 64);
    EXPECT_EQ(committed[0]->notes[1].channel, 4) << "the host's channel of drawn notes";
    EXPECT_EQ(host.selection.ids(), (Ids{2}));
}

} // namespace
} // namespace qv::ui
