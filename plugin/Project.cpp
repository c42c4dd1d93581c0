#include "plugin/Project.h"

#include <algorithm>

namespace qv {

int32_t layerChannel(const std::array<int32_t, kNumLayers>& channels, LayerId layer)
{
    return std::clamp(channels[layerIndex(layer)], 1, 16);
}

} // namespace qv
