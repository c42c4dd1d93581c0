/*
 * Tests the Knob rotary control and the free helpers it uses: construction defaults, step labels,
 * the reset value kept inside the range, percent and number texts, tooltips, label and caption
 * shortening, size-class metrics, mouse, wheel and key handling, and painted pixels. The plain
 * tests call the knob's handlers such as mouseDown, mouseDrag and mouseDoubleClick directly, with
 * events built by the test support helpers, so they need no window. The KnobPaintTest cases render
 * the knob with snapshot and compare single pixel colours, ink bounds or whole clipped regions
 * against a second rendering. Only the real-focus test needs a display, and it skips itself when
 * there is none.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Knob.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::mouseEvent;
using test::inkBounds;
using test::snapshot;
using test::strongestPixel;

using test::leftButton;
// Left button held with Shift down. The Shift tests pass it on drags to switch the drag scale from
// 150 to 600 pixels for the full range.
const juce::ModifierKeys shiftDrag(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Six labels, so setSteps gives a range of 0..5 with interval 1. Index 0 ("Auto") is what negative
// and NaN values show, and index 5 is where larger values clamp.
std::vector<juce::String> gateSteps()
{
    return {"Auto", "40 %", "60 %", "80 %", "100 %", "130 %"};
}

// A knob painted as if it had keyboard focus.
class FocusedKnob final : public Knob {
public:
    using Knob::Knob;
    // Passing true makes paintKnob draw the focus ellipse, so the focus ring can be checked
    // without real keyboard focus and without a display.
    void paint(juce::Graphics& g) override { paintKnob(g, true); }
};

// True when both images show the same pixels in the area.
bool samePixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Only the clipped area is compared, so two renderings may differ elsewhere. The tests use
    // this to show that a long caption or label paints exactly like its shortened form.
    return test::sameImages(a.getClippedImage(area), b.getClippedImage(area));
}

// The fixture shared by every test that renders text; the plain TEST cases use no fixture.
class KnobPaintTest : public test::UiFontsTest {};

TEST(KnobTest, ConstructorSettings)
{
    Knob knob("Swing");
    EXPECT_EQ(knob.caption, "Swing");
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob.getRotaryParameters();
    // The arc starts at 1.25π and ends at 2.75π, measured clockwise from twelve o'clock. That is
    // 225° to 495° (135°), so the 270° sweep leaves a 90° gap at the bottom, and stopAtEnd keeps a
    // drag from wrapping past either end.
    EXPECT_FLOAT_EQ(rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ(rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE(rotary.stopAtEnd);
    // 150 pixels of vertical drag cover the whole range; VerticalDragCoversTheRangeIn150Pixels
    // traces this.
    EXPECT_EQ(knob.getMouseDragSensitivity(), 150);
    EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE(knob.getWantsKeyboardFocus());
    EXPECT_EQ(knob.accent.getARGB(), 0xFF8A6BFFu);
    EXPECT_FALSE(knob.compact);
    EXPECT_FALSE(knob.showPercent);
    EXPECT_EQ(knob.sizeClass, 0);
    EXPECT_TRUE(knob.stepLabels.empty());
    // Range, interval and value stay the slider's own.
    EXPECT_EQ(knob.getMinimum(), juce::Slider().getMinimum());
    EXPECT_EQ(knob.getMaximum(), juce::Slider().getMaximum());

    // setLabel writes the public caption field, which the tooltip and the painted caption read.
    knob.setLabel("Groove");
    EXPECT_EQ(knob.caption, "Groove");
}

TEST(KnobTest, StepsSetRangeAndDoubleClick)
{
    // setSteps turns the label list into the index range 0..n-1 with interval 1, and
    // getTextFromValue picks a label by the rounded, clamped index. For example, 2.5 rounds up to
    // index 3 ("80 %"), while 2.49 gives index 2.
    Knob knob("Gate");
    knob.setSteps(gateSteps());
    EXPECT_EQ(knob.getMinimum(), 0.0);
    EXPECT_EQ(knob.getMaximum(), 5.0);
    EXPECT_EQ(knob.getInterval(), 1.0);
    EXPECT_EQ(knob.getTextFromValue(2.5), "80 %") << "halves round away from zero";
    EXPECT_EQ(knob.getTextFromValue(2.49), "60 %");
    EXPECT_EQ(knob.getTextFromValue(-3.0), "Auto");
    EXPECT_EQ(knob.getTextFromValue(9.0), "130 %");
    EXPECT_EQ(knob.getTextFromValue(std::numeric_limits<double>::quiet_NaN()), "Auto");

    Knob seven("Voicing");
    // The range and the reset value 2.0 set here come before setSteps. The later double-click
    // lands on 0, although 2 lies inside 0..6, so setSteps does not keep that earlier reset value.
    seven.setRange(-4.0, 4.0, 0.5);
    seven.setDoubleClickReturnValue(true, 2.0);
    seven.setSteps({"Close", "Open / spread", "Drop 2", "Drop 3", "Drop 2&4", "Shell (1-3-7)", "Quartal"});
    EXPECT_EQ(seven.getMinimum(), 0.0);
    EXPECT_EQ(seven.getMaximum(), 6.0);
    EXPECT_EQ(seven.getInterval(), 1.0);
    seven.setValue(5.0);
    seven.mouseDoubleClick(mouseEvent(seven, {30, 20}, leftButton, {30, 20}, 2));
    EXPECT_EQ(seven.getValue(), 0.0);

    // A reset value set after setSteps is honoured.
    seven.setDoubleClickReturnValue(true, 3.0); // the owner's own reset step
    seven.setValue(5.0);
    seven.mouseDoubleClick(mouseEvent(seven, {30, 20}, leftButton, {30, 20}, 2));
    EXPECT_EQ(seven.getValue(), 3.0);

    // Alt+click is the single-click form of the same reset.
    seven.setValue(5.0);
    seven.mouseDown(mouseEvent(seven, {30, 20}, leftButton.withFlags(juce::ModifierKeys::altModifier), {30, 20}));
    EXPECT_EQ(seven.getValue(), 3.0);

    // An empty list is stored but changes nothing else; a single label works.
    Knob empty("Rate");
    empty.setRange(0.0, 2.0, 0.25);
    empty.setDoubleClickReturnValue(false, 1.0);
    empty.setSteps({});
    EXPECT_EQ(empty.getMaximum(), 2.0);
    EXPECT_EQ(empty.getInterval(), 0.25);
    EXPECT_FALSE(empty.isDoubleClickReturnEnabled());
    // With no labels the slider's own number text applies; interval 0.25 gives two decimals, hence
    // "1.50".
    EXPECT_EQ(empty.getTextFromValue(1.5), "1.50");

    Knob single("Mode");
    // One label gives the range 0..0, so setValue(3.0) clamps to 0 and the text is that single
    // label.
    single.setSteps({"Only"});
    single.setValue(3.0);
    EXPECT_EQ(single.getValue(), 0.0);
    EXPECT_EQ(single.getTextFromValue(single.getValue()), "Only");
}

TEST(KnobTest, DoubleClickLandsInsideTheRange)
{
    // The reset value 0 (or the owner's own) is clamped into whatever range
    // the knob has, so a double-click and Alt+click always reset.
    struct Case {
        double minimum, maximum;
        double reset; // what a double-click gives
    };
    // Each reset is 0 clamped into [minimum, maximum]. For example, -12..-3 gives -3 and 40..300
    // gives 40.
    const Case cases[] = {
        {0.0, 1.0, 0.0}, {-1.0, 1.0, 0.0}, {0.5, 2.0, 0.5}, {-12.0, -3.0, -3.0}, {40.0, 300.0, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.minimum) + " .. " + juce::String(c.maximum));
        Knob knob("Tempo");
        // Interval 0 is a continuous range, so the reset is compared exactly with no snapping.
        knob.setRange(c.minimum, c.maximum, 0.0);
        EXPECT_EQ(knob.getDoubleClickReturnValue(), c.reset);
        // The value starts three quarters up the range, away from the reset, so the double-click
        // visibly moves it.
        knob.setValue(c.maximum - 0.25 * (c.maximum - c.minimum), juce::dontSendNotification);
        knob.mouseDoubleClick(mouseEvent(knob, {30, 20}, leftButton, {30, 20}, 2));
        EXPECT_EQ(knob.getValue(), c.reset);
        knob.setValue(c.maximum, juce::dontSendNotification);
        knob.mouseDown(mouseEvent(knob, {30, 20}, leftButton.withFlags(juce::ModifierKeys::altModifier), {30, 20}));
        EXPECT_EQ(knob.getValue(), c.reset);
    }

    // The other range setters do the same, and the value asked for is kept:
    // a later range that holds it gets it back.
    Knob knob("Octave");
    // The requested reset is 3. Range 5..9 clamps it to 5, and range -8..1 clamps it to 1. Range
    // 0..6 holds 3 again, so the stored request comes back.
    knob.setDoubleClickReturnValue(true, 3.0);
    knob.setRange(juce::Range<double>(5.0, 9.0), 1.0);
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 5.0);
    knob.setNormalisableRange({-8.0, 1.0, 0.5});
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 1.0);
    knob.setRange(0.0, 6.0, 1.0);
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 3.0);
    // A request below the range is clamped at once: -2 in 0..6 gives 0.
    knob.setDoubleClickReturnValue(true, -2.0);
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 0.0);
    knob.setValue(4.0, juce::dontSendNotification);
    knob.mouseDoubleClick(mouseEvent(knob, {30, 20}, leftButton, {30, 20}, 2));
    EXPECT_EQ(knob.getValue(), 0.0);

    // A switched-off reset stays off through range changes.
    knob.setDoubleClickReturnValue(false, 0.0);
    // Changing the range after the reset is switched off must not switch it back on.
    knob.setRange(2.0, 4.0, 0.0);
    EXPECT_FALSE(knob.isDoubleClickReturnEnabled());
    knob.setValue(3.5, juce::dontSendNotification);
    knob.mouseDoubleClick(mouseEvent(knob, {30, 20}, leftButton, {30, 20}, 2));
    // The double-click leaves the value at 3.5 because the reset is off.
    EXPECT_EQ(knob.getValue(), 3.5);
}

TEST(KnobTest, PercentAndNumberTexts)
{
    struct Case {
        double value;
        const char* text;
    };
    // percentText multiplies by 100 and rounds. Exact halves go to the even neighbour: 0.125 gives
    // 12.5, shown as 12, and 0.375 gives 37.5, shown as 38. This differs from stepIndex, which
    // rounds halves away from zero. NaN and infinity both show "0 %".
    const Case cases[] = {
        {0.13, "13 %"},   {0.125, "12 %"},   {0.135, "14 %"}, {0.375, "38 %"}, {0.25, "25 %"},
        {-0.125, "-12 %"}, {-0.135, "-14 %"}, {1.0, "100 %"},  {0.0, "0 %"},    {0.0625, "6 %"},
        {std::numeric_limits<double>::quiet_NaN(), "0 %"}, {std::numeric_limits<double>::infinity(), "0 %"},
    };
    Knob knob("Chance");
    knob.setRange(0.0, 1.0, 0.0);
    knob.showPercent = true;
    for (const auto& c : cases) {
        EXPECT_EQ(percentText(c.value), c.text) << c.value;
        EXPECT_EQ(knob.getTextFromValue(c.value), c.text) << c.value;
    }
    // The magnitude is held at 10^15 per cent, so 1e20 shows as 1000000000000000.
    EXPECT_EQ(percentText(1.0e20), "1000000000000000 %") << "held, never undefined";

    // Without the flag: the slider's number text, or the owner's function.
    knob.showPercent = false;
    // Interval 0.01 gives the slider two decimals, and the suffix is appended after the number.
    knob.setRange(0.0, 1.0, 0.01);
    EXPECT_EQ(knob.getTextFromValue(0.13), "0.13");
    knob.setTextValueSuffix(" dB");
    EXPECT_EQ(knob.getTextFromValue(0.5), "0.50 dB");
    knob.setTextValueSuffix({});
    // An owner-set textFromValueFunction replaces the slider's number text when showPercent is
    // off.
    knob.textFromValueFunction = [](double v) { return juce::String(v * 10.0, 1) + " st"; };
    EXPECT_EQ(knob.getTextFromValue(0.5), "5.0 st");

    // Step labels win over the percent flag.
    knob.showPercent = true;
    // With step labels present, the label is shown even though showPercent is true.
    knob.setSteps({"Off", "On"});
    EXPECT_EQ(knob.getTextFromValue(1.0), "On");
}

TEST(KnobTest, TooltipJoinsCaptionValueAndText)
{
    // The tooltip is "caption: value text". Any tooltip set with setTooltip follows after a
    // newline, and an empty caption drops the "caption: " prefix.
    Knob knob("Gate");
    knob.setSteps(gateSteps());
    EXPECT_EQ(knob.getTooltip(), "Gate: Auto");
    knob.setTooltip("Held");
    EXPECT_EQ(knob.getTooltip(), "Gate: Auto\nHeld");
    // The tooltip is rebuilt from the current value, so index 4 now reads "100 %".
    knob.setValue(4.0);
    EXPECT_EQ(knob.getTooltip(), "Gate: 100 %\nHeld");
    knob.setLabel({});
    EXPECT_EQ(knob.getTooltip(), "100 %\nHeld");
    knob.setTooltip({});
    EXPECT_EQ(knob.getTooltip(), "100 %");

    Knob percent("Approach chance");
    percent.setRange(0.0, 1.0);
    percent.showPercent = true;
    // The value 0.125 shows as "12 %", following the half-to-even rule traced above.
    percent.setValue(0.125);
    EXPECT_EQ(percent.getTooltip(), "Approach chance: 12 %") << "the tooltip keeps the long caption";
}

TEST(KnobTest, StepLabelsShownShort)
{
    struct Case {
        const char* label;
        const char* shown;
    };
    // shortStepLabel first looks for an exact, case-sensitive match in stepLabelAbbreviations.
    // Otherwise a label of up to eight characters is kept, and a longer one becomes its first
    // seven characters plus a full stop. Length is counted in characters, not UTF-8 bytes.
    const Case cases[] = {
        {"Piano pop (LH root+5th, RH triad)", "PIANO"},
        {"Up-Down", "UP-DN"},
        {"Straight", "STRGHT"},
        {"Supersaw stack", "S.SAW"},
        {"Supersaw", "S.SAW"},
        {"Ornaments", "ORN"},
        {"Eighth triplet", "Eighth ."},   // 14 characters, no match: first seven and a full stop
        {"Dotted 8", "Dotted 8"},         // 8 characters stay
        {"Quarter", "QRTR"},
        {"quarter", "quarter"},           // case matters
        {"Up-Down ", "Up-Down "},         // exact match only
        {"Überschlag", "Übersch."},      // characters, not bytes
        {"Öffnende", "Öffnende"},         // 8 characters in 9 bytes
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortStepLabel(juce::String::fromUTF8(c.label)), juce::String::fromUTF8(c.shown)) << c.label;
    // The two tables' sizes are pinned here, so adding or removing an entry fails this test until
    // the counts are updated.
    EXPECT_EQ(stepLabelAbbreviations.size(), 36u);
    EXPECT_EQ(captionAbbreviations.size(), 14u);
}

TEST(KnobTest, CaptionAbbreviation)
{
    struct Case {
        const char* caption;
        int limit;
        const char* shown;
    };
    // A caption within the limit comes back unchanged. Otherwise the shortening steps are tried in
    // turn. "Octave chance" at 10 becomes "Oct chance", exactly 10 characters, so " chance" stays;
    // at 8 it is still too long, so " chance" is also dropped, leaving "Oct".
    const Case cases[] = {
        {"Approach chance", 9, "Approach"},
        {"Swing", 8, "Swing"},
        {"Register", 8, "Register"},                  // exactly the limit
        {"Density (notes per bar)", 9, "Density"},    // parenthesised part dropped
        {"Hold (a) more (b)", 9, "Hold"},             // through the last ")"
        {"Range) x (y", 9, "Range) x (y"},            // the last ")" lies before " ("
        {"Counter-melody", 9, "Counter"},
        {"Velocity jitter", 9, "Vel jitter"},         // still too long: squeezed when drawn
        {"Octave chance", 8, "Oct"},                  // " chance" dropped last
        {"Octave chance", 10, "Oct chance"},
        {"Velocity Velocity", 9, "Vel Vel"},          // every occurrence
        {"Kick duck", 8, "Kick duck"},
        {"Ornaments", 8, "Orn."},
        {"Passing tones chance", 9, "Passing"},
        {"Hi-hat grid", 8, "Hat grid"},
        {"Walk chance", 9, "Walk"},
        {"Octave chance", 14, "Octave chance"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(abbreviateCaption(c.caption, c.limit), c.shown) << c.caption << " at " << c.limit;
}

TEST(KnobTest, MetricsRowsAndClamping)
{
    // knobMetricsOf returns one row of the knobMetrics table per size class, 0 to 3.
    EXPECT_EQ(knobMetricsOf(0).ringDiameter, 44);
    EXPECT_EQ(knobMetricsOf(1).captionCharLimit, 9);
    EXPECT_EQ(knobMetricsOf(2).choiceButtonHeight, 30);
    EXPECT_EQ(knobMetricsOf(3).captionFontHeight, 9);
    EXPECT_EQ(knobMetricsOf(3).gap, 2);
    // Out-of-range classes clamp to the first or last row. The check compares addresses, so it is
    // a reference into the table, not a copy.
    EXPECT_EQ(&knobMetricsOf(-5), &knobMetrics[0]);
    EXPECT_EQ(&knobMetricsOf(9), &knobMetrics[3]);
}

TEST(KnobTest, StepIndexRoundsHalvesAwayAndClamps)
{
    // stepIndex rounds halves away from zero and clamps to 0..count-1.
    EXPECT_EQ(stepIndex(2.5, 6), 3);
    EXPECT_EQ(stepIndex(2.4999, 6), 2);
    EXPECT_EQ(stepIndex(-0.5, 6), 0);
    EXPECT_EQ(stepIndex(-3.0, 6), 0);
    EXPECT_EQ(stepIndex(9.0, 6), 5);
    // 1.0e300 still gives the last index, so the clamp holds for values far beyond int range. NaN
    // and a count of 0 both give 0.
    EXPECT_EQ(stepIndex(1.0e300, 6), 5);
    EXPECT_EQ(stepIndex(std::numeric_limits<double>::quiet_NaN(), 6), 0);
    EXPECT_EQ(stepIndex(3.0, 0), 0);
}

TEST(KnobTest, VerticalDragCoversTheRangeIn150Pixels)
{
    Knob knob("Level");
    knob.setBounds(0, 0, 60, 80);
    knob.setRange(0.0, 1.0);
    int changes = 0;
    knob.onValueChange = [&] { ++changes; };

    const juce::Point<float> press(30, 100);
    // The press at y 100 is the anchor. Each drag measures its vertical distance from it: 75 px up
    // over 150 px is 0.5 of the range.
    knob.mouseDown(mouseEvent(knob, press, leftButton, press));
    knob.mouseDrag(mouseEvent(knob, {30, 25}, leftButton, press));
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.5);
    knob.mouseDrag(mouseEvent(knob, {90, 25}, leftButton, press));
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.5) << "horizontal motion does nothing";
    // 300 px up would be 2.0, which clamps to 1.0. Dropping to y 130 is 30 px below the press,
    // which would be -0.2 and clamps to 0.
    knob.mouseDrag(mouseEvent(knob, {30, -200}, leftButton, press));
    EXPECT_DOUBLE_EQ(knob.getValue(), 1.0) << "stops at the end";
    knob.mouseDrag(mouseEvent(knob, {30, 130}, leftButton, press));
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.0) << "dragging down lowers, measured from the press";
    knob.mouseUp(mouseEvent(knob, {30, 130}, {}, press));
    // Three changes: 0.5, 1.0 and 0.0. The horizontal move left the value at 0.5 and fired no
    // notification.
    EXPECT_EQ(changes, 3);

    // A stepped knob snaps to its steps: 30 px a step with six steps.
    Knob gate("Gate");
    gate.setSteps(gateSteps());
    gate.mouseDown(mouseEvent(gate, press, leftButton, press));
    // 60 px up over 30 px a step is 2 steps, so the value is index 2.
    gate.mouseDrag(mouseEvent(gate, {30, 40}, leftButton, press));
    EXPECT_EQ(gate.getValue(), 2.0);
    gate.mouseDrag(mouseEvent(gate, {30, 56}, leftButton, press));
    EXPECT_EQ(gate.getValue(), 1.0) << "44 px is 1.47 steps";
    // The drag values round to the nearest step, so 1.47 steps gives 1 and 1.53 steps gives 2.
    gate.mouseDrag(mouseEvent(gate, {30, 54}, leftButton, press));
    EXPECT_EQ(gate.getValue(), 2.0) << "46 px is 1.53 steps";
}

TEST(KnobTest, ShiftRescalesTheWholeDragTo600Pixels)
{
    Knob knob("Level");
    knob.setRange(0.0, 1.0);
    const juce::Point<float> press(30, 300);

    knob.mouseDown(mouseEvent(knob, press, leftButton, press));
    // 30 px up at 150 px for the range gives 0.2.
    knob.mouseDrag(mouseEvent(knob, {30, 270}, leftButton, press));
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.2);
    // Shift pressed 60 px into the drag: the whole 60 px now count at 600 px.
    knob.mouseDrag(mouseEvent(knob, {30, 240}, shiftDrag, press));
    // The press point stays the anchor. The 60 px so far now count at 600 px, which is 0.1, so the
    // value drops back rather than continuing from 0.2.
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.1);
    EXPECT_EQ(knob.getMouseDragSensitivity(), 600);
    knob.mouseDrag(mouseEvent(knob, {30, 180}, shiftDrag, press));
    // 120 px at 600 px is 0.2.
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.2);
    // Released again: back to 150 px, still from the press point.
    knob.mouseDrag(mouseEvent(knob, {30, 180}, leftButton, press));
    // The same 120 px at 150 px is 0.8; the value jumps as soon as Shift is released.
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.8);
    knob.mouseUp(mouseEvent(knob, {30, 180}, {}, press));

    // A press with Shift starts fine; a later plain press is back to normal.
    knob.setValue(0.0);
    knob.mouseDown(mouseEvent(knob, press, shiftDrag, press));
    EXPECT_EQ(knob.getMouseDragSensitivity(), 600);
    knob.mouseDrag(mouseEvent(knob, {30, 150}, shiftDrag, press));
    // A press with Shift starts at 600 px: 150 px up gives 0.25.
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.25);
    knob.mouseUp(mouseEvent(knob, {30, 150}, {}, press));
    knob.mouseDown(mouseEvent(knob, press, leftButton, press));
    // The sensitivity is chosen again on each press, so a plain press returns to 150.
    EXPECT_EQ(knob.getMouseDragSensitivity(), 150);
}

TEST(KnobTest, DisabledKnobIgnoresTheMouse)
{
    Knob knob("Level");
    knob.setRange(0.0, 1.0);
    knob.setValue(0.3);
    knob.setEnabled(false);
    const juce::Point<float> press(30, 100);
    // None of the down, drag, double-click or wheel calls changes a disabled knob's value.
    knob.mouseDown(mouseEvent(knob, press, leftButton, press));
    knob.mouseDrag(mouseEvent(knob, {30, 0}, leftButton, press));
    knob.mouseDoubleClick(mouseEvent(knob, press, leftButton, press, 2));
    juce::MouseWheelDetails wheel{0.0f, 0.5f, false, false, false};
    knob.mouseWheelMove(mouseEvent(knob, press), wheel);
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.3);
}

TEST(KnobTest, WheelAndArrowKeys)
{
    juce::MouseWheelDetails up{0.0f, 0.1f, false, false, false};
    juce::MouseWheelDetails down{0.0f, -0.1f, false, false, false};

    Knob gate("Gate");
    gate.setSteps(gateSteps());
    // A stepped knob moves one step per wheel notch, however small the delta is. Seven notches
    // from 0 stop at index 5.
    for (int i = 0; i < 7; ++i)
        gate.mouseWheelMove(mouseEvent(gate, {20, 20}), up);
    EXPECT_EQ(gate.getValue(), 5.0) << "one step a notch, held at the last step";
    gate.mouseWheelMove(mouseEvent(gate, {20, 20}), down);
    EXPECT_EQ(gate.getValue(), 4.0);

    // keyPressed returns true for the arrow keys. Down lowers by one step and right raises by one.
    EXPECT_TRUE(gate.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(gate.getValue(), 3.0);
    EXPECT_TRUE(gate.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(gate.getValue(), 4.0);

    Knob level("Level");
    level.setRange(0.0, 1.0);
    // A continuous knob moves 0.15 of the range for a wheel deltaY of 1.0.
    level.mouseWheelMove(mouseEvent(level, {20, 20}), juce::MouseWheelDetails{0.0f, 1.0f, false, false, false});
    EXPECT_NEAR(level.getValue(), 0.15, 1e-12);
}

TEST_F(KnobPaintTest, RingTrackValueArcAndDisabledAlpha)
{
    Knob knob("Level");
    knob.setBounds(0, 0, 80, 80);
    knob.setRange(0.0, 1.0);
    // The ring's top: centre (40, 24), radius 16.5, 3.67 px wide.
    knob.setValue(0.0);
    // At value 0 the top of the ring shows only the darkAccent track; at value 1 the value arc
    // covers it in the accent colour.
    EXPECT_TRUE(argbNear(argbAt(snapshot(knob), 39, 7), palette::darkAccent, 2));
    knob.setValue(1.0);
    EXPECT_TRUE(argbNear(argbAt(snapshot(knob), 39, 7), palette::accent, 2));
    // Half-transparent accent, yet the expected pixel is opaque 0xFF4FD1A5.
    knob.accent = juce::Colour(0x804FD1A5u); // the accent's own alpha is not used
    EXPECT_TRUE(argbNear(argbAt(snapshot(knob), 39, 7), 0xFF4FD1A5u, 2));
    // Half way the arc ends at the top: nine o'clock is value, three o'clock
    // still track.
    knob.setValue(0.5);
    const auto half = snapshot(knob);
    EXPECT_TRUE(argbNear(argbAt(half, 23, 23), 0xFF4FD1A5u, 3)) << "left";
    EXPECT_TRUE(argbNear(argbAt(half, 56, 23), palette::darkAccent, 3)) << "right";

    knob.setEnabled(false);
    const auto dim = snapshot(knob);
    // Disabled parts are drawn at 0.4 alpha. The track alone is 0.4 × 255 = 102 (0x66). The arc
    // over the track combines to 1 − 0.6 × 0.6 = 0.64, which is 163 (0xA3).
    EXPECT_TRUE(argbNear(argbAt(dim, 23, 23), 0xA34B9C89u, 3)) << "value arc over the track, each at 0.4";
    EXPECT_TRUE(argbNear(argbAt(dim, 56, 23), 0x6644445Au, 3));
    // The caption and value rows each reach alpha 102, the same 0.4 factor.
    EXPECT_NEAR(juce::Colour(strongestPixel(dim, {0, 48, 80, 14})).getAlpha(), 102, 4) << "caption at 0.4";
    EXPECT_NEAR(juce::Colour(strongestPixel(dim, {0, 64, 80, 14})).getAlpha(), 102, 4) << "value at 0.4";
}

TEST_F(KnobPaintTest, FocusRingOnlyWhenEnabled)
{
    FocusedKnob knob("Level");
    knob.setBounds(0, 0, 80, 80);
    knob.setRange(0.0, 1.0);
    Knob plain("Level");
    plain.setBounds(0, 0, 80, 80);
    plain.setRange(0.0, 1.0);

    // Left edge of the focus ellipse (17, 1, 46, 46) at mid height; the ring
    // itself stays further in.
    const auto focused = snapshot(knob);
    // The focus ellipse has the ring's centre (40, 24) and is 46 px across, 2 px more than the 44
    // px class-0 ring. Its left edge at x 17 carries the accent at high alpha.
    EXPECT_GT(juce::Colour(argbAt(focused, 17, 24)).getAlpha(), 150);
    EXPECT_TRUE(argbNear(argbAt(focused, 17, 24) | 0xFF000000u, palette::accent, 2));
    // Neither a knob painted without focus nor a disabled focused knob shows anything at that
    // pixel.
    EXPECT_EQ(argbAt(snapshot(plain), 17, 24), 0u);
    knob.setEnabled(false);
    EXPECT_EQ(argbAt(snapshot(knob), 17, 24), 0u);

    // Compact sizes move it with the ring: class 3 is 32 px, box (23, 1, 34, 34).
    knob.setEnabled(true);
    knob.compact = true;
    knob.sizeClass = 3;
    // The class-3 box (23, 1, 34, 34) has its mid height at y 18, so (23, 18) is the left edge of
    // the moved ellipse.
    EXPECT_GT(juce::Colour(argbAt(snapshot(knob), 23, 18)).getAlpha(), 150);
}

TEST_F(KnobPaintTest, RealKeyboardFocusDrawsTheRing)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    Knob knob("Level");
    knob.setRange(0.0, 1.0);
    knob.setBounds(0, 0, 80, 80);
    // Real focus needs the knob on the desktop, so it is removed at the end.
    ASSERT_TRUE(test::showWithKeyboardFocus(knob));
    EXPECT_GT(juce::Colour(argbAt(snapshot(knob), 17, 24)).getAlpha(), 150);
    knob.removeFromDesktop();
}

TEST_F(KnobPaintTest, CaptionsAreAbbreviatedOnlyInSmallClasses)
{
    auto paintCaption = [](const juce::String& caption, bool compact, int sizeClass, int width = 70) {
        Knob knob(caption);
        knob.compact = compact;
        knob.sizeClass = sizeClass;
        knob.setBounds(0, 0, width, 90);
        return snapshot(knob);
    };
    // Class 1: caption box (0, 44, W, 13), abbreviated, one line.
    const juce::Rectangle<int> class1Caption(0, 44, 70, 13);
    // Each abbreviated caption is compared with a caption already in its short form. Class 1 gives
    // "Approach" and class 3 gives "Oct".
    EXPECT_TRUE(samePixels(paintCaption("Approach chance", true, 1), paintCaption("Approach", true, 1), class1Caption));
    EXPECT_TRUE(samePixels(paintCaption("Octave chance", true, 3), paintCaption("Oct", true, 3), {0, 36, 70, 11}));
    const auto ink = inkBounds(paintCaption("Approach chance", true, 1), class1Caption);
    ASSERT_TRUE(ink);
    // The ink stays within the 13 px box, so the caption is a single line.
    EXPECT_LE(ink->getBottom(), 44 + 13);
    EXPECT_TRUE(argbNear(strongestPixel(paintCaption("Approach", true, 1), class1Caption), palette::caption, 8));

    // Class 0 keeps the whole caption, in up to two centred lines at the top
    // of its 24 px box.
    const auto twoLines = inkBounds(paintCaption("Variation every", true, 0, 60), {0, 48, 60, 24});
    const auto oneLine = inkBounds(paintCaption("Var", true, 0, 60), {0, 48, 60, 24});
    ASSERT_TRUE(twoLines && oneLine);
    // A second line adds more than 6 px of ink height over a single-line caption.
    EXPECT_GT(twoLines->getHeight(), oneLine->getHeight() + 6) << "wrapped onto a second line";
    EXPECT_LE(oneLine->getY(), 52) << "at the top";

    // Not compact: one centred line in (0, 48, W, 14), never abbreviated.
    EXPECT_FALSE(samePixels(paintCaption("Approach chance", false, 1, 120), paintCaption("Approach", false, 1, 120),
                            {0, 48, 120, 14}));
    const auto loose = inkBounds(paintCaption("Swing", false, 0), {0, 44, 70, 20});
    ASSERT_TRUE(loose);
    EXPECT_GE(loose->getY(), 48);
    EXPECT_LE(loose->getBottom(), 62);
    // The ink is centred on x 35, half the 70 px width.
    EXPECT_NEAR(loose->getCentreX(), 35, 2);
}

// Captions break only between words and step down a pixel at a time to 8 px
// before they are shortened.
TEST_F(KnobPaintTest, CaptionsWrapBetweenWordsAndShrinkBeforeAnEllipsis)
{
    struct Case {
        const char* caption;
        bool compact;
        int sizeClass;
        int width;
        std::vector<juce::String> lines;
        float height; // the size the caption is set at
    };
    // The caption is set in capitals. Lines break only at spaces, and the font steps down from its
    // starting height until every word fits. When compact it may use two lines; when not compact
    // it uses one, so "APPROACH CHANCE" shrinks to 8 px.
    const Case cases[] = {
        {"Approach chance", true, 0, 48, {"APPROACH", "CHANCE"}, 9.0f}, // not "APPROAC" / "H CHANCE"
        {"Ornaments", true, 0, 48, {"ORNAMENTS"}, 8.0f},                // one word: smaller, not "ORNAME..."
        {"Lead octave", true, 0, 48, {"LEAD", "OCTAVE"}, 10.0f},
        {"Gate", true, 0, 48, {"GATE"}, 10.0f},
        {"Octave chance", true, 3, 48, {"OCT"}, 9.0f},                 // abbreviated first
        {"Approach chance", false, 0, 72, {"APPROACH CHANCE"}, 8.0f},  // one line when not compact
        {"Swing", false, 0, 72, {"SWING"}, 11.0f},
    };
    for (const auto& c : cases) {
        Knob knob(c.caption);
        knob.compact = c.compact;
        knob.sizeClass = c.sizeClass;
        knob.setBounds(0, 0, c.width, 90);
        // captionLines returns the text and font of each line. fitsAcross checks that a line fits
        // the available width.
        const auto lines = knob.captionLines();
        std::vector<juce::String> texts;
        for (const auto& line : lines) {
            texts.push_back(line.text);
            EXPECT_TRUE(fitsAcross(line)) << c.caption << ": " << line.text;
            EXPECT_FLOAT_EQ(line.font.getHeight(), c.height) << c.caption;
        }
        EXPECT_EQ(texts, c.lines) << c.caption;
    }

    // Too long even at 8 px: the rest of the caption goes on the last line,
    // which the drawing ends with an ellipsis.
    Knob tight("Velocity jitter amount");
    tight.setBounds(0, 0, 40, 90);
    const auto lines = tight.captionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "VELOCITY JITTER AMOUNT");
    EXPECT_FLOAT_EQ(lines[0].font.getHeight(), 8.0f);
    // "Velocity jitter amount" is checked in a 40 px box: even at the 8 px floor the line is too
    // wide, so it stays whole and fitsAcross is false.
    EXPECT_FALSE(fitsAcross(lines[0]));
}

TEST(KnobTest, SizeClassForAHeightKeepsTheValueTextInside)
{
    // compactKnobHeight gives the height a compact knob of a class needs. knobClassForHeight
    // returns the first class, from 0, whose height fits.
    EXPECT_EQ(compactKnobHeight(0), 87) << "the inspector's 48 x 87 cell";
    EXPECT_EQ(compactKnobHeight(3), 59);
    EXPECT_EQ(knobClassForHeight(87), 0);
    // 86 is one below class 0's 87, so class 1 is chosen.
    EXPECT_EQ(knobClassForHeight(86), 1);
    EXPECT_EQ(knobClassForHeight(65), 2);
    EXPECT_EQ(knobClassForHeight(60), 3);
    // When no class fits, it falls back to class 3.
    EXPECT_EQ(knobClassForHeight(20), 3) << "none fits: the smallest";
}

TEST_F(KnobPaintTest, ValueTextIsShortenedAndShrunkToTheWidth)
{
    auto paintValue = [](std::vector<juce::String> steps, int value, int width) {
        Knob knob("Voicing");
        knob.setSteps(std::move(steps));
        knob.setValue(value);
        knob.setBounds(0, 0, width, 80);
        return snapshot(knob);
    };
    // Value box of a loose knob: y 44 + 6 + 14, 14 high.
    const juce::Rectangle<int> valueRow(0, 64, 120, 14);
    // The stepped value text goes through shortStepLabel, so each long label paints exactly like
    // its short form.
    EXPECT_TRUE(samePixels(paintValue({"Close", "Piano pop (LH root+5th, RH triad)"}, 1, 120),
                           paintValue({"Close", "PIANO"}, 1, 120), valueRow));
    EXPECT_TRUE(samePixels(paintValue({"Close", "Eighth triplet"}, 1, 120), paintValue({"Close", "Eighth ."}, 1, 120), valueRow));
    EXPECT_TRUE(argbNear(strongestPixel(paintValue({"Up-Down"}, 0, 120), valueRow), palette::text, 8));

    // A continuous knob's percent text is not shortened.
    Knob percent("Chance");
    percent.setRange(0.0, 1.0);
    percent.showPercent = true;
    percent.setValue(0.13);
    percent.setBounds(0, 0, 120, 80);
    // The ink of "13 %" at full width serves as the height reference for the narrow case.
    const auto wide = inkBounds(snapshot(percent), valueRow);
    ASSERT_TRUE(wide);

    // In a narrow knob the text shrinks (down to 0.6 of its height) and stays
    // inside the available width.
    percent.setValue(1.0);
    percent.setBounds(0, 0, 34, 80);
    const auto narrow = inkBounds(snapshot(percent), {0, 64, 34, 14});
    ASSERT_TRUE(narrow);
    EXPECT_GE(narrow->getX(), 2);
    EXPECT_LE(narrow->getRight(), 32);
    // At 34 px wide, "100 %" is set smaller and its ink lies within 2..32, leaving 2 px at each
    // side.
    EXPECT_LT(narrow->getHeight(), wide->getHeight());

    // Compact: the value row moves up by one pixel (class 2: 36 + 6 + 12 - 1).
    Knob compact("Gate");
    compact.setSteps(gateSteps());
    compact.compact = true;
    compact.sizeClass = 2;
    compact.setBounds(0, 0, 60, 80);
    // The compact class-2 value row starts at y 53, and its ink stays within the 12 px below that.
    const auto row = inkBounds(snapshot(compact), {0, 53, 60, 27});
    ASSERT_TRUE(row);
    EXPECT_GE(row->getY(), 53);
    EXPECT_LE(row->getBottom(), 53 + 12);
}

} // namespace
} // namespace qv::ui
