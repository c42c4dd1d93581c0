/*
 * Lays out and paints the dock's tab strip, shows the current slot's selected page beneath it, and
 * turns mouse releases into tab selection or collapse toggling. Tab rectangles are worked out
 * again from the title widths on each call rather than stored, so paint, mouseUp and the layout
 * always agree with the current titles. Every read of slot state goes through slot(), which clamps
 * currentSlot. Every user change goes through changed(), which lays out, repaints and then calls
 * onChange, so the owner can ask wantedHeight() or heightInRoom() again.
 */
#include "ui/layer_panels/BottomDock.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::ui {
namespace {

constexpr int toggleSize = 28;
constexpr int tabPadding = 28;         // added to a title's width
constexpr int defaultPageHeight = 96;  // a page that names no height
constexpr float tabFontHeight = 12.0f;

// The title is measured in the bold 12 px font whether or not the tab is active, so selecting a
// tab never moves the others; e.g. a title 41.3 px wide gives 42 + 28 = 70.
int tabWidth(const juce::String& title)
{
    return static_cast<int>(std::ceil(textWidth(uiFont(tabFontHeight, true), title))) + tabPadding;
}

} // namespace

BottomDock::BottomDock() = default;
BottomDock::~BottomDock() = default;

BottomDock::SlotState& BottomDock::slot()
{
    // The clamp is applied on every read, so a currentSlot the owner wrote outside 0..7 still
    // indexes the array: 9 reads slot 7 and -1 reads slot 0.
    return slots[static_cast<std::size_t>(std::clamp(currentSlot, 0, slotCount - 1))];
}

const BottomDock::SlotState& BottomDock::slot() const
{
    return slots[static_cast<std::size_t>(std::clamp(currentSlot, 0, slotCount - 1))];
}

bool BottomDock::tabShown(int index) const
{
    // A collapsed slot shows no tab as active and no page, even though selectedTab keeps its value
    // for when the dock is expanded again.
    return index == slot().selectedTab && !slot().collapsed;
}

juce::Rectangle<int> BottomDock::toggleArea() const
{
    // The button is anchored to the right edge, so it follows the width; mouseMove and mouseUp
    // repeat this same hit area.
    return {getWidth() - toggleSize, 0, toggleSize, toggleSize};
}

juce::Rectangle<int> BottomDock::tabBounds(int index) const
{
    // An empty rectangle contains no point, so mouseUp can never match an index outside the list.
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return {};
    // x is the sum of the widths of all tabs left of index; e.g. titles 70 and 90 px wide put tab
    // 2 at x = 160.
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += tabWidth(tabs[static_cast<std::size_t>(i)].title);
    // Starting at y 1 with height 27 keeps the tab below the 1 px divider that paint draws along
    // the top.
    return {x, 1, tabWidth(tabs[static_cast<std::size_t>(index)].title), stripHeight - 1};
}

void BottomDock::layoutPages()
{
    // The height is floored at 0, so a dock shorter than the strip gives an empty page area rather
    // than a negative height.
    const juce::Rectangle<int> pageArea(0, stripHeight, getWidth(), std::max(0, getHeight() - stripHeight));
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        juce::Component* page = tabs[i].page;
        // A tab without a page still has a title in the strip; selecting it simply shows nothing
        // below.
        if (page == nullptr)
            continue;
        if (tabShown(static_cast<int>(i))) {
            page->setBounds(pageArea);
            page->setVisible(true);
        } else {
            page->setVisible(false);
        }
    }
}

void BottomDock::setPages(std::int32_t newSlot, std::vector<Tab> newTabs)
{
    // The old pages must stop being children before tabs is overwritten, because their pointers
    // are gone after the move; the pages themselves are not deleted here.
    for (const Tab& tab : tabs)
        if (tab.page != nullptr)
            removeChildComponent(tab.page);
    tabs = std::move(newTabs);
    currentSlot = std::clamp(newSlot, 0, slotCount - 1);
    for (const Tab& tab : tabs)
        if (tab.page != nullptr)
            addChildComponent(tab.page);
    SlotState& s = slot();
    // The selected tab is fitted to the new list: with 3 tabs a stored 5 becomes 2, and with no
    // tabs the upper bound max(-1, 0) keeps it at 0.
    s.selectedTab = std::clamp(s.selectedTab, 0, std::max(static_cast<int>(tabs.size()) - 1, 0));
    // The new pages were added hidden, so this is the step that makes the selected one visible and
    // sizes it.
    layoutPages();
    repaint();
}

