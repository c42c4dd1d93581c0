#pragma once

// The strip under the note grid that shows the velocity of every note of the
// open clip in the grid's time axis. The clip editor host gives it the edit
// model, the undo history and the selection; the piano roll view gives it the
// view transform, the bar length and its edited handler.

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "editing/ViewTransform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class VelocityLane : public juce::Component, public juce::SettableTooltipClient {
public:
    VelocityLane();
    ~VelocityLane() override;

    void paint(juce::Graphics& g) override;

    std::function<void()> onEdited; // after a release that executed a command

    editor::EditModel* model = nullptr;
    editor::UndoHistory* history = nullptr;
    editor::NoteSelection* selection = nullptr;
    editor::ViewTransform view; // the piano roll's transform
    double beatsPerBar = 4.0;
    double playhead = -1.0; // negative: none

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelocityLane)
};

} // namespace qv::ui
