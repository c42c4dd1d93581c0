#pragma once

// The pitch-bend settings that go out at each start of play: the bend range of
// the Bass layer, the bend range of the other layers, and poly bend (MPE) with
// its number of member channels. The panel edits its own copy and reports the
// whole settings after every user change; it never touches the processor. The
// owner writes `settings` and calls refresh() to show them. Message thread
// only.

#include "plugin/MidiSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class BendSettingsPanel : public juce::Component {
public:
    BendSettingsPanel();

    // Shows `settings` without notifications: the toggle, the member count
    // clamped to 1..15, each range as its nearest item; the member chooser is
    // enabled only with MPE on, the range choosers only with it off.
    void refresh();

    void resized() override;
    void paint(juce::Graphics& g) override;

    // The range item (id 1..7: 1, 2, 5, 7, 12, 24, 48 semitones) nearest to a
    // range; a later item wins only when strictly nearer, so ties go to the
    // smaller range.
    static int rangeItemId(double semitones);
    // The semitones of a range item (an id outside 1..7 is clamped into it).
    static double rangeOfItem(int id);

    std::function<void(const engine::BendSettings&)> onChange;
    engine::BendSettings settings;
    juce::TextButton mpeButton{"Poly bend (MPE)"};
    juce::ComboBox memberBox;
    juce::ComboBox bassRangeBox;
    juce::ComboBox otherRangeBox;

    // Set by the layout, used by the painting.
    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> bassLabelArea;
    juce::Rectangle<int> otherLabelArea;

private:
    void report();
    void rangeChosen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BendSettingsPanel)
};

} // namespace qv::ui
