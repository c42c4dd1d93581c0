#pragma once
// Copies of a clip with one change applied: the stages that add to a melody
// (ornaments, vibrato, a counter line) build their new clip through these.
// Each keeps the source's length, lock, bend points, controller points and
// variation and makes the result with makeClip, which normalises and re-sorts.
// Also the note such a stage adds on behalf of an existing one, and the test
// those stages make before they add bend points.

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

// A note added for `of`: its channel and tweak offsets, marked generated with
// every other flag clear.
NoteEvent addedNote(const NoteEvent& of, double start, double length, int32_t pitch, int32_t velocity);

// True when a point of the time-sorted list lies in [lo, hi].
bool hasBendPointIn(const std::vector<BendPoint>& sortedBends, double lo, double hi);

} // namespace qv::gen
