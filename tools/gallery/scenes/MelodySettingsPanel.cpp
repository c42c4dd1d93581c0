// The Melody settings panel shown by itself in two columns and in one, and as
// the user sees it: bound to the inspector, with one group open.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/BoundInspector.h"
#include "ui/layer_panels/MelodyParamsPanel.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using MelodyBound = qv::gallery::BoundInspector<MelodyParamsPanel>;

// Follows chords and scale, an explicit range (lead octave disabled),
// ornaments on, a counter line in sixths, Fill triplets.
void poseMelody(MelodyParamsPanel& panel)
{
    auto& m = panel.params;
    m.style = qv::gen::MelodyStyle::PopVocal;
    m.form = qv::gen::MelodyForm::ABAC;
    m.contour = qv::gen::MelodyContour::Wave;
    m.rangeLow = 64;
    m.rangeHigh = 84;
    m.hookLength = 4;
    m.harmony.follow = qv::gen::HarmonyFollow::Both;
    m.harmony.chordBias = 0.75;
    m.rhythmA.triplets = 0.5;
    auto& p = panel.postParams;
    p.ornamentAmount = 0.25;
    p.trill = false;
    p.vibratoAmount = 0.5;
    p.counter = true;
    p.counterInterval = qv::gen::CounterInterval::Sixths;
    panel.refreshFromParams();
}

} // namespace

QV_GALLERY_SCENE(melodySettingsPanel, "melody_settings_panel", 1240, 1000)
{
    auto board = std::make_unique<Board>();
    board->caption("Melody panel, 600 x 420: two columns (Both, ornaments 25 %, explicit range)", 10, 4, 600);
    auto wide = std::make_unique<MelodyParamsPanel>();
    poseMelody(*wide);
    board->add(std::move(wide), {10, 20, 600, 420});

    board->caption("560 px: one column (default records)", 10, 454, 600);
    board->add(std::make_unique<MelodyParamsPanel>(), {10, 470, 560, 520});

    board->caption("inspector, Range open", 620, 4, 300);
    board->add(std::make_unique<MelodyBound>(3, "Melody", 3, &poseMelody), {620, 20, 300, 700});
    board->caption("inspector, Layers open", 930, 4, 300);
    board->add(std::make_unique<MelodyBound>(3, "Melody", 4, &poseMelody), {930, 20, 300, 700});
    return board;
}
