#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Icons.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <set>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::inkBounds;
using test::isBlank;
using test::paintImage;

constexpr std::uint32_t iconInk = 0xFFEFEDF5u;

juce::Image iconImage(IconKind kind, int width, int height, juce::Rectangle<float> area)
{
    return paintImage(width, height, [&](juce::Graphics& g) { drawIcon(g, kind, area, iconInk); });
}

juce::Image iconImage(IconKind kind, int size)
{
    return iconImage(kind, size, size, {0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)});
}

bool transparentAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha() == 0;
}

TEST(IconsTest, KindsOutsideTheSetAndEmptyRectanglesDrawNothing)
{
    for (const IconKind kind : {-1, 37, 100, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(isBlank(iconImage(kind, 24))) << kind;
        const auto shape = iconShape(kind, {0.0f, 0.0f, 24.0f, 24.0f});
        EXPECT_TRUE(shape.stroke.isEmpty() && shape.fill.isEmpty()) << kind;
        EXPECT_FALSE(isPathIcon(kind)) << kind;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const IconKind kind : {icon::dice, icon::pointer}) {
        for (const auto area : {juce::Rectangle<float>(4.0f, 4.0f, 0.0f, 16.0f), juce::Rectangle<float>(4.0f, 4.0f, 16.0f, 0.0f),
                                juce::Rectangle<float>(4.0f, 4.0f, -8.0f, 16.0f), juce::Rectangle<float>(4.0f, 4.0f, nan, 16.0f)})
            EXPECT_TRUE(isBlank(iconImage(kind, 24, 24, area))) << kind;
    }
}

TEST(IconsTest, EveryKindDrawsInsideItsCentredSquareInItsFamilysLineWidth)
{
    const std::set<IconKind> pathKinds = {10, 11, 12, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    const std::set<IconKind> filledLineKinds = {0, 4, 5, 6, 7, 9, 17, 18, 36};
    for (IconKind kind = 0; kind < iconKindCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(isPathIcon(kind), pathKinds.count(kind) == 1);

        // 24 px: something is drawn, in the colour.
        const auto full = iconImage(kind, 24);
        EXPECT_FALSE(isBlank(full));

        // A wide rectangle: the icon is the 20 px square centred in it, so
        // every pixel lies in x 13..32 of the 40 x 20 rectangle at (3, 5).
        const auto wide = iconImage(kind, 48, 32, {3.0f, 5.0f, 40.0f, 20.0f});
        const auto bounds = inkBounds(wide);
        EXPECT_TRUE(juce::Rectangle<int>(13, 5, 20, 20).contains(bounds)) << bounds.toString();
        // A tall one centres vertically.
        const auto tall = inkBounds(iconImage(kind, 32, 48, {5.0f, 3.0f, 20.0f, 40.0f}));
        EXPECT_TRUE(juce::Rectangle<int>(5, 13, 20, 20).contains(tall)) << tall.toString();

        // Path icons: only stroked, 1.7 grid units of 24; line icons 1.5 of 16,
        // with a filled part exactly where their table has one.
        const auto shape = iconShape(kind, {0.0f, 0.0f, 48.0f, 48.0f});
        EXPECT_FALSE(shape.stroke.isEmpty() && shape.fill.isEmpty());
        if (isPathIcon(kind)) {
            EXPECT_FLOAT_EQ(shape.lineWidth, 1.7f * 2.0f);
            EXPECT_TRUE(shape.fill.isEmpty());
        } else {
            EXPECT_FLOAT_EQ(shape.lineWidth, 1.5f * 3.0f);
            EXPECT_EQ(!shape.fill.isEmpty(), filledLineKinds.count(kind) == 1);
            EXPECT_EQ(shape.stroke.isEmpty(), kind == icon::pointer); // the pointer is only filled
        }
    }
}

TEST(IconsTest, IconsArePlacedAndScaledOnTheirGrid)
{
    // Straight-edged icons whose outline bounds are their grid coordinates
    // times the scale, moved to the square's corner.
    struct Case {
        IconKind kind;
        juce::Rectangle<float> grid; // in grid units
        float unit;                  // px per grid unit in a 48 px square
    };
    const Case cases[] = {
        {icon::staircase, {3.0f, 7.0f, 18.0f, 12.0f}, 2.0f}, // "M3 19h4v-4h4v-4h4V7h6"
        {icon::download, {4.0f, 3.0f, 16.0f, 17.0f}, 2.0f},
        {icon::play, {7.0f, 4.5f, 12.5f, 15.0f}, 2.0f},
        {icon::stop, {6.0f, 6.0f, 12.0f, 12.0f}, 2.0f},
        {icon::dice, {4.0f, 4.0f, 16.0f, 16.0f}, 2.0f},
        {icon::verticalArrows, {8.0f, 3.0f, 8.0f, 18.0f}, 2.0f},
        {icon::chevronLeft, {5.5f, 3.5f, 4.5f, 9.0f}, 3.0f},
        {icon::fitClip, {2.0f, 2.0f, 12.0f, 12.0f}, 3.0f},
        {icon::split, {2.5f, 1.5f, 11.0f, 13.0f}, 3.0f},
    };
    const juce::Point<float> corner{10.0f, 20.0f}; // square of a 48 x 68 rectangle at (10, 0)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto shape = iconShape(c.kind, {10.0f, 0.0f, 48.0f, 88.0f});
        const auto expected = (c.grid * c.unit) + corner;
        const auto bounds = shape.stroke.getBounds();
        EXPECT_NEAR(bounds.getX(), expected.getX(), 1e-3);
        EXPECT_NEAR(bounds.getY(), expected.getY(), 1e-3);
        EXPECT_NEAR(bounds.getWidth(), expected.getWidth(), 1e-3);
        EXPECT_NEAR(bounds.getHeight(), expected.getHeight(), 1e-3);
    }
}

TEST(IconsTest, StrokeWidthsAndFilledPartsShowInThePixels)
{
    // Staircase at 48 px: the first tread "M3 19h4" is a line at y 38 of
    // 3.4 px, so rows 37 and 38 are fully inked and rows 35 and 40 are clear.
    const auto stairs = iconImage(icon::staircase, 48);
    EXPECT_TRUE(argbNear(argbAt(stairs, 10, 37), iconInk, 0));
    EXPECT_TRUE(argbNear(argbAt(stairs, 10, 38), iconInk, 0));
    EXPECT_TRUE(transparentAt(stairs, 10, 35));
    EXPECT_TRUE(transparentAt(stairs, 10, 40));

    // Split at 32 px: the dash (8, 1.5)-(8, 4) becomes x 16, 3 px wide.
    const auto split = iconImage(icon::split, 32);
    EXPECT_TRUE(argbNear(argbAt(split, 15, 5), iconInk, 0));
    EXPECT_TRUE(argbNear(argbAt(split, 16, 5), iconInk, 0));
    EXPECT_TRUE(transparentAt(split, 13, 5));
    EXPECT_TRUE(transparentAt(split, 18, 5));

    // Path icons are outlines only: the die's middle and the note heads'
    // centres stay empty, the die's pips (stroked tiny circles) are solid.
    const auto die = iconImage(icon::dice, 48);
    EXPECT_TRUE(transparentAt(die, 24, 24));
    EXPECT_TRUE(argbNear(argbAt(die, 18, 18), iconInk, 8)); // pip centred on (9, 9), a dot
    EXPECT_TRUE(argbNear(argbAt(die, 24, 7), iconInk, 0)); // the frame's top, y 8 +- 1.7
    EXPECT_TRUE(transparentAt(die, 24, 5));
    EXPECT_TRUE(transparentAt(die, 24, 10));
    const auto notes = iconImage(icon::notes, 48);
    EXPECT_TRUE(transparentAt(notes, 13, 36)); // head (4, 15.5, 5, 5) centred on (6.5, 18)
    EXPECT_TRUE(argbNear(argbAt(notes, 13, 31), iconInk, 0));

    // Line icons fill their fill part: the bar joining two blocks, the
    // target's centre dot; the corner brackets leave the middle empty.
    EXPECT_TRUE(argbNear(argbAt(iconImage(icon::join, 48), 24, 24), iconInk, 0));
    EXPECT_TRUE(argbNear(argbAt(iconImage(icon::target, 48), 24, 24), iconInk, 0));
    EXPECT_TRUE(transparentAt(iconImage(icon::fitClip, 48), 24, 24));
    const auto pointer = iconImage(icon::pointer, 48);
    EXPECT_TRUE(argbNear(argbAt(pointer, 16, 24), iconInk, 0)); // inside the arrow's body
}

TEST(IconsTest, CurvedArrowsPointTheirOwnWay)
{
    // Undo's arrow head is at the left (x 8 of 24), redo's at the right (x 16).
    const auto undo = iconShape(icon::undo, {0.0f, 0.0f, 24.0f, 24.0f}).stroke.getBounds();
    const auto redo = iconShape(icon::redo, {0.0f, 0.0f, 24.0f, 24.0f}).stroke.getBounds();
    EXPECT_NEAR(undo.getX(), 8.0f, 1e-3);
    EXPECT_NEAR(redo.getRight(), 16.0f, 1e-3);
    EXPECT_GT(undo.getRight(), 18.0f); // the arc bulges to the right
    EXPECT_LT(redo.getX(), 6.0f);
}

} // namespace
} // namespace qv::ui
