// The interface test harness itself: the message loop runs from a test, and
// real windows and popup menus open on the display that tools/test.sh
// provides (without one, those tests skip).

#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(UiHarness, PumpMessagesRunsAsynchronousCallbacks)
{
    bool called = false;
    juce::MessageManager::callAsync([&called] { called = true; });
    // callAsync only queues the callback; it runs because pumpMessages dispatches messages until
    // the condition holds or the 2000 limit runs out.
    pumpMessages(2000, [&called] { return called; });
    EXPECT_TRUE(called);
}

TEST(UiHarness, AWindowOpensOnTheDisplay)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    juce::Component window;
    window.setSize(200, 100);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    // The window shows asynchronously, so the test waits for isShowing before checking.
    pumpMessages(2000, [&window] { return window.isShowing(); });
    EXPECT_TRUE(window.isOnDesktop());
    EXPECT_TRUE(window.isShowing());
    window.removeFromDesktop();
}

TEST(UiHarness, APopupMenuOpensAndReportsItsResult)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    juce::Component window;
    window.setSize(200, 100);
    // Style flags 0 give a window without a title bar.
    window.addToDesktop(0);
    window.setVisible(true);
    pumpMessages(2000, [&window] { return window.isShowing(); });

    juce::PopupMenu menu;
    menu.addItem(1, "One");
    menu.addItem(2, "Two");
    int result = -1;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&window), [&result](int r) { result = r; });
    // The menu opens asynchronously as a modal component; the test waits until one is present.
    pumpMessages(2000, [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages(2000, [&result] { return result != -1; });
    // Dismissing reports 0, which matches neither item id, 1 or 2; the initial -1 marks "callback
    // not yet run".
    EXPECT_EQ(result, 0);
    window.removeFromDesktop();
}

} // namespace
} // namespace qv::test
