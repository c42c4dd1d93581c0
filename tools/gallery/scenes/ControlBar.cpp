// The control bar at the widths of its four classes: 1264 px (the bar of a
// 1280 px window), 1104 px (the smallest window), 900 px (compact logo) and
// 800 px (no captions), each with the own clock playing, key and scale
// locked, undo enabled and redo disabled; and the bar while a tempo is typed.

#include "tools/gallery/Gallery.h"
#include "ui/shell/ControlBar.h"

#include <memory>

namespace {

using qv::ui::ControlBar;

constexpr int kControlBarSceneHeight = 88;

std::unique_ptr<ControlBar> barInUse(bool typing)
{
    auto bar = std::make_unique<ControlBar>();
    bar->keyCell.setValueText("A");
    bar->scaleCell.setValueText("Natural Minor");
    bar->setTempo(128.5);
    bar->setBars(8);
    bar->playButton.setToggleState(true, juce::dontSendNotification);
    bar->keyLockButton.setToggleState(true, juce::dontSendNotification);
    bar->syncButton.setToggleState(!typing, juce::dontSendNotification);
    bar->undoButton.setEnabled(true);
    bar->redoButton.setEnabled(false);
    if (typing) {
        bar->startTypingTempo();
        bar->tempoEditor.setText("96.5", false);
    }
    return bar;
}

} // namespace

QV_GALLERY_SCENE(controlBar, "control_bar", 1304, 600)
{
    const struct {
        const char* caption;
        int width;
        bool typing;
    } rows[] = {
        {"1264 px: the bar of a 1280 px window", 1264, false},
        {"1104 px: the smallest window", 1104, false},
        {"900 px: compact logo", 900, false},
        {"800 px: no captions", 800, false},
        {"1264 px, typing a tempo (Sync off)", 1264, true},
    };
    auto board = std::make_unique<qv::gallery::Board>();
    int y = 6;
    for (const auto& row : rows) {
        board->caption(row.caption, 20, y, 400);
        board->add(barInUse(row.typing), {20, y + 18, row.width, kControlBarSceneHeight});
        y += 18 + kControlBarSceneHeight + 10;
    }
    return board;
}
