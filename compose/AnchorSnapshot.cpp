/*
 * Collects a loop's anchor notes (not ghost or muted, and locked, edited or in a locked clip) and
 * the statistics that later steps read from them. buildAnchorSnapshot gathers anchors whose onset
 * lies inside the loop, sorts them by onset, layer and pitch, then passes each through addAnchor.
 * That order matters: Melody intervals come from consecutive Melody anchors, and dropRepeats only
 * removes equal neighbours. snapOnsetTick places each onset on the sixteenth or triplet grid, and
 * hashAnchors fingerprints the sorted list. The Excluding variant rebuilds from fewer layers and
 * never leaves out Chords, the same rule clearMaskedLayers uses when it empties layers.
 */
#include "compose/AnchorSnapshot.h"

#include "plugin/Fnv1a.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace qv::engine {

namespace {

// Bar length used when the options give none that is finite and positive.
constexpr double kDefaultBarBeats = 4.0;

// A whole number of a double, saturated to the int32 range (NaN gives 0).
int32_t saturateInt32(double x)
{
    // True only for NaN.
    if (x != x)
        return 0;
    return static_cast<int32_t>(std::clamp(x, double(INT32_MIN), double(INT32_MAX)));
}

bool positive(double x)
{
    return std::isfinite(x) && x > 0.0;
}

bool isAnchor(const NoteEvent& n, bool clipLocked)
{
    return !n.ghost && !n.muted && (n.locked || clipLocked || n.edited);
}

// Length is at least one tick. gridOffset is the signed distance from the snapped grid tick to the
// real onset.
AnchorNote makeAnchor(const NoteEvent& n, uint8_t layer, bool clipLocked, int32_t tick)
{
    AnchorNote a;
    a.layer = layer;
    a.onsetTick = tick;
    a.pitch = std::clamp(n.pitch, 0, 127);
    a.lengthTicks = std::max(1, beatsToTicks(nominalLength(n)));
    a.velocity = std::clamp(nominalVelocity(n), 1, 127);
    a.weight = n.locked || clipLocked ? kAnchorLockedWeight : kAnchorEditedWeight;
    const GridSnap snap = snapOnsetTick(tick);
    a.gridTick = snap.tick;
    a.gridKind = snap.kind;
    a.gridOffset = tick - snap.tick;
    return a;
}

// Adds one anchor to every statistic of the snapshot; `previousMelody` is the
// last Melody anchor seen so far, or null.
void addAnchor(AnchorSnapshot& s, const AnchorNote& a, const AnchorNote*& previousMelody)
{
    // The layer indexes both per-layer arrays, so it must be below kNumLayers.
    const size_t layer = a.layer;
    ++s.countByLayer[layer];
    AnchorLayerStats& stats = s.layerStats[layer];
    ++stats.count;
    stats.present = true;
    stats.lowestPitch = std::min(stats.lowestPitch, a.pitch);
    stats.highestPitch = std::max(stats.highestPitch, a.pitch);
    if (a.weight >= kAnchorLockedWeight)
        ++s.lockedCount;
    else
        ++s.editedCount;

    // The onset beat takes the full weight, every later beat the note sounds
    // on half of it. 64-bit: a note's length is not bounded.
    const int64_t lastRow = int64_t(s.beatPitchWeights.size()) - 1;
    // For a note starting in beat 2 and sounding into beat 4, beat 2 gets the full weight and
    // beats 3 and 4 get half each. The last beat is clamped to the final row.
    const int64_t first = a.onsetTick / kTicksPerBeat;
    const int64_t last = std::min(std::max(first, (int64_t(a.onsetTick) + a.lengthTicks - 1) / kTicksPerBeat), lastRow);
    const size_t pc = static_cast<size_t>(pitchClass(a.pitch));
    for (int64_t beat = first; beat <= last; ++beat)
        s.beatPitchWeights[size_t(beat)][pc] += a.weight * (beat == first ? 1.0 : 0.5);

    // Only onsets snapped to a sixteenth, or near-missing one while sitting on a sixteenth, mark
    // the mask. Steps past its end are ignored.
    const bool onSixteenth = a.gridTick % kTicksPerSixteenth == 0;
    if ((a.gridKind == kGridSixteenth || a.gridKind == kGridOff) && onSixteenth) {
        const size_t step = size_t(a.gridTick / kTicksPerSixteenth);
        if (step < s.onsetMask.size())
            s.onsetMask[step] = 1;
    }
    // Off-grid onsets whose snap is a triplet tick count as triplets.
    if (a.gridKind == kGridTriplet || (a.gridKind == kGridOff && !onSixteenth))
        s.tripletTicks.push_back(a.gridTick);
    if (a.gridKind == kGridFarOff)
        s.offGridTicks.push_back(a.onsetTick);

    if (a.layer == layerIndex(LayerId::Melody)) {
        if (previousMelody != nullptr) {
            s.melodyIntervals.push_back(a.pitch - previousMelody->pitch);
            s.melodyGaps.push_back(a.onsetTick - previousMelody->onsetTick);
        }
        // Points into s.notes, which is not resized while the statistics are filled, so the
        // pointer stays valid.
        previousMelody = &a;
    }
}

// Removes runs of equal ticks only. Off-grid ticks arrive in onset order, so every repeat there is
// adjacent.
void dropRepeats(std::vector<int32_t>& ticks)
{
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
}

} // namespace

