#include "generators/Critic.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRhythm.h"
#include "tests/support/ClipHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qv::gen::detail {
namespace {

constexpr auto kAugment = static_cast<uint8_t>(LetterTransform::Augment);
constexpr auto kDiminish = static_cast<uint8_t>(LetterTransform::Diminish);
constexpr auto kNewRhythm = static_cast<uint8_t>(LetterTransform::NewRhythm);
constexpr auto kRepeat = static_cast<uint8_t>(LetterTransform::Repeat);

MelCtx popContext()
{
    MelCtx ctx;
    ctx.style = &melodyStylePreset(MelodyStyle::PopVocal);
    ctx.budget = engine::energyProfile(0.5, 1.0); // 7 notes a bar, sixteenths
    return ctx;
}

// Weighs whole beats only, so the chosen slots are known.
double wholeBeatsOnly(double t)
{
    return std::abs(t - std::round(t)) < 1e-9 ? 1.0 : 0.0;
}

RhythmSpec oneBar(int32_t notes)
{
    RhythmSpec s;
    s.length = 4.0;
    s.step = 0.25;
    s.notes = notes;
    return s;
}

// Advances a generator by n uniform draws.
Rng afterUniforms(Rng rng, int n)
{
    for (int i = 0; i < n; ++i)
        rng.uniform();
    return rng;
}

std::vector<double> startsOf(const std::vector<Cell>& cells)
{
    std::vector<double> out;
    for (const Cell& c : cells)
        out.push_back(c.start);
    return out;
}

TEST(MelodyRhythm, ShortestLetterGetsOneNoteAtZero)
{
    for (double length : {0.25, 0.1, 0.0, -3.0, std::nan("")}) {
        Rng rng(7);
        RhythmSpec spec = oneBar(5);
        spec.length = length;
        const std::vector<Cell> cells = placeRhythm(rng, spec, BeatWeight{});
        ASSERT_EQ(cells.size(), 1u) << length;
        EXPECT_EQ(cells[0].start, 0.0);
        EXPECT_GT(cells[0].length, 0.0);
        EXPECT_LE(cells[0].length, 0.25);
    }
}

TEST(MelodyRhythm, FullTripletsKeepTwoNotesPerBeat)
{
    const MelCtx ctx = popContext();
    LetterRhythm letter;
    letter.triplets = 1.0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Rng rng(seed);
        const std::vector<Cell> cells = makeRhythm(ctx, rng, 1, 4.0, 0.25, false, letter, 1.0);
        int perBeat[4] = {};
        for (const Cell& c : cells) {
            const double pos = 3.0 * c.start;
            EXPECT_NEAR(pos, std::round(pos), 1e-9) << "not on a triplet position: " << c.start;
            EXPECT_LE(c.start + c.length, 4.0 + 1e-9);
            ++perBeat[static_cast<int>(std::floor(c.start + 1e-9))];
        }
        for (int b = 0; b < 4; ++b)
            EXPECT_GE(perBeat[b], 2) << "seed " << seed << " beat " << b;
    }
}

TEST(MelodyRhythm, TripletSlotsOffTheBeatWeighAtLeastPointNine)
{
    // One triplet beat and one note: the downbeat, then the beat's second
    // note by weight. Raised to 0.9, the slots at 1/3 (0.1) and 2/3 (0.8)
    // tie and the first is taken; without the floor 2/3 would win.
    auto offBeatWeights = [](double t) { return t < 0.5 ? 0.1 : 0.8; };
    RhythmSpec spec = oneBar(1);
    spec.length = 1.0;
    spec.triplets = 1.0;
    Rng rng(12);
    const std::vector<Cell> cells = placeRhythm(rng, spec, offBeatWeights);
    EXPECT_EQ(startsOf(cells), (std::vector<double>{0.0, 1.0 / 3.0}));

    // Above the floor the weights decide.
    auto heavyLate = [](double t) { return t < 0.5 ? 0.95 : 1.2; };
    Rng again(12);
    EXPECT_EQ(startsOf(placeRhythm(again, spec, heavyLate)), (std::vector<double>{0.0, 2.0 / 3.0}));
}

