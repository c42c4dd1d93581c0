/*
 * Implements the undoable commands. DeltaCommand holds note changes keyed by id: on its first
 * perform it reserves ids for the entries that create notes, then perform and undo apply the list
 * forward or backward through applyNoteChanges, and tryMerge folds a later command of the same
 * kind into it. CompoundCommand performs its children in order and undoes them in reverse.
 * LaneCommand swaps whole bend and controller lanes and captures the old ones on its first
 * perform.
 */
#include "editing/EditCommands.h"

#include <algorithm>

namespace qv::editor {

namespace {

void sortById(std::vector<NoteChange>& changes)
{
    // Sorting both lists by id lets tryMerge pair the entries of two commands position by
    // position.
    std::sort(changes.begin(), changes.end(), [](const NoteChange& a, const NoteChange& b) { return a.id < b.id; });
}

} // namespace

bool EditCommand::tryMerge(EditCommand&)
{
    return false;
}

// ---------------------------------------------------------------------------

DeltaCommand::DeltaCommand(std::string name, uint8_t mergeKind, bool mergeable, std::vector<NoteChange> changes)
    : EditCommand(std::move(name)), mergeKind_(mergeKind), mergeable_(mergeable), changes_(std::move(changes))
{
    // Sanitising first means the no-op test below compares the notes as they will be stored.
    for (NoteChange& c : changes_) {
        if (c.before)
            sanitizeNote(*c.before);
        if (c.after)
            sanitizeNote(*c.after);
    }
    std::erase_if(changes_, [](const NoteChange& c) { return c.isNoOp(); });
}

void DeltaCommand::perform(EditModel& model)
{
    // Ids are assigned once, so a redo after an undo recreates the notes under the same ids and
    // later commands naming them still match; with nextId 10, two creating entries get 10 and 11.
    if (!idsAssigned_) {
        const auto fresh = uint32_t(std::count_if(changes_.begin(), changes_.end(),
                                                  [](const NoteChange& c) { return c.id == 0; }));
        if (fresh > 0) {
            uint32_t next = model.reserveIds(fresh);
            for (NoteChange& c : changes_)
                if (c.id == 0)
                    c.id = next++;
        }
        idsAssigned_ = true;
    }
    model.setData(applyNoteChanges(model, changes_, ChangeDirection::Forward));
}

void DeltaCommand::undo(EditModel& model)
{
    model.setData(applyNoteChanges(model, changes_, ChangeDirection::Backward));
}

bool DeltaCommand::isEmpty() const
{
    return std::all_of(changes_.begin(), changes_.end(), [](const NoteChange& c) { return c.isNoOp(); });
}

bool DeltaCommand::tryMerge(EditCommand& next)
{
    auto* later = dynamic_cast<DeltaCommand*>(&next);
    // Both commands must have been performed, since an unassigned id 0 cannot be paired, and must
    // touch the same number of notes.
    if (!later || !mergeable_ || !later->mergeable_ || mergeKind_ != later->mergeKind_ || !idsAssigned_
        || !later->idsAssigned_ || changes_.size() != later->changes_.size())
        return false;

    std::vector<NoteChange> merged = changes_;
    std::vector<NoteChange> theirs = later->changes_;
    sortById(merged);
    sortById(theirs);
    for (size_t i = 0; i < merged.size(); ++i) {
        NoteChange& mine = merged[i];
        const NoteChange& other = theirs[i];
        // Each pair must be the same note, with the later before side exactly equal to this after
        // side; on any mismatch nothing has been changed, because the work is done on copies.
        if (mine.id != other.id || !mine.after || !other.before || !sameNote(*mine.after, *other.before))
            return false;
        // The earlier before side stays and the later after side is taken: two moves by one beat
        // become one change of two beats from the original.
        mine.after = other.after;
    }
    // The merge is committed only after every pair has matched.
    changes_ = std::move(merged);
    return true;
}

// ---------------------------------------------------------------------------

CompoundCommand::CompoundCommand(std::string name, std::vector<EditCommandPtr> children)
    : EditCommand(std::move(name)), children_(std::move(children))
{
}

void CompoundCommand::add(EditCommandPtr command)
{
    // A null command is ignored, so children never holds null.
    if (command)
        children_.push_back(std::move(command));
}

void CompoundCommand::perform(EditModel& model)
{
    for (auto& child : children_)
        child->perform(model);
}

void CompoundCommand::undo(EditModel& model)
{
    // Reverse order lets each child undo on the state it produced.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        (*it)->undo(model);
}

bool CompoundCommand::isEmpty() const
{
    // A compound with no children counts as empty.
    return std::all_of(children_.begin(), children_.end(), [](const EditCommandPtr& c) { return c->isEmpty(); });
}

// ---------------------------------------------------------------------------

LaneCommand::LaneCommand(std::string name, std::vector<BendPoint> newBends, std::vector<CcPoint> newCcs,
                         int32_t changed)
    : EditCommand(std::move(name)), newBends_(std::move(newBends)), newCcs_(std::move(newCcs)), changed_(changed)
{
}

void LaneCommand::perform(EditModel& model)
{
    // The old lanes are read from the model at the first perform only, so every redo and undo
    // swaps the same two lane sets.
    if (!captured_) {
        oldBends_ = model.data()->bends;
        oldCcs_ = model.data()->ccs;
        captured_ = true;
    }
    model.setData(model.withLanes(newBends_, newCcs_));
}

void LaneCommand::undo(EditModel& model)
{
    model.setData(model.withLanes(oldBends_, oldCcs_));
}

} // namespace qv::editor
