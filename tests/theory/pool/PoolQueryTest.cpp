// Queries and picks on the pattern pool: the filter, the hashes and the
// distance, the weighted and the similar pick (checked against a plain
// two-pass model, over hand-made layers and the embedded pool), and the
// single-step helpers.

#include "plugin/Rng.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"

#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <memory>
#include <set>
#include <vector>

namespace qv::pool {
namespace {

using testing::makeEntry;
using testing::steps;

bool sameState(const Rng& a, const Rng& b)
{
    return a.state() == b.state() && a.inc() == b.inc();
}

RecentPicks ringOf(std::initializer_list<int32_t> picks, int32_t window)
{
    RecentPicks ring;
    ring.window = window;
    for (int32_t p : picks)
        ring.record(p);
    return ring;
}

// The weighted pick exactly as described: two passes in list order over the
// matching entries outside the ring, weights in 32-bit integers.
int32_t modelPick(const PoolList& entries, const PoolQuery& q, Rng& rng, const RecentPicks* recent)
{
    auto excluded = [&](int32_t i) {
        if (recent == nullptr)
            return false;
        for (int k = 0; k < std::min(recent->size, recent->window); ++k)
            if (recent->slots[static_cast<size_t>((recent->head - 1 - k + 64) % 64)] == i)
                return true;
        return false;
    };
    auto weight = [&](const PoolEntry& e) {
        uint32_t w = 1024;
        if (q.targetDensity >= 0)
            w = 262144u / static_cast<uint32_t>((e.density - q.targetDensity) * (e.density - q.targetDensity) + 256);
        if (q.targetSyncopation >= 0)
            w = w * 256u
                / static_cast<uint32_t>((e.syncopation - q.targetSyncopation) * (e.syncopation - q.targetSyncopation)
                                        + 256);
        if (q.targetEnergy >= 0)
            w = w * 256u / static_cast<uint32_t>((e.energy - q.targetEnergy) * (e.energy - q.targetEnergy) + 256);
        if (q.reference != nullptr)
            w = w * 4u / static_cast<uint32_t>(onsetOverlap(e, *q.reference, std::max(q.overlapBars, 1)) + 4);
        return w == 0 ? 1u : w;
    };
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (matchesQuery(entries[i], q) && !excluded(static_cast<int32_t>(i)))
            total += weight(entries[i]);
    if (total == 0)
        return -1;
    uint64_t r = rng.next64() % total;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!matchesQuery(entries[i], q) || excluded(static_cast<int32_t>(i)))
            continue;
        const uint32_t w = weight(entries[i]);
        if (r < w)
            return static_cast<int32_t>(i);
        r -= w;
    }
    return -1;
}

// Runs the same pick through the model, over an index without pick lists and
// over a copy with them, and checks that they agree on the index and on the
// generator afterwards.
void expectSamePick(const PoolIndex& index, const PoolIndex& listed, int layer, const PoolQuery& q, uint64_t seed,
                    const RecentPicks* recent, int32_t* picked = nullptr)
{
    ASSERT_EQ(index.scanIndex(), nullptr);
    ASSERT_NE(listed.scanIndex(), nullptr);
    Rng model(seed), direct(seed), lists(seed);
    const int32_t expected = modelPick(index.layers[static_cast<size_t>(layer)], q, model, recent);
    EXPECT_EQ(pickRandom(index, layer, q, direct, recent), expected) << "layer " << layer << " seed " << seed;
    EXPECT_EQ(pickRandom(listed, layer, q, lists, recent), expected) << "layer " << layer << " seed " << seed;
    EXPECT_TRUE(sameState(direct, model));
    EXPECT_TRUE(sameState(lists, model));
    if (picked != nullptr)
        *picked = expected;
}

TEST(PoolQuery, RecentRingKeepsTheNewest64)
{
    RecentPicks ring;
    ring.window = 64;
    for (int32_t i = 0; i < 70; ++i)
        ring.record(100 + i);
    EXPECT_EQ(ring.size, 64);
    EXPECT_EQ(ring.head, 6);
    EXPECT_EQ(ring.slots[5], 169); // newest
    EXPECT_EQ(ring.slots[6], 106); // oldest kept
}

