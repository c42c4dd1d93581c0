/*
 * Lists the layers a pending Follow would re-fit: the four layers in build order, minus the edited
 * and excluded ones, or none when nothing is pending.
 */
#include "compose/FollowTarget.h"

namespace qv::engine {

FollowerLayers FollowTarget::followerLayers(const std::array<bool, kNumLayers>& excluded) const
{
    FollowerLayers out;
    if (!pending)
        return out;
    for (const LayerId layer : {LayerId::Chords, LayerId::Bass, LayerId::Arp, LayerId::Melody}) {
        const auto l = static_cast<size_t>(layerIndex(layer));
        if (l != editedLayer && !excluded[l])
            out.layers[static_cast<size_t>(out.count++)] = layer;
    }
    return out;
}

} // namespace qv::engine
