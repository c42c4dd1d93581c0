/*
 * Tests the melody-form layer in the order the generator uses it. Form letter text is parsed and
 * printed, and a preset index or typed text picks the letters. planFormBars then lays those
 * letters over a bar count, and applyFormEndings rewrites closing bars of that plan into C
 * endings. The remaining tests cover the functions that map a 0..1 position to a 0..1 height:
 * triangleWave, the preset shapes, drawn ShapeCurve points, and LetterShape, which combines a
 * preset or curve with a direction and a strength. Plan expectations are spelled out bar by bar,
 * so a shift in section, occurrence or role numbering shows at the bar it hits.
 */
#include "generators/MelodyForm.h"

#include "plugin/EnumNames.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qv::gen {
namespace {

using test::kNaN;

// Maps each bar's letter index to a character by its offset from 'A', so 0 gives A and 2 gives C.
// The varied flag is not printed, so A' bars read as A.
std::string lettersOf(const std::vector<FormBar>& bars)
{
    std::string s;
    for (const FormBar& b : bars)
        s += static_cast<char>('A' + b.letter);
    return s;
}

// Pulls one field out of every bar through the given accessor and casts it to int32_t. That way
// bool and small integer fields can all be compared against one plain vector of ints.
template <typename F>
std::vector<int32_t> column(const std::vector<FormBar>& bars, F field)
{
    std::vector<int32_t> out;
    for (const FormBar& b : bars)
        out.push_back(static_cast<int32_t>(field(b)));
    return out;
}

// Records a non-fatal failure naming the text when parsing is rejected. It then returns an empty
// FormLetters, so the calling test keeps running instead of reading an empty optional.
FormLetters parsed(std::string_view text)
{
    auto f = parseFormLetters(text);
    EXPECT_TRUE(f.has_value()) << text;
    return f.value_or(FormLetters{});
}

TEST(MelodyForm, ParseAndPrint)
{
    struct Case {
        std::string_view text;
        std::string_view printed; // empty: the parse fails
    };
    // The table pins the grammar. Whitespace of any kind is skipped, lower case is read as upper
    // case, and an apostrophe right after a letter marks that letter varied. Accepted forms hold 2
    // to 8 letters from A to C. A lone letter, blank text, nine letters, D, digits, dashes and an
    // apostrophe that does not directly follow a letter are all rejected.
    const Case cases[] = {
        {" A B A'B ", "ABA'B"},
        {"aa'ba", "AA'BA"},
        {"\tA\nB\r\vC\f", "ABC"},
        {"ABCABCAB", "ABCABCAB"}, // 8 letters
        {"A'B'C'A'B'C'A'B'", "A'B'C'A'B'C'A'B'"},
        {"AD", ""},
        {"A1", ""},
        {"A", ""},
        {"", ""},
        {"   ", ""},
        {"ABCABCABC", ""}, // 9 letters
        {"'A", ""},
        {"A''", ""},
        {"A' 'B", ""},
        {"A-B", ""},
    };
    for (const Case& c : cases) {
        const auto f = parseFormLetters(c.text);
        if (c.printed.empty()) {
            EXPECT_FALSE(f.has_value()) << '"' << c.text << '"';
        } else {
            ASSERT_TRUE(f.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(formLettersToText(*f), c.printed);
        }
    }
    // A varied letter is stored as the same letter code with its flag set, not as a letter of its
    // own. count holds letters, not characters: four here from nine characters.
    const FormLetters f = parsed(" A B A'B ");
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.entries[0], (FormEntry{kLetterA, false}));
    EXPECT_EQ(f.entries[1], (FormEntry{kLetterB, false}));
    EXPECT_EQ(f.entries[2], (FormEntry{kLetterA, true}));
    EXPECT_EQ(f.entries[3], (FormEntry{kLetterB, false}));
}

TEST(MelodyForm, PresetTableMatchesLabelsAndParses)
{
    ASSERT_EQ(kFormPresetLetters.size(), enumCount<FormPreset>());
    // Stops one short of the end because the last entry, Custom, is empty and cannot parse. Every
    // other entry is already in printed form, so parse then print must give it back unchanged.
    for (size_t i = 0; i + 1 < kFormPresetLetters.size(); ++i) {
        const auto f = parseFormLetters(kFormPresetLetters[i]);
        ASSERT_TRUE(f.has_value()) << i;
        EXPECT_EQ(formLettersToText(*f), kFormPresetLetters[i]);
    }
    EXPECT_EQ(kFormPresetLetters[enumCode(FormPreset::CallResponse)], "AA'AA'");
    EXPECT_TRUE(kFormPresetLetters[enumCode(FormPreset::Custom)].empty());
}

TEST(MelodyForm, FormLettersForFallsBack)
{
    struct Case {
        uint8_t preset;
        std::string_view text;
        std::string_view expected;
    };
    // Valid typed text wins over any preset; invalid text silently falls back to the preset's
    // table entry. Custom (11) and codes past the table (12, 255) give AABA when there is no valid
    // text. Case 8 shows that preset's entry is ABCB.
    const Case cases[] = {
        {0, "", "AAAB"},
        {4, "", "AA'AA'"},
        {10, "", "AB"},
        {0, "abc", "ABC"},         // typed text wins
        {0, "AD", "AAAB"},         // invalid text: the preset
        {11, "", "AABA"},          // Custom without text
        {11, "ABD", "AABA"},       // Custom with invalid text
        {11, "b a", "BA"},
        {12, "", "AABA"},          // past the table: AABA
        {255, "", "AABA"},
        {8, "A''", "ABCB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formLettersToText(formLettersFor(c.preset, c.text)), c.expected)
            << int(c.preset) << " '" << c.text << "'";
}

TEST(MelodyForm, PlanAabaOverEightBars)
{
    // AABA over 8 bars gives each letter entry two bars. Occurrence counts earlier statements of
    // the same letter, so the three A sections read 0, 1, 2 while B reads 0. A section's first bar
    // has role 0 for a letter's first statement and 1 for a later one; its second bar has role 2.
    const std::vector<FormBar> bars = planFormBars(parsed("AABA"), 8);
    ASSERT_EQ(bars.size(), 8u);
    EXPECT_EQ(lettersOf(bars), "AAAABBAA");
    EXPECT_EQ(column(bars, [](auto& b) { return b.section; }), (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.occurrence; }), (std::vector<int32_t>{0, 0, 1, 1, 0, 0, 2, 2}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.role; }), (std::vector<int32_t>{0, 2, 1, 2, 0, 2, 1, 2}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.barInSection; }), (std::vector<int32_t>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.sectionStart; }), (std::vector<int32_t>{0, 0, 2, 2, 4, 4, 6, 6}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.sectionLength; }), (std::vector<int32_t>(8, 2)));
}

