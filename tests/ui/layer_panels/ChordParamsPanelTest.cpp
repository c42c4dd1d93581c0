/*
 * Checks the chord layer's parameter panel through its public controls: the combo and knob tables
 * and defaults, how refreshFromParams snaps stored params onto the shown steps, and how each user
 * edit reports a full params value through test::Reported. In these tests refreshFromParams never
 * reports. Each edit made with sendNotificationSync reports once, and reported.last and
 * reported.count are read straight after it. The later tests cover the inspector binding, the kept
 * custom rhythm entry and the row layout at two widths.
 */
#include "tests/support/UiTestSupport.h"
#include "tests/ui/layer_panels/PanelReports.h"
#include "plugin/LayerId.h"
#include "ui/layer_panels/ChordParamsPanel.h"
#include "ui/toolkit/ComboItems.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::ui {
namespace {

using gen::ChordRhythm;
using Texts = std::vector<juce::String>;

using ChordReported = test::Reported<ChordParamsPanel>;

TEST(ChordParamsPanel, ControlsItemsStepsAndDefaults)
{
    ChordParamsPanel panel;
    const auto voicings = readComboItems(panel.voicingBox);
    EXPECT_EQ(voicings.texts,
              (Texts{"Close", "Open / spread", "Drop 2", "Drop 3", "Drop 2&4", "Shell (1-3-7)", "Rootless A (3-5-7-9)",
                     "Rootless B (7-9-3-5)", "Piano pop (LH root+5th, RH triad)", "Quartal (stack of fourths)",
                     "Supersaw stack", "Pluck / stab"}));
    // The ids run from 1 to 12 in list order, so a box id is the voicing index plus one; the
    // off-table test relies on this with voicingWritten + 1.
    EXPECT_EQ(voicings.ids.front(), 1);
    EXPECT_EQ(voicings.ids.back(), 12);
    EXPECT_EQ(readComboItems(panel.voiceLeadingBox).texts, (Texts{"Strict (least motion)", "Smooth", "Free"}));
    EXPECT_EQ(readComboItems(panel.rhythmBox).texts,
              (Texts{"Hold (one chord per slot)", "Quarter notes", "Offbeat", "Eighth notes"}));
    EXPECT_EQ(panel.rhythmBox.getTooltip(), "Rhythm of the chord hits. Hold plays one chord per chord slot.");

    // Each entry gives the knob, its label, its step texts and an index into those texts; gate
    // index 4 is "100 %", the value a double-click restores in EachControlWritesItsField.
    test::expectPanelKnobs(
        {
            {&panel.gateKnob, "Gate", {"25 %", "50 %", "75 %", "90 %", "100 %", "120 %"}, 4},
            {&panel.velocityKnob, "Velocity", {"60", "70", "80", "90", "100", "110", "120"}, 3},
            {&panel.octaveKnob, "Octave", {"-3", "-2", "-1", "0", "+1", "+2", "+3"}, 3},
        },
        palette::layerColours[kChords], panel);
    EXPECT_EQ(panel.voicingBox.getText(), "Close");
    EXPECT_EQ(panel.voiceLeadingBox.getText(), "Smooth");
    EXPECT_EQ(panel.rhythmBox.getText(), "Hold (one chord per slot)");
}

TEST(ChordParamsPanel, CustomKeptListedOnlyForAStoredCustomRhythmAndNeverWritten)
{
    ChordParamsPanel panel;
    ChordReported reported(panel);
    const std::vector<gen::ChordHit> hits{{0.0, 1.5, 1.0}, {1.5, 0.5, 0.8}, {3.0, 1.0, 1.1}};
    panel.params.rhythm = ChordRhythm::Custom;
    panel.params.custom = hits;
    // With false the item list is not rebuilt, so the box keeps four items and shows empty text
    // because the custom id has no item.
    panel.refreshFromParams(false);
    EXPECT_EQ(panel.rhythmBox.getNumItems(), 4);
    EXPECT_EQ(panel.rhythmBox.getText(), ""); // the kept id has no item yet
    // The rebuild adds a fifth, kept entry and selects it; neither refresh reports.
    panel.refreshFromParams(true);
    ASSERT_EQ(panel.rhythmBox.getNumItems(), 5);
    EXPECT_EQ(panel.rhythmBox.getText(), "Custom (kept)");
    EXPECT_EQ(reported.count, 0);

    // Knob value 4 is the fifth octave step, "+1", so octave becomes 1; the rhythm stays Custom
    // because only the octave changed.
    panel.octaveKnob.setValue(4.0, juce::sendNotificationSync); // another control: still custom
    EXPECT_EQ(reported.last.rhythm, ChordRhythm::Custom);
    EXPECT_EQ(reported.last.octave, 1);

    panel.rhythmBox.setSelectedId(2, juce::sendNotificationSync); // "Quarter notes"
    EXPECT_EQ(reported.last.rhythm, ChordRhythm::Quarter);
    // Leaving Custom carries the stored hits along untouched.
    EXPECT_EQ(reported.last.custom, hits);
    // Picking the kept entry still reports, as the count of 3 shows, but the report repeats
    // Quarter and the box falls back to "Quarter notes", so the kept entry is never written.
    panel.rhythmBox.setSelectedId(ChordParamsPanel::customKeptId, juce::sendNotificationSync);
    EXPECT_EQ(reported.count, 3);
    EXPECT_EQ(reported.last.rhythm, ChordRhythm::Quarter);
    EXPECT_EQ(panel.rhythmBox.getText(), "Quarter notes");
    EXPECT_EQ(panel.rhythmBox.getNumItems(), 5); // until the next rebuild

    // Rebuilding while params hold Quarter drops the kept entry.
    panel.refreshFromParams(true);
    EXPECT_EQ(panel.rhythmBox.getNumItems(), 4);
    EXPECT_EQ(panel.rhythmBox.getText(), "Quarter notes");
}

// Stored values off the tables show the nearest step (the first of two equally
// near), and any edit writes the shown entries back; the fields the panel does
// not own pass through.
TEST(ChordParamsPanel, AnEditRewritesEveryFieldWithItsShownEntry)
{
    // For each case: the stored off-table values, the knob step each should snap to, and the
    // values an edit writes back.
    struct Case {
        double gate;
        int velocity;
        int octave;
        int voicing;
        double gateStep, velocityStep, octaveStep;
        double gateWritten;
        int velocityWritten, octaveWritten, voicingWritten;
    };
    for (const auto& c : std::vector<Case>{
             {95.0, 127, 5, 200, 3, 6, 6, 90.0, 120, 3, 11},
             {200.0, 1, -9, 12, 5, 0, 0, 120.0, 60, -3, 11},
             {1.0, 95, 0, 3, 0, 3, 3, 25.0, 90, 0, 3},
         }) {
        SCOPED_TRACE(c.gate);
        ChordParamsPanel panel;
        ChordReported reported(panel);
        auto& p = panel.params;
        p.gatePct = c.gate;
        p.velocity = c.velocity;
        p.octave = c.octave;
        p.style = static_cast<theory::VoicingId>(c.voicing);
        p.leading = gen::VoiceLeading::Free;
        // These fields have no control on the panel and must come back unchanged in the report.
        p.custom = {{0.5, 0.25, 1.2}};
        p.strumMs = 30.0;
        p.strumDirection = gen::ChordStrumDirection::Random;
        p.bassActive = false;
        p.bassStrong = true;
        p.channel = 5;
        p.bars = 8;
        p.richProb = 0.4;
        const auto stored = p;
        panel.refreshFromParams(true);
        EXPECT_EQ(panel.gateKnob.getValue(), c.gateStep);
        EXPECT_EQ(panel.velocityKnob.getValue(), c.velocityStep);
        EXPECT_EQ(panel.octaveKnob.getValue(), c.octaveStep);
        EXPECT_EQ(panel.voicingBox.getSelectedId(), c.voicingWritten + 1);

        // Any edit writes every shown value back, not only the field that changed.
        panel.voiceLeadingBox.setSelectedId(1, juce::sendNotificationSync); // "Strict"
        ASSERT_EQ(reported.count, 1);
        auto expected = stored;
        expected.leading = gen::VoiceLeading::Strict;
        expected.gatePct = c.gateWritten;
        expected.velocity = c.velocityWritten;
        expected.octave = c.octaveWritten;
        expected.style = static_cast<theory::VoicingId>(c.voicingWritten);
        EXPECT_EQ(reported.last, expected);
        // The panel's own params are updated to the same value it reports.
        EXPECT_EQ(panel.params, expected);
    }
}

TEST(ChordParamsPanel, EachControlWritesItsField)
{
    ChordParamsPanel panel;
    ChordReported reported(panel);
    // Id 10 is the tenth item, the quartal voicing.
    panel.voicingBox.setSelectedId(10, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.style, theory::kVoicingQuartal);
    panel.voiceLeadingBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.leading, gen::VoiceLeading::Free);
    panel.rhythmBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.rhythm, ChordRhythm::Eighth);
    panel.rhythmBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.rhythm, ChordRhythm::Offbeat);
    // Knob values are step indices: gate step 0 is 25 %, velocity step 6 is 120 and octave step 1
    // is -2.
    panel.gateKnob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.gatePct, 25.0);
    panel.velocityKnob.setValue(6.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.velocity, 120);
    panel.octaveKnob.setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.last.octave, -2);
    // One report per change, seven in all.
    EXPECT_EQ(reported.count, 7);

    // Double-click returns the gate to 100 % and reports every other control
    // as it stands.
    panel.gateKnob.mouseDoubleClick(
        test::mouseEvent(panel.gateKnob, {5, 5}, juce::ModifierKeys::leftButtonModifier, {5, 5}, 2));
    ASSERT_EQ(reported.count, 8);
    // The double-click resets only the gate and reports one more full value carrying the earlier
    // edits.
    EXPECT_EQ(reported.last.gatePct, 100.0);
    EXPECT_EQ(reported.last.velocity, 120);
    EXPECT_EQ(reported.last.octave, -2);
    EXPECT_EQ(reported.last.style, theory::kVoicingQuartal);
    EXPECT_EQ(reported.last.rhythm, ChordRhythm::Offbeat);
}

