#pragma once
// Names of notes, keys and scales, chord symbols and chord recognition.

#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::theory {

inline constexpr std::array<std::string_view, 12> kSharpNoteNames{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
inline constexpr std::array<std::string_view, 12> kFlatNoteNames{
    "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// Name of the pitch's class, without an octave number.
std::string noteName(int pitch, bool flats);
// Whether notes in this key are spelled with flats (minor-type scales follow
// their relative major).
bool prefersFlats(int keyRoot, ScaleId scale);
// Root name, type symbol and "/bass" when the bass differs from the root: "Bbmaj7", "C/E".
std::string chordSymbol(const ChordSpec& chord, bool flats);
// The chord whose pitch-class set equals that of the notes, preferring one
// rooted on the lowest note; otherwise the first match over the lowest note
// as a slash bass. Empty when no chord type matches.
std::optional<ChordSpec> recognizeChord(const std::vector<int>& notes);
// "major", "minor", or the table name for the other scales.
std::string scaleName(ScaleId scale);
// Sharp root name and scale name: "F# minor", "D Dorian".
std::string keyName(int root, ScaleId scale);

} // namespace qv::theory
