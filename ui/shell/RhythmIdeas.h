#pragma once

// The rhythm ideas of the idea bar, in plain standard C++: the seed of their
// generator, the query their picks pass, the mutation step, and the pick of a
// new idea for one layer from the pattern pool (Dice, Similar, Mutate, with
// their fallbacks). The editor runs the guards around them, hands the idea to
// the composition engine and keeps the press count and the recent picks.

#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"
#include "theory/pool/RhythmIdea.h"

#include <cstdint>

namespace qv {
class Rng;
}

namespace qv::ui {

// The idea bar's three ways to a new rhythm.
inline constexpr int kIdeaDice = 0;
inline constexpr int kIdeaSimilar = 1;
inline constexpr int kIdeaMutate = 2;

// A Mutate tries this many times, each with this many steps; a Similar this
// many picks.
inline constexpr int kMutateAttempts = 6;
inline constexpr int kMutateSteps = 2;
inline constexpr int kSimilarTries = 6;

// (presses x 65536) + "IDEA" + layer + lastSeed x the golden-ratio constant,
// all wrapping in unsigned 64-bit arithmetic.
std::uint64_t rhythmIdeaSeed(std::int32_t presses, std::int32_t layer, std::uint32_t lastSeed);

// Every entry whose length fits a loop of `loopBars` bars and that has at
// least one onset.
pool::PoolQuery rhythmIdeaQuery(std::int32_t loopBars);

// One mutation step on bar `bar` of the entry: one of ten small changes
// (move, add or remove an onset, a ghost, a double, a hold or an accent, a
// rotation, pickups, one degree) drawn from `rng`; then, unless a degree was
// changed, the bar's flags are kept to its onsets and, for every role but
// Chords whose degrees matched its onsets one to one, the degrees follow the
// onsets. Features are not updated. A bar outside the entry changes nothing.
void mutateRhythmBar(pool::PoolEntry& entry, int bar, Rng& rng);

// A new rhythm for `layer` (0..3), or an idea that is not valid when none is
// found. Dice picks at random among the entries that pass the query; Similar
// picks near the layer's present rhythm, falling back to Dice; Mutate changes
// the present rhythm, falling back to Similar and then Dice. Without a valid
// present rhythm Similar and Mutate act as Dice. A pick avoids the recent
// picks while anything else qualifies and is recorded in them.
pool::RhythmIdea pickRhythmIdea(const pool::PoolIndex& pool, std::int32_t layer, int mode,
                                const pool::RhythmIdea& current, const pool::PoolQuery& query, Rng& rng,
                                pool::RecentPicks& recent);

} // namespace qv::ui
