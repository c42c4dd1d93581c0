#include "generators/MelodyHarmony.h"

#include "generators/MelodyContext.h"
#include "generators/MelodyStyles.h"
#include "tests/support/MelodyFixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace qv::gen {
namespace {

using namespace theory;
using qv::test::melodyContext;
using qv::test::scalePool;

uint16_t pcs(std::initializer_list<int> classes)
{
    uint16_t m = 0;
    for (int pc : classes)
        m |= uint16_t(1u << pc);
    return m;
}

constexpr int C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Gb = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11;

TEST(MelodyStyles, TableRows)
{
    ASSERT_EQ(kMelodyStylePresets.size(), 8u);
    for (size_t i = 0; i < kMelodyStylePresets.size(); ++i) {
        EXPECT_EQ(kMelodyStylePresets[i].id, int64_t(i));
        EXPECT_EQ(kMelodyStylePresets[i].name, EnumNames<MelodyStyle>::names[i]);
    }
    const MelodyStylePreset& big = melodyStylePreset(MelodyStyle::BigRoomHook);
    EXPECT_EQ(big.repetitive, 1);
    EXPECT_EQ(big.grid, 8);
    EXPECT_EQ(big.form, uint8_t(MelodyForm::AAAB));
    EXPECT_EQ(big.contour, uint8_t(MelodyContour::Plateau));
    const MelodyStylePreset& afro = melodyStylePreset(MelodyStyle::AfroPluck);
    EXPECT_EQ(afro.longestNote, 1.5);
    EXPECT_EQ(afro.syncopation, 0.5);
    EXPECT_EQ(melodyStylePreset(MelodyStyle::TechnoMotif).repetitive, 1);
    int repetitive = 0;
    for (const MelodyStylePreset& s : kMelodyStylePresets)
        repetitive += s.repetitive;
    EXPECT_EQ(repetitive, 2);
    EXPECT_EQ(melodyStylePreset(MelodyStyle(200)).id, 4); // unknown: Pop vocal
}

TEST(MelodyHarmony, ChordTypeScaleTableCounts)
{
    // Candidate scales per chord type, in chord-type order.
    constexpr int kCounts[kChordTypeCount] = {3, 3, 0, 0, 4, 3, 4, 1, 2, 1, 3, 2, 0, 0, 2, 0, 0, 0, 3, 2, 3,
                                              2, 2, 2, 2, 2, 1, 2, 1, 2, 1, 1, 1, 1, 0, 1, 0, 0, 3, 2, 3, 4};
    int total = 0;
    for (int t = 0; t < kChordTypeCount; ++t) {
        EXPECT_EQ(int(chordTypeScales(ChordType(t)).size()), kCounts[t]) << kChordTypes[size_t(t)].name;
        total += kCounts[t];
    }
    EXPECT_EQ(total, 69);
    EXPECT_EQ(chordTypeScales(kChordSus2), (std::vector<ScaleId>{kScaleIonian, kScaleMixolydian, kScaleDorian, kScaleLydian}));
    EXPECT_EQ(chordTypeScales(kChordMinorMajor7), (std::vector<ScaleId>{kScaleMelodicMinor, kScaleHarmonicMinor}));
    EXPECT_EQ(chordTypeScales(kChordDominant7Flat13), (std::vector<ScaleId>{kScalePhrygianDominant}));
}

TEST(MelodyHarmony, CandidateScalesInCMajor)
{
    // II chord: the key's mode on D first, then the minor list without a repeat.
    EXPECT_EQ(candidateChordScales({D, kChordMinor}, C, kScaleIonian, {G, kChordDominant7}),
              (std::vector<ScaleId>{kScaleDorian, kScaleAeolian, kScalePhrygian}));
    // G7 resolving to C minor: the key's mode, then Phrygian Dominant, then the dominant list.
    EXPECT_EQ(candidateChordScales({G, kChordDominant7}, C, kScaleIonian, {C, kChordMinor}),
              (std::vector<ScaleId>{kScaleMixolydian, kScalePhrygianDominant}));
    const std::vector<ChordScale> g7 = chordScalesFor({G, kChordDominant7}, C, kScaleIonian, {C, kChordMinor});
    ASSERT_EQ(g7.size(), 2u);
    EXPECT_EQ(g7[0].scaleMask, scaleMask(G, kScaleMixolydian));
    EXPECT_TRUE(g7[0].chordInKey);
    // A seven-tone key whose mode on the chord is no table scale adds nothing
    // first (Ab major in C harmonic minor); one whose mode is adds it (G major: Phrygian Dominant).
    EXPECT_EQ(candidateChordScales({Ab, kChordMajor}, C, kScaleHarmonicMinor, {G, kChordMajor}),
              (std::vector<ScaleId>{kScaleIonian, kScaleLydian, kScaleMixolydian}));
    EXPECT_EQ(candidateChordScales({G, kChordMajor}, C, kScaleHarmonicMinor, {Ab, kChordMajor}),
              (std::vector<ScaleId>{kScalePhrygianDominant, kScaleIonian, kScaleLydian, kScaleMixolydian}));
    // Under seven tones the key's mode is never tried.
    EXPECT_EQ(candidateChordScales({C, kChordMajor}, C, kScaleMajorPentatonic, {C, kChordMajor}),
              (std::vector<ScaleId>{kScaleIonian, kScaleLydian, kScaleMixolydian}));
    EXPECT_TRUE(candidateChordScales({B, kChordDiminished}, C, kScaleMajorPentatonic, {C, kChordMajor}).empty());
}

TEST(MelodyHarmony, DominantOfMinor)
{
    EXPECT_TRUE(isDominantOfMinor({G, kChordDominant7}, {C, kChordMinor7}));
    EXPECT_TRUE(isDominantOfMinor({E + 12, kChordMajor}, {A - 12, kChordMinor}));
    EXPECT_FALSE(isDominantOfMinor({G, kChordDominant7}, {C, kChordMajor}));
    EXPECT_FALSE(isDominantOfMinor({G, kChordDominant7}, {D, kChordMinor}));
}

TEST(MelodyHarmony, ChordScaleRecords)
{
    const ChordScale cIonian = makeChordScale({C, kChordMajor}, C, kScaleIonian, kScaleIonian, true);
    EXPECT_EQ(cIonian.scaleMask, scaleMask(C, kScaleIonian));
    EXPECT_EQ(cIonian.chordMask, pcs({C, E, G}));
    EXPECT_EQ(cIonian.avoidMask, pcs({F})); // a semitone above the third
    EXPECT_TRUE(cIonian.chordInKey);

    // A dominant keeps its flat nine and flat thirteen: only C (over B) is avoided.
    const ChordScale spanish = makeChordScale({G, kChordDominant7}, C, kScaleAeolian, kScalePhrygianDominant, true);
    EXPECT_EQ(spanish.scaleMask, pcs({G, Ab, B, C, D, Eb, F}));
    EXPECT_EQ(spanish.avoidMask, pcs({C}));
    EXPECT_FALSE(spanish.chordInKey);

    const ChordScale chromatic = makeChordScale({Db, kChordDiminished}, C, kScaleIonian, kScaleIonian, false);
    EXPECT_EQ(chromatic.scaleMask, 0x0FFF);
    EXPECT_EQ(chromatic.chordMask, pcs({Db, E, G}));
    EXPECT_EQ(chromatic.avoidMask, pcs({D, F, Ab}));
}

TEST(MelodyHarmony, ChordScalesInAMinor)
{
    // E major in A minor: the key's mode does not hold G sharp; E Ionian is the first fit.
    const std::vector<ChordScale> e = chordScalesFor({E, kChordMajor}, A, kScaleAeolian, {A, kChordMinor});
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].scaleMask, scaleMask(E, kScaleIonian));
    EXPECT_FALSE(e[0].chordInKey);
    // A diminished chord outside the key fits no candidate: the chromatic record alone.
    const std::vector<ChordScale> dim = chordScalesFor({Eb, kChordDiminished}, A, kScaleAeolian, {A, kChordMinor});
    ASSERT_EQ(dim.size(), 1u);
    EXPECT_EQ(dim[0].scaleMask, 0x0FFF);
    EXPECT_FALSE(dim[0].chordInKey);
}

