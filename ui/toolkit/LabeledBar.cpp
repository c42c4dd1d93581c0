#include "ui/toolkit/LabeledBar.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Knob.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr float captionFontHeight = 11.0f;
constexpr float captionKerning = 0.1f;
constexpr float captionLine = 13.0f; // caption height plus the gap above the value
constexpr float valueFontHeight = 11.0f;
constexpr float minimumValueFontHeight = 9.0f;
constexpr float maximumValueWidth = 58.0f;

} // namespace

BarTexts splitBarText(const juce::String& caption, const juce::String& valueText)
{
    if (caption.isNotEmpty() && valueText.startsWithIgnoreCase(caption))
        return {true, valueText.substring(caption.length()).trim()};
    return {false, valueText};
}

juce::Rectangle<float> labeledBarRing(int height)
{
    const float h = static_cast<float>(height);
    const float f = std::max(std::min(34.0f, h) - 2.0f, 16.0f);
    return {2.0f, h / 2.0f - f / 2.0f, f, f};
}

LabeledBar::LabeledBar()
{
    setUpRotary(*this);
}

LabeledBar::~LabeledBar() = default;

void LabeledBar::mouseDown(const juce::MouseEvent& e)
{
    setDragDistance(*this, e.mods);
    juce::Slider::mouseDown(e);
}

void LabeledBar::mouseDrag(const juce::MouseEvent& e)
{
    setDragDistance(*this, e.mods);
    if (isEnabled())
        juce::Slider::mouseDrag(e);
}

void LabeledBar::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    paintBar(g, enabled && hasKeyboardFocus(false), enabled && isMouseOverOrDragging());
}

void LabeledBar::paintBar(juce::Graphics& g, bool focused, bool hot)
{
    const bool enabled = isEnabled();
    const float alpha = enabled ? 1.0f : palette::disabledAlpha;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());

    const auto ring = labeledBarRing(getHeight());
    const auto& rotary = getRotaryParameters();
    drawKnobRing(g, ring, static_cast<float>(valueToProportionOfLength(getValue())), rotary.startAngleRadians,
                 rotary.endAngleRadians, palette::accent, alpha);
    if (focused && enabled) {
        g.setColour(juce::Colour(palette::accent));
        g.drawEllipse(ring.expanded(1.0f), 1.5f);
    }

    // The text column right of the ring; too narrow and only the ring shows.
    const float f = ring.getWidth();
    const float x0 = f + 10.0f;
    const float t = w - 2.0f - x0;
    if (t < 10.0f)
        return;

    const BarTexts texts = splitBarText(caption, getTextFromValue(getValue()));
    const float d = std::min(h / 2.0f, 16.0f);
    float valueTop = h / 2.0f - d / 2.0f;
    if (texts.captionShown) {
        const float y = h / 2.0f - (d + captionLine) / 2.0f;
        g.setColour(colourAt(hot && enabled ? palette::text : palette::caption, alpha));
        g.setFont(uiFont(captionFontHeight, true).withExtraKerningFactor(captionKerning));
        g.drawText(caption.toUpperCase(), juce::Rectangle<float>(x0, y, t, captionFontHeight),
                   juce::Justification::centredLeft, true);
        valueTop = y + captionLine;
    }

    // The value is shrunk (not below 9 px) to leave room for the box's ends.
    const float e = std::min(maximumValueWidth, t);
    const float room = e - 0.9f * d;
    const float m = std::ceil(textWidth(uiFont(valueFontHeight, true), texts.value));
    const float fontHeight =
        room < m && m > 0.0f ? std::max(room * valueFontHeight / m, minimumValueFontHeight) : valueFontHeight;
    if (e > 0.0f && d > 0.0f && texts.value.isNotEmpty()) {
        g.setColour(colourAt(palette::text, alpha));
        g.setFont(uiFont(fontHeight, true));
        g.drawText(texts.value, juce::Rectangle<float>(x0, valueTop, e, d), juce::Justification::centred, false);
    }
}

} // namespace qv::ui
