#include "editing/ChordBlocks.h"
#include "editing/ChordEdit.h"
#include "generators/ChordsGenerator.h"
#include "tests/support/ClipHash.h"
#include "tests/support/ChordBlockFixtures.h"

#include "tests/support/EditModelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

namespace qv::editor {
namespace {

using namespace qv::theory;
using test::addChord;
using test::note;

using test::chordBlock;

using test::modelOf;

ChordApplyContext context()
{
    ChordApplyContext c;
    c.settings.loopBars = 1;
    return c;
}

// The notes of the model after performing the command.
std::vector<NoteEvent> after(EditModel& model, EditCommandPtr command)
{
    if (command)
        command->perform(model);
    return model.snapshot()->notes;
}

std::vector<NoteEvent> notesStartingIn(const std::vector<NoteEvent>& notes, double from, double to)
{
    std::vector<NoteEvent> out;
    for (const NoteEvent& n : notes)
        if (n.start >= from - 1e-9 && n.start < to - 1e-9)
            out.push_back(n);
    return out;
}

std::multiset<int> pitchesOf(const std::vector<NoteEvent>& notes)
{
    std::multiset<int> out;
    for (const NoteEvent& n : notes)
        out.insert(n.pitch);
    return out;
}

// C major (E3 G3 C4) hit at 0 and at 1 with their own lengths and
// velocities, F major (F3 A3 C4) held from 2.
std::vector<NoteEvent> rhythmicCAndF()
{
    std::vector<NoteEvent> n;
    addChord(n, 0, 0.5, {52, 55, 60}, 100);
    addChord(n, 1, 0.75, {52, 55, 60}, 70);
    addChord(n, 2, 2, {53, 57, 60}, 90);
    return n;
}

// ---------------------------------------------------------------------------
// Helpers

TEST(ChordEdit, ToneClassesBlockLookupAndRanges)
{
    EXPECT_EQ(chordToneClasses({0, kChordAdd9, -1}), (std::vector<int32_t>{0, 4, 7, 2}));
    EXPECT_EQ(chordToneClasses({14, kChordQuintal, 5}), (std::vector<int32_t>{2, 9, 4}));
    EXPECT_EQ(chordToneClasses({9, kChordMinor, -1}), (std::vector<int32_t>{9, 0, 4}));

    const std::vector<ChordBlock> blocks{chordBlock(0, 2, 0, kChordMajor), chordBlock(2, 1, 0, kChordMajor, false),
                                         chordBlock(4, 2, 5, kChordMajor)};
    const std::vector<int32_t> chords{0, 2};
    EXPECT_EQ(blockIndexAt(chords, blocks, 0.0), 0);
    EXPECT_EQ(blockIndexAt(chords, blocks, 1.9999995), 0);     // past end - 1e-6: found as the last one started
    EXPECT_EQ(blockIndexAt(chords, blocks, 2.5), 0);           // a gap: the last block started before
    EXPECT_EQ(blockIndexAt(chords, blocks, 3.9999995), 2);     // 1e-6 early counts as the next block
    EXPECT_EQ(blockIndexAt(chords, blocks, 9.0), 2);
    EXPECT_EQ(blockIndexAt(chords, blocks, -0.5), -1);
    EXPECT_EQ(blockIndexAt({}, blocks, 1.0), -1);

    const std::vector<BeatRange> ranges{{1, 2}, {4, 5}};
    EXPECT_TRUE(rangesContain(ranges, 1 - 0.5e-6));
    EXPECT_FALSE(rangesContain(ranges, 2 - 0.5e-6));
    EXPECT_TRUE(rangesContain(ranges, 4.5));
    EXPECT_FALSE(rangesContain(ranges, 3));
    EXPECT_FALSE(rangesContain({}, 1));

    EXPECT_TRUE(sameBlockLength(chordBlock(0, 2, 0, 0), chordBlock(5, 2 + 0.5e-6, 3, 1)));
    EXPECT_FALSE(sameBlockLength(chordBlock(0, 2, 0, 0), chordBlock(0, 2.01, 0, 0)));
}

TEST(ChordEdit, NotesAreBlockedOutsideTheClipAndOnLockedNotes)
{
    const std::vector<NoteEvent> locked{note(0, 1, 60, 1)};
    EXPECT_TRUE(isNoteBlocked(note(0.5, 1, 60, 1), 4, locked));
    EXPECT_TRUE(isNoteBlocked(note(-0.5, 0.6, 62, 1), 4, locked));
    EXPECT_TRUE(isNoteBlocked(note(4, 1, 62, 1), 4, locked));
    EXPECT_FALSE(isNoteBlocked(note(1, 1, 60, 1), 4, locked)); // touches, does not overlap
    EXPECT_FALSE(isNoteBlocked(note(0, 1, 60, 2), 4, locked));
    EXPECT_FALSE(isNoteBlocked(note(0, 1, 61, 1), 4, locked));
}

TEST(ChordEdit, OnsetsFollowNominalStartsInModelOrder)
{
    // Model order differs from time order; the strummed note's stored start is late.
    NoteEvent strummed = note(2.2, 1, 64);
    strummed.startOffset = 192; // 0.2 beat
    const std::vector<NoteEntry> notes{{1, note(2.0, 1, 60)}, {2, note(0.1, 1, 62)}, {3, strummed},
                                       {4, note(2.35, 1, 67)}, {5, note(0.0, 1, 55)}};
    EXPECT_EQ(groupOnsets(notes, 0.3), (std::vector<double>{2.0, 0.0, 2.0, 2.35, 0.0}));
}

// ---------------------------------------------------------------------------
// Revoicing

TEST(ChordEdit, RevoiceMapsToneByToneAndKeepsTheRhythm)
{
    // C major (E3 G3 C4) to A minor over the targets A3 C4 E4, moved by 4 beats.
    std::vector<NoteEvent> src;
    addChord(src, 0, 0.5, {52, 55, 60}, 100);
    src[1].startOffset = 12;
    src[1].start += 12 / 960.0;
    std::vector<const NoteEvent*> ptrs;
    for (const NoteEvent& n : src)
        ptrs.push_back(&n);
    const auto out = revoiceBlockNotes(ptrs, {0, 0, 0}, chordBlock(0, 2, 0, kChordMajor),
                                       chordBlock(4, 2, 9, kChordMinor), {57, 60, 64}, 4.0);
    ASSERT_EQ(out.size(), 3u);
    // E (tone 1) -> C, G (tone 2) -> E, C (tone 0) -> A, each nearest its own pitch.
    EXPECT_EQ(out[0].pitch, 60);
    EXPECT_EQ(out[1].pitch, 64);
    EXPECT_EQ(out[2].pitch, 57);
    EXPECT_DOUBLE_EQ(out[1].start, 4 + 12 / 960.0);
    EXPECT_EQ(out[1].startOffset, 12);
    for (const NoteEvent& n : out) {
        EXPECT_EQ(n.length, 0.5);
        EXPECT_EQ(n.velocity, 100);
    }
}

TEST(ChordEdit, RevoiceDropsRepeatsAndFallsBackToTheNearestTarget)
{
    // C3 and C4 both become the A nearest them: one note. B3 and B4 are no
    // tones of C major and take the nearest target of all: B3 ties between
    // A3 and C#4 and takes A3 (already there), B4 takes C#4.
    std::vector<NoteEvent> src;
    addChord(src, 1, 1, {48, 60, 59, 71});
    std::vector<const NoteEvent*> ptrs;
    for (const NoteEvent& n : src)
        ptrs.push_back(&n);
    const auto out = revoiceBlockNotes(ptrs, {1, 1, 1, 1}, chordBlock(0, 2, 0, kChordMajor),
                                       chordBlock(0, 2, 9, kChordMinor), {57, 61}, 0.0);
    EXPECT_EQ(pitchesOf(out), (std::multiset<int>{57, 61}));
    EXPECT_TRUE(revoiceBlockNotes({}, {}, chordBlock(0, 2, 0, 0), chordBlock(0, 2, 9, 1), {57}, 0).empty());
    EXPECT_TRUE(revoiceBlockNotes(ptrs, {1, 1, 1, 1}, chordBlock(0, 2, 0, 0), chordBlock(0, 2, 9, 1), {}, 0).empty());
}

TEST(ChordEdit, RevoiceReplacesAGroupWithoutOldTonesByTheWholeVoicing)
{
    // D4 F4 over C major: no tone of the chord, so the three targets each get
    // a note, timed from the group notes spread across it (0, 1, 1).
    NoteEvent d = note(0, 1, 62, 1, 50), f = note(0, 0.5, 65, 1, 120);
    const auto out = revoiceBlockNotes({&f, &d}, {0, 0}, chordBlock(0, 2, 0, kChordMajor),
                                       chordBlock(0, 2, 9, kChordMinor), {57, 60, 64}, 0.0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].pitch, 57);
    EXPECT_EQ(out[0].velocity, 50);
    EXPECT_EQ(out[1].pitch, 60);
    EXPECT_EQ(out[1].velocity, 120);
    EXPECT_EQ(out[2].pitch, 64);
    EXPECT_EQ(out[2].length, 0.5);
}

TEST(ChordEdit, RevoiceOfAChordlessBlockTakesTheNotesOwnClasses)
{
    // Without a chord the old tones are the notes' classes from the lowest
    // pitch up: G (tone 0) and D (tone 1) become A and C of A minor.
    NoteEvent g = note(0, 1, 55), dn = note(0, 1, 62);
    ChordBlock old = chordBlock(0, 2, 0, kChordMajor, false);
    const auto out = revoiceBlockNotes({&dn, &g}, {0, 0}, old, chordBlock(0, 2, 9, kChordMinor), {57, 60, 64}, 0.0);
    EXPECT_EQ(pitchesOf(out), (std::multiset<int>{57, 60}));
}

// ---------------------------------------------------------------------------
// Block comparison

TEST(ChordEdit, DiffMatchesExactBlocksThenChordlessOnes)
{
    const std::vector<ChordBlock> oldBlocks{chordBlock(0, 2, 0, kChordMajor), chordBlock(2, 2, 5, kChordMajor),
                                            chordBlock(4, 2, 3, 0, false), chordBlock(6, 1, 4, 0, false),
                                            chordBlock(8, 2, 7, kChordMajor)};
    std::vector<ChordBlock> newBlocks{chordBlock(0, 2, 0, kChordMajor),
                                      chordBlock(2, 2, 9, kChordMinor), // changed chord
                                      chordBlock(4, 3, 3, 0, false),    // chordless, same start: unchanged
                                      chordBlock(9, 1, 4, 0, false),    // chordless, same length: moved
                                      chordBlock(10, 1, 6, 0, false)};  // chordless, no partner
    newBlocks[0].start += 0.5e-6;
    const ChordBlockDiff d = diffChordBlocks(newBlocks, oldBlocks);
    EXPECT_EQ(d.rewrite, (std::vector<uint64_t>{1}));
    EXPECT_EQ(d.unchanged, 2);
    EXPECT_EQ(d.unknownSkipped, 1);
    ASSERT_EQ(d.moves.size(), 1u);
    EXPECT_EQ(d.moves[0].oldStart, 6);
    EXPECT_EQ(d.moves[0].oldEnd, 7);
    EXPECT_EQ(d.moves[0].shift, 3);
    // The moved block's old span, the rewritten block and the two old blocks nobody took.
    std::vector<std::pair<double, double>> dirty;
    for (const BeatRange& r : d.dirty)
        dirty.push_back({r.start, r.end});
    EXPECT_EQ(dirty, (std::vector<std::pair<double, double>>{{6, 7}, {2, 4}, {2, 4}, {8, 10}}));
}

// ---------------------------------------------------------------------------
// Applying

TEST(ChordEdit, ChangingTheChordKeepsTheRhythm)
{
    EditModel m = modelOf(rhythmicCAndF());
    const std::vector<ChordBlock> oldBlocks = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    ASSERT_EQ(oldBlocks.size(), 2u);
    std::vector<ChordBlock> newBlocks = oldBlocks;
    newBlocks[0].root = 9;
    newBlocks[0].type = kChordMinor;
    newBlocks[0].inversion = 0;

    ChordApplyStats stats;
    EditCommandPtr cmd = applyChordEdit(m, newBlocks, oldBlocks, context(), &stats);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->name(), "Chord edit");
    EXPECT_EQ(stats.outcome, chord_apply::kApplied);
    EXPECT_EQ(stats.blocksRewritten, 1);
    EXPECT_EQ(stats.blocksUnchanged, 1);
    // E3 and C4 find twins among the old notes (E3 <- G3, C4 <- E3); only G3 becomes A3.
    EXPECT_EQ(stats.notesAdded, 2);
    EXPECT_EQ(stats.notesRemoved, 2);

