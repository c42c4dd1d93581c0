/*
 * Builds the Melody settings panel and moves values both ways between its controls and two
 * records: the generator record params and the post-processing record postParams. The constructor
 * fills every combo box, knob, toggle and segmented control from the fixed tables below and points
 * each one at commitControls. refreshFromParams maps record fields to control positions, and
 * commitControls reads the positions back as table entries, refreshes, then reports. bindInspector
 * hands the six knobs and five groups, each with a summary lambda, to the frame. resized lays the
 * controls out in the frame's two columns. Because each commit rewrites every field from its
 * control, a stored value that lies between table entries is replaced by the entry its control
 * shows.
 */
#include "ui/layer_panels/MelodyParamsPanel.h"

#include "plugin/LayerId.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <array>
#include <string>

namespace qv::ui {

namespace {

// Value tables: a control's step or item position indexes one of these, so reordering or resizing
// a table moves every stored field to a different control position and shifts the combo ids that
// refreshFromParams and commitControls compute from it.
constexpr std::array<int, 3> leadOctaves{-1, 0, 1};
constexpr std::array<int, 5> hookLengths{2, 3, 4, 5, 6};
// restShares and leapProbs sit behind an "Auto" step on their knobs, so knob step s stands for
// entry s - 1, and step 0 stands for a negative field.
constexpr std::array<double, 6> restShares{0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
constexpr std::array<double, 6> leapProbs{0.0, 0.05, 0.1, 0.2, 0.3, 0.4};
constexpr std::array<int, 6> melodyVelocities{60, 72, 84, 96, 108, 120};
constexpr std::array<int, 6> melodyJitters{0, 2, 4, 6, 8, 12};
constexpr std::array<double, 5> chordBiases{0.0, 0.25, 0.5, 0.75, 1.0};
// tripletShares has one entry per segment of tripletsControl (four), and spiceShares one per
// segment of spiceControl (five); a count that differs from its control's segments leaves segments
// without a value.
constexpr std::array<double, 4> tripletShares{0.0, 0.25, 0.5, 1.0};
constexpr std::array<int, 6> melodySwings{50, 54, 58, 62, 66, 70};
// Entry 0 of ornamentAmounts is the knob's "Off" step, so ornament types are enabled only from
// step 1 on.
constexpr std::array<double, 5> ornamentAmounts{0.0, 0.1, 0.25, 0.5, 0.75};
constexpr std::array<double, 5> spiceShares{0.0, 0.2, 0.35, 0.6, 1.0};
// These two tables feed offThenPercentItems: id 1 ("Off") is entry 0 and id k is entry k - 1,
// matching the 1 + index that refreshFromParams selects.
constexpr std::array<double, 4> octaveJumpChances{0.0, 0.15, 0.3, 0.5};
constexpr std::array<double, 4> vibratoAmounts{0.0, 0.25, 0.5, 1.0};

// The follow code from which refreshFromParams enables the chord-bias box; the Harmony summary
// names code 2 "Both".
constexpr int followBoth = 2;

// The step each knob shows for the records ("Auto" steps first where the knob
// has one). The constructor takes the default steps from default records.
int restsStep(const gen::MelodyGenParams& p)
{
    // A negative restShare means Auto and shows step 0; otherwise the step is one past the table
    // index, so 0.4, entry 2 of restShares, shows step 3.
    return p.restShare < 0.0 ? 0 : 1 + nearestIndex(restShares, p.restShare);
}

int leapsStep(const gen::MelodyGenParams& p)
{
    // Same scheme as restsStep: for example 0.05, entry 1 of leapProbs, shows step 2.
    return p.leapProb < 0.0 ? 0 : 1 + nearestIndex(leapProbs, p.leapProb);
}

int melodyVelocityStep(const gen::MelodyGenParams& p)
{
    // No Auto step here: a velocity of 84, entry 2 of melodyVelocities, shows step 2.
    return nearestIndex(melodyVelocities, p.velocity);
}

int jitterStep(const gen::MelodyGenParams& p)
{
    return nearestIndex(melodyJitters, p.velocityJitter);
}

int ornamentsStep(const gen::MelodyPostParams& p)
{
    return nearestIndex(ornamentAmounts, p.ornamentAmount);
}

int feelStep(const gen::MelodyPostParams& p)
{
    // A swing of 50, entry 0, is the step the constructor labels "Straight".
    return nearestIndex(melodySwings, p.swing);
}

// The id an optional enum field shows in a box that starts with "Auto": 1
// when unset, else its code (codes beyond the items show the last) + 2.
template <typename E>
int autoEnumItemId(const std::optional<E>& value, int lastCode)
{
    // For style (lastCode 7): unset gives id 1, code 3 gives id 5, and a code of 9 is capped to 7
    // and gives id 9, the last item.
    return value ? std::min(enumCode(*value), lastCode) + 2 : 1;
}

// A field read from a segmented control whose ids 1..n stand for the table's
// entries; no segment selected leaves the field as it is.
template <std::size_t N>
void readSegments(const SegmentedControl& control, const std::array<double, N>& table, double& field)
{
    // Ids start at 1 in setUpSegments, so id 2 reads entry 1; id 0 means no segment is selected.
    if (control.selectedId != 0)
        field = entryAt(table, control.selectedId - 1);
}

void showSegment(SegmentedControl& control, int id)
{
    // Writes selectedId directly rather than through onChange, so refreshFromParams can show a
    // segment without triggering commitControls; the repaint is skipped when nothing changes.
    if (control.selectedId == id)
        return;
    control.selectedId = id;
    control.repaint();
}

void setUpSegments(juce::Component& panel, SegmentedControl& control, const std::vector<juce::String>& fullTexts,
                   const juce::String& tooltip, std::function<void()> onChange)
{
    // Ids run 1..n in text order, which is what readSegments' id - 1 and refreshFromParams' 1 +
    // index rely on; the full text is kept for the inspector summary, and segmentLabel gives the
    // short caption.
    std::int32_t id = 1;
    for (const auto& text : fullTexts)
        control.segments.push_back({text, segmentLabel(text), id++});
    control.setTooltip(tooltip);
    control.onChange = std::move(onChange);
    panel.addAndMakeVisible(control);
}

// The items after an "Off" item: the percent texts of the table from its
// second entry on, ids 2...
template <std::size_t N>
std::vector<ComboItem> offThenPercentItems(const std::array<double, N>& table)
{
    // "Off" stands for table entry 0 whatever its value; both tables passed here start at 0.0.
    std::vector<ComboItem> items{{"Off", 1}};
    for (std::size_t i = 1; i < N; ++i)
        items.push_back({percentText(table[i]), static_cast<int>(i) + 1});
    return items;
}

template <typename E>
std::vector<juce::String> enumTexts()
{
    std::vector<juce::String> texts;
    // One text per name, in the order EnumNames lists them; the combo ids built from this list
    // meet the enum codes only by position.
    for (auto name : EnumNames<E>::names)
        texts.push_back(juce::String(name.data(), name.size()));
    return texts;
}

} // namespace

juce::String shortComboText(const juce::ComboBox& box)
{
    // Item 0 is the first item, so a box selecting "Auto (by style)" (id 1), or nothing (id 0),
    // reads "Auto"; leadOctaveBox has no such first item and always shows its full text.
    if (box.getNumItems() > 0 && box.getSelectedId() <= 1 && box.getItemText(0).startsWith("Auto"))
        return "Auto";
    return box.getText();
}

juce::String segmentLabel(const juce::String& fullText)
{
    // "Whole (100 %)" reads "Whole"; a text starting with " (" (position 0) or lacking it (-1) is
    // returned whole.
    const int open = fullText.indexOf(" (");
    return open > 0 ? fullText.substring(0, open) : fullText;
}

juce::String selectedSegmentText(const SegmentedControl& control)
{
    // Returns the first segment with the selected id; setUpSegments gives each segment its own id,
    // so at most one matches.
    for (const auto& segment : control.segments)
        if (segment.id == control.selectedId)
            return segment.fullText;
    return {};
}

// Every control gets the same commit callback, so any single edit reads all controls and rewrites
// both records.
MelodyParamsPanel::MelodyParamsPanel() : frame("Melody settings", palette::layerColours[kMelody])
{
    const auto commit = [this] { commitControls(); };
    const auto colour = frame.colour;
    // Default-constructed records supply the step each knob shows as its default position.
    const gen::MelodyGenParams defaults;
    const gen::MelodyPostParams postDefaults;

    setUpCombo(*this, styleBox, numberedItems(withAuto(enumTexts<gen::MelodyStyle>())),
               "Character of the melody (hook size, rhythm, leaps). Auto picks freely from the whole library.", commit);
    setUpCombo(*this, formBox,
               numberedItems({"Auto (by style)", "AAAB", "AABA", "ABAB", "ABAC", "Call and response"}),
               "How the hook is repeated and varied over the phrase (A = the hook, B / C = contrast). Auto follows "
               "the style.",
               commit);
    setUpCombo(*this, contourBox,
               numberedItems({"Auto (by style)", "Arch", "Reverse arch", "Ascending", "Descending", "Wave", "Plateau"}),
               "Overall shape of the phrase. Auto follows the style.", commit);
    setUpCombo(*this, leadOctaveBox, numberedItems({"-1 octave", "Default", "+1 octave"}),
               "Moves the melody up or down by an octave relative to the default lead range.", commit);
    // With "Auto" inserted first, id 1 means hookLength 0 and id k + 2 means hookLengths[k],
    // matching the 2 + index of refreshFromParams and the id - 2 of commitControls.
    auto hookTexts = numberTexts(hookLengths, " notes");
    hookTexts.insert(hookTexts.begin(), "Auto (by style)");
    setUpCombo(*this, hookLengthBox, numberedItems(hookTexts),
               "Number of notes in the hook motif. Auto follows the style and the Density Budget.", commit);

    setUpKnob(*this, restsKnob, "Rests", withAuto(percentTexts(restShares)), restsStep(defaults), colour,
              "Minimum share of silence in the phrase. Auto uses the Density Budget and the style.", commit);
    setUpKnob(*this, leapsKnob, "Leaps", withAuto(percentTexts(leapProbs)), leapsStep(defaults), colour,
              "Chance that the melody jumps instead of moving stepwise. Auto blends style and budget.", commit);
    setUpKnob(*this, velocityKnob, "Velocity", numberTexts(melodyVelocities), melodyVelocityStep(defaults), colour,
              "Base velocity of the melody notes.", commit);
    setUpKnob(*this, jitterKnob, "Jitter", numberTexts(melodyJitters), jitterStep(defaults), colour,
              "Random velocity variation per note.", commit);
    // Only the captions change: step 0 still stands for 0.0 ornaments and for a swing of 50.
    auto ornamentSteps = percentTexts(ornamentAmounts);
    ornamentSteps.front() = "Off";
    setUpKnob(*this, ornamentsKnob, "Ornaments", std::move(ornamentSteps), ornamentsStep(postDefaults), colour,
              "Chance that an eligible note gets an ornament (grace note, slide, trill, mordent). Off = none.",
              commit);
    auto feelSteps = numberTexts(melodySwings, " %");
    feelSteps.front() = "Straight";
    setUpKnob(*this, feelKnob, "Feel", std::move(feelSteps), feelStep(postDefaults), colour,
              "Swing of the melody (applied after generation). Straight = none.", commit);

    setUpToggle(*this, tensionButton, "Tension note before the end",
                "Place one tense (non-chord) note just before the final note of the phrase.", commit);
    setUpToggle(*this, smartButton, "Smart (best of 16 takes)",
                "Generate 16 candidates and keep the best scoring one (chord fit, singable range, rhythm identity, "
                "cadence, no clash with bass / kick).",
                commit);
    setUpToggle(*this, followClipButton, "Follow rhythm from clip",
                "Use the rhythm of the existing Melody clip and only choose new pitches.", commit);

    setUpCombo(*this, followBox, numberedItems(enumTexts<gen::HarmonyFollow>()),
               "What the melody follows. Chords = chord tones on strong beats (today's behaviour). Scale = the key "
               "scale only, chords ignored. Both = a mix set by Chord bias.",
               commit);
    // Ids 1..5 follow the order of chordBiases: "0 % chord tones" is id 1.
    std::vector<juce::String> biasTexts;
    for (double bias : chordBiases)
        biasTexts.push_back(percentText(bias) + " chord tones");
    setUpCombo(*this, chordBiasBox, numberedItems(biasTexts),
               "Both only: how strongly strong beats prefer chord tones (0 % = scale only, 100 % = chords).", commit);
    setUpCombo(*this, toneSetBox, numberedItems({"Full scale", "Pentatonic", "Chord + passing"}),
               "Which notes the melody may use: the full scale, a pentatonic subset, or chord tones plus passing "
               "notes.",
               commit);
    setUpCombo(*this, octaveJumpBox, offThenPercentItems(octaveJumpChances),
               "Chance that a middle bar of the phrase jumps an octave. Off = none.", commit);
    setUpCombo(*this, vibratoBox, offThenPercentItems(vibratoAmounts),
               "Chance that a long note gets pitch-bend vibrato. Off = none.", commit);
    // "Off" inserted first makes id 1 mean no counter line and id code + 2 mean that interval.
    auto counterTexts = enumTexts<gen::CounterInterval>();
    counterTexts.insert(counterTexts.begin(), "Off");
    setUpCombo(*this, counterBox, numberedItems(counterTexts),
               "Adds a second voice in thirds / sixths below the melody, into the same Melody clip. Off = none.",
               commit);

    setUpSegments(*this, tripletsControl, {"Off", "Mix (25 %)", "Fill (50 %)", "Whole (100 %)"},
                  "Share of beats played as triplets in letters A and B (Off, Mix 25 %, Fill 50 %, Whole 100 %). "
                  "Fine control: the rhythm strip.",
                  commit);
    setUpSegments(*this, spiceControl, {"Off", "Light (20 %)", "Rare (35 %)", "More (60 %)", "Lots (100 %)"},
                  "Spice: how often the melody gets ONE short, resolved triplet figure (a pickup, turn or run) on top "
                  "of the 16th-note rhythm. Off = never. Rare is the default. Applied by Compose and the knobs.",
                  commit);

    // The name order must match the grace, slide, trill, mordent order that refreshFromParams and
    // commitControls use for ornamentTypeButtons.
    const std::array<const char*, 4> ornamentNames{"Grace", "Slide", "Trill", "Mordent"};
    for (std::size_t i = 0; i < ornamentTypeButtons.size(); ++i)
        setUpToggle(*this, ornamentTypeButtons[i], ornamentNames[i], "Allow this ornament type", commit);

    // Shows the default-constructed members in every control before the owner writes its own
    // records.
    refreshFromParams();
}

MelodyParamsPanel::~MelodyParamsPanel() = default;

void MelodyParamsPanel::refreshFromParams()
{
    const auto& p = params;
    const auto& post = postParams;
    // JUCE's dontSendNotification keeps combo boxes and buttons from calling their change
    // callbacks, so showing the records does not start a commit.
    constexpr auto quiet = juce::dontSendNotification;

    // The caps 7, 4 and 5 must match the ones commitControls passes to readAutoEnum for the same
    // boxes.
    styleBox.setSelectedId(autoEnumItemId(p.style, 7), quiet);
    formBox.setSelectedId(autoEnumItemId(p.form, 4), quiet);
    contourBox.setSelectedId(autoEnumItemId(p.contour, 5), quiet);
    // A leadOctave of -1 selects id 1 ("-1 octave"), 0 selects "Default" and 1 selects "+1
    // octave".
    leadOctaveBox.setSelectedId(1 + nearestIndex(leadOctaves, p.leadOctave), quiet);
    // hookLength 0 or below shows "Auto"; 4, entry 2, selects id 4.
    hookLengthBox.setSelectedId(p.hookLength <= 0 ? 1 : 2 + nearestIndex(hookLengths, p.hookLength), quiet);
    restsKnob.setValue(restsStep(p), quiet);
    leapsKnob.setValue(leapsStep(p), quiet);
    velocityKnob.setValue(melodyVelocityStep(p), quiet);
    jitterKnob.setValue(jitterStep(p), quiet);
    tensionButton.setToggleState(p.tensionNote, quiet);
    // Codes above 2 show as the third item, "Both".
    followBox.setSelectedId(std::min(enumCode(p.harmony.follow), 2) + 1, quiet);
    chordBiasBox.setSelectedId(1 + nearestIndex(chordBiases, p.harmony.chordBias), quiet);
    toneSetBox.setSelectedId(std::min(enumCode(p.harmony.toneSet), 2) + 1, quiet);
    // Only rhythmA.triplets is shown; commitControls writes the shown share to both letters, so a
    // different rhythmB.triplets is overwritten on the next commit.
    showSegment(tripletsControl, 1 + nearestIndex(tripletShares, p.rhythmA.triplets));

    feelKnob.setValue(feelStep(post), quiet);
    smartButton.setToggleState(post.smart, quiet);
    ornamentsKnob.setValue(ornamentsStep(post), quiet);
    const std::array<bool, 4> ornamentTypes{post.grace, post.slide, post.trill, post.mordent};
    for (std::size_t i = 0; i < ornamentTypeButtons.size(); ++i)
        ornamentTypeButtons[i].setToggleState(ornamentTypes[i], quiet);
    showSegment(spiceControl, 1 + nearestIndex(spiceShares, post.tripletSpice));
    octaveJumpBox.setSelectedId(1 + nearestIndex(octaveJumpChances, post.octaveJumpChance), quiet);
    vibratoBox.setSelectedId(1 + nearestIndex(vibratoAmounts, post.vibratoAmount), quiet);
    // No counter line selects id 1; interval codes are capped at 3, giving ids 2..5.
    counterBox.setSelectedId(post.counter ? std::min(enumCode(post.counterInterval), 3) + 2 : 1, quiet);
    followClipButton.setToggleState(post.followClip, quiet);

    // Disabled controls keep (and report) their values.
    chordBiasBox.setEnabled(enumCode(p.harmony.follow) >= followBoth);
    // The ornament-type toggles are enabled only when the ornament amount is above zero.
    for (auto& button : ornamentTypeButtons)
        button.setEnabled(post.ornamentAmount > 0.0);
    // The lead octave is enabled when either range bound is negative.
    leadOctaveBox.setEnabled(p.rangeLow < 0 || p.rangeHigh < 0);

    frame.refreshed(*this);
}

void MelodyParamsPanel::commitControls()
{
    auto& p = params;
    auto& post = postParams;

    // All controls are read before anything is reported, so both callbacks receive a complete,
    // consistent pair of records.
    readAutoEnum(styleBox, p.style, 7);
    readAutoEnum(formBox, p.form, 4);
    readAutoEnum(contourBox, p.contour, 5);
    readTableBox(leadOctaveBox, leadOctaves, p.leadOctave);
    // With no item chosen the field stays as it was; id 1 gives 0 (Auto), and id 3 gives
    // hookLengths[1], 3 notes.
    if (const auto id = chosenItemId(hookLengthBox))
        p.hookLength = *id > 1 ? entryAt(hookLengths, *id - 2) : 0;
    const int rests = knobStep(restsKnob);
    // Step 0 stores -1.0 (Auto); step 3 stores 0.4.
    p.restShare = rests > 0 ? entryAt(restShares, rests - 1) : -1.0;
    const int leaps = knobStep(leapsKnob);
    p.leapProb = leaps > 0 ? entryAt(leapProbs, leaps - 1) : -1.0;
    p.velocity = entryAt(melodyVelocities, knobStep(velocityKnob));
    p.velocityJitter = entryAt(melodyJitters, knobStep(jitterKnob));
    p.tensionNote = tensionButton.getToggleState();
    if (const auto id = chosenItemId(followBox))
        p.harmony.follow = static_cast<gen::HarmonyFollow>(std::clamp(*id - 1, 0, 2));
    readTableBox(chordBiasBox, chordBiases, p.harmony.chordBias);
    if (const auto id = chosenItemId(toneSetBox))
        p.harmony.toneSet = static_cast<gen::ToneSet>(std::clamp(*id - 1, 0, 2));
    // The one triplets control sets the share of both letters A and B.
    readSegments(tripletsControl, tripletShares, p.rhythmA.triplets);
    readSegments(tripletsControl, tripletShares, p.rhythmB.triplets);

    post.swing = entryAt(melodySwings, knobStep(feelKnob));
    post.smart = smartButton.getToggleState();
    post.ornamentAmount = entryAt(ornamentAmounts, knobStep(ornamentsKnob));
    post.grace = ornamentTypeButtons[0].getToggleState();
    post.slide = ornamentTypeButtons[1].getToggleState();
    post.trill = ornamentTypeButtons[2].getToggleState();
    post.mordent = ornamentTypeButtons[3].getToggleState();
    readSegments(spiceControl, spiceShares, post.tripletSpice);
    readTableBox(octaveJumpBox, octaveJumpChances, post.octaveJumpChance);
    readTableBox(vibratoBox, vibratoAmounts, post.vibratoAmount);
    // With no item chosen, both the switch and the interval are left unchanged.
    if (const auto id = chosenItemId(counterBox)) {
        post.counter = *id > 1;
        // "Off" keeps the interval chosen before.
        if (post.counter)
            post.counterInterval = static_cast<gen::CounterInterval>(std::clamp(*id - 2, 0, 3));
    }
    post.followClip = followClipButton.getToggleState();

    // Refreshing before reporting updates the enabled states and snaps the controls to the stored
    // values, so they are current when the callbacks run.
    refreshFromParams();
    // The melody record is reported first, then the post-processing record.
    if (onChange)
        onChange(params);
    if (onPostChange)
        onPostChange(postParams);
}

void MelodyParamsPanel::bindInspector(Inspector& inspector)
{
    std::vector<PanelGroup> groups;
    // Each group is a title, rows of a caption and controls (an empty caption gives a bare row),
    // and a summary lambda that reads the panel's current state each time it is called.
    groups.push_back({"Character",
                      {{"Style", {&styleBox}},
                       {"Phrase form", {&formBox}},
                       {"Contour", {&contourBox}},
                       {"Hook length", {&hookLengthBox}}},
                      [this] { return shortComboText(styleBox) + " . " + shortComboText(formBox); }});
    groups.push_back({"Harmony",
                      {{"Follow", {&followBox}}, {"Chord bias", {&chordBiasBox}}, {"Tone set", {&toneSetBox}}},
                      [this] {
                          // Codes above 2 read "Both", the same cap that refreshFromParams uses.
                          const int follow = std::min(enumCode(params.harmony.follow), 2);
                          return juce::String(follow == 0 ? "Chords" : follow == 1 ? "Scale" : "Both");
                      }});
    groups.push_back({"Rhythm",
                      {{"Triplets", {&tripletsControl}}, {"Spice", {&spiceControl}}, {{}, {&followClipButton}}},
                      [this] {
                          // Uses the segments' full texts, for example "Triplets Mix (25 %) .
                          // Spice Rare (35 %)".
                          return "Triplets " + selectedSegmentText(tripletsControl) + " . Spice "
                                 + selectedSegmentText(spiceControl) + (postParams.followClip ? " . follow clip" : "");
                      }});
    // The four ornament toggles form one inspector row under a single caption.
    std::vector<juce::Component*> ornamentButtons;
    for (auto& button : ornamentTypeButtons)
        ornamentButtons.push_back(&button);
    groups.push_back({"Range",
                      {{"Lead octave", {&leadOctaveBox}},
                       {{}, {&tensionButton}},
                       {"Ornament types", std::move(ornamentButtons)},
                       {"Octave jump", {&octaveJumpBox}},
                       {"Vibrato", {&vibratoBox}}},
                      [this] { return leadOctaveBox.getText() + (postParams.vibratoAmount > 0.0 ? " . vibrato" : ""); }});
    groups.push_back({"Layers",
                      {{"Counter-melody", {&counterBox}}, {{}, {&smartButton}}},
                      [this] { return counterBox.getText() + (postParams.smart ? " . Smart" : ""); }});
    // The knobs are passed to the frame in this order, with leaps before rests, which differs from
    // their order of declaration.
    frame.bind(*this, inspector, {&leapsKnob, &restsKnob, &velocityKnob, &jitterKnob, &ornamentsKnob, &feelKnob},
               std::move(groups));
    // Refreshes again so the newly bound inspector shows the current values.
    refreshFromParams();
}

void MelodyParamsPanel::paint(juce::Graphics& g)
{
    frame.paint(g, *this);
}

void MelodyParamsPanel::resized()
{
    // The first column takes nine labelled rows in a fixed top-to-bottom order; the second takes
    // toggles, ornament cells and the remaining boxes.
    auto columns = frame.layOut(getWidth(), getHeight());
    auto& first = columns.first();
    frame.placeRow(first, "Style", styleBox);
    frame.placeRow(first, "Phrase form", formBox);
    frame.placeRow(first, "Contour", contourBox);
    frame.placeRow(first, "Lead octave", leadOctaveBox);
    frame.placeRow(first, "Hook length", hookLengthBox);
    frame.placeRow(first, "Follow", followBox);
    frame.placeRow(first, "Chord bias", chordBiasBox);
    frame.placeRow(first, "Tone set", toneSetBox);
    frame.placeRow(first, "Triplets", tripletsControl);

    auto& second = columns.second();
    SettingsPanelFrame::placeBareRow(second, tensionButton);
    SettingsPanelFrame::placeBareRow(second, smartButton);

    // The four ornament types share one row in equal cells; the last takes
    // what is left.
    const auto row = SettingsPanelFrame::takeRow(second);
    // Centres a control of controlHeight vertically in the row.
    const int y = row.getY() + (row.getHeight() - SettingsPanelFrame::controlHeight) / 2;
    // For a row 203 px wide, quarter is 50 and the cells are 50, 50, 50 and 53; each button is
    // inset 1 px, leaving a 2 px gap.
    const int quarter = row.getWidth() / 4;
    int x = row.getX();
    for (std::size_t i = 0; i < ornamentTypeButtons.size(); ++i) {
        const int left = row.getRight() - x;
        // min(left, quarter) keeps the first three cells inside the row; the last cell takes
        // whatever width remains.
        const int cell = i + 1 < ornamentTypeButtons.size() ? std::min(left, quarter) : left;
        ornamentTypeButtons[i].setBounds(x + 1, y, std::max(cell - 2, 0), SettingsPanelFrame::controlHeight);
        x += cell;
    }

    frame.placeRow(second, "Octave jump", octaveJumpBox);
    frame.placeRow(second, "Vibrato", vibratoBox);
    frame.placeRow(second, "Spice", spiceControl);
    frame.placeRow(second, "Counter-melody", counterBox);
    SettingsPanelFrame::placeBareRow(second, followClipButton);
}

} // namespace qv::ui