TEST(PoolQuery, HashesFollowTheirChains)
{
    PoolEntry e = makeEntry(3, 2, steps({0, 4}), {1, 3, 3, 0});
    e.masks[1].accents = steps({4});
    finalizeEntry(e);

    uint64_t h = hashCombine(0x504F4F4C, 3 * 256 + 2);
    for (int i = 0; i < 2; ++i) {
        const auto& m = e.masks[static_cast<size_t>(i)];
        h = hashCombine(h, uint64_t{m.onsets} * 65536 + m.accents);
        h = hashCombine(h, uint64_t{m.holds} * 0x100000000ull + uint64_t{m.ghosts} * 65536 + m.doubles);
    }
    EXPECT_EQ(rhythmHash(e), h);
    uint64_t c = hashCombine(0x434F4E54, 4);
    for (uint64_t d : {2u, 1u, 0u}) // up, same, down
        c = hashCombine(c, d);
    EXPECT_EQ(shapeHash(e), hashCombine(h, c));

    // The shape hash sees the up/down moves, not the values.
    PoolEntry sameShape = makeEntry(3, 2, steps({0, 4}), {-2, 5, 5, 4});
    sameShape.masks[1].accents = steps({4});
    finalizeEntry(sameShape);
    EXPECT_EQ(shapeHash(sameShape), shapeHash(e));
    PoolEntry otherShape = makeEntry(3, 2, steps({0, 4}), {1, 3, 4, 0});
    otherShape.masks[1].accents = steps({4});
    finalizeEntry(otherShape);
    EXPECT_EQ(rhythmHash(otherShape), rhythmHash(e));
    EXPECT_NE(shapeHash(otherShape), shapeHash(e));
    // The role is part of the rhythm.
    PoolEntry bass = e;
    bass.role = 0;
    EXPECT_NE(rhythmHash(bass), rhythmHash(e));
}

