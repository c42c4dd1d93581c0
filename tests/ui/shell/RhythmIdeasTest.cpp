// The rhythm ideas without the editor: the generator's seed, the mutation
// step on hand-made entries with seeded generators, and the picks of Dice,
// Similar and Mutate with their fallbacks on small synthetic pools.

#include "ui/shell/RhythmIdeas.h"

#include "plugin/LayerId.h"
#include "plugin/Rng.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace qv::ui {
namespace {

// Sets bit s for each listed step; for example, steps({0, 4}) is 17.
std::uint16_t steps(std::initializer_list<int> list)
{
    std::uint16_t mask = 0;
    for (const int s : list)
        mask = static_cast<std::uint16_t>(mask | 1u << s);
    return mask;
}

// An entry with the onsets in every bar, the degrees and its features set.
pool::PoolEntry makeEntry(std::uint8_t role, std::uint8_t bars, std::uint16_t onsets, std::vector<std::int8_t> degrees)
{
    // Every bar gets the same onsets. Degrees are taken as given, so the caller supplies one per
    // onset, or one triple per onset for Chords.
    pool::PoolEntry e;
    e.role = role;
    e.bars = bars;
    e.source = 1;
    for (std::size_t b = 0; b < bars; ++b)
        e.masks[b].onsets = onsets;
    e.degrees = degrees;
    // Derives the entry's features from its masks and degrees before it is used.
    pool::finalizeEntry(e);
    return e;
}

// The op a step on a fresh generator of this seed draws first.
std::uint32_t ideasOpOf(std::uint64_t seed)
{
    // Repeats the first draw that mutateRhythmBar makes from an Rng of the same seed, the op
    // number 0..9. The tests below choose their seeds by it.
    Rng probe(seed);
    return probe.below(10);
}

// A 1-bar entry per onset pair (step 0 always, then steps i < j), one degree
// per onset: `count` distinct rhythms of the layer.
pool::PoolIndex ideasIndex(int layer, int count, std::uint8_t bars = 1)
{
    // Entries are the onset pairs i < j after step 0, in the order (1, 2), (1, 3), and so on,
    // until count is used up or the 105 pairs of steps 1..15 run out.
    pool::PoolIndex index;
    for (int i = 1; i < 16 && count > 0; ++i) {
        // count drops once per entry, in the inner loop, so the outer loop stops at the same
        // point.
        for (int j = i + 1; j < 16 && count > 0; ++j, --count) {
            std::vector<std::int8_t> degrees;
            for (int b = 0; b < bars; ++b) {
                // Three degrees per bar, one for each onset 0, i and j: 0, then i mod 5, then j
                // mod 7.
                degrees.push_back(0);
                degrees.push_back(static_cast<std::int8_t>(i % 5));
                degrees.push_back(static_cast<std::int8_t>(j % 7));
            }
            index.layers[static_cast<std::size_t>(layer)].push_back(
                makeEntry(static_cast<std::uint8_t>(layer), bars, steps({0, i, j}), degrees));
        }
    }
    return index;
}

pool::RhythmIdea ideasCurrent(pool::PoolEntry entry)
{
    // A valid present rhythm with no bank index, as Similar and Mutate start from.
    pool::RhythmIdea idea;
    idea.valid = true;
    idea.entry = std::move(entry);
    return idea;
}

TEST(RhythmIdeaSeed, PressesLayerAndLastSeedWrapInUnsigned64Bits)
{
    // Fixed outputs, so any change in how the press, the layer and the last seed are mixed shows
    // up here. The last case uses a 32-bit last seed and expects a full 64-bit value.
    EXPECT_EQ(rhythmIdeaSeed(1, 2, 0), 0x49454543u);
    EXPECT_EQ(rhythmIdeaSeed(0, 0, 0), 0x49444541u);
    EXPECT_EQ(rhythmIdeaSeed(3, 1, 0xFFFFFFFFu), 0xE113025BC9FCC92DULL);
}

TEST(RhythmIdeaMutation, EveryStepLeavesAConsistentBarWithOneDegreePerOnset)
{
    pool::PoolEntry base = makeEntry(3, 2, 0, {});
    // Bar 0 has four onsets, and each of the other marks sits on one of them.
    base.masks[0] = {steps({0, 3, 6, 10}), steps({0}), steps({3}), steps({6}), steps({10})};
    base.masks[1].onsets = steps({0, 8});
    // Six degrees: four for bar 0 and two for bar 1.
    base.degrees = {1, 3, 2, 5, 1, 4};
    pool::finalizeEntry(base);
    ASSERT_EQ(pool::validateEntry(base), "");

    std::set<std::uint32_t> opsSeen;
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        SCOPED_TRACE(seed);
        // Odd seeds mutate bar 1, even seeds bar 0.
        const int bar = static_cast<int>(seed % 2);
        const std::uint32_t op = ideasOpOf(seed);
        opsSeen.insert(op);
        pool::PoolEntry e = base;
        Rng rng(seed);
        mutateRhythmBar(e, bar, rng);

        const gen::PoolBarMasks& m = e.masks[static_cast<std::size_t>(bar)];
        const gen::PoolBarMasks& was = base.masks[static_cast<std::size_t>(bar)];
        // After any op: the bar keeps at least one onset, every mark lies on an onset, no ghost
        // sits on an accent, the other bar is untouched, and there is one degree per onset.
        EXPECT_NE(m.onsets, 0);
        EXPECT_EQ(m.accents & ~m.onsets, 0);
        EXPECT_EQ(m.holds & ~m.onsets, 0);
        EXPECT_EQ(m.doubles & ~m.onsets, 0);
        EXPECT_EQ(m.ghosts & ~(m.onsets & ~m.accents), 0);
        EXPECT_EQ(e.masks[static_cast<std::size_t>(1 - bar)], base.masks[static_cast<std::size_t>(1 - bar)]);
        EXPECT_EQ(e.degrees.size(), pool::onsetSteps(e).size());
        pool::finalizeEntry(e);
        EXPECT_EQ(pool::validateEntry(e), "");

        if (op == 2 && bar == 1) {
            EXPECT_EQ(m, was) << "a bar of exactly 2 onsets keeps both";
        }
        // Op 7 rotates the bar by 2 or 4 steps. It leaves the bar as it was when the rotation
        // would lose step 0.
        if (op == 7) {
            EXPECT_TRUE(m.onsets == was.onsets || m.onsets == std::rotl(was.onsets, 2)
                        || m.onsets == std::rotl(was.onsets, 4));
            EXPECT_TRUE(m.onsets & 1u) << "step 0 keeps its onset";
        }
        // Op 9 leaves the rhythm unchanged and moves at most one degree, by one.
        if (op == 9) {
            EXPECT_EQ(e.masks, base.masks);
            int moved = 0;
            for (std::size_t k = 0; k < e.degrees.size(); ++k) {
                EXPECT_LE(std::abs(e.degrees[k] - base.degrees[k]), 1);
                moved += e.degrees[k] != base.degrees[k] ? 1 : 0;
            }
            EXPECT_LE(moved, 1);
        }
    }
    // Over 3000 seeds each of the ten ops is drawn at least once, so every branch above runs.
    EXPECT_EQ(opsSeen.size(), 10u);

