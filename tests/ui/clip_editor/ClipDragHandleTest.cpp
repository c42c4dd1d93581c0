/*
 * Tests a drag handle that, after a left-button press and a move more than four pixels from the
 * press point, asks a payload callback for MIDI bytes and a file name and starts an external file
 * drag of a temporary file holding them. The handle reports each outcome through onStatus, and an
 * empty text marks a started drag. A fixture puts the handle in a window that is also a
 * DragAndDropContainer, counts payload calls, records status texts and drives the handle by
 * calling its mouse methods directly. The glue's dragging flag stays set until the platform calls
 * the drag's finished callback, and while it is set a new gesture asks for a payload but starts
 * nothing. The last test uses the framework's own external drag on a display and ends it by taking
 * the drag selection from a second display connection.
 */
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipDragHandle.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <vector>

namespace qv::ui {
namespace {

using test::mouseEvent;

// Held modifiers for every press and drag event; release events are built without them.
const auto leftButton = juce::ModifierKeys::leftButtonModifier;
// A non-empty payload whose file name must reappear as the name of the dragged file; tests that
// need a failure replace it with an empty Payload or a different name.
const ClipDragHandle::Payload kPayload{{'M', 'T', 'h', 'd', 0, 0, 0, 6}, "QV_Bass_CsharpIonianMajor_120bpm_4bars.mid"};

// A window that can start drags, holding the handle.
struct HandleDragWindow : juce::Component, juce::DragAndDropContainer {
    HandleDragWindow()
    {
        setSize(268, 30);
        // The handle's bounds reach the window's right edge; events are built in handle
        // coordinates, so this offset matters only where the window is really shown.
        handle.setBounds(120, 0, 148, 30);
        addAndMakeVisible(handle);
    }
    ClipDragHandle handle;
};

// The handle in a window, with its payload and status recorded.
class ClipDragHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counting calls lets a test tell whether a gesture got as far as asking for the payload.
        handle.getPayload = [this] {
            ++payloadCalls;
            return payload;
        };
        // Every text is kept, including the empty one that a started drag reports.
        handle.onStatus = [this](const juce::String& text) { statuses.push_back(text); };
    }

    // Presses at (20, 15) and moves to `to`, in one gesture.
    void pressAndMove(std::initializer_list<juce::Point<float>> to)
    {
        // Each drag event carries this press point as its mouse-down position, and the handle
        // measures the move distance from it.
        const juce::Point<float> down{20.0f, 15.0f};
        handle.mouseDown(mouseEvent(handle, down, leftButton, down));
        for (const auto point : to)
            handle.mouseDrag(mouseEvent(handle, point, leftButton, down));
    }

    // The release carries no button modifiers and is always at the press point, wherever the last
    // move went.
    void release() { handle.mouseUp(mouseEvent(handle, {20.0f, 15.0f})); }

    // Declared before the window, so it is constructed before the handle and destroyed after it.
    test::TestPlatform platform;
    HandleDragWindow window;
    // Binds to the window's handle, which exists by now because members are constructed in
    // declaration order.
    ClipDragHandle& handle = window.handle;
    // A per-test copy, so a test can change what getPayload returns between gestures.
    ClipDragHandle::Payload payload = kPayload;
    int payloadCalls = 0;
    std::vector<juce::String> statuses;
};

// A press with no move sets pressed but not dragStarted, and hover and pressed each follow their
// own pair of events.
TEST_F(ClipDragHandleTest, HoverAndPressFollowTheMouse)
{
    handle.mouseEnter(mouseEvent(handle, {5.0f, 5.0f}));
    EXPECT_TRUE(handle.hover);
    pressAndMove({});
    EXPECT_TRUE(handle.pressed);
    EXPECT_FALSE(handle.dragStarted);
    release();
    EXPECT_FALSE(handle.pressed);
    handle.mouseExit(mouseEvent(handle, {-5.0f, 5.0f}));
    EXPECT_FALSE(handle.hover);
}