// The sixteenth grid is tried first, so a tick within tolerance of both grids counts as a
// sixteenth. Otherwise the nearer grid wins, with ties going to the sixteenth. The kind is Off or
// FarOff depending on the near tolerance.
GridSnap snapOnsetTick(int32_t tick)
{
    // 64-bit so a tick near the top of the range cannot overflow.
    const int64_t t = tick;
    const int64_t g16 = (t + kTicksPerSixteenth / 2) / kTicksPerSixteenth * kTicksPerSixteenth;
    const int64_t d16 = std::llabs(t - g16);
    if (d16 <= kGridOnTolerance)
        return {saturateInt32(double(g16)), kGridSixteenth};
    const int64_t g12 = (t + kTicksPerTripletSixteenth / 2) / kTicksPerTripletSixteenth * kTicksPerTripletSixteenth;
    const int64_t d12 = std::llabs(t - g12);
    if (d12 <= kGridOnTolerance)
        return {saturateInt32(double(g12)), kGridTriplet};
    const bool sixteenth = d16 <= d12;
    const int64_t nearest = std::min(d16, d12);
    return {saturateInt32(double(sixteenth ? g16 : g12)), nearest > kGridNearTolerance ? kGridFarOff : kGridOff};
}

// Empty gives 0. Weight is rounded to thousandths before hashing. The result depends on the order
// of the notes.
uint64_t hashAnchors(const std::vector<AnchorNote>& notes)
{
    if (notes.empty())
        return 0;
    uint64_t h = kFnvOffset;
    for (const AnchorNote& a : notes) {
        h = fnv1aInt64(h, a.layer);
        h = fnv1aInt64(h, a.onsetTick);
        h = fnv1aInt64(h, a.pitch);
        h = fnv1aInt64(h, a.lengthTicks);
        h = fnv1aInt64(h, a.velocity);
        h = fnv1aInt64(h, std::llround(a.weight * 1000.0));
    }
    return h;
}

