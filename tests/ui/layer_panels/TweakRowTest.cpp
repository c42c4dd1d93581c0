/*
 * Checks TweakRow, a row of seven knobs and a strum-direction chooser for one layer. Each test
 * hooks a Recorder to the row's four callbacks, then drives the knobs with synthetic mouse events,
 * key presses and setValue, and compares the log it gets. A user change is expected as one Begin,
 * Change, End triple, with the value turned from display units into the stored tweak's units. The
 * row's public updating flag silences every report while the owner writes values. The layout tests
 * set row.layer and the bounds, then check which knobs are visible and where they sit.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/TweakRow.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::ui {
namespace {

using test::mouseEvent;

using test::leftButton;

// Every report of a row as text: "B1" begin, "C1:2=1.2" change (layer, knob,
// value), "E1" end, "S1:1" strum direction (layer, direction code).
struct Recorder {
    // Each callback is a lambda that captures this, so the Recorder must outlive every change made
    // to the row it watches.
    explicit Recorder(TweakRow& row)
    {
        row.onTweakBegin = [this](LayerId l) { add("B" + juce::String(layerIndex(l))); };
        row.onTweakEnd = [this](LayerId l) { add("E" + juce::String(layerIndex(l))); };
        row.onTweakChanged = [this](LayerId l, TweakKnob k, double v) {
            // The value is written with four decimals, so 1.2 reads "1.2000"; the raw double also
            // goes to values for exact checks.
            add("C" + juce::String(layerIndex(l)) + ":" + juce::String(static_cast<int>(k)) + "=" + juce::String(v, 4));
            values.push_back(v);
        };
        row.onStrumDirChanged = [this](LayerId l, editor::TweakStrumDir d) {
            add("S" + juce::String(layerIndex(l)) + ":" + juce::String(static_cast<int>(d)));
        };
    }
    void add(const juce::String& entry) { log.push_back(entry.toStdString());
    }
    std::vector<std::string> log;
    std::vector<double> values;
};

TEST(TweakRow, KnobsStartAtTheirDefaultsInDisplayUnits)
{
    TweakRow row;
    // A fresh row belongs to Chords, which shows as layer index 1 in every log entry.
    EXPECT_EQ(row.layer, LayerId::Chords);
    struct Case {
        TweakKnob knob;
        const char* caption;
        double min, max, value;
        const char* text;
    };
    // In the log codes of later tests the knobs count Level 0, Dynamics 1, Gate 2, Nudge 3,
    // Transpose 4, Humanize 5 and Strum 6.
    const Case cases[] = {
        {TweakKnob::Level, "Level", -40, 40, 0, "0"},           {TweakKnob::Dynamics, "Dynamics", 20, 200, 100, "100 %"},
        {TweakKnob::Gate, "Gate", 10, 150, 100, "100 %"},       {TweakKnob::Nudge, "Nudge", -50, 50, 0, "0 %"},
        {TweakKnob::Transpose, "Transpose", -12, 12, 0, "0 st"}, {TweakKnob::Humanize, "Humanize", 0, 100, 0, "0 %"},
        {TweakKnob::Strum, "Strum", 0, 200, 0, "0 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Knob& knob = row.knob(c.knob);
        EXPECT_EQ(knob.caption, c.caption);
        EXPECT_EQ(knob.getMinimum(), c.min);
        EXPECT_EQ(knob.getMaximum(), c.max);
        // Every knob steps by one whole display unit, so drags and key presses land on integers.
        EXPECT_EQ(knob.getInterval(), 1.0);
        EXPECT_EQ(knob.getValue(), c.value);
        // A double-click returns each knob to this same default.
        EXPECT_EQ(knob.getDoubleClickReturnValue(), c.value);
        EXPECT_EQ(knob.getTextFromValue(knob.getValue()), c.text);
        EXPECT_TRUE(knob.getTooltip().contains(juce::String(c.caption) + ": "));
        // Before any layer is applied, each knob takes index 1 of the palette's layer colours.
        EXPECT_EQ(knob.accent.getARGB(), palette::layerColours[1]);
    }
    EXPECT_EQ(row.knob(TweakKnob::Gate).getTextFromValue(120), "120 %");
    // The chooser starts on entry 1, which strumDirOfEntry maps to Up.
    EXPECT_EQ(row.strumDir.value, 1);
    EXPECT_TRUE(row.strumDir.getTooltip().startsWith("Strum direction: Up = lowest note first"));
}

TEST(TweakRow, DraggingGateReportsOneGestureInTweakUnits)
{
    TweakRow row;
    // Arp logs as layer index 2, so every entry of this drag starts with B2, C2 or E2.
    row.layer = LayerId::Arp;
    Recorder rec(row);
    Knob& gate = row.knob(TweakKnob::Gate);
    gate.setBounds(0, 0, 72, 80);
    const juce::Point<float> press{36, 40};
    gate.mouseDown(mouseEvent(gate, press, leftButton, press));
    // dragging turns on at the press, before any movement, and stays on until the release.
    EXPECT_TRUE(row.dragging);
    // 140 units over 150 px: 21.5 px up gives +20.
    for (const float dy : {5.0f, 12.0f, 21.5f})
        gate.mouseDrag(mouseEvent(gate, {36, 40 - dy}, leftButton, press));
    // The release carries no buttons and ends the gesture. The three moves may log one or more
    // change entries, because several positions round to the same value.
    gate.mouseUp(mouseEvent(gate, {36, 18.5f}, {}, press));
    EXPECT_FALSE(row.dragging);
    // 100 plus the drag: 140 * 21.5 / 150 is about 20.07, which rounds to 20 on the 1-unit
    // interval.
    EXPECT_EQ(gate.getValue(), 120.0);

    ASSERT_GE(rec.log.size(), 3u);
    EXPECT_EQ(rec.log.front(), "B2");
    EXPECT_EQ(rec.log.back(), "E2");
    for (std::size_t i = 1; i + 1 < rec.log.size(); ++i)
        EXPECT_EQ(rec.log[i].substr(0, 5), "C2:2=") << rec.log[i];
    // Gate shows percent but reports a fraction, so 120 % goes out as 1.2.
    EXPECT_DOUBLE_EQ(rec.values.back(), 1.2);
}

TEST(TweakRow, ChangesWithoutADragAreWholeGestures)
{
    TweakRow row;
    Recorder rec(row);
    // The owner writes a value: nothing is reported.
    row.updating = true;
    row.knob(TweakKnob::Dynamics).setValue(150, juce::sendNotificationSync);
    // The flag must be cleared again, or the double-click below would be swallowed too.
    row.updating = false;
    EXPECT_TRUE(rec.log.empty());

    Knob& dynamics = row.knob(TweakKnob::Dynamics);
    dynamics.setBounds(0, 0, 72, 80);
    // After the silent write to 150, a double-click resets Dynamics to 100 %. It is reported as
    // 1.0 in one B, C, E triple, with no drag state set.
    dynamics.mouseDoubleClick(mouseEvent(dynamics, {36, 40}, leftButton, {36, 40}, 2));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"B1", "C1:1=1.0000", "E1"}));
    EXPECT_FALSE(row.dragging);

    // Keys on a knob: one whole gesture per step, in the stored tweak's units.
    rec.log.clear();
    // Nudge steps down from 0 to -1 %, reported as -0.01. Transpose steps up to 1 semitone and is
    // reported as 1.0, without scaling.
    row.knob(TweakKnob::Nudge).keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    row.knob(TweakKnob::Transpose).keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    // Level and Strum (ms) pass through unscaled, while Humanize's 35 % becomes 0.35.
    row.knob(TweakKnob::Level).setValue(-7, juce::sendNotificationSync);
    row.knob(TweakKnob::Humanize).setValue(35, juce::sendNotificationSync);
    row.knob(TweakKnob::Strum).setValue(80, juce::sendNotificationSync);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"B1", "C1:3=-0.0100", "E1", "B1", "C1:4=1.0000", "E1", "B1",
                                                 "C1:0=-7.0000", "E1", "B1", "C1:5=0.3500", "E1", "B1",
                                                 "C1:6=80.0000", "E1"}));

    // Without callbacks nothing breaks.
    TweakRow bare;
    // bare has no callbacks, so these changes must not invoke an empty callback.
    bare.knob(TweakKnob::Gate).setValue(50, juce::sendNotificationSync);
    bare.strumDir.select(2);
}

TEST(TweakRow, NothingIsReportedWhileUpdating)
{
    TweakRow row;
    Recorder rec(row);
    row.updating = true;
    // Every knob is moved to its minimum, yet updating keeps the log empty.
    for (Knob& knob : row.knobs)
        knob.setValue(knob.getMinimum(), juce::sendNotificationSync);
    Knob& gate = row.knob(TweakKnob::Gate);
    gate.setBounds(0, 0, 72, 80);
    gate.mouseDown(mouseEvent(gate, {36, 40}, leftButton, {36, 40}));
    // The drag still sets and clears dragging while updating; only the reports are held back.
    EXPECT_TRUE(row.dragging);
    gate.mouseDrag(mouseEvent(gate, {36, 10}, leftButton, {36, 40}));
    gate.mouseUp(mouseEvent(gate, {36, 10}, {}, {36, 40}));
    EXPECT_FALSE(row.dragging);
    row.strumDir.select(3);
    EXPECT_TRUE(rec.log.empty());
}

TEST(TweakRow, StrumDirectionReportsTheChosenEntry)
{
    TweakRow row;
    Recorder rec(row);
    // select takes a zero-based row and reports the direction of entry row + 1. Rows 0, 1 and 2
    // give Up, Down and Random, logged as codes 0, 1 and 2.
    row.strumDir.select(1); // row 1 = entry 2
    row.strumDir.select(2);
    row.strumDir.select(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"S1:1", "S1:2", "S1:0"}));
    EXPECT_EQ(strumDirOfEntry(2), editor::TweakStrumDir::Down);
    EXPECT_EQ(strumDirOfEntry(3), editor::TweakStrumDir::Random);
    // Entry 1, and every entry other than 2 and 3, including 0, negatives and large values, falls
    // back to Up.
    for (const int entry : {1, 0, 4, -1, 1000})
        EXPECT_EQ(strumDirOfEntry(entry), editor::TweakStrumDir::Up) << entry;
}

TEST(TweakRow, LayoutShowsFourKnobsForBassAndStrumForChords)
{
    TweakRow row;
    row.layer = LayerId::Bass;
    row.applyLayerColour();
    // 314 px fits four 72 px knobs with 4 px margins and 6 px gaps: 4 + 4 * 72 + 3 * 6 + 4 = 314.
    row.setBounds(0, 0, 314, 88);
    std::vector<juce::Rectangle<int>> visible;
    for (const Knob& knob : row.knobs)
        if (knob.isVisible())
            visible.push_back(knob.getBounds());
    EXPECT_EQ(visible, (std::vector<juce::Rectangle<int>>{{4, 4, 72, 80}, {82, 4, 72, 80}, {160, 4, 72, 80},
                                                          {238, 4, 72, 80}}));
    EXPECT_TRUE(row.knob(TweakKnob::Dynamics).isVisible());
    EXPECT_TRUE(row.knob(TweakKnob::Transpose).isVisible());
    EXPECT_FALSE(row.knob(TweakKnob::Strum).isVisible());
    EXPECT_FALSE(row.strumDir.isVisible());
    // applyLayerColour sets the accent from row.layer; here it is checked against a literal ARGB
    // value.
    EXPECT_EQ(row.knob(TweakKnob::Gate).accent.getARGB(), 0xFFFF6F95u);

    row.layer = LayerId::Chords;
    row.setBounds(0, 0, 420, 88);
    row.resized();
    EXPECT_FALSE(row.knob(TweakKnob::Level).isVisible());
    EXPECT_FALSE(row.knob(TweakKnob::Humanize).isVisible());
    EXPECT_TRUE(row.knob(TweakKnob::Strum).isVisible());
    // Strum takes the fifth slot, at x 4 + 4 * (72 + 6) = 316.
    EXPECT_EQ(row.knob(TweakKnob::Strum).getBounds(), juce::Rectangle<int>(316, 4, 72, 80));
    EXPECT_TRUE(row.strumDir.isVisible());
    // The chooser overlaps the right part of the Strum knob and ends at x 418, 2 px inside the
    // row.
    EXPECT_EQ(row.strumDir.getBounds(), juce::Rectangle<int>(378, 7, 40, 42)) << "inside the row's 420 px";

    // Taller: centred; too narrow: the later knobs shrink to nothing.
    row.setBounds(0, 0, 100, 120);
    // At 120 px high the 80 px knobs are centred at y (120 - 80) / 2 = 20.
    EXPECT_EQ(row.knob(TweakKnob::Dynamics).getBounds(), juce::Rectangle<int>(4, 20, 72, 80));
    // Gate keeps its slot start at x 82 but has only 100 - 4 - 82 = 14 px left; Nudge starts at 96
    // with no width.
    EXPECT_EQ(row.knob(TweakKnob::Gate).getBounds(), juce::Rectangle<int>(82, 20, 14, 80));
    EXPECT_EQ(row.knob(TweakKnob::Nudge).getBounds(), juce::Rectangle<int>(96, 20, 0, 80));
    row.setBounds(0, 0, 4, 5);
    // A row shorter than a knob keeps the 4 px top and the full 80 px height rather than centring,
    // and widths stop at 0.
    EXPECT_EQ(row.knob(TweakKnob::Dynamics).getBounds(), juce::Rectangle<int>(4, 4, 0, 80));

    // A layer code past Melody takes the Melody colour.
    row.layer = static_cast<LayerId>(9);
    row.applyLayerColour();
    EXPECT_EQ(row.knob(TweakKnob::Level).accent.getARGB(), 0xFF6EA8FFu);
}

} // namespace
} // namespace qv::ui