    // A bar outside the entry changes nothing.
    pool::PoolEntry e = base;
    Rng rng(1);
    // Bar 2 lies outside this 2-bar entry.
    mutateRhythmBar(e, 2, rng);
    EXPECT_EQ(e, base);
}

TEST(RhythmIdeaMutation, ThreePickupsSetStep15ThenOneOrTwoStepsBackEachTime)
{
    // Step 15, then 14 or 13, then 13 or 11: each stride drawn anew.
    const std::set<std::uint16_t> allowed = {steps({15, 14, 13}), steps({15, 14, 11}), steps({15, 13}),
                                             steps({15, 13, 11})};
    // Collects the pickup sets drawn. All four must appear: a second step of 14 or 13 with a third
    // of 13 or 11, where 13 and 13 merge into {15, 13}.
    std::set<std::uint16_t> seen;
    int checked = 0;
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        Rng probe(seed);
        // Repeats mutateRhythmBar's draws: op 8, then 2 from below(3) for three pickups.
        if (probe.below(10) != 8 || probe.below(3) != 2)
            continue;
        probe.below(2); // j = 0 always lands on step 15
        // The second step is 15 minus 1 or 2, and the third is 15 minus 2 or 4.
        const int second = 15 - static_cast<int>(probe.below(2) + 1);
        const int third = 15 - 2 * static_cast<int>(probe.below(2) + 1);
        SCOPED_TRACE(seed);
        pool::PoolEntry e = makeEntry(0, 1, steps({0}), {4});
        Rng rng(seed);
        mutateRhythmBar(e, 0, rng);
        EXPECT_EQ(e.masks[0].onsets, steps({0, 15, second, third}));
        const auto pickups = static_cast<std::uint16_t>(e.masks[0].onsets & ~steps({0}));
        EXPECT_EQ(allowed.count(pickups), 1u);
        seen.insert(pickups);
        // The new onsets repeat the degree before them.
        EXPECT_EQ(e.degrees, pool::DegreeList(pool::onsetSteps(e).size(), 4));
        ++checked;
    }
    // Enough seeds must qualify for the check on the set to mean something.
    EXPECT_GT(checked, 5);
    EXPECT_EQ(seen, allowed);
}

