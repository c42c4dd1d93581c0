// The loop view as the editor window shows it, at the start size 1280 x 860
// and at the smallest size 1120 x 760: each layer current, and a switched-off
// Arp. The melody shape bar and the chord palette are the real ones in their
// compact forms; the clip editor host is a stand-in.

#include "tools/gallery/Gallery.h"
#include "theory/Scales.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/LayerOff.h"
#include "ui/layer_panels/LayerRail.h"
#include "ui/layer_panels/LoopView.h"
#include "ui/layer_panels/MelodyShapeBar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::LayerId;

// A grey box with a name, standing in for a component built elsewhere.
class StandIn final : public juce::Component {
public:
    explicit StandIn(juce::String name, std::uint32_t fill, float corner) : name_(std::move(name)), fill_(fill), corner_(corner)
    {
    }
    void paint(juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat().reduced(1.0f);
        g.setColour(juce::Colour(fill_));
        g.fillRoundedRectangle(r, corner_);
        g.setColour(juce::Colour(palette::divider));
        g.drawRoundedRectangle(r, corner_, 1.0f);
        g.setColour(juce::Colour(palette::dimText));
        g.setFont(uiFont(12.0f, false));
        g.drawText(name_, getLocalBounds(), juce::Justification::centred);
    }

private:
    juce::String name_;
    std::uint32_t fill_;
    float corner_;
};

// The loop view with what the editor window does on a refresh: the current
// layer's visible macro knobs, tweak row, quick bar, apply bar state, the
// right-hand part, the footer and the switched-off look.
class LoopViewScene final : public juce::Component {
public:
    LoopViewScene(LayerId current, bool off)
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
        shapeBar.setState(shape);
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
        view.placeholder.layerName = layerDisplayName(current);
        view.placeholder.setVisible(off);
        if (off)
            view.placeholder.toFront(false);
    }

    void resized() override { view.setBounds(getLocalBounds()); }

private:
    LayerRail rail;
    StandIn host{"clip editor host (stand-in)", palette::window, 0.0f};
    MelodyShapeBar shapeBar;
    ChordPalettePanel chordPalette;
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
