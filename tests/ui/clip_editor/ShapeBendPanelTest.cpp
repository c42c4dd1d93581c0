// The shape-bend panel: its boxes, texts and toggles, the layout at the
// host's size, which controls the shape enables, the record Apply hands over,
// and the painting of title and captions.

#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ShapeBendPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qv::ui {
namespace {

namespace shape = editor::bend_shape;

// A panel at the host's size.
struct ShapeBendPanelFixture : ::testing::Test {
    // Every fixture test starts from the host's size, so the layout rectangles checked below are
    // the ones the panel gets when it is embedded.
    ShapeBendPanelFixture() { panel.setSize(ShapeBendPanel::kWidth, ShapeBendPanel::kHeight); }

    // Chooses an item (1-based) as the user would, with notification.
    void choose(juce::ComboBox& box, int id) { box.setSelectedId(id, juce::sendNotificationSync); }

    // Returns the enabled flags of the captions in row order: Shape, Curve, Amount, Length,
    // Vibrato rate, Vibrato depth.
    std::vector<bool> captionStates() const
    {
        std::vector<bool> out;
        for (const auto& c : panel.captions)
            out.push_back(c.enabled);
        return out;
    }

    ShapeBendPanel panel;
};

// Reads the texts by item index from 0, not by id, so the vector follows the order the panel added
// the items in.
std::vector<juce::String> shapeBendItemTexts(const juce::ComboBox& box)
{
    std::vector<juce::String> out;
    for (int i = 0; i < box.getNumItems(); ++i)
        out.push_back(box.getItemText(i));
    return out;
}

TEST_F(ShapeBendPanelFixture, BoxesHoldTheirListsWithTheInitialItems)
{
    using Texts = std::vector<juce::String>;
    EXPECT_EQ(shapeBendItemTexts(panel.shapeBox),
              (Texts{"Slide", "Scoop", "Dive", "Rise", "Fall-off", "Vibrato", "Quarter tone"}));
    EXPECT_EQ(shapeBendItemTexts(panel.curveBox),
              (Texts{"Linear", "Ease in", "Ease out", "Exponential", "S-curve", "Step"}));
    EXPECT_EQ(shapeBendItemTexts(panel.amountBox),
              (Texts{"-12.0 st", "-7.0 st", "-5.0 st", "-3.0 st", "-2.0 st", "-1.0 st", "-0.5 st", "+0.5 st",
                     "+1.0 st", "+2.0 st", "+5.0 st", "+12.0 st"}));
    EXPECT_EQ(shapeBendItemTexts(panel.lengthBox),
              (Texts{"40 ms", "80 ms", "120 ms", "250 ms", "1/16 note", "1/8 note", "1/4 note"}));
    EXPECT_EQ(shapeBendItemTexts(panel.rateBox), (Texts{"4.0 Hz", "5.5 Hz", "6.0 Hz", "7.0 Hz"}));
    EXPECT_EQ(shapeBendItemTexts(panel.depthBox), (Texts{"10 cents", "25 cents", "40 cents", "50 cents"}));

    // The initial selections are the 1st shape, 5th curve, 5th amount, 3rd length, 2nd rate and
    // 2nd depth. The Apply test expects these positions again as record values.
    EXPECT_EQ(panel.shapeBox.getText(), "Slide");
    EXPECT_EQ(panel.curveBox.getText(), "S-curve");
    EXPECT_EQ(panel.amountBox.getText(), "-2.0 st");
    EXPECT_EQ(panel.lengthBox.getText(), "120 ms");
    EXPECT_EQ(panel.rateBox.getText(), "5.5 Hz");
    EXPECT_EQ(panel.depthBox.getText(), "25 cents");
    // Only the reset toggle starts on; MPE and mod wheel start off.
    EXPECT_TRUE(panel.resetButton.getToggleState());
    EXPECT_FALSE(panel.mpeButton.getToggleState());
    EXPECT_FALSE(panel.modWheelButton.getToggleState());
    EXPECT_EQ(panel.mpeButton.getButtonText(), "Own channel per note (MPE)");
    EXPECT_EQ(panel.applyButton.getTooltip(), "Write the bend onto the selected notes (one undo step).");
}

TEST_F(ShapeBendPanelFixture, LaysOutCaptionsBoxesAndButtonsAtTheHostsSize)
{
    // The title sits inside an 8 px margin, and the caption rows follow directly below it at y 32.
    EXPECT_EQ(panel.titleArea, juce::Rectangle<int>(8, 8, 240, 24));
    const juce::ComboBox* boxes[] = {&panel.shapeBox, &panel.curveBox, &panel.amountBox,
                                     &panel.lengthBox, &panel.rateBox,  &panel.depthBox};
    const char* names[] = {"Shape", "Curve", "Amount", "Length", "Vibrato rate", "Vibrato depth"};
    ASSERT_EQ(panel.captions.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Rows repeat every 28 px. Each caption fills its 28 px row, 110 wide, and its box sits 2
        // px lower and 24 high, starting at 8 + 110 = 118. For example, row 2 (Amount) has its
        // caption at y 88 and its box at y 90.
        EXPECT_EQ(boxes[i]->getBounds(), juce::Rectangle<int>(118, 34 + 28 * i, 130, 24)) << names[i];
        EXPECT_EQ(panel.captions[size_t(i)].text, names[i]);
        EXPECT_EQ(panel.captions[size_t(i)].area, juce::Rectangle<int>(8, 32 + 28 * i, 110, 28));
    }
    const juce::Button* buttons[] = {&panel.resetButton, &panel.mpeButton, &panel.modWheelButton, &panel.applyButton};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->getBounds(), juce::Rectangle<int>(8, 202 + 28 * i, 240, 24));

