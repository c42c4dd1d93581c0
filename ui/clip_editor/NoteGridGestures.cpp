// The note grid's mouse, wheel, key, focus and drop handling: the pointer
// tool's gestures, panning, autoscroll and zoom, and chord drops. The note
// tools' gestures are in NoteGridTools.cpp.

#include "plugin/ClipModel.h"
#include "ui/clip_editor/NoteGridView.h"

#include "editing/NoteEditCommands.h"
#include "plugin/MusicalTime.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv::ui {

namespace {

// Autoscroll while dragging: the pointer within this many pixels of the left
// or right edge scrolls the view by the step, once per drag event.
constexpr double kAutoscrollEdge = 16.0;
// Converted to beats at the current zoom each time, so the scroll is 12 px per drag event at any
// zoom.
constexpr double kAutoscrollStep = 12.0;
// Pixels one unit of wheel movement scrolls.
constexpr double kWheelScroll = 48.0;
// Zoom factor of one unit of wheel movement.
constexpr double kWheelZoom = 1.15;
// Magnet targets pull from this many pixels away.
constexpr double kMagnetPixels = 6.0;
// A double-click's beat belongs to the cell it lies in, within this much.
constexpr double kCellEpsilon = 1e-9;

// Ctrl, as the framework names it on every platform (Command on a Mac).
bool gridGestureCtrlDown(const juce::ModifierKeys& mods)
{
    // The framework's command flag is Ctrl on Windows and Linux and Command on a Mac.
    return mods.isCommandDown();
}

// Zooms by kWheelZoom to the power of the wheel's movement, within the
// limits, keeping the beat or row at `mouse` pixels where it is; false (and
// nothing changed) when the factor is not positive.
bool zoomAbout(double& pixelsPerUnit, double& scroll, double lowest, double highest, double mouse, double movement)
{
    // Movement 1 gives 1.15, movement -1 about 0.87; a huge negative movement underflows to 0 and
    // is refused below.
    const double factor = std::pow(kWheelZoom, movement);
    if (!(factor > 0.0))
        return false;
    const double before = pixelsPerUnit;
    pixelsPerUnit = std::clamp(before * factor, lowest, highest);
    // Keeps the beat under the pointer fixed: at 100 px/beat, scroll 2 and mouse 200 (beat 4),
    // zooming to 115 adds 2 - 1.739 = 0.261, and 200/115 + 2.261 is again 4.
    scroll += mouse / before - mouse / pixelsPerUnit;
    // True lets the caller clamp the view; the zoom itself was already clamped to the limits.
    return true;
}

// A chord tile's or a chord block's drag text.
bool isChordDropText(const std::string& text)
{
    // A payload kind of 0 means the text did not parse as a chord drop.
    return chordgesture::parseDropPayload(text).kind != 0;
}

} // namespace

// Built afresh for each mouse event so the tool settings and zoom in effect at that moment are
// used.
NoteGestureContext NoteGridView::makeGestureContext() const
{
    NoteGestureContext context;
    context.view = &view;
    context.rows = &rows;
    context.index = &index;
    context.snap.snapOn = tools.snapOn;
    context.snap.snapBypass = tools.snapBypass;
    context.snap.gridDenominator = tools.gridDenominator;
    context.snap.gridModifier = tools.gridModifier;
    context.snap.magnetBeats = tools.magnetBeats;
    // The 6-pixel pull in beats at the current zoom: at 60 px/beat the radius is 0.1 beat.
    context.snap.magnetRadius = kMagnetPixels / view.pixelsPerBeat;
    context.scaleLock = tools.scaleLock;
    context.key = tools.key;
    context.scale = tools.scale;
    context.defaultLength = tools.defaultLength;
    context.velocity = tools.velocity;
    context.channel = tools.channel;
    context.overlapMode = tools.overlapMode;
    return context;
}

uint64_t NoteGridView::selectionVersion() const
{
    // 0 when there is no selection, matching what notifySelectionIfChanged compares against.
    return selection != nullptr ? selection->version() : 0;
}

void NoteGridView::notifySelectionIfChanged(uint64_t version)
{
    // The callback fires only when the version moved since the caller took it; the repaint happens
    // regardless.
    if (selection != nullptr && selection->version() != version && onSelectionChanged)
        onSelectionChanged();
    repaint();
}

