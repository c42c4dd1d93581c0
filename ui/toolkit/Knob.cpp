/*
 * Implements the knob and the free helpers its painting and the inspector's layout use: size-class
 * lookup, caption and step-label shortening, step rounding and the shared rotary setup.
 * getTextFromValue feeds both the painted value line and the tooltip, so a stepped knob names the
 * same step in both (the painted one further shortened by shortStepLabel). The range overrides and
 * setDoubleClickReturnValue share doubleClickValue_, so every range change clamps the double-click
 * target again. paint reads the public compact, sizeClass, caption and accent fields each time it
 * runs, so owners repaint after writing them.
 */
#include "ui/toolkit/Knob.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/TextFit.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qv::ui {

// Tried top to bottom by abbreviateCaption, each entry only while the text is still over the
// limit, so once the text fits the later entries are left alone; the order of entries therefore
// matters.
const std::array<TextPair, 14> captionAbbreviations{{
    {"Counter-melody", "Counter"},
    {"Variation every", "Var. every"},
    {"Velocity jitter", "Vel jitter"},
    {"Approach chance", "Approach"},
    {"Octave chance", "Oct chance"},
    {"Fifth chance", "Fifth"},
    {"Octave jump", "Oct jump"},
    {"Octave shift", "Oct shift"},
    {"Hi-hat grid", "Hat grid"},
    {"Kick reaction", "Kick react"},
    {"Kick duck", "Kick duck"},
    {"Passing tones", "Passing"},
    {"Velocity", "Vel"},
    {"Ornaments", "Orn."},
}};

// Compared against the whole label by shortStepLabel; different labels may share a short form, as
// "Supersaw stack" and "Supersaw" both show S.SAW.
const std::array<TextPair, 36> stepLabelAbbreviations{{
    {"Close", "CLOSE"},
    {"Open / spread", "OPEN"},
    {"Drop 2", "DROP2"},
    {"Drop 3", "DROP3"},
    {"Drop 2&4", "DROP24"},
    {"Shell (1-3-7)", "SHELL"},
    {"Rootless A (3-5-7-9)", "RTLS A"},
    {"Rootless B (7-9-3-5)", "RTLS B"},
    {"Piano pop (LH root+5th, RH triad)", "PIANO"},
    {"Quartal (stack of fourths)", "QUART"},
    {"Supersaw stack", "S.SAW"},
    {"Pluck / stab", "STAB"},
    {"Quarter", "QRTR"},
    {"Offbeat", "OFFBT"},
    {"Charleston", "CHARL"},
    {"Tresillo", "TRESI"},
    {"Supersaw", "S.SAW"},
    {"Gate 16ths", "GATE16"},
    {"Syncopated", "SYNC"},
    {"Rolling", "ROLL"},
    {"Octave", "OCT"},
    {"Reverse arch", "REV.ARC"},
    {"Ascending", "ASC"},
    {"Descending", "DESC"},
    {"Plateau", "PLAT"},
    {"Up-Down", "UP-DN"},
    {"Down-Up", "DN-UP"},
    {"Converge", "CONV"},
    {"Random", "RND"},
    {"Sparse", "SPARSE"},
    {"Legato", "LEGATO"},
    {"Contrary", "CONTR"},
    {"Sixths", "6THS"},
    {"Thirds", "3RDS"},
    {"Straight", "STRGHT"},
    {"Ornaments", "ORN"},
}};

