/*
 * Shows a Bass layer record in combo boxes and knobs, and writes it back. Each control holds a
 * position in a fixed value table or an id. refreshFromParams sets these without notification.
 * Every control calls commitControls, which turns positions into table values and redraws from the
 * new record before onChange reports it. Where a control offers "Auto", it stands for an empty
 * optional or a negative value. The gate is stored in percent but listed as fractions. The glide
 * knob is disabled while slides are explicitly off.
 */
#include "ui/layer_panels/BassParamsPanel.h"

#include "plugin/LayerId.h"
#include "ui/toolkit/Palette.h"

#include <array>

namespace qv::ui {

namespace {

// Each table lists the only values its control can write back, in the order the control shows
// them.
constexpr std::array<int, 5> bassOctaves{-2, -1, 0, 1, 2};
constexpr std::array<double, 5> gateFractions{0.5, 0.7, 0.85, 1.0, 1.2};
constexpr std::array<int, 7> bassVelocities{70, 80, 90, 100, 110, 118, 127};
constexpr std::array<int, 6> bassJitters{0, 2, 3, 5, 8, 12};
constexpr std::array<int, 7> bassSwings{50, 54, 58, 62, 66, 70, 75};
constexpr std::array<int, 5> glides{30, 60, 100, 160, 250};
constexpr std::array<int, 5> detunes{0, 10, 20, 35, 50};

// Slide box ids: Auto leaves the record's slide empty, On stores true and Off stores false.
constexpr int slideAuto = 1;
constexpr int slideOn = 2;
constexpr int slideOff = 3;

// The step each knob shows for a record ("Auto" steps first where the knob
// has one). The constructor takes the default steps from a default record.
int bassOctaveStep(const gen::BassGenParams& p)
{
    // The octave knob has no Auto, so its step indexes bassOctaves directly.
    return nearestIndex(bassOctaves, p.octave);
}

int bassGateStep(const gen::BassGenParams& p)
{
    // The stored percent is turned into a fraction, for example 85 into 0.85. The item id minus
    // one is the knob step, where step k means gateFractions[k-1], as commitControls reads it.
    return p.gatePct < 0.0 ? 0 : autoPercentItemId(gateFractions, p.gatePct / 100.0) - 1;
}

int bassVelocityStep(const gen::BassGenParams& p)
{
    return nearestIndex(bassVelocities, p.velocity);
}

int swingStep(const gen::BassGenParams& p)
{
    // An empty swing is Auto, step 0. A stored swing is 1 plus its table index.
    return p.swing ? 1 + nearestIndex(bassSwings, *p.swing) : 0;
}

int glideStep(const gen::BassGenParams& p)
{
    // A negative glide is Auto, step 0.
    return p.glideMs < 0.0 ? 0 : 1 + nearestIndex(glides, p.glideMs);
}

// A probability read from an "Auto" percent box: -1 for "Auto".
void readAutoPercent(const juce::ComboBox& box, double& field)
{
    // Id 1 writes -1. Id k writes autoPercentFractions[k-2]. Without a chosen id, the field keeps
    // its value.
    if (const auto id = chosenItemId(box))
        field = *id > 1 ? entryAt(autoPercentFractions, *id - 2) : -1.0;
}

} // namespace

BassParamsPanel::BassParamsPanel() : frame("Bass settings", palette::layerColours[kBass])
{
    const auto commit = [this] { commitControls(); };
    const auto colour = frame.colour;
    const gen::BassGenParams defaults;

    // The style list offers Auto as id 1, then every style name with id code + 2.
    std::vector<ComboItem> styles{{"Auto", 1}};
    int id = 2;
    for (auto name : EnumNames<gen::BassStyle>::names)
        styles.push_back({juce::String(name.data(), name.size()), id++});
    setUpCombo(*this, styleBox, styles, "Bass pattern family. Auto picks freely from the whole library.", commit);

    std::vector<ComboItem> jitterItems;
    id = 1;
    for (int j : bassJitters)
        jitterItems.push_back({"+-" + juce::String(j), id++});
    setUpCombo(*this, velocityJitterBox, jitterItems, "Random velocity variation per note (+- value).", commit);

    // The Auto percent boxes are filled first, and setUpCombo is then given no items of its own.
    fillAutoPercentCombo(fifthBox);
    setUpCombo(*this, fifthBox, {}, "Chance that a root note becomes the fifth. Auto = the style's default.", commit);
    fillAutoPercentCombo(octaveChanceBox);
    setUpCombo(*this, octaveChanceBox, {},
               "Chance that a root note jumps an octave up. Auto = the style's default.", commit);
    fillAutoPercentCombo(approachBox);
    setUpCombo(*this, approachBox, {},
               "Chance of an approach note into the next chord (last eighth). Auto = the style's default.", commit);
    setUpCombo(*this, slideBox, {{"Auto", slideAuto}, {"On", slideOn}, {"Off", slideOff}},
               "Pitch-bend slides between notes. Auto: on in the 808 style.", commit);
    setUpCombo(*this, detuneBox, numberedItems(numberTexts(detunes, " cents")),
               "Depth of the Reese bend LFO (0 = off).", commit);

    setUpKnob(*this, octaveKnob, "Octave", numberTexts(bassOctaves, {}, true), bassOctaveStep(defaults), colour,
              "Moves the register window of the bass up or down.", commit);
    setUpKnob(*this, gateKnob, "Gate", withAuto(percentTexts(gateFractions)), bassGateStep(defaults), colour,
              "How long each note is held (percent of its slot). Auto = the style's default.", commit);
    setUpKnob(*this, velocityKnob, "Velocity", numberTexts(bassVelocities), bassVelocityStep(defaults), colour,
              "Base velocity (the Energy macro shifts it by up to +-10).", commit);
    setUpKnob(*this, swingKnob, "Swing", withAuto(numberTexts(bassSwings, " %")), swingStep(defaults), colour,
              "Swing of the bass on a 1/16 grid. Auto uses the project's global swing.", commit);
    setUpKnob(*this, glideKnob, "Glide", withAuto(numberTexts(glides, " ms")), glideStep(defaults), colour,
              "Duration of a slide. Auto = the style's default.", commit);

    // Shows the default record in every control.
    refreshFromParams();
}

BassParamsPanel::~BassParamsPanel() = default;

void BassParamsPanel::refreshFromParams()
{
    const auto& p = params;
    // An empty style selects Auto, id 1. Code c selects id c + 2.
    styleBox.setSelectedId(p.style ? enumCode(*p.style) + 2 : 1, juce::dontSendNotification);
    octaveKnob.setValue(bassOctaveStep(p), juce::dontSendNotification);
    gateKnob.setValue(bassGateStep(p), juce::dontSendNotification);
    velocityKnob.setValue(bassVelocityStep(p), juce::dontSendNotification);
    velocityJitterBox.setSelectedId(1 + nearestIndex(bassJitters, p.velocityJitter), juce::dontSendNotification);
    swingKnob.setValue(swingStep(p), juce::dontSendNotification);
    fifthBox.setSelectedId(autoPercentItemId(autoPercentFractions, p.fifthProb), juce::dontSendNotification);
    octaveChanceBox.setSelectedId(autoPercentItemId(autoPercentFractions, p.octaveProb), juce::dontSendNotification);
    approachBox.setSelectedId(autoPercentItemId(autoPercentFractions, p.approachProb), juce::dontSendNotification);
    // Empty selects Auto, true selects On, false selects Off.
    slideBox.setSelectedId(p.slide ? (*p.slide ? slideOn : slideOff) : slideAuto, juce::dontSendNotification);
    glideKnob.setValue(glideStep(p), juce::dontSendNotification);
    detuneBox.setSelectedId(1 + nearestIndex(detunes, p.detuneCents), juce::dontSendNotification);

    // A glide time means nothing while slides are switched off.
    glideKnob.setEnabled(!(p.slide && !*p.slide));

    // Runs after every control has its value, including the glide knob's enabled state.
    frame.refreshed(*this);
}

void BassParamsPanel::commitControls()
{
    auto& p = params;
    // The style is read with 10 as the highest code.
    readAutoEnum(styleBox, p.style, 10);
    p.octave = entryAt(bassOctaves, knobStep(octaveKnob));
    const int gate = knobStep(gateKnob);
    // Step 0 writes -1. Step 4 writes 100 × 1.0 = 100.
    p.gatePct = gate <= 0 ? -1.0 : 100.0 * entryAt(gateFractions, gate - 1);
    p.velocity = entryAt(bassVelocities, knobStep(velocityKnob));
    readTableBox(velocityJitterBox, bassJitters, p.velocityJitter);
    const int swing = knobStep(swingKnob);
    // Step 0 clears swing to the global value. Step 1 gives 50.
    p.swing = swing > 0 ? std::optional<double>(entryAt(bassSwings, swing - 1)) : std::nullopt;
    readAutoPercent(fifthBox, p.fifthProb);
    readAutoPercent(octaveChanceBox, p.octaveProb);
    readAutoPercent(approachBox, p.approachProb);
    // Id 2 stores true, id 3 stores false and id 1 clears it. Without a chosen id, the slide keeps
    // its value.
    if (const auto id = chosenItemId(slideBox))
        p.slide = *id > 1 ? std::optional<bool>(*id == slideOn) : std::nullopt;
    const int glide = knobStep(glideKnob);
    // Step 0 writes -1 for Auto. Step 3 gives glides[2], which is 100 ms.
    p.glideMs = glide < 1 ? -1.0 : entryAt(glides, glide - 1);
    readTableBox(detuneBox, detunes, p.detuneCents);

    // Redraws from the record, so choosing Off for slide disables the glide knob at once.
    refreshFromParams();
    if (onChange)
        onChange(params);
}

// The group summaries read the box texts each time they are evaluated.
void BassParamsPanel::bindInspector(Inspector& inspector)
{
    std::vector<PanelGroup> groups;
    groups.push_back({"Style",
                      {{"Style", {&styleBox}}, {"Velocity jitter", {&velocityJitterBox}}},
                      [this] { return styleBox.getText(); }});
    groups.push_back({"Notes",
                      {{"Fifth chance", {&fifthBox}},
                       {"Octave chance", {&octaveChanceBox}},
                       {"Approach chance", {&approachBox}}},
                      [this] { return "5th " + fifthBox.getText() + " . oct " + octaveChanceBox.getText(); }});
    groups.push_back({"Slide",
                      {{"Slide", {&slideBox}}, {"Detune (Reese)", {&detuneBox}}},
                      [this] { return "Slide " + slideBox.getText() + " . detune " + detuneBox.getText(); }});
    // Five knobs go to the inspector in this order. The refresh that follows brings the bound view
    // up to date.
    frame.bind(*this, inspector, {&octaveKnob, &gateKnob, &velocityKnob, &swingKnob, &glideKnob}, std::move(groups));
    refreshFromParams();
}

void BassParamsPanel::paint(juce::Graphics& g)
{
    frame.paint(g, *this);
}

void BassParamsPanel::resized()
{
    // Style and jitter go in the first column, and the chance, slide and detune boxes go in the
    // second.
    auto columns = frame.layOut(getWidth(), getHeight());
    frame.placeRow(columns.first(), "Style", styleBox);
    frame.placeRow(columns.first(), "Velocity jitter", velocityJitterBox);
    frame.placeRow(columns.second(), "Fifth chance", fifthBox);
    frame.placeRow(columns.second(), "Octave chance", octaveChanceBox);
    frame.placeRow(columns.second(), "Approach chance", approachBox);
    frame.placeRow(columns.second(), "Slide", slideBox);
    frame.placeRow(columns.second(), "Detune (Reese)", detuneBox);
}

} // namespace qv::ui
