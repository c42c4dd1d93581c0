#include "generators/ClipCopy.h"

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

} // namespace qv::gen
