/*
 * Tests for ClipEditorHost, which opens one layer's clip into a shared edit model, undo history
 * and selection and passes finished edits back out through onClipChanged. Opening a clip renumbers
 * its notes, starts a fresh history and works out key, bar length, loop length, bend range and
 * drawing channel from the song settings and the layers' clips. The view, grid, velocity lane,
 * lane view and minimap all point at that one shared state, so an edit made in any of them commits
 * through the same path. RecordingHost captures the committed clips and the clip bar's messages,
 * so the tests can count commits and read status text.
 */
#include "editing/NoteEditCommands.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipEditorHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

using test::clipOf;
using test::locked;
using test::note;
using Clips = std::array<OptionalClip, kNumLayers>;

// Ids of the model's notes with their pitches, in id order.
std::vector<std::pair<uint32_t, int32_t>> idsAndPitches(const editor::EditModel& model)
{
    std::vector<std::pair<uint32_t, int32_t>> out;
    // Walks the notes in the order the model stores them; the opening test shows that order is by
    // id once a clip has been opened.
    for (const auto& e : model.data()->notes)
        out.emplace_back(e.id, e.note.pitch);
    return out;
}

// A host at a usable size that records what it hands to the editor.
struct RecordingHost {
    // Sets the sizes and installs both recorders before any test calls open(), so no commit or
    // message can be missed.
    RecordingHost()
    {
        // Gives the host a non-zero area, so the view and clip bar can lay out and the velocity
        // lane's beat and velocity coordinates are meaningful.
        host.setSize(900, 420);
        host.clipBar.setSize(268, 30);
        // The lambdas capture this, so a RecordingHost must stay where it was built: a copy or a
        // move would leave them writing into the old object.
        host.onClipChanged = [this](LayerId layer, const Clip& clip) { changes.emplace_back(layer, clip); };
        host.clipBar.onMessage = [this](const juce::String& text) { messages.add(text); };
    }

    // Defaults to tempo 120, channel 4 and default bend settings, so that most tests only choose
    // the layer, the clips and the song settings.
    void open(LayerId layer, const Clips& clips, const SongSettings& settings = {}, int channel = 4)
    {
        host.openClip(layer, clips, settings, 120.0, channel, {});
    }

    // Declared first among the fields; the recorders below are only reached through its callbacks.
    ClipEditorHost host;
    // One entry per clip handed out, in order, so its size counts the commits.
    std::vector<std::pair<LayerId, Clip>> changes;
    // Every text the clip bar reported; the last entry is the current status.
    juce::StringArray messages;
};

TEST(ClipEditorHost, ShowsOnlyItsBackgroundAndDisabledClipBarUntilAClipIsOpened)
{
    ClipEditorHost host;
    host.setSize(300, 200);
    // Only the host's own background is painted here, because the view stays hidden until a clip
    // is opened.
    EXPECT_EQ(test::argbAt(test::snapshot(host), 150, 100), 0xFF24242Eu);
    EXPECT_EQ(host.view.getParentComponent(), &host);
    EXPECT_FALSE(host.view.isVisible());
    // The view already fills the host while hidden, so opening a clip only has to show it.
    EXPECT_EQ(host.view.getBounds(), host.getLocalBounds());
    // The palette, the form bar and the clip bar are shown by the editor
    // window in its own layout.
    EXPECT_EQ(host.palette.getParentComponent(), nullptr);
    EXPECT_EQ(host.shapeBar.getParentComponent(), nullptr);
    EXPECT_EQ(host.clipBar.getParentComponent(), nullptr);
    // With nothing open there is no clip to lock or to drag out.
    EXPECT_FALSE(host.clipBar.lockButton.isEnabled());
    EXPECT_FALSE(host.clipBar.dragHandle.isEnabled());

    // The view and its parts work on the host's edit state.
    EXPECT_EQ(host.view.model, &host.model);
    EXPECT_EQ(host.view.history, &host.history);
    EXPECT_EQ(host.view.selection, &host.selection);
    EXPECT_EQ(host.view.grid.model, &host.model);
    EXPECT_EQ(host.view.grid.history, &host.history);
    EXPECT_EQ(host.view.grid.selection, &host.selection);
    EXPECT_EQ(host.view.velocityLane.model, &host.model);
    EXPECT_EQ(host.view.velocityLane.history, &host.history);
    EXPECT_EQ(host.view.velocityLane.selection, &host.selection);
    EXPECT_EQ(host.view.laneView.model, &host.model);
    EXPECT_EQ(host.view.laneView.history, &host.history);
    // The minimap only reads notes, so the test checks only its model pointer.
    EXPECT_EQ(host.view.minimap.model, &host.model);

    // Nothing open: no locks, no commits, padlock off.
    bool reported = false;
    host.onClipChanged = [&](LayerId, const Clip&) { reported = true; };
    // Neither call may report a clip or set a status when no clip is open.
    host.lockNotes(true, true);
    host.commitEdit();
    EXPECT_FALSE(reported);
    EXPECT_EQ(host.status, "");
    EXPECT_FALSE(host.clipBar.lockButton.getToggleState());
}

