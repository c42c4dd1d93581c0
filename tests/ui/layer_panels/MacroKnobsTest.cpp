/*
 * Checks the macro knob table and its conversions. Each layer has six knobs, each with a name, a
 * step count (0 meaning continuous), an effect, default visibility and labels. applyMacroKnob
 * writes a 0..1 position into LayerParams and SongSettings, clamping it first. macroKnobPosition
 * reads the fields back, snapping to the nearest step. macroKnobValue turns a position into the
 * knob's own units. MacroKnobBar shows one layer's knobs, reports position changes unless updating
 * is set, and paints a dot on pending knobs. The round-trip test ties writer and reader together,
 * so a field mapping changed in one needs the same change in the other.
 */
#include "plugin/LayerParams.h"
#include "plugin/SongSettings.h"
#include "tests/support/UiTestSupport.h"
#include "theory/patterns/ChordRhythmLibrary.h"
#include "ui/layer_panels/MacroKnobs.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace qv::ui {
namespace {

using builder::LayerParams;
using test::argbAt;
using test::argbNear;
using test::snapshot;

// kLayers follows layer index order from Bass to Melody, matching the table rows and the
// palette::layerColours indices used below.
constexpr LayerId kBassId = LayerId::Bass, kChordsId = LayerId::Chords, kArpId = LayerId::Arp, kMelodyId = LayerId::Melody;
constexpr LayerId kLayers[] = {kBassId, kChordsId, kArpId, kMelodyId};

// The qualified call reads the tooltip stored on the knob through juce::SettableTooltipClient,
// where the bar writes it.
std::string tip(Knob& knob)
{
    return knob.juce::SettableTooltipClient::getTooltip().toStdString();
}

TEST(MacroKnobsTest, TableOfTheTwentyFourKnobs)
{
    struct Row {
        const char* names[6];
        int steps[6];
        MacroEffect effects[6];
    };
    using E = MacroEffect;
    // Rows follow kLayers. A step count of 0 marks a continuous knob, whose step labels are all
    // empty.
    const Row rows[4] = {
        {{"Feel", "Register", "Glide", "Ghost", "Approach", "Level"},
         {6, 5, 3, 5, 5, 0},
         {E::Regenerate, E::WaitForApply, E::WaitForApply, E::Regenerate, E::Regenerate, E::Direct}},
        {{"Pattern", "Spread", "Rich", "Octave", "Gate", "Level"},
         {12, 12, 0, 5, 0, 0},
         {E::Regenerate, E::WaitForApply, E::WaitForApply, E::WaitForApply, E::Direct, E::Direct}},
        {{"Rate", "Range", "Pattern", "Gate", "Skip", "Level"},
         {4, 5, 7, 5, 0, 0},
         {E::Regenerate, E::WaitForApply, E::WaitForApply, E::Direct, E::Direct, E::Direct}},
        {{"Density", "Contour", "Hook", "Counter", "Ornament", "Level"},
         {5, 7, 5, 5, 0, 0},
         {E::Regenerate, E::WaitForApply, E::WaitForApply, E::WaitForApply, E::WaitForApply, E::Direct}},
    };
    // Knobs 1 and 2 are shown on every layer by default, and knob 0 and Level (knob 5) on none.
    const bool shown[4][6] = {{false, true, true, false, false, false},
                              {false, true, true, true, false, false},
                              {false, true, true, false, true, false},
                              {false, true, true, true, true, false}};
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << l << "," << k);
            const auto layer = kLayers[l];
            EXPECT_EQ(macroKnobSpec(layer, k).name, rows[l].names[k]);
            EXPECT_EQ(macroKnobSpec(layer, k).steps, rows[l].steps[k]);
            EXPECT_EQ(macroKnobEffect(layer, k), rows[l].effects[k]);
            EXPECT_EQ(macroKnobShown(layer, k), shown[l][k]);
            EXPECT_FALSE(macroKnobTooltip(layer, k).empty());
            const int steps = rows[l].steps[k];
            // Every step has a label. -1 and steps are just out of range, and both give "".
            for (int s = 0; s < steps; ++s)
                EXPECT_FALSE(macroStepLabel(layer, k, s).empty()) << s;
            EXPECT_EQ(macroStepLabel(layer, k, -1), "");
            EXPECT_EQ(macroStepLabel(layer, k, steps), "");
        }
    // Layers past Melody read as Melody; knobs outside 0..5 are empty and Direct.
    EXPECT_EQ(macroKnobSpec(static_cast<LayerId>(7), 0).name, "Density");
    EXPECT_EQ(macroKnobSpec(kBassId, 6).name, "");
    EXPECT_EQ(macroKnobSpec(kBassId, -1).steps, 0);
    EXPECT_EQ(macroKnobEffect(kBassId, 6), MacroEffect::Direct);
    EXPECT_EQ(macroStepLabel(kChordsId, 6, 0), "");

    // Chords Pattern has 12 steps, so 6 is inside. Spread's step 9 carries a long descriptive
    // label.
    EXPECT_EQ(macroStepLabel(kChordsId, 0, 6), "Push");
    EXPECT_EQ(macroStepLabel(kChordsId, 1, 9), "Quartal (stack of fourths)");
    EXPECT_EQ(macroStepLabel(kChordsId, 1, 0), "Close");
    EXPECT_EQ(macroStepLabel(kArpId, 2, 3), "Up-Down");
    EXPECT_EQ(macroStepLabel(kBassId, 0, 5), "Sub");
    EXPECT_EQ(macroStepLabel(kMelodyId, 1, 2), "Reverse arch");
    EXPECT_EQ(macroStepLabel(kChordsId, 2, 0), ""); // continuous
    EXPECT_EQ(macroKnobTooltip(kArpId, 4), "Skip: chance that a step becomes a rest.");
}

