/*
 * Tests the shared helpers behind the settings panels, then SettingsPanelFrame itself. The helpers
 * are nearest-entry lookup, percent and number texts, combo item ids, the readers that copy a
 * combo's choice into a field, and the setUp functions that configure a knob, combo or toggle on a
 * parent. The frame has three tested parts. layOut gives one or two columns below a title and
 * clears the row labels. placeRow cuts labelled 28 px rows from the top of a column and records
 * the labels. paint draws the fill, top bar, title, labels and outline. hasPixel checks painted
 * output for an exact colour.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;

// True when some pixel of the area has exactly this colour.
bool hasPixel(const juce::Image& image, juce::Rectangle<int> area, std::uint32_t argb)
{
    // Returns at the first exact match. An empty area is never matched and returns false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (argbAt(image, x, y) == argb)
                return true;
    return false;
}

TEST(SettingsPanelFrame, NearestIndexKeepsTheEarlierEntryOnTies)
{
    constexpr std::array<int, 7> velocities{60, 70, 80, 90, 100, 110, 120};
    constexpr std::array<double, 5> fractions{0.0, 0.1, 0.25, 0.5, 0.75};
    constexpr std::array<int, 6> gates{25, 50, 75, 90, 100, 120};
    struct Case {
        double x;
        int velocity, fraction, gate;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case gives one input and the expected index in each of the three tables. Inputs below
    // or above a table give its first or last index, and NaN gives 0.
    for (const auto& c : std::vector<Case>{
             {95.0, 3, 4, 3},   // 90 and 100 equally near: 90
             {96.0, 4, 4, 4},
             {0.05, 0, 0, 0},   // 0 and 0.1 equally near: 0
             {0.375, 0, 2, 0},  // 0.25 and 0.5 equally near: 0.25
             {-50.0, 0, 0, 0},
             {500.0, 6, 4, 5},
             {nan, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(nearestIndex(velocities, c.x), c.velocity);
        EXPECT_EQ(nearestIndex(fractions, c.x), c.fraction);
        EXPECT_EQ(nearestIndex(gates, c.x), c.gate);
    }
    // An empty table returns 0 rather than failing.
    EXPECT_EQ(nearestIndex(std::span<const int>{}, 3.0), 0);
}

TEST(SettingsPanelFrame, PercentBoxesAndTheirItemIds)
{
    juce::ComboBox autoBox;
    fillAutoPercentCombo(autoBox);
    ASSERT_EQ(autoBox.getNumItems(), 6);
    const std::vector<juce::String> autoTexts{"Auto", "0 %", "10 %", "25 %", "50 %", "75 %"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(autoBox.getItemText(i), autoTexts[static_cast<std::size_t>(i)]);
        EXPECT_EQ(autoBox.getItemId(i), i + 1);
    }

    juce::ComboBox plain;
    fillPercentCombo(plain, {0.0, 0.1, 0.2, 0.35, 0.5});
    ASSERT_EQ(plain.getNumItems(), 5);
    // Fractions are shown as whole percents, so 0.35 becomes "35 %". Ids start at 1 in table
    // order.
    EXPECT_EQ(plain.getItemText(3), "35 %");
    EXPECT_EQ(plain.getItemId(0), 1);
    EXPECT_EQ(plain.getItemId(4), 5);

    struct Case {
        double x;
        int id;
    };
    // Any negative fraction maps to id 1, the "Auto" item. Others map to the nearest entry's index
    // plus 2, with ties going to the smaller entry. For example, 0.05 gives id 2 (0 %) and 0.625
    // gives id 5 (50 %).
    for (const auto& c : std::vector<Case>{{-1.0, 1}, {-0.001, 1}, {0.0, 2}, {0.05, 2}, {0.06, 3},
                                           {0.3, 4}, {0.625, 5}, {0.75, 6}, {3.0, 6}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(autoPercentItemId(autoPercentFractions, c.x), c.id);
    }
}

TEST(SettingsPanelFrame, TextsOfSteps)
{
    constexpr std::array<int, 3> octaves{-1, 0, 2};
    // With the flag set, positive numbers get a "+" and zero does not. The suffix is appended to
    // every text.
    EXPECT_EQ(numberTexts(octaves, {}, true), (std::vector<juce::String>{"-1", "0", "+2"}));
    EXPECT_EQ(numberTexts(octaves, " ms"), (std::vector<juce::String>{"-1 ms", "0 ms", "2 ms"}));
    constexpr std::array<double, 3> fractions{0.5, 0.85, 1.2};
    EXPECT_EQ(withAuto(percentTexts(fractions)), (std::vector<juce::String>{"Auto", "50 %", "85 %", "120 %"}));
}

TEST(SettingsPanelFrame, AnUnselectedBoxReadsAsNoChoice)
{
    juce::ComboBox box;
    box.addItem("A", 1);
    box.addItem("B", 2);
    EXPECT_FALSE(chosenItemId(box).has_value());
    // From here on, chosenItemId gives back the box's selected id.
    box.setSelectedId(2, juce::dontSendNotification);
    EXPECT_EQ(chosenItemId(box), 2);
    // A kept id with no item shows no text and reads as 0 from the box.
    box.setSelectedId(99, juce::dontSendNotification);
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_FALSE(chosenItemId(box).has_value());
}

// A box reads its table entry (or its enum code after "Auto"); a box without
// a selection leaves the field as it is.
TEST(SettingsPanelFrame, BoxReadersWriteTheSelectedEntryOrKeepTheField)
{
    constexpr std::array<int, 3> cents{0, 20, 50};
    juce::Component panel;
    juce::ComboBox table;
    setUpCombo(panel, table, numberedItems({"0", "20", "50"}), {}, {});
    double detune = 27.0;
    // With no selection the field keeps its 27.
    readTableBox(table, cents, detune);
    EXPECT_EQ(detune, 27.0);
    table.setSelectedId(3, juce::dontSendNotification);
    // Id 3 is the third item, so the field takes cents[2], 50.
    readTableBox(table, cents, detune);
    EXPECT_EQ(detune, 50.0);
    table.setSelectedId(9, juce::dontSendNotification); // an id without item reads 0
    readTableBox(table, cents, detune);
    EXPECT_EQ(detune, 50.0);

    enum class Mode : std::uint8_t { A, B, C };
    juce::ComboBox autoBox;
    setUpCombo(panel, autoBox, numberedItems({"Auto", "A", "B", "C", "D"}), {}, {});
    std::optional<Mode> mode = Mode::B;
    // Items after "Auto" map to codes 0, 1, 2 and so on. With no selection the optional keeps
    // Mode::B.
    readAutoEnum(autoBox, mode, 2);
    EXPECT_EQ(mode, Mode::B);
    // Id 5 is code 3, above the last code 2, so it is clamped to Mode::C.
    autoBox.setSelectedId(5, juce::dontSendNotification); // beyond the last code: clamped
    readAutoEnum(autoBox, mode, 2);
    EXPECT_EQ(mode, Mode::C);
    autoBox.setSelectedId(1, juce::dontSendNotification);
    readAutoEnum(autoBox, mode, 2);
    // Choosing "Auto" (id 1) empties the optional.
    EXPECT_FALSE(mode.has_value());
}

TEST(SettingsPanelFrame, ControlSetUp)
{
    juce::Component panel;
    int calls = 0;
    Knob knob{{}};
    setUpKnob(panel, knob, "Gate", {"Auto", "50 %", "100 %"}, 2, 0xFFFF6F95u, "Tip", [&] { ++calls; });
    EXPECT_EQ(knob.caption, "Gate");
    // The knob steps through the three texts as values 0..2. The double-click value is the passed
    // 2.
    EXPECT_EQ(knob.getMaximum(), 2.0);
    EXPECT_EQ(knob.getInterval(), 1.0);
    EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 2.0);
    EXPECT_EQ(knob.accent.getARGB(), 0xFFFF6F95u);
    // The tooltip shows the caption, the text of the knob's current step and then the given tip.
    EXPECT_EQ(knob.getTooltip(), "Gate: Auto\nTip");
    EXPECT_EQ(knob.getParentComponent(), &panel);
    EXPECT_TRUE(knob.isVisible());
    knob.setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(knobStep(knob), 1);

    juce::ComboBox box;
    setUpCombo(panel, box, numberedItems({"x", "y"}, 4), "Box tip", [&] { ++calls; });
    // numberedItems starts the ids at 4 here, so "y" gets id 5.
    EXPECT_EQ(box.getItemId(1), 5);
    EXPECT_EQ(box.getTooltip(), "Box tip");
    EXPECT_EQ(box.getParentComponent(), &panel);
    box.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_EQ(calls, 2);

    juce::TextButton button;
    setUpToggle(panel, button, "Follow", "Button tip", [&] { ++calls; });
    EXPECT_EQ(button.getButtonText(), "Follow");
    EXPECT_TRUE(button.getClickingTogglesState());
    button.triggerClick();
    // triggerClick posts the click instead of running it at once. Without the flush, the callback
    // count and toggle state would still be unchanged.
    test::flushMessages(); // the click arrives as a message
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(button.getToggleState());
}

TEST(SettingsPanelFrame, OneColumnBelow584PixelsTwoFrom584)
{
    SettingsPanelFrame frame("T", 0xFFFF6F95u);
    auto narrow = frame.layOut(583, 300);
    EXPECT_TRUE(narrow.single);
    // Title and columns keep an 8 px margin. The column starts under the 24 px title at y 32 and
    // is 300 - 32 - 8 = 260 high.
    EXPECT_EQ(frame.titleArea, juce::Rectangle<int>(8, 8, 567, 24));
    EXPECT_EQ(narrow.left, juce::Rectangle<int>(8, 32, 567, 260));
    // In one column, second() returns the same rectangle as first(), so code can place rows in
    // either.
    EXPECT_EQ(&narrow.second(), &narrow.first());

    auto wide = frame.layOut(584, 300);
    EXPECT_FALSE(wide.single);
    // 584 - 16 = 568 px, minus an 8 px gap, gives two 280 px columns at x 8 and 296.
    EXPECT_EQ(wide.left, juce::Rectangle<int>(8, 32, 280, 260));
    EXPECT_EQ(wide.right, juce::Rectangle<int>(296, 32, 280, 260));

    auto odd = frame.layOut(601, 300); // c = 288: the right column takes the odd pixel
    EXPECT_EQ(odd.left.getWidth(), 288);
    // 601 - 16 - 8 = 577 px: the left column takes 288, the right 289 from x 8 + 288 + 8 = 304.
    EXPECT_EQ(odd.right, juce::Rectangle<int>(304, 32, 289, 260));
}

TEST(SettingsPanelFrame, RowsTakeTwentyEightPixelsAndALabelOfAtMost118)
{
    SettingsPanelFrame frame("T", 0xFFFF6F95u);
    juce::Component a, b, c, d;
    juce::Rectangle<int> column(10, 40, 300, 66);
    frame.placeRow(column, "First", a);
    frame.placeRow(column, "Second", b);
    frame.placeRow(column, "Third", c); // 10 px left: row 10 high, control reaches above it
    // The label takes 118 px of the 300, and the control gets the remaining 182 from x 128. It is
    // 24 high, centred in the 28 px row: 40 + 2 = 42.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(128, 42, 182, 24));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(128, 70, 182, 24));
    // The third row gets only the last 10 px, from y 96. The 24 px control is still centred on it:
    // 96 + (10 - 24) / 2 = 89.
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(128, 89, 182, 24));
    ASSERT_EQ(frame.rowLabels.size(), 3u);
    EXPECT_EQ(frame.rowLabels[0].first, "First");
    EXPECT_EQ(frame.rowLabels[0].second, juce::Rectangle<int>(10, 40, 118, 28));
    EXPECT_EQ(frame.rowLabels[2].second, juce::Rectangle<int>(10, 96, 118, 10));
    EXPECT_TRUE(column.isEmpty());

    juce::Rectangle<int> thin(0, 0, 90, 100);
    frame.placeRow(thin, "Thin", d);
    // A column narrower than 118 px gives the whole width to the label and leaves the control 0 px
    // wide.
    EXPECT_EQ(frame.rowLabels.back().second.getWidth(), 90);
    EXPECT_EQ(d.getBounds(), juce::Rectangle<int>(90, 2, 0, 24));

    juce::Rectangle<int> bare(8, 0, 200, 100);
    SettingsPanelFrame::placeBareRow(bare, d);
    EXPECT_EQ(d.getBounds(), juce::Rectangle<int>(8, 2, 200, 24));
    // A bare row has no label, so the control spans the full width, and the column still moves
    // down 28 px.
    EXPECT_EQ(bare.getY(), 28);

    frame.layOut(400, 200);
    // layOut starts a new layout, so labels from earlier placeRow calls are dropped.
    EXPECT_TRUE(frame.rowLabels.empty());
}

TEST(SettingsPanelFrame, PaintsFillTopBarTitleLabelsAndOutline)
{
    SettingsPanelFrame frame("Bass settings", palette::layerColours[0]);
    juce::Component panel;
    panel.setSize(300, 120);
    auto columns = frame.layOut(300, 120);
    juce::Component control;
    frame.placeRow(columns.first(), "Style", control);
    const auto image = test::paintImage(300, 120, [&](juce::Graphics& g) { frame.paint(g, panel); });
    // The top bar in the accent colour covers pixel rows 1 and 2. The outline on the left, right
    // and bottom edges is midLine.
    EXPECT_TRUE(argbNear(argbAt(image, 150, 1), palette::layerColours[0], 0));
    EXPECT_TRUE(argbNear(argbAt(image, 150, 2), palette::layerColours[0], 0));
    EXPECT_TRUE(argbNear(argbAt(image, 0, 60), palette::midLine, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 299, 60), palette::midLine, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 150, 119), palette::midLine, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 200, 80), palette::panel, 0));
    // Title ink in the dim text colour inside the title area, label ink in
    // the text colour inside its row.
    EXPECT_TRUE(hasPixel(image, frame.titleArea, palette::dimText));
    EXPECT_FALSE(hasPixel(image, frame.titleArea, palette::text));
    EXPECT_TRUE(hasPixel(image, frame.rowLabels[0].second, palette::text));
}

} // namespace
} // namespace qv::ui
