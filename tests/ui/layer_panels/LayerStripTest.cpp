/*
 * Checks the layer strip, a column that holds four routing rows (channel, mute, solo, bend knob),
 * an MPE section with a members knob, and the dice options (density, timing, keep rhythm, keep
 * pitch), plus a collapse button. Each control edits the strip's routing, bend or options record
 * and reports the whole record through its callback. refreshRouting and refreshRegenerateOptions
 * copy the records back into the controls without reporting. ReportingStrip collects every report,
 * so each test can count what a given action sent.
 */
#include "tests/support/TextFitCheck.h"
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/LayerStrip.h"
#include "ui/toolkit/Palette.h"

#include "tests/ui/layer_panels/LayerRows.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::click;

using namespace test::rows;

class LayerStripTest : public test::UiFontsTest {};

// A strip at a size where every control has its full width, with its reports
// collected.
struct ReportingStrip {
    ReportingStrip()
    {
        strip.setBounds(0, 0, 389, 640);
        // Each callback stores a copy of the reported record, so later changes to the strip do not
        // alter the log.
        strip.onRoutingChange = [this](const RoutingState& r) { routings.push_back(r); };
        strip.onBendChange = [this](const engine::BendSettings& b) { bends.push_back(b); };
        strip.onRegenerateOptionsChange = [this](const RegenerateOptions& o) { options.push_back(o); };
        strip.onCollapsedChange = [this](bool c) { collapses.push_back(c); };
    }
    // Turns a knob to a step as a drag does.
    static void turn(Knob& knob, double step) { knob.setValue(step, juce::sendNotificationSync); }

    LayerStrip strip;
    std::vector<RoutingState> routings;
    std::vector<engine::BendSettings> bends;
    std::vector<RegenerateOptions> options;
    std::vector<bool> collapses;
};

// The bend and members bands are lower than a full knob: the knobs there are
// drawn compact, small enough that their values are seen.
TEST_F(LayerStripTest, BendAndMembersValuesAreSeenInTheirBands)
{
    LayerStrip strip;
    // Both widths must keep the bend and members knobs compact. The size class must follow the
    // knob's actual height, and textFault returning "" means the value text fits.
    for (int width : {389, 280}) {
        strip.setBounds(0, 0, width, 520);
        std::vector<Knob*> knobs{&strip.membersKnob};
        for (auto& row : strip.rows)
            knobs.push_back(&row.bend);
        for (Knob* knob : knobs) {
            EXPECT_TRUE(knob->compact);
            EXPECT_EQ(knob->sizeClass, knobClassForHeight(knob->getHeight()));
            const test::DrawnText value{knob, knob->valueLine()};
            EXPECT_EQ(test::textFault(value), "") << width << " px: " << value.line.text;
        }
    }
    // The density knob's 80 px band holds a full knob, so it is not drawn compact.
    EXPECT_FALSE(strip.densityKnob.compact) << "its 80 px band holds a full knob";
}