TEST(ClipEditorHost, OpeningNumbersTheNotesAndStartsAFreshHistory)
{
    RecordingHost r;
    ClipEditorHost& host = r.host;
    Clips clips;
    // Clip order is by start, then pitch.
    clips[kMelody] = clipOf({note(2.0, 1.0, 67), note(0.0, 1.0, 72), note(0.0, 1.0, 60), note(1.0, 0.5, 64),
                             note(3.0, 1.0, 65)},
                            8.0);
    // Ids follow start, then pitch: (0.0, 60)=1, (0.0, 72)=2, (1.0, 64)=3, (2.0, 67)=4, (3.0,
    // 65)=5, so the next free id is 6.
    r.open(LayerId::Melody, clips);

    EXPECT_TRUE(host.clipOpen);
    EXPECT_EQ(host.openLayer, LayerId::Melody);
    EXPECT_TRUE(host.view.isVisible());
    EXPECT_TRUE(host.clipBar.lockButton.isEnabled());
    EXPECT_TRUE(host.clipBar.dragHandle.isEnabled());
    using IdPitch = std::pair<uint32_t, int32_t>;
    EXPECT_EQ(idsAndPitches(host.model), (std::vector<IdPitch>{{1, 60}, {2, 72}, {3, 64}, {4, 67}, {5, 65}}));
    EXPECT_EQ(host.model.data()->nextId, 6u);
    EXPECT_EQ(host.model.data()->length, 8.0);
    EXPECT_FALSE(host.history.canUndo());
    // The barrier keeps the first edit after opening from merging with any command recorded
    // earlier.
    EXPECT_TRUE(host.history.mergeBarrier());
    EXPECT_TRUE(r.changes.empty()) << "opening commits nothing";

    // An edit, then the same layer opened again: the edit is not undoable.
    host.selection.set({1, 2});
    // Moves note 1 by one beat and no semitones, which leaves a step that can be undone.
    ASSERT_TRUE(host.history.execute(host.model, editor::makeMoveNotesCommand(host.model, {1}, 1.0, 0), false));
    EXPECT_TRUE(host.history.canUndo());
    // Reopens with the same, unedited clips.
    r.open(LayerId::Melody, clips);
    EXPECT_FALSE(host.history.canUndo());
    EXPECT_TRUE(host.selection.empty());
    // Note 1 is back at 0.0, so the model was reloaded from the clip that was passed in, not kept
    // from the earlier edit.
    EXPECT_EQ(host.model.findNote(1)->note.start, 0.0);
}

