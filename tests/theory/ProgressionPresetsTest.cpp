/*
 * Tests the Roman-numeral progression presets. It covers the 432-entry table and its parser
 * parseRomanPreset, placing a preset's chords on a key, scale checks, the four-chord preset list
 * for each scale, and matching editor chord blocks back to a preset. Preset indices are positions
 * in the table, and the tests rely on them: 0 to 203 are minor, 220 is I-V-vi-IV and 19 is
 * i-VI-III-VII. The block helper builds the ChordBlock inputs used by the matching test.
 */
#include "theory/ProgressionPresets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::theory {
namespace {

TEST(ProgressionPresets, TableParsesWithTheStatedChordCounts)
{
    ASSERT_EQ(progressionPresets.size(), 432u);
    // Indexed by chord count, with 17 slots because a preset holds at most 16 chords.
    int byCount[17] = {};
    for (int i = 0; i < kProgressionPresetCount; ++i) {
        const ProgressionPreset& p = progressionPresets[size_t(i)];
        // All minor presets come first in the table, at indices 0 to 203.
        EXPECT_EQ(p.minor, i < 204 ? 1 : 0) << i;
        ParsedProgression parsed;
        // Returns the number of chords parsed, or -1 on failure.
        const int n = parseRomanPreset(p.text, p.minor != 0, parsed);
        ASSERT_GE(n, 1) << p.text;
        ++byCount[n];
    }
    // These five counts add up to 432, so no preset has 5 to 7 chords or more than 8.
    EXPECT_EQ(byCount[1], 2);
    EXPECT_EQ(byCount[2], 72);
    EXPECT_EQ(byCount[3], 110);
    EXPECT_EQ(byCount[4], 244);
    EXPECT_EQ(byCount[8], 4);
    EXPECT_EQ(progressionPresets[220].text, "I-V-vi-IV");
    EXPECT_EQ(progressionPresets[203].text, "#vii\xC2\xB0" "7-i-iv-V7");
}

// Offsets are semitones above the key. The numeral picks a degree of the major scale, or of
// natural minor when minor is true (III gives 3), and each leading b or # shifts it by one in any
// mix. bbVII is 11 - 2 = 9, b#bII in minor is 2 - 1 = 1, and bI wraps to 11.
TEST(ProgressionPresets, ParseChords)
{
    struct Case {
        const char* text;
        bool minor;
        int rootOffset;
        ChordType type;
    };
    const Case cases[] = {
        {"bVII", false, 10, kChordMajor},
        {"#vii\xC2\xB0", true, 11, kChordDiminished},
        {"#vii\xC2\xB0" "7", true, 11, kChordDiminished7},
        {"iv7", true, 5, kChordMinor7},
        {"V7", true, 7, kChordDominant7},
        {"IIIM7", true, 3, kChordMajor7},
        {"IVmaj7", false, 5, kChordMajor7},
        {"iadd9", true, 0, kChordMinorAdd9},
        {"IVadd9", false, 5, kChordAdd9},
        {"iim7b5", false, 2, kChordHalfDiminished},
        {"vii\xC3\xB8", false, 11, kChordHalfDiminished},
        {"iidim", true, 2, kChordDiminished},
        {"Vsus4", false, 7, kChordSus4},
        {"Isus2", false, 0, kChordSus2},
        {"bbVII", false, 9, kChordMajor},
        {"b#bII", true, 1, kChordMajor},
        {"bI", false, 11, kChordMajor},
    };
    for (const Case& c : cases) {
        ParsedProgression out;
        // Every text here is one chord with no slash, so the bass stays -1.
        ASSERT_EQ(parseRomanPreset(c.text, c.minor, out), 1) << c.text;
        EXPECT_EQ(out.chords[0].rootOffset, c.rootOffset) << c.text;
        EXPECT_EQ(out.chords[0].type, c.type) << c.text;
        EXPECT_EQ(out.chords[0].bass, -1) << c.text;
    }
}

// Sixteen chords is the most accepted; adding a seventeenth makes the whole text fail. A failure
// must leave the output as it was, and this is checked on the first slot, the one a partial write
// would reach first.
TEST(ProgressionPresets, ParseFailuresLeaveTheOutputAlone)
{
    std::string sixteen = "I", seventeen;
    for (int i = 1; i < 16; ++i)
        sixteen += "-V";
    seventeen = sixteen + "-I";
    ParsedProgression out;
    EXPECT_EQ(parseRomanPreset(sixteen, false, out), 16);
    EXPECT_EQ(out.chords[15].rootOffset, 7);

    for (const std::string& bad : {std::string(""), std::string("Iv"), std::string("VIII"), std::string("I-"),
                                   std::string("I--V"), std::string("Isus"), std::string("b"), std::string("-I"),
                                   std::string("I/V"), std::string("Im"), seventeen}) {
        ParsedProgression untouched;
        // Fills the first slot with recognisable values so that any write to it would show.
        untouched.chords[0] = {9, kChordMinor7, 4};
        EXPECT_EQ(parseRomanPreset(bad, false, untouched), -1) << bad;
        EXPECT_EQ(untouched.chords[0].rootOffset, 9) << bad;
        EXPECT_EQ(untouched.chords[0].bass, 4) << bad;
    }
}

TEST(ProgressionPresets, ChordsOnAKey)
{
    // An index past the last preset or below zero gives an empty list, not an error.
    EXPECT_TRUE(progressionChords(432, 0).empty());
    EXPECT_TRUE(progressionChords(-1, 0).empty());
    // I-V-vi-IV in D, and i-VI-III-VII in B (key root given as -1).
    EXPECT_EQ(progressionChords(220, 2), (std::vector<ChordSpec>{{2, kChordMajor, -1}, {9, kChordMajor, -1},
                                                                 {11, kChordMinor, -1}, {7, kChordMajor, -1}}));
    // Key -1 is wrapped to pitch class 11 rather than meaning no key. The tonic therefore lands on
    // 11, and VI on 11 + 8 = 19, which is 7.
    EXPECT_EQ(progressionChords(19, -1), (std::vector<ChordSpec>{{11, kChordMinor, -1}, {7, kChordMajor, -1},
                                                                 {2, kChordMajor, -1}, {9, kChordMajor, -1}}));
    EXPECT_TRUE(presetFitsScale(220, 2, kScaleIonian));
    EXPECT_TRUE(presetFitsScale(220, 2, kScaleMajorPentatonic)); // stands for Ionian
    EXPECT_FALSE(presetFitsScale(220, 2, kScaleDorian));
    EXPECT_FALSE(presetFitsScale(220, 3, kScaleMixolydian)); // V has the major seventh
    EXPECT_FALSE(presetFitsScale(432, 0, kScaleIonian));
}

// The lists hold preset indices in table order, and the key does not change them. Pentatonic and
// blues scales reuse the list of the seven-tone scale they stand for.
TEST(ProgressionPresets, FourChordPresetsForScale)
{
    const std::vector<int> ionian = fourChordPresetsForScale(0, kScaleIonian);
    ASSERT_EQ(ionian.size(), 24u);
    EXPECT_EQ(std::vector<int>(ionian.begin(), ionian.begin() + 6), (std::vector<int>{212, 213, 220, 221, 222, 223}));
    const std::vector<int> aeolian = fourChordPresetsForScale(0, kScaleAeolian);
    ASSERT_EQ(aeolian.size(), 35u);
    EXPECT_EQ(std::vector<int>(aeolian.begin(), aeolian.begin() + 6), (std::vector<int>{19, 20, 21, 23, 24, 25}));

    EXPECT_EQ(fourChordPresetsForScale(0, kScaleMajorPentatonic), ionian);
    EXPECT_EQ(fourChordPresetsForScale(0, kScaleMinorPentatonic), aeolian);
    EXPECT_EQ(fourChordPresetsForScale(0, kScaleBlues), aeolian);
    EXPECT_EQ(fourChordPresetsForScale(7, kScaleIonian), ionian); // the list does not depend on the key

    // Every scale finds presets that fit it.
    for (int s = 0; s < kScaleCount; ++s) {
        const std::vector<int> list = fourChordPresetsForScale(5, static_cast<ScaleId>(s));
        EXPECT_FALSE(list.empty()) << s;
        for (int index : list) {
            EXPECT_TRUE(presetFitsScale(index, 5, static_cast<ScaleId>(s))) << s << " " << index;
            EXPECT_EQ(progressionChords(index, 5).size(), 4u);
        }
    }
}

// Sets only root, type and known. Passing known = false makes a block unmatchable even when its
// root and type agree.
editor::ChordBlock block(int root, ChordType type, bool known = true)
{
    editor::ChordBlock b;
    b.root = root;
    b.type = type;
    b.known = known;
    return b;
}

// Matching needs at least four blocks. It walks the preset cyclically and accepts a partial last
// cycle. Each block must equal the preset chord exactly, so Em for Am, Am7 for Am, or an unknown
// block gives -1. Block roots are absolute pitch classes, compared against the preset placed on
// the given key.
TEST(ProgressionPresets, MatchChordBlocks)
{
    const editor::ChordBlock C = block(0, kChordMajor), G = block(7, kChordMajor), Am = block(9, kChordMinor),
                             F = block(5, kChordMajor), Em = block(4, kChordMinor);
    EXPECT_EQ(matchProgressionPreset({C, G, Am, F, C, G, Am, F}, 0, kScaleIonian), 220);
    EXPECT_EQ(matchProgressionPreset({C, G, Am, F}, 0, kScaleIonian), 220);
    EXPECT_EQ(matchProgressionPreset({C, G, Am, F, C, G}, 0, kScaleIonian), 220); // partial last cycle
    EXPECT_EQ(matchProgressionPreset({Am, F, C, G}, 9, kScaleAeolian), 19);      // i-VI-III-VII
    EXPECT_EQ(matchProgressionPreset({C, G, Am}, 0, kScaleIonian), -1);           // fewer than four blocks
    EXPECT_EQ(matchProgressionPreset({C, G, Am, F, C, G, Em, F}, 0, kScaleIonian), -1);
    EXPECT_EQ(matchProgressionPreset({C, G, block(9, kChordMinor7), F}, 0, kScaleIonian), -1);
    EXPECT_EQ(matchProgressionPreset({C, G, block(9, kChordMinor, false), F}, 0, kScaleIonian), -1);
    EXPECT_EQ(matchProgressionPreset({}, 0, kScaleIonian), -1);
}

} // namespace
} // namespace qv::theory
