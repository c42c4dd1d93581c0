#pragma once

// The plug-in's editor window. It owns every panel, builds them in a fixed
// order, connects their callbacks to its own operations, lays them out,
// paints the window background, the rounded frame and the footer, shows the
// one status line, and runs a 33 ms timer for the delayed operations, the
// tempo display, the play state and the playhead.
//
// Two faces: in the Hub role (and any role that is not a Part role) the full
// composer; in a Part role only the Part view, across the whole window.
//
// The editor never edits the processor's project in place: loop operations
// copy it, change the copy and commit it; settings outside the project are
// written straight into the processor. Message thread only. Time, the mouse
// and keyboard state, dialogs and locations are read through ui::platform().

#include "compose/FollowTarget.h"
#include "plugin/LayerId.h"
#include "plugin/PluginRole.h"
#include "plugin/Project.h"
#include "plugin/processor/QuorvandelProcessor.h"
#include "theory/pool/PoolQuery.h"
#include "theory/pool/RhythmIdea.h"
#include "ui/clip_editor/ClipEditorHost.h"
#include "ui/import/ImportGlue.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/LayerRail.h"
#include "ui/layer_panels/LoopView.h"
#include "ui/layer_panels/MelodyParamsPanel.h"
#include "ui/layer_panels/TweakRow.h"
#include "ui/shell/ComposeDock.h"
#include "ui/shell/ControlBar.h"
#include "ui/shell/FollowButton.h"
#include "ui/shell/PartView.h"
#include "ui/shell/SettingsFile.h"
#include "ui/shell/SettingsPopup.h"
#include "ui/toolkit/LabeledBar.h"
#include "ui/toolkit/LedValueButton.h"
#include "ui/toolkit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::engine {
struct LayerRegenRequest;
struct RepitchResult;
}

