// The confirm dialog: its layout at a scale, its painting, and the one answer
// it gives (delivered through the message loop) before it deletes itself.

#include "tests/ui/shell/EditorFixture.h"

#include "ui/shell/ConfirmDialog.h"
#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::test {
namespace {

using ui::ConfirmDialog;
using Rect = juce::Rectangle<int>;

// The message is long enough that the layout test expects it to wrap to at least two lines in the
// 212 px between the card's 24 px paddings.
const char* const kTitle = "Reset to init state";
const char* const kMessage = "Clear the loop and put every setting back to its default? This cannot be undone.";

// Each test gets a fresh 300 x 200 parent. Every answer the dialog delivers is appended to answers
// in arrival order, so a test can check both how many answers came and which one.
class ConfirmDialogTest : public UiFontsTest {
protected:
    // Opens a dialog with the reset texts over the parent and returns it.
    ConfirmDialog& open(int scalePercent = 100, const juce::String& confirm = "Reset")
    {
        // The callback only records the answer. openDialog then looks the new dialog up on the
        // parent, and the returned reference stays valid until the dialog answers and deletes
        // itself or a test deletes it.
        ConfirmDialog::show(*parent, kTitle, kMessage, confirm, "Cancel", scalePercent,
                            [this](bool answer) { answers.push_back(answer); });
        ConfirmDialog* dialog = openDialog(*parent);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    // A fresh left-button press: the event's position and its mouse-down position are both p.
    static juce::MouseEvent press(ConfirmDialog& d, juce::Point<int> p)
    {
        return mouseEvent(d, p.toFloat(), juce::ModifierKeys::leftButtonModifier, p.toFloat());
    }
    // A move or release with no button held, carrying down as the press origin, so the dialog can
    // compare where a gesture started with where it ends.
    static juce::MouseEvent at(ConfirmDialog& d, juce::Point<int> p, juce::Point<int> down)
    {
        return mouseEvent(d, p.toFloat(), {}, down.toFloat());
    }

    // The parent is reset before flushing so that a dialog still open gets its answer queued and
    // its deletion posted, and both run while answers and the fixture still exist.
    void TearDown() override
    {
        parent.reset();
        flushMessages(); // the answer of a dialog left open, and its deletion
        UiFontsTest::TearDown();
    }

    // At 100 % this size gives a card 260 px wide (300 - 40) with its height capped at 160 (200 -
    // 40).
    std::unique_ptr<juce::Component> parent = [] {
        auto c = std::make_unique<juce::Component>();
        c->setSize(300, 200);
        return c;
    }();
    std::vector<bool> answers;
};

// The cut of the card from the top for a message h px high, as the layout
// makes it at 100 %: title 20, gap 8, message, gap 24, buttons 30 (each as
// far as room is left), the buttons at the bottom of the inner area.
struct Cut {
    Rect card, title, message, buttons;
};
// With a 300 x 200 parent and h = 36: width min(260, 400) = 260, height min(160, 166) = 160, card
// (20, 20, 260, 160), inner (44, 44, 212, 112), title 44..64, message 72..108, 24 px left for the
// buttons at y 132.
Cut cutFor(int parentWidth, int parentHeight, int h)
{
    // The card keeps 20 px from each side of the parent and is never wider than 400.
    const int width = std::min(parentWidth - 40, 400);
    // The 48 covers the 24 px padding at the top and at the bottom.
    const int height = std::min(parentHeight - 40, 48 + 20 + 8 + h + 24 + 30);
    Cut cut;
    cut.card = {parentWidth / 2 - width / 2, parentHeight / 2 - height / 2, width, height};
    Rect rest = cut.card.reduced(24);
    const int bottom = rest.getBottom();
    cut.title = rest.removeFromTop(20);
    rest.removeFromTop(8);
    cut.message = rest.removeFromTop(h);
    rest.removeFromTop(24);
    // The buttons get 30 px when there is room, and only what remains when the card is cut short.
    const int bh = std::min(rest.getHeight(), 30);
    // The button row is anchored to the inner bottom rather than to the end of the gap, so it
    // stays at the bottom of the card.
    cut.buttons = {rest.getX(), bottom - bh, rest.getWidth(), bh};
    return cut;
}

// ---------------------------------------------------------------- layout

TEST_F(ConfirmDialogTest, CoversItsParentInFrontWithTheFocusAndItsOwnerListened)
{
    // A sibling added before the dialog lets the test check that the dialog is placed above the
    // parent's existing children.
    juce::Component other;
    parent->addAndMakeVisible(other);
    ConfirmDialog& d = open();
    EXPECT_EQ(parent->getChildren().getLast(), &d) << "in front of the parent's other children";
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.getBounds(), Rect(0, 0, 300, 200));
    EXPECT_EQ(d.owner, parent.get());
    EXPECT_TRUE(d.getWantsKeyboardFocus());
    EXPECT_FLOAT_EQ(d.scale, 1.0f);
    EXPECT_EQ(d.title, kTitle);
    EXPECT_EQ(d.confirmText, "Reset");
    EXPECT_EQ(d.cancelText, "Cancel");