TEST(MelodyRhythm, RestsThinTheNotesAndHalveTheGate)
{
    // Whole beats only: the notes sit on the beats, one beat apart.
    RhythmSpec spec = oneBar(4);
    Rng rng(3);
    const std::vector<Cell> full = placeRhythm(rng, spec, wholeBeatsOnly);
    ASSERT_EQ(full.size(), 4u);
    for (const Cell& c : full)
        EXPECT_DOUBLE_EQ(c.length, 1.0);

    spec.rests = 1.0;
    spec.notes = 10; // lround(0.4 x 10) = 4
    const std::vector<Cell> rested = placeRhythm(rng, spec, wholeBeatsOnly);
    ASSERT_EQ(rested.size(), 4u);
    EXPECT_EQ(startsOf(rested), startsOf(full));
    for (const Cell& c : rested)
        EXPECT_DOUBLE_EQ(c.length, 0.5);

    const struct {
        int32_t notes;
        size_t count;
    } counts[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {9, 4}, {12, 5}};
    for (const auto& c : counts) {
        Rng r(11);
        spec.notes = c.notes;
        EXPECT_EQ(placeRhythm(r, spec, BeatWeight{}).size(), c.count) << c.notes;
    }
}

TEST(MelodyRhythm, DownbeatIsSkippedOnlyInTheFirstBarWithRoomToSpare)
{
    // A weight of 0 on the downbeat: it sounds only when forced.
    auto noDownbeat = [](double t) { return t < 1e-9 ? 0.0 : 1.0; };
    const struct {
        bool firstBar;
        int32_t notes;
        double length;
        bool downbeat;
        int draws; // uniforms used
    } cases[] = {
        {true, 3, 4.0, false, 4},  // chance drawn and taken, three notes drawn
        {true, 2, 4.0, true, 1},   // fewer than three notes: no chance drawn
        {false, 3, 4.0, true, 2},  // not the first bar
        {true, 3, 0.75, true, 2},  // three slots for three notes: none free
    };
    for (const auto& c : cases) {
        RhythmSpec spec = oneBar(c.notes);
        spec.length = c.length;
        spec.firstBar = c.firstBar;
        spec.skipChance = 1.0;
        Rng rng(5);
        const std::vector<Cell> cells = placeRhythm(rng, spec, noDownbeat);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front().start == 0.0, c.downbeat) << c.notes << " " << c.length;
        EXPECT_EQ(rng.state(), afterUniforms(Rng(5), c.draws).state()) << c.notes << " " << c.length;
    }
}

TEST(MelodyRhythm, ChoiceStopsWhenNoSlotHasWeight)
{
    Rng rng(1);
    const std::vector<Cell> cells = placeRhythm(rng, oneBar(8), wholeBeatsOnly);
    EXPECT_EQ(startsOf(cells), (std::vector<double>{0, 1, 2, 3}));
}

TEST(MelodyRhythm, NoteLengthsFollowGateGridAndLongestNote)
{
    // Notes on beats 0 and 2 of a bar; the gap is 2 beats.
    auto beats02 = [](double t) { return t == 2.0 ? 1.0 : 0.0; };
    const struct {
        double styleGate;
        double gate;
        double longest;
        double length;
    } cases[] = {
        {1.0, 1.0, 4.0, 2.0},   // the whole gap
        {0.6, 1.0, 4.0, 1.25},  // 2 x 0.6 = 1.2, to the grid
        {1.0, 1.0, 0.5, 0.5},   // the style's longest note
        {0.01, 1.0, 4.0, 0.25}, // gate floor 0.1: 0.2 rounds to one step
        {1.0, 0.0, 4.0, 0.25},  // gate factor floor 0.1: longest 0.4, gated 0.2 -> one step
    };
    for (const auto& c : cases) {
        RhythmSpec spec = oneBar(2);
        spec.styleGate = c.styleGate;
        spec.gate = c.gate;
        spec.styleLongest = c.longest;
        Rng rng(2);
        const std::vector<Cell> cells = placeRhythm(rng, spec, beats02);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_DOUBLE_EQ(cells[0].length, c.length) << c.styleGate << " " << c.gate << " " << c.longest;
    }
}

