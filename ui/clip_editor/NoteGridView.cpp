#include "ui/clip_editor/NoteGridView.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>

namespace qv::ui {

NoteGridView::NoteGridView()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

NoteGridView::~NoteGridView() = default;

void NoteGridView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::drawArea));
    indexStale = false;
}

void NoteGridView::resized()
{
    view.width = std::max(1.0, static_cast<double>(getWidth()));
    view.height = std::max(1.0, static_cast<double>(getHeight()));
    view.clamp();
    if (onViewChanged)
        onViewChanged(view);
}

void NoteGridView::cancelGesture()
{
    toolGesture.kind = 0;
    repaint();
}

void NoteGridView::resetToolGesture()
{
    toolGesture.kind = 0;
    toolGesture.startTool = toolGesture.tool;
}

void NoteGridView::updateToolCursor()
{
    if (!toolMode) {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    const bool crosshair = toolGesture.tool == GridTool::Draw || toolGesture.tool == GridTool::Slice;
    setMouseCursor(crosshair ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor);
}

void NoteGridView::invalidateIndex()
{
    indexStale = true;
}

} // namespace qv::ui
