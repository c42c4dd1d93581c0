#pragma once
// The embedded pattern pool parsed once per benchmark program: as the parse
// leaves it, and as the pool loader hands it out, with its pick lists.

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"

#include <cstdlib>
#include <memory>

namespace qv::bench {

inline std::unique_ptr<pool::PoolIndex> parseEmbeddedPool()
{
    const pool::EmbeddedBlock block = pool::embeddedPoolData();
    auto result = pool::parsePool(block.data, block.size);
    if (result.first != pool::ReadStatus::Ok)
        std::abort();
    return std::move(result.second);
}

// Without pick lists: every pick walks the entries.
inline const pool::PoolIndex& embeddedIndex()
{
    static const std::unique_ptr<pool::PoolIndex> index = parseEmbeddedPool();
    return *index;
}

// With its pick lists, as the loader hands it out.
inline const pool::PoolIndex& embeddedIndexWithScan()
{
    static const std::unique_ptr<pool::PoolIndex> index = [] {
        std::unique_ptr<pool::PoolIndex> parsed = parseEmbeddedPool();
        pool::buildScanIndex(*parsed);
        return parsed;
    }();
    return *index;
}

} // namespace qv::bench
