/*
 * Checks the melody rhythm preset table and the functions built on it. parseMelodyRhythm turns A/B
 * step strings into timed hits, and sameHits compares hit lists within a tolerance. applyPattern
 * loads a preset into generator params, and patternIndex and patternMatches recover the preset a
 * params object came from. Local helpers classify step letters, split the variant label off a row
 * name, and apply one row to default params.
 */
#include "theory/patterns/MelodyRhythmLibrary.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::gen {
namespace {

const auto& kRows = melodyRhythmPresets;

// Letters that start a note in these checks; '-' holds and '.' rests.
bool isHit(char c)
{
    return c == 'X' || c == 'x' || c == 'o';
}

// "Base (Label)" -> "Label"; empty for a base row.
std::string_view rhythmVariantLabel(std::string_view name)
{
    // rfind takes the last " (", so a base name containing parentheses still yields only the final
    // label.
    const size_t open = name.rfind(" (");
    if (open == std::string_view::npos || name.back() != ')')
        return {};
    // Skips " (" and drops ")": for "Whole Note (Long B)", open is 10 and the size 19, so
    // substr(12, 6) gives "Long B".
    return name.substr(open + 2, name.size() - open - 3);
}

// Applies one table row to default params.
MelodyGenParams applied(int row)
{
    return MelodyGenParams::applyPattern(MelodyGenParams{}, kRows[static_cast<size_t>(row)]);
}

TEST(MelodyRhythmLibrary, FamiliesAndGenresAsListed)
{
    ASSERT_EQ(kRows.size(), 300u);
    std::set<std::string_view> names;
    int bases = 0;
    std::vector<int> genreStarts;
    for (size_t i = 0; i < kRows.size(); ++i) {
        const MelodyRhythmPreset& p = kRows[i];
        names.insert(p.name);
        if (rhythmVariantLabel(p.name).empty())
            ++bases;
        // A new genre block must start with the next enum value, so genres appear in enum order,
        // each in one contiguous run.
        if (i == 0 || p.genre != kRows[i - 1].genre) {
            EXPECT_EQ(static_cast<int>(p.genre), static_cast<int>(genreStarts.size())) << p.name;
            genreStarts.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(p.gridA, p.gridB) << p.name;
        // The grid is in steps per beat: 2 is eighths, 3 triplet eighths, 4 sixteenths.
        EXPECT_TRUE(p.gridA == 2 || p.gridA == 3 || p.gridA == 4) << p.name;
        EXPECT_TRUE(p.lengthPct == 50 || p.lengthPct == 90 || p.lengthPct == 100) << p.name;
        // Melody rows use no soft 'o', never open with a hold, and have at least one hit in both A
        // and B.
        for (std::string_view steps : {p.stepsA, p.stepsB}) {
            EXPECT_EQ(steps.find_first_not_of("Xx-."), std::string_view::npos) << p.name;
            EXPECT_NE(steps.front(), '-') << p.name;
            EXPECT_NE(steps.find_first_of("Xx"), std::string_view::npos) << p.name;
        }
    }
    EXPECT_EQ(names.size(), 300u);
    EXPECT_EQ(bases, 123);
    // Thirteen genres, starting at these rows.
    EXPECT_EQ(genreStarts, (std::vector<int>{0, 34, 58, 82, 106, 126, 148, 172, 194, 214, 236, 260, 280}));

    // Spot checks of transcribed rows.
    EXPECT_EQ(kRows[0].name, "Whole Note");
    EXPECT_EQ(kRows[0].stepsB, "X-----------X---");
    EXPECT_EQ(kRows[102].name, "Long Phrase");
    EXPECT_EQ(kRows[102].gridA, 2);
    EXPECT_EQ(kRows[102].stepsA, "X-------x---x---X-------x-------");
    EXPECT_EQ(kRows[170].name, "Bar And A Half");
    EXPECT_EQ(kRows[170].stepsB, "x---x-..xX--");
    EXPECT_EQ(kRows[260].name, "2-Step Skip");
    EXPECT_EQ(kRows[260].stepsA, "x---..x-..x-x...");
    EXPECT_EQ(kRows[298].name, "Long Drop");
    EXPECT_EQ(kRows[299].name, "Long Drop (Short)");
    EXPECT_EQ(kRows[299].genre, Genre::Dubstep);
}

// Every variant keeps its base's genre, grid and letter A and changes its
// letter B or note length as its label says.
TEST(MelodyRhythmLibrary, VariantsFollowTheirBase)
{
    std::map<std::string_view, int> labels;
    const MelodyRhythmPreset* base = nullptr;
    for (const MelodyRhythmPreset& p : kRows) {
        const std::string_view label = rhythmVariantLabel(p.name);
        if (label.empty()) {
            // Variants follow their base row directly, so base holds the row the next variants are
            // checked against; base rows always use length 90.
            base = &p;
            EXPECT_EQ(p.lengthPct, 90) << p.name;
            continue;
        }
        ++labels[label];
        ASSERT_NE(base, nullptr);
        SCOPED_TRACE(std::string(p.name));
        EXPECT_EQ(p.name, std::string(base->name) + " (" + std::string(label) + ")");
        EXPECT_EQ(p.genre, base->genre);
        EXPECT_EQ(p.gridA, base->gridA);
        EXPECT_EQ(p.gridB, base->gridB);
        EXPECT_EQ(p.stepsA, base->stepsA);
        const std::string_view a = p.stepsA;
        const std::string_view b = p.stepsB;
        // Short and Legato only change the note length, to 50 and 100 percent.
        if (label == "Short" || label == "Legato") {
            EXPECT_EQ(p.lengthPct, label == "Short" ? 50 : 100);
            EXPECT_EQ(b, base->stepsB);
            continue;
        }
        EXPECT_EQ(p.lengthPct, base->lengthPct);
        if (label == "Long B") {
            // Long B appends A before the base's B, doubling it; for row 2 this gives 32
            // sixteenths, or 2 bars.
            EXPECT_EQ(b, std::string(a) + std::string(base->stepsB));
        } else if (label == "Echo") {
            // A one beat late, cut at the end.
            const size_t beat = static_cast<size_t>(p.gridA);
            // With grid 4, for example, "X---x---" becomes "....X---": one beat of rests in front,
            // and the last beat of A cut off.
            EXPECT_EQ(b, std::string(beat, '.') + std::string(a.substr(0, a.size() - beat)));
        } else {
            ASSERT_EQ(label, "Thin");
            // Thin removes hits but keeps the string length, so every surviving hit sits where it
            // was in A.
            ASSERT_EQ(b.size(), a.size());
            int removed = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                if (isHit(b[i])) {
                    EXPECT_EQ(b[i], a[i]) << i; // kept notes stay where they were
                } else if (isHit(a[i])) {
                    ++removed;
                    EXPECT_NE(i, 0u);
                    // Held over when the note before still rings, else a rest.
                    EXPECT_EQ(b[i], b[i - 1] == '.' ? '.' : '-') << i;
                } else if (a[i] == '.') {
                    EXPECT_EQ(b[i], '.') << i;
                }
            }
            // Each Thin variant must remove at least one hit.
            EXPECT_GT(removed, 0);
        }
    }
    // These counts sum to 177, exactly the 300 rows minus the 123 bases.
    EXPECT_EQ(labels, (std::map<std::string_view, int>{
                          {"Echo", 24}, {"Legato", 19}, {"Long B", 60}, {"Short", 40}, {"Thin", 34}}));
}

TEST(MelodyRhythmLibrary, ParsesStepStrings)
{
    // Sixteen steps at 4 per beat last 4 beats, and 90 percent length gives 3.6; 'X' gets velocity
    // 1.15.
    const std::vector<RhythmHit> whole = parseMelodyRhythm("X---------------", 4, 90);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].start, 0.0);
    EXPECT_NEAR(whole[0].length, 3.6, 1e-12);
    EXPECT_EQ(whole[0].velocityFactor, 1.15);

    // Each note lasts until the next hit, scaled by the length percentage while starts stay on the
    // grid: 5 steps → 1.25 × 0.9, and so on.
    const std::vector<RhythmHit> sync = parseMelodyRhythm("x----x---x---x--", 4, 90);
    const std::vector<RhythmHit> expected{
        {0.0, 1.25 * 0.9, 1.0}, {1.25, 1.0 * 0.9, 1.0}, {2.25, 1.0 * 0.9, 1.0}, {3.25, 0.75 * 0.9, 1.0}};
    EXPECT_TRUE(sameHits(sync, expected));

    // Soft notes, rests ending a note, a stray hold at the start, any other
    // letter a plain note, triplet grid.
    const std::vector<RhythmHit> mixed = parseMelodyRhythm("-o-.y", 2, 100);
    EXPECT_TRUE(sameHits(mixed, {{0.5, 1.0, 0.7}, {2.0, 0.5, 1.0}}));
    // On grid 3 at 50 percent, 'X' holds 3 steps (1 beat → 0.5), and 'x' at step 3 holds 2 steps
    // (2/3 beat → 1/3).
    EXPECT_TRUE(sameHits(parseMelodyRhythm("X--x-", 3, 50), {{0.0, 0.5, 1.15}, {1.0, 1.0 / 3.0, 1.0}}));

    // A grid of zero or below, an empty string, or a string with no hits gives no hits.
    EXPECT_TRUE(parseMelodyRhythm("X---", 0, 90).empty());
    EXPECT_TRUE(parseMelodyRhythm("X---", -2, 90).empty());
    EXPECT_TRUE(parseMelodyRhythm("", 4, 90).empty());
    EXPECT_TRUE(parseMelodyRhythm("-..-", 4, 90).empty());
}

