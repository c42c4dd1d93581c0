/*
 * Turns the note grid's tools into delta commands. Each builder gathers NoteChange entries of (id,
 * before, after). Id 0 with no before adds a note, no after deletes one, and both present rewrite
 * one. Knife gestures go through computeKnifeCuts, which takes candidates from the index and clips
 * the line against each note's rectangle, then through makeSliceNotesCommand. Glue groups notes
 * with buildGlueRuns before makeGlueNotesCommand. Every builder returns a command even when it has
 * no changes.
 */
#include "ui/clip_editor/NoteTools.h"

#include "editing/EditCommands.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

namespace qv::ui {

namespace {

// A piece of a note from `start` to `end`: the note's pitch, velocity,
// channel, flags and offsets, marked edited.
NoteEvent pieceOf(const NoteEvent& note, double start, double end)
{
    // The copy carries every other field of the note into the piece unchanged.
    NoteEvent piece = note;
    piece.start = start;
    piece.length = end - start;
    editor::markEdited(piece);
    return piece;
}

// The note shortened to end at `cut` (same id) and a new note from `cut` to its old end.
void splitAt(const editor::NoteEntry& e, double cut, std::vector<editor::NoteChange>& changes)
{
    const NoteEvent& n = e.note;
    const double end = n.start + n.length;
    // The left piece keeps the id and records the old note as its before state. The right piece is
    // new, so it has id 0 and no before state.
    changes.push_back({e.id, n, pieceOf(n, n.start, cut)});
    changes.push_back({0, std::nullopt, pieceOf(n, cut, end)});
}

} // namespace

void sortByChannelPitchStart(std::vector<const editor::NoteEntry*>& notes)
{
    std::sort(notes.begin(), notes.end(), [](const editor::NoteEntry* a, const editor::NoteEntry* b) {
        // std::tie compares the fields in this order, lexicographically.
        return std::tie(a->note.channel, a->note.pitch, a->note.start, a->id) <
               std::tie(b->note.channel, b->note.pitch, b->note.start, b->id);
    });
}

std::vector<GlueRun> buildGlueRuns(const editor::EditModel& model, const std::vector<uint32_t>& ids, double gap)
{
    std::vector<const editor::NoteEntry*> notes = editor::editableNotes(model, ids);
    sortByChannelPitchStart(notes);

    std::vector<GlueRun> runs;
    GlueRun run;
    // A run of a single note is dropped. run is reset either way so the next run starts clean.
    const auto close = [&runs, &run] {
        if (run.count > 1)
            runs.push_back(std::move(run));
        run = {};
    };
    for (const editor::NoteEntry* e : notes) {
        const NoteEvent& n = e->note;
        const double end = n.start + n.length;
        // run.end is the latest end so far, not the last note's end, so a note swallowed by a long
        // one does not break the run. With gap 0, notes [0,4), [1,2) and [3.5,5) form one run
        // ending at 5.
        if (run.count > 0 && n.channel == run.channel && n.pitch == run.pitch &&
            n.start <= run.end + gap + kBeatEpsilon) {
            run.end = std::max(run.end, end);
            ++run.count;
            run.ids.push_back(e->id);
            continue;
        }
        close();
        // A non-matching note closes the previous run and starts a new one holding only itself.
        run = {e->id, n.start, end, n.pitch, n.channel, 1, {e->id}};
    }
    close();
    return runs;
}

editor::DeltaCommandPtr makeGlueNotesCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                             double gap)
{
    std::vector<editor::NoteChange> changes;
    for (const GlueRun& run : buildGlueRuns(model, ids, gap)) {
        // The run ids come from editableNotes of this same model.
        const editor::NoteEntry* first = model.findNote(run.firstId);
        // Notes are sorted by start within a channel and pitch, so the first note's start is the
        // run's start.
        changes.push_back({run.firstId, first->note, pieceOf(first->note, run.start, run.end)});
        for (size_t i = 1; i < run.ids.size(); ++i)
            changes.push_back({run.ids[i], model.findNote(run.ids[i])->note, std::nullopt});
    }
    return std::make_unique<editor::DeltaCommand>("Glue notes", editor::merge_kind::kGlue, false, std::move(changes));
}

