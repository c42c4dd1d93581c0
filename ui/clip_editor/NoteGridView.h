#pragma once

// The central surface of the piano roll: pitch rows run down, beats run
// across, and the open clip's notes sit on them. The clip editor host gives
// it the edit model, the undo history and the selection; the piano roll view
// places it, copies its view transform, rows and tool settings into it and
// receives its callbacks. Message thread only.

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "editing/ViewTransform.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "theory/Scales.h"
#include "ui/clip_editor/ChordGesture.h"
#include "ui/clip_editor/NoteGestures.h"
#include "ui/clip_editor/NoteIntervalIndex.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

// The grid's note tools; the piano roll's tools 1..5 map to them in order.
enum class GridTool : uint8_t { Draw = 0, Erase = 1, Slice = 2, Glue = 3, Mute = 4 };

// What the piano roll view pushes into the grid whenever one of its settings
// changes; the defaults hold until the first push.
struct NoteToolState {
    LayerId openLayer = LayerId::Arp;
    bool snapOn = true;
    bool snapBypass = false; // the grid sets its own copy from Alt
    int32_t gridDenominator = 16;
    uint8_t gridModifier = 0;                        // 0 plain, 2 triplet
    const std::vector<double>* magnetBeats = nullptr; // sorted magnet targets, only while Magnet is on
    bool scaleLock = false;
    int32_t key = 0;
    theory::ScaleId scale = 0;
    double defaultLength = 0.25; // beats of a drawn note
    int32_t velocity = 100;
    int32_t channel = 1;
    uint8_t overlapMode = 1;
    double beatsPerBar = 4.0;
    double gridStep = 0.25; // beats
    bool scaleShading = true;
    uint16_t scaleMask = 0; // 12 bits, bit n = pitch class n
};

struct NoteLook; // how one note is drawn, for the paint's batches

// How a note is drawn: in place (Normal, Selected), dimmed at the old place
// of a note whose moved copy is being dragged (Source), or where a gesture
// would put it (Preview).
enum class NoteDrawState : uint8_t { Normal = 0, Source = 1, Selected = 2, Preview = 3 };

class NoteGridView : public juce::Component, public juce::SettableTooltipClient, public juce::DragAndDropTarget {
public:
    // The pointer tool's gesture in progress: what the press found, where
    // the drag has got to, and the selection a marquee started from.
    struct PointerGesture {
        static constexpr uint8_t kNone = 0;
        static constexpr uint8_t kMove = 1;
        static constexpr uint8_t kResize = 2;
        static constexpr uint8_t kMarquee = 3;

        uint8_t kind = kNone;
        bool started = false;                    // moved at least the drag threshold since the press
        uint32_t anchorId = 0;                   // the pressed note
        double beatDelta = 0.0;                  // Move: beats added to every start
        int32_t pitchDelta = 0;                  // Move: semitones added to every pitch
        bool copy = false;                       // Move: the release duplicates instead of moving
        double resizeDelta = 0.0;                // Resize: beats moved by the dragged edge
        bool leftEdge = false;                   // Resize: the left edge is dragged
        bool proportional = false;               // Resize: every length scales by the anchor's ratio
        std::array<double, 2> marqueeBeats{};    // Marquee: low and high beat
        std::array<int32_t, 2> marqueePitches{}; // Marquee: low and high pitch
        SnapResult snap;                         // last snap of a move or resize, for the magnet line
        double downX = 0.0;                      // press position in pixels
        double downY = 0.0;
        double downBeat = 0.0;                   // beat under the press
        int32_t downPitch = 0;                   // pitch under the press
        NoteEvent anchor;                        // the pressed note as it was at the press
        std::vector<uint32_t> savedSelection;    // Marquee: the selection at the press
        bool pendingDeselect = false;            // Shift-press on a selected note: drop it unless dragged
        bool pendingSelectOnly = false;          // press on a selected note: select only it unless dragged
    };

    // The tool gesture in progress: what the release will do and the preview
    // collected since the press.
    struct ToolGesture {
        static constexpr uint8_t kNone = 0;
        static constexpr uint8_t kDraw = 1;
        static constexpr uint8_t kBrush = 2; // Erase, Glue, Mute
        static constexpr uint8_t kKnife = 3; // Slice

