#pragma once

// The shape-bend panel: the settings of the bends written onto the selected
// notes (shape, curve, amount, length, vibrato rate and depth, and three
// toggles), gathered into a BendEditOptions record and handed to `onApply`.
// The clip editor host shows it in a call-out box at the piano roll's Shape
// bend button; the panel stays open after Apply. Message thread only.

#include "editing/BendEditOptions.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qv::ui {

class ShapeBendPanel : public juce::Component {
public:
    // The size the host gives the panel.
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 360;

    // One caption of the panel's left column.
    struct Caption {
        juce::String text;
        juce::Rectangle<int> area;
        bool enabled = true;
    };

    ShapeBendPanel();

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The boxes and the mod-wheel toggle enabled for the chosen shape, laid
    // out again and repainted.
    void updateEnablement();

    // The record the boxes, toggles, tempo and bend range stand for.
    editor::BendEditOptions options() const;

    // The title and the captions as paint sets them.
    std::vector<TextLine> textLines() const;

    std::function<void(const editor::BendEditOptions&)> onApply;
    double tempo = 120.0;    // written by the host before it shows the panel
    double bendRange = 2.0;  // semitones

    juce::ComboBox shapeBox;
    juce::ComboBox curveBox;
    juce::ComboBox amountBox;
    juce::ComboBox lengthBox;
    juce::ComboBox rateBox;
    juce::ComboBox depthBox;
    juce::TextButton resetButton{"Reset at note end"};
    juce::TextButton mpeButton{"Own channel per note (MPE)"};
    juce::TextButton modWheelButton{"Vibrato as mod wheel"};
    juce::TextButton applyButton{"Apply"};

    juce::Rectangle<int> titleArea;
    std::vector<Caption> captions;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ShapeBendPanel)
};

// A safe pointer to an open call-out box that dismisses the box when it goes,
// and takes the owner's look-and-feel off the box and its content first (the
// box closes later, when the owner may be gone).
class DismissingCallOut {
public:
    DismissingCallOut() = default;
    ~DismissingCallOut() { dismiss(); }

    // Keeps the box; a box kept before is dismissed.
    void keep(juce::CallOutBox& box);
    void dismiss();
    juce::CallOutBox* get() const { return box_.getComponent(); }

private:
    juce::Component::SafePointer<juce::CallOutBox> box_;

    JUCE_DECLARE_NON_COPYABLE(DismissingCallOut)
};

} // namespace qv::ui