TEST(MelodyRhythm, OddInputsStayBounded)
{
    RhythmSpec spec = oneBar(100);
    spec.length = 1e300;
    spec.step = std::nan("");
    Rng rng(9);
    const std::vector<Cell> cells = placeRhythm(rng, spec, BeatWeight{});
    EXPECT_EQ(cells.size(), 100u);
    EXPECT_LE(cells.back().start + cells.back().length, kMaxRhythmBeats + 1e-9);
    for (const Cell& c : cells)
        EXPECT_NEAR(16.0 * c.start, std::round(16.0 * c.start), 1e-9); // the finest grid

    const std::vector<Cell> tiny = tileRhythm({{0.0, 1.0}}, 1e-8, 0.0, 4.0);
    EXPECT_LE(tiny.size(), 1024u);
    EXPECT_TRUE(tileRhythm({{0.0, 1.0}}, 4.0, std::numeric_limits<double>::infinity(), 4.0).empty());
}

TEST(MelodyRhythm, TripletBeatsFavourTheLastBeat)
{
    Rng none(4);
    EXPECT_TRUE(pickTripletBeats(none, 4, 0.0).none());
    EXPECT_TRUE(pickTripletBeats(none, 0, 1.0).none());
    EXPECT_EQ(none.state(), Rng(4).state());
    EXPECT_EQ(pickTripletBeats(none, 4, 1.0).count(), 4u);
    EXPECT_EQ(pickTripletBeats(none, 4, 0.1).count(), 1u); // at least one
    EXPECT_EQ(pickTripletBeats(none, 8, 0.3).count(), 2u);

    // One beat of four: weights 1, 1.5, 1, 3.
    int hits[4] = {};
    Rng rng(21);
    for (int i = 0; i < 6500; ++i)
        for (int b = 0; b < 4; ++b)
            hits[b] += pickTripletBeats(rng, 4, 0.25).test(size_t(b)) ? 1 : 0;
    EXPECT_NEAR(hits[0], 1000, 120);
    EXPECT_NEAR(hits[1], 1500, 140);
    EXPECT_NEAR(hits[2], 1000, 120);
    EXPECT_NEAR(hits[3], 3000, 160);
}

TEST(MelodyRhythm, TilingRunsOnAcrossBars)
{
    const std::vector<Cell> twoBars{{0, 1}, {3.5, 1}, {4.5, 2}, {7, 3}};
    EXPECT_EQ(tileRhythm(twoBars, 8, 0, 4), (std::vector<Cell>{{0, 1}, {3.5, 0.5}}));
    EXPECT_EQ(tileRhythm(twoBars, 8, 4, 4), (std::vector<Cell>{{0.5, 2}, {3, 1}}));
    // A one-beat rhythm fills the bar four times, the window starting mid-period.
    const std::vector<Cell> beat{{0, 0.5}, {0.5, 0.25}};
    EXPECT_EQ(tileRhythm(beat, 1, 0.5, 2),
              (std::vector<Cell>{{0, 0.25}, {0.5, 0.5}, {1, 0.25}, {1.5, 0.5}}));
    EXPECT_TRUE(tileRhythm({}, 4, 0, 4).empty());
    EXPECT_TRUE(tileRhythm(beat, 0, 0, 4).empty());
    EXPECT_TRUE(tileRhythm(beat, 1, 0, 0).empty());
}

