#pragma once
// Builders of the lane view's commands on the pitch-bend and controller
// lanes. Each reads the model and returns a command that replaces both lanes
// whole; nothing changes until the undo history performs it. In a locked clip,
// or when the wanted lanes equal the current ones, the command is empty and
// the history drops it.

#include "editing/EditCommands.h"
#include "editing/EditModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::editor {

using LaneCommandPtr = std::unique_ptr<LaneCommand>;

// The general builder: the given lanes are sanitised and sorted as the model
// holds them, then compared point by point (times exactly) with the model's.
LaneCommandPtr makeLaneCommand(const EditModel& model, std::string name, std::vector<BendPoint> bends,
                               std::vector<CcPoint> ccs);

// Adds one point; an existing point of the same channel (and controller)
// within 1e-9 beat of its time is replaced. A negative time becomes 0.
LaneCommandPtr makeAddBendPointCommand(const EditModel& model, BendPoint point);
LaneCommandPtr makeAddCcPointCommand(const EditModel& model, CcPoint point);

// Deletes the points with from - 1e-9 <= time <= to + 1e-9 on a channel, or on
// every channel when channel is 0 or less; the controller variant only those
// of one controller number.
LaneCommandPtr makeDeleteBendPointsCommand(const EditModel& model, double from, double to, int32_t channel);
LaneCommandPtr makeDeleteCcPointsCommand(const EditModel& model, int32_t controller, double from, double to,
                                         int32_t channel);

// One end of a pitch-bend ramp.
struct BendRampEnd {
    double time = 0.0;
    int32_t value = 8192;
};

// Replaces the channel's bend points between the two ends by a straight ramp:
// count + 1 evenly spaced points, count = ceil(span / step) kept within
// 1..512. A step at or below 1/960 beat, or NaN, acts as 1/960. Ends less than
// 1e-9 beat apart give one point at the later end. An end time that is not
// finite changes nothing.
LaneCommandPtr makeShapeBendLaneCommand(const EditModel& model, BendRampEnd first, BendRampEnd second, double step,
                                        int32_t channel);

} // namespace qv::editor
