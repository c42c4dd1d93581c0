#pragma once
// The piano roll's selection: note ids of the open clip. It never changes the
// model; after every edit, undo and redo the owner prunes ids of notes that
// no longer exist.

#include "editing/EditModel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::editor {

class NoteSelection {
public:
    // Ascending (unsigned), no duplicates, never 0.
    const std::vector<uint32_t>& ids() const { return ids_; }
    // Rises by one with every change of the ids, so views can tell a changed selection.
    uint64_t version() const { return version_; }
    bool empty() const { return ids_.empty(); }

    bool contains(uint32_t id) const;
    // Replaces the selection (sorted, duplicates and 0 dropped); the version
    // rises only when the ids actually change.
    void set(std::vector<uint32_t> ids);
    // Exactly this note; 0 empties the selection.
    void selectOnly(uint32_t id);
    // No ids; the version rises only when there were some.
    void clear();
    // Drops ids the model no longer holds; true when any was dropped.
    bool prune(const EditModel& model);

private:
    std::vector<uint32_t> ids_;
    uint64_t version_ = 0;
};

// The extent of the selected notes that exist: earliest start, latest end, pitch range.
struct SelectionBounds {
    double start = 0.0;
    double end = 0.0;
    int32_t lowPitch = 0;
    int32_t highPitch = 0;
};

// Ids of the model's notes not in the selection, ascending; hidden (ghost) and
// locked notes only when asked for.
std::vector<uint32_t> unselectedNoteIds(const EditModel& model, const NoteSelection& selection, bool includeHidden,
                                        bool includeLocked);

// Empty when no selected id exists in the model.
std::optional<SelectionBounds> selectionBounds(const EditModel& model, const NoteSelection& selection);

} // namespace qv::editor
