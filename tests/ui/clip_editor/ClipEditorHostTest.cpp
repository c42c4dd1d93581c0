#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipEditorHost.h"

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

TEST(ClipEditorHost, PaintsItsBackgroundAndLeavesItsPanelsToTheWindow)
{
    ClipEditorHost host;
    host.setSize(300, 200);
    EXPECT_EQ(test::argbAt(test::snapshot(host), 150, 100), 0xFF24242Eu);
    // The palette, the form bar and the clip bar are shown by the editor
    // window in its own layout.
    EXPECT_EQ(host.palette.getParentComponent(), nullptr);
    EXPECT_EQ(host.shapeBar.getParentComponent(), nullptr);
    EXPECT_EQ(host.clipBar.getParentComponent(), nullptr);
    host.setPlayhead(2.5);
    EXPECT_EQ(host.playhead, 2.5);
}

} // namespace
} // namespace qv::ui
