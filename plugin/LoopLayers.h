#pragma once
// The four layers of a loop with their mix flags, as loops are passed between
// publication, the compose engine and import. Copying shares the clips.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <array>

namespace qv::engine {

// One mix flag (mute, solo or off) per layer in LayerId order.
using LayerMixFlags = std::array<bool, kNumLayers>;

struct LoopLayers {
    LayerClips clips = makeEmptyLayerClips(); // LayerId order, never absent
    LayerMixFlags mute{};
    LayerMixFlags solo{};
    LayerMixFlags off{};
};

} // namespace qv::engine
