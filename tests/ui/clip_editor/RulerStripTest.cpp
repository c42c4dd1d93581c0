// The ruler strip: seeks and loops in the bar strip, the chord row's
// selection, resize, block drag, menu and keys, and what it paints.

#include "tests/support/ChordBlockFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "theory/ChordTypes.h"
#include "ui/clip_editor/RulerStrip.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

using test::chordBlock;
using Blocks = std::vector<editor::ChordBlock>;

// The left-button flag that press and drag send by default, so the strip sees a plain left-button
// gesture unless a test passes other modifiers.
const juce::ModifierKeys rulerLeft{juce::ModifierKeys::leftButtonModifier};

// A ruler 900 x 56 px at 96 px per beat from beat 0, in 4/4, that records
// every callback; the chord row is editable when blocks are given.
struct RulerStripFixture {
    // With no blocks the chord row stays inactive, which later tests use as "no clip open". Given
    // blocks, the row is switched on, takes the blocks and gets length as clipLength.
    explicit RulerStripFixture(std::optional<Blocks> chordBlocks = std::nullopt, double length = 8.0)
    {
        ruler.setSize(900, 56);
        ruler.view.width = 900.0;
        // 16 beats at 96 px per beat is 1536 px, so the content runs past the 900 px strip.
        ruler.view.contentBeats = 16.0;
        if (chordBlocks) {
            ruler.setChordRowActive(true);
            ruler.blocks = *chordBlocks;
            ruler.clipLength = length;
        }
        // Each callback only appends to a log and nothing writes back into ruler.blocks, so every
        // later edit in a test still starts from the blocks the fixture was given.
        ruler.onSeek = [this](double beat) { seeks.push_back(beat); };
        ruler.onLoopChanged = [this](const RulerLoop& l) { loops.push_back(l); };
        ruler.onBlocksEdited = [this](const Blocks& b, int32_t dropped) {
            edits.push_back(b);
            droppedCounts.push_back(dropped);
        };
        ruler.onAuditionChord = [this](const theory::ChordSpec& c, bool on) {
            // Logged as "on " or "off " plus the chord's root number: a press on a root-0 block
            // logs "on 0".
            auditions.push_back((on ? "on " : "off ") + std::to_string(c.root));
        };
        ruler.onSelectionChanged = [this](const std::vector<int32_t>& s) { selections.push_back(s); };
    }

    // Maps a beat to x at 96 px per beat from beat 0, e.g. beat 3.4 gives 326.4 px. A y under 20
    // lands in the bar strip, and 20 to 56 lands in the chord row, as blockRect shows below.
    static juce::Point<float> at(double beat, float y) { return {static_cast<float>(beat * 96.0), y}; }
    void press(juce::Point<float> p, juce::ModifierKeys mods = rulerLeft)
    {
        // Remembers the press point, so later drag and release events report it as their
        // mouse-down position.
        down = p;
        ruler.mouseDown(test::mouseEvent(ruler, p, mods, p));
    }
    void drag(juce::Point<float> p, juce::ModifierKeys mods = rulerLeft)
    {
        ruler.mouseDrag(test::mouseEvent(ruler, p, mods, down));
    }
    void release(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        ruler.mouseUp(test::mouseEvent(ruler, p, mods, down));
    }
    void clickAt(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        // The press always carries the left button on top of the given modifiers, while the
        // release gets the modifiers alone.
        press(p, mods.withFlags(juce::ModifierKeys::leftButtonModifier));
        release(p, mods);
    }
    bool key(int code, juce::ModifierKeys mods = {}, juce::juce_wchar typed = 0)
    {
        // Returns keyPressed's answer, so tests can check whether the ruler consumed the key.
        return ruler.keyPressed(juce::KeyPress(code, mods, typed));
    }

    RulerStrip ruler;
    juce::Point<float> down;
    std::vector<double> seeks;
    std::vector<RulerLoop> loops;
    std::vector<Blocks> edits;
    std::vector<int32_t> droppedCounts;
    std::vector<std::string> auditions;
    std::vector<std::vector<int32_t>> selections;
};

// Blocks of 3 beats at 0 and 1 beat at 3 (C and G major).
Blocks rulerTwoBlocks()
{
    // The first block's end and the second's start share beat 3 (x 288), the edge most resize
    // tests press.
    return {chordBlock(0, 3, 0), chordBlock(3, 1, 7)};
}

std::vector<double> rulerLengths(const Blocks& blocks)
{
    std::vector<double> lengths;
    for (const auto& b : blocks)
        lengths.push_back(b.length);
    return lengths;
}

std::vector<double> rulerStarts(const Blocks& blocks)
{
    std::vector<double> starts;
    for (const auto& b : blocks)
        starts.push_back(b.start);
    return starts;
}

// -- bar strip ----------------------------------------------------------------

