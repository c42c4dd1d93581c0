#include "editing/KeyRemap.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::editor {
namespace {

using namespace qv::theory;
using test::clipOf;
using test::note;

constexpr KeyAndScale kCMajor{0, kScaleIonian};

std::vector<int> pitchesOf(const Clip& clip)
{
    std::vector<int> out;
    for (const NoteEvent& n : clip->notes)
        out.push_back(n.pitch);
    std::sort(out.begin(), out.end());
    return out;
}

// One chord of notes starting together.
Clip chordClip(std::vector<int> pitches)
{
    std::vector<NoteEvent> notes;
    for (int p : pitches)
        notes.push_back(note(0, 4, p));
    return clipOf(std::move(notes));
}

TEST(KeyRemap, SameScaleMovesByTheShortestTranspositionAndFolds)
{
    struct Case {
        int toKey;
        int pitch;
        int expected;
    };
    for (const Case& c : {Case{2, 60, 62}, Case{7, 60, 55}, Case{6, 60, 54}, Case{11, 60, 59}, Case{2, 127, 117},
                          Case{9, 1, 10}, Case{5, 60, 65}}) {
        SCOPED_TRACE(testing::Message() << "to " << c.toKey << " pitch " << c.pitch);
        EXPECT_EQ(remapPitch(c.pitch, 0, kScaleDorian, c.toKey, kScaleDorian), c.expected);
        int32_t moved = 0, locked = 0;
        const Clip out = remapLayerNotes(clipOf({note(0, 1, c.pitch)}), kCMajor, {c.toKey, kScaleIonian}, moved,
                                         locked);
        EXPECT_EQ(pitchesOf(out), std::vector<int>{c.expected});
        EXPECT_EQ(moved, 1);
    }
    // Only the pitch classes of the keys count.
    EXPECT_EQ(remapPitch(60, 12, kScaleIonian, -10, kScaleIonian), 62);
}

TEST(KeyRemap, AlignsScaleDegreesByTheLeastCostAssignment)
{
    struct Case {
        ScaleId from;
        ScaleId to;
        std::vector<int32_t> expected;
    };
    for (const Case& c : {
             Case{kScaleIonian, kScaleMajorPentatonic, {0, 2, 4, 4, 7, 9, 9}},
             Case{kScaleIonian, kScaleBlues, {0, 3, 5, 6, 7, 10, 10}},
             Case{kScaleAeolian, kScaleMinorPentatonic, {0, 3, 3, 5, 7, 7, 10}},
             Case{kScaleMajorPentatonic, kScaleIonian, {0, 2, 4, 7, 9}},
             Case{kScaleIonian, kScaleAeolian, {0, 2, 3, 5, 7, 8, 10}},
             Case{kScaleMajorPentatonic, kScaleMinorPentatonic, {0, 3, 5, 7, 10}},
         }) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        EXPECT_EQ(alignScaleDegrees(c.from, c.to), c.expected);
    }
    // Every alignment keeps the root and never falls.
    for (ScaleId a = 0; a < kScaleCount; ++a) {
        for (ScaleId b = 0; b < kScaleCount; ++b) {
            const std::vector<int32_t> al = alignScaleDegrees(a, b);
            ASSERT_EQ(al.size(), static_cast<size_t>(kScales[a].count));
            EXPECT_EQ(al[0], 0);
            EXPECT_TRUE(std::is_sorted(al.begin(), al.end()));
        }
    }
}

TEST(KeyRemap, ScaleChangeCarriesDegreesAndSnapsChromaticNotes)
{
    EXPECT_EQ(remapPitch(64, 0, kScaleIonian, 0, kScaleAeolian), 63);
    EXPECT_EQ(remapPitch(61, 0, kScaleIonian, 0, kScaleAeolian), 61); // chromatic: kept by the degree rule
    EXPECT_EQ(remapPitch(65, 0, kScaleIonian, 0, kScaleMajorPentatonic), 64);
    EXPECT_EQ(remapPitch(71, 0, kScaleIonian, 0, kScaleMajorPentatonic), 69);
    // A chromatic note outside the new scale follows the nearer degree, the
    // lower on a tie: Bb lies between A and B, so it follows A to Ab and keeps
    // its semitone above. One inside the new scale stays.
    EXPECT_EQ(remapPitch(70, 0, kScaleIonian, 0, kScaleHarmonicMinor), 69);
    EXPECT_EQ(remapPitch(70, 0, kScaleIonian, 0, kScaleAeolian), 70);
    // Degrees follow the key: D major to E minor moves F# (degree 2) to G.
    EXPECT_EQ(remapPitch(66, 2, kScaleIonian, 4, kScaleAeolian), 67);

    int32_t moved = 0, locked = 0;
    const Clip minor = remapLayerNotes(clipOf({note(0, 1, 64), note(1, 1, 61), note(2, 1, 60)}), kCMajor,
                                       {0, kScaleAeolian}, moved, locked);
    EXPECT_EQ(pitchesOf(minor), (std::vector<int>{60, 60, 63})); // 61 snapped to 60: C and D tie, down wins
    EXPECT_EQ(moved, 2);

    moved = 0;
    const Clip pent = remapLayerNotes(clipOf({note(0, 1, 65), note(1, 1, 71)}), kCMajor,
                                      {0, kScaleMajorPentatonic}, moved, locked);
    EXPECT_EQ(pitchesOf(pent), (std::vector<int>{64, 69}));
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(locked, 0);
}

