#pragma once
// The project document: a name, the song settings, the generator parameters
// of all layers and one optional clip per layer. The processor owns one and
// takes new ones by move; copying a project shares its clips, not their notes.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "plugin/LayerRules.h"
#include "plugin/SongSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

struct Project {
    std::string name;
    SongSettings settings;
    builder::LayerParams layerParams;
    std::array<OptionalClip, kNumLayers> clips; // LayerId order, all empty in a new project
};

// True when the layer is locked, in the song settings or by its clip's lock:
// the engines leave it alone.
bool layerKept(const Project& project, std::size_t layer);

// The MIDI channel of a layer, clamped to 1..16.
int32_t layerChannel(const LayerChannels& channels, LayerId layer);

} // namespace qv