TEST(MelodyForm, PlanRolesOfLongAndVariedSections)
{
    // "AA'B" over 16 bars: sections of 6, 5 and 5 bars (floor(i * 3 / 16)).
    const std::vector<FormBar> bars = planFormBars(parsed("AA'B"), 16);
    EXPECT_EQ(lettersOf(bars), "AAAAAAAAAAABBBBB");
    EXPECT_EQ(column(bars, [](auto& b) { return b.section; }),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
    // First statement, then 2 3 1 2 3 by place; the varied repeat starts with 3.
    EXPECT_EQ(column(bars, [](auto& b) { return b.role; }),
              (std::vector<int32_t>{0, 2, 3, 1, 2, 3, 3, 2, 3, 1, 2, 0, 2, 3, 1, 2}));
    // The varied flag covers every bar of the A' section, not only its first.
    EXPECT_EQ(column(bars, [](auto& b) { return b.varied; }),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
    // Bar 6 is the first i with floor(i * 3 / 16) = 1 (18 / 16), and bar 11 the first with 2 (33 /
    // 16). So the A' section starts at 6 and runs five bars.
    EXPECT_EQ(bars[6].sectionStart, 6);
    EXPECT_EQ(bars[6].sectionLength, 5);
    EXPECT_EQ(bars[15].sectionLength, 5);
}

TEST(MelodyForm, PlanEdgeBarCounts)
{
    const FormLetters abca = parsed("ABCA");
    // Zero and negative bar counts are treated as one bar: a single first-statement A section at
    // bar 0.
    for (int32_t bars : {0, -3}) {
        const auto plan = planFormBars(abca, bars);
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_EQ(plan[0], (FormBar{0, kLetterA, 0, 0, 0, 1, 0, kRoleFirst}));
    }
    // A 4-letter form over 2 bars uses entries 0 and 2.
    const auto two = planFormBars(abca, 2);
    ASSERT_EQ(two.size(), 2u);
    // Bar 1 takes entry 2 (C) as a one-bar section starting at bar 1. It is a first statement,
    // since no C plays before it.
    EXPECT_EQ(two[1], (FormBar{2, kLetterC, 0, 0, 1, 1, 0, kRoleFirst}));
    // An empty form plays A throughout.
    const auto empty = planFormBars(FormLetters{}, 3);
    EXPECT_EQ(lettersOf(empty), "AAA");
    // With no letters the whole plan is one three-bar A section, so roles run 0, 2, 3, as in the
    // opening bars of any long first section.
    EXPECT_EQ(column(empty, [](auto& b) { return b.role; }), (std::vector<int32_t>{0, 2, 3}));
}

TEST(MelodyForm, EndingsOverAbEightBars)
{
    // Every 4 bars the last bar becomes an ending on letter C, and the cut A and B sections shrink
    // to 3 bars. Endings are numbered 1000, 1001 in order, apart from the form's own section
    // numbers 0 and 1. The first ending is C's first statement (occurrence 0, role 0). The second,
    // counting the first, gets occurrence 1 and role 3.
    auto bars = applyFormEndings(planFormBars(parsed("AB"), 8), MelodyEnding{4, 1});
    EXPECT_EQ(lettersOf(bars), "AAACBBBC");
    EXPECT_EQ(column(bars, [](auto& b) { return b.section; }),
              (std::vector<int32_t>{0, 0, 0, 1000, 1, 1, 1, 1001}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.occurrence; }), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.role; }), (std::vector<int32_t>{0, 2, 3, 0, 0, 2, 3, 3}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.sectionStart; }), (std::vector<int32_t>{0, 0, 0, 3, 4, 4, 4, 7}));
    EXPECT_EQ(column(bars, [](auto& b) { return b.sectionLength; }), (std::vector<int32_t>{3, 3, 3, 1, 3, 3, 3, 1}));
}

