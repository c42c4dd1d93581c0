/*
 * Checks the range and validity rules applied by the `sanitized()` methods of the bass, chord,
 * arp, melody, post-processing and tweak records, plus the helpers they rely on. Out-of-range
 * values are clamped or swapped. Unknown enumeration codes fall back to a fixed value or to unset,
 * and non-finite numbers are replaced by defaults. The step-pattern and curve helpers are tested
 * on their own first, then each record, and finally `LayerParams::sanitized`, which is shown to
 * sanitise each sub-record.
 */
#include "plugin/LayerParams.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::kNaN;
using test::kInf;

TEST(StepLetterString, ValidPatterns)
{
    // 32 characters, the longest accepted pattern. One more character makes it invalid.
    const std::string longest = "R" + std::string(31, '.');
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"R...", true},
        {".R", true},
        {"gr", true},
        {"3-4-5-6-7-D-O-R-", true},
        {longest, true},
        {longest + ".", false}, // 33 characters
        {"-R..", false},
        {"....", false},
        {"--", false},
        {"R", false},
        {"", false},
        {"R..x", false},
        {"R.. ", false},
        {"d...", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gen::isStepLetterString(c.text), c.valid) << '"' << c.text << '"';
}

TEST(ArpCode, OnlyOrderedDirectionsStay)
{
    using D = gen::ArpDirection;
    // Codes 0 to 5 and 8 to 10 survive. Codes 6, 7, 11 and out-of-range values become Up.
    const std::pair<int64_t, D> cases[] = {
        {0, D::Up},    {3, D::DownUp},   {5, D::Diverge}, {6, D::Up}, {7, D::Up},  {8, D::AsPlayed},
        {9, D::Thumb}, {10, D::Pinky},   {11, D::Up},     {-1, D::Up}, {255, D::Up},
    };
    for (auto [code, expected] : cases)
        EXPECT_EQ(gen::sanitizeArpCode(code), expected) << code;
}

TEST(BassSanitize, AutomaticGateAndPattern)
{
    // Negative and NaN gates become -1. Any value from 0 up to below 1 rises to 1, and gates cap
    // at 200: 0.5 gives 1, 300 gives 200.
    const std::pair<double, double> gates[] = {{-5, -1}, {0.5, 1}, {300, 200}, {-1, -1}, {0, 1}, {55, 55}, {kNaN, -1}};
    for (auto [in, out] : gates) {
        gen::BassGenParams p;
        p.gatePct = in;
        EXPECT_EQ(p.sanitized().gatePct, out) << in;
    }

    gen::BassGenParams p;
    p.pattern = "R...R...R...R...";
    p.patternDiv = 12;
    p.patternTriplet = 1;
    // A valid pattern is kept, but division 12 with triplet flag 1 is reset to 16 and 0, while 8
    // with 2 is accepted.
    auto s = p.sanitized();
    EXPECT_EQ(s.pattern, p.pattern);
    EXPECT_EQ(s.patternDiv, 16);
    EXPECT_EQ(s.patternTriplet, 0);

    p.patternDiv = 8;
    p.patternTriplet = 2;
    s = p.sanitized();
    EXPECT_EQ(s.patternDiv, 8);
    EXPECT_EQ(s.patternTriplet, 2);

    // An invalid pattern takes its division and triplet flag with it.
    p.pattern = "-R..";
    s = p.sanitized();
    EXPECT_TRUE(s.pattern.empty());
    EXPECT_EQ(s.patternDiv, 16);
    EXPECT_EQ(s.patternTriplet, 0);
}

TEST(BassSanitize, RangesOptionalsAndCodes)
{
    gen::BassGenParams p;
    p.style = static_cast<gen::BassStyle>(11);
    p.octave = 5;
    p.velocity = 0;
    p.channel = 17;
    p.bars = 300;
    p.fifthProb = 1.5;
    p.glideMs = 5000;
    p.swing = 40.0;
    p.detuneCents = kNaN;
    p.bendRangeSemitones = kInf;
    p.ghostProb = -0.5;
    // An unknown style code becomes unset rather than a default style. NaN and infinity take the
    // field defaults (20 cents, 12 semitones), while finite values clamp: octave to ±2, swing up
    // to 50.
    const auto s = p.sanitized();
    EXPECT_FALSE(s.style.has_value());
    EXPECT_EQ(s.octave, 2);
    EXPECT_EQ(s.velocity, 1);
    EXPECT_EQ(s.channel, 16);
    EXPECT_EQ(s.bars, 256);
    EXPECT_EQ(s.fifthProb, 1.0);
    EXPECT_EQ(s.glideMs, 2000.0);
    EXPECT_EQ(s.swing, 50.0);
    EXPECT_EQ(s.detuneCents, 20.0);
    EXPECT_EQ(s.bendRangeSemitones, 12.0);
    EXPECT_EQ(s.ghostProb, 0.0);

    p.style = gen::BassStyle::PopRootFifth;
    p.swing = kNaN;
    EXPECT_EQ(p.sanitized().style, gen::BassStyle::PopRootFifth);
    // A NaN swing clears the optional instead of clamping it.
    EXPECT_FALSE(p.sanitized().swing.has_value());
}

