/*
 * A JUCE component that edits one stream of a clip: its pitch-bend points, or the points of one
 * controller, on one channel. mouseDown picks a gesture from the button, the modifiers and whether
 * a point was hit; mouseDrag updates that gesture's public state; mouseUp turns it into commands
 * run through the undo history. paint draws the model's points plus a preview of the gesture in
 * progress. No edit is made unless model and history are set, and presses on a locked clip start
 * nothing. Copy and paste go through activeClipboard.
 */
#include "ui/clip_editor/BendCcLane.h"

#include "editing/LaneEditCommands.h"
#include "editing/NoteEditCommands.h"
#include "plugin/MusicalTime.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace qv::ui {

namespace {

constexpr uint32_t kSelectionBand = 0x408A6BFFu;
constexpr uint32_t kEraseBand = 0x40FFB454u;
constexpr uint32_t kRampLine = 0xFFFF4272u;
constexpr uint32_t kPlayheadLine = 0xFFFF4272u;
constexpr uint32_t kStrokeBlend = 0xFF8A6BFFu;
// Given to blendColour with the layer colour and kStrokeBlend, so the stroke being drawn looks
// different from the committed curve.
constexpr float kStrokeBlendShare = 0.35f;
// Grid lines closer than this many pixels give way to coarser ones.
constexpr double kMinGridSpacing = 6.0;
// Point handles: their size, and the draw step on screen below which none are drawn.
constexpr float kHandleSize = 5.0f;
constexpr float kHandleReach = 5.0f; // pixels beyond the edges a handle is still drawn
constexpr double kMinHandleStepPixels = 3.0;
// How near a press must come to a point to take it, in pixels.
constexpr double kHitReachX = 6.0;
// A point is a candidate only inside this box of ±6 px across and ±8 px up and down; among
// candidates the smallest squared distance wins.
constexpr double kHitReachY = 8.0;
// The finest freehand step and the most steps one drag event fills.
constexpr double kMinDrawStep = 1.0 / 64.0;
// This cap limits the work when one drag event jumps far, for example across a zoomed-out lane;
// filling starts from the lower step index.
constexpr int64_t kMaxFilledSteps = 4096;
// Beats beyond this are treated as this, so step indices stay in range.
constexpr double kBendLaneFarthestBeat = 1e12;

// Ctrl, as the framework names it on every platform (Command on a Mac).
bool bendLaneCtrlDown(const juce::ModifierKeys& mods)
{
    return mods.isCommandDown();
}

bool bendLaneSameTime(double a, double b)
{
    // Two beats within kLaneTimeEpsilon count as the same point time, for move previews, move
    // commits and ramp checks.
    return std::abs(a - b) <= kLaneTimeEpsilon;
}

// A full-height band from one x to another, at least 1 pixel wide.
void fillBand(juce::Graphics& g, double x0, double x1, float height, uint32_t colour)
{
    const double left = std::min(x0, x1);
    // The band is at least 1 pixel wide, so a press that has not moved still shows.
    const double width = std::max(1.0, std::abs(x1 - x0));
    g.setColour(juce::Colour(colour));
    g.fillRect(juce::Rectangle<float>(static_cast<float>(left), 0.0f, static_cast<float>(width), height));
}

} // namespace

