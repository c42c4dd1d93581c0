/*
 * Edits the rhythm fields of the melody record: two knobs for the whole melody (note length and
 * leap), a strip for each phrase letter A and B with density, triplets, rests and length knobs
 * plus an update button, and a switch that makes B copy A's rhythm. A fraction field holds a
 * negative value for Auto, shown at a knob position one step below 0. Each callback writes one
 * field of params and calls report, which passes the whole record to onChange. refreshFromParams
 * shows the record while the refreshing flag makes those callbacks return early. resized places
 * the controls in two rows with Cutter, and paint draws the letter badges and the divider lines at
 * positions recorded there.
 */
#include "ui/layer_panels/MelodyRhythmPanel.h"

#include "plugin/MusicalTime.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::ui {
namespace {

// One 0.05 step below 0; fractionFromKnob reads any knob value under -0.025, halfway to 0, as
// Auto.
constexpr double autoKnobValue = -0.05; // the "Auto" position of a fraction knob
// Sixteen quarter-bar steps, from 1/4 to 4 bars; step s stands for (s + 1) / 4 bars.
constexpr int lengthStepCount = 16;
constexpr int defaultLengthStep = 3; // "1" bar
// The update button counts the seed up to this value and then wraps it to 1.
constexpr std::int32_t maxLetterSeed = 1000000;

// The nearest multiple of 0.05 (halves away from zero) within 0..1; the sum
// turns a -0 into 0.
double snapFraction(double value)
{
    // 0.43 becomes round(8.6) / 20 = 0.45; -0.01 rounds to -0, which the clamp passes through and
    // the sum turns into 0.
    return std::clamp(std::round(value * 20.0) / 20.0, 0.0, 1.0) + 0.0;
}

// Any letter other than 0 is named "B".
const char* letterName(int letter) { return letter == 0 ? "A" : "B"; }

// Layout cells taken left to right from the width that is left.
struct Cutter {
    int x;
    int left;
    // The next cell: `wanted` px, fewer when less is left.
    int take(int wanted)
    {
        // The width is clamped to what is left, so once the area runs out later cells get zero
        // width and never a negative one.
        const int w = std::clamp(wanted, 0, left);
        const int start = x;
        x += w;
        left -= w;
        return start;
    }
};

// A control of at most w x h centred in a cell (offsets truncated).
juce::Rectangle<int> centredIn(juce::Rectangle<int> cell, int w, int h)
{
    // Width and height are capped to the cell, so the result never spills outside it.
    w = std::min(w, cell.getWidth());
    h = std::min(h, cell.getHeight());
    return {cell.getX() + (cell.getWidth() - w) / 2, cell.getY() + (cell.getHeight() - h) / 2, w, h};
}

} // namespace

juce::String fractionText(double value)
{
    // A negative field reads "Auto"; anything else is shown as a percent.
    if (value < 0.0)
        return "Auto";
    return juce::String(roundedPercent(value)) + "%";
}

double fractionKnobValue(double field)
{
    // Both NaN and negative fields show the Auto position; 0.37 shows as 0.35.
    if (std::isnan(field) || field < 0.0)
        return autoKnobValue;
    return snapFraction(field);
}

double fractionFromKnob(double knobValue)
{
    // The midpoint -0.025 splits the Auto position from 0: a knob at -0.05 stores -1.0 and a knob
    // at 0 stores 0.0.
    if (std::isnan(knobValue) || knobValue < -0.025)
        return -1.0;
    return snapFraction(knobValue);
}

const std::array<const char*, 16> MelodyRhythmPanel::lengthStepLabels{
    "1/4", "1/2", "3/4", "1", "1 1/4", "1 1/2", "1 3/4", "2", "2 1/4", "2 1/2", "2 3/4", "3", "3 1/4", "3 1/2", "3 3/4", "4",
};

MelodyRhythmPanel::LetterStrip::LetterStrip() = default;
MelodyRhythmPanel::LetterStrip::~LetterStrip() = default;

