// The rhythm bank: loop lengths to entry lengths, the bank target from a plan
// and grid, the combination score (worked by hand), the order of
// combinations, the bank query over a small generated pool (every score
// checked against the plain score, the whole enumeration against brute
// force, the Melody redraws counted in draws), the bank ideas of a compose
// request and the onset rhythm of a clip.

#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "plugin/LayerParams.h"
#include "plugin/Rng.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"
#include "theory/pool/RhythmBank.h"

#include "tests/support/NoteFixtures.h"
#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace qv::pool {
namespace {

using testing::steps;

bool sameRngState(const Rng& a, const Rng& b)
{
    return a.state() == b.state() && a.inc() == b.inc();
}

// An entry with its own onsets in each bar and one degree per onset.
PoolEntry entryOf(uint8_t role, std::vector<uint16_t> bars)
{
    PoolEntry e;
    e.role = role;
    e.bars = static_cast<uint8_t>(bars.size());
    e.source = 1;
    int onsets = 0;
    for (size_t b = 0; b < bars.size(); ++b) {
        e.masks[b].onsets = bars[b];
        onsets += popcount16(bars[b]);
    }
    e.degrees.assign(static_cast<size_t>(onsets), 0);
    finalizeEntry(e);
    return e;
}

// A random mask with about `density` of the 16 steps set, never empty.
uint16_t randomMask(Rng& rng, double density)
{
    uint16_t m = 0;
    for (int s = 0; s < 16; ++s)
        if (rng.chance(density))
            m = static_cast<uint16_t>(m | 1u << s);
    return m != 0 ? m : uint16_t{1};
}

// A pool of `perLayer` entries per layer, of 1, 2 and 4 bars in turn, with
// the layers' usual densities.
PoolIndex makeBankPool(int perLayer, uint64_t seed = 7)
{
    static constexpr double kDensity[4] = {0.3, 0.2, 0.6, 0.35};
    Rng rng(seed);
    PoolIndex index;
    for (uint8_t layer = 0; layer < 4; ++layer) {
        for (int i = 0; i < perLayer; ++i) {
            const int bars = 1 << (i % 3);
            std::vector<uint16_t> masks;
            for (int b = 0; b < bars; ++b)
                masks.push_back(randomMask(rng, kDensity[layer]));
            index.layers[layer].push_back(entryOf(layer, masks));
        }
    }
    return index;
}

gen::LoopPlan planOf(int32_t bars, double energy = 0.6)
{
    SongSettings settings;
    settings.loopBars = bars;
    settings.seed = 99;
    gen::LoopPlan plan = gen::generateLoopPlan(settings, 0, false);
    plan.bars = bars;
    plan.energy.bars = 1;
    plan.energy.perBar[0] = energy;
    return plan;
}

engine::GrooveGrid gridOf(const gen::LoopPlan& plan, engine::LayerPresence on = {1, 1, 1, 1})
{
    return engine::buildGrooveGrid(plan, on);
}

// The onsets of an entry over the loop's bars, as the bank lays them out.
std::vector<uint16_t> loopMasks(const PoolEntry& e, int32_t bars)
{
    std::vector<uint16_t> m(kMaxBankBars, 0);
    for (int32_t k = 0; k < bars; ++k)
        m[static_cast<size_t>(k)] = e.masks[static_cast<size_t>(k % e.bars)].onsets;
    return m;
}

// The plain score of a combination, from the entries it names (a layer
// with index -1 takes `fixed` or is absent).
BankCombo rescore(const PoolIndex& pool, const BankTarget& target, const std::array<int32_t, 4>& index,
                  const std::array<const PoolEntry*, 4>& fixed = {})
{
    std::array<std::vector<uint16_t>, 4> masks;
    ComboMasks ptrs{};
    for (size_t j = 0; j < 4; ++j) {
        const PoolEntry* e = index[j] >= 0 ? &pool.layers[j][static_cast<size_t>(index[j])] : fixed[j];
        if (e == nullptr)
            continue;
        masks[j] = loopMasks(*e, target.bars);
        ptrs[j] = masks[j].data();
    }
    BankCombo c;
    c.index = index;
    c.score = scoreBankCombo(target, ptrs, c.sharedOnsets);
    return c;
}

BankOptions searchAll(int32_t perLayer, int32_t maxResults)
{
    BankOptions o;
    o.perLayer = perLayer;
    o.maxResults = maxResults;
    o.search = {true, true, true, true};
    return o;
}

TEST(RhythmBank, BarsMaskForLoop)
{
    const std::vector<std::pair<int32_t, uint8_t>> cases{
        {1, 1}, {2, 3}, {3, 1}, {4, 7}, {5, 1}, {6, 3}, {8, 15}, {12, 7}, {16, 15}, {0, 1}, {-4, 1},
    };
    for (const auto& [bars, mask] : cases)
        EXPECT_EQ(barsMaskForLoop(bars), mask) << bars;
}

TEST(RhythmBank, TargetFromPlanAndGrid)
{
    gen::LoopPlan plan;
    plan.bars = 3;
    plan.energy.bars = 2;
    plan.energy.perBar[0] = 1.4; // clamped
    plan.energy.perBar[1] = 0.25; // and repeated past the curve
    engine::GrooveGrid grid;
    grid.bars = 3;
    grid.stepsPerBar = 16;
    grid.layerMasks[0].assign(48, 0);
    grid.layerMasks[0][0] = grid.layerMasks[0][20] = grid.layerMasks[0][47] = 1;
    grid.layerMasks[3].assign(18, 1); // a short list reads 0 past its end
    grid.chordChanges.assign(48, 0);
    grid.chordChanges[0] = grid.chordChanges[8] = grid.chordChanges[16] = grid.chordChanges[40] = 1;

    const BankTarget t = makeBankTarget(plan, grid);
    EXPECT_EQ(t.bars, 3);
    EXPECT_EQ(t.energy[0], 1.0);
    EXPECT_EQ(t.energy[1], 0.25);
    EXPECT_EQ(t.energy[2], 0.25);
    EXPECT_EQ(t.energy[3], 0.0);
    EXPECT_EQ(t.layerMasks[0][0], steps({0}));
    EXPECT_EQ(t.layerMasks[0][1], steps({4}));
    EXPECT_EQ(t.layerMasks[0][2], steps({15}));
    EXPECT_EQ(t.layerMasks[3][0], 0xFFFF);
    EXPECT_EQ(t.layerMasks[3][1], steps({0, 1}));
    EXPECT_EQ(t.layerMasks[1][0], 0);
    EXPECT_EQ(t.chordChanges[0], steps({0, 8}));
    EXPECT_EQ(t.chordChanges[1], steps({0}));
    EXPECT_EQ(t.chordChanges[2], steps({8}));
    // A change on step 0 marks step 15 of the bar before; none before bar 0.
    EXPECT_EQ(t.beforeChanges[0], steps({7, 15}));
    EXPECT_EQ(t.beforeChanges[1], 0);
    EXPECT_EQ(t.beforeChanges[2], steps({7}));

    plan.bars = 40;
    plan.energy.bars = 0; // no curve: the first value
    grid.bars = 16;
    const BankTarget wide = makeBankTarget(plan, grid);
    EXPECT_EQ(wide.bars, 16);
    EXPECT_EQ(wide.energy[15], 1.0);
}

// One bar at energy 0.5: the fit aims at 0.8 x 16 onsets of all layers.
BankTarget oneBar()
{
    BankTarget t;
    t.bars = 1;
    t.energy[0] = 0.5;
    return t;
}

TEST(RhythmBank, ScoreWithTheBassAloneCountsPairsAndMelodyAsMet)
{
    BankTarget t = oneBar();
    t.layerMasks[0][0] = steps({0, 8});
    t.beforeChanges[0] = steps({3}); // read only with a Melody
    const uint16_t bass[1] = {steps({0, 4, 8, 12})};
    int32_t shared = -1;
    const double score = scoreBankCombo(t, {bass, nullptr, nullptr, nullptr}, shared);
    // cover 4/16/0.6, pairs 1, fit 1 - |0.25 - 0.8| / 0.6, hits 2 of 4,
    // Melody term 1, downbeat, distinct.
    EXPECT_NEAR(score, 100 * (0.25 / 0.6 * 0.15 + 0.3 + (1 - 0.55 / 0.6) * 0.2 + 0.5 * 0.2 + 0.15), 1e-9);
    EXPECT_EQ(shared, 0);

    const uint16_t late[1] = {steps({1, 4, 8, 12})};
    // Without an onset on the first step (and one grid hit fewer) the
    // downbeat bonus goes too.
    EXPECT_NEAR(score - scoreBankCombo(t, {late, nullptr, nullptr, nullptr}, shared), 5.0 + 5.0, 1e-9);
}

TEST(RhythmBank, IdenticalBassAndArpLoseTheDistinctBonus)
{
    BankTarget t = oneBar();
    t.layerMasks[0][0] = steps({0, 8});
    const uint16_t bass[1] = {steps({0, 4, 8, 12})};
    const uint16_t shifted[1] = {steps({2, 6, 10, 14})};
    int32_t shared = -1;
    // Same masks: every onset clashes, no pair room left, no distinct bonus.
    EXPECT_NEAR(scoreBankCombo(t, {bass, nullptr, bass, nullptr}, shared),
                100 * (0.25 / 0.6 * 0.15 + 0.0 + 0.5 * 0.2 + 0.25 * 0.2 + 0.1), 1e-9);
    EXPECT_EQ(shared, 4);
    EXPECT_NEAR(scoreBankCombo(t, {bass, nullptr, shifted, nullptr}, shared),
                100 * (0.5 / 0.6 * 0.15 + 0.3 + 0.5 * 0.2 + 0.25 * 0.2 + 0.15), 1e-9);
    EXPECT_EQ(shared, 0);

    // Over two bars one differing bar is enough for the bonus.
    t.bars = 2;
    t.energy[1] = 0.5;
    const uint16_t bass2[2] = {steps({0, 8}), steps({0, 8})};
    const uint16_t arp2[2] = {steps({0, 8}), steps({0, 9})};
    const double same = scoreBankCombo(t, {bass2, nullptr, bass2, nullptr}, shared);
    EXPECT_EQ(shared, 4);
    const double differ = scoreBankCombo(t, {bass2, nullptr, arp2, nullptr}, shared);
    EXPECT_EQ(shared, 3);
    EXPECT_GT(differ - same, 5.0);
}

TEST(RhythmBank, ScoreOfFourLayersWeighsThePairs)
{
    BankTarget t = oneBar();
    t.beforeChanges[0] = steps({7});
    const uint16_t bass[1] = {steps({0, 8})};
    const uint16_t chords[1] = {steps({0, 4, 8, 12})};
    const uint16_t arp[1] = {steps({2, 6, 10, 14})};
    const uint16_t melody[1] = {steps({0, 7, 15})};
    int32_t shared = -1;
    const double score = scoreBankCombo(t, {bass, chords, arp, melody}, shared);
    // Pairs (weight x shared, weight x smaller count): Bass-Chords 0.3 x 2,
    // 0.3 x 2; Bass-Arp 0, 2; Bass-Melody 1, 2; Chords-Arp 0, 0.3 x 4;
    // Chords-Melody 0.5 x 1, 0.5 x 3; Arp-Melody 0, 3. The Melody sits on
    // the step before the chord change, no layer on the grid's steps.
    const double clash = 0.6 + 1 + 0.5;
    const double room = 0.6 + 2 + 2 + 1.2 + 1.5 + 3;
    EXPECT_NEAR(score, 100 * (0.15 + (1 - clash / room) * 0.3 + (1 - 0.0125 / 0.6) * 0.2 + 0.1), 1e-9);
    EXPECT_EQ(shared, 4);
}

TEST(RhythmBank, ScoreOfNoBarsIsFinite)
{
    BankTarget t;
    t.bars = 0;
    const uint16_t bass[1] = {1};
    int32_t shared = -1;
    EXPECT_NEAR(scoreBankCombo(t, {bass, nullptr, bass, nullptr}, shared), 100 * (0.3 + 0.05), 1e-9);
    EXPECT_EQ(shared, 0);
}

TEST(RhythmBank, CombinationOrder)
{
    BankCombo a{{5, -1, 7, 2}, 50.0, 0};
    BankCombo b{{5, -1, 9, 0}, 50.0, 0};
    EXPECT_TRUE(comboBefore(a, b));
    EXPECT_FALSE(comboBefore(b, a));
    EXPECT_FALSE(comboBefore(a, a));
    b.score = 50.5;
    EXPECT_TRUE(comboBefore(b, a));
}

TEST(RhythmBank, QueryEnumeratesEveryCombinationExactly)
{
    const PoolIndex pool = makeBankPool(30);
    const gen::LoopPlan plan = planOf(4);
    const engine::GrooveGrid grid = gridOf(plan);
    const BankTarget target = makeBankTarget(plan, grid);
    Rng rng(11);
    // Two rhythms per layer: all 16 combinations come back.
    const std::vector<BankCombo> combos = queryBank(pool, plan, grid, rng, searchAll(2, 64));
    ASSERT_EQ(combos.size(), 16u);
    std::array<std::set<int32_t>, 4> drawn;
    for (const BankCombo& c : combos)
        for (size_t j = 0; j < 4; ++j)
            drawn[j].insert(c.index[j]);
    std::vector<BankCombo> expected;
    for (int32_t a : drawn[0])
        for (int32_t b : drawn[1])
            for (int32_t c : drawn[2])
                for (int32_t d : drawn[3])
                    expected.push_back(rescore(pool, target, {a, b, c, d}));
    std::sort(expected.begin(), expected.end(), comboBefore);
    EXPECT_EQ(combos, expected);
}

TEST(RhythmBank, QueryKeepsTheBestInOrderWithPlainScores)
{
    const PoolIndex pool = makeBankPool(60);
    const PoolIndex listed = testing::withScanIndex(pool);
    // A 3-bar loop takes only 1-bar rhythms and plays them over 3 bars.
    for (int32_t bars : {1, 2, 3, 4, 8}) {
        const gen::LoopPlan plan = planOf(bars);
        const engine::GrooveGrid grid = gridOf(plan);
        const BankTarget target = makeBankTarget(plan, grid);
        Rng rng(bars);
        Rng rngScan(bars);
        const std::vector<BankCombo> combos = queryBank(pool, plan, grid, rng, searchAll(6, 40));
        ASSERT_EQ(combos.size(), 40u) << bars;
        EXPECT_TRUE(std::is_sorted(combos.begin(), combos.end(), comboBefore));
        for (const BankCombo& c : combos) {
            EXPECT_EQ(c, rescore(pool, target, c.index)) << bars;
            for (size_t j = 0; j < 4; ++j) {
                const uint8_t entryBars = pool.layers[j][static_cast<size_t>(c.index[j])].bars;
                EXPECT_NE(barsMaskForLoop(bars) & entryBars, 0) << bars; // a 3-bar loop takes 1-bar rhythms
            }
        }
        // The pick lists give the very same result and draws.
        EXPECT_EQ(queryBank(listed, plan, grid, rngScan, searchAll(6, 40)), combos);
        EXPECT_TRUE(sameRngState(rng, rngScan));
    }
}

TEST(RhythmBank, QueryGolden)
{
    const PoolIndex pool = makeBankPool(40, 3);
    const gen::LoopPlan plan = planOf(4, 0.7);
    Rng rng(2024);
    const std::vector<BankCombo> combos = queryBank(pool, plan, gridOf(plan), rng, searchAll(4, 4));
    const std::vector<std::array<int32_t, 4>> expected{
        {34, 32, 0, 17},
        {34, 32, 0, 37},
        {31, 16, 0, 37},
        {34, 16, 0, 17},
    };
    ASSERT_EQ(combos.size(), expected.size());
    for (size_t i = 0; i < combos.size(); ++i)
        EXPECT_EQ(combos[i].index, expected[i]) << i;
    EXPECT_DOUBLE_EQ(combos[0].score, 49.734690307850933);
    EXPECT_EQ(combos[0].sharedOnsets, 41);
    EXPECT_EQ(rng.next64(), 1108351839398195943u); // the draws that were made
}

// Melody entries that all repeat one bar.
PoolIndex repeatingMelodies()
{
    PoolIndex pool;
    for (int i = 0; i < 40; ++i)
        pool.layers[3].push_back(entryOf(3, {static_cast<uint16_t>(0x0101u << (i % 8))}));
    return pool;
}

BankOptions melodyOnly()
{
    BankOptions o;
    o.perLayer = 2;
    o.maxResults = 64;
    o.search = {false, false, false, true};
    return o;
}

// A generator advanced by n picks (one next64 each).
Rng afterDraws(uint64_t seed, int n)
{
    Rng r(seed);
    for (int i = 0; i < n; ++i)
        r.next64();
    return r;
}

TEST(RhythmBank, MelodyThatRepeatsOneBarIsRedrawnUpToSevenTimes)
{
    const PoolIndex pool = repeatingMelodies();
    struct Case {
        int32_t bars;
        int draws;
    };
    // Two kept rhythms: in a 2-bar loop each is the 8th draw in a row; in a
    // 1-bar loop each is kept at once.
    for (const Case& c : {Case{2, 16}, Case{4, 16}, Case{1, 2}}) {
        const gen::LoopPlan plan = planOf(c.bars);
        Rng rng(77);
        const std::vector<BankCombo> combos = queryBank(pool, plan, gridOf(plan), rng, melodyOnly());
        EXPECT_EQ(combos.size(), 2u) << c.bars;
        EXPECT_TRUE(sameRngState(rng, afterDraws(77, c.draws))) << c.bars;
        for (const BankCombo& combo : combos)
            EXPECT_EQ(combo.index[0], -1);
    }
}

TEST(RhythmBank, MelodyThatVariesIsKeptAtOnce)
{
    PoolIndex pool;
    pool.layers[3].push_back(entryOf(3, {steps({0, 4}), steps({0, 6})}));
    pool.layers[3].push_back(entryOf(3, {steps({2, 4}), steps({0, 8})}));
    const gen::LoopPlan plan = planOf(2);
    Rng rng(8);
    EXPECT_EQ(queryBank(pool, plan, gridOf(plan), rng, melodyOnly()).size(), 2u);
    EXPECT_TRUE(sameRngState(rng, afterDraws(8, 2)));
}

TEST(RhythmBank, QueryPreconditions)
{
    const PoolIndex pool = makeBankPool(12);
    const gen::LoopPlan plan = planOf(2);
    const engine::GrooveGrid grid = gridOf(plan);
    Rng rng(1);

    EXPECT_TRUE(queryBank(PoolIndex{}, plan, grid, rng, searchAll(4, 8)).empty());
    gen::LoopPlan triple = plan;
    triple.stepsPerBar = 12;
    EXPECT_TRUE(queryBank(pool, triple, gridOf(triple), rng, searchAll(4, 8)).empty());
    engine::GrooveGrid oddGrid = grid;
    oddGrid.stepsPerBar = 12;
    EXPECT_TRUE(queryBank(pool, plan, oddGrid, rng, searchAll(4, 8)).empty());
    EXPECT_TRUE(queryBank(pool, plan, grid, rng, BankOptions{}).empty()); // nothing searched

    // A searched layer without a single candidate empties the result.
    PoolIndex noArp = makeBankPool(12);
    noArp.layers[2].clear();
    EXPECT_TRUE(queryBank(noArp, plan, grid, rng, searchAll(4, 8)).empty());
    // ... unless that layer is off in the grid: then it is simply absent.
    const engine::GrooveGrid arpOff = gridOf(plan, {1, 1, 0, 1});
    const std::vector<BankCombo> combos = queryBank(noArp, plan, arpOff, rng, searchAll(4, 8));
    ASSERT_FALSE(combos.empty());
    for (const BankCombo& c : combos)
        EXPECT_EQ(c.index[2], -1);
}

TEST(RhythmBank, FixedRhythmStandsInEveryCombination)
{
    const PoolIndex pool = makeBankPool(30);
    const gen::LoopPlan plan = planOf(4);
    const PoolEntry fixed = entryOf(2, {steps({0, 3, 6, 9, 12})});
    BankOptions o = searchAll(3, 64);
    o.search[2] = false;
    o.fixed[2] = &fixed;
    // Off in the grid, the fixed Arp still counts.
    const engine::GrooveGrid grid = gridOf(plan, {1, 1, 0, 1});
    const BankTarget target = makeBankTarget(plan, grid);
    Rng rng(3);
    const std::vector<BankCombo> combos = queryBank(pool, plan, grid, rng, o);
    ASSERT_EQ(combos.size(), 27u);
    for (const BankCombo& c : combos) {
        EXPECT_EQ(c.index[2], -1);
        EXPECT_EQ(c, rescore(pool, target, c.index, {nullptr, nullptr, &fixed, nullptr}));
    }
}

TEST(RhythmBank, QueryTargetsAndRecentPicks)
{
    const PoolIndex pool = makeBankPool(60);
    const gen::LoopPlan plan = planOf(4);
    const engine::GrooveGrid grid = gridOf(plan);
    // Recent picks avoided: the Bass draws none of them while others remain.
    RecentPicks recent;
    for (int32_t i = 0; i < 40; ++i)
        recent.record(i);
    recent.window = 64;
    BankOptions o = searchAll(4, 64);
    o.recent[0] = &recent;
    Rng rng(21);
    const RecentPicks before = recent;
    for (const BankCombo& c : queryBank(pool, plan, grid, rng, o))
        EXPECT_GE(c.index[0], 40);
    EXPECT_EQ(recent.slots, before.slots); // copied, never changed
    EXPECT_EQ(recent.head, before.head);

    // A density target far below draws sparser rhythms than one far above.
    auto meanDensity = [&](int32_t target) {
        BankOptions t = searchAll(12, 64);
        t.targetDensity = {target, target, target, target};
        Rng r(5);
        double sum = 0.0;
        int n = 0;
        for (const BankCombo& c : queryBank(pool, plan, grid, r, t))
            for (size_t j = 0; j < 4; ++j, ++n)
                sum += pool.layers[j][static_cast<size_t>(c.index[j])].density;
        return sum / n;
    };
    EXPECT_LT(meanDensity(0), meanDensity(255));
}

// --- Bank ideas of a compose request -------------------------------------

struct ForLoop {
    PoolIndex pool = makeBankPool(60);
    SongSettings settings;
    gen::LoopPlan plan = planOf(4);
    engine::GrooveGrid grid = gridOf(plan);
    engine::ComposeRequest request;

