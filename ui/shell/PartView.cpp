#include "ui/shell/PartView.h"

#include "ui/toolkit/Palette.h"

namespace qv::ui {

PartView::PartView() = default;

PartView::~PartView() = default;

void PartView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
}

} // namespace qv::ui
