/*
 * Turns the notes of a Chords clip into a list of chord blocks and edits that list.
 * buildChordBlocks groups notes by onset with groupByOnset and names each group's chord with
 * nameGroupChords. It then merges neighbours holding the same chord and snaps the blocks to whole
 * beats. The edit functions copy the input list, change the copy and, unless they return early,
 * pass it through finishChordBlocks. That step drops blocks starting later than a beat before the
 * clip end, trims overhanging lengths and reports whether the result differs from the input.
 */
#include "editing/ChordBlocks.h"

#include "plugin/MusicalTime.h"
#include "theory/ChordNames.h"
#include "theory/Harmony.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace qv::editor {
namespace {

constexpr double kChordBlocksEps = 1e-6;

using theory::ChordCategory;
using theory::ChordSpec;
using theory::ChordType;
using theory::kChordTypes;

// A block the chord operations may change: it holds a chord of the table.
bool usable(const ChordBlock& b) { return b.known && b.type < theory::kChordTypeCount; }

int noteCount(ChordType type) { return kChordTypes[type].count; }

// Which blocks a selection names; an empty selection names every block.
std::vector<bool> selectionMask(const std::vector<int32_t>& selection, size_t count)
{
    // Every flag starts true for an empty selection and false otherwise; indices outside
    // 0..count-1 are ignored.
    std::vector<bool> mask(count, selection.empty());
    for (int32_t i : selection)
        if (i >= 0 && size_t(i) < count)
            mask[size_t(i)] = true;
    return mask;
}

// ---------------------------------------------------------------------------
// Deriving blocks

struct NoteGroup {
    // First start of the group as given by groupByOnset.
    double onset = 0.0;
    // Latest nominal end of any note in the group.
    double end = 0.0;
    std::vector<int> pitches; // in walk order
    // Bit k is set when pitch class k sounds in the group.
    uint16_t classes = 0;
    // Set when the group's own notes are recognised as a chord with at least three pitch classes;
    // later unsettled groups may borrow a settled group's chord.
    bool settled = false;
    ChordBlock chord; // root, type, bass, inversion, octave, known
};

// The chord with the bass rule: a slash bass that is one of the chord's own
// tones becomes an inversion (at most 3); any other bass stays in root position.
ChordBlock withBassRule(const ChordSpec& c)
{
    // If the bass is the second tone chordPitchClasses lists, the result is inversion 1 with no
    // slash bass; a bass outside the chord stays a slash bass; positions past 3 cap at inversion
    // 3.
    ChordBlock b;
    b.root = c.root;
    b.type = c.type;
    b.bass = c.bass;
    b.known = true;
    if (c.bass >= 0) {
        const std::vector<int> tones = theory::chordPitchClasses(c.root, c.type);
        const auto it = std::find(tones.begin(), tones.end(), c.bass);
        if (it != tones.end()) {
            b.bass = -1;
            b.inversion = std::min(int32_t(it - tones.begin()), int32_t(3));
        }
    }
    return b;
}

bool covers(const ChordBlock& chord, uint16_t classes)
{
    // True when every pitch class of the group lies inside the chord, so the chord can stand for
    // the group.
    return (classes & ~theory::chordMask(chord.root, chord.type)) == 0;
}

// Fewest classes outside the chord, then a root on the lowest note, then fewest
// chord classes missing, then the earlier type; the power chord is left out.
ChordSpec bestFittingChord(uint16_t classes, int lowestClass)
{
    ChordSpec best;
    std::tuple<int, int, int> bestKey{std::numeric_limits<int>::max(), 0, 0};
    for (int type = 0; type < theory::kChordTypeCount; ++type) {
        if (type == theory::kChordPower)
            continue;
        for (int root = 0; root < 12; ++root) {
            const uint16_t mask = theory::chordMask(root, ChordType(type));
            // Key parts: classes outside the chord, 0 when the root is the lowest note's class,
            // and chord classes the group lacks; tuples compare part by part.
            const std::tuple<int, int, int> key{std::popcount(uint16_t(classes & ~mask)), root == lowestClass ? 0 : 1,
                                                std::popcount(uint16_t(mask & ~classes))};
            // Strictly less keeps the earlier type and lower root on ties.
            if (key < bestKey) {
                bestKey = key;
                best = {root, ChordType(type), -1};
            }
        }
    }
    // A root other than the lowest note's class makes that class a slash bass, which withBassRule
    // may turn into an inversion.
    if (best.root != lowestClass)
        best.bass = lowestClass;
    return best;
}

std::vector<NoteGroup> groupNotes(const ClipData& clip, double tolerance)
{
    std::vector<double> starts;
    starts.reserve(clip.notes.size());
    for (const NoteEvent& n : clip.notes)
        starts.push_back(nominalStart(n));
    const OnsetGroups og = groupByOnset(starts, tolerance);

    std::vector<NoteGroup> groups;
    for (uint32_t i : og.order) {
        // Notes are walked in onset order and og.group rises by one per new group, so an index
        // past the end means a new group begins.
        if (groups.size() <= og.group[i]) {
            NoteGroup g;
            g.onset = og.onsets[i];
            groups.push_back(std::move(g));
        }
        const NoteEvent& n = clip.notes[i];
        NoteGroup& g = groups.back();
        g.pitches.push_back(n.pitch);
        g.classes = uint16_t(g.classes | (1u << pitchClass(n.pitch)));
        // The end is measured from each note's own start, not from the group onset.
        g.end = std::max(g.end, starts[i] + nominalLength(n));
    }
    return groups;
}

// A first pass settles groups recognised with three or more classes. Each other group then takes,
// in order, the previous group's chord if it covers the group, the next settled group's chord if
// it covers it, its own recognised chord, or the best fitting chord.
void nameGroupChords(std::vector<NoteGroup>& groups)
{
    std::vector<std::optional<ChordSpec>> recognised(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        NoteGroup& g = groups[i];
        recognised[i] = theory::recognizeChord(g.pitches);
        if (recognised[i] && std::popcount(g.classes) >= 3) {
            g.settled = true;
            g.chord = withBassRule(*recognised[i]);
        }
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        NoteGroup& g = groups[i];
        if (g.settled)
            continue;
        // The previous group already has its chord from either pass, so a run of thin groups can
        // carry one chord forward.
        if (i > 0 && covers(groups[i - 1].chord, g.classes)) {
            g.chord = groups[i - 1].chord;
            continue;
        }
        const auto next = std::find_if(groups.begin() + std::ptrdiff_t(i) + 1, groups.end(),
                                       [](const NoteGroup& o) { return o.settled; });
        if (next != groups.end() && covers(next->chord, g.classes)) {
            g.chord = next->chord;
            continue;
        }
        if (recognised[i]) {
            g.chord = withBassRule(*recognised[i]);
            continue;
        }
        // Each group holds at least one note, so min_element always finds a pitch.
        const int lowest = pitchClass(*std::min_element(g.pitches.begin(), g.pitches.end()));
        g.chord = withBassRule(bestFittingChord(g.classes, lowest));
    }
}

// ---------------------------------------------------------------------------
// Complexity ladders

struct Ladder {
    // Chord types from simplest to richest; only the first size entries are used.
    std::array<ChordType, 4> types;
    int size;
    // Categories whose off-ladder types may step onto this ladder; only the first takeCount count.
    std::array<ChordCategory, 2> takes;
    int takeCount;
};

// Major sits on the first two ladders, so stepping up from it tries Major7 before Dominant7.
constexpr std::array<Ladder, 6> kLadders{{
    {{theory::kChordMajor, theory::kChordMajor7, theory::kChordMajor9, theory::kChordMajor13}, 4,
     {ChordCategory::Major, ChordCategory::Major}, 1},
    {{theory::kChordMajor, theory::kChordDominant7, theory::kChordDominant9, theory::kChordDominant13}, 4,
     {ChordCategory::Major, ChordCategory::Dominant}, 2},
    {{theory::kChordMinor, theory::kChordMinor7, theory::kChordMinor9, theory::kChordMinor11}, 4,
     {ChordCategory::Minor, ChordCategory::Minor}, 1},
    {{theory::kChordDiminished, theory::kChordHalfDiminished, theory::kChordDiminished7, 0}, 3,
     {ChordCategory::Diminished, ChordCategory::Diminished}, 1},
    {{theory::kChordSus4, theory::kChordDominant7Sus4, 0, 0}, 2,
     {ChordCategory::Suspended, ChordCategory::Suspended}, 1},
    {{theory::kChordAugmented, theory::kChordDominant7Sharp5, 0, 0}, 2,
     {ChordCategory::Augmented, ChordCategory::Augmented}, 1},
}};

// The ladder position one step from the type, or -1 when the ladder has none.
int ladderCandidate(const Ladder& ladder, ChordType type, int d)
{
    // A type on the ladder moves d places, or gives -1 past either end: Major7 with d = 1 gives
    // Major9, and Major with d = -1 gives -1.
    for (int p = 0; p < ladder.size; ++p)
        if (ladder.types[size_t(p)] == type) {
            const int c = p + d;
            return c >= 0 && c < ladder.size ? c : -1;
        }
    const ChordCategory category = kChordTypes[type].category;
    if (std::find(ladder.takes.begin(), ladder.takes.begin() + ladder.takeCount, category) ==
        ladder.takes.begin() + ladder.takeCount)
        return -1;
    // A type of the ladder's family that is not on it steps relative to the
    // ladder types of no more notes than it has.
    const int n = noteCount(type);
    // g is the last ladder position with no more notes than the type. Going up gives g + 1; going
    // down gives g - 1 when that position has the same count, else g. With ladder counts 3, 4, 5,
    // 6 and a 4-note type, up gives 2 and down gives 0.
    int g = -1;
    for (int p = 0; p < ladder.size; ++p)
        if (noteCount(ladder.types[size_t(p)]) <= n)
            g = p;
    int c = g + 1;
    if (d < 0)
        c = g >= 0 && noteCount(ladder.types[size_t(g)]) == n ? g - 1 : g;
    return c >= 0 && c < ladder.size ? c : -1;
}

// The new type of a chord one complexity step away, if any: the first ladder
// candidate that fits the scale; else the first fitting type further along a
// ladder whose candidate did not fit; else the first candidate at all.
std::optional<ChordType> complexityStep(const ChordBlock& b, int d, int keyRoot, theory::ScaleId scale)
{
    // A fitting candidate returns at once. Otherwise fallbackB, the first scale-fitting type
    // further along in direction d, wins over fallbackA, the first candidate of any ladder. With
    // neither, the result is empty.
    std::optional<ChordType> fallbackA, fallbackB;
    for (const Ladder& ladder : kLadders) {
        const int c = ladderCandidate(ladder, b.type, d);
        if (c < 0)
            continue;
        const ChordType candidate = ladder.types[size_t(c)];
        if (theory::chordFitsScale({b.root, candidate, b.bass}, keyRoot, scale))
            return candidate;
        if (!fallbackA)
            fallbackA = candidate;
        for (int p = c + d; !fallbackB && p >= 0 && p < ladder.size; p += d)
            if (theory::chordFitsScale({b.root, ladder.types[size_t(p)], b.bass}, keyRoot, scale))
                fallbackB = ladder.types[size_t(p)];
    }
    return fallbackB ? fallbackB : fallbackA;
}

// Applies a change to every selected block that holds a chord, then finishes.
template <typename Change>
ChordBlockEdit changeSelectedChords(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                    double clipLength, Change&& change)
{
    // Works on a copy; finishChordBlocks compares it with the original to set changed.
    std::vector<ChordBlock> out = blocks;
    const std::vector<bool> selected = selectionMask(selection, out.size());
    for (size_t i = 0; i < out.size(); ++i)
        if (selected[i] && usable(out[i]))
            change(out[i]);
    return finishChordBlocks(blocks, std::move(out), clipLength);
}

} // namespace

