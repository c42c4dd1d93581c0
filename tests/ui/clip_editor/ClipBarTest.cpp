/*
 * Checks the clip bar that holds a lock button and a MIDI drag handle: how both children are
 * built, how the bar splits its width between them, and how each one paints. The bar does not
 * toggle its own lock state; a click only reports the opposite of the current state through
 * onLockClicked, and the owner must set the toggle state. Status text is stored in message and
 * also passed to onMessage once that callback is set. The paint tests need the UI fonts fixture,
 * because the expected text and icon positions come from measured text widths.
 */
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipBar.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::hasColour;
using test::paintImage;
using Rect = juce::Rectangle<int>;

// The button starts unlocked, takes no keyboard focus and does not flip itself on click, while the
// handle starts with no hover, press or drag state and an empty folder list in its glue.
TEST(ClipBar, BuildsTheLockButtonAndTheHandle)
{
    test::TestPlatform platform;
    ClipBar bar;
    EXPECT_EQ(bar.lockButton.getButtonText(), "Lock notes");
    EXPECT_EQ(bar.lockButton.icon, 17);
    EXPECT_EQ(getFill(bar.lockButton), 0xFF1A1A22u);
    EXPECT_EQ(bar.lockButton.getTooltip(), "Freeze the notes so regeneration never replaces them");
    EXPECT_FALSE(bar.lockButton.getClickingTogglesState());
    EXPECT_FALSE(bar.lockButton.getWantsKeyboardFocus());
    EXPECT_EQ(bar.dragHandle.getTooltip(), "Drag this clip into your DAW as a MIDI file");
    EXPECT_EQ(bar.dragHandle.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    for (juce::Component* child : {static_cast<juce::Component*>(&bar.lockButton),
                                   static_cast<juce::Component*>(&bar.dragHandle)}) {
        EXPECT_EQ(child->getParentComponent(), &bar);
        EXPECT_TRUE(child->isVisible());
    }
    EXPECT_FALSE(bar.dragHandle.hover);
    EXPECT_FALSE(bar.dragHandle.pressed);
    EXPECT_FALSE(bar.dragHandle.dragStarted);
    EXPECT_FALSE(bar.dragHandle.glue.dragging);
    EXPECT_TRUE(bar.dragHandle.glue.folders.empty());
}

TEST(ClipBar, LayoutServesTheHandleThenTheGapThenTheLockButton)
{
    test::TestPlatform platform;
    ClipBar bar;
    struct Case {
        int width;
        Rect handle;
        Rect lock;
    };
    // The handle keeps 148 px at the right edge, and the lock button fills the space left of an 8
    // px gap, capped at 112 px and kept next to the gap. At width 200 the handle sits at 52 and
    // the lock button gets 52 - 8 = 44; at 152 it gets 4 - 8, clamped to 0; at 100 the handle
    // shrinks to fill the whole bar.
    const Case cases[] = {
        {268, {120, 0, 148, 30}, {0, 0, 112, 30}},
        {300, {152, 0, 148, 30}, {32, 0, 112, 30}},
        {200, {52, 0, 148, 30}, {0, 0, 44, 30}},
        {152, {4, 0, 148, 30}, {0, 0, 0, 30}},
        {100, {0, 0, 100, 30}, {0, 0, 0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        bar.setBounds(0, 0, c.width, 30);
        EXPECT_EQ(bar.dragHandle.getBounds(), c.handle);
        EXPECT_EQ(bar.lockButton.getBounds(), c.lock);
    }
}

TEST(ClipBar, LockClickAsksForTheOppositeStateAndOnlyTheOwnerSetsIt)
{
    test::TestPlatform platform;
    ClipBar bar;
    bar.setBounds(0, 0, 268, 30);
    // With clicking not toggling state and no callback set, a click leaves the button off.
    test::click(bar.lockButton); // no callback: nothing happens
    EXPECT_FALSE(bar.lockButton.getToggleState());

    std::vector<bool> asked;
    bar.onLockClicked = [&](bool lock) { asked.push_back(lock); };
    test::click(bar.lockButton);
    test::flushMessages();
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_FALSE(bar.lockButton.getToggleState()); // unchanged until the owner reports back

    // Sets the toggle state as the owner would; the next click then asks for false, and the state
    // stays true.
    bar.lockButton.setToggleState(true, juce::dontSendNotification);
    test::click(bar.lockButton);
    test::flushMessages();
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_TRUE(bar.lockButton.getToggleState());
}

TEST(ClipBar, StatusTextIsKeptAndPassedOn)
{
    test::TestPlatform platform;
    ClipBar bar;
    // The text is stored even when no listener exists yet.
    bar.setStatusText("first"); // no listener yet
    EXPECT_EQ(bar.message, "first");

    std::vector<juce::String> heard;
    bar.onMessage = [&](const juce::String& text) { heard.push_back(text); };
    bar.setStatusText("Nothing to drag yet: this clip has no notes.");
    // An empty string is still forwarded, so a listener can clear its display.
    bar.setStatusText("");
    EXPECT_EQ(heard, (std::vector<juce::String>{"Nothing to drag yet: this clip has no notes.", ""}));
    EXPECT_EQ(bar.message, "");
}

class ClipBarPaint : public test::UiFontsTest {};

TEST_F(ClipBarPaint, LockButtonCentresIconAndTextOverItsFill)
{
    test::TestPlatform platform;
    QuorvandelLookAndFeel lnf;
    ClipBar bar;
    bar.setLookAndFeel(&lnf);
    bar.setBounds(0, 0, 268, 30);
    auto& lock = bar.lockButton;
    const auto paintLock = [&] {
        return paintImage(lock.getWidth(), lock.getHeight(), [&](juce::Graphics& g) {
            g.fillAll(juce::Colour(palette::panel));
            lock.paintButton(g, false, false);
        });
    };
    const int tw = static_cast<int>(std::ceil(textWidth(uiFont(12.0f, false), "Lock notes")));
    // The 20 px is the 14 px icon plus its gap before the text, so icon and text are centred
    // together inside the 112 px button.
    const int left = (112 - tw - 20) / 2;
    ASSERT_GT(left, 6);
    const auto lines = lock.textLines();
    ASSERT_EQ(lines.size(), 1u);
    // The text box starts after the icon and its gap and ends 4 px short of the right edge.
    EXPECT_EQ(lines[0].box, juce::Rectangle<float>(left + 20.0f, 0.0f, 112.0f - left - 24.0f, 30.0f));
    EXPECT_EQ(lines[0].font.getHeight(), uiFont(12.0f, false).getHeight());

    const juce::Image image = paintLock();
    EXPECT_EQ(argbAt(image, 56, 2), 0xFF1A1A22u); // the fill inside the pill
    const Rect iconBox(left, 8, 14, 14);
    EXPECT_TRUE(hasColour(image, iconBox, palette::text, 40));
    // Nothing in text colour appears left of the icon, which shows the content really is centred
    // and not drawn from the left edge.
    EXPECT_FALSE(hasColour(image, Rect(0, 0, left - 1, 30), palette::text, 40));
    EXPECT_TRUE(hasColour(image, Rect(left + 20, 6, tw, 18), palette::text, 40));

    // Disabled: half-strength icon and text.
    lock.setEnabled(false);
    const juce::Image dim = paintLock();
    // Disabled drawing is weak enough that no pixel comes within 40 of the text colour.
    EXPECT_FALSE(hasColour(dim, Rect(left, 0, 112 - left, 30), palette::text, 40));
    bar.setLookAndFeel(nullptr);
}

TEST_F(ClipBarPaint, HandleIsAPillWhosePlateFollowsHoverPressAndEnable)
{
    test::TestPlatform platform;
    ClipDragHandle handle;
    handle.setBounds(0, 0, 148, 30);
    struct Case {
        bool hover, pressed, enabled;
        std::uint32_t plate;
    };
    const Case cases[] = {
        {false, false, true, 0xFF4C3AA6u},
        {true, false, true, 0xFF5F4FAFu},
        {false, true, true, 0xFF433394u},  // 0x4C3AA6 x 1/1.12, truncated
        {true, true, true, 0xFF54469Cu},   // 0x5F4FAF x 1/1.12, truncated
        {true, false, false, 0x804C3AA6u}, // no hover look while disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String::toHexString(static_cast<juce::int64>(c.plate)).toStdString());
        handle.hover = c.hover;
        handle.pressed = c.pressed;
        handle.setEnabled(c.enabled);
        EXPECT_EQ(handle.plateColour(), c.plate);
        const juce::Image image = paintImage(148, 30, [&](juce::Graphics& g) { handle.paint(g); });
        EXPECT_TRUE(test::argbNear(argbAt(image, 74, 3), c.plate, 1));
        // Transparent corner pixels show the plate is rounded and does not fill the whole
        // rectangle.
        EXPECT_EQ(argbAt(image, 0, 0) >> 24, 0u); // the corners stay clear: a pill
        EXPECT_EQ(argbAt(image, 147, 29) >> 24, 0u);
    }

    handle.setEnabled(true);
    handle.hover = handle.pressed = false;
    const int tw = static_cast<int>(std::ceil(textWidth(uiFont(12.0f, false), "Drag & Drop MIDI")));
    // Here the icon and its gap take 22 px, and the text box ends 4 px before the right edge (148
    // - left - 26).
    const int left = (148 - tw - 22) / 2;
    const auto lines = handle.textLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Drag & Drop MIDI");
    EXPECT_EQ(lines[0].box, juce::Rectangle<float>(left + 22.0f, 0.0f, 148.0f - left - 26.0f, 30.0f));
    const juce::Image image = paintImage(148, 30, [&](juce::Graphics& g) { handle.paint(g); });
    EXPECT_TRUE(hasColour(image, Rect(left, 7, 16, 16), 0xFFFFFFFFu, 30)); // the icon
    EXPECT_TRUE(hasColour(image, Rect(left + 22, 6, tw, 18), 0xFFFFFFFFu, 30));
    EXPECT_FALSE(hasColour(image, Rect(0, 0, left - 1, 30), 0xFFFFFFFFu, 30));

    // A narrow handle keeps its content 6 px in.
    handle.setSize(60, 30);
    // At width 60 the centred offset would be negative, so it clamps to 6: the text starts at 6 +
    // 22 = 28 and is 60 - 6 - 26 = 28 wide.
    EXPECT_EQ(handle.textLines()[0].box.getX(), 28.0f);
    EXPECT_EQ(handle.textLines()[0].box.getWidth(), 28.0f);
}

} // namespace
} // namespace qv::ui
