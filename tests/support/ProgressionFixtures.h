#pragma once
// Chord-progression builders shared by the tests and benchmarks.

#include "plugin/SongSettings.h"

#include <cstdint>

namespace qv::test {

// One progression chord; root and bass relative to the key, times in bars.
inline ProgressionChord progressionChord(int32_t root, uint8_t type, double startBar, double lengthBars = 1.0,
                                         int32_t bass = -1, int32_t inversion = 0)
{
    ProgressionChord c;
    c.root = root;
    c.type = type;
    c.inversion = inversion;
    c.bass = bass;
    c.startBar = startBar;
    c.lengthBars = lengthBars;
    return c;
}

} // namespace qv::test
