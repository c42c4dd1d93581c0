#include "ui/clip_editor/BendCcLane.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

BendCcLane::BendCcLane()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

BendCcLane::~BendCcLane() = default;

void BendCcLane::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::drawArea));
    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(0, 0, getWidth(), 1);
    // The reference line: the centre for pitch bend, the bottom for a controller.
    const float h = static_cast<float>(getHeight());
    const float y = controllerMode ? std::max(1.0f, h - 8.0f) + 4.0f : 0.5f * std::max(1.0f, h - 8.0f) + 4.0f;
    g.fillRect(0.0f, std::floor(y), static_cast<float>(getWidth()), 1.0f);
}

void BendCcLane::dropEditState()
{
    selection.active = false;
    gesture = Gesture::None;
    drawnPoints.clear();
    moved = false;
}

} // namespace qv::ui
