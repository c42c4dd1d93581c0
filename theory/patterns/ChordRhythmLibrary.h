#pragma once
// The built-in chord-rhythm library: 551 named one-bar rhythms for the Chords
// layer, grouped by genre. A row is applied by copying its hits, gate and strum
// into the chord parameters; find tells which row the parameters reproduce.

#include "plugin/ChordParams.h"
#include "theory/patterns/Genre.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::gen {

struct ChordRhythmPattern {
    std::string_view name;
    Genre genre = Genre::Basic;
    std::string_view steps;  // 16 sixteenths or 12 eighth-note triplets of one 4/4 bar
    int32_t gate = 100;      // percent of the note length
    int32_t strum = 0;       // strum spread in milliseconds
    ChordStrumDirection strumDirection = ChordStrumDirection::Up;
};

// A variant row keeps its base row's genre and steps and changes gate and strum.
enum class ChordRhythmVariant : uint8_t { Short, Legato, StrumUp, StrumDown, Loose, Harp, WideHarp };

// A base row and the variants that follow it at once, in order. The library is
// written as a list of families and expanded into rows.
struct ChordRhythmFamily {
    int32_t firstRow = 0; // row index of the base row
    std::string_view name;
    Genre genre = Genre::Basic;
    std::string_view steps;
    int32_t gate = 100;
    int32_t variantCount = 0;
    std::array<ChordRhythmVariant, 4> variants{};
};

inline constexpr int kChordRhythmFamilyCount = 139;
inline constexpr int kChordRhythmPatternCount = 551;

std::span<const ChordRhythmFamily, kChordRhythmFamilyCount> chordRhythmFamilies();

// Every row in index order. Built once on first use (thread-safe); the views
// stay valid for the life of the program.
std::span<const ChordRhythmPattern, kChordRhythmPatternCount> chordRhythmPatterns();

// One hit per step character other than "-" and ".": offset from its position,
// length from its step plus the "-" steps directly after it, accent 1.15 for
// "X", 0.7 for "o", else 1.0. The string spans four beats.
std::vector<ChordHit> parseChordRhythm(const ChordRhythmPattern& pattern);

// The parameters with row index's rhythm: Custom rhythm, its hits, gate and
// strum; every other field stays. An index outside the library changes nothing.
ChordGenParams applyChordRhythmPattern(ChordGenParams params, int index);

// The row the parameters reproduce: the hint when it matches, else the lowest
// matching row, else -1. Only a Custom rhythm can match; the strum direction
// counts only for rows with a strum; hits compare within 1e-6.
int findChordRhythmPattern(const ChordGenParams& params, int hint);

// One line, for example "1/16  |  4 hits  |  Strum 40 ms down  |  gate 90 %".
std::string describeChordRhythm(const ChordRhythmPattern& pattern);

} // namespace qv::gen

namespace qv {

template <>
struct EnumNames<gen::ChordRhythmVariant> {
    static constexpr std::array<std::string_view, 7> names{"Short", "Legato", "Strum Up", "Strum Down",
                                                           "Loose", "Harp", "Wide Harp"};
};

} // namespace qv
