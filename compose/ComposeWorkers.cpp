#include "compose/ComposeWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#define QV_CPU_RELAX() _mm_pause()
#else
#define QV_CPU_RELAX() std::this_thread::yield()
#endif

namespace qv::engine {

namespace {

// The longest a thread spins for the next step of a press before it sleeps.
constexpr auto kSpinLimit = std::chrono::milliseconds(2);

std::atomic<int32_t> defaultThreads{0};

// The calling thread is inside a run (a worker always is): a run it starts
// is serial.
thread_local bool insideRun = false;
// The holds the calling thread has taken (ComposeWorkersHold).
thread_local int32_t holdDepth = 0;

// Spins until done() is true (true) or the spin limit passes (false).
template <typename Done>
bool spinUntil(Done&& done)
{
    const auto until = std::chrono::steady_clock::now() + kSpinLimit;
    for (uint32_t i = 1;; ++i) {
        if (done())
            return true;
        QV_CPU_RELAX();
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
    }
}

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
            stopping_.store(true);
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // Takes the workers for the calling thread; false when another thread
    // holds them.
    bool hold(int32_t threads)
    {
        if (insideRun)
            return false;
        if (holdDepth == 0 && !jobMutex_.try_lock())
            return false;
        ++holdDepth;
        std::lock_guard<std::mutex> lock(mutex_);
        startThreads(threads - 1);
        held_.store(true);
        ++holds_;
        if (sleepers_ > 0)
            wake_.notify_all();
        return true;
    }

    void release()
    {
        if (--holdDepth > 0)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.store(false);
        }
        jobMutex_.unlock();
    }

    // False when the calling thread may not use the workers now.
    bool run(int32_t count, int32_t helpers, const std::function<void(int32_t)>& item)
    {
        if (insideRun)
            return false;
        const bool ownHold = holdDepth == 0;
        if (ownHold && !jobMutex_.try_lock())
            return false;
        struct Leave {
            Workers& w;
            bool ownHold;
            ~Leave()
            {
                insideRun = false;
                if (ownHold)
                    w.jobMutex_.unlock();
            }
        } leave{*this, ownHold};
        insideRun = true;

        std::unique_lock<std::mutex> lock(mutex_);
        startThreads(helpers);
        item_ = &item;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        wanted_ = std::min<int32_t>(helpers, static_cast<int32_t>(threads_.size()));
        error_ = nullptr;
        generation_.fetch_add(1, std::memory_order_release);
        const bool sleeping = sleepers_ > 0;
        lock.unlock();
        if (sleeping)
            wake_.notify_all();

        runItems(item, count);

        lock.lock();
        wanted_ = 0; // a worker coming only now stays out
        if (busy_.load() > 0) {
            lock.unlock();
            spinUntil([this] { return busy_.load(std::memory_order_acquire) == 0; });
            lock.lock();
            idle_.wait(lock, [this] { return busy_.load() == 0; });
        }
        item_ = nullptr;
        std::exception_ptr error = std::exchange(error_, nullptr);
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
        return true;
    }

private:
    Workers() = default;

    // Called with mutex_ held. A thread the system refuses leaves the runs
    // to fewer threads.
    void startThreads(int32_t wanted)
    {
        try {
            while (static_cast<int32_t>(threads_.size()) < wanted)
                threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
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
        insideRun = true;
        uint64_t seenRun = 0;
        uint64_t seenHold = 0;
        bool maySpin = false; // since the last run or hold began, no spin ran out
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (holds_ != seenHold) {
                seenHold = holds_;
                maySpin = true;
            }
            if (stopping_.load())
                return;
            if (generation_.load() == seenRun) {
                if (maySpin && held_.load()) {
                    lock.unlock();
                    maySpin = spinUntil([&] {
                        return generation_.load(std::memory_order_acquire) != seenRun
                            || !held_.load(std::memory_order_acquire) || stopping_.load(std::memory_order_acquire);
                    });
                    lock.lock();
                    continue;
                }
                ++sleepers_;
                wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seenRun || holds_ != seenHold; });
                --sleepers_;
                continue;
            }
            seenRun = generation_.load();
            maySpin = true;
            if (wanted_ <= 0 || item_ == nullptr)
                continue;
            --wanted_;
            busy_.fetch_add(1);
            const std::function<void(int32_t)>& item = *item_;
            const int32_t count = count_;
            lock.unlock();
            runItems(item, count);
            lock.lock();
            if (busy_.fetch_sub(1) == 1)
                idle_.notify_all();
        }
    }

    std::mutex jobMutex_; // one press or run at a time
    std::mutex mutex_;    // everything below (the atomics are also read without it)
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::thread> threads_;
    const std::function<void(int32_t)>* item_ = nullptr;
    int32_t count_ = 0;
    std::atomic<int32_t> next_{0};
    int32_t wanted_ = 0;
    std::atomic<int32_t> busy_{0};
    std::atomic<uint64_t> generation_{0}; // runs started
    uint64_t holds_ = 0;                  // holds taken
    std::atomic<bool> held_{false};
    std::atomic<bool> stopping_{false};
    int32_t sleepers_ = 0;
    std::exception_ptr error_;
};

void runSerially(int32_t count, const std::function<void(int32_t)>& item)
{
    for (int32_t i = 0; i < count; ++i)
        item(i);
}

} // namespace

int32_t composeCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

int32_t composeThreads(int32_t limit)
{
    const int32_t fallback = defaultThreads.load(std::memory_order_relaxed);
    const int32_t wanted = limit >= 1 ? limit : fallback >= 1 ? fallback : kMaxComposeThreads;
    return std::clamp(std::min(wanted, composeCores()), 1, kMaxComposeThreads);
}

void setComposeThreadDefault(int32_t threads)
{
    defaultThreads.store(std::max(threads, 0), std::memory_order_relaxed);
}

ComposeWorkersHold::ComposeWorkersHold(int32_t threads)
    : held_(threads > 1 && Workers::instance().hold(threads))
{
}

ComposeWorkersHold::~ComposeWorkersHold()
{
    if (held_)
        Workers::instance().release();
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
