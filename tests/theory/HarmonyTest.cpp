/*
 * Tests the harmony functions in theory/Harmony.h with table-driven gtest cases. They cover chord
 * labels built from a numeral and a type, the chords stacked on each scale degree, palettes,
 * dissonance and tension scores, harmonic function, scale fit, template timelines, functional flow
 * and progression scoring. Two local helpers build the inputs. labels joins chord labels so a
 * whole row compares as one string, and makeTemplate fills a gen::ProgressionTemplate from a chord
 * list. The last test reads gen::progressionTemplates by index, so it depends on that table's
 * order.
 */
#include "theory/Harmony.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::theory {
namespace {

using HF = HarmonicFunction;

// Joins the labels with one space between them and none at the start. An empty vector gives an
// empty string, which is what the pentatonic and blues rows with extensions expect.
std::string labels(const std::vector<DiatonicChord>& chords)
{
    std::string s;
    for (const DiatonicChord& c : chords)
        s += (s.empty() ? "" : " ") + c.label;
    return s;
}

// Copies the chords into the template's fixed chords array in order and sets chordCount to match,
// with no check against the array's size. Each TemplateChord is four values. The tests read them
// as a root offset from the key, a chord type selector (0 major, 1 minor, 9 dominant seventh), a
// beat count and a bass (-1 for none). A pedal of 0 leaves the basses alone.
gen::ProgressionTemplate makeTemplate(ScaleId scale, std::vector<gen::TemplateChord> chords, uint8_t pedal = 0)
{
    gen::ProgressionTemplate t;
    t.name = "test";
    t.scale = scale;
    for (size_t i = 0; i < chords.size(); ++i)
        t.chords[i] = chords[i];
    // chordCount, not the array size, tells readers how many slots are used. The slots past it
    // keep their default values.
    t.chordCount = static_cast<int32_t>(chords.size());
    t.pedal = pedal;
    return t;
}

// Minor and diminished types lower the numeral's case, and leading accidentals are copied as
// written. The type supplies the suffix: kChordMinor7 on "II" gives "ii7", and kChordSus4 on "V"
// gives "Vsus4".
TEST(Harmony, RomanLabels)
{
    struct Case {
        const char* numeral;
        ChordType type;
        const char* expected;
    };
    const Case cases[] = {
        {"I", kChordMajor, "I"},
        {"I", kChordMinor, "i"},
        {"II", kChordMinor7, "ii7"},
        {"V", kChordDominant7, "V7"},
        {"VII", kChordDiminished, "vii\xC2\xB0"},
        {"VII", kChordHalfDiminished, "vii\xC3\xB8" "7"},
        {"VII", kChordDiminished7, "vii\xC2\xB0" "7"},
        {"III", kChordAugmented, "III+"},
        {"bIII", kChordMinor, "biii"},
        {"bVII", kChordMinor, "bvii"},
        {"#IV", kChordDiminished, "#iv\xC2\xB0"},
        {"I", kChordMinorMajor7, "iMaj7"},
        {"IV", kChordMinorAdd11, "iv(add11)"},
        {"VI", kChordMinor9No5, "vi9(no5)"},
        {"V", kChordSus4, "Vsus4"},
    };
    // Streams the numeral and the type's integer value so a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(romanLabel(c.numeral, c.type), c.expected) << c.numeral << " " << int(c.type);
}

// Extension 0 stacks triads and 1 stacks sevenths. Pentatonic and blues scales yield no seventh
// chords at all, so their rows expect the empty string. In major pentatonic only degrees 1, 2 and
// 4 form a chord, and each of these is quartal.
TEST(Harmony, DiatonicChordLabels)
{
    struct Case {
        ScaleId scale;
        uint8_t extensions;
        const char* expected;
    };
    const Case cases[] = {
        {kScaleIonian, 0, "I ii iii IV V vi vii\xC2\xB0"},
        {kScaleAeolian, 0, "i ii\xC2\xB0 III iv v VI VII"},
        {kScaleHarmonicMinor, 0, "i ii\xC2\xB0 III+ iv V VI vii\xC2\xB0"},
        {kScaleMajorPentatonic, 0, "IIquartal IIIquartal Vquartal"},
        {kScaleBlues, 0, "Isus4 ii IIIsus2 Vquartal"},
        {kScaleIonian, 1, "Imaj7 ii7 iii7 IVmaj7 V7 vi7 vii\xC3\xB8" "7"},
        {kScaleHarmonicMinor, 1, "iMaj7 ii\xC3\xB8" "7 IIImaj7#5 iv7 V7 VImaj7 vii\xC2\xB0" "7"},
        {kScaleMajorPentatonic, 1, ""},
        {kScaleMinorPentatonic, 1, ""},
        {kScaleBlues, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(diatonicChords(0, c.scale, c.extensions)), c.expected)
            << int(c.scale) << " ext " << int(c.extensions);
}

// Key 14 reduces to pitch class 2, so the root of degree i is (2 + the i-th Ionian interval) mod
// 12. For degree 6 that is 2 + 11 = 13, which wraps to 1.
TEST(Harmony, DiatonicChordRootsFunctionsAndRange)
{
    // D major: roots follow the key, functions follow the degree.
    const std::vector<DiatonicChord> d = diatonicChords(14, kScaleIonian, 0);
    ASSERT_EQ(d.size(), 7u);
    const int roots[] = {2, 4, 6, 7, 9, 11, 1};
    // Degrees 0, 2 and 5 are tonic, 1 and 3 subdominant, and 4 and 6 dominant.
    const HF functions[] = {HF::Tonic, HF::Subdominant, HF::Tonic, HF::Subdominant, HF::Dominant, HF::Tonic, HF::Dominant};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(d[size_t(i)].degree, i);
        EXPECT_EQ(d[size_t(i)].chord.root, roots[i]);
        // A bass of -1 means no separate bass note.
        EXPECT_EQ(d[size_t(i)].chord.bass, -1);
        EXPECT_EQ(d[size_t(i)].function, functions[i]);
    }
    // Scales of other sizes give "other" on every degree.
    for (const DiatonicChord& c : diatonicChords(0, kScaleBlues, 0))
        EXPECT_EQ(c.function, HF::Other);

    // Ninth chords stack five scale tones; degrees outside the scale give nothing.
    EXPECT_EQ(diatonicChord(0, kScaleIonian, 0, 2), (ChordSpec{0, kChordMajor9, -1}));
    // The last argument 2 asks for five stacked tones. On degree 4 in C this gives G B D F A,
    // which the library names kChordDominant9.
    EXPECT_EQ(diatonicChord(0, kScaleIonian, 4, 2), (ChordSpec{7, kChordDominant9, -1}));
    // There are seven degrees, numbered 0 to 6. The empty result converts to false.
    EXPECT_FALSE(diatonicChord(0, kScaleIonian, 7, 0));
    EXPECT_FALSE(diatonicChord(0, kScaleIonian, -1, 0));
    EXPECT_FALSE(diatonicChord(0, kScaleMajorPentatonic, 0, 0)); // the stack 0 4 9 is no chord type
}

// Major pentatonic gives no seventh chords (see DiatonicChordLabels). Even so, the palette is not
// marked fellBack and keeps the scale, because retrying with triads still finds three quartal
// tiles.
TEST(Harmony, PaletteRetriesTriadsBeforeFallingBack)
{
    const Palette pentatonic = buildPalette(0, kScaleMajorPentatonic, true);
    EXPECT_FALSE(pentatonic.fellBack);
    EXPECT_EQ(pentatonic.scaleUsed, kScaleMajorPentatonic);
    ASSERT_EQ(pentatonic.tiles.size(), 3u);
    const int degrees[] = {1, 2, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pentatonic.tiles[i].chord.type, kChordQuartal);
        EXPECT_EQ(pentatonic.tiles[i].degree, degrees[i]);
        EXPECT_TRUE(pentatonic.tiles[i].inScale);
    }
    EXPECT_EQ(pentatonic.tiles[0].label, "IIquartal");

