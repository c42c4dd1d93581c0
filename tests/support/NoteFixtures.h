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

// The note with its locked flag set.
inline NoteEvent locked(NoteEvent n)
{
    n.locked = true;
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

// True when both clips hold the same notes.
inline bool sameNotes(const Clip& a, const Clip& b)
{
    return a->notes == b->notes;
}

// The pitches of the notes, in order.
inline std::vector<int32_t> pitchesOf(const std::vector<NoteEvent>& notes)
{
    std::vector<int32_t> out;
    for (const NoteEvent& n : notes)
        out.push_back(n.pitch);
    return out;
}

// The pitches of the clip's notes, in clip order.
inline std::vector<int32_t> pitchesOf(const Clip& clip)
{
    return pitchesOf(clip->notes);
}

} // namespace qv::test
