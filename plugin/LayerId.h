#pragma once
#include <cstdint>

namespace qv {

// The four layers of a loop; every per-layer array uses this order.
enum class LayerId : uint8_t { Bass = 0, Chords = 1, Arp = 2, Melody = 3 };

inline constexpr int kNumLayers = 4;

constexpr int layerIndex(LayerId id) { return static_cast<int>(id); }

} // namespace qv
