// The piano roll's keyboard shortcuts: tools, fit and zoom, undo and redo,
// selection keys, the clipboard and the note commands on the selection.

#include "editing/NoteEditCommands.h"
#include "ui/clip_editor/NoteTools.h"
#include "ui/clip_editor/PianoRollView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace qv::ui {

namespace {

constexpr double zoomMargin = 16.0;          // pixels around the selection on Shift+F
constexpr double nearestReach = 1.0 / 64.0;  // Alt+Up/Down looks this far from the anchor's start
constexpr double nudgeBeats = 1.0 / 96.0;    // Alt+Left/Right
constexpr double shortestChop = 1.0 / 960.0; // Ctrl+E leaves no piece shorter
constexpr double glueAnyGap = 1e9;           // Ctrl+J joins across any gap
// A pasted note must start at least this far before the clip's end, or it is dropped.
constexpr double pasteEndSlack = 1e-9;
// A fourth digit starts a new number, so typing 1, 2, 7 and then 6 leaves "6".
constexpr int typedDigitsMax = 3;

// The key's code with letters in upper case.
int keyCodeOf(const juce::KeyPress& key)
{
    // Lowers the letter case, so 'z' and 'Z' both match the checks below.
    const int code = key.getKeyCode();
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}

// Maps a tool letter to the tool number setTool takes, with 0 as the pointer; any other key gives
// -1.
int toolOfKey(int code)
{
    switch (code) {
    case 'V': return 0;
    case 'B': return 1;
    case 'E': return 2;
    case 'K': return 3;
    case 'G': return 4;
    case 'M': return 5;
    default: return -1;
    }
}

} // namespace

