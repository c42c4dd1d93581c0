/*
 * Tests MelodyParamsPanel, the melody layer's settings panel, through its public controls, records
 * and callbacks. Every edit is expected to refresh the controls, enabling rules included, and then
 * call onChange with the melody record and onPostChange with the post-processing record, in that
 * order. refreshFromParams shows the stored records, snapping off-table values to the nearest
 * entry, without calling either callback. bindInspector moves knobs, toggles and mirrors into an
 * Inspector's groups with summaries, and edits made there reach the same callbacks. The last tests
 * check the layout at two widths and the frame colour.
 */
#include "tests/support/UiTestSupport.h"
#include "tests/ui/layer_panels/PanelReports.h"
#include "plugin/LayerId.h"
#include "ui/layer_panels/MelodyParamsPanel.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/ComboItems.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

// Returns only the item texts, in the box's item order, so a comparison checks both the texts and
// their order.
std::vector<juce::String> melodyItemTexts(const juce::ComboBox& box)
{
    return readComboItems(box).texts;
}

// Picks each segment's fullText when full is true and its short label otherwise; for the triplets
// control that gives "Mix (25 %)" against "Mix".
std::vector<juce::String> segmentTexts(const SegmentedControl& control, bool full)
{
    std::vector<juce::String> texts;
    for (const auto& segment : control.segments)
        texts.push_back(full ? segment.fullText : segment.label);
    return texts;
}

// Keeps both reports in the order they came, with what the controls showed
// when each report was made.
struct Reported {
    // Replaces both panel callbacks with lambdas that capture this, so the Reported object must
    // stay alive as long as the panel may still report.
    explicit Reported(MelodyParamsPanel& panel)
    {
        panel.onChange = [this, &panel](const gen::MelodyGenParams& p) {
            // Appends "m" for each melody report and "p" for each post report, so one edit that
            // reports both records once leaves "mp".
            order += "m";
            melody = p;
            // Reads the enabled state inside the callback, so the test sees whether the enabling
            // rules were applied before the report rather than after it.
            chordBiasEnabledAtReport = panel.chordBiasBox.isEnabled();
        };
        panel.onPostChange = [this](const gen::MelodyPostParams& p) {
            order += "p";
            post = p;
        };
    }
    std::string order;
    gen::MelodyGenParams melody;
    gen::MelodyPostParams post;
    // Stays false until the first melody report arrives.
    bool chordBiasEnabledAtReport = false;
};

