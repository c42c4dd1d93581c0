// The note grid's tools: a press starts the tool's gesture, each drag event
// extends its preview, and the release executes one command (draw creates
// notes, erase deletes them, slice cuts them, glue joins runs, mute mutes or
// unmutes). The right button erases while Draw is selected.

#include "ui/clip_editor/NoteGridView.h"

#include "editing/NoteEditCommands.h"
#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"
#include "ui/clip_editor/NoteTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::ui {

namespace {

// Beats past which a drawn stroke is not followed.
constexpr double kGridToolsFarthestBeat = 1e9;
// Samples of one brush segment, besides its start.
constexpr int kMostBrushSamples = 4096;
// Pixels between brush samples at the least.
constexpr double kFinestBrushStep = 0.5;
// The shortest reach of a brush sample, in beats.
constexpr double kLeastBrushSlop = 1e-6;

} // namespace

// Starts a gesture from a press. The previous gesture's state is cleared first, keeping the
// selected tool. The left button then begins the selected tool's gesture, and the right button
// begins an erase brush, but only while Draw is selected. Any other press leaves the kind at
// kNone, so later drags and the release do nothing. Nothing is edited here: the first cell, cut or
// touched note only feeds the preview.
void NoteGridView::toolPress(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    ToolGesture& t = toolGesture;
    resetToolGesture();
    // Without a view or rows there is no pitch mapping, so no gesture starts and the cursor is
    // left as it was.
    if (context.view == nullptr || context.rows == nullptr || context.rows->empty())
        return;
    const double x = e.position.x;
    const double y = e.position.y;

    if (e.mods.isLeftButtonDown()) {
        t.lastX = x;
        t.lastY = y;
        switch (t.tool) {
        case GridTool::Draw: {
            t.action = GridTool::Draw;
            t.kind = ToolGesture::kDraw;
            const double step = context.snap.gridStep();
            // Without a usable grid step the cells are a drawn note long.
            t.cellStep = step > 0.0 && std::isfinite(step) ? step : std::max(kMinNoteBeats, context.defaultLength);
            // cellStep and clipLength are fixed for the whole stroke, so every later cell index
            // refers to the same grid.
            t.clipLength = model->data()->length;
            updateDrawStroke(context, x, y, e.mods);
            break;
        }
        case GridTool::Slice:
            t.action = GridTool::Slice;
            t.kind = ToolGesture::kKnife;
            t.knifeStart = {x, y};
            beginKnife(context, *model, x, y, e.mods);
            break;
        case GridTool::Erase:
        case GridTool::Glue:
        case GridTool::Mute:
            t.action = t.tool;
            t.kind = ToolGesture::kBrush;
            t.rightErase = false;
            // A zero-length segment samples only the press point, so a click alone touches the
            // notes under it.
            brushSegment(context, *model, x, y, x, y);
            break;
        }
    } else if (e.mods.isRightButtonDown() && t.tool == GridTool::Draw) {
        t.action = GridTool::Erase;
        t.rightErase = true;
        t.kind = ToolGesture::kBrush;
        t.lastX = x;
        t.lastY = y;
        // rightErase marks this brush, which keeps the cursor off the crosshair and draws the tool
        // preview dim.
        brushSegment(context, *model, x, y, x, y);
    }
    updateToolCursor();
}

// Extends the running gesture to the new pointer position. The brush sweeps the straight segment
// from the last position, the knife recomputes every cut along the whole line from its press
// point, and the draw stroke adds cells. The last position is stored only while a gesture runs.
void NoteGridView::toolDragStep(const juce::MouseEvent& e, const NoteGestureContext& context)
{
    ToolGesture& t = toolGesture;
    const double x = e.position.x;
    const double y = e.position.y;
    switch (t.kind) {
    case ToolGesture::kDraw:
        updateDrawStroke(context, x, y, e.mods);
        break;
    case ToolGesture::kBrush:
        brushSegment(context, *model, t.lastX, t.lastY, x, y);
        break;
    case ToolGesture::kKnife:
        t.knifeEnd = {x, y};
        t.cuts = computeKnifeCuts(context, *model, t.knifeStart.x, t.knifeStart.y, x, y, e.mods.isAltDown(),
                                  t.minSegment);
        break;
    default:
        return;
    }
    t.lastX = x;
    t.lastY = y;
}