        GridTool tool = GridTool::Draw;      // the selected tool
        GridTool startTool = GridTool::Draw; // the tool the gesture began with
        GridTool action = GridTool::Draw;    // what the release does (Erase for a right-button Draw)
        uint8_t kind = kNone;
        bool rightErase = false;             // a right-button erase with the Draw tool
        double glueGap = 1.0 / 960.0;        // beats between notes a glue sweep still joins
        double minSegment = 1.0 / 960.0;     // the shortest piece the knife leaves
        double brushStep = 2.0;              // pixels between the samples of a brush path
        std::vector<NoteEvent> previewNotes; // Draw: the notes the release creates
        std::vector<uint32_t> touchedIds;    // Brush: the notes swept so far, ascending
        bool muteTarget = true;              // Mute: the muted state the release sets
        bool muteTargetSet = false;          // Mute: decided by the first note touched
        std::vector<GlueRun> glueRuns;       // Glue: the runs the release joins
        std::vector<KnifeCut> cuts;          // Slice: the cuts the release makes
        juce::Point<double> knifeStart;      // Slice: the knife line in pixels
        juce::Point<double> knifeEnd;
        double lastX = 0.0;                  // the last pointer position
        double lastY = 0.0;
        std::map<int32_t, int32_t> cells;    // Draw: the pitch painted into each grid cell
        double cellStep = 0.25;              // Draw: the cell length in beats
        double clipLength = 0.0;             // Draw: the clip length at the press
        int32_t lastCell = 0;                // Draw: the previous sample's cell and pitch
        int32_t lastPitch = 0;
        bool hasLastCell = false;
    };

    NoteGridView();
    ~NoteGridView() override;

    // Background, rows, grid lines, the other layers' notes as ghosts, the
    // shade past the clip end, the notes in their states with their marks,
    // alignment links, gesture previews, playhead and chord-drop highlight.
    void paint(juce::Graphics& g) override;
    // Takes the new size into the view transform and reports it.
    void resized() override;

    // Rebuilds the index when the model changed since it was built.
    void refreshIndex();
    // The note under a point (component pixels) and the zone of the press.
    NoteHit hitTestNote(double x, double y) const;
    // Ids of the visible notes of the index overlapping the beat range with a
    // pitch in the pitch range (bounds in either order), ascending.
    std::vector<uint32_t> notesInRange(double a, double b, int32_t p, int32_t q) const;
    // True when scale shading is on with a scale and the pitch's class is not in it.
    bool isOutOfScale(int32_t pitch) const;
    // One note of the open layer, moved by the shifts (beats, semitones,
    // beats of length); nothing when its pitch has no row or it lies off the grid.
    void drawNote(juce::Graphics& g, const NoteEvent& note, NoteDrawState state, double startShift = 0.0,
                  int32_t pitchShift = 0, double lengthShift = 0.0) const;

    // Pointer gestures (select, move, copy, resize, marquee, double-click
    // create), the note tools' gestures (draw, erase, slice, glue, mute) and,
    // with any tool, panning with the middle button or the space bar held. A
    // gesture executes its one command on release.
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Ctrl zooms time, Alt zooms pitch (both keep the spot under the mouse),
    // Shift scrolls sideways, otherwise the wheel scrolls both ways.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Escape (without modifiers) cancels the gesture; other keys go on to the piano roll.
    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

    // Chord drops on the grid, handed to `dropHighlight` and `onDrop`.
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;

    // The context of one mouse event: view, rows, index and tool settings.
    NoteGestureContext makeGestureContext() const;

    // Drops the gesture in progress without executing anything; a marquee
    // gives back the selection it started from.
    void cancelGesture();
    // Calls `onSelectionChanged` when the selection's version is no longer
    // the one given; repaints.
    void notifySelectionIfChanged(uint64_t selectionVersion);
    // Clears the tool gesture; the start tool becomes the selected tool.
    void resetToolGesture();
    // The mouse cursor of the selected tool: normal outside tool mode,
    // pointing hand during a right-button erase, crosshair for Draw and
    // Slice, pointing hand for Erase, Glue and Mute.
    void updateToolCursor();
    // Makes the next paint, mouse move or press rebuild the index; repaints.
    void invalidateIndex();

