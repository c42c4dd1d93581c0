/*
 * Checks the chord rhythm table and its helpers. It checks that families expand into consecutive
 * rows with allowed gates and strums, and that sample rows carry exact content. It also checks
 * that step strings parse into timed hits, that applying a row changes only the rhythm fields of
 * generator params, that lookup recovers a row from params (hint first, then lowest match), and
 * that rows describe themselves as one line of text. Every test reads the shared table from
 * chordRhythmPatterns(), and the steps() helper builds nameless rows for cases the table does not
 * cover.
 */
#include "theory/patterns/ChordRhythmLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv::gen {
namespace {

using Dir = ChordStrumDirection;

// Builds a nameless Basic row from a step string so parse and describe cases need no table entry;
// by default it has gate 100 and no strum.
ChordRhythmPattern steps(std::string_view s, int32_t gate = 100, int32_t strum = 0, Dir dir = Dir::Up)
{
    return {"", Genre::Basic, s, gate, strum, dir};
}

TEST(ChordRhythmLibrary, FamiliesExpandIntoTheRows)
{
    const auto families = chordRhythmFamilies();
    const auto rows = chordRhythmPatterns();
    // Each family supplies its base row plus variantCount variant rows, so 139 families fill
    // exactly 551 rows.
    ASSERT_EQ(families.size(), 139u);
    ASSERT_EQ(rows.size(), 551u);

    const std::set<int32_t> gates{25, 50, 75, 90, 100, 120};
    const std::set<int32_t> strums{0, 20, 40, 80, 120};
    // next is the row where the following family must begin, so the families must cover the table
    // with no gaps and no overlap.
    int32_t next = 0;
    int lastGenre = 0;
    for (const auto& f : families) {
        SCOPED_TRACE(std::string(f.name));
        EXPECT_EQ(f.firstRow, next);
        // A 12-step string is a triplet bar (described as 1/8T in the Describes test), and a
        // 16-step string is sixteenths.
        EXPECT_TRUE(f.steps.size() == 12 || f.steps.size() == 16);
        EXPECT_EQ(f.steps.find_first_not_of("Xxo-."), std::string_view::npos);
        // A leading hold would follow no hit and be dropped by the parser, so no family starts
        // with one.
        EXPECT_NE(f.steps.front(), '-');
        EXPECT_GE(static_cast<int>(f.genre), lastGenre); // families are grouped by genre in order
        lastGenre = static_cast<int>(f.genre);

        // The base row keeps the family's name and gate and has no strum.
        const auto& base = rows[static_cast<size_t>(f.firstRow)];
        EXPECT_EQ(base.name, f.name);
        EXPECT_EQ(base.gate, f.gate);
        EXPECT_EQ(base.strum, 0);
        EXPECT_EQ(base.strumDirection, Dir::Up);
        // The loop runs v from 0 to variantCount inclusive: v == 0 is the base row, and each v >=
        // 1 is the variant f.variants[v - 1].
        for (int32_t v = 0; v <= f.variantCount; ++v) {
            const auto& row = rows[static_cast<size_t>(f.firstRow + v)];
            EXPECT_EQ(row.genre, f.genre);
            EXPECT_EQ(row.steps, f.steps);
            EXPECT_TRUE(gates.count(row.gate)) << row.name;
            EXPECT_TRUE(strums.count(row.strum)) << row.name;
            if (v > 0)
                EXPECT_EQ(row.name, std::string(f.name) + " (" + std::string(enumName(f.variants[v - 1])) + ")");
        }
        // The next family begins just after this family's base row and its variants.
        next = f.firstRow + 1 + f.variantCount;
    }
    // The last family ends exactly at the table's end, and its genre is Dubstep.
    EXPECT_EQ(next, 551);
    EXPECT_EQ(lastGenre, static_cast<int>(Genre::Dubstep));

    std::set<std::string_view> names;
    for (const auto& row : rows)
        names.insert(row.name);
    // Row names must be unique across the whole table, since the set would drop duplicates.
    EXPECT_EQ(names.size(), 551u);
}

TEST(ChordRhythmLibrary, RowsFollowTheVariantRules)
{
    struct Case {
        int index;
        std::string_view name;
        Genre genre;
        std::string_view steps;
        int32_t gate, strum;
        Dir dir;
    };
    // These fixed rows pin the variant rules: Harp sets strum 80 and Wide Harp sets 120, Legato
    // sets gate 120, Strum Up and Strum Down set strum 40 with their direction, Loose pairs strum
    // 20 with a random direction, and Short lowers the gate (to 50 or 25 here).
    const Case cases[] = {
        {0, "Whole Note", Genre::Basic, "X---------------", 100, 0, Dir::Up},
        {3, "Whole Note (Harp)", Genre::Basic, "X---------------", 100, 80, Dir::Up},
        {10, "Quarter Notes (Short)", Genre::Basic, "X---x---x---x---", 50, 0, Dir::Up},
        {13, "Quarter Notes (Strum Down)", Genre::Basic, "X---x---x---x---", 90, 40, Dir::Down},
        {56, "Triplet Rolls", Genre::Basic, "XxxXxxXxxXxx", 90, 0, Dir::Up},
        {167, "Trance Gate 16ths", Genre::Trance, "XoxoXoxoXoxoXoxo", 50, 0, Dir::Up},
        {168, "Trance Gate 16ths (Short)", Genre::Trance, "XoxoXoxoXoxoXoxo", 25, 0, Dir::Up},
        {169, "Trance Gate 16ths (Legato)", Genre::Trance, "XoxoXoxoXoxoXoxo", 120, 0, Dir::Up},
        {170, "Trance Gate 16ths (Strum Up)", Genre::Trance, "XoxoXoxoXoxoXoxo", 50, 40, Dir::Up},
        {246, "Stab on the One (Loose)", Genre::Techno, "X---------------", 25, 20, Dir::Random},
        {290, "Deep Offbeat (Loose)", Genre::DeepTechHouse, "..X-..X-..X-..X-", 90, 20, Dir::Random},
        {373, "Dark Pad (Wide Harp)", Genre::Trap, "X---------------", 120, 120, Dir::Up},
        {530, "Half-time Pad (Short)", Genre::Dubstep, "X---------------", 50, 0, Dir::Up},
        {532, "Dark Stab (Short)", Genre::Dubstep, "X-----------x---", 25, 0, Dir::Up},
        {550, "Minor Hold (Short)", Genre::Dubstep, "X-------------x-", 50, 0, Dir::Up},
    };
    const auto rows = chordRhythmPatterns();
    for (const auto& c : cases) {
        const auto& row = rows[static_cast<size_t>(c.index)];
        SCOPED_TRACE(c.index);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.genre, c.genre);
        EXPECT_EQ(row.steps, c.steps);
        EXPECT_EQ(row.gate, c.gate);
        EXPECT_EQ(row.strum, c.strum);
        EXPECT_EQ(row.strumDirection, c.dir);
    }
}