namespace {

// What a knob that is not compact uses in place of a size class.
constexpr KnobMetrics looseMetrics{44, 14, 0, 11, 14, 0, 0, 0};

// Extra kerning for every caption except those of compact classes 1 to 3, which take the
// abbreviated branch of captionLines.
constexpr float kerning = 0.1f;
// The least scale the caption may be shrunk to, shared by all three caption branches.
constexpr float knobMinimumScale = 0.8f;

// Strips spaces only, not tabs, from both ends; an empty or all-space string gives empty. For
// "Fifth  " first is 0 and the last non-space is 4, so substr(0, 5) gives "Fifth".
std::string trimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

const KnobMetrics& knobMetricsOf(int sizeClass)
{
    // Out-of-range classes clamp, so -1 reads row 0 and 7 reads row 3; the table is never indexed
    // past its end.
    return knobMetrics[static_cast<std::size_t>(std::clamp(sizeClass, 0, 3))];
}

int compactKnobHeight(int sizeClass)
{
    // The value text's top (see valueLine) plus its height.
    const KnobMetrics& m = knobMetricsOf(sizeClass);
    // The -1 matches valueLine's compact top, so this is the bottom of the value box: class 0
    // gives 44+6+24-1+14 = 87 px, class 3 gives 32+6+11-1+11 = 59 px.
    return m.ringDiameter + 6 + m.captionHeight - 1 + m.valueHeight;
}

int knobClassForHeight(int height)
{
    // Heights fall with the class (87, 71, 65, 59 px), so the first that fits is the largest;
    // height 70 fails 87 and 71 and yields 2. Class 3 is returned unchecked, even for heights
    // under 59.
    for (int s = 0; s < 3; ++s)
        if (compactKnobHeight(s) <= height)
            return s;
    return 3;
}

int stepIndex(double value, int count)
{
    // NaN is caught before the cast, since converting NaN to int is undefined behaviour.
    if (std::isnan(value))
        return 0;
    // The ±1e9 clamp keeps infinities and huge values inside int range for the cast; 2.5 gives 3,
    // -0.5 gives -1 and then 0, and with count 0 the bound max(-1, 0) forces 0.
    const double rounded = std::round(std::clamp(value, -1.0e9, 1.0e9));
    return std::clamp(static_cast<int>(rounded), 0, std::max(count - 1, 0));
}

juce::String abbreviateCaption(const juce::String& caption, int limit)
{
    std::string text = caption.toStdString();
    // A negative limit counts as 0, so every non-empty caption is then too long. The comparison is
    // in UTF-8 bytes, not characters.
    const auto size = static_cast<std::size_t>(std::max(limit, 0));
    if (text.size() <= size)
        return caption;

    if (const auto open = text.find(" ("); open != std::string::npos) {
        // rfind takes the last ")", so with two groups everything from the first " (" to the last
        // ")" goes; close >= open skips a ")" lying before " (". For "Octave jump (semitones)"
        // open is 11 and close 22, so 12 bytes are erased, leaving "Octave jump".
        const auto close = text.rfind(')');
        if (close != std::string::npos && close >= open)
            text = trimBlanks(text.erase(open, close - open + 1));
    }
    for (const auto& [longText, shortText] : captionAbbreviations)
        if (text.size() > size)
            text = replaceAll(std::move(text), longText, shortText);
    if (text.size() > size)
        text = replaceAll(std::move(text), " chance", "");
    // Rebuilt from the UTF-8 bytes with an explicit length.
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

juce::String shortStepLabel(const juce::String& label)
{
    // The table match is on exact UTF-8 bytes, so a difference in case or blanks misses it.
    const std::string bytes = label.toStdString();
    for (const auto& [stepLabel, shown] : stepLabelAbbreviations)
        if (bytes == stepLabel)
            return juce::String::fromUTF8(shown.data(), static_cast<int>(shown.size()));
    // The fallback counts characters: the 9-character "Arpeggios" becomes "Arpeggi." (8), while an
    // 8-character label stays whole.
    if (label.length() > 8)
        return label.substring(0, 7) + ".";
    return label;
}

void setUpRotary(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity(Knob::dragPixels);
    slider.setWantsKeyboardFocus(true);
}

void setDragDistance(juce::Slider& slider, const juce::ModifierKeys& mods)
{
    slider.setMouseDragSensitivity(mods.isShiftDown() ? Knob::fineDragPixels : Knob::dragPixels);
}

Knob::Knob(const juce::String& captionText) : caption(captionText)
{
    setUpRotary(*this);
    // Double-click returns to 0; being clamped, it moves to the minimum whenever a later range
    // starts above 0.
    setDoubleClickReturnValue(true, 0.0);
}

Knob::~Knob() = default;

void Knob::setLabel(const juce::String& text)
{
    caption = text;
    repaint();
}

void Knob::setSteps(std::vector<juce::String> labels)
{
    stepLabels = std::move(labels);
    // An empty list returns early and keeps the old range; 5 labels give range 0..4 in steps of 1.
    if (stepLabels.empty())
        return;
    setRange(0.0, static_cast<double>(stepLabels.size() - 1), 1.0);
    // setRange has already reapplied the clamped value; this call also resets the requested value
    // to 0 and the modifiers to Alt.
    setDoubleClickReturnValue(true, 0.0);
    repaint();
}

void Knob::setRange(double newMinimum, double newMaximum, double newInterval)
{
    // The base call comes first so clampedDoubleClickValue reads the new minimum and maximum.
    juce::Slider::setRange(newMinimum, newMaximum, newInterval);
    applyDoubleClickValue();
}

void Knob::setRange(juce::Range<double> newRange, double newInterval)
{
    juce::Slider::setRange(newRange, newInterval);
    applyDoubleClickValue();
}

void Knob::setNormalisableRange(juce::NormalisableRange<double> newRange)
{
    juce::Slider::setNormalisableRange(newRange);
    applyDoubleClickValue();
}

void Knob::setDoubleClickReturnValue(bool enabled, double value, juce::ModifierKeys singleClickModifiers)
{
    // The unclamped value is kept for later range changes: asking for 0 on a range 20..80 hands
    // the slider 20, and widening to 0..80 later restores 0.
    doubleClickValue_ = value;
    doubleClickModifiers_ = singleClickModifiers;
    juce::Slider::setDoubleClickReturnValue(enabled, clampedDoubleClickValue(), singleClickModifiers);
}

double Knob::clampedDoubleClickValue() const
{
    return std::max(getMinimum(), std::min(doubleClickValue_, getMaximum()));
}

void Knob::applyDoubleClickValue()
{
    // Keeps the slider's current enabled flag, so a range change never turns the double-click on
    // or off.
    juce::Slider::setDoubleClickReturnValue(isDoubleClickReturnEnabled(), clampedDoubleClickValue(),
                                            doubleClickModifiers_);
}

void Knob::mouseDown(const juce::MouseEvent& e)
{
    // Chosen at the press so Shift held from the start already gives the fine distance.
    setDragDistance(*this, e.mods);
    juce::Slider::mouseDown(e);
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    // Re-read on every drag event so pressing or releasing Shift mid-drag switches sensitivity; a
    // disabled knob still updates it but skips the base drag.
    setDragDistance(*this, e.mods);
    if (isEnabled())
        juce::Slider::mouseDrag(e);
}

juce::String Knob::getTextFromValue(double value)
{
    // Step labels win over showPercent; stepIndex rounds and clamps, so a fractional or
    // out-of-range value still names a label.
    if (!stepLabels.empty())
        return stepLabels[static_cast<std::size_t>(stepIndex(value, static_cast<int>(stepLabels.size())))];
    if (showPercent)
        return juce::String(percentText(value));
    return juce::Slider::getTextFromValue(value);
}

juce::String Knob::getTooltip()
{
    const juce::String valueText = getTextFromValue(getValue());
    juce::String tip = caption.isNotEmpty() ? caption + ": " + valueText : valueText;
    const juce::String extra = juce::SettableTooltipClient::getTooltip();
    if (extra.isNotEmpty())
        tip << "\n" << extra;
    return tip;
}

void Knob::paint(juce::Graphics& g)
{
    paintKnob(g, hasKeyboardFocus(false) && isEnabled());
}

void Knob::paintKnob(juce::Graphics& g, bool focused)
{
    const float alpha = isEnabled() ? 1.0f : palette::disabledAlpha;
    const KnobMetrics& m = compact ? knobMetricsOf(sizeClass) : looseMetrics;
    const int width = getWidth();
    const float w = static_cast<float>(width);
    const float d = static_cast<float>(m.ringDiameter);

    // Ring.
    const auto& rotary = getRotaryParameters();
    const juce::Rectangle<float> box(w / 2.0f - d / 2.0f, 2.0f, d, d);
    drawKnobRing(g, box, static_cast<float>(valueToProportionOfLength(getValue())), rotary.startAngleRadians,
                 rotary.endAngleRadians, accent.getARGB(), alpha);

    // Enabled is checked again so a caller passing focused directly still draws no outline on a
    // disabled knob; the outline is 1 px larger than the ring on each side.
    if (focused && isEnabled()) {
        g.setColour(juce::Colour(palette::accent));
        g.drawEllipse(w / 2.0f - d / 2.0f - 1.0f, 1.0f, d + 2.0f, d + 2.0f, 1.5f);
    }

    g.setColour(colourAt(palette::caption, alpha));
    drawLines(g, captionLines());

    const TextLine value = valueLine();
    g.setColour(colourAt(palette::text, alpha));
    g.setFont(value.font);
    g.drawText(value.text, value.box, value.justification, false);
}

std::vector<TextLine> Knob::captionLines() const
{
    const KnobMetrics& m = compact ? knobMetricsOf(sizeClass) : looseMetrics;
    // The caption box starts 4 px under the ring; the value box starts 1 px (compact) or 2 px
    // (loose) below its bottom.
    const juce::Rectangle<float> box(0.0f, static_cast<float>(m.ringDiameter + 4), static_cast<float>(getWidth()),
                                     static_cast<float>(m.captionHeight));
    const juce::Font font = uiFont(static_cast<float>(m.captionFontHeight), true);
    // Classes 1 to 3 (caption heights 13, 12, 11) take this branch; class 0 (24) and loose knobs,
    // not being compact, get the kerned font.
    if (compact && m.captionHeight < 20) {
        const juce::String text = abbreviateCaption(caption, m.captionCharLimit).toUpperCase();
        return placeLines(layoutWords(text, font, box.getWidth(), 1, knobMinimumScale), box,
                          juce::Justification::centredTop, knobMinimumScale);
    }
    const juce::Font kerned = font.withExtraKerningFactor(kerning);
    const juce::String text = caption.toUpperCase();
    // Compact class 0 allows two lines; a loose knob gets one line, centred vertically rather than
    // top-aligned.
    if (compact)
        return placeLines(layoutWords(text, kerned, box.getWidth(), 2, knobMinimumScale), box,
                          juce::Justification::centredTop, knobMinimumScale);
    return placeLines(layoutWords(text, kerned, box.getWidth(), 1, knobMinimumScale), box, juce::Justification::centred,
                      knobMinimumScale);
}

TextLine Knob::valueLine()
{
    // Shrunk (down to 0.6) to the width, then cut without an ellipsis.
    const KnobMetrics& m = compact ? knobMetricsOf(sizeClass) : looseMetrics;
    const float w = static_cast<float>(getWidth());
    const float v = static_cast<float>(m.valueHeight);
    const float top = static_cast<float>(m.ringDiameter + 6 + m.captionHeight - (compact ? 1 : 0));
    juce::String text = getTextFromValue(getValue());
    if (!stepLabels.empty())
        text = shortStepLabel(text);
    juce::Font font = uiFont(0.78f * v, true);
    // 2 px of margin per side, never under 16 px.
    const float available = std::max(w - 4.0f, 16.0f);
    const float measured = std::ceil(textWidth(font, text));
    float scale = 1.0f;
    // With width 60 the space is 56; text measuring 50 needs 68, so scale = 38/50 = 0.76. Text
    // measuring 90 gives 0.42, and the font stops at 0.6 of its height.
    if (measured + 18.0f > available && measured > 0.0f) {
        scale = (available - 18.0f) / measured;
        if (scale < 1.0f)
            font = font.withHeight(std::clamp(std::max(scale, 0.6f) * font.getHeight(), 0.1f, 10000.0f));
    }
    // At least twice the value height wide (28 px for v = 14) and never wider than the space; the
    // example above gives 0.76*50+18 = 56.
    const float boxWidth = std::min(std::max(std::min(scale, 1.0f) * measured + 18.0f, 2.0f * v), available);
    return {text, font, {w / 2.0f - boxWidth / 2.0f, top, boxWidth, v}, 1.0f, juce::Justification::centred};
}

} // namespace qv::ui
