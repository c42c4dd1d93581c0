/*
 * Builds note commands from a read-only model. Most builders narrow the ids to editable notes,
 * compute one clamped parameter for the whole group, and hand a per-note rule to mapNoteEntries,
 * which records each note's before and after state. Creation instead resolves overlaps against
 * existing notes of the same pitch and channel through SameKeyIndex. It collects its changes to
 * those notes in a map keyed by model position and appends them after the new notes.
 */
#include "editing/NoteEditCommands.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace qv::editor {

namespace {

// Overlap tests of new against existing notes allow for rounding of this size.
constexpr double kOverlapEpsilon = 1e-12;

constexpr const char* kCreateName = "Create notes";
constexpr const char* kMoveName = "Move notes";
constexpr const char* kResizeName = "Resize notes";
constexpr const char* kResizeProportionalName = "Resize notes (proportional)";
constexpr const char* kQuantizeName = "Quantize";

// Early exits go through here, so a locked or invalid case still yields a command, just one with
// no changes.
DeltaCommandPtr emptyCommand(std::string name, uint8_t mergeKind, bool mergeable)
{
    return std::make_unique<DeltaCommand>(std::move(name), mergeKind, mergeable, std::vector<NoteChange>{});
}

// The model's notes grouped by pitch and channel, each group in id order, so
// that a new note meets only its candidates and in the order the id walk would.
class SameKeyIndex {
public:
    // Counting sort: first_[k + 1] counts the notes of key k, the prefix sum turns first_[k] into
    // where key k begins in order_, and fill scatters the indices. With keys 5, 3, 5, order_
    // becomes 1, 0, 2: key 3 owns slot 0 and key 5 owns slots 1 to 2. Indices rise inside each
    // bucket because i walks the notes in order.
    explicit SameKeyIndex(const std::vector<NoteEntry>& notes)
    {
        for (const NoteEntry& e : notes)
            ++first_[key(e.note) + 1];
        for (size_t k = 1; k < first_.size(); ++k)
            first_[k] += first_[k - 1];
        order_.resize(notes.size());
        std::array<uint32_t, kKeys> fill{};
        std::copy(first_.begin(), first_.end() - 1, fill.begin());
        for (size_t i = 0; i < notes.size(); ++i)
            order_[fill[key(notes[i].note)]++] = uint32_t(i);
    }

    // Indices into the model's notes of one pitch and channel, ascending.
    std::pair<const uint32_t*, const uint32_t*> notesOf(const NoteEvent& n) const
    {
        const size_t k = key(n);
        return {order_.data() + first_[k], order_.data() + first_[k + 1]};
    }

private:
    static constexpr size_t kKeys = 128 * 16;

    // Pitch times 16 plus the clamped channel less one, both clamped so every note lands inside
    // the table; pitch 60 on the first channel gives 960.
    static size_t key(const NoteEvent& n)
    {
        return size_t(std::clamp(n.pitch, 0, 127)) * 16 + size_t(clampMidiChannel(n.channel) - 1);
    }

    std::array<uint32_t, kKeys + 1> first_{};
    std::vector<uint32_t> order_;
};

// The note a new note becomes: sanitised, edited, every other flag cleared, offsets kept.
NoteEvent asCreated(NoteEvent n)
{
    n.edited = true;
    n.locked = false;
    n.ghost = false;
    n.generated = false;
    n.muted = false;
    return n;
}

// The rule captures factor and minLength by value, so it stays usable after this function returns.
auto scaleLength(double factor, double minLength)
{
    return [factor, minLength](NoteEvent& n) { n.length = std::max(minLength, n.length * factor); };
}

// No clamping here: makeResizeNotesCommand clamps the delta beforehand, mapNotesResize passes it
// as given.
void resizeEdge(NoteEvent& n, double delta, bool leftEdge)
{
    if (leftEdge) {
        n.start += delta;
        n.length -= delta;
    } else {
        n.length += delta;
    }
}

} // namespace

