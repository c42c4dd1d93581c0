// The golden values come from tools/humanize_model.py, a separate model of
// humanize and strum built on tools/rng_model.py.
#include "generators/Humanize.h"

#include "generators/LayerTweaks.h"
#include "plugin/SongSettings.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::editor {
namespace {

using test::clipOf;
using test::note;

// Returns a copy of the fixture note with the three flags and the strum offset set; startOffset
// defaults to 0, so a flagged note starts unstrummed unless one is given.
NoteEvent flagged(NoteEvent n, bool locked, bool ghost, bool edited, int16_t startOffset = 0)
{
    n.locked = locked;
    n.ghost = ghost;
    n.edited = edited;
    n.startOffset = startOffset;
    return n;
}

// Keeps every other SongSettings field at its default; the tests pass the same settings to strum
// and humanize so that the seed drives the random draws and the tempo turns strum milliseconds
// into ticks.
SongSettings settingsWith(uint64_t seed, double tempo)
{
    SongSettings s;
    s.seed = seed;
    s.tempo = tempo;
    return s;
}

// Start, length, pitch, velocity and the four offsets of a note.
struct Pinned {
    double start, length;
    int32_t pitch, velocity;
    int startOffset, shift, endOffset, velocityOffset;
};

// Compares with exact equality rather than a tolerance, so any change in the order of the
// floating-point steps shows up as a failure; `what` names the stage that failed.
void expectNotes(const Clip& c, const std::vector<Pinned>& want, const char* what)
{
    // ASSERT_EQ returns from the helper on a count mismatch, so the loop below never indexes past
    // the end of either vector.
    ASSERT_EQ(c.noteCount(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const NoteEvent& n = c->notes[i];
        const Pinned& w = want[i];
        EXPECT_EQ(n.start, w.start) << what << " note " << i;
        EXPECT_EQ(n.length, w.length) << what << " note " << i;
        EXPECT_EQ(n.pitch, w.pitch) << what << " note " << i;
        EXPECT_EQ(n.velocity, w.velocity) << what << " note " << i;
        EXPECT_EQ(n.startOffset, w.startOffset) << what << " note " << i;
        EXPECT_EQ(n.shift, w.shift) << what << " note " << i;
        EXPECT_EQ(n.endOffset, w.endOffset) << what << " note " << i;
        EXPECT_EQ(n.velocityOffset, w.velocityOffset) << what << " note " << i;
    }
}

// Two chords (the second with one note a tick late), two ghost notes near a
// bar end, a locked note with a strum offset, an edited long note and a note
// on another channel, in an 8-beat clip.
Clip goldenClip()
{
    // The fourth argument of note is the channel, so this note sits on channel 2 while all the
    // others use channel 1.
    NoteEvent ch2 = note(6.5, 1.5, 62, 2, 110);
    // The notes are given out of start order (3.99 before 3.5), and every expected list below has
    // 3.5 first, so both layer functions hand back notes sorted by start.
    return clipOf({note(0.0, 2.0, 48, 1, 90), note(0.0, 2.0, 55, 1, 84), note(0.0, 2.0, 64, 1, 96),
                   note(0.0, 2.0, 67, 1, 100), note(2.0, 1.9, 60, 1, 88), note(2.0 + 1 / 960.0, 1.9, 64, 1, 92),
                   note(2.0, 1.9, 67, 1, 80), flagged(note(3.99, 0.01, 72, 1, 30), false, true, false),
                   flagged(note(3.5, 0.5, 76, 1, 10), false, true, false),
                   flagged(note(4.0, 1.0, 50, 1, 70), true, false, false, 5),
                   flagged(note(4.0, 4.0, 57, 1, 75), false, false, true), ch2},
                  8.0);
}

// Chains strum (Random) into humanize (Chords) into a second strum (Up), and then humanizes the
// raw clip in Melody style with another seed and tempo, pinning all eight note fields at each
// stage.
TEST(HumanizeAndStrum, Golden)
{
    // At 100 BPM a beat lasts 600 ms, so a 30 ms strum spans 0.05 beat, which is 48 ticks of 1/960
    // beat.
    const SongSettings s = settingsWith(0xC0FFEE, 100.0);
    // The 48 ticks are split evenly over the gaps of each chord: four notes give 0, 16, 32 and 48,
    // and three notes give 0, 24 and 48, handed out in a random order rather than by pitch.
    const Clip strummed = strumLayer(goldenClip(), 30.0, TweakStrumDir::Random, s);
    // Each strummed note moves later by startOffset/960 and loses the same amount of length, so
    // its end stays put: 16 ticks give 0.0166… and 2 − 0.0166… = 1.9833…. The note one tick late
    // joins the second chord at offset 0, and the ghost, locked, edited and channel-2 notes are
    // not strummed.
    expectNotes(strummed,
                {{0.0, 2.0, 48, 90, 0, 0, 0, 0},
                 {0.016666666666666666, 1.9833333333333334, 64, 96, 16, 0, 0, 0},
                 {0.03333333333333333, 1.9666666666666666, 55, 84, 32, 0, 0, 0},
                 {0.05, 1.95, 67, 100, 48, 0, 0, 0},
                 {2.0010416666666666, 1.9, 64, 92, 0, 0, 0, 0},
                 {2.025, 1.875, 67, 80, 24, 0, 0, 0},
                 {2.05, 1.8499999999999999, 60, 88, 48, 0, 0, 0},
                 {3.5, 0.5, 76, 10, 0, 0, 0, 0},
                 {3.99, 0.01, 72, 30, 0, 0, 0, 0},
                 {4.0, 1.0, 50, 70, 5, 0, 0, 0},
                 {4.0, 4.0, 57, 75, 0, 0, 0, 0},
                 {6.5, 1.5, 62, 110, 0, 0, 0, 0}},
                "strummed");

    // Humanize adds shift/960 to the start, endOffset/960 to the length and velocityOffset to the
    // velocity: for the first note 0 + 2/960 = 0.00208…, 2.0 − 38/960 = 1.96041… and 90 + 5 = 95.
    // In the Chords style the notes of one chord draw different shifts. The locked note keeps all
    // its fields, while the edited note is humanized.
    const Clip humanized = humanizeLayer(strummed, 0.8, LayerId::Chords, s);
    expectNotes(humanized,
                {{0.0020833333333333333, 1.9604166666666667, 48, 95, 0, 2, -38, 5},
                 {0.022916666666666665, 1.925, 64, 98, 16, 6, -56, 2},
                 {0.0375, 1.903125, 55, 84, 32, 4, -61, 0},
                 {0.05625, 2.0458333333333334, 67, 101, 48, 6, 92, 1},
                 {2.0072916666666667, 1.921875, 64, 99, 0, 6, 21, 7},
                 {2.0166666666666666, 1.8833333333333333, 67, 85, 24, -8, 8, 5},
                 {2.040625, 1.8229166666666665, 60, 79, 48, -9, -26, -9},
                 {3.49375, 0.5052083333333334, 76, 17, 0, -6, 5, 7},
                 {3.9889583333333336, 0.01, 72, 22, 0, -1, 0, -8},
                 {4.0, 1.0, 50, 70, 5, 0, 0, 0},
                 {4.0, 3.9947916666666665, 57, 71, 0, 0, -5, -4},
                 {6.496875, 1.503125, 62, 109, 0, -3, 3, -1}},
                "humanized");

    // Restrumming hands out startOffset again but carries shift, endOffset and velocityOffset
    // over: note 55 now starts at (16 + 4)/960 = 0.02083… and has length 2 − 16/960 − 61/960 =
    // 1.91979….
    const Clip restrummed = strumLayer(humanized, 30.0, TweakStrumDir::Up, s);
    expectNotes(restrummed,
                {{0.0020833333333333333, 1.9604166666666667, 48, 95, 0, 2, -38, 5},
                 {0.020833333333333332, 1.9197916666666666, 55, 84, 16, 4, -61, 0},
                 {0.03958333333333333, 1.9083333333333334, 64, 98, 32, 6, -56, 2},
                 {0.05625, 2.0458333333333334, 67, 101, 48, 6, 92, 1},
                 {1.990625, 1.8729166666666666, 60, 79, 0, -9, -26, -9},
                 {2.0166666666666666, 1.8833333333333333, 67, 85, 24, -8, 8, 5},
                 {2.0572916666666665, 1.871875, 64, 99, 48, 6, 21, 7},
                 {3.49375, 0.5052083333333334, 76, 17, 0, -6, 5, 7},
                 {3.9889583333333336, 0.01, 72, 22, 0, -1, 0, -8},
                 {4.0, 1.0, 50, 70, 5, 0, 0, 0},
                 {4.0, 3.9947916666666665, 57, 71, 0, 0, -5, -4},
                 {6.496875, 1.503125, 62, 109, 0, -3, 3, -1}},
                "restrummed up");

    // Melody style on the unstrummed clip: the notes that share a start take the same shift (0 for
    // the first chord, −4 for pitches 60 and 67), while the note one tick late draws its own shift
    // of 7.
    const Clip melody = humanizeLayer(goldenClip(), 1.0, LayerId::Melody, settingsWith(7, 140.0));
    expectNotes(melody,
                {{0.0, 1.990625, 48, 90, 0, 0, -9, 0},
                 {0.0, 1.975, 55, 86, 0, 0, -24, 2},
                 {0.0, 2.0375, 64, 86, 0, 0, 36, -10},
                 {0.0, 2.048958333333333, 67, 111, 0, 0, 47, 11},
                 {1.9958333333333333, 1.8760416666666666, 60, 88, 0, -4, -23, 0},
                 {1.9958333333333333, 1.809375, 67, 76, 0, -4, -87, -4},
                 {2.0083333333333333, 1.9395833333333332, 64, 102, 0, 7, 38, 10},
                 {3.5, 0.48854166666666665, 76, 10, 0, 0, -11, 0},
                 {3.9868750000000004, 0.01, 72, 31, 0, -3, 0, 1},
                 {4.0, 1.0, 50, 70, 5, 0, 0, 0},
                 {4.002083333333333, 3.997916666666667, 57, 60, 0, 2, -2, -15},
                 {6.502083333333333, 1.4979166666666666, 62, 114, 0, 2, -2, 4}},
                "melody");
}

TEST(Humanize, AmountZeroRestoresTheNominalNotesAndKeepsTheStrum)
{
    const SongSettings s = settingsWith(0xC0FFEE, 100.0);
    const Clip strummed = strumLayer(goldenClip(), 30.0, TweakStrumDir::Up, s);
    const Clip humanized = humanizeLayer(strummed, 0.8, LayerId::Chords, s);
    // A real change gives a new clip rather than the input, which the identity checks below rely
    // on.
    ASSERT_FALSE(humanized.sharesDataWith(strummed));

    // Amount 0 removes only the humanize offsets and keeps the strum offsets, so the result equals
    // the strummed notes exactly.
    const Clip restored = humanizeLayer(humanized, 0.0, LayerId::Chords, s);
    EXPECT_EQ(restored->notes, strummed->notes);
    // With nothing to remove, the same clip object comes back.
    EXPECT_TRUE(humanizeLayer(restored, 0.0, LayerId::Chords, s).sharesDataWith(restored));

    // Equal amount and seed again: the same notes, so the very same clip.
    EXPECT_TRUE(humanizeLayer(humanized, 0.8, LayerId::Chords, s).sharesDataWith(humanized));
    // A non-finite amount counts as 0.
    EXPECT_EQ(humanizeLayer(humanized, std::nan(""), LayerId::Chords, s)->notes, strummed->notes);
}

TEST(HumanizeAndStrum, LeaveLockedNotesAndClipsAlone)
{
    const SongSettings s = settingsWith(3, 120.0);
    // Nonzero shift and velocityOffset mean the check would catch both a reset and a re-humanize
    // of the locked note.
    NoteEvent lockedNote = flagged(note(1.0, 1.0, 60, 1, 90), true, false, false, 7);
    lockedNote.shift = -3;
    lockedNote.velocityOffset = 4;
    // The two unlocked notes share the locked note's start, so strum has a chord to work on around
    // it.
    const Clip c = clipOf({lockedNote, note(1.0, 1.0, 64), note(1.0, 1.0, 67)});
    for (const Clip& out : {humanizeLayer(c, 1.0, LayerId::Arp, s), strumLayer(c, 50.0, TweakStrumDir::Down, s)}) {
        // The locked note is found by its flag, not by its index, because both functions may
        // reorder the notes.
        const auto it = std::find_if(out->notes.begin(), out->notes.end(), [](const NoteEvent& n) { return n.locked; });
        ASSERT_NE(it, out->notes.end());
        EXPECT_EQ(*it, lockedNote);
    }

    // The third clipOf argument locks the whole clip, and neither function then touches it.
    const Clip lockedClip = clipOf({note(0, 1, 60), note(0, 1, 64)}, 4.0, true);
    EXPECT_TRUE(humanizeLayer(lockedClip, 1.0, LayerId::Chords, s).sharesDataWith(lockedClip));
    EXPECT_TRUE(strumLayer(lockedClip, 50.0, TweakStrumDir::Up, s).sharesDataWith(lockedClip));
    const Clip empty = clipOf({});
    EXPECT_TRUE(humanizeLayer(empty, 1.0, LayerId::Chords, s).sharesDataWith(empty));
    EXPECT_TRUE(strumLayer(empty, 50.0, TweakStrumDir::Up, s).sharesDataWith(empty));
}

TEST(Humanize, NeverPushesANoteIntoTheNextBar)
{
    // 1/480 beat is two ticks, the shortest humanized length and the closest a note may be moved
    // up to the bar end.
    const double minLen = 1.0 / 480.0;
    // Each seed gives different draws, so 200 seeds at 300 BPM test the bound across many
    // outcomes.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        const SongSettings s = settingsWith(seed, 300.0);
        // Tick 3830 may move up to tick 3838 (1/480 before the bar end); tick
        // 3839 started later than that and may only move back.
        const Clip c = clipOf({note(3830 / 960.0, 10 / 960.0, 60), note(3839 / 960.0, 1 / 960.0, 64),
                               note(4.0, 0.5, 67)},
                              8.0);
        const Clip out = humanizeLayer(c, 1.0, LayerId::Melody, s);
        for (const NoteEvent& n : out->notes) {
            // clearHumanizeOffsets rebuilds the unhumanized note, which is the reference for how
            // far the note moved.
            const NoteEvent nominal = clearHumanizeOffsets(n);
            if (nominal.start < 4.0) {
                // A note may move later only up to two ticks before the bar end at 4.0; a note
                // that already started past that point may only move earlier. The 1e-12 allows for
                // rounding.
                EXPECT_LE(n.start, std::max(nominal.start, 4.0 - minLen) + 1e-12) << seed;
                // A note stretched to the shortest humanized length (1/480) may end past it.
                if (nominal.length >= minLen)
                    EXPECT_LE(n.start + n.length, 4.0 + 1e-9) << seed;
                EXPECT_GE(n.start, 0.0);
            } else {
                EXPECT_GE(n.start, 4.0) << seed; // nor back into the bar before
            }
        }
    }
}

TEST(Humanize, GhostNotesKeepTheirBand)
{
    // Keeps the lowest velocity seen for the note at 10, over all seeds.
    int lowest10 = 127;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const Clip c = clipOf({flagged(note(0, 1, 60, 1, 30), false, true, false),
                               flagged(note(1, 1, 60, 1, 10), false, true, false),
                               flagged(note(2, 1, 60, 1, 60), false, true, false)});
        const Clip out = humanizeLayer(c, 1.0, LayerId::Melody, settingsWith(seed, 120.0));
        // The bounds show a ghost band of 20..45 that widens to take in the note's own velocity:
        // 10 may stay at 10, and 60 may stay at 60.
        EXPECT_GE(out->notes[0].velocity, 20);
        EXPECT_LE(out->notes[0].velocity, 45);
        EXPECT_GE(out->notes[1].velocity, 10);
        EXPECT_LE(out->notes[1].velocity, 45);
        EXPECT_GE(out->notes[2].velocity, 20);
        EXPECT_LE(out->notes[2].velocity, 60);
        lowest10 = std::min(lowest10, out->notes[1].velocity);
    }
    EXPECT_EQ(lowest10, 10); // it does reach its own floor
}

