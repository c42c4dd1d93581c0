/*
 * Tests for the progression template table and for choosing among its rows. They check the table's
 * shape, which rows are library rows, and how Roman-numeral text parses into root offsets. The
 * choose tests rebuild each row's weight with the 1.3 library bonus and check how a draw in [0, 1]
 * walks those weights. The pick tests replay a copy of the same Rng, so the exact number of draws
 * a pick uses is checked as well as its result.
 */
#include "generators/ProgressionTemplates.h"

#include "theory/Harmony.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::gen {
namespace {

using Roots = std::vector<int32_t>;

TEST(ProgressionTemplates, TableShape)
{
    ASSERT_EQ(progressionTemplates.size(), 125u);
    // Indices of the rows that span 32 beats (8 bars); every other row must total 16 beats (4
    // bars).
    const std::vector<int> eightBars = {11, 12, 30, 59, 60, 61, 62, 63, 64, 65};
    for (int i = 0; i < kProgressionTemplateCount; ++i) {
        const ProgressionTemplate& t = progressionTemplates[size_t(i)];
        double beats = 0.0;
        for (int c = 0; c < t.chordCount; ++c) {
            beats += t.chords[c].beats;
            // Root offsets must stay within one octave, 0 through 11.
            EXPECT_GE(t.chords[c].rootOffset, 0);
            EXPECT_LT(t.chords[c].rootOffset, 12);
        }
        const bool eight = std::find(eightBars.begin(), eightBars.end(), i) != eightBars.end();
        EXPECT_DOUBLE_EQ(beats, eight ? 32.0 : 16.0) << i;
        EXPECT_EQ(templateBars(t), eight ? 8 : 4) << i;
        EXPECT_GE(t.chordCount, 1);
        EXPECT_LE(t.chordCount, kTemplateMaxChords);
        EXPECT_LE(t.scale, 8);
        EXPECT_GE(t.weight, 0.8);
        EXPECT_LE(t.weight, 1.5);
    }
    // Spot checks of rows with a bass, a pedal and extended chords.
    const ProgressionTemplate& slash = progressionTemplates[30];
    EXPECT_EQ(slash.chordCount, 8);
    EXPECT_EQ(slash.chords[1].bassOffset, 11);
    EXPECT_EQ(slash.chords[3].bassOffset, 7);
    EXPECT_EQ(slash.chords[5].bassOffset, 4);
    EXPECT_EQ(slash.chords[0].bassOffset, -1);
    EXPECT_EQ(progressionTemplates[14].pedal, 1);
    EXPECT_EQ(progressionTemplates[19].chords[3].type, 31);
    EXPECT_EQ(progressionTemplates[19].richness, 0.9);
    EXPECT_EQ(progressionTemplates[124].name, "i-IV (bass, Melodic minor)");
}

TEST(ProgressionTemplates, LibraryFlags)
{
    const std::vector<int> expected = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14,  15,  17,  18,  19,  20,  22,  25,  26,
        28, 29, 31, 32, 34, 35, 36, 39, 40, 43, 47, 50, 51,  58,  59,  65,  66,  67,  68,  70,  71,
        72, 73, 76, 77, 79, 80, 83, 84, 87, 95, 96, 97, 99, 100, 101, 108, 117, 119, 120, 123, 124};
    std::vector<int> flagged;
    for (int i = 0; i < kProgressionTemplateCount; ++i)
        if (isLibraryTemplate(i))
            flagged.push_back(i);
    EXPECT_EQ(flagged, expected);
    // Indices outside 0..124 report false on both sides of the range.
    EXPECT_FALSE(isLibraryTemplate(-1));
    EXPECT_FALSE(isLibraryTemplate(125));
    // Every library text counts.
    for (std::string_view text : progressionLibrary)
        EXPECT_FALSE(parseRomanProgression(text).empty()) << text;
}