TEST(ChordRhythmLibrary, ParsesStepStrings)
{
    // Sixteen steps span four beats, so the lone 'X' lasts 16 × 0.25 = 4.0 beats, and an
    // upper-case 'X' gets accent 1.15.
    EXPECT_EQ(parseChordRhythm(steps("X---------------")), (std::vector<ChordHit>{{0.0, 4.0, 1.15}}));
    // '.' rests, and each "X-" covers two quarter-beat steps: offsets 0.5, 1.5, 2.5, 3.5, each 0.5
    // long.
    EXPECT_EQ(parseChordRhythm(steps("..X-..X-..X-..X-")),
              (std::vector<ChordHit>{{0.5, 0.5, 1.15}, {1.5, 0.5, 1.15}, {2.5, 0.5, 1.15}, {3.5, 0.5, 1.15}}));

    // Twelve steps still span four beats, so each step is 1/3 beat; 'X' on every third step is
    // accented and 'x' gets 1.0.
    const auto triplets = parseChordRhythm(steps("XxxXxxXxxXxx"));
    ASSERT_EQ(triplets.size(), 12u);
    for (size_t i = 0; i < triplets.size(); ++i) {
        EXPECT_NEAR(triplets[i].offset, i / 3.0, 1e-12);
        EXPECT_NEAR(triplets[i].length, 1.0 / 3.0, 1e-12);
        EXPECT_EQ(triplets[i].accent, i % 3 == 0 ? 1.15 : 1.0);
    }

    // A leading hold follows no hit and is ignored; "o" is soft; a rest ends a hold.
    EXPECT_EQ(parseChordRhythm(steps("--X-.o--")), (std::vector<ChordHit>{{1.0, 1.0, 1.15}, {2.5, 1.5, 0.7}}));
    // An empty string and an all-rest string both give no hits.
    EXPECT_TRUE(parseChordRhythm(steps("")).empty());
    EXPECT_TRUE(parseChordRhythm(steps("....")).empty());
}

