// The piano roll in the editor window fits the open clip to the width the
// window gives it: at the window's start size, after the window is resized,
// and not over a zoom of the user's own.

#include "tests/ui/shell/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

class EditorPianoRollFitTest : public EditorTest {
protected:
    // An editor opened on a four-bar Chords clip (the layer a window opens on).
    void SetUp() override
    {
        EditorTest::SetUp();
        editor.reset();
        processor->setProject(projectWithNotesIn(LayerId::Chords, 16.0));
        editor.reset(dynamic_cast<QuorvandelEditor*>(processor->createEditor()));
        ASSERT_NE(editor, nullptr);
    }

    ui::PianoRollView& roll() { return editor->clipEditorHost.view; }

    // The clip's 16 beats span the grid from its left edge to its right edge.
    ::testing::AssertionResult showsWholeClip()
    {
        const ui::NoteGridView& grid = roll().grid;
        const double end = grid.view.pixelsPerBeat * 16.0;
        if (grid.getWidth() > 0 && grid.view.scrollBeat == 0.0 && std::abs(end - grid.getWidth()) < 1e-6)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the clip ends at x " << end << " of a grid " << grid.getWidth()
                                             << " px wide, scrolled to beat " << grid.view.scrollBeat;
    }

    void resizeTo(int width, int height)
    {
        editor->setSize(width, height);
        ASSERT_EQ(editor->getWidth(), width);
    }
};

TEST_F(EditorPianoRollFitTest, OpensWithTheClipAcrossTheGridAtTheStartSize)
{
    EXPECT_EQ(editor->getWidth(), 1280);
    EXPECT_EQ(roll().view.contentBeats, 16.0);
    EXPECT_TRUE(showsWholeClip());
}

TEST_F(EditorPianoRollFitTest, ResizingRefitsTheClipUntilTheUserZooms)
{
    const int gridAt1280 = roll().grid.getWidth();
    resizeTo(1120, 760);
    EXPECT_LT(roll().grid.getWidth(), gridAt1280);
    EXPECT_TRUE(showsWholeClip());
    resizeTo(1280, 860);
    EXPECT_TRUE(showsWholeClip());
    resizeTo(2400, 1400);
    EXPECT_TRUE(showsWholeClip());
    resizeTo(1280, 860);

    // Ctrl + wheel over the grid zooms in; the zoom and scroll stay through
    // resizes.
    ui::NoteGridView& grid = roll().grid;
    const juce::Point<float> at(200.0f, 50.0f);
    grid.mouseWheelMove(mouseEvent(grid, at, juce::ModifierKeys::commandModifier, at),
                        {0.0f, 1.0f, false, false, false});
    const editor::ViewTransform zoomed = grid.view;
    ASSERT_GT(zoomed.pixelsPerBeat * 16.0, grid.getWidth() + 1.0);
    for (const auto& [width, height] : {std::pair{1120, 760}, std::pair{1280, 860}}) {
        resizeTo(width, height);
        EXPECT_EQ(grid.view.pixelsPerBeat, zoomed.pixelsPerBeat) << width;
        EXPECT_EQ(grid.view.scrollBeat, zoomed.scrollBeat) << width;
    }

    // A change message opens the clip again, fitted, and resizes follow again.
    processor->setProject(projectWithNotesIn(LayerId::Chords, 16.0));
    flushMessages();
    EXPECT_TRUE(showsWholeClip());
    resizeTo(1120, 760);
    EXPECT_TRUE(showsWholeClip());
}

} // namespace
} // namespace qv::test