    ForLoop()
    {
        settings.seed = 4242;
        request.pool = &pool;
        request.seed = 17;
    }

    Rng bankRng() const { return Rng(hash3(settings.seed, kTagPool, request.seed)); }
};

// The diversity pass: each Melody rhythm once, then the rest in order.
std::vector<BankCombo> diverse(const std::vector<BankCombo>& combos, size_t n)
{
    std::vector<BankCombo> out;
    std::set<int32_t> melodies;
    std::vector<bool> used(combos.size());
    for (size_t i = 0; i < combos.size() && out.size() < n; ++i)
        if (melodies.insert(combos[i].index[3]).second) {
            out.push_back(combos[i]);
            used[i] = true;
        }
    for (size_t i = 0; i < combos.size() && out.size() < n; ++i)
        if (!used[i])
            out.push_back(combos[i]);
    return out;
}

TEST(RhythmBankForLoop, NothingWithoutAPoolOrShare)
{
    ForLoop f;
    std::vector<BankCombo> out{BankCombo{}};
    const std::vector<BankCombo> stale;
    f.request.bankIdeas = &stale;
    f.request.pool = nullptr;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 8, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(f.request.bankIdeas, nullptr);

    f.request.pool = &f.pool;
    for (double share : {0.0, -1.0, std::nan("")}) {
        f.request.bankShare = share;
        queryBankForLoop(f.settings, f.plan, f.grid, f.request, 8, out);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(f.request.bankIdeas, nullptr);
    }

    const PoolIndex empty;
    f.request.bankShare = 1.0;
    f.request.pool = &empty;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 8, out);
    EXPECT_TRUE(out.empty());
}

