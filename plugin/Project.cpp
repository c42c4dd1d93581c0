#include "plugin/Project.h"

#include "plugin/ClipModel.h"
#include <algorithm>

namespace qv {

int32_t layerChannel(const LayerChannels& channels, LayerId layer)
{
    return clampMidiChannel(channels[layerIndex(layer)]);
}

} // namespace qv