    // Key 5 is F, so degree 4's root is 5 + 7 = 12, which wraps to 0. A V7 tile shows that
    // sevenths were used for Ionian.
    const Palette ionian = buildPalette(5, kScaleIonian, true);
    ASSERT_EQ(ionian.tiles.size(), 7u);
    EXPECT_EQ(ionian.tiles[4].chord, (ChordSpec{0, kChordDominant7, -1}));
    EXPECT_EQ(ionian.tiles[4].label, "V7");
    EXPECT_EQ(ionian.tiles[4].function, HF::Dominant);
}

// The expected values fit a sum over the chord's intervals divided by 3, capped at 1.0. A semitone
// counts 1.0, a tritone 0.5 and a whole tone 0.25. For dominant7, (0.5 + 0.25) / 3 = 0.25. For
// diminished7, two tritones give 1.0 / 3.
TEST(Harmony, ChordDissonance)
{
    struct Case {
        ChordType type;
        double expected;
    };
    const Case cases[] = {
        {kChordMajor, 0.0},
        {kChordPower, 0.0},
        {kChordSus2, 0.25 / 3},
        {kChordDominant7, 0.25},       // a tritone and a whole tone
        {kChordMajor7, 1.0 / 3},       // one semitone
        {kChordDiminished7, 1.0 / 3},  // two tritones
        {kChordMajor9, (1.0 + 0.25 + 0.25) / 3},
        {kChordAltered, 1.0},          // capped
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(chordDissonance(c.type), c.expected) << int(c.type);
}

// The five Minor Pentatonic rows and the two off-scale rows resolve a type's mixed function bits
// in the order tonic, then subdominant, then dominant. T+S gives Tonic, S+D gives Subdominant, and
// T+S+D gives Tonic. With key 7, root 0 lies 5 semitones above the key, which is degree IV and so
// Subdominant.
TEST(Harmony, HarmonicFunction)
{
    struct Case {
        ChordSpec chord;
        int keyRoot;
        ScaleId scale;
        HF expected;
    };
    const Case cases[] = {
        // Minor Pentatonic has 5 tones: the type's function bits decide.
        {{0, kChordMinor, -1}, 0, kScaleMinorPentatonic, HF::Tonic},          // T+S
        {{5, kChordSus2, -1}, 0, kScaleMinorPentatonic, HF::Subdominant},     // S+D
        {{7, kChordAugmented, -1}, 0, kScaleMinorPentatonic, HF::Dominant},   // D
        {{3, kChordMinorMajor7, -1}, 0, kScaleMinorPentatonic, HF::Tonic},    // T
        {{3, kChordQuartal, -1}, 0, kScaleMinorPentatonic, HF::Tonic},        // T+S+D
        // A dominant-only type off the key root is dominant whatever the degree.
        {{2, kChordDominant7, -1}, 0, kScaleIonian, HF::Dominant},
        {{0, kChordDominant7, -1}, 0, kScaleIonian, HF::Tonic},
        // Seven-tone scales go by the root's degree, relative to the key root.
        {{9, kChordMinor, -1}, 0, kScaleIonian, HF::Tonic},
        {{0, kChordMajor, -1}, 7, kScaleIonian, HF::Subdominant},
        {{2, kChordMajor, -1}, 7, kScaleIonian, HF::Dominant},
        {{1, kChordMajor, -1}, 0, kScaleIonian, HF::Tonic},                   // off the scale: bits T+S
        {{1, kChordDiminished, -1}, 0, kScaleIonian, HF::Subdominant},        // off the scale: bits S+D
    };
    for (const Case& c : cases)
        EXPECT_EQ(harmonicFunction(c.chord, c.keyRoot, c.scale), c.expected)
            << c.chord.root << " " << int(c.chord.type) << " in " << c.keyRoot << "/" << int(c.scale);
}

// The sums in the expected values show dissonance weighted by 0.3. Dominant7's 0.25 adds 0.075,
// and the altered chord's capped 1.0 adds 0.3. The tensest row totals 0.3 + 0.475 + 0.2 = 0.975.
TEST(Harmony, ChordTensions)
{
    const std::vector<double> t = chordTensions(
        {{0, kChordMajor, -1}, {7, kChordDominant7, -1}, {5, kChordMajor, -1}, {11, kChordAltered, -1}}, kScaleIonian);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[0], 0.05, 1e-7);                     // tonic
    EXPECT_NEAR(t[1], 0.25 * 0.3 + 0.25 + 0.2, 1e-7); // dominant
    EXPECT_NEAR(t[2], 0.05 + 0.1, 1e-7);               // subdominant
    EXPECT_NEAR(t[3], 0.3 + 0.95 * 0.5 + 0.2, 1e-7);   // the tensest chord stays below 1
}

