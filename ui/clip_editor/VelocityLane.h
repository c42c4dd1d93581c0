#pragma once

// The strip under the note grid that shows the velocity of every note of the
// open clip as a stem with a small head, in the grid's time axis, and lets the
// mouse change them: dragging a stem sets that note's velocity (and moves
// every selected note by the same amount when the note is selected), dragging
// over empty space paints velocities along the mouse path. A gesture shows
// its pending values and changes the model only on release, as one undo step
// "Edit velocity". The clip editor host gives it the edit model, the undo
// history and the selection; the piano roll view gives it the view transform,
// the bar length and its edited handler. Message thread only.

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "editing/ViewTransform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>

namespace qv::ui {

class VelocityLane : public juce::Component, public juce::SettableTooltipClient {
public:
    // What the mouse is doing.
    enum GestureMode : uint8_t { kNoGesture = 0, kStemDrag = 1, kPaint = 2 };

    VelocityLane();
    ~VelocityLane() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Escape without modifiers cancels the gesture; every other key goes on.
    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

    // y of a velocity (clamped to 1..127): 127 sits 4 px below the top, 1
    // sits 4 px above the bottom.
    float yOfVelocity(int32_t velocity) const;
    // The velocity at a y, rounded and clamped to 1..127.
    int32_t velocityAtY(float y) const;
    // x of a beat in the view's time axis.
    float xOfBeat(double beat) const;

    // Drops the gesture and its pending values without touching the model.
    void cancelGesture();

    std::function<void()> onEdited; // after a release that executed a command

    editor::EditModel* model = nullptr;
    editor::UndoHistory* history = nullptr;
    editor::NoteSelection* selection = nullptr;
    editor::ViewTransform view; // the piano roll's transform
    double beatsPerBar = 4.0;
    double playhead = -1.0; // negative: none

    uint8_t gestureMode = kNoGesture;
    uint32_t dragNoteId = 0;
    int32_t dragStartVelocity = 100;
    bool dragNoteSelected = false;
    juce::Point<float> lastMouse;
    std::map<uint32_t, int32_t> pendingVelocities; // id -> velocity shown and committed by the gesture

private:
    // Sets the pending velocities for the dragged stem at a mouse y.
    void stemDrag(float y);
    // Paints pending velocities along the line from (x0, y0) to (x1, y1).
    void paintStep(juce::Point<float> from, juce::Point<float> to);
    // The gesture's changes as the group "Edit velocity"; true when any executed.
    bool commitPending();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelocityLane)
};

} // namespace qv::ui