// Tests run in a fixed order and the first match wins. Tool letters and F come before the model
// check, so they work with no clip open. Returning false hands the key back to JUCE.
bool PianoRollView::keyPressed(const juce::KeyPress& press)
{
    const int code = keyCodeOf(press);
    const juce::ModifierKeys mods = press.getModifiers();
    const bool ctrl = mods.isCommandDown();
    const bool shift = mods.isShiftDown();
    const bool alt = mods.isAltDown();
    const bool plain = !mods.isAnyModifierKeyDown();
    const bool up = code == juce::KeyPress::upKey;
    const bool down = code == juce::KeyPress::downKey;
    const bool left = code == juce::KeyPress::leftKey;
    const bool right = code == juce::KeyPress::rightKey;

    // Only Ctrl keeps a letter from choosing a tool, so Ctrl+V, Ctrl+E and the like reach the
    // commands below, while Shift+V or Alt+V still choose a tool.
    if (!ctrl && toolOfKey(code) >= 0) {
        setTool(toolOfKey(code));
        return true;
    }
    if (code == 'F' && !ctrl) {
        if (shift)
            zoomToSelection();
        else
            fitClip();
        return true;
    }
    // Everything below needs a model, a history and a selection; without them the key is passed
    // on.
    if (model == nullptr || history == nullptr || selection == nullptr)
        return false;

    const std::vector<uint32_t>& ids = selection->ids();
    const bool selected = !ids.empty();
    const double step = gridSnapStep(gridIndex);

    // The key counts as handled even when there is nothing to undo or redo; the views refresh only
    // when something changed.
    if (ctrl && code == 'Z' && !shift) {
        if (history->undo(*model))
            afterUndoRedo();
        return true;
    }
    if (ctrl && (code == 'Y' || (code == 'Z' && shift))) {
        if (history->redo(*model))
            afterUndoRedo();
        return true;
    }
    if (ctrl && code == 'A') {
        if (shift) {
            // Ctrl+Shift+A replaces the selection with the ids editor::unselectedNoteIds returns.
            changeSelection(editor::unselectedNoteIds(*model, *selection, false, true));
        } else {
            std::vector<uint32_t> all;
            for (const editor::NoteEntry& entry : model->data()->notes)
                if (!entry.note.ghost)
                    all.push_back(entry.id);
            changeSelection(std::move(all));
        }
        return true;
    }
    if (alt && !ctrl && (up || down)) {
        selectNearestNote(up);
        return true;
    }
    // Copy and cut need a selection, or the clipboard is left as it is. Cut copies first, then
    // deletes through the history, so the delete can be undone.
    if (ctrl && !alt && (code == 'C' || code == 'X')) {
        if (selected) {
            clipboard = editor::copyNotesToClipboard(*model, ids);
            if (code == 'X')
                runCommand(editor::makeDeleteNotesCommand(*model, ids));
        }
        return true;
    }
    if (ctrl && !alt && code == 'V') {
        pasteNotes();
        return true;
    }
    if (ctrl && !shift && !alt && code == 'D') {
        if (!selected)
            return false;
        duplicateNotes();
        return true;
    }
    const bool deleteKey = code == juce::KeyPress::deleteKey;
    const bool backspace = code == juce::KeyPress::backspaceKey;
    // While digits are typed, Backspace removes the last digit and deletes no notes; this test
    // must come before the delete keys.
    if (plain && backspace && typedVelocity.isNotEmpty()) {
        typedVelocity = typedVelocity.dropLastCharacters(1);
        return true;
    }
    if (plain && (deleteKey || backspace)) {
        if (!selected)
            return false;
        return runCommand(editor::makeDeleteNotesCommand(*model, ids));
    }
    if (ctrl && !alt && code == 'E') {
        if (!selected)
            return false;
        // Shift doubles the chop length: with a 1/4-beat grid, Ctrl+Shift+E chops every half beat.
        return runCommand(makeChopNotesCommand(*model, ids, shift ? 2.0 * step : step, shortestChop));
    }
    if (ctrl && !alt && !shift && code == 'J') {
        if (!selected)
            return false;
        return runCommand(makeGlueNotesCommand(*model, ids, glueAnyGap));
    }
    if (ctrl && !alt && !shift && code == 'U') {
        if (!selected)
            return false;
        return runCommand(editor::mapNotesQuantize(*model, ids, step, 1.0, editor::quantize_mode::kStarts));
    }
    if (ctrl && !alt && !shift && (up || down)) {
        if (!selected)
            return false;
        // Each press steps every selected velocity by one, up or down.
        return runCommand(editor::mapNotesVelocityStep(*model, ids, up ? 1 : -1));
    }
    // Digits build a velocity only while notes are selected; Shift does not stop them.
    if (!ctrl && !alt && selected && code >= '0' && code <= '9') {
        if (typedVelocity.length() >= typedDigitsMax)
            typedVelocity.clear();
        typedVelocity << juce::String::charToString(static_cast<juce::juce_wchar>(code));
        return true;
    }
    if (plain && code == juce::KeyPress::returnKey && typedVelocity.isNotEmpty()) {
        // Clamped to the MIDI range: "0" becomes 1 and "300" becomes 127. The typed digits are
        // cleared even when the selection has gone.
        const int velocity = std::clamp(typedVelocity.getIntValue(), 1, 127);
        typedVelocity.clear();
        if (!selected)
            return false;
        return runCommand(editor::mapNotesSetVelocity(*model, ids, velocity));
    }

    // Any other key ends a typed velocity.
    typedVelocity.clear();

    if (alt && !shift && !ctrl && (left || right)) {
        if (!selected)
            return false;
        return runCommand(editor::makeMoveNotesCommand(*model, ids, left ? -nudgeBeats : nudgeBeats, 0));
    }
    // Up or Down moves one semitone, Shift+Up or Shift+Down an octave.
    if (!ctrl && !alt && (up || down)) {
        if (!selected)
            return false;
        // The whole selection moves as far as its highest or lowest editable note can go.
        int32_t delta = (up ? 1 : -1) * (shift ? 12 : 1);
        const auto editable = editor::editableNotes(*model, ids);
        if (!editable.empty()) {
            int32_t hi = editable.front()->note.pitch;
            int32_t lo = hi;
            for (const editor::NoteEntry* entry : editable) {
                hi = std::max(hi, entry->note.pitch);
                lo = std::min(lo, entry->note.pitch);
            }
            // E.g. with the highest editable note at 120, Shift+Up asks for 12 but gets 7; with no
            // editable notes the delta passes on as asked.
            if (delta > 127 - hi)
                delta = 127 - hi;
            else if (delta < -lo)
                delta = -lo;
            // At the edge nothing moves; the key is used all the same.
            if (delta == 0)
                return true;
        }
        return runCommand(editor::mapNotesTranspose(*model, ids, delta));
    }
    if (!ctrl && !alt && (left || right)) {
        if (!selected)
            return false;
        // Plain Left and Right move by the grid step; Alt gives the finer nudge above.
        return runCommand(editor::makeMoveNotesCommand(*model, ids, left ? -step : step, 0));
    }
    return false;
}

// Returns true even when the history makes no change, so the key counts as handled. After a real
// edit the selection is pruned against the model before the views refresh.
bool PianoRollView::runCommand(editor::EditCommandPtr command)
{
    if (history->execute(*model, std::move(command), false)) {
        selection->prune(*model);
        afterEdit();
    }
    return true;
}

// Repaints only the velocity lane and the grid; the grid's index is invalidated so it is rebuilt
// from the new selection.
void PianoRollView::changeSelection(std::vector<uint32_t> ids)
{
    selection->set(std::move(ids));
    velocityLane.repaint();
    grid.invalidateIndex();
    grid.repaint();
}

// With no selection this fits the whole clip; with no bounds it does nothing. Clearing showsFit
// keeps a later resize from undoing the zoom.
void PianoRollView::zoomToSelection()
{
    if (model == nullptr || selection == nullptr || selection->empty()) {
        fitClip();
        return;
    }
    const std::optional<editor::SelectionBounds> bounds = editor::selectionBounds(*model, *selection);
    if (!bounds)
        return;
    showsFit = false;
    view.zoomToBeats(bounds->start, bounds->end, zoomMargin);
    view.zoomToRows(editor::rowOfPitch(rows, bounds->highPitch), editor::rowOfPitch(rows, bounds->lowPitch));
    syncTransform();
}

