#pragma once
// The seeded random generator behind every random decision of the system, and
// the hashes that derive one generator's seed from the loop seed. Generators
// compose bit-identical loops from equal seeds only while the number and order
// of draws stay exactly as written here, so nothing in this file may change
// what a given seed produces.

#include "plugin/LayerId.h"
#include "plugin/SongSettings.h"

#include <cstddef>
#include <cstdint>

namespace qv {

inline constexpr uint64_t kPcgMultiplier = 0x5851F42D4C957F2DULL;
inline constexpr uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;
inline constexpr uint64_t kStreamSalt = 0xA5A5A5A5A5A5A5A5ULL;

// The SplitMix64 step: a full-avalanche 64-bit mix.
constexpr uint64_t splitmix64(uint64_t x)
{
    uint64_t z = x + kGoldenGamma;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Mixes v into the hash h. Both splitmix64 calls add the golden gamma, so it
// enters the outer mix twice; that is part of the fixed seed derivation.
constexpr uint64_t hashCombine(uint64_t h, uint64_t v)
{
    return splitmix64(h ^ (splitmix64(v) + kGoldenGamma + (h << 6) + (h >> 2)));
}

constexpr uint64_t hash3(uint64_t a, uint64_t b, uint64_t c)
{
    return hashCombine(hashCombine(splitmix64(a), b), c);
}

// A stage tag: the ASCII codes of up to eight characters packed big-endian,
// the first character in the most significant used byte ("HUMT" -> 0x48554D54).
template <std::size_t N>
consteval uint64_t stageTag(const char (&text)[N])
{
    static_assert(N >= 2 && N <= 9, "a stage tag has one to eight characters");
    uint64_t v = 0;
    for (std::size_t i = 0; i + 1 < N; ++i)
        v = (v << 8) | static_cast<uint8_t>(text[i]);
    return v;
}

// Stage tags, by stage.
// Loop plan: plan seed, progression, rhythm skeleton, energy curve, motif.
inline constexpr uint64_t kTagLoop = stageTag("LOOP");
inline constexpr uint64_t kTagHrmn = stageTag("HRMN");
inline constexpr uint64_t kTagRhyt = stageTag("RHYT");
inline constexpr uint64_t kTagEnrg = stageTag("ENRG");
inline constexpr uint64_t kTagMoti = stageTag("MOTI");
// Pattern-pool picks.
inline constexpr uint64_t kTagPool = stageTag("POOL");
inline constexpr uint64_t kTagCont = stageTag("CONT");
// Flavour draw of the bass, arp and melody generators.
inline constexpr uint64_t kTagGent = stageTag("GENT");
// Bass movement; arp octave jumps.
inline constexpr uint64_t kTagMove = stageTag("MOVE");
inline constexpr uint64_t kTagOjum = stageTag("OJUM");
// Melody: tension notes, candidate seeds, candidate pick.
inline constexpr uint64_t kTagTens = stageTag("TENS");
inline constexpr uint64_t kTagMsmr = stageTag("MSMR");
inline constexpr uint64_t kTagMskp = stageTag("MSKP");
// Melody post-processing, re-tune to the letter shapes, melody spice.
inline constexpr uint64_t kTagMp = stageTag("MP");
inline constexpr uint64_t kTagLetter = stageTag("LETTER");
inline constexpr uint64_t kTagTs1c = stageTag("TS1C");
// Chords: enrichment with a seventh or ninth.
inline constexpr uint64_t kTagRich = stageTag("RICH");
// Humanize (timing, velocity, gate, chord spread) and random strum order.
inline constexpr uint64_t kTagHumt = stageTag("HUMT");
inline constexpr uint64_t kTagTim1 = stageTag("TIM1");
inline constexpr uint64_t kTagVel1 = stageTag("VEL1");
inline constexpr uint64_t kTagGat1 = stageTag("GAT1");
inline constexpr uint64_t kTagChor = stageTag("CHOR");
inline constexpr uint64_t kTagStrm = stageTag("STRM");
// Compose engine and editor operations: variation, regenerate one layer,
// follow, rhythm ideas, contour ideas.
inline constexpr uint64_t kTagVary = stageTag("VARY");
inline constexpr uint64_t kTagM4b2 = stageTag("M4B2");
inline constexpr uint64_t kTagM4c3 = stageTag("M4C3");
inline constexpr uint64_t kTagIdea = stageTag("IDEA");
inline constexpr uint64_t kTagContour = stageTag("CONTOUR");

// [0, 1) from the top 53 bits of a 64-bit value: how uniform() reads one
// next64 draw, for callers that draw the value first and decide later.
constexpr double unitFromBits(uint64_t bits)
{
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

// A PCG32 (XSH-RR) stream whose state and stream increment both come from one
// 64-bit seed through splitmix64. Small, copied by value, never shared.
class Rng {
public:
    explicit constexpr Rng(uint64_t seed)
        : state_(0)
        , inc_((splitmix64(seed ^ kStreamSalt) << 1) | 1)
    {
        state_ = (splitmix64(seed) + inc_) * kPcgMultiplier + inc_;
    }

    // A generator at a raw PCG32 position (the increment is forced odd).
    static constexpr Rng fromState(uint64_t state, uint64_t inc) { return Rng(state, inc | 1, Raw{}); }

    constexpr uint64_t state() const { return state_; }
    constexpr uint64_t inc() const { return inc_; }

    // Two PCG32 outputs, the first in the high half.
    constexpr uint64_t next64()
    {
        const uint64_t a = step();
        return (a << 32) | step();
    }

    // [0, 1) from the top 53 bits of next64; never 1.0.
    constexpr double uniform() { return unitFromBits(next64()); }

    // Unbiased [0, n) by rejection over single PCG32 outputs; n = 0 gives 0
    // without drawing.
    constexpr uint32_t below(uint32_t n)
    {
        if (n == 0)
            return 0;
        const uint32_t threshold = (0u - n) % n;
        for (;;) {
            const uint32_t r = step();
            if (r >= threshold)
                return r % n;
        }
    }

    // True with probability p; always one uniform draw, whatever p is.
    constexpr bool chance(double p) { return p > uniform(); }

    // A normal deviate (Box-Muller, cosine branch); always two uniform draws.
    double gaussian(double mean, double sd);

private:
    struct Raw {};
    constexpr Rng(uint64_t state, uint64_t inc, Raw)
        : state_(state)
        , inc_(inc)
    {
    }

    // One PCG32 step: XSH-RR output of the old state.
    constexpr uint32_t step()
    {
        const uint64_t old = state_;
        state_ = old * kPcgMultiplier + inc_;
        const auto x = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
        const auto rot = static_cast<uint32_t>(old >> 59);
        return (x >> rot) | (x << ((32 - rot) & 31));
    }

    uint64_t state_;
    uint64_t inc_;
};

// The generator of one layer: seeded from the loop seed, the layer and that
// layer's variation counter, so raising one counter changes that layer alone.
constexpr Rng layerRng(uint64_t seed, LayerId layer, uint32_t variation)
{
    return Rng(hash3(seed, static_cast<uint64_t>(layer), variation));
}

// The generator of one layer under the given song settings.
inline Rng layerRng(const SongSettings& settings, LayerId layer)
{
    return layerRng(settings.seed, layer, settings.variation[static_cast<size_t>(layerIndex(layer))]);
}

} // namespace qv
