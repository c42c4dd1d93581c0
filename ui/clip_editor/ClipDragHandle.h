#pragma once

// The drag-out handle of the clip bar: a violet pill that lights up under the
// mouse and, once the mouse has moved more than 4 px from where it went down,
// makes one drag attempt per gesture: it asks for the payload, has its glue
// write the file and start the external drag, and reports the outcome.

#include "ui/clip_editor/DragDropGlue.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv::ui {

class ClipDragHandle : public juce::Component, public juce::SettableTooltipClient {
public:
    // The whole MIDI file and its name (UTF-8). Empty: no bytes, no name.
    struct Payload {
        std::vector<std::uint8_t> bytes;
        std::string fileName;
    };

    ClipDragHandle();
    ~ClipDragHandle() override;

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    // The plate's colour for the current state.
    std::uint32_t plateColour() const;
    // Where the icon and the label begin: centred as a group, at least 6 px in.
    int contentLeft() const;
    // The label as the painter sets it.
    std::vector<TextLine> textLines() const;

    std::function<Payload()> getPayload;                // asked when a drag begins; unset: nothing is dragged
    std::function<void(const juce::String&)> onStatus; // the outcome text of each attempt ("" on success)
    io::DragDropGlue glue;
    bool hover = false;
    bool pressed = false;
    bool dragStarted = false; // an attempt was made in this gesture

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClipDragHandle)
};

} // namespace qv::ui
