/*
 * Tests the style table and how its choices become layer parameters. styleDimensions holds 30
 * dimensions in five groups, each with options gated by archetype, energy, tempo and emotion
 * class. drawStyleChoices filters each dimension's options against a StyleContext and draws one
 * with Rng::below, in dimension order. applyStyleChoices writes the chosen rows only into fields
 * the user left automatic and returns the swing through an out parameter. layerParamsFromStyle is
 * expected to match drawing with styleRng and applying by hand, and it also stores the swing in
 * the plan.
 */
#include "compose/StyleParams.h"

#include "generators/LoopPlan.h"
#include "plugin/Rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::engine {
namespace {

using builder::LayerParams;

// Builds a context from the four fields the option filter reads.
StyleContext contextAt(int32_t archetype, double tempo, int32_t energyPct, int32_t emotionClass)
{
    StyleContext c;
    c.archetype = archetype;
    c.tempo = tempo;
    c.energyPct = energyPct;
    c.emotionClass = emotionClass;
    return c;
}

// Returns, in table order, the indices of options that suit the context; the draw is expected to
// pick from exactly this list, so list[rng.below(size)] replays its choice.
std::vector<int32_t> suitableOptions(StyleDimensionId d, const StyleContext& context)
{
    std::vector<int32_t> list;
    const auto options = styleDimensions()[static_cast<size_t>(d)].options;
    for (size_t i = 0; i < options.size(); ++i)
        if (optionSuits(options[i], context))
            list.push_back(static_cast<int32_t>(i));
    return list;
}

// Sets every dimension to the same option index, so one value exercises a whole row across all
// dimensions.
StyleChoices allChoices(int32_t option)
{
    StyleChoices c;
    c.fill(option);
    return c;
}

TEST(StyleParams, TableHasThirtyDimensionsWithTheirOptionCounts)
{
    const auto dims = styleDimensions();
    ASSERT_EQ(dims.size(), 30u);
    // Option counts per dimension, indexed like the table.
    const std::array<size_t, 30> counts{14, 12, 9, 9, 9, 9, 9, 14, 9, 9, 12, 9, 9, 9, 12,
                                        9,  9,  9, 9, 12, 9, 9, 9, 9, 9, 13, 9, 9, 9, 12};
    const std::array<StyleGroup, 5> groupOrder{StyleGroup::Chords, StyleGroup::Bass, StyleGroup::Arp,
                                               StyleGroup::Melody, StyleGroup::Global};
    // First dimension index of each group: chords 0 to 6, bass 7 to 12, arp 13 to 19, melody 20 to
    // 24, global 25 to 29.
    const std::array<size_t, 5> groupStart{0, 7, 13, 20, 25};
    for (size_t d = 0; d < dims.size(); ++d) {
        EXPECT_EQ(dims[d].options.size(), counts[d]) << dims[d].name;
        // upper_bound finds the first group start above d, and one step back gives d's group; for
        // d = 13 it finds 20 at position 3, so group 2, the arp.
        const size_t g = static_cast<size_t>(std::upper_bound(groupStart.begin(), groupStart.end(), d)
                                             - groupStart.begin() - 1);
        EXPECT_EQ(dims[d].group, groupOrder[g]) << dims[d].name;
    }
    EXPECT_EQ(dims[kStyleChordRhythm].name, "Chords ChordRhythm");
    EXPECT_EQ(dims[kStyleBassApproach].name, "Bass Approach");
    EXPECT_EQ(dims[kStyleArpSkip].name, "Arp ArpSkip");
    EXPECT_EQ(dims[kStyleMelodyCounter].name, "Melody Counter");
    EXPECT_EQ(dims[kStyleGlobalSwing].name, "Global Swing");
    EXPECT_EQ(dims[kStyleGlobalFillPositions].name, "Global FillPositions");
    EXPECT_EQ(dims[kStyleChordRhythm].options[8].name, "Pulse on the 1 and the and of 2");
    EXPECT_EQ(dims[kStyleArpRate].options[11].name, "Steady eighth, doubled at the change");
    // The first option of every dimension suits everywhere inside the default ranges.
    for (const StyleDimension& d : dims) {
        const StyleOption& first = d.options[0];
        EXPECT_EQ(first.archetypeMask, kAllArchetypes) << d.name;
        EXPECT_EQ(first.energyMin, 0);
        EXPECT_EQ(first.energyMax, 100);
        EXPECT_EQ(first.tempoMin, 40);
        EXPECT_EQ(first.tempoMax, 240);
    }
}

TEST(StyleParams, SuitabilityFollowsArchetypeEnergyTempoAndEmotion)
{
    // Archetype 0 at 180 bpm and 30 percent: "Offbeat" drops out by tempo,
    // "Eighth pump" and "Gated 16ths" by energy, the others by archetype.
    const StyleContext c = contextAt(0, 180.0, 30, 2);
    EXPECT_EQ(suitableOptions(kStyleChordRhythm, c), (std::vector<int32_t>{0, 1, 9, 10, 12, 13}));

    // The first draw of the run is the chord rhythm's, among those six.
    Rng rng(77);
    Rng replay(77);
    const StyleChoices choices = drawStyleChoices(c, rng);
    const std::vector<int32_t> list{0, 1, 9, 10, 12, 13};
    EXPECT_EQ(choices[kStyleChordRhythm], list[replay.below(6)]);

    // Range ends are inclusive; emotion classes gate the colour options.
    EXPECT_EQ(suitableOptions(kStyleSeventhColour, contextAt(2, 120.0, 50, 0)),
              (std::vector<int32_t>{0, 3, 4, 5, 7}));
    EXPECT_EQ(suitableOptions(kStyleSeventhColour, contextAt(2, 120.0, 50, 3)),
              (std::vector<int32_t>{0, 1, 2, 6, 8}));
    // Options 3 and 4 suit at 120 bpm and 100 percent but drop out at 121 bpm and 81 percent.
    EXPECT_EQ(suitableOptions(kStyleGlobalSwing, contextAt(3, 120.0, 100, 0)),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 7, 8, 9, 11, 12}));
    EXPECT_EQ(suitableOptions(kStyleGlobalSwing, contextAt(3, 121.0, 81, 0)),
              (std::vector<int32_t>{0, 1, 2, 7, 8, 9, 11, 12}));
}