double NoteGridView::beatAtX(double x) const
{
    // Inverse of the view's beat-to-pixel mapping, with no clamping, so it can return negative
    // beats.
    return x / view.pixelsPerBeat + view.scrollBeat;
}

void NoteGridView::viewChanged(bool clampView)
{
    // Zoom steps that were refused pass false so the view is left unclamped.
    if (clampView)
        view.clamp();
    if (onViewChanged)
        onViewChanged(view);
    repaint();
}

void NoteGridView::afterCommand()
{
    // Marks the interval index stale so the next refreshIndex rebuilds it from the edited notes.
    index.builtFrom = NoteIntervalIndex::kStale;
    if (onEdited)
        onEdited();
}

void NoteGridView::mouseMove(const juce::MouseEvent& e)
{
    if (model == nullptr)
        return;
    // In tool mode the tool decides the cursor; the pointer's hit zones are not consulted.
    if (toolMode) {
        updateToolCursor();
        return;
    }
    // Rebuilt first if stale, so the hit test sees the notes as they are now.
    refreshIndex();
    const NoteHit hit = hitTestNote(e.position.x, e.position.y);
    // Ctrl over a note's body shows the copying cursor, since a Ctrl-drag copies instead of
    // moving.
    switch (hit.zone) {
    case NoteHitZone::None:
        setMouseCursor(juce::MouseCursor::NormalCursor);
        break;
    case NoteHitZone::LeftEdge:
    case NoteHitZone::RightEdge:
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
        break;
    case NoteHitZone::Body:
        setMouseCursor(gridGestureCtrlDown(e.mods) ? juce::MouseCursor::CopyingCursor
                                                   : juce::MouseCursor::DraggingHandCursor);
        break;
    }
}

void NoteGridView::mouseDown(const juce::MouseEvent& e)
{
    // Without a window there is no focus to take.
    if (isShowing())
        grabKeyboardFocus();
    // Focus is taken even when nothing else can happen, but no gesture starts without a model,
    // history and selection.
    if (model == nullptr || history == nullptr || selection == nullptr)
        return;
    refreshIndex();
    const NoteGestureContext context = makeGestureContext();
    // Taken before any selection change so the notification at the end can tell whether one
    // happened.
    const uint64_t version = selectionVersion();

    // Panning by middle button or held space takes precedence over both tool and pointer gestures.
    if (e.mods.isMiddleButtonDown() || platform().spaceBarDown()) {
        panning = true;
        lastPanPosition = e.position;
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    } else if (toolMode) {
        toolPress(e, context);
    } else if (!e.mods.isRightButtonDown()) {
        pointerPress(e, context);
    }
    notifySelectionIfChanged(version);
}

void NoteGridView::pointerPress(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    PointerGesture& p = pointerGesture;
    // A marquee whose release never arrived gives its selection back first.
    if (p.kind == PointerGesture::kMarquee && p.started)
        selection->set(p.savedSelection);
    // Every press starts from a blank gesture; nothing from the previous one carries over.
    p = {};
    const double x = e.position.x;
    const double y = e.position.y;
    p.downX = x;
    p.downY = y;
    p.downBeat = beatAtX(x);
    // Press position in beats and pitch, the origin all later drag deltas are measured from.
    p.downPitch = view.pitchAtY(rows, y);

    const NoteHit hit = hitTestNote(x, y);
    if (hit.id != 0) {
        const editor::NoteEntry* entry = model->findNote(hit.id);
        // A hit id the model no longer finds leaves the gesture at kind kNone, so drags and
        // release do nothing.
        if (entry == nullptr)
            return;
        p.anchor = entry->note;
        p.anchorId = hit.id;
        const bool selected = selection->contains(hit.id);
        // Pressing an already selected note defers the select-only (or, with Shift, the deselect)
        // to release, so dragging keeps the whole selection together.
        if (!e.mods.isShiftDown()) {
            if (selected)
                p.pendingSelectOnly = true;
            else
                selection->selectOnly(hit.id);
        } else if (selected) {
            p.pendingDeselect = true;
        } else {
            std::vector<uint32_t> ids = selection->ids();
            ids.push_back(hit.id);
            selection->set(std::move(ids));
        }
        // Body starts a move; either edge starts a resize, remembering which edge.
        p.kind = hit.zone == NoteHitZone::Body ? PointerGesture::kMove : PointerGesture::kResize;
        p.leftEdge = hit.zone == NoteHitZone::LeftEdge;
        return;
    }

    // A double click on empty grid creates a note instead of starting a marquee.
    if (e.getNumberOfClicks() >= 2) {
        createNoteAt(e, context);
        return;
    }
    // Kept so Shift and Ctrl marquees combine with it and a cancelled marquee can restore it.
    p.savedSelection = selection->ids();
    if (!e.mods.isShiftDown() && !gridGestureCtrlDown(e.mods))
        selection->clear();
    p.kind = PointerGesture::kMarquee;
}

