/*
 * Checks and edits the four layer channels, always comparing clamped values, and says which layer
 * codes take per-layer block flags.
 */
#include "plugin/LayerRules.h"

#include "plugin/ClipModel.h"
#include <algorithm>

namespace qv {
namespace {

} // namespace

bool channelsDistinct(const LayerChannels& channels)
{
    for (int i = 0; i < kNumLayers; ++i)
        for (int j = i + 1; j < kNumLayers; ++j)
            if (clampMidiChannel(channels[i]) == clampMidiChannel(channels[j]))
                return false;
    return true;
}

LayerChannels assignLayerChannel(const LayerChannels& channels, LayerId layer, int32_t channel)
{
    const int index = layerIndex(layer);
    const int32_t wanted = clampMidiChannel(channel);
    const int32_t old = clampMidiChannel(channels[index]);
    LayerChannels result = channels;
    // Swaps happen only from a distinct state: with {3,1,2,4}, giving Bass channel 2 moves Arp to
    // Bass's old 3, which yields {2,1,3,4}.
    if (channelsDistinct(channels))
        for (int i = 0; i < kNumLayers; ++i)
            if (i != index && clampMidiChannel(channels[i]) == wanted)
                result[i] = old;
    result[index] = wanted;
    return result;
}

bool isLockableLayer(uint8_t layerCode)
{
    return layerCode != 1 && layerCode != 4;
}

} // namespace qv