TEST_F(LayerStripTest, BuildsItsControlsWithTheDefaultRecordsShown)
{
    LayerStrip strip;
    EXPECT_FALSE(strip.collapsed);
    EXPECT_EQ(strip.routing, RoutingState{});
    EXPECT_EQ(strip.bend, engine::BendSettings{});
    for (int layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        auto& row = strip.rows[static_cast<std::size_t>(layer)];
        EXPECT_EQ(row.routing.channel.getNumItems(), 16);
        EXPECT_EQ(row.routing.channel.getItemText(15), "Ch 16");
        EXPECT_EQ(row.routing.channel.getTooltip(),
                  "MIDI channel of this layer (picking a channel another layer uses swaps the two)");
        EXPECT_EQ(row.routing.channel.getSelectedId(), RoutingState{}.channel[static_cast<std::size_t>(layer)]);
        EXPECT_EQ(row.bend.caption, "Bend");
        EXPECT_EQ(row.bend.stepLabels,
                  (std::vector<juce::String>{"+-1", "+-2", "+-5", "+-7", "+-12", "+-24", "+-48"}));
        EXPECT_EQ(row.bend.accent.getARGB(), palette::layerColours[layer]);
        // Step 4 is "+-12" and step 1 is "+-2".
        EXPECT_EQ(row.bend.getValue(), layer == bass ? 4.0 : 1.0); // 12 and 2 semitones
        EXPECT_TRUE(row.bend.isEnabled());
        // Double-clicking returns a bend knob to step 0, "+-1".
        EXPECT_EQ(row.bend.getDoubleClickReturnValue(), 0.0);
        EXPECT_TRUE(row.bend.getTooltip().endsWith(layer == bass
                                                       ? "Bend range of the bass channel (semitones)"
                                                       : "Bend range shared by Chords, Arp and Melody (semitones)"));
        EXPECT_EQ(row.bend.getParentComponent(), &strip);
    }
    EXPECT_EQ(strip.membersKnob.stepLabels.size(), 15u);
    EXPECT_EQ(strip.membersKnob.stepLabels.front(), "1");
    EXPECT_EQ(strip.membersKnob.stepLabels.back(), "15");
    // Members step 14 is the last label, 15. The knob stays disabled until MPE is switched on.
    EXPECT_EQ(strip.membersKnob.getValue(), 14.0);
    EXPECT_FALSE(strip.membersKnob.isEnabled());
    EXPECT_FALSE(strip.mpeButton.getToggleState());
    EXPECT_TRUE(strip.mpeButton.getClickingTogglesState());

    EXPECT_EQ(strip.densityKnob.stepLabels, (std::vector<juce::String>{"-100%", "-75%", "-50%", "-25%", "0", "+25%",
                                                                        "+50%", "+75%", "+100%"}));
    // Density step 4 is the "0" label, and double-click returns to it.
    EXPECT_EQ(strip.densityKnob.getValue(), 4.0);
    EXPECT_EQ(strip.densityKnob.getDoubleClickReturnValue(), 4.0);
    ASSERT_EQ(strip.timingCombo.getNumItems(), 5);
    const char* timings[5] = {"Same timing", "Straight", "Triplet", "Swing", "Mixed"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(strip.timingCombo.getItemText(i), timings[i]);
        EXPECT_EQ(strip.timingCombo.getItemId(i), i + 1);
    }
    EXPECT_EQ(strip.timingCombo.getSelectedId(), 1);
    EXPECT_EQ(strip.keepRhythmButton.getButtonText(), "Keep rhythm");
    EXPECT_EQ(strip.keepPitchButton.getButtonText(), "Keep pitch");
    EXPECT_EQ(strip.keepRhythmButton.getTooltip(), "Keep the timing and the number of notes, change only the pitches");
    EXPECT_EQ(strip.keepPitchButton.getTooltip(), "Keep the pitches, change only the timing");
    EXPECT_EQ(strip.collapseButton.kind, icon::chevronLeft);
    EXPECT_EQ(strip.collapseButton.iconSize, 16.0f);
    EXPECT_EQ(strip.collapseButton.getTooltip(), "Hide layer settings");
    for (juce::Component* child : strip.getChildren())
        EXPECT_TRUE(child->isVisible());
}