BendCcLane::BendCcLane()
{
    // paint fills the whole area, so the component can be opaque; keyboard focus is needed for
    // Escape, the clipboard keys and Delete.
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

BendCcLane::~BendCcLane() = default;

int32_t BendCcLane::maxValue() const
{
    // The range follows the mode and feeds valueToY, valueFromY and drawCurve.
    return controllerMode ? kCcMaxValue : kBendMaxValue;
}

double BendCcLane::beatToX(double beat) const
{
    // Example: scrollBeat 4 and pixelsPerBeat 50 put beat 6 at x 100; xToBeat is the inverse.
    return (beat - view.scrollBeat) * view.pixelsPerBeat;
}

double BendCcLane::xToBeat(double x) const
{
    return x / view.pixelsPerBeat + view.scrollBeat;
}

double BendCcLane::valueToY(int32_t value) const
{
    // Uses the component's height; drawCurve instead takes the height as an argument.
    return laneYFromValue(value, getHeight(), maxValue());
}

int32_t BendCcLane::valueFromY(double y) const
{
    return laneValueFromY(y, getHeight(), maxValue());
}

bool BendCcLane::clipLocked() const
{
    return model != nullptr && model->data()->locked;
}

double BendCcLane::snapBeat(double beat, bool bypass) const
{
    // The upper limit is one tick before the content end, so a point stays inside the clip; if the
    // grid point lies beyond that limit, the min pulls it back to the last tick.
    const double upper = std::max(0.0, view.contentBeats - 1.0 / kTicksPerBeat);
    beat = std::clamp(beat, 0.0, upper);
    if (!bypass && snapStep > 0.0)
        beat = std::min(upper, editor::snapToGrid(beat, snapStep));
    return beat;
}

// In CC mode points must match both controller and channel; in bend mode only the channel. The
// order follows the model's lists.
std::vector<LanePoint> BendCcLane::lanePoints() const
{
    std::vector<LanePoint> out;
    if (model == nullptr)
        return out;
    const editor::ModelData& data = *model->data();
    if (controllerMode) {
        for (const CcPoint& p : data.ccs)
            if (p.controller == controller && p.channel == channel)
                out.push_back({p.time, p.value});
    } else {
        for (const BendPoint& p : data.bends)
            if (p.channel == channel)
                out.push_back({p.time, p.value});
    }
    return out;
}

void BendCcLane::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.fillAll(juce::Colour(palette::drawArea));

    // Without a positive scale there is no visible beat range, so no grid is drawn.
    if (view.pixelsPerBeat > 0.0) {
        const double last = view.scrollBeat + w / view.pixelsPerBeat;
        for (const editor::GridLine& line :
             editor::computeGridLines(view.scrollBeat, last, beatsPerBar, 1.0, view.pixelsPerBeat, kMinGridSpacing)) {
            // Only bar and beat lines are drawn here; bars use the stronger midLine colour.
            if (line.level == editor::GridLevel::Subdivision)
                continue;
            g.setColour(juce::Colour(line.level == editor::GridLevel::Bar ? palette::midLine : palette::gridLine));
            g.fillRect(static_cast<int>(std::round(beatToX(line.beat))), 0, 1, getHeight());
        }
    }

    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(0, 0, getWidth(), 1);
    // The reference line sits at value 0 for a controller and at the centre value for pitch bend.
    const int32_t reference = controllerMode ? 0 : kBendCentreValue;
    g.fillRect(0, static_cast<int>(std::floor(valueToY(reference))), getWidth(), 1);

    if (selection.active)
        fillBand(g, beatToX(selection.start), beatToX(selection.end), h, kSelectionBand);
    if (gesture == Gesture::Erase)
        fillBand(g, beatToX(eraseStart), beatToX(eraseEnd), h, kEraseBand);

    // Clamping keeps the palette index within 0..3 whatever layer holds.
    const uint32_t layerColour = palette::layerColours[std::clamp<int64_t>(layer, 0, 3)];
    if (model != nullptr) {
        std::vector<LanePoint> points = lanePoints();
        // Preview of a move: points at the original beat are removed and moveTo is added. The list
        // is then re-sorted by beat, then value, so the curve stays ordered. This matches
        // commitMove's delete-then-add.
        if (gesture == Gesture::MovePoint && moved) {
            std::erase_if(points, [this](const LanePoint& p) { return bendLaneSameTime(p.beat, moveFrom); });
            points.push_back(moveTo);
            std::sort(points.begin(), points.end(), [](const LanePoint& a, const LanePoint& b) {
                return a.beat != b.beat ? a.beat < b.beat : a.value < b.value;
            });
        }
        drawCurve(g, points, juce::Colour(layerColour), h, w);
    }

    if (gesture == Gesture::Draw && !drawnPoints.empty()) {
        std::vector<LanePoint> stroke;
        stroke.reserve(drawnPoints.size());
        // The map iterates in beat order, so the stroke is already sorted.
        for (const auto& [beat, value] : drawnPoints)
            stroke.push_back({beat, value});
        drawCurve(g, stroke, juce::Colour(blendColour(layerColour, kStrokeBlend, kStrokeBlendShare)), h, w);
    }

    if (gesture == Gesture::Ramp) {
        g.setColour(juce::Colour(kRampLine));
        g.drawLine(static_cast<float>(beatToX(rampStart.beat)), static_cast<float>(valueToY(rampStart.value)),
                   static_cast<float>(beatToX(rampEnd.beat)), static_cast<float>(valueToY(rampEnd.value)), 1.0f);
    }

    // A negative playhead means there is none; otherwise it is drawn only when it falls inside the
    // width.
    if (playhead >= 0.0) {
        const double x = beatToX(playhead);
        if (x >= 0.0 && x <= w) {
            g.setColour(juce::Colour(kPlayheadLine));
            g.fillRect(juce::Rectangle<float>(static_cast<float>(x), 0.0f, 1.0f, h));
        }
    }
}

