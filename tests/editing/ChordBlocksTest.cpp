#include "editing/ChordBlocks.h"
#include "tests/support/ChordBlockFixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace qv::editor {
namespace {

using namespace qv::theory;
using test::clipOf;
using test::addChord;
using test::note;

using test::chordBlock;

// Start and length of every block, flattened.
std::vector<double> spans(const std::vector<ChordBlock>& blocks)
{
    std::vector<double> out;
    for (const ChordBlock& b : blocks) {
        out.push_back(b.start);
        out.push_back(b.length);
    }
    return out;
}

void expectChord(const ChordBlock& b, int root, ChordType type, int bass, int inversion)
{
    EXPECT_EQ(b.root, root);
    EXPECT_EQ(int(b.type), int(type));
    EXPECT_EQ(b.bass, bass);
    EXPECT_EQ(b.inversion, inversion);
    EXPECT_EQ(b.octave, 0);
    EXPECT_TRUE(b.known);
}

// ---------------------------------------------------------------------------
// Deriving blocks

TEST(ChordBlocks, EmptyClipGivesNoBlocks)
{
    EXPECT_TRUE(buildChordBlocks(makeEmptyClip(), kChordGroupTolerance).empty());
}

TEST(ChordBlocks, TwoChordsBecomeTwoBlocks)
{
    std::vector<NoteEvent> n;
    addChord(n, 0, 2, {60, 64, 67});
    addChord(n, 2, 2, {65, 69, 72});
    const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(spans(blocks), (std::vector<double>{0, 2, 2, 2}));
    expectChord(blocks[0], 0, kChordMajor, -1, 0);
    expectChord(blocks[1], 5, kChordMajor, -1, 0);
}

TEST(ChordBlocks, NominalStartsGroupAndPlaceTheBlocks)
{
    // A strummed chord: the stored starts are late, the nominal ones are not.
    std::vector<NoteEvent> n;
    addChord(n, 1, 1, {60, 64, 67});
    for (size_t i = 0; i < n.size(); ++i) {
        n[i].startOffset = int16_t(200 * i);
        n[i].start += n[i].startOffset / 960.0;
        n[i].length -= n[i].startOffset / 960.0;
        n[i].endOffset = 0;
    }
    const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(spans(blocks), (std::vector<double>{1, 1}));
    expectChord(blocks[0], 0, kChordMajor, -1, 0);
}

TEST(ChordBlocks, ToleranceDecidesWhetherANoteJoinsTheGroup)
{
    // C E G with an A a little later: one A minor 7th group, or C major and a
    // lone A that nothing covers (fitted as A major, starting unrounded).
    for (double late : {0.25, 0.31}) {
        std::vector<NoteEvent> n;
        addChord(n, 0, 2, {60, 64, 67});
        n.push_back(note(late, 2, 57));
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        if (late < 0.3) {
            ASSERT_EQ(blocks.size(), 1u);
            EXPECT_EQ(spans(blocks), (std::vector<double>{0, 3}));
            expectChord(blocks[0], 9, kChordMinor7, -1, 0);
        } else {
            ASSERT_EQ(blocks.size(), 2u);
            EXPECT_EQ(spans(blocks), (std::vector<double>{0, 0.31, 0.31, 3 - 0.31}));
            expectChord(blocks[0], 0, kChordMajor, -1, 0);
            expectChord(blocks[1], 9, kChordMajor, -1, 0);
        }
    }
}

TEST(ChordBlocks, PartialGroupsBorrowACoveringNeighbour)
{
    // A lone E after C major joins it.
    {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1, {60, 64, 67});
        addChord(n, 1, 1, {64});
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(spans(blocks), (std::vector<double>{0, 2}));
        expectChord(blocks[0], 0, kChordMajor, -1, 0);
    }
    // E G after D minor (which does not cover it) takes the later C major.
    {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1, {62, 65, 69});
        addChord(n, 1, 1, {64, 67});
        addChord(n, 2, 1, {60, 64, 67});
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(spans(blocks), (std::vector<double>{0, 1, 1, 2}));
        expectChord(blocks[0], 2, kChordMinor, -1, 0);
        expectChord(blocks[1], 0, kChordMajor, -1, 0);
    }
    // A fifth after C major is C major; as the first group before D minor it
    // is a power chord.
    {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1, {60, 64, 67});
        addChord(n, 1, 1, {60, 67});
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        ASSERT_EQ(blocks.size(), 1u);
        expectChord(blocks[0], 0, kChordMajor, -1, 0);
    }
    {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1, {60, 67});
        addChord(n, 1, 1, {62, 65, 69});
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        ASSERT_EQ(blocks.size(), 2u);
        expectChord(blocks[0], 0, kChordPower, -1, 0);
        expectChord(blocks[1], 2, kChordMinor, -1, 0);
    }
}