TEST(RhythmBankForLoop, SearchedMelodyGetsEachRhythmOnceFirst)
{
    ForLoop f;
    std::vector<BankCombo> out;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 6, out);
    EXPECT_EQ(f.request.bankIdeas, &out);

    Rng rng = f.bankRng();
    const std::vector<BankCombo> all = queryBank(f.pool, f.plan, f.grid, rng, searchAll(12, 64));
    ASSERT_EQ(all.size(), 64u);
    EXPECT_EQ(out, diverse(all, 6));
    std::set<int32_t> melodies;
    for (const BankCombo& c : out)
        melodies.insert(c.index[3]);
    EXPECT_EQ(melodies.size(), 6u);

    // A pool with pick lists gives the same ideas.
    const PoolIndex listed = testing::withScanIndex(f.pool);
    f.request.pool = &listed;
    std::vector<BankCombo> viaLists;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 6, viaLists);
    EXPECT_EQ(viaLists, out);
}

TEST(RhythmBankForLoop, PinnedMelodyStaysOutOfTheSearch)
{
    ForLoop f;
    const PoolEntry pinned = entryOf(3, {steps({0, 3, 8, 10}), steps({2, 8})});
    f.request.pinned[3] = &pinned;
    std::vector<BankCombo> out;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 5, out);

    BankOptions o = searchAll(12, 5);
    o.search[3] = false;
    o.fixed[3] = &pinned;
    Rng rng = f.bankRng();
    const std::vector<BankCombo> expected = queryBank(f.pool, f.plan, f.grid, rng, o);
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(out, expected);
    for (const BankCombo& c : out)
        EXPECT_EQ(c.index[3], -1);
}