TEST(ClipEditorHost, OpeningTellsTheViewAboutTheLayerKeyAndBarLength)
{
    RecordingHost r;
    ClipEditorHost& host = r.host;
    SongSettings settings;
    // The expected key of 9 below is 21 folded into one octave: 21 − 12 = 9.
    settings.key = 21; // A
    settings.scale = theory::kScaleAeolian;
    // With 6/8 a bar is 6 × 4 / 8 = 3 quarter beats, and the 6-beat bass clip fills 6 / 3 = 2 loop
    // bars.
    settings.numerator = 6;
    settings.denominator = 8;
    settings.layerLocks[kBass] = true;
    Clips clips;
    clips[kBass] = clipOf({note(0.0, 1.0, 40)}, 6.0);
    engine::BendSettings bend;
    bend.bassRange = 7.0;
    bend.otherRange = 3.0;
    // Channel 0 is outside 1..16 and is expected to be clamped to 1.
    host.openClip(LayerId::Bass, clips, settings, 96.0, 0, bend);

    EXPECT_EQ(host.key, 9);
    EXPECT_EQ(host.scale, theory::kScaleAeolian);
    EXPECT_EQ(host.beatsPerBar, 3.0);
    EXPECT_EQ(host.loopBars, 2);
    EXPECT_TRUE(host.layerLocked);
    EXPECT_EQ(host.tempo, 96.0);
    // Bass takes bend.bassRange.
    EXPECT_EQ(host.bendRange, 7.0);
    EXPECT_EQ(host.view.openLayer, LayerId::Bass);
    EXPECT_EQ(host.view.key, 9);
    EXPECT_EQ(host.view.scale, theory::kScaleAeolian);
    EXPECT_EQ(host.view.beatsPerBar, 3.0);
    EXPECT_EQ(host.view.keyLabel.getText(), "Key: A minor");
    EXPECT_EQ(host.view.keyboard.tonic, 9);
    EXPECT_EQ(host.view.keyboard.scaleMask, theory::scaleMask(9, theory::kScaleAeolian));
    EXPECT_TRUE(host.view.keyboard.showScale);
    EXPECT_EQ(host.view.grid.tools.beatsPerBar, 3.0);
    EXPECT_EQ(host.view.grid.tools.channel, 1) << "channel 0 clamped";
    // The Bass layer is passed to the lane view and the minimap as layer index 0.
    EXPECT_EQ(host.view.laneView.layer, 0);
    EXPECT_EQ(host.view.minimap.layer, 0);

    // Arp is not marked in layerLocks, and it is not Bass, so it gets bend.otherRange and no layer
    // lock.
    host.openClip(LayerId::Arp, clips, settings, 96.0, 2, bend);
    EXPECT_EQ(host.bendRange, 3.0);
    EXPECT_FALSE(host.layerLocked);
}

TEST(ClipEditorHost, BarLengthAndLoopBarsFollowTheTimeSignatureAndTheLongestClipWithNotes)
{
    // One time signature and set of clip lengths, with the bar length and loop bars they should
    // produce.
    struct Case {
        int numerator, denominator;
        double bassLength, arpLength; // 0: no notes
        double beatsPerBar;
        int loopBars;
    };
    // Worked rows: 16 beats / 4 = 4 bars; 10 / 4 = 2.5, rounded up to 3; 7/8 gives 3.5 beats, so 7
    // / 3.5 = 2 bars; 1/16 gives 0.25 beats, raised to 1, so 2 / 1 = 2 bars; 4/0 is read as 4/4,
    // so 8 / 4 = 2 bars.
    const Case cases[] = {
        {4, 4, 16.0, 4.0, 4.0, 4},
        {4, 4, 10.0, 0.0, 4.0, 3},  // 2.5 bars round away from zero
        {4, 4, 0.0, 0.0, 4.0, 4},   // no notes anywhere
        {4, 4, 1.0, 0.0, 4.0, 1},   // at least one bar
        {3, 4, 12.0, 0.0, 3.0, 4},
        {7, 8, 7.0, 0.0, 3.5, 2},
        {1, 16, 2.0, 0.0, 1.0, 2},  // at least one beat per bar
        {4, 0, 8.0, 0.0, 4.0, 2},   // no denominator: 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " " << c.bassLength);
        Clips clips;
        // The empty 32-beat clip shows that the length of a clip without notes is ignored.
        clips[kBass] = c.bassLength > 0 ? clipOf({note(0.0, 1.0, 40)}, c.bassLength) : clipOf({}, 32.0);
        if (c.arpLength > 0)
            clips[kArp] = clipOf({note(0.0, 1.0, 60)}, c.arpLength);
        SongSettings settings;
        settings.numerator = c.numerator;
        settings.denominator = c.denominator;
        ClipEditorHost host;
        // Chords has no clip in any case, so the loop length comes only from the Bass and Arp
        // clips.
        host.openClip(LayerId::Chords, clips, settings, 120.0, 1, {});
        EXPECT_EQ(host.beatsPerBar, c.beatsPerBar);
        EXPECT_EQ(host.loopBars, c.loopBars);
    }
}

