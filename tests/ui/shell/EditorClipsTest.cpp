// The editor's side of the clip editor: a committed note edit reaches the
// processor without a change message and ends the loop undo; audition notes
// from the piano keyboard; the loop's clips for the ghost notes.

#include "tests/ui/shell/EditorFixture.h"

#include "editing/NoteEditCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

TEST_F(EditorTest, ACommittedNoteEditIsStoredAndPublishedWithoutAChangeMessage)
{
    Project project = projectWithNotesIn(LayerId::Bass);
    project.clips[kArp] = clipOf({note(0.0, 1.0, 64)});
    project.settings.off[kArp] = true;
    processor->setProject(std::move(project));
    flushMessages();
    editor->selectLayer(0);

    // A loop undo and redo step, and a Follow offer from before.
    editor->undoStack.push_back(processor->project);
    editor->redoStack.push_back(processor->project);
    editor->refreshUndoRedo();
    ASSERT_TRUE(editor->controlBar.undoButton.isEnabled());
    editor->followTarget.editedLayer = 2;
    editor->followTarget.editCount = 5;
    const engine::FollowTarget offerBefore = editor->followTarget;
    editor->wasOff = {};

    ChangeCounter changes;
    processor->addChangeListener(&changes);
    const auto* loopBefore = processor->currentPlaybackLoop();
    platform.hiResMs = 12345.5;

    auto& host = editor->clipEditorHost;
    ASSERT_TRUE(host.history.execute(host.model, editor::makeMoveNotesCommand(host.model, {1}, 1.0, 2), false));
    host.view.onEdited();
    flushMessages();
    processor->removeChangeListener(&changes);

    EXPECT_EQ(changes.count, 0);
    ASSERT_TRUE(processor->project.clips[kBass].has_value());
    EXPECT_TRUE(processor->project.clips[kBass]->sharesDataWith(host.model.snapshot()));
    EXPECT_EQ((*processor->project.clips[kBass])->notes[0].pitch, 62);
    EXPECT_NE(processor->currentPlaybackLoop(), loopBefore) << "published";
    EXPECT_EQ(processor->currentPlaybackLoop()->clip->notes[0].start, 1.0);

    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_FALSE(editor->controlBar.undoButton.isEnabled());
    EXPECT_FALSE(editor->controlBar.redoButton.isEnabled());

    EXPECT_TRUE(editor->followTarget.pending);
    EXPECT_EQ(editor->followTarget.editedLayer, 0);
    EXPECT_EQ(editor->followTarget.editCount, 6);
    EXPECT_EQ(editor->followTarget.lastEditMs, 12345.5);
    EXPECT_EQ(editor->savedFollowTarget.editCount, offerBefore.editCount);
    EXPECT_EQ(editor->savedFollowTarget.editedLayer, offerBefore.editedLayer);
    EXPECT_EQ(editor->savedFollowTarget.pending, offerBefore.pending);
    EXPECT_TRUE(editor->followButton.isVisible()) << "Follow offered for Chords and Melody";
    EXPECT_EQ(editor->followButton.text, "Follow: Chords, Melody");

    EXPECT_EQ(editor->wasOff, (std::array<std::uint8_t, kNumLayers>{0, 0, 1, 0})) << "the off Arp is stale";

    // The panels keep the clip editor's history: the edit can still be undone.
    EXPECT_TRUE(host.history.canUndo());
}

TEST_F(EditorTest, ALockInTheClipEditorReachesTheProcessorAndTheStatusLine)
{
    processor->setProject(projectWithNotesIn(LayerId::Melody));
    flushMessages();
    editor->selectLayer(3);
    auto& host = editor->clipEditorHost;
    host.selection.set({1});
    host.lockNotes(true, false);
    EXPECT_EQ(editor->followTarget.editCount, 1);
    EXPECT_EQ(editor->followTarget.editedLayer, 3);
    // The lock text travels through the clip bar into the status line, held.
    EXPECT_EQ(editor->statusLabel.getText(), "1 note locked");
    editor->timerCallback();
    EXPECT_EQ(editor->statusLabel.getText(), "1 note locked");
    EXPECT_TRUE((*processor->project.clips[kMelody])->notes[0].locked);

    processor->sendChangeMessage();
    flushMessages();
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_EQ(editor->followTarget.editCount, 0);
    EXPECT_FALSE(editor->clipEditorHost.history.canUndo()) << "the clip editor reopened";
}

TEST_F(EditorTest, LoopClipsLeaveOutSwitchedOffLayersButChords)
{
    Project project = projectWithNotesIn(LayerId::Bass);
    project.clips[kChords] = clipOf({note(0.0, 4.0, 60)});
    project.clips[kArp] = clipOf({note(0.0, 1.0, 72)}, 8.0, true);
    project.settings.off[kArp] = true;
    processor->setProject(std::move(project));
    flushMessages();
    editor->selectLayer(0);

    auto& host = editor->clipEditorHost;
    auto refs = host.loopClipsProvider();
    EXPECT_EQ(refs[kBass], &*processor->project.clips[kBass]);
    EXPECT_EQ(refs[kChords], &*processor->project.clips[kChords]);
    EXPECT_EQ(refs[kArp], nullptr);
    EXPECT_EQ(refs[kMelody], nullptr) << "no clip";
    EXPECT_EQ(host.view.grid.layerClips(), refs);
    // The open keeps the off Arp's length and lock, not its notes.
    EXPECT_TRUE(host.loopClips[kArp]->notes.empty());
    EXPECT_EQ(host.loopClips[kArp]->length, 8.0);
    EXPECT_TRUE(host.loopClips[kArp]->locked);

    // Chords shows also with its off flag set behind the settings' back; Bass
    // does not, also while it is the open layer.
    processor->project.settings.off[kChords] = true;
    processor->project.settings.off[kBass] = true;
    refs = host.loopClipsProvider();
    EXPECT_NE(refs[kChords], nullptr);
    EXPECT_EQ(refs[kBass], nullptr);
}

TEST_F(EditorTest, KeyboardAuditionGoesToTheCurrentLayersChannel)
{
    processor->prepareToPlay(48000.0, 480);
    nextBlock(*processor);
    editor->selectLayer(0); // Bass on channel 3
    auto& keyboard = editor->clipEditorHost.view.keyboard;

    struct Case {
        int pitch, velocity;
        bool on;
        const char* line;
    };
    const Case cases[] = {
        {60, 100, true, "0 92 3C 64"},
        {60, 0, false, "0 82 3C 00"},
        {60, 77, false, "0 82 3C 00"},   // a note-off has velocity 0
        {200, 300, true, "0 92 7F 7F"},  // clamped
        {-3, 0, true, "0 92 00 01"},     // a note-on has velocity 1 at least
    };
    for (const Case& c : cases) {
        keyboard.onNote(c.pitch, c.velocity, c.on);
        EXPECT_EQ(nextBlock(*processor), std::vector<std::string>{c.line}) << c.line;
    }
    EXPECT_TRUE(nextBlock(*processor).empty()) << "no automatic note-off";

    ui::RoutingState routing = processor->routing;
    routing.channel[kMelody] = 0;
    editor->applyRouting(routing);
    editor->selectLayer(3);
    keyboard.onNote(64, 90, true);
    EXPECT_EQ(nextBlock(*processor), std::vector<std::string>{"0 90 40 5A"}) << "channel 0 taken as 1";

    processor->auditionToMidi = false;
    keyboard.onNote(64, 90, true);
    EXPECT_TRUE(nextBlock(*processor).empty());
}

} // namespace
} // namespace qv::test
