#pragma once
// The chord row's block list: derived from the notes of the Chords clip, and
// edited by pure operations (insert, remove, resize, double or halve, octave,
// inversion, complexity) that return a new list without touching any note.
// The chord edit then rewrites the clip's notes to follow the edited list.
//
// A block list is ordered by start; blocks do not overlap, gaps are allowed.
// A selection is a list of block indices; an empty selection means every
// block, indices outside the list are ignored. Blocks whose known flag is
// false are never changed by the chord operations.

#include "editing/ChordBlock.h"
#include "plugin/ClipModel.h"
#include "theory/Scales.h"

#include <cstdint>
#include <vector>

namespace qv::editor {

// The result of an editing operation. A refused operation returns a copy of
// the input list with changed false and dropped 0.
struct ChordBlockEdit {
    std::vector<ChordBlock> blocks;
    bool changed = false; // the list differs from the input in size or in any field of any block
    int32_t dropped = 0;  // blocks removed at the clip end for want of a whole beat
};

// The refused result: the list unchanged.
ChordBlockEdit unchangedBlocks(const std::vector<ChordBlock>& blocks);
// True when the index names a block of the list.
bool blockIndexIn(const std::vector<ChordBlock>& blocks, int32_t index);

// Notes grouped by onset. order: the note indices stably sorted by start;
// group and onset, by note index: the number of the note's group and the start
// of the group's first note. Walking in order, a note opens the next group
// when it starts more than the tolerance (+ 1e-6) after the current onset.
struct OnsetGroups {
    std::vector<uint32_t> order;
    std::vector<uint32_t> group;
    std::vector<double> onsets;
};
OnsetGroups groupByOnset(const std::vector<double>& starts, double tolerance);

// Groups the clip's notes by onset (notes within the tolerance of a group's
// first note join it), names each group's chord, merges neighbours with the
// same chord and lays the blocks on whole beats where they do not collide.
// Every block it makes holds a chord.
std::vector<ChordBlock> buildChordBlocks(const Clip& chords, double tolerance);

// Ends every accepted operation: removes the blocks that start less than one
// beat before the clip end (counted in dropped), cuts the one that runs past
// it, and compares the result with the input list.
ChordBlockEdit finishChordBlocks(const std::vector<ChordBlock>& input, std::vector<ChordBlock> blocks,
                                 double clipLength);

// Inserts the block (at least 1 beat, its own start ignored) at the index,
// clamped to the list: it takes the start of the block there, which moves on
// by its length with every later block. Appended, it follows the last block
// and is cut to the room left; less than a beat of room refuses.
ChordBlockEdit insertChordBlock(const std::vector<ChordBlock>& blocks, int32_t index, ChordBlock block,
                                double clipLength);

// Takes a block out; closing the gap moves the later blocks earlier by its length.
ChordBlockEdit removeChordBlock(const std::vector<ChordBlock>& blocks, int32_t index, bool closeGap,
                                double clipLength);

// Takes out several blocks, from the highest index down so the lower ones
// keep their place; an index outside the list as it stands by then is
// skipped. No indices: no change.
ChordBlockEdit removeChordBlocks(const std::vector<ChordBlock>& blocks, std::vector<int32_t> indices, bool closeGaps,
                                 double clipLength);

// Sets a block's length (at least 1 beat); its successor starts where it now
// ends and keeps its end, and keeps at least a beat where there is room.
ChordBlockEdit resizeChordBlock(const std::vector<ChordBlock>& blocks, int32_t index, double newLength,
                                double clipLength);

// Multiplies the selected blocks' lengths (at least 1 beat each) and moves the
// later blocks along; refused when the list would end past the clip.
ChordBlockEdit scaleChordBlockLengths(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                      double factor, double clipLength);

// Octave shift of the selected chords, kept in -3..3.
ChordBlockEdit shiftChordOctave(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                int32_t delta, double clipLength);

// Rotates the selected chords' inversions through the first (up to four) chord tones.
ChordBlockEdit rotateChordInversion(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                    int32_t step, double clipLength);

// Makes the selected chords one step richer (direction > 0) or plainer
// (direction < 0) along the complexity ladders, preferring chords that fit
// the key's scale; root and bass stay.
ChordBlockEdit stepChordComplexity(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                   int32_t direction, int32_t keyRoot, theory::ScaleId scale, double clipLength);

} // namespace qv::editor