TEST(MelodyRhythmLibrary, SameHitsWithinTolerance)
{
    const std::vector<RhythmHit> a{{1.0, 0.5, 1.0}, {2.0, 0.5, 1.15}};
    // Copies a and shifts one field of hit i, chosen by a pointer to member.
    auto moved = [&](size_t i, double RhythmHit::*field, double by) {
        std::vector<RhythmHit> b = a;
        b[i].*field += by;
        return b;
    };
    EXPECT_TRUE(sameHits(a, a));
    EXPECT_TRUE(sameHits({}, {}));
    // Each field may differ by less than 1e-6. NaN never compares equal, and lists of different
    // sizes differ.
    EXPECT_TRUE(sameHits(a, moved(1, &RhythmHit::start, 9e-7)));
    EXPECT_FALSE(sameHits(a, moved(1, &RhythmHit::start, 2e-6)));
    EXPECT_FALSE(sameHits(a, moved(0, &RhythmHit::length, -2e-6)));
    EXPECT_FALSE(sameHits(a, moved(1, &RhythmHit::velocityFactor, 2e-6)));
    EXPECT_FALSE(sameHits(a, moved(0, &RhythmHit::start, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(sameHits(a, {a[0]}));
}

TEST(MelodyRhythmLibrary, ApplyingSetsHitsAndLengths)
{
    MelodyGenParams params;
    params.rhythmA.density = 0.3;
    params.rhythmA.seed = 77;
    params.rhythmB.triplets = 0.4;
    params.rhythmB.rests = 0.2;
    params.copyRhythmFromA = true;
    params.velocity = 101;

    // Applying a row replaces both hit lists and both lengths and clears copyRhythmFromA; density,
    // seed, triplets, rests and velocity are kept.
    const MelodyGenParams out = MelodyGenParams::applyPattern(params, kRows[2]); // Whole Note (Long B)
    EXPECT_TRUE(sameHits(out.rhythmA.hits, parseMelodyRhythm(kRows[2].stepsA, 4, 90)));
    EXPECT_TRUE(sameHits(out.rhythmB.hits, parseMelodyRhythm(kRows[2].stepsB, 4, 90)));
    EXPECT_EQ(out.rhythmA.lengthBars, 1.0);
    EXPECT_EQ(out.rhythmB.lengthBars, 2.0); // 32 sixteenths
    EXPECT_FALSE(out.copyRhythmFromA);
    EXPECT_EQ(out.rhythmA.density, 0.3);
    EXPECT_EQ(out.rhythmA.seed, 77);
    EXPECT_EQ(out.rhythmB.triplets, 0.4);
    EXPECT_EQ(out.rhythmB.rests, 0.2);
    EXPECT_EQ(out.velocity, 101);

    struct Case {
        int row;
        double barsA, barsB;
    };
    // Bars are step count / grid / 4. For example, row 170's 12-step B on grid 2 gives 6 beats, or
    // 1.5 bars.
    for (const Case& c : {Case{24, 1.0, 1.0},     // 12 triplet eighths
                          Case{30, 0.25, 0.25},   // one-beat cell
                          Case{31, 0.25, 0.5},    // its Long B
                          Case{32, 0.5, 0.5},     // half-bar cell
                          Case{102, 4.0, 4.0},    // 32 eighths
                          Case{170, 1.5, 1.5},    // bar and a half
                          Case{28, 2.0, 2.0}}) {  // 16 eighths, thinned
        const MelodyGenParams p = applied(c.row);
        EXPECT_EQ(p.rhythmA.lengthBars, c.barsA) << c.row;
        EXPECT_EQ(p.rhythmB.lengthBars, c.barsB) << c.row;
    }

    // A pattern without a grid gives no hits and the shortest length.
    const MelodyRhythmPreset noGrid{"none", Genre::Basic, 0, "X---", 0, "x---", 90};
    const MelodyGenParams none = MelodyGenParams::applyPattern(MelodyGenParams{}, noGrid);
    EXPECT_TRUE(none.rhythmA.hits.empty());
    EXPECT_EQ(none.rhythmA.lengthBars, 0.25);
    // With no hits, no row can match.
    EXPECT_EQ(MelodyGenParams::patternIndex(none, -1), -1);
}

// Every row is found as itself, except Triplet Lilt, whose hits equal those of
// Quarter Notes (the first of the two wins without a hint). No other row
// reproduces another.
TEST(MelodyRhythmLibrary, EveryRowIsFoundAsItself)
{
    // Triplet Lilt (row 24) produces the same hits and lengths as Quarter Notes (row 6).
    constexpr int kQuarterNotes = 6;
    constexpr int kTripletLilt = 24;
    for (int k = 0; k < kMelodyRhythmPresetCount; ++k) {
        const MelodyGenParams p = applied(k);
        EXPECT_EQ(MelodyGenParams::patternIndex(p, -1), k == kTripletLilt ? kQuarterNotes : k) << kRows[k].name;
        EXPECT_EQ(MelodyGenParams::patternIndex(p, k), k) << kRows[k].name;
        // patternMatches is checked for every pair of rows; only a row itself and the Quarter
        // Notes/Triplet Lilt pair match.
        for (int j = 0; j < kMelodyRhythmPresetCount; ++j) {
            const bool pair = (k == kQuarterNotes && j == kTripletLilt) || (k == kTripletLilt && j == kQuarterNotes);
            EXPECT_EQ(MelodyGenParams::patternMatches(p, kRows[j]), j == k || pair) << k << " vs " << j;
        }
    }
}

TEST(MelodyRhythmLibrary, PatternIndexHintsAndMisses)
{
    const MelodyGenParams whole = applied(0);
    EXPECT_EQ(MelodyGenParams::patternIndex(whole, 0), 0);
    EXPECT_EQ(MelodyGenParams::patternIndex(whole, 5), 0);   // hint does not match
    EXPECT_EQ(MelodyGenParams::patternIndex(whole, 300), 0); // outside the table
    EXPECT_EQ(MelodyGenParams::patternIndex(whole, -7), 0);

    // Default params have no hits and match no row.
    EXPECT_EQ(MelodyGenParams::patternIndex(MelodyGenParams{}, -1), -1); // no hits

    MelodyGenParams copied = applied(12);
    // Params that copy A's rhythm into B never match a row.
    copied.copyRhythmFromA = true;
    EXPECT_EQ(MelodyGenParams::patternIndex(copied, 12), -1);

    MelodyGenParams noB = applied(12);
    noB.rhythmB.hits.clear();
    EXPECT_EQ(MelodyGenParams::patternIndex(noB, 12), -1);

    // Lengths compare after snapping.
    MelodyGenParams longer = applied(12);
    // 2.0 bars differs from row 12's 1-bar B, while 1.1 snaps back to 1 and matches again.
    longer.rhythmB.lengthBars = 2.0;
    EXPECT_EQ(MelodyGenParams::patternIndex(longer, 12), -1);
    longer.rhythmB.lengthBars = 1.1; // snaps to 1
    EXPECT_EQ(MelodyGenParams::patternIndex(longer, 12), 12);

    // One hit moved, dropped or added.
    MelodyGenParams moved = applied(12);
    // A moved, dropped or extra hit in either A or B is enough to lose the match.
    moved.rhythmA.hits[1].start += 0.25;
    EXPECT_EQ(MelodyGenParams::patternIndex(moved, 12), -1);
    MelodyGenParams dropped = applied(12);
    dropped.rhythmA.hits.pop_back();
    EXPECT_EQ(MelodyGenParams::patternIndex(dropped, 12), -1);
    MelodyGenParams added = applied(12);
    added.rhythmB.hits.push_back({3.75, 0.2, 1.0});
    EXPECT_EQ(MelodyGenParams::patternIndex(added, 12), -1);
}

} // namespace
} // namespace qv::gen
