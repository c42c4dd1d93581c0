/*
 * Checks the custom look-and-feel through its colour table, its font choices and the pixels it
 * paints into offscreen images. The fixture loads the UI typefaces before each test and empties
 * the typeface table afterwards, so font checks compare against the loaded regular face. Each test
 * gets a fresh look-and-feel instance. Painting tests call the draw methods directly on images
 * from paintImage and probe single pixels with exact or tolerance-bounded ARGB comparisons.
 * Component tests attach the look-and-feel and detach it with nullptr when they finish.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::paintImage;

class LookAndFeelTest : public ::testing::Test {
protected:
    void SetUp() override { loadUiTypefaces(); }
    // Every typeface slot is reset to nullptr, so the next test's SetUp starts from an empty table
    // rather than the faces loaded here.
    void TearDown() override { uiTypefaces().fill(nullptr); }

    // The constructor must already have applied the colour scheme: ColourScheme reads the colours
    // before it calls applyColourScheme itself.
    QuorvandelLookAndFeel lookAndFeel;
};

TEST_F(LookAndFeelTest, ColourScheme)
{
    struct Entry {
        int id;
        std::uint32_t argb;
    };
    const Entry table[] = {
        {juce::ResizableWindow::backgroundColourId, 0xFF050507u},
        {juce::DocumentWindow::textColourId, 0xFFEFEDF5u},
        {juce::TextButton::buttonColourId, 0xFF0C0C0Fu},
        {juce::TextButton::buttonOnColourId, 0xFF0C0C0Fu},
        {juce::TextButton::textColourOffId, 0xFFEFEDF5u},
        {juce::TextButton::textColourOnId, 0xFFEFEDF5u},
        {juce::ToggleButton::textColourId, 0xFFEFEDF5u},
        {juce::ToggleButton::tickColourId, 0xFF8A6BFFu},
        {juce::ComboBox::backgroundColourId, 0xFF0C0C0Fu},
        {juce::ComboBox::textColourId, 0xFFEFEDF5u},
        {juce::ComboBox::outlineColourId, 0x00000000u},
        {juce::ComboBox::buttonColourId, 0xFF0C0C0Fu},
        {juce::ComboBox::arrowColourId, 0xFFB9A6FFu},
        {juce::PopupMenu::backgroundColourId, 0x00000000u},
        {juce::PopupMenu::textColourId, 0xFFEFEDF5u},
        {juce::PopupMenu::headerTextColourId, 0xFFB9A6FFu},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xFF8A6BFFu},
        {juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFFu},
        {juce::Label::textColourId, 0xFFEFEDF5u},
        {juce::Label::outlineColourId, 0x00000000u},
        {juce::TextEditor::backgroundColourId, 0xFF0C0C0Fu},
        {juce::TextEditor::textColourId, 0xFFEFEDF5u},
        {juce::TextEditor::outlineColourId, 0xFF1B1B22u},
        {juce::TextEditor::focusedOutlineColourId, 0xFF8A6BFFu},
        {juce::TextEditor::highlightColourId, 0xFF382D63u},
        {juce::TextEditor::highlightedTextColourId, 0xFFEFEDF5u},
        {juce::CaretComponent::caretColourId, 0xFFB9A6FFu},
        {juce::ScrollBar::thumbColourId, 0xFF5D5C69u},
        {juce::TooltipWindow::backgroundColourId, 0xFF050507u},
        {juce::TooltipWindow::textColourId, 0xFFEFEDF5u},
        {juce::TooltipWindow::outlineColourId, 0x00000000u},
    };
    // The count check makes sure a dropped row fails the test, instead of letting the loop below
    // pass with fewer checks.
    ASSERT_EQ(std::size(table), 31u);
    for (const auto& e : table)
        EXPECT_TRUE(argbNear(lookAndFeel.findColour(e.id).getARGB(), e.argb, 0)) << "colour id 0x" << std::hex << e.id;

    // Ids outside the table keep the dark scheme's colours; applying again
    // changes nothing.
    const juce::LookAndFeel_V4 base;
    for (const int id : {int{juce::Slider::thumbColourId}, int{juce::Slider::trackColourId}, int{juce::ListBox::backgroundColourId}})
        EXPECT_EQ(lookAndFeel.findColour(id), base.findColour(id));
    lookAndFeel.applyColourScheme();
    for (const auto& e : table)
        EXPECT_TRUE(argbNear(lookAndFeel.findColour(e.id).getARGB(), e.argb, 0));
}

TEST_F(LookAndFeelTest, FontsIgnoreTheComponents)
{
    juce::TextButton button("Go");
    // The 40 px button height is passed to show that it does not scale the font: the result stays
    // 12 px.
    EXPECT_FLOAT_EQ(lookAndFeel.getTextButtonFont(button, 40).getHeight(), 12.0f);
    juce::ComboBox box;
    EXPECT_FLOAT_EQ(lookAndFeel.getComboBoxFont(box).getHeight(), 12.0f);
    juce::Label label("caption", "Caption");
    // The label's own 20 px font is set only to be ignored: getLabelFont still returns 12 px in
    // the regular UI face.
    label.setFont(juce::Font(20.0f));
    const auto labelFont = lookAndFeel.getLabelFont(label);
    EXPECT_FLOAT_EQ(labelFont.getHeight(), 12.0f);
    EXPECT_EQ(labelFont.getTypefacePtr(), uiTypefaces()[uiRegular]);
    const auto menuFont = lookAndFeel.getPopupMenuFont();
    // Popup menus use 13 px, one pixel larger than the 12 px used by buttons, combo boxes and
    // labels.
    EXPECT_FLOAT_EQ(menuFont.getHeight(), 13.0f);
    EXPECT_EQ(menuFont.getTypefacePtr(), uiTypefaces()[uiRegular]);
}

TEST_F(LookAndFeelTest, LabelPaintsAt12PxWhateverItsFont)
{
    auto paintLabel = [&](float height) {
        juce::Label label("caption", "Chords 1");
        label.setFont(juce::Font(height));
        label.setLookAndFeel(&lookAndFeel);
        label.setBounds(0, 0, 120, 30);
        const auto image = test::snapshot(label);
        label.setLookAndFeel(nullptr);
        return image;
    };
    const auto at20 = paintLabel(20.0f);
    const auto at12 = paintLabel(12.0f);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            // Identical pixels at 20 px and 12 px show that the label's own font height never
            // reaches its painting.
            ASSERT_EQ(argbAt(at20, x, y), argbAt(at12, x, y)) << x << "," << y;
            inked += at20.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        }
    // The ink count guards against both snapshots being blank, which would also compare equal.
    EXPECT_GT(inked, 20);
}

TEST_F(LookAndFeelTest, ComboBoxTextPosition)
{
    juce::ComboBox box;
    box.setLookAndFeel(&lookAndFeel);
    box.setBounds(0, 0, 120, 24); // resizing positions the text
    juce::Label* label = nullptr;
    // The combo box draws its text with an internal Label child, found here by type; if there were
    // several, the last one would win.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*>(child))
            label = l;
    ASSERT_NE(label, nullptr);
    // The width 102 = 120 − 18 leaves room on the right for the arrow, and the height 22 = 24 − 2
    // insets the text by 1 px at the top and bottom.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 1, 102, 22));
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0, 7, 0, 0));
    // A minimum horizontal scale of 0.8 lets long item text squeeze to 80 % of its width before
    // the label shortens it.
    EXPECT_FLOAT_EQ(label->getMinimumHorizontalScale(), 0.8f);
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 12.0f);
    box.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeelTest, ComboBoxPillPlateAndDisabledArrow)
{
    // The button area passed in is x 100..120. Painting onto opaque black makes the translucent
    // disabled plate come out as a predictable opaque blend.
    auto paintBox = [&](juce::ComboBox& box, bool down) {
        return paintImage(
            120, 24,
            [&](juce::Graphics& g) { lookAndFeel.drawComboBox(g, 120, 24, down, 100, 0, 20, 24, box); },
            0xFF000000u);
    };
    juce::ComboBox box;
    box.setSize(120, 24);
    auto image = paintBox(box, false);
    EXPECT_TRUE(argbNear(argbAt(image, 30, 12), 0xFF0C0C0Fu, 0));
    EXPECT_TRUE(argbNear(argbAt(image, 108, 11), 0xFFB9A6FFu, 0)) << "the arrow, 12 px from the right";
    EXPECT_TRUE(argbNear(argbAt(image, 108, 8), 0xFF0C0C0Fu, 0)) << "above the arrow";
    // A pressed box (isButtonDown true) lightens the plate.
    EXPECT_TRUE(argbNear(argbAt(paintBox(box, true), 30, 12), 0xFF1A1A22u, 0));

    // The "qvPlate" property switches the box to the plate colours, both up and down.
    box.getProperties().set("qvPlate", true);
    EXPECT_TRUE(argbNear(argbAt(paintBox(box, false), 30, 12), 0xFF2D2D39u, 0));
    EXPECT_TRUE(argbNear(argbAt(paintBox(box, true), 30, 12), 0xFF50505Au, 0));

    // Disabled: the plate at half opacity on black; the arrow at alpha 0.5 on
    // that (outside the layer, else it would be at a quarter).
    box.setEnabled(false);
    image = paintBox(box, false);
    // The plate at half opacity over black gives 0x2D / 2 = 22.5 ≈ 0x16 and 0x39 / 2 = 28.5 ≈
    // 0x1C. The tolerance of 2 absorbs the rounding.
    EXPECT_TRUE(argbNear(argbAt(image, 30, 12), 0xFF16161Cu, 2));
    // The arrow at 0.5 over that plate gives red (185 + 22) / 2 = 103.5 ≈ 0x67, green (166 + 22) /
    // 2 = 94 = 0x5E and blue (255 + 28) / 2 = 141.5 ≈ 0x8D.
    EXPECT_TRUE(argbNear(argbAt(image, 108, 11), 0xFF675E8Du, 2));
}

TEST_F(LookAndFeelTest, HorizontalSliderTrackFillThumbAndRing)
{
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize(200, 20);
    auto paintAt = [&](float pos) {
        return paintImage(200, 20, [&](juce::Graphics& g) {
            // The slider range runs from x 10 to x 190, and pos is the thumb's x position within
            // it.
            lookAndFeel.drawLinearSlider(g, 0, 0, 200, 20, pos, 10.0f, 190.0f, juce::Slider::LinearHorizontal,
                                         slider);
        });
    };
    auto image = paintAt(100.0f);
    EXPECT_TRUE(argbNear(argbAt(image, 50, 9), 0xFF8A6BFFu, 0)) << "value fill";
    EXPECT_TRUE(argbNear(argbAt(image, 150, 9), 0xFF0C0C0Fu, 0)) << "track";
    EXPECT_EQ(image.getPixelAt(150, 6).getAlpha(), 0) << "the track is 4 px tall";
    EXPECT_TRUE(argbNear(argbAt(image, 100, 10), 0xFF353544u, 0)) << "thumb";
    // x 94 lies 6 px left of the thumb centre at 100, on the ring around the thumb.
    EXPECT_TRUE(argbNear(argbAt(image, 94, 10), 0xFFD7D7DAu, 3)) << "ring, white at 0.8";
    // The fill starts 2 px left of the minimum: at the minimum it hides under the thumb.
    image = paintAt(10.0f);
    EXPECT_TRUE(argbNear(argbAt(image, 50, 9), 0xFF0C0C0Fu, 0));

    slider.setEnabled(false);
    image = paintAt(100.0f);
    // The alpha is 0.45 × 255 = 114.75, rounded to 115 = 0x73.
    EXPECT_TRUE(argbNear(argbAt(image, 150, 9), 0x730C0C0Fu, 1)) << "alpha 0.45";
    // The combined alpha is 0.45 + 0.45 × 0.55 = 0.6975, and 0.6975 × 255 ≈ 178 = 0xB2.
    EXPECT_TRUE(argbNear(argbAt(image, 50, 9), 0xB25B47A9u, 2)) << "the fill at 0.45 over the track at 0.45";
}

TEST_F(LookAndFeelTest, MenuTooltipAndCallOutBackgrounds)
{
    auto menu = paintImage(160, 80, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 160, 80); });
    EXPECT_TRUE(argbNear(argbAt(menu, 80, 40), 0xFF2D2D39u, 0));
    // The top edge at mid-width is filled, so the background is not inset from the top.
    EXPECT_TRUE(argbNear(argbAt(menu, 80, 0), 0xFF2D2D39u, 0));
    EXPECT_EQ(menu.getPixelAt(0, 0).getAlpha(), 0) << "corner radius 10";
    EXPECT_EQ(menu.getPixelAt(1, 1).getAlpha(), 0);

    // With empty text, only the tooltip background is painted.
    auto tip = paintImage(160, 24, [&](juce::Graphics& g) { lookAndFeel.drawTooltip(g, "", 160, 24); });
    EXPECT_TRUE(argbNear(argbAt(tip, 80, 12), 0xFF050507u, 0));
    EXPECT_EQ(tip.getPixelAt(0, 0).getAlpha(), 0) << "corner radius 8";

    juce::Path outline;
    outline.addTriangle(0.0f, 0.0f, 40.0f, 0.0f, 0.0f, 40.0f);
    juce::Component parent, content;
    parent.setSize(300, 300);
    content.setSize(40, 40);
    // The call-out box needs content and a parent. drawCallOutBoxBackground fills the path it is
    // given, not the box's bounds.
    juce::CallOutBox box(content, {100, 100, 10, 10}, &parent);
    juce::Image cache;
    auto callOut = paintImage(40, 40, [&](juce::Graphics& g) {
        lookAndFeel.drawCallOutBoxBackground(box, g, outline, cache);
    });
    EXPECT_TRUE(argbNear(argbAt(callOut, 5, 5), 0xFF2D2D39u, 0));
    // The triangle covers only the upper-left half of the 40 px square, so (35, 35) lies beyond
    // its diagonal and stays empty.
    EXPECT_EQ(callOut.getPixelAt(35, 35).getAlpha(), 0);
}

TEST_F(LookAndFeelTest, TooltipTextIsLeftAlignedAt8Px)
{
    auto tip = paintImage(200, 24, [&](juce::Graphics& g) { lookAndFeel.drawTooltip(g, "Lock notes", 200, 24); });
    int firstInk = -1;
    // The scan finds the leftmost column with an opaque pixel that differs from the background by
    // more than 16 per channel. Rows 3..20 skip the rounded corners. The break only leaves the
    // inner loop; the firstInk < 0 condition then ends the outer one.
    for (int x = 0; x < 200 && firstInk < 0; ++x)
        for (int y = 3; y < 21; ++y)
            if (!argbNear(argbAt(tip, x, y), 0xFF050507u, 16) && tip.getPixelAt(x, y).getAlpha() == 255) {
                firstInk = x;
                break;
            }
    // The range 8..10 leaves room for the glyph's own side bearing beyond the 8 px inset.
    EXPECT_GE(firstInk, 8);
    EXPECT_LE(firstInk, 10);
}

} // namespace
} // namespace qv::ui