TEST_F(LayerStripTest, BendKnobsShowTheNearestStepTiesToTheSmaller)
{
    LayerStrip strip;
    struct Case {
        double range;
        int step;
    };
    // Steps stand for 1, 2, 5, 7, 12, 24 and 48 semitones. 3 is nearer to 2 than to 5, so it gives
    // step 1. 1.5, 9.5, 18 and 36 are exact ties, and each takes the smaller step. Negative, zero
    // and NaN ranges show step 0.
    const Case cases[] = {{3.0, 1},  {6.0, 2},   {1.5, 0},  {9.5, 3},  {12.0, 4},  {18.0, 4},
                          {36.0, 5}, {100.0, 6}, {-5.0, 0}, {0.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        strip.bend.bassRange = c.range;
        // A shared range of 48 shows step 6 on every row but the Bass's.
        strip.bend.otherRange = 48.0;
        strip.refreshRouting();
        EXPECT_EQ(strip.rows[bass].bend.getValue(), c.step);
        for (int layer : {chords, arp, melody})
            EXPECT_EQ(strip.rows[static_cast<std::size_t>(layer)].bend.getValue(), 6.0);
    }
}

TEST_F(LayerStripTest, MpeSwitchesBetweenTheBendKnobsAndTheMembersKnob)
{
    ReportingStrip s;
    // Switching MPE on reports a bend record with mpe set. It enables the members knob and
    // disables every bend knob.
    click(s.strip.mpeButton);
    ASSERT_EQ(s.bends.size(), 1u);
    EXPECT_TRUE(s.bends.back().mpe);
    EXPECT_TRUE(s.strip.membersKnob.isEnabled());
    for (auto& row : s.strip.rows)
        EXPECT_FALSE(row.bend.isEnabled());

    ReportingStrip::turn(s.strip.membersKnob, 6.0);
    ASSERT_EQ(s.bends.size(), 2u);
    // Members step 6 means 7 members: the count is step + 1.
    EXPECT_EQ(s.bends.back().mpeMembers, 7);

    click(s.strip.mpeButton);
    EXPECT_FALSE(s.bends.back().mpe);
    EXPECT_FALSE(s.strip.membersKnob.isEnabled());
    for (auto& row : s.strip.rows)
        EXPECT_TRUE(row.bend.isEnabled());

    // The owner's member counts are shown clamped to 1..15.
    for (const auto& [members, step] : std::array<std::pair<int, double>, 3>{{{0, 0.0}, {7, 6.0}, {40, 14.0}}}) {
        s.strip.bend.mpeMembers = members;
        s.strip.refreshRouting();
        EXPECT_EQ(s.strip.membersKnob.getValue(), step) << members;
    }
    EXPECT_EQ(s.bends.size(), 3u);
}

TEST_F(LayerStripTest, BendKnobsWriteTheBassOrTheSharedRange)
{
    ReportingStrip s;
    ReportingStrip::turn(s.strip.rows[arp].bend, 5.0);
    ASSERT_EQ(s.bends.size(), 1u);
    // Arp's step 5 writes 24 into the shared range. The Bass range keeps its default of 12.
    EXPECT_EQ(s.bends.back().otherRange, 24.0);
    EXPECT_EQ(s.bends.back().bassRange, 12.0);
    // The shared range shows on every row but the Bass's.
    EXPECT_EQ(s.strip.rows[chords].bend.getValue(), 5.0);
    EXPECT_EQ(s.strip.rows[melody].bend.getValue(), 5.0);
    EXPECT_EQ(s.strip.rows[bass].bend.getValue(), 4.0);

    ReportingStrip::turn(s.strip.rows[bass].bend, 0.0);
    // Bass step 0 means a range of 1.
    EXPECT_EQ(s.bends.back().bassRange, 1.0);
    EXPECT_EQ(s.bends.back().otherRange, 24.0);
    EXPECT_EQ(s.bends.size(), 2u);
    // Bend edits never send a routing report.
    EXPECT_TRUE(s.routings.empty());
}

TEST_F(LayerStripTest, DensityAndTimingReportTheOptions)
{
    ReportingStrip s;
    ReportingStrip::turn(s.strip.densityKnob, 0.0);
    ASSERT_EQ(s.options.size(), 1u);
    EXPECT_EQ(s.options.back().density, -1.0);
    ReportingStrip::turn(s.strip.densityKnob, 7.0);
    // Density step s stands for (s - 4) × 0.25: step 0 is -1.0 and step 7 is 0.75.
    EXPECT_EQ(s.options.back().density, 0.75);

    // Double-clicking the density knob returns it to 0 and reports that.
    s.strip.densityKnob.mouseDoubleClick(test::mouseEvent(s.strip.densityKnob, {36, 40}));
    ASSERT_EQ(s.options.size(), 3u);
    EXPECT_EQ(s.options.back().density, 0.0);
    EXPECT_EQ(s.strip.densityKnob.getValue(), 4.0);

    s.strip.timingCombo.setSelectedId(4, juce::sendNotificationSync);
    ASSERT_EQ(s.options.size(), 4u);
    // Timing id 4 is Swing. The same record still carries density 0.
    EXPECT_EQ(s.options.back().timing, engine::DiceTiming::Swing);
    EXPECT_EQ(s.options.back().density, 0.0);
}

TEST_F(LayerStripTest, RefreshShowsTheOptionsWithoutReporting)
{
    ReportingStrip s;
    struct Case {
        double density;
        int step;
    };
    // Density d is shown at step round(d / 0.25) + 4, clamped to 0..8. For example, 0.3 gives 5.2
    // and so 5. The halves 0.125 and -0.125 round away from zero, to 5 and 3. -2 clamps to 0, and
    // NaN shows the neutral step 4.
    const Case cases[] = {{0.0, 4},  {0.25, 5},  {0.3, 5}, {-0.5, 2}, {1.0, 8}, {-2.0, 0},
                          {0.125, 5}, {-0.125, 3}, {std::numeric_limits<double>::quiet_NaN(), 4}};
    for (const Case& c : cases) {
        s.strip.options.density = c.density;
        s.strip.refreshRegenerateOptions();
        EXPECT_EQ(s.strip.densityKnob.getValue(), c.step) << c.density;
    }
    s.strip.options.timing = engine::DiceTiming::Mixed;
    s.strip.options.keepPitch = true;
    s.strip.refreshRegenerateOptions();
    EXPECT_EQ(s.strip.timingCombo.getSelectedId(), 5);
    EXPECT_TRUE(s.strip.keepPitchButton.getToggleState());
    s.strip.options.timing = static_cast<engine::DiceTiming>(9);
    s.strip.refreshRegenerateOptions();
    // An out-of-range timing value leaves id 5 selected.
    EXPECT_EQ(s.strip.timingCombo.getSelectedId(), 5);
    EXPECT_TRUE(s.options.empty());
}

TEST_F(LayerStripTest, KeepRhythmDisablesDensityAndTimingKeepPitchNothing)
{
    ReportingStrip s;
    click(s.strip.keepPitchButton);
    ASSERT_EQ(s.options.size(), 1u);
    EXPECT_TRUE(s.options.back().keepPitch);
    EXPECT_TRUE(s.strip.densityKnob.isEnabled());
    EXPECT_TRUE(s.strip.timingCombo.isEnabled());

    click(s.strip.keepRhythmButton);
    ASSERT_EQ(s.options.size(), 2u);
    EXPECT_TRUE(s.options.back().keepRhythm);
    // The two keep buttons are independent, so both can be on at once.
    EXPECT_TRUE(s.options.back().keepPitch); // both may be on
    // Keep rhythm fixes the timing and the note count, so density and timing are disabled while it
    // is on. Keep pitch leaves them enabled.
    EXPECT_FALSE(s.strip.densityKnob.isEnabled());
    EXPECT_FALSE(s.strip.timingCombo.isEnabled());

    click(s.strip.keepRhythmButton);
    EXPECT_FALSE(s.options.back().keepRhythm);
    EXPECT_TRUE(s.strip.densityKnob.isEnabled());
    EXPECT_TRUE(s.strip.timingCombo.isEnabled());
}

TEST_F(LayerStripTest, RowsFollowTheRoutingPanelsRules)
{
    ReportingStrip s;
    auto& rows = s.strip.rows;
    rows[bass].routing.channel.setSelectedId(1, juce::sendNotificationSync);
    // Picking channel 1 for Bass swaps channels with the layer that held 1, so Chords takes the
    // bass's old channel.
    EXPECT_EQ(s.strip.routing.channel, (LayerChannels{1, 3, 2, 4}));
    EXPECT_EQ(rows[chords].routing.channel.getSelectedId(), 3);

    click(rows[chords].routing.solo);
    click(rows[arp].routing.solo);
    // A plain solo click replaces the earlier solo: Arp's solo clears Chords'.
    EXPECT_EQ(s.strip.routing.solo, (std::array<bool, 4>{false, false, true, false}));
    {
        // Holding Ctrl adds Melody to the soloed set instead of replacing it.
        test::HeldModifiers ctrl(juce::ModifierKeys::ctrlModifier);
        click(rows[melody].routing.solo);
    }
    EXPECT_EQ(s.strip.routing.solo, (std::array<bool, 4>{false, false, true, true}));
    click(rows[arp].routing.mute);
    // Muting a soloed layer also clears its solo.
    EXPECT_EQ(s.strip.routing.solo, (std::array<bool, 4>{false, false, false, true}));
    EXPECT_TRUE(s.strip.routing.mute[arp]);
    EXPECT_FALSE(rows[arp].routing.solo.getToggleState());
    // One report per change: the channel, three solos and the mute. The last report matches the
    // strip's record.
    ASSERT_EQ(s.routings.size(), 5u);
    EXPECT_EQ(s.routings.back(), s.strip.routing);
    EXPECT_TRUE(s.bends.empty());
}

TEST_F(LayerStripTest, CollapseHidesEverythingButItsButton)
{
    ReportingStrip s;
    click(s.strip.collapseButton);
    EXPECT_TRUE(s.strip.collapsed);
    EXPECT_EQ(s.collapses, std::vector<bool>{true});
    EXPECT_EQ(s.strip.collapseButton.kind, icon::chevronRight);
    EXPECT_EQ(s.strip.collapseButton.getTooltip(), "Show layer settings");
    // Collapsed, only the 24 px button remains, centred at (389 - 25)/2 = 182.
    EXPECT_EQ(s.strip.collapseButton.getBounds(), juce::Rectangle<int>((389 - 25) / 2, 2, 24, 24));
    for (juce::Component* child : s.strip.getChildren())
        EXPECT_EQ(child->isVisible(), child == &s.strip.collapseButton);
    // Collapsing changes no routing.
    EXPECT_EQ(s.strip.routing, RoutingState{});

    click(s.strip.collapseButton);
    EXPECT_FALSE(s.strip.collapsed);
    EXPECT_EQ(s.collapses, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.strip.collapseButton.kind, icon::chevronLeft);
    EXPECT_EQ(s.strip.collapseButton.getTooltip(), "Hide layer settings");
    // Expanded, the button returns to the title row's right end, 28 px wide.
    EXPECT_EQ(s.strip.collapseButton.getBounds(), juce::Rectangle<int>(352, 2, 28, 24));
    for (juce::Component* child : s.strip.getChildren())
        EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(s.routings.empty() && s.bends.empty() && s.options.empty());
}

TEST_F(LayerStripTest, LaysOutTheColumn)
{
    LayerStrip strip;
    strip.setBounds(0, 0, 389, 640);
    EXPECT_EQ(strip.titleArea, juce::Rectangle<int>(8, 2, 344, 24));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& row = strip.rows[static_cast<std::size_t>(i)];
        // Rows are 64 px tall at a 68 px pitch, starting at y 28.
        const int y = 28 + 68 * i;
        EXPECT_EQ(strip.rowAreas[static_cast<std::size_t>(i)], juce::Rectangle<int>(8, y, 372, 64));
        EXPECT_EQ(strip.nameAreas[static_cast<std::size_t>(i)], juce::Rectangle<int>(22, y + 2, 222, 30));
        EXPECT_EQ(row.bend.getBounds(), juce::Rectangle<int>(304, y + 2, 72, 60));
        EXPECT_EQ(row.routing.mute.getBounds(), juce::Rectangle<int>(245, y + 5, 26, 24));
        EXPECT_EQ(row.routing.solo.getBounds(), juce::Rectangle<int>(273, y + 5, 26, 24));
        EXPECT_EQ(row.routing.channel.getBounds(), juce::Rectangle<int>(22, y + 35, 110, 24));
    }
    EXPECT_EQ(strip.membersKnob.getBounds(), juce::Rectangle<int>(308, 300, 72, 64));
    EXPECT_EQ(strip.mpeButton.getBounds(), juce::Rectangle<int>(8, 320, 150, 24));
    EXPECT_EQ(strip.warningArea, juce::Rectangle<int>(8, 364, 372, 28));
    EXPECT_EQ(strip.diceTitleArea, juce::Rectangle<int>(8, 392, 372, 108));
    EXPECT_EQ(strip.densityKnob.getBounds(), juce::Rectangle<int>(8, 412, 72, 80));
    EXPECT_EQ(strip.timingCombo.getBounds(), juce::Rectangle<int>(88, 412, 292, 24));
    EXPECT_EQ(strip.keepRhythmButton.getBounds(), juce::Rectangle<int>(88, 440, 144, 24));
    EXPECT_EQ(strip.keepPitchButton.getBounds(), juce::Rectangle<int>(236, 440, 144, 24));

    // A narrower strip centres the narrower combo and MPE button in their
    // first 110 and 150 px.
    strip.setBounds(0, 0, 260, 640); // d 243: combo room 149, MPE room 171
    // At 260 px the channel combo shrinks to 39 px, centred in its first 110 px: 22 + (110 - 39)/2
    // = 57. The MPE button, 21 px, is centred in 150 px from x 8, which gives 72.
    EXPECT_EQ(strip.rows[0].routing.channel.getBounds(), juce::Rectangle<int>(57, 63, 39, 24));
    EXPECT_EQ(strip.mpeButton.getBounds(), juce::Rectangle<int>(72, 320, 21, 24));
}

