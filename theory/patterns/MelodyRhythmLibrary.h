#pragma once
// The melody-rhythm library: 300 named rhythms for the two main letters of a
// melody, each a step string for letter A and one for letter B on a grid,
// with a note length. Applying one copies both rhythms into the melody
// parameters as fixed hits (MelodyGenParams::applyPattern, patternIndex).
//
// Step letters: 'X' an accented note, 'x' a note, 'o' a soft note, '-' holds
// the previous note one more step, '.' a rest step. A string of n steps on
// grid g (steps per beat: 2 eighths, 3 eighth triplets, 4 sixteenths) lasts
// n / g beats.

#include "plugin/MelodyParams.h"
#include "theory/patterns/Genre.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::gen {

struct MelodyRhythmPreset {
    std::string_view name;
    Genre genre = Genre::Basic;
    int32_t gridA = 4; // steps per beat of letter A
    std::string_view stepsA;
    int32_t gridB = 4; // steps per beat of letter B
    std::string_view stepsB;
    int32_t lengthPct = 90; // note length, percent of the written length
};

inline constexpr int32_t kMelodyRhythmPresetCount = 300;

// Families in genre order: a base row followed by its variants, named
// "<base> (<label>)" with the labels Short, Legato, Long B, Thin and Echo.
extern const std::array<MelodyRhythmPreset, kMelodyRhythmPresetCount> melodyRhythmPresets;

// One hit per note letter, in step order: start i / grid beats, length
// (1 + following holds) / grid x lengthPct / 100, velocity factor 1.15 for
// 'X', 0.7 for 'o', else 1.0. Empty when grid is 0 or less.
std::vector<RhythmHit> parseMelodyRhythm(std::string_view steps, int32_t grid, int32_t lengthPct);

// Equal counts and every start, length and velocity factor within 1e-6.
bool sameHits(const std::vector<RhythmHit>& a, const std::vector<RhythmHit>& b);

// Length of a step string in 4/4 bars (not snapped); 0 when grid is below 1.
double melodyLetterBars(std::string_view steps, int32_t grid);

} // namespace qv::gen