void BendCcLane::drawCurve(juce::Graphics& g, const std::vector<LanePoint>& points, juce::Colour colour, float height,
                           float width) const
{
    const int32_t top = maxValue();
    const auto xOf = [this](const LanePoint& p) { return static_cast<float>(beatToX(p.beat)); };
    const auto yOf = [&](const LanePoint& p) { return static_cast<float>(laneYFromValue(p.value, height, top)); };

    g.setColour(colour);
    for (size_t i = 1; i < points.size(); ++i) {
        const float x0 = xOf(points[i - 1]);
        const float x1 = xOf(points[i]);
        // A segment is skipped only when both ends lie past the same edge; a segment that crosses
        // the view is still drawn.
        if ((x0 < 0.0f && x1 < 0.0f) || (x0 > width && x1 > width))
            continue;
        g.drawLine(x0, yOf(points[i - 1]), x1, yOf(points[i]), 1.0f);
    }

    // Handles appear only when one draw step spans at least 3 px. Example: drawStep 0.0625 at 40
    // px per beat gives 2.5 px, so no handles; at 48 px per beat it gives 3 px, so they are drawn.
    if (std::max(0.001, drawStep) * view.pixelsPerBeat < kMinHandleStepPixels)
        return;
    const float half = kHandleSize * 0.5f;
    for (const LanePoint& p : points) {
        const float x = xOf(p);
        if (x < -kHandleReach || x > width + kHandleReach)
            continue;
        // Whole pixels, so the square and its outline stay crisp.
        const juce::Rectangle<float> handle(std::round(x - half), std::round(yOf(p) - half), kHandleSize,
                                            kHandleSize);
        g.setColour(colour);
        g.fillRect(handle);
        g.setColour(juce::Colour(palette::badgeText));
        g.drawRect(handle, 1.0f);
    }
}

void BendCcLane::addDrawnPoint(double x, double y, double height)
{
    const double step = std::max(kMinDrawStep, drawStep);
    const double beat = std::clamp(xToBeat(x), 0.0, kBendLaneFarthestBeat);
    // k is the step index. Example: step 0.0625 and beat 1.03 give 16.48, so k is 16. The beat is
    // clamped first so llround stays in range.
    const int64_t k = std::llround(beat / step);
    const int32_t v = laneValueFromY(y, height, maxValue());
    const double upper = std::max(0.0, view.contentBeats - 1.0 / kTicksPerBeat);
    // Step indices past the clip end all map onto its last tick.
    const auto beatOf = [&](int64_t i) { return std::min(upper, static_cast<double>(i) * step); };

    // The first sample of a stroke sets only its own step.
    if (lastDrawnStep == kNoDrawnStep) {
        drawnPoints[beatOf(k)] = v;
    } else {
        // Every step between the previous sample and this one gets a value on
        // the straight line between them.
        const int64_t from = std::min(k, lastDrawnStep);
        const int64_t to = std::max(k, lastDrawnStep);
        // Each step from the lower index to the higher one gets an interpolated value. Example:
        // previous step 10 at value 100 and new step 14 at 500 give steps 10 to 14 the values 100,
        // 200, 300, 400 and 500.
        for (int64_t i = from, n = 0; i <= to && n < kMaxFilledSteps; ++i, ++n) {
            int32_t value = v;
            // A sample on the same step as before simply overwrites that step's value.
            if (k != lastDrawnStep) {
                const double share = static_cast<double>(i - lastDrawnStep) / static_cast<double>(k - lastDrawnStep);
                value = static_cast<int32_t>(std::lround(lastDrawnValue + (v - lastDrawnValue) * share));
            }
            drawnPoints[beatOf(i)] = value;
        }
    }
    lastDrawnStep = k;
    lastDrawnValue = v;
}

