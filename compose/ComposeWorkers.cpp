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

// The workers and one run's hand-out. A run is published through `seats_`
// (how many workers may still join it): a worker counts itself busy, then
// takes a seat, and only then reads the run; the caller closes the seats
// and waits until no worker is busy. Sleeping workers wait on `events_`,
// which every change they must see bumps, each waking on its own (no lock
// to take in turn). The mutex serves only the caller's rare sleep and an
// item's error.
class Workers {
public:
    static Workers& instance()
    {
        static Workers workers;
        return workers;
    }

    ~Workers()
    {
        stopping_.store(true);
        wakeSleepers();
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
        startThreads(threads - 1);
        held_.store(true);
        holds_.fetch_add(1);
        wakeSleepers();
        return true;
    }

    void release()
    {
        if (--holdDepth > 0)
            return;
        held_.store(false);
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

        startThreads(helpers);
        item_ = &item;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        seats_.store(std::min<int32_t>(helpers, static_cast<int32_t>(threads_.size())));
        generation_.fetch_add(1);
        wakeSleepers();

        runItems(item, count);

        seats_.store(0); // a worker coming only now stays out
        if (busy_.load() > 0 && !spinUntil([this] { return busy_.load() == 0; })) {
            callerWaiting_.store(true);
            std::unique_lock<std::mutex> lock(mutex_);
            idle_.wait(lock, [this] { return busy_.load() == 0; });
            callerWaiting_.store(false);
        }
        std::exception_ptr error;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            error = std::exchange(error_, nullptr);
        }
        if (error)
            std::rethrow_exception(error);
        return true;
    }

private:
    Workers() = default;

    // Called by the thread holding jobMutex_. A thread the system refuses
    // leaves the runs to fewer threads.
    void startThreads(int32_t wanted)
    {
        try {
            while (static_cast<int32_t>(threads_.size()) < wanted)
                threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
    }

    // Wakes the sleeping workers after generation_, holds_ or stopping_
    // changed. A worker reads events_ before it looks at those, so either it
    // sees the change or its wait returns at once.
    void wakeSleepers()
    {
        events_.fetch_add(1);
        events_.notify_all();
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

    // Joins the run just published, if a seat is left.
    void join()
    {
        busy_.fetch_add(1);
        int32_t seats = seats_.load();
        while (seats > 0 && !seats_.compare_exchange_weak(seats, seats - 1)) {
        }
        if (seats > 0)
            runItems(*item_, count_);
        if (busy_.fetch_sub(1) == 1 && callerWaiting_.load()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
            }
            idle_.notify_all();
        }
    }

    void work()
    {
        insideRun = true;
        uint64_t seenRun = 0;
        uint64_t seenHold = 0;
        bool maySpin = false; // no spin ran out since the last run or hold began
        for (;;) {
            if (stopping_.load())
                return;
            if (const uint64_t hold = holds_.load(); hold != seenHold) {
                seenHold = hold;
                maySpin = true;
            }
            if (const uint64_t run = generation_.load(); run != seenRun) {
                seenRun = run;
                maySpin = true;
                join();
                continue;
            }
            if (maySpin && held_.load()) {
                maySpin = spinUntil([&] {
                    return generation_.load(std::memory_order_relaxed) != seenRun
                        || !held_.load(std::memory_order_relaxed) || stopping_.load(std::memory_order_relaxed);
                });
                continue;
            }
            const uint32_t seen = events_.load();
            if (!stopping_.load() && generation_.load() == seenRun && holds_.load() == seenHold)
                events_.wait(seen);
        }
    }

    std::mutex jobMutex_; // one press or run at a time
    std::vector<std::thread> threads_; // changed by the holder of jobMutex_
    // The run: written before seats_ is opened, read by a worker holding a seat.
    const std::function<void(int32_t)>* item_ = nullptr;
    int32_t count_ = 0;
    std::atomic<int32_t> next_{0};
    std::atomic<int32_t> seats_{0};
    std::atomic<int32_t> busy_{0};
    std::atomic<uint64_t> generation_{0}; // runs published
    std::atomic<uint64_t> holds_{0};      // holds taken
    std::atomic<bool> held_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> events_{0};
    std::atomic<bool> callerWaiting_{false};
    std::mutex mutex_; // the caller's sleep, error_
    std::condition_variable idle_;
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
