#pragma once
// Undoable commands on the edit model. A builder reads the model and returns a
// command; nothing changes until the undo history performs it. After the first
// perform, perform and undo alternate and always reproduce the same states.

#include "editing/EditModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::editor {

class EditCommand {
public:
    virtual ~EditCommand() = default;

    virtual void perform(EditModel& model) = 0;
    virtual void undo(EditModel& model) = 0;
    // Tries to absorb the command that follows this one; on success the
    // caller destroys next. Commands do not merge unless they say so.
    virtual bool tryMerge(EditCommand& next);
    virtual std::string name() const { return name_; }
    // True when performing would change nothing.
    virtual bool isEmpty() const = 0;

protected:
    explicit EditCommand(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

using EditCommandPtr = std::unique_ptr<EditCommand>;

// Families of note edits; only commands of one family merge.
namespace merge_kind {
inline constexpr uint8_t kCreate = 0;
inline constexpr uint8_t kDelete = 1;
inline constexpr uint8_t kMove = 2;
inline constexpr uint8_t kResize = 3;
inline constexpr uint8_t kVelocity = 4;
inline constexpr uint8_t kTranspose = 5;
inline constexpr uint8_t kQuantize = 6;
inline constexpr uint8_t kLock = 8;
inline constexpr uint8_t kDuplicate = 9;
inline constexpr uint8_t kMute = 10;
inline constexpr uint8_t kPaste = 11;
inline constexpr uint8_t kBendShape = 20;
inline constexpr uint8_t kRegenerate = 24; // chord edit, dice, region
inline constexpr uint8_t kSlice = 29;
inline constexpr uint8_t kGlue = 30;
} // namespace merge_kind

// A list of note changes. Entries with id 0 create notes; they get fresh ids
// on the first perform and keep them through every redo.
class DeltaCommand : public EditCommand {
public:
    // Sanitises every present side and drops the entries that change nothing.
    DeltaCommand(std::string name, uint8_t mergeKind, bool mergeable, std::vector<NoteChange> changes);

    void perform(EditModel& model) override;
    void undo(EditModel& model) override;
    // Absorbs a later command of the same kind over the same notes whose
    // before sides are this command's after sides; this one keeps its before
    // sides, so one undo reverts both.
    bool tryMerge(EditCommand& next) override;
    bool isEmpty() const override;

    uint8_t mergeKind() const { return mergeKind_; }
    bool mergeable() const { return mergeable_; }
    bool idsAssigned() const { return idsAssigned_; }
    const std::vector<NoteChange>& changes() const { return changes_; }

private:
    uint8_t mergeKind_;
    bool mergeable_;
    std::vector<NoteChange> changes_;
    bool idsAssigned_ = false;
};

// Several commands as one undo step: performed in order, undone in reverse.
class CompoundCommand : public EditCommand {
public:
    explicit CompoundCommand(std::string name, std::vector<EditCommandPtr> children = {});

    void add(EditCommandPtr command);

    void perform(EditModel& model) override;
    void undo(EditModel& model) override;
    bool isEmpty() const override;

    const std::vector<EditCommandPtr>& children() const { return children_; }

private:
    std::vector<EditCommandPtr> children_;
};

// Replaces the bend and controller lanes whole; notes are untouched. The old
// lanes are captured on the first perform.
class LaneCommand : public EditCommand {
public:
    // changed 0 marks a command whose lanes equal the current ones (empty).
    LaneCommand(std::string name, std::vector<BendPoint> newBends, std::vector<CcPoint> newCcs, int32_t changed);

    void perform(EditModel& model) override;
    void undo(EditModel& model) override;
    bool isEmpty() const override { return changed_ == 0; }

    const std::vector<BendPoint>& newBends() const { return newBends_; }
    const std::vector<CcPoint>& newCcs() const { return newCcs_; }

private:
    std::vector<BendPoint> newBends_;
    std::vector<BendPoint> oldBends_;
    std::vector<CcPoint> newCcs_;
    std::vector<CcPoint> oldCcs_;
    int32_t changed_;
    bool captured_ = false;
};

} // namespace qv::editor
