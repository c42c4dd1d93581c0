#pragma once
// Small builders shared by the tests and benchmarks.

#include "plugin/ClipModel.h"

#include <utility>
#include <vector>

namespace qv::test {

inline NoteEvent note(double start, double length, int pitch, int channel = 1, int velocity = 100)
{
    NoteEvent n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.channel = channel;
    n.velocity = velocity;
    return n;
}

// A clip of these notes (normalised) with a length and lock flag.
inline Clip clipOf(std::vector<NoteEvent> notes, double length = 4.0, bool locked = false)
{
    ClipData d;
    d.length = length;
    d.locked = locked;
    d.notes = std::move(notes);
    return makeClip(std::move(d));
}

} // namespace qv::test
