#include "theory/patterns/StepString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::gen {
namespace {

std::string walk(std::string_view steps)
{
    std::string out;
    forEachStepHit(steps, [&](int position, int held, char letter) {
        out += std::to_string(position) + letter + std::to_string(held) + " ";
    });
    return out;
}

TEST(StepString, HitsWithTheirHolds)
{
    EXPECT_EQ(walk("X---x-o."), "0X4 4x2 6o1 ");
    // A hold after a rest or at the start follows no hit; a hold runs to the end.
    EXPECT_EQ(walk("--x.--X---"), "2x1 6X4 ");
    EXPECT_EQ(walk("y2"), "0y1 121 "); // any other letter is a hit
    EXPECT_EQ(walk(""), "");
    EXPECT_EQ(walk(".-.-"), "");
}

TEST(StepString, CursorStopsWhereTheCallerStops)
{
    StepHitCursor cursor("x--X.o");
    StepHit hit;
    ASSERT_TRUE(cursor.next(hit));
    EXPECT_EQ(hit.position, 0);
    EXPECT_EQ(hit.steps, 3);
    EXPECT_EQ(hit.letter, 'x');
    ASSERT_TRUE(cursor.next(hit));
    EXPECT_EQ(hit.position, 3);
    EXPECT_EQ(hit.steps, 1);
    ASSERT_TRUE(cursor.next(hit));
    EXPECT_EQ(hit.letter, 'o');
    EXPECT_FALSE(cursor.next(hit));
    EXPECT_FALSE(cursor.next(hit));
}

} // namespace
} // namespace qv::gen