AnchorSnapshot buildAnchorSnapshot(const LayerClipRefs& clips, const AnchorSnapshotOptions& options)
{
    // Without a usable loop length, the longest present clip sets it.
    const double barBeats = positive(options.barBeats) ? options.barBeats : kDefaultBarBeats;
    double loopBeats = positive(options.loopBeats) ? options.loopBeats : 0.0;
    if (loopBeats <= 0.0)
        for (const Clip* clip : clips)
            if (clip != nullptr)
                loopBeats = std::max(loopBeats, (*clip)->length);

    AnchorSnapshot s;
    // No positive length leaves an empty snapshot.
    if (!(loopBeats > 0.0))
        return s;
    s.lengthBeats = loopBeats;
    // The small epsilon keeps float noise from adding a bar. 16 beats in 4-beat bars gives 4 bars
    // and 17 gives 5. A 4-beat bar has 16 steps.
    s.bars = std::max(1, saturateInt32(std::ceil(loopBeats / barBeats - 1e-9)));
    s.stepsPerBar = std::max(1, saturateInt32(std::round(barBeats * 4.0)));
    const int32_t loopTicks = beatsToTicks(loopBeats);

    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        if (clips[layer] == nullptr)
            continue;
        const ClipData& clip = clips[layer]->data();
        for (const NoteEvent& n : clip.notes) {
            if (!isAnchor(n, clip.locked))
                continue;
            const int32_t tick = beatsToTicks(nominalStart(n));
            // Onsets before the loop or at or after its end are not anchors.
            if (tick < 0 || tick >= loopTicks)
                continue;
            s.notes.push_back(makeAnchor(n, uint8_t(layer), clip.locked, tick));
        }
    }
    // A stable sort keeps clip order for notes sharing onset, layer and pitch.
    std::stable_sort(s.notes.begin(), s.notes.end(), [](const AnchorNote& x, const AnchorNote& y) {
        return std::tie(x.onsetTick, x.layer, x.pitch) < std::tie(y.onsetTick, y.layer, y.pitch);
    });

    // One weight row per started beat, so 16.5 beats gives 17 rows.
    const int32_t beats = std::max(1, saturateInt32(std::ceil(loopBeats - 1e-9)));
    s.beatPitchWeights.assign(size_t(beats), std::array<double, 12>{});
    s.onsetMask.assign(size_t(s.stepsPerBar) * size_t(s.bars), 0);
    const AnchorNote* previousMelody = nullptr;
    for (const AnchorNote& a : s.notes)
        addAnchor(s, a, previousMelody);
    dropRepeats(s.tripletTicks);
    dropRepeats(s.offGridTicks);
    // Anchors per bar. bars is at least 1.
    s.density = double(s.notes.size()) / s.bars;
    s.hash = hashAnchors(s.notes);
    return s;
}

AnchorSnapshot buildAnchorSnapshot(const LayerClips& clips, const AnchorSnapshotOptions& options)
{
    return buildAnchorSnapshot(LayerClipRefs{&clips[0], &clips[1], &clips[2], &clips[3]}, options);
}

AnchorSnapshot buildAnchorSnapshotExcluding(const AnchorSnapshot& snapshot, const LayerClipRefs& clips,
                                            const std::array<bool, kNumLayers>& mask)
{
    LayerClipRefs kept = clips;
    bool leftOut = false;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        // Chords are never left out, even when masked.
        if (mask[layer] && layer != size_t(layerIndex(LayerId::Chords))) {
            kept[layer] = nullptr;
            leftOut = true;
        }
    }
    // When nothing is left out, the given snapshot is returned unchanged.
    if (!leftOut)
        return snapshot;
    AnchorSnapshotOptions options;
    // Recovers the bar length from the step count, for example 16 steps give 4 beats.
    options.barBeats = snapshot.stepsPerBar * 0.25;
    options.loopBeats = snapshot.lengthBeats > 0.0 ? snapshot.lengthBeats : 0.0;
    return buildAnchorSnapshot(kept, options);
}

LoopLayers clearMaskedLayers(const LoopLayers& layers, const std::array<bool, kNumLayers>& mask)
{
    LoopLayers out = layers;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        if (!mask[layer] || layer == size_t(layerIndex(LayerId::Chords)))
            continue;
        // An emptied clip keeps its length and lock flag, so loop length and lock state survive.
        ClipData empty;
        empty.length = layers.clips[layer]->length;
        empty.locked = layers.clips[layer]->locked;
        out.clips[layer] = makeClip(std::move(empty));
    }
    return out;
}

} // namespace qv::engine
