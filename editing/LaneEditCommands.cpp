/*
 * Builds undoable commands that edit the pitch-bend and controller lanes. Each builder copies one
 * lane, edits the copy by erasing matching points and pushing new ones, and passes the other lane
 * through unchanged via withBends or withCcs. makeLaneCommand then normalises the pair as the clip
 * does and compares it with the current lanes. The resulting command carries both whole lanes and
 * a 1 or 0 telling whether anything differs.
 */
#include "editing/LaneEditCommands.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace qv::editor {

namespace {

// Tolerance in beats for treating two point times as equal or a time as inside a range, so a time
// that went through arithmetic still matches.
constexpr double kTimeEpsilon = 1e-9;
// Caps one ramp at 512 segments, so a long span or tiny step adds at most 513 points.
constexpr int32_t kMaxRampSegments = 512;

bool sameTime(double a, double b)
{
    return std::abs(a - b) <= kTimeEpsilon;
}

bool inRange(double time, double from, double to)
{
    return from - kTimeEpsilon <= time && time <= to + kTimeEpsilon;
}

// A point's time as the lane will hold it: negative or not finite gives 0.
double laneTime(double time)
{
    return std::isfinite(time) ? std::max(time, 0.0) : 0.0;
}

LaneCommandPtr withBends(const EditModel& model, std::string name, std::vector<BendPoint> bends)
{
    return makeLaneCommand(model, std::move(name), std::move(bends), model.data()->ccs);
}

LaneCommandPtr withCcs(const EditModel& model, std::string name, std::vector<CcPoint> ccs)
{
    return makeLaneCommand(model, std::move(name), model.data()->bends, std::move(ccs));
}

} // namespace

LaneCommandPtr makeLaneCommand(const EditModel& model, std::string name, std::vector<BendPoint> bends,
                               std::vector<CcPoint> ccs)
{
    const ModelData& current = *model.data();
    // A locked clip ignores the wanted lanes: the command carries the current ones with a 0.
    if (current.locked)
        return std::make_unique<LaneCommand>(std::move(name), current.bends, current.ccs, 0);

    // The clip's own normalisation, as the model applies it to every lane it installs.
    ClipData lanes;
    lanes.bends = std::move(bends);
    lanes.ccs = std::move(ccs);
    lanes.normalize();

    // The points' own comparisons: times exactly, then value, controller and channel.
    const bool changed = lanes.bends != current.bends || lanes.ccs != current.ccs;
    // Normalising first means a mere reordering of the given points does not count as a change.
    return std::make_unique<LaneCommand>(std::move(name), std::move(lanes.bends), std::move(lanes.ccs),
                                         changed ? 1 : 0);
}

LaneCommandPtr makeAddBendPointCommand(const EditModel& model, BendPoint point)
{
    point.time = laneTime(point.time);
    // Existing points are matched against the clamped channel, so an out-of-range channel number
    // still matches points on the channel it clamps to.
    const int32_t channel = clampMidiChannel(point.channel);
    std::vector<BendPoint> bends = model.data()->bends;
    std::erase_if(bends, [&](const BendPoint& b) { return b.channel == channel && sameTime(b.time, point.time); });
    bends.push_back(point);
    return withBends(model, "Add bend point", std::move(bends));
}

LaneCommandPtr makeAddCcPointCommand(const EditModel& model, CcPoint point)
{
    point.time = laneTime(point.time);
    const int32_t channel = clampMidiChannel(point.channel);
    std::vector<CcPoint> ccs = model.data()->ccs;
    std::erase_if(ccs, [&](const CcPoint& c) {
        return c.controller == point.controller && c.channel == channel && sameTime(c.time, point.time);
    });
    ccs.push_back(point);
    return withCcs(model, "Add CC point", std::move(ccs));
}

LaneCommandPtr makeDeleteBendPointsCommand(const EditModel& model, double from, double to, int32_t channel)
{
    std::vector<BendPoint> bends = model.data()->bends;
    std::erase_if(bends, [&](const BendPoint& b) {
        return (channel <= 0 || b.channel == channel) && inRange(b.time, from, to);
    });
    return withBends(model, "Delete bend points", std::move(bends));
}

LaneCommandPtr makeDeleteCcPointsCommand(const EditModel& model, int32_t controller, double from, double to,
                                         int32_t channel)
{
    std::vector<CcPoint> ccs = model.data()->ccs;
    std::erase_if(ccs, [&](const CcPoint& c) {
        return c.controller == controller && (channel <= 0 || c.channel == channel) && inRange(c.time, from, to);
    });
    return withCcs(model, "Delete CC points", std::move(ccs));
}

LaneCommandPtr makeShapeBendLaneCommand(const EditModel& model, BendRampEnd first, BendRampEnd second, double step,
                                        int32_t channel)
{
    static const std::string kName = "Shape pitch bend";
    // An end at an infinite or undefined time would spread the ramp's points
    // over every time the lane can hold; nothing is changed instead.
    if (!std::isfinite(first.time) || !std::isfinite(second.time))
        return withBends(model, kName, model.data()->bends);

    // Orders the ends by time so the ramp runs from a to b; on equal times a is first and b is
    // second.
    const BendRampEnd& a = second.time < first.time ? second : first;
    const BendRampEnd& b = second.time < first.time ? first : second;

    const int32_t lane = clampMidiChannel(channel);
    std::vector<BendPoint> bends = model.data()->bends;
    // Clears the channel's points inside the span, ends included, before the ramp's own points go
    // in.
    std::erase_if(bends, [&](const BendPoint& p) { return p.channel == lane && inRange(p.time, a.time, b.time); });

    const double span = b.time - a.time;
    if (span > kTimeEpsilon) {
        // NaN would make the count undefined; it acts like every step below the tick.
        const double minStep = 1.0 / kTicksPerBeat;
        const double usedStep = std::isnan(step) ? minStep : std::max(step, minStep);
        // Example: a span of 1 beat with step 0.25 gives 4 segments and 5 points, 0.25 beat apart.
        // A 2-beat span at the 1/960 floor would want 1920 segments and is held to 512.
        const double segments = std::clamp(std::ceil(span / usedStep), 1.0, double(kMaxRampSegments));
        const auto count = int32_t(segments);
        const double rise = double(b.value) - double(a.value);
        bends.reserve(bends.size() + size_t(count) + 1);
        for (int32_t i = 0; i <= count; ++i) {
            const double time = a.time + span * i / count;
            // Linear interpolation rounded to nearest: from 8192 to 0 over 4 segments gives 8192,
            // 6144, 4096, 2048, 0, so the first and last points land exactly on the two ends.
            const auto value = int32_t(std::lround(double(a.value) + rise * i / count));
            bends.push_back({time, value, channel});
        }
    } else {
        bends.push_back({b.time, b.value, channel});
    }
    return withBends(model, kName, std::move(bends));
}

} // namespace qv::editor
