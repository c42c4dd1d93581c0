#pragma once

// The two small bars of the loop view's top band: the melody quick bar (the
// "Triplets" and "Spice" knobs, shown for the Melody layer and mirroring the
// melody panel's two selectors) and the apply bar (the "Apply" button that
// applies the macro knobs waiting for it, and, for Chords, the "+ followers"
// toggle). Neither paints anything of its own.

#include "plugin/LayerId.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

// Gives a knob the item texts as step labels, each cut before its first " ("
// ("Mix (25 %)" reads "Mix"; a text without " (", or starting with it, stays
// whole): range 0 .. n - 1 with interval 1, double-click and Alt+click back
// to step 0.
void setShortSteps(Knob& knob, const std::vector<juce::String>& itemTexts);

class MelodyQuickBar : public juce::Component {
public:
    MelodyQuickBar();
    ~MelodyQuickBar() override;

    // Gives each knob that has no item list yet the steps of its list (when
    // that list is not empty); later calls change nothing. Lays the bar out.
    void setChoices(const std::vector<juce::String>& tripletItems, const std::vector<juce::String>& spiceItems);

    // Two 72 x 80 knobs, 6 px apart, vertically centred.
    void resized() override;

    std::function<void(int)> onTripletsChanged; // item index 0..3
    std::function<void(int)> onSpiceChanged;    // item index 0..4
    Knob triplets{"Triplets"};
    Knob spice{"Spice"};
    bool updating = false; // set by the owner while it writes the values: reports are dropped
    bool tripletsReady = false;
    bool spiceReady = false;

private:
    void report(const Knob& knob, const std::function<void(int)>& callback) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MelodyQuickBar)
};

class ApplyBar : public juce::Component {
public:
    ApplyBar();
    ~ApplyBar() override;

    // The bar is shown only while the layer is applicable and a knob waits
    // for Apply. The toggle is shown only for Chords; "Apply" is enabled only
    // when the layer is applicable and a knob waits for it, the toggle only
    // when the layer is applicable.
    void refresh();

    // A block of 104 px centred in the bar, 70 px high for Chords ("Apply"
    // over the toggle), else 44 px (limited to the height): "Apply" 26 px at
    // its top, 4 px gap, the toggle 22 px.
    void resized() override;

    std::function<void(LayerId, bool)> onApply; // layer, regenerate the followers too
    LayerId layer = LayerId::Chords;           // written by the owner
    std::int32_t pendingCount = 0;             // the layer's knobs waiting for Apply; written by the owner
    bool applicable = true; // the layer has notes and is neither locked nor switched off; written by the owner
    juce::TextButton applyButton;
    juce::ToggleButton followersToggle;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ApplyBar)
};

} // namespace qv::ui
