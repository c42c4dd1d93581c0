/*
 * Shows an Arp layer record in combo boxes, knobs and toggles, and writes it back. Each control
 * holds a position in one of the fixed value tables below. refreshFromParams turns record values
 * into positions without sending notifications. Every control calls commitControls, which turns
 * positions back into table values, redraws the controls from the new record and then reports it
 * through onChange. Where a knob offers "Auto", step 0 means Auto and step k means table entry
 * k-1. Combo item ids start at 1, and the direction box keeps a separate id for a record whose
 * direction is Pattern.
 */
#include "ui/layer_panels/ArpParamsPanel.h"

#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qv::ui {

namespace {

using gen::RateModifier;

// The order of this table is the order of the Rate knob's steps after Auto. rateStep matches
// stored rates by their length in beats, not by their denominator.
constexpr std::array<gen::ArpRate, 6> rates{{{4, RateModifier::None},
                                             {8, RateModifier::None},
                                             {8, RateModifier::Triplet},
                                             {16, RateModifier::None},
                                             {16, RateModifier::Triplet},
                                             {32, RateModifier::None}}};
// These tables hold the only values their controls can write back. A control's position indexes
// its table, so the order of a table is also the order in which its values are shown.
constexpr std::array<int, 4> octaveCounts{1, 2, 3, 4};
constexpr std::array<int, 5> octaveShifts{-2, -1, 0, 1, 2};
constexpr std::array<int, 5> arpGates{40, 60, 80, 100, 130};
constexpr std::array<int, 7> arpVelocities{60, 70, 80, 90, 100, 110, 120};
constexpr std::array<int, 6> arpJitters{0, 2, 3, 5, 8, 12};
constexpr std::array<double, 5> accents{0.0, 0.25, 0.5, 0.75, 1.0};
constexpr std::array<int, 7> arpSwings{50, 54, 58, 62, 66, 70, 75};
constexpr std::array<double, 5> skips{0.0, 0.1, 0.2, 0.35, 0.5};
constexpr std::array<double, 5> passings{0.0, 0.1, 0.25, 0.5, 0.75};
constexpr std::array<int, 4> ratchets{1, 2, 3, 4};

// Directions the box offers: every one but Pattern, which a library step
// pattern sets and the box can only keep.
constexpr int listedDirections = 11;
// Item id 1 is "Auto", which leaves the record's direction empty.
constexpr int directionAutoId = 1;

// "1/16", "1/8 triplet", "1/4 dotted".
juce::String rateText(const gen::ArpRate& rate)
{
    // For example, {16, Triplet} becomes "1/16" and then "1/16 triplet".
    juce::String text = "1/" + juce::String(rate.denominator);
    if (rate.modifier == RateModifier::Triplet)
        text << " triplet";
    else if (rate.modifier == RateModifier::Dotted)
        text << " dotted";
    return text;
}

// The texts follow the order of the rates table, so text i names rates[i].
std::vector<juce::String> rateTexts()
{
    std::vector<juce::String> texts;
    for (const auto& rate : rates)
        texts.push_back(rateText(rate));
    return texts;
}

// Item id = code + 2. For example, code 0 gets id 2 and code 10 gets id 12, which leaves id 1 for
// Auto. The names array must hold at least 11 entries.
std::vector<ComboItem> directionItems()
{
    std::vector<ComboItem> items{{"Auto", directionAutoId}};
    for (int code = 0; code < listedDirections; ++code) {
        const auto name = EnumNames<gen::ArpDirection>::names[static_cast<std::size_t>(code)];
        items.push_back({juce::String(name.data(), name.size()), code + 2});
    }
    return items;
}

// "-2 octaves", "-1 octave", "0 octaves", "+1 octave", "+2 octaves".
std::vector<ComboItem> octaveShiftItems()
{
    // Ids are given in table order from 1, so id 3 is a shift of 0. Only a shift of magnitude 1
    // takes the singular " octave".
    std::vector<ComboItem> items;
    int id = 1;
    for (int shift : octaveShifts)
        items.push_back({numberText(shift, std::abs(shift) == 1 ? " octave" : " octaves", true), id++});
    return items;
}

// The step each knob shows for a record ("Auto" steps first where the knob
// has one). The constructor takes the default steps from a default record.
int rateStep(const gen::ArpGenParams& p)
{
    // An empty rate is Auto, which is step 0.
    if (!p.rate)
        return 0;
    // Table rates and the stored rate are compared as lengths in beats, so a rate missing from the
    // table still gets a step by its length.
    std::array<double, rates.size()> lengths{};
    for (std::size_t i = 0; i < rates.size(); ++i)
        lengths[i] = noteValueBeats(rates[i].denominator, rates[i].modifier);
    return 1 + nearestIndex(lengths, noteValueBeats(p.rate->denominator, p.rate->modifier));
}

int octavesStep(const gen::ArpGenParams& p)
{
    // An octave count of 0 or less stands for Auto, step 0.
    return p.octaves <= 0 ? 0 : 1 + nearestIndex(octaveCounts, p.octaves);
}

int arpGateStep(const gen::ArpGenParams& p)
{
    // A negative gate stands for Auto, step 0.
    return p.gatePct < 0.0 ? 0 : 1 + nearestIndex(arpGates, p.gatePct);
}

int arpVelocityStep(const gen::ArpGenParams& p)
{
    // Velocity has no Auto step, so step 0 is the first table entry, 60.
    return nearestIndex(arpVelocities, p.velocity);
}

int accentStep(const gen::ArpGenParams& p)
{
    return nearestIndex(accents, p.accentAmount);
}

int ratchetStep(const gen::ArpGenParams& p)
{
    return nearestIndex(ratchets, p.ratchet);
}

bool isPattern(const gen::ArpGenParams& p)
{
    return p.direction == gen::ArpDirection::Pattern;
}

} // namespace