TEST(MelodyRhythm, Transforms)
{
    const std::vector<Cell> bar{{0, 0.5}, {1, 0.5}, {2.5, 1}};
    EXPECT_EQ(transformRhythm(bar, 4, 0.25, kAugment), (std::vector<Cell>{{0, 1}, {2, 1}}));
    const std::vector<Cell> late{{2, 1}, {3, 1}};
    EXPECT_EQ(transformRhythm(late, 4, 0.25, kAugment), late);

    const std::vector<Cell> even{{0, 1}, {1, 1}, {2, 2}};
    EXPECT_EQ(transformRhythm(even, 4, 0.25, kDiminish),
              (std::vector<Cell>{{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}}));
    const std::vector<Cell> triplet{{0, 1}, {1.0 / 3.0, 1}};
    EXPECT_EQ(transformRhythm(triplet, 4, 0.25, kDiminish), triplet);
    const std::vector<Cell> shortNote{{0, 1}, {1, 0.25}};
    EXPECT_EQ(transformRhythm(shortNote, 4, 0.25, kDiminish), shortNote);

    for (uint8_t t : {uint8_t(0), kRepeat, kNewRhythm, uint8_t(200)})
        EXPECT_EQ(transformRhythm(bar, 4, 0.25, t), bar) << int(t);
}

TEST(MelodyRhythm, SameOnsetsComparesStartsOnly)
{
    const std::vector<Cell> a{{0, 1}, {1.5, 0.5}};
    EXPECT_TRUE(sameOnsets(a, std::vector<Cell>{{0, 0.25}, {1.5 + 1e-7, 2}}));
    EXPECT_FALSE(sameOnsets(a, std::vector<Cell>{{0, 1}, {1.5 + 1e-5, 0.5}}));
    EXPECT_FALSE(sameOnsets(a, std::vector<Cell>{{0, 1}}));
    EXPECT_TRUE(sameOnsets(std::vector<Cell>{}, std::vector<Cell>{}));
}

TEST(MelodyRhythm, LetterRhythmSeeds)
{
    MelodyGenParams p;
    p.rhythmA.seed = 7;
    p.rhythmB.seed = -1; // read as 0xFFFFFFFF
    const uint64_t base = 0x1234;
    auto expected = [&](uint64_t r, int64_t letter, int64_t bar) {
        return Rng(((r + 1) * 0xBF58476D1CE4E5B9ULL + uint64_t(bar) * 0xFBC97840CC9E25B7ULL) ^
                   (uint64_t(letter + 1) * 0x9E3779B97F4A7C15ULL) ^ base)
            .state();
    };
    EXPECT_EQ(letterRhythmRng(p, base, kLetterA, 0).state(), expected(7, 0, 0));
    EXPECT_EQ(letterRhythmRng(p, base, kLetterB, 3).state(), expected(0xFFFFFFFFULL, 1, 3));
    EXPECT_EQ(letterRhythmRng(p, base, kLetterC, -2).state(), expected(0xFFFFFFFFULL, 2, -2));
    p.copyRhythmFromA = true;
    EXPECT_EQ(letterRhythmRng(p, base, kLetterC, 1).state(), expected(7, 2, 1));
    EXPECT_EQ(&letterRhythmOf(p, kLetterB), &p.rhythmA);
}

TEST(MelodyRhythm, GridAndGate)
{
    MelCtx ctx = popContext();
    MelodyGenParams p;
    RhythmGrid g = rhythmGrid(ctx, p);
    EXPECT_EQ(g.step, 0.25);
    EXPECT_EQ(g.stepsPerBar, 16);
    EXPECT_EQ(g.beatsInBar, 4);
    EXPECT_EQ(g.gate, 1.0);
    EXPECT_FALSE(g.usePinned);

    ctx.style = &melodyStylePreset(MelodyStyle::TrapMelody); // grid 8
    ctx.meter = {6, 8};
    p.noteLength = 0.5;
    p.poolRhythm = {{1, 0, 0, 0, 0}};
    g = rhythmGrid(ctx, p);
    EXPECT_EQ(g.step, 0.5);
    EXPECT_EQ(g.stepsPerBar, 6);
    EXPECT_EQ(g.beatsInBar, 3);
    EXPECT_DOUBLE_EQ(g.gate, 1.0);
    EXPECT_FALSE(g.usePinned); // not a four-beat bar

    EXPECT_DOUBLE_EQ(gateFactor(2.0), 1.6);
    EXPECT_DOUBLE_EQ(gateFactor(0.0), 0.4);
    EXPECT_DOUBLE_EQ(gateFactor(-1.0), 1.0);
}

