#pragma once

// The names the control bar's key and scale cells show.

#include "theory/Scales.h"

#include <juce_core/juce_core.h>

namespace qv::ui::scalemenu {

// The sharp name of a pitch class taken modulo 12 (also for negative values):
// "C", "C#", ... "B".
juce::String tonicLabel(int pitchClass);

// The display name of a scale ("Major", "Natural Minor", ...); a value outside
// the table gives the theory library's scale name.
juce::String scaleLabel(theory::ScaleId scale);

} // namespace qv::ui::scalemenu
