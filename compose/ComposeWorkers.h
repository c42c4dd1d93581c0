#pragma once
// The process's compose workers: a few threads, shared by every compose run,
// that build the candidates of a round side by side. Each candidate is a pure
// function of its index, so the results land in the caller's slots in index
// order and the pick is the serial one.
//
// The threads start on the first run that asks for more than one thread,
// never before; a run is never started from the audio thread. With one core,
// with a limit of 1, or while another thread's press holds the workers, the
// items run one after another on the calling thread. Idle workers sleep.

#include <cstdint>
#include <functional>

namespace qv::engine {

// The most threads a run uses, the caller's included.
inline constexpr int32_t kMaxComposeThreads = 4;

// The cores the process may run on (its CPU affinity where the system tells
// it), at least 1.
int32_t composeCores();

// The threads a run asks for under a request's limit: the limit when it is 1
// or more, else the process's default (setComposeThreadDefault); never more
// than composeCores() or kMaxComposeThreads, at least 1.
int32_t composeThreads(int32_t limit);

// The threads of runs whose request leaves the count open (limit 0 or
// less); 0 restores the default, kMaxComposeThreads. The test programs set
// 1, so that they compose serially unless a test asks for threads.
void setComposeThreadDefault(int32_t threads);

// Keeps the workers for the calling thread while it lives: between the runs
// of one press they wait spinning for the next run (a short while at most)
// instead of asleep, so a press of several runs wakes them once, and that
// wake-up overlaps the caller's own work before its first run. Takes nothing
// with `threads` of 1 or less, or while another thread holds the workers
// (its runs are then serial). Holds nest on one thread.
class ComposeWorkersHold {
public:
    explicit ComposeWorkersHold(int32_t threads);
    ~ComposeWorkersHold();
    ComposeWorkersHold(const ComposeWorkersHold&) = delete;
    ComposeWorkersHold& operator=(const ComposeWorkersHold&) = delete;

private:
    bool held_ = false;
};

// Calls item(i) once for every i in 0..count-1 on up to `threads` threads,
// the calling thread among them, and returns when all have run. Items are
// handed out one at a time, in index order, to whichever thread is free. An
// exception thrown by an item keeps the items no thread has taken yet from
// running and is rethrown here (the first one thrown).
void runComposeItems(int32_t count, int32_t threads, const std::function<void(int32_t)>& item);

} // namespace qv::engine