TEST(ClipEditorHost, SwitchedOffLayersOpenEmptyExceptChordsAndTheOpenedOne)
{
    RecordingHost r;
    ClipEditorHost& host = r.host;
    Clips clips;
    clips[kBass] = clipOf({note(0.0, 1.0, 40)}, 4.0);
    clips[kChords] = clipOf({note(0.0, 4.0, 60), note(0.0, 4.0, 64), note(0.0, 4.0, 67)}, 4.0);
    clips[kArp] = clipOf({note(0.0, 1.0, 72), note(1.0, 1.0, 76)}, 32.0, true);
    SongSettings settings;
    // Arp is switched off and Bass, the layer being opened, is not.
    settings.off = {true, true, true, false}; // Bass is opened; a Chords flag counts for nothing here
    r.open(LayerId::Bass, clips, settings);

    EXPECT_EQ(host.loopClips[kBass]->notes.size(), 1u);
    EXPECT_EQ(host.loopClips[kChords]->notes.size(), 3u);
    EXPECT_TRUE(host.loopClips[kArp]->notes.empty());
    // A switched-off layer keeps its length and its locked flag but loses its notes.
    EXPECT_EQ(host.loopClips[kArp]->length, 32.0);
    EXPECT_TRUE(host.loopClips[kArp]->locked);
    EXPECT_EQ(host.loopClips[kMelody]->length, 4.0) << "an absent clip opens as the default empty clip";
    EXPECT_TRUE(host.loopClips[kMelody]->notes.empty());
    // Only the 4-beat Bass clip counts: 4 / 4 = 1 bar.
    EXPECT_EQ(host.loopBars, 1) << "the off Arp's 8 bars do not count";
    EXPECT_EQ(host.model.data()->notes.size(), 1u);

    // The Chords clip feeds the chord-tone guides of another layer...
    EXPECT_TRUE(host.chordsClip.sharesDataWith(*clips[kChords]));
    ASSERT_EQ(host.view.overlay.guides.size(), 1u);
    // The guide carries the chord's three pitches, in order.
    EXPECT_EQ(host.view.overlay.guides[0].pitches, (std::vector<int32_t>{60, 64, 67}));
    // ... and none of its own.
    r.open(LayerId::Chords, clips, settings);
    EXPECT_TRUE(host.view.overlay.guides.empty());
}

TEST(ClipEditorHost, CommittingHandsTheModelsSnapshotToTheEditorOnce)
{
    RecordingHost r;
    ClipEditorHost& host = r.host;
    Clips clips;
    clips[kArp] = clipOf({note(0.0, 1.0, 60), note(1.0, 1.0, 62)}, 4.0);
    r.open(LayerId::Arp, clips);

    // Moves note 2 by one beat and three semitones: start 1.0 → 2.0, pitch 62 → 65.
    ASSERT_TRUE(host.history.execute(host.model, editor::makeMoveNotesCommand(host.model, {2}, 1.0, 3), false));
    // The host commits only when the view reports an edit; executing a command on the history
    // alone hands nothing on.
    host.view.onEdited(); // as the grid reports an executed gesture through the view
    ASSERT_EQ(r.changes.size(), 1u);
    EXPECT_EQ(r.changes[0].first, LayerId::Arp);
    // The clip handed on is the model's snapshot itself, sharing its data.
    EXPECT_TRUE(r.changes[0].second.sharesDataWith(host.model.snapshot()));
    EXPECT_EQ(r.changes[0].second->notes[1].start, 2.0);
    EXPECT_EQ(r.changes[0].second->notes[1].pitch, 65);

    // Without a receiver the commit still refreshes.
    host.onClipChanged = nullptr;
    // With no receiver the commit must not call anything, so the count stays at 1.
    host.commitEdit();
    EXPECT_EQ(r.changes.size(), 1u);
}

