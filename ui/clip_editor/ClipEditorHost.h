#pragma once

// The component that holds the clip editor of the open layer. It owns three
// panels that the editor window shows in its own layout: the melody form bar
// and the chord palette (in the loop view) and the clip bar (at the right end
// of the idea bar).
//
// First form: the host keeps what the editor window tells it (the clip it
// opens, the channel of drawn notes, the layer lock, the off state and the
// melody form state) and shows the form state in the form bar; the piano roll
// and its edit model come later.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/MidiSetup.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"
#include "ui/clip_editor/ClipBar.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/layer_panels/MelodyShapeBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace qv::ui {

class ClipEditorHost : public juce::Component {
public:
    ClipEditorHost();
    ~ClipEditorHost() override;

    void paint(juce::Graphics& g) override;

    // Opens a layer's clip: the loop's four clips, the song settings (key,
    // scale, time signature, the layer's lock), the effective tempo, the
    // layer's MIDI channel and the bend settings.
    void openClip(LayerId layer, const std::array<OptionalClip, kNumLayers>& clips, const SongSettings& settings,
                  double effectiveTempo, int channel, const engine::BendSettings& bend);

    // The transport position in beats of the clip, -1 when hidden.
    void setPlayhead(double beat);

    // The MIDI channel drawn notes get, clamped to 1..16.
    void setDefaultChannel(int channel);

    // Shows the melody form state in the form bar, editable only while a clip
    // is open and neither the clip nor its layer is locked.
    void setMelodyShape(const MelodyShapeState& state);

    MelodyShapeBar shapeBar; // the melody form bar
    ChordPalettePanel palette;
    ClipBar clipBar;
    double playhead = -1.0;

    bool clipOpen = false;            // a clip was opened; stays true once it was
    LayerId openLayer = LayerId::Chords;
    OptionalClip clip;                // the open layer's clip as it was opened
    std::int32_t key = 0;             // 0..11
    theory::ScaleId scale = 0;
    double beatsPerBar = 4.0;
    std::int32_t loopBars = 4;
    bool layerLocked = false;         // the open layer is locked in the song settings
    bool layerOff = false;            // the open layer is switched off
    double tempo = 120.0;
    double bendRange = 2.0;           // semitones of the open layer's channel
    std::int32_t defaultChannel = 1;  // of drawn notes
    MelodyShapeState shapeState;      // the form state last given

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClipEditorHost)
};

} // namespace qv::ui