TEST(StyleParams, EveryDimensionWithSuitableOptionsDrawsOnce)
{
    const StyleContext c = contextAt(4, 128.0, 64, 1);
    // The replay makes one below call per dimension in dimension order, each sized to that
    // dimension's list.
    Rng rng(0x1234);
    Rng replay(0x1234);
    const StyleChoices choices = drawStyleChoices(c, rng);
    for (int32_t d = 0; d < kStyleDimensionCount; ++d) {
        const std::vector<int32_t> list = suitableOptions(static_cast<StyleDimensionId>(d), c);
        // This context must leave at least one option in every dimension.
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(choices[static_cast<size_t>(d)], list[replay.below(static_cast<uint32_t>(list.size()))]);
    }
    // Equal final states show that the draw used no random numbers beyond those thirty.
    EXPECT_EQ(rng.state(), replay.state());
}

TEST(StyleParams, ArchetypeOutsideTheTableChoosesOptionZeroWithoutDrawing)
{
    // Archetypes 7, 31 and -1 all fall outside the table, so every choice is 0 and the generator
    // state is untouched.
    for (const int32_t archetype : {7, 31, -1}) {
        Rng rng(5);
        const uint64_t before = rng.state();
        EXPECT_EQ(drawStyleChoices(contextAt(archetype, 120.0, 50, 1), rng), allChoices(0));
        EXPECT_EQ(rng.state(), before);
    }
    // A tempo outside every option's range draws nothing either.
    Rng rng(5);
    const uint64_t before = rng.state();
    // 250 bpm lies above the 240 maximum of even the first options.
    EXPECT_EQ(drawStyleChoices(contextAt(0, 250.0, 50, 1), rng), allChoices(0));
    EXPECT_EQ(rng.state(), before);
}

TEST(StyleParams, ContextFromPlanEnergySettingsTempoAndEmotion)
{
    SongSettings s;
    s.tempo = 97.0;
    s.energy = 0.9;
    gen::LoopPlan plan;
    plan.skeleton.archetype = 5;
    plan.energy.bars = 2;
    plan.energy.perBar[0] = 0.2;
    plan.energy.perBar[1] = 0.26; // mean 0.23
    for (const auto& [emotion, cls] : std::vector<std::pair<double, int32_t>>{
             {0.0, 0}, {0.25, 0}, {0.2502, 1}, {0.5, 1}, {0.75, 2}, {0.9, 3}, {1.0, 3}}) {
        s.emotion = emotion;
        const StyleContext c = styleContext(s, plan);
        // Energy percent is the per-bar mean times 100, so (0.2 + 0.26) / 2 = 0.23 gives 23,
        // whatever the settings' 0.9.
        EXPECT_EQ(c.energyPct, 23);
        EXPECT_DOUBLE_EQ(c.tempo, 97.0);
        EXPECT_EQ(c.archetype, 5);
        EXPECT_EQ(c.emotionClass, cls) << emotion;
    }
    plan.energy.bars = 0; // no curve: the settings' energy
    EXPECT_EQ(styleContext(s, plan).energyPct, 90);
}