    const std::vector<NoteEvent> notes = after(m, std::move(cmd));
    for (double start : {0.0, 1.0}) {
        const auto hit = notesStartingIn(notes, start, start + 0.5);
        EXPECT_EQ(pitchesOf(hit), (std::multiset<int>{52, 57, 60}));
        for (const NoteEvent& n : hit) {
            EXPECT_EQ(n.length, start == 0 ? 0.5 : 0.75);
            EXPECT_EQ(n.velocity, start == 0 ? 100 : 70);
        }
    }
    EXPECT_EQ(pitchesOf(notesStartingIn(notes, 2, 4)), (std::multiset<int>{53, 57, 60}));
    for (const NoteEvent& n : notes)
        if (n.pitch == 57 && n.start < 2) {
            EXPECT_TRUE(n.generated);
            EXPECT_FALSE(n.edited);
        }
    const auto rebuilt = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    ASSERT_EQ(rebuilt.size(), 2u);
    EXPECT_EQ(rebuilt[0].root, 9);
    EXPECT_EQ(int(rebuilt[0].type), int(kChordMinor));
}

TEST(ChordEdit, OctaveMovesTheRevoicedBlock)
{
    EditModel m = modelOf(rhythmicCAndF());
    const std::vector<NoteEvent> before = m.snapshot()->notes;
    const std::vector<ChordBlock> oldBlocks = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    std::vector<ChordBlock> newBlocks = oldBlocks;
    newBlocks[0].octave = 1;
    ChordApplyStats stats;
    const std::vector<NoteEvent> notes = after(m, applyChordEdit(m, newBlocks, oldBlocks, context(), &stats));
    EXPECT_EQ(stats.notesRemoved, 6);
    EXPECT_EQ(stats.notesAdded, 6);
    std::multiset<int> up;
    for (const NoteEvent& n : notesStartingIn(before, 0, 2))
        up.insert(n.pitch + 12);
    EXPECT_EQ(pitchesOf(notesStartingIn(notes, 0, 2)), up);
    EXPECT_EQ(notesStartingIn(notes, 2, 4), notesStartingIn(before, 2, 4));
}

