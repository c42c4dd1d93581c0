// The editor's side of the clip editor: storing an edited clip, audition
// notes from the piano keyboard and the chords, the loop's clips for the
// ghost notes, and the chord edits' setting and aftermath.

#include "ui/shell/QuorvandelEditor.h"

#include "plugin/ClipModel.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cstddef>

namespace qv {

void QuorvandelEditor::clipEdited(LayerId layer, const Clip& clip)
{
    // Stored and published without a change message: the panels stay as they
    // are, and so does the clip editor's own note-edit history.
    qvProcessor.setLayerClip(layer, clip);

    // A switched-off layer no longer fits the loop it was made for.
    markStaleOffLayers();

    // The edit offers Follow; the offer before it is kept for a chord edit to put back.
    savedFollowTarget = followTarget;
    followTarget.pending = true;
    followTarget.editedLayer = static_cast<std::uint8_t>(layerIndex(layer));
    ++followTarget.editCount;
    followTarget.lastEditMs = ui::platform().millisecondCounterHiRes();
    refreshFollowButton();

    // Note edits end the loop-level undo.
    if (!undoStack.empty() || !redoStack.empty()) {
        undoStack.clear();
        redoStack.clear();
    }
    controlBar.undoButton.setEnabled(false);
    controlBar.redoButton.setEnabled(false);
}

void QuorvandelEditor::auditionNote(int pitch, int velocity, bool noteOn)
{
    if (!qvProcessor.auditionToMidi.load())
        return;
    const auto layer = static_cast<std::size_t>(std::clamp(currentLayer, 0, kNumLayers - 1));
    const int channel = clampMidiChannel(qvProcessor.routing.channel[layer]);
    QuorvandelProcessor::AuditionEvent event;
    event.status = static_cast<std::uint8_t>((noteOn ? 0x90 : 0x80) + channel - 1);
    event.data1 = static_cast<std::uint8_t>(std::clamp(pitch, 0, 127));
    event.data2 = static_cast<std::uint8_t>(noteOn ? std::clamp(velocity, 1, 127) : 0);
    event.duration = 0; // the keyboard sends its own note-off
    qvProcessor.pushAuditionEvent(event);
}

LayerClipRefs QuorvandelEditor::loopClipRefs() const
{
    const Project& project = qvProcessor.project;
    LayerClipRefs refs{};
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        const OptionalClip& clip = project.clips[i];
        // Chords shows also while it is off; the other layers do not.
        if (clip && (i == kChords || !project.settings.off[i]))
            refs[i] = &*clip;
    }
    return refs;
}

editor::ChordApplyContext QuorvandelEditor::chordApplyContext() const
{
    editor::ChordApplyContext context;
    context.settings = qvProcessor.project.settings;
    context.chords = qvProcessor.project.layerParams.chords;
    context.tolerance = editor::kChordGroupTolerance;
    return context;
}

void QuorvandelEditor::chordEditApplied()
{
    followTarget = savedFollowTarget;
    refreshFollowButton();
}

} // namespace qv
