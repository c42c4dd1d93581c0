#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/LabeledBar.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

using test::argbAt;
using test::inkBounds;
using test::mouseEvent;
using test::paintImage;
using test::sameImages;
using test::snapshot;
using test::strongestPixel;

// A bar with a percent value text "<prefix><percent>", painted with the
// focus and hot flags given (paint() reads them from the window).
class PosedBar final : public LabeledBar {
public:
    PosedBar(const juce::String& captionText, const juce::String& prefix, double value)
    {
        caption = captionText;
        setRange(0.0, 1.0);
        setValue(value, juce::dontSendNotification);
        textFromValueFunction = [prefix](double v) { return prefix + juce::String(percentText(v)); };
    }

    juce::Image paintPosed(int w, int h, bool focused = false, bool hot = false)
    {
        setSize(w, h);
        return paintImage(w, h, [&](juce::Graphics& g) { paintBar(g, focused, hot); });
    }
};

class LabeledBarTest : public test::UiFontsTest {};

TEST_F(LabeledBarTest, ConstructorSettings)
{
    LabeledBar bar;
    EXPECT_TRUE(bar.caption.isEmpty());
    EXPECT_EQ(bar.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(bar.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = bar.getRotaryParameters();
    EXPECT_NEAR(rotary.startAngleRadians, 3.926991f, 1e-6f);
    EXPECT_NEAR(rotary.endAngleRadians, 8.639380f, 1e-6f);
    EXPECT_TRUE(rotary.stopAtEnd);
    EXPECT_EQ(bar.getMouseDragSensitivity(), 150);
    EXPECT_TRUE(bar.getWantsKeyboardFocus());
}

TEST_F(LabeledBarTest, ShiftDragsFinely)
{
    // 150 px per range, 600 px with Shift; a disabled bar ignores the drag.
    LabeledBar bar;
    bar.setRange(0.0, 1.0);
    bar.setBounds(0, 0, 120, 40);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    bar.mouseDown(mouseEvent(bar, {18, 20}, left, {18, 20}));
    bar.mouseDrag(mouseEvent(bar, {18, -10}, left, {18, 20}));
    EXPECT_NEAR(bar.getValue(), 0.2, 1e-9);
    bar.mouseUp(mouseEvent(bar, {18, -10}, {}, {18, 20}));

    bar.setValue(0.0);
    bar.mouseDown(mouseEvent(bar, {18, 20}, shift, {18, 20}));
    EXPECT_EQ(bar.getMouseDragSensitivity(), 600);
    bar.mouseDrag(mouseEvent(bar, {18, -10}, shift, {18, 20}));
    EXPECT_NEAR(bar.getValue(), 0.05, 1e-9);
    bar.mouseUp(mouseEvent(bar, {18, -10}, {}, {18, 20}));

    bar.setValue(0.0);
    bar.setEnabled(false);
    bar.mouseDown(mouseEvent(bar, {18, 20}, left, {18, 20}));
    bar.mouseDrag(mouseEvent(bar, {18, -10}, left, {18, 20}));
    EXPECT_EQ(bar.getValue(), 0.0);
}

TEST_F(LabeledBarTest, CaptionLineOnlyWhenTheValueTextBeginsWithIt)
{
    struct Case {
        const char* caption;
        const char* text;
        bool shown;
        const char* value;
    };
    const Case cases[] = {
        {"Energy", "Energy 40 %", true, "40 %"},
        {"Energy", "ENERGY  40 % ", true, "40 %"},
        {"Swing", "Swingy 3", true, "y 3"}, // a plain prefix test, as the text is built by the owner
        {"Energy", "Energy", true, ""},
        {"Humanize", "Feel 65 %", false, "Feel 65 %"},
        {"Energy", "Ener", false, "Ener"},
        {"", "40 %", false, "40 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto texts = splitBarText(juce::String::fromUTF8(c.caption), juce::String::fromUTF8(c.text));
        EXPECT_EQ(texts.captionShown, c.shown);
        EXPECT_EQ(texts.value, c.value);
    }
}

TEST_F(LabeledBarTest, RingSizeFollowsTheHeight)
{
    struct Case {
        int height;
        juce::Rectangle<float> ring;
    };
    const Case cases[] = {
        {40, {2, 4, 32, 32}}, {20, {2, 1, 18, 18}},  {18, {2, 1, 16, 16}},
        {10, {2, -3, 16, 16}}, {80, {2, 24, 32, 32}}, {33, {2, 1, 31, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(labeledBarRing(c.height), c.ring);
    }

    // A bar narrower than the ring + 22 px shows only the ring: exactly the
    // knob ring of its box, value arc in the accent.
    for (const int h : {40, 20}) {
        SCOPED_TRACE(h);
        PosedBar bar("Energy", "Energy ", 0.4);
        const auto box = labeledBarRing(h);
        const int narrow = static_cast<int>(box.getWidth()) + 21;
        const auto ring = paintImage(narrow, h, [&](juce::Graphics& g) {
            const auto& rotary = bar.getRotaryParameters();
            drawKnobRing(g, box, 0.4f, rotary.startAngleRadians, rotary.endAngleRadians, palette::accent, 1.0f);
        });
        EXPECT_TRUE(sameImages(bar.paintPosed(narrow, h), ring));
        EXPECT_FALSE(sameImages(bar.paintPosed(narrow + 1, h).getClippedImage({0, 0, narrow, h}), ring))
            << "one pixel wider, the text column starts";
    }
}

TEST_F(LabeledBarTest, CaptionAboveTheValueOrTheValueCentred)
{
    // 140 x 40: ring 32, text column from x 42; D = 16. With the caption the
    // block is 29 px high from y 5.5 (caption 5.5 .. 16.5, value 18.5 ..
    // 34.5); without it the value box is 12 .. 28.
    const juce::Rectangle<int> column(42, 0, 98, 40);
    PosedBar withCaption("Energy", "Energy ", 0.4);
    const auto both = withCaption.paintPosed(140, 40);
    const auto captionInk = inkBounds(both, {42, 0, 98, 17});
    const auto valueInk = inkBounds(both, {42, 18, 98, 22});
    ASSERT_TRUE(captionInk && valueInk);
    EXPECT_GE(captionInk->getY(), 5);
    EXPECT_LE(captionInk->getX(), 44) << "left-aligned";
    EXPECT_LE(valueInk->getBottom(), 35);
    EXPECT_NEAR(valueInk->getCentreX(), 42 + 29, 2) << "centred in the 58 px value box";
    EXPECT_TRUE(test::argbNear(strongestPixel(both, *captionInk), palette::caption, 12));

    PosedBar whole("Humanize", "Feel ", 0.65);
    const auto alone = whole.paintPosed(140, 40);
    const auto ink = inkBounds(alone, column);
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->getY(), 12);
    EXPECT_LE(ink->getBottom(), 28);
    EXPECT_NEAR(ink->getCentreY(), 20, 2);

    // A value too wide for its box shrinks (to 9 px at least) and is cut
    // inside the 58 px box, never drawn past it.
    PosedBar wide("Humanize", "Humanize 100 % of 100 % of ", 1.0);
    const auto cut = inkBounds(wide.paintPosed(140, 40), {42, 18, 98, 22});
    ASSERT_TRUE(cut);
    EXPECT_GE(cut->getX(), 42);
    EXPECT_LE(cut->getRight(), 42 + 58);
}

TEST_F(LabeledBarTest, HotFocusedAndDisabledLooks)
{
    PosedBar bar("Swing", "Swing ", 0.12);
    const juce::Rectangle<int> captionBand(42, 5, 98, 12);
    // The caption brightens while the mouse is over the bar.
    const auto cold = strongestPixel(bar.paintPosed(140, 40), captionBand);
    const auto hot = strongestPixel(bar.paintPosed(140, 40, false, true), captionBand);
    EXPECT_LE(juce::Colour(cold).getRed(), 0xB0);
    EXPECT_GT(juce::Colour(hot).getRed(), 0xD0);

    // Focus ring: a circle round (1, 3, 34, 34); the ring itself starts at x 6.
    const auto focused = bar.paintPosed(140, 40, true);
    EXPECT_GT(focused.getPixelAt(1, 20).getAlpha(), 100);
    EXPECT_EQ(bar.paintPosed(140, 40).getPixelAt(1, 20).getAlpha(), 0);
    EXPECT_TRUE(test::argbNear(argbAt(focused, 1, 20) | 0xFF000000u, palette::accent, 40));

    // Disabled: ring, caption and value at 0.4, no focus ring.
    bar.setEnabled(false);
    const auto dim = bar.paintPosed(140, 40, true, true);
    const auto dimRing = paintImage(140, 40, [&](juce::Graphics& g) {
        const auto& rotary = bar.getRotaryParameters();
        drawKnobRing(g, labeledBarRing(40), 0.12f, rotary.startAngleRadians, rotary.endAngleRadians,
                     palette::accent, 0.4f);
    });
    EXPECT_TRUE(sameImages(dim.getClippedImage({0, 0, 42, 40}), dimRing.getClippedImage({0, 0, 42, 40})));
    for (int y = 0; y < 40; ++y)
        for (int x = 42; x < 140; ++x)
            ASSERT_LE(dim.getPixelAt(x, y).getAlpha(), 103) << x << ", " << y;
    EXPECT_NEAR(juce::Colour(strongestPixel(dim, captionBand)).getAlpha(), 102, 4);
    EXPECT_LE(juce::Colour(strongestPixel(dim, captionBand)).getRed(), 0xB0) << "not hot while disabled";

    // paint() takes focus and hover from the component: neither here.
    bar.setEnabled(true);
    EXPECT_TRUE(sameImages(snapshot(bar), bar.paintPosed(140, 40)));
}

} // namespace
} // namespace qv::ui
