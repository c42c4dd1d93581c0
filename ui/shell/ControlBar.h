#pragma once

// The strip across the top of the editor window: key, scale, tempo, loop
// length, tempo sync, the plug-in's own play clock, the key-and-scale lock and
// the loop-level undo and redo, with the logo at its left. Its centre cluster
// sits on a dark capsule (`composeAnchor`) under which the editor hangs the
// compose dock. The bar only reports actions through its callbacks; the editor
// writes the values back. Message thread only.

#include "ui/shell/LogoMark.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class ControlBar : public juce::Component {
public:
    // A value cell with an optional caption before it. It draws no background;
    // it reports clicks, vertical drags, double clicks and the wheel.
    class PillCell : public juce::Component, public juce::SettableTooltipClient {
    public:
        explicit PillCell(const juce::String& caption);

        // Replaces the shown value and repaints, only when the text differs.
        void setValueText(const juce::String& text);
        // The widths of the caption column (0: no caption) and of the value
        // column; repaints when they change.
        void setColumnWidths(float captionWidth, float valueColumnWidth);
        // The caption, its 8 px gap (only with a caption) and the value.
        float preferredWidth() const;
        // Where the value column starts: after the caption and its gap.
        float valueLeft() const;
        // The caption (12 px, dim, centred-left in its column) and the value
        // (bold 13 px, centred-left after a caption, else centred, squeezed
        // down to 0.8), as the painter sets them.
        std::vector<TextLine> textLines() const;

        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        std::function<void(juce::Component&)> onClick; // a click without dragging; the cell
        std::function<void(int, bool)> onDrag;         // px moved up since the last report, Shift held
        std::function<void(float)> onWheel;            // the wheel's vertical delta
        std::function<void()> onDoubleClick;

        const juce::String label; // the caption
        juce::String valueText;
        float labelWidth = 0.0f; // 0 = no caption
        float valueWidth = 0.0f;
        int lastDragOffset = 0; // vertical drag offset at the last report
        bool dragged = false;   // a drag was reported in this gesture

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PillCell)
    };

    // An icon toggle: one icon while off, another while on.
    class LedIconButton : public juce::Button {
    public:
        LedIconButton(IconKind offKind, IconKind onKind);

        IconKind offIcon;
        IconKind onIcon;

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // An icon button, on a pill plate (style 0) or bare (style 2).
    class AmberButton : public juce::Button {
    public:
        static constexpr int platedStyle = 0;
        static constexpr int bareStyle = 2;

        AmberButton(const juce::String& buttonText, IconKind kind, int buttonStyle);

        // The plate's colour in a state: the fill colour (or the control
        // colour), lightened while hovered or pressed.
        std::uint32_t plateColour(bool highlighted, bool down) const;

        IconKind icon;
        int style;
        bool iconOnly = true;

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // The bar's body, its bottom line and the capsule; the compose dock
    // continues them under the capsule.
    static constexpr std::uint32_t bodyColour = 0xFF353246u;
    static constexpr std::uint32_t bottomLineColour = 0xFF1B1B22u;
    static constexpr std::uint32_t capsuleColour = 0xFF050507u;

    // The measures of one width class of the bar.
    struct Row {
        int margin;
        int logoWidth;
        int innerMargin;
        int spacing;
        int keyCaption, keyValue;
        int scaleValue;
        int bpmCaption, bpmValue;
        int barsCaption, barsValue;
    };
    // The row for a bar of the width.
    static const Row& rowFor(int width);

    // The loop lengths the bars menu offers, item 1 first.
    static constexpr int barChoices[5] = {1, 2, 4, 8, 16};
    // "1 bar", "2 bars", ...
    static juce::String barsText(int count);

    ControlBar();
    ~ControlBar() override;

    // Shows a tempo in BPM, clamped to 20..300 (120 for a value that is not a
    // number), with two decimals; reports nothing.
    void setTempo(double bpm);
    // Shows a loop length in bars; reports nothing.
    void setBars(int newBars);
    // Moves the tempo by delta, rounded to hundredths (halves away from zero)
    // and clamped to 20..300, then reports it; nothing for a delta of 0 or an
    // unchanged tempo.
    void nudgeTempo(double delta);

    // Opens the typed-tempo field over the BPM value with the tempo selected.
    void startTypingTempo();
    // Closes the typed-tempo field; with apply, a number of 20 or more
    // becomes the tempo (at most 300). Nothing when the field is closed.
    void commitTypedTempo(bool apply);

    // The bars menu at a cell: shown asynchronously; its items, and what a
    // result does (0 is a dismissed menu; the ticked length reports nothing).
    void showBarsMenu(juce::Component& cell);
    juce::PopupMenu buildBarsMenu() const;
    void handleBarsMenuResult(int result);

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(juce::Component&)> onKeyClicked;   // the key cell, for anchoring its menu
    std::function<void(juce::Component&)> onScaleClicked; // the scale cell
    std::function<void(bool)> onPlayToggled;
    std::function<void(double)> onTempoChanged;
    std::function<void(int)> onBarsChanged;
    std::function<void(bool)> onSyncToggled;
    std::function<void(bool)> onKeyLockToggled;
    std::function<void()> onUndo;
    std::function<void()> onRedo;

    LogoMark logo;
    PillCell keyCell;
    PillCell scaleCell;
    PillCell bpmCell;
    PillCell barsCell;
    AmberButton syncButton;
    LedIconButton playButton;
    LedIconButton keyLockButton;
    AmberButton undoButton;
    AmberButton redoButton;
    juce::TextEditor tempoEditor; // the typed tempo; shown only while typing

    juce::Rectangle<float> composeAnchor; // the capsule, in bar coordinates; empty until laid out
    double tempo = 120.0;
    int bars = 4;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlBar)
};

} // namespace qv::ui