ChordBlockEdit unchangedBlocks(const std::vector<ChordBlock>& blocks) { return {blocks, false, 0}; }

bool blockIndexIn(const std::vector<ChordBlock>& blocks, int32_t index)
{
    return index >= 0 && size_t(index) < blocks.size();
}

OnsetGroups groupByOnset(const std::vector<double>& starts, double tolerance)
{
    OnsetGroups og;
    og.order.resize(starts.size());
    std::iota(og.order.begin(), og.order.end(), 0u);
    // Stable, so notes with equal starts keep their input order; group and onsets are indexed by
    // the original note index.
    std::stable_sort(og.order.begin(), og.order.end(), [&](uint32_t a, uint32_t b) { return starts[a] < starts[b]; });
    og.group.resize(starts.size());
    og.onsets.resize(starts.size());
    uint32_t group = 0;
    double onset = 0.0;
    for (size_t k = 0; k < og.order.size(); ++k) {
        const uint32_t i = og.order[k];
        // A note joins the group while it lies within tolerance of the group's first start, not of
        // the previous note: with 0.3, starts 0, 0.2, 0.35 give groups 0, 0, 1.
        if (k == 0 || starts[i] > onset + tolerance + kChordBlocksEps) {
            group = k == 0 ? 0 : group + 1;
            onset = starts[i];
        }
        og.group[i] = group;
        og.onsets[i] = onset;
    }
    return og;
}