void NoteGridView::createNoteAt(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    const bool alt = e.mods.isAltDown();
    const double clipLength = model->data()->length;
    double beat = std::max(0.0, beatAtX(e.position.x));
    const double step = context.snap.gridStep();
    // Snaps down to the cell under the pointer, not to the nearest line; the epsilon puts a beat a
    // hair below a line into that line's cell: with step 0.25, 0.999999999999 gives 1.0.
    if (context.snap.snapOn && !context.snap.snapBypass && !alt && step > 0.0)
        beat = std::floor(beat / step + kCellEpsilon) * step; // the cell under the pointer
    // No note is created at or past the clip end.
    if (beat >= clipLength - kBeatEpsilon)
        return;

    NoteEvent n;
    n.start = beat;
    // The default length shortened to the room left in the clip, but never below kMinNoteBeats.
    n.length = std::max(kMinNoteBeats, std::min(clipLength - beat, context.defaultLength));
    n.pitch = snapNotePitch(context, view.pitchAtY(rows, e.position.y), alt);
    n.velocity = std::clamp(context.velocity, 1, 127);
    n.channel = clampMidiChannel(context.channel);

    // The next id read before executing, so selectNotesFromId afterwards selects exactly the
    // created notes.
    const uint32_t first = model->data()->nextId;
    if (history->execute(*model, editor::makeCreateNotesCommand(*model, {n}, context.overlapMode), false)) {
        selectNotesFromId(*model, first, *selection);
        afterCommand();
    }
}

void NoteGridView::mouseDrag(const juce::MouseEvent& e)
{
    // Panning needs no model and is handled before the model checks.
    if (panning) {
        const juce::Point<float> d = e.position - lastPanPosition;
        lastPanPosition = e.position;
        // Subtracting the pointer's movement makes the content follow the pointer.
        view.scrollBeat -= d.x / view.pixelsPerBeat;
        view.scrollRow -= d.y / view.rowHeight;
        viewChanged();
        return;
    }
    if (model == nullptr || history == nullptr || selection == nullptr)
        return;
    const NoteGestureContext context = makeGestureContext();
    const uint64_t version = selectionVersion();

    if (toolMode)
        toolDragStep(e, context);
    else if (pointerGesture.kind != PointerGesture::kNone)
        pointerDragStep(e, context);
    // Autoscroll applies only while some gesture is live, not during plain hovering.
    if (pointerGesture.kind != PointerGesture::kNone || toolGesture.kind != ToolGesture::kNone)
        autoscroll(e);
    notifySelectionIfChanged(version);
}

void NoteGridView::pointerDragStep(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    PointerGesture& p = pointerGesture;
    // Until the pointer travels dragThreshold pixels the press stays a click; once it does, the
    // deferred click selection changes are dropped.
    if (!p.started) {
        if (std::hypot(e.position.x - p.downX, e.position.y - p.downY) < context.dragThreshold)
            return;
        p.started = true;
        p.pendingDeselect = false;
        p.pendingSelectOnly = false;
    }
    switch (p.kind) {
    case PointerGesture::kMove:
        updateMove(e, context);
        break;
    case PointerGesture::kResize:
        updateResize(e, context);
        break;
    case PointerGesture::kMarquee:
        updateMarquee(e);
        break;
    default:
        break;
    }
}