TEST(Harmony, ScaleFit)
{
    // D F A C all lie in C major.
    EXPECT_TRUE(chordFitsScale({2, kChordMinor7, -1}, 0, kScaleIonian));
    // D major needs F#, which is outside C major.
    EXPECT_FALSE(chordFitsScale({2, kChordMajor, -1}, 0, kScaleIonian));
    // The third field is a bass pitch class, and it must lie in the scale as well. A value of 13
    // is compared as 1.
    EXPECT_TRUE(chordFitsScale({0, kChordMajor, 4}, 0, kScaleIonian));
    EXPECT_FALSE(chordFitsScale({0, kChordMajor, 13}, 0, kScaleIonian)); // bass C#

    // These are I, V, vi and IV in C with no basses. The pentatonic rows are judged against the
    // seven-tone scale named in the inline comments.
    const auto iviivi = makeTemplate(kScaleIonian, {{0, 0, 4, -1}, {7, 0, 4, -1}, {9, 1, 4, -1}, {5, 0, 4, -1}});
    EXPECT_TRUE(progressionFitsScale(iviivi, kScaleIonian));
    EXPECT_TRUE(progressionFitsScale(iviivi, kScaleMajorPentatonic)); // stands for Ionian
    EXPECT_FALSE(progressionFitsScale(iviivi, kScaleMinorPentatonic)); // stands for Aeolian
    EXPECT_FALSE(progressionFitsScale(iviivi, kScaleDorian));
    // A bass of 1 is C#, which puts this one-chord template outside C major.
    EXPECT_FALSE(progressionFitsScale(makeTemplate(kScaleIonian, {{0, 0, 4, 1}}), kScaleIonian));
    // A template with zero chords is never reported as fitting.
    EXPECT_FALSE(progressionFitsScale(makeTemplate(kScaleIonian, {}), kScaleIonian));
}

