#pragma once

// The row of tweak knobs under the macro knobs: velocity level, dynamics,
// gate, nudge, transpose, humanize and, for Chords, strum time and direction.
// A tweak reshapes the current layer's existing notes. The knobs work in
// display units (percent, semitones, milliseconds); the row reports in the
// units of the layer's stored tweak, each gesture bracketed by a begin and an
// end report so that the owner can make one undo step of it.

#include "plugin/LayerId.h"
#include "plugin/LayerTweak.h"
#include "ui/toolkit/Knob.h"
#include "ui/toolkit/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qv::ui {

// The knobs in row order.
enum class TweakKnob : int { Level = 0, Dynamics = 1, Gate = 2, Nudge = 3, Transpose = 4, Humanize = 5, Strum = 6 };
inline constexpr int tweakKnobCount = 7;
constexpr std::size_t knobIndex(TweakKnob knob) { return static_cast<std::size_t>(knob); }

// One knob of the row: caption, range (interval 1), unit text, default (also
// the double-click value), whether the stored tweak holds the knob value / 100,
// and its tooltip.
struct TweakKnobSpec {
    const char* caption;
    double minimum;
    double maximum;
    const char* unit;
    double defaultValue;
    bool percent;
    const char* tooltip;
};
extern const std::array<TweakKnobSpec, tweakKnobCount> tweakKnobSpecs;

// The stored tweak's value for a knob value: / 100 for the percent knobs.
double tweakValueOfKnob(TweakKnob knob, double knobValue);

// The strum direction of a selector entry: 2 Down, 3 Rnd, anything else Up.
editor::TweakStrumDir strumDirOfEntry(int entry);

// Width of the strum direction stack: "Down" at its full size fits between
// the round ends of its pill.
inline constexpr int strumDirWidth = 40;

class TweakRow : public juce::Component {
public:
    TweakRow();
    ~TweakRow() override;

    // Every knob's value arc in the colour of `layer`; repaints the knobs.
    void applyLayerColour();

    // Knobs of 72 x 80 from x 4, 6 px apart, vertically centred for a height
    // of 88: Dynamics, Gate, Nudge, Transpose, and Strum with the direction
    // stack over its right part for Chords. Level and Humanize stay hidden.
    void resized() override;

    std::function<void(LayerId)> onTweakBegin;
    std::function<void(LayerId, TweakKnob, double)> onTweakChanged;
    std::function<void(LayerId)> onTweakEnd;
    std::function<void(LayerId, editor::TweakStrumDir)> onStrumDirChanged;

    LayerId layer = LayerId::Chords; // written by the owner
    std::array<Knob, tweakKnobCount> knobs; // indexed by knobIndex
    Knob& knob(TweakKnob which) { return knobs[knobIndex(which)]; }
    StrumDirStack strumDir;
    bool updating = false; // set by the owner while it writes values: nothing is reported
    bool dragging = false; // between a knob's drag start and drag end

private:
    void knobValueChanged(TweakKnob knob);
    void dragStarted();
    void dragEnded();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TweakRow)
};

} // namespace qv::ui
