/*
 * Computes the bend and controller lane's geometry and edits as plain functions over point lists:
 * a linear value axis with a pixel margin, copying a beat range into a clipboard with times
 * rebased to the range start, replacing a controller range with an evenly sampled straight ramp,
 * and pasting a clipboard into new bend and controller lists. None of them changes the model; each
 * returns fresh lists or a clipboard for the caller to apply. Beats within kLaneTimeEpsilon of
 * each other count as the same time throughout.
 */
#include "ui/clip_editor/LanePoints.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::ui {

namespace {

// Bounds a ramp to at most 513 points (count + 1), however long the span or small the step.
constexpr int32_t kMaxRampSegments = 512;

bool laneSameTime(double a, double b)
{
    return std::abs(a - b) <= kLaneTimeEpsilon;
}

// The pixels the values spread over: the height less both margins, never below 1, so the axis
// functions never divide by zero or a negative span; a 100-px lane gives 92.
double valueSpan(double height)
{
    return std::max(1.0, height - 2.0 * kLaneValueMargin);
}

// The channel a pasted point lands on.
int32_t pastedChannel(int32_t own, int32_t laneChannel)
{
    // A lane channel of 1 or more overrides the point's own channel; below 1 the point keeps its
    // own. Either result goes through clampMidiChannel.
    return clampMidiChannel(laneChannel >= 1 ? laneChannel : own);
}

} // namespace

int32_t laneValueFromY(double y, double height, int32_t maxValue)
{
    // Worked example, height 100 and maxValue 127: y 4 gives 127, y 96 gives 0, y 50 gives (1 -
    // 46/92) * 127 = 63.5, rounded to 64.
    const double raw = (1.0 - (y - kLaneValueMargin) / valueSpan(height)) * maxValue;
    // The negated test also sends NaN to 0, along with every y at or below the bottom margin.
    if (!(raw > 0.0))
        return 0;
    return static_cast<int32_t>(std::lround(std::min(raw, static_cast<double>(maxValue))));
}

double laneYFromValue(int32_t value, double height, int32_t maxValue)
{
    // A maxValue of 0 or less puts every value at the bottom rather than dividing by zero.
    const double share = maxValue > 0 ? static_cast<double>(std::clamp(value, 0, maxValue)) / maxValue : 0.0;
    return (1.0 - share) * valueSpan(height) + kLaneValueMargin;
}

LaneClipboard collectLaneRange(const editor::EditModel& model, double a, double b, const LaneFilter& filter)
{
    // The lower beat never goes below 0, and hi never below lo, so the span is never negative.
    const double lo = std::max(0.0, std::min(a, b));
    const double hi = std::max(lo, std::max(a, b));
    // Both ends are widened by the epsilon so points sitting exactly on a boundary are taken.
    const auto inRange = [&](double time) { return lo - kLaneTimeEpsilon <= time && time <= hi + kLaneTimeEpsilon; };
    const auto onChannel = [&](int32_t channel) { return filter.channel <= 0 || channel == filter.channel; };

    LaneClipboard out;
    const editor::ModelData& data = *model.data();
    if (filter.bends)
        for (BendPoint p : data.bends)
            if (inRange(p.time) && onChannel(p.channel)) {
                // The max keeps a point taken from just before lo (within the epsilon) at 0
                // instead of a tiny negative time.
                p.time = std::max(0.0, p.time - lo);
                out.bends.push_back(p);
            }
    if (filter.ccs)
        for (CcPoint p : data.ccs)
            if (inRange(p.time) && onChannel(p.channel) && (filter.controller < 0 || p.controller == filter.controller)) {
                p.time = std::max(0.0, p.time - lo);
                out.ccs.push_back(p);
            }
    // An empty clipboard reports span 0, so pasting it clears nothing.
    out.span = out.empty() ? 0.0 : hi - lo;
    return out;
}