TEST(ProgressionTemplates, ParseRomanProgression)
{
    struct Case {
        const char* text;
        Roots roots;
    };
    const Case cases[] = {
        {"i-VI-III-VII", {0, 9, 4, 11}}, // major-scale degrees, also in minor
        {"i-bVI-bIII-bVII", {0, 8, 3, 10}},
        {"I-V/7-vi-I/5-IV", {0, 7, 9, 0, 5}},
        {"ii9-V13-Imaj9", {2, 7, 0}},
        {"i-iio-V-i", {0, 2, 7, 0}},
        {"iim7b5-V7-i7", {2, 7, 0}},
        {"#IVdim-IVb5-Vsus4-Vmaj7-IO", {6, 5, 7, 7, 0}},
        {"bI", {11}},
        {"Iv", {5}}, // numerals are read upper-cased
        // Any bad token voids the whole text.
        {"I-IIII-V", {}},
        {"b", {}},
        {"I-b-V", {}},
        {"Isus2-IV", {}},
        {"I-VIII", {}},
        {"I--V", {}},
        {"I-", {}},
        {"/5", {}},
        {"", {}},
        {"bbVII", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRomanProgression(c.text), c.roots) << c.text;
}

// The weight of each template for a query, with the library bonus.
std::vector<double> weights(const ProgressionQuery& q)
{
    // Mirrors the bonus the chooser applies: library rows with a positive score count 1.3 times,
    // and rows scoring zero or less stay as they are.
    std::vector<double> w;
    for (int i = 0; i < kProgressionTemplateCount; ++i) {
        double s = theory::scoreProgression(progressionTemplates[size_t(i)], q);
        w.push_back(s > 0 && isLibraryTemplate(i) ? 1.3 * s : s);
    }
    return w;
}

TEST(ProgressionTemplates, ChooseWalksTheWeights)
{
    const ProgressionQuery lydian{0.3, 0.4, 0.6, theory::kScaleLydian};
    const std::vector<double> w = weights(lydian);
    double total = 0.0;
    std::vector<int> positive;
    for (int i = 0; i < kProgressionTemplateCount; ++i) {
        total += w[size_t(i)];
        if (w[size_t(i)] > 0)
            positive.push_back(i);
    }
    ASSERT_GE(positive.size(), 3u);
    // Draws at or beyond either end clamp to the first or last row with positive weight. Rows with
    // zero weight are never chosen.
    EXPECT_EQ(chooseProgressionTemplate(lydian, 0.0), positive.front());
    EXPECT_EQ(chooseProgressionTemplate(lydian, 1.0), positive.back());
    EXPECT_EQ(chooseProgressionTemplate(lydian, -3.0), positive.front());
    EXPECT_EQ(chooseProgressionTemplate(lydian, 7.0), positive.back());
    // The middle of each template's share of the total picks that template.
    double running = 0.0;
    for (int i : positive) {
        // The midpoint of row i's slice of the cumulative total; with weights 2 and 1 (total 3),
        // the midpoints are 1/3 and 2.5/3.
        const double mid = (running + w[size_t(i)] / 2) / total;
        EXPECT_EQ(chooseProgressionTemplate(lydian, mid), i);
        running += w[size_t(i)];
    }
}

TEST(ProgressionTemplates, NoScoreMeansNoTemplateAndNoFurtherDraws)
{
    // A table whose only template, I-IV, does not fit Phrygian.
    ProgressionTemplate only;
    only.name = "I-IV";
    only.chords[0] = {0, 0, 8.0, -1};
    only.chords[1] = {5, 0, 8.0, -1};
    only.chordCount = 2;
    const ProgressionTemplate table[] = {only};
    const uint8_t flags[] = {1};

    const ProgressionQuery phrygian{0.5, 0.5, 0.5, theory::kScalePhrygian};
    EXPECT_EQ(chooseProgressionTemplateFrom(table, flags, phrygian, 0.5), -1);
    // A failed pick still uses exactly one uniform draw, so the stream stays in step after a -1.
    Rng rng(7);
    Rng oneDraw = rng;
    oneDraw.uniform();
    EXPECT_EQ(pickProgressionTemplateFrom(table, flags, phrygian, rng, 4), -1);
    EXPECT_EQ(rng.state(), oneDraw.state());

    const ProgressionQuery ionian{0.5, 0.5, 0.5, theory::kScaleIonian};
    // Under Ionian the single row scores above zero, so even a draw near 1 lands on index 0.
    EXPECT_EQ(chooseProgressionTemplateFrom(table, flags, ionian, 0.99), 0);
}

TEST(ProgressionTemplates, PickPrefersALengthThatDividesTheLoop)
{
    const ProgressionQuery any{0.5, 0.5, 0.5, -1};
    // One- and two-bar loops fit no template: the first of 8 draws is kept.
    for (int bars : {1, 2}) {
        Rng rng(42);
        Rng replay = rng;
        // No row is 1 or 2 bars long, so all 8 draws are used and the first one decides the
        // result.
        const int first = chooseProgressionTemplate(any, replay.uniform());
        for (int i = 1; i < 8; ++i)
            replay.uniform();
        EXPECT_EQ(pickProgressionTemplate(any, rng, bars), first);
        EXPECT_EQ(rng.state(), replay.state());
    }
    // In longer loops the result is the first draw whose length divides the loop.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        for (int bars : {4, 8, 16}) {
            Rng rng(seed);
            Rng replay = rng;
            int expected = -1, first = -1;
            // Stops at the first draw whose row length in bars divides the loop; if none of the 8
            // does, the first draw's row is expected.
            for (int i = 0; i < 8 && expected < 0; ++i) {
                const int t = chooseProgressionTemplate(any, replay.uniform());
                if (first < 0)
                    first = t;
                if (bars % templateBars(progressionTemplates[size_t(t)]) == 0)
                    expected = t;
            }
            EXPECT_EQ(pickProgressionTemplate(any, rng, bars), expected < 0 ? first : expected);
        }
    }
}

TEST(ProgressionTemplates, PickGolden)
{
    // Six picks share one Rng, so the draws each pick uses shift every later pick; the list pins
    // that whole sequence for seed 2024.
    Rng rng(2024);
    const ProgressionQuery dark{0.9, 0.6, 0.3, theory::kScaleAeolian};
    std::vector<int> picks;
    for (int i = 0; i < 6; ++i)
        picks.push_back(pickProgressionTemplate(dark, rng, 4));
    EXPECT_EQ(picks, (std::vector<int>{84, 16, 26, 6, 35, 24}));
}

} // namespace
} // namespace qv::gen