TEST(ChordBlocks, EqualNeighboursMergeAndBlocksEndOnWholeBeats)
{
    // Two A minor groups in different voicings become one block.
    {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1, {57, 60, 64});
        addChord(n, 1, 1, {60, 64, 69});
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(spans(blocks), (std::vector<double>{0, 2}));
        EXPECT_EQ(blocks[0].inversion, 0); // the first group's chord
    }
    // Notes from 0 to 1.5, the next chord at 4: a block of 2 and a gap.
    {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1.5, {60, 64, 67});
        addChord(n, 4, 2, {65, 69, 72});
        const auto blocks = buildChordBlocks(clipOf(n, 8.0), kChordGroupTolerance);
        EXPECT_EQ(spans(blocks), (std::vector<double>{0, 2, 4, 2}));
    }
    // A chord sounding past the clip end is cut there; one that starts at it has no room.
    {
        std::vector<NoteEvent> n;
        addChord(n, 2, 4, {60, 64, 67});
        addChord(n, 4, 1, {65, 69, 72});
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        EXPECT_EQ(spans(blocks), (std::vector<double>{2, 2}));
    }
}

TEST(ChordBlocks, SlashBassBecomesInversionWhenItIsAChordTone)
{
    struct Case {
        std::initializer_list<int> pitches;
        int root;
        ChordType type;
        int inversion;
    };
    const Case cases[] = {
        {{52, 60, 67}, 0, kChordMajor, 1},      // C over E
        {{55, 60, 64}, 0, kChordMajor, 2},      // C over G
        {{50, 60, 64, 67}, 0, kChordAdd9, 3},   // C add 9 over D
        {{59, 60, 64, 67}, 0, kChordMajor7, 3}, // C major 7th over B
    };
    for (const Case& c : cases) {
        std::vector<NoteEvent> n;
        addChord(n, 0, 1, c.pitches);
        const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
        ASSERT_EQ(blocks.size(), 1u);
        expectChord(blocks[0], c.root, c.type, -1, c.inversion);
    }
}

TEST(ChordBlocks, BestFitKeepsABassOutsideTheChord)
{
    // D# C D E F#: no chord holds all five classes; D dominant 9th leaves out
    // only the D#, which stays a slash bass in root position.
    std::vector<NoteEvent> n;
    addChord(n, 0, 1, {51, 60, 62, 64, 66});
    const auto blocks = buildChordBlocks(clipOf(n, 4.0), kChordGroupTolerance);
    ASSERT_EQ(blocks.size(), 1u);
    expectChord(blocks[0], 2, kChordDominant9, 3, 0);
}

// ---------------------------------------------------------------------------
// Finishing, insert, remove, resize

TEST(ChordBlocks, FinishingDropsAndCutsAtTheClipEnd)
{
    const std::vector<ChordBlock> input{chordBlock(0, 2)};
    const ChordBlockEdit e = finishChordBlocks(input, {chordBlock(0, 2), chordBlock(2, 3), chordBlock(3.5, 1)}, 4.0);
    EXPECT_EQ(spans(e.blocks), (std::vector<double>{0, 2, 2, 2}));
    EXPECT_EQ(e.dropped, 1);
    EXPECT_TRUE(e.changed);
    const ChordBlockEdit same = finishChordBlocks(input, input, 4.0);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.dropped, 0);
}

TEST(ChordBlocks, InsertAppendsIntoTheRoomLeft)
{
    const ChordBlock newChord = chordBlock(99, 2, 7);
    const ChordBlockEdit refused = insertChordBlock({chordBlock(0, 3.5)}, 1, newChord, 4.0);
    EXPECT_FALSE(refused.changed);
    EXPECT_EQ(spans(refused.blocks), (std::vector<double>{0, 3.5}));

    const ChordBlockEdit room = insertChordBlock({chordBlock(0, 2.5)}, 7, newChord, 4.0);
    EXPECT_TRUE(room.changed);
    EXPECT_EQ(spans(room.blocks), (std::vector<double>{0, 2.5, 2.5, 1.5}));
    EXPECT_EQ(room.blocks[1].root, 7);

    // Into an empty list at 0, raised to a whole beat.
    const ChordBlockEdit first = insertChordBlock({}, 0, chordBlock(3, 0.25), 4.0);
    EXPECT_EQ(spans(first.blocks), (std::vector<double>{0, 1}));
}

