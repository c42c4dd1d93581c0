#pragma once

// A combo box's selectable items as plain lists, for the controls that mirror
// a combo box (the choice knob, the choice button).

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qv::ui {

// Ids and texts of the items whose id is not 0, in the combo's item order.
struct ComboItems {
    std::vector<int> ids;
    std::vector<juce::String> texts;
};

// The combo's items with an id other than 0.
ComboItems readComboItems(const juce::ComboBox& combo);

// The position of the combo's selected id in the id list; 0 when it is not
// there (also when nothing is selected).
int indexOfSelectedItem(const ComboItems& items, const juce::ComboBox& combo);

} // namespace qv::ui
