#pragma once
// Named chord progressions written in roman numerals: the preset table, the
// parser that turns a preset into chords relative to a key, the presets that
// fit a key and scale, and the recognition of a preset in a clip's chord row.

#include "editing/ChordBlock.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::theory {

struct ProgressionPreset {
    std::string_view text; // numerals separated by "-", also the preset's shown name
    uint8_t minor = 0;     // 1 when the numerals count in a minor key
};

inline constexpr int kProgressionPresetCount = 432;
extern const std::array<ProgressionPreset, kProgressionPresetCount> progressionPresets;

// One parsed chord, relative to the key root.
struct ParsedChord {
    int32_t rootOffset = 0; // semitones above the key root, 0..11
    ChordType type = kChordMajor;
    int32_t bass = -1;      // presets have no slash chords
};

inline constexpr int kParsedProgressionMaxChords = 16;

struct ParsedProgression {
    std::array<ParsedChord, kParsedProgressionMaxChords> chords{};
};

// Parses "i-VI-III-VII" style text; numerals count in the natural minor scale
// when minor is set, else in the major scale. Returns the number of chords, or
// -1 when the text does not parse (out is then left unchanged).
int parseRomanPreset(std::string_view text, bool minor, ParsedProgression& out);

// The preset's chords on a key root; empty for an index outside the table.
std::vector<ChordSpec> progressionChords(int index, int keyRoot);

// Every tone of every chord lies in the scale (scales of fewer than 7 tones
// stand for Ionian when they hold a major third, else for Aeolian).
bool presetFitsScale(int index, int keyRoot, ScaleId scale);

// The four-chord presets offered for a key, ascending: those that fit the
// scale; failing that, those whose roots lie in the scale; failing that,
// those whose major or minor key agrees with the scale's third.
std::vector<int> fourChordPresetsForScale(int keyRoot, ScaleId scale);

// The four-chord preset that the chord blocks repeat cyclically (a partial
// last cycle is allowed), or -1. Every block must hold a known chord.
int matchProgressionPreset(const std::vector<editor::ChordBlock>& blocks, int keyRoot, ScaleId scale);

} // namespace qv::theory
