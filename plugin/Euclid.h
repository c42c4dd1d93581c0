#pragma once
// Euclidean rhythms: hits spread as evenly as possible over a number of steps.

#include <cstdint>
#include <vector>

namespace qv {

// One byte per step, 1 for a hit and 0 for a rest, starting on a hit.
// steps <= 0 gives an empty pattern, hits <= 0 all rests, hits >= steps all hits.
std::vector<uint8_t> bjorklund(int32_t hits, int32_t steps);

// The same pattern rotated right by rotation steps (negative rotates left).
std::vector<uint8_t> bjorklundRotated(int32_t hits, int32_t steps, int32_t rotation);

} // namespace qv
