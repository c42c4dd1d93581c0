#include "plugin/ClipModel.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qv {

namespace {

// Non-finite or negative times become 0: a NaN would break the sort orders
// that every later search over the clip relies on.
double sanitizeTime(double t)
{
    return std::isfinite(t) ? std::max(t, 0.0) : 0.0;
}

double sanitizeLength(double len, double fallback)
{
    return std::isfinite(len) ? std::max(len, kMinNoteBeats) : fallback;
}

// True when sanitizeNote would leave the note as it is: every value in
// range, start and length finite. The times are judged by their bits, which
// order like the values for positive doubles; a start of -0.0 fails, and
// sanitizeNote keeps it as it is.
bool noteInRange(const NoteEvent& n)
{
    constexpr uint64_t kInfinityBits = 0x7FF0000000000000ull;
    constexpr uint64_t kMinLengthBits = std::bit_cast<uint64_t>(kMinNoteBeats);
    // Without branches: nearly every note passes.
    const unsigned ints = unsigned(static_cast<uint32_t>(n.pitch) <= 127u)
                          & unsigned(static_cast<uint32_t>(n.velocity) - 1u <= 126u)
                          & unsigned(static_cast<uint32_t>(n.channel) - 1u <= 15u);
    const unsigned times = unsigned(std::bit_cast<uint64_t>(n.start) < kInfinityBits)
                           & unsigned(std::bit_cast<uint64_t>(n.length) - kMinLengthBits
                                      < kInfinityBits - kMinLengthBits);
    return (ints & times) != 0;
}

// The clip-note order: by start, then pitch, then channel.
bool clipNoteBefore(const NoteEvent& a, const NoteEvent& b)
{
    if (a.start != b.start)
        return a.start < b.start;
    if (a.pitch != b.pitch)
        return a.pitch < b.pitch;
    return a.channel < b.channel;
}

} // namespace

int32_t noteFlagBits(const NoteEvent& n)
{
    return (n.edited ? 1 : 0) | (n.locked ? 2 : 0) | (n.ghost ? 4 : 0) | (n.generated ? 8 : 0)
           | (n.muted ? 16 : 0);
}

void setNoteFlagBits(NoteEvent& n, int32_t bits)
{
    n.edited = (bits & 1) != 0;
    n.locked = (bits & 2) != 0;
    n.ghost = (bits & 4) != 0;
    n.generated = (bits & 8) != 0;
    n.muted = (bits & 16) != 0;
}

void sanitizeNote(NoteEvent& note)
{
    note.pitch = std::clamp(note.pitch, 0, 127);
    note.velocity = std::clamp(note.velocity, 1, 127);
    note.channel = clampMidiChannel(note.channel);
    note.length = sanitizeLength(note.length, kMinNoteBeats);
    note.start = sanitizeTime(note.start);
}

void sortClipNotes(std::vector<NoteEvent>& notes)
{
    // Most lists arrive in order already, and a stable sort leaves those as they are.
    if (!std::is_sorted(notes.begin(), notes.end(), clipNoteBefore))
        std::stable_sort(notes.begin(), notes.end(), clipNoteBefore);
}

void ClipData::normalize()
{
    length = sanitizeLength(length, 4.0);
    // One pass sanitises the notes (most are in range already) and notes
    // whether they are in order, as sortClipNotes would find.
    bool sorted = true;
    NoteEvent* const first = notes.data();
    NoteEvent* const past = first + notes.size();
    for (NoteEvent* n = first; n != past; ++n) {
        if (!noteInRange(*n))
            sanitizeNote(*n);
        if (n != first && clipNoteBefore(*n, n[-1]))
            sorted = false;
    }
    for (auto& b : bends) {
        b.value = std::clamp(b.value, 0, 16383);
        b.channel = clampMidiChannel(b.channel);
        b.time = sanitizeTime(b.time);
    }
    for (auto& c : ccs) {
        c.value = std::clamp(c.value, 0, 127);
        c.controller = std::clamp(c.controller, 0, 127);
        c.channel = clampMidiChannel(c.channel);
        c.time = sanitizeTime(c.time);
    }
    if (!sorted)
        std::stable_sort(notes.begin(), notes.end(), clipNoteBefore);
    std::stable_sort(bends.begin(), bends.end(),
                     [](const BendPoint& a, const BendPoint& b) { return a.time < b.time; });
    std::stable_sort(ccs.begin(), ccs.end(), [](const CcPoint& a, const CcPoint& b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.controller < b.controller;
    });
}

namespace {

const std::shared_ptr<const ClipData>& sharedEmptyData()
{
    static const std::shared_ptr<const ClipData> empty = std::make_shared<const ClipData>();
    return empty;
}

} // namespace

Clip::Clip() : data_(sharedEmptyData()) {}

Clip makeClip(ClipData data)
{
    data.normalize();
    return Clip(std::make_shared<const ClipData>(std::move(data)));
}

Clip makeEmptyClip()
{
    return Clip();
}

LayerClips makeEmptyLayerClips()
{
    return LayerClips{};
}

Clip replaceNotes(const Clip& clip, std::vector<NoteEvent> notes)
{
    const ClipData& src = clip.data();
    ClipData d;
    d.length = src.length;
    d.locked = src.locked;
    d.notes = std::move(notes);
    d.bends = src.bends;
    d.ccs = src.ccs;
    d.genVariation = src.genVariation;
    return makeClip(std::move(d));
}

std::vector<NoteEvent> notesActiveAt(const Clip& clip, double beat)
{
    std::vector<NoteEvent> out;
    for (const auto& n : clip->notes)
        if (n.start <= beat && beat < n.start + n.length)
            out.push_back(n);
    return out;
}

size_t countNotes(const std::vector<NoteEvent>& notes)
{
    return notes.size();
}

double nominalStart(const NoteEvent& note)
{
    return note.start - (note.shift + note.startOffset) / double(kTicksPerBeat);
}

double nominalLength(const NoteEvent& note)
{
    return note.length - (note.endOffset - note.startOffset) / double(kTicksPerBeat);
}

int32_t nominalVelocity(const NoteEvent& note)
{
    return note.velocity - note.velocityOffset;
}

} // namespace qv
