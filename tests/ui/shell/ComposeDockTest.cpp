// The compose dock (its outline, what it takes of the mouse, its placement
// under the capsule and its two buttons), the logo and the Follow button.

#include "tests/support/UiTestSupport.h"
#include "ui/shell/ComposeDock.h"
#include "ui/shell/FollowButton.h"
#include "ui/shell/LogoMark.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using ui::ComposeDock;
using Rect = juce::Rectangle<int>;

// These three colours are matched exactly against snapshot pixels; the paint test names them rim,
// band and inner block.
constexpr std::uint32_t kRim = 0xFF1B1B22u;
constexpr std::uint32_t kBand = 0xFF353246u;
constexpr std::uint32_t kInner = 0xFF050507u;

class ComposeDockTest : public UiFontsTest {};

// ---------------------------------------------------------------- the dock

TEST_F(ComposeDockTest, TakesTheMouseOnlyInsideItsInnerShapeAndTheBandsBlock)
{
    ComposeDock dock;
    // These asserts stop the test if the default geometry differs, since every case below depends
    // on it.
    ASSERT_EQ(dock.getBounds(), Rect(0, 0, 192, 127));
    ASSERT_EQ(dock.edgeY, 16);
    ASSERT_EQ(dock.rimWidth, 3);
    ASSERT_EQ(dock.bandWidth, 14);
    struct Case {
        int x, y;
        bool hit;
        const char* what;
    };
    // By default the band block spans x 14..178 around an inner block at x 28..164, and it ends at
    // y 110 + 14 = 124, above the 3 px rim. Above edgeY, only the inner block's fillets take the
    // mouse; the band's drawn fillets do not.
    const Case cases[] = {
        {96, 60, true, "inner block"},
        {96, 120, true, "band block below the inner block"},
        {27, 2, true, "inner left fillet, above the band"},
        {164, 2, true, "inner right fillet"},
        {15, 60, true, "band block's left edge (x 14..178)"},
        {3, 100, false, "left of the band block"},
        {20, 122, false, "outside the band block's rounded corner (radius 41 about (55, 83))"},
        {5, 16, false, "the band's fillet is drawn but not hit"},
        {186, 16, false, "nor its right fillet"},
        {5, 5, false, "above the bar's edge, beside the capsule"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dock.hitTest(c.x, c.y), c.hit) << c.what << " (" << c.x << ", " << c.y << ")";
}

TEST_F(ComposeDockTest, AClickInATransparentCornerReachesTheComponentBehind)
{
    juce::Component parent, behind;
    ComposeDock dock;
    parent.setSize(192, 127);
    parent.setVisible(true);
    behind.setBounds(parent.getLocalBounds());
    parent.addAndMakeVisible(behind);
    parent.addAndMakeVisible(dock);
    // These points lie inside the dock's rectangle but outside its hit shape, so getComponentAt
    // passes them on to behind.
    EXPECT_EQ(parent.getComponentAt(3, 100), &behind);
    EXPECT_EQ(parent.getComponentAt(20, 122), &behind);
    EXPECT_EQ(parent.getComponentAt(96, 120), &dock);
    // Inside the inner block the child buttons are found before the dock itself.
    EXPECT_EQ(parent.getComponentAt(96, 30), &dock.composeButton);
    EXPECT_EQ(parent.getComponentAt(96, 80), &dock.variationButton);
}

TEST_F(ComposeDockTest, PaintsRimBandAndInnerBlockInTheBarsColours)
{
    ComposeDock dock;
    const juce::Image image = snapshot(dock);
    EXPECT_EQ(argbAt(image, 96, 5), kInner) << "the inner block continues the capsule";
    EXPECT_EQ(argbAt(image, 96, 105), kInner);
    // At y 60 the band covers x 14..27 beside the inner block from x 28, and the rim lies in the 3
    // px just outside the band.
    EXPECT_EQ(argbAt(image, 20, 60), kBand) << "band: 14 px beside the inner block";
    EXPECT_EQ(argbAt(image, 96, 117), kBand);
    EXPECT_EQ(argbAt(image, 12, 60), kRim) << "rim: 3 px outside the band";
    // At the bottom the band ends at y 124, and rows 124..126 are rim.
    EXPECT_EQ(argbAt(image, 96, 125), kRim);
    EXPECT_EQ(argbAt(image, 8, 16), kBand) << "the band's fillet joins the bar's body";
    EXPECT_EQ(argbAt(image, 1, 18), kRim) << "and the rim's fillet the bar's bottom line";
    // An alpha of 0 marks pixels the dock never painted.
    EXPECT_EQ(argbAt(image, 5, 5) >> 24, 0u) << "above the bar's edge the dock is clear";
    EXPECT_EQ(argbAt(image, 3, 110) >> 24, 0u);
}

TEST_F(ComposeDockTest, PlacementUnderTheCapsuleFollowsTheBarBelowIt)
{
    // A capsule 58 px high centred at x 640; D is the bar's height below it.
    struct Case {
        int d;
        int edgeY, bandWidth;
    };
    for (const Case& c : {Case{17, 16, 14}, Case{13, 12, 10}, Case{5, 4, 6}, Case{30, 29, 14}}) {
        // The capsule ends at y 13 + 58 = 71 and the bar below it at 71 + D. Whatever D is, the
        // bounds stay 192 x 127 at x 640 - 96 = 544 and y 69.
        const auto placement = ComposeDock::placementUnder({300.0f, 13.0f, 680.0f, 58.0f}, 71 + c.d);
        EXPECT_EQ(placement.bounds, Rect(544, 69, 192, 127)) << c.d;
        // The cases fit edgeY = D - 1 and a band of D - 3 held within 6..14: D 13 gives 10, D 5
        // gives 6 and D 30 gives 14.
        EXPECT_EQ(placement.edgeY, c.edgeY) << c.d;
        EXPECT_EQ(placement.rimWidth, 3) << c.d;
        EXPECT_EQ(placement.bandWidth, c.bandWidth) << c.d;
    }
    // Half pixels of the capsule round to the nearest pixel.
    EXPECT_EQ(ComposeDock::placementUnder({300.5f, 13.0f, 680.0f, 58.4f}, 88).bounds, Rect(545, 69, 192, 127));
}

TEST_F(ComposeDockTest, APlacementRebuildsTheOutline)
{
    ComposeDock dock;
    ComposeDock::Placement placement;
    placement.bounds = {10, 20, 192, 127};
    placement.edgeY = 4;
    placement.bandWidth = 6;
    ASSERT_TRUE(dock.hitTest(15, 60));
    // place moves the dock and rebuilds its hit outline from the new edge and band, so hitTest
    // changes at once.
    dock.place(placement);
    EXPECT_EQ(dock.getBounds(), placement.bounds);
    EXPECT_EQ(dock.edgeY, 4);
    EXPECT_EQ(dock.bandWidth, 6);
    // The band block now spans x 22..170 around the same inner block at 28..164: x 22 hits and x
    // 21 misses.
    EXPECT_FALSE(dock.hitTest(15, 60)) << "the band is 6 px wide now: x 22..170";
    EXPECT_TRUE(dock.hitTest(23, 60));
    EXPECT_FALSE(dock.hitTest(21, 60));
    EXPECT_TRUE(dock.hitTest(22, 60));
    // The inner block ends at y 110, so with a 6 px band the block ends at 116 and y 116 is
    // already outside.
    EXPECT_TRUE(dock.hitTest(96, 111)) << "the band's block ends at 6 + 110";
    EXPECT_FALSE(dock.hitTest(96, 116));
}

TEST_F(ComposeDockTest, ButtonsSitInTheInnerBlockAndReportTheirClicks)
{
    ComposeDock dock;
    // Each button is centred across the width: (192 - 120) / 2 = 36, and (300 - 120) / 2 = 90
    // after the resize.
    EXPECT_EQ(dock.composeButton.getBounds(), Rect(36, 10, 120, 48));
    EXPECT_EQ(dock.variationButton.getBounds(), Rect(36, 64, 120, 38));
    dock.setSize(300, 127);
    EXPECT_EQ(dock.composeButton.getBounds(), Rect(90, 10, 120, 48));

    EXPECT_EQ(dock.composeButton.getButtonText(), "Compose");
    EXPECT_EQ(dock.variationButton.getButtonText(), "Variation");
    // The icon is compared by identity with the shared shuffle icon.
    EXPECT_EQ(dock.variationButton.icon, ui::icon::shuffle);
    EXPECT_EQ(dock.composeButton.getTooltip(),
              "Compose a new loop: all four layers together (key, chords, bass, arp, melody). Locked layers (L) "
              "and locked clips stay as they are.");
    EXPECT_EQ(dock.variationButton.getTooltip(),
              "Small changes to the current loop (a few percent of the notes). Shift = stronger. Alt = only the "
              "selected layer. Locked layers stay.");
    for (juce::Button* b : {static_cast<juce::Button*>(&dock.composeButton),
                            static_cast<juce::Button*>(&dock.variationButton)}) {
        EXPECT_TRUE(b->getWantsKeyboardFocus());
        // Both buttons can be reached by keyboard focus, but a mouse click does not take the
        // focus.
        EXPECT_FALSE(b->getMouseClickGrabsKeyboardFocus());
        EXPECT_EQ(b->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    }

    // With no onCompose set the click is ignored, so the counting starts only after both callbacks
    // are installed.
    click(dock.composeButton); // no callback set: skipped
    int composes = 0, variations = 0;
    dock.onCompose = [&] { ++composes; };
    dock.onVariation = [&] { ++variations; };
    click(dock.composeButton);
    EXPECT_EQ(composes, 1);
    EXPECT_EQ(variations, 0);
    click(dock.variationButton);
    EXPECT_EQ(variations, 1);
}

// ---------------------------------------------------------------- its buttons

TEST_F(ComposeDockTest, PlatesMoveDownHalfAPixelWhilePressed)
{
    // The plate is inset 2 px. When pressed, its top moves down 0.5 px while its bottom stays, so
    // it is 1 px shorter.
    EXPECT_EQ(ui::dockButtonPlate(120, 48, false), juce::Rectangle<float>(2.0f, 2.0f, 116.0f, 44.0f));
    EXPECT_EQ(ui::dockButtonPlate(120, 48, true), juce::Rectangle<float>(2.0f, 2.5f, 116.0f, 43.0f));
    const auto up = ui::wideButtonContent(120, 38, "Variation", false);
    const auto down = ui::wideButtonContent(120, 38, "Variation", true);
    // Because the bottom stays, the plate's centre does not move, for example 2 + 34 / 2 = 2.5 +
    // 33 / 2 = 19. The text box instead follows the plate's top.
    EXPECT_FLOAT_EQ(down.iconBox.getCentreY() - up.iconBox.getCentreY(), 0.0f)
        << "centred in the plate, which keeps its centre within the pixel";
    EXPECT_FLOAT_EQ(down.text.box.getY() - up.text.box.getY(), 0.5f);
}

TEST_F(ComposeDockTest, ComposeButtonCentresIconAndTextAsOneGroup)
{
    const auto content = ui::composeButtonContent(120, 48, "Compose", false);
    const float tw = ui::textWidth(ui::uiFont(14.0f, true), "Compose");
    // Icon and text form one group, the text width plus 24 px, capped at the 116 px plate less 8.
    // The group is centred in the plate, shifted by the 2 px inset.
    const float group = std::min(116.0f - 8.0f, tw + 24.0f);
    EXPECT_TRUE(content.showIcon);
    EXPECT_FLOAT_EQ(content.iconBox.getX(), (116.0f - group) / 2.0f + 2.0f);
    EXPECT_EQ(content.iconBox.getWidth(), 16.0f);
    // 24 is the vertical middle of the 48 px button.
    EXPECT_FLOAT_EQ(content.iconBox.getCentreY(), 24.0f);
    EXPECT_FLOAT_EQ(content.text.box.getX(), content.iconBox.getX() + 16.0f + 7.0f);
    EXPECT_FLOAT_EQ(content.text.box.getRight(), content.iconBox.getX() + group);
    EXPECT_EQ(content.text.font.getHeight(), ui::uiFont(14.0f, true).getHeight());
}

TEST_F(ComposeDockTest, ANarrowVariationButtonDropsItsIconAndShrinksItsTextByHalfPixels)
{
    const juce::String text = "Variation";
    const auto width = [&](float size) { return ui::textWidth(ui::uiFont(size, true), text); };

    const auto wide = ui::wideButtonContent(120, 38, text, false);
    EXPECT_TRUE(wide.showIcon);
    EXPECT_EQ(wide.text.font.getHeight(), ui::uiFont(12.0f, true).getHeight());
    // The wide layout uses a 15 px icon, starts the text 22 px after the icon's left edge, and
    // centres text width plus 23 px in the 116 px plate.
    const float used = width(12.0f) + 23.0f;
    EXPECT_FLOAT_EQ(wide.iconBox.getX(), 2.0f + (116.0f - used) / 2.0f);
    EXPECT_EQ(wide.iconBox.getWidth(), 15.0f);
    EXPECT_FLOAT_EQ(wide.text.box.getX(), wide.iconBox.getX() + 22.0f);

    // Plate widths (button width - 4) around the thresholds: the icon needs
    // text + 22 beside 16 px of room, the text alone its width.
    for (int w : {60, 30, static_cast<int>(width(12.0f)) + 20, static_cast<int>(width(11.0f)) + 20,
                  static_cast<int>(width(12.0f) + 42.0f) - 1}) {
        const auto content = ui::wideButtonContent(w, 38, text, false);
        // room is the plate width, w - 4, less 16 px.
        const float room = static_cast<float>(w - 4) - 16.0f;
        // The point size is recovered by dividing the font height by the height of a 1 pt font of
        // the same style.
        const float size = content.text.font.getHeight() / ui::uiFont(1.0f, true).getHeight();
        EXPECT_FALSE(content.showIcon) << w;
        // The text steps down in half pixels from 12 but never below 10.5, even when 10.5 still
        // does not fit.
        EXPECT_GE(size, 10.5f - 1e-3f) << w;
        EXPECT_TRUE(width(size) <= room || std::abs(size - 10.5f) < 1e-3f) << w << " px at " << size;
        // The size chosen is the largest that fits: unless it is already 12, half a pixel more
        // would overflow room.
        EXPECT_TRUE(size > 11.999f || width(size + 0.5f) > room) << w << ": a half pixel larger would fit";
        // Without the icon the text is centred on the whole button width.
        EXPECT_FLOAT_EQ(content.text.box.getCentreX(), static_cast<float>(w) / 2.0f) << w;
        EXPECT_EQ(content.text.justification, juce::Justification::centred);
    }
    // The icon returns at text width plus 42 px, which covers the 4 px plate inset, 16 px of room
    // and 22 px for the icon.
    EXPECT_TRUE(ui::wideButtonContent(static_cast<int>(std::ceil(width(12.0f) + 42.0f)), 38, text, false).showIcon);
}

TEST_F(ComposeDockTest, ButtonFillsFollowHoverPressAndTheirOutlinesTheFocus)
{
    struct Case {
        const char* what;
        bool compose, over, down, enabled, focused;
        std::uint32_t fill, edge;
    };
    // Focus changes only the outline. A disabled compose button is drawn at alpha 0x66 whether or
    // not it is focused, and a pressed variation button keeps its resting fill.
    const Case cases[] = {
        {"compose", true, false, false, true, false, 0xFF4C3AA6u, 0xFF4C3AA6u},
        {"compose hovered", true, true, false, true, false, 0xFF5F4FAFu, 0xFF5F4FAFu},
        {"compose pressed", true, true, true, true, false, 0xFF433394u, 0xFF433394u},
        {"compose focused", true, false, false, true, true, 0xFF4C3AA6u, 0xFFEFEDF5u},
        {"compose disabled, focused", true, false, false, false, true, 0x664C3AA6u, 0x664C3AA6u},
        {"variation", false, false, false, true, false, 0xFF1A1A22u, 0xFF1A1A22u},
        {"variation hovered", false, true, false, true, false, 0xFF47474Eu, 0xFF47474Eu},
        {"variation pressed", false, true, true, true, false, 0xFF1A1A22u, 0xFF1A1A22u},
        {"variation focused", false, false, false, true, true, 0xFF1A1A22u, 0xFF8A6BFFu},
    };
    for (const Case& c : cases) {
        const int h = c.compose ? 48 : 38;
        // paintImage runs the lambda on a fresh image of 120 x h.
        const juce::Image image = paintImage(120, h, [&](juce::Graphics& g) {
            if (c.compose)
                ui::paintComposeButton(g, 120, h, "Compose", c.over, c.down, c.enabled, c.focused);
            else
                ui::paintWideButton(g, 120, h, "Variation", ui::icon::shuffle, c.over, c.down, c.enabled,
                                    c.focused);
        });
        // (60, 4) lies in the plate's fill. The top edge is on row 2, or row 3 when pressed,
        // because the plate then starts at 2.5.
        EXPECT_TRUE(argbNear(argbAt(image, 60, 4), c.fill, 2)) << c.what;
        EXPECT_TRUE(argbNear(argbAt(image, 60, 2 + (c.down ? 1 : 0)), c.edge, 2)) << c.what << ": top edge";
        // Row 1 is above the 2 px inset and stays transparent in every case.
        EXPECT_EQ(argbAt(image, 60, 1) >> 24, 0u) << c.what;
    }
}

TEST_F(ComposeDockTest, ContentIsDrawnWhiteOnComposeAndBrightOnVariation_DimmedWhenDisabled)
{
    // Thin strokes seldom cover a whole pixel: near the colour is enough.
    constexpr int near = 24;
    for (const bool enabled : {true, false}) {
        const juce::Image compose = paintImage(120, 48, [&](juce::Graphics& g) {
            ui::paintComposeButton(g, 120, 48, "Compose", false, false, enabled, false);
        });
        const auto content = ui::composeButtonContent(120, 48, "Compose", false);
        // When disabled, the content is dimmed enough that no pixel comes within 24 of white.
        EXPECT_EQ(hasColour(compose, content.iconBox.toNearestInt(), 0xFFFFFFFFu, near), enabled);
        EXPECT_EQ(hasColour(compose, content.text.box.toNearestInt(), 0xFFFFFFFFu, near), enabled);

        const juce::Image variation = paintImage(120, 38, [&](juce::Graphics& g) {
            ui::paintWideButton(g, 120, 38, "Variation", ui::icon::shuffle, false, false, enabled, false);
        });
        const auto wide = ui::wideButtonContent(120, 38, "Variation", false);
        EXPECT_EQ(hasColour(variation, wide.iconBox.toNearestInt(), 0xFFEFEDF5u, near), enabled);
        EXPECT_EQ(hasColour(variation, wide.text.box.toNearestInt(), 0xFFEFEDF5u, near), enabled);
        if (!enabled) {
            // The strongest alpha stays below 0xB0, so nothing is drawn at full opacity while
            // disabled.
            EXPECT_LT(strongestPixel(variation, variation.getBounds()) >> 24, 0xB0u) << "plate and text at 0.4";
        }
    }
}

// ---------------------------------------------------------------- logo

TEST_F(ComposeDockTest, CompactLogoShowsOnlyTheEmblemCentredInItsWidth)
{
    ui::LogoMark logo("QUORVANDEL");
    logo.setSize(34, 85);
    logo.compact = true;
    bool self = true, children = true;
    // The logo takes no mouse events for itself or its children, so clicks pass through to what
    // lies behind it.
    logo.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    // In compact mode the emblem is a 28 px square centred in 34 x 85: x (34 - 28) / 2 = 3, y (85
    // - 28) / 2 = 28.5.
    EXPECT_EQ(logo.emblemBox(), juce::Rectangle<float>(3.0f, 28.5f, 28.0f, 28.0f));
    EXPECT_TRUE(logo.textLines().empty());

    const juce::Image image = snapshot(logo);
    const Rect ink = inkBounds(image);
    EXPECT_TRUE(Rect(3, 28, 28, 30).contains(ink)) << ink.toString();
    EXPECT_GE(ink.getHeight(), 27) << "the pointed hexagon fills the square's height";
    EXPECT_NEAR(ink.getCentreX(), 17, 1);
    // Masking off the alpha byte compares only the emblem's colour channels.
    EXPECT_EQ(strongestPixel(image, ink) & 0x00FFFFFFu, 0x00A2A1B0u);
}

TEST_F(ComposeDockTest, FullLogoSetsTheWordMarkBesideTheEmblem)
{
    // This fills the shared displayTypefaces list that the word mark's font comes from. The test
    // empties it at the end so later tests start without it.
    ui::loadDisplayTypefaces();
    ui::LogoMark logo("QUORVANDEL");
    logo.setSize(190, 85);
    // The full layout puts the emblem at x 2 and gives the word mark x 42 up to the right edge.
    EXPECT_EQ(logo.emblemBox(), juce::Rectangle<float>(2.0f, 28.5f, 28.0f, 28.0f));
    const auto lines = logo.textLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "QUORVANDEL");
    EXPECT_EQ(lines[0].box, juce::Rectangle<float>(42.0f, 0.0f, 148.0f, 85.0f));
    EXPECT_EQ(lines[0].font.getTypefacePtr(), ui::displayTypefaces()[ui::displaySemiBold]);
    EXPECT_FLOAT_EQ(lines[0].font.getExtraKerningFactor(), 0.08f);
    EXPECT_EQ(lines[0].justification, juce::Justification::centredLeft);

    EXPECT_LE(ui::textWidth(lines[0].font, lines[0].text), 148.0f) << "stepped down to fit";
    // The font steps down in half pixels: the chosen height fits 148 px, and half a pixel more
    // does not.
    EXPECT_GT(ui::textWidth(lines[0].font.withHeight(lines[0].font.getHeight() + 0.5f), lines[0].text), 148.0f);

    logo.setSize(300, 85);
    // With room to spare the size stays at 20. When narrow it is clamped to 14, even if the word
    // then overflows.
    EXPECT_FLOAT_EQ(logo.textLines()[0].font.getHeight(), ui::displayFont(20.0f).getHeight()) << "20 px with room";
    logo.setSize(60, 85);
    EXPECT_FLOAT_EQ(logo.textLines()[0].font.getHeight(), ui::displayFont(14.0f).getHeight()) << "never below 14";
    logo.setSize(190, 85);

    const juce::Image image = snapshot(logo);
    EXPECT_TRUE(inkBounds(image, {0, 0, 32, 85}).has_value()) << "the emblem";
    const auto word = inkBounds(image, {40, 0, 150, 85});
    ASSERT_TRUE(word.has_value());
    EXPECT_GE(word->getX(), 42);
    EXPECT_LT(word->getRight(), 189) << "the whole name is seen";
    EXPECT_NEAR(word->getCentreY(), 42, 2);
    ui::displayTypefaces() = {};
}

TEST_F(ComposeDockTest, TheEmblemIsAHexagonalRingAroundAGlyph)
{
    // Points are given as 720 minus a height, so each check reads up from the bottom of a 720-unit
    // box whose middle, y 360, is the emblem's centre.
    const juce::Path& emblem = ui::logoEmblem();
    const auto bounds = emblem.getBounds();
    // A height of 480 is twice a circumradius of 240, and a pointed-top hexagon is 480 * sqrt(3) /
    // 2 ≈ 415.7 wide.
    EXPECT_NEAR(bounds.getHeight(), 480.0f, 0.01f) << "pointed top: two circumradii high";
    EXPECT_NEAR(bounds.getWidth(), 480.0f * std::sqrt(3.0f) / 2.0f, 0.05f);
    EXPECT_NEAR(bounds.getCentreY(), 360.0f, 0.01f);
    EXPECT_TRUE(emblem.contains(360.0f, 720.0f - 590.0f)) << "on the ring near its top";
    EXPECT_FALSE(emblem.contains(360.0f, 720.0f - 560.0f)) << "between ring and glyph";
    EXPECT_TRUE(emblem.contains(360.0f, 720.0f - 500.0f)) << "the glyph's top";
    EXPECT_FALSE(emblem.contains(360.0f, 720.0f - 380.0f)) << "the glyph's hole";
    EXPECT_TRUE(emblem.contains(420.0f, 720.0f - 290.0f)) << "the tail, where it crosses the glyph";
}

// ---------------------------------------------------------------- Follow button

TEST_F(ComposeDockTest, FollowButtonLightsInItsLayersColour_AboveThreeAsMelody)
{
    ui::FollowButton button;
    // A new Follow button is hidden until its owner shows it, and it does not take keyboard focus.
    EXPECT_FALSE(button.isVisible());
    EXPECT_FALSE(button.getWantsKeyboardFocus());
    EXPECT_EQ(button.text, "Follow");
    EXPECT_EQ(button.layer, 3);
    button.setSize(100, 30);
    // Layers 0..3 each have their own light colour, and layer 7 falls back to the colour of layer
    // 3.
    for (const auto& [layer, colour] : {std::pair{0, 0xFFFF6F95u}, std::pair{1, 0xFF8A6BFFu},
                                        std::pair{2, 0xFF4FD1A5u}, std::pair{3, 0xFF6EA8FFu},
                                        std::pair{7, 0xFF6EA8FFu}}) {
        button.layer = static_cast<std::uint8_t>(layer);
        const juce::Image image = snapshot(button);
        // (14, 15) lies in the light and (6, 15) in the pill beside it, both at mid height.
        EXPECT_EQ(argbAt(image, 14, 15), colour) << layer;
        EXPECT_EQ(argbAt(image, 6, 15), 0xFF0C0C0Fu) << "the pill around the light";
    }
    button.hover = true;
    // Hover and press each make the pill brighter.
    EXPECT_EQ(argbAt(snapshot(button), 6, 15), 0xFF17171Au);
    button.pressed = true;
    EXPECT_EQ(argbAt(snapshot(button), 6, 15), 0xFF222224u);
}

TEST_F(ComposeDockTest, FollowButtonSetsItsTextFromX24)
{
    ui::FollowButton button;
    button.setSize(160, 30);
    button.text = "Follow: Bass, Arp";
    const auto lines = button.textLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Follow: Bass, Arp");
    // The text box starts at x 24 and ends 10 px before the right edge, 160 - 24 - 10 = 126 wide.
    // It is 12 px high, centred in 30 px at y 9.
    EXPECT_EQ(lines[0].box, juce::Rectangle<float>(24.0f, 9.0f, 126.0f, 12.0f));
    EXPECT_EQ(lines[0].justification, juce::Justification::centredLeft);
    const juce::Image image = snapshot(button);
    // Text colour appears only to the right of x 24, never over the light.
    EXPECT_TRUE(hasColour(image, {24, 0, 126, 30}, 0xFFEFEDF5u, 24));
    EXPECT_FALSE(hasColour(image, {0, 0, 24, 30}, 0xFFEFEDF5u, 24));

    // Too long for one line: two whole lines at the full size, stacked about
    // the middle.
    button.setSize(120, 48);
    // At 120 px the text no longer fits the 86 px box, so it breaks at a word into two full-size
    // lines that meet at y 24, the middle of the 48 px button.
    const auto two = button.textLines();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].text, "Follow: Bass,");
    EXPECT_EQ(two[1].text, "Arp");
    for (const auto& line : two) {
        EXPECT_TRUE(ui::fitsAcross(line)) << line.text;
        EXPECT_EQ(line.font.getHeight(), 12.0f);
        EXPECT_EQ(line.box.getX(), 24.0f);
    }
    EXPECT_EQ(two[0].box.getBottom(), 24.0f);
    EXPECT_EQ(two[1].box.getY(), 24.0f);

    button.setSize(20, 30);
    // A width of 20 leaves nothing after x 24, and the box width stops at 0.
    EXPECT_EQ(button.textLines()[0].box.getWidth(), 0.0f);
}

