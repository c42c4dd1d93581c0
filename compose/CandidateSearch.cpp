/*
 * Runs one compose round. It prepares a run request (off layers cleared and kept, the seed salted,
 * the plan, optional style params, the groove grid with its phrase plan, and the bank ideas), then
 * builds and judges every candidate on worker threads. After that it picks one serially and fills
 * the result. Candidates rank by novelty first, then critic failures, then loop score, then lower
 * similarity. The memory is only read while the workers run and is pushed to after the pick.
 */
#include "compose/CandidateSearch.h"

#include "compose/AnchorSnapshot.h"
#include "compose/CandidateBuilder.h"
#include "compose/ComposeWorkers.h"
#include "compose/Novelty.h"
#include "compose/StyleParams.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "theory/pool/RhythmBank.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace qv::engine {

namespace {

// Which of two candidates is better by the pick's rules: above 0 when `a`
// is, below 0 when `b` is, 0 when none tells them apart.
int compareCandidates(const Candidate& a, const Candidate& b, double threshold)
{
    if (const int novelty = compareNovelty(a, b, threshold))
        return novelty;
    const bool aNovel = a.similarity < threshold;
    const bool bNovel = b.similarity < threshold;
    // The candidate with the smaller `failed` value wins.
    if (a.report.failed != b.report.failed)
        return a.report.failed < b.report.failed ? 1 : -1;
    // A NaN total ties, so pickBestCandidate keeps the earlier candidate.
    if (std::isnan(a.score.total) || std::isnan(b.score.total))
        return 0;
    if (a.score.total != b.score.total)
        return a.score.total > b.score.total ? 1 : -1;
    // Novel candidates count as similarity 0. Two novel candidates are therefore never separated
    // by similarity; only non-novel ones are, and the lower one wins.
    const double aSim = aNovel ? 0.0 : a.similarity;
    const double bSim = bNovel ? 0.0 : b.similarity;
    if (aSim < bSim)
        return 1;
    if (bSim < aSim)
        return -1;
    return 0;
}

} // namespace

int compareNovelty(const Candidate& a, const Candidate& b, double threshold)
{
    // An exact repeat always loses. After that, a similarity under the threshold beats one at or
    // above it; for example, with a threshold of 0.8, 0.5 beats 0.85.
    if (a.exactRepeat != b.exactRepeat)
        return a.exactRepeat ? -1 : 1;
    const bool aNovel = a.similarity < threshold;
    const bool bNovel = b.similarity < threshold;
    if (aNovel != bNovel)
        return aNovel ? 1 : -1;
    return 0;
}

int32_t pickBestCandidate(std::span<const Candidate> candidates, double noveltyThreshold)
{
    // Only a strictly better candidate replaces the current best, so ties keep the lowest index.
    // An empty span returns 0.
    int32_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (compareCandidates(candidates[i], candidates[static_cast<size_t>(best)], noveltyThreshold) > 0)
            best = static_cast<int32_t>(i);
    return best;
}

std::array<bool, kNumLayers> takeOffLayers(const SongSettings& settings, const ComposeRequest& request,
                                           ComposeRequest& run)
{
    // The off mask is read from the original request. The cleared clips go into the run, and kept
    // off layers are copied in build rather than generated.
    const std::array<bool, kNumLayers> off = settings.offMask(request.off);
    run.layers = clearMaskedLayers(request.layers, off);
    for (size_t l = 0; l < kNumLayers; ++l) {
        if (off[l]) {
            run.keep[l] = true;
            run.pinned[l] = nullptr;
        }
    }
    return off;
}

LayerPresence gridPresence(const ComposeRequest& run)
{
    LayerPresence present{};
    // A layer is absent only when it is kept and empty, which includes the off layers cleared
    // above.
    for (size_t l = 0; l < kNumLayers; ++l)
        present[l] = !(run.keep[l] && run.layers.clips[l].noteCount() == 0);
    return present;
}

