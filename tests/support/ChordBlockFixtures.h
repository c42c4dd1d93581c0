#pragma once
// Builders of chord blocks and chord notes for the chord-row tests.

#include "editing/ChordBlock.h"
#include "tests/support/NoteFixtures.h"
#include "theory/ChordTypes.h"

#include <initializer_list>
#include <vector>

namespace qv::test {

inline editor::ChordBlock chordBlock(double start, double length, int root = 0,
                                     theory::ChordType type = theory::kChordMajor, bool known = true)
{
    editor::ChordBlock b;
    b.start = start;
    b.length = length;
    b.root = root;
    b.type = type;
    b.known = known;
    return b;
}

// The notes of one chord, all at one start, of one length and velocity.
inline void addChord(std::vector<NoteEvent>& notes, double start, double length, std::initializer_list<int> pitches,
                     int velocity = 100)
{
    for (int p : pitches)
        notes.push_back(note(start, length, p, 1, velocity));
}

} // namespace qv::test