void NoteGridView::updateMove(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    PointerGesture& p = pointerGesture;
    const double x = e.position.x;
    const double y = e.position.y;
    // Both deltas are measured from the press, not the previous event, so every step recomputes
    // the whole move.
    int32_t dp = view.pitchAtY(rows, y) - p.downPitch;
    double db = beatAtX(x) - p.downBeat;
    // Shift keeps the move to the axis the pointer has moved further along.
    bool timeOnly = false;
    bool pitchOnly = false;
    if (e.mods.isShiftDown()) {
        // Shift locks to the dominant axis: 30 px right and 10 px down keeps the move to time.
        timeOnly = std::abs(x - p.downX) >= std::abs(y - p.downY);
        pitchOnly = !timeOnly;
        if (timeOnly)
            dp = 0;
        else
            db = 0.0;
    }

    const auto bounds = editor::selectionBounds(*model, *selection);
    // No selection bounds means nothing selected to move, and the previous deltas stay.
    if (!bounds)
        return;
    const bool alt = e.mods.isAltDown();
    SnapSettings snap = context.snap;
    // Alt bypasses snapping for this move only, through a local copy of the settings.
    snap.snapBypass = snap.snapBypass || alt;

    if (pitchOnly) {
        p.beatDelta = 0.0;
    } else {
        // The anchor note's new start is snapped and the delta derived from it, so the pressed
        // note lands on the grid and the rest move by the same amount: start 1.0, drag 0.3 beat,
        // grid 0.25 gives delta 0.25.
        p.beatDelta = snapNoteBeat(p.anchor.start + db, snap).beat - p.anchor.start;
        // The earliest selected note stops at beat 0.
        if (bounds->start + p.beatDelta < 0.0)
            p.beatDelta = -bounds->start;
    }
    if (!timeOnly && dp != 0) {
        const int32_t q = snapNotePitch(context, p.anchor.pitch + dp, alt);
        // Clamped so every selected note stays within 0..127: with the highest at 120, a wanted
        // +10 becomes +7.
        p.pitchDelta = std::min(127 - bounds->highPitch, std::max(-bounds->lowPitch, q - p.anchor.pitch));
    } else {
        p.pitchDelta = 0;
    }
    // Read on every step, so pressing or releasing Ctrl mid-drag switches between copy and move.
    p.copy = gridGestureCtrlDown(e.mods);
    // The snap of the raw target is kept for the paint to show, independent of the bound clamping
    // above.
    p.snap = snapNoteBeat(p.anchor.start + db, snap);
}

void NoteGridView::updateResize(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    PointerGesture& p = pointerGesture;
    const double b = beatAtX(e.position.x);
    // Alt with the right edge chooses a proportional resize; with the left edge it does nothing.
    p.proportional = e.mods.isAltDown() && !p.leftEdge;
    // Alt does not bypass snapping here: it chooses the proportional resize.
    const bool snapping = context.snap.snapOn && !context.snap.snapBypass;
    // While snapping, the shortest length allowed for the anchor is one grid step.
    const double minLength = snapping ? std::max(kMinNoteBeats, context.snap.gridStep()) : kMinNoteBeats;
    const SnapResult snapped = snapNoteBeat(b, context.snap);
    const NoteEvent& anchor = p.anchor;

    double delta = 0.0;
    if (p.leftEdge) {
        // The left edge keeps the start at or above 0 and leaves the anchor at least minLength
        // long.
        const double start = std::max(0.0, std::min(snapped.beat, anchor.start + anchor.length - minLength));
        delta = start - anchor.start;
    } else {
        delta = std::max(minLength, snapped.beat - anchor.start) - anchor.length;
    }

    // For each selected unlocked note the delta is narrowed so none becomes shorter than
    // kMinNoteBeats or starts before 0; this is skipped for proportional resizes and locked clips.
    if (!p.proportional && !model->data()->locked) {
        // Every selected note keeps at least the shortest length and a start at or after 0.
        for (const uint32_t id : selection->ids()) {
            const editor::NoteEntry* entry = model->findNote(id);
            if (entry == nullptr || entry->note.locked)
                continue;
            const NoteEvent& n = entry->note;
            if (p.leftEdge)
                delta = std::max(-n.start, std::min(delta, n.length - kMinNoteBeats));
            else
                delta = std::max(delta, kMinNoteBeats - n.length);
        }
    }
    p.resizeDelta = delta;
    p.snap = snapped;
}