// The rounded distance from the press must exceed four: a move of (3, 3) is 4.24 px and rounds to
// 4, so nothing happens, while a move of (4, 3) is 5 px and starts the drag. Later moves in the
// same gesture do not ask again.
TEST_F(ClipDragHandleTest, OneAttemptPerGestureOnceTheMouseIsMoreThanFourPixelsAway)
{
    pressAndMove({{23.0f, 18.0f}}); // 4.24 px: rounded 4
    EXPECT_FALSE(handle.dragStarted);
    EXPECT_EQ(payloadCalls, 0);
    EXPECT_TRUE(platform.drags.empty());

    handle.mouseDrag(mouseEvent(handle, {24.0f, 18.0f}, leftButton, {20.0f, 15.0f})); // 5 px
    EXPECT_TRUE(handle.dragStarted);
    EXPECT_EQ(payloadCalls, 1);
    ASSERT_EQ(platform.drags.size(), 1u);
    // The drag's first path names a file called exactly like the payload's file name.
    EXPECT_EQ(juce::File(platform.drags[0].paths[0]).getFileName().toStdString(), kPayload.fileName);
    EXPECT_EQ(statuses, std::vector<juce::String>{""});
    // The glue stays dragging after this move and after the release, until the platform's finished
    // callback runs.
    EXPECT_TRUE(handle.glue.dragging);

    // A further move in the same gesture neither asks for the payload again nor starts a second
    // drag.
    handle.mouseDrag(mouseEvent(handle, {80.0f, 25.0f}, leftButton, {20.0f, 15.0f}));
    EXPECT_EQ(payloadCalls, 1);
    EXPECT_EQ(platform.drags.size(), 1u);
    release();
    // The release clears dragStarted, so the next gesture can try again.
    EXPECT_FALSE(handle.dragStarted);

    // The drag has not ended: a new gesture asks for the payload but starts
    // nothing and says nothing.
    pressAndMove({{40.0f, 15.0f}});
    EXPECT_EQ(payloadCalls, 2);
    EXPECT_EQ(platform.drags.size(), 1u);
    EXPECT_EQ(statuses.size(), 1u);
    release();

    // Calling the recorded finished callback is how the platform ends the drag, and it clears the
    // glue's dragging flag.
    platform.drags[0].finished();
    EXPECT_FALSE(handle.glue.dragging);
    pressAndMove({{40.0f, 15.0f}});
    EXPECT_EQ(platform.drags.size(), 2u);
    EXPECT_EQ(statuses, (std::vector<juce::String>{"", ""}));
    // Each started drag leaves its own folder in the glue's list, so two drags give two folders.
    EXPECT_EQ(handle.glue.folders.size(), 2u);
}

// An empty payload gives the no-notes text. A name of dots and spaces, and a drag the platform
// refuses, both give the write-failure text.
TEST_F(ClipDragHandleTest, EveryFailedAttemptReportsItsText)
{
    payload = {};
    pressAndMove({{40.0f, 15.0f}});
    release();
    EXPECT_EQ(statuses, std::vector<juce::String>{"Nothing to drag yet: this clip has no notes."});

    payload = kPayload;
    payload.fileName = ". . .";
    pressAndMove({{40.0f, 15.0f}});
    release();
    // With acceptDrags off the platform refuses the drag, and the handle reports that with the
    // same text as a failed write.
    platform.acceptDrags = false;
    payload = kPayload;
    pressAndMove({{40.0f, 15.0f}});
    release();
    EXPECT_EQ(statuses, (std::vector<juce::String>{"Nothing to drag yet: this clip has no notes.",
                                                   "Could not write the temporary MIDI file.",
                                                   "Could not write the temporary MIDI file."}));
    EXPECT_FALSE(handle.glue.dragging);
    // Only the refused attempt got as far as a folder, because the no-notes and bad-name attempts
    // fail before one is listed.
    EXPECT_EQ(handle.glue.folders.size(), 1u); // the refused drag's file stays listed

    // Outside a window that can drag.
    ClipDragHandle loose;
    // This handle has no DragAndDropContainer among its parents, so a move past the threshold ends
    // with the unavailable text.
    loose.getPayload = [] { return kPayload; };
    loose.onStatus = [this](const juce::String& text) { statuses.push_back(text); };
    loose.mouseDown(mouseEvent(loose, {20.0f, 15.0f}, leftButton, {20.0f, 15.0f}));
    loose.mouseDrag(mouseEvent(loose, {40.0f, 15.0f}, leftButton, {20.0f, 15.0f}));
    EXPECT_EQ(statuses.back(), "Drag and drop is not available in this window.");
}

// A disabled handle never asks for a payload. With no payload source the gesture still marks
// dragStarted, but it reports nothing and starts no drag.
TEST_F(ClipDragHandleTest, NothingHappensWhileDisabledOrWithoutAPayloadSource)
{
    handle.setEnabled(false);
    pressAndMove({{40.0f, 15.0f}});
    release();
    EXPECT_EQ(payloadCalls, 0);

    handle.setEnabled(true);
    handle.getPayload = nullptr;
    pressAndMove({{40.0f, 15.0f}});
    EXPECT_TRUE(handle.dragStarted);
    release();
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(platform.drags.empty());
}

// ---------------------------------------------------------------- a real drag