TEST(ClipEditorHost, ShortcutsAndVelocityLaneEditsAreCommitted)
{
    RecordingHost r;
    ClipEditorHost& host = r.host;
    Clips clips;
    clips[kArp] = clipOf({note(0.0, 1.0, 60), note(1.0, 1.0, 62)}, 4.0);
    r.open(LayerId::Arp, clips);
    // Sends a key press to the view, as its keyboard handling would receive it, and returns
    // whether the view used it.
    const auto press = [&](int code, int mods) {
        return host.view.keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), 0));
    };

    ASSERT_TRUE(press('A', juce::ModifierKeys::commandModifier));
    EXPECT_TRUE(r.changes.empty()); // a selection is not an edit
    // Command+Up raises the selected notes' velocity by one, 100 → 101, and commits it.
    ASSERT_TRUE(press(juce::KeyPress::upKey, juce::ModifierKeys::commandModifier));
    ASSERT_EQ(r.changes.size(), 1u);
    EXPECT_EQ(r.changes[0].second->notes[0].velocity, 101);
    // Undo is an edit too and is committed, taking the velocity back to 100.
    ASSERT_TRUE(press('Z', juce::ModifierKeys::commandModifier));
    ASSERT_EQ(r.changes.size(), 2u);
    EXPECT_EQ(r.changes[1].second->notes[0].velocity, 100);

    // The host's playhead is where a paste lands when nothing is selected.
    ASSERT_TRUE(press('C', juce::ModifierKeys::commandModifier));
    host.selection.clear();
    host.setPlayhead(6.0);
    ASSERT_TRUE(press('V', juce::ModifierKeys::commandModifier));
    ASSERT_EQ(r.changes.size(), 3u);
    // Two original notes plus two pasted copies give four.
    EXPECT_EQ(r.changes[2].second->notes.size(), 4u);
    // The pasted copy at index 2 starts at 2.0, although the playhead is at 6.0 and the clip is 4
    // beats long.
    EXPECT_EQ(r.changes[2].second->notes[2].start, 2.0);

    // A velocity drag on the lane commits once on release.
    VelocityLane& lane = host.view.velocityLane;
    // Grabs the second note, at beat 1.0, at its current velocity of 100.
    const juce::Point<float> stem{lane.xOfBeat(1.0), lane.yOfVelocity(100)};
    const juce::Point<float> to{stem.x, lane.yOfVelocity(40)};
    // The last argument is the mouse-down position, which the drag and the release share.
    lane.mouseDown(test::mouseEvent(lane, stem, juce::ModifierKeys::leftButtonModifier, stem));
    lane.mouseDrag(test::mouseEvent(lane, to, juce::ModifierKeys::leftButtonModifier, stem));
    // Dragging changes nothing outside yet; the commit waits for the release.
    EXPECT_EQ(r.changes.size(), 3u);
    lane.mouseUp(test::mouseEvent(lane, to, {}, stem));
    ASSERT_EQ(r.changes.size(), 4u);
    EXPECT_EQ(r.changes[3].second->notes[1].velocity, 40);
}