TEST(MacroKnobsTest, LevelToVelocity)
{
    // The results fit lround(20 + 107 · p) with p clamped to 0..1. For example, 0.5 gives 73.5,
    // which rounds to 74, and 0.25 gives 46.75, which rounds to 47. 80/107 gives exactly 100; -0.5
    // and 3.0 clamp to 20 and 127.
    const std::pair<double, int32_t> cases[] = {{0.0, 20}, {1.0, 127}, {0.5, 74}, {0.25, 47},
                                                {-0.5, 20}, {3.0, 127}, {80.0 / 107.0, 100}};
    for (const auto& [p, velocity] : cases)
        EXPECT_EQ(macroLevelToVelocity(p), velocity) << p;
}

TEST(MacroKnobsTest, PositionsFromTheFields)
{
    const LayerParams defaults;
    const SongSettings song;
    auto params = defaults;
    // Reading inverts this: a velocity of 100 gives (100 - 20) / 107. A velocity of 5 lies below
    // 20 and clamps to position 0.
    params.bass.velocity = 100;
    EXPECT_DOUBLE_EQ(macroKnobPosition(kBassId, 5, params, song), 80.0 / 107.0);
    params.bass.velocity = 5;
    EXPECT_EQ(macroKnobPosition(kBassId, 5, params, song), 0.0);

    auto simple = song;
    // Chords knob 2 reads 1 - simplicity: 0.5 on a default song, 0.8 for 0.2.
    EXPECT_DOUBLE_EQ(macroKnobPosition(kChordsId, 2, defaults, simple), 0.5);
    simple.simplicity = 0.2;
    EXPECT_DOUBLE_EQ(macroKnobPosition(kChordsId, 2, defaults, simple), 0.8);

    params = defaults;
    params.arp.gatePct = 85.0; // as near to 70 as to 100: the earlier entry
    // 70 is step 2 of Gate's 5 steps, so the position is 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(macroKnobPosition(kArpId, 3, params, song), 0.5);
    params.arp.rate = gen::ArpRate{16, gen::RateModifier::Triplet};
    // Rate has 4 steps, so a 16th triplet at index 2 reads 2/3, and a quarter note is index 0.
    EXPECT_DOUBLE_EQ(macroKnobPosition(kArpId, 0, params, song), 2.0 / 3.0);
    params.arp.rate = gen::ArpRate{4, gen::RateModifier::None};
    EXPECT_EQ(macroKnobPosition(kArpId, 0, params, song), 0.0);
    params.arp.direction = gen::ArpDirection::Diverge; // no step of its own
    EXPECT_EQ(macroKnobPosition(kArpId, 2, params, song), 0.0);
    params.arp.direction = gen::ArpDirection::Random;
    EXPECT_EQ(macroKnobPosition(kArpId, 2, params, song), 1.0);

    params = defaults;
    params.melody.hookLength = 1; // as near to 0 as to 2
    // Hook has 5 steps; 1 is snapped to the step for 0, and 30, past the top, reads 1.
    EXPECT_EQ(macroKnobPosition(kMelodyId, 2, params, song), 0.0);
    params.melody.hookLength = 30;
    EXPECT_EQ(macroKnobPosition(kMelodyId, 2, params, song), 1.0);
    params.bass.ghostProb = 0.1;
    EXPECT_EQ(macroKnobPosition(kBassId, 3, params, song), 0.0);
    params.bass.style = gen::BassStyle::Walking;
    EXPECT_EQ(macroKnobPosition(kBassId, 0, params, song), 0.0);
    params.bass.style = gen::BassStyle::SyncopatedFunk;
    // SyncopatedFunk is step 4 of Feel's 6, so 4 / 5.
    EXPECT_DOUBLE_EQ(macroKnobPosition(kBassId, 0, params, song), 4.0 / 5.0);
    params.bass.octave = 7;
    // Octave 7 lies beyond the register steps and reads as the last one.
    EXPECT_EQ(macroKnobPosition(kBassId, 1, params, song), 1.0);
    params.melodyPost.counter = false;
    params.melodyPost.counterInterval = gen::CounterInterval::Mixed;
    // With counter off, the knob reads 0 whatever the interval. Turned on, Mixed is step 3 of 5,
    // giving 0.75.
    EXPECT_EQ(macroKnobPosition(kMelodyId, 3, params, song), 0.0);
    params.melodyPost.counter = true;
    EXPECT_DOUBLE_EQ(macroKnobPosition(kMelodyId, 3, params, song), 0.75);

    // A Custom rhythm that matches no groove reads as "Hold".
    params = defaults;
    params.chords.rhythm = gen::ChordRhythm::Custom;
    params.chords.custom = {{0.0, 1.0, 1.0}, {1.5, 0.5, 1.0}};
    EXPECT_EQ(macroKnobPosition(kChordsId, 0, params, song), 0.0);
    // Groove 1 is Pattern step 5, giving 5/11. A length off by 5e-7 still matches; one more 1e-5
    // does not, and the position falls back to 0.
    params.chords.custom = namedGrooveRhythm(1);
    params.chords.custom[0].length += 5e-7; // within the tolerance
    EXPECT_DOUBLE_EQ(macroKnobPosition(kChordsId, 0, params, song), 5.0 / 11.0);
    params.chords.custom[0].length += 1e-5;
    EXPECT_EQ(macroKnobPosition(kChordsId, 0, params, song), 0.0);

    // Knob indices outside 0..5 read 0.
    EXPECT_EQ(macroKnobPosition(kChordsId, 6, params, song), 0.0);
    EXPECT_EQ(macroKnobPosition(kChordsId, -1, params, song), 0.0);
}

