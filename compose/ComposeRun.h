#pragma once
// The records of one compose-like run and the helpers every such run shares.
// A run builds candidates (each a loop with its critic report, score and
// novelty fingerprint), picks one and answers with a ComposeResult; layer
// regeneration answers with a LayerRegenResult. Candidate i of a run differs
// from the others only through its working settings (settingsForPlan), whose
// variation counters seed every generator.

#include "compose/ComposeRecords.h"
#include "generators/Critic.h"
#include "generators/GrooveFitScore.h"
#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "plugin/LoopLayers.h"
#include "plugin/SongSettings.h"
#include "theory/pool/PoolFormat.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qv::engine {

// One candidate loop of a run. Copies share the clips.
struct Candidate {
    LoopLayers layers;     // mix flags always clear
    CriticReport report;
    LoopScore score;
    NoveltyFingerprint fingerprint;
    double similarity = 0.0; // highest to the remembered loops; 1.0 for an exact repeat, 0 without a memory
    bool exactRepeat = false;
};

struct ComposeResult {
    LoopLayers layers; // the chosen candidate's; off layers carry the request's own clips back
    gen::LoopPlan plan;
    LoopScore score;
    CriticReport report;
    NoveltyFingerprint fingerprint; // also pushed into the memory
    int32_t chosenIndex = 0;
    int32_t candidateCount = 0;     // over all rounds
    bool novel = true;              // not an exact repeat and similarity below the threshold
    double similarity = 0.0;
    std::array<int32_t, kNumLayers> poolIndex{-1, -1, -1, -1}; // the chosen candidate's bank idea
    // Set by the road around kept notes only.
    GrooveFitScore grooveFit;
    int32_t anchorNoteCount = 0;
    int32_t progressionPick = -1; // progression template drawn, -1 for none
    int32_t progressionCandidates = 0;

    // Moves every field from `layers` through `poolIndex` out of the source;
    // the fields of the road around kept notes keep what this result held.
    void moveAssign(ComposeResult&& source);
};

struct LayerRegenResult {
    LoopLayers layers;
    std::array<bool, kNumLayers> regenerated{};
    LoopScore score;
    CriticReport report;
    int32_t chosenIndex = 0;
    int32_t candidateCount = 0;
    std::array<std::optional<pool::PoolEntry>, kNumLayers> rhythm{}; // the pool rhythm each regenerated layer used
    GrooveFitScore grooveFit;
    int32_t anchorNoteCount = 0;
    // The chosen candidate left the target without notes, or emptied a layer
    // that held notes: nothing was renewed and the layers are the caller's.
    bool emptyRenewal = false;
};

// The result takes the candidate's clips and mix flags.
void copyCandidateClips(const Candidate& candidate, ComposeResult& result);

// The seed of a run: `seed` itself when `salt` is 0, else the low 32 bits of
// hash3(song seed, seed, salt).
uint32_t saltSeed(const SongSettings& settings, uint32_t seed, int64_t salt);

// The mean of the plan's bar energies, or `fallback` for an empty curve.
double meanPlanEnergy(const gen::EnergyCurve& curve, double fallback);

// The working settings of candidate `index`: the sanitised settings with the
// plan's key, scale, chords and bars; unless keepSongSwingEnergy, the plan's
// swing and its mean bar energy; and every variation counter raised by
// seed x 1009 + index x 31 + 7 x layer (32-bit wrap-around).
SongSettings settingsForPlan(const SongSettings& settings, const gen::LoopPlan& plan, uint32_t seed, int32_t index,
                             bool keepSongSwingEnergy);

// True when some layer marked in `renewed` held notes `before` and holds
// none `after`: a renewal that would take a layer's notes away.
bool emptiesHeldLayer(const LayerClips& before, const LayerClips& after, const std::array<bool, kNumLayers>& renewed);

} // namespace qv::engine
