#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

// The four layers of a loop; every per-layer array uses this order.
enum class LayerId : uint8_t { Bass = 0, Chords = 1, Arp = 2, Melody = 3 };

inline constexpr int kNumLayers = 4;

constexpr int layerIndex(LayerId id) { return static_cast<int>(id); }

// Slots of the layers in per-layer arrays.
inline constexpr size_t kBass = static_cast<size_t>(LayerId::Bass);
inline constexpr size_t kChords = static_cast<size_t>(LayerId::Chords);
inline constexpr size_t kArp = static_cast<size_t>(LayerId::Arp);
inline constexpr size_t kMelody = static_cast<size_t>(LayerId::Melody);

} // namespace qv
