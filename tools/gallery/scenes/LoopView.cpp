// The loop view as the editor window shows it, at the start size 1280 x 860
// and at the smallest size 1120 x 760: each layer current, and a switched-off
// Arp. The clip editor host is the real one, opened on the current layer of a
// four-bar loop in A minor; its melody shape bar and chord palette show in
// the loop view in their compact forms, as the editor window places them.
// One more Chords scene has the last chord block selected: the palette shows
// its variations, and of the compact toolbar only halving is enabled.

#include "tools/gallery/Gallery.h"
#include "plugin/ClipModel.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"
#include "ui/clip_editor/ClipEditorHost.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/LayerOff.h"
#include "ui/layer_panels/LayerRail.h"
#include "ui/layer_panels/LoopView.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace qv::ui;
using qv::LayerId;

qv::NoteEvent loopNote(double start, double length, int pitch, int velocity, int channel)
{
    qv::NoteEvent n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    n.channel = channel;
    return n;
}

// Am - F - C - G over four bars of 4/4: block chords, a bass on the roots, a
// rising arp and a melody.
std::array<qv::OptionalClip, qv::kNumLayers> fourBarLoop()
{
    const int roots[4] = {45, 41, 48, 43};
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    qv::ClipData bass, chord, arp, melody;
    for (auto* clip : {&bass, &chord, &arp, &melody})
        clip->length = 16.0;
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 4.0;
        bass.notes.push_back(loopNote(at, 1.5, roots[bar], 108, 3));
        bass.notes.push_back(loopNote(at + 1.5, 0.5, roots[bar], 84, 3));
        bass.notes.push_back(loopNote(at + 2.5, 1.0, roots[bar] + 7, 96, 3));
        for (const int pitch : chords[bar])
            chord.notes.push_back(loopNote(at, 3.75, pitch, 92, 1));
        for (int step = 0; step < 8; ++step)
            arp.notes.push_back(loopNote(at + step * 0.5, 0.45, chords[bar][step % 3] + 12 * (step / 3 % 2), 70 + step * 4, 2));
    }
    const int tune[] = {76, 74, 72, 69, 72, 74, 76, 77, 76, 72, 71, 67, 69, 71, 72, 74};
    for (int i = 0; i < 16; ++i)
        melody.notes.push_back(loopNote(i * 1.0, i % 4 == 3 ? 1.0 : 0.75, tune[i], 90 + (i % 4) * 6, 4));
    return {qv::makeClip(std::move(bass)), qv::makeClip(std::move(chord)), qv::makeClip(std::move(arp)),
            qv::makeClip(std::move(melody))};
}

