/*
 * Checks setOffLook and OffPlaceholder. setOffLook disables a component and drops it to 40 % alpha
 * while its layer is off, and restores it when the layer comes back on. For buttons it also swaps
 * the tooltip, keeping the original and the earlier enabled flag in the component's properties
 * until the layer comes back on. OffPlaceholder is the hidden-by-default panel shown over an off
 * layer; its Turn on button reports through onTurnOn, and its content is laid out around centreX.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/LayerOff.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::ui::layeroff {
namespace {

TEST(LayerOffTest, OffKeepsTheFirstTooltipAndOnBringsItBack)
{
    juce::TextButton button("Compose");
    button.setTooltip("Compose the layer");
    // The first switch to off saves "Compose the layer" under savedTipProperty before showing
    // "Layer is off".
    setOffLook(button, true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FLOAT_EQ(button.getAlpha(), 0.4f);
    EXPECT_EQ(button.getTooltip(), "Layer is off");
    // A second off must not save "Layer is off" over the saved tooltip, or turning the layer on
    // would restore the wrong text.
    setOffLook(button, true);
    EXPECT_EQ(button.getTooltip(), "Layer is off");
    setOffLook(button, false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);
    EXPECT_EQ(button.getTooltip(), "Compose the layer");
    // Turning on removes both saved properties, so the button carries nothing extra afterwards.
    EXPECT_FALSE(button.getProperties().contains(savedTipProperty()));
    EXPECT_FALSE(button.getProperties().contains(savedEnabledProperty()));
    EXPECT_EQ(savedTipProperty().toString(), "offSavedTip");
}

TEST(LayerOffTest, OnWithoutOffChangesNothingButAlpha)
{
    juce::TextButton button;
    button.setTooltip("Mine");
    button.setAlpha(0.7f);
    // With no earlier off there is nothing to restore. Only the alpha is reset to 1, overriding
    // the caller's 0.7, and no property is added.
    setOffLook(button, false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);
    EXPECT_EQ(button.getTooltip(), "Mine");
    EXPECT_EQ(button.getProperties().size(), 0);
}

TEST(LayerOffTest, ComponentDisabledBeforeOffStaysDisabledAfterOn)
{
    juce::Component parent;
    juce::TextButton palette;
    parent.addAndMakeVisible(palette);
    palette.setEnabled(false); // its owner's own reason (a locked clip)
    setOffLook(palette, true);
    setOffLook(palette, true);
    setOffLook(palette, false);
    // The flag saved at the first off was "disabled". Turning on restores that, so the owner's own
    // reason for disabling survives the off/on cycle.
    EXPECT_FALSE(palette.isEnabled());
    EXPECT_FLOAT_EQ(palette.getAlpha(), 1.0f);
    // Every later on leaves it so.
    setOffLook(palette, false);
    EXPECT_FALSE(palette.isEnabled());

    // An enabled one comes back enabled, even when it went off under a
    // disabled parent.
    juce::TextButton knob;
    parent.addAndMakeVisible(knob);
    parent.setEnabled(false);
    setOffLook(knob, true);
    parent.setEnabled(true);
    // Turning the parent back on does not re-enable the knob, because setOffLook disabled it
    // directly.
    EXPECT_FALSE(knob.isEnabled());
    setOffLook(knob, false);
    // The knob comes back enabled although its isEnabled() read false under the disabled parent.
    // So the saved state cannot be isEnabled() as seen through the parent.
    EXPECT_TRUE(knob.isEnabled());
}

TEST(LayerOffTest, PlainComponentChangesOnlyEnabledAndAlpha)
{
    juce::Component plain;
    // A plain Component has no tooltip, so nothing is saved for it.
    setOffLook(plain, true);
    EXPECT_FALSE(plain.isEnabled());
    EXPECT_FLOAT_EQ(plain.getAlpha(), 0.4f);
    EXPECT_FALSE(plain.getProperties().contains(savedTipProperty()));
    setOffLook(plain, false);
    EXPECT_TRUE(plain.isEnabled());
    EXPECT_FLOAT_EQ(plain.getAlpha(), 1.0f);
    EXPECT_EQ(plain.getProperties().size(), 0);
}

class OffPlaceholderTest : public test::UiFontsTest {};

TEST_F(OffPlaceholderTest, StartsHiddenAndTurnOnReports)
{
    OffPlaceholder placeholder;
    // The placeholder starts hidden, but its button is already visible inside it, so showing the
    // placeholder shows the button.
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_TRUE(placeholder.turnOnButton.isVisible());
    EXPECT_EQ(placeholder.turnOnButton.getButtonText(), "Turn on");
    // The Turn on button carries a "qvFill" property.
    EXPECT_EQ(placeholder.turnOnButton.getProperties()["qvFill"].toString().isNotEmpty(), true);
    EXPECT_EQ(placeholder.turnOnButton.getTooltip(), "Switch this layer on again: it plays and can be composed.");

    int calls = 0;
    // With onTurnOn unset, a click calls nothing and does not throw.
    placeholder.turnOnButton.onClick(); // without a callback: nothing happens
    placeholder.onTurnOn = [&calls] { ++calls; };
    placeholder.turnOnButton.onClick();
    EXPECT_EQ(calls, 1);
}

TEST_F(OffPlaceholderTest, ContentIsCentredOnCentreXOrTheMiddle)
{
    OffPlaceholder placeholder;
    placeholder.setBounds(0, 0, 600, 300);
    // The 96 × 26 button is centred in 600 px: (600 - 96)/2 = 252.
    EXPECT_EQ(placeholder.turnOnButton.getBounds(), juce::Rectangle<int>(252, 173, 96, 26));
    placeholder.centreX = 200;
    // Changing centreX is not a bounds change, so resized is called by hand to apply it: 200 - 48
    // = 152.
    placeholder.resized();
    EXPECT_EQ(placeholder.turnOnButton.getBounds(), juce::Rectangle<int>(152, 173, 96, 26));

    // The title's and the line's ink is centred on centreX.
    const auto image = test::snapshot(placeholder);
    const auto background = test::argbAt(image, 2, 2);
    // Two bands are checked, the title (y 102..126) and the line under it (y 138..156). In each
    // band the horizontal extent of the ink must centre on 200, within 2 px.
    for (const auto row : {juce::Rectangle<int>(0, 102, 600, 24), juce::Rectangle<int>(0, 138, 600, 18)}) {
        int left = 600, right = 0;
        for (int y = row.getY(); y < row.getBottom(); ++y)
            for (int x = 0; x < 600; ++x)
                if (test::argbAt(image, x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
        ASSERT_LT(left, right);
        EXPECT_NEAR((left + right) / 2, 200, 2);
    }
}

TEST_F(OffPlaceholderTest, WithoutANameItReadsLayerIsOff)
{
    OffPlaceholder unnamed, layer, bass;
    layer.layerName = "Layer";
    bass.layerName = "Bass";
    for (auto* p : {&unnamed, &layer, &bass})
        p->setBounds(0, 0, 600, 300);
    // An empty name and the name "Layer" draw identical images, while "Bass" draws something
    // different.
    EXPECT_TRUE(test::sameImages(test::snapshot(unnamed), test::snapshot(layer)));
    EXPECT_FALSE(test::sameImages(test::snapshot(unnamed), test::snapshot(bass)));
    // The background lets the clip editor show through faintly.
    EXPECT_EQ(test::argbAt(test::snapshot(unnamed), 2, 2) >> 24, 240u);
}

} // namespace
} // namespace qv::ui::layeroff