TEST(RulerStrip, ABarStripClickSeeksToTheNearestBeatOrExactlyWithAlt)
{
    RulerStripFixture f;
    // x 326.4 is beat 3.4, which rounds to beat 3. With Alt the same point seeks to 3.4 itself,
    // within the float pixel conversion.
    f.clickAt(f.at(3.4, 10));
    f.clickAt(f.at(3.4, 10), juce::ModifierKeys::altModifier);
    f.clickAt(f.at(2.5, 10)); // halves away from zero
    ASSERT_EQ(f.seeks.size(), 3u);
    EXPECT_DOUBLE_EQ(f.seeks[0], 3.0);
    EXPECT_NEAR(f.seeks[1], 3.4, 1e-6);
    EXPECT_DOUBLE_EQ(f.seeks[2], 3.0);

    // A 3 px movement is still a click; a right click does nothing.
    f.press(f.at(1.0, 10));
    // A 3 px drag stays a click, so the release seeks to beat 1 and sets no loop.
    f.drag(f.at(1.0, 10).translated(3, 0));
    f.release(f.at(1.0, 10).translated(3, 0));
    EXPECT_TRUE(f.loops.empty());
    EXPECT_DOUBLE_EQ(f.seeks.back(), 1.0);
    // A right press and release add no seek, so the count stays at four.
    f.press(f.at(2.0, 10), juce::ModifierKeys::rightButtonModifier);
    f.release(f.at(2.0, 10));
    EXPECT_EQ(f.seeks.size(), 4u);

    // With no clip open the chord row is bar strip too.
    f.clickAt(f.at(6.2, 40));
    EXPECT_DOUBLE_EQ(f.seeks.back(), 6.0);
}

TEST(RulerStrip, ABarStripDragSetsALoopOverWholeBars)
{
    // Each case gives the drag's from and to beats, the content length, and the expected loop
    // start and end. In 4/4 a bar is 4 beats, so a drag from 5 to 9 touches the bars at 4 and 8
    // and loops 4 to 12.
    const struct {
        double from, to, content, start, end;
    } cases[] = {
        {5, 9, 16, 4, 12},      // inside bar 2 to inside bar 3
        {5, 6, 16, 4, 8},       // inside one bar: one bar
        {9, 5, 16, 4, 12},      // leftwards
        {13, 15.9, 16, 12, 16}, // up to the content end
        {13, 15.9, 14, 12, 16}, // one bar even past the content
        {5, 15, 14, 4, 14},     // cut at the content length
    };
    for (const auto& c : cases) {
        RulerStripFixture f;
        // Only contentBeats varies. With content 14, a loop inside one bar keeps its full bar, 12
        // to 16, while a loop across bars, 5 to 15, ends at 14.
        f.ruler.view.contentBeats = c.content;
        f.press(f.at(c.from, 10));
        f.drag(f.at(c.to, 10));
        f.release(f.at(c.to, 10));
        ASSERT_FALSE(f.loops.empty()) << c.from << " -> " << c.to;
        EXPECT_TRUE(f.ruler.loop.active);
        EXPECT_DOUBLE_EQ(f.ruler.loop.startBeat, c.start) << c.from << " -> " << c.to;
        EXPECT_DOUBLE_EQ(f.ruler.loop.endBeat, c.end) << c.from << " -> " << c.to;
        EXPECT_TRUE(f.seeks.empty()) << "a drag does not seek";
    }
}

// -- chord row: hits, selection, resize ------------------------------------------

TEST(RulerStrip, DisplayBlocksFillGapsAndHitsFindEdgesBeforeBodies)
{
    // Block 0 is 1 beat long, but the next block starts at 2, so displayBlocks stretches it to 2:
    // lengths 2, 2, 1. blockRect(1) starts at 2 × 96 = 192 px, with y 20, width 192 and height 36.
    RulerStripFixture f(Blocks{chordBlock(0, 1, 0), chordBlock(2, 2, 5), chordBlock(4, 1, 7)});
    EXPECT_EQ(rulerLengths(f.ruler.displayBlocks()), (std::vector<double>{2, 2, 1}));
    EXPECT_EQ(f.ruler.blockRect(1), juce::Rectangle<float>(192, 20, 192, 36));

    // kind is 0 for nothing, 1 for a body and 2 for an edge, as the case comments show. The edge
    // at 192 px is still hit 6 px past it but not 8 px past it.
    const struct {
        float x, y;
        int32_t kind, index;
    } cases[] = {
        {100, 40, 1, 0},  // body of the gap-filled first block
        {190, 40, 2, 0},  // 2 px before its edge
        {198, 40, 2, 0},  // 6 px past it
        {200, 40, 1, 1},  // 8 px away: the next block's body
        {384, 40, 2, 1},  // shared edge: the later-ending block that is nearest
        {300, 19, 0, -1}, // bar strip
        {300, 57, 0, -1}, // below the row
        {600, 40, 0, -1}, // past the last block
    };
    for (const auto& c : cases) {
        const auto hit = f.ruler.hitTestChordRow({c.x, c.y});
        EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
    }
    // Two edges within reach: the nearer wins, the later on equal distance.
    // Edges at 96 and 108 px.
    RulerStripFixture narrow(Blocks{chordBlock(0, 1, 0), chordBlock(1, 0.125, 5), chordBlock(1.125, 1, 7)});
    // x 100 is 4 px from the edge at 96 and 8 px from the one at 108, so block 0 wins. At x 102
    // both are 6 px away and the later block 1 wins. At x 104, 108 is nearer.
    EXPECT_EQ(narrow.ruler.hitTestChordRow({100, 40}).index, 0);
    EXPECT_EQ(narrow.ruler.hitTestChordRow({102, 40}).index, 1);
    EXPECT_EQ(narrow.ruler.hitTestChordRow({104, 40}).index, 1);
}