TEST(KeyRemap, ChordGroupsBecomeTheChordOfTheNewDegree)
{
    struct Case {
        const char* name;
        ScaleId to;
        std::vector<int> before;
        std::vector<int> after;
    };
    for (const Case& c : {
             Case{"C major -> C minor", kScaleAeolian, {60, 64, 67}, {60, 63, 67}},
             Case{"G7 -> Gm7", kScaleAeolian, {55, 59, 62, 65}, {55, 58, 62, 65}},
             Case{"Bdim -> Bb", kScaleAeolian, {59, 62, 65}, {58, 62, 65}},
             Case{"Dm7 -> Dm7b5", kScaleAeolian, {62, 65, 69, 72}, {62, 65, 68, 72}},
             Case{"F -> E quartal", kScaleMajorPentatonic, {65, 69, 72}, {64, 69, 74}},
             Case{"first inversion C -> Cm", kScaleAeolian, {52, 55, 60}, {51, 55, 60}},
         }) {
        SCOPED_TRACE(c.name);
        int32_t moved = 0, locked = 0;
        const Clip out = remapChordsLayer(chordClip(c.before), kCMajor, {0, c.to}, moved, locked, 0.3);
        EXPECT_EQ(pitchesOf(out), c.after);
        int changed = 0;
        for (size_t i = 0; i < c.before.size(); ++i)
            changed += std::find(c.after.begin(), c.after.end(), c.before[i]) == c.after.end();
        EXPECT_EQ(moved, changed);
    }
}

TEST(KeyRemap, ChordGroupsGatherNotesWithinTheTolerance)
{
    // A strummed C major chord (onsets within 0.3 beat) and an E minor chord a
    // bar later whose top note comes 0.35 beat late, so it stands alone.
    const Clip clip = clipOf({note(0, 4, 60), note(0.1, 4, 64), note(0.3, 4, 67), note(4, 4, 64), note(4, 4, 67),
                              note(4, 4, 71), note(4.35, 1, 74)});
    int32_t moved = 0, locked = 0;
    const Clip out = remapChordsLayer(clip, kCMajor, {0, kScaleAeolian}, moved, locked, 0.3);
    std::vector<int> first, second;
    for (const NoteEvent& n : out->notes)
        (n.start < 4 ? first : second).push_back(n.pitch);
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, (std::vector<int>{60, 63, 67}));
    // E minor (the third degree) becomes Eb major; the lone D stays D by the degree rule.
    EXPECT_EQ(second, (std::vector<int>{63, 67, 70, 74}));
}

TEST(KeyRemap, ChordGroupCollisionsMoveToTheNextScaleTone)
{
    // E and F are no chord; both map onto E in major pentatonic, so the later
    // note of the group moves up to G. The other layers keep the doubling.
    const Clip clip = chordClip({64, 65});
    int32_t moved = 0, locked = 0;
    EXPECT_EQ(pitchesOf(remapChordsLayer(clip, kCMajor, {0, kScaleMajorPentatonic}, moved, locked, 0.3)),
              (std::vector<int>{64, 67}));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(pitchesOf(remapLayerNotes(clip, kCMajor, {0, kScaleMajorPentatonic}, moved, locked)),
              (std::vector<int>{64, 64}));

    // Near the top the next tone above passes 127, so the note goes to the
    // next tone below: C major to C# Dorian takes F8 (125) and F#8 (126) both
    // to F#8; G#8 lies past 127, so the later note drops to E8.
    moved = 0;
    EXPECT_EQ(pitchesOf(remapChordsLayer(chordClip({125, 126}), kCMajor, {1, kScaleDorian}, moved, locked, 0.3)),
              (std::vector<int>{124, 126}));

    // Notes that doubled a pitch before keep doubling it.
    moved = 0;
    EXPECT_EQ(pitchesOf(remapChordsLayer(chordClip({64, 65, 65}), kCMajor, {0, kScaleMajorPentatonic}, moved,
                                         locked, 0.3)),
              (std::vector<int>{64, 64, 64}));
}