TEST(RhythmBankForLoop, KeptLayersStandInWithTheirClipRhythm)
{
    ForLoop f;
    f.request.keep[0] = true;
    f.request.layers.clips[0] = test::clipOf({test::note(0.0, 0.5, 36), test::note(2.5, 0.5, 36)}, 16.0);
    f.request.keep[2] = true; // no notes: takes no part
    f.request.bankParam = 3;
    std::vector<BankCombo> out;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 100, out);

    const std::optional<PoolEntry> bass = entryFromNotes(f.request.layers.clips[0], 0, 4, 4.0);
    ASSERT_TRUE(bass.has_value());
    BankOptions o = searchAll(3, 64);
    o.search[0] = o.search[2] = false;
    o.fixed[0] = &*bass;
    Rng rng = f.bankRng();
    const std::vector<BankCombo> expected = queryBank(f.pool, f.plan, f.grid, rng, o);
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(out, expected);

    // In 3/4 the kept clip gives no rhythm.
    f.settings.numerator = 3;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 100, out);
    o.fixed[0] = nullptr;
    rng = f.bankRng();
    EXPECT_EQ(out, queryBank(f.pool, f.plan, f.grid, rng, o));
}

TEST(RhythmBankForLoop, LayerParametersSetTheTargets)
{
    ForLoop f;
    builder::LayerParams params;
    params.melody.rhythmA.density = 0.5;          // 0.31 x 255 -> 79
    params.chords.rhythm = gen::ChordRhythm::Offbeat; // 64, syncopation 255
    params.arp.skipProb = 0.5;                    // 0.275 x 255 -> 70
    f.request.layerParams = &params;
    f.request.bankParam = 4;
    std::vector<BankCombo> out;
    queryBankForLoop(f.settings, f.plan, f.grid, f.request, 3, out);

    BankOptions o = searchAll(4, 64);
    o.targetDensity = {-1, 64, 70, 79};
    o.targetSyncopation = {-1, 255, -1, -1};
    Rng rng = f.bankRng();
    EXPECT_EQ(out, diverse(queryBank(f.pool, f.plan, f.grid, rng, o), 3));

    // Quarter and Eighth chords, automatic melody density, no skips.
    params.melody.rhythmA.density = -1.0;
    params.arp.skipProb = 0.0;
    for (auto [rhythm, density] : {std::pair{gen::ChordRhythm::Quarter, 64}, std::pair{gen::ChordRhythm::Eighth, 128}}) {
        params.chords.rhythm = rhythm;
        queryBankForLoop(f.settings, f.plan, f.grid, f.request, 3, out);
        o.targetDensity = {-1, density, -1, -1};
        o.targetSyncopation = {-1, -1, -1, -1};
        rng = f.bankRng();
        EXPECT_EQ(out, diverse(queryBank(f.pool, f.plan, f.grid, rng, o), 3));
    }
}

