#pragma once
// Follow: after the user edits one layer by hand, the other layers are
// composed again so that they fit it. The loop's anchor notes (locked and
// hand-edited notes, the edited layer's among them) stay fixed; every
// follower layer is regenerated with the candidate builder, fitted around
// the anchors with the groove fit, judged and scored. When no candidate of a
// pass fits well and Chords is a follower, the progression changes once:
// to a progression template whose chords suit the anchors better, else by
// retouching single chords under the anchors.

#include "compose/ComposeRecords.h"
#include "compose/ComposeRun.h"
#include "compose/FollowTarget.h"
#include "generators/Critic.h"
#include "generators/GrooveFitScore.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "plugin/LoopLayers.h"
#include "plugin/SongSettings.h"
#include "theory/Harmony.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::pool {
struct PoolIndex;
struct PoolEntry;
} // namespace qv::pool

namespace qv::engine {

// Passes of candidates Follow builds at most.
inline constexpr int32_t kMaxFollowPasses = 4;

struct FollowRequest {
    uint8_t sourceLayer = 0;  // the edited layer (LayerId); never a follower
    int32_t candidates = 8;   // per pass, used clamped to 1..kMaxCandidates
    uint32_t seed = 0;        // seed of this Follow
    uint32_t planSeed = 0;    // the loop's compose seed: the plan's variation, mixed into every seed
    int64_t salt = 0;         // handed to saltSeed
    double noveltyThreshold = 0.8;
    const builder::LayerParams* layerParams = nullptr; // null: each generator's defaults
    std::array<bool, kNumLayers> keep{};               // layers that must not follow
    const pool::PoolIndex* pool = nullptr;
    double bankShare = 1.0;
    int32_t bankParam = 12;
    std::array<const pool::PoolEntry*, kNumLayers> pinned{};
    std::array<bool, kNumLayers> off{};                // layers switched off for this run
};

struct FollowResult {
    LoopLayers layers;                      // the loop after Follow; the caller's when nothing follows
    std::array<bool, kNumLayers> refit{};   // the follower layers
    GrooveFitScore grooveFit;               // of the chosen candidate to the anchors
    LoopScore score;
    CriticReport report;
    int32_t chosenIndex = 0;                // over all passes
    int32_t candidateCount = 0;             // built over all passes
    NoveltyFingerprint fingerprint;
    bool novel = true;
    double similarity = 0.0;                // Follow does not consult the novelty memory
    std::vector<ProgressionChord> progression; // the chosen candidate's plan chords
    int32_t progressionIndex = -1;          // the template the progression search chose, -1 for none
    bool progressionChanged = false;        // the chosen candidate was built on a changed progression
    // The chosen candidate emptied a follower that held notes: nothing was
    // re-fitted and the layers are the caller's.
    bool emptyRenewal = false;
};

// The grid of a plan with the layers present, and its phrase plan applied.
struct GridAndPhrase {
    GrooveGrid grid;
    PhrasePlan phrase;
};
GridAndPhrase buildGridAndPhrase(const LayerPresence& presence, const gen::LoopPlan& plan);

// 0..100: how many anchor notes fit the plan chord sounding at their onset
// (the harmony sub-score of the groove fit).
double followHarmony(const gen::LoopPlan& plan, const AnchorSnapshot& snapshot);

// The chords the retouch tries: the key's diatonic triads, then its diatonic
// sevenths.
std::vector<theory::DiatonicChord> followChordPalette(const gen::LoopPlan& plan);

// A progression template, other than the plan's own, that tiles the loop,
// fits the scale and raises the anchors' harmony above `current`; among the
// best (within 1e-9) one is drawn from `seed`. Its template index with its
// tiled chords in `chords`, or -1 (chords untouched).
int32_t searchFollowProgression(const gen::LoopPlan& plan, const AnchorSnapshot& snapshot, double current,
                                uint64_t seed, std::vector<ProgressionChord>& chords);

// Single chords under the anchors replaced by palette chords that raise the
// harmony; true with the retouched chords in `chords` when the harmony ends
// above `current`, else false (chords untouched).
bool retouchChordsForAnchors(const gen::LoopPlan& plan, const AnchorSnapshot& snapshot, double current,
                             std::vector<ProgressionChord>& chords);

// The other layers re-fitted to the anchors of an edit. `settings` are the
// project's, not yet sanitised; `snapshot` the anchors the caller built from
// `layers`. A run whose chosen candidate leaves a follower that held notes
// without any re-fits nothing. Nothing given is changed.
FollowResult followEdit(const SongSettings& settings, const LoopLayers& layers, const AnchorSnapshot& snapshot,
                        const FollowRequest& request);

} // namespace qv::engine