TEST(MelodyHarmony, PitchClassHelpers)
{
    EXPECT_EQ(detail::chordTonesMask(G, kChordDominant9, 4), pcs({G, B, D, F}));
    EXPECT_EQ(detail::chordTonesMask(G, kChordDominant9, 3), pcs({G, B, D}));
    EXPECT_EQ(detail::chordTonesMask(D, kChordPower, 4), pcs({D, A}));
    EXPECT_EQ(detail::chordTonesMask(C, kChordAdd9, 4), pcs({C, D, E, G}));

    EXPECT_EQ(tonicTriadMask(C, kScaleIonian), pcs({C, E, G}));
    EXPECT_EQ(tonicTriadMask(A, kScaleAeolian), pcs({A, C, E}));
    EXPECT_EQ(tonicTriadMask(C, kScaleBlues), pcs({C, F, G})); // degrees 1, 3, 5 of the six tones

    EXPECT_EQ(pentatonicMask(C, kScaleIonian), pcs({C, D, E, G, A}));
    EXPECT_EQ(pentatonicMask(A, kScaleAeolian), pcs({A, C, D, E, G}));
    EXPECT_EQ(pentatonicMask(C, kScaleBlues), pcs({C, Eb, F, G, Bb}));
    EXPECT_EQ(pentatonicMask(D, kScaleMajorPentatonic), scaleMask(D, kScaleMajorPentatonic));
    // Phrygian Dominant counts as major and keeps only C, E, G of that pentatonic: the whole scale.
    EXPECT_EQ(pentatonicMask(C, kScalePhrygianDominant), scaleMask(C, kScalePhrygianDominant));

    EXPECT_EQ(passingToneMask(pcs({C, E, G}), scaleMask(C, kScaleIonian), 0), pcs({D, F}));
    EXPECT_EQ(passingToneMask(pcs({C, E, G}), scaleMask(C, kScaleIonian), pcs({F})), pcs({D}));
    EXPECT_EQ(passingToneMask(pcs({G, B, D, F}), 0x0FFF, 0), pcs({A, C, Db, Eb, E, Gb}));
    EXPECT_EQ(passingToneMask(0, 0x0FFF, 0), 0);
}