TEST(ChordEdit, OctaveStepsBackUntilTheNotesFit)
{
    // No old notes: the generated voicing is written. In the highest register
    // C major is voiced G6 C7 E7, so octave +3 (E7 at 136) is written two
    // octaves up; in the lowest (G2 C3 E3) octave -3 still fits.
    struct Case {
        int octave;
        std::multiset<int> written;
    };
    for (const Case& c : {Case{3, {115, 120, 124}}, Case{-3, {7, 12, 16}}}) {
        ChordApplyContext ctx = context();
        ctx.chords.octave = c.octave;
        std::vector<ChordBlock> blocks{chordBlock(0, 4, 0, kChordMajor)};
        blocks[0].octave = c.octave;
        EditModel m = modelOf(makeEmptyClip());
        EXPECT_EQ(pitchesOf(after(m, applyChordEdit(m, blocks, {}, ctx, nullptr))), c.written) << c.octave;
    }
}

TEST(ChordEdit, LockedNotesStayAndBlockCollisions)
{
    const std::vector<ChordBlock> newBlocks{chordBlock(0, 2, 0, kChordMajor)};
    for (bool lock : {false, true}) {
        NoteEvent held = note(0, 1, 60);
        held.locked = lock;
        EditModel m = modelOf({held});
        ChordApplyStats stats;
        const auto notes = after(m, applyChordEdit(m, newBlocks, {}, context(), &stats));
        EXPECT_EQ(stats.lockedNotes, lock ? 1 : 0);
        int sixties = 0;
        for (const NoteEvent& n : notes)
            if (n.pitch == 60) {
                ++sixties;
                EXPECT_EQ(n.locked, lock);
            }
        // The chord's own C4 is written beside an unlocked note (which goes) but not over a locked one.
        EXPECT_EQ(sixties, 1);
        EXPECT_EQ(notes.size(), 3u);
        EXPECT_EQ(stats.notesAdded, lock ? 2 : 3);
    }
}