// Writing any step of a stepped knob and reading the fields back gives the
// same position, for every layer.
TEST(MacroKnobsTest, EveryStepRoundTrips)
{
    // For each stepped knob, s / (steps - 1) must survive a write and a read. A nudge of 0.4 of a
    // step stays under the half step that would round to the neighbour. Continuous knobs have no
    // steps and are skipped.
    for (const auto layer : kLayers)
        for (int k = 0; k < 6; ++k) {
            const int steps = macroKnobSpec(layer, k).steps;
            for (int s = 0; s < steps; ++s) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(layer) << "," << k << "," << s);
                LayerParams params;
                SongSettings song;
                const double p = static_cast<double>(s) / (steps - 1);
                applyMacroKnob(layer, k, p, params, song);
                EXPECT_DOUBLE_EQ(macroKnobPosition(layer, k, params, song), p);
                // A position a little off the step still lands on it.
                LayerParams nudged;
                applyMacroKnob(layer, k, p + 0.4 / (steps - 1), nudged, song);
                EXPECT_DOUBLE_EQ(macroKnobPosition(layer, k, nudged, song), p);
            }
        }
}

TEST(MacroKnobsTest, WritesOfTheOwner)
{
    LayerParams params;
    SongSettings song;
    applyMacroKnob(kChordsId, 4, 0.3, params, song); // continuous: no step
    // 0.3 writes 44, and 2.0, clamped to 1, writes 100.
    EXPECT_DOUBLE_EQ(params.chords.gatePct, 44.0);
    applyMacroKnob(kChordsId, 4, 2.0, params, song); // limited to 0..1 first
    EXPECT_DOUBLE_EQ(params.chords.gatePct, 100.0);

    applyMacroKnob(kChordsId, 2, 0.75, params, song);
    // Writing sets simplicity = 1 - position after clamping, so -4 becomes 0 and gives 1.0.
    EXPECT_DOUBLE_EQ(song.simplicity, 0.25);
    applyMacroKnob(kChordsId, 2, -4.0, params, song);
    EXPECT_DOUBLE_EQ(song.simplicity, 1.0);

    params.arp.rate = gen::ArpRate{16, gen::RateModifier::Triplet};
    applyMacroKnob(kArpId, 0, 2.0 / 3.0, params, song);
    // Writing step 2 gives plain 16ths, so the earlier triplet modifier is not kept. Step 0 clears
    // the rate to empty.
    EXPECT_EQ(params.arp.rate, (gen::ArpRate{16, gen::RateModifier::None}));
    applyMacroKnob(kArpId, 0, 0.0, params, song);
    EXPECT_FALSE(params.arp.rate.has_value());
    applyMacroKnob(kArpId, 4, 0.5, params, song);
    // Skip 0.5 writes 0.3. Level 0.5 writes 74, as in LevelToVelocity.
    EXPECT_DOUBLE_EQ(params.arp.skipProb, 0.3);
    applyMacroKnob(kArpId, 5, 0.5, params, song);
    EXPECT_EQ(params.arp.velocity, 74);

    applyMacroKnob(kBassId, 2, 1.0, params, song);
    // Glide writes two fields: the top step turns slide on with 120 ms, and the middle step turns
    // it off with glideMs -1.
    EXPECT_EQ(params.bass.slide, true);
    EXPECT_EQ(params.bass.glideMs, 120.0);
    applyMacroKnob(kBassId, 2, 0.5, params, song);
    EXPECT_EQ(params.bass.slide, false);
    EXPECT_EQ(params.bass.glideMs, -1.0);
    applyMacroKnob(kBassId, 0, 0.2, params, song);
    // 0.2 × 5 = 1 selects Feel step 1, Root. Register 0 writes octave -2.
    EXPECT_EQ(params.bass.style, gen::BassStyle::Root);
    applyMacroKnob(kBassId, 1, 0.0, params, song);
    EXPECT_EQ(params.bass.octave, -2);

    applyMacroKnob(kMelodyId, 4, 0.5, params, song);
    // At 0.5, Ornament writes ornamentAmount 0.5 and also octaveJumpChance 0.15.
    EXPECT_DOUBLE_EQ(params.melodyPost.ornamentAmount, 0.5);
    EXPECT_DOUBLE_EQ(params.melodyPost.octaveJumpChance, 0.15);
    applyMacroKnob(kMelodyId, 3, 0.0, params, song);
    EXPECT_FALSE(params.melodyPost.counter);
    applyMacroKnob(kMelodyId, 2, 0.25, params, song);
    // 0.25 of Hook's 5 steps is step 1, which writes hookLength 2.
    EXPECT_EQ(params.melody.hookLength, 2);

    // Chords "Pattern": plain rhythms empty the hit list, grooves fill it.
    applyMacroKnob(kChordsId, 0, 7.0 / 11.0, params, song);
    // 7/11 is Pattern step 7, groove 3, so grooves occupy steps 4..11. 2/11 is step 2, the plain
    // Offbeat rhythm.
    EXPECT_EQ(params.chords.rhythm, gen::ChordRhythm::Custom);
    EXPECT_EQ(params.chords.custom, namedGrooveRhythm(3));
    applyMacroKnob(kChordsId, 0, 2.0 / 11.0, params, song);
    EXPECT_EQ(params.chords.rhythm, gen::ChordRhythm::Offbeat);
    EXPECT_TRUE(params.chords.custom.empty());

    // A knob outside 0..5 writes nothing.
    const auto before = params;
    // The copy taken above lets the test confirm that the chord fields are untouched.
    applyMacroKnob(kChordsId, 6, 0.5, params, song);
    EXPECT_EQ(params.chords, before.chords);
}

