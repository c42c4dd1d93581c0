/*
 * Regenerates one layer. It decides which layers renew from build order, keep flags and emptiness,
 * then builds a compose request that keeps every other layer, and builds a round of candidates on
 * a plan from the settings. Without anchors the candidates go to pickBestCandidate. With anchors,
 * each regenerated clip is groove-fitted with its locked notes merged back, then critiqued, scored
 * and fit-scored, and pickRegenCandidate chooses. Only the regenerated layers are copied into the
 * result, and a pick that empties the target or a held layer is refused.
 */
#include "compose/LayerRegen.h"

#include "compose/AnchorSnapshot.h"
#include "compose/CandidateBuilder.h"
#include "compose/CandidateSearch.h"
#include "compose/ComposeLoop.h"
#include "compose/GrooveFit.h"
#include "generators/Critic.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "plugin/Rng.h"
#include "theory/pool/RhythmBank.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv::engine {

namespace {

constexpr double kRegenBarBeats = 4.0; // the bar the anchors are counted in
// No candidate of a regeneration carries a similarity, so every one is novel
// under a threshold above 1 and the pick falls to the critic and the score.
constexpr double kNoNoveltyTest = 2.0;

bool anyNotes(const LayerClips& clips)
{
    return std::any_of(clips.begin(), clips.end(), [](const Clip& c) { return c.noteCount() > 0; });
}

} // namespace

int32_t pickRegenCandidate(std::span<const Candidate> candidates, std::span<const GrooveFitScore> fits)
{
    // Only candidates that have a fit take part. Index 0 is returned when n is 0 or 1, so the
    // caller must supply at least one candidate.
    const size_t n = std::min(candidates.size(), fits.size());
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
        if (compareFit(candidates[i], fits[i], candidates[best], fits[best]) > 0)
            best = i;
    return static_cast<int32_t>(best);
}

int32_t buildIndex(LayerId layer)
{
    switch (layer) {
    case LayerId::Chords: return 0;
    case LayerId::Bass: return 1;
    case LayerId::Arp: return 2;
    case LayerId::Melody: return 3;
    }
    // Reached only for a value outside the four enumerators, which then takes the Chords position.
    return 0;
}

std::array<bool, kNumLayers> regeneratedLayers(LayerId target, const std::array<bool, kNumLayers>& keep,
                                               bool following, const LayerClips& clips)
{
    std::array<bool, kNumLayers> out{};
    const auto t = static_cast<size_t>(layerIndex(target));
    // A kept target renews nothing, not even empty layers built before it.
    if (keep[t])
        return out;
    const int32_t bt = buildIndex(target);
    for (size_t l = 0; l < kNumLayers; ++l) {
        if (keep[l])
            continue;
        const int32_t b = buildIndex(static_cast<LayerId>(l));
        // E.g. target Arp (build index 2) with following off and Chords empty renews Arp and
        // Chords; with following on, Melody too, unless it is kept.
        out[l] = b == bt || (following && b > bt) || (b < bt && clips[l].noteCount() == 0);
    }
    return out;
}