TEST(RulerStrip, ClicksSelectAndAuditionShiftExtendsFromTheAnchor)
{
    // Four 1-beat blocks at beats 0 to 3 with roots 0, 5, 7 and 9.
    RulerStripFixture f(Blocks{chordBlock(0, 1, 0), chordBlock(1, 1, 5), chordBlock(2, 1, 7), chordBlock(3, 1, 9)});
    // Shift-click with no selection selects the block alone.
    f.clickAt(f.at(1.5, 40), juce::ModifierKeys::shiftModifier);
    // Selecting also sounds the chord: the press logs "on 5" and the release "off 5".
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{1}));
    EXPECT_EQ(f.ruler.selectionAnchor, 1);
    EXPECT_EQ(f.auditions, (std::vector<std::string>{"on 5", "off 5"}));

    // With the anchor at 1, Shift on block 3 selects 1 to 3. Shift on block 0 then selects 0 to 1,
    // because the range grows from the anchor, not from the last click.
    f.clickAt(f.at(3.5, 40), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{1, 2, 3}));
    f.clickAt(f.at(0.5, 40), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(f.ruler.selectionAnchor, 1) << "the anchor stays";
    // A plain click replaces the selection with block 2. Each of the four clicks changed the
    // selection and reported it.
    f.clickAt(f.at(2.5, 40));
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{2}));
    EXPECT_EQ(f.selections.size(), 4u);

    // A click on nothing clears a selection once; a click in the bar strip
    // leaves it and seeks.
    f.clickAt(f.at(6, 40));
    EXPECT_TRUE(f.ruler.selection.empty());
    // The second click on nothing finds the selection already empty and reports nothing, so the
    // count stays at 5.
    f.clickAt(f.at(7, 40));
    EXPECT_EQ(f.selections.size(), 5u);
    // The seek log holds only this 2.5-to-3 seek, so none of the chord-row clicks before it
    // seeked.
    f.clickAt(f.at(2.5, 10));
    EXPECT_EQ(f.seeks, (std::vector<double>{3.0}));
}

TEST(RulerStrip, AReadOnlyOrDisabledRowIgnoresClicksAndKeys)
{
    RulerStripFixture f(rulerTwoBlocks());
    // A read-only row still swallows chord-row clicks: it neither selects nor seeks. It leaves
    // arrow and ']' keys unconsumed.
    f.ruler.chordRowReadOnly = true;
    f.clickAt(f.at(1, 40));
    EXPECT_TRUE(f.ruler.selection.empty());
    EXPECT_TRUE(f.seeks.empty()) << "a chord-row click is no seek";
    EXPECT_FALSE(f.key(juce::KeyPress::leftKey));
    EXPECT_FALSE(f.key(0, {}, ']'));

    f.ruler.chordRowReadOnly = false;
    // A disabled parent makes the ruler disabled too, and it then ignores the same click and key.
    juce::Component parent;
    parent.addAndMakeVisible(f.ruler);
    parent.setEnabled(false);
    f.clickAt(f.at(1, 40));
    EXPECT_TRUE(f.ruler.selection.empty());
    EXPECT_FALSE(f.key(juce::KeyPress::leftKey));
    parent.removeChildComponent(&f.ruler);
}