TEST(MacroKnobsTest, NamedGroovesAreTheLibraryRows)
{
    // The names must match chordRhythmPatterns rows in groove index order 0..7.
    const char* names[] = {"Tresillo",   "Charleston", "Syncopated Push", "Supersaw Stabs",
                           "Pump Stabs", "Gallop",     "Gated Pad",       "Half-time Bounce"};
    const auto rows = gen::chordRhythmPatterns();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == names[i]; });
        ASSERT_NE(row, rows.end());
        EXPECT_FALSE(namedGrooveRhythm(i).empty());
        EXPECT_EQ(namedGrooveRhythm(i), gen::parseChordRhythm(*row));
        // The same reference each time shows the rhythm is cached, not rebuilt per call.
        EXPECT_EQ(&namedGrooveRhythm(i), &namedGrooveRhythm(i)); // built once
    }
    // Tresillo: hits on 1, the "a" of 1 and the "and" of 2, twice.
    const auto& tresillo = namedGrooveRhythm(0);
    ASSERT_EQ(tresillo.size(), 6u);
    EXPECT_DOUBLE_EQ(tresillo[1].offset, 0.75);
    EXPECT_DOUBLE_EQ(tresillo[2].offset, 1.5);
    EXPECT_TRUE(namedGrooveRhythm(-1).empty());
    // Indices outside 0..7 give an empty rhythm.
    EXPECT_TRUE(namedGrooveRhythm(8).empty());
}

