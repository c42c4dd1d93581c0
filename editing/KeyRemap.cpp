#include "editing/KeyRemap.h"

#include "plugin/MusicalTime.h"
#include "theory/ChordNames.h"
#include "theory/Harmony.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>

namespace qv::editor {

using theory::kScales;
using theory::ScaleId;
using theory::ScaleInfo;

namespace {

// The transposition between two roots that moves by the fewest semitones,
// -6..+5 (a tritone moves down).
int32_t shiftBetween(int32_t fromKey, int32_t toKey)
{
    return pitchClass(toKey - fromKey + 6) - 6;
}

// Pitches below 0 become their pitch class, pitches above 127 the same class in 116..127.
int32_t foldPitch(int32_t pitch)
{
    if (pitch < 0)
        return pitchClass(pitch);
    if (pitch > 127)
        return 116 + pitchClass(pitch - 116);
    return pitch;
}

// Index of an interval among the scale's degrees, or -1.
int degreeIndex(const ScaleInfo& scale, int32_t interval)
{
    for (int i = 0; i < scale.count; ++i)
        if (scale.intervals[i] == interval)
            return i;
    return -1;
}

// The degree whose interval lies nearest; the lower interval on a tie.
int nearestDegree(const ScaleInfo& scale, int32_t interval)
{
    int best = 0;
    for (int i = 1; i < scale.count; ++i)
        if (std::abs(interval - scale.intervals[i]) < std::abs(interval - scale.intervals[best]))
            best = i;
    return best;
}

// Snaps into the scale on the key: the nearest tone (a tie goes down), kept
// inside 0..127 by taking the tone on the other side at the edges.
int32_t snapIntoScale(int32_t pitch, int32_t key, ScaleId scale)
{
    int32_t p = theory::snapToScale(pitch, key, scale, theory::kSnapNearest);
    if (p > 127)
        p = theory::snapToScale(pitch, key, scale, theory::kSnapDown);
    if (p < 0)
        p = theory::snapToScale(pitch, key, scale, theory::kSnapUp);
    return p;
}

// The next scale tone above (one semitone up when none lies within an
// octave), or the next one below when the one above passes 127.
int32_t nextScaleToneAway(int32_t pitch, int32_t key, ScaleId scale)
{
    int32_t up = pitch + 1;
    for (int d = 1; d <= 12; ++d) {
        if (theory::isInScale(pitch + d, key, scale)) {
            up = pitch + d;
            break;
        }
    }
    if (up <= 127)
        return up;
    for (int d = 1; d <= 12; ++d)
        if (theory::isInScale(pitch - d, key, scale))
            return pitch - d;
    return pitch - 1;
}

// Everything a pitch move needs, worked out once per layer.
struct PitchMove {
    KeyAndScale from;
    KeyAndScale to;
    int32_t shift = 0;
    bool sameScale = true;
    std::vector<int32_t> aligned; // only under a scale change
    uint16_t toMask = 0;          // the new scale on root 0

    PitchMove(KeyAndScale f, KeyAndScale t)
        : from(f), to(t), shift(shiftBetween(f.key, t.key)), sameScale(f.scale == t.scale)
    {
        if (!sameScale) {
            aligned = alignScaleDegrees(f.scale, t.scale);
            toMask = theory::scaleMask(0, t.scale);
        }
    }

    int32_t apply(int32_t pitch) const
    {
        if (sameScale)
            return foldPitch(pitch + shift);
        const ScaleInfo& old = kScales[from.scale];
        const int32_t r = pitchClass(pitch - from.key);
        int32_t moved = r;
        if (const int i = degreeIndex(old, r); i >= 0) {
            moved = aligned[i];
        } else if (((toMask >> r) & 1u) == 0) {
            const int i = nearestDegree(old, r);
            moved = aligned[i] + (r - old.intervals[i]);
        }
        return foldPitch(pitch + (moved - r) + shift);
    }