TEST(MelodyHarmony, ScaleResolutions)
{
    using R = ScaleResolution;
    EXPECT_EQ(scaleResolutions(kScaleIonian), (std::vector<R>{{2, 0, 0.5}, {5, 4, 1.0}, {9, 7, 0.5}, {11, 12, 1.0}}));
    EXPECT_EQ(scaleResolutions(kScaleBlues), (std::vector<R>{{5, 3, 0.5}}));
    EXPECT_EQ(scaleResolutions(kScaleAeolian), (std::vector<R>{{2, 0, 0.5}, {5, 3, 0.5}, {8, 7, 1.0}}));
    EXPECT_EQ(scaleResolutions(kScalePhrygian), (std::vector<R>{{1, 0, 1.0}, {5, 3, 0.5}, {8, 7, 1.0}}));
    for (int s = 0; s < kScaleCount; ++s)
        for (const R& r : scaleResolutions(ScaleId(s))) {
            const ScaleResolution* found = detail::resolutionFor(ScaleId(s), r.degree + 24);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, r);
        }
    EXPECT_EQ(detail::resolutionFor(kScaleIonian, 4), nullptr);
    EXPECT_EQ(detail::resolutionFor(kScaleIonian, 6), nullptr);
}

TEST(MelodyHarmony, FollowScaleKeepsThePool)
{
    for (ToneSet toneSet : {ToneSet::FullScale, ToneSet::Pentatonic, ToneSet::ChordPassing}) {
        const MelodyHarmony harmony{HarmonyFollow::Scale, 0.9, toneSet};
        const uint16_t expected = toneSet == ToneSet::FullScale    ? scaleMask(C, kScaleIonian)
                                  : toneSet == ToneSet::Pentatonic ? pcs({C, D, E, G, A})
                                                                   : pcs({C, D, E, F, G});
        const detail::MelCtx ctx = melodyContext(C, kScaleIonian, 60, 84,
                                                 {{0, 4, Db, kChordDiminished}, {4, 8, E, kChordMajor}}, harmony);
        EXPECT_EQ(ctx.chordBias, 0.0);
        EXPECT_EQ(ctx.pitches, scalePool(C, kScaleIonian, 60, 84));
        for (const detail::MelChordSpan& s : ctx.chords) {
            EXPECT_EQ(s.avoid, 0);
            EXPECT_EQ(s.allowed, expected);
        }
    }
}