TEST(PoolQuery, OverlapRepeatsTheShorterRhythm)
{
    const PoolEntry one = makeEntry(0, 1, steps({0, 4, 8}), {0, 0, 0});
    PoolEntry four = makeEntry(0, 4, steps({0, 8}), {0, 0, 0, 0, 0, 0, 0, 0});
    four.masks[2].onsets = steps({4, 8, 12});
    EXPECT_EQ(onsetOverlap(one, four, 4), 2 + 2 + 2 + 2);
    EXPECT_EQ(onsetOverlap(four, one, 3), 2 + 2 + 2);
    EXPECT_EQ(onsetOverlap(one, four, 1), 2);
    EXPECT_EQ(onsetOverlap(one, four, 0), 0);
    EXPECT_EQ(onsetOverlap(one, four, -3), 0);
    EXPECT_EQ(onsetOverlap(one, four, 8), 2 * onsetOverlap(one, four, 4));

    // A huge bar count is summed by whole cycles and saturates instead of
    // overflowing.
    EXPECT_EQ(onsetOverlap(one, one, INT_MAX), INT_MAX);
    EXPECT_EQ(onsetOverlap(one, four, 1'000'000'001), 2 * 1'000'000'001);

    // Odd bar counts (not in the pool, but allowed in a hand-made entry)
    // repeat over lcm(3, 2) = 6 bars; the cycle sum matches a plain count.
    PoolEntry three = makeEntry(0, 3, steps({0}), {0, 0, 0});
    three.masks[1].onsets = steps({0, 2});
    PoolEntry two = makeEntry(0, 2, steps({0, 2}), {0, 0, 0, 0});
    two.masks[1].onsets = steps({2});
    for (int n : {5, 6, 7, 13, 601}) {
        int plain = 0;
        for (int i = 0; i < n; ++i)
            plain += std::popcount(static_cast<unsigned>(three.masks[static_cast<size_t>(i % 3)].onsets
                                                         & two.masks[static_cast<size_t>(i % 2)].onsets));
        EXPECT_EQ(onsetOverlap(three, two, n), plain) << n;
    }
}

TEST(PoolQuery, MatchesQueryTestsEachCondition)
{
    const PoolEntry e = makeEntry(0, 2, steps({0, 3, 8, 11}), {0, 1, 2, 3, 0, 1, 2, 3}); // 8 onsets
    const PoolEntry ref = makeEntry(0, 1, steps({0, 8}), {0, 0});                         // 2 per bar shared
    PoolEntry silent; // hand-made, no onsets
    silent.bars = 4;

    struct Case {
        const char* what;
        const PoolEntry* entry;
        PoolQuery query;
        bool matches;
    };
    PoolQuery q;
    std::vector<Case> cases;
    cases.push_back({"defaults", &e, q, true});
    q.barsMask = 0;
    cases.push_back({"empty bars mask", &e, q, false});
    q.barsMask = 0x0D; // 1, 4, 8 bars
    cases.push_back({"length not allowed", &e, q, false});
    q = PoolQuery{};
    q.densityMin = static_cast<uint8_t>(e.density + 1);
    cases.push_back({"density below range", &e, q, false});
    q.densityMin = e.density;
    q.densityMax = e.density;
    cases.push_back({"density at both ends", &e, q, true});
    q = PoolQuery{};
    q.syncopationMax = static_cast<uint8_t>(e.syncopation - 1);
    cases.push_back({"syncopation above range", &e, q, false});
    q = PoolQuery{};
    q.energyMin = 255;
    cases.push_back({"energy below range", &e, q, false});
    q = PoolQuery{};
    q.onsetsMax = 7;
    cases.push_back({"too many onsets", &e, q, false});
    q.onsetsMin = 8;
    q.onsetsMax = 8;
    cases.push_back({"onset count at both ends", &e, q, true});
    q = PoolQuery{};
    cases.push_back({"no onset, at least one asked", &silent, q, false});
    q.onsetsMin = 0;
    cases.push_back({"no onset, no onset limit", &silent, q, true});
    q = PoolQuery{};
    q.reference = &ref;
    q.maxOverlap = 7;
    cases.push_back({"overlap 8 over 4 bars", &e, q, false});
    q.maxOverlap = 8;
    cases.push_back({"overlap at the limit", &e, q, true});
    q.maxOverlap = 1;
    q.overlapBars = 0; // counts as 1 bar: overlap 2
    cases.push_back({"overlap over one bar", &e, q, false});
    q.maxOverlap = INT_MAX;
    cases.push_back({"reference without limit", &e, q, true});

    for (const Case& c : cases)
        EXPECT_EQ(matchesQuery(*c.entry, c.query), c.matches) << c.what;
}

TEST(PoolQuery, EntryDistance)
{
    // A 2-bar entry whose second bar repeats the first is 24 from the 1-bar
    // one: same rhythm and features, one step in length.
    const PoolEntry one = makeEntry(3, 1, steps({0, 6, 8}), {0, 2, 4});
    const PoolEntry two = makeEntry(3, 2, steps({0, 6, 8}), {0, 0, 0, 4, 4, 4});
    ASSERT_EQ(one.density, two.density);
    ASSERT_EQ(one.contour, two.contour);
    EXPECT_EQ(entryDistance(one, two, 3), 24);
    EXPECT_EQ(entryDistance(two, one, 3), 24);
    EXPECT_EQ(entryDistance(one, one, 3), 0);

    // 8 bars against 1: 3 length steps.
    const PoolEntry eight = makeEntry(3, 8, steps({0, 6, 8}), std::vector<int8_t>(24, 1));
    EXPECT_EQ(entryDistance(one, eight, 3), 72 + 2 * std::abs(one.contour - eight.contour));

    // Onsets: one differing step in each of 2 bars is 16 x 2 / 2; the
    // feature bytes add a truncated quarter of their differences.
    PoolEntry a = makeEntry(0, 2, steps({0, 8}), {0, 0, 0, 0});
    PoolEntry b = makeEntry(0, 2, steps({0, 8, 10}), {0, 0, 0, 0, 0, 0});
    a.density = 10;
    b.density = 13; // 3 / 4 = 0 alone
    a.syncopation = b.syncopation = 40;
    a.energy = 100;
    b.energy = 91; // (3 + 9) / 4 = 3 with the density
    EXPECT_EQ(entryDistance(a, b, 0), 16 + 3);

    // The contour counts twice, except for the Chords layer.
    PoolEntry up = makeEntry(1, 1, steps({0, 8}), {0, 2, 7});
    PoolEntry down = up;
    up.contour = 5;
    down.contour = -2;
    EXPECT_EQ(entryDistance(up, down, 0), 14);
    EXPECT_EQ(entryDistance(up, down, 1), 0);
}

class PickOnSmallLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bass: six 1-bar entries of increasing density, two 2-bar ones and
        // two with lengths no query accepts.
        for (int n = 1; n <= 6; ++n) {
            std::vector<int8_t> degrees(static_cast<size_t>(n), 0);
            uint16_t mask = 0;
            for (int k = 0; k < n; ++k)
                mask = static_cast<uint16_t>(mask | 1u << (2 * k));
            index.layers[0].push_back(makeEntry(0, 1, mask, degrees));
        }
        index.layers[0].push_back(makeEntry(0, 2, steps({0, 7}), {0, 1, 2, 3}));
        PoolEntry odd = makeEntry(0, 3, steps({0}), {0, 0, 0});
        index.layers[0].push_back(odd);
        odd.bars = 0;
        index.layers[0].push_back(odd);
        index.layers[0].push_back(makeEntry(0, 2, steps({4, 12}), {0, 1, 2, 3}));
        listed = testing::withScanIndex(index);
    }

    PoolIndex index;
    PoolIndex listed; // the same entries, with pick lists
};

