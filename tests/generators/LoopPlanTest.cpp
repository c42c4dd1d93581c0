// Pinned seeds and the rhythm, energy and motif stages of the golden plan come
// from tools/plan_model.py, a separate model of those stages; its harmony
// (template, key, chords) is pinned from this implementation.
#include "generators/LoopPlan.h"

#include "generators/ProgressionTemplates.h"
#include "plugin/Rng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace qv::gen {
namespace {

// Builds a ProgressionChord field by field for the comparisons below. A bass of -1 is what chords
// without a slash bass carry in the expected timelines; withBass[7] is built without a bass and
// still compares equal.
ProgressionChord chord(int32_t root, uint8_t type, double start, double length, int32_t bass = -1)
{
    ProgressionChord c;
    c.root = root;
    c.type = type;
    c.bass = bass;
    c.startBar = start;
    c.lengthBars = length;
    return c;
}

// An eight-bar loop in 7/8 with fixed macro settings. GoldenPlan and the variation test both start
// from it, and the 7/8 metre is why the golden plan has 14 steps per bar.
SongSettings goldenSettings()
{
    SongSettings s;
    s.seed = 0x5EEDC0DE;
    s.loopBars = 8;
    s.numerator = 7;
    s.denominator = 8;
    s.energy = 0.7;
    s.emotion = 0.8;
    s.tension = 0.3;
    s.simplicity = 0.2;
    return s;
}

// A default plan names no template (progressionIndex -1) and spans 4 bars of 16 steps. Its
// skeleton has archetype 0, 4 main hits and 4 counter hits over 16 steps, with no cycle. Every
// per-bar energy is zero and the motif is empty.
TEST(LoopPlan, DefaultRecord)
{
    const LoopPlan p;
    EXPECT_EQ(p.progressionIndex, -1);
    EXPECT_EQ(p.bars, 4);
    EXPECT_EQ(p.stepsPerBar, 16);
    EXPECT_EQ(p.skeleton, (RhythmSkeleton{0, 4, 16, 0, 4, 16, 0, 0}));
    EXPECT_EQ(p.swing, 50.0);
    EXPECT_EQ(p.energy.bars, 4);
    EXPECT_EQ(p.energy.perBar, (std::array<double, kMaxPlanBars>{}));
    EXPECT_EQ(p.motif.length, 0);
}

// Changing only the second argument (0 to -1) or only the tag (0 to kTagHrmn) gives an unrelated
// seed. Pinning the exact values catches any change in how the inputs are mixed.
TEST(LoopPlan, PlanSeedsPinned)
{
    EXPECT_EQ(derivePlanSeed(1, 0, 0), 0x2D56F2A09DA3A887ULL);
    EXPECT_EQ(derivePlanSeed(1, 0, kTagHrmn), 0x7D62768DFBB68908ULL);
    EXPECT_EQ(derivePlanSeed(1, -1, 0), 0xC101C7B6ACE30795ULL);
}

// Fixed settings and seed give this plan; a change here changes every loop
// that a saved seed composes.
TEST(LoopPlan, GoldenPlan)
{
    // Variation 2 with keepKey false, so the plan takes its scale from template 124. Chord roots
    // are relative to keyRoot: root 0 here sounds on key 8.
    const LoopPlan p = generateLoopPlan(goldenSettings(), 2, false);
    EXPECT_EQ(p.seed, 0x55CF2353D173C458ULL);
    EXPECT_EQ(p.progressionIndex, 124);
    EXPECT_EQ(p.keyRoot, 8);
    EXPECT_EQ(p.scale, 8);
    EXPECT_EQ(p.bars, 8);
    EXPECT_EQ(p.stepsPerBar, 14);
    const std::vector<ProgressionChord> chords = {chord(0, 1, 0, 2), chord(5, 0, 2, 2), chord(0, 1, 4, 2),
                                                  chord(5, 0, 6, 2)};
    EXPECT_EQ(p.chords, chords);
    // Archetype 1 is not 6, so both patterns run over the bar's 14 steps and cycleSteps stays 0.
    // The counter pattern has 3 hits, rotated by 12.
    EXPECT_EQ(p.skeleton, (RhythmSkeleton{1, 4, 14, 0, 3, 14, 12, 0}));
    // Archetype 1 is not 3, so the swing must fall in the plain range of 50 up to 53.
    EXPECT_EQ(p.swing, 50.09003677003041);
    EXPECT_EQ(p.energy.shape, kEnergyValley);
    EXPECT_EQ(p.energy.bars, 8);
    // A valley: the curve falls from about 0.94 to about 0.49 in bars 3 and 4, then climbs back to
    // about 0.96.
    const std::array<double, kMaxPlanBars> energy = {
        0.9407315228909384,  0.8257121363863841, 0.6626432706746946, 0.4947211059569617,
        0.49796386174825813, 0.6946405399262487, 0.7933320805307337, 0.9558559096179045};
    EXPECT_EQ(p.energy.perBar, energy);
    // The running sums of the four steps are 1, -2, -4, -3, all within the limit of 4. The fifth
    // slot lies past the length, so it stays 0.
    EXPECT_EQ(p.motif, (Motif{4, {1, -3, -2, 1, 0}}));
}

// Each stage is a pure function of its inputs, so two calls with equal arguments must give equal
// plans, whether or not the key is kept.
TEST(LoopPlan, EqualInputsEqualPlanAndVariationMovesEveryStage)
{
    const SongSettings s = goldenSettings();
    for (bool keepKey : {false, true})
        EXPECT_EQ(generateLoopPlan(s, 5, keepKey), generateLoopPlan(s, 5, keepKey));

    // Across a few variation numbers every stage draws something else.
    std::set<uint64_t> seeds;
    // Each stage is reduced to a comparable value so that distinct draws can be counted per stage.
    std::set<std::pair<int32_t, int32_t>> harmony;
    std::set<std::vector<int32_t>> skeletons;
    std::set<double> swings;
    std::set<std::vector<double>> energies;
    std::set<std::vector<int32_t>> motifs;
    constexpr int kVariations = 6;
    for (int32_t v = 0; v < kVariations; ++v) {
        const LoopPlan p = generateLoopPlan(s, v, false);
        seeds.insert(p.seed);
        harmony.insert({p.progressionIndex, p.keyRoot});
        const RhythmSkeleton& k = p.skeleton;
        skeletons.insert({k.archetype, k.mainHits, k.mainSteps, k.mainRotation, k.counterHits, k.counterSteps,
                          k.counterRotation, k.cycleSteps});
        swings.insert(p.swing);
        energies.insert(std::vector<double>(p.energy.perBar.begin(), p.energy.perBar.end()));
        motifs.insert(std::vector<int32_t>(p.motif.steps.begin(), p.motif.steps.end()));
    }
    // Seeds, swings and energy curves are continuous draws and must all differ. Template, skeleton
    // and motif are picked from small sets, so they only need more than one distinct value across
    // the six variations.
    EXPECT_EQ(seeds.size(), size_t(kVariations));
    EXPECT_GT(harmony.size(), 1u);
    EXPECT_GT(skeletons.size(), 1u);
    EXPECT_EQ(swings.size(), size_t(kVariations));
    EXPECT_EQ(energies.size(), size_t(kVariations));
    EXPECT_GT(motifs.size(), 1u);
}

// With keepKey the key is wrapped into 0..11: -1 becomes 11 and 25 becomes 1. The settings' scale
// is kept even when the template belongs to another scale.
TEST(LoopPlan, KeepKeyKeepsRootAndScale)
{
    struct Case {
        int32_t key;
        uint8_t scale;
        int32_t expectedKey;
    };
    // No template is written for scales 9..11, so there the chosen template is
    // always of another scale.
    const Case cases[] = {{7, 0, 7}, {2, 5, 2}, {4, 2, 4}, {9, 9, 9}, {3, 11, 3}, {-1, 10, 11}, {25, 6, 1}};
    for (const Case& c : cases) {
        // Three seeds per case, so the kept key cannot depend on which template happens to be
        // drawn.
        for (uint64_t seed : {1ULL, 99ULL, 123456789ULL}) {
            SongSettings s;
            s.key = c.key;
            s.scale = c.scale;
            s.seed = seed;
            const LoopPlan p = generateLoopPlan(s, 0, true);
            EXPECT_EQ(p.keyRoot, c.expectedKey) << c.key << " " << seed;
            EXPECT_EQ(p.scale, c.scale) << c.key << " " << seed;
            ASSERT_GE(p.progressionIndex, 0);
            ASSERT_LT(p.progressionIndex, kProgressionTemplateCount);
            EXPECT_FALSE(p.chords.empty());
            // Every plan here has a chord timeline that ends at bar 4.
            EXPECT_DOUBLE_EQ(chordTimelineEnd(p.chords), 4.0);

            // Without the flag the plan takes the template's scale.
            const LoopPlan free = generateLoopPlan(s, 0, false);
            EXPECT_EQ(free.scale, progressionTemplates[size_t(free.progressionIndex)].scale);
            EXPECT_GE(free.keyRoot, 0);
            EXPECT_LT(free.keyRoot, 12);
        }
    }
}

// The cases fit numerator * 16 / denominator held within 4..32. For example, 7/8 gives 14; 1/16
// would give 1 but reads 4; 9/4 would give 36 but reads 32.
TEST(LoopPlan, StepsPerBar)
{
    struct Case {
        int32_t numerator, denominator, steps;
    };
    const Case cases[] = {{4, 4, 16}, {3, 4, 12}, {6, 8, 12}, {7, 8, 14}, {5, 4, 20},
                          {12, 8, 24}, {1, 16, 4}, {15, 8, 30}, {9, 4, 32}};
    for (const Case& c : cases) {
        SongSettings s;
        s.numerator = c.numerator;
        s.denominator = c.denominator;
        const LoopPlan p = generateLoopPlan(s, 0, true);
        EXPECT_EQ(p.stepsPerBar, c.steps) << c.numerator << "/" << c.denominator;
    }
}

// Over many seeds and metres the skeleton keeps its ranges; archetype 6 runs
// its main pattern over its own cycle and the counter over the bar.
TEST(LoopPlan, SkeletonAndMotifRanges)
{
    // Collects every archetype code drawn across 1200 draws; the final check demands that all of
    // them appear.
    std::set<int> archetypes;
    // The cycle lengths archetype 6 may give its main pattern, independent of the bar's step
    // count.
    const std::set<int32_t> cycles = {6, 10, 12, 20, 24};
    for (int32_t steps : {4, 12, 14, 16, 20, 30}) {
        for (uint64_t seed = 0; seed < 200; ++seed) {
            // One generator per seed feeds drawRhythmSkeleton and then drawMotif. The motif is
            // therefore drawn from the stream the skeleton leaves behind.
            Rng rng(seed);
            const SkeletonDraw d = drawRhythmSkeleton(rng, steps);
            const RhythmSkeleton& k = d.skeleton;
            archetypes.insert(k.archetype);
            ASSERT_LT(k.archetype, kRhythmArchetypeCount);
            EXPECT_EQ(k.counterSteps, steps);
            if (k.archetype == 6) {
                EXPECT_EQ(cycles.count(k.mainSteps), 1u);
                EXPECT_EQ(k.cycleSteps, k.mainSteps);
            } else {
                EXPECT_EQ(k.mainSteps, steps);
                EXPECT_EQ(k.cycleSteps, 0);
            }
            EXPECT_GE(k.mainHits, 1);
            EXPECT_LE(k.mainHits, k.mainSteps);
            EXPECT_GE(k.counterHits, 1);
            EXPECT_LE(k.counterHits, k.counterSteps);
            EXPECT_GE(k.counterRotation, 0);
            EXPECT_LT(k.counterRotation, steps);
            // Archetype 3 carries a strong swing of 58 up to 70; every other archetype stays
            // within 50 up to 53.
            if (k.archetype == 3) {
                EXPECT_GE(d.swing, 58.0);
                EXPECT_LT(d.swing, 70.0);
            } else {
                EXPECT_GE(d.swing, 50.0);
                EXPECT_LT(d.swing, 53.0);
            }

            const Motif m = drawMotif(rng);
            ASSERT_GE(m.length, 3);
            ASSERT_LE(m.length, kMaxMotifSteps);
            int32_t sum = 0;
            std::set<int32_t> distinct;
            // Slots past the length must be 0. Each interval is at most 3, and the running sum
            // stays within ±4, so the motif never drifts more than four steps from its first note.
            // At least two distinct intervals rule out a motif that only repeats one move.
            for (int32_t i = 0; i < kMaxMotifSteps; ++i) {
                const int32_t step = m.steps[size_t(i)];
                if (i >= m.length) {
                    EXPECT_EQ(step, 0);
                    continue;
                }
                EXPECT_LE(std::abs(step), 3);
                distinct.insert(step);
                sum += step;
                EXPECT_LE(std::abs(sum), 4);
            }
            EXPECT_GT(distinct.size(), 1u);
        }
    }
    EXPECT_EQ(archetypes.size(), size_t(kRhythmArchetypeCount));
}

TEST(LoopPlan, EnergyCurve)
{
    // A one-bar loop: flat, one value, the macro plus at most 0.05 of noise.
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        for (double macro : {0.0, 0.5, 1.0}) {
            SongSettings s;
            s.loopBars = 1;
            s.seed = seed;
            s.energy = macro;
            const EnergyCurve e = generateLoopPlan(s, 0, true).energy;
            EXPECT_EQ(e.shape, kEnergyFlat);
            EXPECT_EQ(e.bars, 1);
            // The macro plus at most 0.05 of noise, held within kMinBarEnergy..kMaxBarEnergy. With
            // a macro of 0.0 the lower bound is kMinBarEnergy itself.
            EXPECT_GE(e.perBar[0], std::max(kMinBarEnergy, macro - 0.05));
            EXPECT_LE(e.perBar[0], std::min(kMaxBarEnergy, macro + 0.05));
            for (int i = 1; i < kMaxPlanBars; ++i)
                EXPECT_EQ(e.perBar[size_t(i)], 0.0);
        }
    }

