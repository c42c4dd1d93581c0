/*
 * Binds a gen::ChordGenParams record to three combo boxes and three stepped knobs.
 * refreshFromParams pushes the record into the controls without notification. Any user change runs
 * commitControls, which reads every control back into params, refreshes so the controls snap to
 * what was stored, then reports the whole record through onChange. Knobs hold indices into fixed
 * value tables, and combo ids are enum codes plus one, clamped to the range offered. The owner
 * writes params and then calls refreshFromParams(true).
 */
#include "ui/layer_panels/ChordParamsPanel.h"

#include "plugin/LayerId.h"
#include "theory/Voicing.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <array>

namespace qv::ui {

namespace {

// Gate knob steps. A knob stores an index into its table, so a stored value off the table shows as
// the step nearestIndex picks. The next commit writes back that table entry.
constexpr std::array<int, 6> chordGates{25, 50, 75, 90, 100, 120};
constexpr std::array<int, 7> chordVelocities{60, 70, 80, 90, 100, 110, 120};
constexpr std::array<int, 7> chordOctaves{-3, -2, -1, 0, 1, 2, 3};

// These are the highest codes the boxes offer. Stored codes above them show as the last item, and
// commitControls clamps chosen ids back to 0 through these limits.
constexpr int lastVoicing = theory::kVoicingCount - 1;
constexpr int lastLeading = 2;
constexpr int lastFixedRhythm = 3; // Eighth: the rhythms after it are not offered

// One item per named voicing, id = row + 1; a row without a name gets no
// item and its id stays unused.
std::vector<ComboItem> voicingItems()
{
    std::vector<ComboItem> items;
    for (const auto& voicing : theory::kVoicings)
        if (!voicing.name.empty())
            items.push_back({juce::String(voicing.name.data(), voicing.name.size()), static_cast<int>(voicing.id) + 1});
    return items;
}

int chordGateStep(const gen::ChordGenParams& p)
{
    return nearestIndex(chordGates, p.gatePct);
}

int chordVelocityStep(const gen::ChordGenParams& p)
{
    return nearestIndex(chordVelocities, p.velocity);
}

int chordOctaveStep(const gen::ChordGenParams& p)
{
    return nearestIndex(chordOctaves, p.octave);
}

bool isCustom(const gen::ChordGenParams& p)
{
    return p.rhythm == gen::ChordRhythm::Custom;
}

} // namespace

ChordParamsPanel::ChordParamsPanel() : frame("Chords settings", palette::layerColours[kChords])
{
    // Every control commits through this, so a change to one control rewrites all fields of params
    // from what the controls show.
    const auto commit = [this] { commitControls(); };
    const auto colour = frame.colour;
    const gen::ChordGenParams defaults;

    setUpCombo(*this, voicingBox, voicingItems(), "How the notes of each chord are arranged (voicing).", commit);
    setUpCombo(*this, voiceLeadingBox, {{"Strict (least motion)", 1}, {"Smooth", 2}, {"Free", 3}},
               "Voice leading between chords: Strict moves the notes least, Free keeps the voicing as is.", commit);
    // The rhythm items come from fillRhythmList, the same list refreshFromParams rebuilds, and not
    // from setUpCombo's empty list.
    fillRhythmList();
    setUpCombo(*this, rhythmBox, {}, "Rhythm of the chord hits. Hold plays one chord per chord slot.", commit);

    setUpKnob(*this, gateKnob, "Gate", numberTexts(chordGates, " %"), chordGateStep(defaults), colour,
              "How long each chord is held (percent of the hit length, 100 % = legato).", commit);
    setUpKnob(*this, velocityKnob, "Velocity", numberTexts(chordVelocities), chordVelocityStep(defaults), colour,
              "Base velocity (the Energy macro shifts it by up to +-10).", commit);
    setUpKnob(*this, octaveKnob, "Octave", numberTexts(chordOctaves, {}, true), chordOctaveStep(defaults), colour,
              "Moves the chords up or down by whole octaves.", commit);

    // Syncs the controls to params, adding "Custom (kept)" when params already holds a Custom
    // rhythm.
    refreshFromParams(true);
}

ChordParamsPanel::~ChordParamsPanel() = default;

void ChordParamsPanel::fillRhythmList()
{
    rhythmBox.addItem("Hold (one chord per slot)", 1);
    rhythmBox.addItem("Quarter notes", 2);
    rhythmBox.addItem("Offbeat", 3);
    rhythmBox.addItem("Eighth notes", 4);
}

void ChordParamsPanel::refreshFromParams(bool rebuildLists)
{
    const auto& p = params;
    if (rebuildLists) {
        // Clearing before refilling drops a "Custom (kept)" item left from an earlier record, so
        // that item is listed only while the rhythm is Custom.
        rhythmBox.clear(juce::dontSendNotification);
        fillRhythmList();
        if (isCustom(p))
            rhythmBox.addItem("Custom (kept)", customKeptId);
    }
    // Ids are codes plus one because a ComboBox treats id 0 as no selection. A style above
    // lastVoicing selects the last voicing.
    voicingBox.setSelectedId(std::min<int>(p.style, lastVoicing) + 1, juce::dontSendNotification);
    // A leading code above 2 shows as Free (id 3).
    voiceLeadingBox.setSelectedId(std::min(enumCode(p.leading), lastLeading) + 1, juce::dontSendNotification);
    // A custom rhythm selects its kept item even when the list has none.
    rhythmBox.setSelectedId(isCustom(p) ? customKeptId : std::min(enumCode(p.rhythm), lastFixedRhythm) + 1,
                            juce::dontSendNotification);
    gateKnob.setValue(chordGateStep(p), juce::dontSendNotification);
    velocityKnob.setValue(chordVelocityStep(p), juce::dontSendNotification);
    octaveKnob.setValue(chordOctaveStep(p), juce::dontSendNotification);

    frame.refreshed(*this);
}

void ChordParamsPanel::commitControls()
{
    auto& p = params;
    if (const auto id = chosenItemId(voicingBox))
        p.style = static_cast<theory::VoicingId>(std::clamp(*id - 1, 0, lastVoicing));
    if (const auto id = chosenItemId(voiceLeadingBox))
        p.leading = static_cast<gen::VoiceLeading>(std::clamp(*id - 1, 0, lastLeading));
    // Choosing "Custom (kept)" leaves p.rhythm as stored. A non-Custom rhythm code above 3 was
    // shown as "Eighth notes" (id 4), so any commit, even from a knob, stores Eighth (code 3).
    if (const auto id = chosenItemId(rhythmBox); id && *id != customKeptId)
        p.rhythm = static_cast<gen::ChordRhythm>(std::clamp(*id - 1, 0, lastFixedRhythm));
    p.gatePct = entryAt(chordGates, knobStep(gateKnob));
    p.velocity = entryAt(chordVelocities, knobStep(velocityKnob));
    p.octave = entryAt(chordOctaves, knobStep(octaveKnob));

    // Snaps every control to the stored values before the owner hears of the change.
    refreshFromParams(false);
    if (onChange)
        onChange(params);
}

void ChordParamsPanel::bindInspector(Inspector& inspector)
{
    std::vector<PanelGroup> groups;
    groups.push_back({"Voicing",
                      {{"Voicing", {&voicingBox}}, {"Voice leading", {&voiceLeadingBox}}},
                      [this] { return voicingBox.getText() + " . " + voiceLeadingBox.getText(); }});
    groups.push_back({"Rhythm", {{"Rhythm", {&rhythmBox}}}, [this] { return rhythmBox.getText(); }});
    frame.bind(*this, inspector, {&gateKnob, &velocityKnob, &octaveKnob}, std::move(groups));
    // The groups' summaries read the boxes' text, so the controls and inspector are refreshed
    // right after binding.
    refreshFromParams(false);
}

void ChordParamsPanel::paint(juce::Graphics& g)
{
    frame.paint(g, *this);
}

void ChordParamsPanel::resized()
{
    // Three rows, all in the first column.
    auto columns = frame.layOut(getWidth(), getHeight());
    frame.placeRow(columns.first(), "Voicing", voicingBox);
    frame.placeRow(columns.first(), "Voice leading", voiceLeadingBox);
    frame.placeRow(columns.first(), "Rhythm", rhythmBox);
}

} // namespace qv::ui