std::vector<ChordBlock> buildChordBlocks(const Clip& chords, double tolerance)
{
    std::vector<NoteGroup> groups = groupNotes(*chords, tolerance);
    nameGroupChords(groups);

    // Neighbours with the same chord (inversion and octave aside) become one block.
    std::vector<NoteGroup> merged;
    for (NoteGroup& g : groups) {
        if (!merged.empty()) {
            const ChordBlock& last = merged.back().chord;
            // Compares root, type and bass only; the merged block keeps the first group's chord,
            // inversion and onset and extends its end.
            if (last.root == g.chord.root && last.type == g.chord.type && last.bass == g.chord.bass) {
                merged.back().end = std::max(merged.back().end, g.end);
                continue;
            }
        }
        merged.push_back(std::move(g));
    }

    const double clipLength = chords->length;
    std::vector<ChordBlock> blocks;
    blocks.reserve(merged.size());
    double previousStart = -1.0;
    for (const NoteGroup& g : merged) {
        ChordBlock b = g.chord;
        // Snaps to the beat at or below the onset; the eps lets 3.9999995 snap to 4.
        b.start = std::floor(g.onset + kChordBlocksEps);
        // If snapping would put the block at or before the previous block's start, the exact onset
        // is kept: groups at 2.0 and 2.5 give starts 2 and 2.5.
        if (b.start <= previousStart + kChordBlocksEps)
            b.start = g.onset;
        previousStart = b.start;
        blocks.push_back(b);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double nextStart = i + 1 < blocks.size() ? blocks[i + 1].start : clipLength;
        // Runs to the group's end rounded up to a beat, cut at the next start and the clip end:
        // start 0, end 3.2, next 4, clip 16 gives length 4.
        blocks[i].length =
            std::min(clipLength, std::min(std::ceil(merged[i].end - kChordBlocksEps), nextStart)) - blocks[i].start;
    }
    // Blocks cut to nothing, such as one starting at or after the clip end, are removed.
    std::erase_if(blocks, [](const ChordBlock& b) { return b.length <= kChordBlocksEps; });
    return blocks;
}