TEST_F(LayerStripTest, ASmallStripShrinksFromTheBottomWithoutNegativeSizes)
{
    LayerStrip strip;
    strip.setBounds(0, 0, 92, 200); // d 75: no room beside the density knob
    // Rows keep their 64 px until the height runs out: the third row gets the 36 px left below
    // 164, and the fourth gets none.
    EXPECT_EQ(strip.rowAreas[1], juce::Rectangle<int>(8, 96, 75, 64));
    EXPECT_EQ(strip.rowAreas[2], juce::Rectangle<int>(8, 164, 75, 36));
    EXPECT_EQ(strip.rowAreas[3], juce::Rectangle<int>(8, 200, 75, 0));
    EXPECT_EQ(strip.warningArea.getHeight(), 0);
    EXPECT_EQ(strip.keepRhythmButton.getWidth(), 0);
    EXPECT_EQ(strip.keepPitchButton.getWidth(), 0);
    // From an empty strip to a tall, narrow one, no area may end up with a negative width or
    // height.
    for (const auto& size : {juce::Rectangle<int>(0, 0, 0, 0), juce::Rectangle<int>(0, 0, 20, 10),
                             juce::Rectangle<int>(0, 0, 94, 900)}) {
        strip.setBounds(size);
        for (const auto* area : {&strip.titleArea, &strip.warningArea, &strip.diceTitleArea})
            EXPECT_TRUE(area->getWidth() >= 0 && area->getHeight() >= 0) << area->toString();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(strip.rowAreas[i].getWidth() >= 0 && strip.rowAreas[i].getHeight() >= 0);
            EXPECT_TRUE(strip.nameAreas[i].getWidth() >= 0 && strip.nameAreas[i].getHeight() >= 0);
        }
    }
}