// A fresh panel must offer these exact items, knob steps, segments and toggle texts, and must
// start from the default records.
TEST(MelodyParamsPanel, ControlsItemsStepsAndDefaults)
{
    MelodyParamsPanel panel;
    EXPECT_EQ(melodyItemTexts(panel.styleBox),
              (std::vector<juce::String>{"Auto", "Trance lead", "Future bass lead", "Big room hook", "House stab",
                                         "Pop vocal", "Techno motif", "Trap melody", "Afro pluck"}));
    EXPECT_EQ(melodyItemTexts(panel.formBox), (std::vector<juce::String>{"Auto (by style)", "AAAB", "AABA", "ABAB",
                                                                   "ABAC", "Call and response"}));
    EXPECT_EQ(melodyItemTexts(panel.contourBox),
              (std::vector<juce::String>{"Auto (by style)", "Arch", "Reverse arch", "Ascending", "Descending", "Wave",
                                         "Plateau"}));
    EXPECT_EQ(melodyItemTexts(panel.leadOctaveBox), (std::vector<juce::String>{"-1 octave", "Default", "+1 octave"}));
    EXPECT_EQ(melodyItemTexts(panel.hookLengthBox), (std::vector<juce::String>{"Auto (by style)", "2 notes", "3 notes",
                                                                         "4 notes", "5 notes", "6 notes"}));
    EXPECT_EQ(melodyItemTexts(panel.followBox), (std::vector<juce::String>{"Chords", "Scale", "Both"}));
    EXPECT_EQ(melodyItemTexts(panel.chordBiasBox),
              (std::vector<juce::String>{"0 % chord tones", "25 % chord tones", "50 % chord tones",
                                         "75 % chord tones", "100 % chord tones"}));
    EXPECT_EQ(melodyItemTexts(panel.toneSetBox), (std::vector<juce::String>{"Full scale", "Pentatonic", "Chord + passing"}));
    EXPECT_EQ(melodyItemTexts(panel.octaveJumpBox), (std::vector<juce::String>{"Off", "15 %", "30 %", "50 %"}));
    EXPECT_EQ(melodyItemTexts(panel.vibratoBox), (std::vector<juce::String>{"Off", "25 %", "50 %", "100 %"}));
    EXPECT_EQ(melodyItemTexts(panel.counterBox),
              (std::vector<juce::String>{"Off", "Thirds", "Sixths", "Mixed", "Contrary"}));
    // The last item id equals the item count, e.g. 9 for the nine style items, so the ids of these
    // four boxes end at n.
    for (auto* box : {&panel.styleBox, &panel.formBox, &panel.hookLengthBox, &panel.counterBox})
        EXPECT_EQ(box->getItemId(box->getNumItems() - 1), box->getNumItems());
    EXPECT_EQ(panel.toneSetBox.getTooltip(), "Which notes the melody may use: the full scale, a pentatonic subset, "
                                             "or chord tones plus passing notes.");

    // Each entry gives a knob, its name, its step texts and a step index (velocity's 3 is "96",
    // jitter's 2 is "4"); the knobs are also checked against the melody layer colour.
    test::expectPanelKnobs(
        {
            {&panel.restsKnob, "Rests", {"Auto", "20 %", "30 %", "40 %", "50 %", "60 %", "70 %"}, 0},
            {&panel.leapsKnob, "Leaps", {"Auto", "0 %", "5 %", "10 %", "20 %", "30 %", "40 %"}, 0},
            {&panel.velocityKnob, "Velocity", {"60", "72", "84", "96", "108", "120"}, 3},
            {&panel.jitterKnob, "Jitter", {"0", "2", "4", "6", "8", "12"}, 2},
            {&panel.ornamentsKnob, "Ornaments", {"Off", "10 %", "25 %", "50 %", "75 %"}, 0},
            {&panel.feelKnob, "Feel", {"Straight", "54 %", "58 %", "62 %", "66 %", "70 %"}, 0},
        },
        palette::layerColours[kMelody], panel);

    EXPECT_EQ(segmentTexts(panel.tripletsControl, true),
              (std::vector<juce::String>{"Off", "Mix (25 %)", "Fill (50 %)", "Whole (100 %)"}));
    EXPECT_EQ(segmentTexts(panel.tripletsControl, false), (std::vector<juce::String>{"Off", "Mix", "Fill", "Whole"}));
    EXPECT_EQ(segmentTexts(panel.spiceControl, false),
              (std::vector<juce::String>{"Off", "Light", "Rare", "More", "Lots"}));
    // selectedId is 1-based: 1 is the first segment, "Off".
    EXPECT_EQ(panel.tripletsControl.selectedId, 1);
    EXPECT_EQ(panel.spiceControl.selectedId, 3); // "Rare", the default 0.35

    std::vector<juce::String> buttonTexts;
    for (auto* b : {&panel.tensionButton, &panel.smartButton, &panel.followClipButton, &panel.ornamentTypeButtons[0],
                    &panel.ornamentTypeButtons[1], &panel.ornamentTypeButtons[2], &panel.ornamentTypeButtons[3]}) {
        // Every toggle must flip its own state on a click, since the panel reads the toggle state
        // rather than counting clicks.
        EXPECT_TRUE(b->getClickingTogglesState());
        buttonTexts.push_back(b->getButtonText());
    }
    // These are the panel's full texts; once bound into an inspector, the tension and smart
    // toggles show shorter ones.
    EXPECT_EQ(buttonTexts, (std::vector<juce::String>{"Tension note before the end", "Smart (best of 16 takes)",
                                                      "Follow rhythm from clip", "Grace", "Slide", "Trill",
                                                      "Mordent"}));
    EXPECT_EQ(panel.ornamentTypeButtons[2].getTooltip(), "Allow this ornament type");

    // Default records: tension and smart on, every ornament type allowed.
    EXPECT_TRUE(panel.tensionButton.getToggleState());
    // Smart starts on, follow clip off, and the last ornament type (mordent) allowed.
    EXPECT_TRUE(panel.smartButton.getToggleState());
    EXPECT_FALSE(panel.followClipButton.getToggleState());
    EXPECT_TRUE(panel.ornamentTypeButtons[3].getToggleState());
    // Lead octave starts at its middle item, so an unchanged offset is the default.
    EXPECT_EQ(panel.leadOctaveBox.getText(), "Default");
    // Chord bias defaults to the middle step, 0.5, even though the box starts disabled while
    // follow reads "Chords".
    EXPECT_EQ(panel.chordBiasBox.getText(), "50 % chord tones");
    EXPECT_EQ(panel.counterBox.getText(), "Off");
}

// segmentLabel cuts at the first " (" only when text comes before it: "A (b) (c)" gives "A", while
// " (odd)" would leave nothing and so stays whole.
TEST(MelodyParamsPanel, ShortTexts)
{
    EXPECT_EQ(segmentLabel("Mix (25 %)"), "Mix");
    EXPECT_EQ(segmentLabel("Off"), "Off");
    EXPECT_EQ(segmentLabel(" (odd)"), " (odd)");
    EXPECT_EQ(segmentLabel("A (b) (c)"), "A");

    juce::ComboBox box;
    // An empty box yields an empty string rather than failing.
    EXPECT_EQ(shortComboText(box), "");
    box.addItem("Auto (by style)", 1);
    box.addItem("AABA", 2);
    // With no selection the first item's short text is shown, so "Auto" appears before anything is
    // picked.
    EXPECT_EQ(shortComboText(box), "Auto"); // nothing selected
    box.setSelectedId(1, juce::dontSendNotification);
    EXPECT_EQ(shortComboText(box), "Auto");
    box.setSelectedId(2, juce::dontSendNotification);
    EXPECT_EQ(shortComboText(box), "AABA");
    juce::ComboBox plain;
    plain.addItem("Chords (x)", 1);
    plain.setSelectedId(1, juce::dontSendNotification);
    // Unlike segmentLabel, a generic bracketed suffix is kept: "Chords (x)" stays whole while
    // "Auto (by style)" becomes "Auto".
    EXPECT_EQ(shortComboText(plain), "Chords (x)");
}