ChordBlockEdit finishChordBlocks(const std::vector<ChordBlock>& input, std::vector<ChordBlock> blocks,
                                 double clipLength)
{
    ChordBlockEdit edit;
    edit.blocks.reserve(blocks.size());
    for (ChordBlock& b : blocks) {
        // A block needs a full beat before the clip end; one starting later is dropped and
        // counted.
        if (b.start + 1.0 > clipLength + kChordBlocksEps) {
            ++edit.dropped;
            continue;
        }
        if (b.start + b.length > clipLength)
            b.length = clipLength - b.start;
        edit.blocks.push_back(b);
    }
    // All fields are compared exactly, so any trim or shift counts as a change.
    edit.changed = edit.blocks != input;
    return edit;
}

ChordBlockEdit insertChordBlock(const std::vector<ChordBlock>& blocks, int32_t index, ChordBlock block,
                                double clipLength)
{
    const size_t count = blocks.size();
    // The index is clamped to 0..count, so out-of-range values insert at the front or append.
    const size_t i = size_t(std::clamp<int64_t>(index, 0, int64_t(count)));
    // Lengths below one beat, and NaN, become one beat.
    if (!(block.length >= 1.0))
        block.length = 1.0;
    if (i < count)
        block.start = blocks[i].start;
    else
        block.start = count > 0 ? blocks.back().start + blocks.back().length : 0.0;
    // An appended block is cut to the space left and refused when less than a beat remains.
    if (i == count) {
        block.length = std::min(block.length, clipLength - block.start);
        if (!(block.length >= 0.999999))
            return unchangedBlocks(blocks);
    }
    std::vector<ChordBlock> out;
    out.reserve(count + 1);
    out.insert(out.end(), blocks.begin(), blocks.begin() + std::ptrdiff_t(i));
    out.push_back(block);
    // Later blocks move right by the new length: blocks 0..4 and 4..8 in an 8-beat clip with a
    // 2-beat insert at 1 become 4..6 and 6..10, trimmed to 6..8.
    for (size_t k = i; k < count; ++k) {
        out.push_back(blocks[k]);
        out.back().start += block.length;
    }
    return finishChordBlocks(blocks, std::move(out), clipLength);
}

