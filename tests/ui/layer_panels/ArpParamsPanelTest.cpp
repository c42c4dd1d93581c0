/*
 * Checks ArpParamsPanel against its params: which items and steps each control offers, how stored
 * values map onto the nearest shown entry, and what one edit writes back. It also checks how the
 * panel binds into an Inspector and lays itself out. Tests set params directly and call
 * refreshFromParams to push them into the controls; passing true also rebuilds the direction list.
 * A test::Reported wrapper counts each report the panel makes and keeps the last one, which tells
 * a report apart from a silent refresh. A control edit reports the whole params, each owned field
 * taken from what its control shows and every other field passed through.
 */
#include "tests/support/UiTestSupport.h"
#include "tests/ui/layer_panels/PanelReports.h"
#include "plugin/LayerId.h"
#include "ui/layer_panels/ArpParamsPanel.h"
#include "ui/toolkit/ComboItems.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::ui {
namespace {

using gen::ArpDirection;
using gen::ArpRate;
using gen::RateModifier;
using Texts = std::vector<juce::String>;

// Returns the item texts readComboItems reads from the box.
Texts itemTexts(const juce::ComboBox& box)
{
    return readComboItems(box).texts;
}

using ArpReported = test::Reported<ArpParamsPanel>;

TEST(ArpParamsPanel, ControlsItemsStepsAndDefaults)
{
    ArpParamsPanel panel;
    EXPECT_EQ(itemTexts(panel.directionBox),
              (Texts{"Auto", "Up", "Down", "Up/Down", "Down/Up", "Converge", "Diverge", "Random",
                     "Random (no repeat)", "As played", "Thumb", "Pinky"}));
    // The last direction id is 12, one per listed item, so the kept-pattern item needs an id
    // beyond these.
    EXPECT_EQ(readComboItems(panel.directionBox).ids.back(), 12);
    EXPECT_EQ(itemTexts(panel.octaveShiftBox), (Texts{"-2 octaves", "-1 octave", "0 octaves", "+1 octave", "+2 octaves"}));
    EXPECT_EQ(itemTexts(panel.velocityJitterBox), (Texts{"0", "2", "3", "5", "8", "12"}));
    EXPECT_EQ(itemTexts(panel.restartBox), (Texts{"Every chord", "Every bar", "Never (free running)"}));
    EXPECT_EQ(itemTexts(panel.swingBox),
              (Texts{"Auto (global)", "50 %", "54 %", "58 %", "62 %", "66 %", "70 %", "75 %"}));
    EXPECT_EQ(itemTexts(panel.skipBox), (Texts{"0 %", "10 %", "20 %", "35 %", "50 %"}));
    EXPECT_EQ(itemTexts(panel.passingBox), (Texts{"0 %", "10 %", "25 %", "50 %", "75 %"}));
    EXPECT_EQ(panel.restartBox.getTooltip(), "Where the step grid and the note order restart.");

    // Each entry lists a knob, its label, its step texts from step 0 up, and its default step.
    // Velocity starts at step 3 (90) and accent at step 2 (50 %).
    test::expectPanelKnobs(
        {
            {&panel.rateKnob, "Rate", {"Auto", "1/4", "1/8", "1/8 triplet", "1/16", "1/16 triplet", "1/32"}, 0},
            {&panel.octavesKnob, "Octaves", {"Auto", "1", "2", "3", "4"}, 0},
            {&panel.gateKnob, "Gate", {"Auto", "40 %", "60 %", "80 %", "100 %", "130 %"}, 0},
            {&panel.velocityKnob, "Velocity", {"60", "70", "80", "90", "100", "110", "120"}, 3},
            {&panel.accentKnob, "Accent", {"0 %", "25 %", "50 %", "75 %", "100 %"}, 2},
            {&panel.ratchetKnob, "Ratchet", {"Off", "2x", "3x", "4x"}, 0},
        },
        palette::layerColours[kArp], panel);
    EXPECT_EQ(panel.followChordsButton.getButtonText(), "Follow Chords layer");
    EXPECT_EQ(panel.aboveBassButton.getButtonText(), "Stay above Bass layer");
    // Both toggles start on, and a click flips their state.
    EXPECT_TRUE(panel.followChordsButton.getClickingTogglesState());
    EXPECT_TRUE(panel.followChordsButton.getToggleState());
    EXPECT_TRUE(panel.aboveBassButton.getToggleState());

    EXPECT_EQ(panel.directionBox.getText(), "Auto");
    EXPECT_EQ(panel.octaveShiftBox.getText(), "0 octaves");
    EXPECT_EQ(panel.velocityJitterBox.getText(), "3");
    EXPECT_EQ(panel.restartBox.getText(), "Every chord");
    EXPECT_EQ(panel.swingBox.getText(), "Auto (global)");
    EXPECT_EQ(panel.skipBox.getText(), "0 %");
}

// Rates are compared by their length in beats; ties keep the earlier step.
TEST(ArpParamsPanel, AStoredRateShowsTheStepOfNearestLength)
{
    struct Case {
        ArpRate rate;
        double step;
        ArpRate written;
    };
    // Step lengths in beats are 1/4 = 1, 1/8 = 0.5, 1/8 triplet = 1/3, 1/16 = 0.25, 1/16 triplet =
    // 1/6 and 1/32 = 0.125; step 0 is Auto. A half note (2 beats) lies beyond 1/4 and takes step
    // 1. 1/64 (0.0625) lies below 1/32 and takes step 6.
    for (const auto& c : std::vector<Case>{
             {{8, RateModifier::Dotted}, 1, {4, RateModifier::None}},     // 0.75: as near 1 as 0.5
             {{32, RateModifier::Triplet}, 6, {32, RateModifier::None}},  // 1/12 beat
             {{16, RateModifier::None}, 4, {16, RateModifier::None}},
             {{8, RateModifier::Triplet}, 3, {8, RateModifier::Triplet}},
             {{16, RateModifier::Quintuplet}, 5, {16, RateModifier::Triplet}}, // 0.2: nearer 1/6 than 1/4
             {{2, RateModifier::None}, 1, {4, RateModifier::None}},
             {{64, RateModifier::None}, 6, {32, RateModifier::None}},
         }) {
        // Traces each case as the denominator x 10 plus the modifier's value.
        SCOPED_TRACE(c.rate.denominator * 10 + static_cast<int>(c.rate.modifier));
        ArpParamsPanel panel;
        ArpReported reported(panel);
        panel.params.rate = c.rate;
        panel.refreshFromParams(true);
        EXPECT_EQ(panel.rateKnob.getValue(), c.step);
        // An unrelated edit makes the panel report, and the rate it writes is the shown step's
        // rather than the stored one, so a dotted 1/8 comes back as 1/4.
        panel.velocityKnob.setValue(5.0, juce::sendNotificationSync);
        ASSERT_EQ(reported.count, 1);
        EXPECT_EQ(reported.last.rate, c.written);
    }
}

TEST(ArpParamsPanel, PatternKeptListedOnlyForAStoredPatternAndNeverWritten)
{
    ArpParamsPanel panel;
    ArpReported reported(panel);
    panel.params.direction = ArpDirection::Pattern;
    // A plain refresh updates the values but keeps the 12-item list, so the stored Pattern has no
    // item to show yet.
    panel.refreshFromParams(false);
    EXPECT_EQ(panel.directionBox.getNumItems(), 12); // only a rebuild lists the item
    panel.refreshFromParams(true);
    ASSERT_EQ(panel.directionBox.getNumItems(), 13);
    EXPECT_EQ(panel.directionBox.getSelectedId(), ArpParamsPanel::patternKeptId);
    EXPECT_EQ(panel.directionBox.getText(), "Pattern (kept)");

    // Setting gate step 2 (60 %) reports the whole params. The direction still holds Pattern
    // because the box shows the kept item.
    panel.gateKnob.setValue(2.0, juce::sendNotificationSync); // another control: the pattern stays
    EXPECT_EQ(reported.last.direction, ArpDirection::Pattern);
    EXPECT_EQ(reported.last.gatePct, 60.0);

    panel.directionBox.setSelectedId(2, juce::sendNotificationSync); // "Up"
    EXPECT_EQ(reported.last.direction, ArpDirection::Up);
    EXPECT_EQ(panel.directionBox.getNumItems(), 13); // still listed until the next rebuild
    // Picking the kept item again still reports but writes no Pattern. The direction stays Up and
    // the box goes back to Up, bringing the count to 3 (gate, Up, this one).
    panel.directionBox.setSelectedId(ArpParamsPanel::patternKeptId, juce::sendNotificationSync);
    EXPECT_EQ(reported.count, 3);
    EXPECT_EQ(reported.last.direction, ArpDirection::Up);
    EXPECT_EQ(panel.directionBox.getText(), "Up");

    // The rebuild drops the kept item because the stored direction is now Up.
    panel.refreshFromParams(true);
    EXPECT_EQ(panel.directionBox.getNumItems(), 12);
    EXPECT_EQ(panel.directionBox.getText(), "Up");
}

// Stored values between table entries show the earlier of two equally near
// entries, and any edit writes the shown entries back; the fields the panel
// does not own pass through.
TEST(ArpParamsPanel, AnEditRewritesEveryFieldWithItsShownEntry)
{
    ArpParamsPanel panel;
    ArpReported reported(panel);
    auto& p = panel.params;
    // Every value below sits off the panel's tables. 40 lies past the end of the directions and
    // shows the last one, 7 octaves shows the top step 4, a shift of 5 shows the +2 end, and a
    // gate of 0 shows the 40 % step.
    p.direction = static_cast<ArpDirection>(40); // beyond the table: the last listed one
    p.octaves = 7;
    p.octave = 5;
    p.gatePct = 0.0; // set, not automatic: 40 %
    p.velocity = 95;
    p.velocityJitter = 4;
    p.accentAmount = 0.6;
    p.syncReset = gen::ArpSyncReset::Never;
    p.swing = 52.0;
    p.skipProb = 0.3;
    p.ratchet = 8;
    p.passingProb = 0.9;
    p.chordFollow = false;
    p.lo = 48;
    p.hi = 84;
    p.channel = 7;
    p.bars = 4;
    p.accentPattern = {10, -5};
    p.pattern = {gen::ArpStep{true, false, 2, 0.5, 1.2, 80.0}};
    p.patternOrder = ArpDirection::Converge;
    p.toneMask = 5;
    p.octaveJumpProb = 0.3;
    p.libraryPatterns = false;
    panel.refreshFromParams(true);
    EXPECT_EQ(reported.count, 0);

    EXPECT_EQ(panel.directionBox.getText(), "Pinky");
    EXPECT_EQ(panel.octavesKnob.getValue(), 4.0);
    EXPECT_EQ(panel.octaveShiftBox.getText(), "+2 octaves");
    EXPECT_EQ(panel.gateKnob.getValue(), 1.0);
    // Velocity 95 is as near 90 (step 3) as 100, so the earlier entry wins. Jitter 4, between 3
    // and 5, shows 3 the same way.
    EXPECT_EQ(panel.velocityKnob.getValue(), 3.0);
    EXPECT_EQ(panel.velocityJitterBox.getText(), "3");
    // Accent 0.6 is nearer 50 % than 75 %, so it shows step 2.
    EXPECT_EQ(panel.accentKnob.getValue(), 2.0);
    EXPECT_EQ(panel.restartBox.getText(), "Never (free running)");
    // Swing 52 ties between 50 % and 54 % and shows the earlier. Skip 0.3 is nearer 35 % than 20
    // %.
    EXPECT_EQ(panel.swingBox.getText(), "50 %");
    EXPECT_EQ(panel.skipBox.getText(), "35 %");
    // Ratchet 8 lies beyond 4x, the last step (3), and passing 0.9 shows the top entry, 75 %.
    EXPECT_EQ(panel.ratchetKnob.getValue(), 3.0);
    EXPECT_EQ(panel.passingBox.getText(), "75 %");
    EXPECT_FALSE(panel.followChordsButton.getToggleState());

    panel.rateKnob.setValue(4.0, juce::sendNotificationSync); // 1/16
    ASSERT_EQ(reported.count, 1);
    const auto& r = reported.last;
    // Every owned field is rewritten with its shown entry, so the stored 95 becomes 90, 52 becomes
    // 50, and so on.
    EXPECT_EQ(r.rate, (ArpRate{16, RateModifier::None}));
    EXPECT_EQ(r.direction, ArpDirection::Pinky);
    EXPECT_EQ(r.octaves, 4);
    EXPECT_EQ(r.octave, 2);
    EXPECT_EQ(r.gatePct, 40.0);
    EXPECT_EQ(r.velocity, 90);
    EXPECT_EQ(r.velocityJitter, 3);
    EXPECT_EQ(r.accentAmount, 0.5);
    EXPECT_EQ(r.syncReset, gen::ArpSyncReset::Never);
    EXPECT_EQ(r.swing, 50.0);
    EXPECT_EQ(r.skipProb, 0.35);
    EXPECT_EQ(r.ratchet, 4);
    EXPECT_EQ(r.passingProb, 0.75);
    EXPECT_FALSE(r.chordFollow);
    // useBass was never set in this test, so it reports the panel's default, on.
    EXPECT_TRUE(r.useBass);
    // From lo onwards the panel has no control for these fields, and they come back exactly as
    // stored.
    EXPECT_EQ(r.lo, 48);
    EXPECT_EQ(r.hi, 84);
    EXPECT_EQ(r.channel, 7);
    EXPECT_EQ(r.bars, 4);
    EXPECT_EQ(r.accentPattern, (std::vector<int32_t>{10, -5}));
    EXPECT_EQ(r.pattern, p.pattern);
    EXPECT_EQ(r.patternOrder, ArpDirection::Converge);
    EXPECT_EQ(r.toneMask, 5);
    EXPECT_EQ(r.octaveJumpProb, 0.3);
    EXPECT_FALSE(r.libraryPatterns);

    // Only a negative gate is automatic.
    panel.params.gatePct = -1.0;
    panel.refreshFromParams(false);
    EXPECT_EQ(panel.gateKnob.getValue(), 0.0);
}

TEST(ArpParamsPanel, EachControlWritesItsFieldAndAutoClearsIt)
{
    ArpParamsPanel panel;
    ArpReported reported(panel);
    panel.setSize(640, 300);

    // Box ids start at 1 for the first item, so direction id 4 is Up/Down. Id 1, Auto, clears the
    // field to no value.
    panel.directionBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.direction, ArpDirection::UpDown);
    panel.directionBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(reported.last.direction.has_value());
    panel.rateKnob.setValue(3.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.rate, (ArpRate{8, RateModifier::Triplet}));
    panel.rateKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_FALSE(reported.last.rate.has_value());
    panel.octavesKnob.setValue(2.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.octaves, 2);
    // Auto is written in three forms: direction, rate and swing are cleared to no value, octaves
    // step 0 writes 0, and gate step 0 writes -1.
    panel.octavesKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.octaves, 0);
    // Octave-shift id 2 is the second item, -1 octave.
    panel.octaveShiftBox.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.octave, -1);
    panel.gateKnob.setValue(5.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.gatePct, 130.0);
    panel.gateKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.gatePct, -1.0);
    panel.velocityKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.velocity, 60);
    panel.velocityJitterBox.setSelectedId(6, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.velocityJitter, 12);
    // Accent step 4, the last one, writes 1.0.
    panel.accentKnob.setValue(4.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.accentAmount, 1.0);
    panel.restartBox.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.syncReset, gen::ArpSyncReset::Bar);
    panel.swingBox.setSelectedId(8, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.swing, 75.0);
    panel.swingBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(reported.last.swing.has_value());
    panel.skipBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.skipProb, 0.2);
    panel.ratchetKnob.setValue(2.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.ratchet, 3);
    panel.passingBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.passingProb, 0.25);
    test::click(panel.followChordsButton);
    EXPECT_FALSE(reported.last.chordFollow);
    test::click(panel.aboveBassButton);
    EXPECT_FALSE(reported.last.useBass);
    // One report per control change above, 20 in all: none is merged or dropped.
    EXPECT_EQ(reported.count, 20);

    // Double-click returns a knob to its default step and reports it.
    panel.velocityKnob.mouseDoubleClick(
        test::mouseEvent(panel.velocityKnob, {5, 5}, juce::ModifierKeys::leftButtonModifier, {5, 5}, 2));
    EXPECT_EQ(reported.last.velocity, 90);
}

