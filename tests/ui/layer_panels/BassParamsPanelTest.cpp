/*
 * Tests BassParamsPanel by driving its combo boxes and knobs directly with synchronous
 * notifications, and by reading what it reports through test::Reported, whose `count` and `last`
 * record the tests check. Calling refreshFromParams shows the stored record on the controls by
 * nearest table entry and reports nothing. Any edit reports the whole record with every owned
 * field rewritten to its shown entry, while fields the panel does not own pass through. Binding an
 * Inspector mirrors the panel's knobs and boxes into three summary groups, and unbinding happens
 * when a panel is destroyed. Layout switches from one row column to two at 584 px width.
 */
#include "tests/support/UiTestSupport.h"
#include "tests/ui/layer_panels/PanelReports.h"
#include "plugin/LayerId.h"
#include "ui/layer_panels/BassParamsPanel.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::ui {
namespace {

// Collects a box's item texts in index order so a whole item list can be compared in one
// assertion; a box with no items gives an empty vector.
std::vector<juce::String> comboTexts(const juce::ComboBox& box)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.push_back(box.getItemText(i));
    return texts;
}

using BassReported = test::Reported<BassParamsPanel>;

TEST(BassParamsPanel, ControlsItemsStepsAndDefaults)
{
    BassParamsPanel panel;
    EXPECT_EQ(comboTexts(panel.styleBox),
              (std::vector<juce::String>{"Auto", "Root", "Root + Octave", "Offbeat house", "Rolling 1/16", "Walking",
                                         "Syncopated funk", "808 Sub", "Pedal / Drone", "Arp bass", "Reese",
                                         "Pop (root-fifth)"}));
    // Item ids are the index plus one, so "Pop (root-fifth)" at index 11 has id 12; later tests
    // select by id on the same scheme, for example 6 for "Walking".
    EXPECT_EQ(panel.styleBox.getItemId(11), 12);
    EXPECT_EQ(comboTexts(panel.velocityJitterBox),
              (std::vector<juce::String>{"+-0", "+-2", "+-3", "+-5", "+-8", "+-12"}));
    for (auto* box : {&panel.fifthBox, &panel.octaveChanceBox, &panel.approachBox})
        EXPECT_EQ(comboTexts(*box), (std::vector<juce::String>{"Auto", "0 %", "10 %", "25 %", "50 %", "75 %"}));
    EXPECT_EQ(comboTexts(panel.slideBox), (std::vector<juce::String>{"Auto", "On", "Off"}));
    EXPECT_EQ(comboTexts(panel.detuneBox),
              (std::vector<juce::String>{"0 cents", "10 cents", "20 cents", "35 cents", "50 cents"}));
    EXPECT_EQ(panel.slideBox.getTooltip(), "Pitch-bend slides between notes. Auto: on in the 808 style.");

    // Each entry gives the knob, its label, its step texts in order and the default step index;
    // for example the octave knob starts at index 2, which is "0". All knobs are expected to take
    // the bass layer's colour.
    test::expectPanelKnobs(
        {
            {&panel.octaveKnob, "Octave", {"-2", "-1", "0", "+1", "+2"}, 2},
            {&panel.gateKnob, "Gate", {"Auto", "50 %", "70 %", "85 %", "100 %", "120 %"}, 0},
            {&panel.velocityKnob, "Velocity", {"70", "80", "90", "100", "110", "118", "127"}, 3},
            {&panel.swingKnob, "Swing", {"Auto", "50 %", "54 %", "58 %", "62 %", "66 %", "70 %", "75 %"}, 0},
            {&panel.glideKnob, "Glide", {"Auto", "30 ms", "60 ms", "100 ms", "160 ms", "250 ms"}, 0},
        },
        palette::layerColours[kBass], panel);
    // Id 1 is "Auto", so a fresh panel has no explicit style.
    EXPECT_EQ(panel.styleBox.getSelectedId(), 1);
    EXPECT_EQ(panel.velocityJitterBox.getText(), "+-3");
    EXPECT_EQ(panel.detuneBox.getText(), "20 cents");
    EXPECT_TRUE(panel.glideKnob.isEnabled());
}

