#include "editing/NoteEditCommands.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/PianoRollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

using test::note;

constexpr int keysCtrl = juce::ModifierKeys::commandModifier;
constexpr int keysShift = juce::ModifierKeys::shiftModifier;
constexpr int keysAlt = juce::ModifierKeys::altModifier;

NoteEvent keysFlagged(NoteEvent n, bool locked, bool hidden, bool muted = false)
{
    n.locked = locked;
    n.ghost = hidden;
    n.muted = muted;
    return n;
}

// A piano roll on an edit state of its own, as the clip editor host hands it
// over, laid out at 900 x 400; counts the edits it reports.
struct KeysRoll {
    explicit KeysRoll(std::vector<NoteEvent> notes = {}, double length = 4.0, bool clipLocked = false)
        : model(test::modelOf(std::move(notes), length, clipLocked))
    {
        view.model = &model;
        view.history = &history;
        view.selection = &selection;
        view.onEdited = [this] { ++edits; };
        view.refresh();
        view.setSize(900, 400);
    }

    // Delivers one key press; true when the view used it.
    bool key(int code, int mods = 0) { return view.keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), 0)); }
    // Types the characters as plain key presses.
    void type(const char* keys)
    {
        for (const char* c = keys; *c != 0; ++c)
            key(*c);
    }

    const NoteEvent& noteOf(uint32_t id) const { return model.findNote(id)->note; }
    std::vector<int32_t> velocities() const { return test::velocitiesOf(model); }
    std::vector<double> starts() const { return test::startsOf(model); }
    std::string lastCommand() const
    {
        return history.cursor() == 0 ? std::string() : history.command(history.cursor() - 1).name();
    }

    editor::EditModel model;
    editor::UndoHistory history;
    editor::NoteSelection selection;
    PianoRollView view;
    int edits = 0;
};

TEST(PianoRollKeys, ToolLettersAndFitWorkWithoutAnEditState)
{
    PianoRollView v;
    const auto press = [&](int code, int mods = 0) {
        return v.keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), 0));
    };
    const struct {
        int code;
        int mods;
        int tool;
    } letters[] = {{'B', 0, 1}, {'e', 0, 2}, {'K', keysShift, 3}, {'g', keysAlt, 4}, {'M', 0, 5}, {'v', 0, 0}};
    for (const auto& l : letters) {
        SCOPED_TRACE(l.code);
        EXPECT_TRUE(press(l.code, l.mods));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v.toolButtons[static_cast<std::size_t>(i)]->getToggleState(), i == l.tool);
        EXPECT_EQ(v.grid.toolMode, l.tool != 0);
    }
    EXPECT_TRUE(press('F'));
    EXPECT_TRUE(press('F', keysShift));
    // With Ctrl the letters are not tools, and without a model nothing else is used.
    EXPECT_FALSE(press('B', keysCtrl));
    EXPECT_TRUE(v.toolButtons[0]->getToggleState());
    for (int code : {'Z', 'A', 'C', 'V', 'D'})
        EXPECT_FALSE(press(code, keysCtrl));
    EXPECT_FALSE(press(juce::KeyPress::deleteKey));
}

TEST(PianoRollKeys, FitAndZoomToTheSelection)
{
    KeysRoll r({note(0, 1, 60), note(1, 0.5, 72), note(6, 2, 48)}, 16.0);
    r.view.view.zoomToBeats(0.0, 1.0, 0.0);
    const double width = r.view.grid.getWidth();
    ASSERT_EQ(r.view.view.width, width);
    ASSERT_TRUE(r.key('F'));
    EXPECT_NEAR(r.view.view.pixelsPerBeat, width / 16.0, 1e-9);
    EXPECT_EQ(r.view.grid.view.pixelsPerBeat, r.view.view.pixelsPerBeat);

    r.selection.set({2, 3}); // beats 1..8, pitches 72 down to 48
    ASSERT_TRUE(r.key('f', keysShift));
    EXPECT_NEAR(r.view.view.pixelsPerBeat, (width - 32.0) / 7.0, 1e-9);
    EXPECT_NEAR(r.view.view.scrollBeat, 1.0 - 16.0 / r.view.view.pixelsPerBeat, 1e-9);
    // 25 rows with a spare row on each side.
    EXPECT_NEAR(r.view.view.rowHeight, r.view.view.height / 27.0, 1e-9);
    EXPECT_EQ(r.view.velocityLane.view.pixelsPerBeat, r.view.view.pixelsPerBeat);

    // Selected ids that name no note: nothing moves.
    const double zoomed = r.view.view.pixelsPerBeat;
    r.selection.set({9});
    EXPECT_TRUE(r.key('F', keysShift));
    EXPECT_EQ(r.view.view.pixelsPerBeat, zoomed);
    // Nothing selected: the whole clip in time.
    r.selection.clear();
    EXPECT_TRUE(r.key('F', keysShift));
    EXPECT_NEAR(r.view.view.pixelsPerBeat, width / 16.0, 1e-9);
}

