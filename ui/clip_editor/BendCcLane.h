#pragma once

// The lower lane of the piano roll: the pitch-bend points, or the points of
// one controller, of the open clip on one channel, in the grid's time axis.
// Freehand drawing, Shift ramps, point moves, right-drag erasing, a Ctrl-drag
// time selection with copy, cut, paste and delete; every change is an undoable
// lane command, one undo step per gesture. The piano roll view chooses what it
// shows and keeps its view in step; the clip editor host gives it the edit
// model and the undo history. Message thread only.

#include "editing/EditCommands.h"
#include "editing/EditModel.h"
#include "editing/UndoHistory.h"
#include "editing/ViewTransform.h"
#include "ui/clip_editor/LanePoints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace qv::ui {

class BendCcLane : public juce::Component, public juce::SettableTooltipClient {
public:
    enum class Gesture : uint8_t { None = 0, Draw = 1, Ramp = 2, MovePoint = 3, Erase = 4, Select = 5 };

    // The time selection, start <= end.
    struct Selection {
        double start = 0.0;
        double end = 0.0;
        bool active = false;
    };

    static constexpr int64_t kNoDrawnStep = std::numeric_limits<int64_t>::min();

    BendCcLane();
    ~BendCcLane() override;

    // Background, grid, reference line, selection and erase bands, the
    // stream's curve (with a point being moved in its new place), the stroke
    // being drawn, the ramp line and the playhead.
    void paint(juce::Graphics& g) override;

    // Press, drag and release of the five gestures: freehand draw, Shift ramp,
    // point move (also with Shift, on a point), right-drag erase and Ctrl-drag
    // time selection; a double-click on a point deletes the stream's points
    // at its beat. The release commits the gesture as one undo step.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Escape drops the gesture and the selection; Ctrl+C, Ctrl+X and Ctrl+V
    // copy, cut and paste; Delete and Backspace delete the selection.
    bool keyPressed(const juce::KeyPress& key) override;
    // Drops the gesture in progress; the selection stays.
    void focusLost(FocusChangeType cause) override;

    // Ends the gesture in progress and forgets the selection, the drawn
    // points and the moved flag (new inputs from the piano roll view).
    void dropEditState();
    // Ends the gesture in progress without committing it.
    void dropGesture();

    // The beat kept within the clip (below its end) and, unless bypassed,
    // snapped to the snap step.
    double snapBeat(double beat, bool bypass) const;
    // The shown stream's points, in clip order.
    std::vector<LanePoint> lanePoints() const;
    // Joins the points with 1-pixel lines (segments wholly outside the width
    // skipped) and, when a draw step is at least 3 px wide, marks each
    // visible point with a small square.
    void drawCurve(juce::Graphics& g, const std::vector<LanePoint>& points, juce::Colour colour, float height,
                   float width) const;
    // One freehand sample at (x, y); the steps passed over since the previous
    // sample are filled with values along the way.
    void addDrawnPoint(double x, double y, double height);
    // The selection's points of the shown stream into the clipboard.
    void copySelection();
    // Deletes the shown stream's points in the selection.
    void deleteSelection();
    // Pastes the clipboard at the selection start, else at the playhead.
    void paste();
    // Executes the command on the history (no merging); true when performed.
    bool runCommand(editor::EditCommandPtr command);

    std::function<void()> onChange; // after an edit changed the clip

    editor::EditModel* model = nullptr;
    editor::UndoHistory* history = nullptr;
    editor::ViewTransform view; // the piano roll's transform
    bool controllerMode = false; // false: pitch bend
    int32_t controller = 1;
    int32_t channel = 1;
    double snapStep = 0.25; // beats; 0: no snapping
    double drawStep = 0.0625;
    double beatsPerBar = 4.0;
    int64_t layer = 2;      // the open layer, for the curve colour
    double playhead = -1.0; // negative: none
    LaneClipboard clipboard;                    // the lane's own
    LaneClipboard* activeClipboard = &clipboard; // where copy and paste go
    Selection selection;
    Gesture gesture = Gesture::None;
    std::map<double, int32_t> drawnPoints; // a freehand stroke not yet committed
    int64_t lastDrawnStep = kNoDrawnStep;  // step index of the previous freehand sample
    int32_t lastDrawnValue = 0;
    LanePoint rampStart;                   // the Shift ramp in progress
    LanePoint rampEnd;
    double moveFrom = 0.0;                 // the point being moved: its beat at the press,
    LanePoint moveTo;                      // where the drag has put it
    double moveGrabOffset = 0.0;           // and the point's beat minus the beat under the press
    bool moved = false;                    // a point move has been dragged
    double eraseStart = 0.0;               // the right-drag erase in progress
    double eraseEnd = 0.0;
    double selectionAnchor = 0.0;          // where the Ctrl-drag began

private:
    // The value range of the shown stream.
    int32_t maxValue() const;
    double beatToX(double beat) const;
    double xToBeat(double x) const;
    double valueToY(int32_t value) const;
    int32_t valueFromY(double y) const;
    bool clipLocked() const;
    // The command deleting the shown stream's points between two beats.
    editor::EditCommandPtr deleteRangeCommand(double from, double to) const;
    // The command adding one point to the shown stream.
    editor::EditCommandPtr addPointCommand(double beat, int32_t value) const;
    // The press on a shown point: a move, or with a double-click a delete.
    void pressPoint(const LanePoint& point, double beatAtX, bool doubleClick);
    // The release's commands; true when any was performed.
    bool commitGesture(Gesture ended);
    bool commitDraw();
    bool commitRamp();
    bool commitMove();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BendCcLane)
};

} // namespace qv::ui