    // Each shape moves the bars the way it says: rising ends above its start,
    // an arch peaks inside, and so on (the noise is smaller than the swing).
    std::set<uint8_t> shapes;
    // Calls drawEnergyCurve directly with 16 bars and a macro of 0.5, so each shape has room to
    // move.
    for (uint64_t seed = 0; seed < 100; ++seed) {
        Rng rng(seed);
        const EnergyCurve e = drawEnergyCurve(rng, 16, 0.5);
        shapes.insert(e.shape);
        EXPECT_EQ(e.bars, 16);
        // Bars 7 and 8 are the two central bars of 16, so their mean stands for the middle of the
        // curve.
        const double first = e.perBar[0], middle = (e.perBar[7] + e.perBar[8]) / 2, last = e.perBar[15];
        switch (e.shape) {
        case kEnergyRising: EXPECT_GT(last, first + 0.1); break;
        case kEnergyFalling: EXPECT_LT(last, first - 0.1); break;
        case kEnergyArch: EXPECT_GT(middle, first + 0.1); break;
        case kEnergyValley: EXPECT_LT(middle, last - 0.1); break;
        // The remaining shape, flat, must keep every entry of perBar within 0.05 of the macro.
        default:
            for (double x : e.perBar)
                EXPECT_NEAR(x, 0.5, 0.05);
        }
    }
    // All five shapes must turn up within the 100 seeds.
    EXPECT_EQ(shapes.size(), 5u);
}

