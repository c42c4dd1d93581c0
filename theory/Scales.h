#pragma once
// The scale table and pitch operations relative to a key: pitch-class sets,
// snapping to the scale, scale degrees and moves by scale steps.
// Pitches are MIDI note numbers and may lie outside 0..127; roots may lie
// outside 0..11. A pitch-class set is a 12-bit mask (bit n = pitch class n).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::theory {

// Index into kScales. Values handed to the functions below must be < kScaleCount.
using ScaleId = uint8_t;
enum : ScaleId {
    kScaleIonian = 0,
    kScaleDorian = 1,
    kScalePhrygian = 2,
    kScaleLydian = 3,
    kScaleMixolydian = 4,
    kScaleAeolian = 5,
    kScaleHarmonicMinor = 6,
    kScalePhrygianDominant = 7,
    kScaleMelodicMinor = 8,
    kScaleMajorPentatonic = 9,
    kScaleMinorPentatonic = 10,
    kScaleBlues = 11,
};
inline constexpr int kScaleCount = 12;

struct ScaleInfo {
    int64_t id;                 // equals the row index
    std::string_view name;      // stored in project files: a reader matches rows by it
    uint8_t intervals[15];      // semitones above the root, ascending, first 0
    int32_t count;              // valid entries of intervals
    std::string_view description;
};

inline constexpr std::array<ScaleInfo, kScaleCount> kScales{{
    {0, "Ionian (Major)", {0, 2, 4, 5, 7, 9, 11}, 7,
     "Bright, stable and resolved; the sound of happiness and simplicity."},
    {1, "Dorian", {0, 2, 3, 5, 7, 9, 10}, 7,
     "Minor with a bright natural 6th: cool, soulful, sad but never hopeless."},
    {2, "Phrygian", {0, 1, 3, 5, 7, 8, 10}, 7,
     "Dark and menacing; the b2 pulls hard on the tonic and adds a Spanish edge."},
    {3, "Lydian", {0, 2, 4, 6, 7, 9, 11}, 7,
     "Floating, wondrous and optimistic; the #4 gives a sense of lift and fantasy."},
    {4, "Mixolydian", {0, 2, 4, 5, 7, 9, 10}, 7,
     "Major with a relaxed, bluesy b7; carefree, groovy and open-ended."},
    {5, "Aeolian (Natural Minor)", {0, 2, 3, 5, 7, 8, 10}, 7,
     "Sad, serious and emotional; the default minor sound, epic when driven."},
    {6, "Harmonic Minor", {0, 2, 3, 5, 7, 8, 11}, 7,
     "Dramatic and classical; the leading tone gives strong pull, the b6-7 gap an exotic touch."},
    {7, "Phrygian Dominant (Spanish)", {0, 1, 4, 5, 7, 8, 10}, 7,
     "Spanish/Arabic flavor: fiery, dramatic and desert-like, with a major 3rd over a b2."},
    {8, "Melodic Minor (jazz)", {0, 2, 3, 5, 7, 9, 11}, 7,
     "Smooth, sophisticated minor with a bright top; elegant and mysterious."},
    {9, "Major Pentatonic", {0, 2, 4, 7, 9}, 5,
     "Simple, sunny and consonant; there are no clashing notes."},
    {10, "Minor Pentatonic", {0, 3, 5, 7, 10}, 5,
     "Raw, gritty and safe; the universal minor hook scale."},
    {11, "Blues", {0, 3, 5, 6, 7, 10}, 6,
     "Soulful and sorrowful; the blue note (b5) adds grit and tension."},
}};

// snapToScale modes; any other value snaps to the nearest tone, ties down.
enum : uint8_t { kSnapNearest = 0, kSnapDown = 1, kSnapUp = 2 };

std::vector<int> scaleIntervals(ScaleId scale);
uint16_t scaleMask(int root, ScaleId scale);
bool isInScale(int pitch, int root, ScaleId scale);
int snapToScale(int pitch, int root, ScaleId scale, uint8_t mode);
// Degree number of the pitch (snapped down first); degree 0 is the root, the
// next octave starts at `count`, pitches below the root give negative degrees.
int scaleDegreeOf(int pitch, int root, ScaleId scale);
// Snaps down, then moves by a signed number of scale degrees.
int moveByScaleSteps(int pitch, int root, ScaleId scale, int steps);
// All 12 pitch classes walking up from the root: scale tones first, then the rest.
std::array<int, 12> scaleTonesFrom(int root, ScaleId scale);

} // namespace qv::theory
