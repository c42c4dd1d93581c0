/*
 * Tests AdvancedGroup, a component that takes over the controls of its rows and lays them out. A
 * row with one control puts it beside an 88 px label column. A row with several controls stacks
 * them under the label, and a row with an empty label shows its controls bare. A combo that sits
 * alone in its row and whose texts fit is replaced by a clickable segmented strip. Each test
 * builds a group from {label, control pointers} rows, sizes it, then checks control bounds, the
 * public labelCells, segmentCells and hover fields, and painted pixels. The strip is only decided
 * during layout, so every strip check follows setSize or setBounds.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/AdvancedGroup.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::mouseEvent;
using Rect = juce::Rectangle<int>;

// The follow-mode combo: three items, "Every bar" selected, counting reports.
struct FollowCombo {
    juce::ComboBox combo;
    // Ids seen by onChange, in order; the constructor selects with dontSendNotification, so this
    // starts empty.
    std::vector<int> reports;

    FollowCombo()
    {
        combo.addItem("Every chord", 1);
        combo.addItem("Every bar", 2);
        combo.addItem("Never (free running)", 3);
        combo.setSelectedId(2, juce::dontSendNotification);
        combo.onChange = [this] { reports.push_back(combo.getSelectedId()); };
    }
};

// Widest item text in the bold size-11 UI font, rounded up; the strip tests use it because each of
// the three segments needs this width plus 10 px.
int widestFollowText()
{
    int widest = 0;
    for (const char* text : {"Every chord", "Every bar", "Never (free running)"})
        widest = std::max(widest, static_cast<int>(std::ceil(textWidth(uiFont(11.0f, true), text))));
    return widest;
}

// a starts as a hidden child of oldParent; the group must reparent and show both controls,
// including the one in the row with an empty label.
TEST(AdvancedGroupTest, TakesTheControlsAndReleasesThem)
{
    juce::Component oldParent;
    juce::Slider a, b;
    oldParent.addChildComponent(a);
    {
        AdvancedGroup group({{"Swing", {&a}}, {{}, {&b}}});
        EXPECT_EQ(a.getParentComponent(), &group);
        EXPECT_EQ(b.getParentComponent(), &group);
        EXPECT_TRUE(a.isVisible());
        EXPECT_TRUE(b.isVisible());
        // -1 in both hover fields means no segment is hovered.
        EXPECT_EQ(group.hoverRow, -1);
        EXPECT_EQ(group.hoverItem, -1);
        EXPECT_EQ(oldParent.getNumChildComponents(), 0);
    }
    // The sliders are stack objects that outlive the group, so destruction must only detach them.
    EXPECT_EQ(a.getParentComponent(), nullptr) << "released, not deleted";
    EXPECT_EQ(b.getParentComponent(), nullptr);
}

TEST(AdvancedGroupTest, LaysOutSideStackedAndBareRows)
{
    juce::Slider swing, left, right, bare1, bare2;
    // A labelled single control goes beside its label, a labelled pair is stacked, an empty label
    // gives a bare row, and "Note" is a label with no controls.
    AdvancedGroup group({{"Swing", {&swing}}, {"Range", {&left, &right}}, {{}, {&bare1, &bare2}}, {"Note", {}}});
    // An odd width makes the two halves unequal (100 and 101), which shows which control absorbs
    // the remainder.
    group.setSize(201, 200);

    ASSERT_EQ(group.labelCells.size(), 3u);
    EXPECT_EQ(group.labelCells[0].text, "Swing");
    // First row spans y 0..28 with content inset to y 2, height 24; the control gets 201 - 88 =
    // 113 px.
    EXPECT_EQ(group.labelCells[0].bounds, Rect(0, 2, 88, 24));
    EXPECT_EQ(swing.getBounds(), Rect(88, 2, 113, 24)) << "24 px high in a 28 px row";

    // Stacked: label 14 px across, controls 1 px below, each 2 px narrower
    // than its half and 1 px to the right.
    EXPECT_EQ(group.labelCells[1].bounds, Rect(0, 30, 201, 14));
    // Left half is 0..100, so its control sits at x 1 with 100 - 2 = 98 px; the stacked row ends
    // at 30 + 14 + 1 + 24 + 2 = 71.
    EXPECT_EQ(left.getBounds(), Rect(1, 45, 98, 24));
    EXPECT_EQ(right.getBounds(), Rect(101, 45, 99, 24)) << "the last takes what remains";

    // The bare row spans 71..99 with the same halves and no label, so its controls sit at y 71 + 2
    // = 73.
    EXPECT_EQ(bare1.getBounds(), Rect(1, 73, 98, 24));
    EXPECT_EQ(bare2.getBounds(), Rect(101, 73, 99, 24));
    // The label-only row starts at 99, so its label is at 101 and spans the full width.
    EXPECT_EQ(group.labelCells[2].bounds, Rect(0, 101, 201, 24)) << "a label alone";

    // Narrower than the label column: the label takes the whole width.
    group.setSize(60, 200);
    EXPECT_EQ(group.labelCells[0].bounds, Rect(0, 2, 60, 24));
    // The control keeps its x at the label's end and gets zero width rather than a negative one.
    EXPECT_EQ(swing.getBounds(), Rect(60, 2, 0, 24));
}

TEST(AdvancedGroupTest, RowsPastTheHeightGetZeroHeight)
{
    juce::Slider a, b, c, d;
    AdvancedGroup group({{"A", {&a}}, {"B", {&b, &c}}, {"C", {&d}}});
    group.setSize(200, 50); // 48 px available: 28, then 20, then 0

    // Row A fills 0..28; row B's controls start at 45, and only 5 px remain before the group's
    // bottom at 50.
    EXPECT_EQ(a.getBounds(), Rect(88, 2, 112, 24));
    EXPECT_EQ(group.labelCells[1].bounds, Rect(0, 30, 200, 14));
    EXPECT_EQ(b.getBounds(), Rect(1, 45, 98, 5));
    // Row C keeps its x layout but starts at the bottom edge with height 0.
    EXPECT_EQ(group.labelCells[2].bounds, Rect(0, 50, 88, 0));
    EXPECT_EQ(d.getBounds(), Rect(88, 50, 112, 0));

    // With a height of 1, even the first row's content, which starts at y 2, collapses to zero
    // height.
    group.setSize(200, 1);
    EXPECT_EQ(a.getHeight(), 0);
    EXPECT_EQ(group.labelCells[0].bounds.getHeight(), 0);
}

TEST(AdvancedGroupTest, ComboBecomesAStripOnlyWhenEveryTextFits)
{
    const int widest = widestFollowText();
    // A 200 px control area (label column 88): 200 / 3 = 66 px per segment.
    const bool fitsIn200 = 200 / 3 >= widest + 10;
    // Below, at, and well past the threshold 3 * (widest + 10); with integer division, one pixel
    // less gives widest + 9 per segment. For example, with widest 60, 209 / 3 = 69 < 70.
    for (const int area : {3 * (widest + 10) - 1, 3 * (widest + 10), 200}) {
        FollowCombo follow;
        AdvancedGroup group({{"Restart", {&follow.combo}}});
        group.setSize(88 + area, 40);
        const bool strip = area / 3 >= widest + 10;
        // Whether 200 px suffices depends on the loaded font, so only agreement with the formula
        // is checked.
        if (area == 200) {
            EXPECT_EQ(strip, fitsIn200);
        }
        ASSERT_EQ(group.segmentCells.size(), strip ? 1u : 0u) << area;
        // While the strip is shown the combo is hidden and the strip takes the combo's cell, (88,
        // 2, area, 24).
        EXPECT_EQ(follow.combo.isVisible(), !strip);
        if (strip) {
            EXPECT_EQ(group.segmentCells[0].combo.getComponent(), &follow.combo);
            EXPECT_EQ(group.segmentCells[0].bounds, Rect(88, 2, area, 24));
        } else {
            EXPECT_EQ(follow.combo.getBounds(), Rect(88, 2, area, 24));
        }
    }

    // Too narrow later: the combo comes back.
    FollowCombo follow;
    // An empty-label row can host a strip too, spanning the whole 600 px.
    AdvancedGroup group({{{}, {&follow.combo}}});
    group.setSize(600, 40);
    ASSERT_EQ(group.segmentCells.size(), 1u);
    EXPECT_FALSE(follow.combo.isVisible());
    // Shrinking below the threshold drops the strip and shows the combo again.
    group.setSize(3 * (widest + 10) - 1, 40);
    EXPECT_TRUE(group.segmentCells.empty());
    EXPECT_TRUE(follow.combo.isVisible());
}

TEST(AdvancedGroupTest, ItemCountsAndSharedRowsStayCombos)
{
    auto comboWith = [](int count) {
        auto combo = std::make_unique<juce::ComboBox>();
        for (int i = 1; i <= count; ++i)
            combo->addItem(juce::String(i), i);
        return combo;
    };
    for (const int count : {1, 2, 7, 8}) {
        auto combo = comboWith(count);
        AdvancedGroup group({{{}, {combo.get()}}});
        group.setSize(800, 40);
        // Only combos with 2 to 7 items become strips.
        EXPECT_EQ(group.segmentCells.size(), count >= 2 && count <= 7 ? 1u : 0u) << count << " items";
    }
    auto a = comboWith(2), b = comboWith(2);
    // Two combos share a row, so the row is laid out stacked and neither becomes a strip.
    AdvancedGroup shared({{{}, {a.get(), b.get()}}});
    shared.setSize(800, 40);
    EXPECT_TRUE(shared.segmentCells.empty()) << "only a combo alone in its row";
}

// A strip of the follow combo over 600 px: segments 0..199, 200..399, 400..599.
struct StripFixture {
    juce::Component parent;
    FollowCombo follow;
    // Members are built in order, so the combo exists before the group takes it and the group is
    // destroyed before the combo.
    AdvancedGroup group{{{{}, {&follow.combo}}}};

    StripFixture()
    {
        // The parent lets tests disable the group through its parent chain.
        parent.addAndMakeVisible(group);
        group.setBounds(0, 0, 600, 40);
    }
};

TEST(AdvancedGroupTest, HitTestAndClicks)
{
    StripFixture s;
    ASSERT_EQ(s.group.segmentCells.size(), 1u);
    using Hit = std::pair<int, int>;
    // Each segment is 600 / 3 = 200 px wide; the strip covers y 2..25, and the first value is 0
    // for the only strip.
    EXPECT_EQ(s.group.segmentAt({0, 2}), Hit(0, 0));
    EXPECT_EQ(s.group.segmentAt({199, 25}), Hit(0, 0));
    EXPECT_EQ(s.group.segmentAt({200, 10}), Hit(0, 1));
    EXPECT_EQ(s.group.segmentAt({599, 10}), Hit(0, 2));
    // y 1 and y 26 lie just outside the 24 px strip, so both miss.
    EXPECT_EQ(s.group.segmentAt({300, 1}), Hit(-1, -1));
    EXPECT_EQ(s.group.segmentAt({300, 26}), Hit(-1, -1));

    const juce::ModifierKeys button(juce::ModifierKeys::leftButtonModifier);
    auto click = [&](int x) { s.group.mouseDown(mouseEvent(s.group, {float(x), 10.0f}, button, {float(x), 10.0f})); };
    // x 500 falls in the third segment, id 3, and onChange runs before mouseDown returns.
    click(500);
    EXPECT_EQ(s.follow.reports, (std::vector<int>{3})) << "synchronous";
    click(500);
    EXPECT_EQ(s.follow.reports.size(), 1u) << "the selected segment changes nothing";

    s.group.mouseMove(mouseEvent(s.group, {20, 10}));
    EXPECT_EQ(s.group.hoverRow, 0);
    EXPECT_EQ(s.group.hoverItem, 0);
    // A point outside the group clears both hover fields.
    s.group.mouseExit(mouseEvent(s.group, {700, 10}));
    EXPECT_EQ(s.group.hoverRow, -1);
    EXPECT_EQ(s.group.hoverItem, -1);

    s.parent.setEnabled(false);
    // The disabled parent disables the combo, so a click on the first segment leaves id 3
    // selected.
    click(20);
    EXPECT_EQ(s.follow.reports.size(), 1u) << "disabled combo ignores clicks";
    EXPECT_EQ(s.follow.combo.getSelectedId(), 3);
}

class AdvancedGroupPaintTest : public test::UiFontsTest {};

TEST_F(AdvancedGroupPaintTest, StripLookHoverAndDisabled)
{
    StripFixture s; // "Every bar" (the middle segment) selected
    auto image = test::snapshot(s.group);
    // Box fill, separators at 200 and 400, the outline's lighter edge.
    EXPECT_EQ(argbAt(image, 50, 4), palette::control);
    EXPECT_EQ(argbAt(image, 200, 10), palette::divider);
    EXPECT_EQ(argbAt(image, 400, 10), palette::divider);
    EXPECT_GT(juce::Colour(argbAt(image, 300, 2)).getRed(), juce::Colour(palette::control).getRed());
    // The strip begins at y 2, so row 0 stays transparent.
    EXPECT_EQ(argbAt(image, 5, 0), 0u);

    s.group.mouseMove(mouseEvent(s.group, {100, 10}));
    image = test::snapshot(s.group);
    // Hovering the first segment fills it with the hover colour; the third segment stays plain.
    EXPECT_EQ(argbAt(image, 4, 4), palette::hover);
    EXPECT_EQ(argbAt(image, 404, 4), palette::control);

    s.group.mouseMove(mouseEvent(s.group, {300, 10})); // the selected one: no hover fill
    EXPECT_EQ(s.group.hoverItem, 1);
    image = test::snapshot(s.group);
    EXPECT_EQ(argbAt(image, 204, 4), palette::control);
    EXPECT_EQ(argbAt(image, 4, 4), palette::control);

    s.group.mouseMove(mouseEvent(s.group, {100, 10}));
    s.parent.setEnabled(false);
    image = test::snapshot(s.group);
    // Disabled: the whole strip is drawn at alpha 0x80 (tolerance 2 for rounding), and the hover
    // fill is dropped even though the mouse is over the first segment.
    EXPECT_TRUE(test::argbNear(argbAt(image, 4, 4), (palette::control & 0x00FFFFFFu) | 0x80000000u, 2))
        << "half alpha, no hover";
    EXPECT_TRUE(test::argbNear(argbAt(image, 404, 4), (palette::control & 0x00FFFFFFu) | 0x80000000u, 2));
    // The separator is composited over the half-alpha box, so its alpha ends higher than the box
    // alone.
    EXPECT_GT(juce::Colour(argbAt(image, 400, 10)).getAlpha(), juce::Colour(argbAt(image, 404, 10)).getAlpha())
        << "separator at half alpha over the half-alpha box";
}

TEST_F(AdvancedGroupPaintTest, LabelsInDimText)
{
    juce::Slider slider;
    AdvancedGroup group({{"Swing", {&slider}}});
    group.setSize(200, 40);
    // Hiding the slider leaves only the label's ink in the label cell.
    slider.setVisible(false);
    const auto image = test::snapshot(group);
    const auto ink = test::inkBounds(image, {0, 2, 88, 24});
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->getX(), 0);
    // The row's content spans y 2..26, so a left-aligned, vertically centred label has its centre
    // near 14.
    EXPECT_NEAR(ink->getCentreY(), 14, 2);
    EXPECT_TRUE(test::argbNear(test::strongestPixel(image, *ink), palette::dimText, 8));
}

} // namespace
} // namespace qv::ui
