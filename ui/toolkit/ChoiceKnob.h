#pragma once

// A compact knob that mirrors a combo box: one step per selectable item (the
// item texts in their short display form), turning it selects the item in the
// combo, and syncFromCombo copies the combo's items, selection, enabled state
// and tooltip back. The combo is not owned; once it is deleted the knob keeps
// what it last showed and ignores turning and refreshes.

#include "ui/toolkit/ComboItems.h"
#include "ui/toolkit/Knob.h"

namespace qv::ui {

class ChoiceKnob : public Knob {
public:
    // Reads the combo at once; the owner sets the accent afterwards.
    ChoiceKnob(juce::ComboBox& combo, const juce::String& caption);
    ~ChoiceKnob() override;

    // Copies the combo's state into the knob without reporting it back to the
    // combo. New step labels only when the item texts changed.
    void syncFromCombo();

    juce::Component::SafePointer<juce::ComboBox> combo;
    ComboItems items;      // as last read
    bool updating = false; // set while syncFromCombo runs

private:
    // Selects the item at the knob's step in the combo, synchronously, unless
    // it is already selected.
    void selectTurnedItem();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChoiceKnob)
};

} // namespace qv::ui
