#pragma once

// Helpers for the interface tests (tests/ui/...), which run inside the shared
// main of tests/support/UiTestMain.cpp.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce {
// The framework's own step of its message loop (its plug-in wrappers declare
// it the same way): dispatches one pending message, false when none was there.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace qv::test {

// True when a display is there for real windows, tooltips and popup menus
// (tools/test.sh runs the tests under xvfb-run); tests that need one skip
// without it: `if (!hasDisplay()) GTEST_SKIP() << "needs a display";`.
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Runs the message loop for about `milliseconds` (asynchronous callbacks,
// timers, popup menus), or until `done` returns true.
inline void pumpMessages(int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end) {
        if (done && done())
            return;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
}

// Paints a component (bounds already set) into an ARGB image, as the screen
// would show it, without a window.
inline juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

} // namespace qv::test
