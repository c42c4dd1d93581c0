#pragma once

// A block of labelled rows of controls, each row laid out in one line. A row
// with a label and several controls is stacked (label above, controls below);
// a row with a label and one control puts the label on the left. A combo box
// alone in its row with 2 to 7 items and room for every item text is hidden
// and drawn by the group as a segmented strip instead (click a segment to
// select its item, with a synchronous change notification).
//
// The controls belong to the owner; the group only makes them its children
// and places them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv::ui {

class AdvancedGroup : public juce::Component {
public:
    struct Row {
        juce::String label;                    // may be empty
        std::vector<juce::Component*> controls; // not owned; may be empty
    };

    struct LabelCell {
        juce::String text;
        juce::Rectangle<int> bounds;
    };

    struct SegmentCell {
        juce::Component::SafePointer<juce::ComboBox> combo;
        juce::Rectangle<int> bounds;
    };

    // Takes the rows and makes every control visible and a child of the group.
    explicit AdvancedGroup(std::vector<Row> rows);
    // Releases the controls without deleting them.
    ~AdvancedGroup() override;

    // The (segment cell, item) pair under a point, or (-1, -1).
    std::pair<int, int> segmentAt(juce::Point<int> p) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    std::vector<Row> rows;
    std::vector<LabelCell> labelCells;     // placed by the last layout
    std::vector<SegmentCell> segmentCells; // placed by the last layout
    std::int32_t hoverRow = -1;            // segment cell under the mouse
    std::int32_t hoverItem = -1;           // item under the mouse in that cell

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdvancedGroup)
};

// The x range of item `j` of `n` in a strip starting at x with width w.
inline std::pair<int, int> segmentSpan(int x, int w, int j, int n)
{
    const int count = std::max(n, 1);
    return {x + w * j / count, x + w * (j + 1) / count};
}

} // namespace qv::ui
