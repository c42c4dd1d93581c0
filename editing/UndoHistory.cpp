#include "editing/UndoHistory.h"

namespace qv::editor {

namespace {

struct EventCounts {
    size_t notes = 0;
    size_t bends = 0;
    size_t ccs = 0;
};

EventCounts eventCounts(const ModelData& data)
{
    return {data.notes.size(), data.bends.size(), data.ccs.size()};
}

// A list that grew past the limit (one already past it may still shrink).
bool grewPastClipLimit(const EventCounts& before, const EventCounts& after)
{
    const auto grewPast = [](size_t was, size_t now) { return now > was && now > kMaxClipEvents; };
    return grewPast(before.notes, after.notes) || grewPast(before.bends, after.bends)
           || grewPast(before.ccs, after.ccs);
}

} // namespace

bool UndoHistory::execute(EditModel& model, EditCommandPtr command, bool allowMerge)
{
    if (!command || command->isEmpty())
        return false;
    const EventCounts before = eventCounts(*model.data());
    command->perform(model);
    // A clip never holds more events than its readers take back: a command
    // that would take a list past the limit is taken back and dropped.
    if (grewPastClipLimit(before, eventCounts(*model.data()))) {
        command->undo(model);
        return false;
    }
    if (!groups_.empty())
        groups_.back().compound->add(std::move(command)); // no merging inside groups
    else
        push(std::move(command), allowMerge);
    return true;
}

void UndoHistory::push(EditCommandPtr command, bool allowMerge)
{
    if (!command)
        return;
    commands_.erase(commands_.begin() + std::ptrdiff_t(cursor_), commands_.end());

    if (allowMerge && !mergeBarrier_ && cursor_ > 0) {
        EditCommand& last = *commands_.back();
        if (last.tryMerge(*command)) {
            if (last.isEmpty()) {
                commands_.pop_back();
                --cursor_;
            }
            return; // the offered command is destroyed; the barrier stays clear
        }
    }

    commands_.push_back(std::move(command));
    ++cursor_;
    mergeBarrier_ = !allowMerge;
    while (commands_.size() > capacity_) {
        commands_.pop_front();
        --cursor_;
    }
}

void UndoHistory::beginGroup(std::string name)
{
    auto compound = std::make_unique<CompoundCommand>(name);
    groups_.push_back({std::move(name), std::move(compound)});
}

void UndoHistory::endGroup()
{
    if (groups_.empty())
        return;
    std::unique_ptr<CompoundCommand> compound = std::move(groups_.back().compound);
    groups_.pop_back();
    if (compound->isEmpty())
        return; // nothing happened inside it
    // Its children were performed as they were executed; it is recorded, not run again.
    if (!groups_.empty())
        groups_.back().compound->add(std::move(compound));
    else
        push(std::move(compound), false);
}

void UndoHistory::closeAllGroups()
{
    while (!groups_.empty())
        endGroup();
}

bool UndoHistory::undo(EditModel& model)
{
    // An open group's children are already done in the model; recording them
    // first keeps the history in step with it.
    closeAllGroups();
    if (cursor_ == 0)
        return false;
    --cursor_;
    commands_[cursor_]->undo(model);
    mergeBarrier_ = true;
    return true;
}

bool UndoHistory::redo(EditModel& model)
{
    closeAllGroups();
    if (cursor_ >= commands_.size())
        return false;
    commands_[cursor_]->perform(model);
    ++cursor_;
    mergeBarrier_ = true;
    return true;
}

} // namespace qv::editor
