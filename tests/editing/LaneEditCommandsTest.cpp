/*
 * Tests the builders that turn an EditModel's pitch-bend and CC lanes into lane commands. Each
 * builder reads the model's current data and returns a command that carries the complete new bend
 * and CC lists. A command is empty when both lists equal the current ones after sanitising, which
 * the tests show clamps times at 0, clamps values and channels, and sorts points by time. The
 * tests cover the 1e-9 time tolerance when adding or deleting points, channel and controller
 * filters, the ramp laid out by the bend shaper and its point count, and undo through UndoHistory.
 */
#include "editing/LaneEditCommands.h"
#include "editing/UndoHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::editor {
namespace {

// Installs exactly the given points and lock flag as the model's data; locked defaults to false,
// so only the locked-clip test has to pass it.
EditModel modelWith(std::vector<BendPoint> bends, std::vector<CcPoint> ccs = {}, bool locked = false)
{
    EditModel m;
    ModelData d;
    d.locked = locked;
    d.bends = std::move(bends);
    d.ccs = std::move(ccs);
    m.setData(makeModelData(std::move(d)));
    return m;
}

TEST(LaneCommand, SanitisesSortsAndComparesExactly)
{
    const EditModel m = modelWith({{1.0, 8192, 1}});

    // The bends come in out of order and out of range. The CC point's controller 200, value -4 and
    // channel 17 show its three clamps.
    auto cmd = makeLaneCommand(m, "Paste lanes", {{2.0, 20000, 0}, {-1.0, 100, 3}}, {{0.5, 200, -4, 17}});
    EXPECT_EQ(cmd->name(), "Paste lanes");
    EXPECT_FALSE(cmd->isEmpty());
    // -1.0 clamps to 0.0 and sorts first; value 20000 clamps to 16383; channel 0 clamps to 1.
    EXPECT_EQ(cmd->newBends(), (std::vector<BendPoint>{{0.0, 100, 3}, {2.0, 16383, 1}}));
    // Controller 200 becomes 127, value -4 becomes 0 and channel 17 becomes 16, giving {0.5, 127,
    // 0, 16}.
    EXPECT_EQ(cmd->newCcs(), (std::vector<CcPoint>{{0.5, 127, 0, 16}}));

    // Equal after sanitising: empty. A time off by far less than a tick still differs.
    EXPECT_TRUE(makeLaneCommand(m, "Shape CC", {{1.0, 8192, -3}}, {})->isEmpty());
    EXPECT_FALSE(makeLaneCommand(m, "Shape CC", {{1.0 + 1e-12, 8192, 1}}, {})->isEmpty());
    // The bends match the model, but an added CC point is enough: emptiness needs both lists to be
    // unchanged.
    EXPECT_FALSE(makeLaneCommand(m, "Shape CC", {{1.0, 8192, 1}}, {{0.0, 1, 0, 1}})->isEmpty());
}

TEST(LaneCommand, LockedClipMakesEveryBuilderEmpty)
{
    // The clip lock is set even though the model already holds one bend point and one CC point.
    const EditModel m = modelWith({{1.0, 8192, 1}}, {{1.0, 1, 64, 1}}, true);
    std::vector<LaneCommandPtr> commands;
    commands.push_back(makeLaneCommand(m, "Paste lanes", {}, {}));
    commands.push_back(makeAddBendPointCommand(m, {2.0, 0, 1}));
    commands.push_back(makeAddCcPointCommand(m, {2.0, 1, 0, 1}));
    commands.push_back(makeDeleteBendPointsCommand(m, 0, 4, 0));
    commands.push_back(makeDeleteCcPointsCommand(m, 1, 0, 4, 0));
    commands.push_back(makeShapeBendLaneCommand(m, {0, 0}, {4, 16383}, 0.25, 1));
    // Every builder, including a shape over the whole span, must give an empty command.
    for (const auto& c : commands) {
        SCOPED_TRACE(c->name());
        EXPECT_TRUE(c->isEmpty());
        // A locked command still carries the model's current lists rather than empty ones, so
        // performing it leaves the lanes as they are.
        EXPECT_EQ(c->newBends(), m.data()->bends);
        EXPECT_EQ(c->newCcs(), m.data()->ccs);
    }
}

TEST(AddBendPoint, NegativeTimeAndReplacementByChannel)
{
    // Two points share time 1.0 on channels 1 and 2, so replacement by channel can be told apart
    // from replacement by time.
    EditModel m = modelWith({{1.0, 100, 1}, {1.0, 200, 2}, {3.0, 300, 16}});

    // No channel-1 point lies near time 0, so the clamped point is added and the list grows from 3
    // to 4.
    auto atZero = makeAddBendPointCommand(m, {-0.5, 5000, 1});
    EXPECT_EQ(atZero->name(), "Add bend point");
    EXPECT_EQ(atZero->newBends().front(), (BendPoint{0.0, 5000, 1}));
    EXPECT_EQ(atZero->newBends().size(), 4u);

    // Same channel within 1e-9 replaces; the other channel's point stays.
    auto replaced = makeAddBendPointCommand(m, {1.0 + 5e-10, 9000, 1});
    // The new time 1.0 + 5e-10 sorts after the channel-2 point at exactly 1.0, so the replacement
    // moves one place down.
    EXPECT_EQ(replaced->newBends(),
              (std::vector<BendPoint>{{1.0, 200, 2}, {1.0 + 5e-10, 9000, 1}, {3.0, 300, 16}}));

    // Further than 1e-9 apart: both kept.
    EXPECT_EQ(makeAddBendPointCommand(m, {1.0 + 2e-9, 9000, 1})->newBends().size(), 4u);

    // The new channel is compared as clamped: 20 replaces the point on 16.
    EXPECT_EQ(makeAddBendPointCommand(m, {3.0, 400, 20})->newBends().back(), (BendPoint{3.0, 400, 16}));
    // Replacing rather than adding keeps the count at 3.
    EXPECT_EQ(makeAddBendPointCommand(m, {3.0, 400, 20})->newBends().size(), 3u);

    // Adding the point that is already there changes nothing.
    EXPECT_TRUE(makeAddBendPointCommand(m, {3.0, 300, 16})->isEmpty());

    // Through the history: performed and undone whole.
    UndoHistory history;
    const auto before = m.data()->bends;
    ASSERT_TRUE(history.execute(m, makeAddBendPointCommand(m, {1.0, 9000, 2}), false));
    // Channel 2 at 1.0 replaces the value 200 with 9000; the channel-1 point at the same time
    // stays first.
    EXPECT_EQ(m.data()->bends, (std::vector<BendPoint>{{1.0, 100, 1}, {1.0, 9000, 2}, {3.0, 300, 16}}));
    ASSERT_TRUE(history.undo(m));
    // Undo restores the exact earlier list, element for element.
    EXPECT_EQ(m.data()->bends, before);
}

TEST(AddCcPoint, ReplacesOnlySameControllerAndChannel)
{
    const EditModel m = modelWith({}, {{2.0, 11, 50, 1}});

    auto other = makeAddCcPointCommand(m, {2.0, 1, 60, 1});
    EXPECT_EQ(other->name(), "Add CC point");
    // A different controller at the same time is added, not replaced, and ends up before
    // controller 11.
    EXPECT_EQ(other->newCcs(), (std::vector<CcPoint>{{2.0, 1, 60, 1}, {2.0, 11, 50, 1}}));

    // Same controller on channel 2 is a different lane point, so both stay.
    EXPECT_EQ(makeAddCcPointCommand(m, {2.0, 11, 70, 2})->newCcs().size(), 2u);
    EXPECT_EQ(makeAddCcPointCommand(m, {2.0, 11, 70, 1})->newCcs(), (std::vector<CcPoint>{{2.0, 11, 70, 1}}));
    // A negative time is clamped to 0 before the point is inserted.
    EXPECT_EQ(makeAddCcPointCommand(m, {-3.0, 11, 70, 1})->newCcs().front(), (CcPoint{0.0, 11, 70, 1}));
}

TEST(DeletePoints, RangeEndsIncludedAndChannelFilter)
{
    // The point at 1.0 - 5e-10 lies within 1e-9 of the range start, so it counts as inside the
    // range.
    const EditModel m = modelWith({{0.5, 1, 1}, {1.0 - 5e-10, 2, 1}, {1.5, 3, 2}, {2.0, 4, 3}, {2.5, 5, 1}},
                                  {{1.0, 1, 10, 1}, {1.0, 7, 10, 1}, {2.0, 1, 10, 2}, {3.0, 1, 10, 1}});

    auto all = makeDeleteBendPointsCommand(m, 1.0, 2.0, 0);
    EXPECT_EQ(all->name(), "Delete bend points");
    // Channel 0 removes every channel inside 1..2, both ends included: 1.0 - 5e-10, 1.5 and 2.0
    // go, and 0.5 and 2.5 stay.
    EXPECT_EQ(all->newBends(), (std::vector<BendPoint>{{0.5, 1, 1}, {2.5, 5, 1}}));
    EXPECT_EQ(all->newCcs(), m.data()->ccs);

    // With channel 2 only the point at 1.5 goes, leaving 4.
    EXPECT_EQ(makeDeleteBendPointsCommand(m, 1.0, 2.0, 2)->newBends().size(), 4u);
    EXPECT_TRUE(makeDeleteBendPointsCommand(m, 3.0, 4.0, 0)->isEmpty());
    // No point in 1..2 is on channel 9, so nothing changes.
    EXPECT_TRUE(makeDeleteBendPointsCommand(m, 1.0, 2.0, 9)->isEmpty());

    // Controller 1 with channel -1 removes the points on channels 1 and 2 inside 0..2. Controller
    // 7 at 1.0 and the point at 3.0 stay.
    auto cc = makeDeleteCcPointsCommand(m, 1, 0.0, 2.0, -1);
    EXPECT_EQ(cc->name(), "Delete CC points");
    EXPECT_EQ(cc->newCcs(), (std::vector<CcPoint>{{1.0, 7, 10, 1}, {3.0, 1, 10, 1}}));
    EXPECT_EQ(cc->newBends(), m.data()->bends);
    // Only the controller-1 point on channel 2 goes, leaving 3.
    EXPECT_EQ(makeDeleteCcPointsCommand(m, 1, 0.0, 2.0, 2)->newCcs().size(), 3u);
}

TEST(ShapeBend, RampFromLaterEndReplacesTheRange)
{
    // Points of channel 1 inside 1..2 go; channel 2 and points outside stay.
    const EditModel m = modelWith({{0.5, 1, 1}, {1.0, 2, 1}, {1.6, 3, 1}, {1.6, 4, 2}, {2.5, 5, 1}});
    // The ends are given later one first, yet the ramp runs from 1.0 to 2.0. With step 0.25 there
    // are 4 segments of (8192 - 16383) / 4 = -2047.75 each: 14335.25 rounds to 14335, 12287.5 to
    // 12288 and 10239.75 to 10240.
    auto cmd = makeShapeBendLaneCommand(m, {2.0, 8192}, {1.0, 16383}, 0.25, 1);
    EXPECT_EQ(cmd->name(), "Shape pitch bend");
    EXPECT_EQ(cmd->newBends(), (std::vector<BendPoint>{{0.5, 1, 1},
                                                        {1.0, 16383, 1},
                                                        {1.25, 14335, 1},
                                                        {1.5, 12288, 1},
                                                        {1.6, 4, 2},
                                                        {1.75, 10240, 1},
                                                        {2.0, 8192, 1},
                                                        {2.5, 5, 1}}));
}

TEST(ShapeBend, PointCountsAndDegenerateInputs)
{
    const EditModel empty = modelWith({});
    const double tick = 1.0 / 960.0;
    struct Case {
        const char* what;
        double t0, t1, step;
        size_t points;
    };
    // Traces: 100 beats / (1/960) is 96000 segments, capped at 512, giving 513 points. 0.2501 ×
    // 960 = 240.096, which ceils to 241 segments and 242 points. 1 / 0.3 = 3.33, which ceils to 4
    // segments and 5 points.
    const Case cases[] = {
        {"100 beats at one tick: cut to 512 segments", 0.0, 100.0, tick, 513},
        {"step 0 acts as one tick", 0.0, 0.2501, 0.0, 242},
        {"negative step", 0.0, 0.2501, -1.0, 242},
        {"NaN step acts as one tick", 0.0, 0.2501, std::nan(""), 242},
        {"step above the span: both ends", 0.0, 0.25, 1.0, 2},
        {"infinite step: both ends", 0.0, 0.25, std::numeric_limits<double>::infinity(), 2},
        {"uneven: ceil", 0.0, 1.0, 0.3, 5},
        {"ends within 1e-9: one point", 1.0, 1.0 + 5e-10, 0.25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ramp goes from 0 to 16383 on channel 3 over an empty lane, so the only points are
        // the ramp's.
        auto cmd = makeShapeBendLaneCommand(empty, {c.t0, 0}, {c.t1, 16383}, c.step, 3);
        ASSERT_EQ(cmd->newBends().size(), c.points);
        EXPECT_EQ(cmd->newBends().front().channel, 3);
        EXPECT_EQ(cmd->newBends().back().value, 16383);
        // The last point sits exactly at t1, so its time is not built up from repeated steps.
        EXPECT_DOUBLE_EQ(cmd->newBends().back().time, c.t1);
    }

    // Equal times: the first end given is the earlier one, the point takes the second's value.
    auto same = makeShapeBendLaneCommand(empty, {2.0, 100}, {2.0, 200}, 0.25, 1);
    // With equal times the shaper gives one point, which keeps the second end's value.
    EXPECT_EQ(same->newBends(), (std::vector<BendPoint>{{2.0, 200, 1}}));

    // Out-of-range values and channels are clamped after the ramp is laid out.
    auto clamped = makeShapeBendLaneCommand(empty, {0.0, -16384}, {1.0, 16384}, 0.5, 40);
    // The midpoint of -16384 and 16384 is 0. Clamping then turns -16384 into 0 and 16384 into
    // 16383, and channel 40 into 16.
    EXPECT_EQ(clamped->newBends(), (std::vector<BendPoint>{{0.0, 0, 16}, {0.5, 0, 16}, {1.0, 16383, 16}}));

    // An end at a time that is not finite changes nothing.
    const EditModel some = modelWith({{1.0, 2, 1}, {5.0, 3, 1}});
    const double inf = std::numeric_limits<double>::infinity();
    // Existing points at 1.0 and 5.0 would lie in the range, yet an infinite end makes the whole
    // command empty.
    EXPECT_TRUE(makeShapeBendLaneCommand(some, {0.0, 0}, {inf, 0}, 0.25, 1)->isEmpty());
    EXPECT_TRUE(makeShapeBendLaneCommand(some, {std::nan(""), 0}, {2.0, 0}, 0.25, 1)->isEmpty());
}

} // namespace
} // namespace qv::editor