// The fixture supplies the UI fonts that the bar's painting and text need.
class MacroKnobBarTest : public test::UiFontsTest {};

TEST_F(MacroKnobBarTest, StartsOnChordsAtTheResetPositions)
{
    MacroKnobBar bar;
    EXPECT_EQ(bar.layer, kChordsId);
    EXPECT_FALSE(bar.updating);
    // Reset positions for the Chords knobs, in knob units: step indices for stepped knobs and 0..1
    // for continuous ones. Level's 70/107 is velocity 90 by the LevelToVelocity formula.
    // Double-click returns to the same values.
    const double values[6] = {0, 0, 0.5, 2, 1.0, 70.0 / 107.0};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        auto& knob = bar.knobs[static_cast<std::size_t>(k)];
        EXPECT_TRUE(knob.isVisible());
        EXPECT_EQ(knob.caption, juce::String(std::string(macroKnobSpec(kChordsId, k).name)));
        EXPECT_EQ(tip(knob), macroKnobTooltip(kChordsId, k));
        EXPECT_EQ(knob.accent, juce::Colour(palette::layerColours[1]));
        EXPECT_DOUBLE_EQ(knob.getValue(), values[k]);
        EXPECT_DOUBLE_EQ(knob.getDoubleClickReturnValue(), values[k]);
        EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
        EXPECT_FALSE(bar.pending[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(bar.knobs[1].stepLabels.size(), 12u);
    EXPECT_EQ(bar.knobs[1].stepLabels[8], "Piano pop (LH root+5th, RH triad)");
    EXPECT_TRUE(bar.knobs[2].stepLabels.empty());
    EXPECT_TRUE(bar.knobs[2].showPercent);
    EXPECT_EQ(bar.knobs[2].getMaximum(), 1.0);
    EXPECT_EQ(bar.knobs[2].getInterval(), 0.0);
    // Continuous knobs show a percentage: 80/107 is about 0.748, shown as "75 %".
    EXPECT_EQ(bar.knobs[5].getTextFromValue(80.0 / 107.0), "75 %");
}

TEST_F(MacroKnobBarTest, ShowLayerRebuildsTheKnobs)
{
    MacroKnobBar bar;
    std::vector<std::tuple<LayerId, int, double>> reports;
    bar.onMacroChanged = [&](LayerId l, int k, double p) { reports.emplace_back(l, k, p); };
    bar.showLayer(kArpId);
    // showLayer rewrites ranges and values with updating set. Neither switch reports, whichever
    // layer was shown before.
    bar.showLayer(kBassId); // ranges and values change under the updating flag: nothing reported
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(bar.layer, kBassId);
    const double values[6] = {0, 2, 0, 0, 0, 80.0 / 107.0};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        auto& knob = bar.knobs[static_cast<std::size_t>(k)];
        const auto steps = macroKnobSpec(kBassId, k).steps;
        EXPECT_EQ(knob.caption, juce::String(std::string(macroKnobSpec(kBassId, k).name)));
        EXPECT_EQ(knob.stepLabels.size(), static_cast<std::size_t>(steps));
        EXPECT_EQ(knob.showPercent, steps == 0);
        // A stepped knob runs from 0 to steps - 1; a continuous one runs from 0 to 1.
        EXPECT_EQ(knob.getMaximum(), steps == 0 ? 1.0 : steps - 1.0);
        EXPECT_EQ(knob.accent, juce::Colour(palette::layerColours[0]));
        EXPECT_EQ(tip(knob), macroKnobTooltip(kBassId, k));
        EXPECT_DOUBLE_EQ(knob.getValue(), values[k]);
    }
    EXPECT_EQ(bar.knobs[0].stepLabels[4], "Syncopated");
    // Layer 9 falls back to Melody for captions and for colour index 3.
    bar.showLayer(static_cast<LayerId>(9)); // past Melody: Melody's knobs in Melody's colour
    EXPECT_EQ(bar.knobs[0].caption, "Density");
    EXPECT_EQ(bar.knobs[0].accent, juce::Colour(palette::layerColours[3]));
}

TEST_F(MacroKnobBarTest, KnobsReportPositions)
{
    MacroKnobBar bar;
    bar.showLayer(kMelodyId);
    std::vector<std::tuple<LayerId, int, double>> reports;
    // Melody Contour has 7 steps, so knob value 4 reports position 4/6. Continuous Ornament
    // reports its value unchanged.
    bar.knobs[1].setValue(3.0, juce::sendNotificationSync); // nobody listens yet
    bar.onMacroChanged = [&](LayerId l, int k, double p) { reports.emplace_back(l, k, p); };
    bar.knobs[1].setValue(4.0, juce::sendNotificationSync);
    bar.knobs[4].setValue(0.25, juce::sendNotificationSync);
    // While updating is set, the change to 0.5 is not reported.
    bar.updating = true;
    bar.knobs[4].setValue(0.5, juce::sendNotificationSync);
    bar.updating = false;
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_tuple(kMelodyId, 1, 4.0 / 6.0));
    EXPECT_EQ(reports[1], std::make_tuple(kMelodyId, 4, 0.25));

    // The reported position written by the owner and read back gives the knob's value.
    LayerParams params;
    SongSettings song;
    applyMacroKnob(kMelodyId, 1, std::get<2>(reports[0]), params, song);
    // Position 4/6 writes Descending into the melody contour.
    EXPECT_EQ(params.melody.contour, gen::MelodyContour::Descending);
    // macroKnobValue turns a read-back position into knob units: position × (steps - 1), rounded,
    // for stepped knobs, and the position itself for continuous ones.
    EXPECT_DOUBLE_EQ(macroKnobValue(kMelodyId, 1, macroKnobPosition(kMelodyId, 1, params, song)), 4.0);
    EXPECT_DOUBLE_EQ(macroKnobValue(kMelodyId, 4, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(macroKnobValue(kChordsId, 0, 0.5), 6.0); // 5.5 rounds away from zero
}

TEST_F(MacroKnobBarTest, LaysOutTheVisibleKnobs)
{
    MacroKnobBar bar;
    // Knobs are 72 wide on an 80 px pitch starting at x 8, and sit at y 20 in a 120 px bar.
    bar.setBounds(0, 0, 600, 120);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(bar.knobs[static_cast<std::size_t>(k)].getBounds(), juce::Rectangle<int>(8 + 80 * k, 20, 72, 80));

    // The owner hides what it does not show; hidden knobs take no room.
    for (int k = 0; k < 6; ++k)
        bar.knobs[static_cast<std::size_t>(k)].setVisible(macroKnobShown(kChordsId, k));
    bar.setBounds(0, 0, 200, 10); // free width 184: 72 + 8, 72 + 8, then the last 24
    EXPECT_EQ(bar.knobs[1].getBounds(), juce::Rectangle<int>(8, -32, 72, 80));
    EXPECT_EQ(bar.knobs[2].getBounds(), juce::Rectangle<int>(88, -32, 72, 80));
    EXPECT_EQ(bar.knobs[3].getBounds(), juce::Rectangle<int>(168, -32, 24, 80));
    // The last visible knob shrinks to whatever width is left, here 0.
    bar.setBounds(0, 0, 10, 97); // no free width at all; (97 - 96) / 2 + 8 = 8
    EXPECT_EQ(bar.knobs[1].getBounds(), juce::Rectangle<int>(8, 8, 0, 80));
}

TEST_F(MacroKnobBarTest, PendingDotsOnVisibleKnobs)
{
    MacroKnobBar bar;
    bar.setBounds(0, 0, 500, 96);
    // Samples the dot's centre, 9 px inside the knob's right edge and 8 px below its top. Each
    // call takes a fresh snapshot, so it sees the current pending state.
    const auto dot = [&](int k) {
        const auto& knob = bar.knobs[static_cast<std::size_t>(k)];
        return argbAt(snapshot(bar), knob.getRight() - 9, knob.getY() + 8);
    };
    const auto cx = bar.knobs[1].getRight() - 9, cy = bar.knobs[1].getY() + 8;
    const auto before = snapshot(bar);
    EXPECT_FALSE(argbNear(argbAt(before, cx, cy), palette::accent, 8));
    // Setting the flag is enough; the next snapshot already shows the dot.
    bar.pending[1] = true;
    EXPECT_TRUE(argbNear(dot(1), palette::accent, 0));
    // Edges of the 8 px dot: inside at 2 px from the centre, untouched at 5.
    const auto after = snapshot(bar);
    EXPECT_TRUE(argbNear(argbAt(after, cx + 2, cy), palette::accent, 0));
    EXPECT_EQ(argbAt(after, cx + 5, cy), argbAt(before, cx + 5, cy));
    EXPECT_EQ(argbAt(after, cx, cy + 5), argbAt(before, cx, cy + 5));
    // A hidden knob paints no dot even while its pending flag stays set.
    bar.knobs[1].setVisible(false);
    EXPECT_FALSE(argbNear(dot(1), palette::accent, 8));
}

} // namespace
} // namespace qv::ui
