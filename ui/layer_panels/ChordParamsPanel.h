#pragma once

// The settings panel of the Chords layer: voicing, voice leading, the rhythm
// of the chord hits, gate, velocity and octave shift. Shown through the
// inspector: three main knobs and the groups "Voicing" and "Rhythm".

#include "plugin/ChordParams.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class Inspector;

class ChordParamsPanel final : public juce::Component {
public:
    // The rhythm item that stands for a stored custom rhythm; listed only
    // while the record's rhythm is Custom, and choosing it keeps the stored
    // rhythm.
    static constexpr int customKeptId = 5;

    ChordParamsPanel();
    ~ChordParamsPanel() override;

    // Shows `params` in every control without notification and refreshes the
    // bound inspector. With `rebuildLists` the rhythm list is made anew (with
    // "Custom (kept)" only when the rhythm is Custom).
    void refreshFromParams(bool rebuildLists);

    // Shows this panel's knobs and groups in the inspector.
    void bindInspector(Inspector& inspector);

    // Reads every control into `params` (each field becomes the table value
    // its control shows), refreshes and reports the whole record.
    void commitControls();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(const gen::ChordGenParams&)> onChange;
    gen::ChordGenParams params; // written by the owner, then refreshFromParams(true)

    juce::ComboBox voicingBox;
    juce::ComboBox voiceLeadingBox;
    juce::ComboBox rhythmBox;

    // In main-knob order.
    Knob gateKnob{{}};
    Knob velocityKnob{{}};
    Knob octaveKnob{{}};

    SettingsPanelFrame frame;

private:
    // Adds the four fixed rhythm items (ids 1..4).
    void fillRhythmList();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChordParamsPanel)
};

} // namespace qv::ui
