/*
 * Builds and queries the note grid's interval index. refresh compares the model's version with
 * builtFrom and rebuilds only when they differ. build sorts its own copy of the notes by start and
 * id, then fillMaxEnd fills in each node's latest subtree end from the bottom up. notesInRange and
 * hitTest go through the header's walks, which rely on that sort order and on maxEnd to skip
 * subtrees. Queries see only the copy, so refresh must run after each model change.
 */
#include "ui/clip_editor/NoteIntervalIndex.h"

#include <algorithm>

namespace qv::ui {

namespace {

// What an empty subtree reports as its latest end: before every note.
constexpr double kNoEnd = -1e300;
// Reach of a press around a note's ends, and the widest edge zone, in pixels.
constexpr double kHitSlopPixels = 2.0;
constexpr double kEdgePixels = 6.0;
// Share of a note's length an edge zone may take at most.
constexpr double kEdgeShare = 0.4;

} // namespace

void sortIndexEntries(std::vector<editor::NoteEntry>& entries)
{
    // Breaking ties by id makes the order total, so the same notes always give the same tree.
    // Ascending starts are what let the walk stop at the first start past the query.
    std::sort(entries.begin(), entries.end(), [](const editor::NoteEntry& a, const editor::NoteEntry& b) {
        if (a.note.start != b.note.start)
            return a.note.start < b.note.start;
        return a.id < b.id;
    });
}

bool NoteIntervalIndex::refresh(const editor::EditModel& model)
{
    const auto version = static_cast<int64_t>(model.version());
    // A matching version means the copied entries are still current, so nothing is rebuilt.
    if (version == builtFrom)
        return false;
    build(model.data()->notes, version);
    return true;
}

void NoteIntervalIndex::build(std::vector<editor::NoteEntry> notes, int64_t version)
{
    entries = std::move(notes);
    sortIndexEntries(entries);
    // There is one node per entry. Every index is the mid of exactly one fillMaxEnd call, so each
    // placeholder 0.0 is overwritten.
    maxEnd.assign(entries.size(), 0.0);
    fillMaxEnd(0, entries.size());
    builtFrom = version;
}

double NoteIntervalIndex::fillMaxEnd(size_t lo, size_t hi)
{
    // An empty subtree returns kNoEnd, so a leaf's value is just its own end.
    if (lo >= hi)
        return kNoEnd;
    // This uses the same mid formula as walk, so both see the same tree. For 5 entries the root is
    // 2, its left child 1 (then 0), and its right child 4 (then 3).
    const size_t mid = lo + (hi - lo) / 2;
    const double left = fillMaxEnd(lo, mid);
    const double right = fillMaxEnd(mid + 1, hi);
    maxEnd[mid] = std::max({left, right, endOf(entries[mid])});
    return maxEnd[mid];
}

std::vector<uint32_t> NoteIntervalIndex::notesInRange(double a, double b, int32_t p, int32_t q) const
{
    const int32_t lowPitch = std::min(p, q);
    const int32_t highPitch = std::max(p, q);
    std::vector<uint32_t> ids;
    // The half-open overlap means a note that only touches an end of the range is not counted.
    forEachOverlapping(std::min(a, b), std::max(a, b), [&](const editor::NoteEntry& e) {
        if (e.note.pitch >= lowPitch && e.note.pitch <= highPitch && !e.note.ghost)
            ids.push_back(e.id);
    });
    // The walk yields notes in start order, so the ids are sorted to return them ascending.
    std::sort(ids.begin(), ids.end());
    return ids;
}

NoteHit NoteIntervalIndex::hitTest(const editor::ViewTransform& view, const editor::PitchRows& rows, double x,
                                   double y) const
{
    if (entries.empty())
        return {};
    // Pixels become beats here. At 40 px per beat, the slop is 0.05 beats and the widest edge 0.15
    // beats.
    const double slop = std::max(0.0, kHitSlopPixels) / view.pixelsPerBeat;
    const double edge = kEdgePixels / view.pixelsPerBeat;
    const int32_t pitch = view.pitchAtY(rows, y);
    const double beat = x / view.pixelsPerBeat + view.scrollBeat;

    const editor::NoteEntry* best = nullptr;
    // The query is closed, so a press exactly at a note's end, within the slop, still finds it.
    forEachTouching(beat - slop, beat + slop, [&](const editor::NoteEntry& e) {
        if (e.note.pitch != pitch || e.note.ghost)
            return;
        // Among overlapping notes of the row, the latest start wins, then the larger id.
        if (best == nullptr || e.note.start > best->note.start ||
            (e.note.start == best->note.start && e.id > best->id))
            best = &e;
    });
    if (best == nullptr)
        return {};

    const NoteEvent& n = best->note;
    // For a 0.25-beat note at 40 px per beat, 40 % is 0.1 and 6 px is 0.15, so each edge zone is
    // 0.1 beats.
    const double e = std::min(kEdgeShare * n.length, edge);
    // A zero length gives e = 0 and has no edges; a NaN e also fails this test and lands here.
    if (!(e > 0.0))
        return {best->id, NoteHitZone::Body};
    // The slop can place the press outside the note, so the beat is clamped into it before the
    // zones are compared.
    const double b = std::min(std::max(beat, n.start), n.start + n.length);
    if (b <= n.start + e)
        return {best->id, NoteHitZone::LeftEdge};
    if (b >= n.start + n.length - e)
        return {best->id, NoteHitZone::RightEdge};
    return {best->id, NoteHitZone::Body};
}

} // namespace qv::ui