TEST(MelodyHarmony, SetupInCMajor)
{
    detail::MelCtx ctx = melodyContext(C + 12, kScaleIonian, 60, 72,
                                       {{0, 4, D, kChordMinor7}, {4, 8, G, kChordDominant7}, {8, 16, C, kChordMajor}});
    EXPECT_EQ(ctx.follow, HarmonyFollow::Chords);
    EXPECT_EQ(ctx.chordBias, 1.0);
    EXPECT_EQ(ctx.keyRoot, C);
    EXPECT_EQ(ctx.tonicMask, pcs({C, E, G}));
    EXPECT_EQ(ctx.pitches, scalePool(C, kScaleIonian, 60, 72)); // every chord lies in the key
    // In-key chords take the chord type's own avoid tones on their root.
    EXPECT_EQ(ctx.chords[0].avoid, pcs({Bb}));
    EXPECT_EQ(ctx.chords[1].avoid, pcs({C}));
    EXPECT_EQ(ctx.chords[2].avoid, 0);
    for (const detail::MelChordSpan& s : ctx.chords)
        EXPECT_EQ(s.allowed, scaleMask(C, kScaleIonian));

    // Both: the bias is the clamped setting; NaN counts as the middle.
    ctx = melodyContext(C, kScaleIonian, 60, 72, {{0, 4, C, kChordMajor}}, {HarmonyFollow::Both, 1.7, ToneSet::FullScale});
    EXPECT_EQ(ctx.chordBias, 1.0);
    ctx = melodyContext(C, kScaleIonian, 60, 72, {{0, 4, C, kChordMajor}},
                        {HarmonyFollow::Both, std::numeric_limits<double>::quiet_NaN(), ToneSet::FullScale});
    EXPECT_EQ(ctx.chordBias, 0.5);
}

TEST(MelodyHarmony, SetupWidensThePoolForChordsOutsideTheKey)
{
    // C minor: G7 before C minor borrows Phrygian Dominant; B natural joins the pool.
    const detail::MelCtx cMinor = melodyContext(C, kScaleAeolian, 60, 72, {{0, 4, C, kChordMinor}, {4, 8, G, kChordDominant7}});
    const detail::MelChordSpan& g7 = cMinor.chords[1];
    EXPECT_EQ(g7.allowed, pcs({G, Ab, B, C, D, Eb, F}));
    EXPECT_EQ(g7.avoid, pcs({C}));
    EXPECT_EQ(cMinor.pitches, (std::vector<int32_t>{60, 62, 63, 65, 67, 68, 70, 71, 72}));

    // A minor: E major brings in its Ionian scale.
    const detail::MelCtx aMinor = melodyContext(A, kScaleAeolian, 64, 76, {{0, 4, A, kChordMinor}, {4, 8, E, kChordMajor}});
    EXPECT_EQ(aMinor.chords[1].allowed, scaleMask(E, kScaleIonian));
    EXPECT_EQ(aMinor.pitches, (std::vector<int32_t>{64, 65, 66, 67, 68, 69, 71, 72, 73, 74, 75, 76}));

    // A diminished chord outside the key: every class allowed and in the pool.
    const detail::MelCtx dim = melodyContext(C, kScaleIonian, 60, 66, {{0, 4, Db, kChordDiminished}});
    EXPECT_EQ(dim.chords[0].allowed, 0x0FFF);
    EXPECT_EQ(dim.pitches, (std::vector<int32_t>{60, 61, 62, 63, 64, 65, 66}));
}

TEST(MelodyHarmony, SetupToneSets)
{
    // Pentatonic: the chord's own tones stay allowed over the key's pentatonic.
    const detail::MelCtx penta = melodyContext(C, kScaleIonian, 60, 72, {{0, 4, F, kChordMajor7}},
                                               {HarmonyFollow::Chords, 0.5, ToneSet::Pentatonic});
    EXPECT_EQ(penta.chords[0].allowed, pcs({C, D, E, F, G, A}));
    EXPECT_EQ(penta.pitches, scalePool(C, kScaleIonian, 60, 72));

    // Chord tones with passing tones; over G7 its avoid tone C is left out.
    const detail::MelCtx passing = melodyContext(C, kScaleIonian, 60, 72, {{0, 4, C, kChordMajor}, {4, 8, G, kChordDominant7}},
                                                 {HarmonyFollow::Both, 0.5, ToneSet::ChordPassing});
    EXPECT_EQ(passing.chords[0].allowed, pcs({C, D, E, F, G}));
    EXPECT_EQ(passing.chords[1].allowed, pcs({G, A, B, D, E, F}));
}

} // namespace
} // namespace qv::gen
