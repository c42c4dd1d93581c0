// The pattern-pool loader's parse task against the message thread. Also run
// under ThreadSanitizer (tools/test.sh).

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const pool::PoolIndex* index = PoolLoader::poll();
    while (index == nullptr && PoolLoader::instance().state() == PoolLoader::State::Loading
           && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        index = PoolLoader::poll();
    }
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