TEST(ClipEditorHost, LockNotesSaysWhatItDid)
{
    // Five notes, the first two locked; each step runs on the state the one
    // before left.
    struct Step {
        const char* what;
        bool lock, wholeClip;
        std::vector<uint32_t> selected;
        const char* status;
        std::array<bool, 5> lockedAfter;
        bool padlock;
        bool commits; // one undo step and one clip handed on
    };
    // Trace: notes 1 and 2 start locked, so locking all five changes only 3; the whole-clip steps
    // ignore the selection, so step six locks only note 4 and step seven unlocks all five; a step
    // that changes nothing adds no undo step.
    const Step steps[] = {
        {"lock all five selected", true, false, {1, 2, 3, 4, 5}, "3 notes locked", {true, true, true, true, true}, true, true},
        {"again", true, false, {1, 2, 3, 4, 5}, "Those notes are already locked", {true, true, true, true, true},
         true, false},
        {"unlock one", false, false, {4}, "1 note unlocked", {true, true, true, false, true}, false, true},
        {"unlock it again", false, false, {4}, "Those notes are already unlocked", {true, true, true, false, true},
         false, false},
        {"nothing selected", true, false, {}, "Select some notes first, then press the padlock",
         {true, true, true, false, true}, false, false},
        {"the whole clip", true, true, {}, "1 note locked", {true, true, true, true, true}, true, true},
        {"unlock the whole clip", false, true, {2}, "5 notes unlocked", {false, false, false, false, false}, false, true},
    };
    RecordingHost r;
    ClipEditorHost& host = r.host;
    Clips clips;
    clips[kMelody] = clipOf({locked(note(0.0, 1.0, 60)), locked(note(1.0, 1.0, 62)), note(2.0, 1.0, 64),
                             note(3.0, 1.0, 65), note(4.0, 1.0, 67)},
                            8.0);
    r.open(LayerId::Melody, clips);
    EXPECT_FALSE(host.clipBar.lockButton.getToggleState());
    // Running count of expected commits, compared with the recorded changes after each step.
    std::size_t commits = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        host.selection.set(s.selected);
        // Cursor before the call, so that the test can tell whether exactly one undo step was
        // added.
        const auto undoSteps = host.history.cursor();
        host.lockNotes(s.lock, s.wholeClip);
        EXPECT_EQ(host.status, s.status);
        EXPECT_EQ(host.clipBar.message, s.status);
        // The same text must reach the host's status, the clip bar and the bar's onMessage
        // callback.
        EXPECT_EQ(r.messages[r.messages.size() - 1], s.status);
        for (uint32_t id = 1; id <= 5; ++id)
            EXPECT_EQ(host.model.findNote(id)->note.locked, s.lockedAfter[id - 1]) << id;
        // In this trace the padlock is on exactly when all five notes are locked.
        EXPECT_EQ(host.clipBar.lockButton.getToggleState(), s.padlock);
        if (s.commits) {
            ++commits;
            EXPECT_EQ(host.history.cursor(), undoSteps + 1);
            EXPECT_EQ(host.history.command(host.history.cursor() - 1).name(),
                      s.lock ? "Lock notes" : "Unlock notes");
        } else {
            EXPECT_EQ(host.history.cursor(), undoSteps);
        }
        EXPECT_EQ(r.changes.size(), commits);
    }
    // Only the locked flag changes.
    EXPECT_FALSE(host.model.findNote(3)->note.edited);

    // A clip without notes, and a locked clip.
    clips[kMelody] = clipOf({}, 4.0);
    // Reopening with an empty clip also resets the status to the empty string.
    r.open(LayerId::Melody, clips);
    EXPECT_EQ(r.messages[r.messages.size() - 1], "") << "opening clears the status";
    // Locking a clip that has no notes only sets a message.
    host.lockNotes(true, true);
    EXPECT_EQ(host.status, "The clip has no notes to lock");
    EXPECT_FALSE(host.clipBar.lockButton.getToggleState());

    // The last argument of clipOf marks the whole clip as locked.
    clips[kMelody] = clipOf({note(0.0, 1.0, 60)}, 4.0, true);
    r.open(LayerId::Melody, clips);
    EXPECT_TRUE(host.clipBar.lockButton.getToggleState()) << "a locked clip shows the padlock on";
    host.selection.set({1});
    // Unlocking one note of a locked clip is refused: the note keeps its flag, and nothing is
    // committed.
    host.lockNotes(false, false);
    EXPECT_EQ(host.status, "The whole clip is locked");
    EXPECT_FALSE(host.model.findNote(1)->note.locked);
    EXPECT_EQ(r.changes.size(), commits);
}

