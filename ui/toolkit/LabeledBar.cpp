/*
 * LabeledBar is a rotary slider painted as a knob ring at the left with up to two text lines
 * beside it: a caption and the value. paint passes focus and hover, each gated by the enabled
 * state, to paintBar. paintBar draws the ring in the box from labeledBarRing, then every line from
 * textLines. Layout and painting share the same geometry and the same caption split, so the text
 * paintBar draws is exactly what textLines lays out.
 */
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
    // An empty caption never shows. For example, caption "Mix" and value "mix 40%" give {true,
    // "40%"}, while "Wet 40%" gives {false, "Wet 40%"}.
    if (caption.isNotEmpty() && valueText.startsWithIgnoreCase(caption))
        return {true, valueText.substring(caption.length()).trim()};
    return {false, valueText};
}

juce::Rectangle<float> labeledBarRing(int height)
{
    const float h = static_cast<float>(height);
    // Height 24 gives min(34, 24) - 2 = 22, so the box is {2, 1, 22, 22}. Height 10 gives 8,
    // raised to 16, so the box is {2, -3, 16, 16} and spills past the edges.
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
    // The drag distance is recomputed from the current modifiers on every press and every drag
    // event, not just once per gesture.
    setDragDistance(*this, e.mods);
    juce::Slider::mouseDown(e);
}

void LabeledBar::mouseDrag(const juce::MouseEvent& e)
{
    setDragDistance(*this, e.mods);
    // The base drag handler runs only while enabled; mouseDown is forwarded either way.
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
    const auto ring = labeledBarRing(getHeight());
    const auto& rotary = getRotaryParameters();
    drawKnobRing(g, ring, static_cast<float>(valueToProportionOfLength(getValue())), rotary.startAngleRadians,
                 rotary.endAngleRadians, palette::accent, alpha);
    if (focused && enabled) {
        g.setColour(juce::Colour(palette::accent));
        g.drawEllipse(ring.expanded(1.0f), 1.5f);
    }

    const std::vector<TextLine> lines = textLines();
    // This repeats the split textLines makes, so it must use the same caption and text, or the
    // wrong line gets caption styling.
    const bool captionShown = splitBarText(caption, getTextFromValue(getValue())).captionShown;
    for (const TextLine& line : lines) {
        // When the caption is shown it is always pushed first. Otherwise the only line is the
        // value, and this stays false.
        const bool isCaption = captionShown && &line == &lines.front();
        g.setColour(colourAt(isCaption ? (hot && enabled ? palette::text : palette::caption) : palette::text, alpha));
        g.setFont(line.font);
        // Only the caption may end in an ellipsis; the value line is shrunk to fit instead.
        g.drawText(line.text, line.box, line.justification, isCaption);
    }
}

std::vector<TextLine> LabeledBar::textLines() const
{
    std::vector<TextLine> lines;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());

    // The text column right of the ring; too narrow and only the ring shows.
    const float f = labeledBarRing(getHeight()).getWidth();
    const float x0 = f + 10.0f;
    // Width 80 and height 24 give ring width 22, x0 = 32 and t = 46.
    const float t = w - 2.0f - x0;
    if (t < 10.0f)
        return lines;

    // The slider's text function is not const, though it changes nothing.
    const BarTexts texts = splitBarText(caption, const_cast<LabeledBar*>(this)->getTextFromValue(getValue()));
    // With height 24, d = 12 and valueTop = 6. With a caption, y = 12 - 25/2 = -0.5 and the value
    // moves to 12.5.
    const float d = std::min(h / 2.0f, 16.0f);
    float valueTop = h / 2.0f - d / 2.0f;
    if (texts.captionShown) {
        const float y = h / 2.0f - (d + captionLine) / 2.0f;
        lines.push_back({caption.toUpperCase(), uiFont(captionFontHeight, true).withExtraKerningFactor(captionKerning),
                         {x0, y, t, captionFontHeight}, 1.0f, juce::Justification::centredLeft});
        valueTop = y + captionLine;
    }

    // The value is shrunk (not below 9 px) to leave room for the box's ends:
    // it is centred in the column's first 58 px and kept off their ends.
    const float e = std::min(maximumValueWidth, t);
    const float room = e - 0.9f * d;
    const float m = std::ceil(textWidth(uiFont(valueFontHeight, true), texts.value));
    const float fontHeight =
        room < m && m > 0.0f ? std::max(room * valueFontHeight / m, minimumValueFontHeight) : valueFontHeight;
    if (e > 0.0f && d > 0.0f && texts.value.isNotEmpty())
        lines.push_back({texts.value, uiFont(fontHeight, true),
                         {x0 + (e - std::max(room, 0.0f)) / 2.0f, valueTop, std::max(room, 0.0f), d}, 1.0f,
                         juce::Justification::centred});
    return lines;
}

} // namespace qv::ui
