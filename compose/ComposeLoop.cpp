/*
 * Composes a whole loop. composeLoop first sanitises the settings and takes the off layers out of
 * a copy of the request. It then builds the anchor snapshot from the copy's clips: with no anchors
 * it hands over to searchCandidates, otherwise it runs composeAroundAnchors. That road builds one
 * plan, may re-fit its chords to the anchors, and builds rounds of candidates in parallel. Each
 * candidate's new layers are groove-fitted, then critiqued, scored, fingerprinted and judged for
 * novelty. pickFittedCandidate ranks candidates by compareFitted: compareNovelty first, then
 * compareFit, which applies compareFitProblems and then compareFitBlend.
 */
#include "compose/ComposeLoop.h"

#include "compose/AnchorSnapshot.h"
#include "compose/CandidateBuilder.h"
#include "compose/CandidateSearch.h"
#include "compose/ComposeWorkers.h"
#include "compose/GrooveFit.h"
#include "compose/Novelty.h"
#include "compose/ProgressionFit.h"
#include "compose/StyleParams.h"
#include "generators/Critic.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "generators/ProgressionTemplates.h"
#include "plugin/Rng.h"
#include "theory/pool/RhythmBank.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace qv::engine {

namespace {

constexpr double kBarBeats = 4.0;            // the bar the anchors and the progression fit count in
constexpr int32_t kProgressionResults = 8;   // progression fits looked at
constexpr double kProgressionSpread = 0.05;  // fits this far below the best still take part in the draw

// Which of two fitted candidates is better by the pick's rules: above 0
// when `a` is, below 0 when `b` is, 0 when none tells them apart.
int compareFitted(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb,
                  double threshold)
{
    if (const int novelty = compareNovelty(a, b, threshold))
        return novelty;
    return compareFit(a, fa, b, fb);
}

} // namespace

// Both parts must hold: a fit of 95 with one hard problem is not good, and neither is a fit of
// 69.9 without one.
bool isGoodGrooveFit(const GrooveFitScore& fit)
{
    return fit.missingHard == 0 && fit.fit >= kGoodGrooveFit;
}

int compareFitProblems(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb)
{
    // The order is hard fit problems, then failed critic checks, then good fit, so a candidate
    // with fewer hard problems wins even when its critic report is worse.
    if (fa.missingHard != fb.missingHard)
        return fa.missingHard < fb.missingHard ? 1 : -1;
    if (a.report.failed != b.report.failed)
        return a.report.failed < b.report.failed ? 1 : -1;
    if (isGoodGrooveFit(fa) != isGoodGrooveFit(fb))
        return isGoodGrooveFit(fa) ? 1 : -1;
    return 0;
}

int compareFitBlend(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb)
{
    // Example: score 80 and fit 50 blend to 56 + 15 = 71, while score 70 and fit 80 blend to 49 +
    // 24 = 73, so the second candidate wins.
    const double blendA = kFitBlendScoreShare * a.score.total + kFitBlendFitShare * fa.fit;
    const double blendB = kFitBlendScoreShare * b.score.total + kFitBlendFitShare * fb.fit;
    // A NaN blend makes this rule a tie rather than deciding in either direction, and the caller's
    // strict "> 0" then keeps the earlier candidate.
    if (std::isnan(blendA) || std::isnan(blendB) || blendA == blendB)
        return 0;
    return blendA > blendB ? 1 : -1;
}

int compareFit(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb)
{
    if (const int problems = compareFitProblems(a, fa, b, fb))
        return problems;
    return compareFitBlend(a, fa, b, fb);
}