TEST(ChordEdit, LocksRefuseTheEdit)
{
    const std::vector<ChordBlock> oldBlocks{chordBlock(0, 2, 0, kChordMajor)};
    const std::vector<ChordBlock> newBlocks{chordBlock(0, 2, 9, kChordMinor)};
    ChordApplyContext c = context();
    c.settings.layerLocks[size_t(layerIndex(LayerId::Chords))] = true;
    ChordApplyStats stats;
    EditModel lockedClip = modelOf({note(0, 2, 60)}, 4.0, true);
    EXPECT_FALSE(applyChordEdit(lockedClip, newBlocks, oldBlocks, c, &stats));
    EXPECT_EQ(stats.outcome, chord_apply::kClipLocked);
    EditModel open = modelOf({note(0, 2, 60)});
    EXPECT_FALSE(applyChordEdit(open, newBlocks, oldBlocks, c, &stats));
    EXPECT_EQ(stats.outcome, chord_apply::kLayerLocked);
}

TEST(ChordEdit, RewritingTheSameNotesMakesNoCommand)
{
    // The clip is what the generator writes for these blocks: every written
    // note finds its twin, so nothing changes.
    const std::vector<ChordBlock> blocks{chordBlock(0, 2, 0, kChordMajor), chordBlock(2, 2, 7, kChordMajor)};
    SongSettings s = context().settings;
    for (const ChordBlock& b : blocks) {
        ProgressionChord pc;
        pc.root = b.root;
        pc.type = b.type;
        pc.startBar = b.start / 4;
        pc.lengthBars = b.length / 4;
        s.progression.push_back(pc);
    }
    EditModel m = modelOf(gen::generateChords(s, gen::ChordGenParams{}).clip);
    ChordApplyStats stats;
    EXPECT_FALSE(applyChordEdit(m, blocks, {}, context(), &stats));
    EXPECT_EQ(stats.outcome, chord_apply::kNoChange);
    EXPECT_EQ(stats.blocksRewritten, 2);
    EXPECT_EQ(stats.notesAdded, 0);
    EXPECT_EQ(stats.notesRemoved, 0);
}

