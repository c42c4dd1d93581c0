/*
 * Table-driven checks for shortening value labels: the Auto forms, a fixed case-sensitive table,
 * parentheses, an "Every " prefix, word suffixes and units. Also checks ties-to-even rounding that
 * holds on NaN, infinity and huge values, and replaceAll on empty and overlapping input.
 */
#include "ui/toolkit/ValueText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qv::ui {
namespace {

struct ShortCase {
    const char* text;
    const char* expected;
};

TEST(ValueText, ShortValueText)
{
    // Text that matches no rule comes back unchanged, unmatched or trailing parentheses included.
    const ShortCase cases[] = {
        // Auto forms.
        {"Auto (style contour)", "Auto"},
        {"Auto (", "Auto"},
        {"Auto", "Auto"},
        {"Automatic", "Automatic"},
        // The fixed table, exact and case-sensitive.
        {"Default", "0"},
        {"default", "default"},
        {"Plateau", "Flat"},
        {"Duck + shorten", "Both"},
        {"Reverse arch", "Rev"},
        {"Chord + passing", "Chord+"},
        // Parentheses: a number inside wins, otherwise the tail goes.
        {"Fill (50 %)", "50 %"},
        {"Anything (12 notes)", "12 notes"},
        {"Balance (coarse)", "Balance"},
        {"Never (free running)", "Never"},
        {"Open (half", "Open (half"},
        {"Open (half) more", "Open (half) more"},
        {"Empty ()", "Empty"},
        // "Every ".
        {"Every bar", "Bar"},
        {"Every fourth bar", "Fourth bar"},
        {"Every ", ""},
        // Word suffixes.
        {"Eighth notes", "Eighth"},
        {"Four kicks", "Four"},
        {"4 notes", "4"},
        {" notes", " notes"},
        // Numbers and units.
        {"4 bars", "4"},
        {"+12 cents", "+12"},
        {"-30 ms", "-30"},
        {"- ms", "- ms"},
        {"50 % of the notes", "50 %"},
        {"2 octaves", "2"},
        {"1 beat", "1"},
        {"3 steps", "3 steps"},
        {"5 ", "5 "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortValueText(c.text), c.expected) << "for \"" << c.text << "\"";
}

TEST(ValueText, ShortAutoTextKeepsEverythingElse)
{
    // Only a leading "Auto" followed by " (" or at the end is cut; "Autobahn" and lower-case
    // "auto" are kept.
    EXPECT_EQ(shortAutoText("Auto (pattern)"), "Auto");
    EXPECT_EQ(shortAutoText("Auto ("), "Auto");
    EXPECT_EQ(shortAutoText("Auto"), "Auto");
    EXPECT_EQ(shortAutoText("Autobahn (x)"), "Autobahn (x)");
    EXPECT_EQ(shortAutoText("auto (x)"), "auto (x)");
}

TEST(ValueText, RoundedWholeTakesHalvesToTheEvenNeighbour)
{
    // Ties go to the even neighbour: 86.5 gives 86, 87.5 gives 88, and −2.5 gives −2.
    const struct {
        double value;
        long long rounded;
    } cases[] = {{86.5, 86}, {87.5, 88}, {86.49, 86}, {86.51, 87}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {100.0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(roundedWhole(c.value), c.rounded) << c.value;
    // Non-finite input gives 0.
    EXPECT_EQ(roundedWhole(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(roundedWhole(std::numeric_limits<double>::infinity()), 0);
    // Magnitudes are capped at 10^15, so 1e20 returns 1000000000000000.
    EXPECT_EQ(roundedWhole(1.0e20), 1000000000000000LL) << "held, never undefined";
}

TEST(ValueText, ReplaceAll)
{
    // Inserted text is not rescanned: each of the three "a"s becomes "aa".
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    // An empty pattern leaves the text alone.
    EXPECT_EQ(replaceAll("abc", "", "z"), "abc");
    EXPECT_EQ(replaceAll("Skip chance and glide chance", " chance", ""), "Skip and glide");
    // Matches are found left to right and do not overlap.
    EXPECT_EQ(replaceAll("abab", "ab", "b"), "bb");
    EXPECT_EQ(replaceAll("", "a", "b"), "");
}

} // namespace
} // namespace qv::ui