TEST(ArpParamsPanel, RefreshNeverReportsAndAnUnboundPanelTouchesNoInspector)
{
    ArpParamsPanel panel;
    ArpReported reported(panel);
    Inspector inspector;
    panel.params.direction = ArpDirection::Pattern;
    panel.params.ratchet = 2;
    panel.params.useBass = false;
    // Neither a rebuilding refresh nor a plain one reports, even when the direction list changes.
    panel.refreshFromParams(true);
    panel.refreshFromParams(false);
    EXPECT_EQ(reported.count, 0);
    // Ratchet 2 shows step 1, 2x.
    EXPECT_EQ(panel.ratchetKnob.getValue(), 1.0);
    EXPECT_FALSE(panel.aboveBassButton.getToggleState());
    // Without bindInspector the frame holds no inspector, and an inspector made alongside stays
    // empty.
    EXPECT_EQ(panel.frame.boundInspector, nullptr);
    EXPECT_TRUE(inspector.groups.empty());
    EXPECT_EQ(inspector.body.getNumChildComponents(), 0);
}

TEST(ArpParamsPanel, BindingShowsKnobsGroupsTogglesAndSummaries)
{
    ArpParamsPanel panel;
    ArpReported reported(panel);
    Inspector inspector;
    inspector.setSize(320, 1000);
    panel.bindInspector(inspector);
    // The counts below are those of a single binding, so a second bind does not add another set.
    panel.bindInspector(inspector); // twice: still one set

    test::expectMainKnobs(inspector, {&panel.rateKnob, &panel.octavesKnob, &panel.gateKnob, &panel.velocityKnob,
                                      &panel.accentKnob, &panel.ratchetKnob});
    ASSERT_EQ(inspector.groups.size(), 3u);
    // The seven combo boxes each get one mirror the inspector owns; the toggles are moved in
    // rather than mirrored.
    EXPECT_EQ(inspector.ownedControls.size(), 7u); // one mirror per combo box
    const auto& g = inspector.groups;
    EXPECT_EQ(g[0].group.title, "Pattern");
    EXPECT_EQ(g[1].group.title, "Feel");
    EXPECT_EQ(g[2].group.title, "Follow");
    const auto* feel = dynamic_cast<AdvancedGroup*>(g[1].group.group);
    ASSERT_NE(feel, nullptr);
    ASSERT_EQ(feel->rows.size(), 4u);
    EXPECT_EQ(feel->rows[3].label, "Passing tones");
    // The combo boxes themselves stay in the panel's first group.
    EXPECT_EQ(panel.restartBox.getParentComponent(), panel.frame.groups[0].get());

    // The toggles themselves move into the inspector, with their short texts.
    ASSERT_EQ(g[2].movedButtons.size(), 2u);
    EXPECT_EQ(g[2].movedButtons[0].getComponent(), &panel.followChordsButton);
    EXPECT_EQ(panel.followChordsButton.getParentComponent(), &inspector.body);
    EXPECT_EQ(panel.followChordsButton.getButtonText(), "Follow Chords");
    EXPECT_EQ(panel.aboveBassButton.getButtonText(), "Above Bass");

    // Each summary joins the group's shown values with a spaced dot.
    EXPECT_EQ(g[0].group.summary(), "Auto . Every chord");
    EXPECT_EQ(g[1].group.summary(), "Swing Auto (global) . skip 0 %");
    EXPECT_EQ(g[2].group.summary(), "Chords . above Bass");

    // Rebuilding from changed params updates the summaries and the mirrors without any report, as
    // the count of 1 below confirms.
    panel.params.direction = ArpDirection::Pattern;
    panel.params.syncReset = gen::ArpSyncReset::Bar;
    panel.params.swing = 58.0;
    panel.params.skipProb = 0.1;
    panel.refreshFromParams(true);
    EXPECT_EQ(g[0].group.summary(), "Pattern (kept) . Every bar");
    EXPECT_EQ(g[1].group.summary(), "Swing 58 % . skip 10 %");
    // The direction mirror follows the rebuilt list.
    const auto* mirrored = test::mirrorButtonOf(inspector, panel.directionBox);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->items.ids.back(), ArpParamsPanel::patternKeptId);

    // Turning the toggle off reports useBass off and drops the above-Bass part of the summary.
    // With Follow Chords off as well, the summary reads Symbols.
    panel.aboveBassButton.setToggleState(false, juce::sendNotificationSync); // switched in the inspector
    ASSERT_EQ(reported.count, 1);
    EXPECT_FALSE(reported.last.useBass);
    EXPECT_EQ(g[2].group.summary(), "Chords");
    panel.followChordsButton.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(g[2].group.summary(), "Symbols");
}