// The knobs take their tables and default steps here, and the direction list is rebuilt at the
// end.
ArpParamsPanel::ArpParamsPanel() : frame("Arp settings", palette::layerColours[kArp])
{
    // All controls share this one commit, so any change rereads every control, not just the one
    // that moved.
    const auto commit = [this] { commitControls(); };
    const auto colour = frame.colour;
    // A default-constructed record supplies the default step handed to each knob.
    const gen::ArpGenParams defaults;

    setUpCombo(*this, directionBox, directionItems(),
               "Order in which the chord notes are played. Auto picks freely from the whole library.", commit);
    setUpCombo(*this, octaveShiftBox, octaveShiftItems(), "Moves the whole arpeggio up or down by whole octaves.",
               commit);
    setUpCombo(*this, velocityJitterBox, numberedItems(numberTexts(arpJitters)), "Random velocity variation per note.",
               commit);
    setUpCombo(*this, restartBox, {{"Every chord", 1}, {"Every bar", 2}, {"Never (free running)", 3}},
               "Where the step grid and the note order restart.", commit);
    // Swing ids after "Auto (global)" start at 2, so id - 2 indexes arpSwings, as commitControls
    // reads it.
    std::vector<ComboItem> swingItems{{"Auto (global)", 1}};
    for (const auto& item : numberedItems(numberTexts(arpSwings, " %"), 2))
        swingItems.push_back(item);
    setUpCombo(*this, swingBox, swingItems,
               "Swing of the arpeggio on 1/8, 1/16 and 1/32 rates. Auto uses the project's global swing.", commit);
    // The percent boxes are filled from their tables first, and setUpCombo is then given no items
    // of its own.
    fillPercentCombo(skipBox, skips);
    setUpCombo(*this, skipBox, {}, "Chance that a step becomes a rest.", commit);
    fillPercentCombo(passingBox, passings);
    setUpCombo(*this, passingBox, {}, "Chance that a weak-step note becomes a scale passing tone.", commit);

    setUpKnob(*this, rateKnob, "Rate", withAuto(rateTexts()), rateStep(defaults), colour,
              "Speed of the arpeggio (note value of one step). Auto picks freely from the whole library.", commit);
    setUpKnob(*this, octavesKnob, "Octaves", withAuto(numberTexts(octaveCounts)), octavesStep(defaults), colour,
              "How many octaves the arpeggio climbs through. Auto picks freely from the whole library.", commit);
    setUpKnob(*this, gateKnob, "Gate", withAuto(numberTexts(arpGates, " %")), arpGateStep(defaults), colour,
              "How long each note is held (percent of the step, above 100 % overlaps). Auto = picked from the "
              "whole library.",
              commit);
    setUpKnob(*this, velocityKnob, "Velocity", numberTexts(arpVelocities), arpVelocityStep(defaults), colour,
              "Base velocity (the Energy macro shifts it by up to +-10).", commit);
    setUpKnob(*this, accentKnob, "Accent", percentTexts(accents), accentStep(defaults), colour,
              "How much louder the downbeats are than the weak steps.", commit);
    // The texts start from the second ratchet entry ("2x", "3x", "4x"), and "Off" goes in front.
    // Knob step k therefore is ratchets[k], and step 0 means a ratchet of 1.
    auto ratchetTexts = numberTexts(std::span<const int>(ratchets).subspan(1), "x");
    ratchetTexts.insert(ratchetTexts.begin(), "Off");
    setUpKnob(*this, ratchetKnob, "Ratchet", std::move(ratchetTexts), ratchetStep(defaults), colour,
              "Repeats of each note inside its step.", commit);

    setUpToggle(*this, followChordsButton, "Follow Chords layer",
                "Take the notes from the Chords layer of the loop (off = the chord symbols only).", commit);
    setUpToggle(*this, aboveBassButton, "Stay above Bass layer",
                "Lift the arp notes above the bass note that sounds at their start.", commit);

    // Builds the direction list from the default record and shows it in every control.
    refreshFromParams(true);
}

