#pragma once

// The main area of the editor window: the layer rail at the left edge, a top
// band of controls for the current layer (macro knobs, apply bar, tweak row,
// for Melody the quick bar, and at the right the melody shape bar or the chord
// palette), the clip editor host below it, the placeholder that covers the
// host while the current layer is switched off, and a one-line footer text.
// When the window is narrow the whole top band is scaled down as one block
// (to no less than 0.6).
//
// The owner (the editor window) writes the state of every part directly and
// lays the view out again; the view only arranges and paints.

#include "plugin/LayerId.h"
#include "ui/layer_panels/LayerOff.h"
#include "ui/layer_panels/LoopBars.h"
#include "ui/layer_panels/MacroKnobs.h"
#include "ui/layer_panels/TweakRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace qv::ui {

class LoopView : public juce::Component {
public:
    // Shows the rail and the host (neither is owned; both must outlive the view).
    LoopView(juce::Component& railComponent, juce::Component& hostComponent);
    ~LoopView() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(LayerId, int, double)> onMacroChanged; // passed on from the macro knob bar
    std::function<void()> onTurnLayerOn;                      // the placeholder's "Turn on"

    juce::Component& rail;
    juce::Component& host;
    MacroKnobBar macroBar;
    TweakRow tweakRow;
    ApplyBar applyBar;
    juce::Component* shapeBarSlot = nullptr; // melody shape bar, set by the owner, not owned
    juce::Component* paletteSlot = nullptr;  // chord palette, set by the owner, not owned
    std::int32_t topBandWidth = 0; // unscaled band width measured while the quick bar showed; 0 = not yet
    bool showShapeBar = false;     // Melody is current
    bool showPalette = false;      // Chords is current
    juce::AffineTransform bandTransform; // scale of every top-band component about (rail width, 0)
    MelodyQuickBar quickBar;
    layeroff::OffPlaceholder placeholder;
    juce::String footerText;
    juce::Rectangle<int> bandArea; // the plate behind the top band, unscaled

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoopView)
};

} // namespace qv::ui
