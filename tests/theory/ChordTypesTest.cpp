/*
 * Tests for the chord-type table and the functions built on it. The table's rows are checked for
 * their invariants first, and then for a few names and masks. The other tests cover pitch-class
 * masks, notes, inversions, slash chords, recognising a chord from notes, and naming chords and
 * keys. Each test stands alone, with tables of cases where one function has many inputs.
 */
#include "theory/ChordNames.h"
#include "theory/ChordTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv::theory {
namespace {

using Notes = std::vector<int>;

TEST(ChordTypes, TableRowsAreWellFormed)
{
    std::set<std::string_view> names;
    std::set<uint16_t> shapes;
    for (size_t i = 0; i < kChordTypes.size(); ++i) {
        const ChordTypeInfo& t = kChordTypes[i];
        // A row's id must equal its index, because the loop reads each row through
        // static_cast<ChordType>(i).
        EXPECT_EQ(t.id, static_cast<int64_t>(i));
        // ASSERT rather than EXPECT: a count out of range ends the test before the loop below
        // reads that many intervals.
        ASSERT_GE(t.count, 2) << t.name;
        ASSERT_LE(t.count, 7) << t.name;
        EXPECT_EQ(t.intervals[0], 0) << t.name;
        for (int k = 1; k < t.count; ++k)
            EXPECT_LT(t.intervals[k - 1], t.intervals[k]) << t.name;
        EXPECT_GE(t.tension, 0.0f);
        EXPECT_LE(t.tension, 1.0f);
        EXPECT_NE(t.functions, 0) << t.name;
        names.insert(t.name);
        shapes.insert(chordMask(0, static_cast<ChordType>(i)));
    }
    // The sets drop duplicates, so this counts distinct names, and the next check counts distinct
    // pitch-class shapes rooted on 0.
    EXPECT_EQ(names.size(), 42u);
    // Suspended 2nd and Quintal share one pitch-class set.
    EXPECT_EQ(shapes.size(), 41u);

    // Names are a stored format; spot-check rows end to end.
    const ChordTypeInfo& alt = kChordTypes[kChordAltered];
    EXPECT_EQ(alt.name, "Altered dominant (b9 #9 #11 b13)");
    EXPECT_EQ(alt.symbol, "7alt");
    // Intervals may pass the octave: 13, 15, 18 and 20 fold to pitch classes 1, 3, 6 and 8. These
    // are exactly the bits of the colour mask below.
    EXPECT_EQ(Notes(alt.intervals, alt.intervals + alt.count), (Notes{0, 4, 10, 13, 15, 18, 20}));
    EXPECT_EQ(alt.colourMask, (1 << 1) | (1 << 3) | (1 << 6) | (1 << 8));
    const ChordTypeInfo& m7b5 = kChordTypes[kChordHalfDiminished];
    EXPECT_EQ(m7b5.name, "Half-diminished (m7b5)");
    EXPECT_EQ(m7b5.category, ChordCategory::Diminished);
    EXPECT_EQ(m7b5.functions, kFunctionSubdominant | kFunctionDominant);
    EXPECT_EQ(m7b5.avoidMask, 1 << 1);
    EXPECT_FLOAT_EQ(m7b5.tension, 0.6f);
    EXPECT_EQ(kChordTypes[kChordPower].name, "Power chord (5)");
    EXPECT_EQ(kChordTypes[kChordMajor].symbol, "");
    EXPECT_EQ(kChordTypes[kChordSixNine].name, "6/9");
    EXPECT_EQ(kChordTypes[kChordQuintal].name, "Quintal");
}

TEST(ChordTypes, MasksClassesAndNotes)
{
    // Dominant 9 has intervals 0, 4, 7, 10 and 14. The 14 folds to 2, so the mask holds bits 0, 2,
    // 4, 7 and 10.
    EXPECT_EQ(chordMask(0, kChordDominant9), (1 << 0) | (1 << 2) | (1 << 4) | (1 << 7) | (1 << 10));
    // A negative root wraps modulo 12, so -3 gives the same mask as 9.
    EXPECT_EQ(chordMask(-3, kChordMinor7), chordMask(9, kChordMinor7));
    // The classes come in interval order, not sorted: 7, 11, then 14→2, 17→5 and 21→9.
    EXPECT_EQ(chordPitchClasses(7, kChordDominant9), (Notes{7, 11, 2, 5, 9}));
    // Unlike the mask, these notes are not folded, so 60 + 14 stays 74.
    EXPECT_EQ(chordNotes(60, kChordDominant9), (Notes{60, 64, 67, 70, 74}));
}

TEST(ChordTypes, InvertNotes)
{
    struct Case { Notes notes; int inversion; Notes result; };
    // Inversion 1 of {60, 64, 67} lifts 60 to 72. Negative inversions drop the top note an octave
    // instead, and an empty chord stays empty.
    const Case cases[] = {
        {{60, 64, 67}, 1, {64, 67, 72}},
        {{67, 60, 64}, 2, {67, 72, 76}},          // sorted first
        {{60, 64, 67}, 3, {72, 76, 79}},          // the chord size: one octave up
        {{60, 64, 67}, 4, {76, 79, 84}},
        {{60, 64, 67}, -1, {55, 60, 64}},
        {{60, 64, 67}, -2, {52, 55, 60}},
        {{60, 64, 67}, -3, {48, 52, 55}},
        {{60, 64, 67}, -4, {43, 48, 52}},
        {{48, 64, 67}, 1, {64, 67, 72}},          // a far low note rises past the next one
        {{60, 64, 67, 70, 74}, 1, {64, 67, 70, 72, 74}},
        {{}, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invertNotes(c.notes, c.inversion), c.result) << "inversion " << c.inversion;
}

TEST(ChordTypes, SlashChordNotes)
{
    // E is a chord tone, so the chord is inverted to put it lowest. A bass that is not a chord
    // tone, such as D, is added below the chord: 50 under 60.
    EXPECT_EQ(slashChordNotes(60, kChordMajor, 4), (Notes{64, 67, 72}));      // C/E
    EXPECT_EQ(slashChordNotes(60, kChordMajor, 7 + 24), (Notes{67, 72, 76})); // C/G, bass in any octave
    EXPECT_EQ(slashChordNotes(60, kChordMajor, 0), (Notes{60, 64, 67}));
    // A bass on the root's class (0) or a bass of -1 leaves the chord in root position.
    EXPECT_EQ(slashChordNotes(60, kChordMajor, -1), (Notes{60, 64, 67}));
    EXPECT_EQ(slashChordNotes(60, kChordMajor, 2), (Notes{50, 60, 64, 67}));  // C/D
    EXPECT_EQ(slashChordNotes(60, kChordMajor, 11), (Notes{59, 60, 64, 67}));
    EXPECT_EQ(slashChordNotes(57, kChordMinor7, 7), (Notes{67, 69, 72, 76})); // Am7/G
}

TEST(ChordNames, RecognizeChord)
{
    struct Case { Notes notes; std::optional<ChordSpec> chord; };
    const Case cases[] = {
        {{60, 64, 67, 69}, ChordSpec{0, kChordMajor6, -1}},   // not Am7 over C
        {{57, 60, 64, 67}, ChordSpec{9, kChordMinor7, -1}},
        {{64, 67, 72}, ChordSpec{0, kChordMajor, 4}},         // first inversion
        {{72, 67, 64, 76}, ChordSpec{0, kChordMajor, 4}},     // unsorted, doubled
        {{60, 67, 74}, ChordSpec{0, kChordSus2, -1}},         // never quintal
        {{48, 55}, ChordSpec{0, kChordPower, -1}},
        {{62, 67, 72}, ChordSpec{2, kChordQuartal, -1}},      // rooted on the lowest note beats Gsus4/D
        {{52, 60, 67, 70}, ChordSpec{0, kChordDominant7, 4}},
        {{60}, std::nullopt},
        {{60, 61}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.notes));
        const auto got = recognizeChord(c.notes);
        // ASSERT so that the test never reads c.chord or got when only one of them holds a value.
        ASSERT_EQ(got.has_value(), c.chord.has_value());
        if (got) {
            EXPECT_EQ(got->root, c.chord->root);
            EXPECT_EQ(got->type, c.chord->type);
            EXPECT_EQ(got->bass, c.chord->bass);
        }
    }
}

TEST(ChordNames, ChordSymbols)
{
    EXPECT_EQ(chordSymbol({9, kChordMinor7, -1}, false), "Am7");
    EXPECT_EQ(chordSymbol({0, kChordMajor, 4}, false), "C/E");
    EXPECT_EQ(chordSymbol({10, kChordMajor7, -1}, true), "Bbmaj7");
    EXPECT_EQ(chordSymbol({10, kChordMajor7, -1}, false), "A#maj7");
    EXPECT_EQ(chordSymbol({0, kChordMajor, -1}, false), "C");
    EXPECT_EQ(chordSymbol({3, kChordMinor, 10}, true), "Ebm/Bb");
    // A bass of 24 folds to class 0, the root's own, so no slash is written.
    EXPECT_EQ(chordSymbol({0, kChordMajor, 24}, false), "C");   // bass on the root's class
    // Root -2 wraps to 10 and is spelled Bb because flats are asked for.
    EXPECT_EQ(chordSymbol({-2, kChordSus4, 3}, true), "Bbsus4/Eb");
    EXPECT_EQ(noteName(-1, false), "B");
    EXPECT_EQ(noteName(61, true), "Db");
}

TEST(ChordNames, KeysAndSpelling)
{
    struct Case { int root; ScaleId scale; bool flats; };
    const Case cases[] = {
        {5, kScaleIonian, true},      // F major
        {2, kScaleAeolian, true},     // D minor
        {10, kScaleIonian, true},     // Bb major
        {7, kScaleIonian, false},     // G major
        {4, kScaleAeolian, false},    // E minor
        {9, kScaleAeolian, false},    // A minor
        {6, kScaleIonian, true},      // F# / Gb
        {7, kScaleDorian, true},      // G Dorian follows Bb
        {0, kScaleMinorPentatonic, true},
        {9, kScaleMajorPentatonic, false},
    };
    // The key's name goes into the failure message, so a wrong case shows which key failed.
    for (const Case& c : cases)
        EXPECT_EQ(prefersFlats(c.root, c.scale), c.flats) << keyName(c.root, c.scale);

    EXPECT_EQ(keyName(-1, kScaleIonian), "B major");
    EXPECT_EQ(keyName(6, kScaleAeolian), "F# minor");
    EXPECT_EQ(keyName(14, kScaleDorian), "D Dorian");
    EXPECT_EQ(scaleName(kScaleHarmonicMinor), "Harmonic Minor");
}

} // namespace
} // namespace qv::theory
