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

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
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

class NoteGridView : public juce::Component, public juce::SettableTooltipClient {
public:
    // The tool gesture in progress.
    struct ToolGesture {
        GridTool tool = GridTool::Draw;      // the selected tool
        GridTool startTool = GridTool::Draw; // the tool the gesture began with
        uint8_t kind = 0;                    // 0 none
    };

    NoteGridView();
    ~NoteGridView() override;

    void paint(juce::Graphics& g) override;
    // Takes the new size into the view transform and reports it.
    void resized() override;

    // Drops the gesture in progress without executing anything.
    void cancelGesture();
    // Clears the tool gesture; the start tool becomes the selected tool.
    void resetToolGesture();
    // The mouse cursor of the selected tool: normal outside tool mode,
    // crosshair for Draw and Slice, pointing hand for Erase, Glue and Mute.
    void updateToolCursor();
    // Makes the next paint rebuild what it keeps of the model.
    void invalidateIndex();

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
    double playhead = -1.0; // negative: none
    bool chordDropsEnabled = false;
    std::optional<chordgesture::BeatRange> dropRange;
    bool toolMode = false; // a note tool (not the pointer) is selected
    ToolGesture toolGesture;
    bool indexStale = true; // the notes are read again at the next paint

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NoteGridView)
};

} // namespace qv::ui