TEST(ChordRhythmLibrary, ApplyingARowSetsOnlyTheRhythm)
{
    // The non-rhythm fields are set to non-default values so the later equality check would notice
    // if applying a row touched them.
    ChordGenParams params;
    params.rhythm = ChordRhythm::Eighth;
    params.octave = -2;
    params.velocity = 70;
    params.channel = 5;
    params.richProb = 0.25;

    // Row 13 has gate 90, strum 40 and direction down; applying it copies them into gatePct,
    // strumMs and strumDirection.
    const auto applied = applyChordRhythmPattern(params, 13); // Quarter Notes (Strum Down)
    EXPECT_EQ(applied.rhythm, ChordRhythm::Custom);
    EXPECT_EQ(applied.custom, parseChordRhythm(chordRhythmPatterns()[13]));
    EXPECT_EQ(applied.custom.size(), 4u);
    EXPECT_EQ(applied.gatePct, 90.0);
    EXPECT_EQ(applied.strumMs, 40.0);
    EXPECT_EQ(applied.strumDirection, Dir::Down);

    // Put the five rhythm fields back from the original params; the result must then equal the
    // input, so nothing else changed.
    auto rest = applied;
    rest.rhythm = params.rhythm;
    rest.custom = params.custom;
    rest.gatePct = params.gatePct;
    rest.strumMs = params.strumMs;
    rest.strumDirection = params.strumDirection;
    EXPECT_EQ(rest, params);

    // Indices outside 0..550 return the params unchanged.
    EXPECT_EQ(applyChordRhythmPattern(params, -1), params);
    EXPECT_EQ(applyChordRhythmPattern(params, 551), params);
}

TEST(ChordRhythmLibrary, EveryRowIsFoundAsItself)
{
    const auto rows = chordRhythmPatterns();
    for (int k = 0; k < kChordRhythmPatternCount; ++k) {
        const auto params = applyChordRhythmPattern({}, k);
        // A hint that matches is returned as is, even when a lower row has the same content.
        ASSERT_EQ(findChordRhythmPattern(params, k), k);
        // Without the hint: the lowest row of the same content.
        const int first = findChordRhythmPattern(params, -1);
        // The lowest match has the same gate, strum and parsed hits as row k. Direction is not
        // checked because rows with strum 0 ignore it.
        ASSERT_GE(first, 0);
        ASSERT_LE(first, k);
        const auto& a = rows[static_cast<size_t>(first)];
        const auto& b = rows[static_cast<size_t>(k)];
        EXPECT_EQ(a.gate, b.gate);
        EXPECT_EQ(a.strum, b.strum);
        EXPECT_EQ(parseChordRhythm(a), parseChordRhythm(b));
    }
}

TEST(ChordRhythmLibrary, FindUsesTheHintThenTheLowestMatch)
{
    // "Offbeat Eighths" (23), "Rolling Offbeat" (171) and "Deep Offbeat" (286)
    // share steps and gate.
    auto params = applyChordRhythmPattern({}, 171);
    // Without a hint, the lowest of the three matching rows wins.
    EXPECT_EQ(findChordRhythmPattern(params, -1), 23);
    EXPECT_EQ(findChordRhythmPattern(params, 171), 171);
    EXPECT_EQ(findChordRhythmPattern(params, 286), 286);
    // The hint is checked first; when it does not match, or lies outside the table, the search
    // falls back to the lowest match.
    EXPECT_EQ(findChordRhythmPattern(params, 0), 23);   // a hint that does not match
    EXPECT_EQ(findChordRhythmPattern(params, 551), 23); // a hint outside the table
    EXPECT_EQ(findChordRhythmPattern(params, -7), 23);

    // With no strum the direction is not compared.
    params.strumDirection = Dir::Random;
    EXPECT_EQ(findChordRhythmPattern(params, 171), 171);

    // Not Custom: no row, however the hits look.
    params.rhythm = ChordRhythm::Offbeat;
    // Only Custom params can match a row; a preset rhythm returns -1 even if hint 171 would
    // otherwise match.
    EXPECT_EQ(findChordRhythmPattern(params, 171), -1);
}