TEST(RulerStrip, ResizingAnEdgePreviewsSnapsAndSendsOnRelease)
{
    RulerStripFixture f(rulerTwoBlocks());
    f.press(f.at(3, 40)); // the first block's edge
    // Pressing the shared edge at beat 3 sets dragMode to 1, the mode this test then drives.
    EXPECT_EQ(f.ruler.dragMode, 1);
    // 0.6 snaps to beat 1. The first block becomes 1 beat long, and the second keeps its end at 4,
    // so it grows to 3: lengths 1, 3.
    f.drag(f.at(0.6, 40));
    ASSERT_TRUE(f.ruler.resizePreview.has_value());
    EXPECT_EQ(rulerLengths(*f.ruler.resizePreview), (std::vector<double>{1, 3}));
    EXPECT_TRUE(f.edits.empty()) << "nothing leaves before the release";
    f.drag(f.at(2.1, 40)); // snapped to 2
    EXPECT_EQ(rulerLengths(*f.ruler.resizePreview), (std::vector<double>{2, 2}));
    // With Alt held, the drag to 2.1 is not snapped, and the preview keeps 2.1 within 1e-3.
    f.drag(f.at(2.1, 40), rulerLeft.withFlags(juce::ModifierKeys::altModifier)); // Alt: not snapped
    EXPECT_NEAR(f.ruler.resizePreview->front().length, 2.1, 1e-3);
    f.drag(f.at(0.6, 40));
    // Only the release sends the preview: starts 0 and 1, lengths 1 and 3, no dropped blocks, and
    // the preview is cleared.
    f.release(f.at(0.6, 40));
    ASSERT_EQ(f.edits.size(), 1u);
    EXPECT_EQ(rulerLengths(f.edits[0]), (std::vector<double>{1, 3}));
    EXPECT_EQ(rulerStarts(f.edits[0]), (std::vector<double>{0, 1}));
    EXPECT_EQ(f.droppedCounts[0], 0);
    EXPECT_FALSE(f.ruler.resizePreview.has_value());

    // A release without change sends nothing.
    f.press(f.at(3, 40));
    // 3.05 snaps back to the edge's own beat 3, so no preview appears and the release sends
    // nothing.
    f.drag(f.at(3.05, 40));
    EXPECT_FALSE(f.ruler.resizePreview.has_value());
    f.release(f.at(3.05, 40));
    EXPECT_EQ(f.edits.size(), 1u);
    EXPECT_TRUE(f.auditions.empty()) << "an edge press does not sound";
}

TEST(RulerStrip, HoveringAnEdgeMarksItUntilTheMouseLeaves)
{
    RulerStripFixture f(rulerTwoBlocks());
    // Moves the mouse with no button held, as a hover does.
    const auto move = [&](juce::Point<float> p) { f.ruler.mouseMove(test::mouseEvent(f.ruler, p, {}, p)); };
    // 5 px right of the edge at beat 3 is still within reach, so edge 0 is marked.
    move(f.at(3, 40).translated(5, 0));
    EXPECT_EQ(f.ruler.hoveredEdge, 0);
    move(f.at(3, 10)); // the bar strip
    EXPECT_EQ(f.ruler.hoveredEdge, -1);
    // Beat 4 is block 1's end edge at 384 px, and y 30 is inside the row, so edge 1 is marked.
    move(f.at(4, 30));
    EXPECT_EQ(f.ruler.hoveredEdge, 1);
    f.ruler.mouseExit(test::mouseEvent(f.ruler, {0, 0}));
    EXPECT_EQ(f.ruler.hoveredEdge, -1);
    // In a read-only row even a move exactly onto an edge marks nothing.
    f.ruler.chordRowReadOnly = true;
    move(f.at(3, 40));
    EXPECT_EQ(f.ruler.hoveredEdge, -1);

    // Switching the row off ends a resize in progress.
    f.ruler.chordRowReadOnly = false;
    f.press(f.at(3, 40));
    f.drag(f.at(2, 40));
    ASSERT_TRUE(f.ruler.resizePreview.has_value());
    // Deactivating the row mid-drag drops the preview and sets dragMode back to 0, so the later
    // release sends no edit.
    f.ruler.setChordRowActive(false);
    EXPECT_FALSE(f.ruler.resizePreview.has_value());
    EXPECT_EQ(f.ruler.dragMode, 0);
    f.release(f.at(2, 40));
    EXPECT_TRUE(f.edits.empty());
}

TEST(RulerStrip, DoubleClickOnAnEdgeMakesTheBlockOneBar)
{
    RulerStripFixture f(Blocks{chordBlock(0, 1, 0)});
    f.ruler.beatsPerBar = 3.0;
    // Clicks count 2 at x 96, the 1-beat block's end edge. The block becomes one 3-beat bar.
    f.ruler.mouseDoubleClick(test::mouseEvent(f.ruler, f.at(1, 40), rulerLeft, f.at(1, 40), 2));
    ASSERT_EQ(f.edits.size(), 1u);
    EXPECT_EQ(rulerLengths(f.edits[0]), (std::vector<double>{3}));
    f.ruler.mouseDoubleClick(test::mouseEvent(f.ruler, f.at(0.5, 40), rulerLeft, f.at(0.5, 40), 2));
    EXPECT_EQ(f.edits.size(), 1u) << "a body double-click resizes nothing";
}

// A host that is a DragAndDropContainer, so a ruler placed inside it has a container above it to
// start a drag with.
struct RulerDragHost : juce::Component, juce::DragAndDropContainer {};