editor::DeltaCommandPtr makeChopNotesCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                             double step, double minSegment)
{
    std::vector<editor::NoteChange> changes;
    // A step that is zero, negative, NaN or infinite, or a locked clip, gives an empty command.
    if (!(step > 0.0) || !std::isfinite(step) || model.data()->locked)
        return std::make_unique<editor::DeltaCommand>("Chop notes", editor::merge_kind::kSlice, false,
                                                      std::move(changes));

    std::vector<double> bounds;
    for (const editor::NoteEntry* e : editor::editableNotes(model, ids)) {
        const NoteEvent& n = e->note;
        const double end = n.start + n.length;
        // Cut points are whole multiples of the step, so long notes do not
        // collect the rounding of repeated additions.
        bounds.clear();
        // k starts at the first multiple of step after the start; the epsilon treats a start a
        // hair below a grid line as on it. With step 0.25 and start 1.0, k is 5 and the first g is
        // 1.25.
        for (double k = std::floor(n.start / step + kBeatEpsilon) + 1.0;; k += 1.0) {
            const double g = k * step;
            // Cutting stops once the piece left at the end would be shorter than minSegment. For a
            // note from 1.0 to 2.0 with step and minSegment both 0.25, the cuts are 1.25, 1.5 and
            // 1.75, and 2.0 ends the loop.
            if (!(g < end - minSegment + kBeatEpsilon))
                break;
            // This skips cuts too close to the start, which matters when minSegment exceeds step.
            if (g > n.start + minSegment - kBeatEpsilon)
                bounds.push_back(g);
        }
        // A note with no valid cut gives no change at all.
        if (bounds.empty())
            continue;
        // Appending the end lets every piece be a pair of neighbouring bounds.
        bounds.push_back(end);
        changes.push_back({e->id, n, pieceOf(n, n.start, bounds.front())});
        for (size_t i = 1; i < bounds.size(); ++i)
            changes.push_back({0, std::nullopt, pieceOf(n, bounds[i - 1], bounds[i])});
    }
    return std::make_unique<editor::DeltaCommand>("Chop notes", editor::merge_kind::kSlice, false, std::move(changes));
}