// Stored values between table entries show the earlier of two equally near
// entries, and any edit writes the shown entries back.
TEST(BassParamsPanel, AnEditRewritesEveryFieldWithItsShownEntry)
{
    BassParamsPanel panel;
    BassReported reported(panel);
    auto& p = panel.params;
    p.velocity = 95;        // 90 and 100 equally near
    p.swing = 52.0;         // 50 and 54 equally near
    p.gatePct = 95.0;       // nearest 100 %
    p.glideMs = 0.0;        // set, not automatic: 30 ms
    p.detuneCents = 27.5;   // 20 nearer than 35
    p.fifthProb = 0.3;      // 25 %
    p.octaveProb = 0.05;    // 0 and 10 % equally near: 0 %
    p.approachProb = -1.0;  // Auto
    p.velocityJitter = 4;   // 3 and 5 equally near: 3
    p.octave = 7;           // beyond the table: +2
    // Fields the panel does not own pass through.
    p.channel = 9;
    p.pattern = "r-r-";
    p.ghostProb = 0.4;
    p.movement = 0.3;
    p.bendRangeSemitones = 7.0;
    const auto untouched = p;
    panel.refreshFromParams();
    EXPECT_EQ(reported.count, 0);

    // Velocity 95 is 5 from both 90 (index 2) and 100 (index 3), and the tie goes to the earlier
    // entry, index 2.
    EXPECT_EQ(panel.velocityKnob.getValue(), 2.0);
    // Swing 52 ties between 50 % (index 1) and 54 % (index 2) and takes index 1; index 0 is "Auto"
    // and is not chosen for a set value.
    EXPECT_EQ(panel.swingKnob.getValue(), 1.0);
    // Gate 95 is nearest 100 %, which is index 4 after "Auto", 50, 70 and 85.
    EXPECT_EQ(panel.gateKnob.getValue(), 4.0);
    // A glide of 0 ms is a set value, so it maps to the nearest real step, 30 ms at index 1,
    // rather than to "Auto" at index 0.
    EXPECT_EQ(panel.glideKnob.getValue(), 1.0);
    // Octave 7 lies past the top of the -2..+2 table and clamps to the last step, index 4 ("+2").
    EXPECT_EQ(panel.octaveKnob.getValue(), 4.0);
    EXPECT_EQ(panel.detuneBox.getText(), "20 cents");
    EXPECT_EQ(panel.fifthBox.getText(), "25 %");
    EXPECT_EQ(panel.octaveChanceBox.getText(), "0 %");
    EXPECT_EQ(panel.approachBox.getText(), "Auto");
    EXPECT_EQ(panel.velocityJitterBox.getText(), "+-3");
    // A refresh only moves controls; the record keeps the in-between values such as 95 and 27.5
    // until an edit.
    EXPECT_EQ(panel.params, untouched); // a refresh changes nothing

    // Id 2 of the slide box is "On"; this one edit makes the panel report the full record, not
    // only the slide field.
    panel.slideBox.setSelectedId(2, juce::sendNotificationSync); // "On"
    ASSERT_EQ(reported.count, 1);
    const auto& r = reported.last;
    EXPECT_EQ(r.velocity, 90);
    EXPECT_EQ(r.swing, 50.0);
    EXPECT_EQ(r.gatePct, 100.0);
    EXPECT_EQ(r.glideMs, 30.0);
    EXPECT_EQ(r.detuneCents, 20.0);
    EXPECT_EQ(r.fifthProb, 0.25);
    EXPECT_EQ(r.octaveProb, 0.0);
    EXPECT_EQ(r.approachProb, -1.0);
    EXPECT_EQ(r.velocityJitter, 3);
    EXPECT_EQ(r.octave, 2);
    EXPECT_EQ(r.slide, std::optional<bool>(true));
    // The style box still shows "Auto", and "Auto" is written back as an empty optional.
    EXPECT_FALSE(r.style.has_value());
    // The fields the panel does not own reach the report unchanged.
    EXPECT_EQ(r.channel, 9);
    EXPECT_EQ(r.pattern, "r-r-");
    EXPECT_EQ(r.ghostProb, 0.4);
    EXPECT_EQ(r.movement, 0.3);
    EXPECT_EQ(r.bendRangeSemitones, 7.0);
    // The reported record and the panel's own record agree after the edit.
    EXPECT_EQ(panel.params, r);
}