void NoteGridView::updateMarquee(const juce::MouseEvent& e)
{
    PointerGesture& p = pointerGesture;
    const double b = beatAtX(e.position.x);
    const int32_t pitch = view.pitchAtY(rows, e.position.y);
    // Normalised so the press may be at any corner of the marquee.
    p.marqueeBeats = {std::min(p.downBeat, b), std::max(p.downBeat, b)};
    p.marqueePitches = {std::min(p.downPitch, pitch), std::max(p.downPitch, pitch)};
    const std::vector<uint32_t> ids =
        notesInRange(p.marqueeBeats[0], p.marqueeBeats[1], p.marqueePitches[0], p.marqueePitches[1]);

    // Shift adds to the selection the marquee started from, Ctrl toggles in it.
    std::vector<uint32_t> next;
    const auto& saved = p.savedSelection;
    if (e.mods.isShiftDown())
        std::set_union(saved.begin(), saved.end(), ids.begin(), ids.end(), std::back_inserter(next));
    else if (gridGestureCtrlDown(e.mods))
        std::set_symmetric_difference(saved.begin(), saved.end(), ids.begin(), ids.end(), std::back_inserter(next));
    else
        next = ids;
    selection->set(std::move(next));
}

void NoteGridView::autoscroll(const juce::MouseEvent& e)
{
    const double x = e.position.x;
    // Either edge zone moves the view by one step per drag event, so a still pointer scrolls no
    // further.
    if (x < kAutoscrollEdge)
        view.scrollBeat -= kAutoscrollStep / view.pixelsPerBeat;
    else if (x > view.width - kAutoscrollEdge)
        view.scrollBeat += kAutoscrollStep / view.pixelsPerBeat;
    else
        return;
    viewChanged();
}

void NoteGridView::mouseUp(const juce::MouseEvent& e)
{
    if (panning) {
        panning = false;
        updateToolCursor();
        return;
    }
    if (model == nullptr || history == nullptr || selection == nullptr)
        return;
    const NoteGestureContext context = makeGestureContext();
    const uint64_t version = selectionVersion();

    // The release first replays the drag step at its own position, then executes at most one
    // command.
    if (!toolMode && pointerGesture.kind != PointerGesture::kNone) {
        // A press and release apart with no drag event between them still
        // count as a drag.
        pointerDragStep(e, context);
        const bool executed = pointerRelease();
        // Cleared after the release so the next press starts blank.
        pointerGesture = {};
        if (executed)
            afterCommand();
    } else if (toolMode && toolGesture.kind != ToolGesture::kNone) {
        // The drag step once more at the release, then the one command.
        toolDragStep(e, context);
        const bool executed = toolRelease();
        resetToolGesture();
        updateToolCursor();
        if (executed)
            afterCommand();
    }
    notifySelectionIfChanged(version);
}

bool NoteGridView::pointerRelease()
{
    const PointerGesture& p = pointerGesture;
    // No drag happened: the deferred select-only or deselect from the press is applied and nothing
    // is executed.
    if (!p.started) {
        // A click: a selected note pressed keeps or loses its selection now.
        if (p.pendingDeselect) {
            if (selection->contains(p.anchorId)) {
                std::vector<uint32_t> ids = selection->ids();
                ids.erase(std::remove(ids.begin(), ids.end(), p.anchorId), ids.end());
                selection->set(std::move(ids));
            }
        } else if (p.pendingSelectOnly) {
            selection->selectOnly(p.anchorId);
        }
        return false;
    }

    bool executed = false;
    // A move that ended where it started executes nothing.
    if (p.kind == PointerGesture::kMove && (p.beatDelta != 0.0 || p.pitchDelta != 0)) {
        if (p.copy) {
            std::vector<NoteEvent> copies;
            for (const uint32_t id : selection->ids()) {
                const editor::NoteEntry* entry = model->findNote(id);
                if (entry == nullptr)
                    continue;
                NoteEvent copy = entry->note;
                copy.start += p.beatDelta;
                copy.pitch += p.pitchDelta;
                // Copies that would leave the pitch range or start before 0 are dropped rather
                // than clamped.
                if (copy.pitch >= 0 && copy.pitch <= 127 && copy.start >= 0.0)
                    copies.push_back(copy);
            }
            if (!copies.empty()) {
                const uint32_t first = model->data()->nextId;
                executed = history->execute(
                    *model, makeCopyNotesCommand(*model, std::move(copies), tools.overlapMode), false);
                if (executed)
                    selectNotesFromId(*model, first, *selection);
            }
        } else {
            executed = history->execute(
                *model, editor::makeMoveNotesCommand(*model, selection->ids(), p.beatDelta, p.pitchDelta), false);
        }
    } else if (p.kind == PointerGesture::kResize && p.resizeDelta != 0.0) {
        auto command = p.proportional
                           ? editor::makeResizeProportionalCommand(*model, selection->ids(), p.anchorId, p.resizeDelta)
                           : editor::makeResizeNotesCommand(*model, selection->ids(), p.resizeDelta, p.leftEdge);
        executed = history->execute(*model, std::move(command), false);
    }
    // Removes ids the command left dangling from the selection.
    if (executed)
        selection->prune(*model);
    return executed;
}

