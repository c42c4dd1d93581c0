#pragma once
// The generator of the embedded pattern pool (see PoolGenerator.cpp for how
// the records are made). Deterministic: every call gives the same records.

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"

#include <cstdint>
#include <vector>

namespace qv::poolgen {

inline constexpr uint64_t kPoolBlockSize = pool::kEmbeddedPoolSize;

// The 200,000 records, 50,000 per layer, features set.
pool::PoolIndex generatePool();

// The records as a version-1 block of exactly kPoolBlockSize bytes (empty if
// that could not be reached).
std::vector<uint8_t> generatePoolBlock();

} // namespace qv::poolgen
