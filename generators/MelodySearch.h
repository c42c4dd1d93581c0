#pragma once
// The melody layer of a candidate loop: with the search on, the melody
// generator runs 12..24 times on differently seeded copies of the settings,
// every take is scored against the loop's other layers and the critic, and one
// of the best few is drawn with weights score^4. With the search off the
// generator runs once and its result is returned unscored.
//
// A pure function of its inputs. It runs inside every compose candidate, so
// the scorer works in per-thread scratch buffers and allocates nothing once
// warm (the critic it calls does the same).

#include "generators/MelodyResult.h"
#include "plugin/ClipModel.h"
#include "plugin/MelodyParams.h"
#include "plugin/MelodyPostParams.h"
#include "plugin/ParamRange.h"
#include "plugin/SongSettings.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::gen {

// Weights of the seven score components, in MelodyScore order: critic,
// repetition, rangeAndLeaps, ending, independence, register, density.
inline constexpr int kMelodyScoreComponents = 7;
using MelodyScoreWeights = std::array<double, kMelodyScoreComponents>;
inline constexpr MelodyScoreWeights kMelodyScoreWeights{3.0, 1.5, 1.0, 1.5, 1.5, 1.0, 1.0};

struct MelodySearchOptions {
    int32_t candidates = 16; // used clamped to 12..24
    int32_t keepBest = 3;    // draw among this many of the best (at least 1)
    bool enabled = true;
    MelodyScoreWeights weights = kMelodyScoreWeights;

    bool operator==(const MelodySearchOptions&) const = default;
};

struct MelodySearchRanges {
    static constexpr IntRange candidates{12, 24};
};

// One take's score: seven components 0..1, their weighted mean and the
// number of critic checks it failed.
struct MelodyScore {
    double critic = 1.0;
    double repetition = 1.0;
    double rangeAndLeaps = 1.0;
    double ending = 1.0;
    double independence = 1.0;
    double registerGap = 1.0; // the register component ("register" is a C++ keyword)
    double density = 1.0;
    double total = 0.0;
    int32_t failedChecks = 0;

    bool operator==(const MelodyScore&) const = default;
};

struct MelodyCandidate {
    MelodyResult result;
    double score = 0.0; // breakdown.total, the sort key
    MelodyScore breakdown;
    int32_t index = 0;  // the take's number 0..n-1
};

// The search options of a loop: the defaults, on when `smart` is.
MelodySearchOptions makeMelodySearchOptions(const MelodyPostParams& post);

// The melody of a candidate loop. The clips are the candidate's four layers
// in LayerId order (the Melody slot is not read); the Bass clip becomes the
// generator's reference clip when the parameters bring none with notes.
MelodyResult generateMelodyLayer(const SongSettings& settings, const MelodyGenParams& params,
                                 const LayerClips& clips, const MelodySearchOptions& options);

// Scores one take against the other layers (the sanitised settings; only
// maxNotesPerBar of the budget is read). A take without notes scores total 0.
MelodyScore scoreMelodyCandidate(const MelodyResult& result, const SongSettings& settings, const LayerClips& clips,
                                 const MelodyConstraints& budget, const MelodyScoreWeights& weights);

// Helpers of the scorer.

// The median pitch (the mean of the two middle pitches for an even count);
// -1 for a clip without notes.
double medianPitch(const Clip& clip);

// The clip's onset sixteenth steps, ascending and distinct: each start is
// folded into the clip's length (or into fallbackLength when the clip has
// none) and rounded to a step.
std::vector<int64_t> clipOnsetSteps(const Clip& clip, double fallbackLength);

// The repetition component: how many bars with notes repeat another bar's
// onset steps exactly; 1.0 for a melody without notes or of one bar.
double barRhythmRepeatShare(const MelodyResult& result, double barBeats);

// The independence component: how few melody onsets fall on Arp and Bass
// onsets (the Arp weighs 1.0, the Bass 0.7); 1.0 without notes on either side.
double rhythmIndependence(const MelodyResult& result, const LayerClips& clips);

// Adds one layer's register term (1 when the melody's median lies at least 2
// semitones above the layer's, falling to 0 at 6 below) with its weight to
// the sums; a layer without notes adds nothing.
void addRegisterGap(double melodyMedian, const Clip& layer, double weight, double& sum, double& weights);

namespace detail {

// The Melody variation counter of take i (> 0) of a search over a seed and
// the given counter; odd, from the 'MSMR' stream. Take 0 keeps the counter.
uint32_t melodyTakeCounter(uint64_t seed, uint32_t counter, int32_t take);

// Every take of an enabled search, scored, in take order. The parameters are
// used as given (the Bass reference is attached by generateMelodyLayer).
std::vector<MelodyCandidate> melodyCandidates(const SongSettings& settings, const MelodyGenParams& params,
                                              const LayerClips& clips, const MelodySearchOptions& options);

struct MelodyPick {
    int32_t index = 0;  // the picked take's number
    bool drew = false;  // a value was drawn from the 'MSKP' stream
};

// The pick among takes scored `scores` (in take order): the best by a stable
// sort, or with keepBest > 1 and a best score above 0 a draw among the best
// keepBest with weights score^4, seeded from the sanitised settings' seed
// and Melody counter.
MelodyPick pickMelodyCandidate(std::span<const double> scores, int32_t keepBest, uint64_t seed, uint32_t counter);

} // namespace detail

} // namespace qv::gen
