#pragma once
// The plain compose road: one loop plan, then a round of candidate loops
// built from it, each judged by the critic and the loop score and compared
// with the loops composed earlier; the pick prefers a loop that repeats no
// earlier one, then one not too similar to a recent one, then the critic's
// verdict, then the score.

#include "compose/ComposeRun.h"
#include "generators/GrooveGrid.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <span>

namespace qv::engine {

// A search from scratch: builds request.candidates (1..64) candidates on one
// plan and returns the best (pickBestCandidate). Off layers (the settings' or
// the request's, never Chords) are left out and come back as the caller's own
// clips. With a memory, every candidate is compared with it and the chosen
// loop's fingerprint is pushed into it; without one every candidate is novel.
// `settings` are the project's, not yet sanitised; the request is not changed.
ComposeResult searchCandidates(const SongSettings& settings, const ComposeRequest& request, NoveltyMemory* memory);

// The index of the best candidate: candidate i replaces the best so far only
// when it is strictly better by the first rule that tells them apart: not an
// exact repeat; similarity below the threshold; fewer failed critic checks;
// higher score total; lower similarity, where one below the threshold counts
// as 0. Ties, and scores that are not numbers, keep the earlier; 0 for an
// empty or one-element list.
int32_t pickBestCandidate(std::span<const Candidate> candidates, double noveltyThreshold);

// Steps every compose road shares.
// The first two rules of every pick: not an exact repeat beats a repeat,
// then similarity below the threshold beats one at or above it. Above 0 when
// `a` is better, below 0 when `b` is, 0 when neither rule tells them apart.
int compareNovelty(const Candidate& a, const Candidate& b, double threshold);
// The run's off mask (the settings' or the request's off flags; never
// Chords), with the off layers of `run` cleared, kept and unpinned.
std::array<bool, kNumLayers> takeOffLayers(const SongSettings& settings, const ComposeRequest& request,
                                           ComposeRequest& run);
// The layers present for the groove grid: all but those the run keeps with
// a clip without notes.
LayerPresence gridPresence(const ComposeRequest& run);
// The candidate's similarity to the memory and whether it repeats a
// remembered loop exactly (then similarity 1); 0 and no repeat without one.
void judgeNovelty(Candidate& candidate, const NoveltyMemory* memory);

} // namespace qv::engine
