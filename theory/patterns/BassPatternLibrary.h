#pragma once
// The built-in bass pattern library: 908 named bass rhythms, each with the
// style, grid, gate and slide it is played with. Applying a pattern copies it
// into the bass parameters; finding one tells which row the parameters
// reproduce; the smart pick chooses a row whose density suits the song.

#include "plugin/BassParams.h"
#include "plugin/MusicalTime.h"
#include "theory/patterns/Genre.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::gen {

// One library row. The steps use the bass step letters: "R" and "r" root,
// "O" octave above, "5" fifth, "3" third, "7" seventh, "g" ghost note,
// "-" holds the previous note, "." rest.
struct BassPattern {
    std::string_view name;
    Genre genre = Genre::Basic;
    std::string_view steps; // 8, 12 or 16 letters
    BassStyle style = BassStyle::Root;
    int32_t stepsPerBar = 16; // one step is 1/stepsPerBar of a whole note
    RateModifier feel = RateModifier::None; // None or Triplet
    int32_t gate = 100; // percent
    bool slide = false;
    int32_t slideMs = 0; // glide time when slide is set, else 0
};

inline constexpr int kBassPatternCount = 908;

// Genre by genre; within a genre its base patterns, then their variants base
// by base ("Octave", "Fifth", "Ghost Notes", "Pickup", "Legato", "Half-time").
extern const std::array<BassPattern, kBassPatternCount> bassPatterns;

// Counts and shares of one pattern's steps. A hit is any step that is neither
// a hold nor a rest; it is off the beat when it does not start on a whole beat.
struct BassPatternStats {
    int32_t length = 0;
    int32_t hits = 0;
    int32_t ghosts = 0;
    int32_t offBeat = 0;
    int32_t holds = 0;
    double spanBeats = 0.0;
    double density = 0.0; // hits per beat
    double offBeatShare = 0.0;
    double holdShare = 0.0;
};

BassPatternStats computeBassPatternStats(const BassPattern& pattern);

// The statistics of every library row, in row order; built once on first use.
const std::array<BassPatternStats, kBassPatternCount>& bassPatternStats();

// Copies the pattern's steps, grid, feel, style, gate and slide into the
// parameters; a pattern without slide time leaves the glide automatic (-1).
BassGenParams applyBassPattern(BassGenParams params, const BassPattern& pattern);

// The row the parameters reproduce: the hint when that row matches, else the
// first matching row; -1 when none matches or the pattern is empty.
int32_t findBassPattern(const BassGenParams& params, int32_t hint);

// One line for the pattern bar, e.g. "Root  |  1/16  |  16 steps".
std::string describeBassPattern(const BassPattern& pattern);

struct PatternPickQuery {
    double energy = 0.5;
    double simplicity = 0.5;
    double shortestChordBeats = 0.0; // 0 or less: no limit
    uint64_t seed = 0;
};

struct PatternPick {
    int32_t index = -1;
    double score = 0.0;
};

// The density percentile the pick aims at for an energy and simplicity.
double patternDensityTarget(double energy, double simplicity);

// Picks a library row by how its density ranks against the song's energy and
// simplicity; rows spanning more than the shortest chord are scored down.
PatternPick pickLibraryPattern(const PatternPickQuery& query);

// The same pick over any candidate list; the index is into that list, and an
// empty list gives {-1, 0}.
PatternPick pickLibraryPattern(const PatternPickQuery& query, std::span<const BassPatternStats> candidates);

} // namespace qv::gen
