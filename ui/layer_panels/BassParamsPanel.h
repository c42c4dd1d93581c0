#pragma once

// The settings panel of the Bass layer: style, register shift, gate, velocity
// and its jitter, swing, the chances of fifths, octave jumps and approach
// notes, pitch-bend slides with their duration, and the Reese detune depth.
// Shown through the inspector: five main knobs and the groups "Style",
// "Notes" and "Slide".

#include "plugin/BassParams.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class Inspector;

class BassParamsPanel final : public juce::Component {
public:
    BassParamsPanel();
    ~BassParamsPanel() override;

    // Shows `params` in every control without notification, applies the
    // Glide rule (disabled while slides are switched off) and refreshes the
    // bound inspector.
    void refreshFromParams();

    // Shows this panel's knobs and groups in the inspector.
    void bindInspector(Inspector& inspector);

    // Reads every control into `params` (each field becomes the table value
    // its control shows), refreshes and reports the whole record.
    void commitControls();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(const gen::BassGenParams&)> onChange;
    gen::BassGenParams params; // written by the owner, then refreshFromParams()

    juce::ComboBox styleBox;
    juce::ComboBox velocityJitterBox;
    juce::ComboBox fifthBox;
    juce::ComboBox octaveChanceBox;
    juce::ComboBox approachBox;
    juce::ComboBox slideBox;
    juce::ComboBox detuneBox;

    // In main-knob order.
    Knob octaveKnob{{}};
    Knob gateKnob{{}};
    Knob velocityKnob{{}};
    Knob swingKnob{{}};
    Knob glideKnob{{}};

    SettingsPanelFrame frame;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BassParamsPanel)
};

} // namespace qv::ui
