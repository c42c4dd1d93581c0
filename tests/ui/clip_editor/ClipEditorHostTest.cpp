#include "tests/support/NoteFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipEditorHost.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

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

TEST(ClipEditorHost, TheFormBarIsEditableOnlyOnAnOpenFreeClip)
{
    struct Case {
        const char* what;
        bool open, clipLocked, layerLocked, given;
        bool editable;
    };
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
            std::array<OptionalClip, kNumLayers> clips;
            clips[kMelody] = test::clipOf({test::note(0.0, 1.0, 72)}, 8.0, c.clipLocked);
            SongSettings settings;
            settings.layerLocks[kMelody] = c.layerLocked;
            host.openClip(LayerId::Melody, clips, settings, 120.0, 4, {});
        }
        MelodyShapeState state;
        state.editable = c.given;
        state.playStyle = 2;
        host.setMelodyShape(state);
        EXPECT_EQ(host.shapeBar.state.editable, c.editable);
        EXPECT_EQ(host.shapeBar.state.playStyle, 2);
        EXPECT_EQ(host.shapeState.editable, c.given) << "the state given is kept";
    }
}

TEST(ClipEditorHost, DrawnNotesGetAChannelOf1To16)
{
    ClipEditorHost host;
    for (const auto& [asked, channel] : {std::pair{0, 1}, {1, 1}, {16, 16}, {17, 16}, {-5, 1}}) {
        host.setDefaultChannel(asked);
        EXPECT_EQ(host.defaultChannel, channel) << asked;
    }
}

} // namespace
} // namespace qv::ui
