/*
 * Checks MelodyRhythmPanel, a strip of knobs and buttons that edits a gen::MelodyGenParams record
 * held in panel.params. The tests cover the free fraction conversions between stored field, knob
 * position and shown text, and the setup of each control. They also cover refreshFromParams
 * showing a record without reporting, each edit reporting the whole record through onChange, seed
 * stepping, the copy-from-A switch, layout at full and squeezed sizes, and the painted badges and
 * dividers. A test writes panel.params first and then calls refreshFromParams, so the knobs show
 * the new values before anything is turned or clicked.
 */
#include "tests/support/NonFinite.h"
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/MelodyRhythmPanel.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::ui {
namespace {

// Every record the panel reports.
struct Reports {
    // The lambda captures this, so a Reports must stay alive for as long as the panel can still
    // report. Each test declares it after the panel, so it is destroyed first.
    explicit Reports(MelodyRhythmPanel& panel)
    {
        panel.onChange = [this](const gen::MelodyGenParams& p) { list.push_back(p); };
    }
    // Needs at least one report, because back() on an empty vector is undefined. Where a report
    // could be missing, the tests assert the count first.
    const gen::MelodyGenParams& last() const { return list.back(); }
    std::vector<gen::MelodyGenParams> list;
};

// A user's turn of a knob: the value set with a synchronous notification.
void turn(Knob& knob, double value)
{
    // With sendNotificationSync the knob's change handling runs before setValue returns, so any
    // report is already in the list on the next line.
    knob.setValue(value, juce::sendNotificationSync);
}

// A click through the framework (delivered as a message).
void clickThroughMessages(juce::Button& button)
{
    // A click is queued as a message rather than handled at once. Without the flush, the button's
    // handler would not have run when the test checks.
    button.triggerClick();
    test::flushMessages();
}

// Three hit records that stand for library rhythm cells. Tests compare a letter's hits against a
// fresh copy to see whether its cells were kept or dropped.
std::vector<gen::RhythmHit> someCells()
{
    return {{0.0, 0.5, 1.0}, {1.0, 0.5, 0.7}, {2.5, 1.0, 1.15}};
}

TEST(MelodyRhythmPanel, FractionConversions)
{
    // The same number is fed to all three functions. So field is fractionFromKnob applied to value
    // itself, not to knobValue.
    struct Case {
        double value;
        const char* text;
        double knobValue;
        double field;
    };
    // value: fractionText(value), fractionKnobValue(value), fractionFromKnob(value)
    const Case cases[] = {
        {-0.05, "Auto", -0.05, -1.0}, {-1.0, "Auto", -0.05, -1.0}, {test::kNaN, "0%", -0.05, -1.0},
        {0.35, "35%", 0.35, 0.35},    {0.125, "12%", 0.15, 0.15},  {0.135, "14%", 0.15, 0.15},
        {0.33, "33%", 0.35, 0.35},    {0.37, "37%", 0.35, 0.35},   {0.375, "38%", 0.4, 0.4},
        {1.7, "170%", 1.0, 1.0},      {0.0, "0%", 0.0, 0.0},       {-0.025, "Auto", -0.05, 0.0},
        {-0.03, "Auto", -0.05, -1.0}, {-0.01, "Auto", -0.05, 0.0}, {test::kInf, "0%", 1.0, 1.0},
        {-test::kInf, "Auto", -0.05, -1.0},  {1.0, "100%", 1.0, 1.0},
    };
    // The rows trace the rules. Any negative input shows Auto and sits at the knob's -0.05 stop. A
    // positive value snaps to the 0.05 grid and clamps at 1.0 (0.125 and 0.135 go to 0.15, 0.375
    // to 0.4, 1.7 to 1.0), while its text keeps the unclamped percent (170%). As knob values,
    // -0.025 and -0.01 are stored as 0.0, while -0.03 and lower become -1.0, the Auto marker. NaN
    // shows 0% but maps to the Auto stop and -1.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fractionText(c.value), c.text);
        EXPECT_EQ(fractionKnobValue(c.value), c.knobValue);
        EXPECT_EQ(fractionFromKnob(c.value), c.field);
    }
    // EXPECT_EQ in the loop treats -0.0 as equal to 0.0, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(fractionFromKnob(-0.01))); // no "-0" in a stored record
}

// Every fraction knob shares the 1.0 maximum, the 0.05 step, the accent and the percent text. Only
// the minimum and the double-click value differ: triplets has no Auto stop, so both are 0 for it
// instead of -0.05.
TEST(MelodyRhythmPanel, ControlsAreSetUpAsTheStripWants)
{
    MelodyRhythmPanel panel;
    struct FractionKnob {
        Knob* knob;
        const char* caption;
        double minimum;
        double reset;
        const char* tip;
    };
    // Letters A and B are checked through different knobs. The tip is matched as a substring of
    // the tooltip, not as the whole text.
    const FractionKnob knobs[] = {
        {&panel.noteLengthKnob, "Note length", -0.05, -0.05, "Auto = the style's gate. Short = staccato"},
        {&panel.leapKnob, "Leap", -0.05, -0.05, "Leap probability, widest leap"},
        {&panel.letters[0].densityKnob, "Density", -0.05, -0.05, "Notes per bar of this rhythm."},
        {&panel.letters[1].tripletsKnob, "Triplets", 0.0, 0.0, "Share of beats played as triplets."},
        {&panel.letters[1].restsKnob, "Rests", -0.05, -0.05, "Share of rests. Auto = style."},
    };
    for (const FractionKnob& k : knobs) {
        SCOPED_TRACE(k.caption);
        EXPECT_EQ(k.knob->caption, k.caption);
        EXPECT_DOUBLE_EQ(k.knob->getMinimum(), k.minimum);
        EXPECT_DOUBLE_EQ(k.knob->getMaximum(), 1.0);
        EXPECT_DOUBLE_EQ(k.knob->getInterval(), 0.05);
        EXPECT_DOUBLE_EQ(k.knob->getDoubleClickReturnValue(), k.reset);
        EXPECT_EQ(k.knob->accent.getARGB(), 0xFF6EA8FFu);
        EXPECT_TRUE(k.knob->getTooltip().contains(k.tip));
        EXPECT_EQ(k.knob->getTextFromValue(0.35), "35%");
        EXPECT_TRUE(k.knob->isVisible());
        EXPECT_EQ(k.knob->getParentComponent(), &panel);
    }
    // Note length's minimum is the -0.05 stop, and that value reads Auto rather than a percent.
    EXPECT_EQ(panel.noteLengthKnob.getTextFromValue(-0.05), "Auto");

    // Step i of a length knob means (i + 1) quarter bars. Step 5 is 1.5 bars, labelled "1 1/2",
    // and the double-click value 3 is one bar.
    for (int letter = 0; letter < 2; ++letter) {
        const juce::String x = letter == 0 ? "A" : "B";
        SCOPED_TRACE(x);
        Knob& length = panel.letters[static_cast<std::size_t>(letter)].lengthKnob;
        ASSERT_EQ(length.stepLabels.size(), 16u);
        EXPECT_EQ(length.stepLabels.front(), "1/4");
        EXPECT_EQ(length.stepLabels[5], "1 1/2");
        EXPECT_EQ(length.stepLabels.back(), "4");
        EXPECT_DOUBLE_EQ(length.getDoubleClickReturnValue(), 3.0);
        EXPECT_EQ(length.accent.getARGB(), 0xFF6EA8FFu);
        EXPECT_TRUE(length.getTooltip().endsWith("Length of the rhythm pattern of " + x
                                                 + " in bars (1/4 .. 4). It is repeated over the bars of the letter."));
        juce::TextButton& update = panel.letters[static_cast<std::size_t>(letter)].updateButton;
        EXPECT_EQ(update.getButtonText(), "Update Rhythm " + x);
        EXPECT_EQ(update.getTooltip(),
                  "Make a new rhythm for " + x + " (new seed). A library rhythm is replaced by a generated one.");
        EXPECT_TRUE(update.isVisible());
    }
    EXPECT_EQ(panel.copyFromAButton.getButtonText(), "Copy rhythm from A");
    EXPECT_EQ(panel.copyFromAButton.getTooltip(), "B plays the rhythm AND the length of A (the pitches stay different).");

    // The constructor shows the default record: every automatic field "Auto",
    // no triplets, one bar, B free.
    EXPECT_DOUBLE_EQ(panel.noteLengthKnob.getValue(), -0.05);
    EXPECT_DOUBLE_EQ(panel.letters[0].densityKnob.getValue(), -0.05);
    EXPECT_DOUBLE_EQ(panel.letters[0].tripletsKnob.getValue(), 0.0);
    // The default length shows as the label "1", one bar, read through the step labels rather than
    // the raw step value.
    EXPECT_EQ(panel.letters[1].lengthKnob.getTextFromValue(panel.letters[1].lengthKnob.getValue()), "1");
    EXPECT_FALSE(panel.copyFromAButton.getToggleState());
    EXPECT_TRUE(panel.letters[1].densityKnob.isEnabled());
    // Once construction ends, refreshing must be false. While it is true, knob callbacks are
    // dropped, as the end of the next test shows.
    EXPECT_FALSE(panel.refreshing);
}

TEST(MelodyRhythmPanel, RefreshShowsTheRecordWithoutReporting)
{
    MelodyRhythmPanel panel;
    Reports reports(panel);
    // Out-of-range fields go in: NaN note length, triplets 1.5, lengths of 0.3 and 7 bars and NaN
    // triplets for B. The test shows how refresh clamps and snaps them for display.
    panel.params.noteLength = test::kNaN;
    panel.params.leapProb = 0.6;
    panel.params.rhythmA.density = 0.33;
    panel.params.rhythmA.triplets = 1.5;
    panel.params.rhythmA.rests = -1.0;
    panel.params.rhythmA.lengthBars = 0.3;
    panel.params.rhythmB.density = 0.8;
    panel.params.rhythmB.triplets = test::kNaN;
    panel.params.rhythmB.rests = 0.2;
    panel.params.rhythmB.lengthBars = 7.0;
    panel.params.copyRhythmFromA = true;
    panel.refreshFromParams();

    const auto shown = [](Knob& k) { return k.getTextFromValue(k.getValue()); };
    EXPECT_EQ(shown(panel.noteLengthKnob), "Auto");
    // NaN lands on the Auto stop, just as fractionKnobValue puts it.
    EXPECT_NEAR(panel.noteLengthKnob.getValue(), -0.05, 1e-12);
    EXPECT_EQ(shown(panel.leapKnob), "60%");
    // A density of 0.33 is shown at the nearest grid step, 0.35.
    EXPECT_NEAR(panel.letters[0].densityKnob.getValue(), 0.35, 1e-12);
    EXPECT_EQ(shown(panel.letters[0].tripletsKnob), "100%");
    EXPECT_EQ(shown(panel.letters[0].restsKnob), "Auto");
    // 0.3 bars snaps to the first step. Below, 7 bars clamps to the last step, "4".
    EXPECT_EQ(shown(panel.letters[0].lengthKnob), "1/4");
    // B's controls are disabled while it copies A but show B's own values.
    EXPECT_EQ(shown(panel.letters[1].densityKnob), "80%");
    EXPECT_EQ(shown(panel.letters[1].tripletsKnob), "0%");
    EXPECT_EQ(shown(panel.letters[1].restsKnob), "20%");
    EXPECT_EQ(shown(panel.letters[1].lengthKnob), "4");
    EXPECT_TRUE(panel.copyFromAButton.getToggleState());
    const MelodyRhythmPanel::LetterStrip& b = panel.letters[1];
    // With copyRhythmFromA set, all five of B's controls are disabled, but they still show B's own
    // values.
    for (const juce::Component* c : std::initializer_list<const juce::Component*>{
             &b.densityKnob, &b.tripletsKnob, &b.restsKnob, &b.lengthKnob, &b.updateButton})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(panel.letters[0].updateButton.isEnabled());
    // Refresh sets knob values with refreshing raised, so none of those value changes reaches
    // onChange.
    EXPECT_TRUE(reports.list.empty());

    // A length on every quarter shows its own step.
    for (int step = 0; step < 16; ++step) {
        panel.params.rhythmA.lengthBars = (step + 1) * 0.25;
        panel.refreshFromParams();
        EXPECT_EQ(panel.letters[0].lengthKnob.getValue(), step);
    }

    // Knob callbacks that arrive during a refresh are dropped.
    panel.refreshing = true;
    turn(panel.leapKnob, 0.2);
    turn(panel.letters[1].densityKnob, 0.4);
    turn(panel.letters[0].lengthKnob, 9);
    panel.refreshing = false;
    EXPECT_TRUE(reports.list.empty());
}

TEST(MelodyRhythmPanel, KnobEditsReportTheWholeRecord)
{
    MelodyRhythmPanel panel;
    Reports reports(panel);
    panel.params.noteLength = 0.5;
    panel.params.rhythmA.density = 0.33;
    panel.params.rhythmA.hits = someCells();
    panel.params.rhythmB.hits = someCells();
    panel.params.velocity = 77; // a field the panel does not show passes through
    panel.refreshFromParams();

    // The minimum is the Auto stop, and it is stored as -1.0, not as -0.05.
    turn(panel.noteLengthKnob, panel.noteLengthKnob.getMinimum());
    ASSERT_EQ(reports.list.size(), 1u);
    EXPECT_EQ(reports.last().noteLength, -1.0);
    EXPECT_EQ(reports.last().velocity, 77);

    // The shown 0.35 is not written back until the density knob itself moves.
    turn(panel.leapKnob, 0.45);
    ASSERT_EQ(reports.list.size(), 2u);
    EXPECT_EQ(reports.last().leapProb, 0.45);
    // Each report is a copy of panel.params. Only a density knob's own move writes the density
    // field, so refresh's 0.35 never replaced 0.33.
    EXPECT_EQ(reports.last().rhythmA.density, 0.33);
    EXPECT_EQ(reports.last().rhythmA.hits.size(), 3u);

    // The length keeps the library cells.
    turn(panel.letters[0].lengthKnob, 5);
    EXPECT_EQ(reports.last().rhythmA.lengthBars, 1.5);
    EXPECT_EQ(reports.last().rhythmA.hits, someCells());

    // Density, rests and triplets drop that letter's cells only.
    turn(panel.letters[0].densityKnob, 0.4);
    EXPECT_EQ(reports.last().rhythmA.density, 0.4);
    EXPECT_TRUE(reports.last().rhythmA.hits.empty());
    EXPECT_EQ(reports.last().rhythmB.hits, someCells());

    // A's cells are refilled in the panel's own record so the test can show that a B edit leaves A
    // alone.
    panel.params.rhythmA.hits = someCells();
    turn(panel.letters[1].restsKnob, 0.25);
    EXPECT_EQ(reports.last().rhythmB.rests, 0.25);
    EXPECT_TRUE(reports.last().rhythmB.hits.empty());
    EXPECT_EQ(reports.last().rhythmA.hits, someCells());

    panel.params.rhythmB.hits = someCells();
    turn(panel.letters[1].tripletsKnob, 0.35);
    EXPECT_EQ(reports.last().rhythmB.triplets, 0.35);
    EXPECT_TRUE(reports.last().rhythmB.hits.empty());

    // The Auto stop on a letter knob is stored as -1.0 too.
    turn(panel.letters[1].restsKnob, -0.05);
    EXPECT_EQ(reports.last().rhythmB.rests, -1.0);
    // The last step, 15, is 4.0 bars, and step 0 is 0.25 bars.
    turn(panel.letters[1].lengthKnob, 15);
    EXPECT_EQ(reports.last().rhythmB.lengthBars, 4.0);
    turn(panel.letters[1].lengthKnob, 0);
    EXPECT_EQ(reports.last().rhythmB.lengthBars, 0.25);

    // The report is the panel's copy; the panel does not refresh around it.
    EXPECT_EQ(reports.list.size(), 9u);
    EXPECT_EQ(panel.params.rhythmB.lengthBars, 0.25);
    // With onChange cleared, an edit is still written to panel.params. It simply reports to
    // nobody.
    panel.onChange = nullptr;
    turn(panel.leapKnob, 0.1); // no listener: nothing to call
    EXPECT_EQ(panel.params.leapProb, 0.1);
}

TEST(MelodyRhythmPanel, UpdateButtonsStepTheSeed)
{
    MelodyRhythmPanel panel;
    Reports reports(panel);
    struct Case {
        int letter;
        std::int32_t seed;
        std::int32_t reported;
    };
    // An update adds one to the letter's seed. The cases show 41 going to 42 and 999999 to
    // 1000000, while 1000000 wraps to 1 and 0 also becomes 1.
    const Case cases[] = {{0, 1000000, 1}, {0, 0, 1}, {1, 41, 42}, {1, 999999, 1000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        gen::LetterRhythm& mine = c.letter == 0 ? panel.params.rhythmA : panel.params.rhythmB;
        gen::LetterRhythm& other = c.letter == 0 ? panel.params.rhythmB : panel.params.rhythmA;
        mine.seed = c.seed;
        mine.hits = someCells();
        other.hits = someCells();
        // The refresh makes the panel's knobs and buttons match the rewritten seeds and hits
        // before the click.
        panel.refreshFromParams();
        const std::size_t before = reports.list.size();
        clickThroughMessages(panel.letters[static_cast<std::size_t>(c.letter)].updateButton);
        ASSERT_EQ(reports.list.size(), before + 1);
        const gen::MelodyGenParams& r = reports.last();
        EXPECT_EQ((c.letter == 0 ? r.rhythmA : r.rhythmB).seed, c.reported);
        EXPECT_TRUE((c.letter == 0 ? r.rhythmA : r.rhythmB).hits.empty());
        // Updating one letter drops only that letter's cells. The other letter's library rhythm
        // stays.
        EXPECT_EQ((c.letter == 0 ? r.rhythmB : r.rhythmA).hits, someCells());
    }
}

TEST(MelodyRhythmPanel, CopyFromADisablesLetterB)
{
    MelodyRhythmPanel panel;
    Reports reports(panel);
    const MelodyRhythmPanel::LetterStrip& b = panel.letters[1];
    // Counts which of B's five controls are enabled. The result is 5 while B is free and 0 while
    // it copies A.
    const auto bEnabled = [&b] {
        int n = 0;
        for (const juce::Component* c : std::initializer_list<const juce::Component*>{
                 &b.densityKnob, &b.tripletsKnob, &b.restsKnob, &b.lengthKnob, &b.updateButton})
            n += c->isEnabled() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(bEnabled(), 5);

    clickThroughMessages(panel.copyFromAButton);
    // The toggle reports through the same onChange as the knobs, with copyRhythmFromA set.
    ASSERT_EQ(reports.list.size(), 1u);
    EXPECT_TRUE(reports.last().copyRhythmFromA);
    EXPECT_EQ(bEnabled(), 0);
    EXPECT_TRUE(panel.letters[0].densityKnob.isEnabled());

    // A disabled update button does nothing.
    clickThroughMessages(panel.letters[1].updateButton);
    EXPECT_EQ(reports.list.size(), 1u);

    // A second click turns the copy off again and re-enables all of B.
    clickThroughMessages(panel.copyFromAButton);
    ASSERT_EQ(reports.list.size(), 2u);
    EXPECT_FALSE(reports.last().copyRhythmFromA);
    EXPECT_EQ(bEnabled(), 5);
}

TEST(MelodyRhythmPanel, LayoutAtFullSize)
{
    MelodyRhythmPanel panel;
    // At 594 by 180, the melody knobs are 72 wide from x = 8, and dividerX is 8 past the leap
    // knob's right edge (152 + 8 = 160). dividerY is the first row's bottom plus 2 (8 + 80 + 2 =
    // 90), and row B starts 2 below it, at 92.
    panel.setBounds(0, 0, 594, 180);
    using R = juce::Rectangle<int>;
    EXPECT_EQ(panel.noteLengthKnob.getBounds(), R(8, 8, 72, 80));
    EXPECT_EQ(panel.leapKnob.getBounds(), R(80, 8, 72, 80));
    EXPECT_EQ(panel.dividerX, 160);
    EXPECT_EQ(panel.dividerY, 90);
    EXPECT_EQ(panel.copyFromAButton.getBounds(), R(10, 120, 140, 24));
    for (int letter = 0; letter < 2; ++letter) {
        SCOPED_TRACE(letter);
        const int y = letter == 0 ? 8 : 92;
        const MelodyRhythmPanel::LetterStrip& s = panel.letters[static_cast<std::size_t>(letter)];
        // After an 18-wide badge at 168, the four letter knobs sit 72 apart from 186. The update
        // button is vertically centred in the 80-high row: (80 - 24) / 2 = 28.
        EXPECT_EQ(panel.letterBadges[static_cast<std::size_t>(letter)], R(168, y, 18, 80));
        EXPECT_EQ(s.densityKnob.getBounds(), R(186, y, 72, 80));
        EXPECT_EQ(s.tripletsKnob.getBounds(), R(258, y, 72, 80));
        EXPECT_EQ(s.restsKnob.getBounds(), R(330, y, 72, 80));
        EXPECT_EQ(s.lengthKnob.getBounds(), R(402, y, 72, 80));
        EXPECT_EQ(s.updateButton.getBounds(), R(477, y + 28, 106, 24));
    }
}

TEST(MelodyRhythmPanel, SqueezedLayoutsNeverGoNegative)
{
    MelodyRhythmPanel panel;
    using R = juce::Rectangle<int>;

    panel.setBounds(0, 0, 300, 100); // the second row has no height left
    // At width 300, triplets is cut to 300 - 258 = 42, and everything to its right collapses to
    // zero width at the edge.
    EXPECT_EQ(panel.letters[0].tripletsKnob.getBounds(), R(258, 8, 42, 80));
    EXPECT_EQ(panel.letters[0].restsKnob.getBounds(), R(300, 8, 0, 80));
    EXPECT_EQ(panel.letters[0].updateButton.getBounds(), R(300, 36, 0, 24));
    // At height 100, the first row keeps its 80 px, which leaves row B at y 92 with no height.
    EXPECT_EQ(panel.copyFromAButton.getBounds(), R(10, 92, 140, 0));
    EXPECT_EQ(panel.letters[1].densityKnob.getBounds(), R(186, 92, 72, 0));

    panel.setBounds(0, 0, 120, 50); // narrower than the melody knobs
    // At height 50, the row is 34 high (50 minus 8 above and 8 below), so dividerY is 8 + 34 + 2 =
    // 44. The leap knob is cut to 120 - 80 = 40 wide.
    EXPECT_EQ(panel.noteLengthKnob.getBounds(), R(8, 8, 72, 34));
    EXPECT_EQ(panel.leapKnob.getBounds(), R(80, 8, 40, 34));
    EXPECT_EQ(panel.dividerX, 120);
    EXPECT_EQ(panel.dividerY, 44);
    EXPECT_EQ(panel.letterBadges[0], R(120, 8, 0, 34));

    // Degenerate sizes: empty, tiny, and full width with almost no height.
    for (const juce::Point<int> size : {juce::Point<int>(0, 0), juce::Point<int>(5, 7), juce::Point<int>(594, 12)}) {
        panel.setBounds(0, 0, size.x, size.y);
        for (juce::Component* c : panel.getChildren()) {
            EXPECT_GE(c->getWidth(), 0);
            EXPECT_GE(c->getHeight(), 0);
        }
        // A zero-width panel may give an empty image, but any wider one must paint something.
        EXPECT_FALSE(test::snapshot(panel).isNull() && size.x > 0);
    }
}

// The paint tests use the fixture from UiTestSupport so that text has fonts to draw with.
class MelodyRhythmPanelPaint : public test::UiFontsTest {};

TEST_F(MelodyRhythmPanelPaint, BadgesAndDividers)
{
    MelodyRhythmPanel panel;
    panel.setBounds(0, 0, 594, 180);
    const juce::Image image = test::snapshot(panel);
    for (const auto& badge : panel.letterBadges) {
        const auto ink = test::inkBounds(image, badge);
        ASSERT_TRUE(ink.has_value());
        // The badge letter is painted centred in its box to within 2 px, in the melody colour.
        EXPECT_NEAR(ink->getCentreX(), badge.getCentreX(), 2);
        EXPECT_NEAR(ink->getCentreY(), badge.getCentreY(), 2);
        EXPECT_EQ(test::strongestPixel(image, badge), palette::melody);
    }
    // The dividers: one pixel wide, from 8 px in to 8 px before the edge.
    EXPECT_EQ(test::argbAt(image, 160, 8), palette::divider);
    EXPECT_EQ(test::argbAt(image, 160, 171), palette::divider);
    EXPECT_EQ(test::argbAt(image, 160, 172), 0u);
    // The columns on either side are clear, so the vertical divider is exactly one pixel wide. The
    // two checks at y 89 and 91 do the same for the horizontal one.
    EXPECT_EQ(test::argbAt(image, 159, 60), 0u);
    EXPECT_EQ(test::argbAt(image, 161, 60), 0u);
    EXPECT_EQ(test::argbAt(image, 8, 90), palette::divider);
    EXPECT_EQ(test::argbAt(image, 585, 90), palette::divider);
    EXPECT_EQ(test::argbAt(image, 586, 90), 0u);
    EXPECT_EQ(test::argbAt(image, 300, 89), 0u);
    EXPECT_EQ(test::argbAt(image, 300, 91), 0u);
    EXPECT_EQ(test::argbAt(image, 4, 4), 0u); // no background
}

} // namespace
} // namespace qv::ui
