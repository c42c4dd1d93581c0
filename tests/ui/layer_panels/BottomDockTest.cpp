#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/BottomDock.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv::ui {
namespace {

using test::argbAt;
using test::mouseEvent;

// A release at (x, y) pressed at the same point (a click), or pressed
// elsewhere (a drag).
void release(BottomDock& dock, int x, int y, juce::Point<float> pressedAt = {-1000, -1000})
{
    const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
    dock.mouseUp(mouseEvent(dock, at, {}, pressedAt.x < -999 ? at : pressedAt));
}

// The brightest red channel in an area: tells bright text (0xEF) from dim
// text (0xA2) on the dock's fill (0x24) whatever the antialiasing.
int brightest(const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max(best, static_cast<int>(image.getPixelAt(x, y).getRed()));
    return best;
}

int measuredTabWidth(const juce::String& title)
{
    return static_cast<int>(std::ceil(textWidth(uiFont(12.0f, true), title))) + 28;
}

class BottomDockTest : public test::UiFontsTest {
protected:
    void SetUp() override
    {
        test::UiFontsTest::SetUp();
        dock.setBounds(0, 0, 500, 160);
        dock.onChange = [this] { ++changes; };
    }
    // Two pages, "Quick" and "Rhythm", in the slot.
    void twoPages(int slot)
    {
        dock.setPages(slot, {{"Quick", &quick, 28}, {"Rhythm", &rhythm, 180}});
    }

