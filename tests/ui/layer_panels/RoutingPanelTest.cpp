/*
 * Tests RoutingPanel in several ways: the sharedChannelText summary, the rows and preset buttons
 * it builds, how picks, presets, mute and solo change its routing and what onChange reports, its
 * layout at full and small sizes, and what it paints. ReportingPanel stores every onChange state
 * in a vector, so a test can count reports and compare the last one with the panel's routing.
 * shownChannels reads the combos back, to check what refresh shows against what routing holds. The
 * paint tests take snapshots and compare single pixels, or the brightest pixel of an area, with
 * palette colours.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/RoutingPanel.h"
#include "ui/toolkit/Palette.h"

#include "tests/ui/layer_panels/LayerRows.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::click;

using namespace test::rows;

// Tests that lay out or paint the panel use this fixture; tests of free functions use plain TEST.
class RoutingPanelTest : public test::UiFontsTest {};

// A panel at its full size whose reports are collected.
struct ReportingPanel {
    // The 300 x 236 bounds are the full size checked in LaysOutAtFullSize, so the rows already
    // have their final positions when a test picks or clicks.
    ReportingPanel()
    {
        panel.setBounds(0, 0, 300, 236);
        // The lambda captures this, so a ReportingPanel must stay where it was built. A copy or
        // move would keep sending reports to the old vector.
        panel.onChange = [this](const RoutingState& routing) { reports.push_back(routing); };
    }
    // Picks a channel in a layer's combo as the user does.
    void pick(int layer, int channel)
    {
        // sendNotificationSync runs the panel's combo handler before pick returns, so the routing
        // and any report can be checked on the next line. Channel 0 clears the selection.
        panel.rows[static_cast<std::size_t>(layer)].channel.setSelectedId(channel, juce::sendNotificationSync);
    }
    RoutingPanel panel;
    std::vector<RoutingState> reports;
};

// Reads each row combo's selected id, which equals its channel because item ids run 1..16. A combo
// with no selection reads 0.
LayerChannels shownChannels(const RoutingPanel& panel)
{
    LayerChannels shown{};
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = panel.rows[i].channel.getSelectedId();
    return shown;
}

// The brightest pixel of an area (largest sum of red, green and blue): the
// solid part of text painted over the panel.
std::uint32_t brightestPixel(const juce::Image& image, juce::Rectangle<int> area)
{
    // bestSum starts at -1, so even a black first pixel is taken. An empty area returns 0.
    std::uint32_t best = 0;
    int bestSum = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            const int sum = c.getRed() + c.getGreen() + c.getBlue();
            // The strict comparison keeps the first of equally bright pixels, scanning rows from
            // top to bottom.
            if (sum > bestSum) {
                bestSum = sum;
                best = c.getARGB();
            }
        }
    return best;
}

// The colour a layer colour at alpha 0x59 gives over the panel.
std::uint32_t dimmedOnPanel(std::uint32_t argb)
{
    // Tests compare against this value with a tolerance of 1, which allows for rounding in the
    // blend.
    return juce::Colour(palette::panel).overlaidWith(juce::Colour(argb).withAlpha(std::uint8_t{0x59})).getARGB();
}

TEST(SharedChannelText, ListsTheLayersOfEverySharedChannelInChannelOrder)
{
    struct Case {
        LayerChannels channels;
        const char* text;
    };
    // Index order is Bass, Chords, Arp, Melody. Groups are sorted by channel and names by layer
    // index: in {5, 2, 5, 2}, Ch 2 comes before Ch 5 even though the Bass holds 5. Out-of-range
    // values are read clamped: -40 reads as 1, which no other layer uses, so the text is empty.
    const Case cases[] = {
        {{1, 1, 2, 2}, "Bass, Chords (Ch 1); Arp, Melody (Ch 2)"},
        {{3, 1, 2, 4}, ""},
        {{5, 2, 5, 2}, "Chords, Melody (Ch 2); Bass, Arp (Ch 5)"},
        {{0, 1, 17, 16}, "Bass, Chords (Ch 1); Arp, Melody (Ch 16)"}, // read clamped to 1..16
        {{1, 1, 1, 1}, "Bass, Chords, Arp, Melody (Ch 1)"},
        {{1, 1, 5, 1}, "Bass, Chords, Melody (Ch 1)"},
        {{16, 9, 16, 2}, "Bass, Arp (Ch 16)"},
        {{-40, 2, 3, 4}, ""},
    };
    for (const Case& c : cases) {
        // The expected text labels any failure, so a failing case can be found in the list.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sharedChannelText(c.channels), c.text);
    }
}

TEST_F(RoutingPanelTest, BuildsItsRowsAndPresetsAndShowsTheDefaultRouting)
{
    RoutingPanel panel;
    EXPECT_EQ(panel.routing, RoutingState{});
    // The default matches the Separate tooltip: Chords 1, Arp 2, Bass 3, Melody 4, written in
    // Bass, Chords, Arp, Melody order.
    EXPECT_EQ(shownChannels(panel), (LayerChannels{3, 1, 2, 4}));
    for (RoutingRow& row : panel.rows) {
        // ASSERT stops the test before the item loop if a row has the wrong number of items.
        ASSERT_EQ(row.channel.getNumItems(), 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(row.channel.getItemId(i), i + 1);
            EXPECT_EQ(row.channel.getItemText(i), "Ch " + juce::String(i + 1));
        }
        EXPECT_TRUE(static_cast<bool>(row.channel.getProperties()["qvPlate"]));
        EXPECT_EQ(row.mute.getButtonText(), "M");
        EXPECT_EQ(row.solo.getButtonText(), "S");
        EXPECT_TRUE(row.mute.getClickingTogglesState());
        EXPECT_TRUE(row.solo.getClickingTogglesState());
        EXPECT_EQ(row.mute.getTooltip(), "Mute this layer (what is sent to the DAW)");
        EXPECT_EQ(row.solo.getTooltip(),
                  "Solo: while any layer is soloed only soloed layers are sent (solo wins over mute)");
        // Each control is cast to juce::Component so that the braced list has one element type.
        for (const juce::Component* c : {static_cast<const juce::Component*>(&row.channel),
                                         static_cast<const juce::Component*>(&row.mute),
                                         static_cast<const juce::Component*>(&row.solo)}) {
            EXPECT_EQ(c->getParentComponent(), &panel);
            EXPECT_TRUE(c->isVisible());
        }
    }
    EXPECT_EQ(panel.separateButton.getButtonText(), "Separate");
    EXPECT_EQ(panel.allOnOneButton.getButtonText(), "All on 1");
    EXPECT_EQ(panel.separateButton.getTooltip(), "Every layer on its own channel (Chords 1, Arp 2, Bass 3, Melody 4)");
    EXPECT_EQ(panel.allOnOneButton.getTooltip(),
              "Everything on channel 1: the old single-stream behaviour (the DAW cannot split the layers)");
}

TEST_F(RoutingPanelTest, ChannelsSwapWhileDistinctAndMoveAloneOnceShared)
{
    ReportingPanel p;
    // The channels are distinct, so picking 1 for the Bass, which was on 3, swaps it with the
    // Chords, which held 1: {3, 1, 2, 4} becomes {1, 3, 2, 4}.
    p.pick(bass, 1);
    EXPECT_EQ(p.panel.routing.channel, (LayerChannels{1, 3, 2, 4}));
    EXPECT_EQ(shownChannels(p.panel), (LayerChannels{1, 3, 2, 4}));
    ASSERT_EQ(p.reports.size(), 1u);
    EXPECT_EQ(p.reports.back(), p.panel.routing);

    click(p.panel.allOnOneButton);
    EXPECT_EQ(p.panel.routing.channel, (LayerChannels{1, 1, 1, 1}));
    EXPECT_EQ(shownChannels(p.panel), (LayerChannels{1, 1, 1, 1}));
    ASSERT_EQ(p.reports.size(), 2u);

    // Once every layer shares channel 1 there is no single owner to swap with, so only the Arp
    // moves.
    p.pick(arp, 5);
    EXPECT_EQ(p.panel.routing.channel, (LayerChannels{1, 1, 5, 1}));
    ASSERT_EQ(p.reports.size(), 3u);
    EXPECT_EQ(sharedChannelText(p.panel.routing.channel), "Bass, Chords, Melody (Ch 1)");

    // A combo left without a selection changes and reports nothing.
    p.pick(melody, 0);
    EXPECT_EQ(p.panel.routing.channel, (LayerChannels{1, 1, 5, 1}));
    EXPECT_EQ(p.reports.size(), 3u);

    // Separate restores the default channels from any state and reports once.
    click(p.panel.separateButton);
    EXPECT_EQ(p.panel.routing.channel, (LayerChannels{3, 1, 2, 4}));
    EXPECT_EQ(shownChannels(p.panel), (LayerChannels{3, 1, 2, 4}));
    EXPECT_EQ(p.reports.size(), 4u);
}

TEST_F(RoutingPanelTest, SoloReplacesOtherSolosUnlessCtrlIsHeld)
{
    ReportingPanel p;
    auto& rows = p.panel.rows;
    // Without ctrl, each solo click replaces the other solos: Chords on, then Arp on turns Chords
    // off. That is two reports.
    click(rows[chords].solo);
    click(rows[arp].solo);
    EXPECT_EQ(p.panel.routing.solo, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_FALSE(rows[chords].solo.getToggleState());
    EXPECT_TRUE(rows[arp].solo.getToggleState());

    click(rows[arp].solo); // off again: nothing else changes
    click(rows[chords].solo);
    {
        // The block limits the held ctrl to the one click inside it.
        test::HeldModifiers ctrl(juce::ModifierKeys::ctrlModifier);
        click(rows[arp].solo);
    }
    EXPECT_EQ(p.panel.routing.solo, (std::array<bool, 4>{false, true, true, false}));
    EXPECT_TRUE(rows[chords].solo.getToggleState());
    // Five reports: Chords, Arp, Arp off, Chords, ctrl-Arp. Each click that changes the routing
    // reports once.
    ASSERT_EQ(p.reports.size(), 5u);
    EXPECT_EQ(p.reports.back(), p.panel.routing);

    // Switching one of two solos off keeps the other.
    click(rows[chords].solo);
    EXPECT_EQ(p.panel.routing.solo, (std::array<bool, 4>{false, false, true, false}));
}

TEST_F(RoutingPanelTest, MuteAndSoloOfOneLayerExcludeEachOther)
{
    ReportingPanel p;
    auto& rows = p.panel.rows;
    click(rows[bass].mute);
    EXPECT_TRUE(p.panel.routing.mute[bass]);
    click(rows[bass].solo); // soloing a muted layer unmutes it
    EXPECT_TRUE(p.panel.routing.solo[bass]);
    EXPECT_FALSE(p.panel.routing.mute[bass]);
    EXPECT_FALSE(rows[bass].mute.getToggleState());
    click(rows[bass].mute); // muting a soloed layer clears its solo
    EXPECT_TRUE(p.panel.routing.mute[bass]);
    EXPECT_FALSE(p.panel.routing.solo[bass]);
    EXPECT_FALSE(rows[bass].solo.getToggleState());
    click(rows[bass].mute);
    EXPECT_FALSE(p.panel.routing.mute[bass]);
    // Each of the four clicks changes the routing, so each one reports.
    EXPECT_EQ(p.reports.size(), 4u);
}

TEST_F(RoutingPanelTest, PresetsKeepMuteAndSolo)
{
    ReportingPanel p;
    p.panel.routing.mute = {true, false, false, true};
    p.panel.routing.solo = {false, true, false, false};
    // refresh only shows the routing that was set directly; it never calls onChange.
    p.panel.refresh();
    EXPECT_TRUE(p.reports.empty());
    click(p.panel.allOnOneButton);
    click(p.panel.separateButton);
    ASSERT_EQ(p.reports.size(), 2u);
    EXPECT_EQ(p.reports[0].channel, (LayerChannels{1, 1, 1, 1}));
    for (const RoutingState& r : p.reports) {
        EXPECT_EQ(r.mute, (std::array<bool, 4>{true, false, false, true}));
        EXPECT_EQ(r.solo, (std::array<bool, 4>{false, true, false, false}));
    }
    EXPECT_EQ(p.reports[1].channel, (LayerChannels{3, 1, 2, 4}));
}

TEST_F(RoutingPanelTest, RefreshShowsOutOfRangeChannelsClampedAndKeepsThemUntilPicked)
{
    ReportingPanel p;
    // 0 and 20 are outside 1..16. refresh shows them as 1 and 16 but leaves routing as it is.
    p.panel.routing.channel = {0, 20, 2, 4};
    p.panel.routing.mute[melody] = true;
    p.panel.refresh();
    EXPECT_EQ(shownChannels(p.panel), (LayerChannels{1, 16, 2, 4}));
    EXPECT_TRUE(p.panel.rows[melody].mute.getToggleState());
    EXPECT_TRUE(p.reports.empty());

    // Read clamped the channels (1, 16, 2, 4) differ, so picking channel 2 for
    // the Bass swaps: the Arp takes the Bass's old channel, clamped.
    p.pick(bass, 2);
    // Traced: the clamped channels {1, 16, 2, 4} are distinct and the Arp held 2, so the two swap.
    // The Bass gets 2 and the Arp gets the Bass's old channel clamped, 1. The Chords keep their
    // raw 20 because they were not picked.
    EXPECT_EQ(p.panel.routing.channel, (LayerChannels{2, 20, 1, 4}));
}

TEST_F(RoutingPanelTest, LaysOutAtFullSize)
{
    RoutingPanel panel;
    panel.setBounds(0, 0, 300, 236);
    // An 8 px margin all round, with a 24 px header row from y 8. The layer header spans x 8 to 92
    // and the channel header x 92 to 212.
    EXPECT_EQ(panel.layerHeaderArea, juce::Rectangle<int>(8, 8, 84, 24));
    EXPECT_EQ(panel.channelHeaderArea, juce::Rectangle<int>(92, 8, 120, 24));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& row = panel.rows[static_cast<std::size_t>(i)];
        // Rows are 32 px high from y 32, and controls sit 4 px below a row's top. Row 2, for
        // example: 32 + 64 + 4 = 100.
        const int cy = 32 + 32 * i + 4;
        EXPECT_EQ(row.channel.getBounds(), juce::Rectangle<int>(96, cy, 112, 24));
        EXPECT_EQ(row.mute.getBounds(), juce::Rectangle<int>(214, cy, 36, 24));
        EXPECT_EQ(row.solo.getBounds(), juce::Rectangle<int>(254, cy, 36, 24));
    }
    // After the four rows (y 160) come an 8 px gap and the 24 px buttons at y 168. The 28 px
    // warning area then ends at 228, which is 236 minus the margin.
    EXPECT_EQ(panel.separateButton.getBounds(), juce::Rectangle<int>(8, 168, 96, 24));
    EXPECT_EQ(panel.allOnOneButton.getBounds(), juce::Rectangle<int>(112, 168, 96, 24));
    EXPECT_EQ(panel.warningArea, juce::Rectangle<int>(8, 200, 284, 28));
}

TEST_F(RoutingPanelTest, ASmallPanelShrinksRowsAndWarningNeverBelowZero)
{
    RoutingPanel panel;
    panel.setBounds(0, 0, 200, 100); // inner 184 x 84: header 24, rows 32 + 28 + 0 + 0
    EXPECT_EQ(panel.rowAreas[0], juce::Rectangle<int>(8, 32, 184, 32));
    // Only 28 px remain for row 1 (64 to 92), and rows 2 and 3 get nothing. The channel combo
    // stays 24 high, centred: 64 + (28 - 24) / 2 = 66.
    EXPECT_EQ(panel.rowAreas[1], juce::Rectangle<int>(8, 64, 184, 28));
    EXPECT_EQ(panel.rowAreas[2], juce::Rectangle<int>(8, 92, 184, 0));
    EXPECT_EQ(panel.rows[1].channel.getY(), 66);
    EXPECT_EQ(panel.separateButton.getHeight(), 0);
    EXPECT_EQ(panel.warningArea, juce::Rectangle<int>(8, 92, 184, 0));

    // These sizes are zero, smaller than the margins, and narrower than the columns. Layout must
    // clamp every area to zero instead of producing negative sizes.
    for (const juce::Rectangle<int> size : {juce::Rectangle<int>(0, 0, 0, 0), juce::Rectangle<int>(0, 0, 10, 5),
                                            juce::Rectangle<int>(0, 0, 90, 300)}) {
        panel.setBounds(size);
        for (auto* area : {&panel.layerHeaderArea, &panel.channelHeaderArea, &panel.warningArea})
            EXPECT_TRUE(area->getWidth() >= 0 && area->getHeight() >= 0) << area->toString();
        for (const auto& row : panel.rowAreas)
            EXPECT_TRUE(row.getWidth() >= 0 && row.getHeight() >= 0) << row.toString();
        EXPECT_GE(panel.allOnOneButton.getWidth(), 0);
    }
}

TEST_F(RoutingPanelTest, PaintsHeardLayersBrightTheOthersDimmed)
{
    RoutingPanel panel;
    panel.setBounds(0, 0, 300, 236);
    // Samples x 12 at the vertical middle of each layer's row, inside its colour block.
    const auto blockPixel = [](const juce::Image& image, int layer) { return argbAt(image, 12, 32 + 32 * layer + 16); };

    const juce::Image plain = test::snapshot(panel);
    for (int layer = 0; layer < 4; ++layer)
        EXPECT_TRUE(argbNear(blockPixel(plain, layer), palette::layerColours[layer], 0)) << layer;
    EXPECT_EQ(argbAt(plain, 0, 0), palette::panelOutline);
    EXPECT_EQ(argbAt(plain, 299, 235), palette::panelOutline);
    // A pixel of the warning area left at the plain panel colour means no bar was drawn, since all
    // four channels differ by default.
    EXPECT_EQ(argbAt(plain, 8, 214), palette::panel); // no warning bar

    // Setting mute directly skips the solo/mute exclusion the clicks apply, so in the next step
    // the Bass is both muted and soloed.
    panel.routing.mute[bass] = true;
    panel.refresh();
    const juce::Image muted = test::snapshot(panel);
    EXPECT_TRUE(argbNear(blockPixel(muted, bass), dimmedOnPanel(palette::layerColours[bass]), 1));
    EXPECT_TRUE(argbNear(blockPixel(muted, chords), palette::layerColours[chords], 0));

    // Solo wins over mute: with Bass and Arp soloed only they are bright.
    panel.routing.solo = {true, false, true, false};
    panel.refresh();
    const juce::Image soloed = test::snapshot(panel);
    for (int layer = 0; layer < 4; ++layer) {
        const bool heard = layer == bass || layer == arp;
        const std::uint32_t colour = palette::layerColours[layer];
        EXPECT_TRUE(argbNear(blockPixel(soloed, layer), heard ? colour : dimmedOnPanel(colour), 1)) << layer;
        // The row text sits between x 28 and 92. Its brightest pixel is compared with a tolerance
        // of 8 for anti-aliasing.
        const std::uint32_t ink = brightestPixel(soloed, {28, 32 + 32 * layer, 64, 32});
        EXPECT_TRUE(argbNear(ink, heard ? palette::text : palette::dimText, 8)) << layer;
    }
}

TEST_F(RoutingPanelTest, WarnsWhileLayersShareAChannel)
{
    RoutingPanel panel;
    panel.setBounds(0, 0, 300, 236);
    // Bass and Chords share channel 1, so the warning shows.
    panel.routing.channel = {1, 1, 2, 4};
    panel.refresh();
    const juce::Image image = test::snapshot(panel);
    // The amber bar is drawn at the left edge of the warning area, starting 2 px below the area's
    // top.
    EXPECT_EQ(argbAt(image, 8, 214), palette::amber); // the bar at the area's left edge
    EXPECT_EQ(argbAt(image, 9, 201), palette::panel);   // 2 px in from the area's top
    EXPECT_TRUE(argbNear(brightestPixel(image, {16, 200, 276, 28}), palette::amber, 8)); // the text

    panel.routing.channel = {1, 2, 3, 4};
    panel.refresh();
    // With distinct channels nothing brighter than the panel is painted anywhere in the area.
    EXPECT_EQ(brightestPixel(test::snapshot(panel), {8, 200, 284, 28}), palette::panel);
}

TEST_F(RoutingPanelTest, RowsShrunkByASmallPanelPaintTheirBlocksOnTheirOwnRows)
{
    RoutingPanel panel;
    panel.setBounds(0, 0, 200, 100);
    const juce::Image image = test::snapshot(panel);
    // Row 1 is 28 px high from y 64: its block is level with its controls.
    EXPECT_EQ(argbAt(image, 12, 66), palette::layerColours[chords]);
    // The block spans y 66 to 89, the same 24 px as row 1's controls, not the row's full 28 px.
    EXPECT_EQ(argbAt(image, 12, 89), palette::layerColours[chords]);
    EXPECT_EQ(argbAt(image, 12, 65), palette::panel);
    // Rows 2 and 3 have no height left: nothing of them is painted.
    for (int y = 92; y < 99; ++y)
        EXPECT_EQ(argbAt(image, 12, y), palette::panel) << y;
}

} // namespace
} // namespace qv::ui
