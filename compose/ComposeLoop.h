#pragma once
// Composition of a whole loop, the engine's entry for Compose. Without
// anchor notes in the request's clips (locked notes, notes of locked clips,
// hand-edited notes) it runs the plain candidate search. With them it takes
// the fitting road: the song's key and scale stay, the chord progression may
// be re-fitted to the kept notes, every new layer's groove is fitted around
// them, and up to four rounds of candidates are built until one is novel and
// fits; the pick weighs the loop score against the fit.

#include "compose/ComposeRun.h"
#include "generators/GrooveFitScore.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <span>

namespace qv::engine {

// Rounds of candidates the fitting road builds at most.
inline constexpr int32_t kMaxFitRounds = 4;

// A fit at least this good, without hard fit problems, is a good fit.
inline constexpr double kGoodGrooveFit = 70.0;
// The blend of loop score and fit that fitted picks rank by last.
inline constexpr double kFitBlendScoreShare = 0.7;
inline constexpr double kFitBlendFitShare = 0.3;

// Steps every fitted pick shares; above 0 when `a` is better, below 0 when
// `b` is, 0 when the step does not tell them apart.
// No hard fit problems and a fit of at least kGoodGrooveFit.
bool isGoodGrooveFit(const GrooveFitScore& fit);
// Fewer hard fit problems, then fewer failed critic checks, then a good fit.
int compareFitProblems(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb);
// The higher kFitBlendScoreShare x score total + kFitBlendFitShare x fit;
// 0 on a tie or when a blend is not a number.
int compareFitBlend(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb);
// The rules of the fitted pick after novelty: fewer hard fit problems;
// fewer failed critic checks; a good fit (no hard problems, fit at least 70);
// a higher 0.7 x score total + 0.3 x fit. Above 0 when `a` is better, below
// 0 when `b` is, 0 on a tie or a blend that is not a number.
int compareFit(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb);

// A whole new loop. `settings` are the project's, not yet sanitised; the
// request is not changed. With a memory, candidates are judged against it
// and the chosen loop's fingerprint is pushed into it; without one every
// candidate is novel and the fitting road runs one round.
ComposeResult composeLoop(const SongSettings& settings, const ComposeRequest& request, NoveltyMemory* memory);

// The pick of the fitting road: candidate i replaces the best so far only
// when it is strictly better by the first rule that tells them apart: not an
// exact repeat; similarity below the threshold; fewer hard fit problems;
// fewer failed critic checks; a good fit (no hard problems, fit at least 70);
// a higher 0.7 x score total + 0.3 x fit. Ties, and blends that are not
// numbers, keep the earlier; 0 for an empty or one-element list. `fits` runs
// parallel to the candidates.
int32_t pickFittedCandidate(std::span<const Candidate> candidates, std::span<const GrooveFitScore> fits,
                            double noveltyThreshold);

} // namespace qv::engine