TEST(ChordSanitize, HitsCodesAndGate)
{
    gen::ChordGenParams p;
    p.style = 12;
    p.leading = static_cast<gen::VoiceLeading>(7);
    p.gatePct = -7; // no automatic value here
    p.custom.assign(70, gen::ChordHit{80.0, 0.0, 3.0});
    // Chord gate has no -1 setting and clamps to at least 1. The hit list is cut to 64. Each hit
    // clamps to offset 64, length 0.01 and accent 2.
    const auto s = p.sanitized();
    EXPECT_EQ(s.style, 0);
    EXPECT_EQ(s.leading, gen::VoiceLeading::Smooth);
    EXPECT_EQ(s.gatePct, 1.0);
    ASSERT_EQ(s.custom.size(), 64u);
    EXPECT_EQ(s.custom[63], (gen::ChordHit{64.0, 0.01, 2.0}));
}

TEST(ArpSanitize, RangeSwapOrderRateAndSteps)
{
    gen::ArpGenParams p;
    p.lo = 100;
    p.hi = 50;
    p.patternOrder = gen::ArpDirection::Pattern;
    p.rate = gen::ArpRate{12, gen::RateModifier::Triplet};
    p.direction = static_cast<gen::ArpDirection>(12);
    p.gatePct = 1000;
    p.toneMask = 64;
    p.accentPattern = std::vector<int32_t>(100, 200);
    p.pattern = {gen::ArpStep{.ratchet = 20, .probability = 2.0, .gatePct = -3}};
    // lo and hi are swapped when reversed. Pattern order Pattern becomes Up, rate denominator 12
    // becomes 16 with the modifier kept, and the accent list is cut to 64 entries capped at 127.
    auto s = p.sanitized();
    EXPECT_EQ(s.lo, 50);
    EXPECT_EQ(s.hi, 100);
    EXPECT_EQ(s.patternOrder, gen::ArpDirection::Up);
    EXPECT_EQ(s.rate, (gen::ArpRate{16, gen::RateModifier::Triplet}));
    EXPECT_FALSE(s.direction.has_value());
    EXPECT_EQ(s.gatePct, 400.0);
    EXPECT_EQ(s.toneMask, 31);
    ASSERT_EQ(s.accentPattern.size(), 64u);
    EXPECT_EQ(s.accentPattern[0], 127);
    ASSERT_EQ(s.pattern.size(), 1u);
    // A step's ratchet caps at 8 and its probability at 1, and a negative gate becomes -1.
    EXPECT_EQ(s.pattern[0], (gen::ArpStep{.ratchet = 8, .probability = 1.0, .gatePct = -1}));

    p.lo = -5;
    p.hi = 200;
    p.patternOrder = gen::ArpDirection::Thumb;
    p.toneMask = 0;
    // Notes clamp to 0–127, and the tone mask is kept within 1–31: 0 becomes 1 and 64 becomes 31.
    s = p.sanitized();
    EXPECT_EQ(s.lo, 0);
    EXPECT_EQ(s.hi, 127);
    EXPECT_EQ(s.patternOrder, gen::ArpDirection::Thumb);
    EXPECT_EQ(s.toneMask, 1);
}