void judgeNovelty(Candidate& candidate, const NoveltyMemory* memory)
{
    // Both fields are reset first. Without a memory every candidate counts as novel, with
    // similarity 0.
    candidate.exactRepeat = false;
    candidate.similarity = 0.0;
    if (memory == nullptr)
        return;
    if (isExactRepeat(*memory, candidate.fingerprint)) {
        candidate.exactRepeat = true;
        // An exact repeat takes similarity 1.0, so it reads as not novel under any threshold of 1
        // or less.
        candidate.similarity = 1.0;
    } else {
        candidate.similarity = maxSimilarity(*memory, candidate.fingerprint);
    }
}

ComposeResult searchCandidates(const SongSettings& settings, const ComposeRequest& request, NoveltyMemory* memory)
{
    // The workers wake now, while this thread makes the plan.
    const int32_t threads = composeThreads(request.threads);
    const ComposeWorkersHold hold(threads);
    const SongSettings s = sanitizeSongSettings(settings);
    ComposeRequest r = request;

    // Off layers are cleared and kept, without a pinned rhythm.
    const std::array<bool, kNumLayers> off = takeOffLayers(s, request, r);

    // The salt is folded into the run's seed and then zeroed. Everything after this point reads
    // r.seed.
    r.seed = saltSeed(s, r.seed, r.salt);
    r.salt = 0;

    ComposeResult result;
    result.plan = gen::generateLoopPlan(s, static_cast<int32_t>(r.seed), r.keepKey);

    std::optional<builder::LayerParams> styled;
    if (r.styleParams) {
        // `styled` lives until the function returns, so r.layerParams stays valid through every
        // build.
        styled = layerParamsFromStyle(s, result.plan, r.layerParams, r.seed);
        r.layerParams = &*styled;
    }

    GrooveGrid grid = buildGrooveGrid(result.plan, gridPresence(r));
    // The phrase plan is derived from the grid before the grid takes it in.
    const PhrasePlan phrase = buildPhrasePlan(result.plan, grid);
    grid.applyPhrasePlan(phrase);

    const int32_t count = r.candidatesPerRound();
    std::vector<pool::BankCombo> ideas;
    pool::queryBankForLoop(s, result.plan, grid, r, count, ideas);

    // Every candidate is a pure function of its index: built side by side,
    // costliest first, each into its own slot, the pick is the serial one.
    std::vector<Candidate> candidates(static_cast<size_t>(count));
    const std::vector<int32_t> order = candidateBuildOrder(r, 0, count);
    // order changes only the scheduling. Each worker writes only its own slot c, so the results
    // match a serial run.
    runComposeItems(count, threads, [&](int32_t k) {
        const int32_t c = order[static_cast<size_t>(k)];
        Candidate& candidate = candidates[static_cast<size_t>(c)];
        candidate = buildCandidate(s, result.plan, grid, phrase, r, c);
        judgeNovelty(candidate, memory);
    });

    const int32_t chosen = pickBestCandidate(candidates, r.noveltyThreshold);
    Candidate& pick = candidates[static_cast<size_t>(chosen)];
    copyCandidateClips(pick, result);
    for (size_t l = 0; l < kNumLayers; ++l)
        if (off[l])
            result.layers.clips[l] = request.layers.clips[l];
    result.report = pick.report;
    result.score = pick.score;
    result.fingerprint = pick.fingerprint;
    result.chosenIndex = chosen;
    result.candidateCount = count;
    if (const pool::BankCombo* idea = r.bankIdeaFor(chosen))
        result.poolIndex = idea->index;
    result.similarity = pick.similarity;
    result.novel = !pick.exactRepeat && pick.similarity < r.noveltyThreshold;

    // The pick is remembered only after the whole round was judged.
    if (memory != nullptr)
        memory->push(result.fingerprint);
    return result;
}

} // namespace qv::engine