TEST(RhythmBankForLoop, EmbeddedPoolGivesTheWantedIdeas)
{
    const EmbeddedBlock block = embeddedPoolData();
    auto [status, index] = parsePool(block.data, block.size);
    ASSERT_EQ(status, ReadStatus::Ok);
    const PoolIndex listed = testing::withScanIndex(*index);
    SongSettings settings;
    settings.seed = 31337;
    const gen::LoopPlan plan = gen::generateLoopPlan(settings, 0, false);
    const engine::GrooveGrid grid = gridOf(plan);
    engine::ComposeRequest request;
    request.pool = index.get();
    request.seed = 5;
    std::vector<BankCombo> plain, lists;
    queryBankForLoop(settings, plan, grid, request, 24, plain);
    request.pool = &listed;
    queryBankForLoop(settings, plan, grid, request, 24, lists);
    ASSERT_EQ(plain.size(), 24u);
    EXPECT_EQ(lists, plain);
    std::set<int32_t> melodies;
    for (const BankCombo& c : plain) {
        melodies.insert(c.index[3]);
        for (int32_t i : c.index)
            EXPECT_GE(i, 0);
        EXPECT_GT(c.score, 0.0);
        EXPECT_LE(c.score, 100.0);
    }
    EXPECT_GT(melodies.size(), 1u);
}

