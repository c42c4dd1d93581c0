#pragma once

// Two small exclusive selectors that paint themselves as rows of pills:
//   SegmentedControl: a horizontal row of labelled segments, one selected;
//   StrumDirStack: a vertical stack of the strum directions Up, Down, Rnd.
// Both report a user's change through onChange, both follow the arrow keys,
// and both leave the meaning of the choice to their owner. Owners that show a
// stored setting write selectedId or value directly and repaint (no callback).

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class SegmentedControl : public juce::Component, public juce::SettableTooltipClient {
public:
    struct Segment {
        juce::String fullText; // shown in the tooltip
        juce::String label;    // drawn in the segment
        std::int32_t id = 0;
    };

    SegmentedControl();
    ~SegmentedControl() override;

    // The segment under an x position: the width less 2 px at each end split
    // evenly, clamped to the segments; -1 with no segments or a width of 4 px
    // or less.
    int segmentAt(float x) const;

    // The user's choice of segment `index`: nothing while disabled, for an
    // index outside the segments or for the segment already selected;
    // otherwise selects its id, repaints and calls onChange.
    void select(int index);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The segments' labels as paint sets them: 12 px bold, centred in their
    // segments less 4 px at each side, squeezed to 0.75 before an ellipsis.
    std::vector<TextLine> labelLines() const;
    // Left and right arrows (no Shift, Ctrl or Alt) move the selection one
    // segment, stopping at the ends; with nothing selected both select the
    // first segment.
    bool keyPressed(const juce::KeyPress& key) override;
    // The hovered segment's full text, then the control's own tooltip on a
    // new line when it has one.
    juce::String getTooltip() override;

    std::function<void()> onChange;
    std::vector<Segment> segments; // left to right
    std::int32_t selectedId = 0;   // no segment needs to carry it
    std::int32_t hoveredIndex = -1;

protected:
    // The painting behind paint(), with the focus ring drawn when `focused`
    // (paint passes keyboard focus and enabled).
    void paintControl(juce::Graphics& g, bool focused);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SegmentedControl)
};

class StrumDirStack : public juce::Component, public juce::SettableTooltipClient {
public:
    // Values: 1 "Up", 2 "Down", 3 "Rnd", top to bottom.
    static constexpr const char* labels[3] = {"Up", "Down", "Rnd"};

    // Takes keyboard focus from the arrow keys' owner, never from a click.
    StrumDirStack();
    ~StrumDirStack() override;

    // The row under a y position: the height less 2 px at each end split in
    // three, clamped to 0..2; -1 for a height of 4 px or less.
    int rowAt(float y) const;

    // The user's choice of row 0..2: nothing while disabled, for a row outside
    // 0..2 or the row already chosen; otherwise sets value, repaints and calls
    // onChange.
    void select(int row);

    // The three labels as paint sets them: 10 px bold, centred in their
    // pills between the pills' round ends, a pixel smaller at a time (down to
    // 8 px) when the stack is too narrow.
    std::vector<TextLine> labelLines() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // Up and down arrows (no Shift, Ctrl or Alt) choose the row above or
    // below and are consumed even at the ends.
    bool keyPressed(const juce::KeyPress& key) override;

    std::function<void()> onChange;
    std::int32_t value = 1;
    std::int32_t hoveredIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StrumDirStack)
};

} // namespace qv::ui
