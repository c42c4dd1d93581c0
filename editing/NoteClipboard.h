#pragma once
// The piano roll's copy of notes: the notes with starts relative to the
// earliest one, and the span they cover.

#include "editing/EditModel.h"

#include <cstdint>
#include <vector>

namespace qv::editor {

struct NoteClipboard {
    std::vector<NoteEvent> notes; // in id order, starts relative to the earliest copied start
    double span = 0.0;            // latest end minus earliest start; 0 when nothing was copied
};

// Copies every existing note of the ids, locked notes and locked clips
// included; ids may come unsorted and repeated.
NoteClipboard copyNotesToClipboard(const EditModel& model, const std::vector<uint32_t>& ids);

} // namespace qv::editor