TEST(StyleParams, ChoicesFillTheAutomaticTargets)
{
    struct Case {
        int32_t option;
        int32_t voicing;
        double chordGate, approach, ghost, octave;
        bool slide;
        double glide;
        std::optional<gen::ArpRate> rate;
        int32_t arpOctaves;
        gen::ArpDirection direction;
        double arpGate, skip;
        std::optional<gen::MelodyContour> contour;
        double swing;
    };
    using gen::ArpDirection;
    using gen::MelodyContour;
    using gen::RateModifier;
    // Each row applies one option to every dimension and lists the resulting voicing, gates, bass
    // probabilities, slide and glide, arp settings, contour and swing; a null rate or contour
    // means that row leaves the field empty.
    const std::vector<Case> cases{
        {0, 0, 100, 0, 0, 0, false, -1, gen::ArpRate{8, RateModifier::None}, 1, ArpDirection::Up, 70, 0,
         MelodyContour::Arch, 50},
        {2, 2, 50, 0.35, 0.35, 0.3, true, 120, gen::ArpRate{8, RateModifier::Triplet}, 3, ArpDirection::UpDown, 50,
         0.33, MelodyContour::Ascending, 58},
        {4, 4, 90, 0.3, 0.25, 0.25, true, 80, gen::ArpRate{8, RateModifier::Dotted}, 1, ArpDirection::Converge, 110,
         0.1, MelodyContour::Wave, 66},
        {5, 5, 100, 0.4, 0.4, 0.2, true, 80, gen::ArpRate{16, RateModifier::Triplet}, 2, ArpDirection::Diverge, 75,
         0.25, MelodyContour::Plateau, 56},
        {8, 8, 80, 0.2, 0.5, 0.25, true, 80, std::nullopt, 1, ArpDirection::DownUp, 55, 0.15, std::nullopt, 52},
        // Past every table: the last values, or nothing where the row says so.
        {40, 8, 80, 0.2, 0.15, 0.25, true, 80, std::nullopt, 1, ArpDirection::DownUp, 55, 0.2, std::nullopt, 54},
    };
    for (const Case& c : cases) {
        double swing = 0.0;
        // swing is an out parameter: applyStyleChoices writes the chosen swing into it, not into
        // the params.
        const LayerParams p = applyStyleChoices(LayerParams{}, allChoices(c.option), swing);
        SCOPED_TRACE(c.option);
        EXPECT_EQ(p.chords.style, c.voicing);
        EXPECT_DOUBLE_EQ(p.chords.gatePct, c.chordGate);
        EXPECT_DOUBLE_EQ(p.bass.approachProb, c.approach);
        EXPECT_DOUBLE_EQ(p.bass.ghostProb, c.ghost);
        EXPECT_DOUBLE_EQ(p.bass.octaveProb, c.octave);
        EXPECT_EQ(p.bass.slide, std::optional<bool>(c.slide));
        EXPECT_DOUBLE_EQ(p.bass.glideMs, c.glide);
        EXPECT_EQ(p.arp.rate, c.rate);
        EXPECT_EQ(p.arp.octaves, c.arpOctaves);
        EXPECT_EQ(p.arp.direction, std::optional<ArpDirection>(c.direction));
        EXPECT_DOUBLE_EQ(p.arp.gatePct, c.arpGate);
        EXPECT_DOUBLE_EQ(p.arp.skipProb, c.skip);
        EXPECT_EQ(p.melody.contour, c.contour);
        EXPECT_DOUBLE_EQ(swing, c.swing);
        // Parameters no dimension sets stay at their defaults.
        EXPECT_EQ(p.chords.rhythm, gen::ChordRhythm::Hold);
        EXPECT_DOUBLE_EQ(p.chords.strumMs, 0.0);
        // These fields keep their LayerParams defaults because no dimension writes them.
        EXPECT_DOUBLE_EQ(p.bass.fifthProb, -1.0);
        EXPECT_DOUBLE_EQ(p.bass.gatePct, -1.0);
        EXPECT_EQ(p.arp.ratchet, 1);
    }
}

