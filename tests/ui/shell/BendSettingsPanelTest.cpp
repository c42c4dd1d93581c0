// The bend settings panel: its controls, the nearest range item, showing
// without notifications, enabling by the MPE option, the reports of user
// changes, the layout and the painting.

#include "tests/support/UiTestSupport.h"
#include "ui/shell/BendSettingsPanel.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qv::ui {
namespace {

// A panel at the settings popup's size whose reports are collected.
struct BendPanelFixture {
    // Settings are shown through refresh before onChange is installed, so reports holds only the
    // changes made after construction.
    explicit BendPanelFixture(const engine::BendSettings& shown = {})
    {
        // 344 x 168 is the size the layout test uses as its reference.
        panel.setBounds(0, 0, 344, 168);
        panel.settings = shown;
        panel.refresh();
        panel.onChange = [this](const engine::BendSettings& s) { reports.push_back(s); };
    }
    BendSettingsPanel panel;
    std::vector<engine::BendSettings> reports;
};

class BendSettingsPanelTest : public test::UiFontsTest {};

TEST_F(BendSettingsPanelTest, BuildsItsControlsAndShowsTheDefaults)
{
    BendSettingsPanel panel;
    EXPECT_EQ(panel.mpeButton.getButtonText(), "Poly bend (MPE)");
    EXPECT_TRUE(panel.mpeButton.getClickingTogglesState());
    EXPECT_EQ(panel.mpeButton.getTooltip(), "Poly bend (MPE): one note per member channel, every note can bend on "
                                            "its own (master channel 1, members 2..)");
    // Item ids run from 1 to 15, so each id equals its member count.
    ASSERT_EQ(panel.memberBox.getNumItems(), 15);
    EXPECT_EQ(panel.memberBox.getItemText(0), "1 member channel");
    EXPECT_EQ(panel.memberBox.getItemText(1), "2 member channels");
    EXPECT_EQ(panel.memberBox.getItemId(14), 15);
    EXPECT_EQ(panel.memberBox.getTooltip(),
              "How many member channels poly bend (MPE) may use: one per sounding note, up to 15.");
    // Item id i + 1 stands for these ranges: 1, 2, 5, 7, 12, 24 and 48 semitones.
    const char* const rangeTexts[] = {"+-1 st", "+-2 st", "+-5 st", "+-7 st", "+-12 st", "+-24 st", "+-48 st"};
    for (juce::ComboBox* box : {&panel.bassRangeBox, &panel.otherRangeBox}) {
        ASSERT_EQ(box->getNumItems(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(box->getItemId(i), i + 1);
            EXPECT_EQ(box->getItemText(i), rangeTexts[i]);
        }
        EXPECT_EQ(box->getTooltip(), "Bend range sent as RPN 0 on the channel(s) of this layer group");
        EXPECT_EQ(box->getParentComponent(), &panel);
        EXPECT_TRUE(box->isVisible());
    }
    // Defaults: MPE off with 15 members, Bass 12 and the others 2 semitones.
    EXPECT_FALSE(panel.mpeButton.getToggleState());
    EXPECT_EQ(panel.memberBox.getText(), "15 member channels");
    EXPECT_EQ(panel.bassRangeBox.getText(), "+-12 st");
    EXPECT_EQ(panel.otherRangeBox.getText(), "+-2 st");
    // The member chooser is greyed while MPE is off, and the two range choosers while it is on.
    EXPECT_FALSE(panel.memberBox.isEnabled());
    EXPECT_TRUE(panel.bassRangeBox.isEnabled());
    EXPECT_TRUE(panel.otherRangeBox.isEnabled());
}

TEST_F(BendSettingsPanelTest, ShowsTheStoredValuesAsTheNearestItemsWithoutChangingThem)
{
    struct Case {
        double range;
        const char* shown;
    };
    // A tie goes to the smaller item: 1.5 shows 1, 3.5 shows 2, 6.0 shows 5, 9.5 shows 7, 18 shows
    // 12 and 36 shows 24. Values below the list, and NaN, show the first item; values above it
    // show 48.
    const Case cases[] = {
        {3.0, "+-2 st"},   {1.5, "+-1 st"},  {3.5, "+-2 st"},   {6.0, "+-5 st"},  {9.5, "+-7 st"},
        {18.0, "+-12 st"}, {36.0, "+-24 st"}, {100.0, "+-48 st"}, {-4.0, "+-1 st"}, {12.0, "+-12 st"},
        {std::numeric_limits<double>::quiet_NaN(), "+-1 st"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        engine::BendSettings shown;
        shown.bassRange = c.range;
        shown.otherRange = c.range;
        BendPanelFixture f(shown);
        EXPECT_EQ(f.panel.bassRangeBox.getText(), c.shown);
        EXPECT_EQ(f.panel.otherRangeBox.getText(), c.shown);
        // Showing the nearest item must never count as a user pick.
        EXPECT_TRUE(f.reports.empty());
    }

    struct Members {
        int stored;
        const char* shown;
    };
    // Member counts are clamped to 1..15 for display only. settings.mpeMembers keeps the stored
    // value until a pick replaces it.
    for (const Members& m : {Members{0, "1 member channel"}, Members{20, "15 member channels"},
                             Members{7, "7 member channels"}, Members{-3, "1 member channel"}}) {
        SCOPED_TRACE(m.stored);
        engine::BendSettings shown;
        shown.mpeMembers = m.stored;
        BendPanelFixture f(shown);
        EXPECT_EQ(f.panel.memberBox.getText(), m.shown);
        EXPECT_EQ(f.panel.settings.mpeMembers, m.stored) << "changed only by a pick";
    }
}

TEST_F(BendSettingsPanelTest, MpeGreysTheRangesAndSwitchingItOffEnablesThemAndReportsOnce)
{
    engine::BendSettings shown;
    shown.mpe = true;
    shown.mpeMembers = 6;
    BendPanelFixture f(shown);
    EXPECT_TRUE(f.panel.mpeButton.getToggleState());
    EXPECT_TRUE(f.panel.memberBox.isEnabled());
    EXPECT_FALSE(f.panel.bassRangeBox.isEnabled());
    EXPECT_FALSE(f.panel.otherRangeBox.isEnabled());

    // One click turns MPE off, sends a single report that keeps the member count, and swaps which
    // choosers are enabled.
    test::click(f.panel.mpeButton);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_FALSE(f.reports[0].mpe);
    EXPECT_EQ(f.reports[0].mpeMembers, 6);
    EXPECT_FALSE(f.panel.memberBox.isEnabled());
    EXPECT_TRUE(f.panel.bassRangeBox.isEnabled());
    EXPECT_TRUE(f.panel.otherRangeBox.isEnabled());

    test::click(f.panel.mpeButton);
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_TRUE(f.reports[1].mpe);
    EXPECT_FALSE(f.panel.bassRangeBox.isEnabled());
}

TEST_F(BendSettingsPanelTest, PickingAnItemReportsTheWholeSettings)
{
    engine::BendSettings shown;
    shown.bassRange = 3.0;  // shows +-2 st
    shown.otherRange = 6.5; // shows +-7 st
    shown.mpeMembers = 4;
    BendPanelFixture f(shown);

    // Id 6 is the sixth item, 24 semitones.
    f.panel.bassRangeBox.setSelectedId(6, juce::sendNotificationSync); // +-24 st
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].bassRange, 24.0);
    // A report is built from what the choosers show, so the stored 6.5 goes out as 7, since |6.5 -
    // 7| = 0.5 beats |6.5 - 5| = 1.5.
    EXPECT_EQ(f.reports[0].otherRange, 7.0) << "as the other chooser shows it";
    EXPECT_EQ(f.reports[0].mpeMembers, 4);

    f.panel.otherRangeBox.setSelectedId(1, juce::sendNotificationSync);
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_EQ(f.reports[1].bassRange, 24.0);
    EXPECT_EQ(f.reports[1].otherRange, 1.0);

    // An unselected chooser counts as its first item.
    f.panel.bassRangeBox.setSelectedId(0, juce::dontSendNotification);
    f.panel.otherRangeBox.setSelectedId(7, juce::sendNotificationSync);
    ASSERT_EQ(f.reports.size(), 3u);
    EXPECT_EQ(f.reports[2].bassRange, 1.0);
    EXPECT_EQ(f.reports[2].otherRange, 48.0);

    f.panel.memberBox.setSelectedId(12, juce::sendNotificationSync);
    ASSERT_EQ(f.reports.size(), 4u);
    EXPECT_EQ(f.reports[3].mpeMembers, 12);
    // A member pick is written into panel.settings as well as sent in the report.
    EXPECT_EQ(f.panel.settings.mpeMembers, 12);
}

TEST_F(BendSettingsPanelTest, LaysOutItsRowsAndCentresControlsInANarrowPanel)
{
    BendPanelFixture f;
    // An 8 px margin on every side gives a 328 x 24 header. After a 2 px gap the MPE row starts at
    // y 34, with the member chooser 8 px after the 150 px toggle, filling out to x 336.
    EXPECT_EQ(f.panel.headerArea, juce::Rectangle<int>(8, 8, 328, 24));
    EXPECT_EQ(f.panel.mpeButton.getBounds(), juce::Rectangle<int>(8, 34, 150, 24));
    EXPECT_EQ(f.panel.memberBox.getBounds(), juce::Rectangle<int>(166, 34, 170, 24));
    EXPECT_EQ(f.panel.bassLabelArea, juce::Rectangle<int>(8, 60, 110, 28));
    // Each 28 px range row centres its 24 px chooser: y 60 + (28 - 24) / 2 = 62, at x 118 right
    // after the 110 px label.
    EXPECT_EQ(f.panel.bassRangeBox.getBounds(), juce::Rectangle<int>(118, 62, 100, 24));
    EXPECT_EQ(f.panel.otherLabelArea, juce::Rectangle<int>(8, 88, 110, 28));
    EXPECT_EQ(f.panel.otherRangeBox.getBounds(), juce::Rectangle<int>(118, 90, 100, 24));

    // 200 x 70: a = 184, b = 54; the member chooser is centred on the 26 px
    // left after the toggle, the range choosers on the 74 px after the
    // labels; the MPE row takes 28 px and the two rows 2 px and none.
    f.panel.setSize(200, 70);
    EXPECT_EQ(f.panel.headerArea, juce::Rectangle<int>(8, 8, 184, 24));
    EXPECT_EQ(f.panel.mpeButton.getBounds(), juce::Rectangle<int>(8, 34, 150, 24));
    // (26 - 170) / 2 = -72, so the chooser starts at x 94 and sticks out the same amount on each
    // side of its 26 px slot.
    EXPECT_EQ(f.panel.memberBox.getBounds(), juce::Rectangle<int>(166 + (26 - 170) / 2, 34, 170, 24));
    EXPECT_EQ(f.panel.bassLabelArea, juce::Rectangle<int>(8, 60, 110, 2));
    // The bass row is 2 px high, so the chooser is centred at y 60 + (2 - 24) / 2 = 49, and at x
    // 118 + (74 - 100) / 2 = 105.
    EXPECT_EQ(f.panel.bassRangeBox.getBounds(), juce::Rectangle<int>(118 - 13, 60 - 11, 100, 24));
    EXPECT_EQ(f.panel.otherLabelArea, juce::Rectangle<int>(8, 62, 110, 0));
    // The other row starts at y 62 with no height, so its chooser sits at y 62 - 12 = 50.
    EXPECT_EQ(f.panel.otherRangeBox.getBounds(), juce::Rectangle<int>(105, 62 - 12, 100, 24));

    // Narrower than the toggle: it is centred on the room there is.
    f.panel.setSize(100, 40);
    // b is only 24 here, so the toggle is centred vertically on y 32 and horizontally on 84 px: x
    // 8 + (84 - 150) / 2 = -25.
    EXPECT_EQ(f.panel.mpeButton.getBounds(), juce::Rectangle<int>(8 + (84 - 150) / 2, 32 - 12, 150, 24));
}

TEST_F(BendSettingsPanelTest, PaintsTheRowLabelsDimWhileMpeIsOn)
{
    BendPanelFixture f;
    const juce::Image off = test::snapshot(f.panel);
    // Pixel (0, 0) lies on the outline, and (300, 150) lies in the fill, clear of every control.
    EXPECT_EQ(test::argbAt(off, 0, 0), palette::panelOutline);
    EXPECT_EQ(test::argbAt(off, 300, 150), palette::panel);
    // Text over the opaque panel: the colour is found where the glyphs are solid.
    EXPECT_TRUE(test::hasColour(off, f.panel.bassLabelArea, palette::text, 8));
    EXPECT_TRUE(test::hasColour(off, f.panel.otherLabelArea, palette::text, 8));
    EXPECT_TRUE(test::hasColour(off, f.panel.headerArea, palette::dimText, 8));
    // With a tolerance of 24, not even a partly covered text-coloured pixel may appear in the
    // header, which is drawn only in dimText.
    EXPECT_FALSE(test::hasColour(off, f.panel.headerArea, palette::text, 24));

    f.panel.settings.mpe = true;
    f.panel.refresh();
    const juce::Image on = test::snapshot(f.panel);
    for (const auto& area : {f.panel.bassLabelArea, f.panel.otherLabelArea}) {
        // With MPE on, both row labels switch to dimText and have no text-coloured glyphs.
        EXPECT_TRUE(test::hasColour(on, area, palette::dimText, 8));
        EXPECT_FALSE(test::hasColour(on, area, palette::text, 24));
    }
}

} // namespace
} // namespace qv::ui
