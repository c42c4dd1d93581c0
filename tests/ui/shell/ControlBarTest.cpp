// The control bar: its children, the tempo's drag, wheel and typed value, the
// bars menu, the cells' clicks, the width classes and the layout of the plate
// and the capsule, its painting; and what the editor does with its reports.

#include "tests/support/UiTestSupport.h"
#include "tests/ui/shell/EditorFixture.h"
#include "ui/shell/ControlBar.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Icons.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::test {
namespace {

using ui::ControlBar;
using CtrlBarRect = juce::Rectangle<int>;

// Left button and Shift are used to build press and drag modifiers.
constexpr auto kCtrlBarLeft = juce::ModifierKeys::leftButtonModifier;
constexpr auto kCtrlBarShift = juce::ModifierKeys::shiftModifier;

// A bar of the width, 88 px high as in the window, recording what it reports.
struct CtrlBarRecorder {
    // The default width 1264 is the bar of a 1280 px window. Construction sets the bounds, so the
    // layout has already run when a test reads children.
    explicit CtrlBarRecorder(int width = 1264)
    {
        bar.setBounds(0, 0, width, 88);
        // Both callbacks only record, so tests can count reports as well as read their values.
        bar.onTempoChanged = [this](double bpm) { tempos.push_back(bpm); };
        bar.onBarsChanged = [this](int n) { lengths.push_back(n); };
    }

    ControlBar bar;
    std::vector<double> tempos;
    std::vector<int> lengths;
};

// A press on the cell at `from`, drag events at each of `to`, and the release
// at the last; `moved` is whether the framework reports that the mouse moved
// in between.
void ctrlBarGesture(juce::Component& cell, juce::Point<float> from, const std::vector<juce::Point<float>>& to,
             juce::ModifierKeys mods = {}, bool moved = true)
{
    // The press and every drag carry the left button added to mods. The drags keep from as their
    // press origin, so a cell can measure each drag's offset from the press.
    cell.mouseDown(mouseEvent(cell, from, mods.withFlags(kCtrlBarLeft), from));
    for (const auto& p : to)
        cell.mouseDrag(mouseEvent(cell, p, mods.withFlags(kCtrlBarLeft), from));
    // With no drag points, the release happens where the press did.
    const auto end = to.empty() ? from : to.back();
    const juce::Time now = juce::Time::getCurrentTime();
    // The release is built by hand to control the framework's moved flag (the last argument) and
    // to carry mods without the left button, as a real release would.
    cell.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), end, mods, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &cell, &cell, now, from, now, 1, moved));
}

void ctrlBarWheel(juce::Component& cell, float dy)
{
    // The details are zero-initialised, so only the vertical delta is non-zero.
    juce::MouseWheelDetails details{};
    details.deltaY = dy;
    cell.mouseWheelMove(mouseEvent(cell, {10.0f, 10.0f}), details);
}

// Types into the tempo field as a user would (the field's filter applies).
void ctrlBarTypeTempo(ControlBar& bar, const juce::String& text)
{
    // Selecting everything first makes the inserted text replace the shown value, the same as
    // typing over a fresh selection.
    bar.tempoEditor.selectAll();
    bar.tempoEditor.insertTextAtCaret(text);
}

void ctrlBarPressKey(juce::TextEditor& editor, int key)
{
    editor.keyPressed(juce::KeyPress(key));
    flushMessages(); // the field reports Return and Escape asynchronously
}

// ---------------------------------------------------------------- construction

