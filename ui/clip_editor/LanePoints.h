#pragma once

// What the bend and controller lane computes without drawing: the value axis,
// the points of a time range copied into the lane's clipboard, the
// controller ramp and the lists a paste leaves. Standard C++ only.

#include "editing/EditModel.h"
#include "plugin/ClipModel.h"

#include <cstdint>
#include <vector>

namespace qv::ui {

inline constexpr int32_t kBendMaxValue = 16383;
inline constexpr int32_t kBendCentreValue = 8192;
inline constexpr int32_t kCcMaxValue = 127;
// Pixels kept free above the highest and below the lowest value.
inline constexpr double kLaneValueMargin = 4.0;
// Two beats this close count as the same time.
inline constexpr double kLaneTimeEpsilon = 1e-9;

// One point as the lane shows it.
struct LanePoint {
    double beat = 0.0;
    int32_t value = 0;
    bool operator==(const LanePoint&) const = default;
};

// Copied points, their times relative to the start of the copied range.
struct LaneClipboard {
    std::vector<BendPoint> bends;
    std::vector<CcPoint> ccs;
    double span = 0.0; // beats: the length of the copied range
    bool empty() const { return bends.empty() && ccs.empty(); }
};

// Which points a copy takes.
struct LaneFilter {
    bool bends = true;       // take bend points
    bool ccs = false;        // take controller points
    int32_t controller = -1; // -1: any controller
    int32_t channel = 0;     // 0 or less: any channel
};

// The value at a y position in a lane of `height` pixels whose axis runs from
// maxValue at the top to 0 at the bottom, a 4-pixel margin at each end: to the
// nearest integer (halves away from zero), kept within 0..maxValue.
int32_t laneValueFromY(double y, double height, int32_t maxValue);
// The y position of a value (clamped to 0..maxValue) on the same axis.
double laneYFromValue(int32_t value, double height, int32_t maxValue);

// The points between two beats (in either order, the lower kept at 0 or
// above) that pass the filter, in clip order, their times made relative to
// the lower beat; the span is the range's length, or 0 when nothing was taken.
LaneClipboard collectLaneRange(const editor::EditModel& model, double a, double b, const LaneFilter& filter);

// The controller list with a straight ramp between two points: the
// controller's points on the channel (1..16) between the two beats go, and
// count + 1 evenly spaced points come, count = ceil(span / step) kept within
// 1..512 (a step below 1/960 beat acts as 1/960); two beats less than 1e-9
// apart give one point with the second point's value.
std::vector<CcPoint> shapeCcRamp(const std::vector<CcPoint>& ccs, LanePoint first, LanePoint second, double step,
                                 int32_t controller, int32_t channel);

// Both lists after pasting the clipboard at a beat onto a channel (below 1:
// each point keeps its own channel): points that would start at or after the
// clip end are dropped, the clipboard's streams are cleared over the pasted
// span and at each pasted time, and the pasted points appended. A locked clip
// gives its lists unchanged.
struct LaneLists {
    std::vector<BendPoint> bends;
    std::vector<CcPoint> ccs;
};
LaneLists pasteLanePoints(const editor::ModelData& data, const LaneClipboard& clipboard, double at, int32_t channel);

} // namespace qv::ui