TEST(MelodyForm, EndingsCountAfterEarlierCs)
{
    // ABAC over 8 bars, every 8, length 5 (read as 2): the last two bars end,
    // replacing the whole C section; no C came before, so a first statement.
    auto abac = applyFormEndings(planFormBars(parsed("ABAC"), 8), MelodyEnding{8, 5});
    // Letters print unchanged because the ending bars already held C; only section numbering,
    // occurrence and roles change.
    EXPECT_EQ(lettersOf(abac), "AABBAACC");
    EXPECT_EQ(column(abac, [](auto& b) { return b.section; }),
              (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 1000, 1000}));
    EXPECT_EQ(abac[6].occurrence, 0);
    EXPECT_EQ(abac[6].role, kRoleFirst);
    // Later bars of an ending take the same place-based roles as a regular section. barInSection
    // and sectionStart are measured from the ending's own first bar.
    EXPECT_EQ(abac[7].role, kRoleDevelop);
    EXPECT_EQ(abac[7].barInSection, 1);
    EXPECT_EQ(abac[7].sectionStart, 6);
    EXPECT_EQ(abac[6].sectionLength, 2);

    // ACBA over 8, every 8, length 1: the C section states C first, so the
    // ending is its varied repeat.
    auto acba = applyFormEndings(planFormBars(parsed("ACBA"), 8), MelodyEnding{8, 1});
    EXPECT_EQ(lettersOf(acba), "AACCBBAC");
    EXPECT_EQ(acba[7].section, 1000);
    EXPECT_EQ(acba[7].occurrence, 1);
    EXPECT_EQ(acba[7].role, kRoleVaried);
    EXPECT_EQ(acba[6].sectionLength, 1); // the last A section is cut to one bar
    EXPECT_EQ(acba[6].role, kRoleRepeat);

    // ABCB over 8, every 4, length 1: first ending, then C, then the second
    // ending counts past both.
    auto abcb = applyFormEndings(planFormBars(parsed("ABCB"), 8), MelodyEnding{4, 1});
    // The regular C section between the endings keeps occurrence 0 even though an ending C came
    // before it. The final ending gets occurrence 1 and the varied role.
    EXPECT_EQ(lettersOf(abcb), "AABCCCBC");
    EXPECT_EQ(column(abcb, [](auto& b) { return b.section; }),
              (std::vector<int32_t>{0, 0, 1, 1000, 2, 2, 3, 1001}));
    EXPECT_EQ(column(abcb, [](auto& b) { return b.occurrence; }), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(abcb[7].role, kRoleVaried);
}

TEST(MelodyForm, EndingsOnShortPlansAndOffValues)
{
    // every 4 on a 2-bar plan: m = 2, bar 1 is the ending.
    auto two = applyFormEndings(planFormBars(parsed("AB"), 2), MelodyEnding{4, 2});
    // Only bar 1 changes; bar 0 stays the A section.
    EXPECT_EQ(lettersOf(two), "AC");
    EXPECT_EQ(two[1].section, 1000);

    const auto plan = planFormBars(parsed("AB"), 8);
    // Periods 6, 0 and -4 leave the plan exactly as it was. Each call gets an explicit copy so
    // that plan stays the reference.
    for (const MelodyEnding e : {MelodyEnding{6, 1}, MelodyEnding{0, 1}, MelodyEnding{-4, 2}})
        EXPECT_EQ(applyFormEndings(std::vector<FormBar>(plan), e), plan) << e.every;
    const auto one = planFormBars(parsed("AB"), 1);
    // A one-bar plan comes back unchanged even with period 4, which does apply to longer plans.
    EXPECT_EQ(applyFormEndings(std::vector<FormBar>(one), MelodyEnding{4, 1}), one);
}