TEST(ControlBarTest, BuildsItsChildrenInOrderWithTheirStartValues)
{
    // The tempo field is the last child and is expected to stay hidden until typing starts; every
    // other child is expected to be visible.
    ControlBar bar;
    const std::vector<juce::Component*> order{&bar.logo,         &bar.playButton, &bar.keyCell,   &bar.scaleCell,
                                              &bar.keyLockButton, &bar.bpmCell,    &bar.barsCell,  &bar.syncButton,
                                              &bar.undoButton,    &bar.redoButton, &bar.tempoEditor};
    ASSERT_EQ(bar.getNumChildComponents(), static_cast<int>(order.size()));
    for (int i = 0; i < bar.getNumChildComponents(); ++i) {
        EXPECT_EQ(bar.getChildComponent(i), order[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(order[static_cast<size_t>(i)]->isVisible(), order[static_cast<size_t>(i)] != &bar.tempoEditor);
    }
    EXPECT_EQ(bar.logo.text, "QUORVANDEL");
    EXPECT_EQ(bar.keyCell.valueText, "C");
    EXPECT_EQ(bar.scaleCell.valueText, "Major");
    EXPECT_EQ(bar.bpmCell.valueText, "120.00");
    EXPECT_EQ(bar.barsCell.valueText, "4");
    EXPECT_EQ(bar.keyCell.label, "Key");
    EXPECT_EQ(bar.scaleCell.label, "");
    EXPECT_EQ(bar.bpmCell.label, "BPM");
    EXPECT_EQ(bar.barsCell.label, "Bars");
    EXPECT_FALSE(bar.undoButton.isEnabled());
    EXPECT_FALSE(bar.redoButton.isEnabled());
    // The anchor starts empty because this bar has never been given bounds, so no layout has run.
    EXPECT_TRUE(bar.composeAnchor.isEmpty());

    // Icons, styles and fills.
    EXPECT_EQ(bar.syncButton.getButtonText(), "Sync");
    EXPECT_EQ(bar.syncButton.icon, ui::icon::link);
    EXPECT_EQ(bar.syncButton.style, 2);
    EXPECT_EQ(bar.undoButton.icon, ui::icon::undo);
    EXPECT_EQ(bar.redoButton.icon, ui::icon::redo);
    for (auto* b : {&bar.undoButton, &bar.redoButton}) {
        EXPECT_EQ(b->style, 0);
        EXPECT_EQ(b->getButtonText(), "");
        // Undo and redo carry the fill 0xFF1A1A22; the painting test checks the same value as
        // their idle plate.
        EXPECT_EQ(ui::getFill(*b), 0xFF1A1A22u);
    }
    EXPECT_EQ(bar.playButton.offIcon, ui::icon::play);
    EXPECT_EQ(bar.playButton.onIcon, ui::icon::stop);
    EXPECT_EQ(bar.keyLockButton.offIcon, ui::icon::lockOpen);
    EXPECT_EQ(bar.keyLockButton.onIcon, ui::icon::lockClosed);
    // The key cell, the tempo cell and the play button all show the pointing-hand cursor.
    for (juce::Component* c : {static_cast<juce::Component*>(&bar.keyCell), static_cast<juce::Component*>(&bar.bpmCell),
                               static_cast<juce::Component*>(&bar.playButton)})
        EXPECT_EQ(c->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    EXPECT_EQ(bar.bpmCell.getTooltip(), "Tempo: drag up / down (Shift = fine), mouse wheel, or double click to type");
    EXPECT_EQ(bar.barsCell.getTooltip(), "Loop length in bars");
    EXPECT_EQ(bar.syncButton.getTooltip(), "Sync: follow the tempo of the host");
    EXPECT_EQ(bar.redoButton.getTooltip(), "Redo what Undo took back.");
    // Only the start of these tooltips is checked, so their remainder can change freely.
    EXPECT_TRUE(bar.keyCell.getTooltip().startsWith("Key (tonic) of the loop: click to change."));
    EXPECT_TRUE(bar.keyLockButton.getTooltip().startsWith("Lock key and scale: "));
}

TEST(ControlBarTest, ButtonsToggleAndReportTheirNewState)
{
    ControlBar bar;
    bar.setBounds(0, 0, 1264, 88);
    std::vector<std::pair<char, bool>> reports;
    bar.onPlayToggled = [&](bool on) { reports.push_back({'p', on}); };
    bar.onSyncToggled = [&](bool on) { reports.push_back({'s', on}); };
    bar.onKeyLockToggled = [&](bool on) { reports.push_back({'k', on}); };
    bar.onUndo = [&] { reports.push_back({'u', true}); };
    bar.onRedo = [&] { reports.push_back({'r', true}); };
    // Sync starts on, so its click reports the switch to off.
    bar.syncButton.setToggleState(true, juce::dontSendNotification);
    // Undo and redo start disabled and are enabled here so their clicks get through.
    bar.undoButton.setEnabled(true);
    bar.redoButton.setEnabled(true);
    // Play is clicked first and last, so the reports show it toggling on and then off again.
    for (juce::Button* b : {static_cast<juce::Button*>(&bar.playButton), static_cast<juce::Button*>(&bar.syncButton),
                            static_cast<juce::Button*>(&bar.keyLockButton), static_cast<juce::Button*>(&bar.undoButton),
                            static_cast<juce::Button*>(&bar.redoButton), static_cast<juce::Button*>(&bar.playButton)})
        click(*b);
    const std::vector<std::pair<char, bool>> expected{{'p', true}, {'s', false}, {'k', true},
                                                       {'u', true}, {'r', true},  {'p', false}};
    EXPECT_EQ(reports, expected);

    // Without callbacks nothing breaks.
    ControlBar quiet;
    quiet.setBounds(0, 0, 1264, 88);
    click(quiet.playButton);
    EXPECT_TRUE(quiet.playButton.getToggleState());
}

// ---------------------------------------------------------------- tempo

TEST(ControlBarTest, ADragOnTheTempoMovesItByTenthsOrHundredthsWithShift)
{
    for (const bool shift : {false, true}) {
        // 25 px up adds 2.5 BPM at 0.1 per pixel, or 0.25 at 0.01 per pixel with Shift: 120 + 2.5
        // = 122.5 and 120 + 0.25 = 120.25.
        const double expected = shift ? 120.25 : 122.5;
        const juce::ModifierKeys mods = shift ? juce::ModifierKeys(kCtrlBarShift) : juce::ModifierKeys();
        // 25 px up as one drag event, and as 25.
        CtrlBarRecorder one;
        auto& cell = one.bar.bpmCell;
        ctrlBarGesture(cell, {40.0f, 30.0f}, {{40.0f, 5.0f}}, mods);
        EXPECT_DOUBLE_EQ(one.bar.tempo, expected) << shift;
        EXPECT_EQ(one.tempos.size(), 1u);

        CtrlBarRecorder many;
        std::vector<juce::Point<float>> steps;
        for (int i = 1; i <= 25; ++i)
            steps.push_back({40.0f, 30.0f - static_cast<float>(i)});
        ctrlBarGesture(many.bar.bpmCell, {40.0f, 30.0f}, steps, mods);
        EXPECT_DOUBLE_EQ(many.bar.tempo, expected) << shift;
        EXPECT_EQ(many.tempos.size(), 25u);
        // The cell shows the tempo with two decimals.
        EXPECT_EQ(many.bar.bpmCell.valueText, shift ? "120.25" : "122.50");
    }

    // Down lowers it; sub-pixel moves round to the nearest pixel and a move
    // that rounds to the last reported offset reports nothing.
    CtrlBarRecorder down;
    // From y 10: 10.4 rounds to 10, an offset of 0 that changes nothing. 13.6 rounds to 14, which
    // is 4 px down, giving 120 - 0.4 = 119.6. 13.9 also rounds to 14, the same offset, so nothing
    // is reported.
    ctrlBarGesture(down.bar.bpmCell, {40.0f, 10.0f}, {{40.0f, 10.4f}, {40.0f, 13.6f}, {40.0f, 13.9f}});
    EXPECT_DOUBLE_EQ(down.bar.tempo, 119.6);
    EXPECT_EQ(down.tempos, std::vector<double>{119.6});
}

TEST(ControlBarTest, TheWheelStepsWholeBpmAndStopsAtTheLimits)
{
    CtrlBarRecorder b;
    b.bar.setTempo(299.5);
    EXPECT_TRUE(b.tempos.empty()); // setting the tempo reports nothing
    // Each wheel step moves a whole BPM, clamped to 300: 299.5 becomes 300 and is reported. A
    // further step up at the limit and a zero delta change nothing and report nothing.
    ctrlBarWheel(b.bar.bpmCell, 0.1f);
    EXPECT_EQ(b.bar.bpmCell.valueText, "300.00");
    ctrlBarWheel(b.bar.bpmCell, 0.1f);
    ctrlBarWheel(b.bar.bpmCell, 0.0f);
    EXPECT_EQ(b.tempos, std::vector<double>{300.0});

    b.bar.setTempo(20.4);
    // 20.4 - 1 = 19.4 is clamped to 20 and reported; the second step down is already at the limit
    // and reports nothing.
    ctrlBarWheel(b.bar.bpmCell, -0.3f);
    ctrlBarWheel(b.bar.bpmCell, -0.3f);
    EXPECT_EQ(b.tempos, (std::vector<double>{300.0, 20.0}));

    // setTempo clamps, and a value that is no number shows 120.
    b.bar.setTempo(500.0);
    EXPECT_EQ(b.bar.tempo, 300.0);
    // setTempo never reports: the count stays at the two wheel reports through the clamp and the
    // NaN.
    b.bar.setTempo(std::nan(""));
    EXPECT_EQ(b.bar.bpmCell.valueText, "120.00");
    EXPECT_EQ(b.tempos.size(), 2u);
}

TEST(ControlBarTest, ATypedTempoIsTakenOnceFrom20AndCutTo300)
{
    struct Case {
        const char* typed;
        int key;
        double tempo;
    };
    // Typed values under 20 are dropped, values above 300 are cut to 300, and values are rounded
    // to hundredths. Escape discards the text, and a value equal to the current 120 is not
    // reported.
    const Case cases[] = {
        {"19", juce::KeyPress::returnKey, 120.0},     // dropped, not clamped up
        {".", juce::KeyPress::returnKey, 120.0},      // no number
        {"999", juce::KeyPress::returnKey, 300.0},
        {"85.556", juce::KeyPress::returnKey, 85.56}, // rounded to hundredths
        {"1.2.3", juce::KeyPress::returnKey, 120.0},  // the leading number, below 20
        {"140", juce::KeyPress::escapeKey, 120.0},
        {"120", juce::KeyPress::returnKey, 120.0},    // unchanged: no report
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CtrlBarRecorder b;
        // A double click opens the field with the current tempo as its text.
        b.bar.bpmCell.mouseDoubleClick(mouseEvent(b.bar.bpmCell, {40.0f, 20.0f}));
        ASSERT_TRUE(b.bar.tempoEditor.isVisible());
        EXPECT_EQ(b.bar.tempoEditor.getText(), "120.00");
        ctrlBarTypeTempo(b.bar, c.typed);
        ctrlBarPressKey(b.bar.tempoEditor, c.key);
        EXPECT_FALSE(b.bar.tempoEditor.isVisible());
        EXPECT_DOUBLE_EQ(b.bar.tempo, c.tempo);
        // A report is sent only when the tempo ends up different from the starting 120.
        EXPECT_EQ(b.tempos.size(), c.tempo == 120.0 ? 0u : 1u);
        // The focus loss that follows commits nothing again.
        b.bar.tempoEditor.focusLost(juce::Component::focusChangedDirectly);
        flushMessages();
        EXPECT_EQ(b.tempos.size(), c.tempo == 120.0 ? 0u : 1u);
    }

    // A focus loss while typing takes the number; the field takes 7 of
    // "0123456789." only.
    CtrlBarRecorder b;
    // startTypingTempo opens the field directly, the same as the double click above.
    b.bar.startTypingTempo();
    // The filter keeps only digits and the point, so "9a7.1-25x5" becomes "97.1255". Committed,
    // that rounds to 97.13.
    ctrlBarTypeTempo(b.bar, "9a7.1-25x5");
    EXPECT_EQ(b.bar.tempoEditor.getText(), "97.1255");
    b.bar.tempoEditor.focusLost(juce::Component::focusChangedDirectly);
    flushMessages();
    EXPECT_EQ(b.tempos, std::vector<double>{97.13});
    EXPECT_FALSE(b.bar.tempoEditor.isVisible());
}

TEST(ControlBarTest, TheTempoFieldTakesTheFocusAndReturnCommitsOnce)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    CtrlBarRecorder b;
    b.bar.addToDesktop(0);
    b.bar.setVisible(true);
    pumpMessages(2000, [&] { return b.bar.isShowing(); });
    // After the double click, the field gets focus through the message loop; messages are pumped
    // until it does.
    b.bar.bpmCell.mouseDoubleClick(mouseEvent(b.bar.bpmCell, {40.0f, 20.0f}));
    pumpMessages(2000, [&] { return b.bar.tempoEditor.hasKeyboardFocus(false); });
    ASSERT_TRUE(b.bar.tempoEditor.hasKeyboardFocus(false));
    EXPECT_EQ(b.bar.tempoEditor.getHighlightedText(), "120.00"); // all selected: typing replaces it
    b.bar.tempoEditor.insertTextAtCaret("133");
    ctrlBarPressKey(b.bar.tempoEditor, juce::KeyPress::returnKey);
    flushMessages(); // the Return arrives as a message
    EXPECT_FALSE(b.bar.tempoEditor.isVisible());
    EXPECT_FALSE(b.bar.tempoEditor.hasKeyboardFocus(false));
    // The Return commits exactly once, even though the field also loses focus as it hides.
    EXPECT_EQ(b.tempos, std::vector<double>{133.0});
    b.bar.removeFromDesktop();
}

// ---------------------------------------------------------------- cells and menu

TEST(ControlBarTest, ACellClicksOnlyWhenTheMouseDidNotMove)
{
    ControlBar bar;
    bar.setBounds(0, 0, 1264, 88);
    int keyClicks = 0;
    juce::Component* anchor = nullptr;
    // The cell passes itself to the callback, so the callback can anchor a popup on it.
    bar.onKeyClicked = [&](juce::Component& cell) {
        ++keyClicks;
        anchor = &cell;
    };
    auto& key = bar.keyCell;
    // A release with the moved flag false and no drags in between counts as a click.
    ctrlBarGesture(key, {20.0f, 20.0f}, {}, {}, false);
    EXPECT_EQ(keyClicks, 1);
    EXPECT_EQ(anchor, &key);
    // Dragged away and back: the framework reports the movement.
    ctrlBarGesture(key, {20.0f, 20.0f}, {{20.0f, 40.0f}, {20.0f, 20.0f}}, {}, true);
    EXPECT_EQ(keyClicks, 1);

    // A cell with a drag: a reported drag is no click even when the release
    // is not reported as moved.
    ControlBar::PillCell cell("X");
    cell.setBounds(0, 0, 80, 46);
    int clicks = 0, drags = 0;
    cell.onClick = [&](juce::Component&) { ++clicks; };
    cell.onDrag = [&](int, bool) { ++drags; };
    ctrlBarGesture(cell, {20.0f, 20.0f}, {{20.0f, 15.0f}, {20.0f, 20.0f}}, {}, false);
    EXPECT_EQ(drags, 2);
    EXPECT_TRUE(cell.dragged);
    EXPECT_EQ(clicks, 0);
    // A plain gesture afterwards clears dragged and clicks normally.
    ctrlBarGesture(cell, {20.0f, 20.0f}, {}, {}, false);
    EXPECT_FALSE(cell.dragged);
    EXPECT_EQ(clicks, 1);
}

TEST(ControlBarTest, TheBarsMenuListsTheLengthsAndReportsANewOne)
{
    CtrlBarRecorder b;
    // Items 1 to 5 stand for 1, 2, 4, 8 and 16 bars. Item 3 is ticked because the bar starts at 4.
    const juce::PopupMenu menu = b.bar.buildBarsMenu();
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        texts.push_back(item.text);
        EXPECT_EQ(item.itemID, static_cast<int>(texts.size()));
        EXPECT_EQ(item.isTicked, item.itemID == 3) << item.itemID; // 4 bars
    }
    EXPECT_EQ(texts, (std::vector<juce::String>{"1 bar", "2 bars", "4 bars", "8 bars", "16 bars"}));

    // Result 0, the current length's item, and an ID past the list all leave the length unchanged
    // and unreported.
    b.bar.handleBarsMenuResult(0); // dismissed
    b.bar.handleBarsMenuResult(3); // the ticked length
    b.bar.handleBarsMenuResult(6);
    EXPECT_TRUE(b.lengths.empty());
    // Item 4 maps to 8 bars, which is reported, stored, and shown in the cell.
    b.bar.handleBarsMenuResult(4);
    EXPECT_EQ(b.lengths, std::vector<int>{8});
    EXPECT_EQ(b.bar.bars, 8);
    EXPECT_EQ(b.bar.barsCell.valueText, "8");
    b.bar.handleBarsMenuResult(1);
    EXPECT_EQ(b.lengths, (std::vector<int>{8, 1}));
}

TEST(ControlBarTest, TheBarsMenuOnTheCellOutlivesNoBar)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    // This look-and-feel is handed to the helper, and run.hadLookAndFeel reports whether the
    // opened menu used it.
    ui::QuorvandelLookAndFeel windowLook;
    auto bar = std::make_unique<ControlBar>();
    bar->setBounds(0, 0, 1264, 88);
    auto& cell = bar->barsCell;
    // The bar is handed to the helper, which destroys it while the real menu is open. The cell
    // reference is used only inside the opening lambda, which runs while the bar still exists.
    const auto run = openRealMenuThenDestroy(
        std::move(bar), [&cell] { ctrlBarGesture(cell, {20.0f, 20.0f}, {}, {}, false); }, windowLook);
    EXPECT_EQ(run.menusOpened, 1);
    EXPECT_TRUE(run.hadLookAndFeel);
    EXPECT_EQ(run.menusLeft, 0);
    flushMessages(); // the dismissed menu's answer finds no bar
}