void BendCcLane::mouseDown(const juce::MouseEvent& e)
{
    // Focus is taken even when editing is refused, so Escape still reaches the lane.
    grabKeyboardFocus();
    if (model == nullptr || history == nullptr || clipLocked())
        return;

    const double beat = xToBeat(e.position.x);
    // Order of choice: right button erases, then Ctrl selects, then a hit point moves (Shift
    // included), then Shift ramps, else a freehand draw.
    if (e.mods.isRightButtonDown()) {
        gesture = Gesture::Erase;
        // Erasing is not snapped, only kept at or after beat 0.
        eraseStart = eraseEnd = std::max(0.0, beat);
    } else if (bendLaneCtrlDown(e.mods)) {
        gesture = Gesture::Select;
        selectionAnchor = snapBeat(beat, false);
        selection = {selectionAnchor, selectionAnchor, true};
    } else {
        // The nearest point within reach, the first of equals.
        std::optional<LanePoint> hit;
        double best = 0.0;
        for (const LanePoint& p : lanePoints()) {
            const double dx = beatToX(p.beat) - e.position.x;
            const double dy = valueToY(p.value) - e.position.y;
            if (std::abs(dx) > kHitReachX || std::abs(dy) > kHitReachY)
                continue;
            const double distance = dx * dx + dy * dy;
            // The strict comparison keeps the first of equally near points.
            if (!hit || distance < best) {
                hit = p;
                best = distance;
            }
        }
        // Any plain press drops the time selection.
        selection.active = false;
        if (hit) {
            pressPoint(*hit, beat, e.getNumberOfClicks() >= 2);
            return;
        }
        if (e.mods.isShiftDown()) {
            gesture = Gesture::Ramp;
            // Alt bypasses snapping for the ramp's start, as it does for its end while dragging.
            rampStart.beat = rampEnd.beat = snapBeat(beat, e.mods.isAltDown());
            rampStart.value = rampEnd.value = valueFromY(e.position.y);
        } else {
            gesture = Gesture::Draw;
            drawnPoints.clear();
            // Resetting the previous step keeps the new stroke from interpolating from the last
            // one.
            lastDrawnStep = kNoDrawnStep;
            addDrawnPoint(e.position.x, e.position.y, getHeight());
        }
    }
    repaint();
}

void BendCcLane::pressPoint(const LanePoint& point, double beatAtX, bool doubleClick)
{
    if (!doubleClick) {
        gesture = Gesture::MovePoint;
        moveFrom = point.beat;
        moveTo = point;
        moved = false;
        // The offset keeps the grab point under the cursor. Example: a point at 2.0 pressed at
        // 1.98 gives 0.02, so dragging to beat 3.0 places it at 3.02 before snapping.
        moveGrabOffset = point.beat - beatAtX;
        return;
    }
    // The double-click deletes with a zero-width range at the point's beat. Leaving the gesture at
    // None means the following mouseUp commits nothing.
    const bool performed = runCommand(deleteRangeCommand(point.beat, point.beat));
    if (performed && onChange)
        onChange();
    gesture = Gesture::None;
    repaint();
}

void BendCcLane::mouseDrag(const juce::MouseEvent& e)
{
    // Drags after a refused press (gesture None) are ignored.
    if (gesture == Gesture::None || model == nullptr)
        return;
    const double beat = xToBeat(e.position.x);
    switch (gesture) {
    case Gesture::Draw:
        addDrawnPoint(e.position.x, e.position.y, getHeight());
        break;
    case Gesture::Ramp:
        rampEnd.beat = snapBeat(beat, e.mods.isAltDown());
        rampEnd.value = valueFromY(e.position.y);
        break;
    case Gesture::MovePoint:
        moved = true;
        moveTo.beat = snapBeat(beat + moveGrabOffset, e.mods.isAltDown());
        moveTo.value = valueFromY(e.position.y);
        break;
    case Gesture::Erase: {
        // The erase range only grows: a press at 4 dragged to 6 and back to 5 still covers 4 to 6.
        const double b = std::max(0.0, beat);
        eraseStart = std::min(eraseStart, b);
        eraseEnd = std::max(eraseEnd, b);
        break;
    }
    case Gesture::Select: {
        const double b = snapBeat(beat, false);
        // The anchor stays fixed and the selection is ordered around it, whichever way the drag
        // goes.
        selection = {std::min(b, selectionAnchor), std::max(b, selectionAnchor), true};
        break;
    }
    case Gesture::None:
        break;
    }
    repaint();
}

