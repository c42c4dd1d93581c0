#include "ui/shell/ControlBar.h"

#include "plugin/MusicalTime.h"

namespace qv::ui {

ControlBar::LedIconButton::LedIconButton() : juce::Button({}) {}

void ControlBar::LedIconButton::paintButton(juce::Graphics&, bool, bool) {}

ControlBar::AmberButton::AmberButton() : juce::Button({}) {}

void ControlBar::AmberButton::paintButton(juce::Graphics&, bool, bool) {}

void ControlBar::PillCell::setValueText(const juce::String& text)
{
    if (text == valueText)
        return;
    valueText = text;
    repaint();
}

ControlBar::ControlBar()
{
    keyCell.valueText = "C";
    scaleCell.valueText = "Major";
}

ControlBar::~ControlBar() = default;

void ControlBar::setTempo(double bpm)
{
    tempo = clampTempo(bpm);
}

void ControlBar::setBars(int newBars)
{
    bars = newBars;
}

} // namespace qv::ui