std::vector<KnifeCut> computeKnifeCuts(const NoteGestureContext& context, const editor::EditModel& model, double x0,
                                       double y0, double x1, double y1, bool bypass, double minSegment)
{
    std::vector<KnifeCut> cuts;
    if (context.index == nullptr || context.view == nullptr || context.rows == nullptr || context.rows->empty() ||
        model.data()->locked)
        return cuts;
    const editor::ViewTransform& view = *context.view;
    const double ppb = view.pixelsPerBeat;
    const double pad = std::max(0.0, context.hitSlop);
    const double xl = std::min(x0, x1);
    const double xh = std::max(x0, x1);

    // The line's x span becomes beats, widened by the slop on both sides. The 1e-6 floor keeps the
    // range non-empty for a vertical line with no slop.
    const double from = xl / ppb + view.scrollBeat - pad / ppb;
    const double to = std::max(from + 1e-6, xh / ppb + view.scrollBeat + pad / ppb);
    // The rows under both endpoints bound the pitch range. The candidates come back in ascending
    // id order, which gives the cuts their order.
    const std::vector<uint32_t> candidates = context.index->notesInRange(
        from, to, view.pitchAtY(*context.rows, y0), view.pitchAtY(*context.rows, y1));

    SnapSettings snap = context.snap;
    // bypass can only turn snapping off, never back on.
    snap.snapBypass = snap.snapBypass || bypass;
    for (const uint32_t id : candidates) {
        const editor::NoteEntry* e = model.findNote(id);
        if (e == nullptr || e->note.locked)
            continue;
        const NoteEvent& n = e->note;
        const auto rect = view.noteRect(*context.rows, n.start, n.length, n.pitch);
        // A note with no rectangle is skipped.
        if (!rect)
            continue;

        // The stretch of the line inside the note's row.
        double lo = xl;
        double hi = xh;
        // A horizontal line keeps its whole x span, but only for rows its y falls inside.
        if (y1 == y0) {
            if (y0 < rect->y || y0 > rect->y + rect->height)
                continue;
        } else {
            // t1 and t2 are the line's parameters at the row's top and bottom, clamped to [0, 1].
            // From y 0 to 100 over a row spanning 40 to 50, they are 0.4 and 0.5, so lo is x0 +
            // 0.4 (x1 - x0).
            const double t1 = (rect->y - y0) / (y1 - y0);
            const double t2 = (rect->y + rect->height - y0) / (y1 - y0);
            const double ta = std::max(0.0, std::min(t1, t2));
            const double tb = std::min(1.0, std::max(t1, t2));
            if (ta > tb)
                continue;
            lo = x0 + (x1 - x0) * ta;
            hi = x0 + (x1 - x0) * tb;
            // A line drawn right to left gives lo above hi, so they are swapped.
            if (lo > hi)
                std::swap(lo, hi);
        }
        // The stretch is then clipped to the note's own x extent, widened by the slop.
        lo = std::max(lo, rect->x - pad);
        hi = std::min(hi, rect->x + rect->width + pad);
        if (lo > hi)
            continue;

        // The middle of the stretch goes back from pixels to beats before snapping.
        const double cut = snapNoteBeat((lo + hi) / 2.0 / ppb + view.scrollBeat, snap).beat;
        // This is the same minSegment test, with the same epsilon, that makeSliceNotesCommand
        // applies again.
        if (cut >= n.start + minSegment - kBeatEpsilon && cut <= n.start + n.length - minSegment + kBeatEpsilon)
            cuts.push_back({id, cut});
    }
    return cuts;
}

editor::DeltaCommandPtr makeSliceNotesCommand(const editor::EditModel& model, const std::vector<KnifeCut>& cuts,
                                              double minSegment)
{
    std::vector<editor::NoteChange> changes;
    if (!model.data()->locked) {
        std::vector<uint32_t> cutIds;
        for (const KnifeCut& cut : cuts) {
            // Only the first cut listed for a note is used; any later cut for it is ignored.
            if (std::find(cutIds.begin(), cutIds.end(), cut.id) != cutIds.end())
                continue; // a note is cut once, at the first of its cuts
            const editor::NoteEntry* e = model.findNote(cut.id);
            if (e == nullptr || e->note.locked)
                continue;
            const NoteEvent& n = e->note;
            // The cut is checked again against the note as it stands in this model.
            if (cut.beat < n.start + minSegment - kBeatEpsilon ||
                cut.beat > n.start + n.length - minSegment + kBeatEpsilon)
                continue;
            cutIds.push_back(cut.id);
            splitAt(*e, cut.beat, changes);
        }
    }
    return std::make_unique<editor::DeltaCommand>("Slice notes", editor::merge_kind::kSlice, false, std::move(changes));
}

editor::DeltaCommandPtr makeMuteNotesCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                             bool muted)
{
    std::vector<editor::NoteChange> changes;
    if (!model.data()->locked) {
        // A note already in the wanted state gives no change, so muting an all-muted selection
        // yields an empty command.
        for (const uint32_t id : editor::sortedUniqueIds(ids)) {
            const editor::NoteEntry* e = model.findNote(id);
            if (e == nullptr || e->note.muted == muted)
                continue;
            NoteEvent after = e->note;
            after.muted = muted;
            changes.push_back({id, e->note, after});
        }
    }
    // The label follows the direction, so undo can name what it reverts.
    return std::make_unique<editor::DeltaCommand>(muted ? "Mute notes" : "Unmute notes", editor::merge_kind::kMute,
                                                  false, std::move(changes));
}

} // namespace qv::ui