void BendCcLane::mouseUp(const juce::MouseEvent&)
{
    const Gesture ended = gesture;
    // The gesture is cleared before committing, so the repaint shows no preview and every return
    // leaves the lane idle.
    gesture = Gesture::None;
    if (ended == Gesture::None || model == nullptr || history == nullptr)
        return;
    const bool performed = commitGesture(ended);
    // The stroke is cleared only after commitDraw has read it.
    drawnPoints.clear();
    moved = false;
    if (performed && onChange)
        onChange();
    repaint();
}

bool BendCcLane::commitGesture(Gesture ended)
{
    switch (ended) {
    case Gesture::Draw:
        return commitDraw();
    case Gesture::Ramp:
        return commitRamp();
    case Gesture::MovePoint:
        return commitMove();
    case Gesture::Erase:
        return runCommand(deleteRangeCommand(eraseStart, eraseEnd));
    case Gesture::Select:
        // A Ctrl-click without a drag leaves a selection thinner than the epsilon, which is
        // dropped rather than kept. Selecting never edits the clip.
        if (selection.active && selection.end - selection.start < kLaneTimeEpsilon)
            selection.active = false;
        return false;
    case Gesture::None:
        break;
    }
    return false;
}

bool BendCcLane::commitDraw()
{
    if (drawnPoints.empty())
        return false;
    bool performed = false;
    // The group makes the whole stroke one undo step. runCommand is called before the || so every
    // point's command runs even after one has succeeded.
    history->beginGroup(controllerMode ? "Draw CC" : "Draw pitch bend");
    for (const auto& [beat, value] : drawnPoints)
        performed = runCommand(addPointCommand(beat, value)) || performed;
    history->endGroup();
    return performed;
}

bool BendCcLane::commitRamp()
{
    // A Shift press released without moving in time or value commits nothing.
    if (bendLaneSameTime(rampStart.beat, rampEnd.beat) && rampStart.value == rampEnd.value)
        return false;
    const double step = std::max(kMinDrawStep, drawStep);
    // For bends the editor builds the shape command. For a controller, shapeCcRamp computes the
    // new CC list and the current bends are passed through as they are.
    if (!controllerMode)
        return runCommand(editor::makeShapeBendLaneCommand(*model, {rampStart.beat, rampStart.value},
                                                           {rampEnd.beat, rampEnd.value}, step, channel));
    const editor::ModelData& data = *model->data();
    return runCommand(editor::makeLaneCommand(*model, "Shape CC", data.bends,
                                              shapeCcRamp(data.ccs, rampStart, rampEnd, step, controller, channel)));
}

bool BendCcLane::commitMove()
{
    if (!moved)
        return false;
    // A point dropped back at its own beat with its old value commits nothing; the check uses the
    // first point at that beat.
    if (bendLaneSameTime(moveTo.beat, moveFrom)) {
        const std::vector<LanePoint> points = lanePoints();
        const auto first =
            std::find_if(points.begin(), points.end(),
                         [this](const LanePoint& p) { return bendLaneSameTime(p.beat, moveFrom); });
        if (first != points.end() && first->value == moveTo.value)
            return false;
    }
    history->beginGroup(controllerMode ? "Move CC point" : "Move bend point");
    // The delete and the add share one undo group; the move counts as performed if either one ran.
    bool performed = runCommand(deleteRangeCommand(moveFrom, moveFrom));
    performed = runCommand(addPointCommand(moveTo.beat, moveTo.value)) || performed;
    history->endGroup();
    return performed;
}