TEST(LoopPlan, ChordTimelineAndTiling)
{
    // Template 30 carries slash basses; template 13 has unequal lengths.
    const std::vector<ProgressionChord> withBass = buildChordTimeline(progressionTemplates[30]);
    // Template 30 gives eight one-bar chords. Chord 1 has a root of 7 and a slash bass of 11,
    // while chord 7 has no bass.
    ASSERT_EQ(withBass.size(), 8u);
    EXPECT_EQ(withBass[1], chord(7, 0, 1, 1, 11));
    EXPECT_EQ(withBass[7], chord(7, 0, 7, 1));
    EXPECT_EQ(buildChordTimeline(progressionTemplates[13]),
              (std::vector<ProgressionChord>{chord(0, 1, 0, 2), chord(1, 0, 2, 1), chord(0, 1, 3, 1)}));
    EXPECT_EQ(chordTimelineEnd(withBass), 8.0);
    // An empty timeline ends at bar 0.
    EXPECT_EQ(chordTimelineEnd({}), 0.0);

    const std::vector<ProgressionChord> three = {chord(0, 0, 0, 1), chord(7, 0, 1, 1), chord(9, 1, 2, 1)};
    const std::vector<ProgressionChord> two = {chord(0, 1, 0, 1.5), chord(5, 1, 1.5, 0.5)};
    const std::vector<ProgressionChord> four = {chord(0, 0, 0, 1), chord(5, 0, 1, 2), chord(7, 0, 3, 1)};
    struct Case {
        const char* what;
        std::vector<ProgressionChord> chords;
        int32_t bars;
        std::vector<ProgressionChord> expected;
    };
    // tileProgression repeats the source, shifting each copy's starts by the source length, until
    // the bars are filled. It cuts a chord that crosses the end: in 4 into 2, the 2-bar chord at
    // bar 1 becomes 1 bar long. It returns nothing for 0 bars or an empty source.
    const Case cases[] = {
        {"3 bars into 4", three, 4, {three[0], three[1], three[2], chord(0, 0, 3, 1)}},
        {"2 bars into 8", two, 8,
         {two[0], two[1], chord(0, 1, 2, 1.5), chord(5, 1, 3.5, 0.5), chord(0, 1, 4, 1.5), chord(5, 1, 5.5, 0.5),
          chord(0, 1, 6, 1.5), chord(5, 1, 7.5, 0.5)}},
        {"4 bars into 2", four, 2, {four[0], chord(5, 0, 1, 1)}},
        {"4 bars into 1", four, 1, {four[0]}},
        {"no bars", three, 0, {}},
        {"no chords", {}, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileProgression(c.chords, c.bars), c.expected) << c.what;
}

} // namespace
} // namespace qv::gen

