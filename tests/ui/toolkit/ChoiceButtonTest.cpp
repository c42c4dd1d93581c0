/*
 * Tests ChoiceButton, a caption-over-value button that mirrors a juce::ComboBox. The button copies
 * the combo's item ids, tooltip and effective enablement, and re-reads them on refresh. A left
 * click steps through up to four items, while more items or a right click open a menu, and the
 * wheel steps both ways; every change goes through the combo, firing onChange synchronously.
 * MenuSpy replaces the showMenu hook so menus are recorded and answered by hand. Other tests check
 * that the button goes inert once its combo is deleted, survives an onChange that deletes it, and
 * paints its base line, arrow, hover and size classes.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/ChoiceButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::inkBounds;
using test::mouseEvent;

// A combo with `count` items of ids 10, 20, ..., the given one selected,
// counting its change reports and recording the id each report saw.
struct Combo {
    juce::ComboBox combo;
    std::vector<int> reports;

    explicit Combo(int count, int selectedId = 10)
    {
        for (int i = 1; i <= count; ++i)
            combo.addItem("Item " + juce::String(i), 10 * i);
        combo.setSelectedId(selectedId, juce::dontSendNotification);
        // Reports record the id current when onChange runs; the constructor's dontSendNotification
        // keeps the list empty.
        combo.onChange = [this] { reports.push_back(combo.getSelectedId()); };
    }
};

// Records the menus a button opens instead of showing them.
struct MenuSpy {
    int opened = 0;
    std::vector<int> ids;
    std::vector<juce::String> texts;
    std::vector<bool> ticked;
    int minimumWidth = 0;
    juce::Component* target = nullptr;
    // The menu's completion callback, kept so a test can answer later, after anything has changed.
    std::function<void(int)> answer;

    void attach(ChoiceButton& button)
    {
        // Each opened menu overwrites the previous record.
        button.showMenu = [this](const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                 std::function<void(int)> done) {
            ++opened;
            ids.clear();
            texts.clear();
            ticked.clear();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
                ids.push_back(it.getItem().itemID);
                texts.push_back(it.getItem().text);
                ticked.push_back(it.getItem().isTicked);
            }
            minimumWidth = options.getMinimumWidth();
            target = options.getTargetComponent();
            answer = std::move(done);
        };
    }
};

using test::leftButton;
// Modifiers for a right-button press, which always opens the list.
const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);

void click(ChoiceButton& button, juce::ModifierKeys mods = leftButton)
{
    // Presses at (10, 10), inside every button size used here.
    button.mouseDown(mouseEvent(button, {10, 10}, mods, {10, 10}));
}

void wheel(ChoiceButton& button, float deltaY)
{
    // Value-initialised so every field but deltaY is zero.
    juce::MouseWheelDetails details{};
    details.deltaY = deltaY;
    button.mouseWheelMove(mouseEvent(button, {10, 10}), details);
}

TEST(ChoiceButtonTest, MirrorsTheCombo)
{
    juce::Component panel;
    Combo c(3, 20);
    panel.addAndMakeVisible(c.combo);
    // The tooltip is set before construction and copied then.
    c.combo.setTooltip("How the bass moves");
    ChoiceButton button(c.combo, "Motion");

    EXPECT_EQ(button.caption, "Motion");
    EXPECT_EQ(button.items.ids, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(button.getTooltip(), "How the bass moves");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(button.getWantsKeyboardFocus());
    // Building the button must not trigger onChange.
    EXPECT_TRUE(c.reports.empty());

    panel.setEnabled(false);
    c.combo.addItem("Item 4", 40);
    // refresh re-reads both items and enablement; the combo is disabled only through its panel.
    button.refresh();
    EXPECT_FALSE(button.isEnabled()) << "follows the combo including its parents";
    EXPECT_EQ(button.items.ids.size(), 4u);
}

TEST(ChoiceButtonTest, LeftClickStepsUpToFourItemsAndOpensTheListBeyond)
{
    struct Case {
        int count, selected, expected;
    };
    // 4 items advance; the third of 3 wraps to the first; a selection that is
    // not among the items reads as the first, so a click selects the second.
    for (const Case k : {Case{4, 10, 20}, Case{4, 40, 10}, Case{3, 30, 10}, Case{1, 10, 10}, Case{3, 0, 20}}) {
        Combo c(k.count, k.selected);
        ChoiceButton button(c.combo, "Mode");
        MenuSpy spy;
        spy.attach(button);
        click(button);
        EXPECT_EQ(spy.opened, 0);
        EXPECT_EQ(c.combo.getSelectedId(), k.expected) << k.count << " items, " << k.selected << " selected";
        const auto expectedReports = k.expected == k.selected ? std::vector<int>{} : std::vector<int>{k.expected};
        EXPECT_EQ(c.reports, expectedReports) << "one synchronous report, none when nothing changed";
    }

    Combo five(5, 20);
    ChoiceButton button(five.combo, "Mode");
    button.setSize(70, 28);
    MenuSpy spy;
    spy.attach(button);
    click(button);
    // Five items open the list, and the selection stays unchanged until the menu answers.
    EXPECT_EQ(spy.opened, 1) << "more than 4 items: the list";
    EXPECT_EQ(five.combo.getSelectedId(), 20);
    EXPECT_EQ(spy.ids, (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(spy.texts[4], "Item 5");
    EXPECT_EQ(spy.ticked, (std::vector<bool>{false, true, false, false, false}));
    // The menu is at least as wide as the button and anchored to it.
    EXPECT_EQ(spy.minimumWidth, 70);
    EXPECT_EQ(spy.target, &button);

    // An answer of 0 is a dismissal and changes nothing.
    spy.answer(0);
    EXPECT_EQ(five.combo.getSelectedId(), 20) << "dismissed";
    EXPECT_TRUE(five.reports.empty());
    spy.answer(40);
    EXPECT_EQ(five.combo.getSelectedId(), 40);
    EXPECT_EQ(five.reports, (std::vector<int>{40}));
}

TEST(ChoiceButtonTest, RightClickAlwaysOpensTheList)
{
    Combo c(2, 10);
    ChoiceButton button(c.combo, "Mode");
    MenuSpy spy;
    spy.attach(button);
    click(button, rightButton);
    EXPECT_EQ(spy.opened, 1);
    EXPECT_EQ(c.combo.getSelectedId(), 10);
    // Two items would step on a left click, but a right click opens the list with the current item
    // ticked.
    EXPECT_EQ(spy.ticked, (std::vector<bool>{true, false}));
}

TEST(ChoiceButtonTest, WheelStepsBothWays)
{
    Combo c(5, 0);
    ChoiceButton button(c.combo, "Mode");
    MenuSpy spy;
    spy.attach(button);
    // A positive delta steps back, so no selection goes to the last item, 50. Negative steps
    // forward with wraparound: 50 to 10, then 20. A zero delta does nothing.
    wheel(button, 0.2f);
    EXPECT_EQ(c.combo.getSelectedId(), 50) << "wheel up from no selection: the last";
    wheel(button, -0.2f);
    EXPECT_EQ(c.combo.getSelectedId(), 10);
    wheel(button, -0.2f);
    EXPECT_EQ(c.combo.getSelectedId(), 20);
    wheel(button, 0.0f);
    EXPECT_EQ(c.combo.getSelectedId(), 20);
    EXPECT_EQ(c.reports, (std::vector<int>{50, 10, 20}));
    EXPECT_EQ(spy.opened, 0) << "the wheel never opens the list";
}

TEST(ChoiceButtonTest, DisabledOrEmptyIgnoresClicksAndWheel)
{
    Combo c(3, 10);
    // A disabled combo makes the button ignore clicks, right clicks and the wheel.
    c.combo.setEnabled(false);
    ChoiceButton button(c.combo, "Mode");
    MenuSpy spy;
    spy.attach(button);
    click(button);
    click(button, rightButton);
    wheel(button, 1.0f);
    EXPECT_EQ(c.combo.getSelectedId(), 10);
    EXPECT_EQ(spy.opened, 0);

    juce::ComboBox empty;
    ChoiceButton none(empty, "Mode");
    spy.attach(none);
    // With no items, even a right click opens nothing.
    click(none, rightButton);
    wheel(none, 1.0f);
    EXPECT_EQ(spy.opened, 0);
}

TEST(ChoiceButtonTest, InertOnceTheComboIsDeleted)
{
    auto c = std::make_unique<Combo>(5, 10);
    ChoiceButton button(c->combo, "Mode");
    button.setSize(80, 28);
    MenuSpy spy;
    spy.attach(button);
    click(button);
    ASSERT_EQ(spy.opened, 1);
    // The combo is deleted while its menu is still open.
    c.reset();

    spy.answer(30); // the menu returns after the combo went away
    click(button);
    click(button, rightButton);
    wheel(button, 1.0f);
    button.refresh();
    EXPECT_EQ(spy.opened, 1);
    // refresh cannot re-read a deleted combo, so the item list stays.
    EXPECT_EQ(button.items.ids.size(), 5u) << "keeps what it last read";

    // Paints the caption and no value.
    auto withValue = std::make_unique<Combo>(5, 10);
    ChoiceButton live(withValue->combo, "Mode");
    live.setSize(80, 28);
    // The value line is painted below the caption, in y 15..26.
    const auto valueArea = juce::Rectangle<int>(4, 15, 62, 11);
    EXPECT_TRUE(inkBounds(test::snapshot(live), valueArea).has_value());
    EXPECT_FALSE(inkBounds(test::snapshot(button), valueArea).has_value());
}

TEST(ChoiceButtonTest, ACallbackThatDeletesTheButtonIsSafe)
{
    Combo c(3, 10);
    auto button = std::make_unique<ChoiceButton>(c.combo, "Mode");
    // onChange destroys the button while its mouseDown is still running.
    c.combo.onChange = [&] { button.reset(); };
    click(*button);
    EXPECT_EQ(button, nullptr);
    // The step to 20 completed before the button was deleted.
    EXPECT_EQ(c.combo.getSelectedId(), 20);
}

class ChoiceButtonPaintTest : public test::UiFontsTest {};

TEST_F(ChoiceButtonPaintTest, BaseLineArrowAndHover)
{
    Combo c(3, 10);
    juce::Component parent;
    parent.addAndMakeVisible(c.combo);
    ChoiceButton button(c.combo, "Mode");
    button.setSize(80, 28);

    auto image = test::snapshot(button);
    // The base line on row 27 runs from x 2 to 77, inset 2 px on each side of 80.
    EXPECT_EQ(argbAt(image, 2, 27), palette::divider);
    EXPECT_EQ(argbAt(image, 77, 27), palette::divider);
    EXPECT_EQ(argbAt(image, 1, 27), 0u);
    EXPECT_EQ(argbAt(image, 78, 27), 0u);
    // Arrow: room 72, arrow 10, centre x = 76 + 5 - 10 = 71, y = 24 / 2 + 5 = 17.
    const auto arrow = inkBounds(image, {62, 10, 18, 14});
    ASSERT_TRUE(arrow.has_value());
    EXPECT_NEAR(arrow->getCentreX(), 71, 1);
    EXPECT_NEAR(arrow->getCentreY(), 17, 1);
    EXPECT_LE(arrow->getWidth(), 8);
    // No hover, so the top area is transparent.
    EXPECT_EQ(argbAt(image, 40, 1), 0u) << "no hover fill";

    button.mouseEnter(mouseEvent(button, {5, 5}));
    image = test::snapshot(button);
    EXPECT_TRUE(test::argbNear(argbAt(image, 40, 1), palette::hoverVeil, 2));
    button.mouseExit(mouseEvent(button, {5, 5}));
    // mouseExit clears the hover flag.
    EXPECT_FALSE(button.hovered);

    // Disabled: half opacity, no hover fill.
    parent.setEnabled(false);
    // The button only learns of the parent's disabling on refresh.
    button.refresh();
    button.mouseEnter(mouseEvent(button, {5, 5}));
    image = test::snapshot(button);
    EXPECT_EQ(argbAt(image, 40, 1), 0u);
    // The disabled base line is drawn at alpha 0x80.
    EXPECT_TRUE(test::argbNear(argbAt(image, 40, 27), (palette::divider & 0x00FFFFFFu) | 0x80000000u, 2));
}

TEST_F(ChoiceButtonPaintTest, ValueShowsTheShortAutoText)
{
    juce::ComboBox autoCombo, plainCombo;
    autoCombo.addItem("Auto (style contour)", 1);
    autoCombo.setSelectedId(1, juce::dontSendNotification);
    plainCombo.addItem("Auto", 1);
    plainCombo.setSelectedId(1, juce::dontSendNotification);
    ChoiceButton shortened(autoCombo, "Contour"), plain(plainCombo, "Contour");
    shortened.setSize(120, 28);
    plain.setSize(120, 28);
    // The value "Auto (style contour)" is painted exactly like a plain "Auto".
    EXPECT_TRUE(test::sameImages(test::snapshot(shortened), test::snapshot(plain)));
}

TEST_F(ChoiceButtonPaintTest, SizeClassesMoveTheText)
{
    Combo c(3, 10);
    ChoiceButton button(c.combo, "Mode");
    button.setSize(90, 24);
    std::vector<juce::Rectangle<int>> inks;
    for (int sizeClass = 0; sizeClass < 4; ++sizeClass) {
        // sizeClass is set directly, and each snapshot repaints with it.
        button.sizeClass = sizeClass;
        const auto ink = inkBounds(test::snapshot(button), {0, 0, 70, 22});
        ASSERT_TRUE(ink.has_value());
        inks.push_back(*ink);
    }
    EXPECT_LT(inks[2].getY(), inks[0].getY()) << "classes 2 and 3 start 1 px higher";
    EXPECT_LT(inks[3].getHeight(), inks[2].getHeight()) << "class 3 uses smaller fonts";
}

TEST_F(ChoiceButtonPaintTest, NarrowButtonHasNoTextOrArrowRoom)
{
    Combo c(3, 10);
    ChoiceButton button(c.combo, "Mode");
    // Too narrow for the caption or a sized arrow; only the base line and a zero-size arrow
    // remain.
    button.setSize(8, 28);
    const auto image = test::snapshot(button);
    // Only the base line (2 .. 6) and an arrow of size 0 at x 4 - a 6 px
    // chevron around (4, 17), which nothing else shares.
    EXPECT_FALSE(inkBounds(image, {0, 0, 8, 13}).has_value()) << "no caption";
    EXPECT_EQ(argbAt(image, 2, 27), palette::divider);
}

} // namespace
} // namespace qv::ui