int BottomDock::wantedHeight() const
{
    const SlotState& s = slot();
    if (s.collapsed || tabs.empty())
        return stripHeight;
    // This is reached when currentSlot was changed directly without setPages, leaving a stored
    // index outside the list.
    if (s.selectedTab < 0 || s.selectedTab >= static_cast<int>(tabs.size()))
        return stripHeight + defaultPageHeight;
    const std::int32_t pageHeight = tabs[static_cast<std::size_t>(s.selectedTab)].pageHeight;
    // A page height of 0 or below falls back to 96, so such a page asks for 28 + 96 = 124.
    return stripHeight + (pageHeight < 1 ? defaultPageHeight : pageHeight);
}

int BottomDock::heightInRoom(int room) const
{
    room = std::max(room, 0);
    // Worked cases: room 300 gives min(300, 124, 180) = 124; room 100 gives min(100, 124, 60) =
    // 60; room 30 gives 28; room 20 gives 20, which is less than the strip.
    return std::min({room, wantedHeight(), std::max(stripHeight, room * 3 / 5)});
}

void BottomDock::resized()
{
    layoutPages();
}

void BottomDock::paint(juce::Graphics& g)
{
    const int width = getWidth();
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::divider));
    g.fillRect(0, 0, width, 1);

    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        const juce::Rectangle<int> r = tabBounds(i);
        const bool active = tabShown(i);
        // The active tab is drawn bold and bright with an accent underline, inset 14 px from each
        // side and 2 px tall at the bottom of the tab.
        g.setFont(uiFont(tabFontHeight, active));
        g.setColour(juce::Colour(active ? palette::text : palette::dimText));
        g.drawText(tabs[static_cast<std::size_t>(i)].title, r, juce::Justification::centred, true);
        if (active) {
            g.setColour(juce::Colour(palette::accent));
            g.fillRect(r.getX() + 14, r.getBottom() - 2, r.getWidth() - 28, 2);
        }
    }

    if (toggleHover) {
        g.setColour(juce::Colour(palette::thumb)); // the hovered collapse button
        g.fillRect(toggleArea());
    }

    // The triangle points up (expand) while collapsed, down (collapse) otherwise.
    const float c = static_cast<float>(width) - 14.0f;
    // The tip and base y values swap: collapsed puts the tip at 11, above a base at 17, and
    // expanded puts it at 17, below a base at 11; c is the centre of the 28 px button.
    const float tip = slot().collapsed ? 11.0f : 17.0f;
    const float base = slot().collapsed ? 17.0f : 11.0f;
    juce::Path triangle;
    triangle.addTriangle(c - 5.0f, base, c + 5.0f, base, c, tip);
    g.setColour(juce::Colour(palette::dimText));
    g.fillPath(triangle);
}

void BottomDock::mouseMove(const juce::MouseEvent& e)
{
    const int w = getWidth();
    // Only the button square is repainted, and only when the hover state actually changes.
    const bool over = e.x >= w - toggleSize && e.x < w && e.y >= 0 && e.y <= stripHeight - 1;
    if (over != toggleHover) {
        toggleHover = over;
        repaint(toggleArea());
    }
}

void BottomDock::mouseExit(const juce::MouseEvent&)
{
    if (toggleHover) {
        toggleHover = false;
        repaint(toggleArea());
    }
}

void BottomDock::changed()
{
    // Pages are laid out before onChange, so an owner that resizes the dock in response already
    // finds the right page visible.
    layoutPages();
    repaint();
    if (onChange)
        onChange();
}

void BottomDock::mouseUp(const juce::MouseEvent& e)
{
    // A release after a drag, or one below the strip over a page, does nothing.
    if (e.mouseWasDraggedSinceMouseDown() || e.y > stripHeight - 1)
        return;
    const int w = getWidth();
    SlotState& s = slot();
    // The button is tested before the tabs, so a tab running under the button cannot take its
    // click.
    if (e.x >= w - toggleSize && e.x < w && e.y >= 0) {
        s.collapsed = !s.collapsed;
        changed();
        return;
    }
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        if (!tabBounds(i).contains(e.x, e.y))
            continue;
        // Clicking the selected tab of an expanded dock fires nothing; clicking any tab of a
        // collapsed dock, even the selected one, expands it.
        if (i != s.selectedTab || s.collapsed) {
            s.selectedTab = i;
            s.collapsed = false;
            changed();
        }
        return;
    }
}

} // namespace qv::ui
