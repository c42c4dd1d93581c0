#pragma once
// The loop score: rates a finished loop of four clips from 0 to 100 by ten
// weighted sub-scores, each about one musical quality (clashes between
// layers, chord tones under the melody, melodic contour, repetition,
// syncopation, spread of onsets, registers, density per layer, the ending and
// how the note count follows the planned energy). A sub-score applies only
// when the loop has what it measures; the total is the weighted mean of those
// that apply. The composition engine scores every candidate with it, so once
// warm it allocates nothing: its few per-step and per-bar tables live in
// per-thread scratch buffers that keep their capacity between calls.
//
// Steps are sixteenths: the step of a note is lround(start x 4), clamped to
// the loop's B x S steps (B bars and S steps per bar from the groove grid).

#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::engine {

// The sub-scores in record order.
enum LoopScorePart : int32_t {
    kScoreClash = 0,
    kScoreChordFit = 1,
    kScoreContour = 2,
    kScoreRepetition = 3,
    kScoreSyncopation = 4,
    kScoreSpread = 5,
    kScoreRegisters = 6,
    kScoreDensity = 7,
    kScoreEnding = 8,
    kScoreEnergyArc = 9,
};
inline constexpr int kLoopScorePartCount = 10;

// Weight of each sub-score in the total, in record order (106 in all).
inline constexpr std::array<double, kLoopScorePartCount> kLoopScoreWeights{18, 8, 12, 14, 8, 12, 12, 3, 8, 11};

struct LoopScore {
    // Sub-scores 0..100; one that does not apply holds 0.
    double clash = 0.0;
    double chordFit = 0.0;
    double contour = 0.0;
    double repetition = 0.0;
    double syncopation = 0.0;
    double spread = 0.0;
    double registers = 0.0;
    double density = 0.0;
    double ending = 0.0;
    double energyArc = 0.0;
    std::array<bool, kLoopScorePartCount> applies{}; // per sub-score, record order
    double total = 0.0;                               // 0..100; 0 when none applies

    // The sub-score of a LoopScorePart.
    double part(int32_t index) const;

    bool operator==(const LoopScore&) const = default;
};

// Per rhythm archetype: the band of the weak-step onset share that suits it
// and the band of bass notes per 16 steps.
struct ArchetypeBand {
    double weakLow;
    double weakHigh;
    double bassLow;
    double bassHigh;
};

inline constexpr std::array<ArchetypeBand, gen::kRhythmArchetypeCount> archetypeBands{{
    {0.25, 0.55, 4, 12},
    {0.4, 0.7, 3, 10},
    {0.2, 0.5, 2, 8},
    {0.3, 0.6, 3, 10},
    {0.45, 0.8, 4, 12},
    {0.35, 0.7, 3, 10},
    {0.35, 0.75, 3, 9},
}};

// The band row of an archetype; codes above the table use its last row.
const ArchetypeBand& archetypeBand(int32_t archetype);

// 1 inside lo..hi, falling linearly to 0 at `falloff` beyond the nearer edge.
double bandScore(double x, double lo, double hi, double falloff);

struct StepShare {
    double share = 0.0;  // weak-step onsets / onsets, 0 without onsets
    int32_t onsets = 0;  // notes counted
};

// The share of the notes of the given layers whose grid step has a weight
// below 0.5 (a step past the grid's weights counts as weak).
StepShare weakStepShare(std::span<const std::vector<NoteEvent>* const> layers, const GrooveGrid& grid);

// Scores a loop: the four clips in LayerId order against the plan (key root,
// chords, rhythm archetype, energy curve), the groove grid (bars, steps per
// bar, step weights, chord changes) and the phrase plan (register windows,
// turnaround, open degrees). Strong beats follow the time signature.
LoopScore scoreLoop(const LayerClips& clips, const gen::LoopPlan& plan, const GrooveGrid& grid,
                    const PhrasePlan& phrase, TimeSignature ts);

// Shared with the groove-fit score.

// The weighted mean of the values that apply; `none` when none does.
template <size_t N>
double weightedMean(const std::array<double, N>& values, const std::array<bool, N>& applies,
                    const std::array<double, N>& weights, double none)
{
    double sum = 0.0;
    double total = 0.0;
    for (size_t i = 0; i < N; ++i) {
        if (!applies[i])
            continue;
        sum += weights[i] * values[i];
        total += weights[i];
    }
    return total > 0.0 ? sum / total : none;
}

// A semitone, a minor ninth or a tritone in any octave.
inline bool isDissonantPair(int32_t a, int32_t b)
{
    const int32_t d = a > b ? a - b : b - a;
    return d == 1 || d == 13 || d % 12 == 6;
}

// Pitch-class set of every interval of the plan chord at a bar position: the
// last chord starting at or before it, the first chord when none does; 0 when
// the plan has no chords.
uint16_t planChordTonesAt(const gen::LoopPlan& plan, double barPosition);

} // namespace qv::engine
