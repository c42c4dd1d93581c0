// The Bass settings panel shown by itself in two columns and in one, and as
// the user sees it: bound to the inspector, with one group open.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/BoundInspector.h"
#include "ui/layer_panels/BassParamsPanel.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using BassBound = qv::gallery::BoundInspector<BassParamsPanel>;

void poseBass(BassParamsPanel& panel)
{
    panel.params.style = qv::gen::BassStyle::Walking;
    panel.params.octave = -1;
    panel.params.gatePct = 85.0;
    panel.params.swing = 58.0;
    panel.params.fifthProb = 0.25;
    panel.params.slide = false; // Glide disabled
    panel.params.glideMs = 60.0;
    panel.refreshFromParams();
}

} // namespace

QV_GALLERY_SCENE(bassSettingsPanel, "bass_settings_panel", 1300, 700)
{
    auto board = std::make_unique<Board>();
    board->caption("Bass panel, 640 px: two columns (Walking, slides off)", 10, 4, 600);
    auto wide = std::make_unique<BassParamsPanel>();
    poseBass(*wide);
    board->add(std::move(wide), {10, 20, 640, 190});

    board->caption("583 px: one column (default record)", 10, 224, 600);
    board->add(std::make_unique<BassParamsPanel>(), {10, 240, 583, 250});

    board->caption("inspector, Notes open", 670, 4, 300);
    board->add(std::make_unique<BassBound>(0, "Bass", 1, &poseBass), {670, 20, 300, 660});
    board->caption("inspector, Slide open", 990, 4, 300);
    board->add(std::make_unique<BassBound>(0, "Bass", 2, &poseBass), {990, 20, 300, 660});
    return board;
}
