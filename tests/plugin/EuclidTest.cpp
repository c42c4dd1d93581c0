/*
 * Checks the Euclidean rhythm generator: `bjorklund(hits, steps)` returns one byte per step,
 * nonzero for a hit, and `bjorklundRotated` shifts that pattern by an offset. Each test turns the
 * bytes into a '1'/'0' string with `text` and compares strings. The tests cover fixed expected
 * patterns, a sweep that proves even spacing, and rotation.
 */
#include "plugin/Euclid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv {
namespace {

// Maps each nonzero byte to '1' and each zero byte to '0', so failures print as readable patterns.
std::string text(const std::vector<uint8_t>& pattern)
{
    std::string s;
    for (uint8_t v : pattern)
        s += v ? '1' : '0';
    return s;
}

TEST(Euclid, Patterns)
{
    struct Case {
        int hits, steps;
        const char* expected;
    };
    // Edge rows: hits of 0 or below give all rests, hits at or above steps give all hits, and
    // steps of 0 or below give an empty pattern whatever the hit count.
    const Case cases[] = {
        {3, 8, "10010010"},
        {5, 8, "10110110"},
        {0, 4, "0000"},
        {-2, 3, "000"},
        {4, 4, "1111"},
        {6, 4, "1111"},
        {2, 0, ""},
        {2, -5, ""},
        {1, 4, "1000"},
        {5, 12, "101001010010"},
        {7, 16, "1010100101010010"},
        {13, 24, "101010101011010101010110"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(bjorklund(c.hits, c.steps)), c.expected) << c.hits << "/" << c.steps;
}

// Every pattern starts on a hit and is a rotation of the maximally even
// pattern, the one that hits step i when i * hits mod steps < hits.
TEST(Euclid, PatternsAreMaximallyEven)
{
    for (int steps = 1; steps <= 32; ++steps) {
        for (int hits = 1; hits < steps; ++hits) {
            std::string even;
            for (int i = 0; i < steps; ++i)
                even += (i * hits) % steps < hits ? '1' : '0';
            const std::string got = text(bjorklund(hits, steps));
            ASSERT_EQ(got.size(), size_t(steps));
            EXPECT_EQ(got[0], '1') << hits << "/" << steps;
            // Any rotation of `even` appears inside `even + even`, so finding `got` there proves
            // it is a rotation.
            EXPECT_NE((even + even).find(got), std::string::npos) << hits << "/" << steps;
        }
    }
}

TEST(Euclid, Rotation)
{
    // A positive offset moves the pattern right: 10010010 by 1 gives 01001001. Offsets -1, 7 and
    // -9 all give the same result, 16 is a full turn, and zero steps stays empty.
    EXPECT_EQ(text(bjorklundRotated(3, 8, 1)), "01001001");
    EXPECT_EQ(text(bjorklundRotated(3, 8, -1)), "00100101");
    EXPECT_EQ(text(bjorklundRotated(3, 8, 7)), "00100101");
    EXPECT_EQ(text(bjorklundRotated(3, 8, -9)), "00100101");
    EXPECT_EQ(text(bjorklundRotated(3, 8, 16)), "10010010");
    EXPECT_EQ(text(bjorklundRotated(3, 0, 2)), "");
}

} // namespace
} // namespace qv