// Each edit refreshes the controls (enabling rules included) and then reports
// the melody record and the post-processing record, once each.
TEST(MelodyParamsPanel, FollowBothEnablesChordBiasBeforeTheReports)
{
    MelodyParamsPanel panel;
    Reported reported(panel);
    // The default follow mode is "Chords", and chord bias starts disabled under it.
    EXPECT_FALSE(panel.chordBiasBox.isEnabled());

    // The synchronous notification runs the panel's handler inside this call, so the reports can
    // be checked on the next line.
    panel.followBox.setSelectedId(3, juce::sendNotificationSync); // "Both"
    EXPECT_EQ(reported.order, "mp");
    // The box was already enabled when the melody report ran, so the refresh comes before the
    // reports.
    EXPECT_TRUE(reported.chordBiasEnabledAtReport);
    EXPECT_EQ(reported.melody.harmony.follow, gen::HarmonyFollow::Both);

    // Item 5 is "100 % chord tones", which stores 1.0.
    panel.chordBiasBox.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_EQ(reported.melody.harmony.chordBias, 1.0);

    panel.followBox.setSelectedId(1, juce::sendNotificationSync); // "Chords"
    // Three edits, each reporting both records once, give "mp" three times; editing the chord bias
    // box also reports.
    EXPECT_EQ(reported.order, "mpmpmp");
    EXPECT_FALSE(panel.chordBiasBox.isEnabled());
    // Disabling the box neither clears its selection (still 5) nor its stored value (still 1.0),
    // so switching back to "Both" restores the user's choice.
    EXPECT_FALSE(reported.chordBiasEnabledAtReport);
    EXPECT_EQ(panel.chordBiasBox.getSelectedId(), 5);
    EXPECT_EQ(reported.melody.harmony.chordBias, 1.0);
    EXPECT_EQ(reported.melody.harmony.follow, gen::HarmonyFollow::Chords);
}

// Each control, edited once, must report both records exactly once, and the final records must
// hold every edited value plus all fields the panel does not own.
TEST(MelodyParamsPanel, EveryControlReportsBothRecords)
{
    MelodyParamsPanel panel;
    Reported reported(panel);
    // Fields the panel does not own pass through either report.
    panel.params.bars = 8;
    panel.params.noteLength = 0.4;
    panel.params.rhythmA.density = 0.7;
    panel.params.rhythmB.seed = 77;
    panel.params.formText = "AABC";
    panel.params.motifSeed = {1, 2, 3};
    panel.params.channel = 11;
    panel.params.ending.every = 4;
    // Showing the changed records does not report, so the order string stays empty before the
    // edits start.
    panel.refreshFromParams();
    EXPECT_EQ(reported.order, "");
    // Taken after the refresh so that the motif seed and the ending, compared as whole values, can
    // be checked against what was stored.
    const auto before = panel.params;

    std::vector<juce::Component*> controls{&panel.styleBox,      &panel.formBox,       &panel.contourBox,
                                           &panel.leadOctaveBox, &panel.hookLengthBox, &panel.restsKnob,
                                           &panel.leapsKnob,     &panel.velocityKnob,  &panel.jitterKnob,
                                           &panel.ornamentsKnob, &panel.feelKnob,      &panel.tensionButton,
                                           &panel.smartButton,   &panel.followClipButton, &panel.followBox,
                                           &panel.chordBiasBox,  &panel.toneSetBox,    &panel.octaveJumpBox,
                                           &panel.vibratoBox,    &panel.counterBox,    &panel.tripletsControl,
                                           &panel.spiceControl};
    // The four ornament type buttons are added last, so they are toggled after the ornaments knob
    // has been edited.
    for (auto& b : panel.ornamentTypeButtons)
        controls.push_back(&b);
    for (auto& control : controls) {
        // Cleared before each edit so the check below counts only that control's reports.
        reported.order.clear();
        // Item 2 is the second item of each box; the lead octave box gets 3 ("+1 octave") because
        // its item 2 is "Default", and re-selecting the current item reports nothing.
        if (auto* box = dynamic_cast<juce::ComboBox*>(control))
            box->setSelectedId(box == &panel.leadOctaveBox ? 3 : 2, juce::sendNotificationSync);
        else if (auto* knob = dynamic_cast<Knob*>(control))
            knob->setValue(1.0, juce::sendNotificationSync);
        else if (auto* button = dynamic_cast<juce::TextButton*>(control))
            button->setToggleState(!button->getToggleState(), juce::sendNotificationSync);
        else if (auto* segments = dynamic_cast<SegmentedControl*>(control))
            segments->select(1);
        // control is a reference into the vector, so subtracting data() gives the index of the
        // control that failed.
        EXPECT_EQ(reported.order, "mp") << "control " << (&control - controls.data());
    }

    const auto& m = reported.melody;
    // Every box moved to its second item: the first style after "Auto", form AAAB, contour Arch,
    // hook "2 notes", follow "Scale", bias 25 %, pentatonic tones.
    EXPECT_EQ(m.style, gen::MelodyStyle::TranceLead);
    EXPECT_EQ(m.form, gen::MelodyForm::AAAB);
    EXPECT_EQ(m.contour, gen::MelodyContour::Arch);
    EXPECT_EQ(m.leadOctave, 1);
    EXPECT_EQ(m.hookLength, 2);
    // Knob value 1.0 is the second step of each table: rests "20 %", leaps "0 %", velocity "72",
    // jitter "2".
    EXPECT_EQ(m.restShare, 0.2);
    EXPECT_EQ(m.leapProb, 0.0);
    EXPECT_EQ(m.velocity, 72);
    EXPECT_EQ(m.velocityJitter, 2);
    // The toggles were flipped from their defaults: tension and smart go off, follow clip goes on.
    EXPECT_FALSE(m.tensionNote);
    EXPECT_EQ(m.harmony.follow, gen::HarmonyFollow::Scale);
    EXPECT_EQ(m.harmony.chordBias, 0.25);
    EXPECT_EQ(m.harmony.toneSet, gen::ToneSet::Pentatonic);
    // The triplets control writes the same share into both rhythms, A and B.
    EXPECT_EQ(m.rhythmA.triplets, 0.25);
    EXPECT_EQ(m.rhythmB.triplets, 0.25);
    // The fields the panel does not own come through unchanged.
    EXPECT_EQ(m.bars, 8);
    EXPECT_EQ(m.noteLength, 0.4);
    EXPECT_EQ(m.rhythmA.density, 0.7);
    EXPECT_EQ(m.rhythmB.seed, 77);
    EXPECT_EQ(m.formText, "AABC");
    EXPECT_EQ(m.motifSeed, before.motifSeed);
    EXPECT_EQ(m.channel, 11);
    EXPECT_EQ(m.ending, before.ending);
    // The range was never touched, so it keeps its unset form, -1.
    EXPECT_EQ(m.rangeLow, -1);

    // select(1) takes a 0-based index, so spice's second segment "Light" stores 0.2 and feel's
    // second step "54 %" stores a swing of 54.
    const auto& p = reported.post;
    EXPECT_EQ(p.swing, 54.0);
    EXPECT_FALSE(p.smart);
    EXPECT_EQ(p.ornamentAmount, 0.1);
    EXPECT_TRUE(p.followClip);
    EXPECT_EQ(p.octaveJumpChance, 0.15);
    EXPECT_EQ(p.vibratoAmount, 0.25);
    // Choosing "Thirds" in the counter box both turns the counter on and sets its interval.
    EXPECT_TRUE(p.counter);
    EXPECT_EQ(p.counterInterval, gen::CounterInterval::Thirds);
    EXPECT_EQ(p.tripletSpice, 0.2);
    // All four ornament types were toggled from on to off.
    EXPECT_FALSE(p.grace);
    EXPECT_FALSE(p.slide);
    EXPECT_FALSE(p.trill);
    EXPECT_FALSE(p.mordent);
    // The panel's own records are updated along with the reports, so they hold the same values as
    // the last report.
    EXPECT_EQ(panel.params.velocity, m.velocity);
    EXPECT_EQ(panel.postParams, p);
}