MelodyRhythmPanel::MelodyRhythmPanel()
{
    setUpFractionKnob(noteLengthKnob, "Note length",
                      "Auto = the style's gate. Short = staccato, long = legato. A library rhythm keeps its own gate.");
    setUpFractionKnob(leapKnob, "Leap", "Leap probability, widest leap and width of the hook range together. Auto = style.");
    // The refreshing guard drops the changes that refreshFromParams makes to the knobs.
    noteLengthKnob.onValueChange = [this] {
        if (refreshing)
            return;
        params.noteLength = fractionFromKnob(noteLengthKnob.getValue());
        report();
    };
    leapKnob.onValueChange = [this] {
        if (refreshing)
            return;
        params.leapProb = fractionFromKnob(leapKnob.getValue());
        report();
    };

    setUpLetter(0);
    setUpLetter(1);

    copyFromAButton.setButtonText("Copy rhythm from A");
    copyFromAButton.setTooltip("B plays the rhythm AND the length of A (the pitches stay different).");
    copyFromAButton.onClick = [this] {
        params.copyRhythmFromA = copyFromAButton.getToggleState();
        // Enables or disables B's strip before reporting, so the strip matches the switch state
        // when onChange runs.
        updateLetterBEnabled();
        report();
    };
    addAndMakeVisible(noteLengthKnob);
    addAndMakeVisible(leapKnob);
    addAndMakeVisible(copyFromAButton);
    refreshFromParams();
}

MelodyRhythmPanel::~MelodyRhythmPanel() = default;

void MelodyRhythmPanel::setUpFractionKnob(Knob& knob, const juce::String& caption, const juce::String& tooltip)
{
    knob.setLabel(caption);
    // The range starts at the Auto position, which makes Auto the knob's lowest step; an Alt
    // double-click returns it there.
    knob.setRange(autoKnobValue, 1.0, 0.05);
    knob.setDoubleClickReturnValue(true, autoKnobValue, juce::ModifierKeys::altModifier);
    knob.textFromValueFunction = [](double value) { return fractionText(value); };
    knob.accent = juce::Colour(palette::melody);
    knob.repaint();
    knob.setTooltip(tooltip);
    addAndMakeVisible(knob);
}

gen::LetterRhythm& MelodyRhythmPanel::rhythmOf(int letter)
{
    return letter == 0 ? params.rhythmA : params.rhythmB;
}

