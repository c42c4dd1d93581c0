#pragma once
// Waiting for a pattern-pool loader's background parse without a clock: the
// caller polls as the editor does, yielding to the parse task in between,
// until the loader leaves its loading state. It waits as long as the parse
// takes, however slow the machine; nothing here depends on time.

#include "theory/pool/PoolLoader.h"

#include <thread>

namespace qv::test {

// The loader's index once its parse has finished (null when it failed). Call
// it on the thread that polls the loader.
inline const pool::PoolIndex* settledPool(engine::PoolLoader& loader)
{
    const pool::PoolIndex* index = loader.update();
    while (loader.state() == engine::PoolLoader::State::Loading) {
        std::this_thread::yield();
        index = loader.update();
    }
    return index;
}

// The process-wide pool once the embedded block's parse has finished (null
// when it failed); starts that parse if nothing has yet.
inline const pool::PoolIndex* settledPool()
{
    return settledPool(engine::PoolLoader::instance());
}

} // namespace qv::test