// Walks every control once; each change that fires a notification produces exactly one report, 16
// in all.
TEST(BassParamsPanel, EachControlWritesItsField)
{
    BassParamsPanel panel;
    BassReported reported(panel);

    panel.styleBox.setSelectedId(6, juce::sendNotificationSync); // "Walking"
    EXPECT_EQ(reported.last.style, gen::BassStyle::Walking);
    panel.styleBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(reported.last.style.has_value());

    panel.gateKnob.setValue(3.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.gatePct, 85.0);
    panel.gateKnob.setValue(0.0, juce::sendNotificationSync);
    // Gate's "Auto" is stored as -1.0, while swing's "Auto" below is an empty optional: the fields
    // encode "automatic" differently.
    EXPECT_EQ(reported.last.gatePct, -1.0);

    panel.swingKnob.setValue(7.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.swing, 75.0);
    panel.swingKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_FALSE(reported.last.swing.has_value());

    panel.glideKnob.setValue(5.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.glideMs, 250.0);

    panel.velocityKnob.setValue(6.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.velocity, 127);
    panel.octaveKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.octave, -2);

    panel.velocityJitterBox.setSelectedId(6, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.velocityJitter, 12);
    panel.approachBox.setSelectedId(6, juce::sendNotificationSync);
    // Id 6 is index 5, "75 %", stored as the fraction 0.75.
    EXPECT_EQ(reported.last.approachProb, 0.75);
    panel.octaveChanceBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.octaveProb, 0.1);
    panel.fifthBox.setSelectedId(2, juce::sendNotificationSync);
    // Id 2 is "0 %", a set probability of 0.0, which is distinct from "Auto" at id 1.
    EXPECT_EQ(reported.last.fifthProb, 0.0);
    panel.detuneBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.detuneCents, 0.0);
    panel.slideBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.slide, std::optional<bool>(false));
    panel.slideBox.setSelectedId(1, juce::sendNotificationSync);
    // Slide "Auto" is the empty optional; "On" and "Off" are true and false.
    EXPECT_FALSE(reported.last.slide.has_value());

    // The count matches the sixteen notifying changes above.
    EXPECT_EQ(reported.count, 16);
}

TEST(BassParamsPanel, SlidesOffDisableGlideWithoutChangingIt)
{
    BassParamsPanel panel;
    BassReported reported(panel);
    // Glide step 3 is 100 ms (Auto, 30, 60, 100).
    panel.glideKnob.setValue(3.0, juce::sendNotificationSync); // 100 ms
    ASSERT_EQ(reported.last.glideMs, 100.0);

    panel.slideBox.setSelectedId(3, juce::sendNotificationSync); // "Off"
    // Slides switched off disable the glide knob but leave both its step and the stored glideMs
    // alone, so switching slides back on restores the same glide.
    EXPECT_FALSE(panel.glideKnob.isEnabled());
    EXPECT_EQ(panel.glideKnob.getValue(), 3.0);
    EXPECT_EQ(reported.last.glideMs, 100.0);

    panel.slideBox.setSelectedId(1, juce::sendNotificationSync); // "Auto"
    // Only an explicit "Off" disables glide; "Auto" and "On" both leave it enabled.
    EXPECT_TRUE(panel.glideKnob.isEnabled());
    panel.slideBox.setSelectedId(3, juce::sendNotificationSync);
    panel.slideBox.setSelectedId(2, juce::sendNotificationSync); // "On"
    EXPECT_TRUE(panel.glideKnob.isEnabled());
    EXPECT_EQ(reported.last.glideMs, 100.0);

    // The owner's record decides as well.
    panel.params.slide = false;
    panel.refreshFromParams();
    EXPECT_FALSE(panel.glideKnob.isEnabled());
    panel.params.slide.reset();
    panel.refreshFromParams();
    EXPECT_TRUE(panel.glideKnob.isEnabled());
}

// A box showing an id that has no item reads 0; its field is left alone.
TEST(BassParamsPanel, ABoxWithoutSelectionKeepsItsField)
{
    BassParamsPanel panel;
    BassReported reported(panel);
    panel.params.detuneCents = 27.0;
    panel.params.fifthProb = 0.33;
    panel.params.style = gen::BassStyle::Reese;
    panel.refreshFromParams();
    for (auto* box : {&panel.detuneBox, &panel.fifthBox, &panel.styleBox}) {
        // Id 99 has no item, so the box shows nothing and reads selected id 0; no notification is
        // sent, so this does not report.
        box->setSelectedId(99, juce::dontSendNotification);
        ASSERT_EQ(box->getSelectedId(), 0);
    }
    // Octave step 3 is "+1". The edit reports a record in which the three empty boxes leave their
    // fields at the stored values instead of writing a value for id 0.
    panel.octaveKnob.setValue(3.0, juce::sendNotificationSync);
    ASSERT_EQ(reported.count, 1);
    EXPECT_EQ(reported.last.detuneCents, 27.0);
    EXPECT_EQ(reported.last.fifthProb, 0.33);
    EXPECT_EQ(reported.last.style, gen::BassStyle::Reese);
    EXPECT_EQ(reported.last.octave, 1);
    // After the edit the box shows the nearest entry for 27 again, while the record keeps 27.
    EXPECT_EQ(panel.detuneBox.getText(), "20 cents"); // shown again after the refresh
}

