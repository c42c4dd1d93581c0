#pragma once

// The piano-roll editor of the open clip: a toolbar over the ruler with its
// chord row, the keyboard beside the note grid (with the chord-tone overlay
// on top), the velocity lane, the bend and controller lane and the minimap.
// The view lays them out, keeps the state they share (zoom and scroll,
// visible pitch rows, grid, snap, fold and lane settings) and relays their
// events to its owner, the clip editor host, which owns the edit state and
// hands the view its addresses. Its keyboard shortcuts (PianoRollKeys.cpp)
// run the note commands on the selection through the host's undo history.
// Message thread only.

#include "editing/ChordBlock.h"
#include "editing/EditModel.h"
#include "editing/NoteClipboard.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "editing/ViewTransform.h"
#include "plugin/LayerId.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"
#include "ui/clip_editor/BendCcLane.h"
#include "ui/clip_editor/ChordToneOverlay.h"
#include "ui/clip_editor/NoteGridView.h"
#include "ui/clip_editor/PatternGuide.h"
#include "ui/clip_editor/PianoKeyboard.h"
#include "ui/clip_editor/PianoRollMinimap.h"
#include "ui/clip_editor/RulerStrip.h"
#include "ui/clip_editor/VelocityLane.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv::ui {

// One grid value of the toolbar's grid box: its label and the note value it
// stands for (denominator and rate modifier, 0 plain or 2 triplet).
struct GridSnapRow {
    const char* label;
    int32_t denominator;
    uint8_t modifier;
};

// The grid box's items 1..6 in order.
inline constexpr std::array<GridSnapRow, 6> GridSnapTable{{
    {"1/4", 4, 0},
    {"1/8", 8, 0},
    {"1/16", 16, 0},
    {"1/32", 32, 0},
    {"1/8T", 8, 2},
    {"1/16T", 16, 2},
}};

// The step in beats of a row of GridSnapTable (the index clamped to the table).
double gridSnapStep(int32_t gridIndex);

class PianoRollView : public juce::Component {
public:
    PianoRollView();
    ~PianoRollView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The piano roll's shortcuts; false lets the key travel on to the parents.
    bool keyPressed(const juce::KeyPress& press) override;

    // After every model change: rows, content length, padlock, transform and
    // the sub-views' repaint (nothing without a model).
    void refresh();
    // Fits the whole clip now when the view has a model and a size, else at
    // the next refresh or layout that finds them.
    void requestFit();
    // The tool settings into the grid, the ruler and both lanes.
    void pushToolState();
    // The visible pitch rows for the fold mode, key and scale.
    void rebuildRows();
    // Copies `view` into every sub-view, then reports it.
    void syncTransform();
    // Selects tool t: 0 Pointer, 1..5 Draw, Erase, Slice, Glue, Mute.
    void setTool(int t);
    // Zooms to the whole clip and fits the rows.
    void fitClip();
    // Fits the used pitch rows, or centres pitch 60 when there are no notes.
    void fitRows();
    // The key and scale of the chord names in the ruler.
    void setChordNaming(int key, theory::ScaleId scale);
    // The chord-tone segments shown by the overlay.
    void setPatternGuides(std::vector<PatternGuide> guides);
    // After an executed edit: refresh, then report it.
    void afterEdit();
    // After undo or redo: prune the selection, refresh, then report it.
    void afterUndoRedo();
    // Zooms to the selected notes; without a model or selection fits the
    // whole clip in time and the used rows.
    void zoomToSelection();
    // Selects the nearest note above (or below) the note of the lowest
    // selected id among the notes starting within 1/64 beat of it.
    void selectNearestNote(bool above);
    // Pastes the clipboard after the selection, else at the playhead, else at 0.
    void pasteNotes();
    // Copies the selected notes to just after the selection's span.
    void duplicateNotes();
    // The padlock's enable, state, icon and tooltip for the selection.
    void updateLockButton();
    // True when at least one of the ids names a note and every note found is
    // locked; false without a model or ids.
    bool notesAllLocked(const std::vector<uint32_t>& ids) const;
    // True when the clip has notes and every one is locked.
    bool notesAllLocked() const;

    // The captions of the two lane boxes as paint sets them: "Velocity" and
    // the lower lane's name, in the 11 px interface font, left-aligned.
    std::vector<TextLine> captionLines() const;

    std::function<void()> onEdited; // an edit was executed, undone or redone
    std::function<void(int pitch, int velocity, bool noteOn)> onKeyboardNote;
    std::function<void(double beat)> onSeek;
    std::function<void(const editor::ViewTransform&)> onViewChanged;
    std::function<void(const RulerLoop&)> onLoopChanged;
    std::function<void()> onShapeBend;
    std::function<void()> onRegenerateSelection;
    std::function<void(bool lock)> onLockSelection;
    std::function<void(bool lock)> onLockClip;
    std::function<void(const std::vector<editor::ChordBlock>&, int dropped)> onBlocksEdited;
    std::function<void(const theory::ChordSpec&, bool down)> onAuditionChord;
    std::function<void(const std::vector<int>&)> onChordSelectionChanged;

    editor::EditModel* model = nullptr;
    editor::UndoHistory* history = nullptr;
    editor::NoteSelection* selection = nullptr;
    editor::NoteClipboard clipboard;
    juce::String typedVelocity;
    double playhead = -1.0; // negative: none
    editor::ViewTransform view;
    editor::PitchRows rows;
    uint8_t foldMode = 0; // 0 Off, 1 Scale, 2 Used
    LayerId openLayer = LayerId::Arp;
    int32_t key = 0;
    int32_t defaultChannel = 1;
    int32_t gridIndex = 2;
    int32_t laneKind = 0; // 0 Pitch bend, 1 CC 1, 2 CC 11, 3 CC 74
    theory::ScaleId scale = 0;
    double beatsPerBar = 4.0;
    bool snapOn = true;
    bool scaleLock = false;
    bool magnetOn = false;
    bool fitPending = true;
    // The view still shows the whole clip as last fitted: set by every fit,
    // cleared by a zoom or scroll of the user. While set, a change of the
    // grid's width fits again.
    bool showsFit = false;
    std::vector<double> magnetTargets; // sorted beats
    juce::Rectangle<int> velocityCaptionArea;
    juce::Rectangle<int> laneCaptionArea;

    std::array<std::unique_ptr<IconButton>, 6> toolButtons; // Pointer, Draw, Erase, Slice, Glue, Mute
    juce::TextButton foldButton{"Fold: Off"};
    juce::TextButton scaleLockButton{"Scale"};
    IconButton snapButton;
    IconButton magnetButton;
    IconButton fitButton;
    IconButton shapeBendButton;
    IconButton regenerateButton;
    IconButton lockButton;
    juce::Label keyLabel;
    juce::ComboBox gridBox;
    juce::ComboBox laneBox;

    RulerStrip ruler;
    PianoKeyboard keyboard;
    NoteGridView grid;
    ChordToneOverlay overlay;
    VelocityLane velocityLane;
    BendCcLane laneView;
    PianoRollMinimap minimap;

private:
    void layoutToolbar(int width, int toolbarHeight);
    void cycleFold();
    void padlockClicked();
    // Executes a command without merging; when executed, prunes the selection
    // and runs afterEdit. The key counts as used either way.
    bool runCommand(editor::EditCommandPtr command);
    // Stores a selection made by a key and repaints what shows it.
    void changeSelection(std::vector<uint32_t> ids);

    bool inLayout = false;    // resized is placing the sub-views
    double fittedWidth = 0.0; // the grid's width at the last fit

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PianoRollView)
};

} // namespace qv::ui