    // The dialog tracks its owner's size after it is shown, not only when it opens.
    parent->setSize(400, 260);
    EXPECT_EQ(d.getBounds(), Rect(0, 0, 400, 260)) << "follows the owner's size";
    parent->removeChildComponent(&other);
}

TEST_F(ConfirmDialogTest, CutsTheCardFromTheTopAndSetsTheButtonsAtItsBottomRight)
{
    ConfirmDialog& d = open();
    const ConfirmDialog::Layout l = d.layout();
    // The wrapped height is rounded up to whole pixels, the same way the layout is expected to
    // round it, so that cutFor can rebuild the layout from it.
    const int h = static_cast<int>(std::ceil(l.messageText.getHeight()));
    EXPECT_GE(l.messageText.getNumLines(), 2) << "the message wraps in 212 px";
    const Cut cut = cutFor(300, 200, h);
    EXPECT_EQ(l.card, cut.card);
    EXPECT_EQ(l.card.getWidth(), 260);
    EXPECT_LE(l.card.getHeight(), 160);
    EXPECT_EQ(l.title, cut.title);
    EXPECT_EQ(l.message, cut.message);
    // Both buttons are 88 px wide with an 8 px gap, right-aligned on the inner right edge at 256:
    // confirm starts at 168, and cancel spans 72..160.
    EXPECT_EQ(l.cancel, Rect(72, cut.buttons.getY(), 88, cut.buttons.getHeight()));
    EXPECT_EQ(l.confirm, Rect(168, cut.buttons.getY(), 88, cut.buttons.getHeight()));
    // In the embedded face the message takes three lines of 12 px: the
    // buttons keep 24 of their 30 px.
    EXPECT_EQ(h, 36);
    EXPECT_EQ(l.card, Rect(20, 20, 260, 160));
    EXPECT_EQ(l.cancel, Rect(72, 132, 88, 24));
    EXPECT_EQ(l.confirm, Rect(168, 132, 88, 24));

    // On a large parent the card keeps its natural height, 400 px wide.
    parent->setSize(800, 600);
    const ConfirmDialog::Layout big = d.layout();
    const int bigH = static_cast<int>(std::ceil(big.messageText.getHeight()));
    const Cut bigCut = cutFor(800, 600, bigH);
    EXPECT_EQ(big.card, bigCut.card);
    EXPECT_EQ(big.card.getWidth(), 400);
    EXPECT_EQ(big.message, bigCut.message);
    EXPECT_EQ(big.confirm, Rect(bigCut.buttons.getRight() - 88, bigCut.buttons.getY(), 88, 30));
    // The cancel button sits 96 px to the left of confirm: 88 px of button plus the 8 px gap.
    EXPECT_EQ(big.cancel, big.confirm.translated(-96, 0));
}

TEST_F(ConfirmDialogTest, ALongButtonTextWidensItsButtonAndTheCancelButtonTakesWhatIsLeft)
{
    ConfirmDialog& d = open(100, "Reset every setting now");
    const ConfirmDialog::Layout l = d.layout();
    // The expected width is 36 px plus the bold 12 px text width, rounded up.
    const int wanted = 36 + static_cast<int>(std::ceil(ui::textWidth(ui::uiFont(12.0f, true), d.confirmText)));
    // These two assertions keep the case on the branch under test: the text must squeeze Cancel
    // below 88 px while still leaving it some width.
    ASSERT_GT(wanted, 212 - 8 - 88) << "Cancel gets less than its 88 px";
    ASSERT_LT(wanted, 212 - 8);
    EXPECT_EQ(l.confirm.getWidth(), wanted);
    EXPECT_EQ(l.confirm.getRight(), 256);
    EXPECT_EQ(l.cancel.getRight(), l.confirm.getX() - 8);
    // Cancel takes what remains of the 212 px inner width after the confirm button and the gap,
    // starting at the inner left edge, 44.
    EXPECT_EQ(l.cancel.getWidth(), 212 - wanted - 8);
    EXPECT_EQ(l.cancel.getX(), 44);
}

TEST_F(ConfirmDialogTest, ScalesAreHeldTo75And200Percent)
{
    struct Case {
        int percent;
        float scale;
        int cardWidth;
    };
    // 50 % and 250 % are clamped to 0.75 and 2.0. The card widths are 300 minus a scaled 20 px
    // margin on each side: 300 - 30 = 270, 300 - 60 = 240, 300 - 80 = 220.
    for (const Case& c : {Case{50, 0.75f, 270}, Case{75, 0.75f, 270}, Case{150, 1.5f, 240}, Case{250, 2.0f, 220}}) {
        ConfirmDialog& d = open(c.percent);
        EXPECT_FLOAT_EQ(d.scale, c.scale) << c.percent;
        const auto l = d.layout();
        EXPECT_EQ(l.card.getWidth(), c.cardWidth) << c.percent;
        // Padding is 24 px times the scale, rounded: 18 at 0.75, 36 at 1.5, 48 at 2.0.
        const int pad = juce::roundToInt(24.0f * c.scale);
        EXPECT_EQ(l.title.getX(), l.card.getX() + pad) << c.percent;
        // At 200 % the inner height is 120 - 96 = 24, which is less than the 40 px the title would
        // otherwise get.
        EXPECT_EQ(l.title.getHeight(), std::min(l.card.getHeight() - 2 * pad, juce::roundToInt(20.0f * c.scale)))
            << c.percent << ": at 200 % the card is cut to 120 px";
        EXPECT_EQ(l.confirm.getRight(), l.card.getRight() - pad) << c.percent;
        // The dialog is deleted without an answer, so each iteration opens onto a parent holding
        // only its own dialog.
        delete &d;
    }
}

// ---------------------------------------------------------------- painting

TEST_F(ConfirmDialogTest, PaintsOverlayCardTextsAndButtonsInTheirStates)
{
    ConfirmDialog& d = open();
    const ConfirmDialog::Layout l = d.layout();
    // These points are half a button height in from each button's left edge: inside the rounded
    // end and clear of the centred text, so the pixel read is the plate fill.
    const juce::Point<int> cancelEnd(l.cancel.getX() + l.cancel.getHeight() / 2, l.cancel.getCentreY());
    const juce::Point<int> confirmEnd(l.confirm.getX() + l.confirm.getHeight() / 2, l.confirm.getCentreY());

    juce::Image image = snapshot(d);
    // The overlay is translucent, so a tolerance of 1 per channel allows for blending.
    EXPECT_TRUE(argbNear(argbAt(image, 5, 5), 0xD124242Eu, 1)) << "the dimmed overlay";
    EXPECT_EQ(argbAt(image, l.card.getX() + 10, l.card.getCentreY()), 0xFF2D2D39u);
    EXPECT_TRUE(hasColour(image, l.title, 0xFFEFEDF5u, 24));
    EXPECT_TRUE(hasColour(image, l.message, 0xFFA2A1B0u, 24));
    // The message must not contain the title colour, which shows the two texts are drawn in
    // different colours.
    EXPECT_FALSE(hasColour(image, l.message, 0xFFEFEDF5u, 8));
    EXPECT_TRUE(hasColour(image, l.confirm, 0xFFFFFFFFu, 24));
    EXPECT_TRUE(hasColour(image, l.cancel, 0xFFEFEDF5u, 24));
    EXPECT_EQ(argbAt(image, cancelEnd.x, cancelEnd.y), 0xFF0C0C0Fu);
    EXPECT_EQ(argbAt(image, confirmEnd.x, confirmEnd.y), 0xFF7A58F2u);

    struct Case {
        int hovered, pressed;
        std::uint32_t cancel, confirm;
    };
    // Confirm's fill differs for hover, press, and both together. Cancel shows the same lighter
    // fill whether it is hovered or pressed, and each button's state leaves the other button
    // unchanged.
    const Case cases[] = {
        {ConfirmDialog::onConfirm, 0, 0xFF0C0C0Fu, 0xFF8364F2u},
        {0, ConfirmDialog::onConfirm, 0xFF0C0C0Fu, 0xFF6C4ED8u},
        {ConfirmDialog::onConfirm, ConfirmDialog::onConfirm, 0xFF0C0C0Fu, 0xFF7459D8u},
        {ConfirmDialog::onCancel, 0, 0xFF1A1A22u, 0xFF7A58F2u},
        {0, ConfirmDialog::onCancel, 0xFF1A1A22u, 0xFF7A58F2u},
    };
    for (const Case& c : cases) {
        // The state is set directly, and snapshot repaints with it, so no mouse events are
        // involved.
        d.hovered = c.hovered;
        d.pressed = c.pressed;
        image = snapshot(d);
        EXPECT_EQ(argbAt(image, cancelEnd.x, cancelEnd.y), c.cancel) << c.hovered << " " << c.pressed;
        EXPECT_EQ(argbAt(image, confirmEnd.x, confirmEnd.y), c.confirm) << c.hovered << " " << c.pressed;
    }
    // A pressed button's text sits a pixel lower.
    d.pressed = ConfirmDialog::onConfirm;
    const auto lines = d.textLines();
    // The last two text lines are Cancel and then Confirm, each boxed 6 px in from its button's
    // sides. Only the pressed button's box moves down by 1 px.
    EXPECT_EQ(lines.back().box, l.confirm.reduced(6, 0).toFloat().translated(0.0f, 1.0f));
    EXPECT_EQ(lines[lines.size() - 2].box, l.cancel.reduced(6, 0).toFloat());
    EXPECT_FLOAT_EQ(lines.back().minScale, 0.9f);
}

TEST_F(ConfirmDialogTest, HoverFollowsTheMouseOverTheButtonsWithAPointingHand)
{
    ConfirmDialog& d = open();
    const auto l = d.layout();
    // Each move uses the same point as position and press origin, with no button held.
    const auto move = [&](juce::Point<int> p) { d.mouseMove(at(d, p, p)); };
    move(l.confirm.getCentre());
    EXPECT_EQ(d.hovered, ConfirmDialog::onConfirm);
    EXPECT_EQ(d.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    move(l.cancel.getCentre());
    EXPECT_EQ(d.hovered, ConfirmDialog::onCancel);
    // A point 4 px inside the card's corner lies on the card but on neither button, so the hover
    // clears and the cursor returns to normal.
    move(l.card.getPosition() + juce::Point<int>(4, 4));
    EXPECT_EQ(d.hovered, 0) << "the card elsewhere";
    EXPECT_EQ(d.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    move(l.confirm.getCentre());
    // Leaving the dialog clears the hover even though the last move was over Confirm.
    d.mouseExit(at(d, {0, 0}, {0, 0}));
    EXPECT_EQ(d.hovered, 0);
    // The point (1, 1) lies outside the card, which starts at (20, 20), so it belongs to the
    // dimming overlay.
    EXPECT_EQ(d.regionAt({1.0f, 1.0f}), ConfirmDialog::onOverlay);
}

// ---------------------------------------------------------------- answers

TEST_F(ConfirmDialogTest, AnswersOnceThroughTheMessageLoopAndDeletesItself)
{
    // An empty answer means the action must leave the dialog open and unanswered; the loop then
    // deletes the dialog by hand.
    struct Case {
        const char* what;
        std::function<void(ConfirmDialog&, const ConfirmDialog::Layout&)> act;
        std::optional<bool> answer;
    };
    const auto key = [](int code, juce::ModifierKeys mods = {}) { return juce::KeyPress(code, mods, 0); };
    const Case cases[] = {
        {"Return, then Escape", [&](ConfirmDialog& d, const auto&) {
             // Both keys are consumed, but only the first gives an answer: the expected answers
             // hold a single true.
             EXPECT_TRUE(d.keyPressed(key(juce::KeyPress::returnKey)));
             EXPECT_TRUE(d.keyPressed(key(juce::KeyPress::escapeKey)));
         }, true},
        {"Escape", [&](ConfirmDialog& d, const auto&) { d.keyPressed(key(juce::KeyPress::escapeKey)); }, false},
        {"Shift+Return, Ctrl+Escape, Alt+Return and a letter: taken, no answer", [&](ConfirmDialog& d, const auto&) {
             EXPECT_TRUE(d.keyPressed(key(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
             EXPECT_TRUE(d.keyPressed(key(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier)));
             EXPECT_TRUE(d.keyPressed(key(juce::KeyPress::returnKey, juce::ModifierKeys::altModifier)));
             EXPECT_TRUE(d.keyPressed(key('a')));
         }, std::nullopt},
        {"press and release on Reset", [&](ConfirmDialog& d, const auto& l) {
             d.mouseDown(press(d, l.confirm.getCentre()));
             d.mouseUp(at(d, l.confirm.getCentre(), l.confirm.getCentre()));
         }, true},
        {"press and release on Cancel", [&](ConfirmDialog& d, const auto& l) {
             d.mouseDown(press(d, l.cancel.getCentre()));
             // Releasing at Cancel's top-left corner still counts as releasing on Cancel.
             d.mouseUp(at(d, l.cancel.getTopLeft(), l.cancel.getCentre()));
         }, false},
        {"press on Cancel, move onto Reset, release there", [&](ConfirmDialog& d, const auto& l) {
             // A gesture counts only when it is pressed and released on the same button.
             d.mouseDown(press(d, l.cancel.getCentre()));
             d.mouseUp(at(d, l.confirm.getCentre(), l.cancel.getCentre()));
         }, std::nullopt},
        {"press on Reset, release on the card", [&](ConfirmDialog& d, const auto& l) {
             d.mouseDown(press(d, l.confirm.getCentre()));
             EXPECT_EQ(d.pressed, ConfirmDialog::onConfirm);
             d.mouseUp(at(d, l.card.getPosition() + juce::Point<int>(4, 4), l.confirm.getCentre()));
             EXPECT_EQ(d.pressed, 0);
         }, std::nullopt},
        {"press and release on the card", [&](ConfirmDialog& d, const auto& l) {
             d.mouseDown(press(d, l.message.getCentre()));
             d.mouseUp(at(d, l.message.getCentre(), l.message.getCentre()));
         }, std::nullopt},
        {"press on the overlay", [&](ConfirmDialog& d, const auto&) {
             // A press on the overlay answers false at once, before any release.
             d.mouseDown(press(d, {2, 2}));
             EXPECT_EQ(d.pressed, 0);
             EXPECT_TRUE(d.finished) << "at once, before the release";
         }, false},
        {"the parent deleted", [&](ConfirmDialog&, const auto&) { parent.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parent-deleted case leaves no parent, so a new 300 x 200 one is made for any case
        // that follows.
        if (parent == nullptr) {
            parent = std::make_unique<juce::Component>();
            parent->setSize(300, 200);
        }
        answers.clear();
        ConfirmDialog& d = open();
        // The SafePointer turns null once the dialog deletes itself, which lets the loop check the
        // deletion after flushing.
        const juce::Component::SafePointer<ConfirmDialog> alive(&d);
        c.act(d, d.layout());
        // The answer is posted to the message loop, so no answer is ever delivered synchronously
        // inside the event handler.
        EXPECT_TRUE(answers.empty()) << "never inside the dialog's own handler";
        if (c.answer.has_value()) {
            EXPECT_FALSE(d.isVisible()) << "hidden at once";
        }
        // Flushing delivers the posted answer and runs the deferred deletion.
        flushMessages();
        if (c.answer.has_value()) {
            EXPECT_EQ(answers, std::vector<bool>{*c.answer});
            EXPECT_EQ(alive, nullptr) << "deleted after answering";
        } else {
            EXPECT_TRUE(answers.empty());
            ASSERT_NE(alive, nullptr);
            // An unanswered dialog is still alive and is deleted here, so the next case starts
            // clean.
            delete alive.getComponent();
        }
        if (parent != nullptr) {
            // Whichever way the case ended, the parent holds no dialog any more.
            EXPECT_EQ(openDialog(*parent), nullptr);
        }
    }
}

TEST_F(ConfirmDialogTest, TheParentsDeletionAfterAnAnswerAnswersNoMore)
{
    ConfirmDialog& d = open();
    // Return queues the answer true before the parent goes away. The flush must deliver only that
    // answer, with no false added for the parent's deletion.
    d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    parent.reset();
    flushMessages();
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(ConfirmDialogTest, TakesTheKeyboardFocusOnTheDesktop)
{
    // Keyboard focus needs a real window on the desktop.
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    parent->addToDesktop(0);
    parent->setVisible(true);
    // Messages are pumped until the parent is showing, bounded by 2000.
    pumpMessages(2000, [&] { return parent->isShowing(); });
    ConfirmDialog& d = open();
    // Focus arrives through the message loop, so messages are pumped until it does or the bound
    // runs out.
    pumpMessages(2000, [&] { return d.hasKeyboardFocus(false); });
    EXPECT_TRUE(d.hasKeyboardFocus(false));
    // The parent leaves the desktop before TearDown destroys it.
    parent->removeFromDesktop();
}

} // namespace
} // namespace qv::test
