#pragma once
// Turns an edit of the chord row into one undoable note command on the open
// Chords clip. The edited block list is compared with the list the clip had
// before; every block holding a chord that no old block matches exactly is
// written anew with the chords generator (keeping the rhythm of the notes
// already there when an old block of the same length existed), the notes of
// chordless blocks that only moved move with them, and locked notes are never
// touched. Reads the model only; nothing changes until the command runs.

#include "editing/ChordBlock.h"
#include "editing/EditCommands.h"
#include "editing/EditModel.h"
#include "plugin/ChordParams.h"
#include "plugin/SongSettings.h"
#include "theory/ChordTypes.h"

#include <cstdint>
#include <vector>

namespace qv::editor {

// The musical setting of one chord edit.
struct ChordApplyContext {
    SongSettings settings;      // the project's song settings (key, scale, tempo, layer locks ...)
    gen::ChordGenParams chords; // the project's Chords layer parameters
    double tolerance = 0.3;     // onset grouping tolerance in beats
};

namespace chord_apply {
inline constexpr uint8_t kApplied = 0;
inline constexpr uint8_t kNoChange = 1;
inline constexpr uint8_t kClipLocked = 2;
inline constexpr uint8_t kLayerLocked = 3;
} // namespace chord_apply

struct ChordApplyStats {
    uint8_t outcome = chord_apply::kNoChange;
    int32_t blocksRewritten = 0; // blocks whose notes are written anew
    int32_t blocksUnchanged = 0; // blocks found unchanged in the old list and not moved
    int32_t unknownSkipped = 0;  // blocks without a chord that match no old block
    int32_t notesRemoved = 0;    // deletions in the command
    int32_t notesAdded = 0;      // creations in the command
    int32_t lockedNotes = 0;     // locked notes in the clip, all left alone
};

// A span of beats, start inclusive, end exclusive.
struct BeatRange {
    double start = 0.0;
    double end = 0.0;
};

// A chordless block that only moved: the notes under its old span move by shift.
struct BlockMove {
    double oldStart = 0.0;
    double oldEnd = 0.0;
    double shift = 0.0;
};

struct ChordBlockDiff {
    std::vector<uint64_t> rewrite; // indices of new blocks to write anew, ascending
    std::vector<BeatRange> dirty;  // notes here are removed unless they come back unchanged
    std::vector<BlockMove> moves;
    int32_t unchanged = 0;         // new blocks matched to an old block and not moved
    int32_t unknownSkipped = 0;    // new blocks without a chord that match no old block
};

// Blocks equal in every field, start and length within 1e-6, are matched
// first; an unmatched chordless block matches a chordless old block of the
// same root at the same start (unchanged) or of the same length (moved).
ChordBlockDiff diffChordBlocks(const std::vector<ChordBlock>& newBlocks, const std::vector<ChordBlock>& oldBlocks);

// The onset of each note's group (notes grouped by nominal start within the
// tolerance), one per note in model order.
std::vector<double> groupOnsets(const std::vector<NoteEntry>& notes, double tolerance);

// Whether an onset lies in one of the ranges: start - 1e-6 <= onset < end - 1e-6.
bool rangesContain(const std::vector<BeatRange>& ranges, double onset);

// The distinct pitch classes of the chord's tones in the type's interval order.
std::vector<int32_t> chordToneClasses(const theory::ChordSpec& chord);

// The block of `chordList` (indices into blocks) that holds the beat, else the
// last one starting at or before it, else -1.
int32_t blockIndexAt(const std::vector<int32_t>& chordList, const std::vector<ChordBlock>& blocks, double beat);

// A new note must start inside the clip and must not overlap a locked note of
// its pitch and channel.
bool isNoteBlocked(const NoteEvent& note, double clipLength, const std::vector<NoteEvent>& lockedNotes);

bool sameBlockLength(const ChordBlock& a, const ChordBlock& b);

// Maps the notes of an old block onto the new chord's voicing (target pitches,
// ascending), keeping their rhythm, lengths, velocities and offsets and moving
// them by shift. Onset groups holding a tone of the old chord map tone by tone
// (tone i of the old chord to tone i of the new one, at the nearest target);
// other groups are replaced by the whole voicing, timed from notes spread
// across the group.
std::vector<NoteEvent> revoiceBlockNotes(const std::vector<const NoteEvent*>& notes, const std::vector<double>& onsets,
                                         const ChordBlock& oldBlock, const ChordBlock& newBlock,
                                         const std::vector<int32_t>& targetPitches, double shift);

// The "Chord edit" command (creations, then deletions), or null when the clip
// or the Chords layer is locked or nothing would change. Fills the stats when given.
EditCommandPtr applyChordEdit(const EditModel& model, const std::vector<ChordBlock>& newBlocks,
                              const std::vector<ChordBlock>& oldBlocks, const ChordApplyContext& context,
                              ChordApplyStats* stats);

} // namespace qv::editor
