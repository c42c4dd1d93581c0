#pragma once

// Helpers for the interface tests (tests/ui/...), which run inside the shared
// main of tests/support/UiTestMain.cpp.

#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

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

// Runs the message loop until every message posted before the call has been
// delivered (the queue is first in, first out), or at most 5 s: for
// asynchronous notifications such as a text editor's Return and text change.
inline void flushMessages()
{
    auto done = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([done] { *done = true; });
    pumpMessages(5000, [done] { return *done; });
}

// Shows the component (bounds already set) on the desktop in a window of its
// own and gives it the keyboard focus; true once it has it (within 2 s). Needs
// a display; take it off with removeFromDesktop().
inline bool showWithKeyboardFocus(juce::Component& component)
{
    component.addToDesktop(0);
    component.setVisible(true);
    pumpMessages(2000, [&component] { return component.isShowing(); });
    component.grabKeyboardFocus();
    pumpMessages(2000, [&component] { return component.hasKeyboardFocus(false); });
    return component.hasKeyboardFocus(false);
}

// A fixture whose tests paint with the interface faces: loaded before each
// test, released after it.
class UiFontsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::loadUiTypefaces(); }
    void TearDown() override { ui::uiTypefaces() = {}; }
};

// Paints a component (bounds already set) into an ARGB image, as the screen
// would show it, without a window.
inline juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// Paints with `paint` into a fresh ARGB image of the size, cleared to
// `background` (transparent by default).
inline juce::Image paintImage(int width, int height, const std::function<void(juce::Graphics&)>& paint,
                              std::uint32_t background = 0)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    if (background != 0)
        g.fillAll(juce::Colour(background));
    paint(g);
    return image;
}

// The unpremultiplied ARGB value of one pixel.
inline std::uint32_t argbAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

// The smallest rectangle holding every pixel with some alpha; empty when the
// image is fully transparent.
inline juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    int left = image.getWidth(), top = image.getHeight(), right = 0, bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>(left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

// The ink of one area of an image, in image coordinates; nothing when the
// area is blank.
inline std::optional<juce::Rectangle<int>> inkBounds(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto ink = inkBounds(image.getClippedImage(area));
    if (ink.isEmpty())
        return std::nullopt;
    return ink + area.getPosition();
}

// The strongest pixel of an area (highest alpha, the first of equals), as
// ARGB; 0 when the area is blank.
inline std::uint32_t strongestPixel(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best(0u);
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt(x, y);
    return best.getARGB();
}

// True when no pixel has any alpha.
inline bool isBlank(const juce::Image& image)
{
    return inkBounds(image).isEmpty();
}

// True when both images have the same size and the same pixels.
inline bool sameImages(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (argbAt(a, x, y) != argbAt(b, x, y))
                return false;
    return true;
}

// Succeeds when every channel (alpha, red, green, blue) of the two colours
// differs by at most `tolerance` (antialiasing and layer blending round
// differently); the failure shows both in hex.
// EXPECT_TRUE(argbNear(argbAt(image, 4, 4), 0xFF7A58F2u, 0));
inline ::testing::AssertionResult argbNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (const int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "0x" << juce::String::toHexString(static_cast<juce::int64>(actual)).paddedLeft('0', 8).toStdString()
                   << " is not within " << tolerance << " of 0x"
                   << juce::String::toHexString(static_cast<juce::int64>(expected)).paddedLeft('0', 8).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// True when some pixel of the area (in image coordinates) has the colour, each
// channel within `tolerance`: text and marks painted over an opaque
// background (small text never covers a whole pixel: give it some tolerance).
inline bool hasColour(const juce::Image& image, juce::Rectangle<int> area, std::uint32_t argb, int tolerance = 0)
{
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (argbNear(argbAt(image, x, y), argb, tolerance))
                return true;
    return false;
}

// The modifiers of a plain left-button press or drag.
inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};

// A mouse event on `component` as the framework would deliver it from the
// main mouse source: at `position`, with the modifiers (add a button flag for
// a press or drag), pressed at `downPosition`, `clicks` clicks. Handlers can
// be called with it directly, without a window. Every event gets a later time
// stamp than the one before (the slider drops a wheel event that repeats the
// previous one's time).
inline juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position,
                                   juce::ModifierKeys mods = {}, juce::Point<float> downPosition = {},
                                   int clicks = 1)
{
    static juce::int64 lastMillis = juce::Time::currentTimeMillis();
    const juce::Time now(++lastMillis);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                            clicks, position != downPosition);
}

// A press and release on the button's centre (bounds already set), delivered
// as the framework would: the button clicks (and toggles itself when it is a
// toggle).
inline void click(juce::Button& button)
{
    auto& component = static_cast<juce::Component&>(button);
    const juce::Point<float> centre = button.getLocalBounds().getCentre().toFloat();
    component.mouseDown(mouseEvent(button, centre, juce::ModifierKeys::leftButtonModifier, centre));
    component.mouseUp(mouseEvent(button, centre, {}, centre));
}

// What became of a real popup menu opened by openRealMenuThenDestroy.
struct RealMenuRun {
    int menusOpened = 0;            // modal components while the menu was up
    bool hadLookAndFeel = false;    // the menu painted with the window's look-and-feel
    int menusLeft = 0;              // modal components after dismissing it
};

// Shows `component` (bounds set, at the origin) inside a window that carries
// `lookAndFeel` on the desktop, calls `open` to open an asynchronous popup
// menu (a click on one of its children, say), destroys the component while
// the menu is open, then dismisses the menu. Needs a display.
inline RealMenuRun openRealMenuThenDestroy(std::unique_ptr<juce::Component> component,
                                           const std::function<void()>& open, juce::LookAndFeel& lookAndFeel)
{
    juce::Component window;
    window.setLookAndFeel(&lookAndFeel);
    window.setSize(component->getWidth(), component->getHeight());
    window.addAndMakeVisible(*component);
    window.addToDesktop(0);
    window.setVisible(true);
    pumpMessages(2000, [&] { return component->isShowing(); });

    RealMenuRun run;
    auto* modal = juce::ModalComponentManager::getInstance();
    open();
    pumpMessages(2000, [&] { return modal->getNumModalComponents() > 0; });
    run.menusOpened = modal->getNumModalComponents();
    run.hadLookAndFeel = run.menusOpened > 0 && &modal->getModalComponent(0)->getLookAndFeel() == &lookAndFeel;
    component.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages(500, [&] { return modal->getNumModalComponents() == 0; });
    run.menusLeft = modal->getNumModalComponents();
    window.removeFromDesktop();
    window.setLookAndFeel(nullptr);
    return run;
}

// The same, the menu opened by a click on `button`, one of the component's
// children.
inline RealMenuRun openRealMenuThenDestroy(std::unique_ptr<juce::Component> component, juce::Button& button,
                                           juce::LookAndFeel& lookAndFeel)
{
    return openRealMenuThenDestroy(std::move(component), [&button] { click(button); }, lookAndFeel);
}

// Holds modifier keys (e.g. Ctrl) in the framework's current modifiers, which
// handlers read with ModifierKeys::getCurrentModifiers(), for its lifetime.
class HeldModifiers {
public:
    explicit HeldModifiers(juce::ModifierKeys mods) : saved_(juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = mods;
    }
    ~HeldModifiers() { juce::ModifierKeys::currentModifiers = saved_; }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    juce::ModifierKeys saved_;
};

} // namespace qv::test
