// The shape-bend panel at the size its call-out box gives it: as it opens
// (Slide), and with Vibrato chosen (amount and length off, rate, depth and
// the mod-wheel toggle on, the mod wheel chosen and own channels off).

#include "editing/BendEditOptions.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/ShapeBendPanel.h"

#include <memory>

QV_GALLERY_SCENE(shapeBendPanelSlide, "shape_bend_panel_slide", qv::ui::ShapeBendPanel::kWidth,
                 qv::ui::ShapeBendPanel::kHeight)
{
    return std::make_unique<qv::ui::ShapeBendPanel>();
}

QV_GALLERY_SCENE(shapeBendPanelVibrato, "shape_bend_panel_vibrato", qv::ui::ShapeBendPanel::kWidth,
                 qv::ui::ShapeBendPanel::kHeight)
{
    auto panel = std::make_unique<qv::ui::ShapeBendPanel>();
    panel->shapeBox.setSelectedId(qv::editor::bend_shape::kVibrato + 1, juce::sendNotificationSync);
    panel->depthBox.setSelectedId(3, juce::sendNotificationSync);
    panel->modWheelButton.setToggleState(true, juce::dontSendNotification);
    return panel;
}