namespace {

// The plan's chords re-fitted to the anchors: one of the best-fitting
// progression templates that tile the loop, drawn with the 'M4B2' generator.
// The plan keeps its own progression when none does.
void fitProgressionToAnchors(const AnchorSnapshot& snapshot, const SongSettings& s, uint32_t seed,
                             gen::LoopPlan& plan, ComposeResult& result)
{
    ProgressionFitOptions options;
    options.barBeats = kBarBeats;
    options.maxResults = kProgressionResults;
    options.keepConflicting = false;
    const std::vector<ProgressionFit> fits =
        fitProgressions(snapshot, s.key, static_cast<theory::ScaleId>(s.scale), plan.bars, options);
    // This counts every fit returned, including those that fall outside the spread or are skipped
    // below.
    result.progressionCandidates = static_cast<int32_t>(fits.size());

    std::vector<int32_t> kept;
    std::vector<std::vector<ProgressionChord>> tiled;
    for (const ProgressionFit& f : fits) {
        // The loop ends at the first fit more than kProgressionSpread below the first one. With a
        // first fit of 0.90, a fit of 0.86 takes part and 0.84 ends the loop.
        if (fits.front().fit - f.fit > kProgressionSpread)
            break;
        // Template indices outside the table, and templates that tile to no chords, are skipped,
        // so the draw below only sees usable progressions.
        if (f.templateIndex < 0 || f.templateIndex >= gen::kProgressionTemplateCount)
            continue;
        std::vector<ProgressionChord> chords = gen::tileProgression(
            buildChordTimeline(gen::progressionTemplates[static_cast<size_t>(f.templateIndex)]), plan.bars);
        if (chords.empty())
            continue;
        kept.push_back(f.templateIndex);
        tiled.push_back(std::move(chords));
    }
    if (kept.empty())
        return;
    // The draw is seeded from the run seed alone, so the same seed gives the same progression
    // pick.
    Rng rng(hashCombine(seed, kTagM4b2));
    const size_t pick = rng.below(static_cast<uint32_t>(kept.size()));
    plan.chords = std::move(tiled[pick]);
    plan.progressionIndex = kept[pick];
    result.progressionPick = kept[pick];
}

// The road around anchor notes; `r` has its off layers taken already.
void composeAroundAnchors(const SongSettings& s, const ComposeRequest& request, ComposeRequest& r,
                          const std::array<bool, kNumLayers>& off, const AnchorSnapshot& snapshot,
                          NoveltyMemory* memory, ComposeResult& result)
{
    // The workers wake now, while this thread makes the plan.
    const int32_t threads = composeThreads(r.threads);
    const ComposeWorkersHold hold(threads);
    // The salt is mixed in once here and then cleared, so any later saltSeed call on `r` returns
    // this seed unchanged.
    r.seed = saltSeed(s, r.seed, r.salt);
    r.salt = 0;
    result.anchorNoteCount = static_cast<int32_t>(snapshot.notes.size());

    // The song's key and scale stay; the chords may follow the anchors.
    r.keepKey = true;
    gen::LoopPlan plan = gen::generateLoopPlan(s, static_cast<int32_t>(r.seed), true);
    // The plan's own key and scale are overwritten with the song's, matching keepKey above.
    plan.keyRoot = s.key;
    plan.scale = s.scale;
    // Chords are re-fitted only when the Chords layer is regenerated; a kept chord clip keeps the
    // plan's own progression.
    if (!r.keep[static_cast<size_t>(layerIndex(LayerId::Chords))])
        fitProgressionToAnchors(snapshot, s, r.seed, plan, result);

    // `styled` lives until the function returns because r.layerParams points into it. The
    // request's own layerParams serve as the base.
    std::optional<builder::LayerParams> styled;
    if (r.styleParams) {
        styled = layerParamsFromStyle(s, plan, request.layerParams, r.seed);
        r.layerParams = &*styled;
    }

    GrooveGrid grid = buildGrooveGrid(plan, gridPresence(r));
    const PhrasePlan phrase = buildPhrasePlan(plan, grid);
    grid.applyPhrasePlan(phrase);

    // Only layers that are not kept get groove relations; kept layers are themselves anchors.
    std::array<bool, kNumLayers> fitLayers{};
    for (size_t l = 0; l < kNumLayers; ++l)
        fitLayers[l] = !r.keep[l];
    const GroovePlan groove = analyseGroove(snapshot, hashCombine(r.seed, kTagM4b2), fitLayers);
    const GrooveFeel feel = grooveOffsets(snapshot);

    const int32_t perRound = r.candidatesPerRound();
    std::vector<pool::BankCombo> ideas;
    // The bank query asks for enough ideas for every round, capped at kMaxCandidates. For example,
    // 24 per round asks for min(96, 64) = 64.
    pool::queryBankForLoop(s, plan, grid, r, std::min(kMaxFitRounds * perRound, kMaxCandidates), ideas);

    const CriticOptions criticOptions = candidateCriticOptions(nullptr);
    const TimeSignature songTime{s.numerator, s.denominator};
    std::vector<Candidate> candidates;
    std::vector<GrooveFitScore> fits;
    // Capacity for all rounds is reserved up front, so the per-round resizes below do not
    // reallocate. `fits` stays index-parallel to `candidates`.
    candidates.reserve(static_cast<size_t>(kMaxFitRounds * perRound));
    fits.reserve(candidates.capacity());
    for (int32_t round = 0; round < kMaxFitRounds; ++round) {
        // The round's candidates side by side, costliest first, each into
        // its own slot.
        const size_t first = candidates.size();
        candidates.resize(first + static_cast<size_t>(perRound));
        fits.resize(candidates.size());
        // `order` lists global candidate indices for this round. Because `first` equals round x
        // perRound, slot first + k is the candidate's own index: in round 1 with 24 per round,
        // index 30 gives k = 6 and slot 30.
        const std::vector<int32_t> order = candidateBuildOrder(r, round * perRound, perRound);
        // Each item writes only its own slot in `candidates` and in `fits`.
        runComposeItems(perRound, threads, [&](int32_t item) {
            const int32_t index = order[static_cast<size_t>(item)];
            const int32_t k = index - round * perRound;
            Candidate& candidate = candidates[first + static_cast<size_t>(k)];
            // Judged only once fitted (below).
            candidate = buildCandidate(s, plan, grid, phrase, r, index, false);
            // Every new layer fitted around the anchors, its own locked notes put back.
            for (size_t l = 0; l < kNumLayers; ++l) {
                if (r.keep[l])
                    continue;
                Clip& clip = candidate.layers.clips[l];
                clip = mergeKeptNotes(r.layers.clips[l], applyGrooveFit(clip, static_cast<LayerId>(l), snapshot,
                                                                         groove, feel, plan));
            }
            // Judged again on the fitted clips (without melody information).
            const SongSettings working = settingsForPlan(s, plan, r.seed, index, r.keepSongSwingEnergy);
            candidate.report = critiqueLoop(candidate.layers.clips, working, criticOptions);
            candidate.score = scoreLoop(candidate.layers.clips, plan, grid, phrase, songTime);
            candidate.fingerprint = fingerprintWithAnchors(candidate.layers, plan, snapshot, r.keep);
            judgeNovelty(candidate, memory);
            fits[first + static_cast<size_t>(k)] = scoreGrooveFit(candidate.layers.clips, plan, snapshot, groove, feel);
        });
        // Without a memory, judgeNovelty leaves every candidate novel with similarity 0, so
        // further rounds could not change the novelty rules and one round suffices.
        if (memory == nullptr)
            break;
        // The search covers candidates of all rounds so far. It stops early on one that is novel
        // and has no hard fit problems; a good fit is not required.
        bool found = false;
        for (size_t i = 0; i < candidates.size() && !found; ++i)
            found = !candidates[i].exactRepeat && candidates[i].similarity < r.noveltyThreshold
                && fits[i].missingHard == 0;
        if (found)
            break;
    }

    // The pick runs over the candidates of every round built, not just the last round.
    const int32_t chosen = pickFittedCandidate(candidates, fits, r.noveltyThreshold);
    const Candidate& pick = candidates[static_cast<size_t>(chosen)];
    copyCandidateClips(pick, result);
    // Off layers carry the request's own clips back unchanged, as they were cleared in `r` before
    // building.
    for (size_t l = 0; l < kNumLayers; ++l)
        if (off[l])
            result.layers.clips[l] = request.layers.clips[l];
    result.plan = std::move(plan);
    result.score = pick.score;
    result.report = pick.report;
    result.fingerprint = pick.fingerprint;
    result.chosenIndex = chosen;
    result.candidateCount = static_cast<int32_t>(candidates.size());
    result.similarity = pick.similarity;
    // This uses the same test as the first two pick rules, so `novel` agrees with how the pick
    // ranked the candidate.
    result.novel = !pick.exactRepeat && pick.similarity < r.noveltyThreshold;
    // The global index decides the bank idea. With bankShare 0.5, indices whose index mod 4 is
    // below lround(2.0) = 2 take one.
    if (const pool::BankCombo* idea = r.bankIdeaFor(chosen))
        result.poolIndex = idea->index;
    result.grooveFit = fits[static_cast<size_t>(chosen)];
    // The fingerprint is pushed only after the pick, so later runs compare against the chosen loop
    // alone.
    if (memory != nullptr)
        memory->push(result.fingerprint);
}

} // namespace