TEST(ClipEditorHost, PadlocksAndTheClipBarReachLockNotes)
{
    RecordingHost r;
    ClipEditorHost& host = r.host;
    Clips clips;
    clips[kBass] = clipOf({note(0.0, 1.0, 40), note(1.0, 1.0, 43), note(2.0, 1.0, 45)}, 4.0);
    r.open(LayerId::Bass, clips);

    // The view's padlock: the selection, or the whole clip.
    host.selection.set({2});
    // Locks only the selected note 2.
    host.view.onLockSelection(true);
    EXPECT_EQ(host.status, "1 note locked");
    // The whole-clip padlock then locks the other two, notes 1 and 3.
    host.view.onLockClip(true);
    EXPECT_EQ(host.status, "2 notes locked");

    // The clip bar's button asks for the opposite of what it shows, for the
    // whole clip; the host sets its state without a click.
    ASSERT_TRUE(host.clipBar.lockButton.getToggleState());
    // The button shows on, so a click asks to unlock the whole clip; after the call the host sets
    // the button's state again.
    test::click(host.clipBar.lockButton);
    EXPECT_EQ(host.status, "3 notes unlocked");
    EXPECT_FALSE(host.clipBar.lockButton.getToggleState());
    test::click(host.clipBar.lockButton);
    EXPECT_EQ(host.status, "3 notes locked");
    EXPECT_TRUE(host.clipBar.lockButton.getToggleState());
    // Four lock or unlock calls changed notes, so there are four commits.
    EXPECT_EQ(r.changes.size(), 4u);
}

TEST(ClipEditorHost, DrawnNotesGetAChannelOf1To16)
{
    ClipEditorHost host;
    // Each pair is the channel asked for and the channel expected: values below 1 become 1, values
    // above 16 become 16, and the rest stay as they are.
    for (const auto& [asked, channel] : {std::pair{0, 1}, {1, 1}, {16, 16}, {17, 16}, {-5, 1}, {9, 9}}) {
        host.setDefaultChannel(asked);
        EXPECT_EQ(host.view.defaultChannel, channel) << asked;
        EXPECT_EQ(host.view.grid.tools.channel, channel) << asked;
        EXPECT_EQ(host.view.laneView.channel, channel) << asked;
    }
    Clips clips;
    // Opening sets the layer's channel, 12, which replaces the 9 set last in the loop.
    host.openClip(LayerId::Arp, clips, {}, 120.0, 12, {});
    EXPECT_EQ(host.view.grid.tools.channel, 12) << "the open ends with the layer's channel";
}

