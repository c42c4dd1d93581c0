#include "ui/clip_editor/PianoKeyboard.h"

#include "ui/toolkit/Palette.h"

namespace qv::ui {

PianoKeyboard::PianoKeyboard()
{
    setOpaque(true);
}

PianoKeyboard::~PianoKeyboard() = default;

void PianoKeyboard::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::outline));
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
}

} // namespace qv::ui
