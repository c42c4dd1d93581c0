// The macro knob bar: all six Chords knobs as the bar starts, then each
// layer's bar as the editor shows it (only the knobs it keeps visible, values
// from sample settings, one change waiting for Apply), on the loop view's plate.

#include "plugin/LayerParams.h"
#include "plugin/SongSettings.h"
#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/MacroKnobs.h"
#include "ui/toolkit/Palette.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::LayerId;
using qv::gallery::Board;

class Plate final : public juce::Component {
public:
    // Paints the loop view's plate colour behind the bars.
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(palette::plate)); }
};

// With ownerView false, the bar gets only showLayer and keeps its starting values and visibility,
// the "start" row. Otherwise every knob is set from sample settings and hidden where
// macroKnobShown says so. A pendingKnob of -1 marks none as waiting.
std::unique_ptr<MacroKnobBar> makeBar(LayerId layer, bool ownerView, int pendingKnob)
{
    auto bar = std::make_unique<MacroKnobBar>();
    bar->showLayer(layer);
    if (!ownerView)
        return bar;
    qv::builder::LayerParams params;
    params.bass.octave = -1;
    params.bass.slide = true;
    params.chords.style = qv::theory::kVoicingDrop2;
    params.chords.octave = 1;
    params.arp.octaves = 2;
    params.arp.direction = qv::gen::ArpDirection::UpDown;
    params.arp.skipProb = 0.15;
    params.melody.contour = qv::gen::MelodyContour::Wave;
    params.melody.hookLength = 4;
    params.melodyPost.counter = true;
    params.melodyPost.counterInterval = qv::gen::CounterInterval::Sixths;
    params.melodyPost.ornamentAmount = 0.35;
    qv::SongSettings song;
    song.simplicity = 0.3;
    // updating is held true around the writes, alongside dontSendNotification, so the bar does not
    // take these values as user edits.
    bar->updating = true;
    for (int k = 0; k < kMacroKnobCount; ++k) {
        auto& knob = bar->knobs[static_cast<std::size_t>(k)];
        // Each value goes through two steps: macroKnobPosition reads it from the layer params and
        // song settings, and macroKnobValue turns that position into the knob's value.
        knob.setValue(macroKnobValue(layer, k, macroKnobPosition(layer, k, params, song)), juce::dontSendNotification);
        knob.setVisible(macroKnobShown(layer, k));
    }
    bar->updating = false;
    // pendingKnob is used as an index unchecked, so it must be below kMacroKnobCount.
    if (pendingKnob >= 0)
        bar->pending[static_cast<std::size_t>(pendingKnob)] = true;
    return bar;
}

} // namespace

QV_GALLERY_SCENE(macroKnobs, "macro_knobs", 620, 520)
{
    auto board = std::make_unique<Board>();
    // Added first so it lies under the bars. Its 520 px height covers five rows of 104.
    board->add(std::make_unique<Plate>(), {90, 0, 530, 520});
    board->caption("start", 8, 40, 80);
    board->add(makeBar(LayerId::Chords, false, -1), {90, 0, 500, 104});
    const char* names[] = {"Bass", "Chords", "Arp", "Melody"};
    // The knob waiting for Apply in each layer's row: Arp's -1 leaves none.
    const int pendingKnob[] = {2, 1, -1, 4};
    for (int l = 0; l < 4; ++l) {
        const int y = 104 + l * 104;
        board->caption(names[l], 8, y + 40, 80);
        // The cast takes LayerId values 0 to 3 in the same order as names: Bass, Chords, Arp,
        // Melody. The rows step 104 px, so the Bass row starts at 104, right under the start row.
        board->add(makeBar(static_cast<LayerId>(l), true, pendingKnob[l]), {90, y, 500, 104});
    }
    return board;
}