// Stored values off the tables show their nearest entries (ties: the earlier)
// and the next edit writes those entries back.
TEST(MelodyParamsPanel, StoredValuesShowTheirNearestEntries)
{
    // Values outside the tables are shown as the nearest entry, with ties going to the earlier
    // one, and the next edit writes those entries back.
    MelodyParamsPanel panel;
    Reported reported(panel);
    auto& m = panel.params;
    m.contour = static_cast<gen::MelodyContour>(6); // Flat, which the box does not offer
    // Beyond the largest entry, so the box shows the last one, "6 notes".
    m.hookLength = 9;
    // The "Auto" step is not a distance candidate; 0.05 lies nearest 20 %, the knob's step 1.
    m.restShare = 0.05;
    m.leapProb = 0.0; // set: the 0 % step, not "Auto"
    m.rhythmA.triplets = 0.75; // as near to 50 % as to 100 %
    m.rhythmB.triplets = 0.25; // letter B is not shown
    // 90 is 6 from both 84 and 96; the tie goes to the earlier step, index 2.
    m.velocity = 90;           // between 84 and 96: 84
    // Out of range for the three items; the box shows "+1 octave" and the next report writes 1.
    m.leadOctave = 5;
    auto& p = panel.postParams;
    // Nearest to the last feel step, "70 %", at index 5.
    p.swing = 75.0;
    p.tripletSpice = 0.5; // nearer 60 %
    // 0.3 lies nearer 25 %, step 2, than 50 %.
    p.ornamentAmount = 0.3;
    // 0.9 lies nearer 100 % than 50 %.
    p.vibratoAmount = 0.9;
    panel.refreshFromParams();
    // Snapping changes only what the controls show; the records are not rewritten and nothing is
    // reported until an edit.
    EXPECT_EQ(reported.order, "");

    EXPECT_EQ(panel.contourBox.getText(), "Plateau");
    EXPECT_EQ(panel.hookLengthBox.getText(), "6 notes");
    EXPECT_EQ(panel.restsKnob.getValue(), 1.0);
    EXPECT_EQ(panel.leapsKnob.getValue(), 1.0);
    EXPECT_EQ(panel.tripletsControl.selectedId, 3);
    EXPECT_EQ(selectedSegmentText(panel.tripletsControl), "Fill (50 %)");
    EXPECT_EQ(panel.velocityKnob.getValue(), 2.0);
    EXPECT_EQ(panel.leadOctaveBox.getText(), "+1 octave");
    EXPECT_EQ(panel.feelKnob.getValue(), 5.0);
    EXPECT_EQ(panel.spiceControl.selectedId, 4);
    EXPECT_EQ(panel.ornamentsKnob.getValue(), 2.0);
    EXPECT_EQ(panel.vibratoBox.getText(), "100 %");

    // Any edit commits every control, so the snapped entries replace the stored values in both
    // reports.
    panel.tensionButton.setToggleState(false, juce::sendNotificationSync);
    ASSERT_EQ(reported.order, "mp");
    EXPECT_EQ(reported.melody.contour, gen::MelodyContour::Plateau);
    EXPECT_EQ(reported.melody.hookLength, 6);
    EXPECT_EQ(reported.melody.restShare, 0.2);
    EXPECT_EQ(reported.melody.leapProb, 0.0);
    EXPECT_EQ(reported.melody.rhythmA.triplets, 0.5);
    // B was never shown, but the triplets control writes both letters, so it becomes 0.5 as well.
    EXPECT_EQ(reported.melody.rhythmB.triplets, 0.5);
    EXPECT_EQ(reported.melody.velocity, 84);
    EXPECT_EQ(reported.melody.leadOctave, 1);
    EXPECT_EQ(reported.post.swing, 70.0);
    EXPECT_EQ(reported.post.tripletSpice, 0.6);
    EXPECT_EQ(reported.post.ornamentAmount, 0.25);
    EXPECT_EQ(reported.post.vibratoAmount, 1.0);

    // "Auto" steps and items store the unset forms.
    panel.restsKnob.setValue(0.0, juce::sendNotificationSync);
    // The "Auto" rests step stores -1.0 rather than a share.
    EXPECT_EQ(reported.melody.restShare, -1.0);
    panel.hookLengthBox.setSelectedId(1, juce::sendNotificationSync);
    // The "Auto" hook length item stores 0.
    EXPECT_EQ(reported.melody.hookLength, 0);
    EXPECT_EQ(panel.hookLengthBox.getText(), "Auto (by style)");
    panel.contourBox.setSelectedId(1, juce::sendNotificationSync);
    // The contour is optional; "Auto" stores no value at all.
    EXPECT_FALSE(reported.melody.contour.has_value());
    panel.leapsKnob.setValue(0.0, juce::sendNotificationSync);
    // The "Auto" leaps step stores -1.0, unlike the "0 %" step, which stores 0.0.
    EXPECT_EQ(reported.melody.leapProb, -1.0);
}