// ---------------------------------------------------------------- layout

TEST(ControlBarTest, LaysThePlateAndTheCapsuleOutCentredOnTheBar)
{
    struct Case {
        int width;
        juce::Rectangle<float> anchor;
        CtrlBarRect play, key, scale, lock, bpm, bars, sync, undo, redo, field;
    };
    // The capsule anchor is centred on the bar: 289 + 686 / 2 = 632 = 1264 / 2. It spans 14 px
    // before the plate (303) to 14 px past Sync's right edge (961 + 14 = 975), and Sync starts 10
    // px after the plate ends (303 + 612 + 10 = 925). Every row is centred on y 42.
    const Case cases[] = {
        // The bar of a 1280 px window: the plate at 303, 612 px wide.
        {1264, {289, 13, 686, 58}, {319, 19, 36, 46}, {379, 19, 78, 46}, {469, 19, 150, 46}, {625, 19, 36, 46},
         {685, 19, 110, 46}, {819, 19, 78, 46}, {925, 23, 36, 38}, {1168, 23, 36, 38}, {1208, 23, 36, 38},
         {719, 25, 80, 34}},
        // The smallest window: the plate at 252, 554 px wide.
        {1104, {238, 13, 628, 58}, {264, 19, 36, 46}, {318, 19, 74, 46}, {404, 19, 130, 46}, {540, 19, 36, 46},
         {594, 19, 102, 46}, {714, 19, 78, 46}, {816, 23, 36, 38}, {1012, 23, 36, 38}, {1052, 23, 36, 38},
         {628, 25, 72, 34}},
        // No captions: the plate at 181, 392 px wide.
        {800, {167, 13, 466, 58}, {191, 19, 36, 46}, {241, 19, 36, 46}, {289, 19, 112, 46}, {407, 19, 36, 46},
         {457, 19, 60, 46}, {531, 19, 30, 46}, {583, 23, 36, 38}, {714, 23, 36, 38}, {754, 23, 36, 38},
         {455, 25, 66, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CtrlBarRecorder b(c.width);
        auto& bar = b.bar;
        EXPECT_EQ(bar.composeAnchor, c.anchor);
        EXPECT_EQ(bar.playButton.getBounds(), c.play);
        EXPECT_EQ(bar.keyCell.getBounds(), c.key);
        EXPECT_EQ(bar.scaleCell.getBounds(), c.scale);
        EXPECT_EQ(bar.keyLockButton.getBounds(), c.lock);
        EXPECT_EQ(bar.bpmCell.getBounds(), c.bpm);
        EXPECT_EQ(bar.barsCell.getBounds(), c.bars);
        EXPECT_EQ(bar.syncButton.getBounds(), c.sync);
        // Sync is icon-only in all three widths, including 1264.
        EXPECT_TRUE(bar.syncButton.iconOnly);
        EXPECT_EQ(bar.undoButton.getBounds(), c.undo);
        EXPECT_EQ(bar.redoButton.getBounds(), c.redo);
        EXPECT_EQ(bar.tempoEditor.getBounds(), c.field);
    }
}

TEST(ControlBarTest, WidthClassesDropTheWordMarkAndThenTheCaptions)
{
    struct Case {
        int width;
        bool compactLogo;
        CtrlBarRect logo;
        float keyCaption;
    };
    // The logo margin steps 20, 16, 12, 10 at widths 1130, 1064 and 828. The compact logo is 34 px
    // wide, and only 20 at width 40 (40 - 2 x 10). Below 828 the key caption width drops from 26
    // to 0.
    const Case cases[] = {
        {1264, false, {20, 0, 190, 85}, 26}, {1130, false, {20, 0, 190, 85}, 26},
        {1129, false, {16, 0, 190, 85}, 26}, {1064, false, {16, 0, 190, 85}, 26},
        {1063, true, {12, 0, 34, 85}, 26},   {828, true, {12, 0, 34, 85}, 26},
        {827, true, {10, 0, 34, 85}, 0},     {40, true, {10, 0, 20, 85}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CtrlBarRecorder b(c.width);
        auto& bar = b.bar;
        EXPECT_EQ(bar.logo.compact, c.compactLogo);
        EXPECT_EQ(bar.logo.textLines().empty(), c.compactLogo);
        EXPECT_EQ(bar.logo.getBounds(), c.logo);
        for (auto* cell : {&bar.keyCell, &bar.bpmCell, &bar.barsCell}) {
            const auto lines = cell->textLines();
            // A cell draws a caption line and a value line while captions show; without a caption
            // its single value line is centred.
            ASSERT_EQ(lines.size(), c.keyCaption > 0 ? 2u : 1u);
            EXPECT_EQ(lines.back().justification,
                      c.keyCaption > 0 ? juce::Justification::centredLeft : juce::Justification::centred);
        }
        EXPECT_EQ(bar.keyCell.labelWidth, c.keyCaption);
        // The scale cell has no caption, so its value is centred in every width class.
        EXPECT_EQ(bar.scaleCell.textLines().back().justification, juce::Justification::centred);
    }

    // Fitted to nothing (no row left above the bottom line): the logo and
    // the undo group get no width at the margin, the undo buttons sit at the
    // group's left edge, and the plate keeps its size, centred on the bar.
    CtrlBarRecorder tiny(0);
    auto& bar = tiny.bar;
    // Two pixels leave no row above the bottom line, so everything is centred on y 0.
    bar.setBounds(0, 0, 0, 2);
    const struct {
        const char* name;
        const juce::Component& child;
        CtrlBarRect bounds;
    } placed[] = {
        {"logo", bar.logo, {10, 0, 0, 0}},
        {"undo", bar.undoButton, {-10, -19, 36, 38}},
        {"redo", bar.redoButton, {30, -19, 36, 38}},
        {"play", bar.playButton, {-209, -23, 36, 46}},
        {"key", bar.keyCell, {-159, -23, 36, 46}},
        {"scale", bar.scaleCell, {-111, -23, 112, 46}},
        {"key lock", bar.keyLockButton, {7, -23, 36, 46}},
        {"BPM", bar.bpmCell, {57, -23, 60, 46}},
        {"bars", bar.barsCell, {131, -23, 30, 46}},
        {"Sync", bar.syncButton, {183, -19, 36, 38}},
        {"typed tempo", bar.tempoEditor, {55, -17, 66, 34}},
    };
    for (const auto& p : placed)
        EXPECT_EQ(p.child.getBounds(), p.bounds) << p.name;
    // The capsule keeps the 466 px width it had without captions at 800 px, centred on x 0 (-233 +
    // 233); play sits 24 px inside it, at -209.
    EXPECT_EQ(bar.composeAnchor, juce::Rectangle<float>(-233, -29, 466, 58));
}

TEST(ControlBarTest, ACellsTextsSitInTheirColumns)
{
    CtrlBarRecorder b;
    // The tempo cell draws a regular 12 px caption in a 28 px column and a bold value from x 36
    // across 74 px; 36 + 74 is its preferred width of 110.
    const auto lines = b.bar.bpmCell.textLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "BPM");
    EXPECT_EQ(lines[0].box, juce::Rectangle<float>(0, 0, 28, 46));
    EXPECT_EQ(lines[0].font.getHeight(), ui::uiFont(12.0f, false).getHeight());
    EXPECT_EQ(lines[1].text, "120.00");
    EXPECT_EQ(lines[1].box, juce::Rectangle<float>(36, 0, 74, 46));
    EXPECT_FLOAT_EQ(lines[1].minScale, 0.8f);
    EXPECT_TRUE(lines[1].font.isBold());
    EXPECT_EQ(b.bar.bpmCell.preferredWidth(), 110.0f);
    EXPECT_EQ(b.bar.scaleCell.preferredWidth(), 150.0f);
}

// ---------------------------------------------------------------- painting

class ControlBarPaintTest : public UiFontsTest {};

TEST_F(ControlBarPaintTest, PaintsTheBodyTheBottomLineAndTheCapsule)
{
    CtrlBarRecorder b;
    const juce::Image image = snapshot(b.bar);
    // The body fills the bar above a bottom line that is checked at y 85 and y 87.
    EXPECT_EQ(argbAt(image, 10, 5), 0xFF353246u);    // the body
    EXPECT_EQ(argbAt(image, 10, 85), 0xFF1B1B22u);   // the bottom line
    EXPECT_EQ(argbAt(image, 1250, 87), 0xFF1B1B22u);
    // x 296 lies between the capsule's left edge at 289 and the plate at 303; x 968 lies between
    // Sync's right edge at 961 and the capsule's end at 975.
    EXPECT_EQ(argbAt(image, 296, 42), 0xFF050507u);  // the capsule, left of the plate
    // Just inside the anchor's top-left corner (289, 13), the rounded corner leaves the body
    // colour showing.
    EXPECT_EQ(argbAt(image, 290, 15), 0xFF353246u);  // outside its rounded corner
    EXPECT_EQ(argbAt(image, 968, 42), 0xFF050507u);  // right of the Sync button
    // The captions and values in their colours.
    EXPECT_TRUE(hasColour(image, {685, 30, 28, 20}, 0xFFA2A1B0u, 40));
    EXPECT_TRUE(hasColour(image, {721, 30, 74, 20}, 0xFFEFEDF5u, 40));
}

TEST_F(ControlBarPaintTest, ButtonsShowTheirStateAndDimWhenDisabled)
{
    CtrlBarRecorder b;
    auto& bar = b.bar;
    // The play button: the play icon in white while off, the stop icon in
    // violet while on, at 0.4 of its alpha when the bar is disabled. (A thin
    // icon covers no pixel whole: its colour is compared without alpha.)
    const auto strongest = [](juce::Component& c) { return strongestPixel(snapshot(c), c.getLocalBounds()); };
    const auto opaque = [](std::uint32_t argb) { return argb | 0xFF000000u; };
    EXPECT_TRUE(argbNear(opaque(strongest(bar.playButton)), 0xFFEFEDF5u, 2));
    bar.playButton.setToggleState(true, juce::dontSendNotification);
    const std::uint32_t on = strongest(bar.playButton);
    EXPECT_TRUE(argbNear(opaque(on), 0xFFB9A6FFu, 2));
    bar.setEnabled(false);
    const std::uint32_t dimmed = strongest(bar.playButton);
    EXPECT_TRUE(argbNear(opaque(dimmed), 0xFFB9A6FFu, 8)); // unpremultiplied from a low alpha
    // Disabled, the icon's alpha is 0.4 of its enabled alpha, within 2 levels.
    EXPECT_NEAR(static_cast<double>(dimmed >> 24), (on >> 24) * 0.4, 2.0);
    bar.setEnabled(true);

    // Sync has no plate; its icon is violet while on.
    bar.syncButton.setToggleState(true, juce::dontSendNotification);
    const juce::Image sync = snapshot(bar.syncButton);
    // A fully transparent pixel at the button's left edge shows that Sync draws no plate.
    EXPECT_EQ(argbAt(sync, 2, 19), 0u);
    EXPECT_TRUE(argbNear(opaque(strongestPixel(sync, sync.getBounds())), 0xFFB9A6FFu, 2));

    // Undo and redo sit on plates of their fill colour, lighter under the
    // mouse; disabled, at 0.4 alpha.
    bar.undoButton.setEnabled(true);
    // Either flag set gives the lighter plate, and so does both set while enabled.
    EXPECT_EQ(bar.undoButton.plateColour(false, false), 0xFF1A1A22u);
    EXPECT_EQ(bar.undoButton.plateColour(true, false), 0xFF47474Eu);
    EXPECT_EQ(bar.undoButton.plateColour(false, true), 0xFF47474Eu);
    EXPECT_EQ(argbAt(snapshot(bar.undoButton), 18, 5), 0xFF1A1A22u);
    // The disabled redo plate carries alpha 0x66, which is 102, about 0.4 of 255.
    EXPECT_TRUE(argbNear(argbAt(snapshot(bar.redoButton), 18, 5), 0x661A1A22u, 2));
    EXPECT_EQ(bar.redoButton.plateColour(true, true), 0xFF1A1A22u); // disabled: never lighter
    // A standalone button, with no fill set here, uses 0xFF0C0C0F as its plate and 0xFF1A1A22 as
    // the lighter one.
    ControlBar::AmberButton plain({}, ui::icon::undo, 0);
    EXPECT_EQ(plain.plateColour(false, false), 0xFF0C0C0Fu);
    EXPECT_EQ(plain.plateColour(true, false), 0xFF1A1A22u);
}

// ---------------------------------------------------------------- in the editor

TEST_F(EditorTest, TheDockHangsFromTheCapsuleOfTheBar)
{
    // The dock is 192 px wide and centred on the editor: 544 + 96 = 640 = 1280 / 2 and 464 + 96 =
    // 560 = 1120 / 2. That is 8 px right of the capsule's bar-local centres, 632 and 552.
    const struct {
        int width, height;
        juce::Rectangle<float> anchor;
        CtrlBarRect dock;
    } cases[] = {
        {1280, 860, {289, 13, 686, 58}, {544, 77, 192, 127}},
        {1120, 760, {238, 13, 628, 58}, {464, 77, 192, 127}},
    };
    for (const auto& c : cases) {
        editor->setSize(c.width, c.height);
        EXPECT_EQ(editor->controlBar.composeAnchor, c.anchor);
        EXPECT_EQ(editor->composeDock.getBounds(), c.dock);
        EXPECT_EQ(editor->composeDock.edgeY, 16); // D = 96 - 79 = 17
        EXPECT_EQ(editor->composeDock.bandWidth, 14);
    }
}

TEST_F(EditorTest, ALoopLengthFromTheBarsMenuWaitsForTheNextCompose)
{
    // The flush lets the bass project be taken up before the test records the playing loop and the
    // group version.
    processor->setProject(projectWithNotesIn(LayerId::Bass));
    flushMessages();
    const auto* playing = processor->currentPlaybackLoop();
    const auto version = processor->group()->version();

    // Item 4 sets 8 bars in the settings only. The playing loop, the group version and the undo
    // stack must stay as they were until the next Compose.
    editor->controlBar.handleBarsMenuResult(4);
    EXPECT_EQ(processor->project.settings.loopBars, 8);
    EXPECT_EQ(editor->statusText, "Loop length 8 bars: used by the next Compose");
    // The status stays up for 5000 past the platform clock's current value.
    EXPECT_EQ(editor->statusHoldUntil, platform.ms + 5000); // held
    EXPECT_EQ(editor->controlBar.bars, 8);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing); // nothing published
    EXPECT_EQ(processor->group()->version(), version);
    EXPECT_TRUE(editor->undoStack.empty());

    editor->controlBar.handleBarsMenuResult(1);
    EXPECT_EQ(processor->project.settings.loopBars, 1);
    EXPECT_EQ(editor->statusText, "Loop length 1 bar: used by the next Compose");
}

TEST_F(EditorTest, ATempoFromTheBarIsTheOwnTempoAndSyncShowsTheHostsAgain)
{
    auto& bar = editor->controlBar;
    // While synced, the timer shows the effective tempo, 97, in the cell.
    processor->syncToHost = true;
    processor->effectiveTempo = 97.0;
    editor->timerCallback();
    EXPECT_EQ(bar.bpmCell.valueText, "97.00");

    // Synced: a typed 140 only changes the stored own tempo.
    bar.startTypingTempo();
    ctrlBarTypeTempo(bar, "140");
    ctrlBarPressKey(bar.tempoEditor, juce::KeyPress::returnKey);
    // A typed tempo while synced goes into the own tempo, globalBpm. Sync stays on, and the next
    // timer tick still shows the host's 97.
    EXPECT_EQ(processor->globalBpm.load(), 140.0);
    EXPECT_TRUE(processor->syncToHost.load());
    editor->timerCallback();
    EXPECT_EQ(bar.bpmCell.valueText, "97.00");

    // Sync off: the own tempo shows, and a drag moves it.
    click(bar.syncButton);
    EXPECT_FALSE(processor->syncToHost.load());
    EXPECT_EQ(bar.bpmCell.valueText, "140.00");
    ctrlBarGesture(bar.bpmCell, {40.0f, 30.0f}, {{40.0f, 20.0f}});
    EXPECT_DOUBLE_EQ(processor->globalBpm.load(), 141.0);
    editor->timerCallback();
    EXPECT_EQ(bar.bpmCell.valueText, "141.00");
    EXPECT_EQ(editor->lastShownBpm, 141.0);

    // Sync on again keeps the own tempo and shows the host's.
    click(bar.syncButton);
    // Switching sync back on keeps 141 as the own tempo but shows 97 again.
    EXPECT_TRUE(processor->syncToHost.load());
    EXPECT_DOUBLE_EQ(processor->globalBpm.load(), 141.0);
    EXPECT_EQ(bar.bpmCell.valueText, "97.00");
}

TEST_F(EditorTest, PlayStartsTheOwnClockAndUndoRedoStepTheLoop)
{
    auto& bar = editor->controlBar;
    // Play toggles the processor's play-when-stopped flag on and then off.
    click(bar.playButton);
    EXPECT_TRUE(processor->playWhenStopped.load());
    click(bar.playButton);
    EXPECT_FALSE(processor->playWhenStopped.load());

    // A snapshot of the empty project is pushed before the melody project is set, so undo brings
    // back a project with no melody clip and redo brings the melody back.
    editor->pushUndoSnapshot(processor->project, false);
    processor->setProject(projectWithNotesIn(LayerId::Melody));
    flushMessages();
    ASSERT_TRUE(bar.undoButton.isEnabled());
    click(bar.undoButton);
    EXPECT_FALSE(processor->project.clips[kMelody].has_value());
    EXPECT_EQ(editor->statusText, "Undone");
    // As after setProject, pending messages are flushed before the redo button's enabled state is
    // read.
    flushMessages();
    ASSERT_TRUE(bar.redoButton.isEnabled());
    click(bar.redoButton);
    EXPECT_TRUE(processor->project.clips[kMelody].has_value());
    EXPECT_EQ(editor->statusText, "Redone");
}

} // namespace
} // namespace qv::test