TEST(ChordBlocks, InsertPushesLaterBlocksOffTheClip)
{
    const std::vector<ChordBlock> full{chordBlock(0, 2, 0), chordBlock(2, 2, 5), chordBlock(4, 2, 7),
                                       chordBlock(6, 2, 9)};
    const ChordBlockEdit e = insertChordBlock(full, -3, chordBlock(0, 3, 2), 8.0);
    EXPECT_EQ(spans(e.blocks), (std::vector<double>{0, 3, 3, 2, 5, 2, 7, 1}));
    EXPECT_EQ(e.blocks[0].root, 2);
    EXPECT_EQ(e.blocks[3].root, 7);
    EXPECT_EQ(e.dropped, 1);
}

TEST(ChordBlocks, RemoveLeavesOrClosesTheGap)
{
    const std::vector<ChordBlock> list{chordBlock(0, 1, 0), chordBlock(1, 2, 5), chordBlock(3, 1, 7)};
    EXPECT_EQ(spans(removeChordBlock(list, 1, false, 4.0).blocks), (std::vector<double>{0, 1, 3, 1}));
    EXPECT_EQ(spans(removeChordBlock(list, 1, true, 4.0).blocks), (std::vector<double>{0, 1, 1, 1}));
    for (int32_t bad : {-1, 3}) {
        const ChordBlockEdit e = removeChordBlock(list, bad, true, 4.0);
        EXPECT_FALSE(e.changed);
        EXPECT_EQ(e.blocks, list);
    }
}

TEST(ChordBlocks, RemovingSeveralTakesTheHighestFirst)
{
    const std::vector<ChordBlock> abc{chordBlock(0, 4, 0), chordBlock(4, 4, 5), chordBlock(8, 4, 7)};
    struct Case {
        std::vector<int32_t> indices;
        bool closeGaps;
        std::vector<double> spans;
        std::vector<int> roots;
    };
    const Case cases[] = {
        {{0, 2}, true, {0, 4}, {5}},
        {{2, 0}, false, {4, 4}, {5}},
        {{0, 1}, true, {0, 4}, {7}},
        {{1, 9, -1}, true, {0, 4, 4, 4}, {0, 7}}, // indices outside the list are skipped
        {{0, 1, 2}, false, {}, {}},
    };
    for (const Case& c : cases) {
        const ChordBlockEdit e = removeChordBlocks(abc, c.indices, c.closeGaps, 12.0);
        EXPECT_TRUE(e.changed);
        EXPECT_EQ(spans(e.blocks), c.spans) << ::testing::PrintToString(c.indices);
        std::vector<int> roots;
        for (const ChordBlock& b : e.blocks)
            roots.push_back(b.root);
        EXPECT_EQ(roots, c.roots) << ::testing::PrintToString(c.indices);
    }
    for (const std::vector<int32_t>& none : {std::vector<int32_t>{}, std::vector<int32_t>{3, 7}}) {
        const ChordBlockEdit e = removeChordBlocks(abc, none, true, 12.0);
        EXPECT_FALSE(e.changed);
        EXPECT_EQ(e.blocks, abc);
        EXPECT_EQ(e.dropped, 0);
    }
}

TEST(ChordBlocks, ResizeKeepsTheSuccessorsEnd)
{
    const std::vector<ChordBlock> list{chordBlock(0, 2, 0), chordBlock(2, 2, 5)};
    for (double wanted : {3.0, 5.0})
        EXPECT_EQ(spans(resizeChordBlock(list, 0, wanted, 4.0).blocks), (std::vector<double>{0, 3, 3, 1}));
    EXPECT_EQ(spans(resizeChordBlock(list, 0, 0.2, 4.0).blocks), (std::vector<double>{0, 1, 1, 3}));
    // The last block stops at the clip end; a gap before the successor closes.
    EXPECT_EQ(spans(resizeChordBlock(list, 1, 9, 4.0).blocks), (std::vector<double>{0, 2, 2, 2}));
    EXPECT_FALSE(resizeChordBlock(list, 1, 9, 4.0).changed);
    EXPECT_EQ(spans(resizeChordBlock({chordBlock(0, 1), chordBlock(2, 2, 5)}, 0, 1.5, 4.0).blocks),
              (std::vector<double>{0, 1.5, 1.5, 2.5}));
    EXPECT_FALSE(resizeChordBlock(list, 2, 1, 4.0).changed);
}

