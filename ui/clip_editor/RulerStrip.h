#pragma once

// The strip along the top of the piano roll, in the note grid's time axis:
// the bar strip (top 20 px: bar numbers, loop bracket, playhead) and below it
// the chord row with the loop's chord blocks. It edits nothing itself: every
// change leaves through its callbacks, which the piano roll view passes on.

#include "editing/ChordBlock.h"
#include "editing/ChordBlocks.h"
#include "editing/ViewTransform.h"
#include "ui/clip_editor/ChordGesture.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"
#include "ui/toolkit/TextFit.h"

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

// A chord symbol in a text area: the root letter (with its accidental) in the
// bold 15 px face in `main`, the rest right after it in the regular 12 px face
// in `rest`, with an ellipsis when it does not fit.
void drawChordName(juce::Graphics& g, const juce::String& symbol, juce::Rectangle<float> area, juce::Colour main,
                   juce::Colour rest);
// The lines drawChordName draws: the root, then the rest when there is one.
std::vector<TextLine> chordNameLines(const juce::String& symbol, juce::Rectangle<float> area);
// The width a chord symbol takes as drawChordName sets it, unshortened.
float chordNameWidth(const juce::String& symbol);

// What a chord block of a given pixel width shows: nothing below 20 px; "?"
// for a block without a chord; else its chord symbol and, from 64 px, its
// roman numeral in the key first.
struct ChordBlockTexts {
    bool question = false; // the block has no chord: "?"
    std::string numeral;   // empty when not shown
    std::string symbol;    // empty when not shown
};
ChordBlockTexts chordBlockTexts(const editor::ChordBlock& block, double widthPx, int32_t key, bool flats);

// The pill colour of a block holding a chord: its harmonic function in the key.
std::uint32_t chordBlockFill(const editor::ChordBlock& block, int32_t key, theory::ScaleId scale);

class RulerStrip : public juce::Component, public juce::SettableTooltipClient, public juce::DragAndDropTarget {
public:
    // What lies under a point of the chord row.
    struct BlockHit {
        int32_t kind = 0;   // 0 nothing, 1 a block's body, 2 a block's right edge
        int32_t index = -1; // block index, -1 for nothing
    };

    RulerStrip();
    ~RulerStrip() override;

    // The blocks as drawn (the resize preview while an edge is dragged), each
    // lengthened over a gap up to the next block.
    const std::vector<editor::ChordBlock>& displayBlocks();
    // Right edges within 7 px first (the nearest, the later on a tie), then bodies.
    BlockHit hitTestChordRow(juce::Point<float> point);
    // A display block's span over the chord row.
    juce::Rectangle<float> blockRect(int32_t index);
    // Hands a changed edit to onBlocksEdited.
    void emitBlocksEdited(const editor::ChordBlockEdit& edit);
    // Repaints and reports the selection.
    void notifySelection();
    // Opens the block menu over a block, asynchronously.
    void showBlockMenu(int32_t index);
    // The block menu's items for a block.
    juce::PopupMenu blockMenu(int32_t index) const;
    // Carries out the block menu's item `id` on a block, when the block is still there.
    void handleBlockMenuResult(int32_t index, int id);

    void paint(juce::Graphics& g) override;
    // The texts of the chord row's blocks as paint sets them, of the blocks
    // that lie wholly inside the strip (a block the scroll cuts at an edge is
    // cut with its text, as the grid below it is).
    std::vector<TextLine> chordRowLines();
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void enablementChanged() override;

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
    double playhead = -1.0;  // negative: none
    double loopAnchor = 0.0; // beat where the bar-strip press began
    RulerLoop loop;
    bool pressed = false; // a bar-strip press is in progress
    bool moved = false;   // it has passed the drag threshold
    bool chordRowActive = false;
    bool chordRowReadOnly = false;
    bool useFlats = false;
    bool dragStarted = false; // a block drag has been handed to the framework
    theory::ScaleId scale = 0;
    int32_t key = 0;          // 0..11
    int32_t dragBlock = -1;   // block of the current resize or block press
    int32_t hoveredEdge = -1; // block whose right edge is under the mouse
    double clipLength = 4.0;  // beats, at least 1
    std::vector<editor::ChordBlock> blocks;
    std::vector<editor::ChordBlock> displayed; // filled by displayBlocks
    std::optional<std::vector<editor::ChordBlock>> resizePreview; // the blocks while an edge is dragged
    std::vector<int32_t> selection; // selected block indices
    int32_t selectionAnchor = -1;   // the block a Shift-click extends from
    chordgesture::DropTarget dropTarget; // where the drag in progress would land
    int32_t dragMode = 0; // 0 none, 1 resizing an edge, 2 pressed on a block

private:
    // The beat under a local x position, and the x of a beat.
    double beatAtX(double x) const;
    double xOfBeat(double beat) const;
    void paintBarStrip(juce::Graphics& g);
    void paintChordRow(juce::Graphics& g, float alpha);
    void paintBlock(juce::Graphics& g, const editor::ChordBlock& block, int32_t index, float alpha);
    // A block's texts as paintBlock sets them: "?", or the numeral (when it
    // and the name both fit whole) and the chord name's root and rest.
    struct BlockText {
        enum class Kind { question, numeral, root, rest } kind;
        TextLine line;
    };
    std::vector<BlockText> blockTexts(const editor::ChordBlock& block) const;
    // The double arrow on a block's right edge.
    void paintGrip(juce::Graphics& g, const editor::ChordBlock& block, float alpha);
    // The selection becomes the one block, and the anchor that block.
    void selectOnly(int32_t index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RulerStrip)
};

} // namespace qv::ui
