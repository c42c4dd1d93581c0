#pragma once
// The process's compose workers: a few threads, shared by every compose run,
// that build the candidates of a round side by side. Each candidate is a pure
// function of its index, so the results land in the caller's slots in index
// order and the pick is the serial one.
//
// The threads start on the first run that asks for more than one thread,
// never before; a run is never started from the audio thread. With one core,
// with a limit of 1, or while another run holds the workers, the items run
// one after another on the calling thread.

#include <cstdint>
#include <functional>

namespace qv::engine {

// The most threads a run uses, the caller's included.
inline constexpr int32_t kMaxComposeThreads = 4;

// The threads a run asks for under a request's limit: the limit when it is 1
// or more, else kMaxComposeThreads; never more than the machine's cores, at
// least 1.
int32_t composeThreads(int32_t limit);

// Calls item(i) once for every i in 0..count-1 on up to `threads` threads,
// the calling thread among them, and returns when all have run. An
// exception thrown by an item keeps the items no thread has taken yet from
// running and is rethrown here (the first one thrown).
void runComposeItems(int32_t count, int32_t threads, const std::function<void(int32_t)>& item);

} // namespace qv::engine