TEST(Harmony, TimelinePutsPedalUnderChordsOffTheTonic)
{
    // Pedal 1 in key 14 (D) gives bass 2 to every chord whose root is not the tonic. The third
    // chord already has a bass, so it keeps its own: 11 + 14 = 25, and 25 mod 12 = 1. Starts add
    // up the beats 4, 2 and 6, giving 0, 4, 6 and 12.
    const auto pedal = makeTemplate(kScaleIonian, {{0, 0, 4, -1}, {5, 0, 2, -1}, {7, 9, 6, 11}, {9, 1, 4, -1}}, 1);
    const std::vector<TimedChord> t = progressionTimeline(pedal, 14);
    ASSERT_EQ(t.size(), 4u);
    const int roots[] = {2, 7, 9, 11};
    const int basses[] = {-1, 2, 1, 2}; // tonic chord untouched, explicit bass kept
    const double starts[] = {0, 4, 6, 12};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].root, roots[i]);
        EXPECT_EQ(t[i].bass, basses[i]);
        EXPECT_DOUBLE_EQ(t[i].start, starts[i]);
        EXPECT_DOUBLE_EQ(t[i].length, pedal.chords[i].beats);
    }
    EXPECT_EQ(t[2].type, kChordDominant7);

    // templateChordSpecs is tested with the pedal off. It keeps roots as offsets without
    // transposing (5 stays 5) and keeps the explicit bass 11 unchanged.
    auto plain = pedal;
    plain.pedal = 0;
    const std::vector<ChordSpec> specs = templateChordSpecs(plain);
    ASSERT_EQ(specs.size(), 4u);
    EXPECT_EQ(specs[1], (ChordSpec{5, kChordMajor, -1}));
    EXPECT_EQ(specs[2], (ChordSpec{7, kChordDominant7, 11}));
}

