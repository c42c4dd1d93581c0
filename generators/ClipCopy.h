#pragma once
// Copies of a clip with one change applied: the stages that add to a melody
// (ornaments, vibrato, a counter line) build their new clip through these.
// Each keeps the source's length, lock, bend points, controller points and
// variation and makes the result with makeClip, which normalises and re-sorts.

#include "plugin/ClipModel.h"

#include <vector>

namespace qv::gen {

// The clip with these notes added to its own.
Clip appendNotes(const Clip& clip, const std::vector<NoteEvent>& notes);
// The clip with these bend points added to its own.
Clip appendBends(const Clip& clip, const std::vector<BendPoint>& bends);
// The clip with its notes replaced by these and these bend points added.
Clip replaceNotesAppendBends(const Clip& clip, std::vector<NoteEvent> notes,
                             const std::vector<BendPoint>& bends);

} // namespace qv::gen