ArpParamsPanel::~ArpParamsPanel() = default;

void ArpParamsPanel::refreshFromParams(bool rebuildLists)
{
    const auto& p = params;
    // The list is cleared and refilled so that "Pattern (kept)" exists only while the record holds
    // Pattern.
    if (rebuildLists) {
        directionBox.clear(juce::dontSendNotification);
        for (const auto& item : directionItems())
            directionBox.addItem(item.text, item.id);
        if (isPattern(p))
            directionBox.addItem("Pattern (kept)", patternKeptId);
    }
    // Trace: Pattern gives id 99, code 3 gives id 5, and a code above 10 is clamped to 10, which
    // gives id 12. An empty direction gives id 1, Auto.
    const int directionId = isPattern(p) ? patternKeptId
                            : p.direction ? std::min(enumCode(*p.direction), listedDirections - 1) + 2
                                          : directionAutoId;
    directionBox.setSelectedId(directionId, juce::dontSendNotification);
    rateKnob.setValue(rateStep(p), juce::dontSendNotification);
    octavesKnob.setValue(octavesStep(p), juce::dontSendNotification);
    // Octave shift ids start at 1, one more than the table index.
    octaveShiftBox.setSelectedId(1 + nearestIndex(octaveShifts, p.octave), juce::dontSendNotification);
    gateKnob.setValue(arpGateStep(p), juce::dontSendNotification);
    velocityKnob.setValue(arpVelocityStep(p), juce::dontSendNotification);
    velocityJitterBox.setSelectedId(1 + nearestIndex(arpJitters, p.velocityJitter), juce::dontSendNotification);
    accentKnob.setValue(accentStep(p), juce::dontSendNotification);
    // The reset code is clamped to 0..2 and becomes id 1..3. For example, code 0 selects "Every
    // chord".
    restartBox.setSelectedId(std::min(enumCode(p.syncReset), 2) + 1, juce::dontSendNotification);
    // An empty swing selects Auto, id 1. A stored value selects 2 plus its table index.
    swingBox.setSelectedId(p.swing ? 2 + nearestIndex(arpSwings, *p.swing) : 1, juce::dontSendNotification);
    skipBox.setSelectedId(1 + nearestIndex(skips, p.skipProb), juce::dontSendNotification);
    passingBox.setSelectedId(1 + nearestIndex(passings, p.passingProb), juce::dontSendNotification);
    ratchetKnob.setValue(ratchetStep(p), juce::dontSendNotification);
    followChordsButton.setToggleState(p.chordFollow, juce::dontSendNotification);
    aboveBassButton.setToggleState(p.useBass, juce::dontSendNotification);

    frame.refreshed(*this);
}

