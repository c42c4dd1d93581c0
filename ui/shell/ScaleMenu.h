#pragma once

// The names the control bar's key and scale cells show, and the two popup
// menus behind those cells: twelve tonics, and twelve scales each shown with
// a one-line description of its character. The menus are built apart from
// showing them, so that their items can be looked at without a display.
// Message thread only.

#include "theory/Scales.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace qv::ui::scalemenu {

// The sharp name of a pitch class taken modulo 12 (also for negative values):
// "C", "C#", ... "B".
juce::String tonicLabel(int pitchClass);

// The display name of a scale ("Major", "Natural Minor", ...); empty for a
// value outside the scale table.
juce::String scaleLabel(theory::ScaleId scale);

// The scale table's one-line description of the scale's character; empty for
// a value outside the table.
juce::String scaleDescription(theory::ScaleId scale);

// The order of the scale menu's entries: the majors and minors first, then
// the modes, then the pentatonic scales.
inline constexpr std::array<theory::ScaleId, theory::kScaleCount> scaleMenuOrder{0, 5, 6, 8, 3, 4,
                                                                                1, 2, 7, 9, 10, 11};

// One entry of the scale menu: the scale's name over its description. A click
// anywhere on it chooses its menu item.
class ScaleItem : public juce::PopupMenu::CustomComponent {
public:
    static constexpr int idealHeight = 42;

    ScaleItem(theory::ScaleId scale, bool ticked, int idealWidth);

    void getIdealSize(int& width, int& height) override;
    void paint(juce::Graphics& g) override;

    std::uint8_t scale;
    bool ticked;
    int idealWidth;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScaleItem)
};

// Twelve items, id = pitch class + 1, the current tonic ticked.
juce::PopupMenu buildTonicMenu(int currentTonic);
// The width of the scale menu's items: the widest description in the regular
// 11 px interface font + 28, and no narrower than the cell.
int scaleMenuWidth(int cellWidth);
// One ScaleItem per scale in menu order, id = scale + 1, the current scale
// ticked, every item `itemWidth` wide.
juce::PopupMenu buildScaleMenu(theory::ScaleId currentScale, int itemWidth);

// What the menus do with their result: an item's id hands its tonic or
// scale to `onPick`; 0 (dismissed) or any other value does nothing.
void handleTonicResult(int result, const std::function<void(int)>& onPick);
void handleScaleResult(int result, const std::function<void(theory::ScaleId)>& onPick);

// Shows the menus asynchronously at their cell. The callback may outlive the
// cell's owner: it must check for itself that its target still exists.
void showTonicMenu(juce::Component& anchor, int currentTonic, std::function<void(int)> onPick);
void showScaleMenu(juce::Component& anchor, theory::ScaleId currentScale,
                   std::function<void(theory::ScaleId)> onPick);

} // namespace qv::ui::scalemenu