TEST(MelodyRhythm, NoteCountOfAFirstStatement)
{
    MelCtx ctx = popContext(); // cap 7, 16 steps a bar
    const RhythmGrid grid = rhythmGrid(ctx, MelodyGenParams{});
    const struct {
        double density;
        double triplets;
        double lengthBars;
        int32_t maxNotes;
        int32_t letter;
        int32_t expected;
        int draws;
    } cases[] = {
        {0.0, 0, 1, 7, kLetterA, 1, 0},
        {1.0, 0, 1, 7, kLetterA, 7, 0},
        {0.5, 0, 1, 7, kLetterA, 4, 0},   // lround(3) + 1
        {1.0, 0, 2, 7, kLetterA, 14, 0},  // two bars
        {1.0, 0, 0.25, 7, kLetterB, 2, 1}, // lround(7 / 4); the offset is drawn, not used
        {1.0, 0, 1, 40, kLetterA, 16, 0}, // the grid caps it
        {1.0, 1, 1, 40, kLetterA, 16, 0}, // triplets raise the cap to 12, steps stay 16
    };
    for (const auto& c : cases) {
        ctx.budget.maxNotesPerBar = c.maxNotes;
        LetterRhythm r;
        r.density = c.density;
        r.triplets = c.triplets;
        r.lengthBars = c.lengthBars;
        Rng motif(8);
        EXPECT_EQ(letterNoteCount(ctx, grid, r, 0, c.letter, motif), c.expected) << c.density << " " << c.lengthBars;
        Rng expect(8);
        for (int i = 0; i < c.draws; ++i)
            expect.below(3);
        EXPECT_EQ(motif.state(), expect.state());
    }

    // A coarse grid: triplets lift the cap above the steps of the bar.
    MelCtx coarse = popContext();
    coarse.budget.shortestNote = 4;
    coarse.budget.maxNotesPerBar = 40;
    const RhythmGrid quarters = rhythmGrid(coarse, MelodyGenParams{});
    LetterRhythm dense;
    dense.density = 1.0;
    Rng m(1);
    EXPECT_EQ(letterNoteCount(coarse, quarters, dense, 0, kLetterA, m), 4);
    dense.triplets = 0.5;
    EXPECT_EQ(letterNoteCount(coarse, quarters, dense, 0, kLetterA, m), 12);

    // Automatic density: the hook length plus the letter's offset.
    ctx.budget.maxNotesPerBar = 7;
    LetterRhythm automatic;
    for (uint64_t seed = 1; seed < 40; ++seed) {
        Rng a(seed);
        EXPECT_EQ(letterNoteCount(ctx, grid, automatic, 5, kLetterA, a), 5);
        Rng b(seed);
        const int32_t n = letterNoteCount(ctx, grid, automatic, 5, kLetterB, b);
        Rng offset(seed);
        EXPECT_EQ(n, 5 + int32_t(offset.below(3)) - 1);
        // No hook length: min(motifLength + 1, a draw from the style's 3..4).
        Rng h(seed);
        const int32_t hook = letterNoteCount(ctx, grid, automatic, 0, kLetterA, h);
        EXPECT_TRUE(hook == 3 || hook == 4) << hook;
    }
}