std::vector<CcPoint> shapeCcRamp(const std::vector<CcPoint>& ccs, LanePoint first, LanePoint second, double step,
                                 int32_t controller, int32_t channel)
{
    // The earlier end is lo; at equal beats the second point stays hi, so a
    // vertical ramp keeps the value it was dragged to.
    const LanePoint lo = second.beat < first.beat ? second : first;
    const LanePoint hi = second.beat < first.beat ? first : second;
    const int32_t lane = clampMidiChannel(channel);

    // Works on a copy; the caller's list is untouched.
    std::vector<CcPoint> out = ccs;
    // Only the one controller on the one channel is cleared between the ends; other streams keep
    // their points.
    std::erase_if(out, [&](const CcPoint& c) {
        return c.controller == controller && c.channel == lane && lo.beat - kLaneTimeEpsilon <= c.time &&
               c.time <= hi.beat + kLaneTimeEpsilon;
    });
    const double span = hi.beat - lo.beat;
    // A vertical ramp collapses to a single point at lo's beat with hi's value.
    if (span <= kLaneTimeEpsilon) {
        out.push_back({lo.beat, controller, hi.value, lane});
        return out;
    }
    // Worked example: span 1 beat, step 0.25 gives count 4, so 5 points at 0, 0.25, 0.5, 0.75, 1
    // beat after lo; rising from 0 to 100 they get 0, 25, 50, 75, 100.
    const double usedStep = std::max(step, 1.0 / kTicksPerBeat);
    const auto count = static_cast<int32_t>(std::clamp(std::ceil(span / usedStep), 1.0, double(kMaxRampSegments)));
    // Done in double so a falling ramp gives a negative rise and each point is rounded only once.
    const double rise = static_cast<double>(hi.value) - lo.value;
    out.reserve(out.size() + static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i <= count; ++i)
        out.push_back({lo.beat + span * i / count, controller,
                       static_cast<int32_t>(std::lround(lo.value + rise * i / count)), lane});
    return out;
}

LaneLists pasteLanePoints(const editor::ModelData& data, const LaneClipboard& clipboard, double at, int32_t channel)
{
    // Starts from the clip's lists, so a locked clip returns them as they are.
    LaneLists lists{data.bends, data.ccs};
    if (data.locked)
        return lists;

    // The points that land inside the clip, on their channels.
    std::vector<BendPoint> bends;
    std::vector<CcPoint> ccs;
    // A point landing at or past the clip end (less the epsilon) is dropped, not clamped.
    for (const BendPoint& p : clipboard.bends)
        if (p.time + at < data.length - kLaneTimeEpsilon)
            bends.push_back({p.time + at, std::clamp(p.value, 0, kBendMaxValue), pastedChannel(p.channel, channel)});
    for (const CcPoint& p : clipboard.ccs)
        if (p.time + at < data.length - kLaneTimeEpsilon)
            ccs.push_back({p.time + at, p.controller, std::clamp(p.value, 0, kCcMaxValue),
                           pastedChannel(p.channel, channel)});

    // The pasted span is cleared on every stream the clipboard holds, also
    // where its points fell past the clip end.
    const double from = at - kLaneTimeEpsilon;
    // The cleared span is half-open: pasting at 4 with span 2 clears from just below 4 to just
    // below 6, so a point at beat 6 stays.
    const double to = at + clipboard.span - kLaneTimeEpsilon;
    const auto inSpan = [&](double time) { return from <= time && time < to; };
    std::erase_if(lists.bends, [&](const BendPoint& b) {
        // A bend is cleared only if some clipboard bend would land on its channel; streams the
        // clipboard lacks are left alone.
        return inSpan(b.time) && std::any_of(clipboard.bends.begin(), clipboard.bends.end(), [&](const BendPoint& p) {
                   return pastedChannel(p.channel, channel) == b.channel;
               });
    });
    std::erase_if(lists.ccs, [&](const CcPoint& c) {
        return inSpan(c.time) && std::any_of(clipboard.ccs.begin(), clipboard.ccs.end(), [&](const CcPoint& p) {
                   // Controller points match on both controller number and landing channel.
                   return p.controller == c.controller && pastedChannel(p.channel, channel) == c.channel;
               });
    });

    // A pasted point replaces what its stream holds at its time.
    for (const BendPoint& p : bends)
        std::erase_if(lists.bends,
                      [&](const BendPoint& b) { return b.channel == p.channel && laneSameTime(b.time, p.time); });
    // Catches existing points just before the span start or past its end that share a pasted
    // point's time within the epsilon.
    for (const CcPoint& p : ccs)
        std::erase_if(lists.ccs, [&](const CcPoint& c) {
            return c.controller == p.controller && c.channel == p.channel && laneSameTime(c.time, p.time);
        });

    // Pasted points go after the kept ones; the lists are not re-sorted by time here.
    lists.bends.insert(lists.bends.end(), bends.begin(), bends.end());
    lists.ccs.insert(lists.ccs.end(), ccs.begin(), ccs.end());
    return lists;
}

} // namespace qv::ui