TEST(BassParamsPanel, RefreshNeverReports)
{
    BassParamsPanel panel;
    BassReported reported(panel);
    Inspector inspector;
    inspector.setSize(300, 800);
    // The panel is bound so that the inspector mirrors are refreshed too, and they must not report
    // either.
    panel.bindInspector(inspector);
    panel.params.style = gen::BassStyle::Sub808;
    panel.params.velocity = 127;
    panel.params.slide = false;
    panel.params.fifthProb = 0.5;
    panel.refreshFromParams();
    EXPECT_EQ(reported.count, 0);
    EXPECT_EQ(panel.styleBox.getText(), "808 Sub");
    // Velocity 127 is the last of the seven steps, index 6.
    EXPECT_EQ(panel.velocityKnob.getValue(), 6.0);
}

TEST(BassParamsPanel, AnUnboundPanelRefreshesAlone)
{
    BassParamsPanel panel;
    Inspector inspector;
    // A panel that was never bound has no inspector, and a refresh touches no inspector.
    EXPECT_EQ(panel.frame.boundInspector, nullptr);
    panel.params.detuneCents = 50.0;
    panel.refreshFromParams();
    EXPECT_EQ(panel.detuneBox.getText(), "50 cents");
    EXPECT_TRUE(inspector.groups.empty());
    EXPECT_TRUE(inspector.mainKnobs.empty());
    EXPECT_EQ(inspector.body.getNumChildComponents(), 0);
}

TEST(BassParamsPanel, BindingShowsKnobsGroupsAndSummaries)
{
    BassParamsPanel panel;
    Inspector inspector;
    inspector.setSize(320, 900);
    panel.bindInspector(inspector);
    // A second bind to the same inspector must not add a second set of knobs, groups or mirrors.
    panel.bindInspector(inspector); // twice: still one set

    EXPECT_EQ(panel.frame.boundInspector, &inspector);
    test::expectMainKnobs(inspector,
                          {&panel.octaveKnob, &panel.gateKnob, &panel.velocityKnob, &panel.swingKnob, &panel.glideKnob});
    ASSERT_EQ(inspector.groups.size(), 3u);
    ASSERT_EQ(panel.frame.groups.size(), 3u);
    EXPECT_EQ(inspector.ownedControls.size(), 7u); // one mirror per combo box
    // Each of the seven combo boxes gets one group control in the inspector, either a knob or a
    // button.
    EXPECT_EQ(inspector.groupKnobs.size() + inspector.groupButtons.size(), 7u);
    // Style lives in the first group and detune in the third, so a box is reparented into its
    // group.
    EXPECT_EQ(panel.styleBox.getParentComponent(), panel.frame.groups[0].get());
    EXPECT_EQ(panel.detuneBox.getParentComponent(), panel.frame.groups[2].get());

    const auto& g = inspector.groups;
    EXPECT_EQ(g[0].group.title, "Style");
    EXPECT_EQ(g[1].group.title, "Notes");
    EXPECT_EQ(g[2].group.title, "Slide");
    EXPECT_EQ(g[0].group.summary(), "Auto");
    EXPECT_EQ(g[1].group.summary(), "5th Auto . oct Auto");
    EXPECT_EQ(g[2].group.summary(), "Slide Auto . detune 20 cents");

    // The group widget is an AdvancedGroup; the style group's two rows are style and velocity
    // jitter.
    const auto* styleGroup = dynamic_cast<AdvancedGroup*>(g[0].group.group);
    ASSERT_NE(styleGroup, nullptr);
    ASSERT_EQ(styleGroup->rows.size(), 2u);
    EXPECT_EQ(styleGroup->rows[1].label, "Velocity jitter");
    const auto* slideGroup = dynamic_cast<AdvancedGroup*>(g[2].group.group);
    ASSERT_NE(slideGroup, nullptr);
    EXPECT_EQ(slideGroup->rows[1].label, "Detune (Reese)");

    // Group summaries are recomputed from the record on each refresh.
    panel.params.style = gen::BassStyle::Walking;
    panel.params.fifthProb = 0.5;
    panel.params.slide = true;
    panel.refreshFromParams();
    EXPECT_EQ(g[0].group.summary(), "Walking");
    EXPECT_EQ(g[1].group.summary(), "5th 50 % . oct Auto");
    EXPECT_EQ(g[2].group.summary(), "Slide On . detune 20 cents");
}

