/*
 * Supplies the helpers that compose runs share. saltSeed derives a run's seed, settingsForPlan
 * derives each candidate's working settings from the plan with its own variation counters, and
 * meanPlanEnergy feeds the energy it sets. emptiesHeldLayer detects a renewal that strips a layer
 * of its notes, and moveAssign and copyCandidateClips move results.
 */
#include "compose/ComposeRun.h"

#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::engine {

// grooveFit, anchorNoteCount and the progression fields are not touched, so they keep this
// result's values.
void ComposeResult::moveAssign(ComposeResult&& source)
{
    layers = std::move(source.layers);
    plan = std::move(source.plan);
    score = source.score;
    report = source.report;
    fingerprint = source.fingerprint;
    chosenIndex = source.chosenIndex;
    candidateCount = source.candidateCount;
    novel = source.novel;
    similarity = source.similarity;
    poolIndex = source.poolIndex;
}

void copyCandidateClips(const Candidate& candidate, ComposeResult& result)
{
    result.layers = candidate.layers;
}

uint32_t saltSeed(const SongSettings& settings, uint32_t seed, int64_t salt)
{
    if (salt == 0)
        return seed;
    return static_cast<uint32_t>(hash3(settings.seed, seed, static_cast<uint64_t>(salt)));
}

double meanPlanEnergy(const gen::EnergyCurve& curve, double fallback)
{
    // A negative bar count clamps to 0 and returns the fallback. The clamp also keeps the index
    // within kMaxPlanBars bars.
    const int32_t count = std::clamp(curve.bars, 0, gen::kMaxPlanBars);
    if (count == 0)
        return fallback;
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i)
        sum += curve.perBar[static_cast<size_t>(i)];
    // A NaN bar energy makes the mean NaN, and settingsForPlan then keeps the song's own energy.
    return sum / count;
}

SongSettings settingsForPlan(const SongSettings& settings, const gen::LoopPlan& plan, uint32_t seed, int32_t index,
                             bool keepSongSwingEnergy)
{
    // The plan overrides key, scale, chords and bars even when keepSongSwingEnergy is set.
    SongSettings s = sanitizeSongSettings(settings);
    s.key = plan.keyRoot;
    s.scale = plan.scale;
    s.progression = plan.chords;
    s.loopBars = plan.bars;
    if (!keepSongSwingEnergy) {
        // Values that are not numbers keep the song's own.
        if (!std::isnan(plan.swing))
            s.swing = std::clamp(plan.swing, kMinSwing, kMaxSwing);
        const double energy = meanPlanEnergy(plan.energy, s.energy);
        if (!std::isnan(energy))
            s.energy = std::clamp(energy, 0.0, 1.0);
    }
    // Example: seed 2 and index 3 give d = 2018 + 93 = 2111, so layer 1's counter rises by 2118.
    // Unsigned arithmetic wraps modulo 2^32.
    const uint32_t d = seed * 1009u + static_cast<uint32_t>(index) * 31u;
    for (uint32_t layer = 0; layer < kNumLayers; ++layer)
        s.variation[layer] += d + 7u * layer;
    return s;
}

bool emptiesHeldLayer(const LayerClips& before, const LayerClips& after, const std::array<bool, kNumLayers>& renewed)
{
    // Only layers marked as renewed count; a renewed layer that was already empty never triggers
    // this.
    for (size_t l = 0; l < kNumLayers; ++l)
        if (renewed[l] && before[l].noteCount() > 0 && after[l].noteCount() == 0)
            return true;
    return false;
}

} // namespace qv::engine
