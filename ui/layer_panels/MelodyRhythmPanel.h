#pragma once

// The Melody layer's rhythm strip: note length and leap chance of the melody,
// and for each of the letters A (the hook) and B (its contrast phrase) the
// rhythm's density, triplet share, rest share and length in bars, a button
// that makes a new rhythm for the letter, and a switch that makes B copy A's
// rhythm. The panel edits its copy of the melody record and reports the whole
// record after each user edit; it does not refresh itself around a report.

#include "plugin/MelodyParams.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qv::ui {

// A fraction knob's value text: "Auto" below 0, otherwise 100 x the value
// rounded to the nearest integer (ties to even) and "%" (0.125 -> "12%").
juce::String fractionText(double value);

// The knob position that shows a fraction field: -0.05 ("Auto") for a value
// below 0 or not a number, otherwise the nearest multiple of 0.05 (halves away
// from zero) within 0..1.
double fractionKnobValue(double field);

// The field a fraction knob's position stands for: -1 (automatic) below
// -0.025 or for not a number, otherwise the nearest multiple of 0.05 within
// 0..1.
double fractionFromKnob(double knobValue);

class MelodyRhythmPanel : public juce::Component {
public:
    // The controls of one letter.
    struct LetterStrip {
        LetterStrip();
        ~LetterStrip();

        Knob densityKnob{"Density"};
        Knob tripletsKnob{"Triplets"};
        Knob restsKnob{"Rests"};
        Knob lengthKnob{"Length"};
        juce::TextButton updateButton;

        JUCE_DECLARE_NON_COPYABLE(LetterStrip)
    };

    MelodyRhythmPanel();
    ~MelodyRhythmPanel() override;

    // Shows `params` in every control without notification, then applies the
    // letter-B rule and repaints.
    void refreshFromParams();

    // Letter B's five controls are disabled while the record copies A's rhythm.
    void updateLetterBEnabled();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(const gen::MelodyGenParams&)> onChange;
    gen::MelodyGenParams params; // the panel's copy; the owner writes it and calls refreshFromParams
    Knob noteLengthKnob{"Note length"};
    Knob leapKnob{"Leap"};
    std::array<LetterStrip, 2> letters; // A, B
    juce::ToggleButton copyFromAButton;
    std::array<juce::Rectangle<int>, 2> letterBadges;
    int dividerX = 0;
    int dividerY = 0;
    bool refreshing = false; // true only inside refreshFromParams: knob reports are dropped

    // The lengthKnob's steps: "1/4" .. "4" bars in quarter bars.
    static const std::array<const char*, 16> lengthStepLabels;

private:
    // Caption, range -0.05..1 in steps of 0.05, double-click (or Alt-click)
    // back to -0.05 ("Auto"), fraction text, the melody accent, tooltip; added
    // as a visible child.
    void setUpFractionKnob(Knob& knob, const juce::String& caption, const juce::String& tooltip);
    void setUpLetter(int letter);
    void layOutLetter(int letter, juce::Rectangle<int> area);
    gen::LetterRhythm& rhythmOf(int letter);

    // Reports the record to the owner (when it listens).
    void report();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MelodyRhythmPanel)
};

} // namespace qv::ui