// --- Rhythm of notes -----------------------------------------------------

TEST(RhythmBankNotes, OnsetsFromNominalStarts)
{
    NoteEvent strummed = test::note(0.6, 0.5, 64);
    strummed.startOffset = 96; // nominal 0.5 -> step 2
    const Clip clip = test::clipOf(
        {test::note(0.0, 0.5, 60), test::note(1.0, 0.5, 62), strummed, test::note(3.99, 0.01, 67),
         test::note(1.13, 0.5, 65)}, // rounds to step 5 (4.52)
        4.0);
    const std::optional<PoolEntry> e = entryFromNotes(clip, 3, 1, 4.0);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->role, 3);
    EXPECT_EQ(e->bars, 1);
    EXPECT_EQ(e->masks[0].onsets, steps({0, 2, 4, 5})); // 3.99 rounds to step 16: ignored
    EXPECT_EQ(e->masks[1].onsets, 0);
    EXPECT_EQ(e->masks[0].accents, 0);
    EXPECT_TRUE(e->degrees.empty());
    EXPECT_EQ(e->density, 0);

    // Two bars: a later note lands in bar 1; one past the bars is ignored.
    const Clip two = test::clipOf({test::note(5.0, 0.5, 60), test::note(7.75, 0.25, 60), test::note(8.0, 1, 60)}, 12.0);
    const std::optional<PoolEntry> e2 = entryFromNotes(two, 0, 2, 4.0);
    ASSERT_TRUE(e2.has_value());
    EXPECT_EQ(e2->masks[0].onsets, 0);
    EXPECT_EQ(e2->masks[1].onsets, steps({4, 15}));
}

