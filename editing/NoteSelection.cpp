/*
 * Keeps a sorted, duplicate-free id set whose version counter rises only on real changes, and
 * answers model queries against it. These are binary-search membership, pruning of vanished notes,
 * the list of unselected ids and the extent of the selected notes that exist.
 */
#include "editing/NoteSelection.h"

#include <algorithm>

namespace qv::editor {

bool NoteSelection::contains(uint32_t id) const
{
    return std::binary_search(ids_.begin(), ids_.end(), id);
}

void NoteSelection::set(std::vector<uint32_t> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // After sorting, a 0 can only be first, so one check removes it.
    if (!ids.empty() && ids.front() == 0)
        ids.erase(ids.begin());
    // Comparing before assigning keeps the version steady when the same ids are set again.
    if (ids == ids_)
        return;
    ids_ = std::move(ids);
    ++version_;
}

void NoteSelection::selectOnly(uint32_t id)
{
    set({id});
}

void NoteSelection::clear()
{
    set({});
}

bool NoteSelection::prune(const EditModel& model)
{
    std::vector<uint32_t> kept;
    kept.reserve(ids_.size());
    for (uint32_t id : ids_)
        if (model.findNote(id))
            kept.push_back(id);
    // kept is an ordered subsequence of ids_, so equal sizes mean nothing was dropped, and the ids
    // stay sorted either way.
    if (kept.size() == ids_.size())
        return false;
    ids_ = std::move(kept);
    ++version_;
    return true;
}

std::vector<uint32_t> unselectedNoteIds(const EditModel& model, const NoteSelection& selection, bool includeHidden,
                                        bool includeLocked)
{
    std::vector<uint32_t> out;
    // The output follows the model's note order, with one binary search per note for membership.
    for (const NoteEntry& e : model.data()->notes) {
        if ((e.note.ghost && !includeHidden) || (e.note.locked && !includeLocked))
            continue;
        if (!selection.contains(e.id))
            out.push_back(e.id);
    }
    return out;
}

std::optional<SelectionBounds> selectionBounds(const EditModel& model, const NoteSelection& selection)
{
    std::optional<SelectionBounds> bounds;
    for (uint32_t id : selection.ids()) {
        const NoteEntry* e = model.findNote(id);
        if (!e)
            continue;
        const NoteEvent& n = e->note;
        const double end = n.start + n.length;
        // The first existing note seeds the bounds, so no sentinel values are needed.
        if (!bounds) {
            bounds = SelectionBounds{n.start, end, n.pitch, n.pitch};
            continue;
        }
        bounds->start = std::min(bounds->start, n.start);
        bounds->end = std::max(bounds->end, end);
        bounds->lowPitch = std::min(bounds->lowPitch, n.pitch);
        bounds->highPitch = std::max(bounds->highPitch, n.pitch);
    }
    return bounds;
}

} // namespace qv::editor