TEST(MelodyRhythm, PinnedPoolBarCells)
{
    std::vector<Cell> out;
    // The only onset is step 0: one note a bar, 16 steps long before the cut.
    const std::vector<PoolBarMasks> single{{1, 0, 0, 0, 0}};
    for (int32_t bar = 0; bar < 3; ++bar) {
        poolBarCells(single, bar, 3, 0.25, 1.0, 3.0, out);
        EXPECT_EQ(out, (std::vector<Cell>{{0, 3}}));
    }
    const std::vector<PoolBarMasks> held{{1, 0, 1, 0, 0}};
    poolBarCells(held, 0, 4, 0.25, 1.0, 3.0, out);
    EXPECT_EQ(out, (std::vector<Cell>{{0, 4}}));

    // Two records, held: the distance runs into the next bar and wraps after the last.
    const std::vector<PoolBarMasks> two{{1 << 12, 0, 0xFFFF, 0, 0}, {1 << 2 | 1 << 5, 0, 0xFFFF, 1 << 5, 0}};
    poolBarCells(two, 0, 2, 0.25, 1.0, 3.0, out);
    EXPECT_EQ(out, (std::vector<Cell>{{3, 1.5}}));
    poolBarCells(two, 1, 2, 0.25, 1.0, 3.0, out);
    EXPECT_EQ(out, (std::vector<Cell>{{0.5, 0.75}, {1.25, 0.125}})); // a ghost is cut to 0.125
    // A three-bar melody: bar 2 uses record 0 again, and its onset wraps to bar 0.
    poolBarCells(two, 2, 3, 0.25, 1.0, 3.0, out);
    EXPECT_EQ(out, (std::vector<Cell>{{3, 4}}));
    // Without hold the cut is max(step, gate x longest).
    const std::vector<PoolBarMasks> loose{{1 << 12, 0, 0, 0, 0}};
    poolBarCells(loose, 0, 1, 0.5, 0.1, 1.0, out);
    EXPECT_EQ(out, (std::vector<Cell>{{3, 0.5}}));
}

// Runs the bar loop over a plan the way the melody generator does.
std::vector<std::vector<Cell>> runBars(const MelCtx& ctx, const MelodyGenParams& p, uint64_t base,
                                       const std::vector<FormBar>& plan, uint8_t transform = 0,
                                       const std::vector<uint8_t>& perBar = {})
{
    const RhythmGrid grid = rhythmGrid(ctx, p);
    LetterRhythms letters;
    std::array<Rng, 3> motif{Rng(base ^ 1), Rng(base ^ 2), Rng(base ^ 3)};
    std::vector<std::vector<Cell>> bars;
    std::vector<Cell> cells;
    for (size_t i = 0; i < plan.size(); ++i) {
        const FormBar& f = plan[i];
        uint8_t t = i < perBar.size() ? perBar[i] : transform;
        if (t == 0)
            t = f.role == kRoleDevelop ? 3 : f.role == kRoleVaried ? 7 : kRepeat;
        barRhythm(ctx, p, grid, base, letters, {int32_t(i), f.letter, t}, motif[size_t(f.letter)], cells);
        bars.push_back(cells);
    }
    return bars;
}

std::vector<FormBar> aaba(int32_t bars)
{
    return planFormBars(*parseFormLetters("AABA"), bars);
}

TEST(MelodyRhythm, TwoBarLetterRunsOnThroughItsBars)
{
    const MelCtx ctx = popContext();
    MelodyGenParams p;
    p.rhythmA.lengthBars = 2;
    p.rhythmA.hits = {{0, 1, 1}, {4.5, 1, 1}, {6, 4, 1}};
    const auto bars = runBars(ctx, p, 99, aaba(4));
    EXPECT_EQ(bars[0], (std::vector<Cell>{{0, 1}}));
    EXPECT_EQ(bars[1], (std::vector<Cell>{{0.5, 1}, {2, 2}}));
    EXPECT_EQ(bars[3], bars[0]);

    // The same with a generated rhythm.
    MelodyGenParams g;
    g.rhythmA.lengthBars = 2;
    g.rhythmA.density = 0.6;
    const auto gen = runBars(ctx, g, 5, aaba(4));
    LetterRhythm r = g.rhythmA;
    Rng rng = letterRhythmRng(g, 5, kLetterA, 0);
    const std::vector<Cell> rhythm = makeRhythm(ctx, rng, 10, 8.0, 0.25, true, r, 1.0);
    EXPECT_EQ(gen[0], tileRhythm(rhythm, 8, 0, 4));
    EXPECT_EQ(gen[1], tileRhythm(rhythm, 8, 4, 4));
    EXPECT_EQ(gen[3], gen[0]);
}

