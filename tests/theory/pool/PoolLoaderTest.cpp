/*
 * Exercises the pool loader: the process-wide instance, and loaders built around a parse function
 * that the tests control. A block passed to start is parsed by a task. Until that parse settles,
 * update returns null and the state reads Loading; after that it holds either the one index or
 * Failed with a message. GatedParse keeps its parse waiting on a promise, so the Loading state can
 * be checked before the test lets it finish.
 */
#include "theory/pool/PoolLoader.h"

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolWriter.h"

#include "tests/support/SettledPool.h"
#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <semaphore>
#include <stdexcept>
#include <stop_token>

namespace qv::engine {
namespace {

using State = PoolLoader::State;

using test::settledPool;

// A parse that waits for the test to let it finish, and counts its runs.
struct GatedParse {
    std::promise<void> gate;
    // A shared future, so the parse task can wait on it while the test keeps the promise and opens
    // it once.
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> runs{0};

    PoolLoader::ParseFunction function()
    {
        return [this](const uint8_t* data, uint64_t size, std::stop_token stop) {
            // Counted before the wait, so every parse the loader launched shows in runs, even one
            // still held at the gate.
            ++runs;
            // Blocks the task until the test calls gate.set_value, which holds the loader in
            // Loading.
            opened.wait();
            return pool::parsePool(data, size, stop);
        };
    }
};

TEST(PoolLoader, ProcessWideLoaderParsesTheEmbeddedBlockOnce)
{
    PoolLoader& a = PoolLoader::instance();
    PoolLoader& b = PoolLoader::instance();
    EXPECT_EQ(&a, &b);
    const pool::PoolIndex* index = settledPool(a);
    ASSERT_EQ(a.state(), State::Ready) << a.message();
    ASSERT_NE(index, nullptr);
    // Each layer of the embedded pool holds 50,000 entries.
    for (const auto& list : index->layers)
        EXPECT_EQ(list.size(), 50'000u);
    // Handed out with its pick lists, so that picks from it are fast.
    EXPECT_NE(index->scanIndex(), nullptr);
    // The callers' form: no loader at hand, the process-wide pool.
    EXPECT_EQ(PoolLoader::poll(), index);
    EXPECT_EQ(PoolLoader::poll(), index);
}

TEST(PoolLoader, StartsOneParseAndHandsTheSameIndexToEveryPoll)
{
    const std::vector<uint8_t> block = pool::writePool(pool::testing::makeSmallIndex());
    GatedParse parse;
    PoolLoader loader(parse.function());
    EXPECT_EQ(loader.state(), State::Idle);
    // A loader that has not been started hands out nothing.
    EXPECT_EQ(loader.update(), nullptr);

    loader.start(block.data(), block.size());
    // A second start while loading launches no second parse: runs is still 1 at the end of the
    // test.
    loader.start(block.data(), block.size());
    EXPECT_EQ(loader.state(), State::Loading);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loader.update(), nullptr);
        EXPECT_EQ(loader.state(), State::Loading);
    }

