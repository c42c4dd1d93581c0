// The Reset button: after the user confirms, a default project (keeping the
// name and the tempo) replaces the loop, and the loop undo is emptied, since
// the reset itself cannot be undone. Routing, bend and Part settings, tempo
// sync, the MIDI options and the memory of earlier loops stay.

#include "ui/shell/ConfirmDialog.h"
#include "ui/shell/QuorvandelEditor.h"

#include <utility>

namespace qv {

void QuorvandelEditor::resetToInit()
{
    // The dialog is a child of the editor, whose own transform already applies
    // the interface scale: scaling its sizes again would draw it 2.25 times as
    // large at 150 %, so it is shown at 100 % inside the scaled window.
    ui::ConfirmDialog::show(
        *this, "Reset to init state",
        "Clear the loop and put every setting back to its default? This cannot be undone.", "Reset", "Cancel",
        100, [editor = juce::Component::SafePointer<QuorvandelEditor>(this)](bool confirmed) {
            if (editor == nullptr || !confirmed)
                return;
            QuorvandelEditor& e = *editor;
            const Project& current = e.qvProcessor.project;
            Project fresh;
            fresh.name = current.name;
            fresh.settings.tempo = current.settings.tempo;

            e.undoStack.clear();
            e.redoStack.clear();
            e.resetRhythmStates();
            e.curveLocks = {};
            e.qvProcessor.lastSeed = 0;
            e.refreshUndoRedo();
            e.qvProcessor.setProject(std::move(fresh));
            e.showStatus("Reset to init state", true);
        });
}

} // namespace qv
