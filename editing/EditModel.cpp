/*
 * Keeps a clip being edited as immutable, shared snapshots of notes with ids, lanes and the next
 * free id. EditModel holds the current snapshot and a version counter, and rebuilds a Clip from it
 * only when asked after a change. applyNoteChanges merges an id-sorted change list into the
 * id-sorted note list, which keeps the notes in id order, the order findNote's binary search
 * needs. modelDataFromClip numbers a clip's notes from 1 in clip order.
 */
#include "editing/EditModel.h"

#include <algorithm>
#include <limits>

namespace qv::editor {

namespace {

// nextId past an id, without wrapping to 0 at the top of the range.
uint32_t idAfter(uint32_t id)
{
    // Saturates: at the top of the range nextId stays at the maximum.
    return id == std::numeric_limits<uint32_t>::max() ? id : id + 1;
}

const ModelDataPtr& defaultModelData()
{
    // One shared empty state serves every default-constructed model.
    static const ModelDataPtr empty = makeModelData(ModelData{});
    return empty;
}

// Copies what a clip and a model state hold alike: length, lock, variation and both lanes.
template <typename To, typename From>
void copyClipFields(To& to, const From& from)
{
    to.length = from.length;
    to.locked = from.locked;
    to.genVariation = from.genVariation;
    to.bends = from.bends;
    to.ccs = from.ccs;
}

// A copy of everything but the notes.
ModelData copyWithoutNotes(const ModelData& d)
{
    ModelData out;
    copyClipFields(out, d);
    // nextId is carried over, so an id freed by a deletion is not handed out again.
    out.nextId = d.nextId;
    return out;
}

} // namespace

ModelDataPtr makeModelData(ModelData data)
{
    return std::make_shared<const ModelData>(std::move(data));
}

ModelDataPtr modelDataFromClip(const Clip& clip)
{
    const ClipData& c = clip.data();
    ModelData d;
    copyClipFields(d, c);
    d.notes.reserve(c.notes.size());
    // Numbering starts at 1 because id 0 marks a creating change; three notes get ids 1, 2 and 3,
    // and nextId becomes 4.
    uint32_t id = 1;
    for (const NoteEvent& n : c.notes)
        d.notes.push_back({id++, n});
    d.nextId = id;
    return makeModelData(std::move(d));
}

bool sameNote(const NoteEvent& a, const NoteEvent& b)
{
    // The record's own comparison covers every field, doubles compared with ==.
    return a == b;
}

bool equalNoteOffsets(const NoteEvent& a, const NoteEvent& b)
{
    return a.startOffset == b.startOffset && a.shift == b.shift && a.endOffset == b.endOffset
           && a.velocityOffset == b.velocityOffset;
}

bool NoteChange::isNoOp() const
{
    // A change with exactly one side creates or deletes a note and is never a no-op; one with
    // neither side is.
    if (before.has_value() != after.has_value())
        return false;
    return !before || sameNote(*before, *after);
}

EditModel::EditModel() : data_(defaultModelData()) {}

const NoteEntry* EditModel::findNote(uint32_t id) const
{
    const auto& notes = data_->notes;
    // The binary search relies on the notes being sorted by id.
    auto it = std::lower_bound(notes.begin(), notes.end(), id,
                               [](const NoteEntry& e, uint32_t v) { return e.id < v; });
    return it != notes.end() && it->id == id ? &*it : nullptr;
}

ModelDataPtr EditModel::withLanes(std::vector<BendPoint> bends, std::vector<CcPoint> ccs) const
{
    // The clip's own normalisation sanitises and sorts the lanes; notes are not involved.
    ClipData lanes;
    lanes.bends = std::move(bends);
    lanes.ccs = std::move(ccs);
    // Lanes go through a temporary clip so that they get the clip's own normalisation.
    lanes.normalize();

    ModelData next = copyWithoutNotes(*data_);
    next.notes = data_->notes;
    next.bends = std::move(lanes.bends);
    next.ccs = std::move(lanes.ccs);
    return makeModelData(std::move(next));
}

void EditModel::setData(ModelDataPtr data)
{
    // A null state is ignored and leaves the version unchanged.
    if (!data)
        return;
    data_ = std::move(data);
    ++version_;
    // Marks the cached clip stale so that the next snapshot() rebuilds it.
    snapshotVersion_ = kStale;
}

const Clip& EditModel::snapshot()
{
    // Unchanged since the last rebuild: the cached clip is returned.
    if (snapshotVersion_ == version_)
        return snapshot_;
    const ModelData& d = *data_;
    ClipData clip;
    copyClipFields(clip, d);
    clip.notes.reserve(d.notes.size());
    for (const NoteEntry& e : d.notes)
        clip.notes.push_back(e.note); // id order; makeClip's stable sort keeps it among full ties
    snapshot_ = makeClip(std::move(clip));
    snapshotVersion_ = version_;
    return snapshot_;
}

uint32_t EditModel::reserveIds(uint32_t n)
{
    // With nextId 10 and n 3 this returns 10 and leaves nextId at 13, saturating at the maximum;
    // the notes are unchanged, so the version and the cached clip stay.
    const uint32_t first = data_->nextId;
    if (n == 0)
        return first;
    ModelData next = copyWithoutNotes(*data_);
    next.notes = data_->notes;
    const uint64_t raised = uint64_t{first} + n;
    next.nextId = uint32_t(std::min<uint64_t>(raised, std::numeric_limits<uint32_t>::max()));
    data_ = makeModelData(std::move(next));
    return first;
}

ModelDataPtr applyNoteChanges(const ModelData& current, std::vector<NoteChange> changes, ChangeDirection direction)
{
    // Stable, so that if a list ever held two entries for one id the later
    // one decides; only one note per id is ever written.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const NoteChange& a, const NoteChange& b) { return a.id < b.id; });

    ModelData next = copyWithoutNotes(current);
    next.notes.reserve(current.notes.size() + changes.size());

    const bool forward = direction == ChangeDirection::Forward;
    auto note = current.notes.begin();
    const auto notesEnd = current.notes.end();
    for (size_t c = 0; c < changes.size(); ++c) {
        const NoteChange& change = changes[c];
        // Among entries with one id only the last is applied.
        if (c + 1 < changes.size() && changes[c + 1].id == change.id)
            continue;
        // Notes with lower ids than the change are copied unchanged, keeping the id order.
        while (note != notesEnd && note->id < change.id)
            next.notes.push_back(*note++);
        // The existing note with this id is dropped; the side below replaces it or, when absent,
        // leaves it deleted.
        if (note != notesEnd && note->id == change.id)
            ++note; // replaced by the change
        const std::optional<NoteEvent>& side = forward ? change.after : change.before;
        // No side means a delete going forward, or the removal of a created note on undo.
        if (!side)
            continue;
        NoteEntry entry{change.id, *side};
        sanitizeNote(entry.note);
        next.notes.push_back(entry);
        // Raises nextId past any id written: restoring a deleted note with id 12 while nextId is
        // 10 sets it to 13.
        if (change.id >= next.nextId)
            next.nextId = idAfter(change.id);
    }
    // Notes with ids above the last change are appended unchanged.
    next.notes.insert(next.notes.end(), note, notesEnd);
    return makeModelData(std::move(next));
}

ModelDataPtr applyNoteChanges(const EditModel& model, std::vector<NoteChange> changes, ChangeDirection direction)
{
    return applyNoteChanges(*model.data(), std::move(changes), direction);
}

std::vector<uint32_t> noteIdsInTimeOrder(const EditModel& model)
{
    const auto& notes = model.data()->notes;
    std::vector<const NoteEntry*> order;
    order.reserve(notes.size());
    for (const NoteEntry& e : notes)
        order.push_back(&e);
    // Orders by start, pitch, then channel; stable, so notes tied on all three keep id order.
    std::stable_sort(order.begin(), order.end(), [](const NoteEntry* a, const NoteEntry* b) {
        if (a->note.start != b->note.start)
            return a->note.start < b->note.start;
        if (a->note.pitch != b->note.pitch)
            return a->note.pitch < b->note.pitch;
        return a->note.channel < b->note.channel;
    });
    std::vector<uint32_t> ids;
    ids.reserve(order.size());
    for (const NoteEntry* e : order)
        ids.push_back(e->id);
    return ids;
}

} // namespace qv::editor
