#pragma once

// The six macro knobs of each layer: coarse, musical controls over one or two
// fields of the layer's generator parameters (or, for the chords' "Rich", of
// the song settings). The free functions hold the table of the 24 knobs and
// the mapping between a knob position (0..1) and the fields, both ways;
// MacroKnobBar shows the knobs of one layer.

#include "plugin/ChordParams.h"
#include "plugin/LayerId.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qv {
struct SongSettings;
namespace builder {
struct LayerParams;
}
} // namespace qv

namespace qv::ui {

inline constexpr int kMacroKnobCount = 6;

struct MacroKnobSpec {
    std::string_view name;
    int32_t steps = 0; // number of discrete steps; 0 = continuous
};

// What the owner does after writing a knob's fields.
enum class MacroEffect : int { Direct = 0, WaitForApply = 1, Regenerate = 2 };

// Knob k (0..5) of a layer; layers other than Bass, Chords and Arp give the
// Melody knobs. A k outside 0..5 gives an empty name and no steps.
MacroKnobSpec macroKnobSpec(LayerId layer, int k);

// The label of step s, or an empty text for a knob of fewer than 2 steps or
// an s outside 0 .. steps - 1.
std::string_view macroStepLabel(LayerId layer, int k, int s);

// The knob's effect class; Direct for k outside 0..5.
MacroEffect macroKnobEffect(LayerId layer, int k);

// The knob's tooltip; empty for k outside 0..5.
std::string_view macroKnobTooltip(LayerId layer, int k);

// Whether the editor shows the knob: its effect is not Regenerate and its
// name is neither "Gate" nor "Level".
bool macroKnobShown(LayerId layer, int k);

// The position (0..1) the knob shows for these records: step / (steps - 1)
// for a stepped knob. 0 for k outside 0..5.
double macroKnobPosition(LayerId layer, int k, const builder::LayerParams& params, const SongSettings& song);

// The knob value of a position: for a stepped knob (steps - 1) x position
// rounded to the nearest step (halves away from zero), else the position.
double macroKnobValue(LayerId layer, int k, double position);

// Writes the fields knob k stands for from a reported position (limited to
// 0..1 first; a stepped knob takes step trunc((steps - 1) x p + 0.5)). The
// chords' "Rich" writes the song's simplicity, passed through the song
// settings sanitiser. A k outside 0..5 changes nothing.
void applyMacroKnob(LayerId layer, int k, double position, builder::LayerParams& params, SongSettings& song);

// The velocity of a "Level" position: trunc(clamp(p, 0, 1) x 107 + 20 + 0.5), 20..127.
int32_t macroLevelToVelocity(double position);

// The hits of named groove i (0..7) of the chords' "Pattern" knob, parsed
// from the chord-rhythm library row of that name; empty for any other i or a
// name the library lacks.
const std::vector<gen::ChordHit>& namedGrooveRhythm(int i);

// The row of six knobs of the current layer, at the top left of the loop view.
class MacroKnobBar final : public juce::Component {
public:
    MacroKnobBar();
    ~MacroKnobBar() override;

    // Rebuilds the six knobs for a layer: captions, accents, steps or a
    // percent range, tooltips and reset positions. Knob reports are dropped
    // meanwhile.
    void showLayer(LayerId newLayer);

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    std::function<void()> onLayoutChanged;                    // the set of visible knobs changed
    std::function<void(LayerId, int, double)> onMacroChanged; // layer, knob, position 0..1
    std::array<Knob, kMacroKnobCount> knobs{Knob{{}}, Knob{{}}, Knob{{}}, Knob{{}}, Knob{{}}, Knob{{}}};
    std::array<bool, kMacroKnobCount> pending{}; // a change waits for Apply; written by the owner
    LayerId layer = LayerId::Chords;
    bool updating = false; // knob reports are dropped while set

private:
    void knobMoved(int k);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MacroKnobBar)
};

} // namespace qv::ui
