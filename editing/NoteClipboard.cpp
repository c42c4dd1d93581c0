/*
 * Copies notes for pasting: the distinct ids are looked up in ascending order and missing ones are
 * skipped. The starts are then shifted so the earliest is 0, and the span runs to the latest end.
 */
#include "editing/NoteClipboard.h"

#include "editing/NoteEditCommands.h"

#include <algorithm>

namespace qv::editor {

NoteClipboard copyNotesToClipboard(const EditModel& model, const std::vector<uint32_t>& ids)
{
    const std::vector<uint32_t> sorted = sortedUniqueIds(ids);

    NoteClipboard out;
    out.notes.reserve(sorted.size());
    for (uint32_t id : sorted)
        if (const NoteEntry* e = model.findNote(id))
            out.notes.push_back(e->note);
    if (out.notes.empty())
        return out;

    double earliest = out.notes.front().start;
    double latestEnd = out.notes.front().start + out.notes.front().length;
    for (const NoteEvent& n : out.notes) {
        earliest = std::min(earliest, n.start);
        latestEnd = std::max(latestEnd, n.start + n.length);
    }
    // Notes at 2 (length 1) and 3.5 (length 0.5) become starts 0 and 1.5, with span 2.
    for (NoteEvent& n : out.notes)
        n.start -= earliest;
    out.span = latestEnd - earliest;
    return out;
}

} // namespace qv::editor