TEST(ChordParamsPanel, BindingShowsKnobsGroupsAndSummaries)
{
    ChordParamsPanel panel;
    ChordReported reported(panel);
    Inspector inspector;
    inspector.setSize(320, 800);
    EXPECT_EQ(panel.frame.boundInspector, nullptr);
    panel.bindInspector(inspector);
    // A second bind must not add controls again; the counts below still show two groups and three
    // owned controls.
    panel.bindInspector(inspector); // twice: still one set

    test::expectMainKnobs(inspector, {&panel.gateKnob, &panel.velocityKnob, &panel.octaveKnob});
    ASSERT_EQ(inspector.groups.size(), 2u);
    EXPECT_EQ(inspector.ownedControls.size(), 3u);
    const auto& g = inspector.groups;
    EXPECT_EQ(g[0].group.title, "Voicing");
    EXPECT_EQ(g[1].group.title, "Rhythm");
    // A summary joins the group's shown combo texts with " . ".
    EXPECT_EQ(g[0].group.summary(), "Close . Smooth");
    EXPECT_EQ(g[1].group.summary(), "Hold (one chord per slot)");
    // Binding moves the rhythm box into the frame's second group component.
    EXPECT_EQ(panel.rhythmBox.getParentComponent(), panel.frame.groups[1].get());

    panel.params.style = theory::kVoicingDrop2;
    panel.params.leading = gen::VoiceLeading::Strict;
    panel.params.rhythm = ChordRhythm::Custom;
    // Refreshing updates the summaries without reporting, and a Custom rhythm shows as the kept
    // entry.
    panel.refreshFromParams(true);
    EXPECT_EQ(reported.count, 0);
    EXPECT_EQ(g[0].group.summary(), "Drop 2 . Strict (least motion)");
    EXPECT_EQ(g[1].group.summary(), "Custom (kept)");
}

