#pragma once
// Small builders shared by the tests and benchmarks.

#include "plugin/ClipModel.h"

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

} // namespace qv::test