    // Draw: paints the cell under (x, y) pixels, and the cells passed over
    // since the last sample with pitches interpolated along the way; rebuilds
    // the notes the release creates. Alt bypasses the scale snap.
    void updateDrawStroke(const NoteGestureContext& context, double x, double y, const juce::ModifierKeys& mods);
    // Erase, Glue and Mute: collects the notes under the path from (x0, y0)
    // to (x1, y1), sampled every `brushStep` pixels; Glue rebuilds its runs.
    void brushSegment(const NoteGestureContext& context, const editor::EditModel& editModel, double x0, double y0,
                      double x1, double y1);
    // Slice: the knife line starts and ends at (x, y); the cuts of that
    // point, snapped unless Alt is held.
    void beginKnife(const NoteGestureContext& context, const editor::EditModel& editModel, double x, double y,
                    const juce::ModifierKeys& mods);

    std::function<void(const editor::ViewTransform&)> onViewChanged; // after the grid changed `view`
    std::function<void()> onEdited;                                  // after a gesture executed a command
    std::function<void()> onSelectionChanged;                        // a mouse event changed the selection
    std::function<std::array<const Clip*, kNumLayers>()> layerClips; // the loop's clips, for ghost notes
    // The chord row's highlight for a chord dragged over the grid.
    std::function<std::optional<chordgesture::BeatRange>(const std::string& text, double beat, bool copy)>
        dropHighlight;
    std::function<void(const std::string& text, double beat, bool copy)> onDrop; // a chord dropped on the grid

    editor::EditModel* model = nullptr;
    editor::UndoHistory* history = nullptr;
    editor::NoteSelection* selection = nullptr;
    editor::ViewTransform view;
    editor::PitchRows rows;
    NoteToolState tools;
    NoteIntervalIndex index;
    double playhead = -1.0; // negative: none
    bool chordDropsEnabled = false;
    std::optional<chordgesture::BeatRange> dropRange;
    bool toolMode = false; // a note tool (not the pointer) is selected
    PointerGesture pointerGesture;
    ToolGesture toolGesture;
    bool panning = false;          // a middle-button or space-bar drag scrolls the view
    juce::Point<float> lastPanPosition;

private:
    // The selection's version now (0 without a selection).
    uint64_t selectionVersion() const;
    // The pointer tool's press on a note or on empty space.
    void pointerPress(const juce::MouseEvent& e, const NoteGestureContext& context);
    // Creates one note in the grid cell under a double-click on empty space.
    void createNoteAt(const juce::MouseEvent& e, const NoteGestureContext& context);
    // The drag threshold, then the update of the gesture's kind.
    void pointerDragStep(const juce::MouseEvent& e, const NoteGestureContext& context);
    void updateMove(const juce::MouseEvent& e, const NoteGestureContext& context);
    void updateResize(const juce::MouseEvent& e, const NoteGestureContext& context);
    void updateMarquee(const juce::MouseEvent& e);
    // Builds and executes the gesture's command; true when one was executed.
    bool pointerRelease();
    // The tool gesture's press, drag step and release.
    void toolPress(const juce::MouseEvent& e, const NoteGestureContext& context);
    void toolDragStep(const juce::MouseEvent& e, const NoteGestureContext& context);
    // Builds and executes the command of the tool's action; true when one was executed.
    bool toolRelease();
    // Scrolls by 12 px when the pointer is within 16 px of the left or right edge.
    void autoscroll(const juce::MouseEvent& e);
    // After a change of `view`: clamp, report, repaint.
    void viewChanged(bool clampView = true);
    // After an executed command: the index is stale and the owner is told.
    void afterCommand();
    // The beat under an x position.
    double beatAtX(double x) const;
    // The drop highlight of a chord drag at the position of the details.
    void updateDropRange(const SourceDetails& details);

    // The rectangle, colours and marks of a note as drawNote draws it; none
    // when its pitch has no row or it lies off the grid.
    std::optional<NoteLook> noteLook(const NoteEvent& note, NoteDrawState state, double startShift = 0.0,
                                     int32_t pitchShift = 0, double lengthShift = 0.0) const;
    // x of a beat in component pixels.
    double beatX(double beat) const;

    void paintRows(juce::Graphics& g) const;
    void paintGridLines(juce::Graphics& g) const;
    void paintGhostNotes(juce::Graphics& g) const;
    void paintPastEnd(juce::Graphics& g) const;
    void paintNotes(juce::Graphics& g) const;
    void paintEditedMarkers(juce::Graphics& g) const;
    void paintAlignmentLinks(juce::Graphics& g) const;
    void paintPointerPreviews(juce::Graphics& g) const;
    void paintToolPreviews(juce::Graphics& g) const;
    void paintPlayhead(juce::Graphics& g) const;
    void paintDropHighlight(juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NoteGridView)
};

} // namespace qv::ui
