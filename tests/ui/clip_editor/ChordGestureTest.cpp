#include "tests/support/ChordBlockFixtures.h"
#include "ui/clip_editor/ChordGesture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::ui::chordgesture {
namespace {

using editor::ChordBlock;
using test::chordBlock;

// Blocks A (C), B (F), C (G) of 4 beats from 0.
std::vector<ChordBlock> chordGestureAbc()
{
    return {chordBlock(0, 4, 0), chordBlock(4, 4, 5), chordBlock(8, 4, 7)};
}

// Root and start of every block, flattened.
std::vector<double> chordGestureRootsAndStarts(const std::vector<ChordBlock>& blocks)
{
    std::vector<double> out;
    for (const ChordBlock& b : blocks) {
        out.push_back(b.root);
        out.push_back(b.start);
    }
    return out;
}

TEST(ChordGesture, ParsesOnlyWellFormedChordAndBlockTexts)
{
    const DropPayload chord = parseDropPayload("chord:0:0:-1");
    EXPECT_EQ(chord.kind, 1);
    EXPECT_EQ(chord.chord, (theory::ChordSpec{0, 0, -1}));
    EXPECT_EQ(chord.block, -1);
    const DropPayload slash = parseDropPayload("chord:11:41:4");
    EXPECT_EQ(slash.kind, 1);
    EXPECT_EQ(slash.chord, (theory::ChordSpec{11, 41, 4}));

    for (const char* bad : {"chord:12:0:-1", "chord:0:42:-1", "chord:0:0:12", "chord:0:0:-2", "chord:0:0",
                            "chord:0:0:-1:3", "chord:-:0:0", "chord:0::-1", "chord:0:0:", "chord:+1:0:0",
                            "chord:0:0000000000:0", "chord:0:0:1x", "block:", "block:-", "block:-3", "block:1.5",
                            "block:1234567890", "chord", "", "CHORD:0:0:-1", "chords:0:0:-1"}) {
        const DropPayload p = parseDropPayload(bad);
        EXPECT_EQ(p.kind, 0) << bad;
        EXPECT_EQ(p.chord, (theory::ChordSpec{0, 0, -1})) << bad;
        EXPECT_EQ(p.block, -1) << bad;
    }

    const std::pair<const char*, int> blocks[] = {{"block:-0", 0}, {"block:7", 7}, {"block:-000", 0},
                                                  {"block:000000012", 12}, {"block:999999999", 999999999}};
    for (const auto& [text, index] : blocks) {
        const DropPayload p = parseDropPayload(text);
        EXPECT_EQ(p.kind, 2) << text;
        EXPECT_EQ(p.block, index) << text;
        EXPECT_EQ(p.chord, (theory::ChordSpec{0, 0, -1})) << text;
    }
}

TEST(ChordGesture, AChordOverABlockInsertsBeforeReplacesOrInsertsAfter)
{
    const std::vector<ChordBlock> one{chordBlock(0, 4, 0)};
    const DropPayload chord = parseDropPayload("chord:7:0:-1");
    struct Case {
        double beat;
        DropTarget target;
    };
    const Case cases[] = {
        {0.0, {2, 2, 0, -1}}, {0.9, {2, 2, 0, -1}}, {1.0, {1, 1, 0, -1}}, {2.0, {1, 1, 0, -1}},
        {2.999, {1, 1, 0, -1}}, {3.0, {2, 2, 1, -1}}, {4.0, {}}, {-0.1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropTarget(one, chord, c.beat, 4.0, false), c.target) << c.beat;
    // Past the last block but inside the clip: append.
    EXPECT_EQ(dropTarget(one, chord, 5.0, 8.0, false), (DropTarget{2, 2, 1, -1}));
    // In a gap: before the next block.
    const std::vector<ChordBlock> gap{chordBlock(0, 2, 0), chordBlock(4, 2, 5)};
    EXPECT_EQ(dropTarget(gap, chord, 3.0, 8.0, false), (DropTarget{2, 2, 1, -1}));
    EXPECT_EQ(dropTarget(one, DropPayload{}, 2.0, 4.0, false), DropTarget{});
}

TEST(ChordGesture, ABlockSwapsMovesOrCopiesAndNeverLandsOnItself)
{
    const auto abc = chordGestureAbc();
    const DropPayload first = parseDropPayload("block:0");
    struct Case {
        double beat;
        bool copy;
        DropTarget target;
    };
    const Case cases[] = {
        {2.0, false, {}},             // onto itself
        {6.0, false, {3, 1, 1, 0}},   // onto B: swap
        {3.5, false, {}},             // just after itself: it would stay
        {4.5, false, {}},             // the same place, seen from B
        {3.5, true, {5, 2, 1, 0}},    // with Ctrl: a copy there
        {7.5, false, {4, 2, 2, 0}},   // between B and C: move
        {11.5, false, {4, 2, 3, 0}},  // after C: move to the end
        {11.5, true, {5, 2, 3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropTarget(abc, first, c.beat, 12.0, c.copy), c.target) << c.beat << (c.copy ? " copy" : "");
    EXPECT_EQ(dropTarget(abc, parseDropPayload("block:3"), 6.0, 12.0, false), DropTarget{});
}

TEST(ChordGesture, HighlightsAWholeBlockOrAnInsertionPoint)
{
    const std::vector<ChordBlock> blocks{chordBlock(1, 2, 0), chordBlock(3, 3, 5)};
    const auto range = [&](const DropTarget& t, double length) {
        const auto r = dropHighlight(blocks, t, length);
        return r ? std::vector<double>{r->startBeat, r->endBeat} : std::vector<double>{};
    };
    EXPECT_EQ(range({1, 1, 1, -1}, 8.0), (std::vector<double>{3, 6}));
    EXPECT_EQ(range({2, 2, 0, -1}, 8.0), (std::vector<double>{1, 1}));
    EXPECT_EQ(range({2, 2, 1, -1}, 8.0), (std::vector<double>{3, 3}));
    EXPECT_EQ(range({2, 2, 2, -1}, 8.0), (std::vector<double>{6, 6}));
    EXPECT_EQ(range({2, 2, 2, -1}, 5.0), (std::vector<double>{5, 5})); // the last block reaches past the clip
    EXPECT_EQ(range({1, 1, 2, -1}, 8.0), std::vector<double>{});
    EXPECT_EQ(range({}, 8.0), std::vector<double>{});
    const auto empty = dropHighlight({}, {2, 2, 0, -1}, 8.0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->startBeat, 0.0);
    EXPECT_EQ(empty->endBeat, 0.0);
}

TEST(ChordGesture, DroppingAChordReplacesOrInsertsWithTheNeighboursLength)
{
    const DropPayload g7 = parseDropPayload("chord:7:10:11");
    const std::vector<ChordBlock> blocks{chordBlock(0, 2, 0), chordBlock(2, 3, 5)};

    // Replace: start and length stay, the chord is fresh in root position.
    std::vector<ChordBlock> shifted = blocks;
    shifted[1].inversion = 2;
    shifted[1].octave = -1;
    shifted[1].known = false;
    const auto replaced = applyDrop(shifted, {1, 1, 1, -1}, g7, 8.0, 4.0);
    EXPECT_TRUE(replaced.changed);
    ChordBlock expected = chordBlock(2, 3, 7, 10);
    expected.bass = 11;
    EXPECT_EQ(replaced.blocks[1], expected);

    // Insert at 0 takes the first block's length, in between the previous one's.
    const auto atStart = applyDrop(blocks, {2, 2, 0, -1}, g7, 12.0, 4.0);
    EXPECT_EQ(chordGestureRootsAndStarts(atStart.blocks), (std::vector<double>{7, 0, 0, 2, 5, 4}));
    EXPECT_EQ(atStart.blocks[0].length, 2.0);
    const auto between = applyDrop(blocks, {2, 2, 1, -1}, g7, 12.0, 4.0);
    EXPECT_EQ(chordGestureRootsAndStarts(between.blocks), (std::vector<double>{0, 0, 7, 2, 5, 4}));
    EXPECT_EQ(between.blocks[1].length, 2.0);

    // Appended after the last block: its length, cut to the clip end.
    const auto appended = applyDrop(blocks, {2, 2, 2, -1}, g7, 7.0, 4.0);
    EXPECT_EQ(chordGestureRootsAndStarts(appended.blocks), (std::vector<double>{0, 0, 5, 2, 7, 5}));
    EXPECT_EQ(appended.blocks[2].length, 2.0);
    // Less than a beat left: nothing.
    EXPECT_FALSE(applyDrop(blocks, {2, 2, 2, -1}, g7, 5.5, 4.0).changed);

    // An empty row takes the default length (at least 1) at the clip start.
    const auto first = applyDrop({}, dropTarget({}, g7, 1.0, 16.0, false), g7, 16.0, 4.0);
    ASSERT_EQ(first.blocks.size(), 1u);
    EXPECT_EQ(first.blocks[0].start, 0.0);
    EXPECT_EQ(first.blocks[0].length, 4.0);
    EXPECT_EQ(applyDrop({}, {2, 2, 0, -1}, g7, 16.0, 0.25).blocks.at(0).length, 1.0);
}

TEST(ChordGesture, MovingSwappingAndCopyingBlocks)
{
    const auto abc = chordGestureAbc();
    const DropPayload first = parseDropPayload("block:0");

    // Block 0 dropped after C: removed, then inserted at index 3 - 1.
    const auto moved = applyDrop(abc, dropTarget(abc, first, 11.5, 12.0, false), first, 12.0, 4.0);
    EXPECT_TRUE(moved.changed);
    EXPECT_EQ(moved.dropped, 0);
    EXPECT_EQ(chordGestureRootsAndStarts(moved.blocks), (std::vector<double>{5, 0, 7, 4, 0, 8}));

    // Block 0 dropped between B and C (index 2) lands between them, not at the end.
    const auto between = applyDrop(abc, {4, 2, 2, 0}, first, 12.0, 4.0);
    EXPECT_TRUE(between.changed);
    EXPECT_EQ(chordGestureRootsAndStarts(between.blocks), (std::vector<double>{5, 0, 0, 4, 7, 8}));

    // C dragged to the front.
    const auto toFront = applyDrop(abc, {4, 2, 0, 2}, parseDropPayload("block:2"), 12.0, 4.0);
    EXPECT_EQ(chordGestureRootsAndStarts(toFront.blocks), (std::vector<double>{7, 0, 0, 4, 5, 8}));

    // With Ctrl the same drop copies A: room for it with 16 beats, none with 12.
    const auto copied = applyDrop(abc, dropTarget(abc, first, 11.5, 16.0, true), first, 16.0, 4.0);
    EXPECT_TRUE(copied.changed);
    EXPECT_EQ(chordGestureRootsAndStarts(copied.blocks), (std::vector<double>{0, 0, 5, 4, 7, 8, 0, 12}));
    EXPECT_FALSE(applyDrop(abc, {5, 2, 3, 0}, first, 12.0, 4.0).changed);

    // A swap exchanges the chords and keeps the places.
    std::vector<ChordBlock> voiced = abc;
    voiced[0].octave = 2;
    voiced[0].inversion = 1;
    const auto swapped = applyDrop(voiced, {3, 1, 2, 0}, first, 12.0, 4.0);
    EXPECT_EQ(chordGestureRootsAndStarts(swapped.blocks), (std::vector<double>{7, 0, 5, 4, 0, 8}));
    EXPECT_EQ(swapped.blocks[2].octave, 2);
    EXPECT_EQ(swapped.blocks[2].inversion, 1);
    EXPECT_EQ(swapped.blocks[0].octave, 0);

    // Stale or self-targeting drops change nothing.
    const DropTarget stale[] = {{4, 2, 1, 0}, {4, 2, 0, 0}, {4, 2, 2, 5}, {3, 1, 1, 1}, {3, 1, 7, 0},
                                {5, 2, 1, 9}, {1, 1, 5, -1}, {0, 0, -1, -1}};
    for (const DropTarget& t : stale) {
        const auto e = applyDrop(abc, t, first, 12.0, 4.0);
        EXPECT_FALSE(e.changed) << t.kind << " " << t.index << " " << t.source;
        EXPECT_EQ(e.blocks, abc);
    }
}

} // namespace
} // namespace qv::ui::chordgesture
