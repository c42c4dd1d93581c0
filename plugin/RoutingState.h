#pragma once
// MIDI routing of the four layers. Plain standard C++ (no framework code), so
// that the core and the state chunk can use it as well as the processor.

#include "plugin/LayerId.h"
#include "plugin/LayerRules.h"

#include <algorithm>
#include <array>

namespace qv::ui {

// Per layer, in LayerId order: MIDI channel (1..16), mute and solo.
struct RoutingState {
    LayerChannels channel{3, 1, 2, 4}; // Bass, Chords, Arp, Melody
    std::array<bool, kNumLayers> mute{};
    std::array<bool, kNumLayers> solo{};

    bool operator==(const RoutingState&) const = default;
};

// Whether a layer is heard by the mute and solo flags alone: while any layer
// is soloed only the soloed ones are (solo wins over mute), otherwise the
// unmuted ones.
inline bool heardByMuteSolo(const std::array<bool, kNumLayers>& mute, const std::array<bool, kNumLayers>& solo,
                            LayerId layer)
{
    const auto i = static_cast<size_t>(layerIndex(layer));
    const bool anySolo = std::any_of(solo.begin(), solo.end(), [](bool s) { return s; });
    return anySolo ? solo[i] : !mute[i];
}

} // namespace qv::ui
