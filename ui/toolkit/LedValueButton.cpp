#include "ui/toolkit/LedValueButton.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>

namespace qv::ui {

namespace {

constexpr float hoverLift = 0.06f;               // plate toward white while hovered
constexpr std::uint32_t hoveredText = 0xFFF1EFF6u; // the text a shade brighter while hovered
constexpr float disabledTextAlpha = 0.35f;       // 0x59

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
    // The text stays clear of the pill's rounded ends.
    const float inner = std::max(h - 2.0f, 0.0f);
    const juce::Rectangle<float> area(1.0f + 0.45f * inner, down ? 2.0f : 1.0f,
                                      std::max((w - 2.0f) - 0.9f * inner, 0.0f), inner);
    drawLedText(g, text, area, colour, 0.66f * inner, juce::Justification::centred);
}

LedValueButton::LedValueButton(const juce::String& buttonText) : juce::TextButton(buttonText) {}

void LedValueButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    paintLedValueButton(g, getWidth(), getHeight(), getButtonText(), highlighted, down, enabled,
                        enabled && hasKeyboardFocus(false));
}

} // namespace qv::ui
