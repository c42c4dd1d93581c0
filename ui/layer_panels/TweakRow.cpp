/*
 * Holds the seven knob specs, the conversion of knob values into stored tweak values, the strum
 * direction mapping, and TweakRow's set-up, reporting and layout. Each knob's drag start, drag end
 * and value change go through dragStarted, dragEnded and knobValueChanged, which call the owner's
 * begin, change and end callbacks. While `updating` is set, none of these callbacks is called.
 * resized hides Level and Humanize, and shows Strum and its direction stack only for the Chords
 * layer.
 */
#include "ui/layer_panels/TweakRow.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>

namespace qv::ui {

// Entry i configures knob i, so the order must match the TweakKnob enum; the percent entries
// (Dynamics, Gate, Nudge, Humanize) are stored divided by 100.
const std::array<TweakKnobSpec, tweakKnobCount> tweakKnobSpecs{{
    {"Level", -40, 40, "", 0, false,
     "Level: adds or removes velocity on every note of this layer (-40 .. +40). Written into the notes."},
    {"Dynamics", 20, 200, " %", 100, true,
     "Dynamics: widens (above 100 %) or flattens (below) the velocity differences around the layer's mean."},
    {"Gate", 10, 150, " %", 100, true,
     "Gate: note length as a share of the distance to the next note. Above 100 % the notes overlap (legato)."},
    {"Nudge", -50, 50, " %", 0, true,
     "Nudge: moves every note earlier / later by up to half a 1/16 (independent of the tempo)."},
    {"Transpose", -12, 12, " st", 0, false,
     "Transpose: moves the layer by semitones. It is chromatic on purpose and may leave the key."},
    {"Humanize", 0, 100, " %", 0, true,
     "Humanize: small timing, length and velocity differences, written into the notes (and removable)."},
    {"Strum", 0, 200, " ms", 0, false,
     "Strum: spreads the notes of each chord over this time. It is baked at the current tempo; a later BPM "
     "change does not re-strum."},
}};

// Example: Gate at 150 becomes 1.5 and Transpose at -3 stays -3; an index outside the table passes
// the value through unchanged.
double tweakValueOfKnob(TweakKnob knob, double knobValue)
{
    const std::size_t i = knobIndex(knob);
    const bool percent = i < tweakKnobSpecs.size() && tweakKnobSpecs[i].percent;
    return percent ? knobValue / 100.0 : knobValue;
}

// Only entries 2 and 3 are named; 1 and every other value fall through to Up.
editor::TweakStrumDir strumDirOfEntry(int entry)
{
    if (entry == 2)
        return editor::TweakStrumDir::Down;
    if (entry == 3)
        return editor::TweakStrumDir::Random;
    return editor::TweakStrumDir::Up;
}

// Each knob is built with its spec's caption, one per TweakKnob in enum order.
TweakRow::TweakRow()
    : knobs{{Knob(tweakKnobSpecs[0].caption), Knob(tweakKnobSpecs[1].caption), Knob(tweakKnobSpecs[2].caption),
             Knob(tweakKnobSpecs[3].caption), Knob(tweakKnobSpecs[4].caption), Knob(tweakKnobSpecs[5].caption),
             Knob(tweakKnobSpecs[6].caption)}}
{
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        const TweakKnobSpec& spec = tweakKnobSpecs[i];
        Knob& knob = knobs[i];
        knob.setRange(spec.minimum, spec.maximum, 1.0);
        knob.setTextValueSuffix(spec.unit);
        knob.setNumDecimalPlacesToDisplay(0);
        // Double-click, or Alt-click, returns the knob to its spec default.
        knob.setDoubleClickReturnValue(true, spec.defaultValue, juce::ModifierKeys::altModifier);
        // Without a notification, so setting the defaults reports nothing to the owner.
        knob.setValue(spec.defaultValue, juce::dontSendNotification);
        knob.setTooltip(spec.tooltip);
        knob.onDragStart = [this] { dragStarted(); };
        knob.onDragEnd = [this] { dragEnded(); };
        // The captured index turns back into the TweakKnob that changed.
        knob.onValueChange = [this, i] { knobValueChanged(static_cast<TweakKnob>(i)); };
        addAndMakeVisible(knob);
    }
    strumDir.setTooltip(
        "Strum direction: Up = lowest note first, Down = highest first, Rnd = fixed shuffle per chord.");
    // A direction change is a single report, with no begin/end bracket around it.
    strumDir.onChange = [this] {
        if (!updating && onStrumDirChanged)
            onStrumDirChanged(layer, strumDirOfEntry(strumDir.value));
    };
    addAndMakeVisible(strumDir);
    // Colours the knobs for the initial layer; reads `layer`, so it must run again after the owner
    // writes that field.
    applyLayerColour();
}