TEST(MelodyForm, TriangleWave)
{
    // The input is scaled by 4. The result is the scaled value's fraction when its floor is even,
    // and 1 minus the fraction when the floor is odd. So 0.125 gives 0.5, and 0.375 (1.5) gives 1
    // - 0.5. -3 gives 0, and NaN gives the same as 0.5.
    EXPECT_DOUBLE_EQ(triangleWave(0.0, 4), 0.0);
    EXPECT_DOUBLE_EQ(triangleWave(0.125, 4), 0.5);
    EXPECT_DOUBLE_EQ(triangleWave(0.25, 4), 1.0 - 0.0); // floor 1 is odd: 1 - 0
    EXPECT_DOUBLE_EQ(triangleWave(0.375, 4), 0.5);
    EXPECT_DOUBLE_EQ(triangleWave(0.5, 4), 0.0);
    EXPECT_NEAR(triangleWave(1.0, 4), 0.0, 1e-5); // read at 0.999999
    EXPECT_DOUBLE_EQ(triangleWave(-3.0, 4), 0.0);
    EXPECT_DOUBLE_EQ(triangleWave(kNaN, 4), triangleWave(0.5, 4));
}

TEST(MelodyForm, PresetShapeValues)
{
    using P = ShapePreset;
    struct Case {
        P preset;
        double x;
        double expected;
    };
    // The last three Up cases show positions clamped to 0..1 and NaN read as 0.5. Arch rises to 1
    // at 0.65 and falls to 0 at 1, Down is 1 - x, and Flat holds 0.65 everywhere.
    const Case cases[] = {
        {P::Up, 0.3, 0.3},
        {P::Down, 0.3, 0.7},
        {P::Flat, 0.9, 0.65},
        {P::Arch, 0.325, 0.5},
        {P::Arch, 0.65, 1.0},
        {P::Arch, 1.0, 0.0},
        {P::ReverseArch, 0.325, 0.5},
        {P::ReverseArch, 0.0, 1.0},
        {P::Wave, 0.125, 1.0},
        {P::Wave, 0.375, 0.0},
        {P::Zigzag, 0.125, 0.5},
        {P::StaircaseUp, 0.3, 1.0 / 3.0},
        {P::StaircaseUp, 1.0, 1.0},
        {P::StaircaseDown, 0.0, 1.0},
        {P::StaircaseDown, 1.0, 0.0},
        {P::RiseThenFall, 0.25, 0.5},
        {P::RiseThenFall, 0.5, 1.0},
        {P::FallThenRise, 0.5, 0.0},
        {P::ZigzagUp, 0.1, 0.5 * 0.5 + 0.05},
        {P::ZigzagDown, 0.1, 1.0 - (0.5 * 0.5 + 0.05)},
        {P::ZigzagTight, 0.0625, 0.5},
        {P::Sawtooth, 0.5, 0.5},
        {P::Up, -1.0, 0.0},
        {P::Up, 2.0, 1.0},
        {P::Up, kNaN, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(presetShapeValue(static_cast<uint8_t>(c.preset), c.x), c.expected, 1e-12)
            << enumName(c.preset) << " at " << c.x;
    // Like triangleWave, an input of 1 is read just below 1, so Sawtooth lands just under 1 there.
    const double saw = presetShapeValue(static_cast<uint8_t>(P::Sawtooth), 1.0);
    EXPECT_LT(saw, 1.0);
    EXPECT_GT(saw, 0.9999);
    // Codes past the last preset, here 15 and 200, give 0.65, the Flat value.
    EXPECT_EQ(presetShapeValue(15, 0.2), 0.65);
    EXPECT_EQ(presetShapeValue(200, 0.2), 0.65);
    // Every preset stays in 0..1 across the range.
    for (uint8_t p = 0; p < 16; ++p)
        for (int i = 0; i <= 1000; ++i) {
            const double v = presetShapeValue(p, i / 1000.0);
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
}

TEST(MelodyForm, CurveValues)
{
    // The four points sit evenly at 0, 1/3, 2/3 and 1, joined by straight lines. 1/6 is halfway
    // from 0 to 1, giving 0.5, and 0.5 is halfway from 1 to 0.5, giving 0.75. Positions are
    // clamped, and NaN reads as 0.5, hence 0.75 again.
    const double pts[] = {0.0, 1.0, 0.5, 0.25};
    const ShapeCurve c = ShapeCurve::fromPoints(pts);
    EXPECT_DOUBLE_EQ(c.valueAt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(c.valueAt(1.0 / 6.0), 0.5);
    EXPECT_DOUBLE_EQ(c.valueAt(1.0 / 3.0), 1.0);
    EXPECT_DOUBLE_EQ(c.valueAt(0.5), 0.75);
    EXPECT_DOUBLE_EQ(c.valueAt(1.0), 0.25);
    EXPECT_DOUBLE_EQ(c.valueAt(5.0), 0.25);
    EXPECT_DOUBLE_EQ(c.valueAt(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(c.valueAt(kNaN), 0.75);

    // Counts outside 4..16 are no curve: 0.5 everywhere.
    for (int32_t count : {0, 3, 17, -1}) {
        ShapeCurve odd;
        odd.points.fill(1.0);
        odd.count = count;
        for (double x : {0.0, 0.4, 1.0})
            EXPECT_EQ(odd.valueAt(x), 0.5) << count;
    }
    // Points stored out of range are clamped.
    ShapeCurve raw;
    raw.count = 4;
    raw.points = {2.0, -1.0, -1.0, kNaN};
    EXPECT_EQ(raw.valueAt(0.0), 1.0);
    EXPECT_EQ(raw.valueAt(1.0 / 3.0), 0.0);
    EXPECT_EQ(raw.valueAt(1.0), 0.5);
}

TEST(MelodyForm, LetterShapeValues)
{
    LetterShape up;
    up.preset = ShapePreset::Flat; // 0.65
    up.dir = ShapeDir::Up;
    // With Up, the preset value and the position are averaged: (0.65 + 0.2) / 2 = 0.425. Down uses
    // 1 - x instead: (0.65 + 0.8) / 2 = 0.725.
    EXPECT_DOUBLE_EQ(up.valueAt(0.2), 0.325 + 0.1);

    LetterShape down;
    down.preset = ShapePreset::Flat;
    down.dir = ShapeDir::Down;
    EXPECT_DOUBLE_EQ(down.valueAt(0.2), 0.325 + 0.4);
    down.strength = 0.5; // scaled about 0.5
    // Half strength pulls the value halfway to 0.5: 0.5 + (0.725 - 0.5) * 0.5 = 0.6125.
    EXPECT_DOUBLE_EQ(down.valueAt(0.2), 0.6125);

    LetterShape arch; // Arch, flat, full strength
    EXPECT_DOUBLE_EQ(arch.valueAt(0.65), 1.0);
    arch.strength = 0.5;
    EXPECT_DOUBLE_EQ(arch.valueAt(0.65), 0.75);
    // NaN strength acts as 0.5, and 3 acts as 1, so strength is clamped to 0..1.
    arch.strength = kNaN;
    EXPECT_DOUBLE_EQ(arch.valueAt(0.65), 0.75);
    arch.strength = 3.0;
    EXPECT_DOUBLE_EQ(arch.valueAt(0.65), 1.0);

    // Strength 0 flattens every shape to 0.5.
    for (uint8_t p = 0; p < 15; ++p)
        for (uint8_t d = 0; d < 3; ++d) {
            // The braces give preset, direction, strength and curve in that order. The loops cover
            // preset codes 0..14 and direction codes 0..2.
            const LetterShape s{static_cast<ShapePreset>(p), static_cast<ShapeDir>(d), 0.0, {}};
            for (double x : {0.0, 0.3, 0.77, 1.0})
                EXPECT_EQ(s.valueAt(x), 0.5);
        }

    // A drawn curve replaces the preset; a curve of 3 points falls back to it.
    LetterShape drawn;
    const double pts[] = {1.0, 1.0, 0.0, 0.0};
    drawn.curve = ShapeCurve::fromPoints(pts);
    EXPECT_DOUBLE_EQ(drawn.valueAt(0.0), 1.0);
    EXPECT_DOUBLE_EQ(drawn.valueAt(1.0), 0.0);
    // A count of 3 leaves no valid curve, so the default Arch preset is used again.
    drawn.curve.count = 3;
    EXPECT_DOUBLE_EQ(drawn.valueAt(0.0), presetShapeValue(static_cast<uint8_t>(ShapePreset::Arch), 0.0));
}

} // namespace
} // namespace qv::gen
