#pragma once
// Writes pattern-pool blocks: the pool generator makes the embedded block
// with it, and tests build small blocks to damage.

#include "theory/pool/PoolFormat.h"

#include <cstdint>
#include <vector>

namespace qv::pool {

// A version-1 block holding the four lists in order. Each record's features
// are computed from its masks and degrees (the stored ones are ignored) and
// its role is the list it is in. Returns an empty vector when a list is too
// long for the format or an entry still fails validateEntry once its features
// are set.
std::vector<uint8_t> writePool(const PoolIndex& index);

// Rewrites the trailing CRC of a block (at least 4 bytes) over every byte
// before it, after the block was changed.
void resealPool(std::vector<uint8_t>& block);

} // namespace qv::pool