TEST(MelodyParamsPanel, CounterOffKeepsTheInterval)
{
    MelodyParamsPanel panel;
    Reported reported(panel);
    // Counter off with an interval stored: the box shows only "Off", so the interval is not
    // visible.
    panel.postParams.counter = false;
    panel.postParams.counterInterval = gen::CounterInterval::Contrary;
    panel.refreshFromParams();
    EXPECT_EQ(panel.counterBox.getText(), "Off");

    panel.counterBox.setSelectedId(1, juce::sendNotificationSync); // the box already reads "Off": no change
    // Any edit brings a post report, so the interval can be checked after the "Off" selection.
    panel.smartButton.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(reported.post.counter);
    // Showing "Off" did not overwrite the stored interval.
    EXPECT_EQ(reported.post.counterInterval, gen::CounterInterval::Contrary);

    panel.counterBox.setSelectedId(3, juce::sendNotificationSync); // "Sixths"
    EXPECT_TRUE(reported.post.counter);
    EXPECT_EQ(reported.post.counterInterval, gen::CounterInterval::Sixths);
    panel.counterBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(reported.post.counter);
    // Choosing "Off" turns the counter off but keeps the last interval, Sixths.
    EXPECT_EQ(reported.post.counterInterval, gen::CounterInterval::Sixths);
}

