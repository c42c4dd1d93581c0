#pragma once

// The component that holds the clip editor of the open layer. It owns three
// panels that the editor window shows in its own layout: the melody form bar
// and the chord palette (in the loop view) and the clip bar (at the right end
// of the idea bar).

#include "ui/clip_editor/ClipBar.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/layer_panels/MelodyShapeBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv::ui {

class ClipEditorHost : public juce::Component {
public:
    ClipEditorHost();
    ~ClipEditorHost() override;

    void paint(juce::Graphics& g) override;

    // The transport position in beats of the clip, -1 when hidden.
    void setPlayhead(double beat);

    MelodyShapeBar shapeBar; // the melody form bar
    ChordPalettePanel palette;
    ClipBar clipBar;
    double playhead = -1.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClipEditorHost)
};

} // namespace qv::ui