void ArpParamsPanel::commitControls()
{
    auto& p = params;
    // When "Pattern (kept)" is chosen, the direction is not read, so Pattern stays in the record.
    // Otherwise the box is read with 10 as the highest code.
    if (directionBox.getSelectedId() != patternKeptId)
        readAutoEnum(directionBox, p.direction, listedDirections - 1);
    const int rate = knobStep(rateKnob);
    // Step 0 clears the rate to Auto. Step 4 gives rates[3], which is {16, None}.
    p.rate = rate <= 0 ? std::nullopt : std::optional<gen::ArpRate>(entryAt(rates, rate - 1));
    const int octaves = knobStep(octavesKnob);
    // A count of 0 writes Auto, matching what octavesStep reads.
    p.octaves = octaves <= 0 ? 0 : entryAt(octaveCounts, octaves - 1);
    readTableBox(octaveShiftBox, octaveShifts, p.octave);
    const int gate = knobStep(gateKnob);
    // Step 0 writes -1 for Auto. Step 5 gives arpGates[4], which is 130.
    p.gatePct = gate <= 0 ? -1.0 : entryAt(arpGates, gate - 1);
    // The velocity, accent and ratchet knobs have no Auto, so their step indexes the table
    // directly.
    p.velocity = entryAt(arpVelocities, knobStep(velocityKnob));
    readTableBox(velocityJitterBox, arpJitters, p.velocityJitter);
    p.accentAmount = entryAt(accents, knobStep(accentKnob));
    // The reset is written only when the box reports a chosen id. Otherwise the stored value
    // stays.
    if (const auto id = chosenItemId(restartBox))
        p.syncReset = static_cast<gen::ArpSyncReset>(std::clamp(*id - 1, 0, 2));
    if (const auto id = chosenItemId(swingBox))
        p.swing = *id > 1 ? std::optional<double>(entryAt(arpSwings, *id - 2)) : std::nullopt;
    readTableBox(skipBox, skips, p.skipProb);
    // Step 0 ("Off") gives a ratchet of 1.
    p.ratchet = entryAt(ratchets, knobStep(ratchetKnob));
    readTableBox(passingBox, passings, p.passingProb);
    p.chordFollow = followChordsButton.getToggleState();
    p.useBass = aboveBassButton.getToggleState();

    // Redraws the controls from the record as just stored. Passing false leaves the direction list
    // unchanged.
    refreshFromParams(false);
    // The owner receives the whole record, not only the field that changed.
    if (onChange)
        onChange(params);
}

// The group summaries are lambdas, so they read the box texts and params each time they are
// evaluated.
void ArpParamsPanel::bindInspector(Inspector& inspector)
{
    std::vector<PanelGroup> groups;
    groups.push_back({"Pattern",
                      {{"Direction", {&directionBox}}, {"Octave shift", {&octaveShiftBox}}, {"Restart", {&restartBox}}},
                      [this] { return directionBox.getText() + " . " + restartBox.getText(); }});
    groups.push_back({"Feel",
                      {{"Swing", {&swingBox}},
                       {"Velocity jitter", {&velocityJitterBox}},
                       {"Note skip", {&skipBox}},
                       {"Passing tones", {&passingBox}}},
                      [this] { return "Swing " + swingBox.getText() + " . skip " + skipBox.getText(); }});
    groups.push_back({"Follow",
                      {{{}, {&followChordsButton}}, {{}, {&aboveBassButton}}},
                      [this] {
                          // This summary reads params rather than the buttons, so it shows the
                          // last committed or refreshed state.
                          return juce::String(params.chordFollow ? "Chords" : "Symbols") +
                                 (params.useBass ? " . above Bass" : "");
                      }});
    frame.bind(*this, inspector, {&rateKnob, &octavesKnob, &gateKnob, &velocityKnob, &accentKnob, &ratchetKnob},
               std::move(groups));
    refreshFromParams(false);
}

void ArpParamsPanel::paint(juce::Graphics& g)
{
    frame.paint(g, *this);
}

void ArpParamsPanel::resized()
{
    // Only the boxes and toggles are placed here. The six knobs are handed to frame.bind in
    // bindInspector.
    auto columns = frame.layOut(getWidth(), getHeight());
    frame.placeRow(columns.first(), "Direction", directionBox);
    frame.placeRow(columns.first(), "Octave shift", octaveShiftBox);
    frame.placeRow(columns.first(), "Velocity jitter", velocityJitterBox);
    frame.placeRow(columns.second(), "Restart", restartBox);
    frame.placeRow(columns.second(), "Swing", swingBox);
    frame.placeRow(columns.second(), "Note skip", skipBox);
    frame.placeRow(columns.second(), "Passing tones", passingBox);
    SettingsPanelFrame::placeBareRow(columns.second(), followChordsButton);
    SettingsPanelFrame::placeBareRow(columns.second(), aboveBassButton);
}

} // namespace qv::ui
