#pragma once

// Chord drag-and-drop onto the chord row, as plain functions over values:
// the drag texts "chord:root:type:bass" (a palette tile) and "block:index" (a
// block of the chord row), where a drop over the row's blocks lands, what it
// highlights and the block list it makes. A drop never touches a clip: the
// target hands the new list on, and the clip editor host applies it.

#include "editing/ChordBlock.h"
#include "editing/ChordBlocks.h"
#include "theory/ChordTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::ui::chordgesture {

// Where a chord drop would land, in beats; equal ends mark an insertion point.
struct BeatRange {
    double startBeat = 0.0;
    double endBeat = 0.0;
};

// What a drag carries.
struct DropPayload {
    int32_t kind = 0;                    // 0 none, 1 chord, 2 block
    theory::ChordSpec chord{0, 0, -1};   // kind 1: the dropped chord
    int32_t block = -1;                  // kind 2: the dragged block's index
};

// Where a drop lands and what it does.
struct DropTarget {
    int32_t kind = 0;  // 0 none, 1 replace a chord, 2 insert a block, 3 swap two chords, 4 move, 5 copy a block
    uint8_t zone = 0;  // 0 none, 1 the middle of a block, 2 a place between blocks
    int32_t index = -1;  // the block (zone 1) or the insertion index (zone 2)
    int32_t source = -1; // the dragged block (kinds 3..5)

    bool operator==(const DropTarget&) const = default;
};

// Reads a drag text; anything malformed or out of range is kind 0.
DropPayload parseDropPayload(std::string_view text);

// The target of a drop at `beat` over the blocks of a clip of length
// `clipLength`; `copy` (Ctrl held) makes a dragged block's drop between
// blocks a copy.
DropTarget dropTarget(const std::vector<editor::ChordBlock>& blocks, const DropPayload& payload, double beat,
                      double clipLength, bool copy);

// The span a target covers (a whole block), or its insertion point.
std::optional<BeatRange> dropHighlight(const std::vector<editor::ChordBlock>& blocks, const DropTarget& target,
                                       double clipLength);

// The block list after the drop; a chord inserted into an empty row is
// `defaultLength` beats long (at least 1).
editor::ChordBlockEdit applyDrop(const std::vector<editor::ChordBlock>& blocks, const DropTarget& target,
                                 const DropPayload& payload, double clipLength, double defaultLength);

} // namespace qv::ui::chordgesture