TEST_F(PickOnSmallLayer, NothingQualifiesWithoutADraw)
{
    PoolQuery q;
    q.barsMask = 0;
    const RecentPicks all = ringOf({0, 1, 2, 3, 4, 5, 6, 9}, 8);
    PoolQuery oneBar;
    oneBar.barsMask = 1;
    const RecentPicks oneBarRing = ringOf({5, 4, 3, 2, 1, 0}, 6);
    struct Case {
        const char* what;
        int layer;
        const PoolQuery& query;
        const RecentPicks* recent;
    };
    const PoolQuery defaults;
    for (const Case& c : {Case{"empty bars mask", 0, q, nullptr}, Case{"empty layer", 2, defaults, nullptr},
                          Case{"layer out of range", 4, defaults, nullptr}, Case{"negative layer", -1, defaults, nullptr},
                          Case{"every index recent", 0, defaults, &all},
                          Case{"every 1-bar index recent", 0, oneBar, &oneBarRing}}) {
        Rng rng(7), lists(7);
        const Rng before(7);
        EXPECT_EQ(pickRandom(index, c.layer, c.query, rng, c.recent), -1) << c.what;
        EXPECT_EQ(pickRandom(listed, c.layer, c.query, lists, c.recent), -1) << c.what;
        EXPECT_TRUE(sameState(rng, before)) << c.what;
        EXPECT_TRUE(sameState(lists, before)) << c.what;
    }
    // With window 0 the full ring excludes nothing.
    RecentPicks open = all;
    open.window = 0;
    Rng rng(7);
    EXPECT_NE(pickRandom(index, 0, defaults, rng, &open), -1);
}