TEST(Humanize, NotesThatStartTogetherMoveTogetherOutsideTheChordsStyle)
{
    const Clip c = clipOf({note(1.0, 1, 40), note(1.0, 1, 47), note(1.0, 1, 52)});
    const Clip out = humanizeLayer(c, 1.0, LayerId::Bass, settingsWith(11, 120.0));
    // The nonzero check keeps the equality checks from passing only because no shift was drawn.
    EXPECT_NE(out->notes[0].shift, 0);
    EXPECT_EQ(out->notes[0].shift, out->notes[1].shift);
    EXPECT_EQ(out->notes[0].shift, out->notes[2].shift);
}

TEST(Humanize, NotesDrawFromTheirOwnStreamsWhateverTheOrder)
{
    std::vector<NoteEvent> notes{note(0, 1, 60), note(0.5, 1, 62), note(1.25, 0.5, 64, 3), note(3, 2, 65)};
    HumanizeOptions opt;
    // humanizeSeed folds the layer into the song seed, so each layer gets its own draws.
    opt.seed = humanizeSeed(99, LayerId::Melody);
    opt.amount = 0.9;
    opt.style = HumanizeStyle::Melody;
    const std::vector<bool> all(notes.size(), true);
    const std::vector<NoteEvent> forward = humanizeNotes(notes, 4.0, opt, all);
    std::reverse(notes.begin(), notes.end());
    // The input is reversed and the output reversed back, so equal vectors show that each note's
    // draws do not depend on its position.
    std::vector<NoteEvent> backward = humanizeNotes(notes, 4.0, opt, all);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);

    // Unmarked and (when excluded) edited notes are copied.
    notes[0].edited = true;
    opt.includeEdited = false;
    // The mask has three entries for four notes: index 2 is unmarked and index 3 lies past the
    // mask, so both are copied unchanged.
    const std::vector<NoteEvent> partial = humanizeNotes(notes, 4.0, opt, {true, true, false});
    EXPECT_EQ(partial[0], notes[0]);
    EXPECT_NE(partial[1], notes[1]);
    EXPECT_EQ(partial[2], notes[2]);
    EXPECT_EQ(partial[3], notes[3]); // past the mask
}

