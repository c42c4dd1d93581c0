/*
 * Keeps a Knob in step with a combo box. syncFromCombo copies the combo's items, selection,
 * enabled state and tooltip into the knob, with the updating flag set so the knob's value-change
 * callback does not write back. selectTurnedItem maps the knob's step to an item id and selects it
 * in the combo.
 */
#include "ui/toolkit/ChoiceKnob.h"

#include "ui/toolkit/ValueText.h"


namespace qv::ui {

ChoiceKnob::ChoiceKnob(juce::ComboBox& comboToMirror, const juce::String& captionText)
    : Knob(juce::String()), combo(&comboToMirror)
{
    compact = true;
    repaint();
    setLabel(captionText);
    onValueChange = [this] { selectTurnedItem(); };
    syncFromCombo();
}

ChoiceKnob::~ChoiceKnob() = default;

void ChoiceKnob::syncFromCombo()
{
    if (combo == nullptr)
        return;
    updating = true;

    ComboItems read = readComboItems(*combo);
    // Steps are rebuilt only when the texts differ, so an unchanged list keeps its labels.
    const bool textsChanged = read.texts != items.texts;
    items = std::move(read);
    if (textsChanged) {
        std::vector<juce::String> labels;
        labels.reserve(items.texts.size());
        for (const auto& text : items.texts) {
            const std::string shortText = shortValueText(text.toStdString());
            labels.push_back(juce::String::fromUTF8(shortText.c_str(), static_cast<int>(shortText.size())));
        }
        setSteps(std::move(labels));
    }

    // A choice knob has no reset gesture.
    setDoubleClickReturnValue(false, 0.0);
    // The updating flag already blocks writing back; dontSendNotification also suppresses the
    // callback.
    setValue(indexOfSelectedItem(items, *combo), juce::dontSendNotification);
    setEnabled(combo->isEnabled());
    setTooltip(combo->getTooltip());

    updating = false;
    repaint();
}

void ChoiceKnob::selectTurnedItem()
{
    if (updating || combo == nullptr)
        return;
    const int count = static_cast<int>(items.ids.size());
    const int index = stepIndex(getValue(), count);
    // With no items there is no step to map to an id.
    if (index >= count)
        return;
    const int id = items.ids[static_cast<std::size_t>(index)];
    if (id != combo->getSelectedId())
        combo->setSelectedId(id, juce::sendNotificationSync);
}

} // namespace qv::ui