TEST_F(PickOnSmallLayer, UniformWithoutTargets)
{
    // Eight entries qualify (lengths 3 and 0 never do), each weighing 1024:
    // one next64 over 8 x 1024 decides.
    const std::vector<int32_t> qualifying = {0, 1, 2, 3, 4, 5, 6, 9};
    std::set<int32_t> seen;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Rng rng(seed), copy(seed);
        const int32_t got = pickRandom(index, 0, PoolQuery{}, rng, nullptr);
        EXPECT_EQ(got, qualifying[static_cast<size_t>(copy.next64() % (8 * 1024) / 1024)]);
        EXPECT_TRUE(sameState(rng, copy));
        seen.insert(got);
    }
    EXPECT_EQ(seen.size(), qualifying.size());
}

TEST(PickRandom, DensityTargetWeights)
{
    // A target equal to the entry's density weighs 1024, as no target does;
    // 16 apart gives 262144 / 512 = 512.
    PoolIndex two;
    PoolEntry a = makeEntry(0, 1, steps({0}), {0});
    PoolEntry b = a;
    a.density = 100;
    b.density = 116;
    two.layers[0] = {a, b};
    PoolQuery q;
    q.targetDensity = 100;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        Rng rng(seed), copy(seed);
        const int32_t expected = copy.next64() % 1536 < 1024 ? 0 : 1;
        EXPECT_EQ(pickRandom(two, 0, q, rng, nullptr), expected) << seed;
    }
}

TEST_F(PickOnSmallLayer, RecentWindowAvoidsOnlyTheNewest)
{
    PoolQuery q;
    q.barsMask = 1; // indices 0..5
    // Window 4 over six recorded picks: 5, 4, 3, 2 are avoided, 1 and 0 not.
    const RecentPicks ring = ringOf({0, 1, 2, 3, 4, 5}, 4);
    std::set<int32_t> seen;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        int32_t picked = -1;
        expectSamePick(index, listed, 0, q, seed, &ring, &picked);
        seen.insert(picked);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

TEST_F(PickOnSmallLayer, TargetsAndReferenceMatchTheModel)
{
    const PoolEntry ref = makeEntry(0, 1, steps({0, 2, 4}), {0, 0, 0});
    std::vector<PoolQuery> queries(5);
    queries[0].targetDensity = 40;
    queries[1].targetDensity = 0;
    queries[1].targetSyncopation = 255;
    queries[1].targetEnergy = 255; // weights truncate to 0 and count as 1
    queries[2].reference = &ref;
    queries[2].overlapBars = 2;
    queries[3].reference = &ref;
    queries[3].maxOverlap = 4;
    queries[3].targetEnergy = 30;
    queries[4].barsMask = 0x0A;
    queries[4].onsetsMin = 2;
    queries[4].onsetsMax = 4;
    // A ring may repeat an index and hold indices that do not qualify or lie
    // outside the layer.
    const RecentPicks messy = ringOf({3, 3, -1, 1000, 7, 2, 9}, 64);
    for (const PoolQuery& q : queries)
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            expectSamePick(index, listed, 0, q, seed, nullptr);
            expectSamePick(index, listed, 0, q, seed, &messy);
        }
}

TEST_F(PickOnSmallLayer, PickListsMoveWithTheIndexAndStandOnlyForTheirEntries)
{
    // A moved index keeps its lists; the source is left without.
    PoolIndex moved(std::move(listed));
    EXPECT_EQ(listed.scanIndex(), nullptr);
    ASSERT_NE(moved.scanIndex(), nullptr);
    PoolQuery q;
    q.targetDensity = 60;
    for (uint64_t seed = 1; seed <= 20; ++seed)
        expectSamePick(index, moved, 0, q, seed, nullptr);

    // Once a layer's list changes its lists no longer stand for it: picks
    // reach the new entry exactly as over a plain list.
    const PoolEntry added = makeEntry(0, 1, steps({0, 1, 2, 3, 4, 5, 6, 7}), std::vector<int8_t>(8, 0));
    moved.layers[0].push_back(added);
    index.layers[0].push_back(added);
    const auto last = static_cast<int32_t>(index.layers[0].size() - 1);
    bool reached = false;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        int32_t picked = -1;
        expectSamePick(index, moved, 0, q, seed, nullptr, &picked);
        reached |= picked == last;
    }
    EXPECT_TRUE(reached);

    // A build asked to stop leaves the index without lists, old ones too.
    std::stop_source stop;
    stop.request_stop();
    buildScanIndex(moved, stop.get_token());
    EXPECT_EQ(moved.scanIndex(), nullptr);
    buildScanIndex(moved);
    EXPECT_NE(moved.scanIndex(), nullptr);
}

