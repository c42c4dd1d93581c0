#pragma once

// Lies over the note grid and tints, for each span of the loop's harmony, the
// rows whose pitch class is a tone of the chord sounding there. It takes no
// mouse clicks: they go to the grid beneath.

#include "editing/ViewTransform.h"
#include "ui/clip_editor/PatternGuide.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qv::ui {

class ChordToneOverlay : public juce::Component {
public:
    ChordToneOverlay();
    ~ChordToneOverlay() override;

    void paint(juce::Graphics& g) override;

    editor::ViewTransform transform; // the piano roll's transform
    editor::PitchRows rows;          // pitch of each grid row, top to bottom
    std::vector<PatternGuide> guides;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChordToneOverlay)
};

} // namespace qv::ui
