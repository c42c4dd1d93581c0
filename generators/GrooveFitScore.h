#pragma once
// The groove-fit score: how well a candidate loop fits the anchor notes that
// regeneration keeps (notes the user locked or edited by hand), 0..100, by
// four weighted sub-scores: the anchors still sit in the plan's harmony, new
// notes neither clash nor collide with them, the groove actions planned for
// the anchors were realised, and new notes share the anchors' timing feel.
// A loop without anchors fits 100.
//
// Times are ticks at 960 per beat; the tick of a note is its start x 960
// rounded half away from zero (a length likewise).

#include "compose/ComposeRecords.h"
#include "generators/LoopPlan.h"
#include "plugin/ClipModel.h"

#include <array>
#include <cstdint>
#include <span>

namespace qv::engine {

// The sub-scores in record order.
enum GrooveFitPart : int32_t {
    kFitHarmony = 0,
    kFitClearOfClash = 1,
    kFitActionsMet = 2,
    kFitFeelMatch = 3,
};
inline constexpr int kGrooveFitPartCount = 4;

// Weight of each sub-score in the fit, in record order.
inline constexpr std::array<double, kGrooveFitPartCount> kGrooveFitWeights{40, 25, 20, 15};

struct GrooveFitScore {
    int32_t anchorCount = 0;
    int32_t missingHard = 0; // hard anchors (weight >= 1) the candidate does not hold as locked notes
    // Sub-scores 0..100; one that does not apply holds 0.
    double harmonyFit = 0.0;
    double clearOfClash = 0.0;
    double actionsMet = 0.0;
    double feelMatch = 0.0;
    std::array<bool, kGrooveFitPartCount> applies{}; // per sub-score, record order
    double fit = 100.0; // weighted mean of the applicable sub-scores, 100 when none applies

    bool operator==(const GrooveFitScore&) const = default;
};

// Scores the candidate's four clips (LayerId order) against the anchors of
// the snapshot (ordered by onset tick, layer and pitch), the groove relations
// planned for them and their timing feel, in the plan's key, scale and chords.
GrooveFitScore scoreGrooveFit(const LayerClips& candidate, const gen::LoopPlan& plan, const AnchorSnapshot& anchors,
                              std::span<const GrooveRelation> actions, const GrooveFeel& feel);

} // namespace qv::engine
