/*
 * Checks the layer rail: one row per layer, each with a select button, mute, solo and lock mini
 * buttons and a power button. Clicks report the layer and the new state through the on* callbacks.
 * Selection and off state are written by the owner without notification, which ownerWrites
 * reproduces. The rows run Chords, Bass, Arp, Melody from the top. Paint checks cover the accent
 * bar, dimmed off layers, the violet power symbol and the lock icon.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/LayerRail.h"
#include "ui/toolkit/Palette.h"

#include "tests/ui/layer_panels/LayerRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::click;
using test::hasColour;
using test::strongestPixel;

using namespace test::rows;

class LayerRailTest : public test::UiFontsTest {};

// Writes the state as the owner does: members and toggle states without
// notifications, then a repaint.
void ownerWrites(LayerRail& rail, int selected, std::array<bool, 4> off)
{
    // The power toggle and the select button's isOff both record that a layer is off. The mini
    // buttons of an off layer are disabled.
    rail.selectedLayer = selected;
    for (int layer = 0; layer < 4; ++layer) {
        const auto i = static_cast<std::size_t>(layer);
        rail.selectButtons[i].setToggleState(layer == selected, juce::dontSendNotification);
        rail.powerButtons[i].setToggleState(off[i], juce::dontSendNotification);
        rail.selectButtons[i].isOff = off[i];
        for (auto* mini : {&rail.muteButtons[i], &rail.soloButtons[i], &rail.lockButtons[i]})
            mini->setEnabled(!off[i]);
    }
    // No setter sent a notification, so the rail is repainted explicitly.
    rail.repaint();
}

TEST_F(LayerRailTest, ButtonsCarryTheirLayersNamesAndTooltips)
{
    LayerRail rail;
    // Names are indexed by layer id: 0 Bass, 1 Chords, 2 Arp, 3 Melody.
    const char* names[4] = {"Bass", "Chords", "Arp", "Melody"};
    for (int layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        const auto i = static_cast<std::size_t>(layer);
        EXPECT_EQ(rail.selectButtons[i].layer, layer);
        EXPECT_EQ(rail.selectButtons[i].label, names[layer]);
        EXPECT_EQ(rail.selectButtons[i].getTooltip(), names[layer]);
        // A select click does not toggle the button; the highlight comes only from the owner.
        EXPECT_FALSE(rail.selectButtons[i].getClickingTogglesState());
        EXPECT_EQ(rail.muteButtons[i].getButtonText(), "M");
        EXPECT_EQ(rail.soloButtons[i].getButtonText(), "S");
        EXPECT_EQ(rail.lockButtons[i].getButtonText(), "L");
        EXPECT_EQ(rail.muteButtons[i].getTooltip(), "Mute this layer");
        EXPECT_EQ(rail.soloButtons[i].getTooltip(), "Solo this layer");
        EXPECT_EQ(rail.lockButtons[i].getTooltip(), "Lock this layer: Compose / Variation never change it");
        EXPECT_TRUE(rail.lockButtons[i].showIcon);
        EXPECT_FALSE(rail.muteButtons[i].showIcon);
        EXPECT_EQ(rail.lockButtons[i].icons[0], 18);
        EXPECT_EQ(rail.lockButtons[i].icons[1], 17);
        EXPECT_TRUE(rail.powerButtons[i].getTooltip().startsWith("Switch this layer off: no notes, no MIDI"));
        EXPECT_EQ(rail.powerButtons[i].getParentComponent(), &rail);
        // Every row but Chords shows a power button.
        EXPECT_EQ(rail.powerButtons[i].isVisible(), layer != chords);
    }
    // -1 means no layer is selected.
    EXPECT_EQ(rail.selectedLayer, -1);
    EXPECT_TRUE(rail.isOpaque());
}

TEST_F(LayerRailTest, ClicksReportTheLayerAndTheNewStateOwnerWritesReportNothing)
{
    LayerRail rail;
    rail.setBounds(0, 0, 100, 860);
    std::vector<std::pair<std::string, std::pair<int, bool>>> reports;
    rail.onSelect = [&](int layer) { reports.push_back({"select", {layer, false}}); };
    rail.onMute = [&](int layer, bool on) { reports.push_back({"mute", {layer, on}}); };
    rail.onSolo = [&](int layer, bool on) { reports.push_back({"solo", {layer, on}}); };
    rail.onLock = [&](int layer, bool on) { reports.push_back({"lock", {layer, on}}); };
    rail.onPower = [&](int layer, bool on) { reports.push_back({"power", {layer, on}}); };

    click(rail.selectButtons[arp]);
    click(rail.muteButtons[bass]);
    // Mute toggles itself, so two clicks report true and then false. The two power clicks do the
    // same.
    click(rail.muteButtons[bass]);
    click(rail.soloButtons[melody]);
    click(rail.lockButtons[chords]);
    click(rail.powerButtons[arp]);
    click(rail.powerButtons[arp]);
    const decltype(reports) expected{{"select", {arp, false}}, {"mute", {bass, true}},   {"mute", {bass, false}},
                                     {"solo", {melody, true}}, {"lock", {chords, true}}, {"power", {arp, true}},
                                     {"power", {arp, false}}};
    EXPECT_EQ(reports, expected);

    // A select click highlights nothing until the owner writes it.
    EXPECT_EQ(rail.selectedLayer, -1);
    EXPECT_FALSE(rail.selectButtons[arp].getToggleState());

    reports.clear();
    ownerWrites(rail, arp, {false, false, true, false});
    rail.muteButtons[bass].setToggleState(true, juce::dontSendNotification);
    rail.lockButtons[melody].setToggleState(true, juce::dontSendNotification);
    // Owner writes use dontSendNotification, so no callback fires.
    EXPECT_TRUE(reports.empty());

    // Without callbacks a click is harmless.
    LayerRail quiet;
    click(quiet.selectButtons[bass]);
    click(quiet.muteButtons[bass]);
    // Without callbacks, the mute still toggles its own state.
    EXPECT_TRUE(quiet.muteButtons[bass].getToggleState());
}

TEST_F(LayerRailTest, RowsRunChordsBassArpMelody)
{
    LayerRail rail;
    rail.setBounds(0, 0, 100, 860);
    // Rows are 92 px tall at a 102 px pitch from y 14, ordered Chords, Bass, Arp, Melody.
    const int rowY[4] = {116, 14, 218, 320}; // by layer
    for (int layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        const auto i = static_cast<std::size_t>(layer);
        const int y = rowY[layer];
        // The select button is inset 8 px on each side: 100 - 16 = 84.
        EXPECT_EQ(rail.selectButtons[i].getBounds(), juce::Rectangle<int>(8, y, 84, 92));
        // Three 20 px mini buttons with 3 px gaps make 66 px, centred in the 84 px row: 8 + (84 -
        // 66)/2 = 17. They sit 64 px below the row top.
        EXPECT_EQ(rail.muteButtons[i].getBounds(), juce::Rectangle<int>(17, y + 64, 20, 20));
        EXPECT_EQ(rail.soloButtons[i].getBounds(), juce::Rectangle<int>(40, y + 64, 20, 20));
        EXPECT_EQ(rail.lockButtons[i].getBounds(), juce::Rectangle<int>(63, y + 64, 20, 20));
        // The power button sits 6 px inside the row's top-right corner: 8 + 84 - 6 - 16 = 70.
        EXPECT_EQ(rail.powerButtons[i].getBounds(), juce::Rectangle<int>(70, y + 6, 16, 16));
    }
}

TEST_F(LayerRailTest, NarrowAndShortRailsClampTheirLayout)
{
    LayerRail rail;
    // Narrower than 16 px: laid out as 16 px wide; rows share what height there is.
    rail.setBounds(0, 0, 10, 200);
    EXPECT_EQ(rail.selectButtons[chords].getBounds(), juce::Rectangle<int>(8, 14, 0, 92));
    EXPECT_EQ(rail.powerButtons[bass].getBounds(), juce::Rectangle<int>(-14, 122, 16, 16));
    EXPECT_EQ(rail.muteButtons[chords].getBounds(), juce::Rectangle<int>(-25, 78, 20, 20));
    EXPECT_EQ(rail.lockButtons[chords].getBounds(), juce::Rectangle<int>(21, 78, 20, 20));
    // The height is 200. Chords takes its full 92 px, Bass gets the rest down to 186 (200 - 14),
    // and Arp and Melody are left with nothing.
    EXPECT_EQ(rail.selectButtons[bass].getBounds(), juce::Rectangle<int>(8, 116, 0, 70));
    EXPECT_EQ(rail.selectButtons[arp].getBounds(), juce::Rectangle<int>(8, 186, 0, 0));
    EXPECT_EQ(rail.selectButtons[melody].getBounds(), juce::Rectangle<int>(8, 186, 0, 0));
    rail.setBounds(0, 0, 0, 0);
    // At zero height every row collapses to y 14.
    EXPECT_EQ(rail.selectButtons[melody].getBounds(), juce::Rectangle<int>(8, 14, 0, 0));

    // The Chords row never gets a power button, whatever the width.
    for (const int width : {0, 10, 16, 60, 100, 400}) {
        rail.setBounds(0, 0, width, 860);
        EXPECT_FALSE(rail.powerButtons[chords].isVisible()) << width;
        EXPECT_TRUE(rail.powerButtons[arp].isVisible()) << width;
    }
}

// The accent bar beside the current row, in the rail's own painting.
std::uint32_t accentBarPixel(LayerRail& rail, int layer)
{
    const auto image = test::snapshot(rail);
    const auto& button = rail.selectButtons[static_cast<std::size_t>(layer)];
    // Column 1 lies left of the select buttons (which start at x 8), where the rail paints its
    // accent bar.
    return argbAt(image, 1, button.getBounds().getCentreY());
}

juce::Colour onPanel(std::uint32_t argb, float alpha)
{
    // Blends the colour over the panel at the given strength, as a faded bar would look on the
    // rail.
    return juce::Colour(palette::panel).interpolatedWith(juce::Colour(argb), alpha);
}

TEST_F(LayerRailTest, AccentBarFollowsTheSelectedLayer)
{
    LayerRail rail;
    rail.setBounds(0, 0, 100, 860);
    for (int layer = 0; layer < 4; ++layer)
        EXPECT_TRUE(argbNear(accentBarPixel(rail, layer), palette::panel, 0)) << layer; // -1: no bar

    ownerWrites(rail, chords, {});
    EXPECT_TRUE(argbNear(accentBarPixel(rail, chords), palette::layerColours[1], 0));
    EXPECT_TRUE(argbNear(accentBarPixel(rail, bass), palette::panel, 0));

    ownerWrites(rail, arp, {false, false, true, false});
    // An off layer's bar is drawn at 40 % strength. The 2-level tolerance absorbs blend rounding.
    EXPECT_TRUE(argbNear(accentBarPixel(rail, arp), onPanel(palette::layerColours[2], 0.4f).getARGB(), 2));
    rail.setEnabled(false);
    // In a disabled rail, the bar of the off, selected layer comes out at 50 % strength.
    EXPECT_TRUE(argbNear(accentBarPixel(rail, arp), onPanel(palette::layerColours[2], 0.5f).getARGB(), 2));
}

// The alpha of the strongest pixel of a child's painting inside the rail.
int strongestAlpha(juce::Component& child)
{
    const auto image = test::snapshot(child);
    return static_cast<int>(strongestPixel(image, image.getBounds()) >> 24);
}

TEST_F(LayerRailTest, SwitchedOffLayerIsDimmedAndItsPowerSymbolViolet)
{
    LayerRail rail;
    rail.setBounds(0, 0, 100, 860);
    ownerWrites(rail, chords, {false, false, true, false});

    // Select buttons: full for a layer that is on, 40 % off, 20 % off in a
    // disabled rail (50 % of 40 %).
    EXPECT_EQ(strongestAlpha(rail.selectButtons[bass]), 255);
    // 0.4 × 255 ≈ 102.
    EXPECT_NEAR(strongestAlpha(rail.selectButtons[arp]), 102, 2);
    // An on layer's row that is not current is drawn in the dim text colour.
    EXPECT_EQ(strongestPixel(test::snapshot(rail.selectButtons[bass]), {0, 0, 84, 92}) & 0xFFFFFFu,
              palette::dimText & 0xFFFFFFu);

    // Its small buttons are disabled and drawn at 40 % of their full look.
    for (auto* mini : {&rail.muteButtons[arp], &rail.soloButtons[arp], &rail.lockButtons[arp]}) {
        EXPECT_FALSE(mini->isEnabled());
        const int dimmed = strongestAlpha(*mini);
        // The button is enabled only long enough to measure its full look, then disabled again so
        // its state matches ownerWrites.
        mini->setEnabled(true);
        const int full = strongestAlpha(*mini);
        mini->setEnabled(false);
        EXPECT_GT(full, 200);
        EXPECT_NEAR(dimmed, 0.4 * full, 3);
    }

    // The power symbol is violet while the layer is off, grey otherwise.
    const auto power = test::snapshot(rail.powerButtons[arp]);
    EXPECT_TRUE(argbNear(strongestPixel(power, power.getBounds()), palette::accent, 0));
    const auto powerOn = test::snapshot(rail.powerButtons[bass]);
    EXPECT_TRUE(argbNear(strongestPixel(powerOn, powerOn.getBounds()), palette::dimText, 0));

    rail.setEnabled(false);
    // In a disabled rail, the off layer drops to about 0.2 × 255 ≈ 51, and an on layer to about
    // 0.5 × 255 ≈ 128.
    EXPECT_NEAR(strongestAlpha(rail.selectButtons[arp]), 51, 2);
    EXPECT_NEAR(strongestAlpha(rail.selectButtons[bass]), 128, 2);
    const auto disabledPower = test::snapshot(rail.powerButtons[arp]);
    // The power symbol of an off layer keeps its full accent colour even when the rail is
    // disabled.
    EXPECT_TRUE(argbNear(strongestPixel(disabledPower, disabledPower.getBounds()), palette::accent, 0));
}

TEST_F(LayerRailTest, CurrentRowShowsItsLayerColourAndTheLockItsState)
{
    LayerRail rail;
    rail.setBounds(0, 0, 100, 860);
    ownerWrites(rail, melody, {});
    // The current row's icon and name take the layer colour on the dark plate.
    const auto current = test::snapshot(rail.selectButtons[melody]);
    // Only the current row has the hover plate at (42, 4). Other rows are transparent there.
    EXPECT_TRUE(argbNear(argbAt(current, 42, 4), palette::hover, 0));
    EXPECT_TRUE(hasColour(current, {20, 10, 44, 44}, palette::layerColours[3]));
    EXPECT_FALSE(hasColour(current, {20, 10, 44, 44}, palette::dimText));
    const auto other = test::snapshot(rail.selectButtons[bass]);
    EXPECT_EQ(argbAt(other, 42, 4), 0u);

    // The lock draws the open padlock when off and the closed one, violet, when on.
    auto& lock = rail.lockButtons[bass];
    const auto open = test::snapshot(lock);
    // The lock's picture follows its toggle state, which is set here without notification.
    lock.setToggleState(true, juce::dontSendNotification);
    const auto closed = test::snapshot(lock);
    EXPECT_FALSE(test::sameImages(open, closed));
    EXPECT_TRUE(argbNear(strongestPixel(open, open.getBounds()), palette::dimText, 0));
    EXPECT_TRUE(argbNear(strongestPixel(closed, closed.getBounds()), palette::accent, 0));
}

} // namespace
} // namespace qv::ui
