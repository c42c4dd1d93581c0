/*
 * Turns drag texts into payloads, finds where a drop over the chord row's blocks lands, gives the
 * span to highlight for it, and builds the block list the drop makes. The functions share only
 * values: `parseDropPayload` feeds `dropTarget`, whose `DropTarget` feeds both `dropHighlight` and
 * `applyDrop`. `applyDrop` also needs the same payload again, because chord drops (kinds 1 and 2)
 * read the chord from it. On bad input each function returns an empty target, no highlight or the
 * unchanged list rather than failing. Block edits go through the editor's insert, remove and
 * finish helpers, each given the clip length.
 */
#include "ui/clip_editor/ChordGesture.h"

#include <algorithm>
#include <cstddef>

namespace qv::ui::chordgesture {

namespace {

// Tolerance for beats that sit on a block edge, and the smallest divisor used when a block's
// length is zero.
constexpr double kEps = 1e-6;
constexpr std::size_t kMaxFieldLength = 9;

// A field of a drag text: 1 to 9 characters, an optional '-' that is not
// alone, then decimal digits only.
std::optional<int32_t> parseField(std::string_view field)
{
    if (field.empty() || field.size() > kMaxFieldLength)
        return std::nullopt;
    const bool negative = field.front() == '-';
    const std::string_view digits = negative ? field.substr(1) : field;
    if (digits.empty())
        return std::nullopt;
    int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0'); // at most 9 digits: no overflow
    }
    return negative ? -value : value;
}

bool chordFieldInRange(std::optional<int32_t> v, int32_t lo, int32_t hi)
{
    // An empty optional, from a malformed field, is never in range.
    return v && *v >= lo && *v <= hi;
}

// A fresh block holding the dropped chord in root position.
editor::ChordBlock chordBlock(const theory::ChordSpec& chord, double length)
{
    // Inversion and octave are zero and the chord is marked known. The caller sets `start`.
    editor::ChordBlock b;
    b.length = length;
    b.root = chord.root;
    b.type = chord.type;
    b.bass = chord.bass;
    b.inversion = 0;
    b.octave = 0;
    b.known = true;
    return b;
}

} // namespace

DropPayload parseDropPayload(std::string_view text)
{
    constexpr std::string_view chordTag = "chord:";
    constexpr std::string_view blockTag = "block:";
    // Both tags are six characters long, so a shorter text can match neither.
    if (text.size() < chordTag.size())
        return {};

    if (text.starts_with(chordTag)) {
        std::string_view rest = text.substr(chordTag.size());
        std::optional<int32_t> fields[3];
        for (int i = 0; i < 3; ++i) {
            const std::size_t colon = rest.find(':');
            const bool last = i == 2;
            // The first two fields must end at a ':' and the third must not contain one. For
            // "chord:0:1" the second field finds no colon and fails. For "chord:0:1:2:3" the third
            // field finds one and fails.
            if (last != (colon == std::string_view::npos))
                return {}; // two fields end with ':', the third runs to the end
            fields[i] = parseField(last ? rest : rest.substr(0, colon));
            if (!last)
                rest.remove_prefix(colon + 1);
        }
        // Root must be 0..11, type must be below `kChordTypeCount`, and bass must be -1..11.
        if (!chordFieldInRange(fields[0], 0, 11) || !chordFieldInRange(fields[1], 0, theory::kChordTypeCount - 1)
            || !chordFieldInRange(fields[2], -1, 11))
            return {};
        DropPayload p;
        p.kind = 1;
        p.chord = {*fields[0], static_cast<theory::ChordType>(*fields[1]), *fields[2]};
        return p;
    }

    if (text.starts_with(blockTag)) {
        // The block text is a single non-negative field. Its upper bound is checked against the
        // block list only in `dropTarget`.
        const std::optional<int32_t> index = parseField(text.substr(blockTag.size()));
        if (!index || *index < 0)
            return {};
        DropPayload p;
        p.kind = 2;
        p.block = *index;
        return p;
    }
    return {};
}

DropTarget dropTarget(const std::vector<editor::ChordBlock>& blocks, const DropPayload& payload, double beat,
                      double clipLength, bool copy)
{
    if (payload.kind != 1 && payload.kind != 2)
        return {};
    // The negated test also rejects a NaN beat. A beat within kEps of the clip's end is treated as
    // past it.
    if (!(beat >= 0.0) || beat >= clipLength - kEps)
        return {};

    const auto count = static_cast<int32_t>(blocks.size());
    uint8_t zone = 2;
    int32_t index = count; // after the last block: append
    // Blocks are walked in order. A block that starts after the beat means the beat falls in a
    // gap, so the drop inserts before that block. If no block starts after or contains the beat,
    // the drop appends. Inside a block, the fraction r picks the zone. For a block at 4 with
    // length 4: beat 4.5 gives r = 0.125 and inserts before it; beat 6 gives r = 0.5, its middle;
    // beat 7.2 gives r = 0.8 and inserts after it (i + 1).
    for (int32_t i = 0; i < count; ++i) {
        const editor::ChordBlock& b = blocks[static_cast<std::size_t>(i)];
        if (b.start - kEps > beat) {
            index = i;
            break;
        }
        if (beat < b.start + b.length - kEps) {
            const double r = (beat - b.start) / std::max(kEps, b.length);
            if (r < 0.25) {
                index = i;
            } else if (r >= 0.75) {
                index = i + 1;
            } else {
                zone = 1;
                index = i;
            }
            break;
        }
    }

    DropTarget target;
    target.zone = zone;
    target.index = index;
    if (payload.kind == 1) {
        // A chord dropped on a block's middle replaces that block's chord. Dropped between blocks,
        // it inserts a new block.
        target.kind = zone == 1 ? 1 : 2;
        return target;
    }

    const int32_t source = payload.block;
    // A block payload whose index is not in this list gives no target.
    if (!editor::blockIndexIn(blocks, source))
        return {};
    target.source = source;
    if (zone == 1) {
        // Swapping a block with itself would change nothing.
        if (index == source)
            return {};
        target.kind = 3;
    } else if (copy) {
        // A copy may land in any gap, including either side of its source.
        target.kind = 5;
    } else {
        // For source 2, indices 2 and 3 both leave the block where it is.
        if (index == source || index == source + 1)
            return {};
        target.kind = 4;
    }
    return target;
}

