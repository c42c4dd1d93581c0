#pragma once

// The component that holds the clip editor of the open layer. It owns the
// edit state of the open clip (edit model, note-edit history, selection) and
// the piano roll that edits it, and three panels that the editor window shows
// in its own layout: the melody form bar and the chord palette (in the loop
// view) and the clip bar (at the right end of the idea bar).
//
// The host is the only place where the edit model changes: every edit runs as
// a command on the host's history, after which the host refreshes the view and
// hands the new clip to the editor through `onClipChanged`. It never talks to
// the processor; what it needs from outside arrives through the callbacks the
// editor installs. Message thread only.

#include "editing/BendEditOptions.h"
#include "editing/DiceHost.h"
#include "editing/ChordBlock.h"
#include "editing/ChordBlocks.h"
#include "editing/ChordEdit.h"
#include "editing/ChordToneSpans.h"
#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/MidiSetup.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"
#include "ui/clip_editor/ClipBar.h"
#include "ui/clip_editor/ClipDragHandle.h"
#include "ui/clip_editor/PianoRollView.h"
#include "ui/clip_editor/ShapeBendPanel.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/layer_panels/MelodyShapeBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

// The status line's report of an applied chord edit: chords rewritten and
// locked notes kept, then the blocks lost at the clip end and the unknown
// chords skipped when there are any.
juce::String chordEditStatusText(const editor::ChordApplyStats& stats, int dropped);

class ClipEditorHost : public juce::Component {
public:
    ClipEditorHost();
    ~ClipEditorHost() override;

    void paint(juce::Graphics& g) override;
    // The piano roll over the whole host.
    void resized() override;

    // Opens a layer's clip: the loop's four clips, the song settings (key,
    // scale, time signature, the layer's lock and the off flags), the
    // effective tempo, the layer's MIDI channel and the bend settings. Starts
    // a fresh model (ids 1..N in clip order), history and selection.
    // The last compose seed chooses the dice's figure limit.
    void openClip(LayerId layer, const std::array<OptionalClip, kNumLayers>& clips, const SongSettings& settings,
                  double effectiveTempo, int channel, const engine::BendSettings& bend, uint32_t composeSeed = 0);

    // After an executed, undone or redone command: refreshes the view and the
    // padlock and, with a clip open, hands the model's snapshot to
    // `onClipChanged`.
    void commitEdit();

    // The transport position in beats of the clip (negative: none). Each lane
    // repaints only when its own value changes.
    void setPlayhead(double beat);

    // The MIDI channel drawn notes get, clamped to 1..16.
    void setDefaultChannel(int channel);

    // Shows the melody form state in the form bar, editable only while a clip
    // is open and neither the clip nor its layer is locked.
    void setMelodyShape(const MelodyShapeState& state);

    // The chord-tone segments of the Chords clip over the open clip, for a
    // Bass, Arp or Melody clip; none otherwise.
    void updatePatternGuides();

    // The clip bar's padlock on when the clip is locked, or has notes and
    // every one is locked; set without notification.
    void refreshStatus();

    // Locks or unlocks the selected notes, or every note of the clip, as one
    // undoable command, and says what happened in the status.
    void lockNotes(bool lock, bool wholeClip);

    // Stores the text and passes it through the clip bar to the status line.
    void setStatus(const juce::String& text);
    void clearStatus();

    // ---- Shape bend and the dice ------------------------------------------
    // Shows a fresh shape-bend panel in a call-out box at the piano roll's
    // Shape bend button (needs a display; nothing happens without one).
    void openShapeBend();
    // Writes the panel's bends onto the selected notes as one undoable step
    // and commits the clip once when it changed anything.
    void applyShapeBend(const editor::BendEditOptions& options);
    // The dice: new notes for the selected ones as one undoable step.
    void regenerateNow();
    // ---- The chord side: chord row, palette, chord edits, audition -------
    // What the ruler's chord row and the palette show: the blocks of the
    // Chords clip (editable only while Chords is open), the key, and the
    // block selection carried over by block start.
    void refreshChordView();
    // The palette's custom chord from the first selected block, and the six
    // toolbar buttons enabled by whether their operation would change anything.
    void refreshChordTools();
    // A palette toolbar action on the selected blocks (every block without a
    // selection), applied as a chord edit.
    void chordTool(ChordToolbarAction action);
    // Applies a new block list to the Chords clip as one "Chord edit" command
    // and reports the outcome in the status; `dropped` is the number of
    // blocks the edit lost at the clip end.
    void applyChordEdit(const std::vector<editor::ChordBlock>& newBlocks, int dropped);
    // Sounds a chord (from root + 48, velocity 90) while pressed: at least
    // 150 ms, at most 4000 ms. A press ends the chord that sounds.
    void auditionChord(const theory::ChordSpec& chord, bool down);
    // Note-offs for the sounding chord; cancels every stop scheduled before.
    void stopAudition();
    // Ends every audition note the clip editor holds: the chord and the
    // keyboard's key. For the editor going away.
    void endAuditions();
    // The beats the piano roll's magnet pulls to: note starts of the other
    // layers and both ends of the chord tone spans.
    std::vector<double> magnetTargets(const LayerClips& clips, LayerId layer) const;

