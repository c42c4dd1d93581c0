#include "ui/clip_editor/RulerStrip.h"

#include "ui/toolkit/Palette.h"

namespace qv::ui {

namespace {
constexpr int barStripHeight = 20;
} // namespace

RulerStrip::RulerStrip()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

RulerStrip::~RulerStrip() = default;

void RulerStrip::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::hover));
    g.fillRect(0, barStripHeight, getWidth(), getHeight() - barStripHeight);
    g.setColour(juce::Colour(palette::outline));
    g.fillRect(0, barStripHeight - 1, getWidth(), 1);
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

} // namespace qv::ui
