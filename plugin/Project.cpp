#include "plugin/Project.h"

#include <algorithm>

namespace qv {

int32_t layerChannel(const LayerChannels& channels, LayerId layer)
{
    return std::clamp(channels[layerIndex(layer)], 1, 16);
}

} // namespace qv
