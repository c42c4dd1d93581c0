/*
 * Tests ChoiceKnob, a stepped knob that mirrors a juce::ComboBox. Each combo item becomes one step
 * from 0 to count − 1, and the knob's value follows the index of the selected id. Turning the knob
 * selects the matching id and reports the change once, synchronously. readComboItems and
 * indexOfSelectedItem supply the id and text lists the knob keeps in items. syncFromCombo re-reads
 * items, selection, enabled state and tooltip without notifying the combo. The tests also cover a
 * combo deleted while the knob lives and a combo that starts empty.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/ChoiceKnob.h"
#include "ui/toolkit/ComboItems.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::ui {
namespace {

using test::mouseEvent;

// A combo of the follow-mode kind, item ids 1..3, id 2 selected, counting its
// change reports.
struct CountingCombo {
    // The combo the knob reads from and writes to; it outlives the knob in every test except the
    // one that deletes it on purpose.
    juce::ComboBox combo;
    // Counts onChange calls, so a test can tell whether the knob or a sync wrote a selection back
    // to the combo.
    int changes = 0;

    CountingCombo()
    {
        combo.addItem("Every chord", 1);
        combo.addItem("Every bar", 2);
        combo.addItem("Never (free running)", 3);
        // The preset selection is made silently, so changes starts at 0.
        combo.setSelectedId(2, juce::dontSendNotification);
        // The handler captures this, so a CountingCombo must stay where it was built; tests that
        // need another handler replace onChange.
        combo.onChange = [this] { ++changes; };
    }
};

// The knob's short caption for each step, e.g. "Chord" for the item "Every chord".
std::vector<juce::String> labels(const Knob& knob)
{
    return knob.stepLabels;
}

// Headings and separators carry no id, so only the four real items are read, in menu order; a
// disabled item is still read.
TEST(ComboItemsTest, ReadsItemsSkippingHeadersAndSeparators)
{
    juce::ComboBox combo;
    combo.addSectionHeading("Straight");
    combo.addItem("Quarter", 4);
    combo.addItem("Eighth notes", 8);
    combo.addSeparator();
    combo.addSectionHeading("Swung");
    combo.addItem("Shuffle", 12);
    combo.addItem("Dotted (disabled)", 16);
    combo.setItemEnabled(16, false);

    const ComboItems items = readComboItems(combo);
    EXPECT_EQ(items.ids, (std::vector<int>{4, 8, 12, 16}));
    EXPECT_EQ(items.texts, (std::vector<juce::String>{"Quarter", "Eighth notes", "Shuffle", "Dotted (disabled)"}));

    // With no id selected, indexOfSelectedItem falls back to index 0.
    EXPECT_EQ(indexOfSelectedItem(items, combo), 0) << "nothing selected";
    combo.setSelectedId(12, juce::dontSendNotification);
    // Id 12 is at index 2 of {4, 8, 12, 16}.
    EXPECT_EQ(indexOfSelectedItem(items, combo), 2);
    combo.setText("Typed text", juce::dontSendNotification); // id 0
    EXPECT_EQ(indexOfSelectedItem(items, combo), 0);
    // An empty item list also reads as index 0.
    EXPECT_EQ(indexOfSelectedItem(ComboItems{}, combo), 0);

    // The temporary combo is gone before the checks; items holds its own vectors.
    const ComboItems none = readComboItems(juce::ComboBox());
    EXPECT_TRUE(none.ids.empty());
    EXPECT_TRUE(none.texts.empty());
}

TEST(ChoiceKnobTest, MirrorsTheComboOnConstruction)
{
    CountingCombo follow;
    follow.combo.setTooltip("When the arp restarts");
    // Construction reads the combo once: id 2 at index 1 gives value 1, three items give the range
    // 0..2, and the tooltip is the caption, the current step label and the combo's own tooltip.
    ChoiceKnob knob(follow.combo, "Restart");

    EXPECT_TRUE(knob.compact);
    EXPECT_EQ(knob.caption, "Restart");
    EXPECT_EQ(knob.getValue(), 1.0);
    EXPECT_EQ(labels(knob), (std::vector<juce::String>{"Chord", "Bar", "Never"}));
    EXPECT_EQ(knob.items.ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(knob.items.texts[2], "Never (free running)");
    EXPECT_EQ(knob.getMinimum(), 0.0);
    EXPECT_EQ(knob.getMaximum(), 2.0);
    EXPECT_FALSE(knob.isDoubleClickReturnEnabled()) << "no reset gesture";
    // The updating flag is clear once construction has finished.
    EXPECT_FALSE(knob.updating);
    EXPECT_EQ(knob.getTooltip(), "Restart: Bar\nWhen the arp restarts");
    EXPECT_EQ(follow.changes, 0) << "reading the combo reports nothing to it";
}

TEST(ChoiceKnobTest, TurningSelectsTheItemOnce)
{
    CountingCombo follow;
    ChoiceKnob knob(follow.combo, "Restart");
    int seenInsideHandler = 0;
    // Replaces the counter so the handler also records the id it sees while it runs.
    follow.combo.onChange = [&] {
        ++follow.changes;
        seenInsideHandler = follow.combo.getSelectedId();
    };

    // Value 2 is the third step, so it selects items.ids[2] = 3.
    knob.setValue(2.0, juce::sendNotificationSync);
    EXPECT_EQ(follow.combo.getSelectedId(), 3);
    EXPECT_EQ(follow.changes, 1) << "synchronously, before setValue returns";
    EXPECT_EQ(seenInsideHandler, 3);
    // Setting the value the knob already has changes nothing and reports nothing.
    knob.setValue(2.0, juce::sendNotificationSync);
    EXPECT_EQ(follow.changes, 1);

    // A step the combo already shows does not call the combo.
    follow.combo.setSelectedId(1, juce::dontSendNotification);
    // Value 0 maps to id 1, which the combo already shows.
    knob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(follow.changes, 1);
    EXPECT_EQ(follow.combo.getSelectedId(), 1);

    // A drag selects through the same path.
    const juce::Point<float> press(20, 100);
    const juce::ModifierKeys button(juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown(mouseEvent(knob, press, button, press));
    knob.mouseDrag(mouseEvent(knob, {20, 25}, button, press));
    knob.mouseUp(mouseEvent(knob, {20, 25}, {}, press));
    EXPECT_EQ(knob.getValue(), 1.0);
    EXPECT_EQ(follow.combo.getSelectedId(), 2);
    EXPECT_EQ(follow.changes, 2);
}

TEST(ChoiceKnobTest, RefreshFromTheComboNeverWritesBack)
{
    CountingCombo follow;
    ChoiceKnob knob(follow.combo, "Restart");

    // An owner whose combo handler refreshes the knob (as the inspector does):
    // no loop, one report.
    follow.combo.onChange = [&] {
        ++follow.changes;
        // syncFromCombo runs inside the combo's handler, in the middle of setValue; the checks
        // show that it neither reports again nor moves the value.
        knob.syncFromCombo();
    };
    knob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(follow.changes, 1);
    EXPECT_EQ(follow.combo.getSelectedId(), 1);
    EXPECT_EQ(knob.getValue(), 0.0);

    // Selection changed elsewhere: the value follows, the labels stay, the
    // combo hears nothing, nor does the knob's owner.
    const auto* before = knob.stepLabels.data();
    follow.combo.setSelectedId(3, juce::dontSendNotification);
    // Only the selection changed: id 3 is at index 2.
    knob.syncFromCombo();
    EXPECT_EQ(knob.getValue(), 2.0);
    EXPECT_EQ(knob.stepLabels.data(), before) << "labels not replaced";
    EXPECT_EQ(follow.changes, 1);

    // New texts: new step labels and range.
    follow.combo.clear(juce::dontSendNotification);
    follow.combo.addItem("Every bar", 5);
    follow.combo.addItem("Every 2 bars", 6);
    follow.combo.addItem("Every 4 bars", 7);
    follow.combo.addItem("Fill (50 %)", 8);
    follow.combo.setSelectedId(8, juce::dontSendNotification);
    knob.syncFromCombo();
    // Four texts give four labels and the range 0..3; id 8 at index 3 sets the value to 3.
    EXPECT_EQ(labels(knob), (std::vector<juce::String>{"Bar", "2", "4", "50 %"}));
    EXPECT_EQ(knob.getMaximum(), 3.0);
    EXPECT_EQ(knob.getValue(), 3.0);
    EXPECT_FALSE(knob.isDoubleClickReturnEnabled());
    EXPECT_EQ(follow.changes, 1);

    // Same texts under other ids: the labels stay, turning selects the new ids.
    follow.combo.clear(juce::dontSendNotification);
    // The same four texts come back under ids 20..23, with nothing selected.
    for (int i = 0; i < 4; ++i)
        follow.combo.addItem(knob.items.texts[static_cast<std::size_t>(i)], 20 + i);
    knob.syncFromCombo();
    EXPECT_EQ(knob.items.ids, (std::vector<int>{20, 21, 22, 23}));
    EXPECT_EQ(knob.getValue(), 0.0) << "nothing selected reads as the first item";
    // Value 1 now maps to the new items.ids[1] = 21.
    knob.setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(follow.combo.getSelectedId(), 21);
}

TEST(ChoiceKnobTest, CopiesEnabledStateAndTooltip)
{
    // A parent panel, so the combo's enabled state can come from an ancestor.
    juce::Component panel;
    CountingCombo follow;
    panel.addAndMakeVisible(follow.combo);
    ChoiceKnob knob(follow.combo, "Restart");
    EXPECT_TRUE(knob.isEnabled());

    panel.setEnabled(false); // the combo's own flag stays on
    follow.combo.setTooltip("Off while free running");
    // Component::isEnabled is false under a disabled parent, and the knob takes that state when it
    // syncs, not when the panel changes.
    knob.syncFromCombo();
    EXPECT_FALSE(knob.isEnabled());
    EXPECT_EQ(knob.getTooltip(), "Restart: Bar\nOff while free running");

    panel.setEnabled(true);
    // With an empty combo tooltip, only "caption: step label" remains.
    follow.combo.setTooltip({});
    knob.syncFromCombo();
    EXPECT_TRUE(knob.isEnabled());
    EXPECT_EQ(knob.getTooltip(), "Restart: Bar");
}

TEST(ChoiceKnobTest, InertOnceTheComboIsDeleted)
{
    auto follow = std::make_unique<CountingCombo>();
    follow->combo.setTooltip("Restart rule");
    ChoiceKnob knob(follow->combo, "Restart");
    follow.reset();
    // knob.combo tracks the combo through a safe pointer, which reads null once the combo is
    // deleted.
    EXPECT_EQ(knob.combo.getComponent(), nullptr);

    // With no combo, setValue moves only the knob and syncFromCombo keeps the last labels. The
    // tooltip keeps the last combo tooltip, and its step label follows the value.
    knob.setValue(2.0, juce::sendNotificationSync); // nothing to select
    knob.syncFromCombo();
    EXPECT_EQ(knob.getValue(), 2.0);
    EXPECT_EQ(labels(knob), (std::vector<juce::String>{"Chord", "Bar", "Never"}));
    EXPECT_EQ(knob.getTooltip(), "Restart: Never\nRestart rule");
}

TEST(ChoiceKnobTest, EmptyComboLeavesTheRangeAndSelectsNothing)
{
    juce::ComboBox combo;
    int changes = 0;
    combo.onChange = [&] { ++changes; };
    ChoiceKnob knob(combo, "Pattern");
    EXPECT_TRUE(knob.stepLabels.empty());
    EXPECT_TRUE(knob.items.ids.empty());
    // No items means the default juce::Slider range is left in place.
    EXPECT_EQ(knob.getMaximum(), juce::Slider().getMaximum()) << "an empty list never sets the range";
    // With no ids to choose from, the value changes but nothing is selected and nothing is
    // reported.
    knob.setValue(3.0, juce::sendNotificationSync);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo.getSelectedId(), 0);

    // Items arriving later turn it into a stepped knob.
    combo.addItem("Up", 1);
    combo.addItem("Down", 2);
    combo.setSelectedId(2, juce::dontSendNotification);
    // The first sync that sees items builds the labels and range: id 2 at index 1 gives value 1,
    // silently.
    knob.syncFromCombo();
    EXPECT_EQ(labels(knob), (std::vector<juce::String>{"Up", "Down"}));
    EXPECT_EQ(knob.getValue(), 1.0);
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace qv::ui
