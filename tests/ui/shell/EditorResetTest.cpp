// The Reset button: it asks first; confirmed, a default project keeping the
// name and the tempo replaces the loop and the loop undo is emptied; cancelled
// (or with the editor gone) nothing changes.

#include "tests/ui/shell/EditorFixture.h"

#include "tests/support/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace qv::test {
namespace {

// The fixture fills everything Reset clears and everything it keeps, so each test can see which is
// which.
class EditorResetTest : public EditorTest {
protected:
    // A composed loop with a locked Bass layer, tempo 97 and name "Song",
    // one loop undo and one redo step, and the editor's memories filled.
    void SetUp() override
    {
        EditorTest::SetUp();
        Project start;
        start.name = "Song";
        start.settings.tempo = 97.0;
        start.settings.layerLocks[kBass] = true;
        start.clips[kBass] = clipOf({note(0.0, 1.0, 40), note(2.0, 1.0, 43)});
        start.layerParams.melody.leadOctave = 1;
        processor->setProject(std::move(start));
        flushMessages();
        // Two composes, then one undo, leave one undo step and one redo step.
        editor->compose();
        editor->compose();
        editor->undoLoop();
        flushMessages();
        ASSERT_FALSE(editor->undoStack.empty());
        ASSERT_FALSE(editor->redoStack.empty());
        // A non-zero seed makes the reset back to 0 visible.
        ASSERT_NE(processor->lastSeed, 0u);

        editor->curveLocks = {1, 0, 1};
        editor->rhythmStates[kArp].pinned = true;
        editor->recentPicks.record(5);
        editor->ideaPresses = 3;
        processor->routing.channel[kMelody] = 9;
        processor->routing.mute[kArp] = true;
        processor->bend.bassRange = 7.0;
        // Tempo sync is turned off here, and the reset must leave it off.
        processor->setTempoSync(false, 97.0);
    }

    // Clicks Reset and returns the question it puts over the editor.
    ui::ConfirmDialog& askReset()
    {
        click(editor->resetButton);
        ui::ConfirmDialog* dialog = openDialog(*editor);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    // The answer, then the processor's change message.
    void answer(ui::ConfirmDialog& dialog, int key)
    {
        // Two flushes, so a message posted while the first batch is handled is delivered too.
        dialog.keyPressed(juce::KeyPress(key));
        flushMessages();
        flushMessages();
    }
};

TEST_F(EditorResetTest, AsksWithTheResetTextsInsideTheScaledWindowAtItsOwnSize)
{
    // A scale of 150 gives the window a 1.5 transform on both axes.
    editor->setUiScale(150);
    ui::ConfirmDialog& dialog = askReset();
    EXPECT_EQ(dialog.title, "Reset to init state");
    EXPECT_EQ(dialog.message, "Clear the loop and put every setting back to its default? This cannot be undone.");
    EXPECT_EQ(dialog.confirmText, "Reset");
    EXPECT_EQ(dialog.cancelText, "Cancel");
    // The window's transform scales it already; its own sizes stay at 100 %.
    EXPECT_FLOAT_EQ(dialog.scale, 1.0f);
    EXPECT_FLOAT_EQ(editor->getTransform().mat00, 1.5f);
    EXPECT_FLOAT_EQ(editor->getTransform().mat11, 1.5f);
    // The dialog covers the whole editor and sits above the dock, the follow button and the status
    // label in child order.
    EXPECT_EQ(dialog.getBounds(), editor->getLocalBounds());
    for (juce::Component* c : {static_cast<juce::Component*>(&editor->composeDock),
                               static_cast<juce::Component*>(&editor->followButton),
                               static_cast<juce::Component*>(&editor->statusLabel)})
        EXPECT_GT(editor->getIndexOfChildComponent(&dialog), editor->getIndexOfChildComponent(c));
    // Escape closes the dialog, so it does not outlive the test.
    answer(dialog, juce::KeyPress::escapeKey);
}

TEST_F(EditorResetTest, ConfirmedPutsADefaultProjectKeepingNameAndTempo)
{
    // Taken before the reset, to show that routing, bend and the novelty memory survive it.
    const ui::RoutingState routing = processor->routing;
    const engine::BendSettings bend = processor->bend;
    const std::int32_t remembered = processor->noveltyMemory.size();
    answer(askReset(), juce::KeyPress::returnKey);

    Project expected;
    expected.name = "Song";
    expected.settings.tempo = 97.0;
    expectSameProject(processor->project, expected);
    // The key goes back to 0 with the rest of the settings.
    EXPECT_EQ(processor->project.settings.key, 0);

    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_FALSE(editor->controlBar.undoButton.isEnabled());
    EXPECT_FALSE(editor->controlBar.redoButton.isEnabled());
    EXPECT_EQ(processor->lastSeed, 0u);
    EXPECT_EQ(editor->curveLocks, (std::array<std::uint8_t, 3>{}));
    for (const auto& state : editor->rhythmStates) {
        EXPECT_FALSE(state.pinned);
        EXPECT_FALSE(state.clip.has_value());
    }
    EXPECT_EQ(editor->recentPicks.size, 0);
    EXPECT_EQ(editor->ideaPresses, 0);

    EXPECT_EQ(editor->statusText, "Reset to init state");
    // An idle timer tick must not overwrite the reset message.
    editor->timerCallback();
    EXPECT_EQ(editor->statusText, "Reset to init state") << "held against the idle text";

    EXPECT_EQ(processor->routing, routing);
    EXPECT_EQ(processor->bend, bend);
    EXPECT_FALSE(processor->syncToHost.load());
    EXPECT_EQ(processor->noveltyMemory.size(), remembered);
    EXPECT_EQ(openDialog(*editor), nullptr);
}

TEST_F(EditorResetTest, CancelledChangesNothing)
{
    // Everything Reset would change is captured before Escape is pressed.
    const Project before = processor->project;
    const std::size_t undos = editor->undoStack.size();
    const std::size_t redos = editor->redoStack.size();
    const std::uint32_t seed = processor->lastSeed;
    const juce::String status = editor->statusText;
    answer(askReset(), juce::KeyPress::escapeKey);

    expectSameProject(processor->project, before);
    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (before.clips[i]) {
            // The clips keep their very data, not just equal notes.
            EXPECT_TRUE(processor->project.clips[i]->sharesDataWith(*before.clips[i])) << i;
        }
    EXPECT_EQ(editor->undoStack.size(), undos);
    EXPECT_EQ(editor->redoStack.size(), redos);
    EXPECT_EQ(processor->lastSeed, seed);
    EXPECT_EQ(editor->curveLocks, (std::array<std::uint8_t, 3>{1, 0, 1}));
    EXPECT_TRUE(editor->rhythmStates[kArp].pinned);
    EXPECT_EQ(editor->statusText, status);
    EXPECT_EQ(openDialog(*editor), nullptr);
}

TEST_F(EditorResetTest, AnEditorClosedBeforeTheAnswerLeavesTheProcessorAlone)
{
    askReset();
    const Project before = processor->project;
    // The editor is destroyed with the question still open, so no answer ever reaches the
    // processor.
    editor.reset();
    flushMessages();
    expectSameProject(processor->project, before);
    // The seed is still non-zero, so no reset ran.
    EXPECT_NE(processor->lastSeed, 0u);
}

} // namespace
} // namespace qv::test
