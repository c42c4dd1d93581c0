#include "ui/clip_editor/PianoRollMinimap.h"

#include "ui/toolkit/Palette.h"

namespace qv::ui {

PianoRollMinimap::PianoRollMinimap()
{
    setOpaque(true);
}

PianoRollMinimap::~PianoRollMinimap() = default;

void PianoRollMinimap::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::control));
}

} // namespace qv::ui
