/*
 * Draws the open clip's notes as velocity stems over beat and bar lines and a playhead, mapping
 * velocity 1..127 to y and beats to x through the shared view transform. A press starts either a
 * stem drag or a paint stroke. Drags refill pendingVelocities, which paint shows in place of the
 * model values. Release turns the map into one command per changed note inside the group "Edit
 * velocity". Escape and focus loss drop the map without touching the model.
 */
#include "ui/clip_editor/VelocityLane.h"

#include "editing/NoteEditCommands.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr std::uint32_t stemColour = 0xFF7567B2u;
constexpr std::uint32_t headColour = 0xFFA690FFu;
constexpr std::uint32_t velocityPlayheadColour = 0xFFFF4272u;
constexpr float mutedMix = 0.35f;    // muted or hidden notes fade toward the background
constexpr float selectedMix = 0.55f; // a selected stem leans toward the accent

constexpr float edgeInset = 4.0f;     // 127 and 1 sit this far from the top and bottom
constexpr float visibleMargin = 4.0f; // stems this far outside the lane still paint
constexpr double velocityMinLineSpacing = 6.0;
constexpr double hitReach = 5.0;   // a stem is hit within this many pixels sideways
constexpr float paintReach = 2.0f; // a paint stroke reaches notes this far beyond its ends

float velocityFloat(double v)
{
    return static_cast<float>(v);
}

} // namespace

VelocityLane::VelocityLane()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

VelocityLane::~VelocityLane() = default;

float VelocityLane::yOfVelocity(int32_t velocity) const
{
    const float v = static_cast<float>(std::clamp(velocity, 1, 127));
    // At least 1, so a lane shorter than 9 px still maps every velocity and velocityAtY never
    // divides by 0.
    const float range = std::max(1.0f, static_cast<float>(getHeight()) - 2.0f * edgeInset);
    // At height 100 the range is 92: velocity 127 maps to y 4, velocity 1 to y 96 and velocity 64
    // to y 50.
    return (1.0f - (v - 1.0f) / 126.0f) * range + edgeInset;
}

int32_t VelocityLane::velocityAtY(float y) const
{
    const float range = std::max(1.0f, static_cast<float>(getHeight()) - 2.0f * edgeInset);
    // The inverse of yOfVelocity: at height 100, y 50 gives (1 - 46/92) * 126 + 1 = 64; a y above
    // 4 or below 96 clamps to 127 or 1.
    const long v = std::lroundf((1.0f - (y - edgeInset) / range) * 126.0f + 1.0f);
    return static_cast<int32_t>(std::clamp(v, 1L, 127L));
}

float VelocityLane::xOfBeat(double beat) const
{
    return velocityFloat((beat - view.scrollBeat) * view.pixelsPerBeat);
}

void VelocityLane::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(juce::Colour(palette::drawArea));

    const double from = view.scrollBeat;
    // The visible beats run from the scroll position across the view width.
    const double to = view.scrollBeat + view.width / view.pixelsPerBeat;
    for (const editor::GridLine& line :
         editor::computeGridLines(from, to, beatsPerBar, 1.0, view.pixelsPerBeat, velocityMinLineSpacing)) {
        // Only bar and beat lines are drawn, and bar lines use midLine.
        if (line.level == editor::GridLevel::Subdivision)
            continue;
        g.setColour(juce::Colour(line.level == editor::GridLevel::Bar ? palette::midLine : palette::gridLine));
        g.fillRect(xOfBeat(line.beat), 0.0f, 1.0f, velocityFloat(h));
    }
    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(0, 0, w, 1);

    if (model != nullptr) {
        const std::uint32_t dimStem = blendColour(stemColour, palette::drawArea, mutedMix);
        const std::uint32_t dimHead = blendColour(headColour, palette::drawArea, mutedMix);
        for (const editor::NoteEntry& entry : model->data()->notes) {
            const float x = xOfBeat(entry.note.start);
            // Stems well outside the lane are skipped.
            if (x < -visibleMargin || x > velocityFloat(w) + visibleMargin)
                continue;
            const auto pending = pendingVelocities.find(entry.id);
            // During a gesture the pending value is drawn in place of the model's.
            const int32_t velocity = pending != pendingVelocities.end() ? pending->second : entry.note.velocity;
            const float y = yOfVelocity(velocity);
            const bool dim = entry.note.muted || entry.note.ghost;
            std::uint32_t stem = dim ? dimStem : stemColour;
            std::uint32_t head = dim ? dimHead : headColour;
            // A selected stem blends toward the accent, and its head takes the accent colour
            // fully.
            if (selection != nullptr && selection->contains(entry.id)) {
                stem = blendColour(stem, palette::accent, selectedMix);
                head = palette::accent;
            }
            g.setColour(juce::Colour(stem));
            // The stem is 2 px wide and runs from the velocity's y to the bottom, with a 4 px head
            // centred on its top.
            g.fillRect(x, y, 2.0f, velocityFloat(h) - y);
            g.setColour(juce::Colour(head));
            g.fillRect(x - 1.0f, y - 2.0f, 4.0f, 4.0f);
        }
    }

    if (playhead >= 0.0) {
        const float x = xOfBeat(playhead);
        if (x >= 0.0f && x <= velocityFloat(w)) {
            g.setColour(juce::Colour(velocityPlayheadColour));
            g.fillRect(x, 0.0f, 1.0f, velocityFloat(h));
        }
    }
}