TEST(StyleParams, ValuesTheUserSetStay)
{
    LayerParams user;
    user.chords.style = 3;
    user.chords.gatePct = 64.0;
    user.bass.approachProb = 0.1;
    user.bass.ghostProb = 0.05;
    user.bass.octaveProb = 0.0;
    user.bass.slide = false; // glide time left automatic: still not automatic as a pair
    user.arp.rate = gen::ArpRate{32, gen::RateModifier::None};
    user.arp.octaves = 4;
    user.arp.direction = gen::ArpDirection::Pattern;
    user.arp.gatePct = 30.0;
    user.arp.skipProb = 0.5;
    user.melody.contour = gen::MelodyContour::Descending;
    user.melodyPost.counter = true;
    user.melodyPost.counterInterval = gen::CounterInterval::Contrary;
    user.melodyPost.vibratoAmount = 0.4; // post-processing active: ornaments stay

    // Three unrelated options must each leave every user-set field as it was.
    for (const int32_t option : {0, 3, 7}) {
        double swing = 0.0;
        const LayerParams p = applyStyleChoices(user, allChoices(option), swing);
        EXPECT_EQ(p.chords.style, 3);
        EXPECT_DOUBLE_EQ(p.chords.gatePct, 64.0);
        EXPECT_DOUBLE_EQ(p.bass.approachProb, 0.1);
        EXPECT_DOUBLE_EQ(p.bass.ghostProb, 0.05);
        EXPECT_DOUBLE_EQ(p.bass.octaveProb, 0.0);
        EXPECT_EQ(p.bass.slide, std::optional<bool>(false));
        // The glide is not filled in, even though it was left at -1.
        EXPECT_DOUBLE_EQ(p.bass.glideMs, -1.0);
        EXPECT_EQ(p.arp.rate, (gen::ArpRate{32, gen::RateModifier::None}));
        EXPECT_EQ(p.arp.octaves, 4);
        EXPECT_EQ(p.arp.direction, gen::ArpDirection::Pattern);
        EXPECT_DOUBLE_EQ(p.arp.gatePct, 30.0);
        EXPECT_DOUBLE_EQ(p.arp.skipProb, 0.5);
        EXPECT_EQ(p.melody.contour, gen::MelodyContour::Descending);
        // With vibrato set, the whole melody post block comes back equal, counter settings
        // included.
        EXPECT_EQ(p.melodyPost, user.melodyPost);
    }

    // Only a glide time set also keeps the slide unset.
    LayerParams glide;
    glide.bass.glideMs = 30.0;
    double swing = 0.0;
    const LayerParams p = applyStyleChoices(glide, allChoices(2), swing);
    // A glide time alone is enough to keep the style from filling in the slide.
    EXPECT_FALSE(p.bass.slide.has_value());
    EXPECT_DOUBLE_EQ(p.bass.glideMs, 30.0);
}

TEST(StyleParams, OrnamentAndCounterRows)
{
    struct Case {
        int32_t option;
        double amount;
        bool grace, slide, trill, mordent;
        double octaveJump;
        bool counter;
        gen::CounterInterval interval;
    };
    using gen::CounterInterval;
    // Rows without an amount leave the default figure flags (all on); counter
    // option 0 resets the interval, options 5 and above leave it.
    const std::vector<Case> cases{
        {0, 0.0, true, true, true, true, 0.0, false, CounterInterval::Thirds},
        {1, 0.3, true, false, false, false, 0.0, true, CounterInterval::Thirds},
        {2, 0.3, false, false, false, true, 0.0, true, CounterInterval::Sixths},
        {3, 0.3, false, false, true, true, 0.0, true, CounterInterval::Mixed},
        {4, 0.3, false, true, false, false, 0.0, true, CounterInterval::Contrary},
        {5, 0.0, true, true, true, true, 0.25, false, CounterInterval::Sixths},
        {6, 0.3, false, false, true, false, 0.0, false, CounterInterval::Sixths},
        {7, 0.2, true, false, false, false, 0.0, false, CounterInterval::Sixths},
        {8, 0.3, true, true, false, false, 0.0, false, CounterInterval::Sixths},
        {12, 0.3, true, true, false, false, 0.0, false, CounterInterval::Sixths},
    };
    // Each option is applied to every dimension from the same base, so each row shows whether the
    // base interval is carried over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        LayerParams base;
        base.melodyPost.counterInterval = CounterInterval::Sixths; // option 0 resets it, 5 and above keep it
        double swing = 0.0;
        const gen::MelodyPostParams post = applyStyleChoices(base, allChoices(c.option), swing).melodyPost;
        EXPECT_DOUBLE_EQ(post.ornamentAmount, c.amount);
        EXPECT_EQ(post.grace, c.grace);
        EXPECT_EQ(post.slide, c.slide);
        EXPECT_EQ(post.trill, c.trill);
        EXPECT_EQ(post.mordent, c.mordent);
        EXPECT_DOUBLE_EQ(post.octaveJumpChance, c.octaveJump);
        EXPECT_EQ(post.counter, c.counter);
        EXPECT_EQ(post.counterInterval, c.interval);
    }
}

