// The Part side of a group and the Hub's answer to it: the Part view's
// settings and dice, and the re-roll requests that Parts queue for the Hub.

#include "ui/shell/QuorvandelEditor.h"

#include <algorithm>

namespace qv {

void QuorvandelEditor::storePartSettings(const PartSettings& settings)
{
    PartSettings stored;
    stored.mute = settings.mute;
    stored.octave = std::clamp(settings.octave, -3, 3);
    stored.velocityPct = std::clamp(settings.velocityPct, 10, 200);
    qvProcessor.partSettings = stored;
    if (qvProcessor.role() != PluginRole::Hub)
        qvProcessor.publishLoop();
}

void QuorvandelEditor::requestPartReroll()
{
    // Nothing without a group or in the Hub role; a request beyond the
    // group's limit is dropped.
    qvProcessor.requestReroll();
}

void QuorvandelEditor::applyRerollRequests(const std::vector<engine::RerollRequest>& requests)
{
    for (const engine::RerollRequest& request : requests) {
        // They come from other instances: a layer code outside 0..3 is skipped.
        if (request.layer >= kNumLayers)
            continue;
        SongSettings settings = qvProcessor.project.settings;
        std::uint32_t& counter = settings.variation[request.layer];
        counter += static_cast<std::uint32_t>(request.delta); // wraps, never overflows
        qvProcessor.project.settings = sanitizeSongSettings(settings);
        regenerateLayer(static_cast<LayerId>(request.layer));
    }
}

} // namespace qv
