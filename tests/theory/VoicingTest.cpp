/*
 * Tests chord voicing: the style table, the notes voiceChord produces per style and setting,
 * inversion choice, counting and lifting muddy low intervals, fitting notes into a range,
 * enumerating voicings in a range, and ranking chord tones. Notes are integer pitches returned in
 * ascending order. VoicingSettings is built positionally. Its first field is a centre pitch (-1
 * for the style's default), the second an inversion (-1 to choose by register), and the last a
 * flag that lifts muddy notes.
 */
#include "theory/Voicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qv::theory {
namespace {

using Notes = std::vector<int>;

TEST(Voicing, TableRows)
{
    std::set<std::string_view> names;
    // Ids must equal row indices. The name set catches duplicates.
    for (size_t i = 0; i < kVoicings.size(); ++i) {
        EXPECT_EQ(kVoicings[i].id, static_cast<int64_t>(i));
        names.insert(kVoicings[i].name);
    }
    EXPECT_EQ(names.size(), 12u);
    // Names are a stored format.
    EXPECT_EQ(kVoicings[kVoicingOpen].name, "Open / spread");
    EXPECT_EQ(kVoicings[kVoicingDrop24].name, "Drop 2&4");
    EXPECT_EQ(kVoicings[kVoicingPianoPop].name, "Piano pop (LH root+5th, RH triad)");
    EXPECT_EQ(kVoicings[kVoicingShell].defaultCentre, 55);
    EXPECT_EQ(kVoicings[kVoicingPluck].defaultCentre, 72);
    // Quartal voicings take no inversions, so only octave shifts of one shape remain for them.
    EXPECT_EQ(kVoicings[kVoicingQuartal].allowsInversions, 0);
    EXPECT_NE(kVoicings[kVoicingPianoPop].allowsInversions, 0);
}

// G7 close around 60 stacks G B D F from 55. Drop 2 moves the second-highest note, 62, down an
// octave to 50. Drop 3 moves the third-highest, 59, to 47. Drop 2&4 moves 62 and 55 to 50 and 43.
// Inversion requests wrap over the triad's three tones: 3 becomes 0, 7 becomes 1, and -2 becomes
// 1.
TEST(Voicing, VoicedChords)
{
    struct Case {
        const char* what;
        int root;
        ChordType type;
        VoicingId voicing;
        VoicingSettings settings;
        Notes notes;
    };
    // Centre 60 with the inversion chosen by register and mud fixing off.
    const VoicingSettings at60{60, -1, 0, 127, false};
    const VoicingSettings byDefault{-1, -1, 0, 127, false};
    const Case cases[] = {
        {"G7 close", 7, kChordDominant7, kVoicingClose, at60, {55, 59, 62, 65}},
        {"G7 drop 2", 7, kChordDominant7, kVoicingDrop2, at60, {50, 55, 59, 65}},
        {"G7 drop 3", 7, kChordDominant7, kVoicingDrop3, at60, {47, 55, 62, 65}},
        {"G7 drop 2&4", 7, kChordDominant7, kVoicingDrop24, at60, {43, 50, 59, 65}},
        {"G7 shell", 7, kChordDominant7, kVoicingShell, at60, {55, 59, 65}},
        {"G7 rootless A", 7, kChordDominant7, kVoicingRootlessA, at60, {59, 62, 65, 69}},
        {"G7 rootless B", 7, kChordDominant7, kVoicingRootlessB, at60, {53, 57, 59, 62}},
        {"G7 quartal", 7, kChordDominant7, kVoicingQuartal, at60, {47, 52, 57, 62}},
        {"G7 supersaw", 7, kChordDominant7, kVoicingSupersaw, at60, {43, 50, 55, 59, 62, 67, 71}},
        {"G7 pluck", 7, kChordDominant7, kVoicingPluck, byDefault, {67, 71, 74, 77}},
        {"G7 root in another octave", 7 - 24, kChordDominant7, kVoicingClose, at60, {55, 59, 62, 65}},
        {"C close", 0, kChordMajor, kVoicingClose, byDefault, {55, 60, 64}},
        {"C open", 0, kChordMajor, kVoicingOpen, byDefault, {43, 60, 64}},
        {"C drop 3 of a triad", 0, kChordMajor, kVoicingDrop3, byDefault, {48, 55, 64}},
        {"C close at 40", 0, kChordMajor, kVoicingClose, {40, -1, 0, 127, false}, {36, 40, 43}},
        {"C close at 40, mud fixed", 0, kChordMajor, kVoicingClose, {40, -1, 0, 127, true}, {48, 52, 55}},
        {"C close at 40, mud fixed under 50", 0, kChordMajor, kVoicingClose, {40, -1, 0, 50, true},
         {43, 48, 52}},
        {"C piano pop", 0, kChordMajor, kVoicingPianoPop, at60, {36, 43, 55, 60, 64}},
        {"C rootless A", 0, kChordMajor, kVoicingRootlessA, at60, {64, 67}},
        {"C5 rootless falls back to close", 0, kChordPower, kVoicingRootlessA, at60, {60, 67}},
        {"C inversion 1", 0, kChordMajor, kVoicingClose, {60, 1, 0, 127, false}, {52, 55, 60}},
        {"C inversion 3 wraps to 0", 0, kChordMajor, kVoicingClose, {60, 3, 0, 127, false}, {60, 64, 67}},
        {"C inversion -2 counts from the top", 0, kChordMajor, kVoicingClose, {60, -2, 0, 127, false},
         {52, 55, 60}},
        {"C inversion 7 wraps to 1", 0, kChordMajor, kVoicingClose, {60, 7, 0, 127, false}, {52, 55, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceChord(c.root, c.type, c.voicing, c.settings), c.notes) << c.what;
}

TEST(Voicing, EveryStyleGivesSortedDistinctNotesInRange)
{
    for (int t = 0; t < kChordTypeCount; ++t) {
        for (int v = 0; v < kVoicingCount; ++v) {
            const auto type = static_cast<ChordType>(t);
            const auto voicing = static_cast<VoicingId>(v);
            SCOPED_TRACE(testing::Message() << kChordTypes[t].name << " / " << kVoicings[v].name);
            for (const int centre : {-1, 30, 60, 100}) {
                const Notes notes = voiceChord(5, type, voicing, {centre, -1, 36, 96, true});
                ASSERT_FALSE(notes.empty());
                EXPECT_TRUE(std::adjacent_find(notes.begin(), notes.end(),
                                               [](int a, int b) { return a >= b; }) == notes.end());
                EXPECT_GE(notes.front(), 0);
                EXPECT_LE(notes.back(), 127);
            }
            for (const Notes& notes : enumerateVoicings(5, type, voicing, 36, 96)) {
                EXPECT_GE(*std::min_element(notes.begin(), notes.end()), 36);
                EXPECT_LE(*std::max_element(notes.begin(), notes.end()), 96);
                EXPECT_EQ(countMuddyIntervals(notes), 0);
            }
        }
    }
}

TEST(Voicing, ChooseInversionWrapsRequests)
{
    // The arguments are type, root, style, requested inversion and centre. A request of 3 wraps to
    // 0, and -2 counts back from the top to 1.
    EXPECT_EQ(chooseInversion(kChordMajor, 0, kVoicingClose, 3, 60), 0);
    EXPECT_EQ(chooseInversion(kChordMajor, 0, kVoicingClose, -2, 60), 1);
    // With -1 the register decides: second inversion for C around 60, root position for G7.
    EXPECT_EQ(chooseInversion(kChordMajor, 0, kVoicingClose, -1, 60), 2);  // by register
    EXPECT_EQ(chooseInversion(kChordDominant7, 7, kVoicingClose, -1, 60), 0);
    EXPECT_EQ(inversionCount(kChordMajor, kVoicingShell), 1);
    EXPECT_EQ(inversionCount(kChordMajor9, kVoicingPianoPop), 4);  // root left to the left hand
}

// Low in the register, the cases let fifths and octaves pass while 4, 5 and 11 semitones count as
// muddy. In 36 40 43 the two thirds count, but the fifth 36-43 does not.
TEST(Voicing, MuddyIntervals)
{
    struct Case { Notes notes; int muddy; };
    const Case cases[] = {
        {{40, 47}, 0},   // a fifth below 43 is allowed
        {{40, 45}, 1},
        {{42, 54}, 0},   // an octave is allowed
        {{42, 53}, 1},
        {{43, 50}, 0},
        {{46, 48}, 1},   // a second below 48
        {{48, 46}, 1},   // order does not matter
        {{48, 49}, 0},
        {{36, 40, 43}, 2},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countMuddyIntervals(c.notes), c.muddy) << testing::PrintToString(c.notes);
}

// Notes are sorted and duplicates merged, then shifted by whole octaves into [low, high]. If they
// cannot fit, the nearest placement is kept. The top stays at or below 127 even when high is
// larger, so 131 forces one octave down. With fixMud, 30 32 50 rises by 12 to 42 44 62, which
// still has a second below 48, so it goes on to 54 56 74.
TEST(Voicing, FitToRange)
{
    struct Case { Notes notes; int low, high; bool fixMud; Notes result; };
    const Case cases[] = {
        {{67, 60, 64, 60}, 0, 127, false, {60, 64, 67}},     // sorted, duplicates merged
        {{40, 44, 47}, 50, 127, false, {52, 56, 59}},        // raised to the floor
        {{72, 76, 79}, 0, 70, false, {60, 64, 67}},          // lowered under the ceiling
        {{60, 76, 79}, 55, 70, false, {60, 76, 79}},         // wider than the range: nearest fit
        {{120, 124, 127, 131}, 0, 200, false, {108, 112, 115, 119}},  // kept below 128
        {{30, 32, 50}, 0, 127, true, {54, 56, 74}},          // two octaves up clear the mud
        {{}, 0, 127, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitVoicingToRange(c.notes, c.low, c.high, c.fixMud), c.result)
            << testing::PrintToString(c.notes);
    // A lifted note that lands on an existing one merges with it.
    EXPECT_EQ(liftMuddyNotes({45, 47, 57}), (Notes{47, 57}));
}

// For C major close in 48..72, every inversion at every octave that fits is listed, sorted by its
// notes.
TEST(Voicing, EnumerateVoicings)
{
    // Every inversion and octave shift inside the range, sorted.
    EXPECT_EQ(enumerateVoicings(0, kChordMajor, kVoicingClose, 48, 72),
              (std::vector<Notes>{{48, 52, 55}, {52, 55, 60}, {55, 60, 64}, {60, 64, 67}, {64, 67, 72}}));
    // A root in another octave gives the same list.
    EXPECT_EQ(enumerateVoicings(-12, kChordMajor, kVoicingClose, 48, 72),
              enumerateVoicings(0, kChordMajor, kVoicingClose, 48, 72));

    // No inversions: only octave shifts of one shape; muddy low shifts are left out.
    const auto shells = enumerateVoicings(7, kChordDominant7, kVoicingShell, -20, 500);
    ASSERT_EQ(shells.size(), 7u);
    EXPECT_EQ(shells.front(), (Notes{43, 47, 53}));
    EXPECT_EQ(shells.back(), (Notes{115, 119, 125}));
    for (const Notes& v : shells)
        EXPECT_EQ(v[1] - v[0], 4);

    // A reversed range, or one narrower than the triad's span, gives nothing.
    EXPECT_TRUE(enumerateVoicings(0, kChordMajor, kVoicingClose, 72, 48).empty());
    EXPECT_TRUE(enumerateVoicings(0, kChordMajor, kVoicingClose, 60, 64).empty());
}

// keepByTonePriority keeps the k highest-ranked interval classes and returns them in ascending
// order, not in rank order. A k of 0 gives an empty list. Root, third and seventh survive every
// cut shown.
TEST(Voicing, TonePriority)
{
    EXPECT_EQ(intervalClasses(kChordMajor9), (std::vector<int>{0, 2, 4, 7, 11}));
    struct Case { ChordType type; int k; std::vector<int> kept; };
    const Case cases[] = {
        {kChordDominant9, 5, {0, 2, 4, 7, 10}},
        {kChordDominant9, 4, {0, 2, 4, 10}},   // the fifth goes first
        {kChordDominant9, 3, {0, 4, 10}},      // then the ninth: third and seventh lead
        {kChordDominant9, 0, {}},
        {kChordMinor11, 4, {0, 2, 3, 10}},
        {kChordMajor13, 6, {0, 2, 4, 6, 9, 11}},  // a plain ninth outranks the fifth
        {kChordMajor13, 4, {0, 4, 6, 11}},        // colour tones outrank the plain ninth
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepByTonePriority(c.type, intervalClasses(c.type), c.k), c.kept)
            << kChordTypes[c.type].name << " k=" << c.k;
}

} // namespace
} // namespace qv::theory
