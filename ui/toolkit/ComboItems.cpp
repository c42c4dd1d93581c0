/*
 * Collects a combo's items with a nonzero id into two lists that stay aligned with each other and
 * finds the selected id in them. Their positions can differ from the combo's own indices.
 */
#include "ui/toolkit/ComboItems.h"

#include <algorithm>

namespace qv::ui {

ComboItems readComboItems(const juce::ComboBox& combo)
{
    ComboItems items;
    const int count = combo.getNumItems();
    for (int i = 0; i < count; ++i) {
        const int id = combo.getItemId(i);
        if (id == 0)
            continue;
        items.ids.push_back(id);
        items.texts.push_back(combo.getItemText(i));
    }
    return items;
}

int indexOfSelectedItem(const ComboItems& items, const juce::ComboBox& combo)
{
    const auto found = std::find(items.ids.begin(), items.ids.end(), combo.getSelectedId());
    // An id that is missing, or no selection, falls back to the first item.
    return found == items.ids.end() ? 0 : static_cast<int>(found - items.ids.begin());
}

} // namespace qv::ui
