#pragma once
// One block of the chord row of the Chords clip: a chord over a span of beats.

#include "theory/ChordTypes.h"

#include <cstdint>

namespace qv::editor {

// How far chord notes may start after the first note of a group and still
// belong to the same chord, in beats: the onset grouping tolerance that every
// caller passes.
inline constexpr double kChordGroupTolerance = 0.3;

struct ChordBlock {
    double start = 0.0;    // beat at which the block begins (0 = start of the clip)
    double length = 0.0;   // length in beats
    int32_t root = 0;      // pitch class 0..11 of the chord root (C = 0)
    uint8_t type = 0;      // chord type, index into the chord-type table
    int32_t bass = -1;     // pitch class of a slash bass that is not a chord tone, or -1
    int32_t inversion = 0; // 0 = root position; k = chord tone k of the type is in the bass (0..3)
    int32_t octave = 0;    // octave shift -3..3 applied when the chord is written into notes
    bool known = false;    // the block holds a usable chord

    // Root, type and bass as the chord value that audition, palette and symbols take.
    theory::ChordSpec chord() const { return {root, type, bass}; }

    // Exact comparison of all eight fields.
    bool operator==(const ChordBlock&) const = default;
};

} // namespace qv::editor