TEST(RhythmIdeaMutation, RotateWrapsTheLastStepsIntoTheBarsStart)
{
    // Bar 0 {0, 4, 12}: by 4 it becomes {0, 4, 8}, by 2 it would lose step 0.
    // Bar 1 {0, 2, 14}: by 2 it becomes {0, 2, 4}, by 4 it would lose step 0.
    const pool::PoolEntry base = [] {
        // Six degrees, three for each bar.
        pool::PoolEntry e = makeEntry(0, 2, 0, {1, 2, 3, 4, 5, 6});
        e.masks[0].onsets = steps({0, 4, 12});
        e.masks[1].onsets = steps({0, 2, 14});
        pool::finalizeEntry(e);
        return e;
    }();
    std::set<int> rotations;
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        Rng probe(seed);
        if (probe.below(10) != 7)
            continue;
        // The draw that follows the op: an even chance between a rotation of 2 and one of 4.
        const int k = probe.chance(0.5) ? 2 : 4;
        rotations.insert(k);
        for (const int bar : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", bar " << bar << ", k " << k);
            pool::PoolEntry e = base;
            Rng rng(seed);
            mutateRhythmBar(e, bar, rng);
            // The rotation applies to bar 0 only when k is 4, and to bar 1 only when k is 2;
            // otherwise the bar would lose step 0 and stays as it was. For example, bar 0 rotated
            // by 4: 12 + 4 = 16 wraps to 0, giving {0, 4, 8}.
            const bool wraps = (bar == 0) == (k == 4);
            const std::uint16_t expected = bar == 0 ? (wraps ? steps({0, 4, 8}) : steps({0, 4, 12}))
                                                    : (wraps ? steps({0, 2, 4}) : steps({0, 2, 14}));
            EXPECT_EQ(e.masks[static_cast<std::size_t>(bar)].onsets, expected);
        }
    }
    EXPECT_EQ(rotations, (std::set<int>{2, 4}));
}