ChordBlockEdit removeChordBlock(const std::vector<ChordBlock>& blocks, int32_t index, bool closeGap,
                                double clipLength)
{
    if (!blockIndexIn(blocks, index))
        return unchangedBlocks(blocks);
    std::vector<ChordBlock> out = blocks;
    const double removed = out[size_t(index)].length;
    out.erase(out.begin() + index);
    // With closeGap, later blocks move left by the removed length; without it a gap stays where
    // the block was.
    if (closeGap)
        for (size_t k = size_t(index); k < out.size(); ++k)
            out[k].start -= removed;
    return finishChordBlocks(blocks, std::move(out), clipLength);
}

ChordBlockEdit removeChordBlocks(const std::vector<ChordBlock>& blocks, std::vector<int32_t> indices, bool closeGaps,
                                 double clipLength)
{
    ChordBlockEdit edit = unchangedBlocks(blocks);
    // Removing from the highest index down keeps the lower indices pointing at their original
    // blocks.
    std::sort(indices.begin(), indices.end());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (!blockIndexIn(edit.blocks, *it))
            continue;
        ChordBlockEdit step = removeChordBlock(edit.blocks, *it, closeGaps, clipLength);
        edit.changed = edit.changed || step.changed;
        edit.dropped += step.dropped;
        edit.blocks = std::move(step.blocks);
    }
    return edit;
}

