#pragma once

// The interface's one rotary control. A knob is continuous (its owner sets a
// numeric range) or stepped (a list of step labels; the value is the step
// index). It draws its own ring, caption and value text and has no text box.
// In its compact form (inside the inspector) it is drawn at one of four size
// classes, with shortened captions.

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::ui {

// One size class of the compact knob, in px. The knob uses the first five
// columns; the inspector's layout uses the cell heights and the last three.
struct KnobMetrics {
    int ringDiameter;
    int captionHeight;
    int captionCharLimit; // bytes of the caption before it is abbreviated
    int captionFontHeight;
    int valueHeight;
    int choiceButtonHeight;
    int smallButtonHeight;
    int gap;
};

// Size classes 0 (largest) to 3.
inline constexpr std::array<KnobMetrics, 4> knobMetrics{{
    {44, 24, 14, 10, 14, 38, 24, 4},
    {40, 13, 9, 10, 13, 34, 22, 3},
    {36, 12, 9, 10, 12, 30, 20, 3},
    {32, 11, 8, 9, 11, 28, 18, 2},
}};

// The row of a size class, the class clamped to 0..3.
const KnobMetrics& knobMetricsOf(int sizeClass);

// The height a compact knob of a size class draws in: ring, caption and value
// text.
int compactKnobHeight(int sizeClass);

// The largest size class whose compact knob fits in `height` px; 3 when none
// does.
int knobClassForHeight(int height);

using TextPair = std::pair<std::string_view, std::string_view>;

// Long caption words and their short forms, applied in this order.
extern const std::array<TextPair, 14> captionAbbreviations;

// Step labels and how a stepped knob shows them (exact, case-sensitive match).
extern const std::array<TextPair, 36> stepLabelAbbreviations;

// A compact knob's caption shortened to `limit` bytes where the rules allow:
// unchanged when it fits; else a parenthesised part from " (" through the last
// ")" is dropped and the blanks trimmed, then each caption abbreviation is
// applied while the text is still too long, then every " chance" is dropped
// while it still is. The result can stay longer than the limit (the drawing
// squeezes it). Not upper-cased.
juce::String abbreviateCaption(const juce::String& caption, int limit);

// How a stepped knob prints a step label: the table's short form on an exact
// match, else a label of more than 8 characters (code points) cut to its first
// 7 and a ".", else the label itself.
juce::String shortStepLabel(const juce::String& label);

// The step a value stands for in a list of `count` steps: the value rounded to
// the nearest integer (halves away from zero), clamped to 0 .. max(count - 1,
// 0). A value that is not a number counts as 0.
int stepIndex(double value, int count);

// The rotary settings the knob and the labelled bar share: vertical dragging
// (up increases, horizontal motion does nothing), no text box, a 270-degree
// sweep from lower left over the top to lower right that stops at the ends,
// 150 px of drag for the full range, keyboard focus.
void setUpRotary(juce::Slider& slider);

// Sets the full-range drag distance for a press or drag with these modifiers:
// 600 px while Shift is held (fine), else 150 px. The slider measures a drag
// from the press point, so changing it mid-drag rescales the whole drag.
void setDragDistance(juce::Slider& slider, const juce::ModifierKeys& mods);

class Knob : public juce::Slider {
public:
    explicit Knob(const juce::String& caption);
    ~Knob() override;

    // Replaces the caption and repaints.
    void setLabel(const juce::String& text);

    // Takes the step labels. A list that is not empty makes the range
    // 0 .. count - 1 with interval 1 and double-click back to step 0; an empty
    // list is stored but leaves range and double-click as they were.
    void setSteps(std::vector<juce::String> labels);

    // The slider's range and double-click settings. The knob remembers the
    // double-click value asked for (0 unless the owner sets another) and hands
    // the slider that value clamped into the current range, again whenever the
    // range changes: a double-click always lands inside the range, at its end
    // nearest the value asked for. (The slider itself ignores a double-click
    // whose value lies outside its range.)
    void setRange(double newMinimum, double newMaximum, double newInterval = 0);
    void setRange(juce::Range<double> newRange, double newInterval);
    void setNormalisableRange(juce::NormalisableRange<double> newRange);
    void setDoubleClickReturnValue(bool enabled, double value,
                                   juce::ModifierKeys singleClickModifiers = juce::ModifierKeys::altModifier);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // The step label at the rounded value (clamped to the list), the percent
    // text when showPercent is set, else the slider's own number text.
    juce::String getTextFromValue(double value) override;

    // The caption's lines as paint sets them under the ring: upper-cased (in
    // the compact classes 1 to 3 abbreviated first), on one line (two for a
    // compact knob of class 0), broken only between words; a caption too
    // wide is set a pixel smaller at a time, down to 8 px, before it is
    // shortened.
    std::vector<TextLine> captionLines() const;

    // The value text as paint sets it: shrunk towards 0.6 of its height to
    // the width, then cut without an ellipsis.
    TextLine valueLine();

    // "Caption: value text", or the value text alone without caption; a
    // tooltip text set with setTooltip follows on a new line.
    juce::String getTooltip() override;

    // Owners write these directly and repaint the knob themselves.
    juce::String caption;
    juce::Colour accent{0xFF8A6BFFu}; // value arc
    bool compact = false;             // drawn at sizeClass with the compact caption rules
    bool showPercent = false;         // a continuous knob reads as a percentage
    int sizeClass = 0;                // row of knobMetrics, read only when compact
    std::vector<juce::String> stepLabels; // empty: continuous

    // Full-range drag distances: normal, and with Shift held.
    static constexpr int dragPixels = 150;
    static constexpr int fineDragPixels = 600;

protected:
    // The painting behind paint(), with the focus ring drawn when `focused`
    // (paint passes keyboard focus and enabled).
    void paintKnob(juce::Graphics& g, bool focused);

private:
    // The double-click value asked for, clamped into the range; and handing it
    // to the slider.
    double clampedDoubleClickValue() const;
    void applyDoubleClickValue();

    double doubleClickValue_ = 0.0;
    juce::ModifierKeys doubleClickModifiers_{juce::ModifierKeys::altModifier};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

} // namespace qv::ui
