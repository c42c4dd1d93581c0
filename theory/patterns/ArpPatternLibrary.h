#pragma once
// The built-in arp pattern library: 645 named step patterns, each with the
// note order, grid, octave span and gate to play it with. Applying a pattern
// turns the arp layer to its Pattern direction; finding a pattern tells which
// row the current arp parameters reproduce.

#include "plugin/ArpParams.h"
#include "theory/patterns/Genre.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::gen {

// One row of the library.
struct ArpPattern {
    std::string_view name;
    int64_t genre = 0;       // Genre code
    std::string_view steps;  // 4, 8, 12 or 16 step letters (decodeArpStep)
    int32_t order = 0;       // ArpDirection code: the note order inside the pattern
    int32_t stepsPerBar = 16; // 16, 8 or 4
    int32_t feel = 0;        // 0 straight, 2 triplet (a RateModifier code)
    int32_t octaves = 1;     // 1..3
    int32_t gate = 80;       // percent: 40, 60, 80 or 100
};

// The table is 215 families of three rows: a base row followed by two variants
// that keep its genre, steps and grid and change the note order (and at times
// the octave span or gate). A variant is named "<base> (<label>)".
inline constexpr int kArpPatternFamilyCount = 215;
inline constexpr int kArpPatternsPerFamily = 3;
inline constexpr int kArpPatternCount = kArpPatternFamilyCount * kArpPatternsPerFamily; // 645

extern const std::array<ArpPattern, kArpPatternCount> arpPatterns;

// One step letter as an arp step. Each letter sets one field, the rest keep
// their defaults: 'X' accent 1.2, 'o' accent 0.7, 's' gate 35 %, 'l' gate
// 140 %, '2'..'4' ratchets, '-' a tie to the previous step, '.' a rest; 'x'
// and any other letter give a plain step.
constexpr ArpStep decodeArpStep(char letter)
{
    ArpStep step;
    switch (letter) {
    case 'X': step.accent = 1.2; break;
    case 'o': step.accent = 0.7; break;
    case 's': step.gatePct = 35.0; break;
    case 'l': step.gatePct = 140.0; break;
    case '2':
    case '3':
    case '4': step.ratchet = letter - '0'; break;
    case '-': step.tie = true; break;
    case '.': step.active = false; break;
    default: break;
    }
    return step;
}

// The parameters with row `index` applied: direction Pattern, the decoded
// steps, the row's note order, rate 1/stepsPerBar with its feel, octaves and
// gate. Every other field stays. An index outside the table changes nothing.
ArpGenParams applyArpPattern(ArpGenParams params, int index);

} // namespace qv::gen

namespace qv::ui {

// The row the parameters reproduce: the hint when it is a row index and that
// row matches, else the first matching row, else -1. Nothing matches unless
// the direction is set to Pattern and the rate is set.
int findArpPatternIndex(const gen::ArpGenParams& params, int hint);

// One line for the pattern bar, e.g. "Up  |  1/16  |  2 oct  |  16 steps".
std::string describeArpPattern(const gen::ArpPattern& pattern);

} // namespace qv::ui