TEST(ChordParamsPanel, RowsInTheFirstColumnOnly)
{
    ChordParamsPanel panel;
    panel.setSize(583, 200);
    // At 583 px wide the boxes start at x 126 and run to 575, 8 px short of the right edge.
    EXPECT_EQ(panel.voicingBox.getBounds(), juce::Rectangle<int>(126, 34, 449, 24));
    EXPECT_EQ(panel.rhythmBox.getBounds(), juce::Rectangle<int>(126, 90, 449, 24));
    panel.setSize(640, 200);
    // At 640 px they narrow to 190 px in the first column; the rows stand 28 px apart at y 34, 62
    // and 90.
    EXPECT_EQ(panel.voicingBox.getBounds(), juce::Rectangle<int>(126, 34, 190, 24));
    EXPECT_EQ(panel.voiceLeadingBox.getBounds(), juce::Rectangle<int>(126, 62, 190, 24));
    EXPECT_EQ(panel.rhythmBox.getBounds(), juce::Rectangle<int>(126, 90, 190, 24));
    ASSERT_EQ(panel.frame.rowLabels.size(), 3u);
    EXPECT_EQ(panel.frame.rowLabels[2].first, "Rhythm");
    // The title takes the full width less an 8 px margin on each side.
    EXPECT_EQ(panel.frame.titleArea, juce::Rectangle<int>(8, 8, 624, 24));
}

} // namespace
} // namespace qv::ui
