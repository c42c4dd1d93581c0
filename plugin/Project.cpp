/*
 * Per-layer lookups over a project: the lock test and the MIDI channel clamped to 1..16.
 */
#include "plugin/Project.h"

#include "plugin/ClipModel.h"
#include <algorithm>

namespace qv {

bool layerKept(const Project& project, std::size_t layer)
{
    const OptionalClip& clip = project.clips[layer];
    // Without a clip, only the settings lock keeps the layer.
    return project.settings.layerLocks[layer] || (clip && (*clip)->locked);
}

int32_t layerChannel(const LayerChannels& channels, LayerId layer)
{
    return clampMidiChannel(channels[layerIndex(layer)]);
}

} // namespace qv