TEST(MelodyRhythm, LibraryHitsAreCutToTheLetter)
{
    const MelCtx ctx = popContext();
    MelodyGenParams p;
    p.rhythmA.lengthBars = 0.5; // two beats
    p.rhythmA.hits = {{-0.5, 1, 1}, {0, 3, 1}, {1, 0, 1}, {1.5, 1, 1}, {2, 1, 1}};
    const auto bars = runBars(ctx, p, 1, aaba(4));
    EXPECT_EQ(bars[0], (std::vector<Cell>{{0, 2}, {1.5, 0.5}, {2, 2}, {3.5, 0.5}}));

    p.rhythmA.hits = {{2.5, 1, 1}};
    EXPECT_EQ(runBars(ctx, p, 1, aaba(4))[0], (std::vector<Cell>{{0, 2}, {2, 2}})); // {0, min(3, 2)}
}

TEST(MelodyRhythm, SecondLetterAvoidsTheOnsetsOfA)
{
    // Quarter-note grid, three notes a bar: only three rhythms are possible
    // once the downbeat is forced, so B matches A a third of the time
    // without the retries.
    MelCtx ctx = popContext();
    ctx.budget.shortestNote = 4;
    MelodyGenParams p;
    p.rhythmA.density = 1.0;
    p.rhythmB.density = 1.0;
    ctx.budget.maxNotesPerBar = 3;
    const std::vector<FormBar> plan = planFormBars(*parseFormLetters("AB"), 2);
    int same = 0;
    for (uint64_t base = 0; base < 200; ++base) {
        const auto bars = runBars(ctx, p, base, plan);
        same += sameOnsets(bars[0], bars[1]) ? 1 : 0;
    }
    EXPECT_LT(same, 8);

    // With copyRhythmFromA, B plays A's rhythm from phase 0 and draws nothing.
    p.copyRhythmFromA = true;
    p.rhythmA.lengthBars = 2;
    const RhythmGrid grid = rhythmGrid(ctx, p);
    LetterRhythms letters;
    Rng motif(3);
    std::vector<Cell> a;
    std::vector<Cell> b;
    barRhythm(ctx, p, grid, 17, letters, {0, kLetterA, 0}, motif, a);
    const Rng before = motif;
    barRhythm(ctx, p, grid, 17, letters, {1, kLetterB, 0}, motif, b);
    EXPECT_EQ(b, a);
    EXPECT_EQ(letters[kLetterB].rhythm, letters[kLetterA].rhythm);
    EXPECT_EQ(letters[kLetterB].period, 8.0);
    EXPECT_EQ(letters[kLetterB].phase, 4.0);
    EXPECT_EQ(motif.state(), before.state());
}

TEST(MelodyRhythm, LaterBarsTransformTheFirstBar)
{
    const MelCtx ctx = popContext();
    MelodyGenParams p;
    p.rhythmA.hits = {{0, 0.5, 1}, {1, 1, 1}, {2.5, 0.5, 1}};
    const auto aug = runBars(ctx, p, 1, aaba(4), kAugment);
    EXPECT_EQ(aug[1], (std::vector<Cell>{{0, 1}, {2, 2}}));
    const auto dim = runBars(ctx, p, 1, aaba(4), kDiminish);
    EXPECT_EQ(dim[1], (std::vector<Cell>{{0, 0.25}, {0.5, 0.5}, {1.25, 0.25}, {2, 0.25}, {2.5, 0.5}, {3.25, 0.25}}));

    // A new rhythm differs from the first bar and keeps its note count.
    for (uint64_t base = 0; base < 20; ++base) {
        const auto fresh = runBars(ctx, p, base, aaba(4), kNewRhythm);
        EXPECT_FALSE(sameOnsets(fresh[1], fresh[0]));
        EXPECT_EQ(fresh[1].size(), 3u);
    }
}

