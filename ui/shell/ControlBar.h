#pragma once

// The strip across the top of the editor window: key, scale, tempo, loop
// length, tempo sync, the plug-in's own play clock, the key-and-scale lock and
// the loop-level undo and redo. Its centre cluster sits on a dark capsule
// (`composeAnchor`) under which the editor hangs the compose dock. The bar
// only reports actions through its callbacks; the editor writes the values
// back.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class ControlBar : public juce::Component {
public:
    // An icon toggle (the play clock, the key-and-scale lock).
    class LedIconButton : public juce::Button {
    public:
        LedIconButton();

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // An icon button on an optional pill plate (Sync, undo, redo).
    class AmberButton : public juce::Button {
    public:
        AmberButton();

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // A value cell (key, scale).
    class PillCell : public juce::Component, public juce::SettableTooltipClient {
    public:
        // Replaces the shown value and repaints, only when the text differs.
        void setValueText(const juce::String& text);

        juce::String valueText;
    };

    ControlBar();
    ~ControlBar() override;

    // Shows a tempo in BPM, clamped to 20..300 (120 for a value that is not
    // a number); reports nothing.
    void setTempo(double bpm);
    // Shows a loop length in bars; reports nothing.
    void setBars(int newBars);

    std::function<void(juce::Component&)> onKeyClicked;   // the key cell, for anchoring its menu
    std::function<void(juce::Component&)> onScaleClicked; // the scale cell
    std::function<void(bool)> onPlayToggled;
    std::function<void(double)> onTempoChanged;
    std::function<void(int)> onBarsChanged;
    std::function<void(bool)> onSyncToggled;
    std::function<void(bool)> onKeyLockToggled;
    std::function<void()> onUndo;
    std::function<void()> onRedo;

    PillCell keyCell;
    PillCell scaleCell;
    AmberButton syncButton;
    LedIconButton playButton;
    LedIconButton keyLockButton;
    AmberButton undoButton;
    AmberButton redoButton;

    juce::Rectangle<float> composeAnchor; // the capsule, in bar coordinates; empty until laid out
    double tempo = 120.0;
    int bars = 4;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlBar)
};

} // namespace qv::ui