std::vector<uint32_t> sortedUniqueIds(std::vector<uint32_t> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A locked clip returns before any lookup. Sorting first makes repeated ids yield one entry and
// keeps the output in id order.
std::vector<const NoteEntry*> editableNotes(const EditModel& model, const std::vector<uint32_t>& ids)
{
    std::vector<const NoteEntry*> out;
    if (model.data()->locked)
        return out;
    out.reserve(ids.size());
    for (uint32_t id : sortedUniqueIds(ids)) {
        const NoteEntry* e = model.findNote(id);
        if (e && !e->note.locked)
            out.push_back(e);
    }
    return out;
}

double snapToGrid(double value, double step)
{
    return std::round(value / step) * step;
}

DeltaCommandPtr makeCreateNotesCommand(const EditModel& model, std::vector<NoteEvent> notes, uint8_t overlapMode)
{
    const ModelData& data = *model.data();
    if (data.locked)
        return emptyCommand(kCreateName, merge_kind::kCreate, false);

    // With keep mode or an empty model there are no candidates, so the index is never built.
    const bool checkOverlaps = overlapMode != overlap_mode::kKeep && !data.notes.empty();
    std::optional<SameKeyIndex> index;
    if (checkOverlaps)
        index.emplace(data.notes);
    // Existing notes changed by earlier new notes, by model position (= id
    // order); an empty value marks a deleted note.
    std::map<uint32_t, std::optional<NoteEvent>> overrides;

    std::vector<NoteChange> changes;
    changes.reserve(notes.size());
    // Each new note sees the existing notes as already changed by the new notes before it, through
    // overrides, but never compares against those new notes themselves.
    for (NoteEvent& given : notes) {
        NoteEvent n = given;
        sanitizeNote(n);
        bool dropped = false;
        if (checkOverlaps) {
            const auto [begin, end] = index->notesOf(n);
            for (const uint32_t* it = begin; it != end; ++it) {
                const uint32_t i = *it;
                const auto found = overrides.find(i);
                if (found != overrides.end() && !found->second)
                    continue; // already deleted
                const NoteEvent existing = found != overrides.end() ? *found->second : data.notes[i].note;
                // Strict overlap with a small tolerance, so a note ending exactly where another
                // begins does not count.
                if (!(existing.start < n.start + n.length - kOverlapEpsilon
                      && n.start + kOverlapEpsilon < existing.start + existing.length))
                    continue;
                // d is how far after the new note the existing one starts; it is negative when the
                // existing note starts first.
                const double d = existing.start - n.start;
                if (existing.locked) {
                    if (n.start + kOverlapEpsilon >= existing.start) {
                        dropped = true; // starts inside a locked note
                        break;
                    }
                    // Shortening n also narrows it for the later candidates of this walk, which
                    // may then no longer overlap.
                    n.length = d; // ends where the locked note begins
                } else if (overlapMode >= overlap_mode::kReplace || std::abs(d) < kMinNoteBeats) {
                    overrides[i] = std::nullopt;
                } else if (n.start > existing.start) {
                    NoteEvent cut = existing;
                    cut.length = n.start - existing.start;
                    markEdited(cut);
                    cut.locked = false;
                    overrides[i] = cut;
                } else {
                    // Trim with the new note first: a new note at 1 of length 4 over an existing
                    // note at 3 ends at 3, with length 2.
                    n.length = d;
                }
            }
        }
        // Written negated so a NaN length is dropped too; a new note cut below kMinNoteBeats also
        // disappears here.
        if (dropped || !(n.length >= kMinNoteBeats))
            continue;
        // Id 0 with an empty before state describes a creation.
        changes.push_back({0, std::nullopt, asCreated(n)});
    }
    // The map iterates by model position, so changes to existing notes follow in id order. Before
    // is always the untouched model note; after is the final override, or nullopt for a deletion.
    for (const auto& [i, after] : overrides)
        changes.push_back({data.notes[i].id, data.notes[i].note, after});
    return std::make_unique<DeltaCommand>(kCreateName, merge_kind::kCreate, false, std::move(changes));
}

DeltaCommandPtr makeDeleteNotesCommand(const EditModel& model, const std::vector<uint32_t>& ids)
{
    const std::vector<const NoteEntry*> notes = editableNotes(model, ids);
    std::vector<NoteChange> changes;
    changes.reserve(notes.size());
    for (const NoteEntry* e : notes)
        changes.push_back({e->id, e->note, std::nullopt});
    return std::make_unique<DeltaCommand>("Delete notes", merge_kind::kDelete, false, std::move(changes));
}

DeltaCommandPtr makeMoveNotesCommand(const EditModel& model, const std::vector<uint32_t>& ids, double beatDelta,
                                     int32_t semitoneDelta)
{
    const std::vector<const NoteEntry*> notes = editableNotes(model, ids);
    if (notes.empty() || !std::isfinite(beatDelta))
        return emptyCommand(kMoveName, merge_kind::kMove, true);

    int32_t low = 127;
    int32_t high = 0;
    double earliest = notes.front()->note.start;
    for (const NoteEntry* e : notes) {
        low = std::min(low, e->note.pitch);
        high = std::max(high, e->note.pitch);
        earliest = std::min(earliest, e->note.start);
    }
    // The whole group moves by one interval, so clamping keeps its shape.
    const int32_t semitones = std::clamp(semitoneDelta, -low, 127 - high);
    // Pitches 10 and 120 with a delta of +12 give +7; an earliest start of 0.5 with a beat delta
    // of -2 gives -0.5.
    const double beats = std::max(beatDelta, -earliest);
    return mapNoteEntries(notes, kMoveName, merge_kind::kMove, true, [&](NoteEvent& n) {
        n.start += beats;
        n.pitch += semitones;
    });
}

DeltaCommandPtr makeResizeNotesCommand(const EditModel& model, const std::vector<uint32_t>& ids, double beatDelta,
                                       bool leftEdge)
{
    const std::vector<const NoteEntry*> notes = editableNotes(model, ids);
    if (notes.empty() || !std::isfinite(beatDelta))
        return emptyCommand(kResizeName, merge_kind::kResize, true);

    double delta = beatDelta;
    // The delta is narrowed note by note, so the final value fits every note. Left edge with notes
    // at 0.5 (length 1) and 2 (length 0.25) and a delta of -1: the first note limits it to -0.5,
    // which the second accepts. The right edge needs only a lower bound.
    for (const NoteEntry* e : notes) {
        if (leftEdge)
            delta = std::max(-e->note.start, std::min(e->note.length - kMinNoteBeats, delta));
        else
            delta = std::max(delta, kMinNoteBeats - e->note.length);
    }
    return mapNoteEntries(notes, kResizeName, merge_kind::kResize, true,
                          [&](NoteEvent& n) { resizeEdge(n, delta, leftEdge); });
}

DeltaCommandPtr makeResizeProportionalCommand(const EditModel& model, const std::vector<uint32_t>& ids,
                                              uint32_t anchorId, double beatDelta)
{
    const NoteEntry* anchor = model.findNote(anchorId);
    const std::vector<const NoteEntry*> notes = editableNotes(model, ids);
    // The anchor is looked up directly, not among the editable notes, so it sets the factor even
    // when locked or outside ids; it only changes when it is among them.
    if (!anchor || notes.empty() || !(anchor->note.length > 0.0) || !std::isfinite(beatDelta))
        return emptyCommand(kResizeProportionalName, merge_kind::kResize, true);

    // An anchor 2 long with a delta of -1.5 gives 0.25; a selected note 0.002 long then raises the
    // factor to kMinNoteBeats / 0.002.
    double factor = (anchor->note.length + beatDelta) / anchor->note.length;
    for (const NoteEntry* e : notes)
        factor = std::max(factor, kMinNoteBeats / e->note.length);
    return mapNoteEntries(notes, kResizeProportionalName, merge_kind::kResize, true,
                          scaleLength(factor, kMinNoteBeats));
}

DeltaCommandPtr mapNotesResize(const EditModel& model, const std::vector<uint32_t>& ids, double beatDelta,
                               bool leftEdge)
{
    return makeNoteMapCommand(model, ids, kResizeName, merge_kind::kResize, true,
                              [&](NoteEvent& n) { resizeEdge(n, beatDelta, leftEdge); });
}

DeltaCommandPtr mapNotesResizeProportional(const EditModel& model, const std::vector<uint32_t>& ids, double factor,
                                           double minLength)
{
    return makeNoteMapCommand(model, ids, kResizeProportionalName, merge_kind::kResize, true,
                              scaleLength(factor, minLength));
}

DeltaCommandPtr mapNotesSetVelocity(const EditModel& model, const std::vector<uint32_t>& ids, int32_t velocity)
{
    return makeNoteMapCommand(model, ids, "Set velocity", merge_kind::kVelocity, true,
                              [&](NoteEvent& n) { n.velocity = velocity; });
}

DeltaCommandPtr mapNotesVelocityStep(const EditModel& model, const std::vector<uint32_t>& ids, int32_t step)
{
    return makeNoteMapCommand(model, ids, "Velocity", merge_kind::kVelocity, true, [&](NoteEvent& n) {
        // Adding in 64 bits keeps an extreme step from overflowing before the clamp; velocity 120
        // with step 20 gives 127.
        n.velocity = int32_t(std::clamp<int64_t>(int64_t{n.velocity} + step, 1, 127));
    });
}

DeltaCommandPtr mapNotesTranspose(const EditModel& model, const std::vector<uint32_t>& ids, int32_t delta)
{
    return makeNoteMapCommand(model, ids, "Transpose", merge_kind::kTranspose, true, [&](NoteEvent& n) {
        // The same widening as the velocity step; pitch 120 plus 12 stops at 127, narrowing the
        // group's intervals.
        n.pitch = int32_t(std::clamp<int64_t>(int64_t{n.pitch} + delta, 0, 127));
    });
}

DeltaCommandPtr mapNotesQuantize(const EditModel& model, const std::vector<uint32_t>& ids, double grid,
                                 double strength, uint8_t mode)
{
    // A grid of 0, below 0 or not finite has no positions to snap to; it
    // would write starts that are not numbers.
    if (!(std::isfinite(grid) && grid > 0.0) || !std::isfinite(strength))
        return emptyCommand(kQuantizeName, merge_kind::kQuantize, false);

    // kStarts turns lengths off, kLengths turns starts off, and any other mode does both.
    const bool starts = mode != quantize_mode::kLengths;
    const bool lengths = mode != quantize_mode::kStarts;
    return makeNoteMapCommand(model, ids, kQuantizeName, merge_kind::kQuantize, false, [&](NoteEvent& n) {
        if (starts)
            n.start += (snapToGrid(n.start, grid) - n.start) * strength;
        if (lengths)
            n.length += (std::max(snapToGrid(n.length, grid), grid) - n.length) * strength;
    });
}

DeltaCommandPtr makeEmptyDeltaCommand(std::string name, uint8_t mergeKind)
{
    return emptyCommand(std::move(name), mergeKind, false);
}

DeltaCommandPtr makeRegenerateSelectionCommand(std::vector<NoteChange> changes)
{
    return std::make_unique<DeltaCommand>("Regenerate selection", merge_kind::kRegenerate, false, std::move(changes));
}

std::vector<const NoteEntry*> regenerableNotes(const EditModel& model, const std::vector<uint32_t>& ids)
{
    std::vector<const NoteEntry*> notes = editableNotes(model, ids);
    std::erase_if(notes, [](const NoteEntry* e) { return e->note.muted; });
    // The sort is stable, which keeps equal start and pitch in id order because the input arrives
    // ascending by id.
    std::stable_sort(notes.begin(), notes.end(), [](const NoteEntry* a, const NoteEntry* b) {
        if (a->note.start != b->note.start)
            return a->note.start < b->note.start;
        return a->note.pitch < b->note.pitch;
    });
    return notes;
}

} // namespace qv::editor