// The inspector's mirror of a combo box edits the panel's record.
TEST(BassParamsPanel, AnEditInTheInspectorReachesTheOwner)
{
    BassParamsPanel panel;
    BassReported reported(panel);
    Inspector inspector;
    inspector.setSize(320, 900);
    panel.bindInspector(inspector);

    auto* fifthMirror = test::mirrorKnobOf(inspector, panel.fifthBox);
    ASSERT_NE(fifthMirror, nullptr);
    // Mirror step 4 is "50 %" in the list Auto, 0, 10, 25, 50, 75, so this reports fifthProb 0.5.
    fifthMirror->setValue(4.0, juce::sendNotificationSync); // "50 %"
    ASSERT_EQ(reported.count, 1);
    EXPECT_EQ(reported.last.fifthProb, 0.5);

    // A refresh from the owner shows in the mirror.
    panel.params.fifthProb = 0.1;
    panel.refreshFromParams();
    // A fifthProb of 0.1 shows as step 2, "10 %"; refreshing the mirror does not report.
    EXPECT_EQ(fifthMirror->getValue(), 2.0);
    EXPECT_EQ(reported.count, 1);
}

TEST(BassParamsPanel, ADestroyedPanelLeavesTheInspectorEmptyUnlessAnotherIsBound)
{
    Inspector inspector;
    inspector.setSize(320, 900);
    {
        BassParamsPanel panel;
        panel.bindInspector(inspector);
        ASSERT_EQ(inspector.groups.size(), 3u);
    }
    // Destroying a bound panel removes its groups, mirrors and body children from the inspector.
    EXPECT_TRUE(inspector.groups.empty());
    EXPECT_TRUE(inspector.ownedControls.empty());
    EXPECT_EQ(inspector.body.getNumChildComponents(), 0);

    BassParamsPanel shown;
    {
        BassParamsPanel earlier;
        earlier.bindInspector(inspector);
        // The later bind replaces the earlier one, so destroying the earlier panel must not clear
        // what the shown panel put there.
        shown.bindInspector(inspector);
    }
    ASSERT_EQ(inspector.groups.size(), 3u);
    EXPECT_EQ(inspector.mainKnobs[0].getComponent(), &shown.octaveKnob);
    EXPECT_EQ(inspector.groups[1].group.summary(), "5th Auto . oct Auto");
}

// Rows are 28 px apart from y 34. In one column the boxes start at x 126 and run to 8 px from the
// right edge (583 - 126 - 8 = 449). From 584 px there are two 162 px columns: the first holds
// style and jitter, and the second starts with fifth chance at x 414.
TEST(BassParamsPanel, RowsInOneColumnBelow584PixelsAndTwoFrom584)
{
    BassParamsPanel panel;
    panel.setSize(583, 300);
    EXPECT_EQ(panel.styleBox.getBounds(), juce::Rectangle<int>(126, 34, 449, 24));
    EXPECT_EQ(panel.velocityJitterBox.getBounds(), juce::Rectangle<int>(126, 62, 449, 24));
    EXPECT_EQ(panel.fifthBox.getBounds(), juce::Rectangle<int>(126, 90, 449, 24));
    // Detune is the seventh row in one column: 34 + 6 x 28 = 202.
    EXPECT_EQ(panel.detuneBox.getBounds(), juce::Rectangle<int>(126, 202, 449, 24));
    ASSERT_EQ(panel.frame.rowLabels.size(), 7u);
    EXPECT_EQ(panel.frame.rowLabels[6].first, "Detune (Reese)");

    panel.setSize(584, 300);
    EXPECT_EQ(panel.styleBox.getBounds(), juce::Rectangle<int>(126, 34, 162, 24));
    EXPECT_EQ(panel.velocityJitterBox.getBounds(), juce::Rectangle<int>(126, 62, 162, 24));
    EXPECT_EQ(panel.fifthBox.getBounds(), juce::Rectangle<int>(414, 34, 162, 24));
    // In two columns detune is the fifth row of the right column: 34 + 4 x 28 = 146.
    EXPECT_EQ(panel.detuneBox.getBounds(), juce::Rectangle<int>(414, 146, 162, 24));
    EXPECT_EQ(panel.frame.rowLabels[2].first, "Fifth chance");
    EXPECT_EQ(panel.frame.rowLabels[2].second, juce::Rectangle<int>(296, 32, 118, 28));
    EXPECT_EQ(panel.frame.titleArea, juce::Rectangle<int>(8, 8, 568, 24));
}

} // namespace
} // namespace qv::ui
