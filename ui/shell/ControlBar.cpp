#include "ui/shell/ControlBar.h"

#include "plugin/MusicalTime.h"

namespace qv::ui {

ControlBar::LedIconButton::LedIconButton() : juce::Button({}) {}

void ControlBar::LedIconButton::paintButton(juce::Graphics&, bool, bool) {}

ControlBar::AmberButton::AmberButton() : juce::Button({}) {}

void ControlBar::AmberButton::paintButton(juce::Graphics&, bool, bool) {}

ControlBar::ControlBar() = default;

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