TweakRow::~TweakRow() = default;

void TweakRow::applyLayerColour()
{
    // std::min keeps the index within the first four layer colours.
    const juce::Colour colour(palette::layerColours[std::min(static_cast<int>(layer), 3)]);
    for (Knob& knob : knobs) {
        knob.accent = colour;
        knob.repaint();
    }
}

void TweakRow::dragStarted()
{
    // Set even while updating, so a drag started during an owner write is still tracked until its
    // end.
    dragging = true;
    if (!updating && onTweakBegin)
        onTweakBegin(layer);
}

void TweakRow::dragEnded()
{
    dragging = false;
    if (!updating && onTweakEnd)
        onTweakEnd(layer);
}

void TweakRow::knobValueChanged(TweakKnob which)
{
    if (updating)
        return;
    const double value = tweakValueOfKnob(which, knob(which).getValue());
    // Inside a drag, only the change is reported; the begin and end come from the drag callbacks.
    if (dragging) {
        if (onTweakChanged)
            onTweakChanged(layer, which, value);
        return;
    }
    // A change outside a drag (wheel, keys) is a whole gesture of its own.
    if (onTweakBegin)
        onTweakBegin(layer);
    if (onTweakChanged)
        onTweakChanged(layer, which, value);
    if (onTweakEnd)
        onTweakEnd(layer);
}

void TweakRow::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // The room left for knobs after 4 px on each side; widths and gaps are taken from it in turn.
    int free = std::max(width - 8, 0);
    int x = 4;
    // For heights up to 88, y stays 4; at height 100, e is 12 and y is 10, which centres the 80 px
    // knobs.
    const int e = height > 8 ? height - 88 : -80;
    const int y = std::max(e / 2, 0) + 4;
    const bool chords = layer == LayerId::Chords;

    for (std::size_t i = 0; i < knobs.size(); ++i) {
        Knob& knob = knobs[i];
        const auto which = static_cast<TweakKnob>(i);
        const bool shown = which != TweakKnob::Level && which != TweakKnob::Humanize
                           && (which != TweakKnob::Strum || chords);
        knob.setVisible(shown);
        if (!shown)
            continue;
        // Knobs shrink once the room runs out: at width 300 with Chords, free 292 gives four knobs
        // 72, 72, 72 and 58 wide, and Strum gets width 0.
        const int w = std::min(free, 72);
        knob.setBounds(x, y, w, 80);
        const int gap = std::min(free - w, 6);
        x += w + gap;
        free -= w + gap;
    }

    strumDir.setVisible(chords);
    if (chords) {
        // The stack starts 10 px left of the Strum knob's right edge and is strumDirWidth wide, so
        // it overlaps the knob's right part and extends beyond it.
        const juce::Rectangle<int> strum = knob(TweakKnob::Strum).getBounds();
        // Wide enough for "Down" at its full size clear of the pill's ends.
        strumDir.setBounds(strum.getRight() - 10, strum.getY() + 3, strumDirWidth, 42);
    }
    repaint();
}

} // namespace qv::ui
