#pragma once

// The chord dock tab: a plain container that fills its whole area with the
// chord palette. The palette belongs to its owner (the clip editor host); the
// tab only shows it while the palette is its child.

#include "ui/layer_panels/ChordPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv::ui {

class ChordDockTab final : public juce::Component {
public:
    // Not owned: the owner stores the palette here, makes it visible and adds
    // it as the tab's child. A palette deleted meanwhile reads as none.
    juce::Component::SafePointer<ChordPalettePanel> palette;

    void resized() override;

private:
    JUCE_LEAK_DETECTOR(ChordDockTab)
};

} // namespace qv::ui