void VelocityLane::mouseDown(const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // Focus is taken even when no gesture starts, so Escape can reach the lane; a right click, a
    // locked clip, or a missing model, history or selection starts nothing.
    if (model == nullptr || history == nullptr || selection == nullptr || e.mods.isRightButtonDown()
        || model->data()->locked)
        return;

    lastMouse = e.position;
    // Values left from an earlier gesture are dropped.
    pendingVelocities.clear();

    // The stem nearest the mouse, sideways counting four times as much as up
    // and down; locked, muted and hidden notes can be hit too.
    const editor::NoteEntry* hit = nullptr;
    double best = 0.0;
    for (const editor::NoteEntry& entry : model->data()->notes) {
        // Only stems within 5 px sideways count, scored on the model velocity: dx 2 with dy 10
        // scores 9, while dx 4 with dy 0 scores 8 and wins. On a tie the earlier note stays.
        const double dx = std::abs(static_cast<double>(xOfBeat(entry.note.start)) - e.position.x);
        if (dx > hitReach)
            continue;
        const double dy = std::abs(static_cast<double>(yOfVelocity(entry.note.velocity)) - e.position.y);
        const double score = dy * 0.5 + dx * 2.0;
        if (hit == nullptr || score < best) {
            hit = &entry;
            best = score;
        }
    }

    if (hit != nullptr) {
        gestureMode = kStemDrag;
        dragNoteId = hit->id;
        // The model velocity at the press is the base for the selected-stem delta.
        dragStartVelocity = hit->note.velocity;
        dragNoteSelected = selection->contains(hit->id);
        // Runs at once, so a click without movement already sets a value at the click's y.
        stemDrag(e.position.y);
    } else {
        gestureMode = kPaint;
        // A zero-length stroke gives t 1, so notes within 2 px of the click take the click's
        // velocity.
        paintStep(e.position, e.position);
    }
    repaint();
}

void VelocityLane::mouseDrag(const juce::MouseEvent& e)
{
    // After Escape or focus loss the gesture is gone, and further drags do nothing.
    if (gestureMode == kNoGesture || model == nullptr)
        return;
    if (gestureMode == kStemDrag)
        stemDrag(e.position.y);
    else
        paintStep(lastMouse, e.position);
    // The next paint step starts where this one ended, so a fast drag leaves no unpainted notes
    // between events.
    lastMouse = e.position;
    repaint();
}

void VelocityLane::mouseUp(const juce::MouseEvent&)
{
    if (gestureMode == kNoGesture)
        return;
    // Without a model or history, the gesture ends without committing.
    if (model == nullptr || history == nullptr) {
        gestureMode = kNoGesture;
        return;
    }
    // Commits before clearing, since commitPending reads the pending map.
    const bool executed = commitPending();
    gestureMode = kNoGesture;
    pendingVelocities.clear();
    dragNoteId = 0;
    if (executed && onEdited)
        onEdited();
    repaint();
}

bool VelocityLane::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey) && !key.getModifiers().isAnyModifierKeyDown()) {
        cancelGesture();
        return true;
    }
    return false;
}

void VelocityLane::focusLost(FocusChangeType)
{
    // Dropping the gesture here means a release after focus has moved commits nothing.
    cancelGesture();
}

void VelocityLane::cancelGesture()
{
    gestureMode = kNoGesture;
    pendingVelocities.clear();
    dragNoteId = 0;
    repaint();
}

void VelocityLane::stemDrag(float y)
{
    // The map is rebuilt on every move, so earlier drag positions leave nothing behind.
    pendingVelocities.clear();
    const int32_t target = velocityAtY(y);
    // An unselected stem sets only its own note, to the velocity under the mouse; a locked note
    // takes no value.
    if (!dragNoteSelected) {
        const editor::NoteEntry* entry = model->findNote(dragNoteId);
        if (entry != nullptr && !entry->note.locked)
            pendingVelocities[dragNoteId] = target;
        return;
    }
    // A selected stem moves every selected note by the same amount.
    const int32_t delta = target - dragStartVelocity;
    for (const uint32_t id : selection->ids()) {
        const editor::NoteEntry* entry = model->findNote(id);
        if (entry != nullptr && !entry->note.locked)
            pendingVelocities[id] = std::clamp(entry->note.velocity + delta, 1, 127);
    }
}

void VelocityLane::paintStep(juce::Point<float> from, juce::Point<float> to)
{
    // The stroke covers the segment's x span, widened by 2 px on each side.
    const float left = std::min(from.x, to.x) - paintReach;
    const float right = std::max(from.x, to.x) + paintReach;
    for (const editor::NoteEntry& entry : model->data()->notes) {
        if (entry.note.locked)
            continue;
        const float x = xOfBeat(entry.note.start);
        if (x < left || x > right)
            continue;
        // Velocity follows the segment linearly: from (100, 20) to (200, 80), a stem at x 150 has
        // t 0.5 and takes the velocity at y 50. Stems past the ends clamp to t 0 or 1. Values from
        // earlier steps stay in the map unless painted again.
        const float t = from.x != to.x ? std::clamp((x - from.x) / (to.x - from.x), 0.0f, 1.0f) : 1.0f;
        pendingVelocities[entry.id] = velocityAtY(from.y + (to.y - from.y) * t);
    }
}

bool VelocityLane::commitPending()
{
    bool executed = false;
    // Every change lands in one undo group; notes gone from the model, or whose value did not
    // change, are skipped.
    history->beginGroup("Edit velocity");
    for (const auto& [id, velocity] : pendingVelocities) {
        const editor::NoteEntry* entry = model->findNote(id);
        if (entry == nullptr || entry->note.velocity == velocity)
            continue;
        // One editable note per command: a locked note or clip gives an empty one.
        executed |= history->execute(*model, editor::mapNotesSetVelocity(*model, {id}, velocity), false);
    }
    // The group is closed even when nothing executed.
    history->endGroup();
    return executed;
}

} // namespace qv::ui