TEST_F(LayerStripTest, PaintsStripesNamesAndTheWarning)
{
    LayerStrip strip;
    strip.setBounds(0, 0, 389, 640);
    // Only Melody is soloed, so only its stripe is drawn at full colour. The others are drawn at
    // alpha 0x59 over the panel.
    strip.routing.solo[melody] = true;
    // Two layers share channel 1, so the amber warning shows inside warningArea (y 364..392).
    strip.routing.channel = {1, 1, 2, 4};
    strip.refreshRouting();
    const juce::Image image = test::snapshot(strip);
    const juce::Colour panel(palette::panel);
    for (int layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        const bool heard = layer == melody;
        const std::uint32_t colour = palette::layerColours[layer];
        const std::uint32_t stripe =
            heard ? colour : panel.overlaidWith(juce::Colour(colour).withAlpha(std::uint8_t{0x59})).getARGB();
        const int y = 28 + 68 * layer;
        EXPECT_TRUE(argbNear(argbAt(image, 11, y + 32), stripe, 1));
        EXPECT_EQ(argbAt(image, 11, y + 3), palette::panel); // the stripe starts 4 px down
    }
    // A divider line runs down the right edge, x 388, over the full height.
    EXPECT_EQ(argbAt(image, 388, 10), palette::divider);
    EXPECT_EQ(argbAt(image, 388, 639), palette::divider);
    EXPECT_EQ(argbAt(image, 8, 378), palette::amber);

    strip.routing.channel = {1, 2, 3, 4};
    strip.refreshRouting();
    // With distinct channels the warning area is bare panel.
    EXPECT_EQ(argbAt(test::snapshot(strip), 8, 378), palette::panel);

    // Collapsed: the fill and the edge line only.
    click(strip.collapseButton);
    const juce::Image folded = test::snapshot(strip);
    // Collapsed, the row stripes are gone, and only the fill and the edge divider remain.
    EXPECT_EQ(argbAt(folded, 11, 60), palette::panel);
    EXPECT_EQ(argbAt(folded, 388, 300), palette::divider);
}

} // namespace
} // namespace qv::ui