    // ---- Callbacks the editor installs ------------------------------------
    std::function<void(LayerId, const Clip&)> onClipChanged;            // after every committed edit
    std::function<void(int pitch, int velocity, bool noteOn)> onAuditionNote;
    std::function<LayerClipRefs()> loopClipsProvider;                   // the loop's clips, null where none
    std::function<ClipDragHandle::Payload()> getDragPayload;            // the drag-out file of the open layer
    // The dice's judges of a candidate note list for the open layer: whether
    // the loop stays acceptable, and its score.
    std::function<bool(LayerId, const std::vector<NoteEvent>&)> acceptCandidate;
    std::function<double(LayerId, const std::vector<NoteEvent>&)> scoreCandidate;
    // Relays of the melody form bar's five change callbacks.
    std::function<void(int letter, const std::optional<gen::LetterShape>&)> onLetterShape;
    std::function<void(gen::PlayStyle)> onPlayStyle;
    std::function<void(int letter, bool locked)> onLetterCurveLock;
    std::function<void(gen::FormPreset)> onFormPreset;
    std::function<void(const std::string&)> onFormText;
    std::function<editor::ChordApplyContext()> chordApplyContextProvider; // what a chord edit needs
    std::function<void(const editor::ChordApplyStats&)> onChordApplyStats; // after every applied chord edit

    DismissingCallOut shapeBendCallOut; // the shape-bend panel while it is open

    // ---- Edit state and panels, in construction order ---------------------
    editor::EditModel model;
    editor::UndoHistory history;
    editor::NoteSelection selection;
    MelodyShapeBar shapeBar;     // the melody form bar, shown in the loop view
    Clip chordsClip;             // the Chords clip as it was when the clip was opened
    ChordPalettePanel palette;   // shown in the loop view
    std::vector<editor::ChordBlock> blocks;   // of the Chords layer, as last built while it was open
    std::int32_t paletteKey = -1;             // the key last given to the palette; -1: none yet
    theory::ScaleId paletteScale = 0;
    std::vector<int> auditionPitches;         // the chord sounding, empty when idle
    std::int32_t auditionGeneration = 0;      // raised by every press and stop; cancels scheduled stops
    juce::uint32 auditionPressTime = 0;       // millisecond counter at the press
    PianoRollView view;
    ClipBar clipBar;             // shown at the right end of the idea bar

    std::int32_t loopBars = 4;
    bool clipOpen = false;            // a clip was opened; stays true once it was
    LayerId openLayer = LayerId::Chords;
    std::int32_t key = 0;             // 0..11
    theory::ScaleId scale = 0;
    bool layerLocked = false;         // the open layer is locked in the song settings
    double tempo = 120.0;             // effective tempo
    double bendRange = 2.0;           // semitones of the open layer's channel
    juce::String status;              // the last status text
    double beatsPerBar = 4.0;
    LayerClips loopClips = makeEmptyLayerClips(); // as opened; switched-off layers other than Chords empty
    std::vector<editor::ChordToneSpan> chordSpans; // of the Chords clip; none while Chords is open

    bool layerOff = false;        // the open layer is switched off (the editor notes it)
    MelodyShapeState shapeState;  // the form state last given

    editor::DiceHost dice;                // seed, recent results and loop of the dice
    std::vector<std::int32_t> mpeChannels; // the MPE member channels while MPE is on; empty otherwise

private:
    // Whether the clip is locked in the model.
    bool modelLocked() const;
    // Connects the view's Shape bend and dice buttons.
    void wireBendAndDice();
    // The dice and the shape bend take the opened loop and bend settings.
    void openBendAndDice(const SongSettings& settings, const engine::BendSettings& bend, uint32_t composeSeed);
    // Runs `stopAudition` after the delay unless the host is gone or the
    // audition moved on (another press or stop) by then.
    void scheduleAuditionStop(int delayMs);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClipEditorHost)
};

} // namespace qv::ui
