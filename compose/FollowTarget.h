#pragma once
// The editor's pending Follow: which layer the user edited, whether Follow
// waits to run, and the layers it would re-fit. A plain value with no engine
// behind it, so the window can hold one without the Follow engine's headers.

#include "plugin/LayerId.h"

#include <array>
#include <cstdint>

namespace qv::engine {

// The layers a pending Follow would change.
struct FollowerLayers {
    std::array<LayerId, kNumLayers> layers{};
    int32_t count = 0;
};

// What the editor keeps about Follow between edits: a plain value, copied whole.
struct FollowTarget {
    bool liveFollow = false;    // copy of the live-Follow setting: Follow runs by itself after an edit
    bool pending = false;       // an edit waits to be followed
    bool mouseHeld = false;     // a mouse button was down at the last check while an edit was pending
    uint8_t editedLayer = 3;    // LayerId, Melody at first
    int32_t editCount = 0;      // edits recorded since the loop last changed as a whole
    double lastEditMs = 0.0;    // high-resolution millisecond time of the last edit, or of the release after it

    // Chords, Bass, Arp, Melody in that order, without the edited layer and
    // the excluded ones; none when no Follow is pending.
    FollowerLayers followerLayers(const std::array<bool, kNumLayers>& excluded) const;
};

} // namespace qv::engine
