/*
 * Each ShapeGlyph value maps to a polyline in a unit box, and that box is fitted into the button's
 * size. The button is then painted in layers: cell, "on" outline, glyph stroke and focus ring, all
 * inside a half-opacity transparency layer when disabled. ShapeGlyphButton::paintButton only
 * passes its size, glyph and states to paintShapeGlyphButton, so the same painting can be done for
 * any size and state without a button.
 */
#include "ui/layer_panels/ShapeGlyphButton.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <array>

namespace qv::ui {

namespace {

using GlyphPoint = juce::Point<float>;

// Unit coordinates with y pointing down: this zigzag starts low at 0.75 and reaches its two peaks
// at 0.25.
constexpr std::array<GlyphPoint, 5> zigzag{{{0, 0.75f}, {0.25f, 0.25f}, {0.5f, 0.75f}, {0.75f, 0.25f}, {1, 0.75f}}};
constexpr std::array<GlyphPoint, 6> risingZigzag{
    {{0, 0.9f}, {0.22f, 0.5f}, {0.42f, 0.72f}, {0.68f, 0.28f}, {0.84f, 0.46f}, {1, 0.08f}}};
constexpr std::array<GlyphPoint, 6> fallingZigzag{
    {{0, 0.1f}, {0.22f, 0.5f}, {0.42f, 0.28f}, {0.68f, 0.72f}, {0.84f, 0.54f}, {1, 0.92f}}};
constexpr std::array<GlyphPoint, 9> tightZigzag{{{0, 0.75f},
                                            {0.125f, 0.25f},
                                            {0.25f, 0.75f},
                                            {0.375f, 0.25f},
                                            {0.5f, 0.75f},
                                            {0.625f, 0.25f},
                                            {0.75f, 0.75f},
                                            {0.875f, 0.25f},
                                            {1, 0.75f}}};
// The two points at x 0.48 make the vertical drop between the two teeth.
constexpr std::array<GlyphPoint, 4> sawtooth{{{0, 0.85f}, {0.48f, 0.15f}, {0.48f, 0.85f}, {1, 0.15f}}};
constexpr std::array<GlyphPoint, 2> flat{{{0, 0.5f}, {1, 0.5f}}};
constexpr std::array<GlyphPoint, 2> rising{{{0, 0.85f}, {1, 0.15f}}};
constexpr std::array<GlyphPoint, 2> falling{{{0, 0.15f}, {1, 0.85f}}};

// lineWidth strokes the "on" outline and the focus ring; glyphLineWidth strokes the glyph itself.
constexpr float lineWidth = 1.5f;
constexpr float glyphLineWidth = 1.7f;

} // namespace

// The spans view namespace-scope constexpr arrays, so they stay valid after the call; the empty
// span for unknown values is what makes the painter skip the glyph.
std::span<const GlyphPoint> shapeGlyphPoints(int glyph)
{
    switch (glyph) {
    case glyphZigzag: return zigzag;
    case glyphRisingZigzag: return risingZigzag;
    case glyphFallingZigzag: return fallingZigzag;
    case glyphTightZigzag: return tightZigzag;
    case glyphSawtooth: return sawtooth;
    case glyphFlat: return flat;
    case glyphRising: return rising;
    case glyphFalling: return falling;
    default: return {};
    }
}

// Example 40 x 24: w 39, h 23, gw min(30, 27) = 27, gh min(12, 15) = 12, box (6.5, 6, 27, 12). At
// width 20, gw is 7 < 8, so the box is empty.
juce::Rectangle<float> shapeGlyphBox(int width, int height)
{
    const float w = static_cast<float>(std::max(width - 1, 0));
    const float h = static_cast<float>(std::max(height - 1, 0));
    const float gw = std::min(30.0f, w - 12.0f);
    const float gh = std::min(12.0f, h - 8.0f);
    if (gw < 8.0f || gh < 4.0f)
        return {};
    return {w / 2.0f + 0.5f - gw / 2.0f, h / 2.0f + 0.5f - gh / 2.0f, gw, gh};
}

void paintShapeGlyphButton(juce::Graphics& g, int width, int height, int glyph, bool on, bool highlighted,
                           bool enabled, bool focused)
{
    // One less than the size, because the cell is drawn from 0.5 and so ends at width - 0.5.
    const float w = static_cast<float>(std::max(width - 1, 0));
    const float h = static_cast<float>(std::max(height - 1, 0));
    // Half the height up to 5 px, so buttons lower than 10 px get fully round ends.
    const float r = std::min(h / 2.0f, 5.0f);
    // Must be balanced by the endTransparencyLayer at the end; a return added in between would
    // leave the layer open.
    if (!enabled)
        g.beginTransparencyLayer(0.5f);

    g.setColour(juce::Colour(highlighted && enabled && !on ? palette::hoverTile : palette::panel));
    g.fillRoundedRectangle(0.5f, 0.5f, w, h, r);

    if (on) {
        g.setColour(juce::Colour(palette::accent));
        // A 1.5 px stroke centred on an edge at 1.25 reaches out to 0.5, so the outline lies
        // exactly inside the filled cell.
        g.drawRoundedRectangle(1.25f, 1.25f, std::max(w - 1.5f, 0.0f), std::max(h - 1.5f, 0.0f), r, lineWidth);
    }

    const auto points = shapeGlyphPoints(glyph);
    const auto box = shapeGlyphBox(width, height);
    // points.front() needs a non-empty span; an empty box means the button is too small for a
    // glyph.
    if (!points.empty() && !box.isEmpty()) {
        juce::Path path;
        const auto at = [&box](GlyphPoint p) {
            return GlyphPoint{box.getX() + p.x * box.getWidth(), box.getY() + p.y * box.getHeight()};
        };
        path.startNewSubPath(at(points.front()));
        for (const auto& p : points.subspan(1))
            path.lineTo(at(p));
        g.setColour(juce::Colour(on ? palette::lightAccent : highlighted ? palette::text : palette::caption));
        g.strokePath(path, juce::PathStrokeType(glyphLineWidth, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }

    if (focused && enabled) {
        g.setColour(juce::Colour(palette::accent));
        g.drawRoundedRectangle(2.0f, 2.0f, std::max(w - 3.0f, 0.0f), std::max(h - 3.0f, 0.0f),
                               std::max(r - 1.5f, 1.0f), lineWidth);
    }

    // Closes the layer opened above for a disabled button.
    if (!enabled)
        g.endTransparencyLayer();
}

ShapeGlyphButton::ShapeGlyphButton() : juce::Button({}) {}

// The pressed state is ignored, so a press draws like hovering.
void ShapeGlyphButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    paintShapeGlyphButton(g, getWidth(), getHeight(), glyph, getToggleState(), highlighted, isEnabled(),
                          hasKeyboardFocus(false));
}

} // namespace qv::ui
