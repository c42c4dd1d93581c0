#pragma once
// The flavour draw of the bass, arp and melody generators: one of twelve
// flavours per layer, variation counter and seed, drawn from a stream of its
// own so that it never moves the layer's other draws. Each generator maps the
// flavour to its own automatic style.

#include "plugin/Rng.h"

#include <cstdint>

namespace qv::gen {

inline constexpr uint32_t kFlavourCount = 12;

// A flavour index 0..11 for the seed, the layer's variation counter and the
// layer (LayerId code).
constexpr uint8_t drawFlavour(uint64_t seed, uint32_t counter, uint8_t layer)
{
    Rng rng(hashCombine(hash3(seed, layer, counter), kTagGent));
    return static_cast<uint8_t>(rng.below(kFlavourCount));
}

} // namespace qv::gen