TEST(ShapeCurve, FromPoints)
{
    // Fewer than four points give an empty curve. Four points are clamped to 0–1, a NaN becomes
    // 0.5, and unused slots stay 0.
    EXPECT_EQ(gen::ShapeCurve::fromPoints(std::vector<double>{0.1, 0.2, 0.3}), gen::ShapeCurve{});
    EXPECT_FALSE(gen::ShapeCurve::fromPoints({}).hasCurve());

    const auto four = gen::ShapeCurve::fromPoints(std::vector<double>{1.7, kNaN, -0.2, 0.25});
    EXPECT_EQ(four.count, 4);
    EXPECT_EQ(four.points[0], 1.0);
    EXPECT_EQ(four.points[1], 0.5);
    EXPECT_EQ(four.points[2], 0.0);
    EXPECT_EQ(four.points[3], 0.25);
    EXPECT_EQ(four.points[4], 0.0);

    // 20 points on a ramp resample to 16 points on the same ramp.
    std::vector<double> ramp(20);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.1 + 0.8 * double(i) / 19.0;
    // Resampling maps output i to input position i × 19 / 15 and keeps both endpoints exactly.
    const auto r = gen::ShapeCurve::fromPoints(ramp);
    ASSERT_EQ(r.count, 16);
    EXPECT_EQ(r.points[0], ramp.front());
    EXPECT_EQ(r.points[15], ramp.back());
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(r.points[i], 0.1 + 0.8 * double(i) / 15.0, 1e-12) << i;

    // A NaN inside a resampled stretch gives 0.5 where it is used.
    std::vector<double> withNaN(20, 0.2);
    withNaN[10] = kNaN;
    const auto n = gen::ShapeCurve::fromPoints(withNaN);
    EXPECT_EQ(n.points[7], 0.2); // position 7/15 x 19 = 8.87 reads inputs 8 and 9
    EXPECT_EQ(n.points[8], 0.5); // position 10.13 reads inputs 10 and 11
    EXPECT_EQ(n.points[9], 0.2); // position 11.4 reads inputs 11 and 12
}

TEST(ShapeCurve, SanitizedKeepsOnlyUsableCurves)
{
    gen::ShapeCurve c;
    c.count = 3;
    c.points[0] = 0.4;
    // Only counts of 4 to 16 survive. Kept points are clamped to 0–1 and points beyond the count
    // are zeroed.
    EXPECT_EQ(c.sanitized(), gen::ShapeCurve{});
    c.count = 17;
    EXPECT_EQ(c.sanitized(), gen::ShapeCurve{});
    c.count = 4;
    c.points[1] = 9.0;
    c.points[5] = 0.7; // beyond the count
    const auto s = c.sanitized();
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.points[0], 0.4);
    EXPECT_EQ(s.points[1], 1.0);
    EXPECT_EQ(s.points[5], 0.0);
}

TEST(MelodyEnding, Sanitized)
{
    const struct {
        int every, length, wantEvery, wantLength;
    } cases[] = {
        {6, 2, 0, 1}, {8, 5, 8, 2}, {4, 0, 4, 1}, {4, 2, 4, 2}, {8, 1, 8, 1}, {0, 2, 0, 1}, {-4, 1, 0, 1},
    };
    for (const auto& c : cases) {
        const auto s = gen::MelodyEnding{c.every, c.length}.sanitized();
        EXPECT_EQ(s, (gen::MelodyEnding{c.wantEvery, c.wantLength})) << c.every << ' ' << c.length;
    }
}

TEST(MelodySanitize, RangesPresetsAndNestedRecords)
{
    gen::MelodyGenParams p;
    p.formPreset = static_cast<gen::FormPreset>(15);
    p.budget = gen::MelodyConstraints{};
    p.budget->shortestNote = 3;
    p.budget->rangeSemitones = 0;
    p.rangeLow = 80;
    p.rangeHigh = 60;
    p.bars = 0;
    p.leadOctave = 3;
    p.restShare = -0.5;
    p.formText = std::string(100, 'A');
    p.motifSeed = {2000000, -3, 7};
    p.letterTransform = {12, -5, 3};
    p.rhythmA.lengthBars = 1.125;
    p.rhythmA.density = 2;
    p.rhythmB.seed = 5000000;
    p.letterShape[1] = gen::LetterShape{.preset = static_cast<gen::ShapePreset>(15), .strength = kNaN};
    p.ending = {8, 5};
    // One call sanitises the nested budget, rhythms, letter shapes and ending along with the plain
    // ranges. The range bounds are swapped, seeds clamp to 0–1000000, and transforms to -1–9.
    auto s = p.sanitized();
    EXPECT_EQ(s.formPreset, gen::FormPreset::AABA);
    EXPECT_EQ(s.budget->shortestNote, 4);
    EXPECT_EQ(s.budget->rangeSemitones, 1.0);
    EXPECT_EQ(s.rangeLow, 60);
    EXPECT_EQ(s.rangeHigh, 80);
    EXPECT_EQ(s.bars, 1);
    EXPECT_EQ(s.leadOctave, 1);
    EXPECT_EQ(s.restShare, -1.0);
    EXPECT_EQ(s.formText.size(), 64u);
    EXPECT_EQ(s.motifSeed, (std::array<int32_t, 3>{1000000, 0, 7}));
    EXPECT_EQ(s.letterTransform, (std::array<int32_t, 3>{9, -1, 3}));
    // 1.125 bars snaps to 1.25, so lengths move to a quarter-bar grid.
    EXPECT_EQ(s.rhythmA.lengthBars, 1.25);
    EXPECT_EQ(s.rhythmA.density, 1.0);
    EXPECT_EQ(s.rhythmB.seed, 1000000);
    EXPECT_FALSE(s.letterShape[0].has_value());
    // An invalid preset and a NaN strength reset the whole shape to its defaults, while an unset
    // shape stays unset.
    EXPECT_EQ(s.letterShape[1], gen::LetterShape{});
    EXPECT_EQ(s.ending, (gen::MelodyEnding{8, 2}));

    p.budget->shortestNote = 16;
    p.rangeLow = -5;
    p.rangeHigh = 60;
    s = p.sanitized();
    EXPECT_EQ(s.budget->shortestNote, 16);
    // A negative low bound becomes -1 instead of being swapped or clamped to 0.
    EXPECT_EQ(s.rangeLow, -1);
    EXPECT_EQ(s.rangeHigh, 60);
}