    BottomDock dock;
    juce::Component quick, rhythm;
    int changes = 0;
};

TEST_F(BottomDockTest, StartsEmpty)
{
    BottomDock fresh;
    EXPECT_TRUE(fresh.tabs.empty());
    EXPECT_EQ(fresh.currentSlot, 0);
    EXPECT_FALSE(fresh.toggleHover);
    for (const auto& s : fresh.slots) {
        EXPECT_EQ(s.selectedTab, 0);
        EXPECT_FALSE(s.collapsed);
    }
    EXPECT_EQ(fresh.wantedHeight(), 28);
}

TEST_F(BottomDockTest, CollapseButtonActsOnReleaseInsideItsSquare)
{
    twoPages(0);
    release(dock, 472, 0);
    EXPECT_TRUE(dock.slots[0].collapsed);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(rhythm.isVisible());
    EXPECT_FALSE(quick.isVisible());

    release(dock, 499, 27);
    EXPECT_FALSE(dock.slots[0].collapsed);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(quick.isVisible());

    release(dock, 471, 10); // left of the button, right of the tabs: nothing
    release(dock, 480, 28); // under the strip
    release(dock, 480, 10, {480, 2}); // after a drag
    release(dock, 500, 10);            // outside the dock
    EXPECT_FALSE(dock.slots[0].collapsed);
    EXPECT_EQ(changes, 2);

    dock.onChange = nullptr; // without a listener the toggle still works
    release(dock, 480, 10);
    EXPECT_TRUE(dock.slots[0].collapsed);
}

TEST_F(BottomDockTest, TabsSitWhereTheirMeasuredTitlesPutThem)
{
    twoPages(3);
    const int w0 = measuredTabWidth("Quick");
    const int w1 = measuredTabWidth("Rhythm");
    ASSERT_LT(w0 + w1, 472);

    release(dock, w0 - 1, 14); // the last pixel of tab 0: already shown, nothing happens
    EXPECT_EQ(changes, 0);
    release(dock, w0, 1); // the first pixel of tab 1
    EXPECT_EQ(dock.slots[3].selectedTab, 1);
    EXPECT_EQ(changes, 1);
    release(dock, w0, 14); // the same tab again: nothing
    EXPECT_EQ(changes, 1);
    release(dock, 0, 0); // above the tabs (they start at y 1)
    release(dock, w0 + w1, 14); // right of the last tab
    EXPECT_EQ(dock.slots[3].selectedTab, 1);
    release(dock, 5, 27, {40, 20}); // a drag onto tab 0
    EXPECT_EQ(dock.slots[3].selectedTab, 1);
    EXPECT_EQ(changes, 1);
    release(dock, w0 - 1, 27);
    EXPECT_EQ(dock.slots[3].selectedTab, 0);
    EXPECT_EQ(changes, 2);

    // The active tab's underline spans its title area, inset by 14 px.
    const juce::Image image = test::snapshot(dock);
    EXPECT_EQ(argbAt(image, 14, 26), palette::accent);
    EXPECT_EQ(argbAt(image, w0 - 15, 27), palette::accent);
    EXPECT_EQ(argbAt(image, 13, 26), palette::panel);
    EXPECT_EQ(argbAt(image, w0 - 14, 26), palette::panel);
    EXPECT_EQ(argbAt(image, w0 + 14, 26), palette::panel); // no underline under tab 1
}

TEST_F(BottomDockTest, AClickOnATabWhileCollapsedExpands)
{
    twoPages(1);
    release(dock, 480, 10);
    ASSERT_TRUE(dock.slots[1].collapsed);
    release(dock, 5, 10); // the tab that was selected
    EXPECT_FALSE(dock.slots[1].collapsed);
    EXPECT_EQ(dock.slots[1].selectedTab, 0);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(quick.isVisible());
}

TEST_F(BottomDockTest, PagesFollowTheSlotAndTheDockSize)
{
    twoPages(3);
    EXPECT_EQ(quick.getParentComponent(), &dock);
    EXPECT_EQ(rhythm.getParentComponent(), &dock);
    EXPECT_TRUE(quick.isVisible());
    EXPECT_FALSE(rhythm.isVisible());
    EXPECT_EQ(quick.getBounds(), juce::Rectangle<int>(0, 28, 500, 132));

    dock.slots[3].selectedTab = 1;
    dock.setSize(400, 20);
    EXPECT_FALSE(quick.isVisible());
    EXPECT_TRUE(rhythm.isVisible());
    EXPECT_EQ(rhythm.getBounds(), juce::Rectangle<int>(0, 28, 400, 0));

    // A selected index past the list shows no page; a tab without a page is
    // drawn and selectable.
    dock.slots[3].selectedTab = 5;
    dock.layoutPages();
    EXPECT_FALSE(quick.isVisible());
    EXPECT_FALSE(rhythm.isVisible());
    dock.setBounds(0, 0, 500, 160);
    dock.setPages(3, {{"Empty", nullptr, 0}, {"Quick", &quick, 28}});
    EXPECT_EQ(dock.slots[3].selectedTab, 1); // clamped to the new list
    EXPECT_EQ(rhythm.getParentComponent(), nullptr);
    EXPECT_TRUE(quick.isVisible());
    release(dock, 5, 10);
    EXPECT_EQ(dock.slots[3].selectedTab, 0);
    EXPECT_FALSE(quick.isVisible());
    EXPECT_FALSE(test::isBlank(test::snapshot(dock)));

    dock.setPages(12, {});
    EXPECT_EQ(dock.currentSlot, 7);
    EXPECT_EQ(quick.getParentComponent(), nullptr);
    EXPECT_EQ(dock.slots[7].selectedTab, 0);
}

TEST_F(BottomDockTest, SlotsKeepTheirOwnState)
{
    twoPages(2); // Arp
    release(dock, 480, 10);
    ASSERT_TRUE(dock.slots[2].collapsed);

    twoPages(0); // Bass: still expanded
    EXPECT_FALSE(dock.slots[0].collapsed);
    EXPECT_TRUE(quick.isVisible());
    release(dock, measuredTabWidth("Quick") + 3, 10);
    EXPECT_EQ(dock.slots[0].selectedTab, 1);

    twoPages(2); // back to Arp: collapsed again, tab 0
    EXPECT_TRUE(dock.slots[2].collapsed);
    EXPECT_EQ(dock.slots[2].selectedTab, 0);
    EXPECT_FALSE(quick.isVisible());
    EXPECT_FALSE(rhythm.isVisible());
    EXPECT_EQ(dock.wantedHeight(), 28);
}

TEST_F(BottomDockTest, WantedHeightAndTheHeightInTheRoom)
{
    dock.setPages(3, {{"Rhythm", &rhythm, 180}});
    EXPECT_EQ(dock.wantedHeight(), 208);
    EXPECT_EQ(dock.heightInRoom(1000), 208);
    EXPECT_EQ(dock.heightInRoom(300), 180); // three fifths of the room
    EXPECT_EQ(dock.heightInRoom(40), 28);   // never below the strip while there is room
    EXPECT_EQ(dock.heightInRoom(20), 20);   // but never more than the room
    EXPECT_EQ(dock.heightInRoom(-5), 0);
    dock.setPages(0, {{"Quick", &quick, 0}});
    EXPECT_EQ(dock.wantedHeight(), 124);
    dock.slots[0].collapsed = true;
    EXPECT_EQ(dock.wantedHeight(), 28);
}

TEST_F(BottomDockTest, HoverOverTheCollapseButton)
{
    twoPages(0);
    const juce::Image plain = test::snapshot(dock);
    struct Case {
        int x, y;
        bool over;
    };
    const Case cases[] = {{472, 0, true}, {471, 10, false}, {499, 27, true}, {499, 28, false}, {480, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.x) + "," + juce::String(c.y));
        dock.mouseMove(mouseEvent(dock, {static_cast<float>(c.x), static_cast<float>(c.y)}));
        EXPECT_EQ(dock.toggleHover, c.over);
    }
    dock.mouseMove(mouseEvent(dock, {480, 5}));
    const juce::Image hovered = test::snapshot(dock);
    EXPECT_EQ(argbAt(hovered, 473, 25), palette::thumb);
    EXPECT_EQ(argbAt(hovered, 471, 25), palette::panel);
    EXPECT_EQ(argbAt(plain, 473, 25), palette::panel);
    dock.mouseExit(mouseEvent(dock, {600, 5}));
    EXPECT_FALSE(dock.toggleHover);
    EXPECT_TRUE(test::sameImages(test::snapshot(dock), plain));
}