TEST(Humanize, OffsetsOfVeryLongNotesStayExact)
{
    // 16 bars of 32/2 make a 1024-beat clip; a 900-beat note's length change
    // can exceed what a 16-bit tick offset holds.
    SongSettings s = settingsWith(5, 120.0);
    // A 32/2 bar holds 32 half notes, which is 64 beats, so 16 bars make the 1024 beats of the
    // clip.
    s.numerator = 32;
    s.denominator = 2;
    std::vector<NoteEvent> notes;
    for (int p = 40; p < 72; ++p)
        notes.push_back(note(0.0, 900.0, p));
    const Clip c = clipOf(notes, 1024.0);
    const Clip out = humanizeLayer(c, 1.0, LayerId::Melody, s);
    bool saturated = false;
    for (const NoteEvent& n : out->notes) {
        // nominalLength still gives exactly 900 even when the endOffset is pinned at an int16
        // limit.
        EXPECT_EQ(nominalLength(n), 900.0);
        saturated = saturated || n.endOffset == INT16_MAX || n.endOffset == INT16_MIN;
    }
    // Makes sure the fixture really reaches saturation, so the exactness checks are not trivial.
    EXPECT_TRUE(saturated); // the fixture reaches the limit
    // Amount 0 brings each length back to exactly 900 beats despite the saturated offsets.
    const Clip restored = humanizeLayer(out, 0.0, LayerId::Melody, s);
    for (const NoteEvent& n : restored->notes)
        EXPECT_EQ(n.length, 900.0);
}

