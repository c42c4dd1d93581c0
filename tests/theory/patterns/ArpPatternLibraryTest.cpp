/*
 * Tests the arpeggiator pattern table and the functions built on it: step-letter decoding,
 * applying a row to generator parameters, finding a row again from those parameters, and
 * describing a row as text. The table is checked three ways: a running FNV-1a hash over every
 * field of every row, spot rows compared field by field, and shape rules on families of three
 * rows, a base followed by two variants. applyArpPattern and ui::findArpPatternIndex are tested as
 * a round trip. Applying row i and searching with hint i gives i back; searching without a hint
 * gives the first row with equal content. The tests share no state and only read the global
 * arpPatterns table.
 */
#include "theory/patterns/ArpPatternLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qv::gen {
namespace {

// Indexes arpPatterns with no bounds check, so the caller must pass an index inside the table.
// Every call in this file does so, either by loop limits or by an earlier assertion.
const ArpPattern& row(int index)
{
    return arpPatterns[static_cast<size_t>(index)];
}

// One 64-bit FNV-1a pass: XOR in each byte, then multiply by the FNV prime. The incoming hash lets
// calls chain row after row from the offset basis set up in the test.
uint64_t fnv1a(const std::string& text, uint64_t hash)
{
    // Iterating as unsigned char keeps bytes of 0x80 and above from being sign-extended before the
    // XOR.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

TEST(ArpPatternLibrary, WholeTableMatchesItsTranscription)
{
    // A hash over every field of every row, in row order, worked out from the
    // family table independently of this code.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const ArpPattern& p : arpPatterns) {
        // The fields are joined with '|' and each row ends in '\n'. Moving text between
        // neighbouring fields or rows therefore still changes the hash. Enum-valued fields go in
        // as their numeric codes, so renumbering an enum also changes the hash.
        const std::string line = std::string(p.name) + "|" + std::to_string(p.genre) + "|" + std::string(p.steps)
                                 + "|" + std::to_string(p.order) + "|" + std::to_string(p.stepsPerBar) + "|"
                                 + std::to_string(p.feel) + "|" + std::to_string(p.octaves) + "|"
                                 + std::to_string(p.gate) + "\n";
        hash = fnv1a(line, hash);
    }
    // Any edit to any field, or any reordering of rows, fails here. The spot checks below then
    // help show which rows moved.
    EXPECT_EQ(hash, 0x84f0b130f7b03583ull);

    // Holds expectations with typed enums; the table stores numeric codes, so the loop compares
    // them through enumCode.
    struct Spot {
        int index;
        const char* name;
        Genre genre;
        const char* steps;
        ArpDirection order;
        int stepsPerBar, feel, octaves, gate;
    };
    // The spots cover every letter kind, all three step grids, triplet feel and 1 to 3 octaves.
    // They include the last row, 644, and the pair 643/644, which share steps and differ only in
    // order and gate.
    const Spot spots[] = {
        {0, "Straight 16ths", Genre::Basic, "XxxxXxxxXxxxXxxx", ArpDirection::Up, 16, 0, 2, 80},
        {5, "Straight 8ths (Diverge)", Genre::Basic, "XxXxXxXx", ArpDirection::Diverge, 8, 0, 2, 60},
        {16, "Gallop (Pinky)", Genre::Basic, "X.xxX.xxX.xxX.xx", ArpDirection::Pinky, 16, 0, 2, 60},
        {79, "Pop Sparkle (Down)", Genre::DancePop, "XxoxXxoxXxoxXxox", ArpDirection::Down, 16, 0, 2, 100},
        {130, "EDM Drop Stabs (Up 3 Oct)", Genre::Edm, "X.x.X.x.X.x.X.x.", ArpDirection::Up, 16, 0, 3, 60},
        {176, "Trance Offbeat Drive (Up 2 Oct)", Genre::Trance, "xxXxxxXxxxXxxxXx", ArpDirection::Up, 16, 0, 2, 60},
        {207, "Trance Plucked Syncopa", Genre::Trance, "X.xxx.xxX.xxx.xx", ArpDirection::UpDown, 16, 0, 2, 60},
        {228, "Deep Triplet Loop", Genre::MelodicTechno, "XooXooXooXoo", ArpDirection::Down, 8, 2, 1, 60},
        {302, "Stab Chop (Converge)", Genre::Techno, "XX..XX..XX..XX..", ArpDirection::Converge, 16, 0, 2, 40},
        {355, "Warm Quarter Stabs (Down)", Genre::DeepTechHouse, "X.xx", ArpDirection::Down, 4, 0, 1, 80},
        {456, "Afro Son Clave 3-2", Genre::AfroHouse, "X..x..x...x.x...", ArpDirection::Up, 16, 0, 2, 60},
        {546, "Ballad Gentle Tie", Genre::Ballad, "X-oo-oooX-oo-ooo", ArpDirection::Thumb, 16, 0, 2, 100},
        {598, "Dubstep Triplet Wobble (Down)", Genre::Dubstep, "XxxXxxXxxXxx", ArpDirection::Down, 16, 2, 2, 60},
        {643, "Dark Tie Wobble (Converge)", Genre::Dubstep, "X-xX-xX-xX-x", ArpDirection::Converge, 16, 2, 2, 40},
        {644, "Dark Tie Wobble (Up)", Genre::Dubstep, "X-xX-xX-xX-x", ArpDirection::Up, 16, 2, 2, 60},
    };
    for (const Spot& s : spots) {
        const ArpPattern& p = row(s.index);
        EXPECT_EQ(p.name, s.name) << s.index;
        EXPECT_EQ(p.genre, enumCode(s.genre)) << s.index;
        EXPECT_EQ(p.steps, s.steps) << s.index;
        EXPECT_EQ(p.order, enumCode(s.order)) << s.index;
        EXPECT_EQ(p.stepsPerBar, s.stepsPerBar) << s.index;
        EXPECT_EQ(p.feel, s.feel) << s.index;
        EXPECT_EQ(p.octaves, s.octaves) << s.index;
        EXPECT_EQ(p.gate, s.gate) << s.index;
    }
}

TEST(ArpPatternLibrary, FamiliesAndGenresHaveTheStatedShape)
{
    ASSERT_EQ(arpPatterns.size(), 645u);
    // The family loop below steps by 3 and reads three rows per family. It relies on these
    // constants covering the whole table: 215 families times 3 rows gives 645.
    ASSERT_EQ(kArpPatternFamilyCount * kArpPatternsPerFamily, kArpPatternCount);

    // Genres run in order; their first base rows and family counts.
    const std::map<int64_t, std::pair<int, int>> genres = {
        {0, {0, 24}},    {1, {72, 16}},   {2, {120, 16}},  {3, {168, 15}},  {4, {213, 16}},
        {5, {261, 16}},  {6, {309, 16}},  {7, {357, 16}},  {8, {405, 16}},  {9, {453, 16}},
        {10, {501, 16}}, {11, {549, 16}}, {12, {597, 16}},
    };
    // Built from the base rows as genre → (index of its first base row, number of its families),
    // then compared whole with the expected map.
    std::map<int64_t, std::pair<int, int>> seen;

    const std::map<std::string, std::pair<ArpDirection, int>> labels = {
        {"Up", {ArpDirection::Up, 0}},           {"Down", {ArpDirection::Down, 0}},
        {"Ping-Pong", {ArpDirection::UpDown, 0}}, {"Pong Reverse", {ArpDirection::DownUp, 0}},
        {"Converge", {ArpDirection::Converge, 0}}, {"Diverge", {ArpDirection::Diverge, 0}},
        {"Thumb", {ArpDirection::Thumb, 0}},      {"Pinky", {ArpDirection::Pinky, 0}},
        {"Up 2 Oct", {ArpDirection::Up, 2}},      {"Up 3 Oct", {ArpDirection::Up, 3}},
    };
    // The numeric order codes a row may use; any other ArpDirection code in the table fails the
    // check.
    const std::set<int32_t> orders = {0, 1, 2, 3, 4, 5, 9, 10};
    int64_t lastGenre = 0;

    for (int f = 0; f < kArpPatternFamilyCount; ++f) {
        const ArpPattern& base = row(3 * f);
        // Genres must not decrease from family to family, so each genre forms one contiguous
        // block.
        EXPECT_GE(base.genre, lastGenre) << base.name;
        lastGenre = base.genre;
        // try_emplace inserts only at a genre's first family, so the stored start index stays
        // fixed while the counter grows. For example, genre 0 has 24 families, so genre 1's first
        // base is row 3 × 24 = 72.
        auto [it, fresh] = seen.try_emplace(base.genre, 3 * f, 0);
        ++it->second.second;
        // Base names carry no parenthesised label; only variants do.
        EXPECT_EQ(base.name.find('('), std::string_view::npos) << base.name;

        for (int v = 0; v < 3; ++v) {
            const ArpPattern& p = row(3 * f + v);
            SCOPED_TRACE(std::string(p.name));
            EXPECT_TRUE(orders.count(p.order));
            EXPECT_TRUE(p.stepsPerBar == 16 || p.stepsPerBar == 8 || p.stepsPerBar == 4);
            EXPECT_TRUE(p.feel == 0 || p.feel == 2);
            EXPECT_TRUE(p.octaves >= 1 && p.octaves <= 3);
            EXPECT_TRUE(p.gate == 40 || p.gate == 60 || p.gate == 80 || p.gate == 100);
            const size_t n = p.steps.size();
            EXPECT_TRUE(n == 4 || n == 8 || n == 12 || n == 16);
            // Every letter must be one that decodeArpStep maps to a step. Any other character
            // would decode to the default, inactive step.
            EXPECT_EQ(p.steps.find_first_not_of("xXosl234-."), std::string_view::npos);
            // A row may not open with '-', the letter that decodes to a tie.
            EXPECT_NE(p.steps.front(), '-');
            // A 12-step row is a triplet row: feel 2 on an 8 or 16 step grid. The Describe test
            // relies on this when it expects only 1/8T or 1/16T for such rows.
            if (n == 12) {
                EXPECT_EQ(p.feel, 2);
                EXPECT_TRUE(p.stepsPerBar == 8 || p.stepsPerBar == 16);
            }
            if (v == 0)
                continue;
            // A variant keeps the base's genre, steps and grid; its label names its order.
            EXPECT_EQ(p.genre, base.genre);
            EXPECT_EQ(p.steps, base.steps);
            EXPECT_EQ(p.stepsPerBar, base.stepsPerBar);
            EXPECT_EQ(p.feel, base.feel);
            // Example: base "Straight 8ths" gives the prefix "Straight 8ths (", 15 characters. The
            // label is what lies between that prefix and the closing ')', here "Diverge".
            const std::string prefix = std::string(base.name) + " (";
            ASSERT_EQ(p.name.substr(0, prefix.size()), prefix);
            ASSERT_EQ(p.name.back(), ')');
            const std::string label(p.name.substr(prefix.size(), p.name.size() - prefix.size() - 1));
            const auto l = labels.find(label);
            ASSERT_NE(l, labels.end()) << label;
            EXPECT_EQ(p.order, enumCode(l->second.first));
            // Only the "Up 2 Oct" and "Up 3 Oct" labels fix the octave count; the other labels
            // leave octaves free.
            if (l->second.second != 0)
                EXPECT_EQ(p.octaves, l->second.second);
        }
    }
    // Comparing the whole map checks each genre's first row and family count, and also that no
    // genre is missing or extra. The counts add up to 24 + 11 × 16 + 15 = 215 families.
    EXPECT_EQ(seen, genres);
}

TEST(ArpPatternLibrary, DecodeStepLetters)
{
    struct Case {
        char letter;
        ArpStep step;
    };
    // active, tie, ratchet, probability, accent, gatePct
    const Case cases[] = {
        {'x', {true, false, 1, 1.0, 1.0, -1.0}},  {'X', {true, false, 1, 1.0, 1.2, -1.0}},
        {'o', {true, false, 1, 1.0, 0.7, -1.0}},  {'s', {true, false, 1, 1.0, 1.0, 35.0}},
        {'l', {true, false, 1, 1.0, 1.0, 140.0}}, {'2', {true, false, 2, 1.0, 1.0, -1.0}},
        {'3', {true, false, 3, 1.0, 1.0, -1.0}},  {'4', {true, false, 4, 1.0, 1.0, -1.0}},
        {'-', {true, true, 1, 1.0, 1.0, -1.0}},   {'.', {false, false, 1, 1.0, 1.0, -1.0}},
        {'5', {}},                                 {'q', {}},
        {' ', {}},                                 {'\0', {}},
    };
    // Prints the letter's numeric code, so failures for '\0' and ' ' stay readable.
    for (const Case& c : cases)
        EXPECT_EQ(decodeArpStep(c.letter), c.step) << int(c.letter);
}

TEST(ArpPatternLibrary, ApplyWritesThePatternFieldsOnly)
{
    ArpGenParams before;
    before.direction = ArpDirection::Random;
    before.velocity = 77;
    before.lo = 48;
    before.channel = 9;
    before.ratchet = 3;
    // The 40 unusual steps differ from every decoded step. A 16-step result therefore shows the
    // pattern is replaced, not merged or overwritten in place.
    before.pattern.assign(40, ArpStep{false, true, 8, 0.5, 2.0, 400.0});

    const ArpGenParams after = applyArpPattern(before, 54); // "Ratchet Fill": "Xxx2XxxxXxx2Xxx3"
    ASSERT_TRUE(after.direction.has_value());
    EXPECT_EQ(*after.direction, ArpDirection::Pattern);
    ASSERT_EQ(after.pattern.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(after.pattern[i], decodeArpStep(row(54).steps[i])) << i;
    // The last letter is '3', which sets a ratchet of 3 on that step.
    EXPECT_EQ(after.pattern[15].ratchet, 3);
    EXPECT_EQ(after.patternOrder, ArpDirection::UpDown);
    ASSERT_TRUE(after.rate.has_value());
    // The rate comes from stepsPerBar and feel: 16 with feel 0 gives {16, None}. The triplet case
    // below gives {8, Triplet} from 8 with feel 2.
    EXPECT_EQ(*after.rate, (ArpRate{16, RateModifier::None}));
    EXPECT_EQ(after.octaves, 2);
    EXPECT_EQ(after.gatePct, 80.0);
    // Velocity, range, channel and ratchet are not pattern fields, so they keep their values from
    // before.
    EXPECT_EQ(after.velocity, 77);
    EXPECT_EQ(after.lo, 48);
    EXPECT_EQ(after.channel, 9);
    EXPECT_EQ(after.ratchet, 3);

    const ArpGenParams triplet = applyArpPattern({}, 228); // "Deep Triplet Loop": 8T, 1 oct, gate 60
    EXPECT_EQ(*triplet.rate, (ArpRate{8, RateModifier::Triplet}));
    EXPECT_EQ(triplet.octaves, 1);
    EXPECT_EQ(triplet.gatePct, 60.0);

    // Indices just outside the table, on both sides, return the input unchanged. The rate stays
    // unset because before never set it.
    for (int bad : {-1, kArpPatternCount}) {
        const ArpGenParams same = applyArpPattern(before, bad);
        EXPECT_EQ(same.direction, before.direction);
        EXPECT_EQ(same.pattern, before.pattern);
        EXPECT_FALSE(same.rate.has_value());
    }
}

TEST(ArpPatternLibrary, FindReturnsTheHintElseTheFirstMatch)
{
    for (int i = 0; i < kArpPatternCount; ++i) {
        const ArpGenParams params = applyArpPattern({}, i);
        // A hint that points at a row with matching content is returned as it is.
        ASSERT_EQ(ui::findArpPatternIndex(params, i), i) << row(i).name;
        // Without a usable hint: the first row with equal content.
        const int first = ui::findArpPatternIndex(params, -1);
        // Without a hint, the search returns the earliest match, so the result can never come
        // after i.
        ASSERT_LE(first, i);
        ASSERT_GE(first, 0);
        const ArpPattern& a = row(first);
        const ArpPattern& b = row(i);
        // Equal content means the steps, order, grid, feel, octaves and gate match; the name and
        // genre are not compared.
        EXPECT_TRUE(a.steps == b.steps && a.order == b.order && a.stepsPerBar == b.stepsPerBar
                    && a.feel == b.feel && a.octaves == b.octaves && a.gate == b.gate)
            << a.name << " vs " << b.name;
    }

    // "Pop Triplet Shine" (93) has the content of "Triplet Roll" (48).
    const ArpGenParams shine = applyArpPattern({}, 93);
    EXPECT_EQ(ui::findArpPatternIndex(shine, 93), 93);
    EXPECT_EQ(ui::findArpPatternIndex(shine, -1), 48);
    EXPECT_EQ(ui::findArpPatternIndex(shine, kArpPatternCount), 48);
    // Hint 0 names a row whose content differs, so the search falls back to the first match, 48.
    EXPECT_EQ(ui::findArpPatternIndex(shine, 0), 48); // a hint that does not match
}

TEST(ArpPatternLibrary, FindMatchesNothingOnceAFieldDiffers)
{
    const ArpGenParams applied = applyArpPattern({}, 16); // "Gallop (Pinky)"
    ASSERT_EQ(ui::findArpPatternIndex(applied, 16), 16);

    // Copies the applied parameters, applies one edit, and searches with the original row as hint.
    // A result other than 16 shows the edited field takes part in matching.
    const auto changed = [&](auto change) {
        ArpGenParams p = applied;
        change(p);
        return ui::findArpPatternIndex(p, 16);
    };
    // Matching needs the Pattern direction; no direction, or a plain order such as Pinky in its
    // place, matches no row.
    EXPECT_EQ(changed([](ArpGenParams& p) { p.direction.reset(); }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.direction = ArpDirection::Pinky; }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.rate.reset(); }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.pattern[3].probability = 0.9; }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.pattern.pop_back(); }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.rate->modifier = RateModifier::Dotted; }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.gatePct = 61.0; }), -1);
    EXPECT_EQ(changed([](ArpGenParams& p) { p.octaves = 3; }), -1);
    // Another order or gate lands on the sibling rows of the family.
    EXPECT_EQ(changed([](ArpGenParams& p) { p.patternOrder = ArpDirection::Diverge; }), 15);
    // Rows 15 and 17 are the same family as row 16, sharing its steps and grid. The order, and for
    // row 17 also the gate of 80, is all that sets them apart.
    EXPECT_EQ(changed([](ArpGenParams& p) { p.patternOrder = ArpDirection::Down; p.gatePct = 80.0; }), 17);
    // Fields the pattern does not write play no part.
    EXPECT_EQ(changed([](ArpGenParams& p) { p.velocity = 10; p.swing = 60.0; }), 16);
}

TEST(ArpPatternLibrary, Describe)
{
    // The format is order, rate, octaves and step count, joined by two spaces, a bar and two
    // spaces. Triplet rows add a "T" to the rate.
    EXPECT_EQ(ui::describeArpPattern(row(0)), "Up  |  1/16  |  2 oct  |  16 steps");
    EXPECT_EQ(ui::describeArpPattern(row(6)), "Up/Down  |  1/4  |  2 oct  |  4 steps");
    EXPECT_EQ(ui::describeArpPattern(row(228)), "Down  |  1/8T  |  1 oct  |  12 steps");
    EXPECT_EQ(ui::describeArpPattern(row(597)), "Diverge  |  1/16T  |  2 oct  |  12 steps");
    // Checks that every 12-step row shows a triplet rate, which follows from the shape rule tying
    // 12 steps to feel 2.
    for (const ArpPattern& p : arpPatterns) {
        if (p.steps.size() != 12)
            continue;
        const std::string text = ui::describeArpPattern(p);
        EXPECT_TRUE(text.find("  |  1/8T  |  ") != std::string::npos
                    || text.find("  |  1/16T  |  ") != std::string::npos)
            << text;
    }
}

} // namespace
} // namespace qv::gen
