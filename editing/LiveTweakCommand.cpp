/*
 * Records one live parameter tweak as an undoable swap of notes, removed entries and added
 * entries, each turned into a NoteChange and applied by id. The first perform hands fresh ids to
 * new notes, so every redo recreates them under the same ids, and undo replays the same changes
 * backward. Consecutive performed tweaks fold into one command.
 */
#include "editing/LiveTweakCommand.h"

#include <algorithm>

namespace qv::editor {

namespace {

void sanitizeEntries(std::vector<NoteEntry>& entries)
{
    for (NoteEntry& e : entries)
        sanitizeNote(e.note);
}

// The entries ordered by id, for lookups by id.
std::vector<const NoteEntry*> byId(const std::vector<NoteEntry>& entries)
{
    // Holds pointers into entries, valid only while that vector is left untouched.
    std::vector<const NoteEntry*> out;
    out.reserve(entries.size());
    for (const NoteEntry& e : entries)
        out.push_back(&e);
    std::sort(out.begin(), out.end(), [](const NoteEntry* a, const NoteEntry* b) { return a->id < b->id; });
    return out;
}

const NoteEntry* findById(const std::vector<const NoteEntry*>& sorted, uint32_t id)
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), id,
                               [](const NoteEntry* e, uint32_t v) { return e->id < v; });
    return it != sorted.end() && (*it)->id == id ? *it : nullptr;
}

} // namespace

LiveRegenCommand::LiveRegenCommand(std::vector<NoteEntry> removed, std::vector<NoteEntry> added)
    : EditCommand("Tweak parameters"), removed_(std::move(removed)), added_(std::move(added))
{
    sanitizeEntries(removed_);
    sanitizeEntries(added_);
}

std::vector<NoteChange> LiveRegenCommand::toChanges() const
{
    std::vector<NoteChange> changes;
    changes.reserve(removed_.size() + added_.size());
    // A removed note is a deletion forward and a recreation backward; an added note is the
    // reverse.
    for (const NoteEntry& e : removed_)
        changes.push_back({e.id, e.note, std::nullopt});
    for (const NoteEntry& e : added_)
        changes.push_back({e.id, std::nullopt, e.note});
    return changes;
}

void LiveRegenCommand::perform(EditModel& model)
{
    // Ids are assigned on the first perform only, so redo after undo reuses them.
    if (!performed_) {
        const auto fresh = uint32_t(
            std::count_if(added_.begin(), added_.end(), [](const NoteEntry& e) { return e.id == 0; }));
        if (fresh > 0) {
            uint32_t next = model.reserveIds(fresh);
            for (NoteEntry& e : added_)
                if (e.id == 0)
                    e.id = next++;
        }
        performed_ = true;
    }
    model.setData(applyNoteChanges(model, toChanges(), ChangeDirection::Forward));
}

void LiveRegenCommand::undo(EditModel& model)
{
    model.setData(applyNoteChanges(model, toChanges(), ChangeDirection::Backward));
}

bool LiveRegenCommand::tryMerge(EditCommand& next)
{
    auto* later = dynamic_cast<LiveRegenCommand*>(&next);
    if (!later || !performed_ || !later->performed_)
        return false;

    // The members change only in the final two assignments, so every early return leaves this
    // command as it was.
    const std::vector<const NoteEntry*> mine = byId(added_);
    std::vector<uint32_t> takenOut; // ids the next tweak removes
    takenOut.reserve(later->removed_.size());
    std::vector<NoteEntry> removed = removed_;
    for (const NoteEntry& gone : later->removed_) {
        takenOut.push_back(gone.id);
        const NoteEntry* ours = findById(mine, gone.id);
        if (!ours) {
            removed.push_back(gone); // a note from before the run
            continue;
        }
        if (!sameNote(ours->note, gone.note))
            return false; // changed in between: the run cannot be folded
    }
    std::sort(takenOut.begin(), takenOut.end());

    std::vector<NoteEntry> added;
    added.reserve(added_.size() + later->added_.size());
    // A note this run added and the next tweak removed leaves both lists: we add 7, the next
    // removes 7 and adds 9, and the merge adds only 9.
    for (const NoteEntry& e : added_)
        if (!std::binary_search(takenOut.begin(), takenOut.end(), e.id))
            added.push_back(e);
    added.insert(added.end(), later->added_.begin(), later->added_.end());

    removed_ = std::move(removed);
    added_ = std::move(added);
    return true;
}

} // namespace qv::editor
