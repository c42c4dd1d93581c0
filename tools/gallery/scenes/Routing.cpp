// The routing panel (default, with shared channels and mixed mute and solo,
// squeezed) and the layer strip (expanded with MPE and keep rhythm on, a
// narrower one, collapsed).

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/LayerStrip.h"
#include "ui/layer_panels/RoutingPanel.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// Copies the state into the panel and then calls refresh, so the controls show this routing rather
// than the panel's initial one.
std::unique_ptr<RoutingPanel> routingPanel(const RoutingState& routing)
{
    auto panel = std::make_unique<RoutingPanel>();
    panel->routing = routing;
    panel->refresh();
    return panel;
}

// Each array has one entry per layer. Channel {1, 1, 2, 2} puts the first two layers on channel 1
// and the last two on channel 2. Index 1 is muted and indices 0 and 3 are soloed, which the
// caption reads as Chords muted and Bass and Melody soloed.
RoutingState sharedRouting()
{
    RoutingState routing;
    routing.channel = {1, 1, 2, 2};
    routing.mute = {false, true, false, false};
    routing.solo = {true, false, false, true};
    return routing;
}

} // namespace

QV_GALLERY_SCENE(routing, "routing", 1140, 730)
{
    auto board = std::make_unique<Board>();
    board->caption("routing panel", 20, 4);
    // An empty brace list passes a default-constructed RoutingState.
    board->add(routingPanel({}), {20, 24, 300, 236});
    board->caption("shared, Bass + Melody soloed, Chords muted", 20, 272, 300);
    board->add(routingPanel(sharedRouting()), {20, 292, 300, 236});
    board->caption("squeezed 240 x 150", 20, 540, 200);
    board->add(routingPanel(sharedRouting()), {20, 560, 240, 150});

    board->caption("layer strip: MPE on, keep rhythm, shared", 340, 4, 300);
    // Every field is set before the two refresh calls, so the strip's controls pick up the
    // routing, the MPE state with 7 members and the regenerate options together.
    auto strip = std::make_unique<LayerStrip>();
    strip->routing = sharedRouting();
    strip->bend.mpe = true;
    strip->bend.mpeMembers = 7;
    strip->options.keepRhythm = true;
    strip->options.density = 0.5;
    strip->refreshRouting();
    strip->refreshRegenerateOptions();
    board->add(std::move(strip), {340, 24, 389, 520});

    board->caption("280 px, bend 24 / 5", 750, 4, 200);
    // Routing is left at its default. Only the bend ranges and the regenerate options differ from
    // a plain strip.
    auto narrow = std::make_unique<LayerStrip>();
    narrow->bend.bassRange = 24.0;
    narrow->bend.otherRange = 6.0;
    narrow->options.timing = qv::engine::DiceTiming::Triplet;
    narrow->options.keepPitch = true;
    narrow->refreshRouting();
    narrow->refreshRegenerateOptions();
    board->add(std::move(narrow), {750, 24, 280, 520});

    board->caption("collapsed", 1050, 4, 80);
    auto folded = std::make_unique<LayerStrip>();
    // Runs the collapse button's click handler directly, as a click would. This relies on the
    // strip having assigned onClick.
    folded->collapseButton.onClick();
    board->add(std::move(folded), {1050, 24, 40, 520});
    return board;
}
