#pragma once
#include <cstdint>

namespace qv::gen {

// The step masks of one bar of a pattern-pool rhythm; bit s (least significant
// first) is sixteenth step s of a 4/4 bar.
struct PoolBarMasks {
    uint16_t onsets = 0;
    uint16_t accents = 0;
    uint16_t holds = 0;
    uint16_t ghosts = 0;
    uint16_t doubles = 0;

    bool operator==(const PoolBarMasks&) const = default;
};

} // namespace qv::gen
