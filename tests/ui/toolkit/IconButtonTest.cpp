/*
 * Tests how the icon button and the LED value button paint. Free functions compute the geometry
 * and paint each state into an image: iconButtonPlate, paintIconButton and drawIcon for the icon
 * button, and ledTextLine, drawLedText and paintLedValueButton for the LED button. Each
 * component's paintButton is then checked to give the same pixels as the free function for its
 * size and state. Colours are compared per pixel against the palette, with small tolerances where
 * translucent colours blend. The LED tests run under the UiFontsTest fixture, because their text
 * layout depends on font metrics.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/LedValueButton.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::paintImage;
using test::sameImages;

// `top` composited over `bottom` (both unpremultiplied ARGB), as the renderer
// blends a translucent fill over another.
std::uint32_t over(std::uint32_t top, std::uint32_t bottom)
{
    const juce::Colour t(top), b(bottom);
    // The reference blend for expected colours. The renderer blends in premultiplied form, which
    // is why the comparisons allow a few steps of difference.
    return b.overlaidWith(t).getARGB();
}

std::uint32_t withAlpha(std::uint32_t argb, std::uint32_t alpha)
{
    // Replaces the alpha byte and keeps the colour: withAlpha(0xFF123456, 0x80) gives 0x80123456.
    return (alpha << 24) | (argb & 0xFFFFFFu);
}

juce::Image paintIcon(int w, int h, IconKind kind, bool on, bool highlighted, bool enabled, float size = 16.0f)
{
    // Kind -1 paints the plate alone, with no icon.
    return paintImage(w, h, [&](juce::Graphics& g) { paintIconButton(g, w, h, kind, size, on, highlighted, enabled); });
}

// A pixel that the icon alone covers fully when drawn in the area.
juce::Point<int> solidIconPixel(IconKind kind, juce::Rectangle<float> area, int w, int h)
{
    // The icon is drawn in white on a transparent image, so the first fully opaque pixel, scanning
    // row by row, lies wholly inside its shape.
    const auto icon = paintImage(w, h, [&](juce::Graphics& g) { drawIcon(g, kind, area, palette::white); });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (icon.getPixelAt(x, y).getAlpha() == 0xFF)
                return {x, y};
    // Records the failure but returns (0, 0), so the calling test carries on.
    ADD_FAILURE() << "icon " << kind << " has no solid pixel";
    return {};
}

TEST(IconButtonTest, NameTooltipAndDefaults)
{
    // The kind is passed as a plain int.
    IconButton button(18, "Lock this letter", "Ctrl+L");
    EXPECT_EQ(button.getTooltip(), "Lock this letter (Ctrl+L)");
    EXPECT_EQ(button.getName(), "Lock this letter");
    EXPECT_EQ(button.kind, 18);
    EXPECT_EQ(button.iconSize, 16.0f);
    EXPECT_FALSE(button.getClickingTogglesState()); // toggling is the owner's choice

    IconButton plain(icon::dice, "Roll the dice", "");
    EXPECT_EQ(plain.getTooltip(), "Roll the dice");
    plain.setTooltipWithShortcut("Regenerate", "R");
    EXPECT_EQ(plain.getTooltip(), "Regenerate (R)");
    // An empty shortcut drops the parentheses.
    plain.setTooltipWithShortcut("Regenerate", {});
    EXPECT_EQ(plain.getTooltip(), "Regenerate");
}

TEST(IconButtonTest, PlateIsTheLargestCentredCircle)
{
    struct Case {
        int w, h;
        juce::Rectangle<float> plate;
    };
    // The diameter is the smaller side minus 1, clamped at 0, and the circle is centred. 30 × 20
    // gives 19 at x (30 − 19) / 2 = 5.5. 24 × 25 gives 23 at y 1.0. Sizes too small for a circle
    // give an empty one at (0.5, 0.5).
    const Case cases[] = {
        {30, 20, {5.5f, 0.5f, 19.0f, 19.0f}}, {20, 20, {0.5f, 0.5f, 19.0f, 19.0f}},
        {20, 40, {0.5f, 10.5f, 19.0f, 19.0f}}, {24, 25, {0.5f, 1.0f, 23.0f, 23.0f}},
        {1, 1, {0.5f, 0.5f, 0.0f, 0.0f}},     {0, -3, {0.5f, 0.5f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        EXPECT_EQ(iconButtonPlate(c.w, c.h), c.plate);
    }

    // 30 x 20 with no icon: the circle spans x 5.5 .. 24.5, y 0.5 .. 19.5.
    const auto image = paintIcon(30, 20, -1, false, false, true);
    // The circle spans 5.5 to 24.5, so its ink covers columns 5 to 24 and rows 0 to 19.
    EXPECT_EQ(test::inkBounds(image), juce::Rectangle<int>(5, 0, 20, 20));
    EXPECT_TRUE(argbNear(argbAt(image, 6, 10), palette::plate, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 23, 10), palette::plate, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 15, 10), palette::plate, 0));
    // The circle's edge at x 5.5 cuts column 5 roughly in half.
    EXPECT_GT(image.getPixelAt(5, 10).getAlpha(), 0x40) << "partly covered edge pixel";
    EXPECT_LT(image.getPixelAt(5, 10).getAlpha(), 0xC0);
    EXPECT_EQ(image.getPixelAt(4, 10).getAlpha(), 0);
}

TEST(IconButtonTest, IconSitsInACentredSquareOfItsSize)
{
    // 30 x 20 with a 16 px icon: the square (7, 2, 16, 16); 28 x 28 with 20 px:
    // (4, 4, 20, 20). The pixels the icon changes are exactly its own ink.
    struct Case {
        int w, h;
        float size;
        juce::Rectangle<float> square;
    };
    // The square's corner is ((w − size) / 2, (h − size) / 2): 21 wide with a 16 px icon puts x at
    // 2.5.
    const Case cases[] = {{30, 20, 16.0f, {7, 2, 16, 16}}, {28, 28, 20.0f, {4, 4, 20, 20}}, {21, 20, 16.0f, {2.5f, 2, 16, 16}}};
    for (const auto& c : cases) {
        for (const IconKind kind : {icon::lockClosed, icon::undo, icon::pointer}) {
            SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h) + ", kind " + juce::String(kind));
            const auto plateOnly = paintIcon(c.w, c.h, -1, false, false, true, c.size);
            const auto withIcon = paintIcon(c.w, c.h, kind, false, false, true, c.size);
            // The bounding box of every pixel that the icon changes on top of the plate.
            juce::Rectangle<int> changed;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (argbAt(plateOnly, x, y) != argbAt(withIcon, x, y))
                        changed = changed.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                                    : changed.getUnion({x, y, 1, 1});
            const auto iconAlone = paintImage(c.w, c.h, [&](juce::Graphics& g) {
                drawIcon(g, kind, c.square, palette::text);
            });
            // Matching the icon's own ink box shows that the icon sits in the computed square and
            // that nothing else, such as the ring, changes with it.
            EXPECT_EQ(changed, test::inkBounds(iconAlone));
        }
    }
}

TEST(IconButtonTest, PlateRingAndIconColoursFollowTheState)
{
    // 30 x 20: (8, 10) is plate only (inside the ring, left of the icon),
    // (15, 1) lies on the ring (radius 8 .. 9.5 round (15, 10)), `solid`
    // inside the lock's body.
    const auto solid = solidIconPixel(icon::lockClosed, {7, 2, 16, 16}, 30, 20);
    const auto iconAlone = paintImage(30, 20, [](juce::Graphics& g) {
        drawIcon(g, icon::lockClosed, {7, 2, 16, 16}, palette::white);
    });
    // Confirms that (8, 10) carries no icon ink, so the pixel read there is pure plate.
    ASSERT_EQ(iconAlone.getPixelAt(8, 10).getAlpha(), 0);
    struct Case {
        const char* name;
        bool on, highlighted, enabled;
        std::uint32_t plate, ring, icon;
    };
    // When disabled, the plate is drawn at half alpha.
    const std::uint32_t dimPlate = withAlpha(palette::plate, 0x80);
    // When the button is on, the ring is accent and the icon white, and hovering lightens only the
    // plate. When disabled, hover is ignored and ring and icon are translucent over the dimmed
    // plate.
    const Case cases[] = {
        {"normal", false, false, true, palette::plate, palette::plate, palette::text},
        {"hovered", false, true, true, palette::plateHover, palette::plateHover, palette::text},
        {"on", true, false, true, palette::plate, palette::accent, palette::white},
        {"on, hovered", true, true, true, palette::plateHover, palette::accent, palette::white},
        {"disabled", false, false, false, dimPlate, dimPlate, over(withAlpha(palette::text, 0x66), dimPlate)},
        {"disabled, hovered", false, true, false, dimPlate, dimPlate, over(withAlpha(palette::text, 0x66), dimPlate)},
        {"disabled, on", true, false, false, dimPlate, over(withAlpha(palette::accent, 0x80), dimPlate),
         over(withAlpha(palette::white, 0x66), dimPlate)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = paintIcon(30, 20, icon::lockClosed, c.on, c.highlighted, c.enabled);
        // (Translucent colours are blended in premultiplied form: a few
        // steps of rounding.)
        EXPECT_TRUE(argbNear(argbAt(image, 8, 10), c.plate, 3));
        EXPECT_TRUE(argbNear(argbAt(image, 15, 1), c.ring, 4));
        EXPECT_TRUE(argbNear(argbAt(image, solid.x, solid.y), c.icon, 4));
    }
}

// Exposes the protected paintButton so the test can call it with any hover and press state.
class ExposedIconButton final : public IconButton {
public:
    using IconButton::IconButton;
    using IconButton::paintButton;
};

TEST(IconButtonTest, TheButtonPaintsHoverAndToggleButNotThePress)
{
    ExposedIconButton button(icon::pin, "Pin", "P");
    button.setSize(30, 20);
    EXPECT_TRUE(sameImages(test::snapshot(button), paintIcon(30, 20, icon::pin, false, false, true)));
    const auto paint = [&button](bool highlighted, bool down) {
        return paintImage(30, 20, [&](juce::Graphics& g) { button.paintButton(g, highlighted, down); });
    };
    // Pressed and not pressed paint alike, so the press itself is never drawn.
    EXPECT_TRUE(sameImages(paint(true, true), paint(true, false)));
    EXPECT_TRUE(sameImages(paint(true, false), paintIcon(30, 20, icon::pin, false, true, true)));

    button.setToggleState(true, juce::dontSendNotification);
    // kind and iconSize are public fields read when the button paints.
    button.kind = icon::star;
    button.iconSize = 12.0f;
    EXPECT_TRUE(sameImages(test::snapshot(button), paintIcon(30, 20, icon::star, true, false, true, 12.0f)));

    juce::Component parent;
    parent.addAndMakeVisible(button);
    // Disabling the parent makes the button paint its disabled look, because isEnabled follows
    // ancestors.
    parent.setEnabled(false);
    EXPECT_TRUE(sameImages(test::snapshot(button), paintIcon(30, 20, icon::star, true, false, false, 12.0f)));
}

// The value button's text: the pixels brighter than the plate.
juce::Rectangle<int> textInk(const juce::Image& image)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getRed() > 0x60)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
    return ink;
}

class LedValueButtonTest : public test::UiFontsTest {
protected:
    // The defaults give the normal look: not hovered, not pressed, enabled, unfocused.
    static juce::Image paintLed(int w, int h, const juce::String& text, bool highlighted = false, bool down = false,
                                bool enabled = true, bool focused = false)
    {
        return paintImage(w, h, [&](juce::Graphics& g) {
            paintLedValueButton(g, w, h, text, highlighted, down, enabled, focused);
        });
    }
};

TEST_F(LedValueButtonTest, LedTextDrawsOnlyWithTextRoomAndHeight)
{
    const auto draw = [](const juce::String& text, juce::Rectangle<float> area, float height) {
        return paintImage(80, 30, [&](juce::Graphics& g) {
            drawLedText(g, text, area, juce::Colour(palette::text), height, juce::Justification::centred);
        });
    };
    // Nothing is drawn for empty text, zero width, negative height, or a font height of zero or
    // below.
    EXPECT_TRUE(test::isBlank(draw("", {0, 0, 80, 30}, 14.0f)));
    EXPECT_TRUE(test::isBlank(draw("100%", {0, 0, 0, 30}, 14.0f)));
    EXPECT_TRUE(test::isBlank(draw("100%", {0, 0, 80, -1}, 14.0f)));
    EXPECT_TRUE(test::isBlank(draw("100%", {0, 0, 80, 30}, 0.0f)));
    EXPECT_TRUE(test::isBlank(draw("100%", {0, 0, 80, 30}, -3.0f)));

    // Bold interface font of the height, centred, and never an ellipsis: a
    // text too long for the area is cut, with no dots added.
    const auto shown = draw("100%", {10, 5, 60, 20}, 14.0f);
    const auto reference = paintImage(80, 30, [](juce::Graphics& g) {
        g.setColour(juce::Colour(palette::text));
        g.setFont(uiFont(14.0f, true));
        g.drawText("100%", juce::Rectangle<float>(10, 5, 60, 20), juce::Justification::centred, false);
    });
    // Drawing the same text in the bold interface font with ellipsis off must match pixel for
    // pixel.
    EXPECT_TRUE(sameImages(shown, reference));
    const auto ink = test::inkBounds(shown);
    // The box (10, 5, 60, 20) has its centre at (40, 15).
    EXPECT_NEAR(ink.getCentreX(), 40, 1);
    EXPECT_NEAR(ink.getCentreY(), 15, 2);
    const auto cut = draw("200% of the width", {10, 5, 40, 20}, 14.0f);
    const auto withDots = paintImage(80, 30, [](juce::Graphics& g) {
        g.setColour(juce::Colour(palette::text));
        g.setFont(uiFont(14.0f, true));
        g.drawText("200% of the width", juce::Rectangle<float>(10, 5, 40, 20), juce::Justification::centred, true);
    });
    // The 40 px box cannot hold the text. The result differs from drawText with ellipsis on, so no
    // dots were added, yet some of the text is still painted.
    EXPECT_FALSE(sameImages(cut, withDots));
    EXPECT_FALSE(test::isBlank(cut));
}

TEST_F(LedValueButtonTest, TextBoxKeepsClearOfTheEndsAndDropsWhenPressed)
{
    // 60 x 20: inner height 18, text box (1 + 8.1, 1, 58 - 16.2, 18), font
    // 0.66 x 18 = 11.88 px; pressed, the box is one pixel lower.
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "pressed" : "up");
        const auto reference = paintImage(60, 20, [&](juce::Graphics& g) {
            // The expected image is built by hand: a plate pill inset by 1 px, and the text in the
            // box given above.
            fillPill(g, {1, 1, 58, 18}, palette::plate, 0);
            drawLedText(g, "100%", {9.1f, down ? 2.0f : 1.0f, 41.8f, 18.0f}, juce::Colour(palette::text), 11.88f,
                        juce::Justification::centred);
        });
        EXPECT_TRUE(sameImages(paintLed(60, 20, "100%", false, down), reference));
    }
    // Pressing moves the text ink down by exactly one pixel.
    EXPECT_EQ(textInk(paintLed(60, 20, "100%", true, true)), textInk(paintLed(60, 20, "100%", true)) + juce::Point<int>(0, 1));

    // A button too narrow for its ends shows the plate only.
    EXPECT_TRUE(textInk(paintLed(17, 20, "100%")).isEmpty());
    // A 2 × 2 button leaves no inner area, so nothing is painted at all.
    EXPECT_TRUE(test::isBlank(paintLed(2, 2, "100%")));
}

TEST_F(LedValueButtonTest, TheFooterButtonShowsEveryScaleWhole)
{
    // 56 x 30, the window's interface-size button: the Part's box (28.8 px
    // wide) holds none of these at 18.48 px, so each reaches into the ends and
    // steps down until it fits, drawn whole inside the pill.
    for (const char* text : {"75%", "100%", "125%", "150%", "175%", "200%"}) {
        SCOPED_TRACE(text);
        // Returns the text box and font for the text at this size; the last argument is the
        // pressed state.
        const TextLine line = ledTextLine(text, 56, 30, false);
        EXPECT_TRUE(fitsAcross(line));
        // The font is capped at 0.66 × the inner height 28 = 18.48 px and kept at or above
        // smallestTextHeight.
        EXPECT_LE(line.font.getHeight(), 0.66f * 28.0f + 1e-4f);
        EXPECT_GE(line.font.getHeight(), smallestTextHeight);
        // The box stays inside the pill's 1 px inset, centred at 56 / 2 = 28, with its top at the
        // inset.
        EXPECT_GT(line.box.getX(), 1.0f);
        EXPECT_LT(line.box.getRight(), 55.0f);
        EXPECT_EQ(line.box.getCentreX(), 28.0f);
        EXPECT_EQ(line.box.getY(), 1.0f);
        EXPECT_EQ(ledTextLine(text, 56, 30, true).box, line.box + juce::Point<float>(0.0f, 1.0f));
        // Every glyph is drawn: the ink is as wide as the text.
        const auto ink = textInk(paintLed(56, 30, text));
        // The ink is at most 3 px narrower than the measured width, so no glyph was dropped.
        EXPECT_GE(static_cast<float>(ink.getWidth()), textWidth(line.font, text) - 3.0f);
        EXPECT_GE(ink.getX(), 2);
        EXPECT_LE(ink.getRight(), 54);
    }
    // A text that fits the Part's box keeps it and its size.
    const TextLine roomy = ledTextLine("100%", 60, 20, false);
    // 60 × 20 gives a box x of 1 + 8.1 = 9.1, a width of 58 − 16.2 = 41.8, and a font of 0.66 × 18
    // = 11.88 px.
    EXPECT_FLOAT_EQ(roomy.box.getX(), 9.1f);
    EXPECT_FLOAT_EQ(roomy.box.getWidth(), 41.8f);
    EXPECT_EQ(roomy.box.getHeight(), 18.0f);
    EXPECT_FLOAT_EQ(roomy.font.getHeight(), 11.88f);
    // A button too small even at 8 px keeps the Part's box too.
    EXPECT_EQ(ledTextLine("100%", 17, 20, false).box.getWidth(), 0.0f);
}

TEST_F(LedValueButtonTest, TheButtonHandsOutTheLineItPaints)
{
    LedValueButton button("125%");
    button.setSize(56, 30);
    // textLines reports the line that paintButton draws; empty text gives no line.
    const auto lines = button.textLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "125%");
    EXPECT_EQ(lines[0].box, ledTextLine("125%", 56, 30, false).box);
    EXPECT_EQ(lines[0].font, ledTextLine("125%", 56, 30, false).font);
    button.setButtonText("");
    EXPECT_TRUE(button.textLines().empty());
}

TEST_F(LedValueButtonTest, PlateOutlineAndTextColoursFollowTheState)
{
    // 120 x 42: the text is 26 px high, so its strokes have solid pixels; the
    // brightest text pixel shows the text colour. (60, 1) is on the outline
    // (y 1.0 .. 2.5), (12, 21) plain plate.
    struct Case {
        const char* name;
        bool highlighted, enabled, focused;
        std::uint32_t plate, outline, text;
    };
    // The plate blended 6 % toward white, which the check at the next line confirms.
    const std::uint32_t hoverPlate = 0xFF3A3A45u;
    const Case cases[] = {
        {"normal", false, true, false, palette::plate, palette::plate, palette::text},
        {"hovered", true, true, false, hoverPlate, hoverPlate, 0xFFF1EFF6u},
        {"focused", false, true, true, palette::plate, palette::accent, palette::text},
        {"disabled", true, false, true, palette::plate, palette::plate, over(0x59EFEDF5u, palette::plate)},
    };
    EXPECT_EQ(blendColour(palette::plate, palette::white, 0.06f), hoverPlate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = paintLed(120, 42, "100%", c.highlighted, false, c.enabled, c.focused);
        EXPECT_TRUE(argbNear(argbAt(image, 12, 21), c.plate, 0));
        EXPECT_TRUE(argbNear(argbAt(image, 60, 1), c.outline, 0));
        // The brightest pixel, by its low (blue) byte, within the text area of columns 24..95 and
        // rows 4..37.
        std::uint32_t brightest = 0;
        for (int y = 4; y < 38; ++y)
            for (int x = 24; x < 96; ++x)
                if ((argbAt(image, x, y) & 0xFFu) > (brightest & 0xFFu))
                    brightest = argbAt(image, x, y);
        EXPECT_TRUE(argbNear(brightest, c.text, 1));
    }
}

class ExposedLedButton final : public LedValueButton {
public:
    using LedValueButton::LedValueButton;
    using LedValueButton::paintButton;
};

TEST_F(LedValueButtonTest, TheButtonPaintsItsTextAndState)
{
    ExposedLedButton button("100%");
    // The button's name is taken from its text.
    EXPECT_EQ(button.getName(), "100%");
    EXPECT_EQ(button.getButtonText(), "100%");
    button.setSize(64, 22);
    EXPECT_TRUE(sameImages(test::snapshot(button), paintLed(64, 22, "100%")));
    button.setButtonText("150%");
    // paintButton draws the text set by setButtonText, in the hovered and pressed state.
    const auto pressed = paintImage(64, 22, [&](juce::Graphics& g) { button.paintButton(g, true, true); });
    EXPECT_TRUE(sameImages(pressed, paintLed(64, 22, "150%", true, true)));

    juce::Component parent;
    parent.addAndMakeVisible(button);
    parent.setEnabled(false);
    // Hover is passed in, but under a disabled parent the disabled look wins.
    const auto disabled = paintImage(64, 22, [&](juce::Graphics& g) { button.paintButton(g, true, false); });
    EXPECT_TRUE(sameImages(disabled, paintLed(64, 22, "150%", true, false, false)));
}

TEST_F(LedValueButtonTest, KeyboardFocusDrawsTheOutline)
{
    // Keyboard focus needs a real window on a display.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    LedValueButton button("100%");
    button.setBounds(0, 0, 64, 22);
    ASSERT_TRUE(test::showWithKeyboardFocus(button));
    // The focused look draws the accent outline, matching focused = true in the free painter.
    EXPECT_TRUE(sameImages(test::snapshot(button), paintLed(64, 22, "100%", false, false, true, true)));
    // Takes the button off the desktop again after the focus test.
    button.removeFromDesktop();
}

} // namespace
} // namespace qv::ui