    parse.gate.set_value();
    const pool::PoolIndex* index = settledPool(loader);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(loader.state(), State::Ready);
    // The small fixture index has exactly one entry in layer 3.
    EXPECT_EQ(index->layers[3].size(), 1u);
    EXPECT_EQ(loader.update(), index);
    EXPECT_EQ(loader.update(), index);
    // A start after Ready keeps the same index and runs no further parse.
    loader.start(block.data(), block.size());
    EXPECT_EQ(loader.update(), index);
    EXPECT_EQ(parse.runs.load(), 1);
}

TEST(PoolLoader, FailedParses)
{
    std::vector<uint8_t> damaged = pool::writePool(pool::testing::makeSmallIndex());
    // One flipped bit in a record is enough for the parser to report a CRC mismatch.
    damaged[30] ^= 0x01; // a byte inside the first record
    // An index with no entries parses with status ok, yet the loader still ends Failed and keeps
    // "ok" as its message.
    const std::vector<uint8_t> empty = pool::writePool(pool::PoolIndex());
    const std::vector<uint8_t> oldVersion = [] {
        auto b = pool::writePool(pool::testing::makeSmallIndex());
        b[4] = 7;
        return b;
    }();

    struct Case {
        const char* name;
        // A reference, since the blocks live outside the loop and are not copied per case.
        const std::vector<uint8_t>& block;
        std::string message;
    };
    const Case cases[] = {
        {"Ok but no entries", empty, "ok"},
        {"one changed record byte", damaged, "CRC mismatch"},
        {"unsupported version", oldVersion, "unsupported version"},
    };
    for (const Case& c : cases) {
        // Default-constructed, so the loader's own parse function runs.
        PoolLoader loader;
        loader.start(c.block.data(), c.block.size());
        EXPECT_EQ(settledPool(loader), nullptr) << c.name;
        EXPECT_EQ(loader.state(), State::Failed) << c.name;
        EXPECT_EQ(loader.message(), c.message) << c.name;
        EXPECT_EQ(loader.update(), nullptr) << c.name;
    }
}

TEST(PoolLoader, NullBlockFailsWithoutATask)
{
    GatedParse parse;
    PoolLoader loader(parse.function());
    // A null block fails inside start with an empty message. The gate is opened afterwards, so a
    // parse started by mistake would run and raise runs above 0.
    loader.start(nullptr, 13'920'206);
    EXPECT_EQ(loader.state(), State::Failed);
    EXPECT_EQ(loader.message(), "");
    EXPECT_EQ(loader.update(), nullptr);
    parse.gate.set_value();
    EXPECT_EQ(parse.runs.load(), 0);
}

TEST(PoolLoader, AnExceptionFromTheTaskLeavesItFailed)
{
    // The exception escapes the parse task; the loader records it as Failed with a message instead
    // of passing it on.
    PoolLoader loader([](const uint8_t*, uint64_t, std::stop_token) -> pool::ParseResult { throw std::bad_alloc(); });
    const uint8_t byte = 0;
    loader.start(&byte, 1);
    EXPECT_EQ(settledPool(loader), nullptr);
    EXPECT_EQ(loader.state(), State::Failed);
    EXPECT_EQ(loader.message(), "out of memory");
}

// Destroying the loader asks the running parse to stop and waits for it to
// finish; the parse of the embedded block then gives up at its next chunk
// instead of running on.
TEST(PoolLoader, DestructionStopsARunningParseAndWaitsForIt)
{
    std::binary_semaphore running{0};
    std::binary_semaphore stopRequested{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> finished{false};
    const std::vector<uint8_t> small = pool::writePool(pool::testing::makeSmallIndex());
    {
        PoolLoader loader([&](const uint8_t* data, uint64_t size, std::stop_token stop) {
            // Releases stopRequested when the loader's destructor requests stop, which wakes the
            // wait below.
            const std::stop_callback onStop(stop, [&] { stopRequested.release(); });
            running.release();
            // Bounded only so that a loader that never asks does not hang the
            // test; the verdict is the token's, not the clock's.
            (void)stopRequested.try_acquire_for(std::chrono::minutes(1));
            stopped = stop.stop_requested();
            auto result = pool::parsePool(data, size, stop);
            finished = true;
            return result;
        });
        loader.start(small.data(), small.size());
        // Waits until the parse is running, so the loader is destroyed mid-parse.
        running.acquire();
    }
    // By this point the destructor has asked the task to stop and waited for it, so both flags are
    // set.
    EXPECT_TRUE(stopped.load());
    EXPECT_TRUE(finished.load());

    const pool::EmbeddedBlock block = pool::embeddedPoolData();
    std::stop_source stop;
    // With the stop already requested, parsePool returns Stopped and a non-null index with no
    // entries.
    stop.request_stop();
    auto [status, index] = pool::parsePool(block.data, block.size, stop.get_token());
    EXPECT_EQ(status, pool::ReadStatus::Stopped);
    ASSERT_NE(index, nullptr);
    EXPECT_FALSE(index->nonEmpty());
}

} // namespace
} // namespace qv::engine
