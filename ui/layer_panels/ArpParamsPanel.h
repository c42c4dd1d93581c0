#pragma once

// The settings panel of the Arp layer: note order, step rate, octave range
// and shift, gate, velocity and its jitter, accent, ratchet, restart point,
// swing, note skip, passing tones, and whether the arp follows the Chords
// layer and stays above the Bass layer. Shown through the inspector: six
// main knobs and the groups "Pattern", "Feel" and "Follow".

#include "plugin/ArpParams.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class Inspector;

class ArpParamsPanel final : public juce::Component {
public:
    // The direction item that stands for a stored step pattern; listed only
    // while the record's direction is Pattern, and choosing it keeps the
    // stored direction.
    static constexpr int patternKeptId = 99;

    ArpParamsPanel();
    ~ArpParamsPanel() override;

    // Shows `params` in every control without notification and refreshes the
    // bound inspector. With `rebuildLists` the direction list is made anew
    // (with "Pattern (kept)" only when the direction is Pattern).
    void refreshFromParams(bool rebuildLists);

    // Shows this panel's knobs and groups in the inspector.
    void bindInspector(Inspector& inspector);

    // Reads every control into `params` (each field becomes the table value
    // its control shows), refreshes and reports the whole record.
    void commitControls();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(const gen::ArpGenParams&)> onChange;
    gen::ArpGenParams params; // written by the owner, then refreshFromParams(true)

    juce::ComboBox directionBox;
    juce::ComboBox octaveShiftBox;
    juce::ComboBox velocityJitterBox;
    juce::ComboBox restartBox;
    juce::ComboBox swingBox;
    juce::ComboBox skipBox;
    juce::ComboBox passingBox;

    // In main-knob order.
    Knob rateKnob{{}};
    Knob octavesKnob{{}};
    Knob gateKnob{{}};
    Knob velocityKnob{{}};
    Knob accentKnob{{}};
    Knob ratchetKnob{{}};

    juce::TextButton followChordsButton;
    juce::TextButton aboveBassButton;

    SettingsPanelFrame frame;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArpParamsPanel)
};

} // namespace qv::ui