TEST(ArpParamsPanel, RowsAndTogglesInOneColumnBelow584PixelsAndTwoFrom584)
{
    ArpParamsPanel panel;
    panel.setSize(583, 320);
    // At 583 px there is one column. Every box runs from x 126 to 575, leaving an 8 px margin, and
    // rows step 28 px, so the restart row (fourth label) sits at 34 + 3 x 28 = 118. Passing
    // follows at 202, and the toggles follow below it.
    EXPECT_EQ(panel.directionBox.getBounds(), juce::Rectangle<int>(126, 34, 449, 24));
    EXPECT_EQ(panel.restartBox.getBounds(), juce::Rectangle<int>(126, 118, 449, 24));
    EXPECT_EQ(panel.passingBox.getBounds(), juce::Rectangle<int>(126, 202, 449, 24));
    EXPECT_EQ(panel.followChordsButton.getBounds(), juce::Rectangle<int>(8, 230, 567, 24));
    EXPECT_EQ(panel.aboveBassButton.getBounds(), juce::Rectangle<int>(8, 258, 567, 24));
    ASSERT_EQ(panel.frame.rowLabels.size(), 7u);
    EXPECT_EQ(panel.frame.rowLabels[3].first, "Restart");

    panel.setSize(584, 320);
    // At 584 px there are two columns of 162 px boxes. The second column's labels start at x 296
    // and its boxes at 414, and the toggles move under that column after the passing row.
    EXPECT_EQ(panel.directionBox.getBounds(), juce::Rectangle<int>(126, 34, 162, 24));
    EXPECT_EQ(panel.velocityJitterBox.getBounds(), juce::Rectangle<int>(126, 90, 162, 24));
    EXPECT_EQ(panel.restartBox.getBounds(), juce::Rectangle<int>(414, 34, 162, 24));
    EXPECT_EQ(panel.passingBox.getBounds(), juce::Rectangle<int>(414, 118, 162, 24));
    EXPECT_EQ(panel.followChordsButton.getBounds(), juce::Rectangle<int>(296, 146, 280, 24));
    EXPECT_EQ(panel.aboveBassButton.getBounds(), juce::Rectangle<int>(296, 174, 280, 24));
    // Passing's label, the seventh, sits in the second column's label area: 118 px wide and 28
    // high, at y 116.
    EXPECT_EQ(panel.frame.rowLabels[6].second, juce::Rectangle<int>(296, 116, 118, 28));
}

} // namespace
} // namespace qv::ui