// The platform under test control, but with the framework's own external drag.
struct RealDragPlatform : test::TestPlatform {
    // Passes the request to the base Platform rather than recording it, so the framework performs
    // a real external drag.
    bool startExternalFileDrag(const juce::StringArray& paths, juce::Component& source,
                               std::function<void()> finished) override
    {
        return ui::Platform::startExternalFileDrag(paths, source, std::move(finished));
    }
};

// Takes the drag selection away from the window that holds it, from a second
// connection to the display, as another program would: the framework then
// ends its drag and reports the end. False when the X library is not there.
bool takeDragSelectionAway()
{
    // Loading the X library at run time means the test needs no link-time X dependency; without
    // the library the function returns false.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using Display = void;
    using Xid = unsigned long;
    // The function pointer types follow Xlib's C signatures, with the display kept opaque and X
    // ids as unsigned long.
    const auto open = reinterpret_cast<Display* (*)(const char*)>(::dlsym(x11, "XOpenDisplay"));
    const auto rootWindow = reinterpret_cast<Xid (*)(Display*)>(::dlsym(x11, "XDefaultRootWindow"));
    const auto createWindow = reinterpret_cast<Xid (*)(Display*, Xid, int, int, unsigned, unsigned, unsigned,
                                                       unsigned long, unsigned long)>(
        ::dlsym(x11, "XCreateSimpleWindow"));
    const auto atom = reinterpret_cast<Xid (*)(Display*, const char*, int)>(::dlsym(x11, "XInternAtom"));
    const auto setOwner = reinterpret_cast<int (*)(Display*, Xid, Xid, unsigned long)>(
        ::dlsym(x11, "XSetSelectionOwner"));
    const auto sync = reinterpret_cast<int (*)(Display*, int)>(::dlsym(x11, "XSync"));
    const auto close = reinterpret_cast<int (*)(Display*)>(::dlsym(x11, "XCloseDisplay"));
    // Set only when every symbol resolved and a display connection opened.
    bool done = false;
    if (open != nullptr && rootWindow != nullptr && createWindow != nullptr && atom != nullptr
        && setOwner != nullptr && sync != nullptr && close != nullptr) {
        // A null display name makes XOpenDisplay use the DISPLAY environment variable.
        if (Display* display = open(nullptr)) {
            // A 1 by 1 window that is never mapped; it exists only to own the selection.
            const Xid window = createWindow(display, rootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            // XdndSelection is the selection the XDND drag-and-drop protocol is built on; giving
            // it to another window takes it from the window that is dragging.
            setOwner(display, atom(display, "XdndSelection", 0), window, 0 /* CurrentTime */);
            // XSync waits until the server has handled the ownership change, before the connection
            // closes.
            sync(display, 0);
            close(display);
            done = true;
        }
    }
    ::dlclose(x11);
    return done;
}

// Needs a real display because the framework's drag grabs the pointer and uses X selections.
TEST(ClipDragHandleWindow, ARealExternalDragStartsAndLaterEnds)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    RealDragPlatform platform;
    HandleDragWindow window;
    ClipDragHandle& handle = window.handle;
    std::vector<juce::String> statuses;
    handle.getPayload = [] { return kPayload; };
    handle.onStatus = [&](const juce::String& text) { statuses.push_back(text); };
    window.setTopLeftPosition(100, 100);
    // Gives the window a native peer with no style flags, which the real drag needs.
    window.addToDesktop(0);
    window.setVisible(true);
    // The window is mapped before the drag grabs the pointer: the display
    // takes the requests of one connection in order.
    ASSERT_TRUE(window.isShowing());

    const juce::Point<float> down{20.0f, 15.0f};
    handle.mouseDown(mouseEvent(handle, down, leftButton, down));
    handle.mouseDrag(mouseEvent(handle, {40.0f, 15.0f}, leftButton, down));
    EXPECT_EQ(statuses, std::vector<juce::String>{""});
    EXPECT_TRUE(handle.glue.dragging);
    ASSERT_EQ(handle.glue.folders.size(), 1u);
    // The payload was written to a file of its own name inside the one listed folder.
    EXPECT_TRUE(handle.glue.folders[0].getChildFile(kPayload.fileName).existsAsFile());

    ASSERT_TRUE(takeDragSelectionAway());
    // Pumps messages for up to 2000 ms, stopping as soon as the framework has reported the end of
    // the drag.
    test::pumpMessages(2000, [&] { return !handle.glue.dragging; });
    EXPECT_FALSE(handle.glue.dragging);
    // The release comes after the drag has ended, so it finds nothing left to clear.
    handle.mouseUp(mouseEvent(handle, {40.0f, 15.0f}));
    window.removeFromDesktop();
}

} // namespace
} // namespace qv::ui
