#pragma once

// A thin strip under the piano roll that shows the whole open clip and marks
// the part the note grid shows; a click or drag asks the view to move there.

#include "editing/EditModel.h"
#include "editing/ViewTransform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace qv::ui {

class PianoRollMinimap : public juce::Component, public juce::SettableTooltipClient {
public:
    PianoRollMinimap();
    ~PianoRollMinimap() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    // The part of the strip marking what the note grid shows: at least 2 px
    // wide; empty without a model.
    juce::Rectangle<float> windowArea() const;

    std::function<void(double beat)> onSeek; // move the view to this beat

    const editor::EditModel* model = nullptr;
    editor::ViewTransform transform; // the piano roll's transform
    int32_t layer = 2;               // the open layer, for the colour

private:
    void seek(const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PianoRollMinimap)
};

} // namespace qv::ui