    // What a note of a non-chord layer becomes.
    int32_t applyAndSnap(int32_t pitch) const
    {
        const int32_t p = apply(pitch);
        return sameScale ? p : snapIntoScale(foldPitch(p), to.key, to.scale);
    }
};

// The clip with its notes at the new pitches (in clip order), counting the
// notes that move; the clip itself when none does.
Clip withPitches(const Clip& clip, const std::vector<int32_t>& pitches, int32_t& moved, int32_t& lockedMoved)
{
    const std::vector<NoteEvent>& notes = clip->notes;
    std::vector<NoteEvent> out;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (pitches[i] == notes[i].pitch)
            continue;
        if (out.empty())
            out = notes;
        out[i].pitch = pitches[i];
        ++moved;
        if (notes[i].locked)
            ++lockedMoved;
    }
    return out.empty() ? clip : replaceNotes(clip, std::move(out));
}

// New pitches of one group of the Chords layer (note indices in start order).
void remapChordGroup(const std::vector<NoteEvent>& notes, const size_t* group, size_t count, const PitchMove& move,
                     std::vector<int32_t>& pitches)
{
    std::optional<theory::ChordSpec> chord;
    if (!move.sameScale) {
        std::vector<int> groupPitches(count);
        for (size_t g = 0; g < count; ++g)
            groupPitches[g] = notes[group[g]].pitch;
        chord = theory::recognizeChord(groupPitches);
    }

    if (chord) {
        const theory::ChordTypeInfo& oldType = theory::kChordTypes[chord->type];
        const RelativeChord target =
            remapChord(pitchClass(chord->root - move.from.key), chord->type, move.from.scale, move.to.scale);
        const theory::ChordTypeInfo& newType = theory::kChordTypes[target.type];
        const int32_t newRoot = pitchClass(move.to.key + target.root);
        for (size_t g = 0; g < count; ++g) {
            const int32_t p = notes[group[g]].pitch;
            const int32_t rel = pitchClass(p - chord->root);
            int k = 0;
            while (k < oldType.count && oldType.intervals[k] % 12 != rel)
                ++k;
            if (k == oldType.count) {
                pitches[group[g]] = move.apply(p);
                continue;
            }
            // The nearest pitch of the target class, at most a tritone up.
            const int32_t cls = pitchClass(newRoot + newType.intervals[k % newType.count]);
            const int32_t e = pitchClass(cls - p);
            pitches[group[g]] = e <= 6 ? p + e : p + e - 12;
        }
    } else {
        for (size_t g = 0; g < count; ++g)
            pitches[group[g]] = move.apply(notes[group[g]].pitch);
    }

    if (!move.sameScale)
        for (size_t g = 0; g < count; ++g)
            pitches[group[g]] = snapIntoScale(foldPitch(pitches[group[g]]), move.to.key, move.to.scale);

    // Two distinct notes that landed on one pitch are pulled apart, the later
    // one moving to the next scale tone; notes that doubled a pitch before keep doubling it.
    for (size_t g = 1; g < count; ++g) {
        const int32_t before = notes[group[g]].pitch;
        bool shared = false;
        for (size_t h = 0; h < count && !shared; ++h)
            shared = h != g && notes[group[h]].pitch == before;
        if (shared)
            continue;
        int32_t& p = pitches[group[g]];
        for (int tries = 0; tries < 12; ++tries) {
            bool taken = false;
            for (size_t h = 0; h < g && !taken; ++h)
                taken = pitches[group[h]] == p;
            if (!taken)
                break;
            p = nextScaleToneAway(p, move.to.key, move.to.scale);
        }
    }

    for (size_t g = 0; g < count; ++g)
        pitches[group[g]] = foldPitch(pitches[group[g]]);
}

} // namespace

std::vector<int32_t> alignScaleDegrees(ScaleId fromScale, ScaleId toScale)
{
    const ScaleInfo& a = kScales[fromScale];
    const ScaleInfo& b = kScales[toScale];
    const int n = a.count;
    const int m = b.count;
    std::vector<int32_t> out(static_cast<size_t>(n));
    if (n == m) {
        for (int i = 0; i < n; ++i)
            out[i] = b.intervals[i];
        return out;
    }

    // cost[i][k]: the least cost of old degrees 0..i with old degree i on new
    // degree k, the new degree never falling and the root on the root; a
    // repeated new degree costs 2.
    constexpr int kMax = static_cast<int>(sizeof(ScaleInfo::intervals));
    constexpr int kUnreachable = std::numeric_limits<int>::max();
    std::array<std::array<int, kMax>, kMax> cost{};
    std::array<std::array<int, kMax>, kMax> from{};
    for (auto& row : cost)
        row.fill(kUnreachable);
    cost[0][0] = std::abs(a.intervals[0] - b.intervals[0]);
    for (int i = 1; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            int best = kUnreachable;
            int bestFrom = -1;
            for (int j = 0; j <= k; ++j) {
                if (cost[i - 1][j] == kUnreachable)
                    continue;
                const int c = cost[i - 1][j] + (j == k ? 2 : 0);
                if (c < best) {
                    best = c;
                    bestFrom = j;
                }
            }
            if (bestFrom >= 0) {
                cost[i][k] = best + std::abs(a.intervals[i] - b.intervals[k]);
                from[i][k] = bestFrom;
            }
        }
    }
    int k = 0;
    for (int j = 1; j < m; ++j)
        if (cost[n - 1][j] < cost[n - 1][k])
            k = j;
    for (int i = n - 1; i >= 0; --i) {
        out[i] = b.intervals[k];
        k = from[i][k];
    }
    return out;
}