TEST(PianoRollKeys, UndoAndRedoStepTheHistory)
{
    KeysRoll r({note(0, 1, 60), note(1, 1, 62)});
    // A fresh history: used, nothing happens.
    EXPECT_TRUE(r.key('Z', keysCtrl));
    EXPECT_TRUE(r.key('Y', keysCtrl));
    EXPECT_EQ(r.edits, 0);
    EXPECT_EQ(r.model.data()->notes.size(), 2u);

    r.selection.set({2});
    ASSERT_TRUE(r.key(juce::KeyPress::deleteKey));
    EXPECT_TRUE(r.selection.empty());
    EXPECT_EQ(r.model.data()->notes.size(), 1u);
    r.history.setMergeBarrier(false);

    EXPECT_TRUE(r.key('z', keysCtrl));
    EXPECT_EQ(r.model.data()->notes.size(), 2u);
    EXPECT_TRUE(r.history.mergeBarrier());
    EXPECT_EQ(r.history.cursor(), 0u);
    EXPECT_TRUE(r.key('Z', keysCtrl | keysShift));
    EXPECT_EQ(r.model.data()->notes.size(), 1u);
    // Nothing left to redo.
    EXPECT_TRUE(r.key('Y', keysCtrl | keysShift));
    EXPECT_EQ(r.edits, 3);

    // Redo prunes the selection it invalidates.
    ASSERT_TRUE(r.key('Z', keysCtrl));
    r.selection.set({1, 2});
    ASSERT_TRUE(r.key('Y', keysCtrl));
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{1}));
}

TEST(PianoRollKeys, SelectAllAndInvertSkipHiddenNotes)
{
    KeysRoll r({note(0, 1, 60), keysFlagged(note(1, 1, 62), true, false), keysFlagged(note(2, 1, 64), false, true),
                note(3, 1, 65)});
    r.key('A', keysCtrl | keysAlt);
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{1, 2, 4}));
    r.selection.set({1, 3});
    r.key('a', keysCtrl | keysShift);
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(r.edits, 0);
}

TEST(PianoRollKeys, AltUpAndDownSelectTheNearestNoteNearTheAnchorsStart)
{
    // Anchor 64 at beat 1 (id 3); candidates below at 60 (0.01 away), 62
    // (0.015 away) and 63 (0.016 away: too far); a hidden 63 right on the
    // start is skipped. Ids follow the clip order (start, then pitch).
    KeysRoll r({note(0.985, 1, 62), keysFlagged(note(1.0, 1, 63), false, true), note(1.0, 1, 64), note(1.0, 1, 67),
                note(1.0, 1, 80), note(1.01, 1, 60), note(1.016, 1, 63)});
    r.selection.set({3});
    EXPECT_TRUE(r.key(juce::KeyPress::downKey, keysAlt));
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{1}));

    // The anchor is the lowest selected id.
    r.selection.set({3, 5});
    EXPECT_TRUE(r.key(juce::KeyPress::upKey, keysAlt | keysShift));
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{4}));
    // Nothing higher near the top note: the selection stays.
    r.selection.set({5});
    EXPECT_TRUE(r.key(juce::KeyPress::upKey, keysAlt));
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{5}));
    EXPECT_EQ(r.edits, 0);
}

