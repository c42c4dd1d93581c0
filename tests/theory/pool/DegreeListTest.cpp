/*
 * Checks DegreeList against a std::vector used as a model through edits, resizes, copies and
 * moves. It also covers entries of an index read by parsePool that are edited, copied or moved out
 * before that index is destroyed.
 */
#include "theory/pool/DegreeList.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolWriter.h"

#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace qv::pool {
namespace {

std::vector<int8_t> values(const DegreeList& list)
{
    // Copies the list through its iterators into a vector, so each check compares element by
    // element with the model.
    return {list.begin(), list.end()};
}

std::vector<int8_t> ramp(int n)
{
    std::vector<int8_t> v(static_cast<size_t>(n));
    // Values start at -10 and rise by one. For example, n 3 gives -10, -9, -8, and the largest
    // size used, 124, ends at 113, which still fits in int8_t.
    std::iota(v.begin(), v.end(), int8_t(-10));
    return v;
}

// The list behaves like a vector of bytes across the change from inline to
// heap storage and back.
TEST(DegreeList, EditsMatchAVectorAcrossTheInlineLimit)
{
    DegreeList list;
    std::vector<int8_t> model;
    EXPECT_TRUE(list.empty());
    // 45 pushes of -20 through 24, each compared at once, so any size where the two containers
    // diverge is reported by its index.
    for (int i = 0; i < 45; ++i) {
        list.push_back(static_cast<int8_t>(i - 20));
        model.push_back(static_cast<int8_t>(i - 20));
        ASSERT_EQ(values(list), model) << i;
    }
    list.insert(list.begin() + 3, 99);
    model.insert(model.begin() + 3, 99);
    EXPECT_EQ(values(list), model);
    while (!model.empty()) {
        // The middle index comes from the model before either erase, so both containers lose the
        // same position. Erasing from the model first would halve a smaller size and, for even
        // sizes, point the list at a different element.
        list.erase(list.begin() + static_cast<long>(model.size() / 2));
        model.erase(model.begin() + static_cast<long>(model.size() / 2));
        ASSERT_EQ(values(list), model) << model.size();
    }
    EXPECT_TRUE(list.empty());

    // Grows from empty to 30 fives, then shrinks to 21 keeping them, so index 20 is the last
    // element that back reads.
    list.resize(30, 5);
    EXPECT_EQ(values(list), std::vector<int8_t>(30, 5));
    list.resize(21);
    list[20] = -3;
    EXPECT_EQ(list.back(), -3);
    list.pop_back();
    EXPECT_EQ(list.size(), 20u);
    list.assign(256, 1);
    EXPECT_EQ(list.size(), 256u);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
}

TEST(DegreeList, CopiesAndMovesOwnTheirValues)
{
    // Sizes cover empty, small, two adjacent sizes and a long list, so copies and moves run over
    // each storage form the list uses.
    for (int n : {0, 3, 20, 21, 124}) {
        const DegreeList original(ramp(n));
        DegreeList copy = original;
        EXPECT_EQ(copy, original);
        if (n > 0) {
            copy[0] = 100;
            EXPECT_NE(copy, original) << n;
            // ramp starts at -10, so an unchanged first value shows the copy did not share its
            // storage with the original.
            EXPECT_EQ(original[0], -10);
        }
        DegreeList moved = std::move(copy);
        EXPECT_EQ(moved.size(), size_t(n));
        // The moved-from list is required to be empty at every size, not just left valid.
        EXPECT_TRUE(copy.empty());
        DegreeList assigned;
        assigned = moved;
        EXPECT_EQ(assigned, moved);
        assigned = std::move(moved);
        EXPECT_EQ(assigned.size(), size_t(n));
    }
    EXPECT_EQ(DegreeList({1, 2, 3}), DegreeList(std::vector<int8_t>{1, 2, 3}));
    EXPECT_NE(DegreeList({1, 2, 3}), DegreeList({1, 2}));
}

// Long lists of a parsed index lie in the index's store; entries copied or
// moved out of it keep their values after the index is gone, and editing an
// entry inside the index changes only that entry.
TEST(DegreeList, EntriesOfAParsedIndexCanLeaveIt)
{
    PoolIndex source = testing::makeSmallIndex();
    std::vector<int8_t> longDegrees(60);
    for (size_t i = 0; i < longDegrees.size(); ++i)
        longDegrees[i] = static_cast<int8_t>(i % 12);
    PoolEntry melody = testing::makeEntry(3, 4, 0xFFFF, longDegrees);
    source.layers[3].push_back(melody);
    source.layers[3].push_back(melody);
    const std::vector<uint8_t> block = writePool(source);

    PoolEntry copied, moved;
    {
        auto [status, index] = parsePool(block.data(), block.size());
        ASSERT_EQ(status, ReadStatus::Ok);
        PoolList& list = index->layers[3];
        // Layer 3 holds the fixture's own melody at 0, then the two 60-degree copies at 1 and 2.
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[1], melody);

        list[1].degrees[0] = 11;
        list[1].degrees.push_back(4);
        EXPECT_EQ(list[1].degrees.size(), 61u);
        EXPECT_EQ(list[1].degrees[0], 11);
        EXPECT_EQ(list[2], melody) << "the neighbour in the store is untouched";

        copied = list[2];
        moved = std::move(list[2]);
        // Erasing the front shifts the edited entry to index 0 and the moved-from one to 1. The
        // edit must survive that shift.
        list.erase(list.begin()); // moves the others down
        EXPECT_EQ(list[0].degrees[0], 11);
    }
    // The parsed index died at the closing brace, so these values must live in storage that copied
    // and moved entries own.
    EXPECT_EQ(copied, melody);
    EXPECT_EQ(moved, melody);
}

} // namespace
} // namespace qv::pool
