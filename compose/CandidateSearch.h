#pragma once
// The plain compose road: one loop plan, then a round of candidate loops
// built from it, each judged by the critic and the loop score and compared
// with the loops composed earlier; the pick prefers a loop that repeats no
// earlier one, then one not too similar to a recent one, then the critic's
// verdict, then the score.

#include "compose/ComposeRun.h"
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

} // namespace qv::engine
