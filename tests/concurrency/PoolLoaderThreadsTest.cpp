// The pattern-pool loader's parse task against the message thread. Also run
// under ThreadSanitizer (tools/test.sh).

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolLoader.h"
#include "tests/support/SettledPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qv::engine {
namespace {

TEST(PoolLoaderThreads, ConcurrentFirstCallsShareOneLoaderAndItsIndex)
{
    // Several instances constructed at once on different threads.
    std::atomic<bool> go{false};
    std::vector<PoolLoader*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = &PoolLoader::instance();
        });
    }
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    for (PoolLoader* loader : seen)
        EXPECT_EQ(loader, seen.front());

    // The message thread polls while the task parses.
    const pool::PoolIndex* index = test::settledPool();
    ASSERT_NE(index, nullptr) << PoolLoader::instance().message();
    EXPECT_TRUE(index->nonEmpty());
}

TEST(PoolLoaderThreads, LoaderDestroyedWhileItsParseRuns)
{
    const pool::EmbeddedBlock block = pool::embeddedPoolData();
    for (int i = 0; i < 3; ++i) {
        PoolLoader loader;
        loader.start(block.data, block.size);
        loader.update();
    }
    SUCCEED();
}

} // namespace
} // namespace qv::engine