// The loop view with what the editor window does on a refresh: the current
// layer's visible macro knobs, tweak row, quick bar, apply bar state, the
// right-hand part, the footer and the switched-off look.
class LoopViewScene final : public juce::Component {
public:
    LoopViewScene(LayerId current, bool off, int selectedBlock = -1)
    {
        const int layer = qv::layerIndex(current);
        rail.selectedLayer = layer;
        for (int l = 0; l < qv::kNumLayers; ++l) {
            const auto i = static_cast<std::size_t>(l);
            const bool layerOff = off && l == layer;
            rail.selectButtons[i].setToggleState(l == layer, juce::dontSendNotification);
            rail.selectButtons[i].isOff = layerOff;
            rail.powerButtons[i].setToggleState(layerOff, juce::dontSendNotification);
            for (auto* mini : {&rail.muteButtons[i], &rail.soloButtons[i], &rail.lockButtons[i]})
                mini->setEnabled(!layerOff);
        }

        addAndMakeVisible(view);
        view.shapeBarSlot = &shapeBar;
        view.paletteSlot = &chordPalette;
        view.addChildComponent(shapeBar);
        view.addChildComponent(chordPalette);
        chordPalette.setCompact();
        shapeBar.setCompact(true);
        qv::ui::MelodyShapeState shape;
        shape.letterShape[0] = qv::gen::LetterShape{};
        shape.letterShape[0]->preset = qv::gen::ShapePreset::Arch;
        shape.letterShape[0]->dir = qv::gen::ShapeDir::Up;
        shape.letterShape[0]->strength = 0.8;
        chordPalette.setKey(9, qv::theory::kScaleAeolian);

        view.quickBar.setChoices({"Off", "Mix (25 %)", "Fill (50 %)", "Whole (100 %)"},
                                 {"Off", "Light (20 %)", "Rare (35 %)", "More (60 %)", "Lots (100 %)"});
        view.quickBar.updating = true;
        view.quickBar.triplets.setValue(1.0, juce::dontSendNotification);
        view.quickBar.spice.setValue(2.0, juce::dontSendNotification);
        view.quickBar.updating = false;

        view.macroBar.showLayer(current);
        int pending = 0;
        for (int k = 0; k < kMacroKnobCount; ++k) {
            const bool shown = macroKnobShown(current, k);
            view.macroBar.knobs[static_cast<std::size_t>(k)].setVisible(shown);
            // The first shown knob of Chords waits for Apply.
            if (shown && current == LayerId::Chords && pending == 0) {
                view.macroBar.pending[static_cast<std::size_t>(k)] = true;
                ++pending;
            }
        }
        view.tweakRow.layer = current;
        view.tweakRow.applyLayerColour();
        view.quickBar.setVisible(current == LayerId::Melody);
        view.showShapeBar = current == LayerId::Melody;
        view.showPalette = current == LayerId::Chords;
        view.applyBar.layer = current;
        view.applyBar.pendingCount = pending;
        view.applyBar.applicable = !off;
        view.applyBar.refresh();
        view.applyBar.resized();
        view.footerText = juce::String::fromUTF8("A minor  ·  124 BPM  ·  4/4  ·  4 bars  ·  Am - F - C - G  ·  seed 48213");

        for (juce::Component* c : {static_cast<juce::Component*>(&view.macroBar),
                                   static_cast<juce::Component*>(&view.tweakRow),
                                   static_cast<juce::Component*>(&view.applyBar),
                                   static_cast<juce::Component*>(&view.quickBar), static_cast<juce::Component*>(&shapeBar),
                                   static_cast<juce::Component*>(&chordPalette)})
            layeroff::setOffLook(*c, off);
        // The clip editor opened on the current layer, as the editor window
        // does on every refresh.
        qv::SongSettings settings;
        settings.key = 9;
        settings.scale = qv::theory::kScaleAeolian;
        settings.loopBars = 4;
        settings.off[qv::kArp] = off;
        const int channels[qv::kNumLayers] = {3, 1, 2, 4};
        host.openClip(current, fourBarLoop(), settings, 124.0, channels[layer], {});
        host.setMelodyShape(shape);
        if (selectedBlock >= 0) {
            host.view.ruler.selection = {selectedBlock};
            host.refreshChordTools();
        }
        host.layerOff = off;
        layeroff::setOffLook(host, off);

        view.placeholder.layerName = layerDisplayName(current);
        view.placeholder.setVisible(off);
        if (off)
            view.placeholder.toFront(false);
    }

    void resized() override { view.setBounds(getLocalBounds()); }

private:
    LayerRail rail;
    ClipEditorHost host;
    MelodyShapeBar& shapeBar = host.shapeBar;
    ChordPalettePanel& chordPalette = host.palette;
    LoopView view{rail, host};
};

} // namespace

QV_GALLERY_SCENE(loopView1280Bass, "loop_view_1280_bass", 1280, 860)
{
    return std::make_unique<LoopViewScene>(LayerId::Bass, false);
}
QV_GALLERY_SCENE(loopView1280Chords, "loop_view_1280_chords", 1280, 860)
{
    return std::make_unique<LoopViewScene>(LayerId::Chords, false);
}
QV_GALLERY_SCENE(loopView1280ChordsBlock, "loop_view_1280_chords_block", 1280, 860)
{
    return std::make_unique<LoopViewScene>(LayerId::Chords, false, 3);
}
QV_GALLERY_SCENE(loopView1280Arp, "loop_view_1280_arp", 1280, 860)
{
    return std::make_unique<LoopViewScene>(LayerId::Arp, false);
}
QV_GALLERY_SCENE(loopView1280Melody, "loop_view_1280_melody", 1280, 860)
{
    return std::make_unique<LoopViewScene>(LayerId::Melody, false);
}
QV_GALLERY_SCENE(loopView1280ArpOff, "loop_view_1280_arp_off", 1280, 860)
{
    return std::make_unique<LoopViewScene>(LayerId::Arp, true);
}
QV_GALLERY_SCENE(loopView1120Bass, "loop_view_1120_bass", 1120, 760)
{
    return std::make_unique<LoopViewScene>(LayerId::Bass, false);
}
QV_GALLERY_SCENE(loopView1120Chords, "loop_view_1120_chords", 1120, 760)
{
    return std::make_unique<LoopViewScene>(LayerId::Chords, false);
}
QV_GALLERY_SCENE(loopView1120Arp, "loop_view_1120_arp", 1120, 760)
{
    return std::make_unique<LoopViewScene>(LayerId::Arp, false);
}
QV_GALLERY_SCENE(loopView1120Melody, "loop_view_1120_melody", 1120, 760)
{
    return std::make_unique<LoopViewScene>(LayerId::Melody, false);
}
QV_GALLERY_SCENE(loopView1120ArpOff, "loop_view_1120_arp_off", 1120, 760)
{
    return std::make_unique<LoopViewScene>(LayerId::Arp, true);
}
