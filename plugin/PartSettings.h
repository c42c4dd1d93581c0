#pragma once
// Output settings of an instance in a Part role. Plain standard C++ (no
// framework code), shared by the processor and the state chunk.

#include <cstdint>

namespace qv {

struct PartSettings {
    bool mute = false;
    int32_t octave = 0;        // used clamped to -3..3
    int32_t velocityPct = 100; // used clamped to 10..200

    bool operator==(const PartSettings&) const = default;
};

} // namespace qv