// The anchor is the first id in the selection. Candidates must lie strictly above or below it and
// start within 1/64 beat of it. E.g. with the anchor at pitch 60, beat 1.0, and notes at 64 at
// beat 1.0 and 62 at beat 1.01, Alt+Up picks 62, as 0.01 is within reach and 2 semitones beat 4.
void PianoRollView::selectNearestNote(bool above)
{
    if (selection->empty())
        return;
    const editor::NoteEntry* anchor = model->findNote(selection->ids().front());
    if (anchor == nullptr)
        return;

    // Smallest pitch step first, then the nearer start; notes come in id
    // order, so a full tie keeps the earlier note.
    const editor::NoteEntry* best = nullptr;
    int32_t bestStep = 0;
    double bestDistance = 0.0;
    for (const editor::NoteEntry& entry : model->data()->notes) {
        if (entry.id == anchor->id || entry.note.ghost)
            continue;
        const int32_t step = above ? entry.note.pitch - anchor->note.pitch : anchor->note.pitch - entry.note.pitch;
        const double distance = std::abs(entry.note.start - anchor->note.start);
        if (step <= 0 || distance > nearestReach)
            continue;
        if (best == nullptr || step < bestStep || (step == bestStep && distance < bestDistance)) {
            best = &entry;
            bestStep = step;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        return;
    selection->selectOnly(best->id);
    velocityLane.repaint();
    grid.invalidateIndex();
    grid.repaint();
}

// Pastes at the end of the selection, else at the playhead wrapped into the clip, else at beat 0,
// then snaps if snap is on. E.g. playhead 9.5 in an 8-beat clip gives beat 1.5.
void PianoRollView::pasteNotes()
{
    const editor::ModelData& data = *model->data();
    double position = 0.0;
    if (const auto bounds = editor::selectionBounds(*model, *selection))
        position = bounds->end;
    else if (playhead >= 0.0 && data.length > 0.0)
        position = std::fmod(playhead, data.length);
    position = std::max(0.0, position);
    const double step = gridSnapStep(gridIndex);
    if (snapOn && step > 0.0)
        position = editor::snapToGrid(position, step);

    std::vector<NoteEvent> notes;
    for (NoteEvent n : clipboard.notes) {
        n.start += position;
        // Each clipboard note is shifted by the paste position; notes out of the MIDI pitch range
        // or starting at or after the clip's end are dropped.
        if (n.pitch >= 0 && n.pitch <= 127 && n.start < data.length - pasteEndSlack)
            notes.push_back(n);
    }
    std::vector<editor::NoteChange> changes;
    // The create command sorts out overlaps by trimming, and its changes are rewrapped as one
    // Paste step. In a locked clip, or with nothing left to paste, the list stays empty.
    if (!data.locked && !notes.empty())
        changes = editor::makeCreateNotesCommand(*model, std::move(notes), editor::overlap_mode::kTrim)->changes();
    auto command = std::make_unique<editor::DeltaCommand>("Paste", editor::merge_kind::kPaste, false,
                                                          std::move(changes));
    // Goes straight to the history instead of through runCommand, so the selection is not pruned
    // here.
    if (history->execute(*model, std::move(command), false))
        afterEdit();
}

// Copies the selection to start right where it ends: notes at 0–1 and 1.5–2 span 2 beats, so the
// copies start at 2 and 3.5. Copies starting at or after the clip's end are skipped, and a locked
// clip yields an empty change list that still runs through runCommand.
void PianoRollView::duplicateNotes()
{
    const editor::ModelData& data = *model->data();
    std::vector<editor::NoteChange> changes;
    if (!data.locked) {
        std::vector<const editor::NoteEntry*> found;
        // The ids are sorted and made unique first, so a repeated id is not copied twice.
        for (const uint32_t id : editor::sortedUniqueIds(selection->ids()))
            if (const editor::NoteEntry* entry = model->findNote(id))
                found.push_back(entry);
        if (!found.empty()) {
            double first = found.front()->note.start;
            double last = found.front()->note.start + found.front()->note.length;
            for (const editor::NoteEntry* entry : found) {
                first = std::min(first, entry->note.start);
                last = std::max(last, entry->note.start + entry->note.length);
            }
            const double span = last - first;
            // Copies as they are: locked sources too, no overlap resolution.
            for (const editor::NoteEntry* entry : found) {
                NoteEvent copy = entry->note;
                copy.start += span;
                if (!(copy.start < data.length))
                    continue;
                copy.edited = true;
                copy.locked = false;
                copy.ghost = false;
                copy.generated = false;
                copy.muted = false;
                changes.push_back({0, std::nullopt, copy});
            }
        }
    }
    runCommand(std::make_unique<editor::DeltaCommand>("Duplicate", editor::merge_kind::kDuplicate, false,
                                                      std::move(changes)));
}

} // namespace qv::ui