TEST(ChordBlocks, ResizeOverShortBlocksKeepsTheListInOrder)
{
    // Blocks shorter than a beat: growing the first to a beat covers the
    // second whole (it goes) and the third in part (it starts later).
    const std::vector<ChordBlock> list{chordBlock(0, 0.4, 0), chordBlock(0.4, 0.4, 5), chordBlock(0.8, 0.4, 7),
                                       chordBlock(1.2, 0.8, 9)};
    const ChordBlockEdit e = resizeChordBlock(list, 0, 1, 4.0);
    ASSERT_EQ(e.blocks.size(), 3u);
    EXPECT_EQ(e.blocks[0].length, 1.0);
    EXPECT_EQ(e.blocks[1].root, 7);
    EXPECT_EQ(e.blocks[1].start, 1.0);
    EXPECT_NEAR(e.blocks[1].length, 0.2, 1e-12);
    EXPECT_EQ(e.blocks[2], list[3]);
}

// ---------------------------------------------------------------------------
// Double or halve, octave, inversion

TEST(ChordBlocks, DoubleAndHalveMoveTheLaterBlocks)
{
    const std::vector<ChordBlock> list{chordBlock(0, 2, 0), chordBlock(2, 1, 5), chordBlock(3, 1, 7)};
    EXPECT_EQ(spans(scaleChordBlockLengths(list, {0}, 0.5, 4.0).blocks),
              (std::vector<double>{0, 1, 1, 1, 2, 1}));
    EXPECT_EQ(spans(scaleChordBlockLengths(list, {}, 0.5, 4.0).blocks), (std::vector<double>{0, 1, 1, 1, 2, 1}));
    // Halving a 1-beat block keeps it at a beat.
    const ChordBlockEdit halved = scaleChordBlockLengths(list, {2, 9}, 0.5, 4.0);
    EXPECT_FALSE(halved.changed);
    EXPECT_EQ(halved.blocks, list);
    // Doubling past the clip end is refused; so are an empty list and a factor of 0.
    EXPECT_FALSE(scaleChordBlockLengths(list, {1}, 2, 4.0).changed);
    EXPECT_EQ(spans(scaleChordBlockLengths(list, {1}, 2, 5.0).blocks), (std::vector<double>{0, 2, 2, 2, 4, 1}));
    EXPECT_FALSE(scaleChordBlockLengths({}, {}, 2, 4.0).changed);
    EXPECT_FALSE(scaleChordBlockLengths(list, {}, 0, 4.0).changed);
}

TEST(ChordBlocks, OctaveStaysInRangeAndSkipsUnknownBlocks)
{
    std::vector<ChordBlock> list{chordBlock(0, 1), chordBlock(1, 1), chordBlock(2, 1, 0, kChordMajor, false)};
    list[0].octave = 3;
    const ChordBlockEdit up = shiftChordOctave(list, {}, 1, 4.0);
    EXPECT_EQ(up.blocks[0].octave, 3);
    EXPECT_EQ(up.blocks[1].octave, 1);
    EXPECT_EQ(up.blocks[2].octave, 0);
    EXPECT_EQ(shiftChordOctave(list, {1}, -100, 4.0).blocks[1].octave, -3);
    EXPECT_FALSE(shiftChordOctave(list, {0, 2}, 1, 4.0).changed);
    EXPECT_FALSE(rotateChordInversion(list, {2}, 1, 4.0).changed);
    EXPECT_FALSE(stepChordComplexity(list, {2}, 1, 0, kScaleIonian, 4.0).changed);
}

