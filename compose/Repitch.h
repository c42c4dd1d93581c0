#pragma once
// Re-pitch: new pitches on a layer's existing rhythm. The target's rhythm is
// captured from its clip and pinned, the layer is regenerated on it (with
// the layers after it when asked), notes that stray from the kept rhythm are
// removed when no anchor notes are about, and the answer tells how many
// onsets were kept, lost and added and how the critic's hard warnings moved.

#include "compose/ComposeRun.h"
#include "compose/RhythmCapture.h"
#include "generators/Critic.h"
#include "generators/LoopPlan.h"
#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "plugin/LoopLayers.h"
#include "plugin/SongSettings.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/RhythmBank.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qv::engine {

struct RepitchRequest {
    int32_t candidates = 6;   // handed to the layer regeneration
    uint32_t seed = 0;        // run seed, also the loop plan's variation
    std::array<bool, kNumLayers> keep{};
    bool regenerateFollowing = false;
    const pool::PoolIndex* pool = nullptr;
    double bankShare = 1.0;
    int32_t bankParam = 12;
    const pool::RhythmIdea* storedIdea = nullptr; // the target's current rhythm idea, or null
    double beatsPerBar = 4.0;
    double swingStep = 0.0;    // beats; 0: no swing taken out before capture
    double swingPercent = 50.0;
    std::array<const pool::PoolEntry*, kNumLayers> pinned{};
    std::array<bool, kNumLayers> off{};
};

struct RepitchResult {
    LoopLayers layers;             // the caller's layers when nothing was done
    bool targetRegenerated = false;
    bool rhythmCaptured = false;
    bool storedIdeaKept = false;   // the stored bank idea still describes the layer
    int32_t hitsKept = 0;          // onset steps before and after
    int32_t hitsLost = 0;          // before only
    int32_t hitsAdded = 0;         // after only
    bool rhythmExact = false;
    int32_t anchorNoteCount = 0;
    bool spiceSuppressed = false;  // the melody's triplet spice was off for this run
    int32_t notesDropped = 0;      // notes off the kept rhythm removed
    int32_t warningsBefore = 0;
    int32_t warningsAfter = 0;
    double scoreTotal = 0.0;
    std::array<bool, kNumLayers> regeneratedLayers{};
    int32_t noteCount = 0;         // notes of the target afterwards
    std::array<std::optional<pool::PoolEntry>, kNumLayers> rhythm{};
    // The renewal would have left the target without notes (or emptied a
    // layer that held notes): nothing was renewed.
    bool emptyRenewal = false;
};

// The critic's verdict on four clips under the plan's working settings
// (seed, index 0, the song's swing and energy) with the engine's default
// options; its failed-check count is the number of hard warnings.
CriticReport critiqueClips(const SongSettings& settings, const gen::LoopPlan& plan, uint32_t seed,
                           const LayerClips& clips);

// Re-pitches the target layer on its own rhythm. A kept, switched-off or
// empty target gives the caller's layers back with nothing regenerated, and
// so does a renewal that would leave the target (or any layer that held
// notes) without notes; a rhythm that cannot be captured regenerates the
// target unpinned. Nothing is changed.
RepitchResult repitchLayers(const SongSettings& settings, const LoopLayers& layers, LayerId target,
                            const builder::LayerParams* layerParams, const RepitchRequest& request);

} // namespace qv::engine
