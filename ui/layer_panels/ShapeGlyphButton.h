#pragma once

// A small button that shows a contour as a line drawing instead of a text
// (zigzags, a sawtooth, flat, rising and falling lines). It paints itself
// completely; toggling, radio groups, tooltips and clicks are the framework
// button's.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <span>

namespace qv::ui {

enum ShapeGlyph : int {
    glyphZigzag = 0,         // two peaks
    glyphRisingZigzag = 1,
    glyphFallingZigzag = 2,
    glyphTightZigzag = 3,    // four peaks
    glyphSawtooth = 4,       // two teeth
    glyphFlat = 5,
    glyphRising = 6,
    glyphFalling = 7,
    shapeGlyphCount = 8,
};

// The glyph's polyline in a unit box (x 0..1 left to right, y 0..1 top to
// bottom); empty for any value outside 0..7.
std::span<const juce::Point<float>> shapeGlyphPoints(int glyph);

// Where the glyph goes in a button of the size: at most 30 x 12 px, 6 px in
// from the sides and 4 px from top and bottom, centred; empty when that leaves
// less than 8 x 4 px (buttons up to 20 px wide or 12 px high show no glyph).
juce::Rectangle<float> shapeGlyphBox(int width, int height);

// Paints a glyph button of the size: the cell (lighter while hovered, unless
// on or disabled), the accent outline when on, the glyph (light accent when
// on, bright while hovered, quiet otherwise), the focus ring when focused and
// enabled; all of it at half opacity when disabled.
void paintShapeGlyphButton(juce::Graphics& g, int width, int height, int glyph, bool on, bool highlighted,
                           bool enabled, bool focused);

class ShapeGlyphButton : public juce::Button {
public:
    ShapeGlyphButton();

    // A ShapeGlyph; set by the owner before the first paint.
    std::int32_t glyph = glyphFlat;

protected:
    // Pressing draws as hovering does: only hover and the toggle state show.
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace qv::ui
