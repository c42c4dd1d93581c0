#include "ui/clip_editor/ClipEditorHost.h"

#include "ui/toolkit/Palette.h"

namespace qv::ui {

ClipEditorHost::ClipEditorHost() = default;

ClipEditorHost::~ClipEditorHost() = default;

void ClipEditorHost::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
}

void ClipEditorHost::setPlayhead(double beat)
{
    playhead = beat;
}

} // namespace qv::ui