    // Narrower than caption and box: the box moves left by half the shortfall.
    panel.setSize(200, 360);
    // The room is short of the box width by 130 − 74 = 56, so the box moves 28 left, from 118 to
    // 90.
    EXPECT_EQ(panel.shapeBox.getX(), 8 + 110 - (130 - 74) / 2);
    // Rows shrink to what is left; nothing goes negative.
    panel.setSize(10, 40);
    // At 10 px wide, the width left after the margins is clamped to 0 rather than becoming
    // negative; the height of the first caption row is clamped the same way.
    EXPECT_EQ(panel.titleArea, juce::Rectangle<int>(8, 8, 0, 24));
    EXPECT_EQ(panel.captions[0].area.getHeight(), 0);
}

TEST_F(ShapeBendPanelFixture, TheShapeEnablesTheControlsItUses)
{
    // Slide: amount and length; no vibrato controls.
    EXPECT_TRUE(panel.amountBox.isEnabled());
    EXPECT_TRUE(panel.lengthBox.isEnabled());
    EXPECT_FALSE(panel.rateBox.isEnabled());
    EXPECT_FALSE(panel.depthBox.isEnabled());
    EXPECT_FALSE(panel.modWheelButton.isEnabled());
    EXPECT_EQ(captionStates(), (std::vector<bool>{true, true, true, true, false, false}));

    // Choosing Vibrato turns the controls over: amount and length go off, and rate, depth and the
    // mod-wheel toggle come on. Shape and Curve stay enabled.
    choose(panel.shapeBox, shape::kVibrato + 1);
    EXPECT_FALSE(panel.amountBox.isEnabled());
    EXPECT_FALSE(panel.lengthBox.isEnabled());
    EXPECT_TRUE(panel.rateBox.isEnabled());
    EXPECT_TRUE(panel.depthBox.isEnabled());
    EXPECT_TRUE(panel.modWheelButton.isEnabled());
    EXPECT_EQ(captionStates(), (std::vector<bool>{true, true, false, false, true, true}));

    // Dive, Rise and Quarter tone each use an amount but no length and no vibrato controls.
    for (const uint8_t s : {shape::kDive, shape::kRise, shape::kQuarterTone}) {
        choose(panel.shapeBox, s + 1);
        EXPECT_TRUE(panel.amountBox.isEnabled()) << int(s);
        EXPECT_FALSE(panel.lengthBox.isEnabled()) << int(s);
        EXPECT_FALSE(panel.rateBox.isEnabled()) << int(s);
        EXPECT_EQ(captionStates(), (std::vector<bool>{true, true, true, false, false, false}));
    }
    // Scoop and Fall-off use a length, as Slide does.
    for (const uint8_t s : {shape::kScoop, shape::kFallOff}) {
        choose(panel.shapeBox, s + 1);
        EXPECT_TRUE(panel.lengthBox.isEnabled()) << int(s);
    }
}

