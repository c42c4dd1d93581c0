// The editor's side of the chord view: what a chord edit is given, that an
// applied chord edit offers no Follow, and that no audition note outlives the
// editor.

#include "tests/ui/shell/EditorFixture.h"

#include "tests/support/ChordBlockFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// A project whose Chords clip holds C major (0..4) and F major (4..8).
Project editorChordsProject()
{
    Project project;
    std::vector<NoteEvent> notes;
    addChord(notes, 0.0, 4.0, {60, 64, 67});
    addChord(notes, 4.0, 4.0, {65, 69, 72});
    project.clips[kChords] = clipOf(std::move(notes), 8.0);
    project.settings.key = 5;
    project.layerParams.chords.velocity = 77;
    return project;
}

TEST_F(EditorTest, AChordEditReadsTheProjectAndOffersNoFollow)
{
    processor->setProject(editorChordsProject());
    flushMessages();
    editor->selectLayer(kChords);
    auto& host = editor->clipEditorHost;
    ASSERT_TRUE(host.chordApplyContextProvider);
    const editor::ChordApplyContext context = host.chordApplyContextProvider();
    EXPECT_EQ(context.settings.key, 5);
    EXPECT_EQ(context.chords.velocity, 77);
    EXPECT_EQ(context.tolerance, 0.3);

    editor->followTarget = {};
    editor->followTarget.editCount = 3;
    std::vector<editor::ChordBlock> edited = host.blocks;
    ASSERT_EQ(edited.size(), 2u);
    edited[1].root = 7;
    host.view.onBlocksEdited(edited, 0);

    ASSERT_TRUE(processor->project.clips[kChords].has_value());
    EXPECT_TRUE(processor->project.clips[kChords]->sharesDataWith(host.model.snapshot())) << "stored";
    EXPECT_FALSE(editor->followTarget.pending) << "the offer from before the edit is back";
    EXPECT_EQ(editor->followTarget.editCount, 3);
    EXPECT_FALSE(editor->followButton.isVisible());
    EXPECT_EQ(editor->statusLabel.getText().substring(0, 11), "Chord edit:");
}

TEST_F(EditorTest, NoAuditionNoteOutlivesTheEditor)
{
    processor->prepareToPlay(48000.0, 480);
    nextBlock(*processor);
    processor->setProject(editorChordsProject());
    flushMessages();
    editor->selectLayer(kChords); // channel 1

    // A palette chord still sounding and a piano key held.
    editor->clipEditorHost.palette.onChordAudition({0, theory::kChordMajor, -1}, true);
    auto& keyboard = editor->clipEditorHost.view.keyboard;
    keyboard.startNote(70);
    EXPECT_EQ(nextBlock(*processor),
              (std::vector<std::string>{"0 90 30 5A", "0 90 34 5A", "0 90 37 5A", "0 90 46 64"}));

    editor.reset();
    EXPECT_EQ(nextBlock(*processor),
              (std::vector<std::string>{"0 80 30 00", "0 80 34 00", "0 80 37 00", "0 80 46 00"}));
    EXPECT_TRUE(nextBlock(*processor).empty());
}

TEST_F(EditorTest, TheProcessorEndsAuditionNotesTheEditorCouldNotStop)
{
    processor->prepareToPlay(48000.0, 480);
    nextBlock(*processor);
    processor->setProject(editorChordsProject());
    flushMessages();
    editor->selectLayer(kChords);
    editor->clipEditorHost.palette.onChordAudition({9, theory::kChordMinor, -1}, true);
    nextBlock(*processor);

    // With "Audition to MIDI" switched off meanwhile the editor sends no
    // note-offs; the processor still ends the notes once the editor is gone.
    processor->auditionToMidi = false;
    editor.reset();
    EXPECT_EQ(nextBlock(*processor),
              (std::vector<std::string>{"0 80 39 00", "0 80 3C 00", "0 80 40 00"}));
}

} // namespace
} // namespace qv::test