TEST(ChordEdit, ChordlessBlocksMoveTheirNotesWithAllFlags)
{
    NoteEvent a = note(4, 1, 61), b = note(4.5, 1.5, 66), locked = note(4, 1, 70), outside = note(1, 1, 50);
    a.edited = true;
    b.muted = true;
    b.ghost = true;
    b.velocityOffset = 5;
    locked.locked = true;
    EditModel m = modelOf({outside, a, b, locked}, 12.0);
    ChordApplyStats stats;
    const auto notes = after(m, applyChordEdit(m, {chordBlock(8, 2, 1, 0, false)}, {chordBlock(4, 2, 1, 0, false)},
                                               context(), &stats));
    EXPECT_EQ(stats.blocksRewritten, 0);
    EXPECT_EQ(stats.blocksUnchanged, 0);
    EXPECT_EQ(stats.notesAdded, 2);
    EXPECT_EQ(stats.notesRemoved, 2);
    NoteEvent a2 = a, b2 = b;
    a2.start += 4;
    b2.start += 4;
    EXPECT_EQ(notes, (std::vector<NoteEvent>{outside, locked, a2, b2}));
}

TEST(ChordEdit, DeletingABlockLeavingAGapRemovesItsNotes)
{
    EditModel m = modelOf(rhythmicCAndF());
    const std::vector<ChordBlock> oldBlocks = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    const ChordBlockEdit edit = removeChordBlock(oldBlocks, 1, false, 4.0);
    ChordApplyStats stats;
    const auto notes = after(m, applyChordEdit(m, edit.blocks, oldBlocks, context(), &stats));
    EXPECT_EQ(stats.notesRemoved, 3);
    EXPECT_EQ(stats.notesAdded, 0);
    EXPECT_EQ(notes, notesStartingIn(rhythmicCAndF(), 0, 2));
}

