/*
 * Runs the pool parse on a background task and settles its outcome only when update polls it. The
 * task shares the loader's stop source, and the destructor requests a stop before waiting on the
 * future. The state moves once from Idle to Loading, then to Ready or Failed.
 */
#include "theory/pool/PoolLoader.h"

#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolQuery.h"

#include <chrono>
#include <new>

namespace qv::engine {

PoolLoader::PoolLoader() : PoolLoader(parseWithScanIndex) {}

pool::ParseResult PoolLoader::parseWithScanIndex(const uint8_t* data, uint64_t size, std::stop_token stop)
{
    pool::ParseResult result = pool::parsePool(data, size, stop);
    // A scan index is built only for an Ok parse; any other status returns without one.
    if (result.first == pool::ReadStatus::Ok)
        pool::buildScanIndex(*result.second, stop);
    return result;
}

PoolLoader::PoolLoader(ParseFunction parse) : parse_(std::move(parse)) {}

PoolLoader::~PoolLoader()
{
    stop_.request_stop();
    // The future is invalid when no task was launched or update already took its result, so there
    // is nothing to wait for.
    if (pending_.valid())
        pending_.wait();
}

PoolLoader& PoolLoader::instance()
{
    // Function-local static initialisation runs the lambda once, even under concurrent first
    // calls, so the embedded block is started exactly once.
    static PoolLoader& loader = [] () -> PoolLoader& {
        static PoolLoader created;
        const pool::EmbeddedBlock block = pool::embeddedPoolData();
        created.start(block.data, block.size);
        return created;
    }();
    return loader;
}

void PoolLoader::start(const uint8_t* data, uint64_t size)
{
    if (state_ != State::Idle)
        return;
    if (data == nullptr) {
        state_ = State::Failed;
        return;
    }
    try {
        pending_ = std::async(std::launch::async, parse_, data, size, stop_.get_token());
        state_ = State::Loading;
    } catch (const std::exception&) {
        // No thread could be started for the task.
        state_ = State::Failed;
        message_ = "could not start the pattern-pool parse";
    }
}

const pool::PoolIndex* PoolLoader::poll()
{
    return instance().update();
}

const pool::PoolIndex* PoolLoader::update()
{
    if (state_ == State::Loading && pending_.valid()) {
        // The zero timeout keeps update from ever blocking the caller.
        if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        try {
            pool::ParseResult result = pending_.get();
            // An Ok parse with a null or empty index still fails, with the Ok status's message.
            if (result.first == pool::ReadStatus::Ok && result.second && result.second->nonEmpty()) {
                index_ = std::move(result.second);
                state_ = State::Ready;
            } else {
                // The status's own message, also "ok" for a pool without entries.
                message_ = pool::readStatusMessage(result.first);
                state_ = State::Failed;
            }
        } catch (const std::bad_alloc&) {
            message_ = "out of memory";
            state_ = State::Failed;
        } catch (...) {
            message_ = "?";
            state_ = State::Failed;
        }
    }
    return state_ == State::Ready ? index_.get() : nullptr;
}

} // namespace qv::engine