void MelodyRhythmPanel::setUpLetter(int letter)
{
    LetterStrip& strip = letters[static_cast<std::size_t>(letter)];
    const juce::String name = letterName(letter);

    setUpFractionKnob(strip.densityKnob, "Density", "Notes per bar of this rhythm. Auto = style / density budget.");
    setUpFractionKnob(strip.restsKnob, "Rests", "Share of rests. Auto = style.");
    setUpFractionKnob(strip.tripletsKnob, "Triplets", "Share of beats played as triplets.");
    // Overrides the fraction range so the triplets knob has no Auto position; its reset is 0.
    strip.tripletsKnob.setRange(0.0, 1.0, 0.05);
    strip.tripletsKnob.setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);

    Knob& length = strip.lengthKnob;
    length.setSteps(std::vector<juce::String>(lengthStepLabels.begin(), lengthStepLabels.end()));
    length.setDoubleClickReturnValue(true, defaultLengthStep, juce::ModifierKeys::altModifier);
    length.accent = juce::Colour(palette::melody);
    length.setTooltip("Length of the rhythm pattern of " + name
                      + " in bars (1/4 .. 4). It is repeated over the bars of the letter.");

    strip.updateButton.setButtonText("Update Rhythm " + name);
    strip.updateButton.setTooltip("Make a new rhythm for " + name
                                  + " (new seed). A library rhythm is replaced by a generated one.");

    // Density, rests and triplets make the letter's rhythm generated again
    // from its settings: a library rhythm's cells are dropped.
    const auto regenerating = [this, letter](Knob& knob, double gen::LetterRhythm::*field, double (*toField)(double)) {
        knob.onValueChange = [this, letter, &knob, field, toField] {
            if (refreshing)
                return;
            rhythmOf(letter).*field = toField(knob.getValue());
            // Clearing the hits makes the letter's rhythm generated again from its settings,
            // dropping a library rhythm's cells.
            rhythmOf(letter).hits.clear();
            report();
        };
    };
    regenerating(strip.densityKnob, &gen::LetterRhythm::density, fractionFromKnob);
    regenerating(strip.restsKnob, &gen::LetterRhythm::rests, fractionFromKnob);
    regenerating(strip.tripletsKnob, &gen::LetterRhythm::triplets,
                 [](double value) { return std::isnan(value) ? 0.0 : snapFraction(value); });
    // The length keeps the cells: a library rhythm is repeated at the new length.
    strip.lengthKnob.onValueChange = [this, letter, &strip] {
        if (refreshing)
            return;
        const int step = stepIndex(strip.lengthKnob.getValue(), lengthStepCount);
        // Step s asks for (s + 1) x 0.25 bars before snapLengthBars, for example step 5 asks for
        // 1.5 bars.
        rhythmOf(letter).lengthBars = gen::snapLengthBars((step + 1) * 0.25);
        report();
    };
    strip.updateButton.onClick = [this, letter] {
        gen::LetterRhythm& rhythm = rhythmOf(letter);
        // A new seed, wrapping from maxLetterSeed to 1, with cleared hits makes the letter get a
        // freshly generated rhythm.
        rhythm.seed = rhythm.seed < maxLetterSeed ? rhythm.seed + 1 : 1;
        rhythm.hits.clear();
        report();
    };

    for (juce::Component* c : {static_cast<juce::Component*>(&strip.densityKnob), static_cast<juce::Component*>(&strip.tripletsKnob),
                               static_cast<juce::Component*>(&strip.restsKnob), static_cast<juce::Component*>(&strip.lengthKnob),
                               static_cast<juce::Component*>(&strip.updateButton)})
        addAndMakeVisible(c);
}

void MelodyRhythmPanel::report()
{
    if (onChange)
        onChange(params);
}

void MelodyRhythmPanel::refreshFromParams()
{
    // The flag spans every setValue call below and is cleared before updateLetterBEnabled runs.
    refreshing = true;
    noteLengthKnob.setValue(fractionKnobValue(params.noteLength), juce::dontSendNotification);
    leapKnob.setValue(fractionKnobValue(params.leapProb), juce::dontSendNotification);
    for (int letter = 0; letter < 2; ++letter) {
        LetterStrip& strip = letters[static_cast<std::size_t>(letter)];
        const gen::LetterRhythm& rhythm = rhythmOf(letter);
        strip.densityKnob.setValue(fractionKnobValue(rhythm.density), juce::dontSendNotification);
        strip.restsKnob.setValue(fractionKnobValue(rhythm.rests), juce::dontSendNotification);
        // A triplets share shows clamped into 0..1, and NaN shows as 0.
        strip.tripletsKnob.setValue(std::isnan(rhythm.triplets) ? 0.0 : std::clamp(rhythm.triplets, 0.0, 1.0),
                                    juce::dontSendNotification);
        // Reverses the length knob's mapping: 1.5 bars gives round(6) - 1 = step 5; the clamp
        // keeps the step within 0..15.
        const int step = static_cast<int>(std::round(gen::snapLengthBars(rhythm.lengthBars) * 4.0)) - 1;
        strip.lengthKnob.setValue(std::clamp(step, 0, lengthStepCount - 1), juce::dontSendNotification);
    }
    copyFromAButton.setToggleState(params.copyRhythmFromA, juce::dontSendNotification);
    refreshing = false;
    updateLetterBEnabled();
    repaint();
}

void MelodyRhythmPanel::updateLetterBEnabled()
{
    LetterStrip& b = letters[1];
    // B's controls are disabled while B copies A; their fields keep their values.
    const bool enabled = !params.copyRhythmFromA;
    for (juce::Component* c : {static_cast<juce::Component*>(&b.densityKnob), static_cast<juce::Component*>(&b.tripletsKnob),
                               static_cast<juce::Component*>(&b.restsKnob), static_cast<juce::Component*>(&b.lengthKnob),
                               static_cast<juce::Component*>(&b.updateButton)})
        c->setEnabled(enabled);
}