LayerRegenResult recomposeLayer(const SongSettings& settings, const LoopLayers& layers,
                                const LayerRegenRequest& request)
{
    LayerRegenResult result; // fit 100, no anchors
    result.layers = layers;
    // A layer id past the layers returns the caller's layers untouched.
    if (request.layer >= kNumLayers)
        return result;
    const auto target = static_cast<LayerId>(request.layer);

    const SongSettings s = sanitizeSongSettings(settings);
    const std::array<bool, kNumLayers> off = s.offMask(request.off);
    const LoopLayers working = clearMaskedLayers(layers, off);
    std::array<bool, kNumLayers> keep{};
    // Off layers count as kept, so they are never regenerated.
    for (size_t l = 0; l < kNumLayers; ++l)
        keep[l] = request.keep[l] || off[l];

    AnchorSnapshotOptions anchorOptions;
    anchorOptions.barBeats = kRegenBarBeats;
    const AnchorSnapshot snapshot = buildAnchorSnapshot(working.clips, anchorOptions);
    result.anchorNoteCount = static_cast<int32_t>(snapshot.notes.size());

    // The anchor count is already set, so early returns report it too.
    if (!anyNotes(working.clips) || keep[static_cast<size_t>(request.layer)])
        return result;
    const std::array<bool, kNumLayers> regen =
        regeneratedLayers(target, keep, request.regenerateFollowing, working.clips);

    ComposeRequest r;
    r.candidates = request.candidates;
    // The count from candidatesPerRound is written back, so the request and the loops below use
    // the same number.
    const int32_t count = r.candidatesPerRound();
    r.candidates = count;
    r.seed = request.seed;
    r.keepSongSwingEnergy = true;
    r.layerParams = request.layerParams;
    r.layers = working;
    for (size_t l = 0; l < kNumLayers; ++l)
        r.keep[l] = !regen[l];
    r.pool = request.pool;
    r.bankShare = request.bankShare;
    r.bankParam = request.bankParam;
    r.pinned = request.pinned;
    if (request.spice >= 0.0)
        r.spice = request.spice;

    const gen::LoopPlan plan = planFromSettings(s, static_cast<int32_t>(request.seed));
    LayerPresence present{};
    for (size_t l = 0; l < kNumLayers; ++l)
        present[l] = regen[l] || working.clips[l].noteCount() > 0;
    GrooveGrid grid = buildGrooveGrid(plan, present);
    const PhrasePlan phrase = buildPhrasePlan(plan, grid);
    grid.applyPhrasePlan(phrase);

    std::vector<pool::BankCombo> ideas;
    pool::queryBankForLoop(s, plan, grid, r, count, ideas);

    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<size_t>(count));
    int32_t chosen = 0;
    GrooveFitScore chosenFit = result.grooveFit; // fit 100 without anchors
    if (snapshot.notes.empty()) {
        for (int32_t c = 0; c < count; ++c)
            candidates.push_back(buildCandidate(s, plan, grid, phrase, r, c));
        chosen = pickBestCandidate(candidates, kNoNoveltyTest);
    } else {
        // The groove plan covers only the regenerated layers, with a seed derived from the request
        // seed.
        const GroovePlan groove = analyseGroove(snapshot, hashCombine(request.seed, kTagM4c3), regen);
        const GrooveFeel feel = grooveOffsets(snapshot);
        const CriticOptions criticOptions = candidateCriticOptions(nullptr);
        const TimeSignature songTime{s.numerator, s.denominator};
        std::vector<GrooveFitScore> fits;
        fits.reserve(static_cast<size_t>(count));
        for (int32_t c = 0; c < count; ++c) {
            Candidate candidate = buildCandidate(s, plan, grid, phrase, r, c);
            // Every regenerated layer fitted around the anchors, its own locked notes put back.
            for (size_t l = 0; l < kNumLayers; ++l) {
                if (!regen[l])
                    continue;
                Clip& clip = candidate.layers.clips[l];
                // The fit runs first and may drop notes on anchor ticks; the merge then restores
                // the kept clip's locked notes over whatever the fit left on their ticks.
                clip = mergeKeptNotes(working.clips[l], applyGrooveFit(clip, static_cast<LayerId>(l), snapshot,
                                                                       groove, feel, plan));
            }
            // Critique uses per-candidate settings, while the score and fit use the shared plan,
            // grid and phrase.
            const SongSettings workingSettings = settingsForPlan(s, plan, request.seed, c, true);
            candidate.report = critiqueLoop(candidate.layers.clips, workingSettings, criticOptions);
            candidate.score = scoreLoop(candidate.layers.clips, plan, grid, phrase, songTime);
            fits.push_back(scoreGrooveFit(candidate.layers.clips, plan, snapshot, groove, feel));
            candidates.push_back(std::move(candidate));
        }
        chosen = pickRegenCandidate(candidates, fits);
        // fits runs parallel to candidates, so chosen indexes both.
        chosenFit = fits[static_cast<size_t>(chosen)];
    }

    // A renewal is new notes: one that leaves the target without any, or
    // takes every note of a layer that had some, renews nothing at all (no
    // earlier layer filled in either), as for a kept target.
    const Candidate& pick = candidates[static_cast<size_t>(chosen)];
    if (pick.layers.clips[static_cast<size_t>(request.layer)].noteCount() == 0
        || emptiesHeldLayer(working.clips, pick.layers.clips, regen)) {
        result.emptyRenewal = true;
        return result;
    }
    result.grooveFit = chosenFit;
    const pool::BankCombo* idea = r.bankIdeaFor(chosen);
    for (size_t l = 0; l < kNumLayers; ++l) {
        if (!regen[l])
            continue;
        result.regenerated[l] = true;
        result.layers.clips[l] = pick.layers.clips[l];
        // The rhythm recorded is the pinned entry when the layer has one, else the bank idea's
        // entry if any; otherwise it stays at its default.
        if (request.pinned[l] != nullptr)
            result.rhythm[l] = *request.pinned[l];
        else if (const pool::PoolEntry* entry = bankIdeaEntry(r, idea, static_cast<LayerId>(l)))
            result.rhythm[l] = *entry;
    }
    result.score = pick.score;
    result.report = pick.report;
    result.chosenIndex = chosen;
    result.candidateCount = count;
    return result;
}

} // namespace qv::engine
