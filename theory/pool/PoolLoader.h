#pragma once
// Parses the embedded pattern pool once per process on a background task and
// hands the finished index to whoever polls, without ever blocking. The task
// also builds the index's pick lists (PoolQuery.h), so that every pick from
// the handed-out index is fast.
//
// All calls (instance, start, poll, update) belong on the message thread;
// the fields are not locked. The parse task touches only the block and its
// own result, which comes back through the future.

#include "theory/pool/PoolFormat.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stop_token>
#include <string>

namespace qv::engine {

class PoolLoader {
public:
    enum class State : int32_t { Idle = 0, Loading = 1, Ready = 2, Failed = 3 };

    // A parse that gives up once `stop` is requested (pool::parsePool).
    using ParseFunction = std::function<pool::ParseResult(const uint8_t* data, uint64_t size, std::stop_token stop)>;

    // The loader's task: the parse, then on success the index's pick lists.
    static pool::ParseResult parseWithScanIndex(const uint8_t* data, uint64_t size, std::stop_token stop);

    // An idle loader of its own, whose task is parseWithScanIndex. The
    // process uses instance(); tests make their own and may pass a parse
    // function to control the task.
    PoolLoader();
    explicit PoolLoader(ParseFunction parse);
    // Asks a parse that is still running to stop and waits for it: the parse
    // gives up at its next chunk of work, so unloading the module never waits
    // for a whole parse.
    ~PoolLoader();
    PoolLoader(const PoolLoader&) = delete;
    PoolLoader& operator=(const PoolLoader&) = delete;

    // The process-wide loader; the first call creates it and starts the parse
    // of the embedded block (once, also under concurrent first calls).
    static PoolLoader& instance();

    // Starts the parse when idle: a null block fails at once (empty message,
    // no task), any other block is parsed by a task of std::async with the
    // asynchronous launch policy. The block is read in place, never copied,
    // and must outlive the parse.
    void start(const uint8_t* data, uint64_t size);

    // The process-wide pool: update() on instance(). Null while the embedded
    // block is still parsing or after its parse failed; callers poll again
    // later (the editor from its timer and before each operation).
    static const pool::PoolIndex* poll();

    // This loader's index once the parse has finished well, else null. Never
    // blocks: while loading it is one zero-time-out wait on the task. A
    // finished parse with status Ok and entries makes the loader ready for
    // good; any other status, or an Ok parse without a single entry, fails it
    // with the status's message ("ok" for the latter). A non-null result
    // stays valid and the same for the loader's life.
    const pool::PoolIndex* update();

    State state() const { return state_; }
    // The failure's message once failed (empty for a null block).
    const std::string& message() const { return message_; }

private:
    ParseFunction parse_;
    std::stop_source stop_;
    State state_ = State::Idle;
    std::future<pool::ParseResult> pending_;
    std::unique_ptr<pool::PoolIndex> index_;
    std::string message_;
};

} // namespace qv::engine