void NoteGridView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Reversed wheels are flipped so the same direction always scrolls the same way.
    const double sign = wheel.isReversed ? -1.0 : 1.0;
    const double dx = wheel.deltaX * sign;
    const double dy = wheel.deltaY * sign;
    bool clampView = true;
    // Ctrl zooms time about the pointer, Alt zooms rows, Shift scrolls time with either wheel
    // axis, and a plain wheel scrolls both.
    if (gridGestureCtrlDown(e.mods)) {
        clampView = zoomAbout(view.pixelsPerBeat, view.scrollBeat, editor::kMinPixelsPerBeat,
                              editor::kMaxPixelsPerBeat, e.position.x, dy);
    } else if (e.mods.isAltDown()) {
        clampView = zoomAbout(view.rowHeight, view.scrollRow, editor::kMinRowHeight, editor::kMaxRowHeight,
                              e.position.y, dy);
    } else if (e.mods.isShiftDown()) {
        view.scrollBeat += (-dx * kWheelScroll - dy * kWheelScroll) / view.pixelsPerBeat;
    } else {
        view.scrollBeat += -dx * kWheelScroll / view.pixelsPerBeat;
        view.scrollRow += -dy * kWheelScroll / view.rowHeight;
    }
    viewChanged(clampView);
}

bool NoteGridView::keyPressed(const juce::KeyPress& key)
{
    // Only a bare Escape is consumed; other keys go on to other handlers.
    if (key.isKeyCode(juce::KeyPress::escapeKey) && !key.getModifiers().isAnyModifierKeyDown()) {
        cancelGesture();
        return true;
    }
    return false;
}

void NoteGridView::focusLost(FocusChangeType)
{
    // Losing focus mid-gesture cancels it, so no half-done gesture outlives the focus.
    cancelGesture();
}

void NoteGridView::cancelGesture()
{
    const uint64_t version = selectionVersion();
    // A started marquee gives its selection back; move and resize gestures had changed nothing
    // yet.
    if (pointerGesture.kind == PointerGesture::kMarquee && pointerGesture.started && selection != nullptr)
        selection->set(pointerGesture.savedSelection);
    pointerGesture = {};
    resetToolGesture();
    if (toolMode)
        updateToolCursor();
    notifySelectionIfChanged(version);
}

bool NoteGridView::isInterestedInDragSource(const SourceDetails& details)
{
    return chordDropsEnabled && isEnabled() && onDrop != nullptr &&
           isChordDropText(details.description.toString().toStdString());
}

void NoteGridView::updateDropRange(const SourceDetails& details)
{
    const double beat = beatAtX(details.localPosition.x);
    // The copy flag comes from the live modifier state, since the drag details carry no modifiers.
    const bool copy = gridGestureCtrlDown(platform().heldModifierKeys());
    std::optional<chordgesture::BeatRange> range;
    if (dropHighlight)
        range = dropHighlight(details.description.toString().toStdString(), beat, copy);
    // Repaints only when the highlighted range actually changed.
    const bool same = range.has_value() == dropRange.has_value() &&
                      (!range || (range->startBeat == dropRange->startBeat && range->endBeat == dropRange->endBeat));
    if (same)
        return;
    dropRange = range;
    repaint();
}

void NoteGridView::itemDragEnter(const SourceDetails& details)
{
    updateDropRange(details);
}

void NoteGridView::itemDragMove(const SourceDetails& details)
{
    updateDropRange(details);
}

void NoteGridView::itemDragExit(const SourceDetails&)
{
    if (!dropRange)
        return;
    dropRange.reset();
    repaint();
}

void NoteGridView::itemDropped(const SourceDetails& details)
{
    // The highlight is cleared first, whether or not a drop handler is set.
    itemDragExit(details);
    if (onDrop)
        onDrop(details.description.toString().toStdString(), beatAtX(details.localPosition.x),
               gridGestureCtrlDown(platform().heldModifierKeys()));
}

bool NoteGridView::shouldDrawDragImageWhenOver()
{
    return true;
}

} // namespace qv::ui
