#pragma once

// A round plate with one icon of the icon set, and a tooltip that can name a
// keyboard shortcut (toolbars, tiles, the layer strip). It paints itself.

#include "ui/toolkit/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv::ui {

// The plate circle of an icon button of the size: the largest circle that fits
// the size less one pixel, centred, its bounding square at half-pixel offsets.
juce::Rectangle<float> iconButtonPlate(int width, int height);

// Paints an icon button of the size: the plate (lighter while highlighted),
// the accent ring when on, the icon (white when on) in a centred square of
// `iconSize`; a disabled button draws its plate and ring at half opacity and
// its icon at alpha 0x66.
void paintIconButton(juce::Graphics& g, int width, int height, IconKind kind, float iconSize, bool on,
                     bool highlighted, bool enabled);

class IconButton : public juce::Button {
public:
    // The button's name is the tooltip text; the tooltip names the shortcut
    // when there is one. Owners set toggling, toggle state and onClick.
    IconButton(IconKind kind, const juce::String& tooltipText, const juce::String& shortcut);

    // The tooltip: the text alone, or the text followed by " (shortcut)".
    void setTooltipWithShortcut(const juce::String& tooltipText, const juce::String& shortcut);

    // Owners that change these repaint.
    IconKind kind;
    float iconSize = 16.0f; // side of the icon square in px

protected:
    // The press is not drawn; hover and the toggle state are.
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
};

} // namespace qv::ui
