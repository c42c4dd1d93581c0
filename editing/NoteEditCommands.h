#pragma once
// Builders of the piano roll's note commands. Each reads the model and returns
// a fresh command without changing anything; the caller executes it through
// the undo history. A builder that finds nothing to change returns a command
// without entries, which the history drops.
//
// Only editable notes change: notes of the given ids that exist and are not
// locked, in a clip that is not locked. Every note a command changes is
// marked edited and loses its generated flag; fields the command does not
// mention stay as they were.

#include "editing/EditCommands.h"
#include "editing/EditModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::editor {

using DeltaCommandPtr = std::unique_ptr<DeltaCommand>;

// What creating notes does with existing notes of the same pitch and channel
// that the new notes overlap.
namespace overlap_mode {
inline constexpr uint8_t kKeep = 0;    // leave them alone
inline constexpr uint8_t kTrim = 1;    // cut the earlier note where the later one begins
inline constexpr uint8_t kReplace = 2; // delete the existing notes (values above act the same)
} // namespace overlap_mode

// What quantizing moves.
namespace quantize_mode {
inline constexpr uint8_t kStarts = 0;
inline constexpr uint8_t kLengths = 1;
inline constexpr uint8_t kBoth = 2; // values above act the same
} // namespace quantize_mode

// Ids ascending without duplicates.
std::vector<uint32_t> sortedUniqueIds(std::vector<uint32_t> ids);

// The entries of the editable notes among ids, in ascending id order; empty in
// a locked clip. Ids may come unsorted and repeated.
std::vector<const NoteEntry*> editableNotes(const EditModel& model, const std::vector<uint32_t>& ids);

// round(value / step) x step, halves away from zero. The caller passes a step above 0.
double snapToGrid(double value, double step);

// The marks every edited note gets: edited set, generated cleared.
inline void markEdited(NoteEvent& note)
{
    note.edited = true;
    note.generated = false;
}

// Creates the given notes (sanitised, marked edited, other flags cleared,
// offsets kept). With an overlap mode other than keep, each new note is
// checked against the model's notes of its pitch and channel: a locked note
// it would start inside drops it, a locked note further on cuts it; in trim
// mode an earlier note is cut where the new note begins and a later one cuts
// the new note, in replace mode (or when both start within 1/960 beat) the
// existing note is deleted. New notes are not compared with each other.
// The new notes' entries come first, then the changed existing notes by id.
DeltaCommandPtr makeCreateNotesCommand(const EditModel& model, std::vector<NoteEvent> notes, uint8_t overlapMode);

DeltaCommandPtr makeDeleteNotesCommand(const EditModel& model, const std::vector<uint32_t>& ids);

// Moves the editable notes together: the semitone delta is clamped so every
// note stays in 0..127, the beat delta raised so none starts before 0. A
// delta that is not finite moves nothing.
DeltaCommandPtr makeMoveNotesCommand(const EditModel& model, const std::vector<uint32_t>& ids, double beatDelta,
                                     int32_t semitoneDelta);

// Moves the left or right edge of every editable note by one delta, clamped
// so no note starts before 0 or gets shorter than 1/960 beat.
DeltaCommandPtr makeResizeNotesCommand(const EditModel& model, const std::vector<uint32_t>& ids, double beatDelta,
                                       bool leftEdge);

// Scales every editable note's length by the factor that changes the anchor
// note's length by the delta; no note gets shorter than 1/960 beat, so the
// factor is raised until the shortest note is that long. Empty when the
// anchor does not exist or has no length.
DeltaCommandPtr makeResizeProportionalCommand(const EditModel& model, const std::vector<uint32_t>& ids,
                                              uint32_t anchorId, double beatDelta);

// One command applying a rule to a copy of each of these entries, marking it
// edited: before = the note, after = the copy, in the entries' order.
template <typename Rule>
DeltaCommandPtr mapNoteEntries(const std::vector<const NoteEntry*>& notes, std::string name, uint8_t mergeKind,
                               bool mergeable, Rule&& rule)
{
    std::vector<NoteChange> changes;
    changes.reserve(notes.size());
    for (const NoteEntry* e : notes) {
        NoteEvent after = e->note;
        rule(after);
        markEdited(after);
        changes.push_back({e->id, e->note, after});
    }
    return std::make_unique<DeltaCommand>(std::move(name), mergeKind, mergeable, std::move(changes));
}

// The same over the editable notes of the ids, in id order.
template <typename Rule>
DeltaCommandPtr makeNoteMapCommand(const EditModel& model, const std::vector<uint32_t>& ids, std::string name,
                                   uint8_t mergeKind, bool mergeable, Rule&& rule)
{
    return mapNoteEntries(editableNotes(model, ids), std::move(name), mergeKind, mergeable, std::forward<Rule>(rule));
}

// Left edge: start + delta and length - delta; right edge: length + delta. Unclamped.
DeltaCommandPtr mapNotesResize(const EditModel& model, const std::vector<uint32_t>& ids, double beatDelta,
                               bool leftEdge);
// length = max(minLength, length x factor), start unchanged.
DeltaCommandPtr mapNotesResizeProportional(const EditModel& model, const std::vector<uint32_t>& ids, double factor,
                                           double minLength);
DeltaCommandPtr mapNotesSetVelocity(const EditModel& model, const std::vector<uint32_t>& ids, int32_t velocity);
// velocity + step, kept in 1..127.
DeltaCommandPtr mapNotesVelocityStep(const EditModel& model, const std::vector<uint32_t>& ids, int32_t step);
// pitch + delta, kept in 0..127; callers clamp the delta first to keep the intervals.
DeltaCommandPtr mapNotesTranspose(const EditModel& model, const std::vector<uint32_t>& ids, int32_t delta);
// Pulls starts and/or lengths towards the grid by strength (1 = onto it); a
// length never snaps below one grid step. A grid that is not a finite value
// above 0, or a strength that is not finite, gives an empty command.
DeltaCommandPtr mapNotesQuantize(const EditModel& model, const std::vector<uint32_t>& ids, double grid,
                                 double strength, uint8_t mode);

// A not mergeable command without entries, for callers that fill the change list themselves.
DeltaCommandPtr makeEmptyDeltaCommand(std::string name, uint8_t mergeKind);
// The dice's command ("Regenerate selection"), empty unless given the changes.
DeltaCommandPtr makeRegenerateSelectionCommand(std::vector<NoteChange> changes = {});

// The editable, not muted notes of the ids by start, then pitch (ties in id
// order): the notes the dice may replace.
std::vector<const NoteEntry*> regenerableNotes(const EditModel& model, const std::vector<uint32_t>& ids);

} // namespace qv::editor
