#pragma once
// The command of a live parameter tweak: the open layer was regenerated and
// some of the model's notes give way to new ones. Consecutive tweaks merge
// into one undo step, so one undo returns to the notes before the whole run.

#include "editing/EditCommands.h"
#include "editing/EditModel.h"

#include <vector>

namespace qv::editor {

// True when a note starting here starts inside a clip of this length.
inline bool isStartInsideClip(double clipLength, double start)
{
    return start >= 0.0 && start < clipLength;
}

class LiveRegenCommand : public EditCommand {
public:
    // removed: the notes the tweak takes out, with their ids; added: the notes
    // it puts in, id 0 until the first perform numbers them. Both are
    // sanitised here, as the model will hold them.
    LiveRegenCommand(std::vector<NoteEntry> removed, std::vector<NoteEntry> added);

    // The first perform gives the new notes fresh ids, kept through every redo.
    void perform(EditModel& model) override;
    void undo(EditModel& model) override;
    // Absorbs the next tweak of the run when every note it removes that this
    // one added is still exactly as added. Notes added here and removed there
    // leave both lists.
    bool tryMerge(EditCommand& next) override;
    bool isEmpty() const override { return removed_.empty() && added_.empty(); }

    // One deletion per removed note, then one creation per added note, in list order.
    std::vector<NoteChange> toChanges() const;

    const std::vector<NoteEntry>& removed() const { return removed_; }
    const std::vector<NoteEntry>& added() const { return added_; }
    bool performed() const { return performed_; }

private:
    std::vector<NoteEntry> removed_;
    std::vector<NoteEntry> added_;
    bool performed_ = false;
};

} // namespace qv::editor