TEST(PianoRollKeys, AltDownTiesGoToTheNearerStartThenTheLowerId)
{
    // The nearer start wins over the lower id.
    KeysRoll nearer({note(1.0 - 1.0 / 128, 1, 62), note(1.0, 1, 64), note(1.0 + 1.0 / 256, 1, 62)});
    nearer.selection.set({2});
    nearer.key(juce::KeyPress::downKey, keysAlt);
    EXPECT_EQ(nearer.selection.ids(), (std::vector<uint32_t>{3}));
    // Equally near: the lower id.
    KeysRoll tied({note(1.0 - 1.0 / 256, 1, 62), note(1.0, 1, 64), note(1.0 + 1.0 / 256, 1, 62)});
    tied.selection.set({2});
    tied.key(juce::KeyPress::downKey, keysAlt);
    EXPECT_EQ(tied.selection.ids(), (std::vector<uint32_t>{1}));
}

TEST(PianoRollKeys, CopyCutAndPaste)
{
    KeysRoll r({note(0, 0.5, 60), note(2.75, 0.5, 62), note(1, 1, 70)});
    r.selection.set({1, 3}); // 60 at 0 and 62 at 2.75
    EXPECT_TRUE(r.key('C', keysCtrl | keysShift));
    ASSERT_EQ(r.view.clipboard.notes.size(), 2u);
    EXPECT_EQ(r.view.clipboard.span, 3.25);
    EXPECT_EQ(r.history.size(), 0u);

    // Nothing selected, playhead 9.3 in a 4-beat clip, snap at 1/16: 1.25;
    // the copy of the note at 2.75 would start at 4.0, the clip's end.
    r.selection.clear();
    r.view.playhead = 9.3;
    EXPECT_TRUE(r.key('V', keysCtrl));
    EXPECT_EQ(r.lastCommand(), "Paste");
    EXPECT_EQ(r.starts(), (std::vector<double>{0, 1, 2.75, 1.25}));
    EXPECT_TRUE(r.noteOf(4).edited);
    EXPECT_TRUE(r.selection.empty());
    EXPECT_EQ(r.edits, 1);

    // A negative playhead pastes at 0 (the note at 0 of that pitch is replaced).
    r.view.playhead = -1.0;
    EXPECT_TRUE(r.key('V', keysCtrl));
    EXPECT_EQ(r.model.findNote(1), nullptr);
    EXPECT_EQ(r.noteOf(5).start, 0.0);
    EXPECT_EQ(r.noteOf(6).start, 2.75);

    // With a selection the block goes after its latest end; snap off keeps it unsnapped.
    r.view.snapOn = false;
    r.view.clipboard.notes = {note(0, 0.25, 90)};
    r.selection.set({2});
    r.view.playhead = 0.3;
    r.key('V', keysCtrl);
    EXPECT_EQ(r.noteOf(7).start, 2.0);
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{2}));
    r.selection.clear();
    r.key('V', keysCtrl);
    EXPECT_EQ(r.noteOf(8).start, 0.3);

    // Cut copies, then deletes as Delete does.
    r.selection.set({2, 7});
    EXPECT_TRUE(r.key('x', keysCtrl));
    EXPECT_EQ(r.lastCommand(), "Delete notes");
    EXPECT_EQ(r.view.clipboard.notes.size(), 2u);
    EXPECT_EQ(r.model.findNote(2), nullptr);
    EXPECT_TRUE(r.selection.empty());
    // With nothing selected copy and cut are used but change nothing.
    const auto clipboard = r.view.clipboard.notes;
    const uint64_t cursor = r.history.cursor();
    EXPECT_TRUE(r.key('C', keysCtrl));
    EXPECT_TRUE(r.key('X', keysCtrl));
    EXPECT_EQ(r.view.clipboard.notes, clipboard);
    EXPECT_EQ(r.history.cursor(), cursor);
    // With Alt none of them is used.
    for (int code : {'C', 'X', 'V'})
        EXPECT_FALSE(r.key(code, keysCtrl | keysAlt));
}

TEST(PianoRollKeys, PasteIntoALockedClipOrFromAnEmptyClipboardRecordsNothing)
{
    KeysRoll locked({note(0, 1, 60)}, 4.0, true);
    locked.view.clipboard.notes = {note(0, 1, 62)};
    EXPECT_TRUE(locked.key('V', keysCtrl));
    EXPECT_EQ(locked.history.size(), 0u);

    KeysRoll empty({note(0, 1, 60)});
    EXPECT_TRUE(empty.key('V', keysCtrl));
    EXPECT_EQ(empty.history.size(), 0u);
    EXPECT_EQ(empty.edits, 0);
}