TEST(PickRandomOnTheEmbeddedPool, MatchesTheModel)
{
    const EmbeddedBlock block = embeddedPoolData();
    auto [status, index] = parsePool(block.data, block.size);
    ASSERT_EQ(status, ReadStatus::Ok);
    const PoolIndex listed = testing::withScanIndex(*index);

    // Bank-like draws of a dozen rhythms per layer, each avoiding the
    // previous ones, under queries that use every condition and weight.
    for (int layer = 0; layer < kPoolLayers; ++layer) {
        const PoolEntry& ref = index->layers[static_cast<size_t>(layer)][123];
        std::vector<PoolQuery> queries(5);
        queries[0].barsMask = 0x07;
        queries[0].targetDensity = 102;
        queries[1].barsMask = 0x01;
        queries[1].densityMin = 40;
        queries[1].densityMax = 120;
        queries[1].targetSyncopation = 200;
        queries[1].targetEnergy = 10;
        queries[2].onsetsMin = 4;
        queries[2].onsetsMax = 12;
        queries[2].reference = &ref;
        queries[2].overlapBars = 2;
        queries[2].maxOverlap = 3;
        queries[3].barsMask = 0x08;
        queries[3].reference = &ref;
        queries[3].targetEnergy = 255;
        queries[4].barsMask = 0x0E;
        queries[4].syncopationMin = 100;
        queries[4].targetDensity = 30;
        for (size_t k = 0; k < queries.size(); ++k) {
            RecentPicks ring;
            ring.window = 12;
            for (int draw = 0; draw < 12; ++draw) {
                int32_t picked = -1;
                expectSamePick(*index, listed, layer, queries[k], 1000 * layer + 100 * k + draw, &ring, &picked);
                ASSERT_GE(picked, 0) << "layer " << layer << " query " << k;
                EXPECT_TRUE(matchesQuery(index->layers[static_cast<size_t>(layer)][static_cast<size_t>(picked)],
                                         queries[k]));
                ring.record(picked);
            }
        }
    }
}

TEST(PickSimilar, DrawsAmongTheNearestOtherShapes)
{
    PoolIndex index;
    auto& layer = index.layers[3];
    const PoolEntry ref = makeEntry(3, 1, steps({0, 4, 8, 12}), {0, 2, 4, 2});
    layer.push_back(ref);                                                  // 0: the reference itself
    layer.push_back(makeEntry(3, 1, steps({0, 4, 8, 12}), {1, 3, 5, 3}));  // 1: same shape
    layer.push_back(makeEntry(3, 1, steps({0, 4, 8, 14}), {0, 2, 4, 2}));  // 2: one step moved
    layer.push_back(makeEntry(3, 1, steps({0, 4, 8, 12}), {0, 2, 4, 5}));  // 3: shape differs
    layer.push_back(makeEntry(3, 2, steps({0, 4, 8, 12}), std::vector<int8_t>(8, 0))); // 4: longer, flat

    // Nearest first: the other contour (4), the longer rhythm (24 + 4), the
    // moved step (32 for the onsets plus the feature bytes).
    const int d2 = entryDistance(ref, layer[2], 3);
    const int d3 = entryDistance(ref, layer[3], 3);
    const int d4 = entryDistance(ref, layer[4], 3);
    ASSERT_LT(d3, d4);
    ASSERT_LT(d4, d2);
    const std::vector<int32_t> nearestFirst = {3, 4, 2};
    std::set<int32_t> seen;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Rng rng(seed), copy(seed);
        const int32_t got = pickSimilar(index, 3, ref, rng, nullptr);
        EXPECT_EQ(got, nearestFirst[copy.below(3)]);
        EXPECT_TRUE(sameState(rng, copy));
        seen.insert(got);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4}));

    // The recent ring removes candidates; nothing left gives -1 without a
    // draw, as does an empty layer.
    const RecentPicks ring = ringOf({2, 3, 4}, 3);
    Rng rng(5);
    const Rng before(5);
    EXPECT_EQ(pickSimilar(index, 3, ref, rng, &ring), -1);
    EXPECT_EQ(pickSimilar(index, 0, ref, rng, nullptr), -1);
    EXPECT_EQ(pickSimilar(index, 7, ref, rng, nullptr), -1);
    EXPECT_TRUE(sameState(rng, before));
}

