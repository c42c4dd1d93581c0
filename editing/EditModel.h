#pragma once
// The edit model: the clip open in the clip editor, held as an immutable state
// in which every note carries an id. Ids survive edits, so commands, the
// selection and the views address notes by id, never by position. No state is
// changed in place: an edit computes a new ModelData and installs it whole.

#include "plugin/ClipModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv::editor {

// One note of the model. The id is 1 or more inside a model; 0 only inside a
// command that has not run yet (a note still to be created).
struct NoteEntry {
    uint32_t id = 0;
    NoteEvent note;
};

struct ModelData {
    double length = 4.0;
    bool locked = false;
    uint32_t genVariation = 0;
    std::vector<NoteEntry> notes; // ascending id, ids unique
    std::vector<BendPoint> bends; // sanitised, by time
    std::vector<CcPoint> ccs;     // sanitised, by time then controller
    uint32_t nextId = 1;          // above every id ever written into the model
};

using ModelDataPtr = std::shared_ptr<const ModelData>;

ModelDataPtr makeModelData(ModelData data);

// The state of a freshly opened clip: its notes in clip order numbered 1..N,
// nextId N + 1, the lanes, length, lock and variation copied.
ModelDataPtr modelDataFromClip(const Clip& clip);

// All fields equal: times as doubles (a NaN equals nothing), pitch, velocity,
// channel, the five flags and the four offsets.
bool sameNote(const NoteEvent& a, const NoteEvent& b);
// Only the start offset, shift, end offset and velocity offset compared.
bool equalNoteOffsets(const NoteEvent& a, const NoteEvent& b);

// One note's change inside a note command. Id 0 stands for a note still to be
// created; the command gives it a fresh id when it first runs.
struct NoteChange {
    uint32_t id = 0;
    std::optional<NoteEvent> before; // absent: the command creates the note
    std::optional<NoteEvent> after;  // absent: the command deletes the note

    // Both sides absent, or both present and the same note.
    bool isNoOp() const;
};

enum class ChangeDirection : uint8_t { Forward, Backward };

class EditModel {
public:
    // A default state (length 4, unlocked, no events, nextId 1), version 0.
    EditModel();

    const ModelDataPtr& data() const { return data_; }
    // Counts installed states; never reset.
    uint64_t version() const { return version_; }

    // The note of an id, or null; valid while the current state is installed.
    const NoteEntry* findNote(uint32_t id) const;

    // The current state with these lanes (sanitised and sorted) in place of its own. Not installed.
    ModelDataPtr withLanes(std::vector<BendPoint> bends, std::vector<CcPoint> ccs) const;

    // Installs a state, raises the version and marks the snapshot stale. A null state is ignored.
    void setData(ModelDataPtr data);

    // The model as a clip (ids dropped), rebuilt only after a change.
    const Clip& snapshot();

    // Hands out n consecutive fresh ids and returns the first. The notes do
    // not change, so neither the version nor the snapshot does.
    uint32_t reserveIds(uint32_t n);

private:
    static constexpr uint64_t kStale = ~uint64_t{0};

    ModelDataPtr data_;
    uint64_t version_ = 0;
    Clip snapshot_;
    uint64_t snapshotVersion_ = kStale;
};

// The state after applying each change's after side (forward) or before side
// (backward) in one merge walk over the id-ordered notes. Present sides are
// sanitised; nextId rises above every id written. Not installed.
ModelDataPtr applyNoteChanges(const ModelData& current, std::vector<NoteChange> changes, ChangeDirection direction);
ModelDataPtr applyNoteChanges(const EditModel& model, std::vector<NoteChange> changes, ChangeDirection direction);

// Every note id ordered by start, pitch, channel; full ties stay in id order.
std::vector<uint32_t> noteIdsInTimeOrder(const EditModel& model);

} // namespace qv::editor
