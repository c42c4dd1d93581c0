#pragma once

// A compact face for a combo box: a small caption over the combo's current
// item. A left click steps to the next item when there are 4 or fewer, and
// opens the item list as a popup menu when there are more (a right click
// always opens it); the wheel steps up and down. Every choice is written into
// the combo with a synchronous notification, so the combo's own change
// callback does the work. The combo is not owned; once it is deleted the
// button is inert and paints an empty value.

#include "ui/toolkit/ComboItems.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class ChoiceButton : public juce::Component, public juce::SettableTooltipClient {
public:
    ChoiceButton(juce::ComboBox& combo, const juce::String& caption);
    ~ChoiceButton() override;

    // Re-reads the combo's items, enabled state and tooltip and repaints;
    // nothing once the combo is gone.
    void refresh();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    // The caption and the current item's text as paint sets them.
    std::vector<TextLine> textLines() const;

    juce::Component::SafePointer<juce::ComboBox> combo;
    juce::String caption;
    ComboItems items;         // as last read
    bool hovered = false;
    std::int32_t sizeClass = 0; // 0..3, written by the owner, which repaints

    // Opens a built menu and later calls back with the chosen id (0 when
    // dismissed). Empty: the menu is shown asynchronously on the desktop.
    // Tests set it to look at the menu and answer without a window.
    std::function<void(const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void(int)>)>
        showMenu;

private:
    // Moves the combo's selection by `delta` items, cyclically.
    void step(int delta);
    // Opens the item list; a chosen item is selected in the combo.
    void showList();
    bool canAct() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChoiceButton)
};

} // namespace qv::ui
