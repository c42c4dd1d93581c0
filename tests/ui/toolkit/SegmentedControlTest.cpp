/*
 * Checks SegmentedControl and StrumDirStack by calling their mouse, key and select handlers
 * directly and reading the public fields selectedId, value and hoveredIndex. Triplets is a fixed
 * four-segment control whose ids (10 to 40) differ from their indices, so a test can tell an id
 * from an index, and it logs each onChange call. The paint tests render paintControl offscreen
 * with focus forced on or off, then compare single pixels with palette colours. They also compare
 * whole images with a snapshot of the live component.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SegmentedControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::mouseEvent;
using test::paintImage;
using test::sameImages;
using test::snapshot;

using test::leftButton;

// The brightest pixel of an area (largest red + green + blue).
juce::Colour brightestPixel(const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts at colour 0 (transparent black, sum 0). An empty area or an all-black area therefore
    // returns it. The strict comparison keeps the first of equally bright pixels in row order.
    juce::Colour best(0u);
    const auto sum = [](juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (sum(image.getPixelAt(x, y)) > sum(best))
                best = image.getPixelAt(x, y);
    return best;
}

// A key code plus modifier flags with no text character, enough to drive keyPressed without a real
// keyboard.
juce::KeyPress key(int code, int mods = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(mods), 0);
}

// The triplets control: ids 10, 20, 30, 40 (not the indices), 104 x 24.
class Triplets final : public SegmentedControl {
public:
    Triplets()
    {
        // Each segment is {full label, short label, id}; the tooltip tests read the full label.
        segments = {{"Off", "Off", 10}, {"Mix (25 %)", "Mix", 20}, {"Fill (50 %)", "Fill", 30},
                    {"Whole (100 %)", "Whole", 40}};
        setSize(104, 24);
        // The callback reads selectedId, so each entry shows the id as it stood when the control
        // reported it.
        onChange = [this] { reported.push_back(selectedId); };
    }

    // Focus comes from the argument, not real keyboard focus, so the focus ring can be tested
    // without a display.
    juce::Image paintPosed(bool focused)
    {
        return paintImage(getWidth(), getHeight(), [&](juce::Graphics& g) { paintControl(g, focused); });
    }

    // Left-button press at mid height (y 12 of 24).
    void click(float x) { mouseDown(mouseEvent(*this, {x, 12}, leftButton, {x, 12})); }

    // Stays empty while onChange is unset or replaced.
    std::vector<std::int32_t> reported; // selectedId as onChange saw it
};

class SegmentedControlTest : public test::UiFontsTest {};

TEST_F(SegmentedControlTest, HitTestSplitsTheInnerWidth)
{
    // 104 px, 4 segments: each 25 px from x 2.
    Triplets control;
    struct Case {
        float x;
        int index;
    };
    // Segment i spans [2 + 25 i, 27 + 25 i). 26.9 is still index 0 and 27 starts index 1. 2 + 25 ×
    // 2.5 = 64.5 lies in [52, 77), so index 2. Points outside clamp to the end segments: 500 gives
    // 3, while 0 and -40 give 0.
    const Case cases[] = {{0, 0},     {2, 0},      {26.9f, 0}, {27, 1},   {2 + 25 * 2.5f, 2},
                          {76.9f, 2}, {77, 3},     {103, 3},   {500, 3},  {-40, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(control.segmentAt(c.x), c.index) << c.x;

    // At 4 px wide the 2 px insets leave no inner width, so no segment is hit.
    control.setSize(4, 24);
    EXPECT_EQ(control.segmentAt(2), -1);
    control.setSize(104, 24);
    // With no segments, even a point inside the control returns -1.
    control.segments.clear();
    EXPECT_EQ(control.segmentAt(50), -1);
}

TEST_F(SegmentedControlTest, ClicksSelectAndReportOnlyChanges)
{
    Triplets control;
    EXPECT_EQ(control.selectedId, 0);
    EXPECT_EQ(control.hoveredIndex, -1);
    EXPECT_TRUE(control.getWantsKeyboardFocus());

    // x 64.5 is index 2, so the stored id is 30, not 2.
    control.click(2 + 25 * 2.5f);
    EXPECT_EQ(control.selectedId, 30);
    EXPECT_EQ(control.reported, std::vector<std::int32_t>{30}) << "called once, after the id is stored";
    // x 60 also lies in [52, 77), so the segment is unchanged and nothing is reported.
    control.click(60);
    EXPECT_EQ(control.reported.size(), 1u) << "the selected segment again: no call";
    // x 0 clamps to index 0, id 10.
    control.click(0);
    EXPECT_EQ(control.selectedId, 10);
    EXPECT_EQ(control.reported.size(), 2u);

    // select() is the same path; out-of-range indices do nothing.
    control.select(4);
    // select takes an index; 4 and -1 both fall outside 0..3.
    control.select(-1);
    EXPECT_EQ(control.selectedId, 10);
    control.select(3);
    EXPECT_EQ(control.selectedId, 40);

    // An owner writing selectedId sends nothing; no callback set is fine.
    control.selectedId = 20;
    // The direct write above is not reported. A null onChange must not stop the click from storing
    // id 40, and reported stays at its three entries (30, 10, 40).
    control.onChange = nullptr;
    control.click(90);
    EXPECT_EQ(control.selectedId, 40);
    EXPECT_EQ(control.reported.size(), 3u);

    // Disabled (itself or through a parent): clicks change nothing.
    Triplets off;
    // A disabled parent makes the child report itself disabled, even though off was never disabled
    // itself.
    juce::Component parent;
    parent.addAndMakeVisible(off);
    parent.setEnabled(false);
    off.click(60);
    off.select(1);
    EXPECT_EQ(off.selectedId, 0);
    EXPECT_TRUE(off.reported.empty());
}

TEST_F(SegmentedControlTest, ArrowKeysMoveTheSelection)
{
    struct Case {
        const char* name;
        std::int32_t selected;
        juce::KeyPress press;
        bool consumed;
        std::int32_t after;
        bool reported;
    };
    // A selectedId that matches no segment (0) steps to the first segment for either arrow.
    // Stepping past either end is still consumed. Any modifier, or a non-horizontal key, is left
    // for others.
    const Case cases[] = {
        {"none, left", 0, key(juce::KeyPress::leftKey), true, 10, true},
        {"none, right", 0, key(juce::KeyPress::rightKey), true, 10, true},
        {"first, left", 10, key(juce::KeyPress::leftKey), true, 10, false},
        {"first, right", 10, key(juce::KeyPress::rightKey), true, 20, true},
        {"third, left", 30, key(juce::KeyPress::leftKey), true, 20, true},
        {"last, right", 40, key(juce::KeyPress::rightKey), true, 40, false},
        {"shift right", 20, key(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier), false, 20, false},
        {"ctrl left", 20, key(juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier), false, 20, false},
        {"alt right", 20, key(juce::KeyPress::rightKey, juce::ModifierKeys::altModifier), false, 20, false},
        {"up", 20, key(juce::KeyPress::upKey), false, 20, false},
        {"letter", 20, key('a'), false, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Triplets control;
        control.selectedId = c.selected;
        EXPECT_EQ(control.keyPressed(c.press), c.consumed);
        EXPECT_EQ(control.selectedId, c.after);
        EXPECT_EQ(control.reported.empty(), !c.reported);
    }

    // The current segment is the last one carrying the id.
    Triplets twins;
    // Ids become 10, 20, 20, 40, so selectedId 20 matches indices 1 and 2. Right lands on 40 only
    // if it steps from index 2.
    twins.segments[2].id = 20;
    twins.selectedId = 20;
    EXPECT_TRUE(twins.keyPressed(key(juce::KeyPress::rightKey)));
    EXPECT_EQ(twins.selectedId, 40);

    // Disabled: the key is consumed but nothing changes; no segments: not
    // consumed.
    Triplets off;
    off.selectedId = 20;
    off.setEnabled(false);
    EXPECT_TRUE(off.keyPressed(key(juce::KeyPress::rightKey)));
    EXPECT_EQ(off.selectedId, 20);
    EXPECT_TRUE(off.reported.empty());
    // A default control has no segments.
    SegmentedControl empty;
    EXPECT_FALSE(empty.keyPressed(key(juce::KeyPress::rightKey)));
}

TEST_F(SegmentedControlTest, HoverAndTooltip)
{
    Triplets control;
    control.setTooltip("Share of beats played as triplets");
    EXPECT_EQ(control.getTooltip(), "Share of beats played as triplets");
    // x 40 lies in segment 1, [27, 52).
    control.mouseMove(mouseEvent(control, {40, 12}));
    EXPECT_EQ(control.hoveredIndex, 1);
    // The hovered segment's full label comes first, then a newline, then the control's own
    // tooltip.
    EXPECT_EQ(control.getTooltip(), "Mix (25 %)\nShare of beats played as triplets");
    control.mouseMove(mouseEvent(control, {100, 12}));
    EXPECT_EQ(control.hoveredIndex, 3);
    // Leaving the control clears the hover, and the tooltip goes back to the plain text.
    control.mouseExit(mouseEvent(control, {120, 12}));
    EXPECT_EQ(control.hoveredIndex, -1);
    EXPECT_EQ(control.getTooltip(), "Share of beats played as triplets");

    // With no own tooltip the hovered label stands alone, with no trailing newline.
    control.setTooltip({});
    control.mouseMove(mouseEvent(control, {10, 12}));
    EXPECT_EQ(control.getTooltip(), "Off");
    // An index past the end gives an empty tooltip, not a read past the list.
    control.hoveredIndex = 9; // stale index after the owner shrank the list
    EXPECT_EQ(control.getTooltip(), "");
}

TEST_F(SegmentedControlTest, PaintsSelectionHoverAndFocus)
{
    // 104 x 24, segments 25 px wide from x 2, 20 px high from y 2. Probes at
    // mid height: (2 + 25 i + 1) is on a selected segment's outline (0.75 ..
    // 2.25 in), (2 + 25 i + 3) inside a segment, left of its label.
    Triplets control;
    control.selectedId = 20;
    control.hoveredIndex = 3;
    const auto image = control.paintPosed(false);
    // x 1 lies left of segment 0, so only the background shows.
    EXPECT_TRUE(argbNear(argbAt(image, 1, 12), palette::control, 0)) << "background pill";
    // (39, 2) is the top edge of segment 1, the selected one (id 20).
    EXPECT_TRUE(argbNear(argbAt(image, 39, 2), palette::accent, 0)) << "selected outline";
    EXPECT_TRUE(argbNear(argbAt(image, 30, 12), palette::control, 0)) << "selected fill";
    // (80, 12) lies inside segment 3, the hovered one.
    EXPECT_TRUE(argbNear(argbAt(image, 80, 12), palette::hover, 0)) << "hovered segment";
    EXPECT_TRUE(argbNear(argbAt(image, 55, 12), palette::control, 0)) << "plain segment";
    // The top edge at the boundary of segments 1 and 2; the focus ring lands here later.
    EXPECT_TRUE(argbNear(argbAt(image, 52, 0), palette::control, 0));

    // Labels: light accent on the selected segment, text colour elsewhere.
    const auto selectedLabel = brightestPixel(image, {31, 5, 17, 14});
    // Both areas sit inside a segment, right of the probe columns. A label tinted toward the
    // accent has blue well above red, while a text-coloured label is near grey.
    const auto plainLabel = brightestPixel(image, {56, 5, 17, 14});
    EXPECT_GT(selectedLabel.getBlue() - selectedLabel.getRed(), 0x30);
    EXPECT_LT(std::abs(plainLabel.getBlue() - plainLabel.getRed()), 0x10);

    // Hovering the selected segment adds nothing; focus adds the 1 px ring
    // along the edge.
    control.hoveredIndex = 1;
    const auto hoverSelected = control.paintPosed(false);
    control.hoveredIndex = -1;
    EXPECT_TRUE(sameImages(hoverSelected, control.paintPosed(false)));
    const auto focused = control.paintPosed(true);
    EXPECT_TRUE(argbNear(argbAt(focused, 52, 0), palette::text, 0));
    EXPECT_TRUE(argbNear(argbAt(focused, 52, 23), palette::text, 0));
    // The live control has no keyboard focus here, so its snapshot must equal the unfocused paint.
    EXPECT_TRUE(sameImages(snapshot(control), control.paintPosed(false)));

    // Nothing selected: no outline anywhere.
    control.selectedId = 0;
    // No segment carries id 0, so nothing counts as selected.
    const auto none = control.paintPosed(false);
    // These are the top-edge midpoints of segments 0 to 3 (2 + 25 i + 12).
    for (const int x : {14, 39, 64, 89})
        EXPECT_TRUE(argbNear(argbAt(none, x, 2), palette::control, 0)) << x;

    // Disabled: everything at alpha 0.4, no hover, no focus ring.
    control.selectedId = 20;
    // The hover and the forced focus are set so the test can check that disabling suppresses both.
    control.hoveredIndex = 3;
    control.setEnabled(false);
    const auto dim = control.paintPosed(true);
    // 0.4 × 255 = 102 = 0x66. The probe at y 0 shows the dimmed pill with no focus ring, and the
    // one at (80, 12) shows no hover fill. A tolerance of 2 covers rounding.
    EXPECT_TRUE(argbNear(argbAt(dim, 52, 0), 0x66000000u | (palette::control & 0xFFFFFFu), 2));
    EXPECT_TRUE(argbNear(argbAt(dim, 80, 12), 0x66000000u | (palette::control & 0xFFFFFFu), 2));
    const juce::Colour dimOutline(argbAt(dim, 39, 2));
    // The outline stays accent-blue but becomes translucent.
    EXPECT_GT(dimOutline.getBlue(), dimOutline.getRed() + 0x30) << "outline kept, translucent";
    EXPECT_LT(dimOutline.getAlpha(), 0xE0);

    // No segments: only the background pill.
    control.setEnabled(true);
    control.segments.clear();
    // Without segments nothing is selected or outlined, even though selectedId is still 20.
    EXPECT_TRUE(argbNear(argbAt(control.paintPosed(false), 39, 2), palette::control, 0));
}

TEST_F(SegmentedControlTest, KeyboardFocusDrawsTheRing)
{
    // Real keyboard focus needs a window on screen.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    Triplets control;
    // The live, focused control must paint like the forced-focus paint.
    ASSERT_TRUE(test::showWithKeyboardFocus(control));
    EXPECT_TRUE(sameImages(snapshot(control), control.paintPosed(true)));
    // Takes the control off the desktop before it is destroyed.
    control.removeFromDesktop();
}

class StrumDirStackTest : public SegmentedControlTest {};

TEST_F(StrumDirStackTest, RowsClicksAndFocus)
{
    StrumDirStack stack;
    // value counts rows from 1; row index 0 is value 1.
    EXPECT_EQ(stack.value, 1);
    EXPECT_EQ(stack.hoveredIndex, -1);
    EXPECT_TRUE(stack.getWantsKeyboardFocus());
    // Clicking does not take keyboard focus.
    EXPECT_FALSE(stack.getMouseClickGrabsKeyboardFocus());
    stack.setSize(44, 60);

    // 56 px from y 2 in rows of 56 / 3 px.
    struct Case {
        float y;
        int row;
    };
    // Rows are 56 / 3 ≈ 18.67 px: [2, 20.67), [20.67, 39.33) and [39.33, 58). Points outside clamp
    // to the first or last row.
    const Case cases[] = {{0, 0}, {20, 0}, {20.66f, 0}, {21, 1}, {39, 1}, {40, 2}, {59, 2}, {300, 2}, {-9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(stack.rowAt(c.y), c.row) << c.y;

    int calls = 0;
    stack.onChange = [&] { ++calls; };
    const auto click = [&stack](float y) { stack.mouseDown(mouseEvent(stack, {20, y}, leftButton, {20, y})); };
    // y 21 is row 1, so value becomes 2 (row + 1).
    click(21);
    EXPECT_EQ(stack.value, 2);
    click(20);
    EXPECT_EQ(stack.value, 1);
    EXPECT_EQ(calls, 2);
    click(5);
    EXPECT_EQ(calls, 2) << "the chosen row again: no call";
    click(50);
    EXPECT_EQ(stack.value, 3);
    // Neither call changes value or calls onChange.
    stack.select(3);
    stack.select(-1);
    EXPECT_EQ(stack.value, 3);
    EXPECT_EQ(calls, 3);

    // y 30 is row 1.
    stack.mouseMove(mouseEvent(stack, {20, 30}));
    EXPECT_EQ(stack.hoveredIndex, 1);
    stack.mouseExit(mouseEvent(stack, {20, 70}));
    EXPECT_EQ(stack.hoveredIndex, -1);

    stack.setEnabled(false);
    click(5);
    EXPECT_EQ(stack.value, 3);
    EXPECT_EQ(calls, 3);

    // At 4 px high the insets leave no height for any row.
    stack.setSize(44, 4);
    EXPECT_EQ(stack.rowAt(2), -1);
}

TEST_F(StrumDirStackTest, ArrowKeysStepThroughTheRows)
{
    StrumDirStack stack;
    int calls = 0;
    stack.onChange = [&] { ++calls; };
    // Up from the first row is consumed but changes nothing.
    EXPECT_TRUE(stack.keyPressed(key(juce::KeyPress::upKey))) << "at Up: consumed";
    EXPECT_EQ(stack.value, 1);
    EXPECT_EQ(calls, 0);
    // The third Down is already at the last row: consumed, value stays 3, and there is no third
    // call.
    for (const int expected : {2, 3, 3}) {
        EXPECT_TRUE(stack.keyPressed(key(juce::KeyPress::downKey)));
        EXPECT_EQ(stack.value, expected);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(stack.keyPressed(key(juce::KeyPress::upKey)));
    EXPECT_EQ(stack.value, 2);
    // Modified arrows and horizontal arrows are not consumed.
    EXPECT_FALSE(stack.keyPressed(key(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE(stack.keyPressed(key(juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE(stack.keyPressed(key(juce::KeyPress::leftKey)));
    EXPECT_EQ(stack.value, 2);

    stack.setEnabled(false);
    // Disabled: consumed, with no change and no call.
    EXPECT_TRUE(stack.keyPressed(key(juce::KeyPress::downKey)));
    EXPECT_EQ(stack.value, 2);
    EXPECT_EQ(calls, 3);
}

// Labels sit between the round ends of their pills, clear of the outline: at
// 10 px when the stack is wide enough, smaller (down to 8 px) when not.
TEST_F(StrumDirStackTest, LabelsKeepClearOfThePillEnds)
{
    StrumDirStack stack;
    for (const auto& [width, height] : {std::pair{40, 10.0f}, std::pair{34, 8.0f}}) {
        stack.setSize(width, 42);
        const auto lines = stack.labelLines();
        ASSERT_EQ(lines.size(), 3u);
        // Pill height 42 / 3 − 1.5 = 12.5, so each round end reaches 6.25 px in from its side.
        // Boxes must start at x ≥ 6 and end by 34 at width 40, or by 28 at width 34.
        const float pill = 42.0f / 3.0f - 1.5f;
        for (const auto& line : lines) {
            EXPECT_TRUE(fitsAcross(line)) << width << " " << line.text;
            EXPECT_GE(line.box.getX(), std::floor(pill / 2.0f)) << width;
            EXPECT_LE(line.box.getRight(), std::ceil(static_cast<float>(width) - pill / 2.0f)) << width;
        }
        // At 40 px "Down" keeps 10 px; at 34 px it drops to 8 px.
        EXPECT_FLOAT_EQ(lines[1].font.getHeight(), height) << "Down at " << width << " px";
        EXPECT_EQ(lines[1].text, "Down");
    }
}

TEST_F(StrumDirStackTest, PillsSplitTheHeightInThree)
{
    // 44 x 60: pills 18.5 px high at y 0.75, 20.75, 40.75. Down the middle
    // column x 22 (clear of the labels near the pill edges): row 20 and
    // rows 39/40 are quarter covered, 21, 38 and 41 fully; x 3 at mid height is
    // inside a pill, clear of its label.
    StrumDirStack stack;
    // Value 1 selects the top pill.
    stack.setSize(44, 60);
    stack.value = 1;
    const auto image = snapshot(stack);
    // Pills split the full 60 px into 20 px rows, inset 0.75 px. A quarter-covered pixel row gets
    // alpha about 255 / 4 ≈ 0x40.
    EXPECT_NEAR(image.getPixelAt(22, 20).getAlpha(), 0x40, 4);
    EXPECT_TRUE(argbNear(argbAt(image, 22, 21), palette::panel, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 22, 38), palette::panel, 0));
    EXPECT_NEAR(image.getPixelAt(22, 39).getAlpha(), 0x40, 4);
    EXPECT_NEAR(image.getPixelAt(22, 40).getAlpha(), 0x40, 4);
    EXPECT_TRUE(argbNear(argbAt(image, 22, 41), palette::panel, 0));
    // The selected top pill has the accent outline (y 0.75 + 0.75 +- 0.75).
    EXPECT_TRUE(argbNear(argbAt(image, 22, 1), palette::accent, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 3, 10), palette::panel, 0));
    // Only the chosen pill is outlined, so y 21 of pill 1 is plain fill.
    EXPECT_FALSE(argbNear(argbAt(image, 22, 21), palette::accent, 60));

    // Labels: light accent on the chosen row.
    const auto chosen = brightestPixel(image, {4, 3, 36, 15});
    const auto other = brightestPixel(image, {4, 23, 36, 15});
    EXPECT_GT(chosen.getBlue() - chosen.getRed(), 0x30);
    EXPECT_LT(std::abs(other.getBlue() - other.getRed()), 0x10);

    // Hover lightens an unchosen row only; disabled: alpha 0.4, no hover.
    stack.hoveredIndex = 2;
    EXPECT_TRUE(argbNear(argbAt(snapshot(stack), 3, 50), palette::hoverTile, 0));
    // Hovering the chosen row leaves its fill unchanged.
    stack.hoveredIndex = 0;
    EXPECT_TRUE(argbNear(argbAt(snapshot(stack), 3, 10), palette::panel, 0));
    stack.hoveredIndex = 2;
    // Disabled: the hover is ignored and the fill is dimmed to alpha 0x66.
    stack.setEnabled(false);
    EXPECT_TRUE(argbNear(argbAt(snapshot(stack), 3, 50), 0x66000000u | (palette::panel & 0xFFFFFFu), 2));
}

} // namespace
} // namespace qv::ui
