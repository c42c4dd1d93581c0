// The Arp and Chords settings panels shown by themselves, and as the user sees
// them: bound to the inspector, with one group open.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/BoundInspector.h"
#include "plugin/LayerId.h"
#include "ui/layer_panels/ArpParamsPanel.h"
#include "ui/layer_panels/ChordParamsPanel.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// A library pattern's step order, an eighth-triplet rate and the bass left out.
void poseArp(ArpParamsPanel& panel)
{
    // Sets the record directly, then refreshFromParams pushes it into the panel's controls.
    // Without that call, the controls would still show the defaults.
    auto& p = panel.params;
    p.direction = qv::gen::ArpDirection::Pattern;
    p.rate = qv::gen::ArpRate{8, qv::gen::RateModifier::Triplet};
    p.octaves = 2;
    p.gatePct = 80.0;
    p.ratchet = 2;
    p.swing = 58.0;
    p.skipProb = 0.1;
    p.syncReset = qv::gen::ArpSyncReset::Bar;
    p.useBass = false;
    panel.refreshFromParams(true);
}

// A custom rhythm from a library pattern, drop-2 voicings an octave down.
void poseChords(ChordParamsPanel& panel)
{
    auto& p = panel.params;
    p.style = qv::theory::kVoicingDrop2;
    p.leading = qv::gen::VoiceLeading::Strict;
    p.rhythm = qv::gen::ChordRhythm::Custom;
    // Two custom rhythm entries, each with three values.
    p.custom = {{0.0, 1.5, 1.0}, {1.5, 2.5, 0.9}};
    p.gatePct = 90.0;
    p.octave = -1;
    panel.refreshFromParams(true);
}

// Builds a panel and poses it before handing it out, so the board receives an already-posed
// component.
template <typename Panel>
std::unique_ptr<Panel> posed(void (*pose)(Panel&))
{
    auto panel = std::make_unique<Panel>();
    pose(*panel);
    return panel;
}

} // namespace

// Left column: a posed panel at 640 px and a default one at 583 px. Right: two inspectors, 300 px
// wide and 720 tall. Each caption sits 16 px above its component.
QV_GALLERY_SCENE(arpSettingsPanel, "arp_settings_panel", 1300, 760)
{
    using Bound = qv::gallery::BoundInspector<ArpParamsPanel>;
    auto board = std::make_unique<Board>();
    board->caption("Arp panel, 640 px: two columns (Pattern kept, bass off)", 10, 4, 600);
    board->add(posed(&poseArp), {10, 20, 640, 210});

    board->caption("583 px: one column (default record)", 10, 244, 600);
    // Default-constructed and never posed: the default record at the narrower width.
    board->add(std::make_unique<ArpParamsPanel>(), {10, 260, 583, 310});

    board->caption("inspector, Pattern open", 670, 4, 300);
    // The third argument is the inspector's open group index (0 here, 2 in the next one). Passing
    // poseArp again means the hidden panel bound to the inspector carries the same posed values.
    board->add(std::make_unique<Bound>(qv::kArp, "Arp", 0, &poseArp), {670, 20, 300, 720});
    board->caption("inspector, Follow open", 990, 4, 300);
    board->add(std::make_unique<Bound>(qv::kArp, "Arp", 2, &poseArp), {990, 20, 300, 720});
    return board;
}

QV_GALLERY_SCENE(chordsSettingsPanel, "chords_settings_panel", 1300, 620)
{
    using Bound = qv::gallery::BoundInspector<ChordParamsPanel>;
    auto board = std::make_unique<Board>();
    board->caption("Chords panel, 640 px: rows in the first column (Custom kept)", 10, 4, 600);
    board->add(posed(&poseChords), {10, 20, 640, 130});

    board->caption("583 px: one column (default record)", 10, 164, 600);
    board->add(std::make_unique<ChordParamsPanel>(), {10, 180, 583, 130});

    board->caption("inspector, Voicing open", 670, 4, 300);
    // The Chords inspectors open groups 0 and 1. Their height is 580 to fit the 620 px scene.
    board->add(std::make_unique<Bound>(qv::kChords, "Chords", 0, &poseChords), {670, 20, 300, 580});
    board->caption("inspector, Rhythm open", 990, 4, 300);
    board->add(std::make_unique<Bound>(qv::kChords, "Chords", 1, &poseChords), {990, 20, 300, 580});
    return board;
}
