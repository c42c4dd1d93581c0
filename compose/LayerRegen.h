#pragma once
// Layer regeneration: composes one layer of the current loop again while the
// others stay. A small compose run on a plan taken from the song settings
// (their key, scale and progression unchanged): a round of candidates, each
// regenerating only the target layer (and, when asked, the layers built after
// it, and any empty layer built before it), and the pick of the best. When
// the loop holds anchor notes (locked or hand-edited notes), every
// regenerated layer is fitted around them and the pick weighs the fit. The
// novelty memory is not consulted; only the regenerated layers change.

#include "compose/ComposeRecords.h"
#include "compose/ComposeRun.h"
#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "plugin/LoopLayers.h"
#include "plugin/SongSettings.h"

#include "generators/GrooveFitScore.h"

#include <array>
#include <cstdint>
#include <span>

namespace qv::engine {

struct LayerRegenRequest {
    uint8_t layer = 0;        // LayerId of the layer to regenerate
    int32_t candidates = 6;   // used clamped to 1..kMaxCandidates
    uint32_t seed = 0;        // plan variation, candidate seed and groove seed
    const builder::LayerParams* layerParams = nullptr; // null: the generators' defaults
    std::array<bool, kNumLayers> keep{};               // layers that stay as they are
    bool regenerateFollowing = false;                  // also the layers built after `layer`
    const pool::PoolIndex* pool = nullptr;
    double bankShare = 1.0;
    int32_t bankParam = 12;
    std::array<const pool::PoolEntry*, kNumLayers> pinned{}; // pinned pool rhythm per layer
    double spice = -1.0;      // triplet spice without layerParams; negative: the compose default
    std::array<bool, kNumLayers> off{};                // in addition to the settings' off flags
};

// Position of a layer in the build order Chords, Bass, Arp, Melody.
int32_t buildIndex(LayerId layer);

// Which layers a regeneration of `target` renews: those not kept whose build
// index equals the target's, those after it when `following` is set, and
// those before it whose clip has no notes. None when the target is kept.
std::array<bool, kNumLayers> regeneratedLayers(LayerId target, const std::array<bool, kNumLayers>& keep,
                                               bool following, const LayerClips& clips);

// The pick among candidates fitted around anchors (fits parallel to the
// candidates): candidate i replaces the best so far only when strictly better
// by the first rule that tells them apart: fewer fit problems; fewer failed
// critic checks; a good fit (no problems, fit at least 70) beats one that is
// not; a higher 0.7 x score total + 0.3 x fit. Ties and blends that are not
// numbers keep the earlier.
int32_t pickRegenCandidate(std::span<const Candidate> candidates, std::span<const GrooveFitScore> fits);

// The loop with the requested layer composed anew. The caller's layers come
// back unchanged (nothing marked regenerated) when the target is kept or
// off, when the layer id is not a layer, when no clip holds a note, or when
// the chosen candidate leaves the target without notes or empties a layer
// that held notes (`emptyRenewal` then tells the caller why). Off layers
// (the settings' or the request's) come back as the caller's clips.
// Nothing is changed.
LayerRegenResult recomposeLayer(const SongSettings& settings, const LoopLayers& layers,
                                const LayerRegenRequest& request);

} // namespace qv::engine
