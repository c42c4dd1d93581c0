#include "compose/ComposeWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qv::engine {

namespace {

class Workers {
public:
    static Workers& instance()
    {
        static Workers workers;
        return workers;
    }

    ~Workers()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // False when another run holds the workers.
    bool run(int32_t count, int32_t helpers, const std::function<void(int32_t)>& item)
    {
        std::unique_lock<std::mutex> job(jobMutex_, std::try_to_lock);
        if (!job.owns_lock())
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        startThreads(helpers);
        item_ = &item;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        wanted_ = std::min<int32_t>(helpers, static_cast<int32_t>(threads_.size()));
        error_ = nullptr;
        ++generation_;
        lock.unlock();
        wake_.notify_all();

        runItems(item, count);

        lock.lock();
        wanted_ = 0; // a worker waking only now stays out
        idle_.wait(lock, [this] { return busy_ == 0; });
        item_ = nullptr;
        std::exception_ptr error = std::exchange(error_, nullptr);
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
        return true;
    }

private:
    Workers() = default;

    // Called with mutex_ held.
    void startThreads(int32_t wanted)
    {
        while (static_cast<int32_t>(threads_.size()) < wanted)
            threads_.emplace_back([this] { work(); });
    }

    void runItems(const std::function<void(int32_t)>& item, int32_t count)
    {
        for (;;) {
            const int32_t i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                item(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!error_)
                    error_ = std::current_exception();
                next_.store(count, std::memory_order_relaxed);
                return;
            }
        }
    }

    void work()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            if (wanted_ <= 0 || item_ == nullptr)
                continue;
            --wanted_;
            ++busy_;
            const std::function<void(int32_t)>& item = *item_;
            const int32_t count = count_;
            lock.unlock();
            runItems(item, count);
            lock.lock();
            if (--busy_ == 0)
                idle_.notify_all();
        }
    }

    std::mutex jobMutex_; // one run at a time
    std::mutex mutex_;    // everything below
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::thread> threads_;
    const std::function<void(int32_t)>* item_ = nullptr;
    int32_t count_ = 0;
    std::atomic<int32_t> next_{0};
    int32_t wanted_ = 0;
    int32_t busy_ = 0;
    uint64_t generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

void runSerially(int32_t count, const std::function<void(int32_t)>& item)
{
    for (int32_t i = 0; i < count; ++i)
        item(i);
}

} // namespace

int32_t composeThreads(int32_t limit)
{
    const auto cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    const int32_t wanted = limit >= 1 ? limit : kMaxComposeThreads;
    return std::clamp(std::min(wanted, cores), 1, kMaxComposeThreads);
}

void runComposeItems(int32_t count, int32_t threads, const std::function<void(int32_t)>& item)
{
    if (count <= 0)
        return;
    const int32_t helpers = std::min(threads, count) - 1;
    if (helpers <= 0 || !Workers::instance().run(count, helpers, item))
        runSerially(count, item);
}

} // namespace qv::engine