TEST(MelodyParamsPanel, EnablingRulesKeepValues)
{
    MelodyParamsPanel panel;
    Reported reported(panel);
    // No ornaments: the types are disabled but keep and report their states.
    panel.postParams.mordent = false;
    // The default ornament amount is the "Off" step, so this refresh disables all four type
    // buttons.
    panel.refreshFromParams();
    for (auto& b : panel.ornamentTypeButtons)
        EXPECT_FALSE(b.isEnabled());
    EXPECT_FALSE(panel.ornamentTypeButtons[3].getToggleState());
    // An unrelated edit reports the disabled buttons' states as they stand: grace still on,
    // mordent off.
    panel.feelKnob.setValue(2.0, juce::sendNotificationSync);
    EXPECT_TRUE(reported.post.grace);
    EXPECT_FALSE(reported.post.mordent);
    // Step 3, "50 %", is a nonzero amount and enables the type buttons again.
    panel.ornamentsKnob.setValue(3.0, juce::sendNotificationSync);
    for (auto& b : panel.ornamentTypeButtons)
        EXPECT_TRUE(b.isEnabled());

    // The lead octave applies only without an explicit range.
    struct RangeCase {
        int low, high;
        bool enabled;
    };
    // -1 means unset; the lead octave box is enabled while either bound is unset and disabled once
    // both are set, with 0 counting as set.
    for (const auto& c : {RangeCase{-1, -1, true}, RangeCase{60, -1, true}, RangeCase{-1, 84, true},
                          RangeCase{0, 0, false}, RangeCase{60, 84, false}}) {
        panel.params.rangeLow = c.low;
        panel.params.rangeHigh = c.high;
        panel.params.leadOctave = -1;
        panel.refreshFromParams();
        EXPECT_EQ(panel.leadOctaveBox.isEnabled(), c.enabled) << c.low << " " << c.high;
        // Disabling leaves the shown item alone, so the box still reads "-1 octave".
        EXPECT_EQ(panel.leadOctaveBox.getText(), "-1 octave");
    }
    panel.tensionButton.setToggleState(false, juce::sendNotificationSync);
    // A disabled box still reports its value, and the range from the last case (60 to 84) passes
    // through.
    EXPECT_EQ(reported.melody.leadOctave, -1);
    EXPECT_EQ(reported.melody.rangeLow, 60);
    EXPECT_EQ(reported.melody.rangeHigh, 84);
}

// A refresh shows the records without any report, also through the
// segmented controls (whose change callbacks do not run).
TEST(MelodyParamsPanel, RefreshNeverReports)
{
    MelodyParamsPanel panel;
    Reported reported(panel);
    int segmentCallbacks = 0;
    // Keeps the panel's own handler so the wrapper can count its calls and still commit.
    const auto commit = panel.tripletsControl.onChange;
    // The comma operator counts the call first and then runs the original handler.
    panel.tripletsControl.onChange = [&] { ++segmentCallbacks, commit(); };
    Inspector inspector;
    inspector.setSize(320, 900);
    // Bound to an inspector so the check also covers a panel whose controls have mirrors.
    panel.bindInspector(inspector);
    panel.params.rhythmA.triplets = 1.0;
    panel.params.style = gen::MelodyStyle::AfroPluck;
    panel.postParams.smart = false;
    panel.refreshFromParams();
    EXPECT_EQ(reported.order, "");
    // The segmented control's change callback did not run, so it cannot be the source of a report.
    EXPECT_EQ(segmentCallbacks, 0);
    // 1.0 is the last triplets segment, "Whole", id 4.
    EXPECT_EQ(panel.tripletsControl.selectedId, 4);
    EXPECT_EQ(panel.styleBox.getText(), "Afro pluck");
    EXPECT_FALSE(panel.smartButton.getToggleState());

    // A segmented control without a selected segment leaves its field alone.
    panel.spiceControl.selectedId = 0;
    panel.postParams.tripletSpice = 0.45;
    // This edit commits with no spice segment selected, so the directly set 0.45 survives into the
    // report; the refresh after it shows 0.45's nearest step, "Rare", 0.10 away against 0.15 to
    // "More".
    panel.tensionButton.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(reported.post.tripletSpice, 0.45);
    EXPECT_EQ(panel.spiceControl.selectedId, 3); // shown again: nearest is 35 %
}