TEST_F(ComposeDockTest, FollowButtonClicksOnlyOnAReleaseInsideAfterAPressInside)
{
    ui::FollowButton button;
    button.setSize(100, 30);
    int clicks = 0;
    // at builds an event with no buttons held whose press point is the button's centre.
    const auto at = [&](float x, float y) { return mouseEvent(button, {x, y}, {}, {50.0f, 15.0f}); };
    const auto down = [&] { button.mouseDown(mouseEvent(button, {50, 15}, juce::ModifierKeys::leftButtonModifier, {50, 15})); };

    // With no onClick set, the press and release pass without anything being counted.
    down();
    button.mouseUp(at(50, 15));
    EXPECT_EQ(clicks, 0) << "no callback set: skipped";
    button.onClick = [&] { ++clicks; };

    button.mouseEnter(at(50, 15));
    EXPECT_TRUE(button.hover);
    down();
    EXPECT_TRUE(button.pressed);
    // (99, 29) is the last pixel inside 100 x 30, so this release counts as a click.
    button.mouseUp(at(99, 29));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed);

    down();
    // Leaving the button clears pressed as well as hover, so the later release outside cannot
    // click.
    button.mouseExit(at(150, 15));
    EXPECT_FALSE(button.hover);
    EXPECT_FALSE(button.pressed);
    button.mouseUp(at(150, 15));
    EXPECT_EQ(clicks, 1) << "press, leave, release outside";

    down();
    // x 100 is one past the right edge of a 100 px button.
    button.mouseUp(at(100, 15));
    EXPECT_EQ(clicks, 1) << "released just right of the button";
    // A second release with no press in between does not click.
    button.mouseUp(at(50, 15));
    EXPECT_EQ(clicks, 1) << "a release without a press";
}

} // namespace
} // namespace qv::test