namespace qv::engine {
namespace {

TEST(PlanFromSettings, DescribesTheExistingLoop)
{
    SongSettings s;
    s.seed = 42;
    s.key = 9;
    s.scale = 5;
    // A loopBars of 0 comes out as a one-bar plan.
    s.loopBars = 0;
    s.progression = {gen::chord(9, 1, 0, 2), gen::chord(5, 0, 2, 2, 0)};
    // The harmony comes straight from the settings: no template index, the settings' key and
    // scale, and the progression unchanged.
    const gen::LoopPlan p = planFromSettings(s, 3);
    EXPECT_EQ(p.bars, 1);
    EXPECT_EQ(p.keyRoot, 9);
    EXPECT_EQ(p.scale, 5);
    EXPECT_EQ(p.progressionIndex, -1);
    EXPECT_EQ(p.chords, s.progression);

    // Everything else is what a fresh plan that keeps the key would draw.
    const gen::LoopPlan fresh = gen::generateLoopPlan(s, 3, true);
    EXPECT_EQ(p.seed, fresh.seed);
    EXPECT_EQ(p.stepsPerBar, fresh.stepsPerBar);
    EXPECT_EQ(p.skeleton, fresh.skeleton);
    EXPECT_EQ(p.swing, fresh.swing);
    EXPECT_EQ(p.energy, fresh.energy);
    EXPECT_EQ(p.motif, fresh.motif);
    EXPECT_EQ(p.energy.bars, 1);

    // A nonzero loopBars passes through unchanged.
    s.loopBars = 16;
    EXPECT_EQ(planFromSettings(s, 3).bars, 16);
}

} // namespace
} // namespace qv::engine