TEST(ClipEditorHost, ThePlayheadReachesEveryLaneAndReplacesANotANumber)
{
    ClipEditorHost host;
    // Starts the grid at NaN, so that the first value set has to replace it.
    host.view.grid.playhead = std::numeric_limits<double>::quiet_NaN();
    // Covers repeating a value, a negative beat, NaN and zero.
    for (const double beat : {2.5, 2.5, -1.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        host.setPlayhead(beat);
        for (const double stored : {host.view.playhead, host.view.ruler.playhead, host.view.grid.playhead,
                                    host.view.velocityLane.playhead, host.view.laneView.playhead}) {
            // NaN never compares equal, so a NaN playhead is checked with isnan.
            if (std::isnan(beat))
                EXPECT_TRUE(std::isnan(stored));
            else
                EXPECT_EQ(stored, beat);
        }
    }
}

TEST(ClipEditorHost, TheFormBarIsEditableOnlyOnAnOpenFreeClip)
{
    struct Case {
        const char* what;
        bool open, clipLocked, layerLocked, given;
        bool editable;
    };
    // Only the first row meets all four conditions and is editable.
    const Case cases[] = {
        {"open and free", true, false, false, true, true},
        {"nothing open", false, false, false, true, false},
        {"clip locked", true, true, false, true, false},
        {"layer locked", true, false, true, true, false},
        {"given read-only", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipEditorHost host;
        if (c.open) {
            Clips clips;
            clips[kMelody] = clipOf({note(0.0, 1.0, 72)}, 8.0, c.clipLocked);
            SongSettings settings;
            settings.layerLocks[kMelody] = c.layerLocked;
            host.openClip(LayerId::Melody, clips, settings, 120.0, 4, {});
        }
        MelodyShapeState state;
        state.editable = c.given;
        state.playStyle = 2;
        // The form bar's editable flag combines the given flag with whether an open clip and its
        // layer are free of locks.
        host.setMelodyShape(state);
        EXPECT_EQ(host.shapeBar.state.editable, c.editable);
        EXPECT_EQ(host.shapeBar.state.playStyle, 2);
        // The host keeps the state it was given, while the bar gets the combined flag.
        EXPECT_EQ(host.shapeState.editable, c.given) << "the state given is kept";
    }
}

TEST(ClipEditorHost, ChildrenReachTheEditorsCallbacksOnlyWhenInstalled)
{
    ClipEditorHost host;
    juce::StringArray log;

    // Nothing installed: nothing is called, empty answers.
    host.view.keyboard.onNote(60, 100, true);
    host.shapeBar.onPlayStyle(gen::PlayStyle::Legato);
    // With no provider the grid sees an empty set of layer clips.
    EXPECT_EQ(host.view.grid.layerClips(), LayerClipRefs{});
    EXPECT_TRUE(host.clipBar.dragHandle.getPayload().bytes.empty());
    EXPECT_TRUE(host.clipBar.dragHandle.getPayload().fileName.empty());

    host.onAuditionNote = [&](int pitch, int velocity, bool on) {
        log.add("note " + juce::String(pitch) + " " + juce::String(velocity) + (on ? " on" : " off"));
    };
    host.onLetterShape = [&](int letter, const std::optional<gen::LetterShape>& shape) {
        log.add("shape " + juce::String(letter) + (shape ? " set" : " none"));
    };
    host.onPlayStyle = [&](gen::PlayStyle style) { log.add("style " + juce::String(static_cast<int>(style))); };
    host.onLetterCurveLock = [&](int letter, bool on) { log.add("curve " + juce::String(letter) + (on ? " on" : " off")); };
    host.onFormPreset = [&](gen::FormPreset preset) { log.add("preset " + juce::String(static_cast<int>(preset))); };
    host.onFormText = [&](const std::string& text) { log.add("form " + juce::String(text)); };
    const Clip arp = clipOf({note(0.0, 1.0, 60)});
    // The provider returns pointers to the local arp clip, which outlives the host's use of them
    // in this test.
    host.loopClipsProvider = [&] { return LayerClipRefs{nullptr, nullptr, &arp, nullptr}; };
    host.getDragPayload = [] { return ClipDragHandle::Payload{{1, 2, 3}, "x.mid"}; };

    host.view.keyboard.onNote(61, 90, true);
    host.view.keyboard.onNote(61, 0, false);
    host.shapeBar.onShapeChanged(1, gen::LetterShape{});
    host.shapeBar.onShapeChanged(2, std::nullopt);
    host.shapeBar.onPlayStyle(gen::PlayStyle::Staccato);
    host.shapeBar.onLockChanged(0, true);
    host.shapeBar.onFormPreset(static_cast<gen::FormPreset>(3));
    host.shapeBar.onFormText("AABA");
    // Each child call reaches its host callback once, in order and with its arguments.
    EXPECT_EQ(log, juce::StringArray({"note 61 90 on", "note 61 0 off", "shape 1 set", "shape 2 none", "style 2",
                                      "curve 0 on", "preset 3", "form AABA"}));
    // The grid reaches the layer clips through the host's provider.
    EXPECT_EQ(host.view.grid.layerClips()[kArp], &arp);
    const auto payload = host.clipBar.dragHandle.getPayload();
    EXPECT_EQ(payload.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(payload.fileName, "x.mid");

    // The handle's outcome text goes through the host's status to the bar.
    host.clipBar.dragHandle.onStatus("Drag and drop is not available in this window.");
    EXPECT_EQ(host.status, "Drag and drop is not available in this window.");
    EXPECT_EQ(host.clipBar.message, host.status);
    // Clearing the host's status also clears the clip bar's message.
    host.clearStatus();
    EXPECT_EQ(host.clipBar.message, "");
}

} // namespace
} // namespace qv::ui