TEST(Strum, SpreadsChordsByPitchOrder)
{
    const SongSettings s = settingsWith(1, 120.0); // 25 ms = 48 ticks
    // Listed out of pitch order, so only sorting by pitch can give the expected offsets.
    const Clip chord = clipOf({note(1.0, 1.0, 67), note(1.0, 1.0, 60), note(1.0, 1.0, 64)});
    struct Case {
        TweakStrumDir dir;
        std::vector<int> offsets; // in pitch order 60, 64, 67
    };
    // The 48 ticks are spread over two gaps, so the three notes get 0, 24 and 48: lowest pitch
    // first for Up and highest first for Down.
    for (const Case& k : {Case{TweakStrumDir::Up, {0, 24, 48}}, Case{TweakStrumDir::Down, {48, 24, 0}}}) {
        const Clip out = strumLayer(chord, 25.0, k.dir, s);
        std::vector<NoteEvent> byPitch = out->notes;
        std::sort(byPitch.begin(), byPitch.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(byPitch[i].startOffset, k.offsets[i]);
            // The start moves by offset/960 beats: 1.0 + 24/960 = 1.025.
            EXPECT_DOUBLE_EQ(byPitch[i].start, 1.0 + k.offsets[i] / 960.0);
            EXPECT_DOUBLE_EQ(byPitch[i].start + byPitch[i].length, 2.0); // the end stays
        }
    }

    // A single note, and notes two ticks apart, are no chord; one tick apart is.
    const Clip apart = clipOf({note(0.0, 1, 60), note(2 / 960.0, 1, 64), note(2.0, 1, 60)});
    // With no chord found, strum returns the same clip.
    EXPECT_TRUE(strumLayer(apart, 25.0, TweakStrumDir::Up, s).sharesDataWith(apart));
    const Clip close = clipOf({note(0.0, 1, 60), note(1 / 960.0, 1, 64)});
    // Two notes have one gap, so the later one gets the full 48 ticks.
    EXPECT_EQ(strumLayer(close, 25.0, TweakStrumDir::Up, s)->notes[1].startOffset, 48);
}

