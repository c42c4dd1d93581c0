#include "tests/support/EditModelFixtures.h"
#include "ui/clip_editor/LanePoints.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qv::ui {
namespace {

TEST(LanePoints, ValueFromYRunsFromTheTopMarginToTheBottomMargin)
{
    struct Case {
        double y;
        int32_t max;
        int32_t value;
    };
    // A 100 px lane: the axis spans y 4..96.
    for (const Case& c : {Case{4.0, kBendMaxValue, 16383}, Case{96.0, kBendMaxValue, 0},
                          Case{50.0, kBendMaxValue, 8192}, // 8191.5, away from zero
                          Case{0.0, kBendMaxValue, 16383}, Case{100.0, kBendMaxValue, 0},
                          Case{50.0, kCcMaxValue, 64}, Case{4.0, kCcMaxValue, 127}})
        EXPECT_EQ(laneValueFromY(c.y, 100.0, c.max), c.value) << "y " << c.y << " max " << c.max;

    // A lane too flat for its margins still has a one-pixel axis.
    EXPECT_EQ(laneValueFromY(4.0, 6.0, kCcMaxValue), 127);
    EXPECT_EQ(laneValueFromY(5.0, 6.0, kCcMaxValue), 0);
    // Every value comes back from its own y.
    for (int32_t v = 0; v <= kCcMaxValue; ++v)
        EXPECT_EQ(laneValueFromY(laneYFromValue(v, 36.0, kCcMaxValue), 36.0, kCcMaxValue), v);
}

TEST(LanePoints, CollectRangeTakesTheFilteredPointsRelativeToTheRangeStart)
{
    const auto model = test::modelOfLanes({{0.5, 9000, 1}, {0.75, 100, 2}, {1.0, 10000, 1}, {1.5, 11000, 1}},
                                       {{0.5, 1, 20, 1}, {0.75, 74, 30, 1}, {1.0, 74, 40, 2}});
    struct Case {
        const char* what;
        double a, b;
        LaneFilter filter;
        std::vector<BendPoint> bends;
        std::vector<CcPoint> ccs;
        double span;
    };
    const std::vector<Case> cases = {
        {"bends of channel 1, range reversed", 1.0, 0.5, {true, false, -1, 1}, {{0.0, 9000, 1}, {0.5, 10000, 1}}, {},
         0.5},
        {"bends of any channel", 0.5, 1.0, {true, false, -1, 0},
         {{0.0, 9000, 1}, {0.25, 100, 2}, {0.5, 10000, 1}}, {}, 0.5},
        {"nothing in the range", 2.0, 3.0, {true, true, -1, 0}, {}, {}, 0.0},
        {"controller 74 leaves CC 1 out", 0.0, 1.0, {false, true, 74, 0}, {}, {{0.75, 74, 30, 1}, {1.0, 74, 40, 2}},
         1.0},
        {"a range below 0 starts at 0", -1.0, 0.5, {false, true, 1, 1}, {}, {{0.5, 1, 20, 1}}, 0.5},
    };
    for (const Case& c : cases) {
        const LaneClipboard got = collectLaneRange(model, c.a, c.b, c.filter);
        EXPECT_EQ(got.bends, c.bends) << c.what;
        EXPECT_EQ(got.ccs, c.ccs) << c.what;
        EXPECT_DOUBLE_EQ(got.span, c.span) << c.what;
    }
}

TEST(LanePoints, ControllerRampReplacesOnlyItsStreamBetweenTheEnds)
{
    const std::vector<CcPoint> ccs = {{0.5, 74, 10, 1}, {0.5, 1, 11, 1}, {0.5, 74, 12, 2}, {2.0, 74, 13, 1}};
    // Ends given right to left: the ramp still runs from the earlier one.
    const auto out = shapeCcRamp(ccs, {1.0, 100}, {0.0, 0}, 0.25, 74, 1);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(std::vector<CcPoint>(out.begin(), out.begin() + 3),
              (std::vector<CcPoint>{{0.5, 1, 11, 1}, {0.5, 74, 12, 2}, {2.0, 74, 13, 1}}));
    EXPECT_EQ(std::vector<CcPoint>(out.begin() + 3, out.end()),
              (std::vector<CcPoint>{{0.0, 74, 0, 1}, {0.25, 74, 25, 1}, {0.5, 74, 50, 1}, {0.75, 74, 75, 1},
                                    {1.0, 74, 100, 1}}));

    // Both ends at one beat: one point with the value dragged to.
    EXPECT_EQ(shapeCcRamp({}, {1.0, 20}, {1.0, 90}, 0.25, 74, 0), (std::vector<CcPoint>{{1.0, 74, 90, 1}}));
    // A long ramp at a tiny step stops at 512 segments.
    EXPECT_EQ(shapeCcRamp({}, {0.0, 0}, {64.0, 127}, 0.0, 1, 1).size(), 513u);
}

TEST(LanePoints, PasteClearsTheClipboardStreamsOverTheSpanAndDropsPointsPastTheEnd)
{
    LaneClipboard clip;
    clip.bends = {{0.0, 9000, 2}, {0.5, 20000, 2}, {1.5, 7000, 2}};
    clip.ccs = {{0.25, 74, 200, 5}};
    clip.span = 1.5;
    const auto model = test::modelOfLanes({{1.25, 1, 3}, {1.75, 2, 3}, {2.5, 3, 3}, {1.5, 4, 1}, {2.9, 5, 3}},
                                       {{1.5, 74, 6, 3}, {1.5, 1, 7, 3}, {2.0, 74, 8, 3}}, 3.0);

    // Onto channel 3 at beat 1.5: the bend at 1.5 + 1.5 = 3.0 falls on the clip
    // end and is dropped, yet channel 3 is cleared up to there; the channel-1
    // bend and the CC 1 point are other streams and stay.
    const LaneLists got = pasteLanePoints(*model.data(), clip, 1.5, 3);
    EXPECT_EQ(got.bends, (std::vector<BendPoint>{{1.25, 1, 3}, {1.5, 4, 1}, {1.5, 9000, 3}, {2.0, 16383, 3}}));
    EXPECT_EQ(got.ccs, (std::vector<CcPoint>{{1.5, 1, 7, 3}, {1.75, 74, 127, 3}}));

    // Below channel 1 each point keeps its own channel; nothing of channel 3 goes.
    const LaneLists own = pasteLanePoints(*model.data(), clip, 0.0, 0);
    EXPECT_EQ(own.bends.size(), 5u + 3u);
    EXPECT_EQ(own.ccs.back(), (CcPoint{0.25, 74, 127, 5}));

    // The span's end is not part of it: a one-beat span pasted at 0.75
    // clears the bend at 1.25 and keeps the one at 1.75.
    LaneClipboard oneBeat;
    oneBeat.bends = {{0.0, 9000, 3}, {0.5, 10000, 3}};
    oneBeat.span = 1.0;
    EXPECT_EQ(pasteLanePoints(*model.data(), oneBeat, 0.75, 3).bends,
              (std::vector<BendPoint>{{1.5, 4, 1}, {1.75, 2, 3}, {2.5, 3, 3}, {2.9, 5, 3}, {0.75, 9000, 3},
                                      {1.25, 10000, 3}}));

    // A locked clip keeps its lists.
    const auto lockedModel = test::modelOfLanes({{1.0, 1, 1}}, {}, 4.0, true);
    const LaneLists kept = pasteLanePoints(*lockedModel.data(), clip, 0.0, 1);
    EXPECT_EQ(kept.bends, lockedModel.data()->bends);
    EXPECT_TRUE(kept.ccs.empty());
}

} // namespace
} // namespace qv::ui