namespace qv {

class QuorvandelEditor : public juce::AudioProcessorEditor,
                         public juce::DragAndDropContainer,
                         public juce::FileDragAndDropTarget,
                         public juce::ChangeListener,
                         public juce::Timer {
public:
    // A layer's present rhythm as a pool-style idea, the clip it belongs to,
    // and whether the user pinned it.
    struct LayerRhythmState {
        pool::RhythmIdea idea;
        std::optional<Clip> clip;
        bool pinned = false;
    };

    // A drag on the footer bars: one undo step per gesture.
    struct BarGesture {
        bool active = false;
        Project baseline;                                  // the project when the gesture began
        std::array<std::optional<Clip>, kNumLayers> lastResult; // the clips the last move committed
        juce::uint32 lastMoveMs = 0;                       // millisecond counter at the last move
    };

    // A drag on a tweak knob of one layer.
    struct TweakGesture {
        bool active = false;
        std::uint8_t layer = 0; // LayerId
        Project baseline;
        std::optional<Clip> lastResult; // the layer's clip after the last move
    };

    // How often the timer started an automatic Follow and a delayed
    // regeneration.
    struct TimerRuns {
        std::int32_t follow = 0;
        std::int32_t regeneration = 0;
    };

    // Resize limits, in unscaled editor pixels.
    static constexpr int kMinWidth = 1120;
    static constexpr int kMinHeight = 760;
    static constexpr int kMaxWidth = 2400;
    static constexpr int kMaxHeight = 1400;

    explicit QuorvandelEditor(QuorvandelProcessor& owner);
    ~QuorvandelEditor() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Every change message of the processor: the Hub view re-reads everything
    // and drops a pending Follow; a Part role only updates its view.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // The 33 ms tick (public so that tests drive it by hand).
    void timerCallback() override;

    // Shows a text in the status line. A held text is protected for 5000 ms,
    // during which texts that are not held are dropped; a text equal to the
    // shown one changes nothing.
    void showStatus(const juce::String& text, bool hold);
    // Shows the Hub view or the Part view for the processor's role.
    void updateRoleView();
    // Gives the processor a new role and group (nothing when both are
    // unchanged), republishes, and shows the matching view.
    void setRoleAndGroup(PluginRole role, const juce::String& groupName);
    // numerator x 4 / denominator of the song's time signature, at least 1;
    // 4 when the denominator is not positive.
    double beatsPerBar() const;
    // Per layer: Follow leaves it alone (locked in the song settings, its clip
    // locked, or switched off; Chords is never off).
    std::array<bool, kNumLayers> followExclusions() const;
    // Every layer's rhythm record back to its default, and the recent picks
    // and the press count emptied.
    void resetRhythmStates();

    // ---- Refresh (keeps the panels in step with the processor) ---------------
    // Re-reads every control from the processor.
    void refreshAll();
    // Makes a layer (clamped to 0..3) the current one and reopens its clip.
    void selectLayer(int layer);
    // Opens the current layer in the clip editor with the processor's loop.
    void syncClipEditor();
    // The hidden Melody panel's copies and the melody quick bar's knobs.
    void refreshParamsPanels();
    // Applies an edit to the processor's layer parameters, stored silently:
    // no publication, no undo step, no change message.
    void editLayerParams(const std::function<void(builder::LayerParams&)>& edit);
    // Off flags, stale marks, enabling and the off look of the current layer.
    void refreshLayerRail();
    void refreshIdeaBar();
    void refreshFollowButton();
    void refreshUndoRedo();
    void refreshControlBar();
    // The current layer's macro knobs, tweak row, quick bar and Apply bar, the
    // footer bars, the loop title and the melody form bar, from the processor.
    void refreshLayerBars();
    // The macro knobs' waiting marks and visibility, and the Apply bar.
    void refreshMacroKnobs();
    // The layer's clip has notes, neither it nor the layer is locked, and the
    // layer is not switched off (Chords never is).
    static bool layerEditable(const Project& project, LayerId layer);
    // The loop view's bottom line: the key, the recognised progression preset
    // and the loop length ("C major  -  I-V-vi-IV  -  4 bars").
    static juce::String loopTitle(const Project& project);
    // The processor's routing becomes the state and the loop is published.
    void applyRouting(const ui::RoutingState& state);
    // The melody form bar's relays and the clip editor's dice hooks.
    void wireBars();
    void plugRegenHooks();

    // ---- The frame of a loop operation and the loop undo ---------------------
    // The loop undo and redo lists keep this many projects.
    static constexpr std::size_t kMaxLoopUndo = 8;
    // Marks Bass, Arp and Melody stale while the processor's song settings
    // have them switched off; Chords is never marked.
    void markStaleOffLayers();
    // Appends a copy of `before` to the undo list (its oldest dropped beyond
    // kMaxLoopUndo) and empties the redo list; first marks the off layers
    // stale when `markOff`. With `restoresMeter`, undoing the step also
    // brings back the time signature and loop bars, and redoing it the later ones.
    void pushUndoSnapshot(const Project& before, bool markOff, bool restoresMeter = false);
    // Hands a copy to the processor (published, change message) and updates
    // the undo and redo buttons.
    void commitProject(const Project& project);
    // The clip stored for a layer after an engine made it: the layer's tweak
    // of `project` applied on top of the clip's un-humanized notes.
    static Clip finishLayerClip(const Project& project, LayerId layer, const Clip& clip);
    // The dice's test: the loop with the layer's notes replaced fails no more
    // critic checks than the processor's loop.
    bool acceptCandidate(LayerId layer, const std::vector<NoteEvent>& notes) const;
    // The total score (0..100) of the processor's loop with the layer's notes
    // replaced; an absent clip counts as an empty 4-beat clip.
    double scoreCandidate(LayerId layer, const std::vector<NoteEvent>& notes) const;
    // "Composed: score " and the score rounded (halves to even), with a note
    // when the loop is very close to an earlier one.
    static juce::String composedStatus(double score, bool novel);

    // ---- Operations behind the panels' callbacks ------------------------------
    void compose();
    void variation();
    void follow();
    void undoLoop();
    void redoLoop();
    void regenerateLayer(LayerId layer);
    void macroMoved(LayerId layer, int knob, double value);
    void applyKnobs(LayerId layer, bool withFollowers);
    void setLayerEnabled(LayerId layer, bool off);
    void setLayerMute(int layer, bool on);
    void setLayerSolo(int layer, bool on);
    void setLayerLock(int layer, bool locked);
    // Dice (0), Similar (1) or Mutate (2) on the current layer, from the
    // process's pattern pool or from the one given (null: not loaded).
    void rhythmIdea(int mode);
    void rhythmIdea(int mode, const pool::PoolIndex* pool);
    void pinRhythm(bool pin);
    // "Bass: new rhythm, score 80", " + followers" before the score when
    // other layers got new notes too.
    static juce::String rhythmIdeaStatus(LayerId layer, int mode, bool withFollowers, double score);
    void chooseMelodyTriplets(int item);
    void chooseMelodySpice(int item);
    void melodyParamsChanged(const gen::MelodyGenParams& params);
    void melodyPostParamsChanged(const gen::MelodyPostParams& params);
    // editLayerParams on the melody generator parameters; the hidden Melody
    // panel then takes a copy of the result.
    void editMelodyParams(const std::function<void(gen::MelodyGenParams&)>& edit);
    // Rewrites the articulation of the Melody clip as it was before the last
    // play style; one loop undo step, and Follow offered.
    void applyPlayStyle(gen::PlayStyle style);
    // Footer bar 0 Energy, 1 Swing, 2 Humanize moved to a value 0..1.
    void footerBarMoved(int bar, double value);
    void beginTweakGesture(LayerId layer);
    void tweakMoved(LayerId layer, ui::TweakKnob knob, double value);
    void endTweakGesture(LayerId layer);
    void setStrumDirection(LayerId layer, editor::TweakStrumDir direction);
    // Moves every note and the progression to a new key (0..11) and scale;
    // one loop undo step, even when nothing moves.
    void changeKeyScale(int key, theory::ScaleId scale);
    void setKeyScaleLock(bool on);
    void openTonicMenu(juce::Component& anchor);
    void openScaleMenu(juce::Component& anchor);
    void playToggled(bool on);
    void syncToggled(bool on);
    void tempoChosen(double bpm);
    void loopBarsChosen(int bars);
    // The loop length (snapped to 1, 2, 4, 8, 16) into the song settings in
    // place, for the next Compose, with its held status; nothing published.
    void storeLoopBars(int bars);
    // The Part view's settings, clamped, into the processor; a Part's
    // playback takes them at once.
    void storePartSettings(const PartSettings& settings);
    // A Part's dice: a re-roll request for its layer queued in the group.
    void requestPartReroll();
    // A Hub's handling of the queued requests, in order: the layer's
    // variation counter moves by the delta, then the layer is regenerated.
    void applyRerollRequests(const std::vector<engine::RerollRequest>& requests);
    void openSettings();
    // The settings popup filled from the processor without notifications and
    // its callbacks connected to the editor (each does nothing once the
    // editor is gone); openSettings shows it in a call-out box.
    void fillSettingsPopup(ui::SettingsPopup& popup);
    // Which layers sound: "Chords on, Bass off, ..." and, while the group has
    // more than one Hub, their count.
    juce::String audibleLayersText() const;
    // Dismisses the open settings call-out, if any; it no longer uses the
    // editor's look-and-feel.
    void closeSettings();

    // ---- Layer switching, Follow, the melody re-tune, rhythm records ----------
    // The pinned pool rhythm handed to an engine for each layer, or null.
    using PinnedEntries = std::array<const pool::PoolEntry*, kNumLayers>;
    // Re-tunes the Melody clip to the shape curves of one letter (0, 1, 2 for
    // A, B, C) or of all letters (-1) whose curves are not locked; one undo
    // step and a Melody edit offered to Follow when a pitch moved.
    void retuneMelodyToCurve(int letter);
    // The seed of the re-tune: bars x 8 + (letter + 1) + "CONTOUR".
    static std::uint64_t retuneSeed(int bars, int letter);
    // "Followed: N layer(s) re-fitted, score S" with the progression note.
    static juce::String followedStatus(int layers, double score, bool progressionChanged);
    // "Varied: P % of the notes", P rounded halves to even.
    static juce::String variedStatus(double share);
    // The layer's present rhythm: its record's idea while pinned or while the
    // layer still holds the record's clip, else the rhythm of its notes.
    pool::RhythmIdea currentRhythmIdea(const Project& working, LayerId layer) const;
    // Per layer the pinned rhythm when it fits the loop's bars and has onsets.
    PinnedEntries pinnedPoolEntries(const Project& working) const;
    // Pins the present rhythm of every other layer that is not skipped, not
    // yet pinned and has notes: captured into `out`, pointed at by `pinned`.
    void captureOtherRhythms(const Project& working, LayerId target, const std::array<bool, kNumLayers>& skip,
                             std::array<pool::RhythmIdea, kNumLayers>& out, PinnedEntries& pinned) const;
    // The request that regenerates one layer of the working copy: 6
    // candidates on the last compose seed, locked layers kept, the pinned
    // rhythms that fit, no followers.
    engine::LayerRegenRequest regenerationRequest(const Project& working, LayerId layer) const;
    // The project's four clips, an empty clip for each absent one.
    static LayerClips layerClipsOf(const Project& project);

    // ---- Macro knobs, regeneration and Apply -----------------------------------
    // How long after a regenerating knob's last move the layer is composed
    // again (once no mouse button is down).
    static constexpr juce::uint32 kRegenDelayMs = 250;
    // "Arp regenerated: score 81", with " + followers" after the name when
    // more layers than the one asked for got new notes.
    static juce::String regeneratedStatus(LayerId layer, bool withFollowers, double score);
    // "Bass: 12 notes, same rhythm, score 80" or, with moved hits, "Bass: 12
    // notes, 2 hits lost, 1 added, score 80", then the new hard warnings and
    // the skipped melody spice when there are any.
    static juce::String appliedStatus(LayerId layer, const engine::RepitchResult& result);
    // Why a renewal came out without notes and was refused, in a musician's
    // words: the song has no chord progression yet (and how to get one:
    // Compose, with the Chords unlocked when they are locked), or the new
    // notes found no room beside the hand-made ones.
    static juce::String emptyRenewalReason(const Project& project);
    // "Melody stays: " followed by the reason.
    static juce::String emptyRenewalStatus(LayerId layer, const Project& project);

    // ---- Interface scale and settings file -------------------------------------
    // The interface-size menu on the scale button, shown asynchronously; its
    // items and the handling of its result.
    void showScaleMenu();
    juce::PopupMenu buildScaleMenu() const;
    void handleScaleMenuResult(int result);
    // Snaps to the nearest step (ties to the smaller), stores it (the file is
    // written even when it holds that step already), shows it on the scale
    // button and lays the window out anew at that scale.
    void setUiScale(int percent);
    // The constructor's scale: the stored one snapped to a step and shown;
    // the file is written only when it held another value for it.
    void applyStoredUiScale();
    // Shows the step on the scale button and lays the window out at it.
    void showUiScale(int step);
    // The host's scale for the window (a VST3 host hands over its display's
    // scale after the editor is made); the interface scale applies on top.
    void setScaleFactor(float newScale) override;
    // The remembered export folder when it still exists, else empty.
    juce::String exportFolder();
    // The settings key of the remembered export folder.
    static constexpr const char* kExportFolderKey = "exportFolder";
    // The loop length in bars for export file names: the longest clip with
    // notes in whole bars (at least 1); 4 when no clip has notes.
    static int exportLoopBars(const std::array<OptionalClip, kNumLayers>& clips, double beatsPerBar);
    // The settings file, read anew for one use.
    static std::unique_ptr<shell::SettingsFile> openSettingsFile();

    // ---- Export, project files and MIDI import ----------------------------------
    // The Export button: every layer with notes as one track on its routing
    // channel, the bytes made now, then the save dialog.
    void exportLoop();
    // Puts the export dialog in fileChooser: the file name in the remembered
    // export folder; the chosen file gets the bytes.
    void makeExportChooser(const juce::String& fileName, std::vector<std::uint8_t> bytes);
    // The chosen export file (made to end in ".mid"): its folder remembered,
    // then the bytes written.
    void exportToFile(const juce::File& chosen, const std::vector<std::uint8_t>& bytes);
    // The Save button: the dialog, then saveProjectTo.
    void saveProject();
    // Writes a copy of the project named after the file (".qvproj").
    void saveProjectTo(const juce::File& chosen);
    // The Open button: the dialog, then openProjectFrom.
    void openProject();
    // Replaces the project with the file's, emptying the loop undo and the
    // rhythm records; a file that is no project changes nothing.
    void openProjectFrom(const juce::File& file);
    // True when the path's file name ends in ".mid" or ".midi" (any case).
    static bool isMidiFileName(const juce::String& path);
    // The settings popup's "Import MIDI...": the open dialog, then importMidiFile.
    void chooseAndImportMidi();
    // Asks for the import mode (importModeMenu), then applyMidiImport.
    void importMidiFile(const juce::File& file);
    // Reads the file and, when it holds something to import, replaces the
    // layers it fills, the loop bars and time signature (and the key when it
    // is certain) as one loop undo step; the summary or the reason is shown.
    void applyMidiImport(const juce::File& file, int mode);
    // The drag-out file of the current layer: one track named after the layer,
    // on its routing channel, at the effective tempo; empty when the layer has
    // no clip or no notes.
    ui::ClipDragHandle::Payload dragPayload() const;
    // The Reset button: asks first, then puts a default project (name and
    // tempo kept) into the processor and empties the loop undo.
    void resetToInit();

    // ---- The clip editor's side -------------------------------------------------
    // A committed note edit: stored in the processor and published without a
    // change message; off layers marked stale; Follow offered; loop undo ended.
    void clipEdited(LayerId layer, const Clip& clip);
    // One audition note on the current layer's channel, only with "Audition to
    // MIDI" on; no automatic note-off.
    void auditionNote(int pitch, int velocity, bool noteOn);
    // The project's clips in layer order; null where a layer has none, and for
    // Bass, Arp and Melody while switched off.
    LayerClipRefs loopClipRefs() const;
    // What a chord edit needs: the project's song settings and chord
    // parameters, and the onset grouping tolerance.
    editor::ChordApplyContext chordApplyContext() const;
    // An applied chord edit offers no Follow: the offer from before its clip
    // edit is put back.
    void chordEditApplied();

    // ---- Members, in construction order ---------------------------------------
    juce::uint32 statusHoldUntil = 0; // millisecond counter until which a held text is protected
    bool statusHolding = false;       // a held text was shown and its protection has not been seen to end
    QuorvandelProcessor& qvProcessor;
    ui::QuorvandelLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    ui::ControlBar controlBar;
    ui::LayerRail layerRail;
    ui::ClipEditorHost clipEditorHost;
    ui::MelodyParamsPanel melodyParams; // never shown: holds the melody parameters and quick-bar choices
    ui::LoopView loopView;
    juce::TextButton settingsButton;
    juce::TextButton saveButton;
    juce::TextButton openButton;
    juce::TextButton exportButton;
    juce::TextButton resetButton;
    ui::LedValueButton uiScaleButton;
    std::array<ui::LabeledBar, 3> footerBars; // Energy, Swing, Humanize
    ui::IdeaBar ideaBar;
    ui::ComposeDock composeDock;
    ui::PartView partView;
    juce::Label statusLabel;
    std::int32_t currentLayer = 1; // LayerId, Chords at first
    std::array<std::array<std::uint8_t, 6>, kNumLayers> waitingKnobs{}; // moved, waiting for Apply
    juce::String statusText;
    double lastShownBpm = -1.0;
    std::vector<Project> redoStack;
    std::vector<Project> undoStack;
    std::array<std::uint8_t, kNumLayers> wasOff{};      // the loop changed while the layer was off
    std::array<std::uint8_t, kNumLayers> lastSeenOff{}; // off flags seen by the last rail refresh
    std::array<std::uint8_t, 3> curveLocks{};           // shape curves of the letters A, B, C locked
    std::int32_t playStyle = 0;
    std::optional<Clip> playStyleBase;
    std::optional<Clip> playStyleResult;
    std::int32_t uiScalePercent = 100;
    float hostScale = 1.0f; // the host's scale for the window, under the interface scale
    bool poolReady = false;
    bool regenPending = false;
    std::uint8_t regenLayer = 1;
    juce::uint32 regenDue = 0;
    BarGesture barGesture;
    TweakGesture tweakGesture;
    engine::FollowTarget followTarget;
    std::int32_t followRuns = 0;
    engine::FollowTarget savedFollowTarget;
    ui::FollowButton followButton;
    juce::Rectangle<int> footerArea;
    juce::Rectangle<int> footerButtonGroup;
    juce::Rectangle<int> followSlot;
    juce::Rectangle<int> footerTextRoom; // left of the footer bars: the Follow slot, then the status line
    std::array<LayerRhythmState, kNumLayers> rhythmStates;
    pool::RecentPicks recentPicks; // the idea bar's recent picks, shared by the layers
    std::int32_t ideaPresses = 0;  // rhythm-idea presses since the last reset
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::CallOutBox> settingsCallout; // the open settings popup's box
    TimerRuns timerRuns;
    // Shows the import mode menu (a popup at the mouse; tests put their own).
    ui::import_glue::MenuChooser importModeMenu = ui::import_glue::showMenuAtMouse;
    // Per entry of undoStack and redoStack, lined up with their newest
    // entries: the step also brings back the time signature and loop bars,
    // which only a MIDI import changes.
    std::vector<std::uint8_t> undoMeterSteps;
    std::vector<std::uint8_t> redoMeterSteps;

private:
    bool partRole() const;
    void layOutHub();
    void placeComposeDock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvandelEditor)
};

} // namespace qv
