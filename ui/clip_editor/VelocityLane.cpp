#include "ui/clip_editor/VelocityLane.h"

#include "ui/toolkit/Palette.h"

namespace qv::ui {

VelocityLane::VelocityLane()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

VelocityLane::~VelocityLane() = default;

void VelocityLane::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::drawArea));
    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(0, 0, getWidth(), 1);
}

} // namespace qv::ui
