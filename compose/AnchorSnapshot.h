#pragma once
// The anchor snapshot: the notes a regeneration keeps. An anchor is a note
// that is neither hidden nor muted and that is locked, lies in a locked clip
// or was edited by hand. The snapshot snaps their onsets to the sixteenth or
// sixteenth-triplet grid, orders them by tick, layer and pitch, and derives
// what the progression fit, the groove fit, the novelty fingerprint and the
// dice read: pitch-class weights per beat, onset steps, off-grid ticks, layer
// ranges, melody steps and a stable hash.
//
// Also here: the two helpers that prepare a run's clips, clearing the layers
// that are switched off and the off mask they are cleared by.

#include "compose/ComposeRecords.h"
#include "plugin/ClipModel.h"
#include "plugin/LoopLayers.h"

#include <array>
#include <cstdint>

namespace qv::engine {

inline constexpr double kAnchorLockedWeight = 1.0; // locked note or note of a locked clip
inline constexpr double kAnchorEditedWeight = 0.5; // only edited by hand

// AnchorNote::gridKind values.
enum : uint8_t {
    kGridSixteenth = 0,
    kGridTriplet = 1,
    kGridOff = 2,    // nearer one grid than 40 ticks, but not on it
    kGridFarOff = 3, // more than 40 ticks off both grids
};

// An onset is on a grid when it lies within this many ticks of it.
inline constexpr int32_t kGridOnTolerance = 2;
// Farther than this from both grids an onset is far off.
inline constexpr int32_t kGridNearTolerance = 40;
inline constexpr int32_t kTicksPerTripletSixteenth = 160;

struct AnchorSnapshotOptions {
    double barBeats = 0.0;  // 0 or less: 4.0
    double loopBeats = 0.0; // 0 or less: the longest present clip
};

// Where an onset tick (0 or above) snaps to, and on what kind of grid.
struct GridSnap {
    int32_t tick = 0;
    uint8_t kind = kGridSixteenth;
};
GridSnap snapOnsetTick(int32_t tick);

// The anchors of up to four layer clips (LayerId order, null = absent).
// Without a loop length (none given, no clip present) the default snapshot.
AnchorSnapshot buildAnchorSnapshot(const LayerClipRefs& clips, const AnchorSnapshotOptions& options);
AnchorSnapshot buildAnchorSnapshot(const LayerClips& clips, const AnchorSnapshotOptions& options);

// The snapshot without the layers the mask sets (Chords is never left out):
// a copy when the mask leaves out nothing, else rebuilt from the clips on the
// snapshot's bar and loop length.
AnchorSnapshot buildAnchorSnapshotExcluding(const AnchorSnapshot& snapshot, const LayerClipRefs& clips,
                                            const std::array<bool, kNumLayers>& mask);

// The layers with every masked layer except Chords replaced by an empty clip
// of the same length and lock; the other clips are shared, mix flags copied.
LoopLayers clearMaskedLayers(const LoopLayers& layers, const std::array<bool, kNumLayers>& mask);

// The stored hash of anchors in snapshot order; 0 for none.
uint64_t hashAnchors(const std::vector<AnchorNote>& notes);

} // namespace qv::engine
