/*
 * Each clip builder copies the source data, changes only the notes or bend list and rebuilds
 * through makeClip. addedNote derives a new note from an existing one, and hasBendPointIn finds a
 * bend point inside a time window by binary search.
 */
#include "generators/ClipCopy.h"

#include <algorithm>

namespace qv::gen {

Clip appendNotes(const Clip& clip, const std::vector<NoteEvent>& notes)
{
    ClipData d = clip.data();
    d.notes.insert(d.notes.end(), notes.begin(), notes.end());
    return makeClip(std::move(d));
}

Clip appendBends(const Clip& clip, const std::vector<BendPoint>& bends)
{
    ClipData d = clip.data();
    d.bends.insert(d.bends.end(), bends.begin(), bends.end());
    return makeClip(std::move(d));
}

Clip replaceNotesAppendBends(const Clip& clip, std::vector<NoteEvent> notes,
                             const std::vector<BendPoint>& bends)
{
    ClipData d = clip.data();
    d.notes = std::move(notes);
    d.bends.insert(d.bends.end(), bends.begin(), bends.end());
    return makeClip(std::move(d));
}

NoteEvent addedNote(const NoteEvent& of, double start, double length, int32_t pitch, int32_t velocity)
{
    // Starting from a copy keeps every field that is not reset below, such as the channel.
    NoteEvent n = of;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    n.generated = true;
    n.edited = false;
    n.locked = false;
    n.ghost = false;
    n.muted = false;
    return n;
}

bool hasBendPointIn(const std::vector<BendPoint>& sortedBends, double lo, double hi)
{
    // lower_bound finds the first point at or after lo, and a point lies in the window exactly
    // when that one is at most hi. When lo > hi, the result is false. The list must be sorted by
    // time.
    const auto it = std::lower_bound(sortedBends.begin(), sortedBends.end(), lo,
                                     [](const BendPoint& b, double t) { return b.time < t; });
    return it != sortedBends.end() && it->time <= hi;
}

} // namespace qv::gen
