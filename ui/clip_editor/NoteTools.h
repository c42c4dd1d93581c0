#pragma once

// What the note grid's tools compute and the commands they build: the cuts a
// knife line makes, the runs of neighbouring notes a glue joins, and the
// commands that slice, chop, glue, mute and unmute notes. The piano roll's
// glue and chop shortcuts build their commands here too. Standard C++ only.

#include "editing/EditModel.h"
#include "editing/NoteEditCommands.h"
#include "ui/clip_editor/NoteGestures.h"

#include <cstdint>
#include <vector>

namespace qv::ui {

// Orders note entries by channel, then pitch, then start, then id.
void sortByChannelPitchStart(std::vector<const editor::NoteEntry*>& notes);

// The runs of two or more editable notes among the ids (none in a locked
// clip) that share channel and pitch and follow each other with no more than
// `gap` beats between the end of the run so far and the next start; in the
// order of channel, pitch and start.
std::vector<GlueRun> buildGlueRuns(const editor::EditModel& model, const std::vector<uint32_t>& ids, double gap);

// "Glue notes": each run becomes its first note, lengthened to the run's
// end; the other notes of the run are deleted.
editor::DeltaCommandPtr makeGlueNotesCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                             double gap);

// "Chop notes": every editable note is cut at each multiple of `step` that
// leaves both sides at least `minSegment` long; the first piece keeps the
// note's id. Empty in a locked clip or for a step that is not above 0.
editor::DeltaCommandPtr makeChopNotesCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                             double step, double minSegment);

// The cuts of a knife line from (x0, y0) to (x1, y1) in grid pixels: for
// every unlocked note the line crosses, the middle of the stretch of the line
// inside the note's row, snapped as the context says (not with `bypass`),
// kept when both pieces would be at least `minSegment` long. Ascending ids;
// none without index, view or rows, or in a locked clip.
std::vector<KnifeCut> computeKnifeCuts(const NoteGestureContext& context, const editor::EditModel& model, double x0,
                                       double y0, double x1, double y1, bool bypass, double minSegment);

// "Slice notes": each note is split at the first of its cuts into the note
// itself up to the cut and a new note from the cut to its end; gone and
// locked notes and cuts closer than `minSegment` to an end are skipped.
// Empty in a locked clip.
editor::DeltaCommandPtr makeSliceNotesCommand(const editor::EditModel& model, const std::vector<KnifeCut>& cuts,
                                              double minSegment);

// "Mute notes" (muted true) or "Unmute notes": the notes of the ids whose
// muted flag differs get the new one and nothing else changes; locked notes
// too. Empty in a locked clip.
editor::DeltaCommandPtr makeMuteNotesCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                             bool muted);

} // namespace qv::ui