std::optional<BeatRange> dropHighlight(const std::vector<editor::ChordBlock>& blocks, const DropTarget& target,
                                       double clipLength)
{
    if (target.kind == 0)
        return std::nullopt;
    // A middle drop highlights the whole block.
    if (target.zone == 1) {
        if (!editor::blockIndexIn(blocks, target.index))
            return std::nullopt;
        const editor::ChordBlock& b = blocks[static_cast<std::size_t>(target.index)];
        return BeatRange{b.start, b.start + b.length};
    }
    if (target.zone != 2 || target.index < 0)
        return std::nullopt;
    // On an empty row the insertion point is beat 0.
    if (blocks.empty())
        return BeatRange{0.0, 0.0};
    // Inserting before an existing block marks that block's start.
    if (editor::blockIndexIn(blocks, target.index)) {
        const double s = blocks[static_cast<std::size_t>(target.index)].start;
        return BeatRange{s, s};
    }
    // Appending marks the end of the last block, capped at the clip length.
    const double e = std::min(clipLength, blocks.back().start + blocks.back().length);
    return BeatRange{e, e};
}

editor::ChordBlockEdit applyDrop(const std::vector<editor::ChordBlock>& blocks, const DropTarget& target,
                                 const DropPayload& payload, double clipLength, double defaultLength)
{
    const auto count = static_cast<int32_t>(blocks.size());
    switch (target.kind) {
    case 1: { // replace the chord of a block
        if (!editor::blockIndexIn(blocks, target.index))
            break;
        std::vector<editor::ChordBlock> out = blocks;
        editor::ChordBlock& b = out[static_cast<std::size_t>(target.index)];
        editor::ChordBlock fresh = chordBlock(payload.chord, b.length); // keeps start and length
        fresh.start = b.start;
        // The whole block is replaced, so the old inversion and octave reset to zero.
        b = fresh;
        return editor::finishChordBlocks(blocks, std::move(out), clipLength);
    }
    case 2: { // insert a block
        // The index is clamped so a stale target still inserts within the list.
        const int32_t at = std::clamp(target.index, 0, count);
        double length = std::max(1.0, defaultLength);
        if (count > 0)
            length = blocks[static_cast<std::size_t>(at > 0 ? at - 1 : 0)].length;
        return editor::insertChordBlock(blocks, at, chordBlock(payload.chord, length), clipLength);
    }
    case 3: { // swap the chords of two blocks
        if (!editor::blockIndexIn(blocks, target.index) || !editor::blockIndexIn(blocks, target.source)
            || target.index == target.source)
            break;
        std::vector<editor::ChordBlock> out = blocks;
        editor::ChordBlock& a = out[static_cast<std::size_t>(target.index)];
        editor::ChordBlock& b = out[static_cast<std::size_t>(target.source)];
        // Only the chord fields trade places; each block keeps its own start and length.
        std::swap(a.root, b.root);
        std::swap(a.type, b.type);
        std::swap(a.bass, b.bass);
        std::swap(a.inversion, b.inversion);
        std::swap(a.octave, b.octave);
        std::swap(a.known, b.known);
        return editor::finishChordBlocks(blocks, std::move(out), clipLength);
    }
    case 4: { // move a block
        if (!editor::blockIndexIn(blocks, target.source))
            break;
        const int32_t at = std::clamp(target.index, 0, count);
        // This repeats `dropTarget`'s no-op rule, so a move that would not change the order never
        // reaches the remove step.
        if (at == target.source || at == target.source + 1)
            break;
        const editor::ChordBlockEdit removed = editor::removeChordBlock(blocks, target.source, true, clipLength);
        // After the source is removed, later indices shift down by one. Source 1 dropped at 4 is
        // therefore inserted at 3.
        editor::ChordBlockEdit moved =
            editor::insertChordBlock(removed.blocks, target.source < at ? at - 1 : at,
                                     blocks[static_cast<std::size_t>(target.source)], clipLength);
        // The edit takes two steps, so `changed` and `dropped` are recomputed against the original
        // list and summed over both steps.
        moved.changed = moved.blocks != blocks;
        moved.dropped += removed.dropped;
        return moved;
    }
    case 5: // copy a block
        if (!editor::blockIndexIn(blocks, target.source))
            break;
        // A copy of the source block is inserted at the target index.
        return editor::insertChordBlock(blocks, target.index, blocks[static_cast<std::size_t>(target.source)],
                                        clipLength);
    default:
        break;
    }
    // Kind 0, an unknown kind and every failed check end here with the list unchanged.
    return editor::unchangedBlocks(blocks);
}

} // namespace qv::ui::chordgesture
