#pragma once

// The lower lane of the piano roll: the pitch-bend points, or the points of
// one controller, of the open clip on one channel, in the grid's time axis.
// The piano roll view chooses what it shows and keeps its view in step; the
// clip editor host gives it the edit model and the undo history.

#include "editing/EditModel.h"
#include "editing/UndoHistory.h"
#include "editing/ViewTransform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>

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

    BendCcLane();
    ~BendCcLane() override;

    void paint(juce::Graphics& g) override;

    // Ends the gesture in progress and forgets the selection, the drawn
    // points and the moved flag (new inputs from the piano roll view).
    void dropEditState();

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
    Selection selection;
    Gesture gesture = Gesture::None;
    std::map<double, int32_t> drawnPoints; // a freehand stroke not yet committed
    bool moved = false;                    // a point move has been dragged

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BendCcLane)
};

} // namespace qv::ui
