#include "theory/pool/PoolQuery.h"

#include "plugin/Rng.h"
#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::pool {
namespace {

using testing::makeEntry;

// A layer of many entries of every length with varied onsets, so that the
// weights differ and the avoided picks matter; enough of them that a block
// of the first pass holds several, and some without onsets.
PoolIndex variedIndex()
{
    PoolIndex index;
    Rng rng(17);
    for (int i = 0; i < 20000; ++i) {
        const auto bars = static_cast<uint8_t>(1u << rng.below(4));
        auto onsets = static_cast<uint16_t>(rng.next64() & rng.next64());
        if (onsets == 0 || i % 7 == 3)
            onsets = i % 7 == 3 ? 0 : 1;
        index.layers[1].push_back(makeEntry(1, bars, onsets, std::vector<int8_t>(16, 0)));
    }
    return index;
}

// A prepared pick gives exactly the picks and draws of pickRandom with the
// same query and recent picks, over the entries and over the pick lists.
TEST(PreparedPick, DrawsAsPickRandomDoes)
{
    const PoolIndex plain = variedIndex();
    PoolIndex index = variedIndex();
    buildScanIndex(index);
    std::vector<PoolQuery> queries(5);
    queries[1].targetDensity = 90;
    queries[1].barsMask = 0x06;
    queries[2].reference = &plain.layers[1][5];
    queries[2].maxOverlap = 3;
    queries[2].targetSyncopation = 40;
    queries[3].targetDensity = 200; // entries without onsets count too
    queries[3].onsetsMin = 0;
    queries[4].targetDensity = 30;
    queries[4].onsetsMin = 3;
    queries[4].onsetsMax = 20;

    for (size_t q = 0; q < queries.size(); ++q) {
        const PreparedPick overIndex(plain, 1, queries[q]);
        const PreparedPick overScan(index, 1, queries[q]);
        Rng expected(q + 1);
        Rng a(q + 1);
        Rng b(q + 1);
        RecentPicks recent;
        recent.window = 8;
        for (int draw = 0; draw < 40; ++draw) {
            const RecentPicks* avoid = draw % 3 == 2 ? nullptr : &recent;
            const int32_t want = pickRandom(index, 1, queries[q], expected, avoid);
            EXPECT_EQ(overIndex.draw(a, avoid), want) << q << " " << draw;
            EXPECT_EQ(overScan.draw(b, avoid), want) << q << " " << draw;
            EXPECT_EQ(a.state(), expected.state());
            EXPECT_EQ(b.state(), expected.state());
            if (want >= 0)
                recent.record(want);
        }
    }
}

TEST(PreparedPick, NothingToDrawFromDrawsNothing)
{
    const PoolIndex index = variedIndex();
    for (const int layer : {0, -1, kPoolLayers}) {
        const PreparedPick pick(index, layer, PoolQuery{});
        Rng rng(3);
        const uint64_t before = rng.state();
        EXPECT_EQ(pick.draw(rng, nullptr), -1);
        EXPECT_EQ(rng.state(), before);
    }
}

} // namespace
} // namespace qv::pool
