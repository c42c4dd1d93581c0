/*
 * Checks the text helpers for melody rhythm presets. gridName names a steps-per-beat grid.
 * formatBeats rounds a value to the nearest quarter and prints it without trailing zeros.
 * describeMelodyRhythm joins grid, A and B lengths in bars, hit counts and gate into one line,
 * using the other two for its parts.
 */
#include "theory/patterns/MelodyRhythmDescription.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::gen {
namespace {

TEST(MelodyRhythmDescription, GridNames)
{
    // Grids 1, 2, 3, 4 and 6 steps per beat have names; every other value, including 5, 8, 0 and
    // negative ones, falls back to "1/32".
    const std::pair<int32_t, std::string_view> cases[] = {{1, "1/4"}, {2, "1/8"},  {3, "1/8T"}, {4, "1/16"},
                                                          {6, "1/16T"}, {5, "1/32"}, {7, "1/32"}, {8, "1/32"},
                                                          {0, "1/32"}, {-3, "1/32"}};
    for (const auto& [grid, name] : cases)
        EXPECT_EQ(gridName(grid), name) << grid;
}

TEST(MelodyRhythmDescription, FormatsQuarters)
{
    // Ties round away from zero: 0.125 → 0.25, 2.375 → 2.5, -0.375 → -0.5. 0.9375 rounds up to 1,
    // and whole numbers drop their decimals.
    const std::pair<double, std::string_view> cases[] = {
        {2.0, "2"},     {1.5, "1.5"}, {0.25, "0.25"}, {0.0, "0"},       {0.9375, "1"},  {0.125, "0.25"},
        {0.3, "0.25"},  {2.375, "2.5"}, {10.0, "10"}, {-0.375, "-0.5"}, {1234.75, "1234.75"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatBeats(value), text) << value;
    // Large values print in full, with no exponent.
    EXPECT_EQ(formatBeats(1e15), "1000000000000000");
    EXPECT_EQ(formatBeats(std::numeric_limits<double>::max() / 8).size(), 308u); // longest "%f" text
}

TEST(MelodyRhythmDescription, DescribesPresets)
{
    const auto& rows = melodyRhythmPresets;
    // A length in bars is step count / grid / 4. For example, "X-oo-..x-." has 10 steps on grid 5,
    // giving 10 / 5 / 4 = 0.5 bars, while "Xo" gives 0.1, which rounds to "0 bars". The gate is
    // shown as stored, even if negative.
    const std::pair<MelodyRhythmPreset, std::string_view> cases[] = {
        {rows[0], "1/16  |  A 1 bar, B 1 bar  |  1 + 2 hits  |  gate 90 %"},
        {rows[30], "1/16  |  A 0.25 bars, B 0.25 bars  |  3 + 3 hits  |  gate 90 %"},
        {rows[2], "1/16  |  A 1 bar, B 2 bars  |  1 + 3 hits  |  gate 90 %"},
        {rows[25], "1/8T  |  A 1 bar, B 1 bar  |  4 + 3 hits  |  gate 90 %"},
        {rows[103], "1/8  |  A 4 bars, B 4 bars  |  5 + 5 hits  |  gate 50 %"},
        {rows[171], "1/8  |  A 1.5 bars, B 1.5 bars  |  3 + 4 hits  |  gate 100 %"},
        // Grids differ; 15 sixteenths show as 1 with the plural word.
        {{"", Genre::Basic, 4, "x--------------", 2, "x-x-x-x-", 90},
         "A 1/16, B 1/8  |  A 1 bars, B 1 bar  |  1 + 4 hits  |  gate 90 %"},
        // No grid gives length 0; 'o' is a hit, '-' and '.' are not.
        {{"", Genre::Basic, 0, "xo-.", 0, "...", -5},
         "1/32  |  A 0 bars, B 0 bars  |  2 + 0 hits  |  gate -5 %"},
        {{"", Genre::Basic, 5, "X-oo-..x-.", 5, "Xo", 120},
         "1/32  |  A 0.5 bars, B 0 bars  |  4 + 2 hits  |  gate 120 %"},
    };
    for (const auto& [preset, text] : cases)
        EXPECT_EQ(describeMelodyRhythm(preset), text);
}

} // namespace
} // namespace qv::gen