TEST(MelodyParamsPanel, BindingShowsKnobsGroupsAndSummaries)
{
    // Binding fills the inspector's main knobs, its five groups and one mirror per combo box, and
    // each group gets a summary line.
    MelodyParamsPanel panel;
    Inspector inspector;
    inspector.setSize(320, 900);
    panel.bindInspector(inspector);
    panel.bindInspector(inspector); // twice: still one set

    // The main knob order differs from the panel's: leaps come before rests.
    const std::vector<Knob*> knobs{&panel.leapsKnob,  &panel.restsKnob,     &panel.velocityKnob,
                                   &panel.jitterKnob, &panel.ornamentsKnob, &panel.feelKnob};
    ASSERT_EQ(inspector.mainKnobs.size(), knobs.size());
    for (std::size_t i = 0; i < knobs.size(); ++i)
        EXPECT_EQ(inspector.mainKnobs[i].getComponent(), knobs[i]);
    // The inspector and the panel frame must agree on the number of groups.
    ASSERT_EQ(inspector.groups.size(), 5u);
    ASSERT_EQ(panel.frame.groups.size(), 5u);
    EXPECT_EQ(inspector.ownedControls.size(), 11u); // one mirror per combo box
    const auto& g = inspector.groups;
    std::vector<juce::String> titles;
    for (const auto& group : g)
        titles.push_back(group.group.title);
    EXPECT_EQ(titles, (std::vector<juce::String>{"Character", "Harmony", "Rhythm", "Range", "Layers"}));
    EXPECT_EQ(g[2].movedButtons.size(), 1u); // follow clip; the selectors reach the user elsewhere
    EXPECT_EQ(g[3].movedButtons.size(), 5u); // tension and the four ornament types
    EXPECT_EQ(g[4].movedButtons.size(), 1u);
    // The triplets control is not moved; it stays in the frame's Rhythm group.
    EXPECT_EQ(panel.tripletsControl.getParentComponent(), panel.frame.groups[2].get());
    // The Range group is an AdvancedGroup whose rows are indexed directly; row 1 has no label, and
    // row 2 holds the four ornament type buttons.
    const auto* range = dynamic_cast<AdvancedGroup*>(g[3].group.group);
    ASSERT_NE(range, nullptr);
    ASSERT_EQ(range->rows.size(), 5u);
    EXPECT_EQ(range->rows[1].label, "");
    EXPECT_EQ(range->rows[2].label, "Ornament types");
    EXPECT_EQ(range->rows[2].controls.size(), 4u);

    // Parts are joined with " . ": style and form, shortened to "Auto" each; the counter shows
    // "Off" and smart adds "Smart".
    EXPECT_EQ(g[0].group.summary(), "Auto . Auto");
    EXPECT_EQ(g[1].group.summary(), "Chords");
    // The triplets part uses its full segment text, and the spice part includes the percentage,
    // "Rare (35 %)".
    EXPECT_EQ(g[2].group.summary(), "Triplets Off . Spice Rare (35 %)");
    EXPECT_EQ(g[3].group.summary(), "Default");
    EXPECT_EQ(g[4].group.summary(), "Off . Smart");

    panel.params.style = gen::MelodyStyle::PopVocal;
    panel.params.form = gen::MelodyForm::CallResponse;
    panel.params.harmony.follow = gen::HarmonyFollow::Both;
    panel.params.rhythmA.triplets = 0.25;
    panel.params.leadOctave = 1;
    panel.postParams.followClip = true;
    panel.postParams.vibratoAmount = 0.25;
    panel.postParams.counter = true;
    panel.postParams.counterInterval = gen::CounterInterval::Mixed;
    panel.postParams.smart = false;
    panel.postParams.tripletSpice = 0.0;
    // A refresh, with no edit, is enough to update the summaries.
    panel.refreshFromParams();
    EXPECT_EQ(g[0].group.summary(), "Pop vocal . Call and response");
    EXPECT_EQ(g[1].group.summary(), "Both");
    // Follow clip being on adds "follow clip" to Rhythm.
    EXPECT_EQ(g[2].group.summary(), "Triplets Mix (25 %) . Spice Off . follow clip");
    // A nonzero vibrato adds "vibrato" to Range.
    EXPECT_EQ(g[3].group.summary(), "+1 octave . vibrato");
    // Smart off drops "Smart", so Layers shows only the counter interval.
    EXPECT_EQ(g[4].group.summary(), "Mixed");
}

// The inspector at the size the gallery shows it: every toggle moved into it
// shows its whole text in the font it is painted with, and all keep the LED.
TEST(MelodyParamsPanel, InspectorTogglesShowTheirWholeTextAndTheirLed)
{
    // Loads the fonts the controls are painted with, so the width checks measure real text.
    loadUiTypefaces();
    MelodyParamsPanel panel;
    Inspector inspector;
    inspector.setSize(300, 700);
    panel.bindInspector(inspector);

    // Range holds the tension and ornament toggles, Layers the smart one.
    const std::vector<std::pair<juce::Button*, int>> named{
        {&panel.tensionButton, 3}, {&panel.ornamentTypeButtons[0], 3}, {&panel.ornamentTypeButtons[3], 3},
        {&panel.smartButton, 4}};
    for (const auto& [button, group] : named) {
        // Only the open group is laid out, so each button is checked with its own group open.
        inspector.openGroup = group;
        inspector.resized();
        ASSERT_TRUE(button->isVisible()) << button->getButtonText();
        const TextLine line = roleTextLine(*button, false);
        // The measured text must fit the box without being squeezed or cut.
        EXPECT_LE(textWidth(line.font, line.text), line.box.getWidth()) << line.text << ": unsqueezed, uncut";
    }
    // After binding, the tension and smart toggles carry their short texts.
    EXPECT_EQ(panel.tensionButton.getButtonText(), "Tension note");
    EXPECT_EQ(panel.smartButton.getButtonText(), "Smart");

    for (int open : {2, 3, 4}) {
        inspector.openGroup = open;
        inspector.resized();
        for (const auto& moved : inspector.groups[static_cast<std::size_t>(open)].movedButtons) {
            EXPECT_TRUE(fitsAcross(roleTextLine(*moved, false))) << moved->getButtonText();
            EXPECT_TRUE(hasLed(*moved)) << moved->getButtonText() << ": every toggle of a row keeps its LED";
            EXPECT_LE(moved->getRight(), 6 + 288) << moved->getButtonText() << " stays in the content width";
        }
    }
    // Clears the shared typefaces so later tests are not measured with them.
    uiTypefaces() = {};
}