TEST(MelodyRhythm, PinnedRhythmReplacesBarsAndEmptyBarsFallBack)
{
    const MelCtx ctx = popContext();
    MelodyGenParams p;
    p.bars = 4;
    p.rhythmA.hits = {{0, 0.5, 1}, {2, 0.5, 1}};
    p.poolRhythm = {{1 << 4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    const auto bars = runBars(ctx, p, 1, aaba(4));
    EXPECT_EQ(bars[0], (std::vector<Cell>{{1, 3}}));
    EXPECT_EQ(bars[1], (std::vector<Cell>{{0, 0.5}, {2, 0.5}})); // an empty record: A's rhythm from phase 0
    EXPECT_EQ(bars[2], (std::vector<Cell>{{1, 3}}));

    // The pinned bar is what the letter's first bar records; the pinned
    // rhythm replaces a transformed bar too.
    const RhythmGrid grid = rhythmGrid(ctx, p);
    LetterRhythms letters;
    Rng motif(1);
    std::vector<Cell> cells;
    barRhythm(ctx, p, grid, 1, letters, {0, kLetterA, 0}, motif, cells);
    EXPECT_EQ(letters[kLetterA].firstBar, (std::vector<Cell>{{1, 3}}));
    barRhythm(ctx, p, grid, 1, letters, {2, kLetterA, kAugment}, motif, cells);
    EXPECT_EQ(cells, (std::vector<Cell>{{1, 3}}));
}

TEST(MelodyRhythm, Golden)
{
    MelCtx ctx = popContext();
    ctx.style = &melodyStylePreset(MelodyStyle::AfroPluck);
    MelodyGenParams p;
    p.bars = 8;
    p.rhythmA.seed = 12;
    p.rhythmA.triplets = 0.25;
    p.rhythmB.seed = 40;
    p.rhythmB.lengthBars = 2;
    p.rhythmB.rests = 0.3;
    p.noteLength = 0.7;
    // A A B B A A C C: augment, a new rhythm, diminish, repeat, sequence.
    const std::vector<uint8_t> transforms{0, kAugment, 0, kNewRhythm, kDiminish, kRepeat, 0, 3};
    const auto bars = runBars(ctx, p, 0xC0FFEE, planFormBars(*parseFormLetters("ABAC"), 8), 0, transforms);

    uint64_t h = 0xCBF29CE484222325ULL;
    size_t count = 0;
    for (const auto& bar : bars)
        for (const Cell& c : bar) {
            for (int64_t v : {int64_t(beatsToTicks(c.start)), int64_t(beatsToTicks(c.length))})
                h = test::fnvMix(h, v);
            ++count;
        }
    EXPECT_EQ(count, 29u);
    EXPECT_EQ(h, 0xA529F69A33250E41ULL);
    const double third = 1.0 / 3.0;
    EXPECT_EQ(bars[0], (std::vector<Cell>{{0, third}, {third, 1.0 + third}, {2.5, 0.25}, {2.75, 0.25}, {3, 0.5}}));
    EXPECT_EQ(bars[1], (std::vector<Cell>{{0, 2.0 * third}, {2.0 * third, 2.0 + 2.0 * third}})); // augmented
    EXPECT_EQ(bars[4], bars[0]); // a triplet note: no diminish
    EXPECT_EQ(bars[7], (std::vector<Cell>{{3.25, 0.5}}));
}

} // namespace
} // namespace qv::gen::detail