TEST(RulerStrip, APressedBlockStartsItsDragAfterSixPixels)
{
    RulerDragHost host;
    RulerStripFixture f(rulerTwoBlocks());
    host.setBounds(0, 0, 900, 56);
    host.addAndMakeVisible(f.ruler);
    // Presses the body of block 0 at beat 1, which also starts its sound.
    f.press(f.at(1, 40));
    f.drag(f.at(1, 40).translated(5, 0));
    EXPECT_FALSE(f.ruler.dragStarted);
    // A 5 px move did not start the drag; a 6 px move down from the press does.
    f.drag(f.at(1, 40).translated(0, 6));
    EXPECT_TRUE(f.ruler.dragStarted);
    // The press logged "on 0" and starting the drag logged "off 0".
    EXPECT_EQ(f.auditions, (std::vector<std::string>{"on 0", "off 0"}));
    f.release(f.at(1, 40).translated(0, 6));
    EXPECT_EQ(f.auditions.size(), 2u) << "the release after a drag stops nothing again";
    EXPECT_FALSE(f.ruler.dragStarted);
    host.removeChildComponent(&f.ruler);

    // Without a drag container the press stays a press.
    RulerStripFixture loose(rulerTwoBlocks());
    // With no container above it, even a 20 px move starts no drag. The release stops the sound
    // and sends no edit.
    loose.press(loose.at(1, 40));
    loose.drag(loose.at(1, 40).translated(20, 0));
    EXPECT_FALSE(loose.ruler.dragStarted);
    loose.release(loose.at(1, 40).translated(20, 0));
    EXPECT_EQ(loose.auditions, (std::vector<std::string>{"on 0", "off 0"}));
    EXPECT_TRUE(loose.edits.empty());
}

// -- block menu -----------------------------------------------------------------

TEST(RulerStrip, BlockMenuItemsAndTheirEdits)
{
    RulerStripFixture f(rulerTwoBlocks());
    // Collects each entry's text and enabled flag, skipping separators, so the indices below count
    // only real items.
    const auto items = [&](int32_t index) {
        std::vector<std::pair<std::string, bool>> found;
        const auto built = f.ruler.blockMenu(index);
        for (juce::PopupMenu::MenuItemIterator it(built); it.next();)
            if (!it.getItem().isSeparator)
                found.emplace_back(it.getItem().text.toStdString(), it.getItem().isEnabled);
        return found;
    };
    const auto menu = items(0);
    // Seven items. "Join with next" is enabled on block 0 and disabled on block 1, the last block.
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[0].first, "Duplicate");
    EXPECT_EQ(menu[2].first, "Delete (leave a gap)");
    EXPECT_EQ(menu[4], (std::pair<std::string, bool>{"Join with next", true}));
    EXPECT_EQ(items(1)[4], (std::pair<std::string, bool>{"Join with next", false}));

    f.ruler.handleBlockMenuResult(0, 4); // split the 3-beat block at beat 2
    ASSERT_EQ(f.edits.size(), 1u);
    // Starts 0, 2, 3 and lengths 2, 1, 1: the first 2 beats, then the last beat with the same root
    // 0, then the G block unchanged.
    EXPECT_EQ(rulerStarts(f.edits[0]), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(rulerLengths(f.edits[0]), (std::vector<double>{2, 1, 1}));
    EXPECT_EQ(f.edits[0][1].root, 0);
    f.ruler.handleBlockMenuResult(1, 4); // a 1-beat block does not split
    EXPECT_EQ(f.edits.size(), 1u);

    f.ruler.handleBlockMenuResult(0, 6); // 2x longer
    ASSERT_EQ(f.edits.size(), 2u);
    // Doubling 3 to 6 beats pushes the G block from 3 to 6. The total of 7 fits the clip length of
    // 8.
    EXPECT_EQ(rulerStarts(f.edits[1]), (std::vector<double>{0, 6}));
    EXPECT_EQ(rulerLengths(f.edits[1]), (std::vector<double>{6, 1}));

    // Each result starts from the fixture's unchanged two blocks, so joining gives 3 + 1 = 4 beats
    // in one block.
    f.ruler.handleBlockMenuResult(0, 5); // join
    ASSERT_EQ(f.edits.size(), 3u);
    EXPECT_EQ(rulerLengths(f.edits[2]), (std::vector<double>{4}));
    f.ruler.handleBlockMenuResult(0, 3); // delete, leaving the gap
    // Deleting block 0 leaves G at beat 3. Duplicating then inserts a copy at 3 and pushes G to 6.
    EXPECT_EQ(rulerStarts(f.edits[3]), (std::vector<double>{3}));
    f.ruler.handleBlockMenuResult(0, 1); // duplicate
    EXPECT_EQ(rulerStarts(f.edits[4]), (std::vector<double>{0, 3, 6}));

    // Refused or stale: no callback.
    f.ruler.clipLength = 6.0;
    f.ruler.handleBlockMenuResult(0, 6);
    f.ruler.handleBlockMenuResult(2, 2);
    f.ruler.handleBlockMenuResult(-1, 2);
    f.ruler.handleBlockMenuResult(0, 0); // dismissed
    EXPECT_EQ(f.edits.size(), 5u);
}