// Turns what the gesture collected into one command and runs it through the history. It returns
// false when no gesture runs, when nothing was collected, or when the history does not execute the
// command. The gesture's state is not cleared here.
bool NoteGridView::toolRelease()
{
    const ToolGesture& t = toolGesture;
    if (t.kind == ToolGesture::kNone)
        return false;
    editor::DeltaCommandPtr command;
    switch (t.action) {
    case GridTool::Draw:
        if (!t.previewNotes.empty())
            command = editor::makeCreateNotesCommand(*model, t.previewNotes, tools.overlapMode);
        break;
    case GridTool::Erase:
        if (!t.touchedIds.empty())
            command = editor::makeDeleteNotesCommand(*model, t.touchedIds);
        break;
    case GridTool::Slice:
        if (!t.cuts.empty())
            command = makeSliceNotesCommand(*model, t.cuts, t.minSegment);
        break;
    case GridTool::Glue:
        // Glue checks its runs for emptiness but passes the touched ids, with the gap, to the
        // command.
        if (!t.glueRuns.empty())
            command = makeGlueNotesCommand(*model, t.touchedIds, t.glueGap);
        break;
    case GridTool::Mute:
        if (!t.touchedIds.empty())
            command = makeMuteNotesCommand(*model, t.touchedIds, t.muteTarget);
        break;
    }
    if (command == nullptr || !history->execute(*model, std::move(command), false))
        return false;
    // After an edit the selection is pruned against the changed model, since delete, slice and
    // glue can remove notes it holds.
    selection->prune(*model);
    return true;
}

// Adds the cell under the pointer to the stroke, then rebuilds the whole preview from the stroke's
// cells, one note per cell. Each note is a cell long, or shorter in a last cell cut at the clip's
// end. Drawing over a cell again replaces its pitch. Example: a 4-beat clip with step 0.25 gives
// cellCount 16, so cells 0 to 15 are usable. With a 4.1-beat clip, cell 16 is usable too; its note
// is 0.1 beats long and is kept only if that reaches kMinNoteBeats.
void NoteGridView::updateDrawStroke(const NoteGestureContext& context, double x, double y,
                                    const juce::ModifierKeys& mods)
{
    ToolGesture& t = toolGesture;
    const bool bypass = mods.isAltDown();
    const editor::ViewTransform& v = *context.view;
    const int32_t pitch = snapNotePitch(context, v.pitchAtY(*context.rows, y), bypass);
    const double step = t.cellStep;
    const double cellCount = std::ceil(t.clipLength / step - kBeatEpsilon);
    const int32_t lastUsable = static_cast<int32_t>(std::clamp(cellCount - 1.0, 0.0, 1e9));
    const double beat = std::clamp(x / v.pixelsPerBeat + v.scrollBeat, 0.0, kGridToolsFarthestBeat);
    // Kept inside int32 however fine the cells are.
    const auto cell = static_cast<int32_t>(std::min(std::floor(beat / step + kBeatEpsilon), 2e9));

    // Example: moving from cell 2 at pitch 60 to cell 5 at pitch 63 gives span 3, so cells 3, 4
    // and 5 get 61, 62 and 63 before snapping. A backward move fills the same cells from the other
    // side. Cells outside 0 to lastUsable are not filled.
    if (t.hasLastCell && cell != t.lastCell) {
        // The cells passed over since the last sample get the pitches of a
        // straight line from its pitch to this one.
        const int32_t from = std::max(0, std::min(t.lastCell, cell));
        const int32_t to = std::min(lastUsable, std::max(t.lastCell, cell));
        const double span = static_cast<double>(cell) - t.lastCell;
        for (int32_t c = from; c <= to; ++c) {
            if (c == t.lastCell)
                continue;
            const double along = (c - static_cast<double>(t.lastCell)) / span;
            const double p = std::round(t.lastPitch + (pitch - t.lastPitch) * along);
            t.cells[c] = snapNotePitch(context, static_cast<int32_t>(std::clamp(p, 0.0, 127.0)), bypass);
        }
    } else if (cell >= 0 && cell <= lastUsable) {
        t.cells[cell] = pitch;
    }
    // The last cell is remembered even when it lies outside the clip, so the next sample still
    // interpolates from it.
    t.hasLastCell = true;
    t.lastCell = cell;
    t.lastPitch = pitch;

    t.previewNotes.clear();
    for (const auto& [c, p] : t.cells) {
        NoteEvent n;
        n.start = c * step;
        n.length = std::min(step, t.clipLength - n.start);
        if (!(n.length >= kMinNoteBeats))
            continue;
        n.pitch = p;
        n.velocity = std::clamp(context.velocity, 1, 127);
        n.channel = clampMidiChannel(context.channel);
        t.previewNotes.push_back(n);
    }
}

