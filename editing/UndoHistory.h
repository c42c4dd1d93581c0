#pragma once
// The clip editor's undo history: at most 1000 performed commands, oldest
// first, with a cursor that separates the done commands from the redo tail.
// Groups bracket several executed commands into one undo step; a merge-allowing
// push may fold into the last command until the merge barrier is set.

#include "editing/EditCommands.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv::editor {

class UndoHistory {
public:
    static constexpr uint64_t kDefaultCapacity = 1000;

    // Performs a command and records it; false (the model untouched) when the
    // command is missing or empty, or when it would take the model's notes,
    // bend points or controller points past kMaxClipEvents (it is then
    // performed, taken back and dropped).
    bool execute(EditModel& model, EditCommandPtr command, bool allowMerge);
    // Records an already performed command, discarding the redo tail.
    void push(EditCommandPtr command, bool allowMerge);

    void beginGroup(std::string name);
    // Closes the innermost group; a group with something in it becomes one
    // command of the enclosing group, or one history entry.
    void endGroup();

    // Both close every open group first, then step; false when there is nothing to step over.
    bool undo(EditModel& model);
    bool redo(EditModel& model);

    bool canUndo() const { return cursor_ > 0; }
    bool canRedo() const { return cursor_ < commands_.size(); }
    // Commands held, done and undone.
    size_t size() const { return commands_.size(); }
    // Commands currently done.
    uint64_t cursor() const { return cursor_; }
    const EditCommand& command(size_t index) const { return *commands_[index]; }
    size_t openGroups() const { return groups_.size(); }

    bool mergeBarrier() const { return mergeBarrier_; }
    // Set to end a run of merging commands (the next merge-allowing push appends).
    void setMergeBarrier(bool barrier) { mergeBarrier_ = barrier; }

private:
    struct Group {
        std::string name;
        std::unique_ptr<CompoundCommand> compound;
    };

    void closeAllGroups();

    std::deque<EditCommandPtr> commands_;
    uint64_t cursor_ = 0;
    uint64_t capacity_ = kDefaultCapacity;
    bool mergeBarrier_ = true;
    std::vector<Group> groups_;
};

} // namespace qv::editor
