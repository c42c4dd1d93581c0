/*
 * Tests the painting helpers. Colour blending and alpha conversion are checked as pure functions,
 * while the pill, circle and knob-ring fills are painted into offscreen images and probed pixel by
 * pixel. The knob-ring fixture paints into a 48 px square with fixed start and end angles and
 * reads the ring at three clock positions, 18 px from the centre, where the track and value arc
 * can be told apart. Out-of-range, NaN and empty-size inputs are checked to give defined colours
 * or to draw nothing.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Painters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::isBlank;
using test::paintImage;
using test::sameImages;

TEST(PaintersTest, BlendColourRoundsEachChannelAndIsAlwaysOpaque)
{
    struct Case {
        std::uint32_t a, b;
        float t;
        std::uint32_t expected;
    };
    // Worked example for the hovered plate: red 0x2D + (0xFF − 0x2D) × 0.06 = 45 + 11.88 = 56.88,
    // rounded to 57 = 0x3A. Blue 0x39 gives 57 + 11.88 = 68.88, rounded to 69 = 0x45.
    const Case cases[] = {
        {0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF808080u},  // 127.5 + 0.5 -> 128
        {0xFF2D2D39u, 0xFFFFFFFFu, 0.06f, 0xFF3A3A45u}, // the hovered value-button plate
        {0xFF8A6BFFu, 0xFF1A1A23u, 0.0f, 0xFF8A6BFFu},
        {0xFF8A6BFFu, 0xFF1A1A23u, 1.0f, 0xFF1A1A23u},
        {0x00112233u, 0x00445566u, 0.0f, 0xFF112233u},  // alpha 0 inputs: opaque result
        {0x00000000u, 0x00000000u, 0.5f, 0xFF000000u},
        {0xFF7567B2u, 0xFF1A1A23u, 0.35f, 0xFF554C80u}, // a dimmed velocity stem
    };
    for (const auto& c : cases)
        EXPECT_TRUE(argbNear(blendColour(c.a, c.b, c.t), c.expected, 0)) << c.a << " " << c.b << " " << c.t;

    // Far out of range stays defined and opaque.
    EXPECT_EQ(blendColour(0xFF000000u, 0xFFFFFFFFu, 1.0e30f) >> 24, 0xFFu);
    // Only the alpha byte is checked for these inputs, shifted down 24 bits; the colour channels
    // are left unpinned.
    EXPECT_EQ(blendColour(0xFF000000u, 0xFFFFFFFFu, std::numeric_limits<float>::quiet_NaN()) >> 24, 0xFFu);
}

TEST(PaintersTest, AlphaByteRoundsAndClamps)
{
    EXPECT_EQ(alphaByte(-1.0f), 0);
    EXPECT_EQ(alphaByte(0.0f), 0);
    EXPECT_EQ(alphaByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(alphaByte(0.45f), 115); // 114.75
    EXPECT_EQ(alphaByte(0.5f), 128);  // 127.5
    EXPECT_EQ(alphaByte(0.8f), 204);
    EXPECT_EQ(alphaByte(1.0f), 255);
    EXPECT_EQ(alphaByte(3.0f), 255);
    // colourAt replaces the alpha byte with alphaByte(0.5) = 0x80 and keeps the RGB, so the
    // input's 0x12 alpha is dropped.
    EXPECT_TRUE(argbNear(colourAt(0x12345678u, 0.5f).getARGB(), 0x80345678u, 0));
}

TEST(PaintersTest, FillPillFillsWithHalfHeightCornersAndOutlinesOnlyWithAVisibleOutline)
{
    const auto plain = paintImage(60, 20, [](juce::Graphics& g) {
        fillPill(g, {0.0f, 0.0f, 60.0f, 20.0f}, 0xFF2D2D39u, 0);
    });
    EXPECT_TRUE(argbNear(argbAt(plain, 30, 10), 0xFF2D2D39u, 0));
    EXPECT_TRUE(argbNear(argbAt(plain, 30, 0), 0xFF2D2D39u, 0));
    EXPECT_EQ(plain.getPixelAt(0, 0).getAlpha(), 0) << "round ends of radius 10";
    // (1, 2) also lies outside the radius-10 end cap.
    EXPECT_EQ(plain.getPixelAt(1, 2).getAlpha(), 0);

    const auto outlined = paintImage(60, 20, [](juce::Graphics& g) {
        fillPill(g, {0.0f, 0.0f, 60.0f, 20.0f}, 0xFF2D2D39u, 0xFF8A6BFFu);
    });
    // The outline is compared with a tolerance of 2, as its pixels may blend slightly with the
    // fill beneath.
    EXPECT_TRUE(argbNear(argbAt(outlined, 30, 0), 0xFF8A6BFFu, 2));
    EXPECT_TRUE(argbNear(argbAt(outlined, 30, 19), 0xFF8A6BFFu, 2));
    EXPECT_TRUE(argbNear(argbAt(outlined, 30, 10), 0xFF2D2D39u, 0));

    // An outline with alpha 0 but colour bits set draws nothing.
    const auto invisibleOutline = paintImage(60, 20, [](juce::Graphics& g) {
        fillPill(g, {0.0f, 0.0f, 60.0f, 20.0f}, 0xFF2D2D39u, 0x00FF0000u);
    });
    EXPECT_TRUE(sameImages(plain, invisibleOutline));
}

TEST(PaintersTest, FillPillWithoutWidthOrHeightDrawsNothing)
{
    // Zero and negative widths and heights are each tried with a visible fill and outline; every
    // image must stay blank.
    for (const auto r : {juce::Rectangle<float>(4.0f, 4.0f, 0.0f, 10.0f), juce::Rectangle<float>(4.0f, 4.0f, 10.0f, 0.0f),
                         juce::Rectangle<float>(4.0f, 4.0f, -5.0f, 10.0f),
                         juce::Rectangle<float>(4.0f, 4.0f, 10.0f, -5.0f)}) {
        const auto image = paintImage(20, 20, [&](juce::Graphics& g) { fillPill(g, r, 0xFFFFFFFFu, 0xFF8A6BFFu); });
        EXPECT_TRUE(isBlank(image)) << r.toString();
    }
}

TEST(PaintersTest, FillCircleIsCentredOnThePoint)
{
    // The 8 acts as a diameter here: a point 3 px from the centre is filled, while points 5 and 6
    // px away are not.
    const auto image = paintImage(20, 20, [](juce::Graphics& g) { fillCircle(g, 10.0f, 10.0f, 8.0f, 0xFF8A6BFFu); });
    EXPECT_TRUE(argbNear(argbAt(image, 10, 10), 0xFF8A6BFFu, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 7, 10), 0xFF8A6BFFu, 0));
    EXPECT_EQ(image.getPixelAt(10, 4).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(15, 10).getAlpha(), 0);
}

// A 48 px knob box: radius 18, line 4. The ring runs from 7:30 to 4:30.
class KnobRingTest : public ::testing::Test {
protected:
    // 2.35619449 is 3π/4, so the ring sweeps 3π/2 radians. At proportion 0.5 the value arc
    // therefore ends at 0 rad, twelve o'clock, covering nine but not three.
    static constexpr float start = -2.35619449f;
    static constexpr float end = 2.35619449f;

    static juce::Image ring(float proportion, float alpha = 1.0f)
    {
        return paintImage(48, 48, [&](juce::Graphics& g) {
            drawKnobRing(g, {0.0f, 0.0f, 48.0f, 48.0f}, proportion, start, end, 0xFF4FD1A5u, alpha);
        });
    }
    // The ring's pixel at nine, twelve and three o'clock.
    static std::uint32_t nine(const juce::Image& i) { return argbAt(i, 24 - 18, 24); }
    static std::uint32_t twelve(const juce::Image& i) { return argbAt(i, 24, 24 - 18); }
    static std::uint32_t three(const juce::Image& i) { return argbAt(i, 24 + 18, 24); }
};

TEST_F(KnobRingTest, ValueArcCoversTheProportionOverTheTrack)
{
    const auto half = ring(0.5f);
    EXPECT_TRUE(argbNear(nine(half), 0xFF4FD1A5u, 0));
    EXPECT_TRUE(argbNear(three(half), 0xFF44445Au, 0));
    EXPECT_EQ(half.getPixelAt(24, 24).getAlpha(), 0) << "a ring, not a disc";
    EXPECT_EQ(half.getPixelAt(24, 42).getAlpha(), 0) << "the gap at six o'clock";

    const auto empty = ring(0.0f);
    EXPECT_TRUE(argbNear(nine(empty), 0xFF44445Au, 0));
    EXPECT_TRUE(argbNear(twelve(empty), 0xFF44445Au, 0));
    // At or below 0.001 no value arc is drawn at all.
    EXPECT_TRUE(argbNear(argbAt(ring(0.001f), 10, 37), argbAt(empty, 10, 37), 0));

    const auto over = ring(1.7f); // clamped to 1
    EXPECT_TRUE(argbNear(three(over), 0xFF4FD1A5u, 0));
    // A NaN proportion draws no value arc, so nine o'clock shows only the track colour.
    EXPECT_TRUE(argbNear(nine(ring(std::numeric_limits<float>::quiet_NaN())), 0xFF44445Au, 0));
}

TEST_F(KnobRingTest, AlphaAppliesToTrackAndValueButNotTheAccentsOwnAlpha)
{
    const auto faded = ring(0.5f, 0.4f);
    // The track alpha is 0.4 × 255 = 102 = 0x66, with its RGB unchanged.
    EXPECT_TRUE(argbNear(three(faded), 0x6644445Au, 1));
    EXPECT_TRUE(argbNear(nine(faded), 0xA3499A88u, 2)) << "the value at 0x66 over the track at 0x66";
    // Only the width sets the size: a tall box draws the same ring, centred.
    const auto tall = paintImage(48, 80, [](juce::Graphics& g) {
        // The accent is given with a zero alpha byte yet paints at 0xFF, so the ring ignores the
        // colour's own alpha.
        drawKnobRing(g, {0.0f, 0.0f, 48.0f, 80.0f}, 0.5f, start, end, 0x004FD1A5u, 1.0f);
    });
    EXPECT_TRUE(argbNear(argbAt(tall, 24 - 18, 40), 0xFF4FD1A5u, 0));
    // 24 px above the centre lies beyond the ring's outer edge, so the ring did not grow with the
    // 80 px height.
    EXPECT_EQ(tall.getPixelAt(24, 40 - 24).getAlpha(), 0);
}

} // namespace
} // namespace qv::ui