void MelodyRhythmPanel::layOutLetter(int letter, juce::Rectangle<int> area)
{
    LetterStrip& strip = letters[static_cast<std::size_t>(letter)];
    const int y = area.getY();
    const int h = area.getHeight();
    Cutter row{area.getX(), area.getWidth()};
    // A cell's width is what take actually gave, (row.x - x), so it shrinks when the row runs out
    // of space.
    const auto cell = [&row, y, h](int wanted) {
        const int x = row.take(wanted);
        return juce::Rectangle<int>(x, y, row.x - x, h);
    };
    // An 18 px cell where paint draws the letter's name.
    letterBadges[static_cast<std::size_t>(letter)] = cell(18);
    strip.densityKnob.setBounds(cell(72));
    strip.tripletsKnob.setBounds(cell(72));
    strip.restsKnob.setBounds(cell(72));
    strip.lengthKnob.setBounds(cell(72));
    // The update button is at most 106 x 24, centred in its 112 px cell.
    strip.updateButton.setBounds(centredIn(cell(112), 106, 24));
}

void MelodyRhythmPanel::resized()
{
    const int x0 = 8;
    const int width = std::max(getWidth() - 8, 0);
    // The height left after 8 px top and bottom margins is shared out as a top row of up to 80, a
    // gap of up to 4 and a second row of up to 80.
    int heightLeft = std::max(getHeight() - 16, 0);
    const int topHeight = std::min(80, heightLeft);
    heightLeft -= topHeight;
    const int gap = std::min(4, heightLeft);
    heightLeft -= gap;
    const int secondHeight = std::min(80, heightLeft);
    const int y1 = 8;
    const int y2 = y1 + topHeight + gap;
    // The horizontal divider runs 2 px below the top row, which starts at y 8.
    dividerY = topHeight + 10;

    // Top row: the melody's own knobs, the divider, letter A.
    Cutter top{x0, width};
    const auto topCell = [&top, y1, topHeight](int wanted) {
        const int x = top.take(wanted);
        return juce::Rectangle<int>(x, y1, top.x - x, topHeight);
    };
    noteLengthKnob.setBounds(topCell(72));
    leapKnob.setBounds(topCell(72));
    // 8 px of space, the vertical divider, then another 8 px before letter A.
    top.take(8);
    dividerX = top.x;
    top.take(8);
    layOutLetter(0, {top.x, y1, top.left, topHeight});

    // Second row: the copy switch under the melody knobs, letter B.
    Cutter second{x0, width};
    // The 144 px copy cell matches the two 72 px knobs above it, and the 16 px after it matches
    // the 8 + 8 px around the divider, so letter B lines up under letter A.
    const int copyX = second.take(144);
    copyFromAButton.setBounds(centredIn({copyX, y2, second.x - copyX, secondHeight}, 140, 24));
    second.take(16);
    layOutLetter(1, {second.x, y2, second.left, secondHeight});
}

void MelodyRhythmPanel::paint(juce::Graphics& g)
{
    g.setFont(uiFont(13.0f, false));
    g.setColour(juce::Colour(palette::melody));
    for (int letter = 0; letter < 2; ++letter)
        g.drawText(letterName(letter), letterBadges[static_cast<std::size_t>(letter)], juce::Justification::centred, false);

    g.setColour(juce::Colour(palette::divider));
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // Each divider is drawn only when its span, from 8 px to 8 px short of the edge, is longer
    // than 8 px.
    if (height - 8.0f > 8.0f)
        g.drawVerticalLine(dividerX, 8.0f, height - 8.0f);
    if (width - 8.0f > 8.0f)
        g.drawHorizontalLine(dividerY, 8.0f, width - 8.0f);
}

} // namespace qv::ui
