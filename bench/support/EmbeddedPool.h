#pragma once
// The embedded pattern pool parsed once per benchmark program, and its pick
// lists built once from it.

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"

#include <cstdlib>
#include <memory>

namespace qv::bench {

inline const pool::PoolIndex& embeddedIndex()
{
    static const std::unique_ptr<pool::PoolIndex> index = [] {
        const pool::EmbeddedBlock block = pool::embeddedPoolData();
        auto result = pool::parsePool(block.data, block.size);
        if (result.first != pool::ReadStatus::Ok)
            std::abort();
        return std::move(result.second);
    }();
    return *index;
}

inline const pool::PoolScanIndex& embeddedScanIndex()
{
    static const pool::PoolScanIndex scan(embeddedIndex());
    return scan;
}

} // namespace qv::bench