editor::EditCommandPtr BendCcLane::deleteRangeCommand(double from, double to) const
{
    if (controllerMode)
        return editor::makeDeleteCcPointsCommand(*model, controller, from, to, channel);
    return editor::makeDeleteBendPointsCommand(*model, from, to, channel);
}

editor::EditCommandPtr BendCcLane::addPointCommand(double beat, int32_t value) const
{
    if (controllerMode)
        return editor::makeAddCcPointCommand(*model, CcPoint{beat, controller, value, channel});
    return editor::makeAddBendPointCommand(*model, BendPoint{beat, value, channel});
}

bool BendCcLane::runCommand(editor::EditCommandPtr command)
{
    if (model == nullptr || history == nullptr)
        return false;
    return history->execute(*model, std::move(command), false);
}

bool BendCcLane::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    // Escape acts without model or history, but only when Shift, Ctrl and Alt are all up.
    if (key.isKeyCode(juce::KeyPress::escapeKey) && !mods.isShiftDown() && !bendLaneCtrlDown(mods)
        && !mods.isAltDown()) {
        dropGesture();
        selection.active = false;
        return true;
    }
    if (model == nullptr || history == nullptr)
        return false;

    if (bendLaneCtrlDown(mods)) {
        const int code = key.getKeyCode();
        if (code == 'C' || code == 'c') {
            copySelection();
            return true;
        }
        if (code == 'X' || code == 'x') {
            // A cut copies, then deletes through an undoable command; the clipboard contents are
            // not part of the undo.
            copySelection();
            deleteSelection();
            return true;
        }
        if (code == 'V' || code == 'v') {
            paste();
            return true;
        }
    }
    // Delete must have no modifier at all, while Backspace only excludes Shift, Ctrl and Alt.
    const bool plainDelete = key.isKeyCode(juce::KeyPress::deleteKey) && !mods.isAnyModifierKeyDown();
    const bool plainBackspace = key.isKeyCode(juce::KeyPress::backspaceKey) && !mods.isShiftDown() &&
                                !bendLaneCtrlDown(mods) && !mods.isAltDown();
    if (plainDelete || plainBackspace) {
        deleteSelection();
        return true;
    }
    return false;
}

void BendCcLane::focusLost(FocusChangeType)
{
    // Only the gesture is dropped; the selection survives a focus change.
    dropGesture();
}

void BendCcLane::dropGesture()
{
    gesture = Gesture::None;
    drawnPoints.clear();
    moved = false;
    repaint();
}

void BendCcLane::dropEditState()
{
    selection.active = false;
    dropGesture();
}

void BendCcLane::copySelection()
{
    // activeClipboard points at the lane's own clipboard unless redirected elsewhere; a null
    // pointer disables copying.
    if (model == nullptr || !selection.active || activeClipboard == nullptr)
        return;
    LaneFilter filter;
    filter.bends = !controllerMode;
    filter.ccs = controllerMode;
    // In bend mode the filter's controller is -1.
    filter.controller = controllerMode ? controller : -1;
    filter.channel = channel;
    *activeClipboard = collectLaneRange(*model, selection.start, selection.end, filter);
}

void BendCcLane::deleteSelection()
{
    if (model == nullptr || history == nullptr || !selection.active)
        return;
    if (runCommand(deleteRangeCommand(selection.start, selection.end)) && onChange)
        onChange();
    repaint();
}

void BendCcLane::paste()
{
    if (model == nullptr || history == nullptr || activeClipboard == nullptr || activeClipboard->empty())
        return;
    // Without a selection the playhead is used, clamped to 0, so a missing playhead (-1) pastes at
    // beat 0; the spot is then snapped when snapping is on.
    double at = selection.active ? selection.start : std::max(0.0, playhead);
    at = std::max(0.0, at);
    if (snapStep > 0.0)
        at = editor::snapToGrid(at, snapStep);
    // pasteLanePoints returns complete bend and CC lists, replaced by one "Paste lanes" command,
    // so a paste is one undo step.
    LaneLists lists = pasteLanePoints(*model->data(), *activeClipboard, at, channel);
    if (runCommand(editor::makeLaneCommand(*model, "Paste lanes", std::move(lists.bends), std::move(lists.ccs))) &&
        onChange)
        onChange();
    repaint();
}

} // namespace qv::ui
