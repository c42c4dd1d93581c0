/*
 * Checks the idea bar: its four icon-and-text buttons, how their clicks reach the owner's
 * callbacks, how the layout gives up space from the left as the bar narrows, and how the pin icon
 * and the layer label are painted. Layout checks go through setBounds and setSize, which run the
 * bar's resized. Paint checks render into images, using fixtures that load the UI fonts so that
 * text widths match the bar's own measurements.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::paintImage;
using Rect = juce::Rectangle<int>;

TEST(IdeaBar, ButtonsCarryTheirTextsIconsAndFill)
{
    // A new bar starts on the Chords layer, with no side component and no width reserved for one.
    IdeaBar bar;
    EXPECT_EQ(bar.layer, LayerId::Chords);
    EXPECT_EQ(bar.sideComponent, nullptr);
    EXPECT_EQ(bar.sideWidth, 0);
    // Each case holds a reference to the bar's own button, so every check runs on the real member
    // and not on a copy.
    struct Case {
        IdeaBar::IconTextButton& button;
        const char* text;
        int icon;
        const char* tooltipStart;
    };
    const Case cases[] = {
        {bar.diceButton, "Dice", 12, "A new random rhythm idea"},
        {bar.similarButton, "Similar", 25, "A rhythm close to the current one."},
        {bar.mutateButton, "Mutate", 26, "The current rhythm with a few small changes."},
        {bar.pinButton, "Pin rhythm", 27, "Keep this rhythm: Compose and the knobs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.button.getButtonText(), c.text);
        EXPECT_EQ(c.button.icon, c.icon);
        EXPECT_TRUE(c.button.getTooltip().startsWith(c.tooltipStart));
        // All four buttons share one fill.
        EXPECT_EQ(getFill(c.button), 0xFF1A1A22u);
        // The buttons never take keyboard focus.
        EXPECT_FALSE(c.button.getWantsKeyboardFocus());
        EXPECT_TRUE(c.button.isVisible());
        EXPECT_EQ(c.button.getParentComponent(), &bar);
    }
}

TEST(IdeaBar, ClicksReportAndThePinTogglesItself)
{
    IdeaBar bar;
    // Unset callbacks: clicking does nothing harmful, the pin still toggles.
    bar.diceButton.onClick();
    // Calling onClick twice with no callbacks set must not throw. The second call puts the pin
    // back to off, so the later clicks start from an unpinned state.
    bar.pinButton.onClick();
    EXPECT_TRUE(bar.pinButton.getToggleState());
    bar.pinButton.onClick();

    std::vector<juce::String> log;
    bar.onDice = [&] { log.push_back("dice"); };
    bar.onSimilar = [&] { log.push_back("similar"); };
    bar.onMutate = [&] { log.push_back("mutate"); };
    bar.onPinChanged = [&](bool on) { log.push_back(on ? "pin on" : "pin off"); };
    // The pin appears twice in the list, so it toggles on and then off, which logs "pin on" and
    // then "pin off".
    for (juce::Button* b : {static_cast<juce::Button*>(&bar.diceButton), static_cast<juce::Button*>(&bar.similarButton),
                            static_cast<juce::Button*>(&bar.mutateButton), static_cast<juce::Button*>(&bar.pinButton),
                            static_cast<juce::Button*>(&bar.pinButton)})
        b->triggerClick();
    // triggerClick delivers its click through the message queue, so the log only fills once the
    // queue is flushed.
    test::flushMessages();
    EXPECT_EQ(log, (std::vector<juce::String>{"dice", "similar", "mutate", "pin on", "pin off"}));
    EXPECT_FALSE(bar.pinButton.getToggleState());

    // The owner writing the pin state reports nothing.
    bar.pinButton.setToggleState(true, juce::dontSendNotification);
    test::flushMessages();
    // Still five entries: dontSendNotification changes the toggle without calling onPinChanged.
    EXPECT_EQ(log.size(), 5u);
}

TEST(IdeaBar, LayoutServesTheRightEndFirst)
{
    IdeaBar bar;
    juce::Component side;
    bar.setBounds(0, 0, 1000, 54);
    bar.setSideComponent(&side);
    // Side width 268. The side component sits 16 px from the right edge (716 + 268 = 984). The pin
    // sits 8 px before it (590 + 118 = 708). The label starts at the 16 px left margin, dice
    // starts 20 px after the label, and the later buttons follow at 10 px gaps.
    EXPECT_EQ(bar.sideWidth, 268);
    EXPECT_EQ(side.getParentComponent(), &bar);
    EXPECT_TRUE(side.isVisible());
    EXPECT_EQ(side.getBounds(), Rect(716, 10, 268, 34));
    EXPECT_EQ(bar.pinButton.getBounds(), Rect(590, 10, 118, 34));
    EXPECT_EQ(bar.labelArea, Rect(16, 10, 120, 34));
    EXPECT_EQ(bar.diceButton.getBounds(), Rect(156, 10, 92, 34));
    EXPECT_EQ(bar.similarButton.getBounds(), Rect(258, 10, 100, 34));
    EXPECT_EQ(bar.mutateButton.getBounds(), Rect(368, 10, 100, 34));

    // 50 px short of the left group: "Mutate" gives them up.
    bar.setSize(32 + 268 + 8 + 118 + 402, 54);
    EXPECT_EQ(bar.mutateButton.getBounds(), Rect(368, 10, 50, 34));
    EXPECT_EQ(bar.similarButton.getWidth(), 100);

    // Room for only 60 px of label: it moves left by half the shortfall,
    // every left button is 0 px wide.
    bar.setSize(32 + 268 + 8 + 118 + 60, 54);
    // The room is 60 px, so the shortfall is 60. The 120 px label moves left by 30, from 16 to
    // -14, which keeps its centre at 46, the centre of the room. The zero-width buttons sit at the
    // room's end, 16 + 60 = 76.
    EXPECT_EQ(bar.labelArea, Rect(-14, 10, 120, 34));
    EXPECT_EQ(bar.diceButton.getBounds(), Rect(76, 10, 0, 34));
    EXPECT_EQ(bar.mutateButton.getWidth(), 0);
    EXPECT_EQ(bar.pinButton.getWidth(), 118);

    // Narrower still: the pin, then the side component shrink.
    bar.setSize(32 + 268 + 8 + 50, 54);
    // Width 358 leaves 50 px for the pin, at the left margin. The side component keeps its full
    // 268 px, at x 74.
    EXPECT_EQ(bar.pinButton.getBounds(), Rect(16, 10, 50, 34));
    EXPECT_EQ(side.getWidth(), 268);
    bar.setSize(100, 10);
    // At 100 × 10 the 68 px between the margins all go to the side component, and the pin gets
    // nothing. The content height, 10 - 20, clamps to 0 at y 10. The label is centred on that
    // empty band, 10 - 34/2 = -7. With no room at all it also moves left by 60, to -44.
    EXPECT_EQ(side.getBounds(), Rect(16, 10, 68, 0));
    EXPECT_EQ(bar.pinButton.getWidth(), 0);
    EXPECT_EQ(bar.labelArea, Rect(-44, -7, 120, 34));

    // Without a side component the pin sits at the right margin; a taller bar
    // centres the label.
    IdeaBar plain;
    plain.setBounds(0, 0, 800, 80);
    // The pin ends 24 px from the right edge: the 16 px margin plus the 8 px gap. Its height is 80
    // - 20. The label is centred in the 60 px content band: 10 + (60 - 34)/2 = 23.
    EXPECT_EQ(plain.pinButton.getBounds(), Rect(658, 10, 118, 60));
    EXPECT_EQ(plain.labelArea, Rect(16, 23, 120, 34));
}

// Pixels of an area whose blue clearly exceeds green: the lit icon colour
// (0xB9A6FF) shows there, the text colour and the fills barely.
int bluishPixels(const juce::Image& image, Rect area)
{
    // The 30-level margin keeps near-grey pixels, such as anti-aliased text edges, out of the
    // count.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c.getBlue() > c.getGreen() + 30)
                ++count;
        }
    return count;
}

// Green serves as the brightness measure. An empty area returns 0.
int brightestIn(const juce::Image& image, Rect area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max(best, static_cast<int>(image.getPixelAt(x, y).getGreen()));
    return best;
}

// This fixture loads the UI fonts, so that textWidth measures "Pin rhythm" the way the button
// does.
class IdeaBarPaint : public test::UiFontsTest {};

TEST_F(IdeaBarPaint, IconIsLitWhilePinnedAndDisabledIsHalfStrength)
{
    QuorvandelLookAndFeel lnf;
    IdeaBar bar;
    bar.setLookAndFeel(&lnf);
    bar.setBounds(0, 0, 1000, 54);
    auto& pin = bar.pinButton;
    const auto paintPin = [&] {
        return paintImage(pin.getWidth(), pin.getHeight(), [&](juce::Graphics& g) {
            g.fillAll(juce::Colour(palette::panel));
            pin.paintButton(g, false, false);
        });
    };
    const int tw = static_cast<int>(std::ceil(textWidth(uiFont(12.0f, true), "Pin rhythm")));
    // Icon (14 px) plus gap (6 px) plus text are centred in the 118 px button, and the icon starts
    // at least 6 px from the left. For example, a 70 px text gives x = (118 - 70 - 20)/2 = 14.
    const int x = std::max((118 - tw - 20) / 2, 6);
    // The icon is centred vertically in the 34 px button, at y 10.
    const Rect iconBox(x, (34 - 14) / 2, 14, 14);
    const Rect textBox(x + 20, 4, tw, 26); // inside the on-state outline

    const juce::Image off = paintPin();
    EXPECT_EQ(bluishPixels(off, iconBox), 0);
    // The unpinned icon is not violet, but it is clearly brighter than the background corner, so
    // it is drawn and not just left out.
    EXPECT_GT(brightestIn(off, iconBox), brightestIn(off, Rect(0, 0, 3, 3)) + 60); // drawn in the text colour
    // Calling onClick directly toggles the pin on, with no message flush needed.
    bar.pinButton.onClick();
    const juce::Image on = paintPin();
    EXPECT_GT(bluishPixels(on, iconBox), 5);
    // Pinning lights only the icon; the text keeps its colour.
    EXPECT_EQ(bluishPixels(on, textBox), 0);

    const int bg = brightestIn(off, Rect(0, 0, 3, 3));
    const int enabledText = brightestIn(off, textBox);
    pin.setEnabled(false);
    const int disabledText = brightestIn(paintPin(), textBox);
    EXPECT_GT(enabledText, 0xD0);
    // The disabled text lands about halfway between the enabled text and the background, within 24
    // levels.
    EXPECT_NEAR(disabledText, (enabledText + bg) / 2, 24);
    bar.setLookAndFeel(nullptr);
}

TEST_F(IdeaBarPaint, BarShowsTheLayerDotAndName)
{
    IdeaBar bar;
    bar.layer = LayerId::Arp;
    bar.setBounds(0, 0, 1000, 54);
    // The bar paints straight into an image of its own size, with no parent.
    const juce::Image image = paintImage(1000, 54, [&](juce::Graphics& g) { bar.paint(g); });
    EXPECT_EQ(argbAt(image, 2, 2), palette::panel);
    // The dot centre is at labelArea x + 6 and at the label's vertical centre, 10 + 17. Arp uses
    // the third layer colour.
    EXPECT_EQ(argbAt(image, 22, 27), palette::layerColours[2]); // dot centre
    // The name starts at labelArea x + 20, in the layer colour.
    int first = -1;
    // Columns are scanned left to right, and the scan stops at the first column that holds any
    // non-panel pixel. The range 36..38 allows the glyph's own side bearing at labelArea x + 20.
    for (int x = 30; x < 136 && first < 0; ++x)
        for (int y = 10; y < 44; ++y)
            if (argbAt(image, x, y) != palette::panel) {
                first = x;
                break;
            }
    EXPECT_GE(first, 36);
    EXPECT_LE(first, 38);
    EXPECT_EQ(layerDisplayName(LayerId::Bass), juce::String("Bass"));
    EXPECT_EQ(layerDisplayName(LayerId::Chords), juce::String("Chords"));
    // An out-of-range id such as 7 reads "Melody".
    EXPECT_EQ(layerDisplayName(static_cast<LayerId>(7)), juce::String("Melody"));
}

} // namespace
} // namespace qv::ui
