/*
 * Checks word layout, line placement and the fit test through fixed cases with a 12 px font.
 * Layouts must wrap at blanks, squeeze within minScale, then shrink by whole pixels to an 8 px
 * floor. placeLines must stack lines of one font height from the top or around the middle of a
 * box.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/TextFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::ui {
namespace {

class TextFitTest : public test::UiFontsTest {};

// Copies the StringArray into a vector so EXPECT_EQ can compare it and print it.
std::vector<juce::String> linesOf(const WordLayout& layout)
{
    return {layout.lines.begin(), layout.lines.end()};
}

TEST_F(TextFitTest, LayoutWordsBreaksBetweenWordsAndStepsDownBeforeShortening)
{
    const juce::Font font = uiFont(12.0f, false);
    // Widths in the cases are set relative to this measured one-line width.
    const float pick = textWidth(font, "Pick a form");
    struct Case {
        const char* name;
        juce::String text;
        float width;
        int maxLines;
        float minScale;
        std::vector<juce::String> lines;
        float height;
        bool shortened;
    };
    // At 0.95 of the width with minScale 0.9, a horizontal squeeze fits, so the height stays 12.
    // At 0.85 with no squeeze allowed, the height steps down to 10 px. Past the 8 px floor, the
    // leftover words go onto the last line and shortened is set.
    const Case cases[] = {
        {"fits on one line", "Pick a form", pick + 1.0f, 1, 1.0f, {"Pick a form"}, 12.0f, false},
        {"wraps at a blank", "Pick a form", pick - 1.0f, 2, 1.0f, {"Pick a", "form"}, 12.0f, false},
        {"squeezes before it shrinks", "Pick a form", pick * 0.95f, 1, 0.9f, {"Pick a form"}, 12.0f, false},
        {"shrinks a pixel at a time", "Pick a form", pick * 0.85f, 1, 1.0f, {"Pick a form"}, 10.0f, false},
        {"keeps its own line breaks", "Not used.\nPick a form", 400.0f, 3, 1.0f, {"Not used.", "Pick a form"}, 12.0f,
         false},
        {"never below 8 px: the rest on the last line", "Pick a form with this letter", 20.0f, 2, 1.0f,
         {"Pick", "a form with this letter"}, 8.0f, true},
    };
    for (const auto& c : cases) {
        const WordLayout layout = layoutWords(c.text, font, c.width, c.maxLines, c.minScale);
        EXPECT_EQ(linesOf(layout), c.lines) << c.name;
        EXPECT_FLOAT_EQ(layout.font.getHeight(), c.height) << c.name;
        EXPECT_EQ(layout.shortened, c.shortened) << c.name;
    }
    // A font already smaller than 8 px is not made larger.
    EXPECT_FLOAT_EQ(layoutWords("Pick a form", uiFont(7.0f, false), 5.0f, 1, 1.0f).font.getHeight(), 7.0f);
}

TEST_F(TextFitTest, PlacedLinesStackFromTheTopOrAroundTheMiddle)
{
    // The layout is built by hand, so placeLines is tested apart from layoutWords.
    WordLayout layout;
    layout.font = uiFont(10.0f, false);
    layout.lines = juce::StringArray{"one", "two"};
    const juce::Rectangle<float> box(4.0f, 20.0f, 50.0f, 40.0f);

    // Each line is one font height (10) tall: the first at the box top (20), the next at 30.
    const auto top = placeLines(layout, box, juce::Justification::centredTop, 0.8f);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].box, juce::Rectangle<float>(4.0f, 20.0f, 50.0f, 10.0f));
    EXPECT_EQ(top[1].box, juce::Rectangle<float>(4.0f, 30.0f, 50.0f, 10.0f));
    EXPECT_FLOAT_EQ(top[1].minScale, 0.8f);
    EXPECT_TRUE(top[0].justification.testFlags(juce::Justification::horizontallyCentred));

    // Two 10 px lines in a 40 px box at y 20: (40 − 20) / 2 = 10, so they span 30 to 50.
    const auto middle = placeLines(layout, box, juce::Justification::centred, 1.0f);
    EXPECT_FLOAT_EQ(middle[0].box.getY(), 30.0f);
    EXPECT_FLOAT_EQ(middle[1].box.getBottom(), 50.0f);

    // A box exactly as wide as the text fits.
    TextLine line{"one", layout.font, {0.0f, 0.0f, textWidth(layout.font, "one"), 10.0f}};
    EXPECT_TRUE(fitsAcross(line));
    line.box.setWidth(line.box.getWidth() - 1.0f);
    EXPECT_FALSE(fitsAcross(line));
    // With a 0.9 squeeze, the text needs only 0.9 of its width.
    line.minScale = 0.9f;
    EXPECT_TRUE(fitsAcross(line)) << "the painter's squeeze counts";
}

} // namespace
} // namespace qv::ui
