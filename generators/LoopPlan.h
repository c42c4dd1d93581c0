#pragma once
// The loop plan: the decisions made once per compose for the whole loop (the
// chord progression, key root and scale, a rhythm skeleton with its swing, an
// energy value per bar and a short melodic motif). Every candidate loop is
// built on one plan.
//
// The plan is a pure function of the song settings, a variation number and the
// keep-key flag. Each of its four stages draws from its own generator, seeded
// from the loop seed, the variation and the stage's tag, so a change in one
// stage's draws never moves another stage. The number and order of the draws
// below are fixed: changing them changes every loop a seed composes.

#include "plugin/SongSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {
class Rng;
}

namespace qv::gen {

struct ProgressionTemplate;

// Two Euclidean patterns that the groove grid turns into per-step weights and
// layer masks: a main pattern and a counter pattern, each hits spread over
// steps and rotated right.
struct RhythmSkeleton {
    uint8_t archetype = 0; // 0..6
    int32_t mainHits = 4;
    int32_t mainSteps = 16;
    int32_t mainRotation = 0;
    int32_t counterHits = 4;
    int32_t counterSteps = 16;
    int32_t counterRotation = 0;
    int32_t cycleSteps = 0; // the odd cycle of archetype 6, 0 otherwise

    bool operator==(const RhythmSkeleton&) const = default;
};

inline constexpr int kRhythmArchetypeCount = 7;

// Energy curve shapes.
inline constexpr uint8_t kEnergyFlat = 0;
inline constexpr uint8_t kEnergyRising = 1;
inline constexpr uint8_t kEnergyFalling = 2;
inline constexpr uint8_t kEnergyArch = 3;
inline constexpr uint8_t kEnergyValley = 4;

// Loops are at most 16 bars long, so 16 entries always suffice.
inline constexpr int kMaxPlanBars = 16;
inline constexpr double kMinBarEnergy = 0.05;
inline constexpr double kMaxBarEnergy = 1.0;

struct EnergyCurve {
    uint8_t shape = kEnergyFlat;
    int32_t bars = 4; // valid entries of perBar
    std::array<double, kMaxPlanBars> perBar{};

    bool operator==(const EnergyCurve&) const = default;
};

inline constexpr int kMaxMotifSteps = 5;

// A short melodic cell: moves in scale steps (-3..3); entries past length are 0.
struct Motif {
    int32_t length = 0; // 3..5 once drawn
    std::array<int32_t, kMaxMotifSteps> steps{};

    bool operator==(const Motif&) const = default;
};

struct LoopPlan {
    uint64_t seed = 0;
    int32_t keyRoot = 0; // pitch class, C = 0
    uint8_t scale = 0;   // scale table index
    // Index of the chosen progression template; -1 for a plan that describes
    // an existing loop.
    int32_t progressionIndex = -1;
    // Tiled over the loop; root and bass are offsets above keyRoot, time in bars.
    std::vector<ProgressionChord> chords;
    int32_t bars = 4;
    int32_t stepsPerBar = 16; // sixteenth grid steps per bar, 4..32
    RhythmSkeleton skeleton;
    double swing = 50.0; // percent
    EnergyCurve energy;
    Motif motif;

    bool operator==(const LoopPlan&) const = default;
};

// The seed of one plan stream: the loop seed hashed with "LOOP" and the
// variation, then with the stage tag (0 for the plan's own seed).
uint64_t derivePlanSeed(uint64_t seed, int32_t variation, uint64_t tag);

// Sixteenth grid steps of one bar: 16 x numerator / denominator, rounded and
// clamped to 4..32.
int32_t planStepsPerBar(int32_t numerator, int32_t denominator);

// The plan's stages, each drawing only from the generator it is given.
struct SkeletonDraw {
    RhythmSkeleton skeleton;
    double swing = 50.0;
};
SkeletonDraw drawRhythmSkeleton(Rng& rng, int32_t stepsPerBar);
EnergyCurve drawEnergyCurve(Rng& rng, int32_t bars, double energyMacro);
Motif drawMotif(Rng& rng);

LoopPlan generateLoopPlan(SongSettings settings, int32_t variation, bool keepKey);

// Repeats a progression over a loop of the given bars: every copy starts at a
// multiple of the progression's length, and the chord that runs past the loop
// end is cut there. Empty for an empty progression or no bars.
std::vector<ProgressionChord> tileProgression(const std::vector<ProgressionChord>& chords, int32_t bars);

} // namespace qv::gen

namespace qv {

// A template's chords laid end to end, lengths turned from beats into bars of
// four beats.
std::vector<ProgressionChord> buildChordTimeline(const gen::ProgressionTemplate& progression);

// The end of the last chord in bars; 0 for no chords.
double chordTimelineEnd(const std::vector<ProgressionChord>& chords);

} // namespace qv

namespace qv::engine {

// The plan of a loop that already exists: key, scale, progression and length
// come from the settings as given; skeleton, swing, energy and motif are drawn
// as for a fresh plan that keeps the key.
gen::LoopPlan planFromSettings(const SongSettings& settings, int32_t variation);

} // namespace qv::engine