TEST(KeyRemap, ChordMappingByCategoryAndDegree)
{
    struct Case {
        const char* name;
        int root;
        ChordType type;
        ScaleId from;
        ScaleId to;
        RelativeChord expected;
    };
    for (const Case& c : {
             Case{"equal scales", 3, kChordAugmented, kScaleDorian, kScaleDorian, {3, kChordAugmented}},
             Case{"sus keeps its type", 7, kChordSus4, kScaleIonian, kScaleAeolian, {7, kChordSus4}},
             Case{"sus follows the degree", 2, kChordSus2, kScaleIonian, kScaleBlues, {3, kChordSus2}},
             Case{"power chord keeps its type", 4, kChordPower, kScaleIonian, kScaleAeolian, {3, kChordPower}},
             Case{"minor on the new degree", 2, kChordMinor, kScaleIonian, kScaleBlues, {3, kChordMinor}},
             Case{"seventh falls back to the triad", 2, kChordMinor7, kScaleIonian, kScaleBlues, {3, kChordMinor}},
             Case{"no stacked chord keeps the type", 5, kChordMajor, kScaleIonian, kScaleBlues, {6, kChordMajor}},
             Case{"non-degree root", 10, kChordMajor, kScaleIonian, kScaleAeolian, {9, kChordMajor}},
             Case{"V7 to v7", 7, kChordDominant7, kScaleIonian, kScaleAeolian, {7, kChordMinor7}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remapChord(c.root, c.type, c.from, c.to), c.expected);
    }
}

TEST(KeyRemap, ProgressionMovesOnlyUnderAScaleChange)
{
    std::vector<ProgressionChord> prog(2);
    prog[0].root = 7;
    prog[0].type = kChordDominant7;
    prog[0].bass = 11; // G7/B
    prog[0].startBar = 0;
    prog[0].lengthBars = 2;
    prog[1].root = 5;
    prog[1].type = kChordMajor;
    prog[1].inversion = 1;
    prog[1].startBar = 2;

    // A new key root alone leaves the relative chords as they are.
    EXPECT_EQ(remapLoopToKey(makeEmptyLayerClips(), prog, kCMajor, {9, kScaleIonian}).progression, prog);

    const std::vector<ProgressionChord> minor = remapProgression(prog, kScaleIonian, kScaleAeolian);
    ASSERT_EQ(minor.size(), 2u);
    EXPECT_EQ(minor[0].root, 7);
    EXPECT_EQ(minor[0].type, kChordMinor7);
    EXPECT_EQ(minor[0].bass, 10); // the slash bass follows a major chord on B: Bb
    EXPECT_EQ(minor[0].lengthBars, 2.0);
    EXPECT_EQ(minor[1].root, 5);
    EXPECT_EQ(minor[1].type, kChordMinor);
    EXPECT_EQ(minor[1].inversion, 1);
    EXPECT_EQ(minor[1].bass, -1);
    EXPECT_EQ(minor[1].startBar, 2.0);
}

TEST(KeyRemap, WholeLoopKeepsUnmovedClipsAndCountsLockedNotes)
{
    NoteEvent lockedE = note(0, 1, 64);
    lockedE.locked = true;
    LayerClips clips = makeEmptyLayerClips();
    clips[layerIndex(LayerId::Bass)] = clipOf({note(0, 1, 36), lockedE}, 4.0, true); // a locked clip moves too
    clips[layerIndex(LayerId::Chords)] = chordClip({60, 64, 67});
    clips[layerIndex(LayerId::Melody)] = clipOf({note(0, 1, 72), note(1, 1, 79)});

    // C major to C minor: only E moves, in Bass (locked) and Chords; the melody keeps its clip.
    const KeyRemapResult r = remapLoopToKey(clips, {}, kCMajor, {0, kScaleAeolian});
    EXPECT_EQ(r.notesMoved, 2);
    EXPECT_EQ(r.lockedNotesMoved, 1);
    EXPECT_TRUE(r.clips[layerIndex(LayerId::Melody)].sharesDataWith(clips[layerIndex(LayerId::Melody)]));
    EXPECT_TRUE(r.clips[layerIndex(LayerId::Arp)].sharesDataWith(clips[layerIndex(LayerId::Arp)]));
    const Clip& bass = r.clips[layerIndex(LayerId::Bass)];
    EXPECT_FALSE(bass.sharesDataWith(clips[layerIndex(LayerId::Bass)]));
    EXPECT_TRUE(bass->locked);
    EXPECT_EQ(pitchesOf(bass), (std::vector<int>{36, 63}));
    EXPECT_TRUE(bass->notes[1].locked);
    EXPECT_EQ(pitchesOf(r.clips[layerIndex(LayerId::Chords)]), (std::vector<int>{60, 63, 67}));

    // The same key and scale moves nothing and reports 0.
    const KeyRemapResult same = remapLoopToKey(clips, {}, kCMajor, kCMajor);
    EXPECT_EQ(same.notesMoved, 0);
    for (int i = 0; i < kNumLayers; ++i)
        EXPECT_TRUE(same.clips[i].sharesDataWith(clips[i]));

    // C to G: every note moves down five.
    const KeyRemapResult g = remapLoopToKey(clips, {}, kCMajor, {7, kScaleIonian});
    EXPECT_EQ(g.notesMoved, 7);
    EXPECT_EQ(g.lockedNotesMoved, 1);
    EXPECT_EQ(pitchesOf(g.clips[layerIndex(LayerId::Chords)]), (std::vector<int>{55, 59, 62}));
}

} // namespace
} // namespace qv::editor
