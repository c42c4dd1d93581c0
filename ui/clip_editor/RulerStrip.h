#pragma once

// The strip along the top of the piano roll, in the note grid's time axis:
// the bar strip (top 20 px: bar numbers, loop bracket, playhead) and below it
// the chord row with the loop's chord blocks. It edits nothing itself: every
// change leaves through its callbacks, which the piano roll view passes on.

#include "editing/ChordBlock.h"
#include "editing/ViewTransform.h"
#include "ui/clip_editor/ChordGesture.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

// The loop bracket set in the bar strip.
struct RulerLoop {
    bool active = false;
    double startBeat = 0.0;
    double endBeat = 0.0;
};

class RulerStrip : public juce::Component, public juce::SettableTooltipClient, public juce::DragAndDropTarget {
public:
    RulerStrip();
    ~RulerStrip() override;

    void paint(juce::Graphics& g) override;

    // Shows or hides the chord row's blocks; a change drops the resize
    // preview and the drop target and repaints.
    void setChordRowActive(bool active);
    // The chord row shows blocks that can be edited, and neither the ruler
    // nor its parent is disabled.
    bool chordRowEditable() const;

    // Chord and block drops on the chord row (also offered to the note grid
    // through the piano roll view): the highlight of the drop a drag text
    // would make at a beat, none unless the row is editable; and the drop
    // itself, whose new block list goes to `onBlocksEdited` when it changes
    // something. Ctrl held makes a dragged block's drop a copy.
    std::optional<chordgesture::BeatRange> chordDropHighlight(const std::string& text, double beat,
                                                              bool copy) const;
    void dropOnChordRow(const std::string& text, double beat, bool copy);

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;
    // The target of the drag at the mouse, stored (and repainted) when it changed.
    void updateDropTarget(const SourceDetails& details);

    std::function<void(double beat)> onSeek;                  // a click in the bar strip
    std::function<void(const RulerLoop&)> onLoopChanged;      // the loop bracket after a drag
    std::function<void(const std::vector<editor::ChordBlock>&, int32_t dropped)> onBlocksEdited;
    std::function<void(const theory::ChordSpec&, bool down)> onAuditionChord;
    std::function<void(const std::vector<int32_t>&)> onSelectionChanged; // selected block indices

    editor::ViewTransform view; // the piano roll's transform
    double beatsPerBar = 4.0;
    double gridStep = 0.25; // beats between tick lines
    double snapStep = 0.25; // beats; 0: no snapping
    double playhead = -1.0; // negative: none
    RulerLoop loop;
    bool chordRowActive = false;
    bool chordRowReadOnly = false;
    bool useFlats = false;
    theory::ScaleId scale = 0;
    int32_t key = 0;          // 0..11
    double clipLength = 4.0;  // beats, at least 1
    std::vector<editor::ChordBlock> blocks;
    std::vector<int32_t> selection; // selected block indices
    int32_t selectionAnchor = -1;   // the block a Shift-click extends from
    std::optional<std::vector<editor::ChordBlock>> resizePreview; // the blocks while an edge is dragged
    chordgesture::DropTarget dropTarget; // where the drag in progress would land

private:
    // The beat under a local x position.
    double beatAtX(double x) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RulerStrip)
};

} // namespace qv::ui