TEST(MelodyParamsPanel, AnEditInTheInspectorReachesTheOwner)
{
    // Edits made in the inspector reach the panel's callbacks just as edits on the panel do.
    MelodyParamsPanel panel;
    Reported reported(panel);
    Inspector inspector;
    inspector.setSize(320, 900);
    panel.bindInspector(inspector);

    // A moved button, clicked where the inspector shows it.
    inspector.openGroup = 3;
    inspector.resized();
    // The button is moved into the inspector body rather than copied, so clicking it edits the
    // panel.
    ASSERT_EQ(panel.tensionButton.getParentComponent(), &inspector.body);
    ASSERT_FALSE(panel.tensionButton.getBounds().isEmpty());
    // One click flips tension from its default on to off and reports both records once.
    test::click(panel.tensionButton);
    EXPECT_EQ(reported.order, "mp");
    EXPECT_FALSE(reported.melody.tensionNote);

    // The vibrato combo box is driven in the inspector through a mirror knob.
    auto* vibratoMirror = test::mirrorKnobOf(inspector, panel.vibratoBox);
    ASSERT_NE(vibratoMirror, nullptr);
    // Mirror steps are 0-based, so step 3 is the fourth item.
    vibratoMirror->setValue(3.0, juce::sendNotificationSync); // "100 %"
    EXPECT_EQ(reported.order, "mpmp");
    EXPECT_EQ(reported.post.vibratoAmount, 1.0);
    // The Range summary picks up the vibrato at once.
    EXPECT_EQ(inspector.groups[3].group.summary(), "Default . vibrato");
}

TEST(MelodyParamsPanel, TwoColumnsAt600AndOneAt560)
{
    MelodyParamsPanel panel;
    // At 600 wide the rows split into two columns; the right column starts at x 304.
    panel.setSize(600, 420);
    EXPECT_EQ(panel.styleBox.getBounds(), juce::Rectangle<int>(126, 34, 170, 24));
    EXPECT_EQ(panel.tripletsControl.getBounds(), juce::Rectangle<int>(126, 258, 170, 24));
    EXPECT_EQ(panel.tensionButton.getBounds(), juce::Rectangle<int>(304, 34, 288, 24));
    EXPECT_EQ(panel.smartButton.getBounds(), juce::Rectangle<int>(304, 62, 288, 24));
    // The ornament buttons share the 288 width: 288 / 4 = 72 per slot, less 2 gives 70, starting 1
    // in at 305; the fourth starts at 304 + 3 * 72 + 1 = 521.
    EXPECT_EQ(panel.ornamentTypeButtons[0].getBounds(), juce::Rectangle<int>(305, 90, 70, 24));
    EXPECT_EQ(panel.ornamentTypeButtons[3].getBounds(), juce::Rectangle<int>(521, 90, 70, 24));
    EXPECT_EQ(panel.octaveJumpBox.getBounds(), juce::Rectangle<int>(422, 118, 170, 24));
    EXPECT_EQ(panel.counterBox.getBounds(), juce::Rectangle<int>(422, 202, 170, 24));
    EXPECT_EQ(panel.followClipButton.getBounds(), juce::Rectangle<int>(304, 230, 288, 24));
    ASSERT_EQ(panel.frame.rowLabels.size(), 13u);
    EXPECT_EQ(panel.frame.rowLabels[8].first, "Triplets");
    EXPECT_EQ(panel.frame.rowLabels[9].first, "Octave jump");
    // The label box is 118 wide, so the octave jump box starts at 304 + 118 = 422.
    EXPECT_EQ(panel.frame.rowLabels[9].second, juce::Rectangle<int>(304, 116, 118, 28));
    EXPECT_EQ(panel.frame.rowLabels[12].first, "Counter-melody");

    // One column: the second list continues under "Triplets".
    panel.setSize(560, 420);
    // The triplets box stretches to the right edge: 552 - 126 = 426.
    EXPECT_EQ(panel.tripletsControl.getBounds(), juce::Rectangle<int>(126, 258, 426, 24));
    // Tension follows "Triplets" one 28-pixel row down: 258 + 28 = 286.
    EXPECT_EQ(panel.tensionButton.getBounds(), juce::Rectangle<int>(8, 286, 544, 24));
    // 544 / 4 = 136 per slot, less 2 gives 134; the fourth starts at 8 + 3 * 136 + 1 = 417.
    EXPECT_EQ(panel.ornamentTypeButtons[0].getBounds(), juce::Rectangle<int>(9, 342, 134, 24));
    EXPECT_EQ(panel.ornamentTypeButtons[3].getBounds(), juce::Rectangle<int>(417, 342, 134, 24));
    EXPECT_EQ(panel.octaveJumpBox.getBounds(), juce::Rectangle<int>(126, 370, 426, 24));
    EXPECT_EQ(panel.frame.rowLabels.size(), 13u);

    // An uneven width: the fourth ornament button takes what is left.
    panel.setSize(603, 700);
    const int width = panel.tensionButton.getWidth(); // 289
    EXPECT_EQ(panel.ornamentTypeButtons[2].getBounds().getWidth(), width / 4 - 2);
    // 289 / 4 gives 72, so the third is 70 wide; the fourth gets 289 - 216 - 2 = 71.
    EXPECT_EQ(panel.ornamentTypeButtons[3].getBounds().getWidth(), width - 3 * (width / 4) - 2);
}

TEST(MelodyParamsPanel, PaintsTheFrameInTheMelodyColour)
{
    MelodyParamsPanel panel;
    panel.setSize(600, 420);
    const auto image = test::snapshot(panel);
    // The top edge at the middle of the frame is painted in the melody layer colour.
    EXPECT_EQ(test::argbAt(image, 300, 1), palette::layerColours[kMelody]);
    EXPECT_EQ(panel.frame.title, "Melody settings");
}

} // namespace
} // namespace qv::ui
