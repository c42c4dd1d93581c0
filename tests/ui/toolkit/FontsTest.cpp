/*
 * Tests the font helpers. uiFont and displayFont build fonts from typefaces held in two global
 * arrays, uiTypefaces and displayTypefaces, which the load functions fill slot by slot. When a
 * slot is empty the helpers fall back: uiFont to the default sans-serif font, bold to the regular
 * face, and displayFont to the bold interface font. The fixture empties both arrays before and
 * after each test, so one test's loads never reach another. textWidth is checked against the ink
 * that is actually painted.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::ui {
namespace {

// Every test starts with empty holders, as before the editor's first load.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override { clearHolders(); }
    void TearDown() override { clearHolders(); }

    static void clearHolders()
    {
        // Filling with null drops the arrays' references; fonts made earlier keep their own, as a
        // later test shows.
        uiTypefaces().fill(nullptr);
        displayTypefaces().fill(nullptr);
    }
};

TEST_F(FontsTest, BeforeAnyLoadGivesTheDefaultFontOfTheHeight)
{
    const auto regular = uiFont(13.0f, false);
    const auto bold = uiFont(13.0f, true);
    // Before any load, bold is the default sans-serif font with its bold flag set.
    EXPECT_EQ(regular.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(regular.getHeight(), 13.0f);
    EXPECT_FALSE(regular.isBold());
    EXPECT_EQ(bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(bold.getHeight(), 13.0f);
    EXPECT_TRUE(bold.isBold());
    // Display text falls back to the bold interface font.
    EXPECT_TRUE(displayFont(20.0f).isBold());
    EXPECT_FLOAT_EQ(displayFont(20.0f).getHeight(), 20.0f);
}

TEST_F(FontsTest, LoadedFacesAreComfortaaAndBoldIsTheMediumFace)
{
    loadUiTypefaces();
    // Stops here if the faces failed to load, so the later checks never compare against a null
    // face.
    ASSERT_NE(uiTypefaces()[uiRegular], nullptr);
    ASSERT_NE(uiTypefaces()[uiMedium], nullptr);

    const auto regular = uiFont(12.0f, false);
    EXPECT_EQ(regular.getTypefaceName(), "Comfortaa");
    EXPECT_EQ(regular.getTypefaceStyle(), "Regular");
    EXPECT_EQ(regular.getTypefacePtr(), uiTypefaces()[uiRegular]);
    EXPECT_FLOAT_EQ(regular.getHeight(), 12.0f);

    const auto bold = uiFont(12.0f, true);
    EXPECT_EQ(bold.getTypefaceName(), "Comfortaa");
    EXPECT_EQ(bold.getTypefaceStyle(), "Medium");
    EXPECT_EQ(bold.getTypefacePtr(), uiTypefaces()[uiMedium]);
    EXPECT_FALSE(bold.isBold()) << "bold is the medium face, never a synthesised bold";
    EXPECT_FLOAT_EQ(bold.getHeight(), 12.0f);
}

TEST_F(FontsTest, BoldWithOnlyTheRegularFaceLoadedGivesTheRegularFace)
{
    loadUiTypefaces();
    // With only the medium slot emptied, bold falls back to the regular face and sets no bold
    // flag.
    uiTypefaces()[uiMedium] = nullptr;
    const auto bold = uiFont(14.0f, true);
    EXPECT_EQ(bold.getTypefacePtr(), uiTypefaces()[uiRegular]);
    EXPECT_EQ(bold.getTypefaceStyle(), "Regular");
    EXPECT_FALSE(bold.isBold());
}

TEST_F(FontsTest, DisplayFacesFillTheirSlotsInOrder)
{
    loadDisplayTypefaces();
    const auto& faces = displayTypefaces();
    ASSERT_NE(faces[displayDotoBold], nullptr);
    ASSERT_NE(faces[displayDotoMedium], nullptr);
    ASSERT_NE(faces[displaySemiBold], nullptr);
    EXPECT_EQ(faces[displayDotoBold]->getName(), "Doto");
    EXPECT_EQ(faces[displayDotoBold]->getStyle(), "Bold");
    EXPECT_EQ(faces[displayDotoMedium]->getName(), "Doto");
    EXPECT_EQ(faces[displayDotoMedium]->getStyle(), "Medium");
    EXPECT_EQ(faces[displaySemiBold]->getName(), "Comfortaa");
    EXPECT_EQ(faces[displaySemiBold]->getStyle(), "SemiBold");

    const auto wordMark = displayFont(20.0f);
    EXPECT_EQ(wordMark.getTypefacePtr(), faces[displaySemiBold]);
    EXPECT_FLOAT_EQ(wordMark.getHeight(), 20.0f);

    // Without the SemiBold face, display text is the interface font, bold.
    loadUiTypefaces();
    // With the SemiBold slot empty, displayFont uses the loaded medium interface face.
    displayTypefaces()[displaySemiBold] = nullptr;
    EXPECT_EQ(displayFont(12.0f).getTypefacePtr(), uiTypefaces()[uiMedium]);
}

TEST_F(FontsTest, ALaterLoadReplacesTheFacesAndEarlierFontsKeepTheirs)
{
    loadUiTypefaces();
    // A Typeface::Ptr keeps the first face alive after its slot is refilled; the later comparisons
    // are by object identity.
    const juce::Typeface::Ptr first = uiTypefaces()[uiRegular];
    const auto earlier = uiFont(12.0f, false);
    loadUiTypefaces();
    // A second load makes new typeface objects rather than reusing the old ones.
    EXPECT_NE(uiTypefaces()[uiRegular], first);
    EXPECT_EQ(earlier.getTypefacePtr(), first);
    EXPECT_EQ(uiFont(12.0f, false).getTypefacePtr(), uiTypefaces()[uiRegular]);
}

// The rightmost painted column of a line of text drawn at x = 0.
int rightmostInk(const juce::Font& font, const juce::String& text)
{
    // A transparent 400 × 40 ARGB image; the text's baseline is at y 30.
    juce::Image image(juce::Image::ARGB, 400, 40, true);
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawSingleLineText(text, 0, 30);
    }
    // Stays -1 when nothing is painted.
    int rightmost = -1;
    // Columns are scanned left to right, keeping the last one with any pixel of nonzero alpha.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                rightmost = x;
    return rightmost;
}

TEST_F(FontsTest, MeasuredWidthMatchesWhatIsPainted)
{
    loadUiTypefaces();
    for (const bool bold : {false, true}) {
        for (const float height : {10.0f, 12.0f, 15.0f, 21.0f}) {
            const auto font = uiFont(height, bold);
            const juce::String text = "Compose Arp 50 %";
            const float width = textWidth(font, text);
            const int ink = rightmostInk(font, text);
            SCOPED_TRACE(juce::String(height) + (bold ? " bold" : " regular"));
            // The ink may run at most one pixel past the rounded-up width, and may end up to 4 px
            // short of it.
            EXPECT_LE(ink, static_cast<int>(std::ceil(width)) + 1);
            EXPECT_GE(ink, static_cast<int>(width) - 4);
        }
    }
    EXPECT_FLOAT_EQ(textWidth(uiFont(12.0f, false), ""), 0.0f);
    // Widths scale with the height.
    const float small = textWidth(uiFont(12.0f, false), "Melody");
    const float large = textWidth(uiFont(24.0f, false), "Melody");
    // Doubling the height doubles the width, to within 2 %.
    EXPECT_NEAR(large, 2.0f * small, 0.02f * large);
}

} // namespace
} // namespace qv::ui