TEST(RulerStrip, ARightClickSelectsTheBlockAndItsMenuOutlivesNothing)
{
    // The menu has to open on the desktop, so the test skips without a display.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    // The fixture is on the heap so it can be destroyed while its menu is still open.
    auto ruler = std::make_unique<RulerStripFixture>(rulerTwoBlocks());
    auto* modal = juce::ModalComponentManager::getInstance();
    juce::Component window;
    window.setSize(900, 56);
    window.addAndMakeVisible(ruler->ruler);
    window.addToDesktop(0);
    window.setVisible(true);
    // The right press on block 1 selects it and reports it once.
    ruler->press(ruler->at(3.5, 40), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(ruler->ruler.selection, (std::vector<int32_t>{1}));
    EXPECT_EQ(ruler->selections.size(), 1u);
    // Pumps messages until the menu shows up as a modal component, with 2000 as pumpMessages'
    // limit.
    test::pumpMessages(2000, [&] { return modal->getNumModalComponents() > 0; });
    EXPECT_EQ(modal->getNumModalComponents(), 1);
    window.removeChildComponent(&ruler->ruler);
    ruler.reset(); // the menu's answer then finds no ruler
    // Dismissing the menu delivers its answer after the ruler is gone. The test expects that
    // answer to be dropped and the modal count to return to 0.
    juce::PopupMenu::dismissAllActiveMenus();
    test::pumpMessages(500, [&] { return modal->getNumModalComponents() == 0; });
    EXPECT_EQ(modal->getNumModalComponents(), 0);
    window.removeFromDesktop();
}

// -- keys -------------------------------------------------------------------------

TEST(RulerStrip, ArrowKeysMoveTheSelection)
{
    RulerStripFixture f(Blocks{chordBlock(0, 1, 0), chordBlock(1, 1, 5), chordBlock(2, 1, 7)});
    // With no selection, Left picks the last block, 2. Three more presses walk to 0 and stay
    // there, and each press is still consumed.
    EXPECT_TRUE(f.key(juce::KeyPress::leftKey));
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{2})) << "without a selection: the last";
    EXPECT_TRUE(f.key(juce::KeyPress::leftKey));
    EXPECT_TRUE(f.key(juce::KeyPress::leftKey));
    EXPECT_TRUE(f.key(juce::KeyPress::leftKey));
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{0}));
    f.ruler.selection.clear();
    EXPECT_TRUE(f.key(juce::KeyPress::rightKey));
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{0})) << "without a selection: the first";
    // From the selection 1 and 2, Right selects block 2 alone and moves the anchor there.
    f.ruler.selection = {1, 2};
    EXPECT_TRUE(f.key(juce::KeyPress::rightKey));
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{2}));
    EXPECT_EQ(f.ruler.selectionAnchor, 2);
    // Six consumed arrow presses, six selection reports.
    EXPECT_EQ(f.selections.size(), 6u);
    // Shift+Right and a plain 'a' go unconsumed, and no arrow key edited any block.
    EXPECT_FALSE(f.key(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE(f.key('a', {}, 'a'));
    EXPECT_TRUE(f.edits.empty());
}

TEST(RulerStrip, EditKeysHandOnNewBlocks)
{
    RulerStripFixture f(rulerTwoBlocks());
    f.ruler.selection = {1};
    // ']' grows the selected 1-beat block to 1.25.
    EXPECT_TRUE(f.key(0, {}, ']'));
    ASSERT_EQ(f.edits.size(), 1u);
    EXPECT_EQ(rulerLengths(f.edits[0]), (std::vector<double>{3, 1.25}));
    // ruler.blocks still holds the original 1-beat block, so '[' works from 1, not 1.25, and sends
    // no edit.
    EXPECT_TRUE(f.key(0, {}, '[')) << "consumed though 0.75 stays 1";
    EXPECT_EQ(f.edits.size(), 1u);
    f.ruler.snapStep = 0.0;
    // With snapStep 0 and Shift held, ']' takes the 1-beat block to 2.
    EXPECT_TRUE(f.key(0, juce::ModifierKeys::shiftModifier, ']'));
    EXPECT_EQ(rulerLengths(f.edits.back()), (std::vector<double>{3, 2}));

    // Up raises only the selected block's octave, to 1. Down then gives -1, not 0, because each
    // key starts from the unchanged ruler.blocks.
    EXPECT_TRUE(f.key(juce::KeyPress::upKey));
    EXPECT_EQ(f.edits.back()[1].octave, 1);
    EXPECT_EQ(f.edits.back()[0].octave, 0);
    EXPECT_TRUE(f.key(juce::KeyPress::downKey));
    EXPECT_EQ(f.edits.back()[1].octave, -1);

    f.ruler.selection = {0};
    // Shift+Delete removes block 0 and leaves G at 3. Backspace removes it and moves G to 0.
    EXPECT_TRUE(f.key(juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(rulerStarts(f.edits.back()), (std::vector<double>{3})) << "Shift leaves the time empty";
    EXPECT_TRUE(f.key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(rulerStarts(f.edits.back()), (std::vector<double>{0})) << "the gap closes";
    // Ctrl+Delete goes unconsumed, and no edit changed the selection.
    EXPECT_FALSE(f.key(juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(f.ruler.selection, (std::vector<int32_t>{0})) << "edits leave the selection";

    // An empty block list consumes nothing.
    RulerStripFixture empty(Blocks{});
    // With no blocks, neither arrows nor Delete are consumed.
    EXPECT_FALSE(empty.key(juce::KeyPress::leftKey));
    EXPECT_FALSE(empty.key(juce::KeyPress::deleteKey));
}

// -- painting -------------------------------------------------------------------

class RulerStripPaint : public test::UiFontsTest {};

TEST_F(RulerStripPaint, BlockTextsFollowTheWidth)
{
    // Besides the block, chordBlockTexts gets a width in pixels, an int and a bool. The symbol
    // needs at least 20 px and the numeral at least 64 px.
    const auto g7 = chordBlock(0, 1, 7, theory::kChordDominant7);
    const auto am = chordBlock(0, 1, 9, theory::kChordMinor);
    const auto unknownBlock = chordBlock(0, 1, 0, 0, false);
    EXPECT_TRUE(chordBlockTexts(g7, 19.9, 0, false).symbol.empty());
    // The "?" of an unknown chord also needs the width: at 19.9 px it is off, and at 40 px it is
    // on with an empty symbol.
    EXPECT_FALSE(chordBlockTexts(unknownBlock, 19.9, 0, false).question);
    const auto narrow = chordBlockTexts(g7, 20, 0, false);
    EXPECT_EQ(narrow.symbol, "G7");
    EXPECT_TRUE(narrow.numeral.empty());
    EXPECT_TRUE(chordBlockTexts(g7, 63.9, 0, false).numeral.empty());
    EXPECT_EQ(chordBlockTexts(g7, 64, 0, false).numeral, "V7");
    EXPECT_EQ(chordBlockTexts(am, 64, 0, false).numeral, "vi");
    // The same A minor reads "vi" with the int argument 0 and "v" with 2.
    EXPECT_EQ(chordBlockTexts(am, 64, 2, false).numeral, "v");
    // Root 10 with the bool set reads "bVII".
    EXPECT_EQ(chordBlockTexts(chordBlock(0, 1, 10), 64, 0, true).numeral, "bVII");
    const auto unknown = chordBlockTexts(unknownBlock, 40, 0, false);
    EXPECT_TRUE(unknown.question);
    EXPECT_TRUE(unknown.symbol.empty());

    // Pixels: a block under 20 px shows only its fill; an unknown one a "?".
    RulerStripFixture f(Blocks{chordBlock(0, 0.19, 0)});
    // 0.19 beats is 18.24 px, under the 20 px text threshold, so only the fill is drawn and no
    // near-white text is found.
    auto image = test::snapshot(f.ruler);
    EXPECT_TRUE(test::hasColour(image, {4, 30, 8, 8}, 0xFF8A6BFFu, 2)) << "a tonic block's fill";
    EXPECT_FALSE(test::hasColour(image, {1, 24, 16, 28}, 0xFFFFFFFFu, 60)) << "no text on a narrow block";
    // The unknown block is 1 beat, 96 px wide, enough to paint its "?".
    f.ruler.blocks = {unknownBlock};
    image = test::snapshot(f.ruler);
    EXPECT_TRUE(test::hasColour(image, {10, 24, 20, 28}, 0xFFA2A1B0u, 40)) << "the '?' of an unknown block";
}

TEST_F(RulerStripPaint, ANumeralTakesItsWidthBeforeTheChordNameOrStaysAway)
{
    // At 96 px per beat; the numeral's column is at least 26 px, else the
    // numeral's width and a gap, and the name follows it whole.
    struct Case {
        const char* what;
        double beats;
        int root;
        theory::ChordType type;
        const char* numeral; // empty: the name alone
        const char* name;
    };
    const Case cases[] = {
        {"a short numeral keeps the 26 px column", 2.0, 5, theory::kChordMajor, "IV", "F"},
        {"a seventh in a minor key widens it", 2.0, 8, theory::kChordMajor7, "bVImaj7", "Abmaj7"},
        {"no room for both: the name alone", 0.72, 8, theory::kChordMajor7, "", "Abmaj7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RulerStripFixture f(Blocks{chordBlock(0, c.beats, c.root, c.type)});
        // useFlats spells root 8 as "Ab" and its numeral with "b".
        f.ruler.useFlats = true;
        // When a numeral is expected, it is the first line, at least 22 px wide, and the next line
        // starts no earlier than the numeral's x plus its text width. The name may span several
        // lines and is joined back.
        const auto lines = f.ruler.chordRowLines();
        ASSERT_FALSE(lines.empty());
        juce::String name;
        std::size_t first = 0;
        if (juce::String(c.numeral).isNotEmpty()) {
            EXPECT_EQ(lines[0].text, c.numeral);
            EXPECT_GE(lines[0].box.getWidth(), 22.0f);
            first = 1;
            EXPECT_GE(lines[1].box.getX(), lines[0].box.getX() + textWidth(lines[0].font, lines[0].text));
        }
        for (std::size_t i = first; i < lines.size(); ++i)
            name += lines[i].text;
        EXPECT_EQ(name, c.name);
        // Every line has to fit across its box.
        for (const auto& line : lines)
            EXPECT_TRUE(fitsAcross(line)) << line.text;
    }
    // A block the strip cuts at its edge reports nothing.
    RulerStripFixture cut(Blocks{chordBlock(0, 2, 0), chordBlock(8, 4, 7)}, 16.0);
    cut.ruler.view.width = 900.0;
    std::vector<juce::String> texts;
    for (const auto& line : cut.ruler.chordRowLines())
        texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<juce::String>{"I", "C"}));
}

TEST_F(RulerStripPaint, TheChordRowByState)
{
    // No clip open: a plain dark strip below the bar strip.
    RulerStripFixture f;
    auto image = test::snapshot(f.ruler);
    // Exact pixel checks: the chord row at y 40 and the bar strip at y 19 each have one fixed
    // colour, and the row shows no hint text.
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 400, 40), 0xFF1A1A22u, 0));
    EXPECT_FALSE(test::hasColour(image, {0, 21, 900, 34}, 0xFFA2A1B0u, 40));
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 400, 19), 0xFF1B1B22u, 0));

    // Editable and empty: the hint, and the shade past the clip end.
    f.ruler.setChordRowActive(true);
    f.ruler.clipLength = 8.0;
    image = test::snapshot(f.ruler);
    EXPECT_TRUE(test::hasColour(image, {8, 24, 120, 28}, 0xFFA2A1B0u, 40)) << "Drag a chord here";
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 850, 40), 0xFF1A1A23u, 0));

    // Blocks with room after them: the "+" pill.
    f.ruler.blocks = {chordBlock(0, 2, 0), chordBlock(2, 2, 5)};
    image = test::snapshot(f.ruler);
    EXPECT_TRUE(test::hasColour(image, {570, 30, 40, 16}, 0xFFA2A1B0u, 40)) << "the +";
    // x 200 to 220 lies inside block 1 (192 to 384 px), the root-5 block.
    EXPECT_TRUE(test::hasColour(image, {200, 30, 20, 8}, 0xFF4FD1A5u, 2)) << "a subdominant block";

    // The grip on the right edge of the only selected block, over the next pill too.
    const auto gripArea = juce::Rectangle<int>(186, 34, 12, 8);
    // The plain snapshot, taken before anything is selected, proves the grip colour comes from the
    // selection.
    const auto plain = test::snapshot(f.ruler);
    f.ruler.selection = {0};
    image = test::snapshot(f.ruler);
    EXPECT_TRUE(test::hasColour(image, gripArea, 0xFFB9A6FFu, 25));
    EXPECT_TRUE(test::hasColour(image, gripArea.withTrimmedLeft(7), 0xFFB9A6FFu, 25));
    EXPECT_FALSE(test::hasColour(plain, gripArea, 0xFFB9A6FFu, 25));
    f.ruler.selection.clear();

    // Another layer open: blocks shown, no "+" or hint.
    f.ruler.chordRowReadOnly = true;
    // A read-only row still paints block fills, but 400 to 768 px shows no "+" text. With the
    // blocks cleared, no hint shows either.
    image = test::snapshot(f.ruler);
    EXPECT_FALSE(test::hasColour(image, {400, 21, 368, 34}, 0xFFA2A1B0u, 40));
    EXPECT_TRUE(test::hasColour(image, {200, 30, 20, 8}, 0xFF4FD1A5u, 2));
    f.ruler.blocks.clear();
    image = test::snapshot(f.ruler);
    EXPECT_FALSE(test::hasColour(image, {8, 24, 120, 28}, 0xFFA2A1B0u, 40));
}

