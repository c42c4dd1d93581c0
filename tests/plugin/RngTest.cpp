// Reference values come from tools/rng_model.py, a separate model of the
// generator; the step itself is also checked against the published PCG32
// reference stream.
#include "plugin/Rng.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace qv {
namespace {

TEST(Rng, HashesAndTags)
{
    static_assert(splitmix64(0) == 0xE220A8397B1DCDAFULL);
    static_assert(stageTag("HUMT") == 0x48554D54);
    static_assert(kTagLoop == 0x4C4F4F50);
    static_assert(kTagMp == 0x4D50);
    static_assert(kTagLetter == 0x4C4554544552ULL);
    static_assert(kTagContour == 0x434F4E544F5552ULL);
    EXPECT_EQ(hashCombine(0, 0), 0xB382A305F4414F5EULL);
    EXPECT_EQ(hash3(1, 2, 3), 0x11A96117E1A8061BULL);
    EXPECT_EQ(hash3(1, kTagHumt, 3), 0xD94D8CA3420829FAULL);
}

TEST(Rng, StepMatchesPublishedPcg32Stream)
{
    // The reference demo seeds initstate 42 on sequence 54; its seeding lands
    // on this raw position.
    const uint64_t inc = (54ULL << 1) | 1;
    Rng rng = Rng::fromState((42 + inc) * kPcgMultiplier + inc, inc);
    EXPECT_EQ(rng.next64(), 0xA15C02B77B47F409ULL);
    EXPECT_EQ(rng.next64(), 0xBA1D333083D2F293ULL);
    EXPECT_EQ(rng.next64(), 0xBFA4784BCBED606EULL);
}

TEST(Rng, SeedingAndStreamPinned)
{
    struct Case {
        uint64_t seed, state, inc;
        std::array<uint64_t, 3> next64;
    };
    const Case cases[] = {
        {0, 0x7645F0AEA51CC1CDULL, 0xC55580C44024C043ULL,
         {0x9FEF22F6FA115491ULL, 0xC442E785438BACD9ULL, 0x7B439CEEBAA9541CULL}},
        {1, 0x997E4F26F5F7E18BULL, 0x2226ADD92F298209ULL,
         {0xA5E585F9DD7CE171ULL, 0xD9E30721CC1C151FULL, 0xCD09C3BED7EA90BCULL}},
        {0xDEADBEEFCAFEF00DULL, 0x35DAD5B2970CA89DULL, 0x23C0B448AC08E3A1ULL,
         {0x12ED6C623146143EULL, 0x83834267D8FF4056ULL, 0xAA844813E31DE819ULL}},
    };
    for (const Case& c : cases) {
        Rng rng(c.seed);
        EXPECT_EQ(rng.state(), c.state) << c.seed;
        EXPECT_EQ(rng.inc(), c.inc) << c.seed;
        for (uint64_t expected : c.next64)
            EXPECT_EQ(rng.next64(), expected) << c.seed;
    }

    // Equal seeds give equal streams; the top bit alone gives another stream.
    Rng a(1), b(1), c(1 | (1ULL << 63));
    EXPECT_EQ(a.next64(), b.next64());
    EXPECT_EQ(c.next64(), 0xFE2B6215720F657EULL);
}

TEST(Rng, UniformAndBelowPinned)
{
    Rng u(0);
    EXPECT_EQ(u.uniform(), 0.6247426846476334);
    EXPECT_EQ(u.uniform(), 0.766645879778976);
    EXPECT_EQ(u.uniform(), 0.4815004427752332);

    Rng small(1);
    for (uint32_t expected : {1u, 3u, 9u, 9u, 4u, 6u, 4u, 1u})
        EXPECT_EQ(small.below(10), expected);
    EXPECT_EQ(small.next64(), 0x593D59DAB39908BAULL);

    // With n = 3e9 the fourth output (0x438BACD9) falls under the rejection
    // threshold and is skipped: four results from five steps.
    Rng large(0);
    for (uint32_t expected : {2683249398u, 1195439761u, 292718981u, 2068028654u})
        EXPECT_EQ(large.below(3000000000u), expected);
    EXPECT_EQ(large.next64(), 0xBAA9541CFAB44062ULL);
}

TEST(Rng, DrawCounts)
{
    // Seed 1's raw outputs are A5E585F9 DD7CE171 D9E30721 CC1C151F ...
    Rng zero(1);
    EXPECT_EQ(zero.below(0), 0u);
    EXPECT_EQ(zero.next64(), 0xA5E585F9DD7CE171ULL);

    Rng one(1);
    EXPECT_EQ(one.below(1), 0u);
    EXPECT_EQ(one.next64(), 0xDD7CE171D9E30721ULL);

    struct ChanceCase {
        double p;
        bool result;
    };
    for (auto [p, result] : {ChanceCase{0.0, false}, ChanceCase{1.0, true},
                             ChanceCase{-3.0, false}, ChanceCase{3.0, true}}) {
        Rng rng(1);
        EXPECT_EQ(rng.chance(p), result) << p;
        EXPECT_EQ(rng.next64(), 0xD9E30721CC1C151FULL) << p;
    }

    Rng g(1);
    g.gaussian(0.0, 1.0);
    EXPECT_EQ(g.next64(), 0xCD09C3BED7EA90BCULL);
}

TEST(Rng, GaussianPinned)
{
    Rng rng(0);
    EXPECT_DOUBLE_EQ(rng.gaussian(60.0, 12.0), 61.215154691002056);
    EXPECT_DOUBLE_EQ(rng.gaussian(60.0, 12.0), 74.38569121221369);
    EXPECT_DOUBLE_EQ(rng.gaussian(60.0, 12.0), 70.6222819963064);
}

TEST(Rng, GaussianFiniteWhenFirstUniformIsZero)
{
    // From state 0 with increment 1 the first two outputs are both 0, so the
    // first uniform is exactly 0.
    Rng probe = Rng::fromState(0, 1);
    EXPECT_EQ(probe.uniform(), 0.0);

    Rng rng = Rng::fromState(0, 1);
    const double g = rng.gaussian(0.0, 1.0);
    EXPECT_TRUE(std::isfinite(g));
    EXPECT_LE(std::abs(g), 37.2);
    EXPECT_DOUBLE_EQ(g, 29.164185045618517);
}

TEST(Rng, LayerRngFollowsOnlyItsOwnCounter)
{
    SongSettings settings;
    settings.seed = 1;
    settings.variation = {0, 0, 3, 0};
    auto arp = [&] { return layerRng(settings, LayerId::Arp); };
    auto melody = [&] { return layerRng(settings, LayerId::Melody); };

    EXPECT_EQ(arp().state(), Rng(hash3(1, 2, 3)).state());
    EXPECT_EQ(arp().state(), layerRng(1, LayerId::Arp, 3).state());
    EXPECT_EQ(arp().next64(), 0x2091A7D9AFF8BC51ULL);

    const uint64_t melodyBefore = melody().next64();
    ++settings.variation[layerIndex(LayerId::Melody)];
    EXPECT_EQ(arp().next64(), 0x2091A7D9AFF8BC51ULL);
    EXPECT_NE(melody().next64(), melodyBefore);
}

} // namespace
} // namespace qv
