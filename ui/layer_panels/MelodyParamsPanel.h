#pragma once

// The settings panel of the Melody layer. It edits two records at once: the
// generator settings (style, phrase form, contour, lead octave, hook length,
// rests and leaps, harmony, triplets, velocity) and the post-processing
// settings (smart search, feel, ornaments, octave jumps, vibrato, the counter
// line, following the clip's rhythm, triplet spice). Every user edit reports
// both records, the melody record first. Shown through the inspector: six
// main knobs and the groups "Character", "Harmony", "Rhythm", "Range" and
// "Layers".

#include "plugin/MelodyParams.h"
#include "plugin/MelodyPostParams.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Knob.h"
#include "ui/toolkit/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qv::ui {

class Inspector;

// The text a combo box shows, except "Auto" while the box selects its first
// item (or nothing) and that item's text begins with "Auto": a box showing
// "Auto (by style)" reads "Auto".
juce::String shortComboText(const juce::ComboBox& box);

// The short label of a segment: its full text up to the first " (", or the
// whole text when it has none or begins with it ("Mix (25 %)" reads "Mix").
juce::String segmentLabel(const juce::String& fullText);

// The full text of the segment that carries the control's selected id; empty
// when no segment does.
juce::String selectedSegmentText(const SegmentedControl& control);

class MelodyParamsPanel final : public juce::Component {
public:
    MelodyParamsPanel();
    ~MelodyParamsPanel() override;

    // Shows both records in every control without notification, applies the
    // enabling rules (chord bias only when following both; ornament types only
    // with an ornament amount; lead octave only without an explicit range) and
    // refreshes the bound inspector. Disabled controls keep their values.
    void refreshFromParams();

    // Shows this panel's knobs and groups in the inspector.
    void bindInspector(Inspector& inspector);

    // Reads every control into both records (each field becomes the table
    // value its control shows), refreshes, then reports the melody record and
    // the post-processing record, in that order.
    void commitControls();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(const gen::MelodyGenParams&)> onChange;
    std::function<void(const gen::MelodyPostParams&)> onPostChange;
    gen::MelodyGenParams params;      // written by the owner, then refreshFromParams()
    gen::MelodyPostParams postParams; // likewise

    juce::ComboBox styleBox;
    juce::ComboBox formBox;
    juce::ComboBox contourBox;
    juce::ComboBox leadOctaveBox;
    juce::ComboBox hookLengthBox;

    Knob restsKnob{{}};
    Knob leapsKnob{{}};
    Knob velocityKnob{{}};
    Knob jitterKnob{{}};
    Knob ornamentsKnob{{}};
    Knob feelKnob{{}};

    juce::TextButton tensionButton;
    juce::TextButton smartButton;
    juce::TextButton followClipButton;

    juce::ComboBox followBox;
    juce::ComboBox chordBiasBox;
    juce::ComboBox toneSetBox;
    juce::ComboBox octaveJumpBox;
    juce::ComboBox vibratoBox;
    juce::ComboBox counterBox;

    SegmentedControl tripletsControl;
    SegmentedControl spiceControl;

    std::array<juce::TextButton, 4> ornamentTypeButtons; // Grace, Slide, Trill, Mordent

    SettingsPanelFrame frame;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MelodyParamsPanel)
};

} // namespace qv::ui