TEST(PickSimilar, KeepsTheEightNearestEarlierFirst)
{
    // Twelve entries at distances 16 x (number of moved steps); entries 0..5
    // and 6..11 pair up at equal distances. The eight kept are the six
    // nearest pairs' members in order, earlier index first among equals.
    PoolIndex index;
    const PoolEntry ref = makeEntry(2, 1, steps({0, 2, 4, 6, 8, 10}), {0, 1, 2, 3, 4, 5});
    std::vector<int8_t> degrees = {0, 1, 2, 3, 4, 5};
    for (int copy = 0; copy < 2; ++copy) {
        for (int moved = 1; moved <= 6; ++moved) {
            uint16_t mask = steps({0, 2, 4, 6, 8, 10});
            for (int k = 0; k < moved; ++k)
                mask = static_cast<uint16_t>((mask & ~(1u << (2 * k))) | 1u << (2 * k + 1));
            PoolEntry e = makeEntry(2, 1, mask, degrees);
            // Same features as the reference, so only the onsets count.
            e.density = ref.density;
            e.syncopation = ref.syncopation;
            e.energy = ref.energy;
            e.contour = ref.contour;
            index.layers[2].push_back(e);
        }
    }
    const std::vector<int32_t> kept = {0, 6, 1, 7, 2, 8, 3, 9};
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rng rng(seed), copy(seed);
        EXPECT_EQ(pickSimilar(index, 2, ref, rng, nullptr), kept[copy.below(8)]);
    }
}

TEST(PoolQuery, RandomOnsetStep)
{
    Rng rng(3);
    const Rng before(3);
    EXPECT_EQ(randomOnsetStep(0, rng, true), -1);
    EXPECT_TRUE(sameState(rng, before)); // an empty mask draws nothing

    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Rng a(seed), b(seed), copy(seed);
        EXPECT_EQ(randomOnsetStep(0x0001, a, false), -1);
        EXPECT_EQ(randomOnsetStep(0x0001, b, true), 0);
        copy.below(1); // both drew once
        EXPECT_TRUE(sameState(a, copy));
        EXPECT_TRUE(sameState(b, copy));
    }

    const uint16_t mask = steps({0, 3, 7, 15});
    const int ordered[4] = {0, 3, 7, 15};
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rng rng2(seed), copy(seed);
        const int k = static_cast<int>(copy.below(4));
        EXPECT_EQ(randomOnsetStep(mask, rng2, false), k == 0 ? -1 : ordered[k]);
    }
}

TEST(PoolQuery, OnsetSteps)
{
    EXPECT_EQ(onsetSteps(makeEntry(0, 2, steps({0, 8}), {0, 0, 0, 0})), (std::vector<int>{0, 8, 16, 24}));
    PoolEntry e = makeEntry(3, 8, steps({15}), std::vector<int8_t>(8, 0));
    e.masks[7].onsets = steps({0, 15});
    EXPECT_EQ(onsetSteps(e), (std::vector<int>{15, 31, 47, 63, 79, 95, 111, 112, 127}));
    PoolEntry none;
    none.bars = 0;
    EXPECT_TRUE(onsetSteps(none).empty());
}

} // namespace
} // namespace qv::pool