int32_t remapPitch(int32_t pitch, int32_t fromKey, ScaleId fromScale, int32_t toKey, ScaleId toScale)
{
    return PitchMove({fromKey, fromScale}, {toKey, toScale}).apply(pitch);
}

RelativeChord remapChord(int32_t root, theory::ChordType type, ScaleId fromScale, ScaleId toScale)
{
    if (fromScale == toScale)
        return {root, type};
    const std::vector<int32_t> aligned = alignScaleDegrees(fromScale, toScale);
    const ScaleInfo& old = kScales[fromScale];
    const int32_t r = pitchClass(root);
    const int i = degreeIndex(old, r);
    if (i < 0) {
        const int near = nearestDegree(old, r);
        return {pitchClass(aligned[near] + r - old.intervals[near]), type};
    }

    const int32_t newRoot = pitchClass(aligned[i]);
    const theory::ChordTypeInfo& info = theory::kChordTypes[type];
    if (info.category == theory::ChordCategory::Suspended || info.category == theory::ChordCategory::Other)
        return {newRoot, type};
    const int j = degreeIndex(kScales[toScale], newRoot);
    if (j < 0)
        return {newRoot, type};
    std::optional<theory::ChordSpec> chord;
    if (info.count >= 4)
        chord = theory::diatonicChord(0, toScale, j, 1);
    if (!chord)
        chord = theory::diatonicChord(0, toScale, j, 0);
    if (!chord)
        return {newRoot, type};
    return {chord->root, chord->type};
}

std::vector<ProgressionChord> remapProgression(std::vector<ProgressionChord> progression, ScaleId fromScale,
                                               ScaleId toScale)
{
    if (fromScale == toScale)
        return progression;
    for (ProgressionChord& c : progression) {
        const RelativeChord moved = remapChord(c.root, c.type, fromScale, toScale);
        c.root = moved.root;
        c.type = moved.type;
        if (c.bass >= 0)
            c.bass = remapChord(c.bass, theory::kChordMajor, fromScale, toScale).root;
    }
    return progression;
}

Clip remapLayerNotes(const Clip& clip, KeyAndScale from, KeyAndScale to, int32_t& moved, int32_t& lockedMoved)
{
    const std::vector<NoteEvent>& notes = clip->notes;
    if (notes.empty())
        return clip;
    const PitchMove move(from, to);
    std::vector<int32_t> pitches(notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        pitches[i] = move.applyAndSnap(notes[i].pitch);
    return withPitches(clip, pitches, moved, lockedMoved);
}

Clip remapChordsLayer(const Clip& clip, KeyAndScale from, KeyAndScale to, int32_t& moved, int32_t& lockedMoved,
                      double tolerance)
{
    const std::vector<NoteEvent>& notes = clip->notes;
    if (notes.empty())
        return clip;
    const PitchMove move(from, to);

    std::vector<size_t> order(notes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&notes](size_t x, size_t y) { return notes[x].start < notes[y].start; });

    std::vector<int32_t> pitches(notes.size());
    for (size_t first = 0; first < order.size();) {
        const double limit = notes[order[first]].start + tolerance + 1e-6;
        size_t end = first + 1;
        while (end < order.size() && notes[order[end]].start <= limit)
            ++end;
        remapChordGroup(notes, order.data() + first, end - first, move, pitches);
        first = end;
    }
    return withPitches(clip, pitches, moved, lockedMoved);
}

KeyRemapResult remapLoopToKey(const LayerClips& clips, std::vector<ProgressionChord> progression, KeyAndScale from,
                              KeyAndScale to)
{
    KeyRemapResult result;
    result.progression = remapProgression(std::move(progression), from.scale, to.scale);
    for (int layer = 0; layer < kNumLayers; ++layer) {
        result.clips[layer] =
            layer == layerIndex(LayerId::Chords)
                ? remapChordsLayer(clips[layer], from, to, result.notesMoved, result.lockedNotesMoved,
                                   kChordGroupTolerance)
                : remapLayerNotes(clips[layer], from, to, result.notesMoved, result.lockedNotesMoved);
    }
    return result;
}

} // namespace qv::editor