TEST(ChordEdit, ReorderingRewritesBothBlocks)
{
    EditModel m = modelOf(rhythmicCAndF());
    const std::vector<ChordBlock> oldBlocks = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    std::vector<ChordBlock> swapped{oldBlocks[1], oldBlocks[0]};
    std::swap(swapped[0].start, swapped[1].start);
    ChordApplyStats stats;
    after(m, applyChordEdit(m, swapped, oldBlocks, context(), &stats));
    EXPECT_EQ(stats.blocksRewritten, 2);
    const auto rebuilt = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    ASSERT_EQ(rebuilt.size(), 2u);
    EXPECT_EQ(rebuilt[0].root, 5);
    EXPECT_EQ(rebuilt[1].root, 0);
    // Each new block took the rhythm of the old block at its place.
    EXPECT_EQ(notesStartingIn(m.snapshot()->notes, 0, 2).size(), 6u);
}

TEST(ChordEdit, StrummedNotesBelongToTheChordTheyWereStrummedFrom)
{
    // 50 ms at 120 bpm spreads a chord over 0.1 beat: the C chord hit at 1.95
    // sounds its last notes at 2.0 and 2.05, inside the D minor block (no
    // common tones). They still take the C block's octave.
    ChordApplyContext c = context();
    c.chords.rhythm = gen::ChordRhythm::Custom;
    c.chords.custom = {{0.0, 1.0, 1.0}, {1.95, 0.05, 1.0}, {2.0, 1.0, 1.0}};
    c.chords.strumMs = 50;
    std::vector<ChordBlock> blocks{chordBlock(0, 2, 0, kChordMajor), chordBlock(2, 2, 2, kChordMinor)};
    blocks[0].octave = 1;
    EditModel m = modelOf(makeEmptyClip());
    const auto notes = after(m, applyChordEdit(m, blocks, {}, c, nullptr));

    const std::multiset<int> cPitches = pitchesOf(notesStartingIn(notes, 0, 0.2));
    ASSERT_EQ(cPitches.size(), 3u);
    const auto late = notesStartingIn(notes, 1.95, 2.06);
    int fromC = 0;
    for (const NoteEvent& n : late)
        fromC += int(cPitches.count(n.pitch));
    EXPECT_EQ(fromC, 3);
    EXPECT_EQ(late.size(), 5u); // and the D minor chord's first two
}

TEST(ChordEdit, GoldenRewrite)
{
    // A custom rhythm with strum over a rhythmic old clip: the written notes are pinned.
    ChordApplyContext c = context();
    c.chords.rhythm = gen::ChordRhythm::Custom;
    c.chords.custom = {{0.0, 0.5, 1.0}, {1.5, 0.5, 0.8}, {2.5, 1.0, 1.2}};
    c.chords.strumMs = 30;
    c.chords.style = kVoicingDrop2;
    EditModel m = modelOf(rhythmicCAndF());
    const std::vector<ChordBlock> oldBlocks = buildChordBlocks(m.snapshot(), kChordGroupTolerance);
    std::vector<ChordBlock> newBlocks{chordBlock(0, 1, 2, kChordMinor7), chordBlock(1, 1, 7, kChordDominant7),
                                      chordBlock(2, 2, 0, kChordMajor7)};
    newBlocks[2].inversion = 2;
    ChordApplyStats stats;
    after(m, applyChordEdit(m, newBlocks, oldBlocks, c, &stats));
    EXPECT_EQ(stats.blocksRewritten, 3);
    EXPECT_EQ(stats.notesAdded, 11);
    EXPECT_EQ(stats.notesRemoved, 9);
    // D minor 7th and G 7th are generated (no old block of a beat), strummed
    // 0.02 beat apart; C major 7th keeps the held rhythm of the old F block.
    const auto& notes = m.snapshot()->notes;
    ASSERT_EQ(notes.size(), 11u);
    EXPECT_EQ(notes[0], [] { NoteEvent n = note(0, 0.5, 50, 1, 90); n.generated = true; return n; }());
    EXPECT_DOUBLE_EQ(notes[7].start, 1.56);
    EXPECT_EQ(notes[7].pitch, 65);
    EXPECT_EQ(notes[7].velocity, 72);
    EXPECT_EQ(pitchesOf(notesStartingIn(notes, 2, 4)), (std::multiset<int>{48, 55, 64}));
    EXPECT_EQ(test::clipHash(m.snapshot()), 146603526411648972u);
}

} // namespace
} // namespace qv::editor
