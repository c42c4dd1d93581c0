#include "ui/toolkit/LedValueButton.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr float hoverLift = 0.06f;               // plate toward white while hovered
constexpr std::uint32_t hoveredText = 0xFFF1EFF6u; // the text a shade brighter while hovered
constexpr float disabledTextAlpha = 0.35f;       // 0x59
constexpr float textHeightShare = 0.66f;         // of the inner height
constexpr float endClearance = 0.2f;             // of the end's radius, kept free of a wide text

} // namespace

void drawLedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                 float fontHeight, juce::Justification justification)
{
    if (!(area.getWidth() > 0.0f) || !(area.getHeight() > 0.0f) || text.isEmpty() || !(fontHeight > 0.0f))
        return;
    g.setColour(colour);
    g.setFont(uiFont(fontHeight, true));
    g.drawText(text, area, justification, false);
}

TextLine ledTextLine(const juce::String& text, int width, int height, bool down)
{
    const float w = static_cast<float>(width);
    const float inner = std::max(static_cast<float>(height) - 2.0f, 0.0f);
    const float top = down ? 2.0f : 1.0f;
    float size = textHeightShare * inner;
    // The text stays clear of the pill's rounded ends.
    const juce::Rectangle<float> box(1.0f + 0.45f * inner, top, std::max((w - 2.0f) - 0.9f * inner, 0.0f), inner);
    const TextLine plain{text, uiFont(size, true), box, 1.0f, juce::Justification::centred};
    if (text.isEmpty() || !(size > 0.0f) || fitsAcross(plain))
        return plain;

    // Too wide: into the ends as far as they leave room at the text's height
    // (less a clearance), and a pixel smaller at a time. A button too small
    // for the text even then keeps the plain box.
    const float radius = inner / 2.0f;
    const float floor = std::min(size, smallestTextHeight);
    for (;; size = std::max(size - 1.0f, floor)) {
        const float half = std::min(size / 2.0f, radius);
        const float inset = radius - std::sqrt(radius * radius - half * half) + endClearance * radius;
        const TextLine wide{text, uiFont(size, true),
                            {1.0f + inset, top, std::max(w - 2.0f - 2.0f * inset, 0.0f), inner}, 1.0f,
                            juce::Justification::centred};
        if (fitsAcross(wide))
            return wide;
        if (size <= floor)
            return plain;
    }
}

void paintLedValueButton(juce::Graphics& g, int width, int height, const juce::String& text, bool highlighted,
                         bool down, bool enabled, bool focused)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const std::uint32_t plate =
        highlighted && enabled ? blendColour(palette::plate, palette::white, hoverLift) : palette::plate;
    fillPill(g, {1.0f, 1.0f, std::max(w - 2.0f, 0.0f), std::max(h - 2.0f, 0.0f)}, plate,
             focused && enabled ? palette::accent : palette::transparent);

    const juce::Colour colour = !enabled     ? colourAt(palette::text, disabledTextAlpha)
                                : highlighted ? juce::Colour(hoveredText)
                                              : juce::Colour(palette::text);
    const TextLine line = ledTextLine(text, width, height, down);
    drawLedText(g, line.text, line.box, colour, line.font.getHeight(), line.justification);
}

LedValueButton::LedValueButton(const juce::String& buttonText) : juce::TextButton(buttonText) {}

std::vector<TextLine> LedValueButton::textLines() const
{
    if (getButtonText().isEmpty())
        return {};
    return {ledTextLine(getButtonText(), getWidth(), getHeight(), isDown())};
}

void LedValueButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    paintLedValueButton(g, getWidth(), getHeight(), getButtonText(), highlighted, down, enabled,
                        enabled && hasKeyboardFocus(false));
}

} // namespace qv::ui
