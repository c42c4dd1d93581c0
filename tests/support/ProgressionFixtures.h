#pragma once
// Chord-progression builders shared by the tests and benchmarks.

#include "generators/LoopPlan.h"
#include "plugin/SongSettings.h"
#include "theory/ChordTypes.h"

#include <array>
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

// The loop the generator benchmarks lay out: I vi IV V in C, one bar each,
// eight bars, seed 42.
inline SongSettings fourChordLoop(double swing = 50.0)
{
    SongSettings s;
    s.loopBars = 8;
    s.seed = 42;
    s.swing = swing;
    s.progression = {progressionChord(0, theory::kChordMajor, 0), progressionChord(9, theory::kChordMinor, 1),
                     progressionChord(5, theory::kChordMajor, 2), progressionChord(7, theory::kChordMajor, 3)};
    return s;
}

// The four chords above as a four-bar song, a chord a bar, seed 9001.
inline SongSettings fourBarSong()
{
    SongSettings s = fourChordLoop();
    s.loopBars = 4;
    s.seed = 9001;
    return s;
}

// A four-bar plan of sixteen steps a bar in C Ionian over C, F, G and C
// major, one bar each.
inline gen::LoopPlan planInC()
{
    gen::LoopPlan p;
    p.bars = 4;
    p.stepsPerBar = 16;
    for (int32_t bar = 0; bar < 4; ++bar)
        p.chords.push_back(progressionChord(std::array{0, 5, 7, 0}[size_t(bar)], theory::kChordMajor, bar));
    return p;
}

} // namespace qv::test
