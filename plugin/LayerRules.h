#pragma once
// Small rules about the four layers: their MIDI channels must stay distinct,
// and which layers a per-layer block applies to.

#include "plugin/LayerId.h"

#include <array>
#include <cstdint>

namespace qv {

// MIDI channels of the four layers in LayerId order; each is read clamped to 1..16.
using LayerChannels = std::array<int32_t, kNumLayers>;

// True when no two layers share a (clamped) channel.
bool channelsDistinct(const LayerChannels& channels);

// Gives the layer the channel (clamped to 1..16). When the channels were
// distinct, a layer already on that channel takes the layer's old channel, so
// the two swap and the channels stay distinct; otherwise only the layer changes.
LayerChannels assignLayerChannel(const LayerChannels& channels, LayerId layer, int32_t channel);

// Whether a per-layer block flag applies to the layer with this code: never to
// the Chords layer (1) nor to code 4.
bool isLockableLayer(uint8_t layerCode);

} // namespace qv