int32_t pickFittedCandidate(std::span<const Candidate> candidates, std::span<const GrooveFitScore> fits,
                            double noveltyThreshold)
{
    // Only the common length of the two spans is ranked; index 0 is the starting best and is
    // returned when that length is 0 or 1.
    const size_t n = std::min(candidates.size(), fits.size());
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
        if (compareFitted(candidates[i], fits[i], candidates[best], fits[best], noveltyThreshold) > 0)
            best = i;
    return static_cast<int32_t>(best);
}

ComposeResult composeLoop(const SongSettings& settings, const ComposeRequest& request, NoveltyMemory* memory)
{
    ComposeResult result; // fit 100, no anchors, no progression pick
    const SongSettings s = sanitizeSongSettings(settings);
    ComposeRequest r = request;
    const std::array<bool, kNumLayers> off = takeOffLayers(s, request, r);

    AnchorSnapshotOptions options;
    options.barBeats = kBarBeats;
    // takeOffLayers has already cleared the off layers in `r`, so their notes never become
    // anchors.
    const AnchorSnapshot snapshot = buildAnchorSnapshot(r.layers.clips, options);
    if (snapshot.notes.empty()) {
        // The plain search, on the caller's settings and clips with the off mask.
        ComposeRequest plain = request;
        plain.off = off;
        // moveAssign leaves the anchor-road fields at their defaults: no anchors, no progression
        // pick, and the default groove fit.
        result.moveAssign(searchCandidates(settings, plain, memory));
        return result;
    }
    composeAroundAnchors(s, request, r, off, snapshot, memory, result);
    return result;
}

} // namespace qv::engine