TEST_F(RulerStripPaint, LoopPlayheadAndDropHighlight)
{
    RulerStripFixture f(Blocks{chordBlock(0, 2, 0), chordBlock(2, 2, 7)});
    // The loop runs 4 to 8 beats, 384 to 768 px, sampled at 385 and across 500 to 530. The
    // playhead at 5 beats is x 480, and the insertion bar before block 1 (x 192) is sampled at
    // 191.
    f.ruler.loop = {true, 4.0, 8.0};
    f.ruler.playhead = 5.0;
    f.ruler.dropTarget = {2, 2, 1, -1}; // insert before block 1
    auto image = test::snapshot(f.ruler);
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 385, 5), 0xFF8A6BFFu, 0)) << "the loop's left edge";
    EXPECT_TRUE(test::hasColour(image, {500, 2, 30, 4}, 0xFF3C3452u, 24)) << "the loop band";
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 480, 40), 0xFF8A6BFFu, 0)) << "the playhead";
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 191, 30), 0xFF8A6BFFu, 0)) << "the insertion bar";

    // No highlight while the row cannot be edited.
    f.ruler.chordRowReadOnly = true;
    // A read-only row paints no insertion bar for the same drop target.
    image = test::snapshot(f.ruler);
    EXPECT_FALSE(test::argbNear(test::argbAt(image, 191, 30), 0xFF8A6BFFu, 0));
}

} // namespace
} // namespace qv::ui