TEST(PianoRollKeys, DuplicateCopiesTheSelectionAfterItsSpan)
{
    KeysRoll r({keysFlagged(note(0, 1, 60), true, false, true), note(1, 1, 62), note(1.5, 2.5, 64)});
    r.selection.set({1, 2});
    EXPECT_TRUE(r.key('D', keysCtrl));
    EXPECT_EQ(r.lastCommand(), "Duplicate");
    EXPECT_EQ(r.starts(), (std::vector<double>{0, 1, 1.5, 2, 3}));
    const NoteEvent& copy = r.noteOf(4);
    EXPECT_EQ(copy.pitch, 60);
    EXPECT_EQ(copy.length, 1.0);
    EXPECT_TRUE(copy.edited);
    EXPECT_FALSE(copy.locked);
    EXPECT_FALSE(copy.muted);
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(r.edits, 1);

    // A selection spanning 1..3: the copy of the note at 2 would start at the
    // clip's end and is dropped.
    r.selection.set({2, 4});
    r.key('d', keysCtrl);
    EXPECT_EQ(r.starts(), (std::vector<double>{0, 1, 1.5, 2, 3, 3}));

    r.selection.clear();
    EXPECT_FALSE(r.key('D', keysCtrl));
    EXPECT_FALSE(r.key(juce::KeyPress::deleteKey));
    EXPECT_FALSE(r.key(juce::KeyPress::backspaceKey));
    r.selection.set({1});
    EXPECT_FALSE(r.key('D', keysCtrl | keysShift));
}