gen::LoopPlan planFor(const SongSettings& s, int32_t variation)
{
    // Builds the plan for the given variation; every test here passes false as the third argument.
    return gen::generateLoopPlan(s, variation, false);
}

TEST(StyleParams, LayerParamsFromStyleSetsThePlanSwingAndIsDeterministic)
{
    // The swing values the style may write into the plan.
    constexpr std::array<double, 7> kSwingValues{50, 52, 54, 56, 58, 62, 66};
    SongSettings s;
    s.tempo = 124.0;
    s.emotion = 0.7;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        s.seed = 1000 + seed;
        gen::LoopPlan plan = planFor(s, static_cast<int32_t>(seed));
        // 10 is not among those values, so finding one afterwards proves layerParamsFromStyle
        // overwrote the plan's swing.
        plan.swing = 10.0;
        gen::LoopPlan again = plan;
        const LayerParams p = layerParamsFromStyle(s, plan, nullptr, seed);
        // A copy of the plan run through the same call must end up equal, and both param sets must
        // match field by field.
        const LayerParams q = layerParamsFromStyle(s, again, nullptr, seed);
        EXPECT_NE(std::find(kSwingValues.begin(), kSwingValues.end(), plan.swing), kSwingValues.end())
            << plan.swing;
        EXPECT_EQ(plan, again);
        EXPECT_EQ(p.arp.rate, q.arp.rate);
        EXPECT_EQ(p.melodyPost, q.melodyPost);
        EXPECT_EQ(p.bass, q.bass);
        EXPECT_EQ(p.chords, q.chords);
    }
}

// Pins one full draw and checks that layerParamsFromStyle agrees with drawing and applying the
// choices by hand.
TEST(StyleParams, GoldenDraw)
{
    SongSettings s;
    s.seed = 0xC0FFEE;
    s.tempo = 126.0;
    s.energy = 0.7;
    s.emotion = 0.6;
    gen::LoopPlan plan = planFor(s, 42);
    const StyleContext context = styleContext(s, plan);
    // The test expects layerParamsFromStyle to draw from styleRng(seed, variation) for variation
    // 42.
    Rng rng = styleRng(s.seed, 42);
    const StyleChoices choices = drawStyleChoices(context, rng);
    // Thirty choices in dimension order pin the draw for this seed.
    const StyleChoices golden{0, 2, 0, 7, 1, 7, 5, 12, 5, 4, 11, 8, 7, 1, 11,
                              6, 2, 5, 6, 1, 7, 8, 2, 1, 2, 10, 3, 6, 6, 8};
    EXPECT_EQ(choices, golden);
    EXPECT_EQ(context.archetype, 4);
    EXPECT_EQ(context.energyPct, 69);

    LayerParams base;
    // A user-set approach probability, which the style must not replace.
    base.bass.approachProb = 0.1;
    double swing = 0.0;
    // Applying the golden choices by hand gives the fields layerParamsFromStyle must reproduce.
    const LayerParams expected = applyStyleChoices(base, choices, swing);
    const LayerParams p = layerParamsFromStyle(s, plan, &base, 42);
    EXPECT_DOUBLE_EQ(swing, 58.0);
    // The call also writes the chosen swing, 58, into the plan.
    EXPECT_DOUBLE_EQ(plan.swing, 58.0);
    EXPECT_DOUBLE_EQ(p.bass.approachProb, 0.1); // set by the user
    EXPECT_DOUBLE_EQ(p.bass.ghostProb, 0.15);
    EXPECT_FALSE(p.arp.rate.has_value()); // "Steady eighth, doubled at the change" sets no rate
    EXPECT_EQ(p.melody.contour, std::nullopt); // "Zig-zag" sets no contour
    EXPECT_EQ(p.bass, expected.bass);
    EXPECT_EQ(p.chords, expected.chords);
    EXPECT_EQ(p.arp.rate, expected.arp.rate);
    EXPECT_EQ(p.arp.direction, expected.arp.direction);
    EXPECT_EQ(p.melody.contour, expected.melody.contour);
    EXPECT_EQ(p.melodyPost, expected.melodyPost);
}

} // namespace
} // namespace qv::engine