// Flow is the mean score of each transition, including the wrap from the last chord back to the
// first. In the first case that is (1 + 1 + 1 + 0.6) / 4 = 0.9. A one-chord template scores 1.0,
// not its wrap value T-T 0.6.
TEST(Harmony, FunctionalFlow)
{
    struct Case {
        ScaleId scale;
        std::vector<gen::TemplateChord> chords;
        double expected;
    };
    const Case cases[] = {
        // T-S 1.0, S-D 1.0, D-T 1.0 and the wrap T-T 0.6.
        {kScaleIonian, {{0, 0, 4, -1}, {5, 0, 4, -1}, {7, 0, 4, -1}, {0, 0, 4, -1}}, 0.9},
        // D-S 0.15, then S-D 1.0.
        {kScaleIonian, {{7, 0, 8, -1}, {5, 0, 8, -1}}, 0.575},
        // D-D 0.5 twice.
        {kScaleIonian, {{7, 0, 8, -1}, {11, 2, 8, -1}}, 0.5},
        // T-D 0.7, D-T 1.0.
        {kScaleAeolian, {{0, 1, 8, -1}, {7, 9, 8, -1}}, 0.85},
        {kScaleIonian, {{0, 0, 16, -1}}, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(functionalFlow(makeTemplate(c.scale, c.chords)), c.expected);
}

TEST(Harmony, ScoreProgression)
{
    // I-V-vi-IV: darkness 0.2, richness 0.1, weight 1.5; tensions 0.05, 0.25,
    // 0.1, 0.15 (mean 0.1375, scaled 0.2292); flow 0.85.
    const gen::ProgressionTemplate& pop = gen::progressionTemplates[0];
    // The flow factor is 0.6 x flow + 0.4. Flow 0.85 gives 0.91, and flow 0 gives the floor of
    // 0.4.
    const double flowFactor = 0.6 * 0.85 + 0.4;
    // Divides the mean chord tension by 0.6, so a query carrying this value matches the template's
    // tension exactly.
    const double tension = 0.1375 / 0.6;
    EXPECT_NEAR(scoreProgression(pop, {0.2, tension, 0.9, kScaleIonian}), 1.5 * flowFactor, 1e-6);
    EXPECT_NEAR(scoreProgression(pop, {0.7, 0.5, 0.4, -1}),
                1.5 * (0.15 + 0.85 * 0.5) * (0.15 + 0.85 * (1 - (0.5 - tension))) * (0.15 + 0.85 * 0.5) * flowFactor,
                1e-6);

    // Template 41 (i-bVI-V-i, harmonic minor) does not fit Aeolian.
    EXPECT_EQ(scoreProgression(gen::progressionTemplates[41], {0.5, 0.5, 0.5, kScaleAeolian}), 0.0);
    // The same template scores above zero once the scale it uses is requested.
    EXPECT_GT(scoreProgression(gen::progressionTemplates[41], {0.5, 0.5, 0.5, kScaleHarmonicMinor}), 0.0);

    // With any scale every template scores, at worst 0.15^3 x 0.4 x its weight.
    for (const gen::ProgressionQuery q : {gen::ProgressionQuery{0, 1, 0, -1}, gen::ProgressionQuery{1, 0, 1, 12}}) {
        // The floor is three trait factors at 0.15 and the flow factor at 0.4, times the weight.
        // Both queries are expected to reject no template.
        for (const gen::ProgressionTemplate& t : gen::progressionTemplates)
            EXPECT_GE(scoreProgression(t, q), 0.15 * 0.15 * 0.15 * 0.4 * t.weight) << t.name;
    }
}

} // namespace
} // namespace qv::theory