ChordBlockEdit resizeChordBlock(const std::vector<ChordBlock>& blocks, int32_t index, double newLength,
                                double clipLength)
{
    if (!blockIndexIn(blocks, index))
        return unchangedBlocks(blocks);
    std::vector<ChordBlock> out = blocks;
    ChordBlock& b = out[size_t(index)];
    // At least one beat. The end is the clip end for the last block, else the following block's
    // end, and the limit leaves that block one beat.
    const double wanted = newLength >= 1.0 ? newLength : 1.0;
    const bool last = size_t(index) + 1 == out.size();
    const double end = last ? clipLength : out[size_t(index) + 1].start + out[size_t(index) + 1].length;
    const double limit = std::max(end - (last ? 0.0 : 1.0) - b.start, 1.0);
    // For blocks 0..4 and 4..8, resizing the first to 10 hits limit 8 - 1 - 0 = 7, giving 0..7 and
    // 7..8; resizing to 2 gives 0..2 and 2..8.
    b.length = wanted > limit ? limit : wanted;
    if (!last) {
        const double newEnd = b.start + b.length;
        auto it = out.begin() + index + 1;
        it->start = newEnd;
        it->length = end - newEnd;
        // Among blocks shorter than a beat the resized block can reach past
        // its successor: blocks it covers whole go, one it covers in part
        // starts where it ends, so the list stays ordered without overlaps.
        while (it != out.end() && it->start + it->length <= newEnd + kChordBlocksEps)
            it = out.erase(it);
        if (it != out.end() && it->start < newEnd) {
            it->length = it->start + it->length - newEnd;
            it->start = newEnd;
        }
    }
    return finishChordBlocks(blocks, std::move(out), clipLength);
}

ChordBlockEdit scaleChordBlockLengths(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                      double factor, double clipLength)
{
    // Non-positive and NaN factors change nothing.
    if (blocks.empty() || !(factor > 0.0))
        return unchangedBlocks(blocks);
    std::vector<ChordBlock> out = blocks;
    const std::vector<bool> selected = selectionMask(selection, out.size());
    double shift = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        ChordBlock& b = out[i];
        b.start += shift;
        if (selected[i]) {
            // Each selected block scales but stays at least one beat; shift carries the growth to
            // every later block.
            const double length = std::max(1.0, b.length * factor);
            shift += length - b.length;
            b.length = length;
        }
    }
    // Here an overflow refuses the whole edit instead of dropping blocks: in 8 beats, blocks 0..4
    // and 4..8 with the first scaled by 1.5 would end at 10.
    if (out.back().start + out.back().length > clipLength + kChordBlocksEps)
        return unchangedBlocks(blocks);
    return finishChordBlocks(blocks, std::move(out), clipLength);
}

ChordBlockEdit shiftChordOctave(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                int32_t delta, double clipLength)
{
    return changeSelectedChords(blocks, selection, clipLength, [delta](ChordBlock& b) {
        // Widened to 64 bits before adding so a large delta cannot overflow, then clamped to
        // -3..3.
        b.octave = int32_t(std::clamp<int64_t>(int64_t(b.octave) + delta, -3, 3));
    });
}

ChordBlockEdit rotateChordInversion(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                    int32_t step, double clipLength)
{
    return changeSelectedChords(blocks, selection, clipLength, [step](ChordBlock& b) {
        // Inversions cycle over at most four tones; % keeps the sign in C++, so adding n wraps
        // negatives: n = 3, inversion 0, step -1 gives (3 + (-1)) % 3 = 2.
        const int64_t n = std::min(noteCount(b.type), 4);
        b.inversion = int32_t((n + (int64_t(b.inversion) + step) % n) % n);
    });
}

ChordBlockEdit stepChordComplexity(const std::vector<ChordBlock>& blocks, const std::vector<int32_t>& selection,
                                   int32_t direction, int32_t keyRoot, theory::ScaleId scale, double clipLength)
{
    // A zero direction still runs the finish step, which may drop or trim blocks.
    if (direction == 0)
        return finishChordBlocks(blocks, blocks, clipLength);
    const int d = direction > 0 ? 1 : -1;
    if (scale >= theory::kScaleCount)
        scale = theory::kScaleIonian;
    return changeSelectedChords(blocks, selection, clipLength, [&](ChordBlock& b) {
        const std::optional<ChordType> type = complexityStep(b, d, keyRoot, scale);
        if (!type)
            return;
        b.type = *type;
        // Cut to the new type's last tone, so stepping down to fewer tones keeps the inversion
        // valid.
        b.inversion = std::min(b.inversion, std::max(noteCount(*type) - 1, 0));
    });
}

} // namespace qv::editor