TEST(RhythmIdeaMutation, DegreesFollowAddedMovedAndFirstOnsets)
{
    int added = 0;
    int moved = 0;
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        // Op 0 moves an onset; op 1 adds one.
        const std::uint32_t op = ideasOpOf(seed);
        if (op != 0 && op != 1)
            continue;
        SCOPED_TRACE(seed);
        pool::PoolEntry e = makeEntry(0, 1, steps({0, 8}), {5, 7});
        Rng rng(seed);
        mutateRhythmBar(e, 0, rng);
        const std::vector<int> at = pool::onsetSteps(e);
        if (op == 1) {
            // A new onset repeats the degree of the onset before it.
            ASSERT_EQ(at.size(), 3u);
            // A new step below 8 copies step 0's degree 5; any other new step copies step 8's
            // degree 7.
            const pool::DegreeList expected = at[1] < 8 ? pool::DegreeList{5, 5, 7} : pool::DegreeList{5, 7, 7};
            EXPECT_EQ(e.degrees, expected);
            ++added;
        } else {
            // The moved onset takes its degree along (step 0 never moves).
            EXPECT_TRUE(at == std::vector<int>({0, 7}) || at == std::vector<int>({0, 9})
                        || at == std::vector<int>({0, 8}));
            EXPECT_EQ(e.degrees, (pool::DegreeList{5, 7}));
            // Counts the seeds in which step 8 actually moved, to 7 or 9.
            moved += at[1] != 8 ? 1 : 0;
        }
    }
    EXPECT_GT(added, 0);
    EXPECT_GT(moved, 0);

    // Chords degrees are (root, type, length) triples: never re-assigned.
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        // Role 1 with two onsets and six degrees: one triple per onset.
        pool::PoolEntry chords = makeEntry(1, 1, steps({0, 8}), {0, 0, 4, 7, 0, 4});
        Rng rng(seed);
        mutateRhythmBar(chords, 0, rng);
        EXPECT_EQ(chords.degrees, (pool::DegreeList{0, 0, 4, 7, 0, 4}));
    }

    // A bar left without onsets begins on step 0, whose degree is 0 when the
    // entry had none.
    pool::PoolEntry empty = makeEntry(3, 1, 0, {});
    // Finds the first seed whose first draw is op 2, for an entry of role 3 with no onsets and no
    // degrees.
    std::uint64_t seed = 0;
    while (ideasOpOf(seed) != 2)
        ++seed;
    Rng rng(seed);
    mutateRhythmBar(empty, 0, rng);
    EXPECT_EQ(empty.masks[0].onsets, steps({0}));
    EXPECT_EQ(empty.degrees, (pool::DegreeList{0}));
}

TEST(RhythmIdeaPick, FortyDicePressesNeverRepeatOneOfTheLast32Picks)
{
    // 40 distinct 1-bar entries of role 0, and a query for a 4-bar loop.
    const pool::PoolIndex index = ideasIndex(0, 40);
    const pool::PoolQuery query = rhythmIdeaQuery(4);
    pool::RecentPicks recent;
    std::vector<std::int32_t> picks;
    for (int press = 1; press <= 40; ++press) {
        SCOPED_TRACE(press);
        // Each press is seeded anew from its press number, layer 0 and the last seed 1234.
        Rng rng(rhythmIdeaSeed(press, 0, 1234));
        const pool::RhythmIdea idea = pickRhythmIdea(index, 0, kIdeaDice, {}, query, rng, recent);
        ASSERT_TRUE(idea.valid);
        EXPECT_TRUE(idea.picked);
        EXPECT_FALSE(idea.mutated);
        // The last 32 picks at most, fewer during the first presses.
        const std::size_t window = std::min<std::size_t>(picks.size(), 32);
        EXPECT_EQ(std::find(picks.end() - static_cast<std::ptrdiff_t>(window), picks.end(), idea.bankIndex), picks.end());
        EXPECT_EQ(idea.entry, index.layers[0][static_cast<std::size_t>(idea.bankIndex)]);
        picks.push_back(idea.bankIndex);
    }
    // recent counts every pick, all 40 of them.
    EXPECT_EQ(recent.size, 40);

    // With every entry among the recent picks the pick ignores them.
    const pool::PoolIndex few = ideasIndex(0, 3);
    // Three entries over five presses: from the fourth press on every entry is recent, yet each
    // press still finds one.
    pool::RecentPicks memory;
    for (int press = 1; press <= 5; ++press) {
        Rng rng(rhythmIdeaSeed(press, 0, 0));
        EXPECT_TRUE(pickRhythmIdea(few, 0, kIdeaDice, {}, query, rng, memory).valid) << press;
    }
    EXPECT_EQ(memory.size, 5);
}

