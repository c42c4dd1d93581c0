/*
 * Exercises three panel components through their public fields and JUCE behaviour. MelodyQuickBar
 * turns choice lists into stepped knobs and reports item indices. ApplyBar enables its button from
 * a pending-knob count and an applicable flag. LoopView lays out a rail, a scaled top band and a
 * host area. Values are driven with synchronous notifications, and the message loop is flushed
 * after button clicks. The LoopView tests copy the editor's per-layer sequence in showLayer before
 * checking geometry, so every layout assertion depends on that helper running the apply bar's
 * refresh before resized.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/LoopView.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

// Full item lists, as an owner would pass them. The knobs show only the text before " (", so the
// tests below expect the short labels "Off", "Mix" and so on.
const std::vector<juce::String> tripletItems{"Off", "Mix (25 %)", "Fill (50 %)", "Whole (100 %)"};
const std::vector<juce::String> spiceItems{"Off", "Light (20 %)", "Rare (35 %)", "More (60 %)", "Lots (100 %)"};

// ---------------------------------------------------------------- quick bar

TEST(MelodyQuickBar, ShortStepsCutBeforeTheFirstParenthesis)
{
    // setShortSteps cuts each label at the first " (" (a blank followed by a parenthesis). It
    // keeps the label whole when the cut would leave nothing (" (leading)") or when the
    // parenthesis has no blank before it ("NoBlank(x)"). Non-ASCII text survives the cut.
    Knob knob("Test");
    setShortSteps(knob, {"Off", "Mix (25 %)", " (leading)", "Two (a) (b)", "NoBlank(x)", juce::String::fromUTF8("Ünï (ü)")});
    EXPECT_EQ(knob.stepLabels,
              (std::vector<juce::String>{"Off", "Mix", " (leading)", "Two", "NoBlank(x)", juce::String::fromUTF8("Ünï")}));
    // Six labels give a range of 0..5 in steps of 1, and a double-click returns to the first step,
    // 0.
    EXPECT_EQ(knob.getMinimum(), 0.0);
    EXPECT_EQ(knob.getMaximum(), 5.0);
    EXPECT_EQ(knob.getInterval(), 1.0);
    EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
    EXPECT_EQ(knob.getDoubleClickReturnValue(), 0.0);
}

TEST(MelodyQuickBar, KnobsTakeTheFirstListsOnly)
{
    // A fresh bar already captions, colours and parents both knobs. Only the step lists arrive
    // later, through setChoices.
    MelodyQuickBar bar;
    EXPECT_EQ(bar.triplets.caption, "Triplets");
    EXPECT_EQ(bar.spice.caption, "Spice");
    for (const Knob* knob : {&bar.triplets, &bar.spice}) {
        EXPECT_EQ(knob->accent.getARGB(), 0xFF6EA8FFu);
        EXPECT_TRUE(knob->isVisible());
        EXPECT_EQ(knob->getParentComponent(), &bar);
    }
    // The tooltips keep the full wording, including the percentages that the short step labels
    // drop.
    EXPECT_TRUE(bar.triplets.getTooltip().endsWith("(Off, Mix 25 %, Fill 50 %, Whole 100 %)."));
    EXPECT_TRUE(bar.spice.getTooltip().endsWith("on top of the 16th-note rhythm. Off = never."));

    // An empty list leaves its knob waiting for a later one.
    bar.setChoices(tripletItems, {});
    // Triplets accepted its list. Spice got an empty one, so it stays not ready and still takes
    // the next list.
    EXPECT_TRUE(bar.tripletsReady);
    EXPECT_FALSE(bar.spiceReady);
    bar.setChoices({"A", "B"}, spiceItems);
    EXPECT_TRUE(bar.spiceReady);
    // Each knob keeps the first non-empty list it received, so {"A","B"}, {"X"} and {"Y","Z"}
    // change nothing. The maxima stay 3 and 4, one less than the item counts.
    bar.setChoices({"X"}, {"Y", "Z"});
    EXPECT_EQ(bar.triplets.stepLabels, (std::vector<juce::String>{"Off", "Mix", "Fill", "Whole"}));
    EXPECT_EQ(bar.spice.stepLabels, (std::vector<juce::String>{"Off", "Light", "Rare", "More", "Lots"}));
    EXPECT_EQ(bar.triplets.getMaximum(), 3.0);
    EXPECT_EQ(bar.spice.getMaximum(), 4.0);
    // getTextFromValue maps a step index back to its short label: 2 gives "Rare".
    EXPECT_EQ(bar.spice.getTextFromValue(2.0), "Rare");
}

TEST(MelodyQuickBar, ReportsItemIndicesExceptWhileTheOwnerWrites)
{
    MelodyQuickBar bar;
    bar.setChoices(tripletItems, spiceItems);
    std::vector<std::pair<char, int>> log;
    bar.onTripletsChanged = [&](int i) { log.emplace_back('T', i); };
    bar.onSpiceChanged = [&](int i) { log.emplace_back('S', i); };

    bar.triplets.setValue(2.0, juce::sendNotificationSync);
    bar.spice.setValue(4.0, juce::sendNotificationSync);
    // While updating is set, as when the owner writes the knobs itself, value changes are not
    // reported. The log therefore skips T1 and S0 and resumes with S1.
    bar.updating = true;
    bar.triplets.setValue(1.0, juce::sendNotificationSync);
    bar.spice.setValue(0.0, juce::sendNotificationSync);
    bar.updating = false;
    bar.spice.setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(log, (std::vector<std::pair<char, int>>{{'T', 2}, {'S', 4}, {'S', 1}}));

    // Before any list a knob is continuous: its value is rounded, halves away
    // from zero.
    MelodyQuickBar bare;
    int reported = -1;
    bare.onTripletsChanged = [&](int i) { reported = i; };
    // No list has arrived, so 2.5 is not snapped to a step and reaches the callback as 3.
    bare.triplets.setValue(2.5, juce::sendNotificationSync);
    EXPECT_EQ(reported, 3);

    // Without a listener nothing happens.
    bar.onSpiceChanged = nullptr;
    // The log stays at its three earlier entries.
    bar.spice.setValue(3.0, juce::sendNotificationSync);
    EXPECT_EQ(log.size(), 3u);
}

TEST(MelodyQuickBar, KnobsSitSideBySideCentred)
{
    MelodyQuickBar bar;
    // Two 72 px knobs with a 6 px gap fill exactly 150 px. The 80 px knobs are centred vertically:
    // (88 - 80) / 2 = 4.
    bar.setBounds(0, 0, 150, 88);
    EXPECT_EQ(bar.triplets.getBounds(), juce::Rectangle<int>(0, 4, 72, 80));
    EXPECT_EQ(bar.spice.getBounds(), juce::Rectangle<int>(78, 4, 72, 80));
    // At 60 px high, centring would give -10. Instead the knob is pinned at y 0 and overhangs the
    // bottom.
    bar.setSize(150, 60);
    EXPECT_EQ(bar.spice.getBounds(), juce::Rectangle<int>(78, 0, 72, 80));
}

// ---------------------------------------------------------------- apply bar

TEST(ApplyBar, StartsAsTheChordsBarWithNothingToApply)
{
    // A default bar shows Chords, and with no pending knob its Apply button starts disabled while
    // the toggle is already usable.
    ApplyBar bar;
    EXPECT_EQ(bar.layer, LayerId::Chords);
    EXPECT_EQ(bar.applyButton.getButtonText(), "Apply");
    EXPECT_EQ(roleOf(bar.applyButton), rolePrimary);
    EXPECT_EQ(getFill(bar.applyButton), 0xFF4C3AA6u);
    EXPECT_EQ(bar.applyButton.getTooltip(),
              "Applies the changed knobs: new pitches / voicings on the SAME rhythm (one undo step).");
    EXPECT_EQ(bar.followersToggle.getButtonText(), "+ followers");
    EXPECT_EQ(getFill(bar.followersToggle), 0xFF24242Eu);
    EXPECT_TRUE(bar.followersToggle.getTooltip().startsWith("Chords only: also regenerate Bass, Arp and Melody"));
    EXPECT_FALSE(bar.followersToggle.getToggleState());
    EXPECT_TRUE(bar.applyButton.isVisible());
    EXPECT_TRUE(bar.followersToggle.isVisible());
    EXPECT_FALSE(bar.applyButton.isEnabled()); // no knob waits yet
    EXPECT_TRUE(bar.followersToggle.isEnabled());
}

TEST(ApplyBar, EnablementFollowsPendingKnobsAndApplicability)
{
    // Each row holds a layer, a pending count and an applicable flag, followed by the expected
    // Apply enablement, toggle visibility and toggle enablement.
    struct Case {
        LayerId layer;
        int pending;
        bool applicable;
        bool applyEnabled, toggleVisible, toggleEnabled;
    };
    // In these rows, Apply is enabled only with a positive count and applicable set. The followers
    // toggle is visible only for Chords and is enabled exactly when applicable is set. A count of
    // -1 acts like 0.
    const Case cases[] = {
        {LayerId::Chords, 0, true, false, true, true},   {LayerId::Chords, 2, true, true, true, true},
        {LayerId::Chords, 2, false, false, true, false}, {LayerId::Bass, 1, true, true, false, true},
        {LayerId::Arp, 1, false, false, false, false},   {LayerId::Melody, 0, true, false, false, true},
        {LayerId::Melody, -1, true, false, false, true},
    };
    ApplyBar bar;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << layerIndex(c.layer) << " pending " << c.pending << " applicable "
                                        << c.applicable);
        bar.layer = c.layer;
        bar.pendingCount = c.pending;
        bar.applicable = c.applicable;
        // The test writes the fields directly, and the checks rely on refresh to turn them into
        // enablement and visibility.
        bar.refresh();
        EXPECT_EQ(bar.applyButton.isEnabled(), c.applyEnabled);
        // The bar itself is there only while something can be applied.
        EXPECT_EQ(bar.isVisible(), c.applyEnabled);
        EXPECT_EQ(bar.followersToggle.isVisible(), c.toggleVisible);
        EXPECT_EQ(bar.followersToggle.isEnabled(), c.toggleEnabled);
    }
}

TEST(ApplyBar, ChordsBlockHoldsTheToggleOthersOnlyApply)
{
    ApplyBar bar;
    // The 120 px width minus 8 px on each side gives the 104 px buttons. The block is centred: (96
    // - 70) / 2 = 13. The 22 px toggle sits 4 px under the 26 px Apply button, at 43.
    bar.setBounds(0, 0, 120, 96);
    EXPECT_EQ(bar.applyButton.getBounds(), juce::Rectangle<int>(8, 13, 104, 26)); // block 70 high
    EXPECT_EQ(bar.followersToggle.getBounds(), juce::Rectangle<int>(8, 43, 104, 22));

    bar.layer = LayerId::Bass;
    bar.refresh();
    // After refresh the test lays out again. The Bass block has no toggle, is 44 high and is
    // centred at (96 - 44) / 2 = 26.
    bar.resized();
    EXPECT_EQ(bar.applyButton.getBounds(), juce::Rectangle<int>(8, 26, 104, 26)); // block 44 high
    EXPECT_FALSE(bar.followersToggle.isVisible());

    // A short bar limits the block; the toggle gets what is left.
    bar.layer = LayerId::Chords;
    // A width of 100 centres the 104 px buttons at x -2. A height of 30 leaves Apply at the top
    // and gives the toggle, which starts at 30, zero height.
    bar.setBounds(0, 0, 100, 30);
    EXPECT_EQ(bar.applyButton.getBounds(), juce::Rectangle<int>(-2, 0, 104, 26));
    EXPECT_EQ(bar.followersToggle.getBounds(), juce::Rectangle<int>(-2, 30, 104, 0));
    // At 60 high the block is pinned at y 0, with the toggle at 30 keeping its full 22 px.
    bar.setBounds(0, 0, 120, 60);
    EXPECT_EQ(bar.applyButton.getBounds(), juce::Rectangle<int>(8, 0, 104, 26));
    EXPECT_EQ(bar.followersToggle.getBounds(), juce::Rectangle<int>(8, 30, 104, 22));
    // Below the button's own 26 px, Apply shrinks to the bar's 10 px height.
    bar.setBounds(0, 0, 120, 10);
    EXPECT_EQ(bar.applyButton.getBounds(), juce::Rectangle<int>(8, 0, 104, 10));
}

TEST(ApplyBar, ApplyReportsTheLayerAndFollowersOnlyForChords)
{
    ApplyBar bar;
    std::vector<std::pair<LayerId, bool>> log;
    // Each entry records the layer reported and whether followers were requested.
    bar.onApply = [&](LayerId layer, bool followers) { log.emplace_back(layer, followers); };
    bar.pendingCount = 1;
    bar.refresh();

    // triggerClick delivers the click through the message loop. flushMessages runs after each one
    // so the report lands before the next change of state.
    bar.applyButton.triggerClick();
    test::flushMessages();
    // dontSendNotification turns the toggle on without firing anything; the next click reads the
    // state.
    bar.followersToggle.setToggleState(true, juce::dontSendNotification);
    bar.applyButton.triggerClick();
    test::flushMessages();
    // The toggle stays on but means nothing for other layers.
    bar.layer = LayerId::Arp;
    bar.refresh();
    bar.applyButton.triggerClick();
    test::flushMessages();
    // A disabled "Apply" does not report.
    bar.pendingCount = 0;
    bar.refresh();
    bar.applyButton.triggerClick();
    test::flushMessages();
    // Three reports. The click on the disabled button added none, and the Arp report ignores the
    // toggle that is still on.
    EXPECT_EQ(log, (std::vector<std::pair<LayerId, bool>>{
                       {LayerId::Chords, false}, {LayerId::Chords, true}, {LayerId::Arp, false}}));
}

// ---------------------------------------------------------------- loop view

// What the editor does for a current layer: the layer's shown macro knobs,
// the tweak row's layer, the quick bar and the right-hand part for Melody or
// Chords, then a layout.
void showLayer(LoopView& view, LayerId layer, int visibleKnobs = -1)
{
    view.macroBar.showLayer(layer);
    // A negative visibleKnobs keeps each layer's defaults from macroKnobShown. Otherwise the first
    // visibleKnobs knobs are shown and the rest hidden.
    for (int k = 0; k < kMacroKnobCount; ++k)
        view.macroBar.knobs[static_cast<std::size_t>(k)].setVisible(visibleKnobs < 0 ? macroKnobShown(layer, k)
                                                                                     : k < visibleKnobs);
    view.tweakRow.layer = layer;
    view.quickBar.setVisible(layer == LayerId::Melody);
    view.showShapeBar = layer == LayerId::Melody;
    view.showPalette = layer == LayerId::Chords;
    view.applyBar.layer = layer;
    // refresh settles the apply bar's visibility and toggle from the new layer before resized lays
    // the whole view out.
    view.applyBar.refresh();
    view.resized();
}

// The rail and host are handed to LoopView by reference and must be constructed first, so they are
// declared before view. shapeBar and palette stay unattached unless a test installs them.
struct LoopViewFixture : ::testing::Test {
    juce::Component rail, host, shapeBar, palette;
    LoopView view{rail, host};
};

TEST_F(LoopViewFixture, ChildrenFromBackToFrontAndCallbacksPassedOn)
{
    // Child order is paint order, from back to front. The placeholder sits over the host, and the
    // band parts sit over the rail.
    const juce::Component* expected[] = {&rail,          &view.macroBar, &view.applyBar,   &view.tweakRow,
                                         &view.quickBar, &host,          &view.placeholder};
    ASSERT_EQ(view.getNumChildComponents(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(view.getChildComponent(i), expected[i]) << i;
    EXPECT_TRUE(rail.isVisible());
    EXPECT_TRUE(host.isVisible());
    EXPECT_FALSE(view.quickBar.isVisible());
    EXPECT_FALSE(view.placeholder.isVisible());
    // topBandWidth stays 0 until a Melody layout has been measured.
    EXPECT_EQ(view.topBandWidth, 0);

    std::vector<std::string> log;
    // The macro bar starts on Chords, so the log shows layer index 1. Knob 2 is continuous, so 0.5
    // passes through unchanged, and std::to_string prints six decimals.
    view.macroBar.knobs[2].setValue(0.25, juce::sendNotificationSync); // no listener yet
    view.onMacroChanged = [&](LayerId layer, int k, double p) {
        log.push_back(std::to_string(layerIndex(layer)) + ":" + std::to_string(k) + "=" + std::to_string(p));
    };
    view.onTurnLayerOn = [&] { log.push_back("on"); };
    view.macroBar.knobs[2].setValue(0.5, juce::sendNotificationSync);
    view.placeholder.turnOnButton.triggerClick();
    test::flushMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"1:2=0.500000", "on"}));
}

TEST_F(LoopViewFixture, BassAt1280ScalesTheBandByTheAssumedMelodyWidth)
{
    view.setSize(1280, 860);
    showLayer(view, LayerId::Bass);
    // Bass does not set topBandWidth. With no earlier Melody layout the scale comes from the
    // assumed width instead.
    EXPECT_EQ(view.topBandWidth, 0);
    const double s = (554.0 - 100.0) / 488.0; // t1 with S = 480; t2 about 1.437, t3 = 1
    EXPECT_NEAR(view.bandTransform.mat00, s, 1e-6);
    EXPECT_NEAR(view.bandTransform.mat11, s, 1e-6);
    // The band is scaled about the rail's right edge at x 100. A translation of 100 · (1 - s)
    // keeps that point fixed, and y is not shifted.
    EXPECT_NEAR(view.bandTransform.mat02, 100.0 * (1.0 - s), 1e-4); // about (R, 0)
    EXPECT_EQ(view.bandTransform.mat12, 0.0f);
    // All four band parts share one transform, so they scale as a unit.
    for (const juce::Component* c : {static_cast<const juce::Component*>(&view.macroBar),
                                     static_cast<const juce::Component*>(&view.applyBar),
                                     static_cast<const juce::Component*>(&view.tweakRow),
                                     static_cast<const juce::Component*>(&view.quickBar)})
        EXPECT_EQ(c->getTransform(), view.bandTransform);

    // The rail is 100 wide and stops 22 px above the bottom, which leaves the footer strip checked
    // in the paint test.
    EXPECT_EQ(rail.getBounds(), juce::Rectangle<int>(0, 0, 100, 838));
    // Two visible Bass knobs give 8 + 2 × 80 = 168. The apply bar follows at 100 + 168 = 268.
    EXPECT_EQ(view.macroBar.getBounds(), juce::Rectangle<int>(100, 0, 168, 96)); // two knobs
    EXPECT_EQ(view.applyBar.getBounds(), juce::Rectangle<int>(268, 0, 120, 96));
    EXPECT_EQ(view.tweakRow.getBounds(), juce::Rectangle<int>(108, 96, 314, 88));
    EXPECT_EQ(view.bandArea, juce::Rectangle<int>(102, 2, 328, 180));
    EXPECT_EQ(host.getBounds(), juce::Rectangle<int>(100, 171, 1180, 667)); // band lround(s x 184) high
    // The host starts under the scaled band at lround(0.930 × 184) = 171 and fills the remaining
    // 838 - 171 = 667 px. The placeholder covers exactly the host's area.
    EXPECT_EQ(view.placeholder.getBounds(), host.getBounds());
    EXPECT_EQ(view.placeholder.centreX, 540);
}

TEST_F(LoopViewFixture, MelodyWidthIsRememberedForTheOtherLayers)
{
    view.setSize(1280, 860);
    showLayer(view, LayerId::Melody, 6); // every knob shown: M = 488, N = 608
    EXPECT_EQ(view.topBandWidth, 608);
    // The quick bar sits in the second row, at y 96 beside the tweak row, inside the same scaled
    // band.
    EXPECT_EQ(view.quickBar.getBounds(), juce::Rectangle<int>(426, 96, 150, 88));
    EXPECT_EQ(view.bandArea, juce::Rectangle<int>(102, 2, 614, 180));
    // A wider measured band means a smaller scale: 454 / 616 here, against 454 / 488 for the
    // assumed width.
    const double s = 454.0 / 616.0;
    EXPECT_NEAR(view.bandTransform.mat00, s, 1e-6);
    EXPECT_EQ(view.quickBar.getTransform(), view.bandTransform);

    // Bass alone would need 322 px, but the band keeps Melody's scale.
    showLayer(view, LayerId::Bass);
    EXPECT_EQ(view.topBandWidth, 608);
    EXPECT_NEAR(view.bandTransform.mat00, s, 1e-6);
    // The host follows the smaller scale: lround(184 × 454 / 616) = 136, leaving 838 - 136 = 702.
    EXPECT_EQ(host.getBounds(), juce::Rectangle<int>(100, 136, 1180, 702));

    // The usual Melody band (four knobs) measures 480 again.
    showLayer(view, LayerId::Melody);
    // topBandWidth is measured again on each Melody layout, so the default four knobs bring it
    // back to 480 and the scale back to 454 / 488.
    EXPECT_EQ(view.topBandWidth, 480);
    EXPECT_NEAR(view.bandTransform.mat00, 454.0 / 488.0, 1e-6);
}

TEST_F(LoopViewFixture, ScaleStaysBetweenSixTenthsAndOne)
{
    struct Case {
        int w, h;
        double scale;
        juce::Rectangle<int> host;
    };
    // The scale is clamped to 0.6..1. At 2400 px it reaches 1, the band keeps its full 184 px and
    // the transform is the identity. At 400 px it is held at 0.6, which puts the host at
    // lround(0.6 × 184) = 110.
    const Case cases[] = {
        {2400, 1400, 1.0, {100, 184, 2300, 1194}},
        {1120, 760, 374.0 / 488.0, {100, 141, 1020, 597}},
        {400, 300, 0.6, {100, 110, 300, 168}},
        {60, 100, 0.6, {60, 78, 0, 0}},
        {0, 0, 0.6, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        view.setSize(c.w, c.h);
        showLayer(view, LayerId::Chords);
        EXPECT_NEAR(view.bandTransform.mat00, c.scale, 1e-6);
        EXPECT_EQ(view.bandTransform.isIdentity(), c.scale == 1.0);
        EXPECT_EQ(host.getBounds(), c.host);
    }
}

TEST_F(LoopViewFixture, RightHandPartNeeds380UnscaledPixels)
{
    // The slots are installed and added as children by the test. LoopView then sizes them, gives
    // them the band transform, and shows or hides them by layer and by room.
    view.shapeBarSlot = &shapeBar;
    view.paletteSlot = &palette;
    view.addChildComponent(shapeBar);
    view.addChildComponent(palette);

    view.setSize(1280, 860);
    showLayer(view, LayerId::Chords);
    EXPECT_TRUE(palette.isVisible());
    EXPECT_FALSE(shapeBar.isVisible());
    // x0 = lround(626 / s), D = lround(1172 / s) - x0, s = 454 / 488
    EXPECT_EQ(palette.getBounds(), juce::Rectangle<int>(773, 4, 587, 176));
    EXPECT_EQ(palette.getTransform(), view.bandTransform);
    EXPECT_EQ(shapeBar.getTransform(), view.bandTransform);

    // Melody uses the same area for the shape bar instead of the palette.
    showLayer(view, LayerId::Melody);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_TRUE(shapeBar.isVisible());
    EXPECT_EQ(shapeBar.getBounds(), juce::Rectangle<int>(773, 4, 587, 176));

    // Arp has neither right-hand part.
    showLayer(view, LayerId::Arp);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_FALSE(shapeBar.isVisible());

    // At 700 px the space is 427 unscaled pixels, at 600 px only 343.
    view.setSize(700, 500);
    showLayer(view, LayerId::Chords);
    EXPECT_TRUE(palette.isVisible());
    EXPECT_EQ(palette.getBounds(), juce::Rectangle<int>(660, 4, 427, 176));
    // setSize alone relays out: 343 is below 380, so the palette hides, and the Melody shape bar
    // hides for the same reason.
    view.setSize(600, 500);
    EXPECT_FALSE(palette.isVisible());
    showLayer(view, LayerId::Melody);
    EXPECT_FALSE(shapeBar.isVisible());
}

TEST_F(LoopViewFixture, HidingAMacroKnobLaysTheBandOutAgain)
{
    view.setSize(1280, 860);
    // Chords shows three knobs: 8 + 3 × 80 = 248, so the apply bar starts at 348.
    showLayer(view, LayerId::Chords); // three knobs
    EXPECT_EQ(view.applyBar.getX(), 100 + 248);
    view.macroBar.knobs[1].setVisible(false);
    // onLayoutChanged carries a knob visibility change up to the view. It relays out the macro bar
    // and moves the apply bar after it, from 248 down to 168 for two knobs.
    view.macroBar.onLayoutChanged();
    EXPECT_EQ(view.macroBar.getWidth(), 168);
    EXPECT_EQ(view.applyBar.getX(), 100 + 168);
    for (auto& knob : view.macroBar.knobs)
        knob.setVisible(false);
    view.macroBar.onLayoutChanged();
    // With no knob shown, the macro bar keeps 16 px of padding, and the band width is then set by
    // the Chords tweak row.
    EXPECT_EQ(view.macroBar.getWidth(), 16);
    EXPECT_EQ(view.bandArea, juce::Rectangle<int>(102, 2, 434, 180)); // the Chords tweak row decides
}

TEST_F(LoopViewFixture, PaintsBandPlateAndFooter)
{
    // Text needs the UI typefaces. The shared list is cleared at the end so later tests start
    // without them.
    loadUiTypefaces();
    view.setSize(1280, 860);
    showLayer(view, LayerId::Bass);
    view.footerText = "Footer summary of the loop";
    const juce::Image image = test::snapshot(view);
    const double s = view.bandTransform.mat00;
    // scaled maps an unscaled band point through the band transform, about x 100 and y 0, then
    // truncates to a pixel.
    const auto scaled = [&](int x, int y) {
        return juce::Point<int>(static_cast<int>(100 + s * (x - 100)), static_cast<int>(s * y));
    };
    // Inside the plate right of the apply bar; just past its scaled right edge.
    const auto inside = scaled(425, 60);
    EXPECT_EQ(test::argbAt(image, inside.x, inside.y), palette::plate);
    const auto outside = scaled(436, 60);
    EXPECT_EQ(test::argbAt(image, outside.x, outside.y), palette::panel);
    // Far right of the band, outside any plate, the panel colour shows.
    EXPECT_EQ(test::argbAt(image, 900, 90), palette::panel);
    // Rounded corner: the plate's top-left pixel stays panel.
    const auto corner = scaled(103, 3);
    EXPECT_EQ(test::argbAt(image, corner.x, corner.y), palette::panel);

    // The footer text: caption-coloured ink from x 8 in the bottom strip only.
    juce::Rectangle<int> ink;
    bool captionInk = false;
    // Scan the bottom 40 rows for any non-panel pixel. The tolerance of 8 accepts anti-aliased
    // glyph edges as caption colour.
    for (int y = 820; y < 860; ++y)
        for (int x = 0; x < 1280; ++x) {
            const auto argb = test::argbAt(image, x, y);
            if (argb == palette::panel)
                continue;
            ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
            captionInk = captionInk || test::argbNear(argb, palette::caption, 8);
        }
    EXPECT_TRUE(captionInk);
    // The ink starts at or after x 8 and at or below the rail's bottom edge, 838, and ends before
    // x 400.
    EXPECT_GE(ink.getX(), 8);
    EXPECT_GE(ink.getY(), 838);
    EXPECT_LT(ink.getRight(), 400);
    // Clears the typefaces loaded above.
    uiTypefaces() = {};
}

} // namespace
} // namespace qv::ui