TEST(ChordBlocks, InversionCyclesThroughAtMostFourTones)
{
    auto cycle = [](ChordType type, int step) {
        std::vector<ChordBlock> list{chordBlock(0, 1, 0, type)};
        std::vector<int> seen;
        for (int i = 0; i < 5; ++i) {
            list = rotateChordInversion(list, {0}, step, 4.0).blocks;
            seen.push_back(list[0].inversion);
        }
        return seen;
    };
    EXPECT_EQ(cycle(kChordPower, 1), (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(cycle(kChordDominant13, 1), (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(cycle(kChordMajor, -1), (std::vector<int>{2, 1, 0, 2, 1}));
    EXPECT_EQ(cycle(kChordMajor7, 6), (std::vector<int>{2, 0, 2, 0, 2}));
}

// ---------------------------------------------------------------------------
// Complexity

TEST(ChordBlocks, ComplexityLadders)
{
    struct Case {
        int root;
        ChordType type;
        int direction;
        int keyRoot;
        ScaleId scale;
        ChordType expected;
    };
    const Case cases[] = {
        {7, kChordMajor, 1, 0, kScaleIonian, kChordDominant7}, // G maj7 has F#: the dominant ladder
        {0, kChordMajor, 1, 0, kScaleIonian, kChordMajor7},
        {0, kChordMajor7, -1, 0, kScaleIonian, kChordMajor},
        {0, kChordMajor, -1, 0, kScaleIonian, kChordMajor},     // nothing below
        {0, kChordMinor11, 1, 0, kScaleAeolian, kChordMinor11}, // top of its ladder
        {0, kChordAdd9, 1, 0, kScaleIonian, kChordMajor9},      // off the ladder: placed by note count
        {0, kChordAdd9, -1, 0, kScaleIonian, kChordMajor},
        {2, kChordMinor, 1, 0, kScaleIonian, kChordMinor7},
        {11, kChordDiminished, 1, 0, kScaleIonian, kChordHalfDiminished},
        {11, kChordDiminished7, -1, 0, kScaleIonian, kChordHalfDiminished},
        {7, kChordSus4, 1, 0, kScaleIonian, kChordDominant7Sus4},
        {7, kChordDominant7Flat9, -1, 0, kScaleHarmonicMinor, kChordDominant7},
        // Nothing fits: the first candidate is taken all the same.
        {0, kChordAugmented, 1, 0, kScaleIonian, kChordDominant7Sharp5},
        {5, kChordMajor, 1, 0, kScaleLydian, kChordMajor7},
        // C maj9 misses in B Phrygian Dominant (no D), C maj7 further down fits.
        {0, kChordMajor13, -1, 11, kScalePhrygianDominant, kChordMajor7},
        {0, kChordPower, 1, 0, kScaleIonian, kChordPower}, // no ladder takes it
    };
    for (const Case& c : cases) {
        const ChordBlockEdit e =
            stepChordComplexity({chordBlock(0, 4, c.root, c.type)}, {}, c.direction, c.keyRoot, c.scale, 4.0);
        EXPECT_EQ(int(e.blocks[0].type), int(c.expected)) << "root " << c.root << " type " << int(c.type);
        EXPECT_EQ(e.changed, c.expected != c.type);
        EXPECT_EQ(e.blocks[0].root, c.root);
    }
}

TEST(ChordBlocks, ComplexityKeepsRootAndBassAndCapsTheInversion)
{
    ChordBlock b = chordBlock(0, 4, 0, kChordMajor13);
    b.bass = 2;
    b.inversion = 3;
    const ChordBlock down = stepChordComplexity({b}, {}, -1, 0, kScaleLydian, 4.0).blocks[0];
    EXPECT_EQ(int(down.type), int(kChordMajor9));
    EXPECT_EQ(down.bass, 2);
    EXPECT_EQ(down.inversion, 3);
    const ChordBlock triad =
        stepChordComplexity({chordBlock(0, 4, 0, kChordMajor7)}, {}, -1, 0, kScaleIonian, 4.0).blocks[0];
    EXPECT_EQ(int(triad.type), int(kChordMajor));
    ChordBlock seventh = chordBlock(0, 4, 0, kChordMajor7);
    seventh.inversion = 3;
    EXPECT_EQ(stepChordComplexity({seventh}, {}, -1, 0, kScaleIonian, 4.0).blocks[0].inversion, 2);
    EXPECT_FALSE(stepChordComplexity({seventh}, {}, 0, 0, kScaleIonian, 4.0).changed);
}

} // namespace
} // namespace qv::editor