TEST(RhythmIdeaPick, SimilarAndMutateFallBackAndTheQueryKeepsTheLoopLength)
{
    // 30 one-bar entries of role 3, a present rhythm of three onsets, and a query for a 2-bar
    // loop.
    const pool::PoolIndex index = ideasIndex(3, 30);
    const pool::RhythmIdea present = ideasCurrent(makeEntry(3, 1, steps({0, 4, 9}), {0, 2, 4}));
    const pool::PoolQuery query = rhythmIdeaQuery(2);
    struct Case {
        const char* what;
        int mode;
        bool currentValid;
        bool fromBank; // else mutated
    };
    const Case cases[] = {
        {"Dice", kIdeaDice, true, true},
        {"Similar", kIdeaSimilar, true, true},
        {"Similar without a present rhythm acts as Dice", kIdeaSimilar, false, true},
        {"Mutate", kIdeaMutate, true, false},
        {"Mutate without a present rhythm acts as Dice", kIdeaMutate, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool::RecentPicks recent;
        // The same seed for every case.
        Rng rng(rhythmIdeaSeed(1, 3, 99));
        const pool::RhythmIdea idea =
            pickRhythmIdea(index, 3, c.mode, c.currentValid ? present : pool::RhythmIdea{}, query, rng, recent);
        ASSERT_TRUE(idea.valid);
        EXPECT_EQ(idea.picked, c.fromBank);
        EXPECT_EQ(idea.mutated, !c.fromBank);
        // Only bank picks carry an index and are recorded as recent; mutations get neither.
        EXPECT_EQ(idea.bankIndex >= 0, c.fromBank);
        EXPECT_EQ(recent.size, c.fromBank ? 1 : 0);
        if (!c.fromBank) {
            EXPECT_EQ(pool::validateEntry(idea.entry), "");
        }
    }

    // Only 4-bar entries for a 2-bar loop: nothing qualifies.
    const pool::PoolIndex long4 = ideasIndex(3, 10, 4);
    pool::RecentPicks recent;
    Rng rng(5);
    // The same rng and recent are reused across these calls. Ten 4-bar entries do not fit the
    // 2-bar query, while the 4-bar query accepts them.
    EXPECT_FALSE(pickRhythmIdea(long4, 3, kIdeaDice, present, query, rng, recent).valid);
    EXPECT_FALSE(pickRhythmIdea(long4, 3, kIdeaSimilar, present, query, rng, recent).valid);
    EXPECT_TRUE(pickRhythmIdea(long4, 3, kIdeaSimilar, present, rhythmIdeaQuery(4), rng, recent).valid);

    // A pool without any entry finds nothing, not even a mutation.
    const pool::PoolIndex none;
    // Even with a present rhythm, Mutate on an empty pool returns nothing valid.
    EXPECT_FALSE(pickRhythmIdea(none, 3, kIdeaMutate, present, query, rng, recent).valid);
}

TEST(RhythmIdeaPick, AMutationThatChangesNothingIsRefused)
{
    // One onset on step 0 with its accent: most steps find nothing to do.
    const pool::RhythmIdea present = ideasCurrent([] {
        pool::PoolEntry e = makeEntry(1, 1, steps({0}), {0, 0, 4});
        e.masks[0].accents = steps({0});
        pool::finalizeEntry(e);
        return e;
    }());
    // Entries exist only for layer 0, so layer 1 (Chords) has no bank to fall back on.
    const pool::PoolIndex otherLayer = ideasIndex(0, 3); // nothing for Chords to fall back on
    int refused = 0;
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        pool::RecentPicks recent;
        Rng rng(seed);
        const pool::RhythmIdea idea =
            pickRhythmIdea(otherLayer, 1, kIdeaMutate, present, rhythmIdeaQuery(1), rng, recent);
        // With no bank to fall back on, an invalid result is a refused mutation. Every valid one
        // must differ from the present rhythm in its masks or its degrees.
        if (!idea.valid) {
            ++refused;
            continue;
        }
        EXPECT_TRUE(idea.mutated);
        EXPECT_FALSE(idea.entry.masks == present.entry.masks && idea.entry.degrees == present.entry.degrees) << seed;
    }
    // At least one seed draws an op that changes nothing and is refused.
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace qv::ui