TEST(MelodyPostSanitize, Ranges)
{
    gen::MelodyPostParams p;
    p.swing = 90;
    p.tripletSpice = -1;
    p.ornamentAmount = 1.5;
    p.counterInterval = static_cast<gen::CounterInterval>(4);
    // Swing clamps to 50–75, and the spice and ornament amounts to 0–1. An unknown counter
    // interval becomes Thirds.
    const auto s = p.sanitized();
    EXPECT_EQ(s.swing, 75.0);
    EXPECT_EQ(s.tripletSpice, 0.0);
    EXPECT_EQ(s.ornamentAmount, 1.0);
    EXPECT_EQ(s.counterInterval, gen::CounterInterval::Thirds);
}

TEST(LayerTweakSanitize, ClampsAndReplacesNonFinite)
{
    editor::LayerTweak t{.level = 55, .dynamics = kNaN, .gate = 3, .nudge = -1, .transpose = 20,
                         .strumMs = 500, .strumDir = editor::TweakStrumDir::Down, .humanize = 2};
    // Level clamps to ±40, gate to 0.1–1.5, nudge to ±0.5, transpose to ±12, strum to 0–200 ms and
    // humanize to 0–1.
    EXPECT_EQ(t.sanitized(), (editor::LayerTweak{40, 1.0, 1.5, -0.5, 12, 200, editor::TweakStrumDir::Down, 1.0}));

    t = {.level = -99, .dynamics = kInf, .gate = -kInf, .nudge = kNaN, .transpose = -20,
         .strumMs = kInf, .humanize = kNaN};
    // Non-finite values take each field's neutral value: dynamics and gate 1, everything else 0.
    EXPECT_EQ(t.sanitized(), (editor::LayerTweak{-40, 1.0, 1.0, 0.0, -12, 0.0, editor::TweakStrumDir::Up, 0.0}));

    t = {.dynamics = 0.0, .gate = 0.0, .nudge = 0.3};
    // Zero dynamics rises to 0.2 and zero gate to 0.1, the lower bounds of those fields.
    EXPECT_EQ(t.sanitized(), (editor::LayerTweak{0, 0.2, 0.1, 0.3, 0, 0.0, editor::TweakStrumDir::Up, 0.0}));

    // The direction is not the sanitiser's business.
    t = {.strumDir = static_cast<editor::TweakStrumDir>(7)};
    EXPECT_EQ(t.sanitized().strumDir, static_cast<editor::TweakStrumDir>(7));
}

TEST(LayerParamsSanitize, SanitisesEveryRecord)
{
    builder::LayerParams lp;
    lp.bass.octave = -9;
    lp.chords.octave = 9;
    lp.arp.ratchet = 0;
    lp.melody.channel = 0;
    lp.melodyPost.swing = 10;
    lp.tweak[3].level = 41;
    const auto s = lp.sanitized();
    // Each sub-record is sanitised with its own rules: octave -9 becomes -2 for bass but 9 becomes
    // 3 for chords.
    EXPECT_EQ(s.bass.octave, -2);
    EXPECT_EQ(s.chords.octave, 3);
    EXPECT_EQ(s.arp.ratchet, 1);
    EXPECT_EQ(s.melody.channel, 1);
    EXPECT_EQ(s.melodyPost.swing, 50.0);
    EXPECT_EQ(s.tweak[3].level, 40);
}

} // namespace
} // namespace qv
