#pragma once
// The four layers of a loop with their mix flags, as loops are passed between
// publication, the compose engine and import. Copying shares the clips.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <array>

namespace qv::engine {

struct LoopLayers {
    LayerClips clips = makeEmptyLayerClips(); // LayerId order, never absent
    std::array<bool, kNumLayers> mute{};
    std::array<bool, kNumLayers> solo{};
    std::array<bool, kNumLayers> off{};
};

} // namespace qv::engine
