#pragma once

// The melody's form bar: the phrase form, the play style and one tile per
// letter (A, B, C) to choose or draw each letter's pitch shape. The tiles and
// their drawing canvas are declared in MelodyShapeTile.h.

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv::ui {

class MelodyShapeBar : public juce::Component {
public:
    class Canvas;
    class Tile;
};

} // namespace qv::ui
