// The clip bar at the 268 px the idea bar gives it: the drag handle at rest,
// hovered, pressed and disabled, the lock button off and on.

#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/ClipBar.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

struct BarState {
    const char* caption;
    bool hover = false;
    bool pressed = false;
    bool locked = false;
    bool enabled = true;
};

std::unique_ptr<ClipBar> postedBar(const BarState& state)
{
    auto bar = std::make_unique<ClipBar>();
    bar->dragHandle.hover = state.hover;
    bar->dragHandle.pressed = state.pressed;
    bar->lockButton.setToggleState(state.locked, juce::dontSendNotification);
    bar->setEnabled(state.enabled);
    return bar;
}

} // namespace

QV_GALLERY_SCENE(clipBar, "clip_bar", 310, 330)
{
    const BarState states[] = {
        {"at rest, unlocked"},
        {"handle hovered, locked", true, false, true},
        {"handle pressed", true, true},
        {"pressed, not hovered, locked", false, true, true},
        {"disabled (no clip open)", false, false, false, false},
    };
    auto board = std::make_unique<Board>();
    int y = 4;
    for (const BarState& state : states) {
        board->caption(state.caption, 20, y, 268);
        board->add(postedBar(state), {20, y + 20, 268, 30});
        y += 64;
    }
    return board;
}