// Samples the segment from (x0, y0) to (x1, y1) at evenly spaced points. Every note within the hit
// slop of a point, in that point's row, is added to touchedIds. Example: a 10 px segment with a 2
// px brush step gives n of 5, so six points are tested. A zero-length segment gives n of 1 and
// tests its one point twice. Nothing is touched while the clip is locked.
void NoteGridView::brushSegment(const NoteGestureContext& context, const editor::EditModel& editModel, double x0,
                                double y0, double x1, double y1)
{
    ToolGesture& t = toolGesture;
    if (editModel.data()->locked)
        return;
    const double distance = std::hypot(x1 - x0, y1 - y0);
    const double samples = std::ceil(distance / std::max(kFinestBrushStep, t.brushStep));
    const int n = std::isfinite(samples) ? static_cast<int>(std::clamp(samples, 1.0, double(kMostBrushSamples)))
                                         : kMostBrushSamples;
    const editor::ViewTransform& v = *context.view;
    // The slop is the context's hit slop turned from pixels into beats, never below
    // kLeastBrushSlop, so the range is never empty.
    const double slop = std::max(kLeastBrushSlop, context.hitSlop / v.pixelsPerBeat);

    for (int i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        const double x = x0 + (x1 - x0) * f;
        const double y = y0 + (y1 - y0) * f;
        const int32_t pitch = v.pitchAtY(*context.rows, y);
        const double b = x / v.pixelsPerBeat + v.scrollBeat;
        for (const uint32_t id : notesInRange(b - slop, b + slop, pitch, pitch)) {
            const editor::NoteEntry* e = editModel.findNote(id);
            if (e == nullptr)
                continue;
            // Mute ignores a note's lock flag; the other actions skip locked notes.
            if (t.action == GridTool::Mute) {
                // The first note touched decides whether the sweep mutes or unmutes.
                if (!t.muteTargetSet) {
                    t.muteTarget = !e->note.muted;
                    t.muteTargetSet = true;
                }
                if (e->note.muted == t.muteTarget)
                    continue;
            } else if (e->note.locked) {
                continue;
            }
            // touchedIds stays sorted and free of duplicates, which the binary search in
            // paintNotes relies on.
            const auto at = std::lower_bound(t.touchedIds.begin(), t.touchedIds.end(), id);
            if (at == t.touchedIds.end() || *at != id)
                t.touchedIds.insert(at, id);
        }
    }
    // Glue runs are rebuilt from all touched ids after each segment, so the preview covers the
    // whole sweep so far.
    if (t.action == GridTool::Glue)
        t.glueRuns = buildGlueRuns(editModel, t.touchedIds, t.glueGap);
}

// Computes the cuts of a zero-length knife line at the press point, so a press alone previews the
// cuts under it.
void NoteGridView::beginKnife(const NoteGestureContext& context, const editor::EditModel& editModel, double x,
                              double y, const juce::ModifierKeys& mods)
{
    ToolGesture& t = toolGesture;
    t.knifeEnd = {x, y};
    t.cuts = computeKnifeCuts(context, editModel, x, y, x, y, mods.isAltDown(), t.minSegment);
}

} // namespace qv::ui
