#pragma once

// The note grid's index over the open clip's notes: the notes sorted by start
// (ties by id) and read as an implicit balanced tree in which every node holds
// the latest end of its subtree. The notes that touch a point or overlap a
// range are then found in logarithmic time plus the notes found, which keeps
// the hit test under the mouse and the range queries of the gestures cheap on
// clips with thousands of notes. Standard C++ only.

#include "editing/EditModel.h"
#include "editing/ViewTransform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::ui {

enum class NoteHitZone : uint8_t { None = 0, Body = 1, LeftEdge = 2, RightEdge = 3 };

// The note under a point and where on it the point lies; id 0 is no note.
struct NoteHit {
    uint32_t id = 0;
    NoteHitZone zone = NoteHitZone::None;
    bool operator==(const NoteHit&) const = default;
};

// Sorts by start beat, ties by id, both ascending.
void sortIndexEntries(std::vector<editor::NoteEntry>& entries);

struct NoteIntervalIndex {
    // Sentinel of `builtFrom`: the index must be rebuilt.
    static constexpr int64_t kStale = -1;

    std::vector<editor::NoteEntry> entries; // the model's notes by (start, id)
    std::vector<double> maxEnd;             // per node: the latest end in its subtree
    int64_t builtFrom = kStale;             // the model version the entries come from

    // Rebuilds from the model when its version differs from `builtFrom`;
    // true when it did.
    bool refresh(const editor::EditModel& model);
    // Takes these notes as the index of a model version.
    void build(std::vector<editor::NoteEntry> notes, int64_t version);

    // Calls visit(entry) for every note with qs <= end and start <= qe (a
    // closed interval: notes ending or starting exactly at the query count).
    template <typename Visit>
    void forEachTouching(double qs, double qe, Visit&& visit) const
    {
        walk<true>(0, entries.size(), qs, qe, visit);
    }

    // Calls visit(entry) for every note with qs < end and start < qe (a
    // half-open overlap: a zero-width query finds the notes strictly holding it).
    template <typename Visit>
    void forEachOverlapping(double qs, double qe, Visit&& visit) const
    {
        walk<false>(0, entries.size(), qs, qe, visit);
    }

    // Ids of the notes that overlap the beat range and whose pitch lies in the
    // pitch range (either bound may come first); hidden notes never match.
    // Ascending.
    std::vector<uint32_t> notesInRange(double a, double b, int32_t p, int32_t q) const;

    // The note under a point of the grid (pixels) and the zone of the press:
    // of the visible notes of the row's pitch touching the beat within 2 px,
    // the latest start (then the larger id); edge zones of 6 px, at most 40 %
    // of the length each.
    NoteHit hitTest(const editor::ViewTransform& view, const editor::PitchRows& rows, double x, double y) const;

private:
    static double endOf(const editor::NoteEntry& e) { return e.note.start + e.note.length; }

    double fillMaxEnd(size_t lo, size_t hi);

    // In-order walk of the subtree [lo, hi) that skips every subtree ending
    // before the query and stops at the first start after it.
    template <bool Closed, typename Visit>
    void walk(size_t lo, size_t hi, double qs, double qe, Visit& visit) const
    {
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (Closed ? qs > maxEnd[mid] : qs >= maxEnd[mid])
                return;
            walk<Closed>(lo, mid, qs, qe, visit);
            const editor::NoteEntry& e = entries[mid];
            if (Closed ? qe < e.note.start : qe <= e.note.start)
                return;
            if (Closed ? qs <= endOf(e) : qs < endOf(e))
                visit(e);
            lo = mid + 1; // the right subtree, without another stack frame
        }
    }
};

} // namespace qv::ui
