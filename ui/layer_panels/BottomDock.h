#pragma once

// The tabbed strip at the foot of the clip editor: a 28 px tab strip with one
// tab per page and, at its right end, a 28 x 28 button that collapses the dock
// to its strip or expands it again. The selected page fills the area under
// the strip. The pages belong to the owner; the dock only shows and hides
// them. The selected tab and the collapsed state are remembered per context
// (one slot per layer), and the dock acts on mouse release only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class BottomDock : public juce::Component {
public:
    struct Tab {
        juce::String title;
        juce::Component* page = nullptr; // not owned, may be null
        std::int32_t pageHeight = 0;     // the height the page wants under the strip
    };

    struct SlotState {
        std::int32_t selectedTab = 0; // index into tabs
        bool collapsed = false;
    };

    static constexpr int stripHeight = 28;
    static constexpr int slotCount = 8;

    BottomDock();
    ~BottomDock() override;

    // Shows the current slot's selected page under the strip (unless the slot
    // is collapsed) and hides every other page. Call after changing tabs or
    // currentSlot.
    void layoutPages();

    // The owner's page change in one step: the slot (clamped to 0..7) becomes
    // current, the old pages stop being children, the new ones become
    // children, the slot's selected tab is clamped to the new list, the pages
    // are laid out and the dock repainted.
    void setPages(std::int32_t slot, std::vector<Tab> newTabs);

    // The height the dock asks of its owner: the strip alone when the current
    // slot is collapsed or there is no tab, else the selected page's height
    // plus the strip (124 in all when the page names no height).
    int wantedHeight() const;

    // The dock's height in `room` px: the smallest of the room, the wanted
    // height and the larger of 28 and three fifths of the room.
    int heightInRoom(int room) const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void()> onChange; // the user selected a tab, collapsed or expanded the dock
    std::vector<Tab> tabs;          // in strip order; written by the owner
    std::array<SlotState, slotCount> slots{};
    std::int32_t currentSlot = 0; // 0..7, written by the owner
    bool toggleHover = false;     // the mouse is over the collapse button

private:
    // The rectangle of tab i in the strip; empty for an index outside the list.
    juce::Rectangle<int> tabBounds(int index) const;
    // The current slot (the stored index read clamped to 0..7).
    SlotState& slot();
    const SlotState& slot() const;
    bool tabShown(int index) const;
    juce::Rectangle<int> toggleArea() const;
    void changed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BottomDock)
};

} // namespace qv::ui
