#include "generators/ClipCopy.h"

namespace qv::gen {

namespace {

// The source's data apart from its notes, which the caller supplies.
ClipData copyWithNotes(const ClipData& src, std::vector<NoteEvent> notes)
{
    ClipData d;
    d.length = src.length;
    d.locked = src.locked;
    d.notes = std::move(notes);
    d.bends = src.bends;
    d.ccs = src.ccs;
    d.genVariation = src.genVariation;
    return d;
}

} // namespace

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
    ClipData d = copyWithNotes(clip.data(), std::move(notes));
    d.bends.insert(d.bends.end(), bends.begin(), bends.end());
    return makeClip(std::move(d));
}

} // namespace qv::gen
