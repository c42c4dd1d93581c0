/*
 * Tests the shape glyph drawing: the point lists of each glyph, the box a glyph is fitted into,
 * and the colours paintShapeGlyphButton uses for hover, toggle, disabled and focus states. Look
 * holds the state flags, and paintGlyphButton paints them into an image through the free function.
 * The ShapeGlyphButton tests then require the component's own snapshots to match those images
 * exactly. onlyCell tells whether anything other than the cell's fill reached opaque pixels.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/ShapeGlyphButton.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::paintImage;
using test::sameImages;

// The fields stay in this order because the tests fill them with designated initializers, which
// must follow declaration order. Unnamed fields keep these defaults.
struct Look {
    int glyph = glyphFlat;
    bool on = false, highlighted = false, enabled = true, focused = false;
};

juce::Image paintGlyphButton(int width, int height, Look look)
{
    return paintImage(width, height, [&](juce::Graphics& g) {
        paintShapeGlyphButton(g, width, height, look.glyph, look.on, look.highlighted, look.enabled, look.focused);
    });
}

// True when every opaque pixel has the cell's colour (a glyph, outline or
// ring would change some): only the cell was drawn.
bool onlyCell(const juce::Image& image, std::uint32_t cell)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const auto argb = argbAt(image, x, y);
            // Only fully opaque pixels are compared, so anti-aliased edges with partial alpha
            // never count as ink.
            if ((argb >> 24) == 0xFFu && !argbNear(argb, cell, 0))
                return false;
        }
    return true;
}

TEST(ShapeGlyphButtonTest, GlyphPointsSpanTheUnitBox)
{
    // The expected point count for each glyph index, from 0 to shapeGlyphCount - 1.
    const std::size_t counts[shapeGlyphCount] = {5, 6, 6, 9, 4, 2, 2, 2};
    for (int glyph = 0; glyph < shapeGlyphCount; ++glyph) {
        SCOPED_TRACE(glyph);
        const auto points = shapeGlyphPoints(glyph);
        ASSERT_EQ(points.size(), counts[glyph]);
        EXPECT_EQ(points.front().x, 0.0f);
        EXPECT_EQ(points.back().x, 1.0f);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_TRUE(points[i].y >= 0.0f && points[i].y <= 1.0f);
            if (i > 0) {
                EXPECT_GE(points[i].x, points[i - 1].x); // drawn left to right
            }
        }
    }
    // Rising glyphs end higher (smaller y) than they start, falling ones lower.
    EXPECT_LT(shapeGlyphPoints(glyphRisingZigzag).back().y, shapeGlyphPoints(glyphRisingZigzag).front().y);
    EXPECT_GT(shapeGlyphPoints(glyphFallingZigzag).back().y, shapeGlyphPoints(glyphFallingZigzag).front().y);
    EXPECT_LT(shapeGlyphPoints(glyphRising).back().y, shapeGlyphPoints(glyphRising).front().y);
    EXPECT_GT(shapeGlyphPoints(glyphFalling).back().y, shapeGlyphPoints(glyphFalling).front().y);
    // The sawtooth's drop is vertical.
    EXPECT_EQ(shapeGlyphPoints(glyphSawtooth)[1].x, shapeGlyphPoints(glyphSawtooth)[2].x);
    // Indexes outside the known glyphs give no points.
    for (const int glyph : {-1, 8, 100})
        EXPECT_TRUE(shapeGlyphPoints(glyph).empty()) << glyph;
}

TEST(ShapeGlyphButtonTest, GlyphBoxIsCentredAndNeedsMoreThan20By12Pixels)
{
    struct Case {
        int width, height;
        juce::Rectangle<float> box; // empty: no glyph
    };
    const Case cases[] = {
        {100, 40, {35.0f, 14.0f, 30.0f, 12.0f}}, // capped at 30 x 12, centred in 99 x 39
        {60, 25, {15.0f, 6.5f, 30.0f, 12.0f}},
        {21, 13, {6.5f, 4.5f, 8.0f, 4.0f}},      // the smallest that shows a glyph
        {30, 18, {6.5f, 4.5f, 17.0f, 9.0f}},
        {20, 40, {}},
        {60, 12, {}},
        {20, 12, {}},
        {0, 0, {}},
        {-5, -5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        const auto box = shapeGlyphBox(c.width, c.height);
        EXPECT_EQ(box.isEmpty(), c.box.isEmpty());
        if (!c.box.isEmpty()) {
            EXPECT_EQ(box, c.box);
        }
    }
}

TEST(ShapeGlyphButtonTest, CellOutlineAndGlyphColoursFollowHoverAndToggleState)
{
    // 60 x 25: the flat glyph is a line at y 12.5 from x 15 to 45, so pixel
    // row 12 is fully inked; (30, 4) is plain cell, (1, 12) the outline.
    struct Case {
        const char* name;
        Look look;
        std::uint32_t cell, outline, glyph;
    };
    const Case cases[] = {
        {"normal", {}, palette::panel, palette::panel, palette::caption},
        {"hovered", {.highlighted = true}, palette::hoverTile, palette::hoverTile, palette::text},
        {"on", {.on = true}, palette::panel, palette::accent, palette::lightAccent},
        {"on, hovered", {.on = true, .highlighted = true}, palette::panel, palette::accent, palette::lightAccent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = paintGlyphButton(60, 25, c.look);
        EXPECT_TRUE(argbNear(argbAt(image, 30, 4), c.cell, 0));
        EXPECT_TRUE(argbNear(argbAt(image, 1, 12), c.outline, 0));
        EXPECT_TRUE(argbNear(argbAt(image, 30, 12), c.glyph, 0));
        EXPECT_TRUE(argbNear(argbAt(image, 16, 12), c.glyph, 0));
        EXPECT_TRUE(argbNear(argbAt(image, 12, 12), c.cell, 0)); // left of the line's round cap
    }

    // Disabled: everything at half opacity, and hover no longer lightens.
    const auto disabled = paintGlyphButton(60, 25, {.highlighted = true, .enabled = false});
    // Disabled drawing keeps each colour's RGB at alpha 0x80, within 2 for rounding. The cell
    // stays the panel colour although highlighted is set.
    EXPECT_TRUE(argbNear(argbAt(disabled, 30, 4), 0x80000000u | (palette::panel & 0xFFFFFFu), 2));
    EXPECT_TRUE(argbNear(argbAt(disabled, 30, 12), 0x80000000u | (palette::text & 0xFFFFFFu), 2));
    const auto disabledOn = paintGlyphButton(60, 25, {.on = true, .enabled = false});
    EXPECT_TRUE(argbNear(argbAt(disabledOn, 1, 12), 0x80000000u | (palette::accent & 0xFFFFFFu), 2));
    EXPECT_TRUE(argbNear(argbAt(disabledOn, 30, 12), 0x80000000u | (palette::lightAccent & 0xFFFFFFu), 2));
}

TEST(ShapeGlyphButtonTest, FocusRingOnlyWhenEnabled)
{
    const auto plain = paintGlyphButton(60, 25, {});
    const auto focused = paintGlyphButton(60, 25, {.focused = true});
    // At x 2 the focused image differs from the panel colour by more than 8, while the cell's
    // centre is unchanged.
    EXPECT_FALSE(argbNear(argbAt(focused, 2, 12), palette::panel, 8)); // the ring at x 1.25 .. 2.75
    EXPECT_TRUE(argbNear(argbAt(focused, 30, 4), palette::panel, 0));
    EXPECT_TRUE(argbNear(argbAt(plain, 2, 12), palette::panel, 0));
    // Disabled and on: cell, outline and glyph, never the ring.
    EXPECT_TRUE(sameImages(paintGlyphButton(60, 25, {.on = true, .enabled = false, .focused = true}),
                           paintGlyphButton(60, 25, {.on = true, .enabled = false})));
}

TEST(ShapeGlyphButtonTest, SmallButtonsAndUnknownGlyphsShowTheCellOnly)
{
    struct Case {
        int width, height, glyph;
        bool glyphShown;
    };
    const Case cases[] = {
        {21, 13, glyphZigzag, true}, {20, 24, glyphZigzag, false}, {16, 16, glyphFlat, false},
        {60, 12, glyphFlat, false},  {60, 24, 8, false},           {60, 24, -1, false},
        {60, 24, 1000, false},       {60, 24, glyphFalling, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height) + ", glyph " + juce::String(c.glyph));
        const auto image = paintGlyphButton(c.width, c.height, {.glyph = c.glyph});
        // The glyph shows only when the size passes the shapeGlyphBox limits and the index has
        // points. Unknown indexes such as 8, -1 and 1000 draw the cell alone.
        EXPECT_EQ(!onlyCell(image, palette::panel), c.glyphShown);
        EXPECT_TRUE(argbNear(argbAt(image, c.width / 2, 3), palette::panel, 0)); // the cell is there
    }
}

// The using-declaration makes paintButton public here, so the test can pass its own highlighted
// and pressed flags.
class ExposedGlyphButton final : public ShapeGlyphButton {
public:
    using ShapeGlyphButton::paintButton;
};

TEST(ShapeGlyphButtonTest, TheButtonPaintsItsStateAndIgnoresThePress)
{
    ShapeGlyphButton button;
    EXPECT_EQ(button.glyph, glyphFlat);
    EXPECT_TRUE(button.getName().isEmpty());
    EXPECT_TRUE(button.getWantsKeyboardFocus());
    button.setSize(60, 25);

    const auto normal = test::snapshot(button);
    EXPECT_TRUE(sameImages(normal, paintGlyphButton(60, 25, {})));
    button.setState(juce::Button::buttonOver);
    const auto over = test::snapshot(button);
    button.setState(juce::Button::buttonDown);
    const auto down = test::snapshot(button);
    EXPECT_TRUE(sameImages(over, paintGlyphButton(60, 25, {.highlighted = true})));
    // The buttonDown state paints the same as buttonOver, so a press has no look of its own.
    EXPECT_TRUE(sameImages(down, over));
    // The button is reset to normal because it is reused below under a disabled parent.
    button.setState(juce::Button::buttonNormal);

    ExposedGlyphButton exposed;
    exposed.setSize(60, 25);
    exposed.glyph = glyphTightZigzag;
    exposed.setToggleState(true, juce::dontSendNotification);
    const auto paint = [&exposed](bool pressed) {
        return paintImage(60, 25, [&](juce::Graphics& g) { exposed.paintButton(g, true, pressed); });
    };
    // With the same highlight, the pressed flag makes no difference to the image.
    EXPECT_TRUE(sameImages(paint(true), paint(false)));
    EXPECT_TRUE(sameImages(paint(false), paintGlyphButton(60, 25, {.glyph = glyphTightZigzag, .on = true,
                                                                   .highlighted = true})));

    // A disabled parent disables the drawing.
    juce::Component parent;
    parent.addAndMakeVisible(button);
    parent.setEnabled(false);
    // Disabling the parent makes the button draw as disabled, although its own enabled flag was
    // never changed.
    EXPECT_TRUE(sameImages(test::snapshot(button), paintGlyphButton(60, 25, {.enabled = false})));
}

TEST(ShapeGlyphButtonTest, KeyboardFocusDrawsTheRing)
{
    // Keyboard focus needs a window on a real desktop, so without a display the test is skipped
    // instead of failing.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    juce::Component window;
    window.setSize(100, 40);
    ShapeGlyphButton button;
    button.setBounds(10, 5, 60, 25);
    window.addAndMakeVisible(button);
    window.addToDesktop(0);
    window.setVisible(true);
    // Messages are pumped until the window shows, with 2000 as the wait limit, since showing and
    // focus arrive through the message loop.
    test::pumpMessages(2000, [&window] { return window.isShowing(); });
    button.grabKeyboardFocus();
    test::pumpMessages(2000, [&button] { return button.hasKeyboardFocus(false); });
    ASSERT_TRUE(button.hasKeyboardFocus(false));
    EXPECT_TRUE(sameImages(test::snapshot(button), paintGlyphButton(60, 25, {.focused = true})));
    // The window is removed from the desktop before the local components are destroyed.
    window.removeFromDesktop();
}

} // namespace
} // namespace qv::ui