TEST(RhythmBankNotes, InvalidInputsGiveNoRhythm)
{
    const Clip clip = test::clipOf({test::note(0.0, 0.5, 60)});
    EXPECT_FALSE(entryFromNotes(Clip{}, 0, 1, 4.0).has_value());
    for (int32_t bars : {0, 3, 16, -1})
        EXPECT_FALSE(entryFromNotes(clip, 0, bars, 4.0).has_value()) << bars;
    for (double beats : {3.0, 4.0 + 1e-6, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(entryFromNotes(clip, 0, 1, beats).has_value()) << beats;
    EXPECT_TRUE(entryFromNotes(clip, 0, 8, 4.0 + 1e-10).has_value());
}

TEST(RhythmBankNotes, RhythmIdeaOfAClip)
{
    const Clip clip = test::clipOf({test::note(0.0, 0.5, 60), test::note(2.0, 0.5, 60)}, 8.0);
    const RhythmIdea idea = makeRhythmIdea(clip, 2, 2, 4.0);
    EXPECT_TRUE(idea.valid);
    EXPECT_EQ(idea.bankIndex, -1);
    EXPECT_FALSE(idea.picked);
    EXPECT_FALSE(idea.mutated);
    EXPECT_EQ(idea.entry.role, 2);
    EXPECT_EQ(idea.entry.bars, 2);
    EXPECT_EQ(idea.entry.masks[0].onsets, steps({0, 8}));

    const RhythmIdea empty = makeRhythmIdea(Clip{}, 2, 2, 4.0);
    EXPECT_EQ(empty, RhythmIdea{});
    EXPECT_FALSE(empty.valid);
    EXPECT_EQ(empty.entry.bars, 1);
}

} // namespace
} // namespace qv::pool