TEST(ChordRhythmLibrary, FindComparesStrumGateAndHits)
{
    // Quarter Notes (Strum Down) with the direction turned up is its Strum Up sibling.
    auto params = applyChordRhythmPattern({}, 13);
    params.strumDirection = Dir::Up;
    // Hint 13 no longer matches after the direction flips, so the search falls back to the lowest
    // match, row 12 (Strum Up).
    EXPECT_EQ(findChordRhythmPattern(params, 13), 12);
    params.strumDirection = Dir::Random;
    // With a 40 ms strum the direction counts, and no row has these hits with a random direction.
    EXPECT_EQ(findChordRhythmPattern(params, 13), -1);

    params = applyChordRhythmPattern({}, 13);
    // Gate and strum compare exactly: half a percent or one millisecond off gives no row.
    params.gatePct = 90.5;
    EXPECT_EQ(findChordRhythmPattern(params, 13), -1);
    params = applyChordRhythmPattern({}, 13);
    params.strumMs = 41.0;
    EXPECT_EQ(findChordRhythmPattern(params, 13), -1);

    // Hits match within 1e-6.
    params = applyChordRhythmPattern({}, 13);
    // Offset and accent each move by 5e-7, inside the 1e-6 tolerance, so row 13 still matches; a
    // 2e-6 change to a length does not.
    params.custom[2].offset += 5e-7;
    params.custom[3].accent -= 5e-7;
    EXPECT_EQ(findChordRhythmPattern(params, -1), 13);
    params.custom[1].length += 2e-6;
    EXPECT_EQ(findChordRhythmPattern(params, -1), -1);

    params = applyChordRhythmPattern({}, 13);
    // The hit count must match too: one hit fewer, or none at all, matches no row.
    params.custom.pop_back();
    EXPECT_EQ(findChordRhythmPattern(params, 13), -1);
    params.custom.clear();
    EXPECT_EQ(findChordRhythmPattern(params, -1), -1);
}

TEST(ChordRhythmLibrary, Describes)
{
    const auto rows = chordRhythmPatterns();
    // The format is grid, hit count, "Block" or "Strum <ms> <direction>", then gate. Sixteen steps
    // show as 1/16 and twelve as 1/8T (row 57).
    EXPECT_EQ(describeChordRhythm(rows[13]), "1/16  |  4 hits  |  Strum 40 ms down  |  gate 90 %");
    EXPECT_EQ(describeChordRhythm(rows[0]), "1/16  |  1 hit  |  Block  |  gate 100 %");
    EXPECT_EQ(describeChordRhythm(rows[57]), "1/8T  |  12 hits  |  Block  |  gate 50 %"); // Triplet Rolls (Short)
    EXPECT_EQ(describeChordRhythm(rows[88]), "1/16  |  8 hits  |  Strum 20 ms random  |  gate 90 %");
    EXPECT_EQ(describeChordRhythm(rows[374]), "1/16  |  1 hit  |  Strum 80 ms up  |  gate 120 %");

    // Strum 0 is Block whatever the direction; the grid follows the length.
    EXPECT_EQ(describeChordRhythm(steps("X-x-", 75, 0, Dir::Down)), "1/4  |  2 hits  |  Block  |  gate 75 %");
    EXPECT_EQ(describeChordRhythm(steps("X.o.X.o.", 50, 0, Dir::Random)), "1/8  |  4 hits  |  Block  |  gate 50 %");
    EXPECT_EQ(describeChordRhythm(steps("X-----------------------", 100, 120, Dir::Random)),
              "1/16T  |  1 hit  |  Strum 120 ms random  |  gate 100 %");
    EXPECT_EQ(describeChordRhythm(steps("X-x", 100)), "1/32  |  2 hits  |  Block  |  gate 100 %");
    // An all-rest string still names its grid and reports "0 hits".
    EXPECT_EQ(describeChordRhythm(steps("....", 100)), "1/4  |  0 hits  |  Block  |  gate 100 %");
}

} // namespace
} // namespace qv::gen