TEST_F(BottomDockTest, PaintsStripTabsAndTriangle)
{
    twoPages(0);
    const juce::Image image = test::snapshot(dock);
    EXPECT_EQ(argbAt(image, 250, 0), palette::divider);
    EXPECT_EQ(argbAt(image, 250, 1), palette::panel);
    EXPECT_EQ(argbAt(image, 250, 100), palette::panel); // an empty page shows the dock's fill

    const int w0 = measuredTabWidth("Quick");
    const int w1 = measuredTabWidth("Rhythm");
    EXPECT_GT(brightest(image, {0, 1, w0, 24}), 0xC0);
    EXPECT_GT(brightest(image, {w0, 1, w1, 24}), 0x80);
    EXPECT_LE(brightest(image, {w0, 1, w1, 24}), 0xA2);

    // Expanded: the triangle points down (wide at y 11, tip at 17), centred 14 px from the right.
    EXPECT_EQ(argbAt(image, 486, 12), palette::dimText);
    EXPECT_EQ(argbAt(image, 483, 12), palette::dimText);
    EXPECT_EQ(argbAt(image, 482, 16), palette::panel);
    release(dock, 480, 10);
    const juce::Image collapsed = test::snapshot(dock);
    EXPECT_EQ(argbAt(collapsed, 482, 16), palette::dimText);
    EXPECT_EQ(argbAt(collapsed, 483, 12), palette::panel);
    // Collapsed, no tab is active: both titles are dim, no underline.
    EXPECT_LE(brightest(collapsed, {0, 1, w0, 24}), 0xA2);
    EXPECT_EQ(argbAt(collapsed, 20, 26), palette::panel);
}

} // namespace
} // namespace qv::ui
