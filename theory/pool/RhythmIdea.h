#pragma once
// A layer's rhythm as a pool-style entry: the record the rhythm bank hands
// out and the editor keeps per layer.

#include "theory/pool/PoolFormat.h"

#include <cstdint>

namespace qv::pool {

// A rhythm taken from or given to one layer.
struct RhythmIdea {
    bool valid = false;
    PoolEntry entry;          // role = layer
    int32_t bankIndex = -1;   // position in the pool's list of that layer, -1 when not from the pool
    bool picked = false;      // the editor picked it from the pool
    bool mutated = false;     // the editor changed it

    bool operator==(const RhythmIdea&) const = default;
};

} // namespace qv::pool