TEST(Strum, ZeroRemovesAnEarlierStrumAndKeepsHumanize)
{
    const SongSettings s = settingsWith(21, 120.0);
    const Clip chord = clipOf({note(1.0, 1.0, 60), note(1.0, 1.0, 64), note(1.0, 1.0, 67)});
    const Clip humanized = humanizeLayer(chord, 0.7, LayerId::Chords, s);
    const Clip strummed = strumLayer(humanized, 40.0, TweakStrumDir::Random, s);
    const Clip unstrummed = strumLayer(strummed, 0.0, TweakStrumDir::Random, s);
    // Strum 0 clears startOffset and the strum timing but leaves shift, endOffset and
    // velocityOffset as they were.
    EXPECT_EQ(unstrummed->notes, humanized->notes);
    for (const NoteEvent& n : unstrummed->notes)
        EXPECT_EQ(n.startOffset, 0);
    // A strum held where it is gives the very same clip.
    EXPECT_TRUE(strumLayer(strummed, 40.0, TweakStrumDir::Random, s).sharesDataWith(strummed));
}

TEST(Strum, OffsetStaysInsideTheNoteAndTheBar)
{
    // A chord of short notes just before the bar end: 200 ms at 120 BPM is 384
    // ticks, but each note keeps at least one tick and does not leave its bar.
    const SongSettings s = settingsWith(2, 120.0);
    // The chord starts at tick 3744; Up asks for offsets 0, 192 and 384.
    const Clip c = clipOf({note(3.9, 0.1, 60), note(3.9, 0.02, 64), note(3.9, 0.1, 67)}, 8.0);
    const Clip out = strumLayer(c, 200.0, TweakStrumDir::Up, s);
    std::vector<int> offsets;
    for (const NoteEvent& n : out->notes)
        offsets.push_back(n.startOffset);
    std::sort(offsets.begin(), offsets.end());
    // room to the bar end is 96 ticks, the 0.02 note has 19: limits 95 and 18.
    EXPECT_EQ(offsets, (std::vector<int>{0, 18, 95}));
}

} // namespace
} // namespace qv::editor