TEST(PianoRollKeys, DeleteAndBackspaceDeleteTheEditableSelectedNotes)
{
    KeysRoll r({note(0, 1, 60), test::locked(note(1, 1, 62)), note(2, 1, 64)});
    r.selection.set({1, 2});
    EXPECT_TRUE(r.key(juce::KeyPress::deleteKey));
    EXPECT_EQ(r.starts(), (std::vector<double>{1, 2}));
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{2}));
    // Only a locked note selected: used, nothing recorded.
    EXPECT_TRUE(r.key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(r.history.size(), 1u);
    r.selection.set({3});
    EXPECT_TRUE(r.key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(r.starts(), (std::vector<double>{1}));
    EXPECT_EQ(r.edits, 2);
    // With a modifier Delete is not this key.
    r.selection.set({2});
    EXPECT_FALSE(r.key(juce::KeyPress::deleteKey, keysShift));
}

TEST(PianoRollKeys, TypedVelocitySetsTheSelectedNotes)
{
    const struct {
        const char* typed;
        int velocity;
    } cases[] = {{"120", 120}, {"0", 1}, {"300", 127}, {"9999", 9}, {"45678", 78}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        KeysRoll r({note(0, 1, 60, 1, 50), note(1, 1, 62, 1, 50), note(2, 1, 64, 1, 50)});
        r.selection.set({1, 2});
        r.type(c.typed);
        EXPECT_TRUE(r.key(juce::KeyPress::returnKey));
        EXPECT_EQ(r.velocities(), (std::vector<int32_t>{c.velocity, c.velocity, 50}));
        EXPECT_EQ(r.lastCommand(), "Set velocity");
        EXPECT_TRUE(r.view.typedVelocity.isEmpty());
    }

    KeysRoll r({note(0, 1, 60, 1, 50)});
    EXPECT_FALSE(r.key('7')); // nothing selected
    EXPECT_TRUE(r.view.typedVelocity.isEmpty());
    r.selection.set({1});
    r.type("9999");
    EXPECT_EQ(r.view.typedVelocity, "9");
    EXPECT_TRUE(r.key('4', keysShift));
    EXPECT_EQ(r.view.typedVelocity, "94");
    // Backspace edits the number instead of deleting notes.
    EXPECT_TRUE(r.key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(r.view.typedVelocity, "9");
    EXPECT_EQ(r.model.data()->notes.size(), 1u);
    // A digit with Ctrl or Alt is not typed: like any other key reaching the
    // end of the table it discards the number.
    EXPECT_FALSE(r.key('5', keysAlt));
    EXPECT_TRUE(r.view.typedVelocity.isEmpty());
    r.type("12");
    EXPECT_FALSE(r.key('Q'));
    EXPECT_TRUE(r.view.typedVelocity.isEmpty());
    // Keys handled earlier in the table keep it.
    r.type("12");
    EXPECT_TRUE(r.key('A', keysCtrl));
    EXPECT_EQ(r.view.typedVelocity, "12");
    r.view.typedVelocity.clear();
    // Return without a typed number is not used.
    EXPECT_FALSE(r.key(juce::KeyPress::returnKey));
    // A number typed, then the selection emptied: Return drops it and is not used.
    r.type("64");
    r.selection.clear();
    EXPECT_FALSE(r.key(juce::KeyPress::returnKey));
    EXPECT_TRUE(r.view.typedVelocity.isEmpty());
    EXPECT_EQ(r.velocities(), (std::vector<int32_t>{50}));
}

TEST(PianoRollKeys, TransposeKeepsTheEditableNotesInRange)
{
    const struct {
        const char* what;
        std::vector<NoteEvent> notes;
        int code;
        int mods;
        std::vector<int32_t> pitches;
        std::size_t recorded;
    } cases[] = {
        {"a note at 127 holds Up", {note(0, 1, 127), note(1, 1, 60)}, juce::KeyPress::upKey, 0, {127, 60}, 0},
        {"Shift+Up stops at 127", {note(0, 1, 120), note(1, 1, 60)}, juce::KeyPress::upKey, keysShift, {127, 67}, 1},
        {"a locked note does not limit",
         {test::locked(note(0, 1, 127)), note(1, 1, 60)},
         juce::KeyPress::upKey,
         keysShift,
         {127, 72},
         1},
        {"Shift+Down stops at 0", {note(0, 1, 5), note(1, 1, 60)}, juce::KeyPress::downKey, keysShift, {0, 55}, 1},
        {"Down", {note(0, 1, 64), note(1, 1, 60)}, juce::KeyPress::downKey, 0, {63, 59}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeysRoll r(c.notes);
        r.selection.set({1, 2});
        EXPECT_TRUE(r.key(c.code, c.mods));
        EXPECT_EQ(test::pitchesOf(r.model), c.pitches);
        EXPECT_EQ(r.history.size(), c.recorded);
        if (c.recorded > 0) {
            EXPECT_EQ(r.lastCommand(), "Transpose");
        }
    }
}

TEST(PianoRollKeys, NoteCommandsRunOnTheSelection)
{
    const struct {
        const char* what;
        int code;
        int mods;
        const char* command;
        std::vector<double> starts;
    } cases[] = {
        {"Ctrl+E chops at the grid", 'E', keysCtrl, "Chop notes", {0.1, 0.25, 0.5, 0.75, 1.0}},
        {"Ctrl+Shift+E chops at two steps", 'E', keysCtrl | keysShift, "Chop notes", {0.1, 0.5, 1.0}},
        {"Ctrl+J glues across the gap", 'J', keysCtrl, "Glue notes", {0.1}},
        {"Ctrl+U quantizes the starts", 'U', keysCtrl, "Quantize", {0.0, 1.0}},
        {"Alt+Right nudges", juce::KeyPress::rightKey, keysAlt, "Move notes", {0.1 + 1.0 / 96, 1.0 + 1.0 / 96}},
        {"Alt+Left nudges back", juce::KeyPress::leftKey, keysAlt, "Move notes", {0.1 - 1.0 / 96, 1.0 - 1.0 / 96}},
        {"Right moves by the grid", juce::KeyPress::rightKey, 0, "Move notes", {0.35, 1.25}},
        {"Shift+Left moves back by the grid", juce::KeyPress::leftKey, keysShift, "Move notes", {0.0, 0.9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two notes of one pitch, 0.1..0.9 and 1.0..1.2, and a third not selected.
        KeysRoll r({note(0.1, 0.8, 60), note(1.0, 0.2, 60), note(3.0, 1.0, 72)});
        r.selection.set({1, 2});
        EXPECT_TRUE(r.key(c.code, c.mods));
        EXPECT_EQ(r.lastCommand(), c.command);
        std::vector<double> starts;
        for (const auto& e : r.model.data()->notes)
            if (e.note.pitch == 60)
                starts.push_back(e.note.start);
        std::sort(starts.begin(), starts.end());
        ASSERT_EQ(starts.size(), c.starts.size());
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], c.starts[i], 1e-9);
        EXPECT_EQ(r.noteOf(3).start, 3.0);
        EXPECT_EQ(r.edits, 1);

        // With nothing selected the key travels on.
        r.selection.clear();
        EXPECT_FALSE(r.key(c.code, c.mods));
    }
}

TEST(PianoRollKeys, CtrlUpAndDownStepTheVelocity)
{
    KeysRoll r({note(0, 1, 60, 1, 127), note(1, 1, 62, 1, 1), note(2, 1, 64, 1, 90)});
    r.selection.set({1, 2});
    EXPECT_TRUE(r.key(juce::KeyPress::upKey, keysCtrl));
    EXPECT_EQ(r.velocities(), (std::vector<int32_t>{127, 2, 90}));
    EXPECT_EQ(r.lastCommand(), "Velocity");
    EXPECT_TRUE(r.key(juce::KeyPress::downKey, keysCtrl));
    EXPECT_TRUE(r.key(juce::KeyPress::downKey, keysCtrl));
    EXPECT_EQ(r.velocities(), (std::vector<int32_t>{125, 1, 90}));
    // Each step is its own undo step.
    EXPECT_EQ(r.history.size(), 3u);
    EXPECT_FALSE(r.key(juce::KeyPress::upKey, keysCtrl | keysShift));
}

TEST(PianoRollKeys, ALockedClipUsesTheKeysButRecordsNothing)
{
    KeysRoll r({note(0, 1, 60), note(1, 1, 62)}, 4.0, true);
    r.selection.set({1, 2});
    r.view.clipboard.notes = {note(0, 1, 70)};
    for (int code : {'D', 'E', 'J', 'U', 'V', 'X'})
        EXPECT_TRUE(r.key(code, keysCtrl)) << static_cast<char>(code);
    for (int code : {juce::KeyPress::upKey, juce::KeyPress::leftKey, juce::KeyPress::deleteKey})
        EXPECT_TRUE(r.key(code));
    r.type("80");
    EXPECT_TRUE(r.key(juce::KeyPress::returnKey));
    EXPECT_EQ(r.history.size(), 0u);
    EXPECT_EQ(r.edits, 0);
    EXPECT_EQ(r.velocities(), (std::vector<int32_t>{100, 100}));
}

TEST(PianoRollKeys, CtrlLAndOtherKeysTravelOn)
{
    KeysRoll r({note(0, 1, 60)});
    r.selection.set({1});
    for (int code : {'L', 'F', 'Q'})
        EXPECT_FALSE(r.key(code, keysCtrl)) << static_cast<char>(code);
    EXPECT_FALSE(r.key(juce::KeyPress::escapeKey));
    EXPECT_FALSE(r.key(juce::KeyPress::spaceKey));
    EXPECT_FALSE(r.key(juce::KeyPress::upKey, keysCtrl | keysAlt));
    EXPECT_FALSE(r.key(juce::KeyPress::leftKey, keysAlt | keysShift));
    EXPECT_EQ(r.history.size(), 0u);
    EXPECT_FALSE(r.view.lockButton.getToggleState());
}

// A parent that records the keys reaching it.
struct KeysParent : juce::Component {
    bool keyPressed(const juce::KeyPress& key) override
    {
        reached.push_back(key.getKeyCode());
        return true;
    }
    std::vector<int> reached;
};

TEST(PianoRollKeys, KeysFromAFocusedSubViewReachTheViewAndTheParents)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    KeysParent parent;
    parent.setWantsKeyboardFocus(true);
    parent.setSize(900, 400);
    KeysRoll r({note(0, 1, 60), note(1, 1, 62)});
    parent.addAndMakeVisible(r.view);
    ASSERT_TRUE(test::showWithKeyboardFocus(parent));
    r.view.grid.grabKeyboardFocus();
    test::pumpMessages(2000, [&] { return r.view.grid.hasKeyboardFocus(false); });
    ASSERT_TRUE(r.view.grid.hasKeyboardFocus(false));
    auto* peer = parent.getPeer();
    ASSERT_NE(peer, nullptr);

    // The grid keeps Escape; the view takes Ctrl+A; Ctrl+L goes on to the parent.
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    peer->handleKeyPress(juce::KeyPress('A', juce::ModifierKeys(keysCtrl), 0));
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{1, 2}));
    peer->handleKeyPress(juce::KeyPress('L', juce::ModifierKeys(keysCtrl), 0));
    EXPECT_EQ(parent.reached, (std::vector<int>{'L'}));
    parent.removeFromDesktop();
}

} // namespace
} // namespace qv::ui
