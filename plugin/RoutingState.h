#pragma once
// MIDI routing of the four layers. Plain standard C++ (no framework code), so
// that the core and the state chunk can use it as well as the processor.

#include "plugin/LayerId.h"
#include "plugin/LayerRules.h"

#include <array>

namespace qv::ui {

// Per layer, in LayerId order: MIDI channel (1..16), mute and solo.
struct RoutingState {
    LayerChannels channel{3, 1, 2, 4}; // Bass, Chords, Arp, Melody
    std::array<bool, kNumLayers> mute{};
    std::array<bool, kNumLayers> solo{};

    bool operator==(const RoutingState&) const = default;
};

} // namespace qv::ui