TEST_F(ShapeBendPanelFixture, ApplyHandsTheChosenRecordAndStaysOpen)
{
    std::vector<editor::BendEditOptions> applied;
    // The callback copies each record it receives, so the test can count Apply clicks and inspect
    // every record afterwards.
    panel.onApply = [&applied](const editor::BendEditOptions& o) { applied.push_back(o); };
    // Tempo and bend range are not controls; they are set on the panel and must pass straight into
    // the record.
    panel.tempo = 95.0;
    panel.bendRange = 12.0;

    test::click(panel.applyButton);
    ASSERT_EQ(applied.size(), 1u);
    const editor::BendEditOptions fresh;
    EXPECT_EQ(applied[0].shape, fresh.shape);
    // Curve is recorded as the 0-based index: the 5th item, S-curve, gives 4.
    EXPECT_EQ(applied[0].curve, 4);
    EXPECT_EQ(applied[0].amount, -2.0);
    EXPECT_EQ(applied[0].lengthMs, 120.0);
    // A millisecond length item fills lengthMs and leaves lengthBeats at 0.
    EXPECT_EQ(applied[0].lengthBeats, 0.0);
    EXPECT_EQ(applied[0].vibratoRate, 5.5);
    EXPECT_EQ(applied[0].vibratoDepth, 25.0);
    EXPECT_TRUE(applied[0].resetAtEnd);
    EXPECT_EQ(applied[0].tempo, 95.0);
    EXPECT_EQ(applied[0].bendRange, 12.0);

    // The ids below are 1-based positions in the lists above; each trailing comment names the item
    // chosen.
    choose(panel.shapeBox, 7);    // Quarter tone
    choose(panel.curveBox, 6);    // Step
    choose(panel.amountBox, 8);   // +0.5 st
    choose(panel.lengthBox, 6);   // 1/8 note
    choose(panel.rateBox, 4);     // 7.0 Hz
    choose(panel.depthBox, 1);    // 10 cents
    // Clicking toggles each button: reset goes from on to off, and MPE goes from off to on.
    test::click(panel.resetButton);
    test::click(panel.mpeButton);
    test::click(panel.applyButton);
    ASSERT_EQ(applied.size(), 2u);
    const editor::BendEditOptions& o = applied[1];
    EXPECT_EQ(o.shape, shape::kQuarterTone);
    // Step is id 6, so the recorded curve is 5.
    EXPECT_EQ(o.curve, 5);
    EXPECT_EQ(o.amount, 0.5);
    // A note-value length fills only lengthBeats: 1/8 note gives 0.5, and lengthMs becomes 0.
    EXPECT_EQ(o.lengthMs, 0.0);
    EXPECT_EQ(o.lengthBeats, 0.5);
    EXPECT_EQ(o.vibratoRate, 7.0);
    EXPECT_EQ(o.vibratoDepth, 10.0);
    EXPECT_FALSE(o.resetAtEnd);
    EXPECT_TRUE(o.ownChannels);
    // The mod-wheel toggle was never clicked, so its flag stays false.
    EXPECT_FALSE(o.vibratoAsModWheel);
    // What the panel never sets keeps the fresh values.
    EXPECT_EQ(o.steps, fresh.steps);
    EXPECT_EQ(o.vibratoDelayMs, fresh.vibratoDelayMs);
    EXPECT_EQ(o.vibratoFadeMs, fresh.vibratoFadeMs);
    EXPECT_TRUE(o.channels.empty());

    // Without a callback Apply does nothing.
    panel.onApply = nullptr;
    // With no callback set, a click must neither crash nor call the old lambda; the count stays at
    // 2.
    test::click(panel.applyButton);
    EXPECT_EQ(applied.size(), 2u);
}

// The paint tests derive from the fonts fixture so that text is drawn with the test fonts and
// pixel colours can be compared.
class ShapeBendPanelPaint : public test::UiFontsTest {};

TEST_F(ShapeBendPanelPaint, TitleAndCaptionsInTheirColoursInsideAnOutline)
{
    ShapeBendPanel panel;
    panel.setSize(ShapeBendPanel::kWidth, ShapeBendPanel::kHeight);
    // The snapshot is taken at the host's size with the initial Slide shape, so caption 4 (Vibrato
    // rate) is disabled.
    const juce::Image image = test::snapshot(panel);
    EXPECT_EQ(test::argbAt(image, 0, 100), 0xFF30303Cu); // the outline
    EXPECT_EQ(test::argbAt(image, 5, 340), 0xFF24242Eu); // the panel
    EXPECT_TRUE(test::hasColour(image, panel.titleArea, 0xFFA2A1B0u, 8));
    EXPECT_FALSE(test::hasColour(image, panel.titleArea, 0xFFEFEDF5u, 8));
    // Shape is enabled (bright), Vibrato rate is not (dim).
    EXPECT_TRUE(test::hasColour(image, panel.captions[0].area, 0xFFEFEDF5u, 8));
    // The wider tolerance of 30 makes sure the disabled caption has not even a near-bright pixel,
    // not just no exact match.
    EXPECT_FALSE(test::hasColour(image, panel.captions[4].area, 0xFFEFEDF5u, 30));
    EXPECT_TRUE(test::hasColour(image, panel.captions[4].area, 0xFFA2A1B0u, 8));

    const auto lines = panel.textLines();
    // Seven lines: the title followed by the six captions.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, "Shape bend (selected notes)");
    EXPECT_EQ(lines[0].font.getHeight(), 11.0f);
    EXPECT_EQ(lines[1].font.getHeight(), 12.0f);
}

} // namespace
} // namespace qv::ui
